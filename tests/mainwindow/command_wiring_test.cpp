// Tests of the wiring between the main window's items and the commands: the File and Edit items and their
// buttons run the plan and edit commands, the recent-file items, the move-to-layer submenu, the layers
// window toggle, Paste following the clipboard, and the close query.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "layout/plan_reader.h"
#include "mainwindow/ui/layers_window.h"
#include "session_fixture.h"

namespace CommandWiringTest {

using namespace CommandsTest;

class TCommandWiringTest : public TProgramSessionTest {
protected:
    TForm_Main *Window = nullptr;
    TCommandWiring *Wiring = nullptr;
    QMenu *FileMenu = nullptr;
    QMenu *EditMenu = nullptr;
    QMenu *MoveToLayer = nullptr;

    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        Start();
    }
    void Start()
    {
        Window = &StartProgram();
        Box.Shown.clear(); // the start-up's own notices
        Wiring = Window->Wired().Commands;
        ASSERT_NE(Wiring, nullptr);
        FileMenu = Window->OwnControls().FileMenu;
        EditMenu = Window->Action(QStringLiteral("Edit1"))->menu();
        MoveToLayer = Window->OwnControls().MoveToLayerMenu;
    }
    TRailway &Shown() { return Window->Railway(); }
    TPlanCommands &Commands() { return Wiring->PlanCommands(); }
    QAction *Item(const char *name) const { return Window->Action(QLatin1String(name)); }
    /** Returns the recent-files submenu's item of that number, or none. */
    QAction *RecentItem(int number) const
    {
        for (QAction *item : Window->OwnControls().RecentMenu->actions())
            if (item->objectName() == QStringLiteral("Recent_") + QString::number(number))
                return item;
        return nullptr;
    }
    void Choose(QMenu *menu, const char *name) { ChooseFromMenu(menu, Item(name)); }
    /** Adds straight pieces end to end to the window's plan, as one undo step, and shows the window's states. */
    void AddShownChain(int count)
    {
        for (int i = 0; i < count; ++i)
            Shown().AddRail(RailwayTest::Straight(i * 100, 0, 0, 100));
        Shown().ReconnectAll(true);
        Shown().PushUndo();
        Window->UpdateEditCommands();
    }
    QString ShownPlanText()
    {
        TPlanWriteInput input = GatherPlanWriteInput(Shown(), true, TMarkerMode::AtTrackLayer, false);
        input.Stamp = QStringLiteral("#@fixed");
        return QString::fromUtf8(BuildPlanPayload(input));
    }
};

TEST_F(TCommandWiringTest, TheEditMenuRunsTheEditCommands)
{
    AddShownChain(3);
    Shown().SetRailSelected(2, true);
    Shown().PushUndo();
    Window->UpdateEditCommands();
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Item("EditPaste")->isEnabled()) << "nothing to paste";

    Choose(EditMenu, "EditCut");
    EXPECT_EQ(Shown().RailCount(), 2);
    EXPECT_TRUE(Item("EditPaste")->isEnabled()) << "the clipboard now holds plan text";
    Choose(EditMenu, "EditPaste");
    EXPECT_EQ(Shown().RailCount(), 3);
    Choose(EditMenu, "EditUndo");
    EXPECT_EQ(Shown().RailCount(), 2);
    Choose(EditMenu, "SelectAll1");
    EXPECT_EQ(Shown().SelectedRailCount(), 2);
    Choose(EditMenu, "EditDelete");
    EXPECT_EQ(Shown().RailCount(), 0);

    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_FALSE(Item("EditPaste")->isEnabled());
}

TEST_F(TCommandWiringTest, TheMoveToLayerMenuListsTheLayersAndMovesTheSelection)
{
    AddShownChain(2);
    Shown().SetRailSelected(1, true);
    Shown().PushUndo();
    Window->UpdateEditCommands();
    OpenAndClose(EditMenu);
    const QList<QAction *> items = MoveToLayer->actions();
    ASSERT_EQ(items.size(), Shown().LayerCount());
    EXPECT_EQ(items[3]->text(), Shown().LayerCaption(3));
    const int32_t top = Shown().UndoTop();
    ChooseFromMenu(MoveToLayer, items[3]);
    EXPECT_EQ(Shown().ReadRail(1).Layer, 3);
    EXPECT_EQ(Shown().ReadRail(0).Layer, 0);
    EXPECT_EQ(Shown().Layers()[3].State, TLayerState::Hidden) << "an unset layer takes its unchecked box";
    EXPECT_EQ(Shown().UndoTop(), top + 1);
    Choose(EditMenu, "EditUndo");
    EXPECT_EQ(Shown().ReadRail(1).Layer, 0);
}

