// The power button of the train control frame on the main window runs the trains: the window locks what
// would edit the plan while frames run, and puts everything back when the power goes off, whichever way it
// goes (the button, Esc, an error of the window system). The run goes on a clock of the test's own.
// Pictures of the frame and of a run go to build/test-output/mainwindow/.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>


#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QToolButton>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include "run_clock_fixture.h"
#include "session_fixture.h"
#include "run_session.h"
#include "foundation/message_box.h"
#include "foundation/run_mode.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/ruler_widgets.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/settings_wiring.h"
#include "foundation/ui/settings_window.h"
#include "platform/sound.h"
#include "platform/window_system_error.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "tests/simulation/stock_fixture.h"
#include "tests/test_support.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace RunLoopTest {

using namespace CommandsTest;

/** The enabled state of what the run locks, by name, read from the window as a user sees it. */
std::map<QString, bool> LockStates(TForm_Main &main)
{
    std::map<QString, bool> states;
    for (const char *name : {"Panel_Left", "Panel_Rail_Buttons", "SB_New", "SB_Open", "SB_Save", "SB_Print_dntr_",
                             "SB_PrintPreview", "SB_NewStartPoint_dntr_", "SB_Cut", "SB_Undo", "SB_Layers",
                             "SB_Zoom1to1forPrintout_dntr_", "SB_Roulette", "SB_ZoomIn"})
        if (auto *w = main.findChild<QWidget *>(QLatin1String(name)))
            states[QLatin1String(name)] = w->isEnabled();
    for (QAction *item : main.menuBar()->actions())
        if (item->objectName() != QLatin1String("MsgMenuItem_dntr_"))
            states[QStringLiteral("menu ") + item->text()] = item->isVisible() && item->isEnabled();
    states[QStringLiteral("EditRepeatLastRail keys")] =
        !main.Action(QStringLiteral("EditRepeatLastRail"))->shortcut().isEmpty();
    // A button of a menu command is locked through the command's action, so that its keys rest too.
    for (const char *name : {"Save1", "ShowPrintPreview1"})
        states[QLatin1String(name) + QStringLiteral(" item")] = main.Action(QLatin1String(name))->isEnabled();
    return states;
}

class TRunLoopTest : public TProgramSessionTest {
protected:
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        Settings.SoundVolume = 80;
    }
    void TearDown() override
    {
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
    }

    /** Starts the program with a 2,000 mm straight, opens the mode with the frame on the right panel, and
     *  lays a train of the cars on the straight (a top speed above 0 makes a locomotive). */
    TForm_Main &StartWithTrain(const std::vector<StockTest::TCarSpec> &cars)
    {
        TForm_Main &main = StartProgram(QSize(1280, 800));
        TRailway &plan = main.Railway();
        plan.AddRail(std::make_unique<TStraightRail>("S", "1", StockTest::H0(), TJunctionPoint(), 2000, false));
        plan.PushUndo();
        Piece = plan.GetRail(0);
        auto sound = std::make_unique<TRecordingSoundManager>();
        Sound = sound.get();
        auto clock = std::make_unique<TTestRunClock>();
        Clock = clock.get();
        Control = &main.RunControl();
        Control->ReplaceSoundAndClock(std::move(sound), std::move(clock));
        // The mode's entering, as far as the run needs it: the mode open, the right panel with its frame.
        ProgramRunMode().Enter();
        main.findChild<QWidget *>(QStringLiteral("Panel_Right"))->show();
        main.OwnControls().Splitter->setSizes({200, 860, 200});
        if (!cars.empty()) {
            auto train = std::make_unique<TTrain>(QString(), QString());
            for (const StockTest::TCarSpec &spec : cars)
                train->AddCar(StockTest::MakeCar(spec), 1);
            EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(Piece, 0, 700, false));
            EXPECT_TRUE(train->Compute());
            Stock().AddTrain(std::move(train));
            Stock().RebuildLocoList();
        }
        Control->AttachMainFrame();
        main.ZoomToFit1_dntr_Click();
        QApplication::processEvents();
        Main = &main;
        return main;
    }
    TRollingStock &Stock() { return Main ? Main->TrainRunning().Stock : Program->MainWindow->TrainRunning().Stock; }
    TF_TrainCtrl &Frame() { return Control->MainFrame(); }
    QToolButton *PowerButton() { return Frame().SB_Power; }
    /** Clicks the power button as a user does, and runs the frames until the power is off again. */
    void ClickPower()
    {
        QTest::mouseClick(PowerButton(), Qt::LeftButton);
        if (Clock) {
            Clock->RunTicks(); // the frames come while the power is on, the test acting before each
            return;
        }
        while (ProgramRunMode().PowerOn()) // the program's clock: its timer ticks in the event loop
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    /** Runs with the power on until the clock reaches `ms` milliseconds of this run, then clicks the power
     *  button off; `during` acts at every wait before that. */
    void RunFor(int64_t ms, std::function<void()> during = {})
    {
        const int64_t start = Clock->Ms();
        Clock->AtWait = [this, start, ms, during](int32_t) {
            if (!PowerButton()->isChecked() || !ProgramRunMode().PowerOn() || Control->FramesRun == 0)
                return;
            if (Clock->Ms() - start >= ms)
                ClickPower();
            else if (during)
                during();
        };
        ClickPower();
        Clock->AtWait = {};
    }
    /** Turns the wheel over the frame's display: each step moves the throttle by 5. */
    void WheelThrottle(int steps) { CommandsTest::WheelThrottle(Frame(), steps); }
    int32_t SoundCalls(const QString &name) const
    {
        int32_t n = 0;
        for (const TSoundCall &call : Sound->Calls)
            n += call.Name == name ? 1 : 0;
        return n;
    }
    static void SavePicture(QWidget &widget, const QString &name)
    {
        EXPECT_TRUE(widget.grab().save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QLatin1Char('/') + name));
    }

    TForm_Main *Main = nullptr;
    TRail *Piece = nullptr;
    TRunController *Control = nullptr;
    TRecordingSoundManager *Sound = nullptr;
    TTestRunClock *Clock = nullptr;
};

