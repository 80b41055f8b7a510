// Tests of what every figure shares: transparency, selection and point editing, handles, the bounds
// test against a rectangle, and the common part of copying.
#include "figures/figure.h"

#include <gtest/gtest.h>

#include "figures/fig_polygon.h"
#include "platform/recording_canvas.h"
#include "tests/figures/figure_test_support.h"

namespace FigureBaseTest {

using namespace FigureTest;

// Checks the behaviour of the figure base class through TFigPolygon, a concrete figure whose
// points can be set freely. State is changed through setters where they enforce a rule, such as
// limiting transparency or ending point editing, and written directly where a field is plain. The
// tests then read the fields back, inspect recorded canvas calls or compare a copy with its
// source. Selected, ShowPoints and ActivePoint are linked, since deselecting resets the other two.
TEST(TFigure, TransparencyStaysWithinZeroToHundred)
{
    struct Case {
        int32_t given;
        int8_t stored;
    } cases[] = {{120, 100}, {100, 100}, {0, 0}, {55, 55}, {-5, 0}, {300, 100}};
    // The limit must be applied before the value is narrowed to eight bits: 300 cut to int8_t
    // would become 44, which looks valid.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        TFigPolygon p;
        p.SetTransparency(c.given);
        EXPECT_EQ(p.Transparency, c.stored);
    }
}

TEST(TFigure, DeselectingEndsPointEditing)
{
    TFigPolygon p;
    p.SetPoints({{0, 0}, {10, 0}, {10, 10}});
    p.SetSelected(true);
    p.SetShowPoints(true);
    p.ActivePoint = 2;
    // Selecting an already selected figure must not disturb the point being edited.
    p.SetSelected(true);
    EXPECT_EQ(p.ActivePoint, 2);
    p.SetSelected(false);
    EXPECT_EQ(p.ActivePoint, -1);
    EXPECT_FALSE(p.ShowPoints);
    // Three points give the indices 0 to 2, so 3 is the first one out of range. The -1 below is
    // also the ActivePoint value for no point, so passing it on unchecked throws.
    EXPECT_THROW(p.GetPoint(3), EKavroError);
    EXPECT_THROW(p.SetPoint(-1, TCoord{}), EKavroError);
}

// Handles: a white square on every point; the active one filled with the pen colour inside a white
// frame one pixel out. The half size follows the window's resolution.
TEST(TFigure, HandlesMarkEveryPointAndTheActiveOne)
{
    // The half size grows more slowly than the resolution: doubling 96 to 192 takes it from 3 to
    // 5, not 6.
    struct Case {
        int32_t pixelsPerInch;
        int32_t half;
    } cases[] = {{96, 3}, {144, 4}, {192, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixelsPerInch);
        TFigPolygon p;
        p.SetPoints({{10, 20}, {30, 20}, {30, 40}});
        p.ActivePoint = 1;
        TRecordingCanvas canvas;
        // Pen and brush start with settings unlike those of a plain handle, so a missing restore
        // or a wrong fill is visible.
        canvas.Pen.Color = clRed;
        canvas.Brush.SetColor(clYellow);
        canvas.Brush.SetStyle(bsClear);
        TPlanView view;
        view.PixelsPerInch = c.pixelsPerInch;
        p.DrawHandles(TDrawContext{canvas, view, 0}, 3);
        const auto squares = canvas.CallsOf(TCanvasPrimitive::Rectangle);
        ASSERT_EQ(squares.size(), 3u);
        const int32_t h = c.half;
        // The right and bottom edges are exclusive, so the extra 1 centres the square on its
        // point. With a half size of 3 around (10, 20) it is {7, 17, 14, 24}, seven pixels each
        // way.
        EXPECT_EQ(squares[0].Rect, (TRect{10 - h, 20 - h, 10 + h + 1, 20 + h + 1}));
        EXPECT_EQ(squares[0].Brush.Color(), clWhite);
        EXPECT_EQ(squares[0].Brush.Style(), bsSolid);
        EXPECT_EQ(squares[1].Brush.Color(), clRed) << "the active point in the pen colour";
        const auto frames = canvas.CallsOf(TCanvasPrimitive::FrameRect);
        ASSERT_EQ(frames.size(), 1u);
        // One pixel outside the active square on all sides: {26, 16, 35, 25} around {27, 17, 34,
        // 24} for a half size of 3.
        EXPECT_EQ(frames[0].Rect, (TRect{30 - h - 1, 20 - h - 1, 30 + h + 2, 20 + h + 2}));
        EXPECT_EQ(frames[0].Brush.Color(), clWhite);
        EXPECT_EQ(canvas.Brush.Color(), clYellow) << "the brush is put back";
        EXPECT_EQ(canvas.Brush.Style(), bsClear);
    }
}

TEST(TFigure, IntersectsRectCountsTouchingEdges)
{
    TFigPolygon p;
    p.SetPoints({{10, 10}, {20, 10}, {20, 30}});
    // The bounds are 10 to 20 in x and 10 to 30 in y. The first two hits share just one corner
    // with them, the third lies wholly inside, and each miss stops one unit short, at 9, 21 or 31.
    struct Case {
        TRect rect;
        bool hit;
    } cases[] = {
        {{0, 0, 10, 10}, true},   {{20, 30, 50, 50}, true},  {{12, 12, 14, 14}, true},
        {{0, 0, 9, 50}, false},   {{21, 0, 50, 50}, false},  {{0, 31, 50, 50}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right << "," << c.rect.Bottom);
        EXPECT_EQ(p.IntersectsRect(c.rect), c.hit);
    }
    // Each of the three points adds 16 bytes to the size of the object itself.
    EXPECT_EQ(p.MemorySize(), int32_t(sizeof(TFigPolygon)) + 3 * 16);
}

TEST(TFigure, CopyingCarriesTheCommonFields)
{
    TFigPolygon p;
    p.SetPoints({{0, 0}, {10, 0}, {10, 10}});
    p.SetColor(0x123456);
    p.SetTransparency(35);
    p.SetLayer(3);
    p.SetSelected(true);
    p.SetShowPoints(true);
    p.ActivePoint = 1;
    p.GroupMark = true;
    p.SetGrounded(true);
    p.SetGroundInside(true);
    p.GroundShapeTerrain = true;
    const std::unique_ptr<TFigure> copy = p.CreateCopy();
    EXPECT_EQ(copy->Color, 0x123456);
    EXPECT_EQ(copy->Transparency, 35);
    EXPECT_EQ(copy->Layer, 3);
    EXPECT_TRUE(copy->Selected);
    // Selection is copied, but the editing state and the group mark start afresh.
    EXPECT_FALSE(copy->ShowPoints);
    EXPECT_EQ(copy->ActivePoint, -1);
    EXPECT_FALSE(copy->GroupMark);
    EXPECT_TRUE(copy->Grounded);
    EXPECT_TRUE(copy->GroundInside);
    EXPECT_TRUE(copy->GroundShapeTerrain);
    // SameAs holds although ShowPoints, ActivePoint and GroupMark differ, so those do not count in
    // the comparison; GroundShapeTerrain does, as the last check shows.
    EXPECT_TRUE(copy->SameAs(p));
    p.GroundShapeTerrain = false;
    EXPECT_FALSE(copy->SameAs(p));
}

} // namespace FigureBaseTest
