#pragma once
/** @file train_driving.h Driving the trains from the train control frame: one button per locomotive,
 *  the pressed button choosing the driven train, the throttle turned into its target speed and engine
 *  sound, the driving direction, the stop button, the run clock and the marker of the driven locomotive. */
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QString>

class QToolButton;
class QWidget;
class TF_TrainCtrl;
class TRailcar;
class TSoundManager;
class TTrain;
class TTrainRunning;

/** What driving asks of the windows around the frame: the 3D viewer's markers, lights and cab camera, the
 *  plan view's repaint and the run started by the power button. */
class TDrivingViews {
public:
    virtual ~TDrivingViews() = default;
    /** Returns whether the frame is the 3D viewer's (else it is the main window's). */
    virtual bool FrameIn3D(const TF_TrainCtrl &frame) const = 0;
    /** Returns whether the 3D viewer shows through its simulation camera. */
    virtual bool SimulationCamera() const = 0;
    /** Hides the 3D marker of every locomotive, then shows the one of locomotive index (−1 none). */
    virtual void HighlightLoco3D(int32_t index) = 0;
    /** Puts the 3D viewer's simulation camera into the cab of locomotive index. */
    virtual void PlaceCabCamera(int32_t index) = 0;
    /** Lights the front or rear lamps of every locomotive of the train in 3D. */
    virtual void ShowDrivingLights(TTrain &train) = 0;
    /** Refreshes the main window's edit commands and repaints the plan view. */
    virtual void SelectionChanged() = 0;
    /** The power button of the frame was clicked: the run starts or ends. */
    virtual void PowerClicked(TF_TrainCtrl &frame) = 0;
};

/**
 * The controller between the current train control frame and the program's rolling stock. The driven
 * train is the train of the locomotive whose button is down; no button down drives nothing. The power
 * is the mode's: while it is on the locomotive buttons form a group with at most one down, while it is
 * off they stay up and a click selects the locomotive on the plan.
 */
class TTrainDriving {
public:
    /** `running` (the rolling stock and the mode), `sound` (the 3D viewer's, one engine source per
     *  locomotive in locomotive order; none: no sound) and `views` are not owned and outlive the
     *  controller. */
    TTrainDriving(TTrainRunning &running, TSoundManager *sound, TDrivingViews &views);
    ~TTrainDriving();
    TTrainDriving(const TTrainDriving &) = delete;
    TTrainDriving &operator=(const TTrainDriving &) = delete;

    /** Makes frame the current frame: power-off look, its buttons, clock and throttle wired to this
     *  controller (once per frame), the unit factor, display mode, clock row, clock and fonts. */
    void AttachTrainControl(TF_TrainCtrl &frame);
    /** Returns the current frame, none before the first attach or after it was freed. */
    TF_TrainCtrl *CurrentFrame() const { return Current; }
    /** Makes one button per locomotive in the current frame, in locomotive order: captioned with the
     *  display name (a repeated name gets " (n)", n its count so far), Tag the locomotive index, idle
     *  glyph. */
    void RebuildLocoButtons();
    /** The click of a locomotive button (other controls are ignored): deselects the vehicles; with the
     *  power on makes it the driven locomotive and shows its train's state on the frame, with the power
     *  off selects the locomotive on the plan. */
    void SelectTrainForControl(QWidget *control);
    /** Selects the first locomotive button that is down again, if any. */
    void SelectCurrentLocoButton();
    /** Applies a moved throttle to the driven train: target speed, glyphs, engine sound. A change with no
     *  button down is kept for the next call. */
    void ChangeTrainSpeed();
    /** The click of a direction button: its Tag (+1 forward, −1 back) becomes the driven locomotive's
     *  direction and its train's. */
    void SetDrivingDirection(QWidget *button);
    /** The stop button: throttle 0, then applied. */
    void StopButtonClick();
    /** The clock's double click: the clock restarts from 0. */
    void ResetRunClock();
    /** Sets the plan marker of every locomotive to value, then shows the one of locomotive index. */
    void HighlightLoco2D(int32_t index, bool value);
    /** Shows the dial or the bars on the current frame as the settings say. */
    void ApplyControllerDisplay();
    /** Returns the locomotive buttons of the current frame in locomotive order. */
    std::vector<QToolButton *> LocoButtons() const;
    /** Returns the first locomotive button that is down, none when no button is down. */
    QToolButton *DrivenButton() const;
    /** Returns the locomotive named on the button and its index in the locomotive list: the button carries
     *  the locomotive's identity besides its index, so it drives the locomotive whose name it shows even
     *  when the list changed under it; none (index −1) when that locomotive is gone. */
    TRailcar *ButtonLoco(const QWidget &button, int32_t &index) const;
    /** Shows on a locomotive button whether its train stands crashed: a red caption, and in its tooltip,
     *  under the locomotive's name, why the throttle does not take it on. Without the mark the tooltip is
     *  the name alone, which the button may have to cut. @return whether the mark is new */
    static bool MarkCrashed(QToolButton &button, bool crashed);
    /** The text that says why a crashed locomotive does not go on. */
    static QString CrashedText();
    /** Returns whether the button shows its train crashed (MarkCrashed). */
    static bool MarkedCrashed(const QToolButton &button);
    /** Returns whether the buttons name the locomotives of the list, one each, in list order. */
    bool LocoButtonsMatch() const;
    /** After a change of the rolling stock with the power off: the buttons are built again when they no
     *  longer name the locomotives of the list (a locomotive placed, deleted, undone or redone). */
    void FollowLocoList();

    // ---- the plan view's and the keyboard's driving with the power on ----
    /** A click on a locomotive in a view: its button is pressed and the locomotive becomes the driven one
     *  (as SelectTrainForControl). Nothing for an index without a button or with the power off. */
    void TakeLocoForControl(int32_t loco);
    /** The direction key: the driven locomotive takes the direction opposite to the one the frame shows
     *  (as a click on that direction button). Nothing with the power off or no button down. */
    void ReverseDrivingDirection();

    QString FontName;         ///< the main window's font name, given to every attached frame (empty: the frame keeps its fonts)
    int64_t RunClockBase = 0; ///< tenths of a second of earlier power-on periods
    int64_t RunStartTick = 0; ///< milliseconds tick at the last power-on (or clock reset while on)
    std::function<int64_t()> TickCount; ///< milliseconds of a steady clock

private:
    void PowerChanged();
    void SetButtonGlyph(QToolButton &button, int32_t image);

    TTrainRunning &Running;
    TSoundManager *Sound;
    TDrivingViews &Views;
    QPointer<TF_TrainCtrl> Current;
    std::map<TF_TrainCtrl *, std::vector<QMetaObject::Connection>> Wired;
    int32_t ModeHandle = 0;
    bool PowerWasOn = false;
};
