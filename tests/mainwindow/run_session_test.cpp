// Running trains as a new user does on the real main window: the train-running module opened, a locomotive
// placed from the library panel, the power switched on and off with the power button. Afterwards every
// command is back as it was (in the mode, after leaving it, after opening another plan), and a run in which
// nothing moved is no change of the plan: closing does not ask to save it.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include "run_clock_fixture.h"
#include "run_session.h"
#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/extension_modules.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/train_mode.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "simulation/module_file.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"
#include "switchwork/straight_arrow_rail.h"
#include "tests/recording_screen_saver.h"
#include "tests/simulation/stock_fixture.h"
#include "track/straight_rail.h"

namespace RunSessionTest {

using namespace CommandsTest;

class TRunSessionTest : public TRunModeSessionTest {
protected:

    TForm_Main *Main = nullptr;
    TTestRunClock *Clock = nullptr;
    std::vector<std::pair<QString, bool>> BeforeMode; ///< the print commands when the mode was last entered

    TRollingStock &Stock() { return Main->TrainRunning().Stock; }
    TF_TrainCtrl &Frame() { return Main->RunControl().MainFrame(); }
    TPlanCommands &Files() { return PlanFiles(*Main); }
    static void Click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

    /** Starts the program with the plan `lay` lays (an H0 straight without it), runs the trains on a
     *  clock of the test's own and without sound, and opens the train-running module with its item in the
     *  Extensions menu, with the shipped module and rolling stock as the user's own.
     *  @return whether the vehicles are in the library panel */
    bool StartInMode(const std::function<void(TRailway &)> &lay = {})
    {
        const QString shipped = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/");
        InstallUserFile(shipped + QStringLiteral("Pyxo/kavro_rolling_stock.rsl"),
                        RollingStockFolder() + QStringLiteral("kavro_rolling_stock.rsl"));
        InstallUserFile(shipped + QStringLiteral("Pyxo.ext"), ModulesFolder() + QStringLiteral("Pyxo.ext"));
        Main = &StartProgram(QSize(1280, 800));
        if (lay) {
            lay(Main->Railway());
            Main->Railway().PushUndo();
            Main->ResetView();
            Main->ZoomToFit1_dntr_Click();
        } else {
            LayH0Straight(*Main);
        }
        auto clock = std::make_unique<TTestRunClock>();
        Clock = clock.get();
        Main->RunControl().ReplaceSoundAndClock(std::make_unique<TRecordingSoundManager>(), std::move(clock));
        return EnterMode();
    }
    /** Opens the train-running module with its item in the Extensions menu. @return whether the vehicles
     *  are in the library panel */
    bool EnterMode()
    {
        BeforeMode = PrintCommands();
        TExtensionModules &modules = ExtensionModules(*Main);
        modules.Pause = [](int) {};
        const QDeadlineTimer deadline(10000);
        while (modules.Loading() && !deadline.hasExpired())
            QApplication::processEvents();
        QAction *item = nullptr;
        for (QAction *a : modules.ExtensionsMenu()->actions())
            if (!a->isSeparator() && a->objectName() != ExtensionsAnchorName && a->objectName() != BrowseForExtName)
                item = a;
        if (!item)
            return false;
        ChooseFromMenu(modules.ExtensionsMenu(), item);
        QApplication::processEvents();
        return ProgramRunMode().On() && !Main->LibraryPanel()->PaletteButtons().empty();
    }
    /** Selects the straight with a click and places the first library vehicle whose name begins with
     *  `name` on it with its button. */
    void PlaceVehicle(const QString &name)
    {
        const TPoint middle = Main->View().PlanToScreen(300, 0);
        LeftClickAt(Main->PaintBox(), QPoint(middle.X, middle.Y));
        for (QToolButton *b : Main->LibraryPanel()->PaletteButtons()) {
            const int tag = b->property("Tag").toInt();
            const auto &parts = TrackLibraries().LibraryParts;
            if (tag >= 0 && size_t(tag) < parts.size() && parts[size_t(tag)]->Name.startsWith(name)) {
                Click(b);
                return;
            }
        }
        ADD_FAILURE() << "no library vehicle " << name.toStdString();
    }
    /** Lays a train of one locomotive named `name` on the piece, its front `distance` mm along it, and
     *  gives it its button. */
    TTrain *LayLoco(TRail *piece, double distance, const QString &name)
    {
        StockTest::TCarSpec spec;
        spec.Name = name;
        spec.MaxSpeed = 120;
        auto train = std::make_unique<TTrain>(QString(), QString());
        std::unique_ptr<TRailcar> loco = StockTest::MakeCar(spec);
        // The reach within which the run looks for contacts, as the library gives it.
        loco->Params.ReachRadius = 0.6 * loco->TotalLength() * loco->Params.Scale;
        train->AddCar(std::move(loco), 1);
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(piece, 0, distance, false));
        EXPECT_TRUE(train->Compute());
        TTrain *raw = train.get();
        Stock().AddTrain(std::move(train));
        Stock().RebuildLocoList();
        Main->RunControl().AttachMainFrame();
        QApplication::processEvents();
        return raw;
    }
    /** The locomotive button whose caption is the name. */
    QToolButton *ButtonOf(const QString &name)
    {
        for (QToolButton *b : Frame().Panel_Loco_Buttons->findChildren<QToolButton *>())
            if (b->text() == name)
                return b;
        ADD_FAILURE() << "no button " << name.toStdString();
        return nullptr;
    }
    /** Drags the throttle knob up by `pixels` with the mouse. */
    void DragThrottleUp(int pixels) { CommandsTest::DragThrottleUp(Frame(), pixels); }
    /** Clicks the power button on, lets `frames` frames run while `during` acts at each wait, and clicks
     *  it off again (earlier when `during` returns true). */
    void PowerOnFor(int32_t frames, const std::function<bool()> &during = {})
    {
        CommandsTest::PowerOnFor(Main->RunControl(), *Clock, frames, during);
    }
    /** Starts the mode on a turnout whose branch carries a diesel, saves the plan as `fileName` and runs the
     *  locomotive from the branch's far end until it trails through the turnout and throws it.
     *  @return the turnout's index, or -1 when the shipped rolling stock is not in the library panel */
    int32_t RunADieselThroughATurnout(const QString &fileName)
    {
        StockTest::TTrack track;
        const StockTest::TTurnoutTrack laid(track);
        TStraightArrowRail *turnout = laid.Turnout;
        TStraightRail *branch = laid.Branch;
        EXPECT_EQ(turnout->ActiveRoute, 0);
        if (!StartInMode([&](TRailway &plan) { plan.AppendRails(std::move(track.Pieces)); }))
            return -1;
        Settings.AutoThrowSwitches = true;
        SavePlanAs(*Main, fileName);
        const int32_t index = Main->Railway().IndexOfRail(turnout);
        if (index < 0) {
            ADD_FAILURE() << "the turnout is not in the plan";
            return -1;
        }
        LayLoco(branch, 40, QStringLiteral("Diesel"));
        bool started = false;
        PowerOnFor(3000, [&] {
            if (!started) {
                started = true;
                DragThrottleUp(60);
            }
            return Main->Railway().ReadRail(index).ActiveRoute == 1;
        });
        return index;
    }
    /** The print commands as a user finds them: the File menu's items and the tool bar's buttons. */
    std::vector<std::pair<QString, bool>> PrintCommands()
    {
        std::vector<std::pair<QString, bool>> states;
        for (const char *item : {"Print1_dntr_", "ShowPrintPreview1"})
            states.emplace_back(QLatin1String(item), Main->Action(QLatin1String(item))->isEnabled());
        for (const char *button : {"SB_Print_dntr_", "SB_PrintPreview"})
            states.emplace_back(QLatin1String(button), Main->findChild<QWidget *>(QLatin1String(button))->isEnabled());
        return states;
    }
};

