/** @file run_controller.cpp The power switch of the train simulation on the main window. */
#include "mainwindow/ui/run_controller.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "editing/shortcut_suspension.h"
#include "foundation/message_box.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/exception_report.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/rolling_stock_commands.h"
#include "mainwindow/ui/ruler_widgets.h"
#include "mainwindow/ui/shortcut_wiring.h"
#include "mainwindow/ui/train_mode.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/window_system_error.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "track/rail_draw_common.h"

namespace RunControllerImpl {

/** Refresh rate assumed when the screen tells none: faster frames would not be seen on most screens. */
constexpr double DefaultRefreshRate = 60;
/** The slowest frame rate the pacing lowers to; below it a frame's moves grow too long to mean anything. */
constexpr double MinFrameRate = 1;
class TSteadyRunClock final : public TRunClock {
public:
    TSteadyRunClock()
    {
        Timer.setSingleShot(true);
        Timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            // The tick may ask for the next one: it is taken out before it runs.
            const std::function<void()> tick = std::move(Pending);
            Pending = {};
            if (tick)
                tick();
        });
    }
    int64_t Nanoseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t Milliseconds() const override { return Nanoseconds() / 1000000; }
    // The timer counts in whole milliseconds; a part of one is waited as a whole one, so that the frames
    // never come before their time.
    void TickAfter(int64_t nanoseconds, std::function<void()> tick) override
    {
        Pending = std::move(tick);
        const int64_t ms = (std::max<int64_t>(nanoseconds, 0) + 999999) / 1000000;
        Timer.start(int(std::min<int64_t>(ms, std::numeric_limits<int>::max())));
    }
    void CancelTick() override
    {
        Timer.stop();
        Pending = {};
    }

private:
    QTimer Timer;
    std::function<void()> Pending;
};

/** The run shown in the plan view: the view repainted at once every frame, the frame rate in the main
 *  window's message panel. */
class TPlanRunView final : public TRunView {
public:
    explicit TPlanRunView(TForm_Main &window) : Window(window) {}
    bool Is3D() const override { return false; }
    // Nothing to set up or take down in the view: for a run in the plan view the controller locks the
    // main window's controls itself (LockWindow2D) and unlocks them with the power.
    void PowerOnSetUp() override {}
    void PowerOffTakeDown() override {}
    // The plan view has no closing of its own: the loop ends when the main window's frame goes, and
    // leaving the mode switches the power off itself.
    bool Closing() const override { return false; }
    void DrawFrame() override
    {
        if (QWidget *view = Window.PaintBox())
            view->repaint();
    }
    void ShowFrameRate(const QString &text) override { Window.SetStatusText(text, -1); }
    double RefreshRate() const override
    {
        const QScreen *screen = Window.screen();
        return screen ? screen->refreshRate() : 0;
    }

private:
    TForm_Main &Window;
};

/** The items whose shortcuts the run takes away: the keys that would edit the trains. */
QList<QAction *> RunSuspendedShortcuts(TForm_Main &window)
{
    const TTrainMode &mode = window.TrainMode();
    return {mode.ChangeDirectionAction(), mode.TurnAction(), window.OwnItems().RepeatLastRail.data()};
}
/** The tool panels whose controls are locked while the power is on. */
const QPointer<QWidget> TForm_Main::TControls::*const LockedPanels[] = {
    &TForm_Main::TControls::FilePanel, &TForm_Main::TControls::PrintPanel, &TForm_Main::TControls::StartPointPanel,
    &TForm_Main::TControls::EditPanel, &TForm_Main::TControls::LayersPanel};
/** The buttons locked besides the panels. */
const QPointer<QToolButton> TForm_Main::TControls::*const LockedButtons[] = {
    &TForm_Main::TControls::PrintoutZoom, &TForm_Main::TControls::Roulette};
/** Returns the controls of a tool-bar panel in the order its row shows them. */
QList<QWidget *> RowControls(const QWidget &panel)
{
    QList<QWidget *> controls;
    if (const QLayout *row = panel.layout())
        for (int i = 0; i < row->count(); ++i)
            if (QWidget *control = row->itemAt(i)->widget())
                controls.append(control);
    return controls;
}
/** Returns the action of the menu command whose tool-bar twin the control is; none for another control. */
QAction *ActionOfTwin(const TForm_Main &window, const QWidget *control)
{
    for (const TCommand &command : CommandTable())
        if (command.Kind != TCommandKind::Button && command.Button.Name && window.CommandButton(command) == control)
            return window.CommandAction(command);
    return nullptr;
}
/** The do-not-show-again entry of the no-sound warning: kept with the other reminders, so that a ticked
 *  box holds over later starts until the settings window restores the reminders. */