const std::vector<StockTest::TCarSpec> LocoAndCar = {{200, 120, 30, true, false, false, QStringLiteral("Loco")},
                                                     {150, 0, 30, true, false, false, QStringLiteral("Car")}};

TEST_F(TRunLoopTest, ThePowerButtonRunsFramesWithTheWindowLockedAndPutsItBackAfter)
{
    TForm_Main &main = StartWithTrain(LocoAndCar);
    main.OwnItems().Roulette->trigger(); // the measuring tape is on
    ASSERT_TRUE(main.OwnItems().Roulette->isChecked());
    main.SetStatusText(QStringLiteral("before"), 0);
    const std::map<QString, bool> before = LockStates(main);
    ASSERT_TRUE(before.at(QStringLiteral("Panel_Left")));
    ASSERT_TRUE(before.at(QStringLiteral("Save1 item")));
    ASSERT_TRUE(before.at(QStringLiteral("ShowPrintPreview1 item")));
    const QImage marker = main.findChild<TRulerBox *>()->Marker;
    const double start = Stock().GetTrain(0)->GetCar(0)->Distance;

    std::map<QString, bool> during;
    QString rateText, cancelText, status0;
    bool markerShown = true, routesDrawn = false, buttonDown = false, powered = false;
    RunFor(2000, [&] {
        if (!during.empty())
            return;
        WheelThrottle(20);
        during = LockStates(main);
        rateText = main.StatusText(-1);
        status0 = main.StatusText(0);
        markerShown = !main.findChild<TRulerBox *>()->Marker.isNull();
        routesDrawn = (main.Railway().DrawFlags() & TDrawFlag::ShowRoutes) != 0;
        const auto buttons = Frame().Panel_Loco_Buttons->findChildren<QToolButton *>();
        buttonDown = buttons.size() == 1 && buttons.front()->isChecked();
        powered = ProgramRunMode().PowerOn();
        for (QAction *item : main.menuBar()->actions())
            if (item->isVisible())
                cancelText += item->text();
    });

    EXPECT_GT(Control->FramesRun, 10);
    EXPECT_TRUE(powered);
    EXPECT_TRUE(buttonDown) << "the only locomotive is driven";
    EXPECT_TRUE(routesDrawn);
    EXPECT_FALSE(markerShown) << "no ruler marks while the trains run";
    EXPECT_FALSE(main.OwnItems().Roulette->isChecked()) << "the tape went off";
    EXPECT_EQ(status0, QString());
    EXPECT_TRUE(rateText.endsWith(QStringLiteral(" FPS"))) << rateText.toStdString();
    EXPECT_EQ(cancelText, Translate(QStringLiteral("$RTS_SwitchPowerOff")));
    for (const char *name : {"Panel_Left", "Panel_Rail_Buttons", "SB_New", "SB_Open", "SB_Save", "SB_Print_dntr_",
                             "SB_PrintPreview", "SB_NewStartPoint_dntr_", "SB_Cut", "SB_Undo", "SB_Layers",
                             "SB_Zoom1to1forPrintout_dntr_", "SB_Roulette", "EditRepeatLastRail keys", "Save1 item",
                             "ShowPrintPreview1 item"})
        EXPECT_FALSE(during.at(QLatin1String(name))) << name << " is locked during the run";
    EXPECT_TRUE(during.at(QStringLiteral("SB_ZoomIn"))) << "zooming stays";
    EXPECT_GT(std::abs(Stock().GetTrain(0)->GetCar(0)->Distance - start), 100) << "the train ran";

    // Off: every lock is back as it was; the power, the routes and the frame-rate text are gone.
    EXPECT_FALSE(ProgramRunMode().PowerOn());
    EXPECT_FALSE(PowerButton()->isChecked());
    EXPECT_EQ(LockStates(main), before);
    EXPECT_EQ(main.findChild<TRulerBox *>()->Marker, marker);
    EXPECT_EQ(main.Railway().DrawFlags() & TDrawFlag::ShowRoutes, 0);
    EXPECT_EQ(main.StatusText(-1), QString());
    EXPECT_EQ(Stock().GetTrain(0)->Speed, 0.0f);
    for (QToolButton *b : Frame().Panel_Loco_Buttons->findChildren<QToolButton *>())
        EXPECT_FALSE(b->isChecked());
}

