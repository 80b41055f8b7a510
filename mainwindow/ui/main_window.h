#pragma once
/** @file main_window.h The main window "Form_Main": menus, tool-bar panels, the library panel, the status
 *  bar and the plan view; it owns the plan document and the screen's view value, listens to the plan, runs
 *  the window's part of start-up (creation, first showing, the start-up timers) and of shutdown, and keeps
 *  its placement ("ws20.dat") and the colour dialogs' custom colours ("custcols.dat"). */
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QPixmap>
#include <QStringList>

#include "figures/baseboard.h"
#include "foundation/plan_view.h"
#include "layout/library_notices.h"
#include "layout/railway_observer.h"
#include "mainwindow/command_line.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/print_preview.h"
#include "mainwindow/view_zoom.h"
#include "mainwindow/ui/print_preview_controller.h"
#include "mainwindow/window_placement_rec.h"

class QAction;
class QColorDialog;
class QMenu;
class QTimer;
class QToolButton;
class TLibraryPanel;
class TEditor;
struct TEditorResult;
class TTrainRunning;
class TRunController;
class TTrainMode;
class QKeyEvent;
class TInsertWiring;
class TCommandWiring;
struct TCommand;
class TForm_Toolbox;
class TOutputCommands;
class TPlanEditorHost;
class TScrollButtons;
class TShellWiring;
class TPlanViewWidget;
class TRailway;

/** The file-dialog filter of plan files: "|"-separated pairs of a caption and its patterns. */
extern const QString PlanFileDialogFilter;
/** Returns the plan file dialogs' filters as the toolkit's dialog takes them, one per caption of
 *  PlanFileDialogFilter; the pattern "*.*" becomes "*", so that files without a dot show too. */
QStringList PlanFileDialogNameFilters();

class TForm_Main : public QMainWindow, public TRailwayObserver, public TLibraryNoticeHost {
    Q_OBJECT
public:
    /** Creates the window and runs its creation steps (FormCreate); nothing is shown yet.
     *  @param commandLine the program's arguments
     *  @param shiftHeld the Shift key was held at start (the reset question) */
    TForm_Main(const TCommandLine &commandLine, bool shiftHeld, QWidget *parent = nullptr);
    ~TForm_Main() override;

