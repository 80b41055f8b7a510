// Tests of the polygon figure: orientation, self-crossing, vertex edits, terrain bands, the edge hit
// test, drawing, 3D and lines.
#include "figures/fig_polygon.h"

#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_solids.h"
#include "tests/figures/figure_test_support.h"

namespace FigPolygonTest {

using namespace FigureTest;

// A polygon figure of these vertices and colour.
class TPoly : public TFigPolygon {
public:
    // The setters run after the base constructor, so every test figure gets its vertices and
    // colour through the same public calls. White is the default and counts as a real colour, so a
    // figure made without one draws filled.
    explicit TPoly(const TCoords &points, TColor color = clWhite)
    {
        SetPoints(points);
        SetColor(color);
    }
};

const TCoords Square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}}; // positive area

TEST(TFigPolygon, NormalizingReversesANegativeOutline)
{
    // The shoelace sum of this outline is -200, an area of -100, so the vertex order is reversed.
    // Index i becomes n - 1 - i: vertex {0, 10} moves from 1 to 2, and ActivePoint has to follow
    // it.
    TPoly p({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    p.ActivePoint = 1;
    EXPECT_TRUE(p.NormalizeOrientation());
    EXPECT_EQ(p.Points, (TCoords{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(p.ActivePoint, 2) << "the same vertex stays active";
    EXPECT_FALSE(p.NormalizeOrientation()) << "already positive";
    EXPECT_EQ(p.Points, (TCoords{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));

    TPoly line({{0, 0}, {10, 0}});
    EXPECT_FALSE(line.NormalizeOrientation()) << "two vertices are left alone";
}

TEST(TFigPolygon, SelfCrossingCountsTheClosingEdgeOnlyWhenFinished)
{
    // The closing edge of the first case runs from {10, 10} to {0, 0} and meets the edge {10,
    // 0}–{0, 10} at {5, 5}. In the last case vertex {5, 0} only touches the first edge, and that
    // already counts as crossing. The triangle shows that neighbouring edges sharing a vertex do
    // not count.
    struct Case {
        const char *name;
        TCoords points;
        bool drawing, finished;
    } cases[] = {
        {"crosses only by its closing edge", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, false, true},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, true},
        {"square", Square, false, false},
        {"triangle", {{0, 0}, {10, 10}, {10, 0}}, false, false},
        {"a vertex on another edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPoly p(c.points);
        // True means the outline is still being drawn, so the edge from the last vertex back to
        // the first is left out. False includes it.
        EXPECT_EQ(p.IsSelfIntersecting(true), c.drawing);
        EXPECT_EQ(p.IsSelfIntersecting(false), c.finished);
    }
}

TEST(TFigPolygon, VertexEditsKeepAtLeastThreeVertices)
{
    TPoly triangle({{0, 0}, {10, 0}, {0, 10}});
    triangle.DeletePoint(1, true);
    EXPECT_EQ(triangle.PointCount(), 3) << "a triangle keeps its vertices";

    // Four to three: the rest is normalised.
    TPoly p({{0, 0}, {0, 10}, {5, 12}, {10, 10}});
    // Without {5, 12} the remaining {0, 0}, {0, 10}, {10, 10} have an area of -50, so the deletion
    // also reverses them.
    p.DeletePoint(2, false);
    EXPECT_EQ(p.Points, (TCoords{{10, 10}, {0, 10}, {0, 0}}));

    TPoly q(Square);
    q.ActivePoint = 3;
    q.DeletePoint(7, false);
    q.DeletePoint(-1, false);
    EXPECT_EQ(q.PointCount(), 4) << "an index outside the vertices does nothing";
    // Removing vertex 1 shifts the later ones down by one, so active index 3 must become 2 to keep
    // naming {0, 100}.
    q.DeletePoint(1, false);
    EXPECT_EQ(q.ActivePoint, 2) << "the active vertex is still the same one";

    // One deletion brings the four vertices to three, and the removal stops there even though two
    // equal {0, 0} vertices remain.
    TPoly dup({{0, 0}, {0, 0}, {0, 0}, {5, 5}});
    dup.RemoveDuplicatePoints();
    EXPECT_EQ(dup.PointCount(), 3) << "stops at three vertices";

    TPoly lastFirst({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    lastFirst.RemoveDuplicatePoints();
    EXPECT_EQ(lastFirst.Points, (TCoords{{10, 0}, {10, 10}, {0, 10}, {0, 0}})) << "the first goes when it equals the last";

    TPoly ins(Square);
    // The index names the vertex to insert after: -1 puts the new one in front, PointCount() - 1
    // appends it. Anything outside that range is ignored, so the two calls with -2 and
    // PointCount() leave the count at 4 + 2 = 6.
    ins.InsertPoint(-1, TCoord{-5, -5});
    EXPECT_EQ(ins.GetPoint(0), (TCoord{-5, -5}));
    ins.InsertPoint(ins.PointCount() - 1, TCoord{7, 7});
    EXPECT_EQ(ins.Points.back(), (TCoord{7, 7}));
    ins.InsertPoint(-2, TCoord{});
    ins.InsertPoint(ins.PointCount(), TCoord{});
    EXPECT_EQ(ins.PointCount(), 6);
    ins.DeleteLastPoint();
    EXPECT_EQ(ins.PointCount(), 5);
}

// The removal as the repeated search does it: find the first vertex equal to the one before it (vertex
// 0 after the last), delete it, again until none is left or three remain.
void RemoveDuplicatesOneByOne(TFigPolygon &p)
{
    // Each round deletes exactly one vertex, so the loop ends. The size is read again every time
    // because the deletion changes it, and the search restarts at vertex 0.
    while (p.Points.size() > 3) {
        const size_t n = p.Points.size();
        size_t doubled = n;
        // The value n stands for "nothing found" and also ends the search at the first match. For
        // the last i the remainder wraps to 0, so a first vertex equal to the last is the one
        // deleted.
        for (size_t i = 0; i < n && doubled == n; ++i)
            if (p.Points[i] == p.Points[(i + 1) % n])
                doubled = (i + 1) % n;
        if (doubled == n)
            return;
        // Going through DeletePoint gives the reference its moves of the active vertex and the
        // turning at three vertices, which the one-pass removal has to reproduce.
        p.DeletePoint(int32_t(doubled), false);
    }
}

// Outlines of a few vertex values, with long runs, repeats across the closing edge and outlines that
// fall to three vertices (which turns them when they run the wrong way): the one-pass removal leaves
// the vertices and the active vertex the repeated search leaves.
TEST(TFigPolygon, DuplicateRemovalEndsAsTheRepeatedSearchEnds)
{
    // The fixed seed repeats the same outlines on each run with the same standard library, so the
    // round number in a failure message is enough to find the case again.
    std::mt19937 random(2025);
    const TCoord values[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, -3}};
    std::uniform_int_distribution<int> length(0, 14), value(0, 4), runs(0, 3);
    for (int round = 0; round < 3000; ++round) {
        TCoords points;
        const int n = length(random);
        while (int(points.size()) < n) {
            const TCoord p = values[value(random)];
            // Counting down to and including 0 adds one to four copies, cut off at n. The next
            // pick may be the same value, which makes longer runs.
            for (int k = runs(random); k >= 0 && int(points.size()) < n; --k)
                points.push_back(p);
        }
        TPoly expected(points), actual(points);
        // The active index cycles through -1 (none) to n - 1: with n = 4, rounds 0 to 4 give -1,
        // 0, 1, 2, 3. Vertices that get deleted are therefore active in some rounds too.
        expected.ActivePoint = actual.ActivePoint = n > 0 ? round % (n + 1) - 1 : -1;
        RemoveDuplicatesOneByOne(expected);
        actual.RemoveDuplicatePoints();
        ASSERT_EQ(actual.Points, expected.Points) << "round " << round;
        ASSERT_EQ(actual.ActivePoint, expected.ActivePoint) << "round " << round;
    }
    // Many repeated vertices go in one pass.
    TCoords many(200000, TCoord{1, 1});
    many.insert(many.end(), {{10, 0}, {10, 10}, {0, 10}});
    TPoly big(many);
    big.RemoveDuplicatePoints();
    // One {1, 1} is left of the 200000, plus the three other corners.
    EXPECT_EQ(big.PointCount(), 4);
}

TEST(TFigPolygon, TerrainRegionAddsABandPerEdgeUnlessGroundedInside)
{
    TPoly p(Square);
    p.SetGrounded(true);
    TRegions regions;
    p.GetTerrainRegion(regions, 10);
    // The outline itself comes first, then one band for each of the four edges.
    ASSERT_EQ(regions.size(), 5u);
    EXPECT_EQ(regions[0], (TPoints{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    // Edge 0 lengthened by 10 at both ends and widened by 10 on both sides.
    EXPECT_EQ(regions[1], (TPoints{{-10, -10}, {110, -10}, {110, 10}, {-10, 10}}));
    p.SetGroundInside(true);
    // The list still holds the five earlier regions, so a size of 1 also shows that the call
    // replaces its contents.
    p.GetTerrainRegion(regions, 10);
    EXPECT_EQ(regions.size(), 1u);
}

TEST(TFigPolygon, EdgeHitTestUsesABandOfTheTolerance)
{
    const TPoly p(Square);
    TPlanView view;
    // The tolerance of 3 is in screen pixels, not plan units. At zoom 2, the point {100, 5} is 5
    // pixels from edge 0 and misses, although that is only 2.5 in the plan. Edge i starts at
    // vertex i, so edge 3 is the closing one.
    struct Case {
        double zoom;
        TPoint at;
        int32_t edge;
    } cases[] = {
        {1, {50, 2}, 0}, {1, {98, 50}, 1}, {1, {50, 101}, 2}, {1, {-2, 50}, 3},
        {1, {50, 50}, -1}, {1, {50, 6}, -1}, {2, {100, 5}, -1}, {2, {100, 2}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.at.X << "," << c.at.Y);
        view.Zoom = c.zoom;
        EXPECT_EQ(p.EdgeAtScreen(view, c.at.X, c.at.Y, 3), c.edge);
    }
}

TEST(TFigPolygon, DrawsFilledOrAsAnOutlineClosedUnlessInProgress)
{
    // Both clNone and -1 mean no fill: an open polyline plus a separate closing line, which is
    // dropped while the figure is in progress. A coloured figure is one polygon in either state.
    struct Case {
        const char *name;
        TColor color;
        int32_t flags;
        size_t polygons, polylines, closingLines;
    } cases[] = {
        {"coloured", 0x808080, 0, 1, 0, 0},
        {"no colour", clNone, 0, 0, 1, 1},
        {"mixed colours of a group", -1, 0, 0, 1, 1},
        {"no colour, being drawn", clNone, TFigureDrawFlag::InProgress, 0, 1, 0},
        {"coloured, being drawn", 0x808080, TFigureDrawFlag::InProgress, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingCanvas canvas;
        TPlanView view;
        const TPoly p(Square, c.color);
        p.Draw(TDrawContext{canvas, view, c.flags});
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Polygon).size(), c.polygons);
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Polyline).size(), c.polylines);
        const auto lines = canvas.CallsOf(TCanvasPrimitive::Line);
        ASSERT_EQ(lines.size(), c.closingLines);
        if (c.closingLines) {
            EXPECT_EQ(lines[0].Points, (TPoints{{0, 100}, {0, 0}}));
        }
    }
    TRecordingCanvas canvas;
    TPlanView view;
    // The last edge joins the last two vertices; it is not the closing edge.
    TPoly(Square).DrawLastEdge(TDrawContext{canvas, view, 0});
    ASSERT_EQ(canvas.Calls().size(), 1u);
    EXPECT_EQ(canvas.Calls()[0].Points, (TPoints{{100, 100}, {0, 100}}));
}

TEST(TFigPolygon, BuildsAPrismWithoutChangingItsVertexOrder)
{
    // Counter-clockwise on the screen: a negative area.
    TPoly p({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0xFF0000);
    p.SetElevation(10);
    p.SetHeight(20);
    const TCoords before = p.Points;
    TSceneDummyCube root;
    p.Build3D(Ctx3D(), &root);
    EXPECT_EQ(p.Points, before);
    ASSERT_EQ(root.ChildCount(), 1);
    const auto *prism = dynamic_cast<const TSceneExtrusionSolid *>(root.Child(0));
    ASSERT_NE(prism, nullptr);
    const TSceneBounds box = SceneBox(*prism);
    // Elevation 10 is the bottom and 10 + 20 = 30 the top.
    ExpectScenePoint(box.Min, 0, 0, 10);
    ExpectScenePoint(box.Max, 100, 100, 30);
    // The normalised outline makes the same prism as an outline drawn the other way round.
    TPoly turned({{100, 0}, {100, 100}, {0, 100}, {0, 0}}, 0xFF0000);
    turned.SetElevation(10);
    turned.SetHeight(20);
    TSceneDummyCube other;
    turned.Build3D(Ctx3D(), &other);
    TMeshData a, b;
    prism->BuildMesh(a);
    other.Child(0)->BuildMesh(b);
    // The second outline lists the first one's vertices in exactly reversed order, so the
    // normalised start vertex agrees too and the positions can be compared one by one.
    EXPECT_EQ(a.Positions, b.Positions);
    // Scene units are hundredths of a millimetre value: 100 becomes 1 and 20 becomes 0.2, giving 2
    // + 0.8 = 2.8.
    EXPECT_NEAR(a.Area(), 2 * 1 * 1 + 4 * 1 * 0.2, 1e-5) << "top, bottom and four walls";
}

TEST(TFigPolygon, TurnsMovesAndMirrorsItsVertices)
{
    // The steps build on each other. Around the centre {10, 5}, vertex 0 has the offset {-10, -5},
    // which a quarter turn makes {5, -10}, hence {15, -5}.
    TPoly p({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    p.Rotate(90);
    ExpectPoint(p.GetPoint(0), TCoord{15, -5}, 1e-9);
    ExpectPoint(p.GetCenter(), TCoord{10, 5}, 1e-9);
    p.Move(1, 2);
    ExpectPoint(p.GetPoint(0), TCoord{16, -3}, 1e-9);
    p.Mirror(true, 0);
    ExpectPoint(p.GetPoint(0), TCoord{-16, -3}, 1e-9);
    // With false the Y coordinate is reflected about the given line: 2 * 1 - (-3) = 5.
    p.Mirror(false, 1);
    ExpectPoint(p.GetPoint(0), TCoord{-16, 5}, 1e-9);
    p.RotateAround(TCoord{0, 0}, 0);
    ExpectPoint(p.GetPoint(0), TCoord{-16, 5}, 1e-9);
}

TEST(TFigPolygon, LinesWriteSinglesAsStoredAndReadBack)
{
    TFigPolygon p;
    p.SetPoints({{0, 0}, {10.123456, 0}, {10, -10.5}});
    p.SetColor(255);
    // 12.3 has no exact single value, so the line shows the stored one in 15 digits and reading it
    // gives the same single again. 12.5 is exact and stays short. Coordinates are rounded instead,
    // so 10.123456 comes back as 10.1235.
    p.SetElevation(12.3f);
    p.SetHeight(12.5f);
    EXPECT_EQ(LinesOf(p), QStringList{QStringLiteral(
                              "TFigPolygon||||12.3000001907349|12.5|[0;0][10.1235;0][10;-10.5]|255|0|0|0|0")});
    const auto read = ReadBack(p);
    ASSERT_NE(read, nullptr);
    const auto &r = dynamic_cast<const TFigPolygon &>(*read);
    EXPECT_EQ(r.Elevation, 12.3f);
    EXPECT_EQ(r.Points[1], (TCoord{10.1235, 0}));
    EXPECT_EQ(r.Color, 255);

    const std::unique_ptr<TFigure> copy = p.CreateCopy();
    EXPECT_TRUE(copy->SameAs(p));
}

} // namespace FigPolygonTest