// The set-up handles events only while the no-sound warning shows: a click on the power button then is
// taken back, and the run starts all the same.
TEST_F(TRunLoopTest, APowerClickDuringTheSetUpIsTakenBack)
{
    StartWithTrain(LocoAndCar);
    Sound->ActivationFails = true;
    struct TClickingBox final : KavroTest::TScriptedMessageBox {
        std::function<void()> WhileShown;
        int Show(TMessageRequest &request) override
        {
            if (WhileShown)
                WhileShown();
            return TScriptedMessageBox::Show(request);
        }
    } box;
    box.Answer(mrOk, false); // unticked: later runs warn again
    bool tried = false, switching = false, downAfterClick = false;
    box.WhileShown = [&] {
        switching = Control->PowerSwitching();
        QTest::mouseClick(PowerButton(), Qt::LeftButton);
        tried = true;
        downAfterClick = PowerButton()->isChecked();
    };
    RunFor(300);
    EXPECT_TRUE(tried);
    EXPECT_TRUE(switching);
    EXPECT_TRUE(downAfterClick);
    EXPECT_GT(Control->FramesRun, 5) << "the run went on after the click";
    EXPECT_FALSE(ProgramRunMode().PowerOn());
    EXPECT_FALSE(Control->PowerSwitching());
}

// The editor's P key presses the main window's power button, on and off again; while the power is on,
// Space presses its stop button.
TEST_F(TRunLoopTest, ThePowerAndStopKeysPressTheMainFramesButtons)
{
    TForm_Main &main = StartWithTrain(LocoAndCar);
    int stops = 0;
    QObject::connect(Frame().SB_Stop, &QToolButton::clicked, Frame().SB_Stop, [&stops] { ++stops; });
    bool downDuringRun = false, stillOn = false;
    const int64_t start = Clock->Ms();
    Clock->AtWait = [&](int32_t) {
        if (!ProgramRunMode().PowerOn() || Control->PowerSwitching())
            return;
        downDuringRun = PowerButton()->isChecked();
        if (Clock->Ms() - start >= 3000) { // the keys did not end the run: the button does
            stillOn = true;
            ClickPower();
        } else if (stops == 0) {
            QTest::keyClick(main.windowHandle(), Qt::Key_Space);
        } else if (Clock->Ms() - start >= 500) {
            QTest::keyClick(main.windowHandle(), Qt::Key_P);
        }
    };
    QTest::keyClick(main.windowHandle(), Qt::Key_P);
    Clock->RunTicks();
    Clock->AtWait = {};
    EXPECT_TRUE(downDuringRun);
    EXPECT_FALSE(stillOn);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(ProgramRunMode().PowerOn());
    EXPECT_FALSE(PowerButton()->isChecked());
}

TEST_F(TRunLoopTest, TheFirstRunEndStoresAnUndoStepTheNextReplacesItAndTheThirdStoresAgain)
{
    StartWithTrain(LocoAndCar);
    const int32_t steps = Stock().UndoCount();
    std::vector<int32_t> after;
    for (int run = 0; run < 3; ++run) {
        bool driven = false;
        RunFor(200, [&] { // each run moves the train
            if (!driven)
                WheelThrottle(4);
            driven = true;
        });
        after.push_back(Stock().UndoCount() - steps);
    }
    EXPECT_EQ(after, (std::vector<int32_t>{1, 1, 2}));
}

struct TClockCase {
    const char *Name;
    bool AutoReset;
    bool DoubleClick; // in the second run, half a second in
    QString Shown;    // the clock at the end of the second run
};

TEST_F(TRunLoopTest, TheRunClockCountsOnAcrossRunsUnlessResetAtPowerOnOrByADoubleClick)
{
    const TClockCase cases[] = {
        {"continues", false, false, QStringLiteral("0:00:03.0")},
        {"reset at power-on", true, false, QStringLiteral("0:00:01.0")},
        {"double click", false, true, QStringLiteral("0:00:00.5")},
    };
    for (const TClockCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.ShowTimer = true;
        Settings.AutoResetTimer = c.AutoReset;
        StartWithTrain(LocoAndCar);
        RunFor(2000);
        QString shown;
        bool clicked = false;
        const int64_t start = Clock->Ms();
        // The clock shows at every frame; the power goes off after a full second of the second run.
        Clock->AtWait = [&](int32_t) {
            if (!ProgramRunMode().PowerOn() || Control->PowerSwitching())
                return;
            const int64_t t = Clock->Ms() - start;
            if (c.DoubleClick && !clicked && t >= 500) {
                QTest::mouseDClick(Frame().P_Timer_dntr_, Qt::LeftButton);
                clicked = true;
                EXPECT_EQ(Frame().P_Timer_dntr_->text(), QStringLiteral("0:00:00.0"));
            }
            if (t >= 1000 && PowerButton()->isChecked()) {
                shown = Frame().P_Timer_dntr_->text();
                ClickPower();
            }
        };
        ClickPower();
        Clock->AtWait = {};
        // A frame starts within 17 ms after each mark above, so the shown tenths are exact except after the
        // double click, whose own frame may have started up to 17 ms late.
        if (c.DoubleClick)
            EXPECT_TRUE(shown == QStringLiteral("0:00:00.4") || shown == c.Shown) << shown.toStdString();
        else
            EXPECT_EQ(shown, c.Shown);
        ProgramRunMode().Leave();
        Program.reset();
        Main = nullptr;
    }
}

