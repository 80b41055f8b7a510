// The train-running mode is one object that the program's windows read: switching it, and its power,
// changes what the editor, the plan view, the layers window, the commands, the library model and the
// 3D viewer do, and each change is one notice to its listeners. Nothing in the program enters the mode
// yet, so the test switches the object itself.
#include <QAction>
#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "foundation/run_mode.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "viewer3d/ui/viewer_window.h"

namespace RunModeTest {

using namespace CommandsTest;

class TRunModeTest : public TProgramSessionTest {
protected:
    void TearDown() override
    {
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
    }
};

TEST_F(TRunModeTest, EveryReaderFollowsTheOneModeAndEachChangeIsOneNotice)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    auto *wiring = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    ASSERT_NE(wiring, nullptr);
    std::unique_ptr<QWidget> viewerWindow = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
    auto *viewer = qobject_cast<TForm_3DViewer *>(viewerWindow.get());
    ASSERT_NE(viewer, nullptr);
    QStringList settingsPages;
    viewer->Hooks.RunSettings = [&](const QStringList &sections, const QString &) {
        settingsPages = sections;
        return false;
    };
    int throttleSteps = 0;
    viewer->Hooks.ChangeThrottle = [&](int) { ++throttleSteps; };
    Settings.MouseWheelAsThrottle = true;
    Settings.MouseWheelInControllerOnly = false;

    TRunMode &mode = ProgramRunMode();
    int notices = 0;
    const int32_t listener = mode.Listen([&] { ++notices; });

    struct Case {
        const char *Name;
        std::function<void()> Change;
        bool On, Power;
        int Notices; // in all, since the start
    };
    const Case cases[] = {
        {"power outside the mode is refused", [&] { mode.SetPower(true); }, false, false, 0},
        {"entering", [&] { mode.Enter(); }, true, false, 1},
        {"entering again changes nothing", [&] { mode.Enter(); }, true, false, 1},
        {"power on", [&] { mode.SetPower(true); }, true, true, 2},
        {"power on again changes nothing", [&] { mode.SetPower(true); }, true, true, 2},
        {"power off", [&] { mode.SetPower(false); }, true, false, 3},
        {"power on once more", [&] { mode.SetPower(true); }, true, true, 4},
        {"leaving switches the power off with it", [&] { mode.Leave(); }, false, false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        EXPECT_EQ(notices, c.Notices);
        EXPECT_EQ(mode.On(), c.On);
        EXPECT_EQ(mode.PowerOn(), c.Power);

        // The library model: no menu or favourites rebuilds inside the mode.
        EXPECT_EQ(TrackLibraries().RunMode().On(), c.On);
        // The commands: the plan and edit commands ask their host.
        EXPECT_EQ(wiring->TrainMode(), c.On);
        // The layers window: captions cannot be edited while the trains run.
        EXPECT_EQ(wiring->LayersWindow().List()->editTriggers() == QAbstractItemView::NoEditTriggers, c.On);
        // The plan view paints free ends grey in the mode and hides track colours with the power on.
        const TPlanDrawState draw = main.PaintBox()->DrawState();
        EXPECT_EQ(draw.TrainMode, c.On);
        EXPECT_EQ(draw.PowerOn, c.Power);
        // The 3D viewer: its settings offer the rolling-stock page in the mode; the wheel drives the
        // throttle only with the power on.
        settingsPages.clear();
        viewer->Action(QStringLiteral("Settings1_dntr_"))->trigger();
        EXPECT_EQ(settingsPages.contains(QStringLiteral("TS_RTS_dntr_")), c.On);
        throttleSteps = 0;
        viewer->FormMouseWheel(1, true);
        EXPECT_EQ(throttleSteps, c.Power ? 1 : 0);
    }

    // The editor: the text tool is not armed while trains run, and is once they stop.
    mode.Enter();
    main.Action(QStringLiteral("AddText1"))->trigger();
    EXPECT_NE(main.PlanEditor().State.AreaCursor, TEditorCursor::IBeam);
    mode.Leave();
    main.Action(QStringLiteral("AddText1"))->trigger();
    EXPECT_EQ(main.PlanEditor().State.AreaCursor, TEditorCursor::IBeam);
    EXPECT_EQ(notices, 7);

    // A listener that forgot the mode hears no more.
    mode.Forget(listener);
    mode.Enter();
    EXPECT_EQ(notices, 7);
}

} // namespace RunModeTest
