// Zoom and scrolling of a view value: steps about a pixel that keep the plan point under it, the limits,
// zoom to fit of empty and small plans and of a baseboard, and the scroll ranges that follow the plan.
#include <cmath>

#include <gtest/gtest.h>

#include "../layout/railway_fixture.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/view_zoom.h"

namespace ViewZoomTest {

using RailwayTest::Straight;

// The plan coordinate shown at a pixel, read before and after zooming to see how far the point has
// drifted.
double PlanXUnder(const TPlanView &view, int32_t x) { return view.ScreenToPlanX(x); }
double PlanYUnder(const TPlanView &view, int32_t y) { return view.ScreenToPlanY(y); }

class TViewZoomTest : public ::testing::Test {
protected:
    std::unique_ptr<TRailway> Plan;
    // The settings and the railway's globals are shared by the whole process, so they are reset
    // before the plan is built; a test then does not depend on what an earlier one left behind.
    void SetUp() override
    {
        ResetSettings();
        ResetRailwayGlobals();
        Plan = std::make_unique<TRailway>();
        Plan->ResetLayers(0);
    }
};

TEST_F(TViewZoomTest, TenStepsKeepThePointUnderThePixelWithinAMillimetre)
{
    // Offsets are in plan millimetres and X, Y in pixels. In the last case pixel 790 at zoom 2
    // with offset -90000 shows plan x 790 / 2 + 90000 = 90395, so an error in the offset would
    // show at large coordinates too.
    struct Case {
        const char *Name;
        double Factor;
        int32_t X, Y;
        int32_t OffsetX, OffsetY;
        double StartZoom;
    };
    const Case cases[] = {
        {"zoom in about the centre", ZoomStepFactor, 400, 300, 0, 0, 1.0},
        {"zoom out about the centre", 1 / ZoomStepFactor, 400, 300, 120, -80, 1.0},
        {"wheel up about a corner", WheelZoomFactor, 13, 587, -2500, 900, 0.3},
        {"wheel down far from the origin", 1 / WheelZoomFactor, 790, 5, -90000, -45000, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TPlanView view;
        view.Zoom = c.StartZoom;
        view.OffsetX = c.OffsetX;
        view.OffsetY = c.OffsetY;
        // Taken once before the loop, so the 1 mm tolerance below covers the drift of all ten
        // steps together and not of a single step.
        const double x0 = PlanXUnder(view, c.X), y0 = PlanYUnder(view, c.Y);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(ZoomAboutPixel(view, c.X, c.Y, c.Factor, MinZoomStandard));
        // The plain power holds because no case reaches a zoom limit within its ten steps; a
        // clamped step would break it.
        EXPECT_NEAR(view.Zoom, c.StartZoom * std::pow(c.Factor, 10), 1e-9);
        EXPECT_NEAR(PlanXUnder(view, c.X), x0, 1.0);
        EXPECT_NEAR(PlanYUnder(view, c.Y), y0, 1.0);
    }
    // A default view starts at zoom 1 and a step is a factor of 1.1, so ten steps give 1.1^10 =
    // 2.5937.
    TPlanView view;
    for (int i = 0; i < 10; ++i)
        ZoomAboutPixel(view, 400, 300, ZoomStepFactor, MinZoomStandard);
    EXPECT_NEAR(view.Zoom, 2.594, 0.001);
}

TEST_F(TViewZoomTest, StepsStopAtTheLimits)
{
    // Moves is the expected return value. A step that starts at a limit and pushes outward is
    // refused, one that would cross the limit stops on it and still counts as a move, and one that
    // leads back inside is accepted. The lower limit comes from the caller: with the large-scale
    // minimum, 0.02 / 1.1 = 0.01818 is still allowed.
    struct Case {
        const char *Name;
        double Start;
        double Factor;
        double MinZoom;
        bool Moves;
        double Expected;
    };
    const Case cases[] = {
        {"in at the largest zoom", MaxZoom, ZoomStepFactor, MinZoomStandard, false, MaxZoom},
        {"in across the largest zoom", 19.0, WheelZoomFactor, MinZoomStandard, true, MaxZoom},
        {"out at the smallest zoom", MinZoomStandard, 1 / ZoomStepFactor, MinZoomStandard, false, MinZoomStandard},
        {"out across the smallest zoom", 0.021, 1 / WheelZoomFactor, MinZoomStandard, true, MinZoomStandard},
        {"out past the ordinary limit for a large scale", 0.02, 1 / ZoomStepFactor, MinZoomLargeScale, true, 0.02 / 1.1},
        {"in from the smallest zoom", MinZoomStandard, ZoomStepFactor, MinZoomStandard, true, MinZoomStandard * 1.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TPlanView view;
        view.Zoom = c.Start;
        // An arbitrary offset that would reveal a refused step that shifted the view all the same.
        view.OffsetX = 17;
        EXPECT_EQ(ZoomAboutPixel(view, 100, 100, c.Factor, c.MinZoom), c.Moves);
        EXPECT_NEAR(view.Zoom, c.Expected, 1e-12);
        // An accepted step may change the offset, since it has to hold the plan point under pixel
        // 100, so the offset is compared for refused steps alone.
        if (!c.Moves) {
            EXPECT_EQ(view.OffsetX, 17) << "a refused step moves nothing";
        }
    }
    struct ScaleCase {
        double Ratio;
        double MinZoom;
    };
    // The switch lies between the ratios 20.4 and 20.5: up to 20.4 a library scale gets the lower
    // minimum zoom, from 20.5 on the standard one.
    for (const ScaleCase &c : {ScaleCase{13.7, MinZoomLargeScale}, ScaleCase{20.4, MinZoomLargeScale},
                               ScaleCase{20.5, MinZoomStandard}, ScaleCase{87, MinZoomStandard}}) {
        SCOPED_TRACE(c.Ratio);
        EXPECT_EQ(MinZoomForLibraryScale(c.Ratio), c.MinZoom);
    }
    // ClampZoom changes the variable passed to it, so the variable itself is checked after each
    // call, once from above the range and once from below.
    double zoom = 25;
    ClampZoom(zoom, MinZoomStandard);
    EXPECT_EQ(zoom, MaxZoom);
    zoom = 0.001;
    ClampZoom(zoom, MinZoomStandard);
    EXPECT_EQ(zoom, MinZoomStandard);
}

TEST_F(TViewZoomTest, FittingAnEmptyPlanCentresOnTheStartPointOrKeepsTheView)
{
    // With nothing laid there is no box to fit, so only the offsets can change. For the shown
    // start point they become -800 and 350, which puts it at pixel (1000 - 800) * 2 = 400 and
    // (-200 + 350) * 2 = 300, the middle of the view. A loaded background picture suppresses this
    // centring.
    struct Case {
        const char *Name;
        bool StartPointShown;
        bool Background;
        int32_t OffsetX, OffsetY;
    };
    // A 800 × 600 view at zoom 2 shows 400 × 300 mm; the start point at (1000, -200) comes to its centre.
    const Case cases[] = {
        {"no start point", false, false, 5, 7},
        {"start point shown", true, false, 200 - 1000, 150 + 200},
        {"start point, but a background picture", true, true, 5, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan->Clear();
        if (c.StartPointShown)
            Plan->SetFreePoint(1000, -200, 0, 0);
        TPlanView view;
        view.Zoom = 2;
        // Offsets unlike any centred result, so that a view left alone can be told from one that
        // was moved.
        view.OffsetX = 5;
        view.OffsetY = 7;
        TZoomToFitInput input;
        input.Width = 800;
        input.Height = 600;
        input.BackgroundLoaded = c.Background;
        ZoomToFit(view, *Plan, input);
        EXPECT_EQ(view.Zoom, 2) << "the zoom stays";
        EXPECT_EQ(view.OffsetX, c.OffsetX);
        EXPECT_EQ(view.OffsetY, c.OffsetY);
    }
}

// After a fit the plan's box with its margin lies inside the view, fills it along one axis and is centred
// along the other.
TEST_F(TViewZoomTest, FittingAPlanFillsTheViewAlongOneAxisAndCentresTheOther)
{
    // The cases differ in which axis limits the zoom: the level straight is limited by the view's
    // width, the upright one by its height. The far one checks that large offsets still centre the
    // box.
    struct Case {
        const char *Name;
        double X, Y, Direction, Length;
        int32_t Width, Height;
    };
    const Case cases[] = {
        {"one straight across a wide view", 0, 0, 0, 166, 800, 600},
        {"one straight upright in a wide view", 500, -300, 90, 230, 800, 600},
        {"one straight far away in a tall view", -40000, 25000, 30, 100, 300, 900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan->Clear();
        Plan->AddRail(Straight(c.X, c.Y, c.Direction, c.Length));
        float minX, maxX, minY, maxY;
        Plan->GetExtents(minX, maxX, minY, maxY, true, false);
        // The same margin the fit leaves on every side: one and a half times the widest rail,
        // rounded to whole millimetres.
        const double margin = std::nearbyint(1.5 * Plan->MaxRailWidth());
        TPlanView view;
        TZoomToFitInput input;
        input.Width = c.Width;
        input.Height = c.Height;
        ZoomToFit(view, *Plan, input);
        // A plan coordinate becomes a pixel by adding the offset and then multiplying by the zoom.
        // These are the pixel edges of the plan's box with its margin.
        const double left = (view.OffsetX + minX - margin) * view.Zoom, right = (view.OffsetX + maxX + margin) * view.Zoom;
        const double top = (view.OffsetY + minY - margin) * view.Zoom, bottom = (view.OffsetY + maxY + margin) * view.Zoom;
        // The pixels left over along each axis. The offset cancels out of right - left, so the
        // slack depends on the zoom alone and can be checked to 1e-6.
        const double slackX = c.Width - (right - left), slackY = c.Height - (bottom - top);
        // One plan millimetre is view.Zoom pixels, so an edge may lie about one millimetre outside
        // the view, but no more.
        EXPECT_GE(std::min(left, top), -view.Zoom * 1.01);
        EXPECT_LE(std::max(right - c.Width, bottom - c.Height), view.Zoom * 1.01);
        EXPECT_NEAR(std::min(slackX, slackY), 0, 1e-6) << "one axis is filled";
        // Moving the box by one millimetre widens one gap and narrows the other, so the gaps
        // differ by two millimetres' worth of pixels; hence the factor 2.
        EXPECT_NEAR(left, c.Width - right, view.Zoom * 2 + 1e-6) << "centred across";
        EXPECT_NEAR(top, c.Height - bottom, view.Zoom * 2 + 1e-6) << "centred down";
    }
}

TEST_F(TViewZoomTest, FittingABaseboardMakesRoomForItsLabelsWhenShown)
{
    {
        // The inner braces end the edit before the plan is measured.
        TPlanEdit edit(*Plan);
        edit.Baseboard().SetPoints({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}});
        edit.Keep();
    }
    TZoomToFitInput input;
    input.Width = 1000;
    input.Height = 600;
    // Label sizes in pixels. They have no effect on the first fit, because ShowArea is not set
    // yet.
    input.ZeroTextHeight = 16;
    input.NinesTextWidth = 80;
    TPlanView bare;
    ZoomToFit(bare, *Plan, input);
    const double margin = std::nearbyint(1.5 * Plan->MaxRailWidth());
    // The width is the tighter axis: 1000 / 2000 = 0.5 px/mm against 600 / 1000 = 0.6 for the
    // height.
    EXPECT_NEAR(bare.Zoom, 1000 / (2000 + 2 * margin), 1e-9);
    // The board starts at x 0, so an offset equal to the margin puts the margin's outer edge on
    // pixel 0.
    EXPECT_EQ(bare.OffsetX, margin);

    input.ShowArea = true;
    TPlanView labelled;
    ZoomToFit(labelled, *Plan, input);
    // 80 px of digits at the bare baseboard's 0.5 px/mm are 160 mm on the left; on the right they are
    // taken at the widened board's 1000 / 2160 px/mm: 173 mm.
    EXPECT_NEAR(labelled.Zoom, 1000 / (2000 + 160 + 173 + 2 * margin), 1e-9);
    EXPECT_EQ(labelled.OffsetX, 160 + margin);
}

TEST_F(TViewZoomTest, ScrollRangesReachFromThePlanToWhatIsShown)
{
    // The range covers both the plan with its margin and the part now shown. The page is 500 /
    // Zoom millimetres, and the maximum is the last left edge, so a page is taken off the plan's
    // far end. Shown from x 4000, beyond 3000 + m - 500, the maximum grows to 4000; at zoom 0.1
    // the page of 5000 exceeds the plan, and both ends fall on the shown edge, 0.
    struct Case {
        const char *Name;
        bool Piece;
        double Zoom;
        int32_t OffsetX;
        int32_t Minimum, Maximum, PageStep;
    };
    // The view is 500 px wide; the piece runs from x 1000 to 3000 with a margin m on either side.
    Plan->AddRail(Straight(1000, 0, 0, 2000));
    const int32_t m = int32_t(std::nearbyint(1.5 * Plan->MaxRailWidth()));
    const Case cases[] = {
        {"empty plan: only what is shown", false, 1, -200, 200, 200, 500},
        {"shown part left of the plan", true, 1, 0, 0, 3000 + m - 500, 500},
        {"shown part inside the plan", true, 1, -1500, 1000 - m, 3000 + m - 500, 500},
        {"zoomed out: the page grows", true, 0.1, 0, 0, 5000 - 5000, 5000},
        {"shown part right of the plan", true, 1, -4000, 1000 - m, 4000, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan->Clear();
        if (c.Piece)
            Plan->AddRail(Straight(1000, 0, 0, 2000));
        TPlanView view;
        view.Zoom = c.Zoom;
        view.OffsetX = c.OffsetX;
        // The flag true asks for the horizontal range, and 500 is the view's width in pixels.
        const TScrollRange range = PlanScrollRange(*Plan, view, true, 500);
        EXPECT_EQ(range.Minimum, c.Minimum);
        EXPECT_EQ(range.Maximum, c.Maximum);
        EXPECT_EQ(range.PageStep, c.PageStep);
        // The scroll value is the plan coordinate at the view's left edge, which is the offset
        // with its sign turned.
        EXPECT_EQ(range.Value, -c.OffsetX);
    }
}

} // namespace ViewZoomTest