struct TSoundCase {
    const char *Name;
    int32_t Volume;
    bool LeftTicked;
    size_t Boxes;             // warnings after two runs
    int32_t SecondActivations; // the second run's tries to activate the sound
    size_t BoxesAfterRestart; // warnings of a run after the program started again
};

TEST_F(TRunLoopTest, TheNoSoundWarningIsShownOnceWhenItsBoxStaysTicked)
{
    const TSoundCase cases[] = {
        {"ticked", 80, true, 1, 0, 0},
        {"unticked", 80, false, 2, 1, 1},
        {"silent", 0, true, 0, 1, 0},
    };
    for (const TSoundCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.SoundVolume = c.Volume;
        StartWithTrain(LocoAndCar);
        Sound->ActivationFails = true;
        Box.Shown.clear();
        if (c.Boxes > 0)
            Box.Answer(mrOk, c.LeftTicked);
        RunFor(100);
        const int32_t firstTries = SoundCalls(QStringLiteral("Activate"));
        // An answer is scripted only for a box that comes: one left over would answer a later case's box.
        if (c.Boxes == 2)
            Box.Answer(mrOk, c.LeftTicked);
        RunFor(100);
        EXPECT_EQ(Box.Shown.size(), c.Boxes);
        EXPECT_EQ(SoundCalls(QStringLiteral("Activate")) - firstTries, c.SecondActivations);
        if (!Box.Shown.empty()) {
            const TMessageRequest &box = Box.Shown.front();
            EXPECT_EQ(box.Message, Translate(QStringLiteral("$RTS_NoSound1")) + QStringLiteral("\n\n") +
                                       Translate(QStringLiteral("$RTS_NoSound2")));
            EXPECT_EQ(box.CheckBoxText, Translate(QStringLiteral("$DoNotShowAgain")));
            EXPECT_TRUE(box.Checked) << "the box starts ticked";
            EXPECT_EQ(box.Type, TMsgDlgType::mtWarning);
        }
        EXPECT_GT(Control->FramesRun, 0) << "the run goes on without sound";

        // The box's choice holds over a new start of the program.
        ProgramRunMode().Leave();
        Program.reset();
        Main = nullptr;
        StartWithTrain(LocoAndCar);
        Sound->ActivationFails = true;
        Box.Shown.clear();
        if (c.BoxesAfterRestart > 0)
            Box.Answer(mrOk, c.LeftTicked);
        RunFor(100);
        EXPECT_EQ(Box.Shown.size(), c.BoxesAfterRestart);
        EXPECT_EQ(SoundCalls(QStringLiteral("Activate")), c.Volume > 0 && c.LeftTicked ? 0 : 1);
        ProgramRunMode().Leave();
        Program.reset();
        Main = nullptr;
        // The next case is a user who never saw the box.
        QFile::remove(ReminderFileName());
        ReminderList().clear();
    }
}

struct TPowerOffCase {
    const char *Name;
    std::function<void(TForm_Main &)> Act;
};

// Besides the power button: Esc and the menu bar's item switch the power off; a main window closed or the
// mode left end the loop from outside it. Every way ends the run and gives every lock back.
TEST_F(TRunLoopTest, EveryOtherWayOfEndingARunGivesEverythingBack)
{
    const TPowerOffCase cases[] = {
        {"Esc",
         [](TForm_Main &main) {
             QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : main.PaintBox();
             QTest::keyClick(target, Qt::Key_Escape);
         }},
        {"menu bar item",
         [](TForm_Main &main) {
             QAction *item = main.menuBar()->findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
             ASSERT_NE(item, nullptr);
             ASSERT_TRUE(item->isVisible());
             item->trigger();
         }},
        {"main window closed",
         [this](TForm_Main &main) {
             Box.DefaultAnswer = mrNo; // the plan is not saved
             main.close();
         }},
        {"mode left", [](TForm_Main &) { ProgramRunMode().Leave(); }},
    };
    for (const TPowerOffCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_Main &main = StartWithTrain(LocoAndCar);
        const std::map<QString, bool> before = LockStates(main);
        Clock->AtWait = [&](int32_t wait) {
            if (wait == 10)
                c.Act(main);
            else if (wait == 200 && PowerButton()->isChecked())
                ClickPower(); // the run did not end: end it anyway
        };
        ClickPower();
        Clock->AtWait = {};
        EXPECT_LT(Clock->Waits, 200);
        EXPECT_FALSE(ProgramRunMode().PowerOn());
        EXPECT_FALSE(PowerButton()->isChecked());
        std::map<QString, bool> after = LockStates(main);
        if (!ProgramRunMode().On()) {
            // Out of the mode the edit commands follow the plan's own undo history again.
            after.erase(QStringLiteral("SB_Undo"));
            std::map<QString, bool> inMode = before;
            inMode.erase(QStringLiteral("SB_Undo"));
            EXPECT_EQ(after, inMode);
        } else {
            EXPECT_EQ(after, before);
        }
        ProgramRunMode().Leave();
        Program.reset();
        Main = nullptr;
    }
}

