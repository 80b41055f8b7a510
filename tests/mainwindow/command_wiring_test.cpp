// Tests of the wiring between a main window's named actions and the commands: menus and buttons found
// by objectName run the File and Edit commands, the recent-file items, the move-to-layer submenu, the
// layers window toggle, Paste following the clipboard, and the close query.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "commands_fixture.h"
#include "layout/plan_reader.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/layers_window.h"

namespace CommandWiringTest {

using namespace CommandsTest;

/** A main window with the menus and buttons the commands are found by, and nothing behind them. */
class TStandInWindow : public QMainWindow {
public:
    QMenu *FileMenu = nullptr;
    QMenu *EditMenu = nullptr;
    QMenu *MoveToLayer = nullptr;

    TStandInWindow()
    {
        FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
        FileMenu->setObjectName(QStringLiteral("File1"));
        for (const char *name : {"New1", "Open1", "Save1", "SaveAs1"})
            Add(FileMenu, name);
        QAction *recent = FileMenu->addSeparator();
        recent->setObjectName(QStringLiteral("N_Recent"));
        connect(Add(FileMenu, "Exit1"), &QAction::triggered, this, &QWidget::close);
        EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
        EditMenu->setObjectName(QStringLiteral("Edit1"));
        for (const char *name : {"EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste", "EditDelete", "SelectAll1",
                                 "InvertSelection1", "SelectTrackSection1", "SelectAllTracks1", "SelectAllObjects1"})
            Add(EditMenu, name);
        MoveToLayer = EditMenu->addMenu(QStringLiteral("Move to layer"));
        MoveToLayer->setObjectName(QStringLiteral("MoveToLayer1"));
        QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
        QAction *layers = Add(view, "Layers1_dntr_");
        layers->setCheckable(true);
        connect(layers, &QAction::toggled, this, [](bool shown) {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("Form_Layers"))
                    window->setVisible(shown);
        });
        QToolBar *tools = addToolBar(QStringLiteral("tools"));
        auto *button = new QToolButton(tools);
        button->setObjectName(QStringLiteral("SB_New"));
        tools->addWidget(button);
        setCentralWidget(new QWidget(this));
    }
    QAction *Action(const char *name) const { return findChild<QAction *>(QString::fromLatin1(name)); }

private:
    QAction *Add(QMenu *menu, const char *name)
    {
        QAction *action = menu->addAction(QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    }
};

class TCommandWiringTest : public TCommandsTest {
protected:
    std::unique_ptr<TStandInWindow> Window;
    TCommandWiring *Wiring = nullptr;

    void SetUp() override
    {
        TCommandsTest::SetUp();
        Plan->SetObserver(nullptr);
        Window = std::make_unique<TStandInWindow>();
        Wiring = WireCommands(*Window, *Plan);
        Wiring->OpenFileNameProvider = [this] { return Host.AskOpenFileName(); };
        Wiring->SaveFileNameProvider = [this](const QString &initial) { return Host.AskSaveFileName(initial); };
        Window->show();
    }
    void TearDown() override
    {
        Window.reset();
        TCommandsTest::TearDown();
    }
    TPlanCommands &Commands() { return Wiring->PlanCommands(); }
    void Choose(QMenu *menu, const char *name) { ChooseFromMenu(menu, Window->Action(name)); }
};

TEST_F(TCommandWiringTest, TheEditMenuRunsTheEditCommands)
{
    AddChain(3);
    Plan->SetRailSelected(2, true);
    Plan->PushUndo();
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Window->Action("EditPaste")->isEnabled()) << "nothing to paste";

    Choose(Window->EditMenu, "EditCut");
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_TRUE(Window->Action("EditPaste")->isEnabled()) << "the clipboard now holds plan text";
    Choose(Window->EditMenu, "EditPaste");
    EXPECT_EQ(Plan->RailCount(), 3);
    Choose(Window->EditMenu, "EditUndo");
    EXPECT_EQ(Plan->RailCount(), 2);
    Choose(Window->EditMenu, "SelectAll1");
    EXPECT_EQ(Plan->SelectedRailCount(), 2);
    Choose(Window->EditMenu, "EditDelete");
    EXPECT_EQ(Plan->RailCount(), 0);

    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_FALSE(Window->Action("EditPaste")->isEnabled());
}

