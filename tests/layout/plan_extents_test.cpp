// The plan's extent comes from a box per piece computed from its shape, kept while the piece stays
// unchanged: each box must hold what the piece's outline holds, and the plan's extent must follow every
// kind of change as a walk over every piece's outline does.
#include <cmath>
#include <functional>
#include <string>

#include "layout/plan_edit.h"
#include "railway_fixture.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/switchwork/rail_container_support.h"
#include "track/curved_path.h"
#include "track/flex_rail.h"
#include "track/straight_path.h"

namespace PlanExtentsTest {

using namespace RailwayTest;

// The outline's corners a tenth of a millimetre apart: the piece drawn at ten pixels per mm.
TPlanBox FineOutlineBox(const TRail &piece, double halfWidth)
{
    TPlanView tenths;
    tenths.Zoom = 10;
    TPlanBox box;
    const auto add = [&](const TPoints &points) {
        for (const TPoint &p : points)
            box.Add(p.X / 10.0, p.Y / 10.0);
    };
    TPoints outline;
    piece.GetOutline(&tenths, -1, outline, halfWidth);
    if (outline.size() != 1) {
        add(outline);
        return box;
    }
    for (int32_t part = 0; part < outline[0].X; ++part) {
        TPoints partOutline;
        piece.GetOutline(&tenths, part, partOutline, halfWidth);
        add(partOutline);
    }
    return box;
}

struct TShapeCase {
    std::string Name;
    std::function<std::unique_ptr<TRail>(const TJunctionPoint &)> Make;
    double Sampling = 0; ///< how far the outline's corners may stay inside the shape's edge, mm
};

// The outline walks an arc in steps of 0.04 rad, the turntable's pit in steps of 0.2 rad: between two
// corners the true edge bulges out by r (1 - cos(step / 2)).
double Bulge(double radius, double step)
{
    return radius * (1 - std::cos(step / 2));
}

std::vector<TShapeCase> ShapeCases()
{
    const TRailMetrics h0 = H0Metrics();
    TRailMetrics road = H0Metrics();
    road.IsPath = 1;
    road.RailWidth = 60;
    std::vector<TShapeCase> cases = {
        {"straight", [=](const TJunctionPoint &at) { return std::make_unique<TStraightRail>("G", "1", h0, at, 230.9, false); }},
        {"buffer", [=](const TJunctionPoint &at) { return std::make_unique<TStraightEndRail>("B", "2", h0, at, 80, false); }},
        {"straight road", [=](const TJunctionPoint &at) { return std::make_unique<TStraightPath>("S", "3", road, at, 166, false); }},
        {"turnout", [=](const TJunctionPoint &at) {
             return std::make_unique<TStraightArrowRail>("W", "4", h0, at, 2, 188.3, 437.5, 15, 0, 0, 1, false); }},
        {"curved turnout", [=](const TJunctionPoint &at) {
             return std::make_unique<TCurvedArrowRail>("BW", "5", h0, at, 2, 0, 360, 421.88, 30, 30, 0, 0, 1, 0, false); }},
        {"crossing", [=](const TJunctionPoint &at) { return std::make_unique<TCrossRail>("K", "6", h0, at, 188.3, 120, 30, 0, false); }},
        {"three-way", [=](const TJunctionPoint &at) {
             return std::make_unique<TThreewayArrowRail>("D", "7", h0, at, 0, 0, 188.3, 437.5, 15, 0, 30, 158.3, 437.5, 15, 0, 0,
                                                         false); }},
        {"double slip", [=](const TJunctionPoint &at) {
             return std::make_unique<TDoubleCrossoverRail>("DKW", "8", h0, at, 376.6, 61.88, 437.5, 15, 0, 0, 0, false); }},
        {"slip with arrows", [=](const TJunctionPoint &at) {
             return std::make_unique<TCrossArrowRail>("DKWU", "9", h0, at, 188.3, 120, 30, 0, true, true, false); }},
        {"compound", [=](const TJunctionPoint &at) { return RailContainerTest::Turnout(h0, at, 1); }, Bulge(500, 0.04)},
        {"turntable", [=](const TJunctionPoint &at) {
             return std::make_unique<TTurntableRail>("TT", "10", h0, at, 200, 300, 10, 24, TIntArray{}, false, false); },
         Bulge(150, 0.2)},
        {"flexible", [=](const TJunctionPoint &at) {
             auto flex = std::make_unique<TFlexRail>("F", "11", h0, at, 900, 300, false);
             flex->AddStraightSection(120);
             flex->AddCurvedSection(1, false, 320, 100);
             flex->AddCurvedSection(0, false, 400, 60);
             return flex; },
         Bulge(340, 0.04)},
    };
    // Arcs of both hands over a quarter, a sixth, past half a turn and nearly a whole one, from every
    // direction in the table below: each passes every axis direction in some row, and some start or end
    // right on one.
    for (const double angle : {30.0, 90.0, 200.0, 345.0})
        for (const uint8_t hand : {uint8_t(0), uint8_t(1)}) {
            cases.push_back({"curve " + std::to_string(int(angle)) + " hand " + std::to_string(hand),
                             [=](const TJunctionPoint &at) { return std::make_unique<TCurvedRail>("R", "12", h0, at, 437.5, angle, hand, false); },
                             Bulge(480, 0.04)});
            cases.push_back({"curved road " + std::to_string(int(angle)) + " hand " + std::to_string(hand),
                             [=](const TJunctionPoint &at) { return std::make_unique<TCurvedPath>("C", "13", road, at, 200, angle, hand, false); },
                             Bulge(260, 0.04)});
        }
    return cases;
}

TEST(PlanExtents, PieceBoxHoldsItsOutlineToATenthOfAMillimetre)
{
    const double directions[] = {0, 7.5, 15, 45, 83, 90, 135, 172, 180, 225, 268, 270, 300, 345};
    for (const TShapeCase &c : ShapeCases()) {
        for (const double direction : directions) {
            for (const double halfWidth : {0.0, 20.0, 40.0}) {
                const std::unique_ptr<TRail> piece = c.Make(At(-312.34, 187.6, direction));
                TPlanBox box;
                PiecePlanBox(*piece, halfWidth, box);
                const TPlanBox outline = FineOutlineBox(*piece, halfWidth);
                // A corner drawn at ten pixels per mm lies within half a pixel of where it is.
                const double pixel = 0.05 + 1e-9, tenth = 0.1 + pixel;
                const double reach = tenth + c.Sampling;
                const std::string where = c.Name + " from " + std::to_string(direction) + " at half width " +
                                          std::to_string(halfWidth);
                ASSERT_FALSE(box.Empty()) << where;
                EXPECT_LE(box.Left, outline.Left + pixel) << where;
                EXPECT_LE(box.Top, outline.Top + pixel) << where;
                EXPECT_GE(box.Right, outline.Right - pixel) << where;
                EXPECT_GE(box.Bottom, outline.Bottom - pixel) << where;
                EXPECT_GE(box.Left, outline.Left - reach) << where;
                EXPECT_GE(box.Top, outline.Top - reach) << where;
                EXPECT_LE(box.Right, outline.Right + reach) << where;
                EXPECT_LE(box.Bottom, outline.Bottom + reach) << where;
            }
        }
    }
}

// ---- the plan's extent through its changes ------------------------------------------------------

struct TExtent {
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// Every counted piece's outline in whole mm, and every counted figure's bounds.
TExtent ScanExtent(const TRailway &plan, bool includeHidden, bool selectedOnly)
{
    TPlanBox box;
    const auto counts = [&](bool selected, int32_t layer) {
        return selectedOnly ? selected : includeHidden || plan.IsLayerVisible(layer);
    };
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (!counts(piece.Selected, piece.Layer))
            continue;
        TPoints outline;
        PiecePlanOutline(piece, plan.MaxRailWidth() / 2, outline);
        for (const TPoint &p : outline)
            box.Add(p.X, p.Y);
    }
    if (box.Empty())
        return {};
    return TExtent{float(box.Left), float(box.Right), float(box.Top), float(box.Bottom)};
}

class TPlanExtentsTest : public TRailwayTest {
protected:
    void ExpectExtentsAsScan(const std::string &step)
    {
        for (const bool includeHidden : {false, true})
            for (const bool selectedOnly : {false, true}) {
                TExtent got;
                Plan->GetExtents(got.MinX, got.MaxX, got.MinY, got.MaxY, includeHidden, selectedOnly);
                const TExtent scan = ScanExtent(*Plan, includeHidden, selectedOnly);
                // Where an arc's outline passes an axis direction between two corners, its box reaches
                // the arc itself: at most a millimetre further at these radii.
                const std::string what = step + (includeHidden ? ", hidden too" : "") + (selectedOnly ? ", selected" : "");
                EXPECT_NEAR(got.MinX, scan.MinX, 1) << what;
                EXPECT_NEAR(got.MaxX, scan.MaxX, 1) << what;
                EXPECT_NEAR(got.MinY, scan.MinY, 1) << what;
                EXPECT_NEAR(got.MaxY, scan.MaxY, 1) << what;
            }
    }
};

TEST_F(TPlanExtentsTest, ExtentFollowsEveryKindOfChange)
{
    const TRailMetrics h0 = H0Metrics();
    Plan->AddRail(Straight(0, 0, 0, 200));
    Plan->AddRail(std::make_unique<TCurvedRail>("R", "1", h0, At(200, 0, 0), 437.5, 90, 0, false));
    Plan->AddRail(RailContainerTest::Turnout(h0, At(-500, 300, 45), 0));
    Plan->AddRail(std::make_unique<TTurntableRail>("TT", "2", h0, At(900, -700, 0), 200, 300, 10, 24, TIntArray{}, false, false));
    ExpectExtentsAsScan("added");
    ExpectExtentsAsScan("asked again");

    {
        TPlanEdit edit(*Plan);
        edit.Rail(1)->MoveBy(-2000, 1500);
        // The edit is still open: the moved piece counts where it lies now.
        ExpectExtentsAsScan("moved in an open edit");
        edit.Rail(1)->Rotate(90);
        ExpectExtentsAsScan("turned in the same edit");
        edit.Commit("Move");
    }
    ExpectExtentsAsScan("moved");
    Plan->Undo();
    ExpectExtentsAsScan("move undone");
    {
        TPlanEdit edit(*Plan);
        edit.Rail(3)->MoveBy(3000, 0);
        edit.Abandon();
    }
    ExpectExtentsAsScan("move abandoned");

    const int32_t layer = Plan->AddLayer();
    {
        TPlanEdit edit(*Plan);
        edit.Rail(2)->SetLayer(layer);
        edit.Rail(0)->SetSelected(true);
        edit.Commit("Layer");
    }
    // The new layer is the active one: the first is hidden, with every piece but the one moved.
    Plan->SetLayerVisible(0, false);
    ASSERT_FALSE(Plan->IsLayerVisible(0));
    ExpectExtentsAsScan("on a hidden layer, one selected");

    {
        TPlanEdit edit(*Plan);
        edit.Plan().RemoveRail(3);
        edit.Plan().AddRail(Straight(-4000, -100, 30, 300));
        edit.Commit("Replace");
    }
    ExpectExtentsAsScan("one removed, one added");

    // A wider piece widens every other piece's band.
    TRailMetrics wide = h0;
    wide.SleeperWidth = 70;
    Plan->AddRail(std::make_unique<TStraightRail>("W", "3", wide, At(0, 800, 90), 100, false));
    ExpectExtentsAsScan("a wider gauge added");
}

} // namespace PlanExtentsTest