TEST_F(TCommandWiringTest, SavedFilesBecomeRecentItemsThatOpenThem)
{
    AddShownChain(2);
    Host.SaveNames.push_back(PathOf(QStringLiteral("first.olph")));
    Choose(FileMenu, "SaveAs1");
    ASSERT_TRUE(Commands().Saved);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("first.olph - Kavroplan 2"));
    QAction *recent = RecentItem(1);
    EXPECT_TRUE(Window->OwnControls().RecentMenu->isEnabled());
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), QStringLiteral("1 first.olph"));

    QToolButton *newButton = Window->OwnControls().NewButton;
    ASSERT_NE(newButton, nullptr);
    newButton->click();
    EXPECT_EQ(Shown().RailCount(), 0);
    ChooseFromMenu(Window->OwnControls().RecentMenu, RecentItem(1));
    EXPECT_EQ(Shown().RailCount(), 2);
    EXPECT_EQ(Commands().FileName, PathOf(QStringLiteral("first.olph")));
}

TEST_F(TCommandWiringTest, ClosingAsksAboutUnsavedChanges)
{
    AddShownChain(1);
    Box.Answer(mrCancel);
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    Box.Answer(mrNo);
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Box.Shown.size(), 2u);
}

TEST_F(TCommandWiringTest, TheLayersItemShowsAndHidesTheLayersWindow)
{
    QAction *item = Item("Layers1_dntr_");
    EXPECT_FALSE(Wiring->LayersWindow().isVisible());
    item->trigger();
    EXPECT_TRUE(Wiring->LayersWindow().isVisible());
    EXPECT_TRUE(item->isChecked());
    Wiring->LayersWindow().close();
    EXPECT_FALSE(item->isChecked()) << "closing the window unchecks its item";
}

// A plan whose layers carry their own visibility opens with the layers window shown; the keyboard then
// stays with the main window, so the plan's keys (Delete, the arrows, Tab) reach the plan, not the list.
TEST_F(TCommandWiringTest, APlanThatShowsTheLayersWindowLeavesTheKeyboardWithTheMainWindow)
{
    const QString fixture = PathOf(QStringLiteral("layered.olph"));
    {
        TRailway source;
        TLayers layers(3);
        layers[2].State = TLayerState::Hidden;
        source.SetLayers(layers, 0);
        source.AddRail(RailwayTest::Straight(0, 0, 0));
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, fixture, false).Size, 0);
    }
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Window; }, 60000));
    Host.OpenNames.push_back(fixture);
    Choose(FileMenu, "Open1");
    ASSERT_EQ(Shown().RailCount(), 1);
    ASSERT_TRUE(Wiring->LayersWindow().isVisible()) << "the plan's own layer visibility shows the layers window";
    // The window system answers activations later: wait until both windows' activations are through.
    QTest::qWait(0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Window; }, 60000))
        << "the keyboard went to " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), Window) << "the layers window took the keyboard after the open";
}

TEST_F(TCommandWiringTest, TypingALayerCaptionSuspendsTheEditKeys)
{
    QAction *undo = Item("EditUndo");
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
    Choose(FileMenu, "Open1");
    ASSERT_EQ(Shown().RailCount(), 4);

    Choose(EditMenu, "SelectAllTracks1");
    OpenAndClose(EditMenu);
    QAction *layer2 = MoveToLayer->actions().value(2);
    ChooseFromMenu(MoveToLayer, layer2);
    Host.SaveNames.push_back(PathOf(QStringLiteral("station-moved.olph")));
    Choose(FileMenu, "SaveAs1");
    ASSERT_TRUE(Commands().Saved);
    const QString saved = ShownPlanText();
    Choose(FileMenu, "Exit1");
    EXPECT_FALSE(Window->isVisible());

    Program.reset();
    Start();
    ChooseFromMenu(Window->OwnControls().RecentMenu, RecentItem(1));
    EXPECT_EQ(ShownPlanText(), saved);
    for (int32_t i = 0; i < Shown().RailCount(); ++i)
        EXPECT_EQ(Shown().ReadRail(i).Layer, 2);
}

} // namespace CommandWiringTest
