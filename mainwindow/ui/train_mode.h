#pragma once
/** @file train_mode.h The train-running mode on the main window: entering it when a train-running module
 *  is opened (rolling-stock libraries, the mode's menu items and tool bar, the train control frame, the
 *  layout kept) and leaving it (everything the mode added removed, the track libraries, the window and
 *  the layout put back), with the mode's close button, change-direction item and arrow keys. The mode and
 *  its power themselves are the program's TRunMode; this keeps what the open module brought. */
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QToolButton;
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
    /** A new or opened plan replaced the plan while the mode is on: the trains go; an opened plan's tracks
     *  are checked and kept as the layout leaving puts back, and its trains loaded; a new plan keeps no
     *  layout. Nothing outside the mode. */
    void PlanReplaced(bool opened);
    /** The mode's close button and the File menu's close item: leaves the mode while it is on. */
    void SB_CloseExtensionClick();
    /** The Edit menu's change-direction item: the key D of the plan view. */
    void ChangeDirectionClick();
    /** Returns the window caption's mode part (the module's name and caption), empty outside the mode. */
    QString CaptionPart() const;
    /** The open module's item is captioned anew (a language switch): the caption without its "&" becomes
     *  the open module's caption, which the settings' simulation section and the window caption show. */
    void ShowModuleCaption(const QString &caption);
    /** Makes the mode's own items and close button once (entering does it first). */
    void MakeModeControls();
    /** Returns the Edit menu's change-direction item, none before the mode was first entered. */
    QAction *ChangeDirectionAction() const { return ChangeDirectionItem; }
    /** Returns the Edit menu's turn item, none before the mode was first entered. */
    QAction *TurnAction() const { return TurnItem; }

protected:
    /** While the mode is on, the arrow keys of the main window's or the 3D viewer's controls go to that
     *  window's own key handling instead of moving the focus between controls. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_Main &Window;
    // The mode's own controls, made when the mode is first entered and kept for the program's run:
    // entering puts them into the menus and the tool bar, leaving takes them out again.
    QPointer<QAction> ChangeDirectionItem, TurnItem, CloseItem, EditSeparator;
    QPointer<QToolButton> CloseButton;
    QPointer<QAction> CloseButtonSlot; ///< the tool bar's place of the close button
    int SettingsHeight = 0;            ///< the settings window's height before the mode, 0 none kept
    QStringList LinesAtEntry;          ///< the plan's kept train lines the mode took its trains from

    void AddModeItems();
    void RemoveModeItems();
    void SetToolbarForMode(bool on);
    void SetStartPointButton(bool inversePlacement);
    void SetSettingsWindow(bool on);
    void LoadTrainsOfPlan();
    void RestoreTrackLibraries();
    void ShowPanelRight(bool shown);
};

/** Reads the track libraries of the program folder's "Lib/" (and the user's beside them) and chooses the
 *  start library, as start-up does; without any library the figures are shown and the library chooser is
 *  disabled with its reason. @return whether a library is current */
bool DiscoverTrackLibraries(TForm_Main &window);