    /** Returns the plan document the window shows. */
    TRailway &Railway() { return *Plan; }
    /** Returns the screen's view value. */
    const TPlanView &View() const { return ScreenView; }
    /** Returns the screen's view value to scroll it; call ViewChanged after changing it. */
    TPlanView &ScrollableView() { return ScreenView; }
    /** Returns the action or menu item of a component name, or none: for tests and for what addresses a
     *  component by its name (modules, language files); the window's code reaches its commands through
     *  CommandAction. */
    QAction *Action(const QString &name) const { return Actions.value(name); }
    /** Returns the action made for an entry of the command table (a menu's own item for a menu), or none. */
    QAction *CommandAction(const TCommand &command) const;
    /** Returns the tool-bar button made for an entry of the command table, or none. */
    QToolButton *CommandButton(const TCommand &command) const;
    /** Runs an editor command of a menu item, shows what it did and repaints the plan. */
    void RunEditorCommand(const std::function<TEditorResult()> &command);
    /** Starts a new text label (the measuring tape goes off first). */
    void AddText1Click();
    /** Returns the plan editor the plan view's events go to. */
    TEditor &PlanEditor() { return *Editor; }
    /** Returns the editor's host on this window. */
    TPlanEditorHost &EditorHostRef() { return *EditorHost; }
    /** Returns the rolling stock of the train-running mode. */
    TTrainRunning &TrainRunning() { return *Trains; }
    /** Returns the power switch and driving of the trains. */
    TRunController &RunControl() { return *RunControllerRef; }
    /** Returns what the open train-running module brought (mode entering and leaving). */
    TTrainMode &TrainMode() { return *TrainModeRef; }
    /** Returns the part insertion's controls (part buttons, chooser, repeat, start points). */
    TInsertWiring *InsertWiring() const { return InsertWiringRef.get(); }
    /** Returns whether an editing gesture or a modal edit mode runs (the commands ask it first). */
    Q_INVOKABLE bool IsBusy() const;
    /** Returns the plan view widget ("PaintBox"). */
    TPlanViewWidget *PaintBox() const { return PaintBoxRef; }
    /** Returns the library panel ("Panel_Left"). */
    TLibraryPanel *LibraryPanel() const { return LibraryPanelRef; }
    /** Gives the library panel the screen facts its pictures follow: the screen's density, the lettering of
     *  the interface language and the layers icon (the palette is built again when they changed). */
    void ApplyPaletteStyle();
    /** The control-point panel ("P_CtrlPoints") the height tools make into their tool-bar row. */
    QPointer<QWidget> CtrlPointsPanel;
    /** Adds an action made outside the window's own menus to the component names. */
    void RegisterAction(QAction *action);
    /** Fetches the message shown at close into the exit dialog it is given; true when the dialog is to be
     *  shown (the shell commands install it; none: no exit dialog). */
    std::function<bool(QWidget *exitDialog)> ExitMessageStep;
    /** Returns the rulers and the panels they lie on, and the ruler corner when asked; none before they are made. */
    QList<QWidget *> RulerWidgets(bool withCorner) const;
    /** Returns the panel the top ruler lies on, or none. */
    QWidget *TopRulerPanel() const { return ViewBars.RulerTopPanel; }
    /** Returns the panel the left ruler lies on, or none. */
    QWidget *LeftRulerPanel() const { return ViewBars.RulerLeftPanel; }
    /** Returns the ruler corner, or none. */
    QWidget *RulerCorner() const;
    /** The tool-bar row and the window's own controls, set where they are made. */
    struct TControls {
        QPointer<class QToolBar> TopRow;
        QPointer<class QSplitter> Splitter;
        QPointer<QWidget> FilePanel, TracksPanel;
        QPointer<QWidget> PrintPanel, StartPointPanel, EditPanel, LayersPanel; ///< the panels a run locks
        QPointer<QWidget> RightPanel; ///< "Panel_Right", the train control frame's side of the splitter
        QPointer<QToolButton> NewStartPoint, Roulette;
        QPointer<QWidget> ScrollBox; ///< the plan view's cell, with its scroll bars
        QPointer<QToolButton> NewButton, TrackColor, TrackColorDrop, Background;
        QPointer<QToolButton> HeightUp, HeightDown, Bridge, Tunnel, NumericHeights;
        QPointer<QToolButton> Print, PrintPreview, ZoomIn, ZoomOut, ZoomToFit, PrintoutZoom, View3D, Toolbox;
        QPointer<QMenu> FileMenu, ToolsMenu, HelpMenu;
        QPointer<QMenu> RecentMenu, MoveToLayerMenu; ///< File's recent files, Edit's move-to-layer submenu
        QPointer<QMenu> EditMenu; ///< where the train mode puts its own items
        QPointer<QMenu> ContextMenu; ///< the plan view's right-click menu, filled as it opens
        QPointer<class TTextToolbar> TextBar;
    };
    /** Returns the window's own controls; each is none before it is made. */
    const TControls &OwnControls() const { return Controls; }
    /** The menu items the window's own code and its wiring work on, set where each is made. */
    struct TItems {
        QPointer<QAction> New, Print, ShowPrintPreview, EditPaste, EditAccessories, Baseboard;
        QPointer<QAction> ZoomToFit, ZoomLock, ShowArea, ShowProperties, ShowTrackHeights;
        QPointer<QAction> BridgesOnTop, TunnelsAtBottom, Layers, Toolbox, Background, Roulette, ViewIn3D;
        QPointer<QAction> OpenSettings, Language, CheckForUpdates;
        QPointer<QAction> PartsList, ConvertToFlex, ShowAccessories, Properties, Preferences;
        QPointer<QAction> RepeatLastRail, NewStartPoint, ParallelStartPoint, ParallelRoute;
        // Reached by the train mode, print preview, the plan's context menu and the output commands.
        QPointer<QAction> Delete, FlipHorizontal, FlipVertical, ZoomIn, ZoomOut, PrintoutZoom;
        QPointer<QAction> SelectTrackSection, NextFreeEnd, PrevFreeEnd, Export;
        QPointer<QAction> Undo, Redo, Cut, Copy, SelectAll, InvertSelection;
    };
    /** Returns the window's menu items its code works on; each is none before the menus are made. */
    const TItems &OwnItems() const { return ItemRefs; }
    /** The commands and tool windows wired onto the window after it is made, set where each is made. */
    struct TWiredParts {
        QPointer<TCommandWiring> Commands;
        QPointer<TOutputCommands> Output;
        QPointer<TForm_Toolbox> Toolbox;
        QPointer<TScrollButtons> ScrollButtons;
        QPointer<class TShellWiring> Shell;
        QPointer<class TExtensionModules> Modules;
        QPointer<QObject> StockMenus; ///< the rolling stock menus' state in the train-running mode
        QPointer<class TForm_3DViewer> Viewer; ///< the 3D viewer once it is made (it may wait for its first use)
    };
    /** Returns the wired commands and tool windows; each is none before it is wired. */
    TWiredParts &Wired() { return WiredParts; }
    const TWiredParts &Wired() const { return WiredParts; }
    /** The window's timers, made with its panels. */
    struct TTimers {
        QTimer *Open = nullptr;       ///< "OpenTimer": opens the plan named on the command line
        QTimer *HideSplash = nullptr; ///< "HideSplashTimer"
        QTimer *LibMsg = nullptr;     ///< "LibMsgTimer": the deferred library notices
        QTimer *Move = nullptr;       ///< "MoveTimer": the scroll buttons' repeat
        QTimer *AutoSave = nullptr;   ///< "AutoSaveTimer"
        QTimer *ShowHiddenLibItems = nullptr; ///< "ShowHiddenLibItemsTimer"
    };
    /** Returns the window's timers; each is none before the panels are made. */
    const TTimers &OwnTimers() const { return TimerRefs; }
    /** Returns the timer of a name ("OpenTimer", "LibMsgTimer", ...), or none. */
    QTimer *Timer(const QString &name) const;

