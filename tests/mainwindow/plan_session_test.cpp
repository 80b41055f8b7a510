// A new user's session with the program's own main window, driven through its menus by key events:
// open a plan, move its pieces to another layer, save under a new name, close, start again and open the
// saved plan from the recent files: the plan reads back as it was saved.
#include <QMainWindow>
#include <QTemporaryDir>

#include "session_fixture.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "layout/track_libraries.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"

namespace PlanSessionTest {

using namespace CommandsTest;

class TPlanSessionTest : public TProgramSessionTest {
protected:
    /** Returns the plain text of the main window's plan with a fixed save stamp. */
    QString TextOf(TRailway &plan)
    {
        const QString stamp = PlanStamp;
        PlanStamp = QStringLiteral("#@fixed");
        const QString text =
            QString::fromUtf8(BuildPlanPayload(GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, false)));
        PlanStamp = stamp;
        return text;
    }
};

TEST_F(TPlanSessionTest, OpenMoveToALayerSaveAsCloseAndReopen)
{
    const QString fixture = PathOf(QStringLiteral("station.olph"));
    {
        TRailway source;
        source.ResetLayers(0);
        for (int i = 0; i < 4; ++i)
            source.AddRail(RailwayTest::Straight(i * 100, 0, 0), false);
        source.ReconnectAll(false);
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, fixture, false).Size, 0);
    }
    TForm_Main &main = StartProgram();
    QMenu *file = main.Action(QStringLiteral("File1"))->menu();
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    QMenu *moveToLayer = main.Action(QStringLiteral("MoveToLayer1"))->menu();
    ASSERT_TRUE(file && edit && moveToLayer);

    Host.OpenNames.push_back(fixture);
    ChooseFromMenu(file, main.Action(QStringLiteral("Open1")));
    ASSERT_EQ(main.Railway().RailCount(), 4);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("station.olph - Kavroplan 2"));

    ChooseFromMenu(edit, main.Action(QStringLiteral("SelectAllTracks1")));
    ASSERT_EQ(main.Railway().SelectedRailCount(), 4);
    OpenAndClose(edit);
    ASSERT_GE(moveToLayer->actions().size(), 3);
    ChooseFromMenu(moveToLayer, moveToLayer->actions().at(2));
    for (int32_t i = 0; i < main.Railway().RailCount(); ++i)
        EXPECT_EQ(main.Railway().ReadRail(i).Layer, 2);

    SavePlanAs(main, QStringLiteral("station-moved.olph"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("station-moved.olph - Kavroplan 2"));
    const QString saved = TextOf(main.Railway());
    Box.Shown.clear();
    ChooseFromMenu(file, main.Action(QStringLiteral("Exit1")));
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(Box.Shown.empty()) << "a saved plan closes without asking";
    Program.reset();

    TForm_Main &again = StartProgram();
    auto *recent = again.findChild<QAction *>(QStringLiteral("Recent_1"));
    ASSERT_NE(recent, nullptr) << "the saved file is the first recent file";
    ChooseFromMenu(again.Action(QStringLiteral("Recent"))->menu(), recent);
    EXPECT_EQ(TextOf(again.Railway()), saved);
    EXPECT_EQ(again.windowTitle(), QStringLiteral("station-moved.olph - Kavroplan 2"));
}

} // namespace PlanSessionTest
