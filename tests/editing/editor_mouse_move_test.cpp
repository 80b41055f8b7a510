// The pointer moves of each editor mode: the read-outs, the cursor, the overlays' state and what the
// release then makes of them.
#include "editing/editor.h"

#include "editing/select_tool.h"
#include "editor_fixture.h"
#include "figures/fig_polygon.h"
#include "foundation/translation.h"

namespace EditorMouseMoveTest {

using namespace EditorTest;

using TMoveTest = TEditorTest;

// The read-out is the pointer's pixel position divided by the zoom, less the view offset, in the
// unit chosen. At zoom 2 pixel 13 reads 6.5, and at zoom 1 an offset of 10 turns it into 3. In
// inches 13 mm is 0.51, while at zoom 0.2 the same pixel is 65 mm and reads 2.6, with one decimal
// instead of two.
TEST_F(TMoveTest, PointerReadOutFollowsUnitAndZoom)
{
    struct Case {
        bool mm;
        double zoom;
        int32_t offsetX;
        QString text;
    };
    const Case cases[] = {
        {true, 1.0, 0, QStringLiteral("13; 7")},
        {true, 2.0, 0, QStringLiteral("6.5; 3.5")},
        {true, 1.0, 10, QStringLiteral("3; 7")},
        {false, 1.0, 0, QStringLiteral("0.51; 0.28")},
        {false, 0.2, 0, QStringLiteral("2.6; 1.4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Settings.UnitsMm = c.mm;
        // The factor takes no argument, so it has to be applied again after the unit flag changes;
        // otherwise the inch cases would still read in millimetres.
        ApplyUnitFactor();
        Screen.Zoom = c.zoom;
        Screen.OffsetX = c.offsetX;
        Run("M 13 7");
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(Last.PointerText.has_value());
        EXPECT_EQ(*Last.PointerText, c.text);
    }
}

// Plan y grows downwards, so a move up the screen gives a negative dY and a negative angle. The
// angle is that of the vector (dX, dY): 30 right and 40 down is 50 long at 53.1°.
TEST_F(TMoveTest, MeasuringTapeReadsLengthDeltasAndAngle)
{
    // Armed once for the whole table: a release ends the measurement under way, yet the next
    // case's press starts a new one.
    Editor->SetMeasuringTape(true);
    struct Case {
        const char *name;
        std::string script;
        QString message;
    };
    const Case cases[] = {
        {"straight up", "M 100 50",
         QStringLiteral("50.0 mm >> dX = 0.0 mm; dY = -50.0 mm; A = -90.0°")},
        {"down and right", "M 130 140",
         QStringLiteral("50.0 mm >> dX = 30.0 mm; dY = 40.0 mm; A = 53.1°")},
        {"straight left reads 180", "M 60 100",
         QStringLiteral("40.0 mm >> dX = -40.0 mm; dY = 0.0 mm; A = 180.0°")},
        {"back on the anchor reads 0", "M 130 140 M 100 100",
         QStringLiteral("0.0 mm >> dX = 0.0 mm; dY = 0.0 mm; A = 0.0°")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Run("P 100 100");
        EXPECT_TRUE(Editor->State.MeasuringTapeMode);
        EXPECT_EQ(*Last.Message, QStringLiteral("0.0 mm"));
        Run(c.script);
        ASSERT_TRUE(Last.Message.has_value());
        EXPECT_EQ(*Last.Message, c.message);
        Run("R 100 100");
        EXPECT_FALSE(Editor->State.MeasuringTapeMode);
        EXPECT_EQ(Editor->State.DragRadius, 0);
    }
}

// The press fixes the position and the drag only turns the heading, so X and Y stay 200 wherever
// the release falls. The read-out is signed, but the stored heading is kept from 0 up to 360:
// aiming straight up shows -90.0° and stores 270.
TEST_F(TMoveTest, StartPointAimsWithThePointer)
{
    struct Case {
        int x, y;
        QString readOut;
        double heading; ///< the start point's heading after the release there
    };
    const Case cases[] = {
        {300, 200, QStringLiteral("0.0°"), 0},
        {200, 300, QStringLiteral("90.0°"), 90},
        {100, 200, QStringLiteral("180.0°"), 180},
        {200, 100, QStringLiteral("-90.0°"), 270},
        {200, 200, QStringLiteral("0.0°"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readOut.toStdString());
        // The release ends the placing, so the start point is armed anew for each case.
        Editor->ArmStartPoint();
        Run("P 200 200");
        EXPECT_TRUE(Editor->State.StartPointPlacing);
        EXPECT_EQ(Editor->State.AreaCursor, TEditorCursor::Default);
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        Run("M " + at);
        EXPECT_EQ(*Last.Message, c.readOut);
        Run("R " + at);
        EXPECT_FALSE(Editor->State.StartPointPlacing);
        EXPECT_EQ(Plan->StartPointShown(), 1);
        EXPECT_EQ(Plan->StartPoint().X, 200);
        EXPECT_EQ(Plan->StartPoint().Y, 200);
        EXPECT_NEAR(Plan->StartPoint().Direction, c.heading, 1e-9);
    }
}

// The drag in pixels is divided by the zoom, rounded to a whole number and added to the offset the
// view already had. While panning, the move gives no pointer read-out.
TEST_F(TMoveTest, PanMovesTheViewByWholeMillimetres)
{
    Screen.Zoom = 2;
    Screen.OffsetX = 5;
    Screen.OffsetY = -3;
    Run("W 100 100 M 151 80");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::SizeAll);
    EXPECT_FALSE(Last.PointerText.has_value());
    EXPECT_TRUE(Last.ViewMoved);
    EXPECT_EQ(Screen.OffsetX, 5 + 26); // 25.5 rounds to the even neighbour... of 25.5: 26
    // 80 - 100 is -20 pixels, which at zoom 2 is -10.
    EXPECT_EQ(Screen.OffsetY, -3 - 10);
    Run("RW 151 80");
    EXPECT_FALSE(Editor->State.PanMode);
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
    // A middle press while the tape runs does not pan.
    Editor->SetMeasuringTape(true);
    // The left press starts the measurement, so the middle press arrives with the tape already
    // running.
    Run("P 10 10 W 20 20");
    EXPECT_FALSE(Editor->State.PanMode);
}

// Sizes are in plan units, not pixels: the drag from (10, 10) to (60, 35) is 50 by 25 pixels, so
// 25 by 12.5 at zoom 2. The circle's single figure is the 25 of the wider side.
TEST_F(TMoveTest, RubberFiguresReadTheirSizeAndTheReleaseMakesThem)
{
    Screen.Zoom = 2;
    struct Case {
        uint8_t tool;
        QString readOut;
    };
    const Case cases[] = {
        {TFigureToolNo::Rectangle, Translate(QStringLiteral("$Rectangle")) + QStringLiteral(" (A=25; B=12.5)")},
        {TFigureToolNo::HCylinder, Translate(QStringLiteral("$HCylinder")) + QStringLiteral(" (L=25; D=12.5)")},
        {TFigureToolNo::Circle, Translate(QStringLiteral("$Circle")) + QStringLiteral(" (D=25)")},
        {TFigureToolNo::Ramp, Translate(QStringLiteral("$Ramp")) + QStringLiteral(" (A=25; B=12.5)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readOut.toStdString());
        // Read afresh for each case, because the figures made by earlier cases stay in the plan.
        const int32_t figures = Plan->FigureCount();
        const int32_t undo = Plan->UndoTop();
        Editor->SelectFigureTool(c.tool);
        Run("P 10 10");
        EXPECT_TRUE(Editor->FigureInProgress());
        Run("M 60 35");
        EXPECT_EQ(*Last.Message, c.readOut);
        Run("R 60 35");
        EXPECT_EQ(Plan->FigureCount(), figures + 1);
        EXPECT_EQ(Plan->UndoTop(), undo + 1);
        // The tool falls back to the cursor after one figure, which is why each case selects its
        // tool again.
        EXPECT_EQ(Editor->FigureTool(), TFigureToolNo::Cursor);
        EXPECT_FALSE(Editor->FigureInProgress());
    }
    // A press and release without a drag makes nothing.
    Editor->SelectFigureTool(TFigureToolNo::Rectangle);
    const int32_t figures = Plan->FigureCount();
    Run("P 10 10 R 10 10");
    EXPECT_EQ(Plan->FigureCount(), figures);
    EXPECT_EQ(*Last.Message, QString());
}

// Presses alone set the vertices; no release is sent between them. The fourth point is the one
// that was following the pointer at (0, 100) when the right press closed the outline. However many
// vertices are drawn, the polygon is one undo step.
TEST_F(TMoveTest, PolygonToolDrawsVertexByVertexAndCloses)
{
    const int32_t undo = Plan->UndoTop();
    Editor->SelectFigureTool(TFigureToolNo::Polygon);
    Run("P 0 0");
    // The menu stays disabled from the first vertex until the figure is closed, as the right
    // button is what closes it.
    EXPECT_FALSE(Host.MenuEnabled);
    Run("M 100 0 P 100 0 M 100 100 P 100 100 M 0 100");
    // A figure in progress is the last figure; a right press closes it.
    Run("Q 0 100");
    EXPECT_TRUE(Host.MenuEnabled);
    EXPECT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(Plan->ReadFigure(0).PointCount(), 4);
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    EXPECT_EQ(Editor->FigureTool(), TFigureToolNo::Cursor);
}

TEST_F(TMoveTest, FigureHandleDragMovesThePointAndEscPutsItBack)
{
    auto polygon = std::make_unique<TFigPolygon>();
    for (const TCoord &p : {TCoord{0, 0}, TCoord{100, 0}, TCoord{100, 50}, TCoord{0, 50}})
        polygon->AddPoint(p);
    Plan->AddFigure(std::move(polygon), true);
    Plan->SetFigureSelected(0, true);
    Settle();
    const int32_t undo = Plan->UndoTop();
    // The one selected figure shows its handles; its corner (100, 50) is grabbed.
    Run("P 101 49");
    // This is not the vertex number, since the vertex grabbed is number 2; -1 means that no handle
    // is being dragged.
    ASSERT_EQ(Editor->FindTool<TSelectTool>()->FigurePointDrag, 0);
    Run("M 130 70");
    EXPECT_EQ(Plan->ReadFigure(0).GetPoint(2).X, 130);
    EXPECT_EQ(*Last.PointText, QStringLiteral("130.0; 70.0"));
    Run("X");
    EXPECT_EQ(Plan->ReadFigure(0).GetPoint(2).X, 100);
    EXPECT_EQ(Editor->FindTool<TSelectTool>()->FigurePointDrag, -1);
    // The button is still down after Esc, so its release must neither move the vertex again nor
    // record an undo step.
    Run("R 130 70");
    EXPECT_EQ(Plan->UndoTop(), undo);
    // Dragged and released: one undo step.
    Run("P 101 49 M 120 60 R 120 60");
    EXPECT_EQ(Plan->ReadFigure(0).GetPoint(2).X, 120);
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    // Released where the outline crosses itself: the vertex goes back, no undo step.
    Run("P 121 59 M -50 25");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::No);
    Run("R -50 25");
    EXPECT_EQ(Plan->ReadFigure(0).GetPoint(2).X, 120);
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
}

// The same drag is made twice, plain and then with Ctrl. The plain one moves nothing and must
// leave both figures selected, because the second shifts both by (10, 20) though only the first
// was pressed.
TEST_F(TMoveTest, SelectedFigureMovesOnlyWithCtrl)
{
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 100, 50), true);
    Plan->AddFigure(std::make_unique<TBoxFigure>(200, 0, 300, 50), true);
    Plan->SetFigureSelected(0, true);
    Plan->SetFigureSelected(1, true);
    Settle();
    Run("P 50 25 M 60 45 R 60 45");
    EXPECT_EQ(Plan->ReadFigure(0).GetPoint(0).X, 0);
    Run("PC 50 25 M 60 45 R 60 45");
    EXPECT_EQ(Plan->ReadFigure(0).GetPoint(0).X, 10);
    EXPECT_EQ(Plan->ReadFigure(1).GetPoint(0).Y, 20);
}

TEST_F(TMoveTest, BackgroundPictureResizesByItsGripKeepingItsShape)
{
    Host.PictureWidth = 200;
    Host.PictureHeight = 100;
    // The grip is the bottom right 10 by 10 of the 200 by 100 picture; (100, 50) lies on the
    // picture but outside it.
    Host.Grip = TRect{190, 90, 200, 100};
    Plan->SetBackground(TBackgroundRec{QStringLiteral("b.png"), 200, 100});
    Settle();
    const int32_t undo = Plan->UndoTop();
    Run("M 100 50");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
    Run("M 195 95");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::SizeNWSE);
    Run("P 195 95");
    EXPECT_TRUE(Editor->State.BackgroundImageResize);
    // Wider than high: the width follows the pointer, the height the picture's shape.
    Run("M 400 10");
    EXPECT_EQ(Plan->Background().Width, 400);
    EXPECT_EQ(Plan->Background().Height, 200);
    EXPECT_EQ(*Last.Message, QStringLiteral("Background: 400.0 x 200.0 (200.0%)"));
    // Left of the picture's edge the width stops at 1, so it never becomes zero or negative. The
    // next move to 300 widens it again within the same drag, and the whole drag counts as one undo
    // step.
    Run("M -30 10");
    EXPECT_EQ(Plan->Background().Width, 1);
    Run("M 300 10 R 300 10");
    EXPECT_FALSE(Editor->State.BackgroundImageResize);
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    // A double click on the grip gives the picture its natural size in the same undo step.
    Editor->State.ScreenCursor = TEditorCursor::SizeNWSE;
    Run("D");
    EXPECT_EQ(Plan->Background().Width, 200);
    EXPECT_EQ(Plan->Background().Height, 100);
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    EXPECT_TRUE(Editor->State.SwallowNextPress);
}

TEST_F(TMoveTest, RubberBandFollowsThePointer)
{
    // A press on an empty plan starts the band with its moving corner on the pressed point, so it
    // has no size until the first move.
    Run("P 20 30");
    EXPECT_EQ(Editor->State.MovingCorner, (TPoint{20, 30}));
    Run("M 80 90");
    EXPECT_EQ(Editor->State.MovingCorner, (TPoint{80, 90}));
    // The move has to ask for a repaint, or the band on screen would lag behind the corner held in
    // the state.
    EXPECT_TRUE(Last.Repaint);
}

} // namespace EditorMouseMoveTest