    /** The user cancelled the reset question: nothing is shown and the event loop ends at once. */
    bool Terminated() const { return TerminatedFlag; }

    /** The folder of the shipped track libraries, read when the window is first shown (the program
     *  folder's "Lib/"). */
    QString LibraryFolder;

    /** Opens a plan file (the plan commands install it); false when it did not open (the loader has said
     *  why); throws the plan loader's error. */
    std::function<bool(const QString &fileName)> LoadProject;
    /** Opens the figure properties dialog in its new-figure state for a figure the figure tools have just
     *  made; true when it closed with OK. The tools call it only while "ShowProperties1" is checked; none:
     *  no dialog. */
    std::function<bool(int32_t figure)> FigurePropertiesDialog;

    // ---- frame ----
    TWindowPlacementRec Placement; ///< the placement record ("ws20.dat")
    bool PlacementReady = false;   ///< the plan view has been painted: moves and resizes store the placement
    /** Copies the window's state into the placement record; normal-state bounds only when forced or normal. */
    void StoreWindowPlacement(bool force);
    /** Applies the placement record. @return true when the stored placement was used */
    bool RestoreWindowPlacement();
    /** Writes the custom colours of the colour dialog to "custcols.dat" in the data folder (errors ignored). */
    void SaveCustomColors();
    /** Reads "custcols.dat" into the colour dialog's custom colours. @return false on any error */
    bool LoadCustomColors();
    /** Enables or disables all tool-bar panels. */
    void EnableToolPanels(bool enabled);
    /** Check marks of the bridges-on-top and tunnels-at-bottom items from the plan preferences, with the
     *  given availability. */
    void UpdateBridgeTunnelMenu(bool enabled);
    /** Recomputes which commands are available and the captions that follow the plan, and describes the
     *  selection in the status bar; called after every change of plan, selection, layers or undo history
     *  by a command; invokable, since the command wiring calls it by name. */
    Q_INVOKABLE void UpdateEditCommands();
    /** Recomputes which commands are available and the captions that follow the plan, leaving the status
     *  bar as it is: the plan editor's gestures write their own messages there. */
    void RefreshEditCommands();
    /** Rebuilds a move-to-layer menu: one item per layer of the plan, captioned as the layer shows, moving
     *  the selected pieces and figures onto it. */
    void FillMoveToLayerMenu(QMenu &menu);
    /** Enables Paste exactly when the clipboard holds plan text of this program. */
    void ClipboardChanged();
    /** Draws the vector icons on the tool buttons at their real size. */
    void ApplyVectorIcons();

