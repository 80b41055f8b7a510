#pragma once
/** @file run_controller.h The power switch of the train simulation on the main window: the run of the
 *  trains (its frames, sounds and the windows' answers to them), the driving from the train control frame
 *  on the main window's right panel or in the 3D viewer, and the paced frame timer that runs a frame at
 *  each tick while the power is on. The main window owns one for the program's run. */
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/screen_saver.h"
#include "platform/sound.h"
#include "simulation/train_run.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"

class TF_TrainCtrl;
class TForm_Main;
class TSceneObject;
class TSoundManager;
class TTrainRunning;

/** Where a run shows: the plan view (2D) or the 3D viewer. Each frame of the run asks it to draw. */
class TRunView {
public:
    virtual ~TRunView() = default;
    /** Returns whether the run shows in the 3D viewer. */
    virtual bool Is3D() const = 0;
    /** Locks what the view must not do while the power is on (menus, pop-up menu) and shows the run's
     *  marks (3D: route arrows, lamps, couplers and markers in their run look). */
    virtual void PowerOnSetUp() = 0;
    /** Undoes PowerOnSetUp when the power goes off. */
    virtual void PowerOffTakeDown() = 0;
    /** Draws the view once, at once (not queued). */
    virtual void DrawFrame() = 0;
    /** Shows the frame-rate text ("25.0 FPS"; the 3D view adds its renderer's mark). */
    virtual void ShowFrameRate(const QString &text) = 0;
    /** Returns whether the view is closing (the 3D viewer's window): the next tick then powers off. */
    virtual bool Closing() const = 0;
    /** Returns the screen's refresh rate in hertz the pacing never exceeds (0: unknown). */
    virtual double RefreshRate() const = 0;
};

/** The clock the run paces on and its frame timer, whose tick the program's own event loop delivers;
 *  tests give a clock of their own that advances and ticks as they say. */
class TRunClock {
public:
    virtual ~TRunClock() = default;
    /** Returns a steady time in nanoseconds. */
    virtual int64_t Nanoseconds() const = 0;
    /** Returns a steady time in milliseconds (the run clock's ticks). */
    virtual int64_t Milliseconds() const = 0;
    /** Calls `tick` once from the event loop, `nanoseconds` from now (0: as soon as the events waiting
     *  now are handled); replaces a tick asked for before and not yet delivered. */
    virtual void TickAfter(int64_t nanoseconds, std::function<void()> tick) = 0;
    /** Drops the tick asked for and not yet delivered; nothing when there is none. */
    virtual void CancelTick() = 0;
};

/** Returns the program's clock: a steady clock whose ticks come from a precise single-shot timer. */
std::unique_ptr<TRunClock> MakeSteadyRunClock();

/**
 * The run of the trains on the main window. It owns the sound manager, the run and the driving, answers
 * the run's hooks (locomotive buttons, speed display, 3D updates) and the driving's views, makes the main
 * window's train control frame "F_TrainCtrl1" on "Panel_Right", and runs a frame at each tick of its
 * clock's timer while the power is on. The mode object's power is the one truth: the power button asks,
 * RunSimulation changes the mode, and the button shows it.
 */
class TRunController : public QObject, public TRunHooks, public TDrivingViews {
    Q_OBJECT
public:
    /** `window` and `running` outlive the controller. `sound` none: the program's sound manager for the
     *  sound folder; `clock` none: the steady clock. The screen saver is held off while the power is on
     *  (`screenSaver` none: through the desktop session's bus). */
    TRunController(TForm_Main &window, TTrainRunning &running, std::unique_ptr<TSoundManager> sound = nullptr,
                   std::unique_ptr<TRunClock> clock = nullptr,
                   std::unique_ptr<TScreenSaverInhibitor> screenSaver = nullptr);
    /** Lets go of the screen saver when the power is still on. */
    ~TRunController() override;

    /** Returns the run (its BufferStops are filled when the mode checks the tracks). */
    TTrainRun &Run() { return *RunRef; }
    /** Returns the driving from the current train control frame. */
    TTrainDriving &Driving() { return *DrivingRef; }
    /** Returns the sound manager of the run. */
    TSoundManager &Sound() { return *SoundRef; }
    /** Returns the main window's train control frame ("F_TrainCtrl1" on "Panel_Right"). */
    TF_TrainCtrl &MainFrame() { return *Frame1; }

    /** Makes the main window's frame current again (the mode's entering, the 3D viewer closed), with its
     *  locomotive buttons rebuilt and fitted to the panel. */
    void AttachMainFrame();
    /** The 3D viewer opens with its own frame in the mode: that frame becomes current and the run shows
     *  in `view` until DetachView3D (the dial choice is copied between the frames). */
    void AttachView3D(TF_TrainCtrl &frame, TRunView &view);
    /** The 3D viewer closed: the main window's frame and the plan view again. */
    void DetachView3D();