const QString NoSoundReminder = QStringLiteral("RTS_NoSound");
/** The property of a locomotive button that the driving keeps for "its train had a positive target speed". */
const char *const RunningProperty = "DrivingRunning";

/** Pacing factors: the frame rate goes up or down by Step; a frame with more than 1 − 1/Spare of its
 *  period left over counts as fast. The 3D view, whose frames cost more, steps more boldly. */
struct TPacing {
    double Step;
    double Spare;
};
constexpr TPacing Pacing2D{1.15, 1.25};
constexpr TPacing Pacing3D{1.3, 1.4};

} // namespace RunControllerImpl

/** What the power-on set-up locked, each with the step that undoes it; undone in reverse order when the
 *  object goes, on every way the power goes off (an exception included). */
class TRunLocks {
public:
    TRunLocks() = default;
    TRunLocks(const TRunLocks &) = delete;
    TRunLocks &operator=(const TRunLocks &) = delete;
    ~TRunLocks()
    {
        while (!Undo.empty()) {
            std::function<void()> step = std::move(Undo.back());
            Undo.pop_back();
            try {
                step();
            } catch (...) {
                // One lock that cannot be undone must not keep the others locked.
            }
        }
    }
    /** Keeps a step that undoes a lock just applied. */
    void Add(std::function<void()> undo) { Undo.push_back(std::move(undo)); }
    /** Disables a widget, enabling it again when the locks go (none: nothing). */
    void Disable(QWidget *widget)
    {
        if (!widget)
            return;
        const bool was = !widget->testAttribute(Qt::WA_ForceDisabled); // its own state, not its parent's
        widget->setEnabled(false);
        Add([w = QPointer<QWidget>(widget), was] {
            if (w)
                w->setEnabled(was);
        });
    }
    /** Disables an action, putting its availability back when the locks go (none: nothing). A hidden
     *  action is left alone: hiding disabled it already, and showing it again (a module's items when the
     *  mode is left) enables it only while nobody set it disabled. */
    void Disable(QAction *action)
    {
        if (!action || !action->isVisible())
            return;
        const bool was = action->isEnabled();
        action->setEnabled(false);
        Add([a = QPointer<QAction>(action), was] {
            if (a)
                a->setEnabled(was);
        });
    }

private:
    std::vector<std::function<void()>> Undo;
};

std::unique_ptr<TRunClock> MakeSteadyRunClock()
{
    return std::make_unique<RunControllerImpl::TSteadyRunClock>();
}