struct TReentryCase {
    const char *Name;
    std::function<void(TForm_Main &)> Inside; // done while the dialog is open
    bool RunsOn;                              // the run goes on after the dialog closed
};

// The run's frames come from a timer of the program's one event loop, so a modal dialog opened during a
// run delivers them in its own loop: the trains go on while it shows. Whatever happens in that dialog
// (nothing, the power switched off, the main window closed), the run either goes on after it or ends
// cleanly with every lock given back.
TEST_F(TRunLoopTest, ADialogOpenedDuringARunLeavesTheRunSafe)
{
    const TReentryCase cases[] = {
        {"nothing", [](TForm_Main &) {}, true},
        {"power off", [this](TForm_Main &) { ClickPower(); }, false},
        {"main window closed",
         [this](TForm_Main &main) {
             Box.DefaultAnswer = mrNo;
             main.close();
         },
         false},
    };
    for (const TReentryCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_Main &main = StartWithTrain(LocoAndCar);
        const std::map<QString, bool> before = LockStates(main);
        int32_t framesAtDialog = -1, framesAfterDialog = -1;
        Clock->AtWait = [&](int32_t wait) {
            if (wait == 10) {
                QDialog dialog(&main);
                QTimer::singleShot(0, &dialog, [&] {
                    for (int i = 0; i < 3; ++i) // the timer's ticks, as the dialog's loop delivers them
                        Clock->DeliverTick();
                    c.Inside(main);
                    dialog.accept();
                });
                framesAtDialog = Control->FramesRun;
                dialog.exec();
                framesAfterDialog = Control->FramesRun;
            } else if (wait == 100 && PowerButton()->isChecked()) {
                ClickPower();
            }
        };
        ClickPower();
        Clock->AtWait = {};
        EXPECT_EQ(framesAfterDialog, framesAtDialog + 3) << "the frames go on inside the dialog's loop";
        EXPECT_EQ(Control->FramesRun > framesAfterDialog, c.RunsOn);
        EXPECT_FALSE(Control->LoopRunning());
        EXPECT_FALSE(ProgramRunMode().PowerOn());
        EXPECT_FALSE(PowerButton()->isChecked());
        std::map<QString, bool> after = LockStates(main), expected = before;
        if (!ProgramRunMode().On()) {
            // Out of the mode the edit commands follow the plan's own undo history again.
            after.erase(QStringLiteral("SB_Undo"));
            expected.erase(QStringLiteral("SB_Undo"));
        }
        EXPECT_EQ(after, expected);
        ProgramRunMode().Leave();
        Program.reset();
        Main = nullptr;
    }
}

TEST_F(TRunLoopTest, WithoutALocomotiveNoButtonIsPressedAndNoEngineSounds)
{
    StartWithTrain({{150, 0, 30, true, false, false, QStringLiteral("Car")}});
    ASSERT_EQ(Stock().LocoCount(), 0);
    RunFor(300);
    EXPECT_GT(Control->FramesRun, 0);
    EXPECT_EQ(Control->DrivenLocoIndex(), -1);
    EXPECT_EQ(SoundCalls(QStringLiteral("AddSource")), 0);
    EXPECT_FALSE(ProgramRunMode().PowerOn());
}

struct TThrottleCase {
    const char *Name;
    bool KeysAsThrottle;
    bool WheelOnlyInController;
    std::vector<int> Keys; // Qt keys pressed on the plan view
    int WheelSteps;        // wheel steps away from the user over the plan view
    int32_t Throttle;      // the frame's throttle after them
    bool Zoomed;           // the plan view's zoom changed
};

