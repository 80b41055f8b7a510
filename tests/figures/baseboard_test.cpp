/*
 * Exercises an outline of whole-number corners through editing, duplicate removal, turning,
 * picking, drawing and its text form. Most tests build an outline corner by corner, apply one
 * operation and compare the corner list as text, so a failure prints readable corners. Duplicate
 * removal is checked twice: by a small table and by random outlines against a slow reference
 * search. Drawing is checked through a canvas that records its calls, and the dimension test works
 * on the global settings, which it resets at its end.
 */
#include "figures/baseboard.h"

#include <random>

#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/plan_view.h"
#include "foundation/settings_rec.h"
#include "platform/recording_canvas.h"

namespace {

// Y grows downwards on the screen, so this order runs clockwise there; the orientation test relies
// on it coming back unchanged.
const TPoints Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Adds the corners one at a time because repeats must survive until a test removes them. SetPoints
// would drop them at once: A, B, B, C, D comes out of it as four corners.
TBaseboard Outline(const TPoints &points)
{
    TBaseboard b;
    for (const TPoint &p : points)
        b.AddPoint(p);
    return b;
}

std::string Text(const TPoints &points)
{
    return BaseboardText(points).toStdString();
}

// Duplicate removal as a repeated search: the corner after the first corner that equals its successor
// (the last corner's successor is corner 0) is deleted, until no such pair is left or three corners
// remain.
void RemoveDuplicatesOneByOne(TBaseboard &b)
{
    if (b.PointCount() == 3)
        return;
    for (;;) {
        // The count is taken afresh after each deletion. Two equal corners show the small cases:
        // corner 1 goes first, then the single corner left is its own successor (1 % 1 = 0) and
        // goes too, and at n = 0 the search finds nothing and returns.
        const int32_t n = b.PointCount();
        int32_t successor = -1;
        for (int32_t i = 0; i < n && successor < 0; ++i)
            if (b.GetPoint(i) == b.GetPoint((i + 1) % n))
                successor = (i + 1) % n;
        if (successor < 0)
            return;
        b.DeletePoint(successor, false);
        // DeletePoint leaves an outline of three corners alone, so without this stop a remaining
        // repeat would be found forever.
        if (b.PointCount() == 3)
            return;
    }
}

} // namespace

TEST(TBaseboard, SelfIntersectionTestsTheClosingEdgeOnlyWhenFinished)
{
    struct Case {
        const char *Name;
        TPoints Points;
        bool Finished, Drawing;
    };
    // In the bow tie, edges 0 and 2 cross at (5, 5), so both modes report it. In the fourth case
    // only the closing edge from (20, 5) to (0, 0) crosses anything: it meets the edge at X = 10
    // at Y = 2.5, which counts only for a finished outline.
    const Case cases[] = {
        {"three corners", {{0, 0}, {10, 10}, {10, 0}}, false, false},
        {"square", Square, false, false},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, true},
        {"crossing through the closing edge", {{0, 0}, {10, 0}, {10, 10}, {20, 5}}, true, false},
        {"a corner on another edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TBaseboard b = Outline(c.Points);
        EXPECT_EQ(b.IsSelfIntersecting(false), c.Finished);
        EXPECT_EQ(b.IsSelfIntersecting(true), c.Drawing);
    }
}

