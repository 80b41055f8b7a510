#pragma once
/** @file train_mode.h The train-running mode on the main window: entering it when a train-running module
 *  is opened (rolling-stock libraries, the mode's menu items and tool bar, the train control frame, the
 *  layout kept) and leaving it (everything the mode added removed, the track libraries, the window and
 *  the layout put back), with the mode's close button, change-direction item and arrow keys. The mode and
 *  its power themselves are the program's TRunMode; this keeps what the open module brought. */
#include <QObject>
#include <QString>
#include <QStringList>

class TForm_Main;

/** The view as it was when the module was opened (put back on leaving when the settings ask). */
struct TModeStartView {
    double OffsetX = 0;
    double OffsetY = 0;
    double Zoom = 1;
};

class TTrainMode : public QObject {
    Q_OBJECT
public:
    /** `window` outlives the object. */
    explicit TTrainMode(TForm_Main &window);
    ~TTrainMode() override;

    QString OpenModuleName;          ///< the open module's "ModName"; empty without one
    QString OpenModuleCaption;       ///< its item caption without the first "&"
    QStringList ModuleSettingsList;  ///< the open module's settings lines ("key=value")
    TModeStartView ModeStartView;    ///< the view when the module was opened
    bool ModeEntered = false;        ///< the set-up completed and no plan was loaded since

    /** Sets the mode up (a train-running module was opened). */
    void EnterTrainRunningMode();
    /** Takes the mode down: the power off first, then everything the mode added removed and the layout,
     *  libraries and window put back. */
    void LeaveTrainRunningMode();
    /** Checks the plan's tracks for the simulation: pieces trains cannot run on are selected and reported
     *  once per entering; the run's buffer stops are collected. */
    void CheckSimulationTracks();
    /** The mode's close button and the File menu's close item: leaves the mode while it is on. */
    void SB_CloseExtensionClick();
    /** The Edit menu's change-direction item: the key D of the plan view. */
    void ChangeDirectionClick();
    /** Returns the window caption's mode part (the module's name and caption), empty outside the mode. */
    QString CaptionPart() const;

private:
    TForm_Main &Window;
};
