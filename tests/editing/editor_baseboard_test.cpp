// Drawing the baseboard outline corner by corner with the mouse, closing it, dragging its corners and the
// whole outline, and Esc in each of these.
#include "editing/editor.h"

#include "editing/select_tool.h"
#include "editor_fixture.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"

namespace EditorBaseboardTest {

using namespace EditorTest;

class TBaseboardTest : public TEditorTest {
protected:
    void SetUp() override
    {
        TEditorTest::SetUp();
        Settle();
    }
    /** Runs the baseboard command: the outline as it was is kept for Esc. */
    void StartDrawing() { Last = Editor->StartBaseboardDrawing(); }
    static QString Warning(const char *key)
    {
        QString text = Translate(QString::fromLatin1(key));
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
};

TEST_F(TBaseboardTest, CornersFollowThePressesAndARightPressCloses)
{
    const int32_t undo = Plan->UndoTop();
    StartDrawing();
    Run("P 0 0");
    EXPECT_EQ(Plan->Baseboard().PointCount(), 2);
    EXPECT_EQ(*Last.Message, QStringLiteral("Baseboard P1: X = 0 mm, Y = 0 mm"));
    Run("Q 0 0");
    EXPECT_EQ(*Last.Message, Warning("$wNotEnoughBBpoints"));
    EXPECT_TRUE(Editor->State.BaseboardDrawing);
    Run("M 100 0 P 100 0 M 100 80");
    EXPECT_EQ(Plan->Baseboard().PointCount(), 3);
    EXPECT_EQ(*Last.Message, QStringLiteral("Baseboard P2: X = 100 mm, Y = 0 mm; L = 80.0 mm @ 90.0°"));
    // The right press adds no corner: the floating one, where the mouse put it, is the last.
    Run("Q 100 80");
    EXPECT_FALSE(Editor->State.BaseboardDrawing);
    EXPECT_EQ(Plan->Baseboard().GetPoints(), (TPoints{{0, 0}, {100, 0}, {100, 80}}));
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    EXPECT_EQ(*Last.Message, QString());
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->Baseboard().PointCount(), 0);
}

TEST_F(TBaseboardTest, AnOutlineThatCrossesItselfIsNotClosed)
{
    StartDrawing();
    // The newest edge crosses the first one.
    Run("P 0 0 M 100 0 P 100 0 M 100 100 P 100 100 M 50 -50");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::No);
    // A press on the no-go cursor adds nothing; the right press is refused.
    Run("P 50 -50");
    EXPECT_EQ(Plan->Baseboard().PointCount(), 4);
    Run("Q 50 -50");
    EXPECT_TRUE(Editor->State.BaseboardDrawing);
    EXPECT_EQ(*Last.Message, Warning("$wCannotCloseBBshape"));
}