TRunController::TRunController(TForm_Main &window, TTrainRunning &running, std::unique_ptr<TSoundManager> sound,
                               std::unique_ptr<TRunClock> clock, std::unique_ptr<TScreenSaverInhibitor> screenSaver)
    : Window(window), Running(running), SoundRef(sound ? std::move(sound) : MakeSoundManager(SoundFolder())),
      Clock(clock ? std::move(clock) : MakeSteadyRunClock()),
      ScreenSaver(screenSaver ? std::move(screenSaver)
                              : MakeScreenSaverInhibitor(SessionBusAddress(), QStringLiteral("Kavroplan"),
                                                         QStringLiteral("Trains are running"))),
      View2D(std::make_unique<RunControllerImpl::TPlanRunView>(window))
{
    MakeRunAndDriving();
    PowerListener = Running.Mode.Listen([this] { FollowPowerWithScreenSaver(); });
    FollowPowerWithScreenSaver();
    // The main window's frame lives on the right panel, which the mode shows and hides.
    if (QWidget *panel = window.OwnControls().RightPanel) {
        if (!panel->layout()) {
            auto *layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        Frame1 = new TF_TrainCtrl(QStringLiteral("F_TrainCtrl1"), true, panel);
        panel->layout()->addWidget(Frame1);
    }
}

TRunController::~TRunController()
{
    Running.Mode.Forget(PowerListener);
    if (ScreenSaverHeld)
        ScreenSaver->UnInhibit();
    Locks.reset();
    Running.Run = nullptr;
    Running.Driving = nullptr;
}

void TRunController::MakeRunAndDriving()
{
    DrivingRef.reset();
    RunRef.reset();
    RunRef = std::make_unique<TTrainRun>(Running.Plan, Running.Stock, Settings, *SoundRef, *this);
    DrivingRef = std::make_unique<TTrainDriving>(Running, SoundRef.get(), *this);
    DrivingRef->TickCount = [this] { return Clock->Milliseconds(); };
    DrivingRef->FontName = Window.font().family();
    Running.Run = RunRef.get();
    Running.Driving = DrivingRef.get();
}

void TRunController::ReplaceSoundAndClock(std::unique_ptr<TSoundManager> sound, std::unique_ptr<TRunClock> clock)
{
    if (Running.Mode.PowerOn())
        return;
    TF_TrainCtrl *current = DrivingRef->CurrentFrame();
    const int64_t clockBase = DrivingRef->RunClockBase;
    if (clock)
        Clock = std::move(clock);
    if (sound) {
        DrivingRef.reset(); // it holds the old manager
        SoundRef = std::move(sound);
    }
    MakeRunAndDriving();
    DrivingRef->RunClockBase = clockBase;
    if (current) {
        DrivingRef->AttachTrainControl(*current);
        DrivingRef->RebuildLocoButtons();
    }
}

void TRunController::ReplaceScreenSaver(std::unique_ptr<TScreenSaverInhibitor> screenSaver)
{
    if (!screenSaver)
        return;
    if (ScreenSaverHeld)
        ScreenSaver->UnInhibit();
    ScreenSaverHeld = false;
    ScreenSaver = std::move(screenSaver);
    FollowPowerWithScreenSaver();
}

void TRunController::FollowPowerWithScreenSaver()
{
    const bool hold = Running.Mode.PowerOn();
    if (hold == ScreenSaverHeld)
        return;
    ScreenSaverHeld = hold;
    if (hold)
        ScreenSaver->Inhibit();
    else
        ScreenSaver->UnInhibit();
}

// ---- frames ---------------------------------------------------------------------------------------------

void TRunController::AttachMainFrame()
{
    if (!Frame1)
        return;
    DrivingRef->AttachTrainControl(*Frame1);
    DrivingRef->RebuildLocoButtons();
    Frame1->FitLocoButtons();
}

void TRunController::AttachView3D(TF_TrainCtrl &frame, TRunView &view)
{
    if (Running.Mode.PowerOn())
        SwitchPowerOff();
    if (Frame1) {
        frame.DialMode = Frame1->DialMode;
        frame.SetDialMode(frame.DialMode);
    }
    View3D = &view;
    Frame3D = &frame;
    RunRef->View3D = true;
    DrivingRef->AttachTrainControl(frame);
    DrivingRef->RebuildLocoButtons();
    frame.FitLocoButtons();
}

void TRunController::DetachView3D()
{
    if (Running.Mode.PowerOn() && ActiveView == View3D)
        SwitchPowerOff();
    if (Frame3D && Frame1) {
        Frame1->DialMode = Frame3D->DialMode;
        Frame1->SetDialMode(Frame1->DialMode);
    }
    if (ActiveView == View3D)
        ActiveView = nullptr;
    View3D = nullptr;
    Frame3D = nullptr;
    RunRef->View3D = false;
    AttachMainFrame();
}

// ---- the power ----------------------------------------------------------------------------------------

float TRunController::FrameRate() const { return RunRef->FrameRate; }

int64_t TRunController::RunClockTenths() const
{
    return (Clock->Milliseconds() - DrivingRef->RunStartTick) / 100;
}

void TRunController::RunSimulation()
{
    TF_TrainCtrl *frame = DrivingRef->CurrentFrame();
    if (!frame)
        return;
    // The set-up is not re-entered: a click during it is taken back.
    if (Switching) {
        const QSignalBlocker block(frame->SB_Power);
        frame->SB_Power->setChecked(Running.Mode.PowerOn());
        return;
    }
    // The click says what the user asks for and the frame shows it; the mode decides, and the button then
    // shows the mode's power.
    frame->SB_PowerClick();
    const bool wanted = frame->PowerDown();
    if (wanted && !Running.Mode.PowerOn() && Running.Mode.On())
        RunPowerOn(*frame);
    else if (!wanted && Running.Mode.PowerOn())
        SwitchPowerOff();
    ShowPower(*frame);
}

void TRunController::ShowPower(TF_TrainCtrl &frame) const
{
    if (frame.PowerDown() == Running.Mode.PowerOn())
        return;
    const QSignalBlocker block(frame.SB_Power);
    frame.SB_Power->setChecked(Running.Mode.PowerOn());
    frame.SB_PowerClick();
}

void TRunController::SwitchPowerOff()
{
    if (!Running.Mode.PowerOn() && !Locks)
        return;
    if (Switching) // the set-up ends first; its guard then takes the power back if asked
        return;
    PowerOffPath();
    if (TF_TrainCtrl *frame = DrivingRef->CurrentFrame())
        ShowPower(*frame);
}

// The power is on from the first step of the set-up until the power-off path; the frames come from the
// clock's ticks in between. A set-up that fails switches the power off and takes every lock back, so the
// button never stays dead.
void TRunController::RunPowerOn(TF_TrainCtrl &frame)
{
    TRunView &view = View3D && Frame3D == &frame ? *View3D : *View2D;
    try {
        PowerOnSetUp(view);
    } catch (const EWindowSystemError &error) {
        EndRunAfterFailure();
        // "access denied" needs nothing more, anything else is told.
        if (!error.AccessDenied())
            AppException(error.Message, error.ErrorCode);
        return;
    } catch (...) {
        EndRunAfterFailure();
        throw;
    }
    if (!Running.Mode.PowerOn()) { // switched off while the set-up asked something
        EndRunAfterFailure();
        return;
    }
    InLoop = true;
    WindowShownAtStart = Window.isVisible();
    LastFrameStart = -1;
    Clock->TickAfter(0, [this] { Tick(); });
}

void TRunController::EndRunAfterFailure()
{
    Switching = false;
    try {
        if (Running.Mode.PowerOn() || Locks)
            PowerOffPath();
    } catch (...) {
        Clock->CancelTick();
        InLoop = false;
        Locks.reset();
        NormalPriority();
    }
    if (TF_TrainCtrl *f = DrivingRef->CurrentFrame())
        ShowPower(*f);
}

void TRunController::PowerOnSetUp(TRunView &view)
{
    using namespace RunControllerImpl;
    Switching = true;
    FramesRun = 0;
    ActiveView = &view;
    const bool in3D = view.Is3D();
    // The mode's power first: the locomotive buttons stand and form their group, the run clock starts.
    ProgramRunMode().SetPower(true);
    if (Settings.AutoResetTimer)
        DrivingRef->RunClockBase = 0;
    TRailway &plan = Running.Plan;
    plan.DeselectAll();
    plan.SetDrawFlags(plan.DrawFlags() | TDrawFlag::ShowRoutes);
    // The kept picture redraws the pieces that were selected as the others at the next paint.
    if (QWidget *planView = Window.PaintBox())
        planView->update();

    Locks = std::make_unique<TRunLocks>();
    if (in3D) {
        // Registered first: a set-up that fails half way is still taken down.
        Locks->Add([v = &view, this] {
            if (ActiveView == v)
                v->PowerOffTakeDown();
        });
        view.PowerOnSetUp();
    } else {
        LockWindow2D();
    }

    const std::vector<QToolButton *> buttons = DrivingRef->LocoButtons();
    if (!buttons.empty())
        buttons.front()->click();

    RunRef->View3D = in3D;
    if (!RunRef->PowerOn(!SoundGivenUp()) && Settings.SoundVolume > 0)
        WarnNoSound();
    if (Settings.HighTaskPriority)
        RaisePriority();

    // Calibration: the view drawn once; without boost the rate starts at the screen's and the pacing
    // brings it down to what the frames reach.
    DrivingRef->RunStartTick = Clock->Milliseconds();
    const int64_t start = Clock->Nanoseconds();
    view.DrawFrame();
    const int64_t drawn = std::max<int64_t>(Clock->Nanoseconds() - start, 1);
    const double refresh = view.RefreshRate() > 0 ? view.RefreshRate() : DefaultRefreshRate;
    const double measured = 1e9 / double(drawn);
    RunRef->FrameRate = float(Settings.BoostFrameRate ? measured : std::min(measured, refresh));
    Switching = false;
}

// The window's controls that would edit the plan or the trains are locked while the power is on; the
// locks remember what they changed and put it back.
void TRunController::LockWindow2D()
{
    using namespace RunControllerImpl;
    TRunLocks &locks = *Locks;
    locks.Disable(Window.LibraryPanel());
    if (TLibraryPanel *library = Window.LibraryPanel())
        locks.Disable(library->PaletteArea());
    locks.Add([this] { UpdateVehicleButtons(Window); });
    UpdateVehicleButtons(Window);
    // The rulers' mouse marks go; the plan view's mouse means nothing to them while trains run.
    for (QWidget *widget : Window.RulerWidgets(false))
        if (auto *ruler = qobject_cast<TRulerBox *>(widget)) {
            QImage marker = ruler->Marker;
            ruler->Marker = QImage();
            ruler->update();
            locks.Add([r = QPointer<TRulerBox>(ruler), marker] {
                if (!r)
                    return;
                r->Marker = marker;
                r->update();
            });
        }
    if (QAction *tape = Window.OwnItems().Roulette; tape && tape->isChecked())
        tape->trigger();
    Window.SetStatusText(QString(), 0);
    Window.SetStatusText(QString(), -1);

    auto suspension = std::make_shared<TShortcutSuspension>();
    const QList<QAction *> items = RunSuspendedShortcuts(Window);
    SuspendShortcuts(*suspension, items);
    // An item gone before the run ends gets nothing back.
    const QList<QPointer<QAction>> suspended(items.cbegin(), items.cend());
    locks.Add([suspension, suspended] {
        RestoreShortcuts(*suspension, QList<QAction *>(suspended.cbegin(), suspended.cend()));
    });

    TPlanEditorHost &host = Window.EditorHostRef();
    host.EnableMainMenu(false, Translate(QStringLiteral("$RTS_SwitchPowerOff")));
    // The menu bar's one item now says to switch the power off; choosing it does.
    QMetaObject::Connection powerOff;
    if (QAction *item = host.CancelItem())
        powerOff = connect(item, &QAction::triggered, this, [this] { SwitchPowerOff(); });
    locks.Add([this, powerOff, &host] {
        QObject::disconnect(powerOff);
        host.EnableMainMenu(true, QString());
    });

    // A tool button that runs a menu command is locked through the command's action, so that the action's
    // keys are too.
    const TForm_Main::TControls &controls = Window.OwnControls();
    for (const auto slot : LockedPanels) {
        const QWidget *panel = controls.*slot;
        if (!panel)
            continue;
        for (QWidget *control : RowControls(*panel)) {
            if (QAction *item = RunControllerImpl::ActionOfTwin(Window, control))
                locks.Disable(item);
            else
                locks.Disable(control);
        }
    }
    for (const auto slot : LockedButtons)
        locks.Disable((controls.*slot).data());
}

void TRunController::WarnNoSound()
{
    bool ticked = true;
    const QString text = Translate(QStringLiteral("$RTS_NoSound1")) + QStringLiteral("\n\n") +
                         Translate(QStringLiteral("$RTS_NoSound2"));
    MessageDlgWithCheckBox(QString(), text, QString(), QString(), Translate(QStringLiteral("$DoNotShowAgain")),
                           TMsgDlgType::mtWarning, mbOKOnly, ticked, -1);
    if (ticked) {
        AddReminder(RunControllerImpl::NoSoundReminder, ReminderToday());
        // A failed write loses the choice only for the next start; this run keeps it.
        SaveReminderList();
    }
}

bool TRunController::SoundGivenUp() const
{
    return HasReminder(RunControllerImpl::NoSoundReminder);
}

void TRunController::RaisePriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && setpriority(PRIO_PROCESS, 0, nice - 5) == 0) {
        PreviousNice = nice;
        PriorityRaised = true;
    }
    QThread::currentThread()->setPriority(QThread::HighestPriority);
}