    /** Opens the plan named on the command line once the event loop runs, then zooms to fit and starts the
     *  library notices; a plan that fails to open is reported (the notices then do not run). */
    void OpenTimerTimer();
    /** Takes the splash away and marks it gone, once; also runs before the first message box while the
     *  splash shows, so that no box of the start lies under it. */
    void HideSplashTimerTimer();

    // ---- what the plan tells ----
    /** An edit of the plan ended or an undo or redo step replaced the plan: what names the plan's pieces
     *  follows it (FollowPlan), the plan view is repainted and the edit commands refreshed, once per edit. */
    void PlanEdited(uint32_t parts) override;
    /** Lets the window name only what the plan holds after a change: the editor and the part insertion let
     *  go of or re-aim their names, the request for a height goes with the picked joint, the position panel
     *  shows the active free end as it is now or goes, and the part buttons keep their used mark only for
     *  parts the plan holds. */
    void FollowPlan();
    void PlanChanged() override;
    void LayersChanged() override;
    void MarkUsedLayers() override;
    void HideCtrlPointsPanel() override;
    /** The plan let go of the picked height joint (pieces removed or deselected, an undo step): the
     *  editor forgets it, so that nothing reads a piece that is gone. */
    void ClearHeightTarget() override;
    /** The plan was emptied: the rotated label fonts are made again when next drawn. */
    void ClearAngleFontCache() override;
    /** An undo or redo step replaced the plan: the editor forgets its snap pairs, the joint of its last
     *  height edit (the next edit is a step of its own) and the gradients shown at the picked joint. */
    void UndoStepRestored() override;
    /** Lets go of the picked height joint, forgets the joint of the last height edit (the next edit is a
     *  step of its own) and the gradients shown at the picked joint. */
    void ForgetHeightEditing();

    void BackgroundChanged(bool searchPlanFolder) override;

    /** Clicks (triggers) the window's menu item of this component name; false when there is none. */
    bool ClickMenuItem(const QString &name);

    // ---- what the library notices need ----
    /** Checks "Bridges always on top" when it is not (as its click does) and repaints the plan. */
    void EnsureBridgesOnTop() override;
    /** Marks the plan as having unsaved changes. */
    void MarkPlanUnsaved() override;
    void StartUpdateCheck() override;

    // ---- keys ----
    /** Lets the plan editor see the keys that reach this window before its controls do (key preview). */
    void ConnectKeyPreview();
    /** Runs the plan editor's key commands on a key of this window. @return true when a command used it */
    bool PlanKeyPress(QKeyEvent *event);
    /** Loads the settings changed by a key into the settings window; with drawFlags the plan's drawing
     *  flags follow them. Repaints. */
    void KeySettingsChanged(bool drawFlags);
    /** Follows a length unit switched by a key: unit factor, ruler corner, library texts, status bar. */
    void KeyUnitsToggled();
    /** Shows or hides the background picture, or fills or empties the free-end markers (keys I, C). */
    void KeyTogglePaintState(bool backgroundPicture);