// Power on and off, nothing moved: the print commands come back, in the mode and after it, and the plan
// counts as unchanged, so closing does not ask. Each way of leaving the mode is a case.
TEST_F(TRunSessionTest, APowerOnAndOffGivesEveryCommandBackAndIsNoChange)
{
    const struct {
        const char *Name;
        std::function<void()> Leave;
    } ways[] = {
        {"Ctrl+Q", [this] { QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier); }},
        {"File menu item",
         [this] {
             ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("ExtRTS_Close1")));
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        Program.reset();
        if (!StartInMode())
            GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
        PlaceVehicle(QStringLiteral("Diesel"));
        ASSERT_EQ(Stock().LocoCount(), 1);
        SavePlanAs(*Main, QStringLiteral("run.olph"));
        ASSERT_TRUE(Files().Saved);
        const auto before = BeforeMode;
        for (const auto &[name, enabled] : before)
            ASSERT_TRUE(enabled) << name.toStdString() << " before the mode";
        const auto inMode = PrintCommands(); // the module keeps printing out of the mode

        bool lockedDuring = false;
        PowerOnFor(20, [&] {
            for (const auto &[name, enabled] : PrintCommands())
                lockedDuring = lockedDuring || !enabled;
            return false;
        });
        ASSERT_FALSE(ProgramRunMode().PowerOn());
        ASSERT_GE(Main->RunControl().FramesRun, 20);
        EXPECT_TRUE(lockedDuring) << "printing rests while the trains run";
        EXPECT_EQ(PrintCommands(), inMode) << "power off";
        EXPECT_TRUE(Files().Saved) << "nothing moved";
        EXPECT_FALSE(ClosingAsks(*Main)) << "nothing moved";

        // A second run replaces the first one's undo step: still nothing to save.
        PowerOnFor(5);
        EXPECT_TRUE(Files().Saved) << "a second run";

        way.Leave();
        QApplication::processEvents();
        ASSERT_FALSE(ProgramRunMode().On());
        EXPECT_EQ(PrintCommands(), before) << "the mode left";
        EXPECT_FALSE(ClosingAsks(*Main)) << "the mode left";

        Host.OpenNames.push_back(PathOf(QStringLiteral("run.olph")));
        ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("Open1")));
        EXPECT_EQ(PrintCommands(), before) << "another plan opened";

        // The plan opened again with its trains: entering the mode and a run that moves nothing ask nothing.
        ASSERT_TRUE(EnterMode());
        ASSERT_EQ(Stock().LocoCount(), 1);
        EXPECT_TRUE(Files().Saved) << "the mode entered on the saved trains";
        PowerOnFor(5);
        EXPECT_TRUE(Files().Saved) << "a run of the trains read from the file";
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier);
    }
}