TEST(TBaseboard, NormalizeOrientationRunsClockwiseOnTheScreenAndKeepsTheSelectedCorner)
{
    TBaseboard b = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    b.SelectPoint(1); // (0, 10)
    b.NormalizeOrientation();
    EXPECT_EQ(Text(b.GetPoints()), Text({{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    // Turning reverses the whole list, so the selected index must move from 1 to 4 - 1 - 1 = 2 to
    // stay on the same corner. The corner is compared, not the index.
    EXPECT_EQ(b.GetPoint(b.SelectedPoint), (TPoint{0, 10}));

    TBaseboard kept = Outline(Square);
    kept.NormalizeOrientation();
    EXPECT_EQ(Text(kept.GetPoints()), Text(Square));

    // A repeated first corner gives no first edge: the winding of the outline decides.
    TBaseboard degenerate = Outline({{0, 0}, {0, 0}, {0, 10}});
    degenerate.NormalizeOrientation();
    EXPECT_EQ(degenerate.PointCount(), 3);
}

TEST(TBaseboard, DuplicateRemovalStopsAtThreeCorners)
{
    const TPoint A{0, 0}, B{10, 0}, C{10, 10}, D{0, 10};
    struct Case {
        const char *Name;
        TPoints In, Out;
    };
    const Case cases[] = {
        {"neighbours", {A, B, B, C, D}, {A, B, C, D}},
        {"last repeats first: corner 0 goes", {A, B, C, D, A}, {B, C, D, A}},
        {"stops at three, one still repeated", {A, A, A, B}, {A, A, B}},
        {"three corners with a repeat stay", {A, A, B}, {A, A, B}},
        {"two equal corners vanish", {A, A}, {}},
        {"a single corner vanishes", {A}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TBaseboard b = Outline(c.In);
        b.RemoveDuplicatePoints();
        EXPECT_EQ(Text(b.GetPoints()), Text(c.Out));
    }
    TBaseboard set;
    set.SetPoints({A, B, B, C, D});
    EXPECT_EQ(set.PointCount(), 4);
}

// Outlines of a few corner values, with long runs, repeats across the closing edge and outlines that
// fall to three corners (which turns them when they run the wrong way): the removal must leave the
// corners and the selected corner the repeated search leaves.
TEST(TBaseboard, DuplicateRemovalEndsAsTheRepeatedSearchEnds)
{
    // The fixed seed repeats the same outlines from run to run with the same standard library, so
    // a failing round can be reproduced.
    std::mt19937 random(2024);
    const TPoint values[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, -3}};
    std::uniform_int_distribution<int> length(0, 14), value(0, 4), runs(0, 3);
    for (int round = 0; round < 3000; ++round) {
        TPoints points;
        const int n = length(random);
        while (int(points.size()) < n) {
            const TPoint p = values[value(random)];
            // The countdown includes 0, so a draw of 0 to 3 adds one to four equal corners; the
            // size check cuts the last run at n.
            for (int k = runs(random); k >= 0 && int(points.size()) < n; --k)
                points.push_back(p);
        }
        TBaseboard expected = Outline(points), actual = Outline(points);
        // The selection walks through the valid indices from round to round. An empty outline gets
        // -1, which also avoids a remainder by zero.
        expected.SelectedPoint = actual.SelectedPoint = n > 0 ? round % n : -1;
        RemoveDuplicatesOneByOne(expected);
        actual.RemoveDuplicatePoints();
        ASSERT_EQ(Text(actual.GetPoints()), Text(expected.GetPoints())) << "from " << Text(points);
        ASSERT_EQ(actual.SelectedPoint, expected.SelectedPoint) << "from " << Text(points);
    }
}

TEST(TBaseboard, EditingOperations)
{
    struct Case {
        const char *Name;
        // A plain function pointer: the lambdas in the table convert to it only as long as they
        // capture nothing.
        void (*Edit)(TBaseboard &);
        TPoints Out;
    };
    // Insertion goes behind the given index, which is why -1 is valid and 4 is not. Mirroring maps
    // X to 2 * 11 - X, so 0 becomes 22; the axis 2.5 rounds to the even 2, so Y = 10 becomes 4 -
    // 10 = -6. The quarter turn maps (x, y) to (-y, x), taking (10, 0) to (0, 10).
    const Case cases[] = {
        {"delete from three does nothing", [](TBaseboard &b) { b.DeletePoint(0, false); b.DeletePoint(0, false); }, {{10, 0}, {10, 10}, {0, 10}}},
        {"delete past the end", [](TBaseboard &b) { b.DeletePoint(4, true); }, Square},
        {"insert before corner 0", [](TBaseboard &b) { b.InsertPoint(-1, {5, 5}); }, {{5, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"insert after the last", [](TBaseboard &b) { b.InsertPoint(3, {5, 5}); }, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}},
        {"insert at the count does nothing", [](TBaseboard &b) { b.InsertPoint(4, {5, 5}); }, Square},
        {"insert below −1 does nothing", [](TBaseboard &b) { b.InsertPoint(-2, {5, 5}); }, Square},
        {"offset", [](TBaseboard &b) { b.Offset(3, -2); }, {{3, -2}, {13, -2}, {13, 8}, {3, 8}}},
        {"mirror about X = round(10.6)", [](TBaseboard &b) { b.Mirror(true, 10.6); }, {{22, 0}, {12, 0}, {12, 10}, {22, 10}}},
        {"mirror about Y = round(2.5)", [](TBaseboard &b) { b.Mirror(false, 2.5); }, {{0, 4}, {10, 4}, {10, -6}, {0, -6}}},
        {"rotate by 0", [](TBaseboard &b) { b.RotateAround(MakeCoord(3, 3), 0); }, Square},
        {"rotate 90 clockwise on the screen", [](TBaseboard &b) { b.RotateAround(MakeCoord(0, 0), 90); }, {{0, 0}, {0, 10}, {-10, 10}, {-10, 0}}},
        {"drop the last", [](TBaseboard &b) { b.DeleteLastPoint(); }, {{0, 0}, {10, 0}, {10, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TBaseboard b = Outline(Square);
        c.Edit(b);
        EXPECT_EQ(Text(b.GetPoints()), Text(c.Out));
    }
}

TEST(TBaseboard, DeletingFromFourLeavesANormalizedTriangle)
{
    // Deleting (10, 10) of a square running the other way leaves a triangle that must be turned round.
    TBaseboard b = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    b.DeletePoint(2, true);
    ASSERT_EQ(b.PointCount(), 3);
    b.NormalizeOrientation();
    const TPoints normalized = b.GetPoints();
    // Normalizing a second time must change nothing, otherwise the corner order would flip with
    // each call.
    TBaseboard again = Outline(normalized);
    again.NormalizeOrientation();
    EXPECT_EQ(Text(again.GetPoints()), Text(normalized));
    EXPECT_EQ(Text(normalized), Text({{10, 0}, {0, 10}, {0, 0}}));
}

TEST(TBaseboard, SelectionBoundsAndText)
{
    TBaseboard b = Outline(Square);
    b.SelectPoint(4);
    EXPECT_EQ(b.SelectedPoint, -1);
    b.SelectPoint(2);
    EXPECT_EQ(b.SelectedPoint, 2);

    // Starting at 1 shows that an empty outline does write its bounds: untouched values would add
    // up to 4.
    float minX = 1, maxX = 1, minY = 1, maxY = 1;
    TBaseboard().GetBounds(minX, maxX, minY, maxY);
    EXPECT_EQ(minX + maxX + minY + maxY, 0);
    Outline({{-5, 7}, {20, 3}, {4, 30}}).GetBounds(minX, maxX, minY, maxY);
    EXPECT_EQ(minX, -5);
    EXPECT_EQ(maxX, 20);
    EXPECT_EQ(minY, 3);
    EXPECT_EQ(maxY, 30);

    EXPECT_EQ(TBaseboard().ToText(), QStringLiteral("BB|"));
    const TBaseboard rect = Outline({{0, 0}, {1200, 0}, {1200, 800}, {0, 800}});
    EXPECT_EQ(rect.ToText(), QStringLiteral("BB|[0;0][1200;0][1200;800][0;800]"));
    // The line reads back, negatives included.
    const TBaseboard negative = Outline({{-15, 0}, {30, -7}, {4, 9}});
    TBaseboard read;
    // The reader takes only the bracketed corners, so the three characters of "BB|" are cut off
    // first.
    read.SetPoints(BaseboardPointsFromText(negative.ToText().mid(3)));
    EXPECT_EQ(read.ToText(), negative.ToText());

    b.Selected = 1;
    b.ShowPoints = 1;
    b.Clear();
    EXPECT_EQ(b.PointCount(), 0);
    EXPECT_FALSE(b.Selected || b.ShowPoints);
    EXPECT_EQ(b.SelectedPoint, -1);
}

TEST(TBaseboard, PicksTheLowestCornerAndEdgeWithinTheTolerance)
{
    TPlanView view;
    // The offset is added before the zoom is applied: plan Y = 40 lands at (40 + 10) * 2 = 100.
    view.Zoom = 2;
    view.OffsetX = 10;
    view.OffsetY = 10;
    // Corners (0,0) (3,0) (3,40) (0,40) on the screen at (20,20) (26,20) (26,100) (20,100).
    const TBaseboard b = Outline({{0, 0}, {3, 0}, {3, 40}, {0, 40}});
    struct Case {
        const char *Name;
        int32_t X, Y, Tolerance, Corner, Edge;
    };
    // Corners are tested per axis: (29, 23) is 3 away from (26, 20) both ways and hits at
    // tolerance 4, although the straight distance is about 4.2. Edges reach past their ends by the
    // tolerance, so (18, 102) lies in the bands of edges 2 and 3, and the lower index wins.
    const Case cases[] = {
        {"both first corners in reach", 23, 20, 4, 0, 0},
        {"second corner only; the top edge's band reaches past it", 29, 23, 4, 1, 0},
        {"outside the square", 25, 26, 4, -1, 1},
        {"middle of the right edge", 27, 60, 3, -1, 1},
        {"just outside the band", 31, 60, 3, -1, -1},
        {"beyond a corner: the bottom edge's extension before the left edge", 18, 102, 3, 3, 2},
        {"far away", 200, 200, 4, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(b.PointAtScreen(view, c.X, c.Y, c.Tolerance), c.Corner);
        EXPECT_EQ(b.EdgeAtScreen(view, c.X, c.Y, c.Tolerance), c.Edge);
    }
    // A zero-length edge is never hit.
    const TBaseboard zero = Outline({{0, 0}, {0, 0}, {3, 40}});
    // The screen point lies exactly on the doubled corner, where the other edges may be hit as
    // well; only edge 0, which has no length, is ruled out.
    EXPECT_NE(zero.EdgeAtScreen(view, 20, 20, 3), 0);
}

TEST(TBaseboard, DrawsClosedOpenOrTheLastEdgeAndGivesThePenBack)
{
    TPlanView view;
    TRecordingCanvas canvas(100, 100);
    // Green and width 7 differ from what the cases ask for, so a pen that is not given back shows
    // up.
    canvas.Pen.Color = clGreen;
    canvas.Pen.Width = 7;
    struct Case {
        const char *Name;
        int32_t Mode;
        bool Selected;
        TColor Colour;
        size_t Lines;
        TColor Drawn;
    };
    // Four corners give four lines when closed, three when open and one in mode 2. clNone keeps
    // the canvas colour but still takes the width of 3, and a selected outline ignores the colour
    // passed in.
    const Case cases[] = {
        {"closed, blue", 0, false, clBlue, 4, clBlue},
        {"open, canvas pen", 1, false, clNone, 3, clGreen},
        {"last edge", 2, false, clGray, 1, clGray},
        {"selected draws red", 0, true, clBlue, 4, clRed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        canvas.ClearCalls();
        TBaseboard b = Outline(Square);
        b.Selected = c.Selected;
        b.Draw(TDrawContext{canvas, view, 0}, c.Mode, c.Colour, 3);
        const auto lines = canvas.CallsOf(TCanvasPrimitive::Line);
        ASSERT_EQ(lines.size(), c.Lines);
        EXPECT_EQ(lines.front().Pen.Color, c.Drawn);
        EXPECT_EQ(lines.front().Pen.Width, 3);
        EXPECT_EQ(canvas.Pen.Color, clGreen);
        EXPECT_EQ(canvas.Pen.Width, 7);
    }
    canvas.ClearCalls();
    Outline({{1, 1}}).Draw(TDrawContext{canvas, view, 0}, 0, clBlue, 3);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(TBaseboard, HandlesFrameTheSelectedCornerInThePenColour)
{
    TPlanView view;
    view.PixelsPerInch = 96;
    TRecordingCanvas canvas(100, 100);
    canvas.Brush.SetColor(clWhite);
    TBaseboard b = Outline({{10, 10}, {40, 10}, {40, 40}});
    b.Selected = 1;
    b.ShowPoints = 1;
    b.SelectPoint(1);
    b.Draw(TDrawContext{canvas, view, 0}, 0, clBlue, 3);
    const auto fills = canvas.CallsOf(TCanvasPrimitive::FillRect);
    const auto frames = canvas.CallsOf(TCanvasPrimitive::FrameRect);
    ASSERT_EQ(fills.size(), 3u);
    ASSERT_EQ(frames.size(), 1u);
    // Half size 3 at 96 pixels per inch: 7 × 7 squares, the frame one pixel further out.
    EXPECT_EQ(fills[1].Rect, (TRect{37, 7, 44, 14}));
    // The squares are drawn in corner order, so index 1 is the selected corner at (40, 10); its
    // left side is 40 - 3 = 37 and its exclusive right side 40 + 3 + 1 = 44.
    EXPECT_EQ(fills[1].Brush.Color(), clRed);
    EXPECT_EQ(fills[0].Brush.Color(), clWhite);
    EXPECT_EQ(frames[0].Rect, (TRect{36, 6, 45, 15}));
    EXPECT_EQ(canvas.Brush.Color(), clWhite);
}

TEST(TBaseboard, DimensionLabelsSitOutsideAndSkipEmptyEdges)
{
    // The labels take their unit from the global settings, so it is chosen and applied before
    // anything is drawn.
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TPlanView view;
    TRecordingCanvas canvas(400, 400);
    // A normalized square 100 mm wide at (100, 100): labels above the top, right of the right edge,
    // below the bottom and left of the left edge.
    const TBaseboard b = Outline({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    b.DrawDimensions(TDrawContext{canvas, view, 0}, false);
    const auto texts = canvas.CallsOf(TCanvasPrimitive::Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].Text, QStringLiteral("100 mm"));
    EXPECT_LT(texts[0].Points[0].Y, 100);
    EXPECT_GT(texts[1].Points[0].X, 200);
    EXPECT_GT(texts[2].Points[0].Y, 200);
    EXPECT_LT(texts[3].Points[0].X, 100);
    EXPECT_EQ(texts[0].Font.Color, clBlue);

    canvas.ClearCalls();
    // Of the four edges, the first and the closing one have no length; the two running between (0,
    // 0) and (50, 0) keep their labels.
    Outline({{0, 0}, {0, 0}, {50, 0}, {0, 0}}).DrawDimensions(TDrawContext{canvas, view, 0}, false);
    EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Text).size(), 2u) << "no label for empty edges nor the repeated closing corner";
    ResetSettings();
}

TEST(TBaseboard, AMalformedLineGivesAnEmptyOutline)
{
    struct Case {
        const char *Field;
        size_t Points;
    };
    // Reading is all or nothing: a broken second corner also discards a good first one. Blanks
    // between corners, decimal commas, trailing characters and numbers beyond 32 bits all count as
    // broken. The first case proves that a well-formed field is still accepted.
    const Case cases[] = {
        {"[0;0][10;0][10;10]", 3}, {"", 0},          {"[0;0][10;0", 0},   {"[0;0] [10;0]", 0},
        {"[0;0][10,5;0]", 0},      {"[0;0][x;1]", 0}, {"[0 0][1;1]", 0},  {"0;0][1;1]", 0},
        {"[0;0][1;1]x", 0},        {"[0;99999999999]", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        EXPECT_EQ(BaseboardPointsFromText(QString::fromLatin1(c.Field)).size(), c.Points);
    }
}