// With the power on the plan view's period and comma keys and its wheel drive the frame's throttle as the
// settings say, and the driven train takes the new target speed; a wheel that does not drive it zooms.
TEST_F(TRunLoopTest, ThePlanViewsKeysAndWheelDriveTheThrottleAsTheSettingsSay)
{
    const TThrottleCase cases[] = {
        {"keys", true, true, {Qt::Key_Period, Qt::Key_Period, Qt::Key_Period, Qt::Key_Comma}, 0, 10, false},
        {"keys not as throttle", false, true, {Qt::Key_Period}, 0, 0, false},
        {"wheel over the layout too", false, false, {}, 3, 15, false},
        {"wheel over the controller only", false, true, {}, 2, 0, true},
    };
    for (const TThrottleCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.KeysAsThrottle = c.KeysAsThrottle;
        Settings.MouseWheelAsThrottle = true;
        Settings.MouseWheelInControllerOnly = c.WheelOnlyInController;
        TForm_Main &main = StartWithTrain(LocoAndCar);
        const double zoom = main.View().Zoom;
        bool acted = false;
        int32_t throttle = -1;
        float target = -1;
        RunFor(500, [&] {
            if (acted) {
                if (throttle < 0) {
                    throttle = Frame().GetThrottle();
                    target = Stock().GetTrain(0)->TargetSpeed;
                }
                return;
            }
            acted = true;
            main.PaintBox()->setFocus();
            QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
            for (const int key : c.Keys) {
                const QString text = key == Qt::Key_Period ? QStringLiteral(".") : QStringLiteral(",");
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(keyboard, &press);
            }
            const QPointF at(main.PaintBox()->width() / 2.0, main.PaintBox()->height() / 2.0);
            for (int i = 0; i < c.WheelSteps; ++i) {
                QWheelEvent wheel(at, main.PaintBox()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(main.PaintBox(), &wheel);
            }
        });
        EXPECT_EQ(throttle, c.Throttle);
        const float top = Stock().GetTrain(0)->AverageMaxSpeed(true);
        EXPECT_FLOAT_EQ(target, top / 100 * float(c.Throttle)) << "the driven train follows the throttle";
        EXPECT_EQ(main.View().Zoom != zoom, c.Zoomed);
        ProgramRunMode().Leave();
        Program.reset();
        Main = nullptr;
    }
}

// The settings window names the keys that drive the throttle: ticked there, the keys its picture shows move
// the throttle of the running train from the plan view, the first down and the second up.
TEST_F(TRunLoopTest, TheThrottleKeysTheSettingsWindowNamesDriveTheThrottle)
{
    TForm_Main &main = StartWithTrain(LocoAndCar);
    std::unique_ptr<QWidget> settingsForm = MakeStartupWindow(QStringLiteral("Form_Settings"));
    ASSERT_NE(settingsForm, nullptr);
    QString picture;
    const TSettingsModalRunner previous = SetSettingsModalRunner([&picture](TForm_Settings &form) {
        form.show();
        form.ShowSection(QStringLiteral("TS_RTS_dntr_"));
        form.SimulationBox("RTS_CB_KeysAsThrottle")->setChecked(false);
        form.SimulationBox("RTS_CB_KeysAsThrottle")->click();
        QApplication::processEvents();
        EXPECT_TRUE(form.RTS_RB_KAT_LowerGreater->isEnabled());
        EXPECT_TRUE(form.I_ThrottleKeys1->isVisible());
        picture = form.I_ThrottleKeys1->text();
        form.B_OK->click();
        return form.result();
    });
    main.Action(QStringLiteral("Settings1"))->trigger();
    QApplication::processEvents();
    SetSettingsModalRunner(previous);
    ASSERT_TRUE(Settings.KeysAsThrottle);
    // The picture shows each key in brackets: "[ x ]".
    QStringList keys;
    for (const QString &part : picture.split(QLatin1Char('['), Qt::SkipEmptyParts))
        if (const QString key = part.section(QLatin1Char(']'), 0, 0).trimmed(); key.size() == 1)
            keys << key;
    ASSERT_EQ(keys.size(), 2) << picture.toStdString();

    bool acted = false;
    int32_t throttle = -1;
    RunFor(500, [&] {
        if (acted) {
            if (throttle < 0)
                throttle = Frame().GetThrottle();
            return;
        }
        acted = true;
        main.PaintBox()->setFocus();
        QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
        for (const QString &key : {keys[1], keys[1], keys[1], keys[0]}) {
            const int code = QKeySequence(key)[0].key();
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
            QApplication::sendEvent(keyboard, &press);
        }
    });
    EXPECT_EQ(throttle, 10) << "three steps up and one down with " << picture.toStdString();
}

struct TErrorCase {
    const char *Name;
    int Code;
    size_t Reports;
};

TEST_F(TRunLoopTest, AnErrorOfTheWindowSystemSwitchesThePowerOffAndOnlyAccessDeniedGoesUntold)
{
    const TErrorCase cases[] = {{"access denied", EACCES, 0}, {"other", EIO, 1}};
    for (const TErrorCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_Main &main = StartWithTrain(LocoAndCar);
        const std::map<QString, bool> before = LockStates(main);
        Box.Shown.clear();
        // The fifth frame fails inside its own work.
        Clock->AtReading = [&] {
            if (Clock->Waits == 5)
                throw EWindowSystemError(QStringLiteral("window system"), c.Code);
        };
        ClickPower();
        Clock->AtReading = {};
        EXPECT_EQ(Box.Shown.size(), c.Reports);
        EXPECT_FALSE(ProgramRunMode().PowerOn());
        EXPECT_FALSE(PowerButton()->isChecked());
        EXPECT_FALSE(Control->PowerSwitching());
        EXPECT_EQ(LockStates(main), before);
        // The button is not dead: the next click runs again.
        RunFor(100);
        EXPECT_GT(Control->FramesRun, 0);
        ProgramRunMode().Leave();
        Program.reset();
        Main = nullptr;
    }
}

TEST_F(TRunLoopTest, PicturesOfTheFrameAndOfARunInThePlanView)
{
    TForm_Main &main = StartWithTrain(LocoAndCar);
    // The left end of the straight, where the train runs to, fills the plan view.
    TPlanView &view = main.ScrollableView();
    view.Zoom = 0.6;
    view.OffsetX = 30;
    view.OffsetY = int32_t(main.PaintBox()->height() / 2 / view.Zoom);
    main.ViewChanged();
    Frame().resize(Frame().width(), 560);
    SavePicture(Frame(), QStringLiteral("train-ctrl-bars-off.png"));
    RunFor(3000, [&] {
        if (Frame().GetThrottle() == 0)
            WheelThrottle(12);
        if (Clock->Ms() > 2000 && Clock->Ms() < 2100) {
            SavePicture(Frame(), QStringLiteral("train-ctrl-bars-on.png"));
            SavePicture(main, QStringLiteral("run-2d.png"));
        }
    });
    Settings.DigitalDisplay = false;
    Control->Driving().ApplyControllerDisplay();
    SavePicture(Frame(), QStringLiteral("train-ctrl-dial-off.png"));
    RunFor(1000, [&] {
        if (Frame().GetThrottle() == 0)
            WheelThrottle(12);
        if (Clock->Ms() % 1000 > 800)
            SavePicture(Frame(), QStringLiteral("train-ctrl-dial-on.png"));
    });
}

// A steady run of one train for ten seconds of the run's clock, each frame's own work taking 4 ms of it: the
// run waits out the rest of every frame's period in the event loop instead of running the next frame at
// once, so the frames take less than half of the time that passes, and they come no faster than the
// screen shows them.
TEST_F(TRunLoopTest, ASteadyRunOfOneTrainWaitsOutTheRestOfEveryFrame)
{
    constexpr int64_t WorkNs = 4000000; // the clock moves on by this at each of a frame's two readings apart
    TForm_Main &main = StartWithTrain(LocoAndCar);
    int32_t readings = 0;
    Clock->AtReading = [&] {
        if (ProgramRunMode().PowerOn() && ++readings % 2 == 0)
            Clock->Now += WorkNs;
    };
    int64_t waited = 0, framesWithoutWait = 0;
    const int64_t start = Clock->Now;
    bool throttled = false;
    const auto waits = [&] {
        if (Control->FramesRun > 0) {
            waited += Clock->PendingWait;
            framesWithoutWait += Clock->PendingWait == 0 ? 1 : 0;
        }
    };
    RunFor(10000, [&] {
        waits();
        if (!throttled && Clock->Ms() >= 500) {
            WheelThrottle(8);
            throttled = true;
        }
    });
    Clock->AtReading = {};
    const double seconds = double(Clock->Now - start) / 1e9;
    const double busy = seconds - double(waited) / 1e9;
    std::printf("run of one train: %.1f s of the run's clock, %.2f s of frames' work (%.0f %%), %d frames, "
                "%.1f FPS at the end\n",
                seconds, busy, 100 * busy / seconds, Control->FramesRun, double(Control->FrameRate()));
    EXPECT_TRUE(throttled);
    EXPECT_GT(seconds, 9.9);
    EXPECT_LT(busy / seconds, 0.5) << "the frames' share of the time";
    EXPECT_LE(framesWithoutWait, 2) << "frames that came at once after the one before";
    const QScreen *screen = main.screen();
    const double refresh = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    EXPECT_LE(double(Control->FramesRun), seconds * refresh * 1.05) << "no faster than the screen";
    EXPECT_GT(double(Control->FramesRun), seconds * 20) << "the frames kept coming";
}

// The pacing on the run's clock, each frame's own work taking a set time of it (in one case longer from
// the first second on): the rate starts at what drawing the view once reached, never above the
// screen's; a frame that overran its period lowers the rate once, frame after frame until the frames fit;
// fast frames raise it no higher than the screen's; the frame waits the rest of its period. At full
// speed no frame waits and the rate follows what the frames reach. The message panel shows the rate.
TEST_F(TRunLoopTest, ThePacingFollowsWhatTheFramesTake)
{
    constexpr int64_t Ms = 1000000;
    struct Case {
        const char *Name;
        int64_t Work, LaterWork; ///< a frame's own work, ns: during the first second, and after it
        bool Boost;
    };
    const Case cases[] = {{"frames of 40 ms", 40 * Ms, 40 * Ms, false},
                          {"frames of 1 ms", 1 * Ms, 1 * Ms, false},
                          {"frames of 1 ms, then of 100 ms", 1 * Ms, 100 * Ms, false},
                          {"frames of 10 ms at full speed", 10 * Ms, 10 * Ms, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramRunMode().Leave();
        Main = nullptr;
        Program.reset();
        TForm_Main &main = StartWithTrain(LocoAndCar);
        Settings.BoostFrameRate = c.Boost;
        const QScreen *screen = main.screen();
        const double refresh = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
        int64_t work = c.Work;
        // The clock moves on by a frame's work at every reading while the power is on: a frame reads it at
        // its start and when it paces (the set-up's drawing likewise), so the work lies between two readings.
        Clock->AtReading = [&] {
            if (ProgramRunMode().PowerOn())
                Clock->Now += work;
        };
        std::vector<float> rates;
        int64_t waitsWrong = 0, frames = 0;
        QString shown;
        RunFor(8000, [&] {
            const float rate = Control->FrameRate();
            shown = main.StatusText(-1); // the last frame's text, with the rate it paced on
            if (!rates.empty()) {
                EXPECT_EQ(shown, QString::asprintf("%.1f FPS", double(rates.back())));
            }
            rates.push_back(rate);
            ++frames;
            // The frame paced on the rate the frame before left (the first one on the set-up's, not seen here).
            if (rates.size() > 1) {
                const int64_t period = int64_t(std::ceil(1e9 / double(rates[rates.size() - 2])));
                const int64_t expected = c.Boost ? 0 : std::max<int64_t>(period - work, 0);
                waitsWrong += std::llabs(Clock->PendingWait - expected) > 1 ? 1 : 0;
            }
            if (Clock->Ms() >= 1000)
                work = c.LaterWork;
        });
        Clock->AtReading = {};
        Settings.BoostFrameRate = false;
        ASSERT_GT(frames, 10);
        const float last = rates.back();
        EXPECT_EQ(shown, QString::asprintf("%.1f FPS", double(last)));
        if (c.Boost) {
            EXPECT_NEAR(rates.front(), 1e9 / double(c.Work), 0.01) << "not bound to the screen at full speed";
            EXPECT_NEAR(last, 1e9 / double(c.Work), 0.01);
            EXPECT_EQ(waitsWrong, 0) << "no frame waits";
            continue;
        }
        EXPECT_LE(rates.front(), refresh);
        EXPECT_EQ(waitsWrong, 0) << "a frame waits the rest of its period";
        if (c.Work == c.LaterWork && c.Work == 40 * Ms) {
            // Drawn once in 40 ms: 25 a second; the first frame took its whole period and lowered it once.
            EXPECT_NEAR(rates.front(), 25 / 1.15, 1e-3);
            EXPECT_NEAR(last, 25 / 1.15, 1e-3);
        } else if (c.Work == c.LaterWork) {
            EXPECT_NEAR(last, refresh, 1e-3) << "as fast as the screen shows";
        } else {
            // From the screen's rate down, by 1.15 at every frame, until a frame's 100 ms fit its period.
            int32_t drops = 0;
            double expected = refresh;
            while (1e9 / expected <= 100 * Ms)
                expected /= 1.15, ++drops;
            int32_t seen = 0;
            for (size_t i = 1; i < rates.size(); ++i)
                if (rates[i] < rates[i - 1]) {
                    EXPECT_NEAR(rates[i - 1] / rates[i], 1.15, 1e-4) << "frame " << i;
                    ++seen;
                }
            EXPECT_EQ(seen, drops);
            EXPECT_NEAR(last, expected, 1e-3);
        }
    }
}

// A minute of a run with the train driven: what the run keeps does not grow with its length. Between the
// first seconds and the last the window holds as many objects, the sound as many sources, the histories
// as many steps, and every frame asks the sound for as much as a frame at the start did.
TEST_F(TRunLoopTest, AMinuteOfARunKeepsNothingThatGrowsWithIt)
{
    TForm_Main &main = StartWithTrain(LocoAndCar);
    struct TKept {
        qsizetype Objects = 0;
        int32_t Sources = 0, StockSteps = 0, PlanTop = 0;
        size_t SoundCalls = 0; ///< the sound's calls over the frame before
    };
    const auto now = [&](size_t callsBefore) {
        return TKept{main.findChildren<QObject *>().size(), Sound->SourceCount(), Stock().UndoCount(),
                     main.Railway().UndoTop(), Sound->Calls.size() - callsBefore};
    };
    TKept early, late;
    size_t calls = 0;
    bool throttled = false;
    RunFor(60000, [&] {
        if (!throttled) {
            WheelThrottle(8);
            throttled = true;
        }
        const int64_t ms = Clock->Ms();
        if (ms >= 2000 && early.Objects == 0)
            early = now(calls);
        else if (ms >= 59000)
            late = now(calls);
        calls = Sound->Calls.size();
    });
    ASSERT_GT(early.Objects, 0);
    ASSERT_GT(late.Objects, 0) << "the run reached its last second";
    EXPECT_EQ(late.Objects, early.Objects) << "objects of the window";
    EXPECT_EQ(late.Sources, early.Sources) << "sound sources";
    EXPECT_EQ(late.StockSteps, early.StockSteps) << "steps of the rolling stock's history";
    EXPECT_EQ(late.PlanTop, early.PlanTop) << "steps of the plan's history";
    EXPECT_EQ(late.SoundCalls, early.SoundCalls) << "the sound's calls of a frame";
    EXPECT_GT(std::abs(Stock().GetTrain(0)->GetCar(0)->Distance), 0) << "the train ran";
}

} // namespace RunLoopTest