TEST_F(TBaseboardTest, CtrlKeepsTheCornerOnTheFirstCornersRowOrColumnOrAt45Degrees)
{
    struct Case {
        const char *name;
        TPoints fixed;     ///< corners fixed before the move
        TPoint pointer;    ///< pixels, Ctrl held
        TPoint floating;   ///< where the floating corner lands
    };
    const Case cases[] = {
        {"a mostly horizontal move near the first corner's column", {{0, 0}, {100, 0}, {100, 80}}, {3, 70}, {0, 80}},
        {"a mostly vertical move near the first corner's row", {{0, 0}, {100, 0}, {20, 80}}, {25, 5}, {20, 0}},
        {"elsewhere the horizontal from the last corner", {{0, 0}, {100, 0}}, {60, 7}, {60, 0}},
        {"elsewhere the diagonal from the last corner", {{0, 0}, {100, 0}}, {150, 50}, {150, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed corners as the drawing placed them, in the drawing's own edit.
        TBaseboard &board = Editor->GestureEdit().Baseboard();
        board.Clear();
        for (const TPoint &p : c.fixed)
            board.AddPoint(p);
        board.AddPoint(c.fixed.back()); // the floating corner starts on the last one
        Editor->State.BaseboardDrawing = true; // the fixed corners already placed
        Last = Editor->MouseMove(TShift::Ctrl, c.pointer.X, c.pointer.Y);
        const int32_t n = Plan->Baseboard().PointCount();
        ASSERT_EQ(n, int32_t(c.fixed.size()) + 1);
        EXPECT_EQ(Plan->Baseboard().GetPoint(n - 1), c.floating);
    }
}

TEST_F(TBaseboardTest, TheCommandEmptiesTheOutlineAndShowsOnlyTheCancelText)
{
    Plan->SetBaseboardPoints({{0, 0}, {50, 0}, {50, 50}});
    Settle();
    StartDrawing();
    EXPECT_TRUE(Editor->State.BaseboardDrawing);
    EXPECT_EQ(Plan->Baseboard().PointCount(), 0);
    EXPECT_EQ(Editor->BaseboardBackup(), (TPoints{{0, 0}, {50, 0}, {50, 50}}));
    EXPECT_FALSE(Host.MenuEnabled);
    EXPECT_EQ(*Last.Message, Translate(QStringLiteral("$BaseboardStatus")));
}

TEST_F(TBaseboardTest, EscPutsThePreviousOutlineBackOnlyWhenItWasAnOutline)
{
    struct Case {
        const char *name;
        TPoints before;
        const char *script;
        TPoints after;
    };
    const TPoints square{{0, 0}, {50, 0}, {50, 50}};
    const Case cases[] = {
        {"a previous outline comes back", square, "P 200 200 M 300 200 P 300 200 M 300 300 X", square},
        {"no previous outline: none", {}, "P 200 200 M 300 200 P 300 200 M 300 300 X", {}},
        // No corner was placed, so no step was pushed: the user's last edit keeps its undo step.
        {"Esc before the first corner", square, "X", square},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->SetBaseboardPoints(c.before);
        Settle();
        Plan->AddRail(RailwayTest::Straight(0, 400, 0));
        Plan->PushUndo();
        const int32_t undo = Plan->UndoTop();
        StartDrawing();
        Run(c.script);
        EXPECT_FALSE(Editor->State.BaseboardDrawing);
        EXPECT_EQ(Plan->Baseboard().GetPoints(), c.after);
        EXPECT_EQ(Plan->UndoTop(), undo);
        EXPECT_TRUE(Host.MenuEnabled);
    }
}

// A selected square outline; its corners are dragged one by one, the edges drag the whole outline.
TEST_F(TBaseboardTest, CornersAndTheWholeOutlineAreDragged)
{
    Plan->SetBaseboardPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Plan->SelectBaseboard(1);
    Settle();
    const int32_t undo = Plan->UndoTop();
    struct Case {
        const char *name;
        std::string script;
        TPoint corner2;  ///< corner 2 after the script
        TPoint corner0;  ///< corner 0 after the script
        int undoSteps;
    };
    const Case cases[] = {
        {"a corner follows the pointer; the release stores it", "P 102 98 M 130 120 R 130 120", {130, 120}, {0, 0}, 1},
        {"a corner released where the outline crosses itself goes back", "P 130 120 M -20 50 R -20 50", {130, 120},
         {0, 0}, 1},
        {"Esc puts the dragged corner back", "P 130 120 M 150 150 X R 150 150", {130, 120}, {0, 0}, 1},
        {"Ctrl + press on an edge drags the whole outline", "PC 50 1 M 60 21 R 60 21", {140, 140}, {10, 20}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->SelectBaseboard(1);
        Run(c.script);
        EXPECT_EQ(Plan->Baseboard().GetPoint(2), c.corner2);
        EXPECT_EQ(Plan->Baseboard().GetPoint(0), c.corner0);
        EXPECT_EQ(Plan->UndoTop() - undo, c.undoSteps);
        EXPECT_FALSE(Editor->FindTool<TSelectTool>()->BaseboardPointDrag);
        EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
    }
}

TEST_F(TBaseboardTest, APressOnAnEdgeSelectsTheOutline)
{
    Plan->SetBaseboardPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Run("P 50 3 R 50 3");
    EXPECT_EQ(Plan->Baseboard().Selected, 1);
    EXPECT_FALSE(Editor->State.RubberBandSelect);
    Run("P 50 50 R 50 50");
    EXPECT_EQ(Plan->Baseboard().Selected, 0);
}

} // namespace EditorBaseboardTest
