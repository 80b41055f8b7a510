// Each command of the main window and its layers window that changes the plan is one edit: the user's
// action adds exactly one undo step, Edit › Undo gives the plan back exactly, and a command refused or
// answered No adds none and leaves the plan as it was.
#include <functional>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include "commands_fixture.h"
#include "figures/fig_rect.h"
#include "foundation/ui/color_picker_window.h"
#include "layout/plan_edit.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/main_window.h"

namespace PlanEditStepsTest {

using namespace CommandsTest;

class TPlanEditStepsTest : public TProgramWindowsTest {
protected:
    void SetUp() override
    {
        TProgramWindowsTest::SetUp();
        ShowMain();
        // Two linked pieces on layer 0, one on layer 1, three boxes and a square baseboard.
        TRailway &plan = Main->Railway();
        TPlanEdit edit(plan);
        plan.AddRail(RailwayTest::Straight(0, 0, 0, 200));
        plan.AddRail(RailwayTest::Straight(200, 0, 0, 100));
        const int32_t third = plan.AddRail(RailwayTest::Straight(0, 300, 0, 100));
        edit.Rail(third)->SetLayer(1);
        plan.ReconnectAll(true);
        for (int i = 0; i < 3; ++i)
            plan.AddFigure(std::make_unique<TFigRect>(i * 100, 100 + i * 30, 0, clWhite, 0, 50, 20, 10), true);
        edit.Baseboard().SetPoints({{-100, -100}, {600, -100}, {600, 500}, {-100, 500}});
        edit.Commit(QStringLiteral("Plan"));
        Main->UpdateEditCommands();
        Built = plan.UndoTop();
    }
    int32_t Built = 0; ///< the undo step that holds the plan as built
    /** Returns the saved text of the whole plan, with a fixed save stamp so that two plans compare. */
    QString Text() const
    {
        TPlanWriteInput input = GatherPlanWriteInput(Main->Railway(), true, TMarkerMode::AtTrackLayer, false);
        input.Stamp = QStringLiteral("#@fixed");
        return QString::fromUtf8(BuildPlanPayload(input));
    }
    TForm_Layers &Layers() const
    {
        return Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->LayersWindow();
    }
    void ClickLayersButton(const char *name) const
    {
        auto *button = Layers().findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    /** Chooses a colour in the track colour button's pop-up, as the user does. */
    void ChooseTrackColor() const
    {
        Main->findChild<QToolButton *>(QStringLiteral("PJSB_TrackColor_DD_dntr_"))->click();
        TForm_ColorDlg *picker = Main->TrackColorPicker();
        ASSERT_NE(picker, nullptr);
        picker->ColorButtons()[7]->click();
    }
    QTreeWidgetItem *LayerRow(int row) const { return Layers().List()->topLevelItem(row); }
    void Trigger(const char *name) const
    {
        QAction *action = Main->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        Main->UpdateEditCommands();
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
};

// One user action, one undo step; the step undoes the whole action and redo gives it back. Delete with a
// free end active and a selection beside it removes both, which is still one step.
TEST_F(TPlanEditStepsTest, EveryPlanCommandIsOneUndoStepThatUndoesItExactly)
{
    struct Case {
        const char *name;
        std::function<void(TRailway &)> select;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Edit › Delete of the free end's piece and the selection",
         [](TRailway &plan) {
             ASSERT_GE(plan.CurrentFreePoint(), 0);
             plan.SetRailSelected(2, true);
             plan.SetFigureSelected(0, true);
         },
         [this] { Trigger("EditDelete"); }},
        {"Edit › Delete of the baseboard", [](TRailway &plan) { plan.SelectBaseboard(true); },
         [this] { Trigger("EditDelete"); }},
        {"Edit › Delete of a baseboard corner",
         [](TRailway &plan) {
             plan.SelectBaseboard(true);
             plan.SelectBaseboardCorner(1);
         },
         [this] { Trigger("EditDelete"); }},
        {"Edit › Cut",
         [](TRailway &plan) {
             plan.SetRailSelected(0, true);
             plan.SetFigureSelected(1, true);
         },
         [this] { Trigger("EditCut"); }},
        {"Edit › Paste",
         [this](TRailway &plan) {
             plan.SetRailSelected(1, true);
             plan.SetFigureSelected(2, true);
             Trigger("EditCopy");
         },
         [this] { Trigger("EditPaste"); }},
        {"Group",
         [](TRailway &plan) {
             plan.SetFigureSelected(0, true);
             plan.SetFigureSelected(2, true);
         },
         [this] { Trigger("Group1"); }},
        {"Ungroup",
         [this](TRailway &plan) {
             plan.SetFigureSelected(0, true);
             plan.SetFigureSelected(1, true);
             Trigger("Group1");
         },
         [this] { Trigger("UnGroup1"); }},
        {"Edit › Move to layer",
         [](TRailway &plan) {
             plan.SetRailSelected(1, true);
             plan.SetFigureSelected(2, true);
         },
         [this] {
             // Opening the Edit menu lists the layers as they are; the fourth is chosen.
             QAction *moveToLayer = Main->Action(QStringLiteral("MoveToLayer1"));
             ASSERT_NE(moveToLayer, nullptr);
             ASSERT_NE(moveToLayer->menu(), nullptr);
             for (QMenu *menu : Main->findChildren<QMenu *>())
                 if (menu->actions().contains(moveToLayer))
                     OpenAndClose(menu);
             QMenu *layers = moveToLayer->menu();
             ASSERT_GT(layers->actions().size(), 3);
             layers->actions().at(3)->trigger();
         }},
        {"track colour pop-up", [](TRailway &plan) { plan.SetRailSelected(0, true); },
         [this] { ChooseTrackColor(); }},
        {"layers window: add", [](TRailway &) {}, [this] { ClickLayersButton("SB_Add"); }},
        {"layers window: delete the used layer",
         [this](TRailway &plan) {
             ASSERT_TRUE(plan.IsLayerUsed(1));
             Layers().List()->setCurrentItem(LayerRow(1));
             Box.Answer(mrYes);
         },
         [this] { ClickLayersButton("SB_Del"); }},
        {"layers window: move down", [](TRailway &) {}, [this] { ClickLayersButton("SB_MoveDown"); }},
        {"layers window: check a layer", [](TRailway &) {}, [this] { LayerRow(1)->setCheckState(0, Qt::Checked); }},
        {"layers window: rename", [](TRailway &) {}, [this] { LayerRow(1)->setText(0, QStringLiteral("Scenery")); }},
        {"layers window: header shows the used layers",
         [](TRailway &) {}, [this] { emit Layers().List()->header()->sectionClicked(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRailway &plan = Main->Railway();
        c.select(plan);
        Main->UpdateEditCommands();
        const QString before = Text();
        const int32_t top = plan.UndoTop();
        c.act();
        const QString after = Text();
        EXPECT_NE(after, before) << "the command changed the plan";
        EXPECT_EQ(plan.UndoTop(), top + 1);
        Trigger("EditUndo");
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(plan.UndoTop(), top);
        // The layers window shows the layers the undo brought back, the active one current.
        ASSERT_EQ(Layers().List()->topLevelItemCount(), int(plan.Layers().size()));
        for (int32_t k = 0; k < int32_t(plan.Layers().size()); ++k)
            EXPECT_EQ(LayerRow(k)->text(0), plan.LayerCaption(k)) << k;
        EXPECT_EQ(Layers().List()->currentItem(), LayerRow(plan.ActiveLayer()));
        // Redo gives the command's result back, and undo takes it away again.
        Trigger("EditRedo");
        EXPECT_EQ(Text(), after);
        Trigger("EditUndo");
        EXPECT_EQ(Text(), before);
        // The next case starts from the plan as it was built, with nothing selected.
        while (plan.UndoTop() > Built)
            plan.Undo();
        plan.DeselectAll();
        plan.SelectBaseboard(false);
        Layers().List()->setCurrentItem(LayerRow(0));
    }
}

// A command the user answers No to, or that has nothing to work on, adds no undo step and leaves the
// plan as it was.
TEST_F(TPlanEditStepsTest, RefusedCommandsAddNoStepAndChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void()> act;
    };
    TRailway &plan = Main->Railway();
    // The used layer 1 is the active one.
    Layers().List()->setCurrentItem(LayerRow(1));
    ASSERT_EQ(plan.ActiveLayer(), 1);
    const Case cases[] = {
        {"layers window: delete answered No",
         [this] {
             Box.Answer(mrNo);
             ClickLayersButton("SB_Del");
         }},
        {"Edit › Delete with nothing selected", [this] { Main->Action(QStringLiteral("EditDelete"))->trigger(); }},
        {"ungroup without a selected group",
         [this, &plan] {
             plan.SetFigureSelected(0, true);
             Main->Action(QStringLiteral("UnGroup1"))->trigger();
             plan.DeselectAll();
         }},
        {"track colour with no piece selected", [this] { ChooseTrackColor(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is active: a Delete would otherwise take the piece at the active free end.
        plan.SetCurrentFreePointIndex(-1);
        const QString before = Text();
        const int32_t top = plan.UndoTop();
        c.act();
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(plan.UndoTop(), top);
    }
}

} // namespace PlanEditStepsTest