// The mode leaves printing out of its menus, and Ctrl+P, the print command's key, does nothing in it: the
// power stays off and no print dialog comes up. P alone switches the power on, and off again.
TEST_F(TRunSessionTest, CtrlPDoesNothingInTheModeWhilePSwitchesThePower)
{
    ASSERT_TRUE(StartInMode());
    ASSERT_FALSE(Main->Action(QStringLiteral("Print1_dntr_"))->isVisible()) << "the module leaves printing out";
    Main->PaintBox()->setFocus();
    bool dialogShown = false;
    QTimer::singleShot(0, Main, [&dialogShown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    QTest::keyClick(Main->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(ProgramRunMode().PowerOn());
    EXPECT_FALSE(Frame().SB_Power->isChecked());
    EXPECT_FALSE(dialogShown);

    bool on = false;
    int waits = 0;
    Clock->AtWait = [&](int32_t) {
        if (!ProgramRunMode().PowerOn() || Main->RunControl().PowerSwitching())
            return;
        if (on) {
            // P did not end the run: the button does.
            if (++waits > 100)
                Click(Frame().SB_Power);
            return;
        }
        on = Frame().SB_Power->isChecked();
        QTest::keyClick(Main->windowHandle(), Qt::Key_P);
    };
    QTest::keyClick(Main->windowHandle(), Qt::Key_P);
    Clock->RunTicks();
    Clock->AtWait = {};
    QApplication::processEvents();
    EXPECT_TRUE(on) << "P switched the power on";
    EXPECT_FALSE(ProgramRunMode().PowerOn()) << "and off again";
}

// The diesel runs into the back of the standing tank locomotive (of another gauge, so they cannot couple)
// and crashes. Its button turns red and says why, in its tooltip and the status bar; its throttle, set
// towards the crash, goes back to 0 while the mark stays. The tank locomotive it hit is driven away with
// its own button and throttle, and the diesel then backs off its crash.
TEST_F(TRunSessionTest, ACrashedLocomotiveSaysWhyAndTheOneItHitDrivesAway)
{
    TRail *line = nullptr;
    if (!StartInMode([&](TRailway &plan) {
            plan.AddRail(std::make_unique<TStraightRail>("S", "1", StockTest::H0(), TJunctionPoint(), 2000, false));
            line = plan.GetRail(0);
        }))
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    TTrain *tank = LayLoco(line, 600, QStringLiteral("Tank"));
    tank->GetCar(0)->Params.ModelGauge = 9;
    TTrain *diesel = LayLoco(line, 1200, QStringLiteral("Diesel"));
    const double tankStart = tank->GetCar(0)->Distance;

    enum { Start, Crashing, Shown, TankAway, Backing, Done } step = Start;
    int32_t waited = 0;
    bool red = false, tipSays = false, statusSays = false, markKept = false, throttleHeld = false;
    double dieselAtCrash = 0;
    PowerOnFor(3000, [&] {
        ++waited;
        switch (step) {
        case Start: // the user drives the diesel towards the tank locomotive
            Click(ButtonOf(QStringLiteral("Diesel")));
            DragThrottleUp(60);
            step = Crashing;
            break;
        case Crashing:
            if (diesel->Crashed) {
                QApplication::processEvents();
                QToolButton *b = ButtonOf(QStringLiteral("Diesel"));
                red = b->palette().color(QPalette::ButtonText) == QColor(Qt::red);
                tipSays = b->toolTip() == QStringLiteral("Diesel\n") + TTrainDriving::CrashedText();
                statusSays = false; // the status text follows with the frame drawn next
                dieselAtCrash = diesel->GetCar(0)->Distance;
                // Throttle up again towards the crash: it goes back to 0, the mark stays.
                DragThrottleUp(60);
                waited = 0;
                step = Shown;
            }
            break;
        case Shown:
            statusSays = statusSays || Main->StatusText(-1).contains(QStringLiteral("Diesel: ") + TTrainDriving::CrashedText());
            if (waited < 10)
                break;
            markKept = ButtonOf(QStringLiteral("Diesel"))->palette().color(QPalette::ButtonText) == QColor(Qt::red) &&
                       Frame().GetThrottle() == 0 && diesel->TargetSpeed == 0;
            Click(ButtonOf(QStringLiteral("Tank")));
            DragThrottleUp(40);
            waited = 0;
            step = TankAway;
            break;
        case TankAway:
            if (waited < 60)
                break;
            throttleHeld = Frame().GetThrottle() > 0 && tank->TargetSpeed > 0;
            Click(ButtonOf(QStringLiteral("Diesel")));
            Click(Frame().SB_Bck);
            DragThrottleUp(40);
            waited = 0;
            step = Backing;
            break;
        case Backing:
            if (waited >= 60)
                step = Done;
            break;
        case Done:
            return true;
        }
        return false;
    });
    ASSERT_EQ(step, Done) << "the run ended early";
    EXPECT_TRUE(red) << "the crashed locomotive's caption is red";
    EXPECT_TRUE(tipSays) << ButtonOf(QStringLiteral("Diesel"))->toolTip().toStdString();
    EXPECT_TRUE(statusSays) << "the status bar says why the diesel stands";
    EXPECT_TRUE(markKept) << "driven towards its crash it stays marked and stopped";
    EXPECT_TRUE(throttleHeld) << "the tank locomotive's throttle holds";
    EXPECT_LT(tank->GetCar(0)->Distance, tankStart - 20) << "the tank locomotive drove away";
    EXPECT_GT(diesel->GetCar(0)->Distance, dieselAtCrash + 20) << "the diesel backed off its crash";
    EXPECT_EQ(ButtonOf(QStringLiteral("Tank"))->toolTip(), QStringLiteral("Tank")) << "no crash on it";
}

// With "Derail when coupling fast" the diesel runs at full throttle into the standing tank locomotive of its
// own gauge and crashes. The tank locomotive is not crashed with it and is driven away with its own button
// and throttle, also while the couplers still touch; once the two part, the diesel's crash mark leaves, and
// after the power went off and on again the diesel drives either way.
TEST_F(TRunSessionTest, ALocomotiveRunIntoFastDrivesAwayAndTheCrashMarkLeavesWhenTheyPart)
{
    Settings.CrashAtHighSpeedCoupling = true;
    TRail *line = nullptr;
    if (!StartInMode([&](TRailway &plan) {
            plan.AddRail(std::make_unique<TStraightRail>("S", "1", StockTest::H0(), TJunctionPoint(), 2000, false));
            line = plan.GetRail(0);
        }))
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    LayLoco(line, 600, QStringLiteral("Tank"));
    LayLoco(line, 1200, QStringLiteral("Diesel"));
    // Looked up each time: a coupling that does not hold puts copies of the two trains in place of them.
    const auto named = [this](const char *name) {
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            for (int32_t c = 0; c < Stock().GetTrain(t)->CarCount(); ++c)
                if (Stock().GetTrain(t)->GetCar(c)->Name.startsWith(QLatin1String(name)))
                    return Stock().GetTrain(t)->GetCar(c);
        return static_cast<TRailcar *>(nullptr);
    };
    const auto tank = [&] { return named("Tank"); };
    const auto diesel = [&] { return named("Diesel"); };
    const double tankStart = tank()->Distance;
    const auto red = [this](const char *name) {
        return ButtonOf(QLatin1String(name))->palette().color(QPalette::ButtonText) == QColor(Qt::red);
    };

    enum { Start, Crashing, TankAway, Parting, Done } step = Start;
    int32_t waited = 0;
    bool dieselCrashed = false, tankRedAtCrash = true, tankHeld = false;
    PowerOnFor(4000, [&] {
        ++waited;
        switch (step) {
        case Start:
            Click(ButtonOf(QStringLiteral("Diesel")));
            DragThrottleUp(200); // full throttle
            step = Crashing;
            break;
        case Crashing:
            if (diesel()->Train->Speed == 0 && diesel()->Train->Crashed) {
                dieselCrashed = true;
                tankRedAtCrash = red("Tank") || tank()->Train->Crashed;
                Click(ButtonOf(QStringLiteral("Tank")));
                DragThrottleUp(40);
                waited = 0;
                step = TankAway;
            }
            break;
        case TankAway:
            if (waited < 60)
                break;
            tankHeld = Frame().GetThrottle() > 0 && tank()->Train->TargetSpeed > 0 && !red("Tank");
            step = Parting;
            break;
        case Parting:
            if (!diesel()->Train->Crashed || waited > 400)
                step = Done;
            break;
        case Done:
            return true;
        }
        return false;
    });
    ASSERT_TRUE(dieselCrashed) << "the diesel did not crash";
    EXPECT_FALSE(tankRedAtCrash) << "the locomotive that was run into is not crashed";
    EXPECT_TRUE(tankHeld) << "the tank locomotive's throttle holds";
    EXPECT_LT(tank()->Distance, tankStart - 20) << "the tank locomotive drove away";
    EXPECT_FALSE(diesel()->Train->Crashed) << "the crash ended when the two parted";
    EXPECT_FALSE(red("Diesel"));

    // Power off and on again: the diesel drives back and forth.
    const double dieselAt = diesel()->Distance;
    double afterBack = 0;
    waited = 0;
    PowerOnFor(4000, [&] {
        ++waited;
        if (waited == 1) {
            Click(ButtonOf(QStringLiteral("Diesel")));
            Click(Frame().SB_Bck);
            DragThrottleUp(40);
        } else if (waited == 60) {
            afterBack = diesel()->Distance;
            return true;
        }
        return false;
    });
    EXPECT_GT(std::abs(afterBack - dieselAt), 20) << "Back drives the diesel";
}

// A locomotive trails through a turnout set against it and throws it. The route is saved with Ctrl+S in the
// mode, stays when the mode is left, and the plan opened again from the file shows it.
TEST_F(TRunSessionTest, ATurnoutATrainTrailedThroughIsSavedAsItStands)
{
    // Facing the turnout from the far end of its branch, the locomotive runs forwards into it.
    const int32_t index = RunADieselThroughATurnout(QStringLiteral("turnout.olph"));
    if (index < 0)
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    ASSERT_EQ(Main->Railway().ReadRail(index).ActiveRoute, 1);
    ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("Save1")));
    ASSERT_TRUE(Files().Saved);
    QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_FALSE(ProgramRunMode().On());
    EXPECT_EQ(Main->Railway().ReadRail(index).ActiveRoute, 1) << "the mode left";

    // The routes of a plan file are read while the mode is on.
    ASSERT_TRUE(EnterMode());
    Box.DefaultAnswer = mrNo; // a question to save the plan first is answered No
    Host.OpenNames.push_back(PathOf(QStringLiteral("turnout.olph")));
    ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("Open1")));
    ASSERT_EQ(Main->Railway().RailCount(), 4);
    EXPECT_EQ(Main->Railway().ReadRail(index).ActiveRoute, 1) << "opened from the file";
}

