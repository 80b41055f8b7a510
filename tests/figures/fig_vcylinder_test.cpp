// Tests of the upright cylinder: its bounding square, the square drag, the circle polygons, turning,
// mirroring, drawing, 3D and lines.
#include "figures/fig_vcylinder.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_shapes.h"
#include "tests/figures/figure_test_support.h"

namespace FigVCylinderTest {

using namespace FigureTest;

// Builds upright cylinders from a centre, colour and radius, then checks what each operation
// leaves in the centre, the radius and the four corner points of the bounding square. Those three
// pieces of state belong together: dragging a corner, turning and mirroring refresh the square
// themselves, while SetCenter and SetRadius leave it stale until UpdateOutline runs. The later
// tests take the same figure through its outputs: circle polygons for screen and terrain, canvas
// calls, a scene object and a text record that is read back. Expected values are worked out by
// hand from small round numbers, so a change in corner order or rounding shows up directly.
TEST(TFigVCylinder, HandlesAreTheBoundingSquare)
{
    const TFigVCylinder c(10, 20, clWhite, 5);
    EXPECT_EQ(c.Points, (TCoords{{5, 15}, {15, 15}, {15, 25}, {5, 25}}));
    EXPECT_EQ(c.GetElevation(), 0);
    EXPECT_EQ(c.GetHeight(), 0);
}

// Dragging a corner keeps the diagonally opposite one; which coordinate of the pointer sets the radius
// depends on the signed differences of the centre and the pointer.
TEST(TFigVCylinder, SquareDragKeepsTheOppositeCorner)
{
    // The start square runs from -10 to 10 on both axes. In these rows the coordinate with the
    // greater signed value of centre minus pointer wins, which is not always the longer distance.
    // For handle 2 at (20, 16) the differences are -20 and -16, so Y wins: the side is 16 + 10 =
    // 26, the radius 13 and the centre (3, 3), although X lies farther out.
    struct Case {
        const char *name;
        int32_t k;
        TCoord p;
        int32_t active;       // active handle before
        TCoord centre;
        float radius;
        int32_t activeAfter;
    } cases[] = {
        {"handle 0 on the diagonal", 0, {-14, -14}, 0, {-2, -2}, 12, 0},
        {"handle 0, X decides", 0, {-20, -12}, 0, {-5, -5}, 15, 0},
        {"handle 0, Y decides", 0, {-12, -20}, 0, {-5, -5}, 15, 0},
        {"handle 1, Y decides", 1, {16, -20}, 1, {5, -5}, 15, 1},
        {"handle 2, Y decides", 2, {20, 16}, 2, {3, 3}, 13, 2},
        {"handle 3, X decides", 3, {-18, 12}, 3, {-4, 4}, 14, 3},
        {"past the opposite corner", 0, {30, 30}, 0, {20, 20}, 10, 2},
        {"past it without an active handle", 0, {30, 30}, -1, {20, 20}, 10, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFigVCylinder cylinder(0, 0, clWhite, 10);
        cylinder.ActivePoint = c.active;
        // Read before the drag, because SetPoint rebuilds the whole square. Corners go round in
        // order, so two steps on, modulo 4, is the diagonal one.
        const TCoord kept = cylinder.GetPoint((c.k + 2) % 4);
        cylinder.SetPoint(c.k, c.p);
        ExpectPoint(cylinder.GetCenter(), c.centre);
        EXPECT_EQ(cylinder.Radius, c.radius);
        // Once the pointer passes the fixed corner, the dragged corner takes the opposite index,
        // so the active handle goes from 0 to 2 to stay under the pointer. The value -1 means no
        // active handle and must stay -1.
        EXPECT_EQ(cylinder.ActivePoint, c.activeAfter);
        // The fixed corner is still a corner of the square.
        bool stays = false;
        // Every corner is searched because the fixed one can change index: with the pointer at
        // (30, 30), the corner (10, 10) moves from index 2 to index 0.
        for (const TCoord &p : cylinder.Points)
            stays = stays || p == kept;
        EXPECT_TRUE(stays);
    }
}

TEST(TFigVCylinder, CircleRegionsHave63PointsATenthOfARadianApart)
{
    TFigVCylinder c(100, 50, clWhite, 10);
    TRegions regions;
    // Without a view the points come out in plan coordinates, unscaled.
    c.GetScreenRegion(nullptr, regions);
    ASSERT_EQ(regions.size(), 1u);
    // Angles 0, 0.1 and so on up to 6.2 make 63 points; the next step, 6.3, would pass the full
    // turn of about 6.283.
    ASSERT_EQ(regions[0].size(), 63u);
    EXPECT_EQ(regions[0][0], (TPoint{110, 50}));
    EXPECT_EQ(regions[0][16], (TPoint{100, 60})) << "1.6 rad lies next to the quarter turn";

    TPlanView view;
    view.Zoom = 2;
    view.OffsetY = 10;
    c.GetScreenRegion(&view, regions);
    // The offset is added before zooming: (50 + 10) * 2 = 120, whereas zooming first would give
    // 110.
    EXPECT_EQ(regions[0][0], (TPoint{220, 120}));

    c.SetGrounded(true);
    c.GetTerrainRegion(regions, 5);
    // The same vector is passed again, so a size of one also shows that old regions are replaced
    // and not appended to.
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0][0], (TPoint{115, 50})) << "grown by the margin";
    c.SetGroundInside(true);
    c.GetTerrainRegion(regions, 5);
    // With GroundInside set the margin of 5 is ignored, so the first point returns from 115 to
    // 110.
    EXPECT_EQ(regions[0][0], (TPoint{110, 50})) << "the circle itself";
}