    // ---- zoom and scrolling ----
    /** Puts the view back to zoom 1 at the plan's origin (a new or opened plan). */
    Q_INVOKABLE void ResetView();
    /** Returns the smallest zoom for the current library's scale. */
    double MinZoom() const;
    /** Zooms in one step about the plan view's centre. */
    void ZoomIn1Click();
    /** Zooms out one step about the plan view's centre. */
    void ZoomOut1Click();
    /** Sets zoom 1 (one pixel per millimetre) and keeps the offsets. */
    void ZoomDefault1Click();
    /** Fits the plan and its baseboard into the plan view. */
    void ZoomToFit1_dntr_Click();
    /** Moves the view so that the active free end lies inside it again, centred, when it has left the
     *  view or come closer to an edge than a tenth of the view; the zoom stays. */
    void KeepFreeEndInView();
    /** Locks or unlocks the zoom: the zoom buttons, the zoom keys and the wheel follow. */
    void ZoomLock1Click(bool locked);
    /** The wheel turned over the plan view at a pixel of it: zooms about that pixel unless locked.
     *  @param delta the wheel's angle, above 0 away from the user (zooms in) */
    void PlanViewWheel(const QPoint &pixel, int delta, Qt::KeyboardModifiers modifiers);
    /** The view's zoom or offsets changed: rulers, scroll bars, status and the plan view follow. */
    void ViewChanged();
    /** Sets the scroll bars' ranges from the plan's extent and the part shown. */
    void UpdateScrollBars();
    /** Fits the plan and keeps it fitted to the plan view's size until the user touches the view. */
    void ZoomToFitWhileSettling();
    /** The plan view got another size: fits the plan again, once the sizes have settled, while the fit
     *  of ZoomToFitWhileSettling still stands. */
    void PlanViewResized();

    // ---- rulers ----
    /** The last mouse position over the plan view, its pixels (the rulers' markers, the status bar). */
    QPoint PlanMouse;
    /** Opens the settings on their units page (the corner between the rulers was clicked). */
    void P_Ruler_CornerClick();
    /** Shows or hides the rulers as the settings say and shows the unit in their corner. */
    void ApplyRulerSettings();

    // ---- status bar ----
    /** Writes a status panel: index < 0 the message panel, else that panel; an index past the panels
     *  writes an error text into the message panel. Nothing while a plan is being opened. */
    void SetStatusText(const QString &text, int index);
    /** Sets or clears the mark that a plan is being opened (the tag of "OpenTimer"): while it is set the
     *  plan view paints nothing and the status bar takes no text. Clearing it repaints the plan view. */
    void SetOpenMark(bool opening);
    /** Returns whether a plan is being opened, or one named on the command line waits to be. */
    bool OpenInProgress() const;
    /** Returns a status panel's text (index < 0: the message panel). */
    QString StatusText(int index) const;
    /** Returns 4 when the position panel is needed (a current free end, an edited joint, a selected
     *  baseboard corner, a point of the one selected figure being edited), else 3. */
    int StatusPanelCount();
    /** Recreates the panels; the position panel keeps its text. */
    void RebuildStatusPanels();
    /** Writes the mouse's plan position into the first panel. */
    void ShowCursorPosition();
    void ShowFreePointInStatus() override;
    /** Writes the zoom into the status bar's zoom panel; with update the bar repaints at once. */
    void ShowZoomInStatus(bool update);
    /** Makes the status bar wait for the window's next paint instead of painting at once (and the plan
     *  view with it) while `hold` holds; returns the previous hold. */
    bool HoldStatusRepaint(bool hold);
    /** Shows the selection: the edited joint, baseboard corner or figure point in the position panel and
     *  the selected piece or figure in the information panel. */
    void ShowSelectionInStatus();
    /** Writes the single selected piece's description into the message panel; without one, the lone
     *  selected accessory figure's and, in the train-running mode, the single selected vehicle's. */
    void UpdateInfoPanel();
    /** Writes the selection into the message panel: in the train-running mode the selected vehicles'
     *  read-out when there are any; else one piece's description, the track length of several, or
     *  nothing when no piece is selected. */
    void ShowWheelsetInfo();