void TRunController::NormalPriority()
{
    if (PriorityRaised) {
        setpriority(PRIO_PROCESS, 0, PreviousNice);
        PriorityRaised = false;
    }
    if (QThread::currentThread()->priority() == QThread::HighestPriority)
        QThread::currentThread()->setPriority(QThread::NormalPriority);
}

// One tick of the frame timer: the run goes on while the mode's power is on and its view is there, one
// frame per tick, and the next tick is asked for after the rest of the frame's period.
void TRunController::Tick()
{
    try {
        RunOneFrame();
    } catch (const EWindowSystemError &error) {
        EndRunAfterFailure();
        if (!error.AccessDenied())
            AppException(error.Message, error.ErrorCode);
    } catch (...) {
        EndRunAfterFailure();
        throw;
    }
}

void TRunController::RunOneFrame()
{
    TF_TrainCtrl *frame = DrivingRef->CurrentFrame();
    // A closed main window or a closing 3D viewer ends the run; so does the tests' frame limit.
    const bool windowGone = WindowShownAtStart && !Window.isVisible();
    if (!Running.Mode.PowerOn() || !frame || !ActiveView || ActiveView->Closing() || windowGone ||
        (FrameLimit > 0 && FramesRun >= FrameLimit)) {
        SwitchPowerOff();
        return;
    }
    const int64_t start = Clock->Nanoseconds();
    if (Settings.BoostFrameRate && LastFrameStart >= 0) {
        // At full speed the rate follows what the frames reach, events handled between them included.
        const double measured = 1e9 / double(std::max<int64_t>(start - LastFrameStart, 1));
        RunRef->FrameRate = float((measured + double(RunRef->FrameRate)) / 2);
    }
    LastFrameStart = start;
    RunRef->RunFrame();
    if (!Running.Mode.PowerOn() || !ActiveView) // a crash's message or a hook switched the power off
        return;
    TRunView &view = *ActiveView;
    const bool in3D = view.Is3D();
    const double refresh = view.RefreshRate();
    view.DrawFrame();
    view.ShowFrameRate(QString::asprintf("%.1f FPS", double(RunRef->FrameRate)) + CrashNote());
    if (Settings.ShowTimer)
        frame->ShowRunTime(RunClockTenths() + DrivingRef->RunClockBase);
    ++FramesRun;
    const int64_t wait = Pace(start, in3D, refresh);
    if (Running.Mode.PowerOn())
        Clock->TickAfter(wait, [this] { Tick(); });
}