TEST(TFigVCylinder, TurningMovesOnlyTheCentre)
{
    TFigVCylinder c(100, 0, clWhite, 10);
    c.Rotate(45);
    ExpectPoint(c.GetCenter(), TCoord{100, 0});
    c.RotateAround(TCoord{0, 0}, 90);
    ExpectPoint(c.GetCenter(), TCoord{0, 100});
    ExpectPoint(c.GetPoint(0), TCoord{-10, 90}); // the outline follows
    c.Mirror(true, 5);
    // Mirroring about x = 5 maps x to 2 * 5 - x, so 0 becomes 10 and y stays.
    ExpectPoint(c.GetCenter(), TCoord{10, 100});
    c.Mirror(false, 0);
    ExpectPoint(c.GetCenter(), TCoord{10, -100});
    EXPECT_EQ(c.Radius, 10);
}

TEST(TFigVCylinder, SetCenterAndSetRadiusLeaveTheOutlineToTheCaller)
{
    TFigVCylinder c(0, 0, clWhite, 10);
    c.SetCenter(TCoord{50, 50});
    c.SetRadius(-4);
    // A negative radius is stored as its absolute value.
    EXPECT_EQ(c.Radius, 4);
    ExpectPoint(c.GetPoint(0), TCoord{-10, -10});
    c.UpdateOutline();
    ExpectPoint(c.GetPoint(0), TCoord{46, 46});
}

TEST(TFigVCylinder, DrawsTheEllipseOfItsSquare)
{
    TRecordingCanvas canvas;
    TPlanView view;
    view.Zoom = 2;
    TFigVCylinder c(20, 30, 0x0000FF, 5);
    c.SetSelected(true);
    c.SetShowPoints(true);
    c.Draw(TDrawContext{canvas, view, 0});
    const auto ellipses = canvas.CallsOf(TCanvasPrimitive::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    // The plan square (15, 25) to (25, 35) is doubled by the zoom; no extra pixel is added at the
    // right and bottom, unlike the handle squares.
    EXPECT_EQ(ellipses[0].Rect, (TRect{30, 50, 50, 70}));
    EXPECT_EQ(ellipses[0].Brush.Color(), 0x0000FF);
    EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Rectangle).size(), 4u);
}

TEST(TFigVCylinder, BuildsAnUprightCylinderFromItsElevation)
{
    TFigVCylinder c(100, 50, 0x00FF00, 20);
    c.SetElevation(5);
    c.SetHeight(30);
    c.SetTransparency(40);
    TSceneDummyCube root;
    c.Build3D(Ctx3D(), &root);
    ASSERT_EQ(root.ChildCount(), 1);
    auto *cylinder = dynamic_cast<TSceneCylinder *>(root.Child(0));
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->Slices(), 32);
    const TSceneBounds box = SceneBox(*cylinder);
    // Scene height runs from the elevation, 5, to elevation plus height, 35. The box reaches the
    // full radius of 20 only if mesh vertices fall on the quarter turns, which 32 slices allow.
    ExpectScenePoint(box.Min, 80, 30, 5);
    ExpectScenePoint(box.Max, 120, 70, 35);
    // Alpha is the complement of the percentage: 1 - 40 / 100 = 0.6.
    EXPECT_NEAR(cylinder->Material()->Front.Diffuse.w(), 0.6, 1e-6);
    EXPECT_EQ(cylinder->Material()->BlendingMode, bmTransparency);
}

TEST(TFigVCylinder, LinesRoundTrip)
{
    TFigVCylinder c(5, 5, 65280, 2);
    c.SetHeight(10);
    EXPECT_EQ(LinesOf(c), QStringList{QStringLiteral("TFigVCylinder||||5;5|2|0|10|65280|0|0|0|0")});

    // These values test number formatting: 12.3f must not be written with the extra digits of its
    // double value, and 7.77777f has more digits than the record keeps.
    TFigVCylinder single(1.5, -2.25, clNone, 12.3f);
    single.SetElevation(0.1f);
    single.SetHeight(7.77777f);
    single.SetGrounded(true);
    single.SetTransparency(100);
    EXPECT_EQ(LinesOf(single),
              QStringList{QStringLiteral("TFigVCylinder||||1.5;-2.25|12.3|0.1|7.7778|536870911|1|0|0|100")});
    const auto read = ReadBack(single);
    ASSERT_NE(read, nullptr);
    const auto &r = dynamic_cast<const TFigVCylinder &>(*read);
    EXPECT_EQ(r.Radius, 12.3f);
    // The height comes back as rounded in the text, so it differs from the original field; the two
    // figures are therefore compared by their lines.
    EXPECT_EQ(r.Height, 7.7778f);
    EXPECT_TRUE(r.Grounded);
    EXPECT_EQ(LinesOf(r), LinesOf(single));

    const std::unique_ptr<TFigure> copy = single.CreateCopy();
    EXPECT_TRUE(copy->SameAs(single));
}

} // namespace FigVCylinderTest