// While the power is on the desktop's screen saver is held off, and it is let go of however the power goes
// off: the power button, Esc, the mode's close button, the window closed. The mode alone holds nothing.
TEST_F(TRunSessionTest, TheScreenSaverIsHeldOffWhileThePowerIsOn)
{
    const struct {
        const char *Name;
        std::function<void()> PowerOff;
    } ways[] = {
        {"the power button", [this] { Click(Frame().SB_Power); }},
        {"Esc", [this] { QTest::keyClick(Main->windowHandle(), Qt::Key_Escape); }},
        {"the mode's close button",
         [this] { Click(Main->findChild<QToolButton *>(QStringLiteral("SB_CloseExtension"))); }},
        {"the window closed",
         [this] {
             Box.Answer(mrNo); // the plan is not saved
             EXPECT_TRUE(Main->close());
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        Program.reset();
        StartInMode();
        ASSERT_TRUE(ProgramRunMode().On());
        const auto calls = std::make_shared<QStringList>();
        Main->RunControl().ReplaceScreenSaver(std::make_unique<KavroTest::TRecordingScreenSaver>(calls));
        EXPECT_TRUE(calls->isEmpty());

        Click(Frame().SB_Power);
        ASSERT_TRUE(ProgramRunMode().PowerOn());
        EXPECT_EQ(*calls, QStringList{QStringLiteral("Inhibit")});
        way.PowerOff();
        QApplication::processEvents();
        EXPECT_FALSE(ProgramRunMode().PowerOn());
        EXPECT_EQ(*calls, (QStringList{QStringLiteral("Inhibit"), QStringLiteral("UnInhibit")}));

        // Leaving the mode, and the program's end, hold nothing more.
        if (Main->isVisible()) {
            QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_FALSE(ProgramRunMode().On());
        }
        Program.reset();
        ProgramRunMode().Leave(); // as the program's end leaves it
        EXPECT_EQ(calls->size(), 2) << calls->join(QLatin1Char(' ')).toStdString();
    }
}

// A locomotive throws a turnout in a run, and the plan is saved with Ctrl+S in the mode or after Ctrl+Q left
// it: the plan opened again from the file, for editing and then in the mode, shows the turnout as the run
// left it.
TEST_F(TRunSessionTest, ATurnoutSetInARunIsSavedInAndAfterTheMode)
{
    for (const bool savedInTheMode : {true, false}) {
        SCOPED_TRACE(savedInTheMode ? "saved in the mode" : "saved after leaving the mode");
        ProgramRunMode().Leave();
        Program.reset();
        const int32_t index = RunADieselThroughATurnout(QStringLiteral("thrown.olph"));
        if (index < 0)
            GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
        ASSERT_EQ(Main->Railway().ReadRail(index).ActiveRoute, 1);

        if (savedInTheMode)
            QTest::keyClick(Main, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_FALSE(ProgramRunMode().On());
        if (!savedInTheMode)
            QTest::keyClick(Main, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(Files().Saved);

        Main = &QuitAndOpen(*Main, QStringLiteral("thrown.olph"));
        ASSERT_EQ(Main->Railway().RailCount(), 4);
        EXPECT_EQ(Main->Railway().ReadRail(index).ActiveRoute, 1) << "opened for editing";
        ASSERT_TRUE(EnterMode());
        Box.DefaultAnswer = mrNo;
        Host.OpenNames.push_back(PathOf(QStringLiteral("thrown.olph")));
        ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("Open1")));
        ASSERT_EQ(Main->Railway().RailCount(), 4);
        EXPECT_EQ(Main->Railway().ReadRail(index).ActiveRoute, 1) << "opened in the mode";
    }
}

} // namespace RunSessionTest