    /** The power button's click (its checked state already toggled): down switches the power on, sets
     *  the run up and asks the clock for the first frame's tick; up switches it off. Either returns at
     *  once; the frames come from the program's event loop. A click while the power-on set-up runs is
     *  undone. The mode's power decides; the button shows it. */
    void RunSimulation();
    /** Switches the power off from elsewhere (Esc, leaving the mode, opening or closing the 3D viewer,
     *  closing the main window): the power-off path runs at once (the run's end stored) and no further
     *  frame comes. Nothing when the power is off. */
    void SwitchPowerOff();
    /** The settings window closed with OK in the mode: the current frame takes the length unit, the dial
     *  or bars, the clock row and the clock as the settings now say, and shows its last speed again. */
    void ApplyFrameSettings();
    /** The speedometer's unit key (V, power on): the real-scale setting toggles, the settings window
     *  follows, and the current frame shows its last speed again in the new unit. */
    void ToggleRealScaleSpeed();
    /** Returns whether frames run (from the end of the power-on set-up until the power goes off). */
    bool LoopRunning() const { return InLoop; }
    /** Returns whether the power-on set-up runs. */
    bool PowerSwitching() const { return Switching; }
    /** Returns the frame rate the run assumes now. */
    float FrameRate() const;

    /** Tests: switch the power off at the tick after this many frames (0: run until the power goes off). */
    int32_t FrameLimit = 0;
    /** Tests: frames run since the last power-on. */
    int32_t FramesRun = 0;
    /** Tests: runs with this sound manager and clock from now on (none: keeps the present one). The run
     *  and the driving are made afresh; the power must be off. */
    void ReplaceSoundAndClock(std::unique_ptr<TSoundManager> sound, std::unique_ptr<TRunClock> clock);
    /** Tests: holds the screen saver off through this inhibitor from now on; the one replaced lets go of a
     *  hold it has, and the new one takes it over. */
    void ReplaceScreenSaver(std::unique_ptr<TScreenSaverInhibitor> screenSaver);
    /** Returns whether the no-sound warning was once closed with its box ticked: the sound is not tried
     *  again, in this run of the program or a later one, until the reminders are restored. */
    bool SoundGivenUp() const;

    // ---- the run's hooks ----
    int32_t DrivenLocoIndex() const override;
    void ClickStop() override;
    void SetLocoButtonImage(int32_t loco, int32_t image, bool redCaption) override;
    void ShowSpeed(float speed, float averageMaxSpeed, double scale) override;
    void SelectCurrentLocoButton() override;
    void TrainMoved(TTrain &train) override;
    void RouteChanged(TRail &piece) override;

    // ---- the driving's views ----
    bool FrameIn3D(const TF_TrainCtrl &frame) const override;
    bool SimulationCamera() const override;
    void HighlightLoco3D(int32_t index) override;
    void PlaceCabCamera(int32_t index) override;
    void ShowDrivingLights(TTrain &train) override;
    void PowerClicked(TF_TrainCtrl &frame) override;
    void SelectionChanged() override;

    /** What the 3D viewer does for driving while it is open (set by the 3D viewer's wiring; none
     *  otherwise): cab camera, markers, lamps. The 3D overrides above forward to it. */
    TDrivingViews *Views3D = nullptr;
    /** The 3D viewer's scene root for the route arrows (none: no 3D viewer open). */
    TSceneObject *ArrowRoot = nullptr;
    /** A train moved while the run shows in the 3D viewer: its objects follow (set by the 3D viewer's
     *  wiring; none: nothing follows). */
    std::function<void(TTrain &)> TrainMoved3D;
    /** The 3D viewer's train control frame ("F_TrainCtrl2"), made on its right panel at the viewer's first
     *  opening in the mode; none before. */
    QPointer<TF_TrainCtrl> ViewerFrame;

private:
    TForm_Main &Window;
    TTrainRunning &Running;
    std::unique_ptr<TSoundManager> SoundRef;
    std::unique_ptr<TRunClock> Clock;
    std::unique_ptr<TScreenSaverInhibitor> ScreenSaver;
    bool ScreenSaverHeld = false; // the inhibitor holds the screen saver off for the power
    int32_t PowerListener = 0;    // the mode's handle of FollowPowerWithScreenSaver
    std::unique_ptr<TTrainRun> RunRef;
    std::unique_ptr<TTrainDriving> DrivingRef;
    QPointer<TF_TrainCtrl> Frame1;
    QPointer<TF_TrainCtrl> Frame3D;
    TRunView *View3D = nullptr;
    std::unique_ptr<TRunView> View2D;  // the plan view
    TRunView *ActiveView = nullptr;     // the view of the run while the power is on
    std::unique_ptr<class TRunLocks> Locks; // what the power-on set-up locked, undone when it goes
    bool InLoop = false;
    bool WindowShownAtStart = false; // the main window was shown when the power went on
    int64_t LastFrameStart = -1;     // the clock's time at the last frame's start (boost measures from it)
    bool Switching = false;
    bool PriorityRaised = false;
    int PreviousNice = 0;

    void MakeRunAndDriving();
    void RunPowerOn(TF_TrainCtrl &frame);
    /** Sets the frame's power button to the mode's power and lets the frame show that state. */
    void ShowPower(TF_TrainCtrl &frame) const;
    void PowerOnSetUp(TRunView &view);
    void Tick();
    void RunOneFrame();
    int64_t Pace(int64_t frameStart, bool in3D, double refreshRate);
    void EndRunAfterFailure();
    void PowerOffPath();
    /** Holds the screen saver off while the mode's power is on and lets go of it when it goes off, however
     *  it goes off (the button, Esc, the mode left, a window closed). */
    void FollowPowerWithScreenSaver();
    void LockWindow2D();
    void WarnNoSound();
    void RaisePriority();
    void NormalPriority();
    int64_t RunClockTenths() const;
    QString CrashNote() const;
};
