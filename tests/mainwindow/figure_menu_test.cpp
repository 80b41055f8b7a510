// The figure commands of the main window's menus: the order menu's items moving the selected figures as
// one undo step each and clearing the message panel, group and ungroup, the switch that sends new
// figures through the properties dialog, and the baseboard command.
#include <QAction>

#include "../test_support.h"
#include "commands_fixture.h"
#include "figures/fig_rect.h"
#include "editing/editor.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"

namespace FigureMenuTest {

using namespace CommandsTest;

class TFigureMenuTest : public TProgramWindowsTest {
protected:
    void SetUp() override
    {
        TProgramWindowsTest::SetUp();
        ShowMain();
    }

    /** Three boxes A, B, C in this order, B and C selected, and one piece: the order menu is enabled. */
    void ThreeBoxes()
    {
        TRailway &plan = Main->Railway();
        plan.AddRail(RailwayTest::Straight(0, 0, 0));
        for (int i = 0; i < 3; ++i)
            plan.AddFigure(std::make_unique<TFigRect>(i * 100, 0, 0, clWhite, 0, 50 + i, 20, 0), true);
        plan.SetFigureSelected(1, true);
        plan.SetFigureSelected(2, true);
        plan.PushUndo();
        Main->UpdateEditCommands();
    }
    /** Returns the figures' lengths in list order, naming A 50, B 51, C 52. */
    std::string Order() const
    {
        std::string order;
        const TRailway &plan = Main->Railway();
        for (int32_t i = 0; i < plan.FigureCount(); ++i) {
            const auto *box = dynamic_cast<const TFigRect *>(&plan.ReadFigure(i));
            order += box ? char('A' + int(box->Length) - 50) : '?';
        }
        return order;
    }
};

TEST_F(TFigureMenuTest, OrderItemsMoveTheSelectedFiguresAsOneUndoStep)
{
    // Each case starts where the one before left the figures; figures before the track-layer index lie
    // under the piece.
    struct Case {
        const char *item;
        const char *order;
        int32_t trackLayer;
    } cases[] = {
        {"PlaceUnderTracks1", "BCA", 2},
        {"BringToFront1", "ABC", 0},
        {"SendToBack1", "BCA", 2},
        {"PlaceAboveTracks1", "BCA", 0},
    };
    ThreeBoxes();
    TRailway &plan = Main->Railway();
    plan.SetTrackLayerIndex(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *item = Main->Action(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        Main->SetStatusText(QStringLiteral("before"), -1);
        const int32_t top = plan.UndoTop();
        item->trigger();
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(plan.TrackLayerIndex(), c.trackLayer);
        EXPECT_EQ(plan.UndoTop(), top + 1);
        EXPECT_EQ(plan.SelectedFigureCount(), 2);
        EXPECT_EQ(Main->StatusText(-1), QString());
    }
    // Undo puts the figures back under the piece.
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(Order(), "BCA");
    EXPECT_EQ(plan.TrackLayerIndex(), 2);
}

TEST_F(TFigureMenuTest, GroupAndUngroupAreOneUndoStepEach)
{
    ThreeBoxes();
    TRailway &plan = Main->Railway();
    QAction *group = Main->Action(QStringLiteral("Group1"));
    QAction *ungroup = Main->Action(QStringLiteral("UnGroup1"));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(ungroup, nullptr);
    ASSERT_TRUE(group->isEnabled());
    const int32_t top = plan.UndoTop();
    group->trigger();
    ASSERT_EQ(plan.FigureCount(), 2);
    EXPECT_EQ(plan.ReadFigure(1).ChildCount(), 2);
    EXPECT_EQ(plan.UndoTop(), top + 1);
    EXPECT_TRUE(ungroup->isEnabled()) << "the commands follow the new selection";
    EXPECT_FALSE(group->isEnabled());

    ungroup->trigger();
    EXPECT_EQ(plan.FigureCount(), 3);
    EXPECT_EQ(plan.SelectedFigureCount(), 2);
    EXPECT_EQ(plan.UndoTop(), top + 2);

    // With one figure selected grouping changes nothing.
    plan.DeselectAll();
    plan.SetFigureSelected(0, true);
    group->trigger();
    EXPECT_EQ(plan.FigureCount(), 3);
    EXPECT_EQ(plan.UndoTop(), top + 2);
}

// Ungrouping a group under the piece together with one over it takes both apart; no member is lost.
TEST_F(TFigureMenuTest, UngroupTakesApartGroupsOnBothSidesOfThePiece)
{
    ThreeBoxes();
    TRailway &plan = Main->Railway();
    plan.AddFigure(std::make_unique<TFigRect>(317.4, 41.9, 0, clWhite, 23.5, 53, 17.2, 8.6), true);
    plan.SetTrackLayerIndex(0);
    // B and C grouped and put under the piece; A and D grouped over it.
    Main->Action(QStringLiteral("Group1"))->trigger();
    Main->Action(QStringLiteral("PlaceUnderTracks1"))->trigger();
    ASSERT_EQ(plan.TrackLayerIndex(), 1);
    plan.DeselectAll();
    plan.SetFigureSelected(1, true);
    plan.SetFigureSelected(2, true);
    Main->UpdateEditCommands();
    Main->Action(QStringLiteral("Group1"))->trigger();
    ASSERT_EQ(plan.FigureCount(), 2);
    plan.SetFigureSelected(0, true);
    Main->UpdateEditCommands();
    ASSERT_EQ(plan.SelectedGroupCount(), 2);
    const int32_t top = plan.UndoTop();

    Main->Action(QStringLiteral("UnGroup1"))->trigger();
    EXPECT_EQ(plan.FigureCount(), 4);
    EXPECT_EQ(plan.SelectedGroupCount(), 0);
    EXPECT_EQ(plan.SelectedFigureCount(), 4);
    EXPECT_EQ(plan.TrackLayerIndex(), 2) << "B and C stay under the piece";
    EXPECT_EQ(plan.UndoTop(), top + 1);
}

// Commands that follow the selection are updated by the menu command that changed it, not only by a
// later change of the plan.
TEST_F(TFigureMenuTest, SelectAllFromTheMenuEnablesGroup)
{
    ThreeBoxes();
    TRailway &plan = Main->Railway();
    plan.DeselectAll();
    Main->UpdateEditCommands();
    QAction *group = Main->Action(QStringLiteral("Group1"));
    QAction *selectAll = Main->Action(QStringLiteral("SelectAll1"));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(selectAll, nullptr);
    ASSERT_FALSE(group->isEnabled());
    selectAll->trigger();
    EXPECT_EQ(plan.SelectedFigureCount(), 3);
    EXPECT_TRUE(group->isEnabled());
}

// A box drawn with the mouse opens the properties dialog for it while the switch is on, and not after
// the switch is clicked off.
TEST_F(TFigureMenuTest, NewFiguresOpenThePropertiesDialogWhileTheSwitchIsOn)
{
    QAction *always = Main->Action(QStringLiteral("ShowProperties1"));
    ASSERT_NE(always, nullptr);
    EXPECT_TRUE(always->isChecked()) << "on at start";
    std::vector<int32_t> opened;
    Main->FigurePropertiesDialog = [&opened](int32_t figure) {
        opened.push_back(figure);
        return false;
    };
    TEditor &editor = Main->PlanEditor();
    const auto drawBox = [&editor] {
        editor.SelectFigureTool(TFigureToolNo::Rectangle);
        editor.MouseDown(TMouseButton::Left, 0, 10, 10);
        editor.MouseMove(0, 60, 40);
        editor.MouseUp(TMouseButton::Left, 0, 60, 40);
    };
    drawBox();
    ASSERT_EQ(Main->Railway().FigureCount(), 1);
    EXPECT_EQ(opened, std::vector<int32_t>{0});
    always->trigger();
    EXPECT_FALSE(always->isChecked());
    drawBox();
    EXPECT_EQ(Main->Railway().FigureCount(), 2);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(TFigureMenuTest, TheBaseboardCommandStartsANewOutlineAndEscPutsTheOldOneBack)
{
    TRailway &plan = Main->Railway();
    const TPoints square{{0, 0}, {500, 0}, {500, 300}, {0, 300}};
    {
        TPlanEdit edit(plan);
        edit.Baseboard().SetPoints(square);
        edit.Commit(QStringLiteral("Baseboard"));
    }
    Main->UpdateEditCommands();
    QAction *board = Main->Action(QStringLiteral("Baseboard1_dntr_"));
    board->trigger();
    EXPECT_TRUE(Main->PlanEditor().State.BaseboardDrawing);
    EXPECT_TRUE(board->isChecked());
    EXPECT_EQ(plan.Baseboard().PointCount(), 0);
    EXPECT_EQ(Main->PlanEditor().Escape().Handled, true);
    EXPECT_FALSE(Main->PlanEditor().State.BaseboardDrawing);
    EXPECT_FALSE(board->isChecked());
    EXPECT_EQ(plan.Baseboard().GetPoints(), square);
}

} // namespace FigureMenuTest