TEST_F(TCommandWiringTest, TheMoveToLayerMenuListsTheLayersAndMovesTheSelection)
{
    AddChain(2);
    Plan->SetRailSelected(1, true);
    Plan->PushUndo();
    OpenAndClose(Window->EditMenu);
    const QList<QAction *> items = Window->MoveToLayer->actions();
    ASSERT_EQ(items.size(), Plan->LayerCount());
    EXPECT_EQ(items[3]->text(), Plan->LayerCaption(3));
    const int32_t top = Plan->UndoTop();
    ChooseFromMenu(Window->MoveToLayer, items[3]);
    EXPECT_EQ(Plan->ReadRail(1).Layer, 3);
    EXPECT_EQ(Plan->ReadRail(0).Layer, 0);
    EXPECT_EQ(Plan->Layers()[3].State, TLayerState::Hidden) << "an unset layer takes its unchecked box";
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    Choose(Window->EditMenu, "EditUndo");
    EXPECT_EQ(Plan->ReadRail(1).Layer, 0);
}

TEST_F(TCommandWiringTest, SavedFilesBecomeRecentItemsThatOpenThem)
{
    AddChain(2);
    Host.SaveNames.push_back(PathOf(QStringLiteral("first.olph")));
    Choose(Window->FileMenu, "SaveAs1");
    ASSERT_TRUE(Commands().Saved);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("first.olph - Kavroplan 2"));
    QAction *recent = Window->Action("Recent_1");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), QStringLiteral("1 first.olph"));
    const QList<QAction *> items = Window->FileMenu->actions();
    EXPECT_EQ(items.indexOf(recent) + 1, items.indexOf(Window->Action("N_Recent"))) << "just before the separator";

    auto *newButton = Window->findChild<QToolButton *>(QStringLiteral("SB_New"));
    newButton->click();
    EXPECT_EQ(Plan->RailCount(), 0);
    ChooseFromMenu(Window->FileMenu, Window->Action("Recent_1"));
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(Commands().FileName, PathOf(QStringLiteral("first.olph")));
}

TEST_F(TCommandWiringTest, ClosingAsksAboutUnsavedChanges)
{
    AddChain(1);
    Box.Answer(mrCancel);
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    Box.Answer(mrNo);
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Box.Shown.size(), 2u);
}

TEST_F(TCommandWiringTest, TheLayersItemShowsAndHidesTheLayersWindow)
{
    QAction *item = Window->Action("Layers1_dntr_");
    EXPECT_FALSE(Wiring->LayersWindow().isVisible());
    item->trigger();
    EXPECT_TRUE(Wiring->LayersWindow().isVisible());
    EXPECT_TRUE(item->isChecked());
    Wiring->LayersWindow().close();
    EXPECT_FALSE(item->isChecked()) << "closing the window unchecks its item";
}

TEST_F(TCommandWiringTest, TypingALayerCaptionSuspendsTheEditKeys)
{
    QAction *undo = Window->Action("EditUndo");
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    emit Wiring->LayersWindow().CaptionEditing(true);
    EXPECT_TRUE(undo->shortcut().isEmpty());
    emit Wiring->LayersWindow().CaptionEditing(false);
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
}

// A user's session: open a plan, move its pieces to another layer, save under a new name, close and
// open the saved file again; the plan reads back exactly as it was saved.
TEST_F(TCommandWiringTest, OpenMoveToLayerSaveAsCloseAndReopen)
{
    const QString fixture = PathOf(QStringLiteral("station.olph"));
    {
        TRailway source;
        source.ResetLayers(0);
        for (int i = 0; i < 4; ++i)
            source.AddRail(RailwayTest::Straight(i * 100, 0, 0));
        source.ReconnectAll(false);
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, fixture, false).Size, 0);
    }
    Host.OpenNames.push_back(fixture);
    Choose(Window->FileMenu, "Open1");
    ASSERT_EQ(Plan->RailCount(), 4);

    Choose(Window->EditMenu, "SelectAllTracks1");
    OpenAndClose(Window->EditMenu);
    QAction *layer2 = Window->MoveToLayer->actions().value(2);
    ChooseFromMenu(Window->MoveToLayer, layer2);
    Host.SaveNames.push_back(PathOf(QStringLiteral("station-moved.olph")));
    Choose(Window->FileMenu, "SaveAs1");
    ASSERT_TRUE(Commands().Saved);
    const QString saved = PlanText();
    Choose(Window->FileMenu, "Exit1");
    EXPECT_FALSE(Window->isVisible());

    Window.reset();
    Plan->SetObserver(nullptr);
    Plan = std::make_unique<TRailway>();
    Window = std::make_unique<TStandInWindow>();
    Wiring = WireCommands(*Window, *Plan);
    Wiring->OpenFileNameProvider = [this] { return Host.AskOpenFileName(); };
    Window->show();
    ChooseFromMenu(Window->FileMenu, Window->Action("Recent_1"));
    EXPECT_EQ(PlanText(), saved);
    for (int32_t i = 0; i < Plan->RailCount(); ++i)
        EXPECT_EQ(Plan->ReadRail(i).Layer, 2);
}

} // namespace CommandWiringTest