    // ---- background picture and overlays ----
    /** Replaces the picture file dialog (tests script the name; empty: cancelled). */
    std::function<QString()> BackgroundFileNameProvider;
    /** Loads a background picture when the button goes down, removes it when it comes up. */
    void SB_BackgndImage_dntr_Click(bool down);
    /** Switches the track-heights display; switching it off clears the edited joint and the message. */
    void SB_ShowTrackHeightsClick(bool down);
    /** Shows or hides the plan's dimensions (the extents frame or the baseboard's labels). */
    void ShowArea1Click(bool shown);
    /** Places the plan view's hint: shown only while the measuring tape is on, moved off the mouse.
     *  @return false when no hint is to be shown */
    bool PlacePaintBoxHint(const QPoint &mouse, QPoint &hintPos) const;
    /** Shows the plan view's hint where `PlacePaintBoxHint` puts it, or hides and empties it. */
    void ShowPaintBoxHint();
    /** The point where the mouse button was last pressed on the plan view, pixels (the tape's start). */
    QPoint LastMouseDown;

    // ---- track colour button ----
    /** The colour the track colour button paints onto the selected pieces; clNone: their standard colour.
     *  A new or opened plan resets it. */
    TColor TrackColor = clNone;
    /** The glyph the button had when the window was created, painted on for every colour change. */
    QPixmap TrackColorGlyph;
    /** Keeps a copy of the button's glyph. */
    void SaveTrackColorGlyph();
    /** Paints the swatch of TrackColor into the glyph and gives it to the button. */
    void UpdateTrackColorGlyph();
    /** Writes the colour's hint into both parts of the button. */
    Q_INVOKABLE void UpdateTrackColorHint();
    /** Puts TrackColor back to clNone and updates glyph and hints (a new or opened plan). */
    Q_INVOKABLE void ResetTrackColor();
    /** Gives TrackColor to every selected piece, as one undo step; nothing without a selection. */
    void PJSB_TrackColor_dntr_Click();
    /** Opens the colour pop-up below the button, marking the selection's common colour. */
    void PJSB_TrackColor_DD_dntr_Click();
    /** Returns the colour pop-up the button opens (the program's, else one of the window's own). */
    class TForm_ColorDlg *TrackColorPicker();
    /** Returns the window's system colour dialog `ColorDlg`, building it on the first call. */
    QColorDialog *ColorDialog();

    // ---- print preview and print pages ----
    /** Returns print preview and print-pages mode. */
    TPrintPreviewController &PrintPreview() const { return *PrintPreviewRef; }
    /** The zoom that shows the printout at 1:1 on the preview sheet; 0 until the 1:1 command ran. The zoom
     *  panel marks it; print preview sets it and forgets it, the settings forget it with the rulers. */
    double PrintoutZoom = 0;
    /** Returns every action of the component names, the window's own and those registered. */
    QList<QAction *> ActionList() const { return Actions.values(); }

    /** Makes a tool button of the window's size and look, named for language files and modules, at the
     *  end of a panel's layout. */
    static QToolButton *AddToolButton(QWidget *panel, const QString &name, const QString &hint);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(bool shiftHeld);
    void ConnectViewCommands();
    void ConnectZoomCommands();
    bool EditorBusy() const;
    void ScrollBarMoved(bool horizontal, int value);
    void UpdatePaintState(const std::function<void(TPlanPaintState &)> &change);
    void SyncBackgroundButton();
    /** Asks whether to delete the data folder before start-up; false when the user cancels the start.
     *  @param byShiftKey the Shift key was held (else the command line asked for the reset) */
    bool AskResetAtStart(bool byShiftKey);
    void BuildMenus();
    void BuildToolPanels();
    void BuildPanels();
    void SetCodeShortcuts();
    void FormShow();
    void StartupLanguageStep();
    void FormActivate();
    void FormClose();
    void LibMsgTimerTimer();
    void MonitorCheck();
    TWindowFacts CurrentWindowFacts() const;

    QAction *AddAction(QMenu *menu, const QString &name, const QString &caption, bool checkable = false);
    QMenu *AddMenu(QMenu *parentMenu, const QString &name, const QString &caption);
    QToolButton *AddButton(QWidget *panel, const TCommand &command);
    QTimer *AddTimer(const QString &name, int intervalMs);