// The next frame comes after the rest of this frame's period. A frame that had overrun its period lowers
// the rate; one that left a good share of its period spare raises it, never above the screen's refresh
// rate. With boost the next frame comes as soon as the events are handled. Returns the wait, nanoseconds.
int64_t TRunController::Pace(int64_t frameStart, bool in3D, double refreshRate)
{
    using namespace RunControllerImpl;
    if (Settings.BoostFrameRate)
        return 0;
    float &rate = RunRef->FrameRate;
    const TPacing pacing = in3D ? Pacing3D : Pacing2D;
    const int64_t period = int64_t(std::ceil(1e9 / std::max(double(rate), MinFrameRate)));
    const int64_t worked = Clock->Nanoseconds() - frameStart;
    const bool overran = worked >= period;
    const bool faster = !overran && double(worked) * pacing.Spare < double(period);
    double next = rate;
    if (overran)
        next /= pacing.Step;
    else if (faster)
        next *= pacing.Step;
    const double cap = refreshRate > 0 ? refreshRate : DefaultRefreshRate;
    rate = float(std::clamp(next, MinFrameRate, std::max(cap, MinFrameRate)));
    return std::max<int64_t>(period - worked, 0);
}

void TRunController::PowerOffPath()
{
    Clock->CancelTick();
    InLoop = false;
    const bool in3D = ActiveView && ActiveView->Is3D();
    const int64_t elapsed = RunClockTenths();
    DrivingRef->RunClockBase = Settings.AutoResetTimer ? elapsed : DrivingRef->RunClockBase + elapsed;
    // The mode's power goes off first: the buttons go idle and every reader of the power follows.
    ProgramRunMode().SetPower(false);
    RunRef->PowerOff();
    NormalPriority();
    Locks.reset();
    if (!in3D)
        Window.SetStatusText(QString(), -1);
    DrivingRef->HighlightLoco2D(-1, false);
    TRailway &plan = Running.Plan;
    plan.SetDrawFlags(plan.DrawFlags() & ~TDrawFlag::ShowRoutes);
    ActiveView = nullptr;
    Window.UpdateEditCommands();
    // The kept picture redraws the pieces whose selection changed by itself.
    if (QWidget *planView = Window.PaintBox())
        planView->update();
}

