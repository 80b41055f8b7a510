#pragma once
/** @file command_wiring.h The main window's side of the plan and edit commands: its recent-file items, the
 *  move-to-layer submenu, the layers window, the clipboard and the close query. The File and Edit items run
 *  the commands through their command table entries, which reach them through the window's wiring. */
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "editing/shortcut_suspension.h"
#include "mainwindow/edit_commands.h"
#include "mainwindow/plan_commands.h"
#include "mainwindow/ui/shortcut_wiring.h"

class QAction;
class QMenu;
class QTimer;
#include "mainwindow/ui/layers_window.h"
class TForm_Main;
class TLayersWindowListener;
class TForm_Roof;
class TQtPlanClipboard;
class TRailway;

/** The commands of one main window and what they need of it. Owned by the window (its Qt child). */
class TCommandWiring : public QObject, public TPlanCommandHost, public TEditCommandHost {
    Q_OBJECT
public:
    /** Makes the commands the plan's first listener, passing every notice on to the layers window and
     *  then to the listener the plan had. The plan's owner sets the plan's listener to none before the
     *  window (and with it the wiring) goes. */
    TCommandWiring(TForm_Main &window, TRailway &plan, const TRunMode &mode = ProgramRunMode());
    ~TCommandWiring() override;

    TPlanCommands &PlanCommands() { return *Files; }
    TEditCommands &EditCommands() { return *Edits; }
    TForm_Layers &LayersWindow();
    /** Returns the roof chooser, which the figure tool bar shows under its roof button. */
    TForm_Roof &RoofChooser();

    /** Carries out the vehicle commands of the train-running mode (the main window hands them to its
     *  editor); none: they do nothing. */
    std::function<void(TTrainEdit)> TrainEdits;

    /** Replace the file dialogs (tests script the names; empty: cancelled). */
    std::function<QString()> OpenFileNameProvider;
    std::function<QString(const QString &initial)> SaveFileNameProvider;

    /** Enables Paste as the clipboard holds plan text (also when the main window is activated). */
    void UpdatePasteCommand();
    /** Takes the keys of the edit commands away while a layer caption is typed, and gives them back. */
    void SuspendShortcuts(bool suspend);
    /** Rebuilds the items of the recent-files submenu "Recent". */
    void BuildRecentMenu();
    /** Rebuilds the move-to-layer submenu "MoveToLayer1" from the plan's layers. */
    void FillMoveToLayerMenu();
    /** Checks the bridge and tunnel order items as the plan's preferences say. */
    void ShowBridgeTunnelOrder();

    // ---- the main window's side of the plan commands ----
    bool IsBusy() const override;
    bool TrainMode() const override { return Mode.On(); }
    void RunTrainEdit(TTrainEdit command) override
    {
        if (TrainEdits)
            TrainEdits(command);
    }
    QString AskOpenFileName() override;
    void InstallExtensionPackage(const QString &fileName) override;
    QString AskSaveFileName(const QString &initial) override;
    void RecentFilesChanged(const QStringList &files) override;
    void SetCaption(const QString &caption, const QString &applicationTitle) override;
    void PlanReplaced(TPlanReplacement replacement) override;
    void ShowLayersWindow(bool show) override;
    void StartPostOpenNotices() override;
    void ShowTrackHeights() override;
    void UpdateEditCommands() override;
    void ActivateMainWindow() override;
    void SetStatusText(const QString &text) override;
    QString StatusText() const override;
    void ShowWaitCursor(bool waiting) override;
    void ShowWheelsetInfo() override;
    void SetAutoSaveTimer(bool running) override;
    void ProcessEvents() override;
    void SetOpenMark(bool opening) override;
    bool OpenInProgress() const override;
    // ---- the editor's side of the edit commands ----
    bool IsAltDown() const override;
    void Repaint() override;
    /** Returns whether the editor has a joint picked for height editing. */
    bool HasHeightTarget() const override;
    /** With the numeric-heights button down and the picked joint above 0, sets that joint to 0 as the
     *  editor's typed heights do. @return whether a height was deleted */
    bool DeleteHeightAtTarget() override;
    /** Lets the editor's picked joint go. */
    void ClearHeightTarget() override;
    /** Shows the figure's information in the status bar as a click on it does. */
    void ShowFigureInfo(int32_t figure) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_Main &Window;
    TRailway &Plan;
    const TRunMode &Mode;
    int32_t ModeListener = 0;
    std::unique_ptr<TPlanCommands> Files;
    std::unique_ptr<TEditCommands> Edits;
    std::unique_ptr<TLayersWindowListener> LayersListener;
    QPointer<TForm_Layers> Layers;
    std::unique_ptr<TForm_Roof> Roof; ///< a window of its own: its control names repeat the main window's
    TQtPlanClipboard *Clipboard = nullptr;
    QTimer *AutoSaveTimer = nullptr;
    QList<TEditButton> EditButtons; ///< let go of their actions while shortcuts are suspended
    TShortcutSuspension Suspension; ///< the edit commands' keys while a layer caption or a label is typed
};

/**
 * Makes the window's plan and edit commands, which its File and Edit items run, and fills the submenu
 * MoveToLayer1; installs the Qt clipboard, the layers window and the close query, and reads the recent
 * files. Closing the window (Exit1 closes it) runs the save prompt first.
 * @return the wiring, owned by the window
 */
TCommandWiring *WireCommands(TForm_Main &window, TRailway &plan, const TRunMode &mode = ProgramRunMode());

/** Wires the program's main window: WireCommands on its plan, and its plan-file opener (a plan named on
 *  the command line) through the open command's reading. @return the wiring, owned by the window */
TCommandWiring *WireMainWindow(TForm_Main &window);