    std::unique_ptr<TRailway> Plan;
    TPlanView ScreenView;
    TBaseboard BaseboardBackup; ///< the plan's outline while the baseboard tools edit it, put back on Esc
    TCommandLine CommandLine;
    QHash<QString, QAction *> Actions;
    std::vector<QPointer<QAction>> TableActions;     ///< the command table's actions, at their entries' places
    std::vector<QPointer<QToolButton>> TableButtons; ///< the command table's tool-bar buttons, likewise
    TTimers TimerRefs;
    QList<QWidget *> ToolPanels;
    QColorDialog *ColorDlg = nullptr; ///< made by ColorDialog() when first asked for
    TPlanViewWidget *PaintBoxRef = nullptr;
    TLibraryPanel *LibraryPanelRef = nullptr;
    QImage LayersListIcon; ///< image 0 of the layers list: the palette's buttons point to it
    QStringList RecentFiles;
    QStringList ExitMessages;
    QList<class QLabel *> StatusPanels; ///< the status bar's panels, in order
    /** Gives each panel the icon of what it shows now: the mouse, the free end, the edited joint or point,
     *  the zoom or the locked zoom. */
    void ShowStatusIcons();
    struct { // the plan view's rulers, their unit corner and scroll bars, set when they are made
        QPointer<QWidget> RulerTop, RulerLeft;
        QPointer<class TRulerCorner> Corner;
        QPointer<class QScrollBar> HorzBar, VertBar;
        QPointer<QWidget> RulerTopPanel, RulerLeftPanel; ///< the panels the rulers lie on
    } ViewBars;
    TControls Controls;
    TItems ItemRefs;
    TWiredParts WiredParts;
    bool ScrollBarsUpdating = false; ///< the scroll bars are being set: their moves are not the user's
    std::optional<TPlanScrollExtent> KeptScrollExtent; ///< the plan's extent the scroll bars reach to, until it changes
    /** The view a fit left while the window may still be taking its size (a plan opened at start, the
     *  print preview switched on): while the view is still that one and the user has not touched the plan
     *  view, the plan is fitted again when the plan view gets another size, as a window manager gives the
     *  window its size after it was shown. */
    std::optional<TPlanView> SettlingFitView;
    QString LoadedBackgroundName; ///< the file the plan view's picture was read from
    bool BackgroundBusy = false;  ///< a picture is being chosen, removed or loaded: its notices are ours
    bool TerminatedFlag = false;
    bool Shown = false;
    bool OpenWaitCursor = false; ///< the hourglass of an open in progress is shown
    bool StatusRepaintHeld = false; ///< the status bar waits for the window's next paint
    void RepaintStatusBar();
    // The editor works on the plan and the screen's view: declared after them, it goes first.
    std::unique_ptr<TPlanEditorHost> EditorHost;
    class TForm_ColorDlg *OwnColorPicker = nullptr;   ///< made when the program has no colour pop-up
    class TForm_ColorDlg *WiredColorPicker = nullptr; ///< the pop-up whose picks reach the button
    // The rolling stock of the train-running mode; the editor works on it: declared before the editor.
    std::unique_ptr<TTrainRunning> Trains;
    std::unique_ptr<TEditor> Editor;
    // The run of the trains works on the rolling stock: declared after it, it goes first.
    std::unique_ptr<TRunController> RunControllerRef;
    TTrainMode *TrainModeRef = nullptr; ///< a child of the window
    std::unique_ptr<TInsertWiring> InsertWiringRef; ///< works on the editor: declared after it, it goes first
    void ConnectPlanEditor();

    // ---- print preview and print pages: the window's creation, first showing and event filter reach them ----
    void ConnectPrintCommands();
    void StartLoadPrnThread();
    bool PrintPagesEvent(QObject *watched, QEvent *event);
    // Made with the window; it asks the window's controls once they exist. Declared last, it goes first.
    std::unique_ptr<TPrintPreviewController> PrintPreviewRef = MakeMainWindowPrintPreview(*this);
};