void TRunController::ApplyFrameSettings()
{
    TF_TrainCtrl *frame = DrivingRef->CurrentFrame();
    if (!frame)
        return;
    frame->UnitFactor = UnitFactor;
    DrivingRef->ApplyControllerDisplay();
    frame->SetTimerCompact(Settings.ShowTimer);
    frame->ShowRunTime(DrivingRef->RunClockBase + (Running.Mode.PowerOn() ? RunClockTenths() : 0));
    frame->ShowSpeed(frame->Speed, frame->MaxSpeed, frame->Scale);
}

void TRunController::ToggleRealScaleSpeed()
{
    Settings.ShowSpeedInRealScale = !Settings.ShowSpeedInRealScale;
    Window.EditorHostRef().SettingsChanged(false);
    if (TF_TrainCtrl *frame = DrivingRef->CurrentFrame())
        frame->ShowSpeed(frame->Speed, frame->MaxSpeed, frame->Scale);
}

// ---- the run's hooks -------------------------------------------------------------------------------------

int32_t TRunController::DrivenLocoIndex() const
{
    const QToolButton *button = DrivingRef->DrivenButton();
    return button ? button->property("Tag").toInt() : -1;
}

void TRunController::ClickStop() { DrivingRef->StopButtonClick(); }

// A train stopped again while it stands crashed keeps its mark: its throttle goes back to 0 in every frame
// it is set towards the crash, and the mark says why.
void TRunController::SetLocoButtonImage(int32_t loco, int32_t image, bool redCaption)
{
    const TTrain *train = loco >= 0 && loco < Running.Stock.LocoCount() ? Running.Stock.GetLoco(loco)->Train : nullptr;
    const bool crashed = redCaption || (image != 0 && train && train->Crashed);
    for (QToolButton *button : DrivingRef->LocoButtons()) {
        if (button->property("Tag").toInt() != loco)
            continue;
        // The glyphs, the crashed one among them, come from the main window's frame.
        const QPixmap glyph = Frame1 ? Frame1->Glyph(image) : QPixmap();
        button->setIcon(QIcon(glyph));
        button->setIconSize(glyph.size());
        button->setProperty("Glyph", image);
        button->setProperty(RunControllerImpl::RunningProperty, image == 2);
        TTrainDriving::MarkCrashed(*button, crashed);
    }
}

// The status text beside the frame rate names the crashed locomotives and says why they stand, in the
// plan view's status bar and in the 3D viewer's alike.
QString TRunController::CrashNote() const
{
    QStringList names;
    for (const QToolButton *button : DrivingRef->LocoButtons())
        if (TTrainDriving::MarkedCrashed(*button))
            names.append(button->text());
    if (names.isEmpty())
        return QString();
    return QStringLiteral("   ") + names.join(QStringLiteral(", ")) + QStringLiteral(": ") + TTrainDriving::CrashedText();
}

void TRunController::ShowSpeed(float speed, float averageMaxSpeed, double scale)
{
    if (TF_TrainCtrl *frame = DrivingRef->CurrentFrame())
        frame->ShowSpeed(speed, averageMaxSpeed, float(scale));
}

void TRunController::SelectCurrentLocoButton() { DrivingRef->SelectCurrentLocoButton(); }

void TRunController::TrainMoved(TTrain &train)
{
    if (View3D && ActiveView == View3D && TrainMoved3D)
        TrainMoved3D(train);
}

void TRunController::RouteChanged(TRail &piece)
{
    if (ArrowRoot)
        TTrainRun::UpdateTurnoutArrows3D(piece, *ArrowRoot);
}

// ---- the driving's views ---------------------------------------------------------------------------------

bool TRunController::FrameIn3D(const TF_TrainCtrl &frame) const { return Frame3D && Frame3D == &frame; }
bool TRunController::SimulationCamera() const { return Views3D && Views3D->SimulationCamera(); }
void TRunController::HighlightLoco3D(int32_t index)
{
    if (Views3D)
        Views3D->HighlightLoco3D(index);
}
void TRunController::PlaceCabCamera(int32_t index)
{
    if (Views3D)
        Views3D->PlaceCabCamera(index);
}
void TRunController::ShowDrivingLights(TTrain &train)
{
    if (Views3D)
        Views3D->ShowDrivingLights(train);
}

void TRunController::PowerClicked(TF_TrainCtrl &frame)
{
    if (&frame == DrivingRef->CurrentFrame())
        RunSimulation();
    else
        frame.SB_PowerClick(); // a frame that does not drive only shows its new state
}

void TRunController::SelectionChanged()
{
    Window.UpdateEditCommands();
    // The kept picture redraws the pieces whose selection changed by itself.
    if (QWidget *planView = Window.PaintBox())
        planView->update();
}
