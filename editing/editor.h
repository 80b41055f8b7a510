#pragma once
/** @file editor.h The plan editor as a controller without widgets: the plan view's mouse and key events
 *  come in as calls, the editor state changes, the plan changes only through its operations with one
 *  undo step per finished gesture, and each call returns what the window shows. The window mirrors the
 *  cursor and the overlays (rubber band, tape, aiming line) from the state. */
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "editing/editor_command.h"
#include "editing/editor_state.h"
#include "editing/editor_tool.h"
#include "editing/flex_drawing.h"
#include "editing/run_tool.h"
#include "editing/snap_index.h"
#include "foundation/plan_view.h"
#include "foundation/run_mode.h"

class TBaseboardTool;
class TCanvas;
class TFigure;
class TFigureCreation;
class TPlanEdit;
class TSelectTool;
class TRailway;
class TTextEditing;
class TTrainRunning;

/** What the editor asks of the main window beyond the plan: menus, panels, tool windows and read-outs.
 *  Every host answers every operation; one that does nothing says why in its override. */
class TEditorHost : public TRunClickView {
public:
    virtual ~TEditorHost() = default;

    // ---- the modal modes (move, drop, baseboard, flex drawing, figure tools, text box) ----
    /** Enables the main menu, or disables it leaving only the cancel text (empty: none) visible. */
    virtual void EnableMainMenu(bool enable, const QString &cancelText) = 0;
    /** Enables or disables the top and part-button panels. */
    virtual void EnablePanels(bool enable) = 0;
    /** Enables or disables the top panels only: a chosen figure tool leaves the part-button panel, which
     *  holds the figure tools' own buttons, to be clicked. */
    virtual void EnableTopPanels(bool enable) = 0;
    /** Hides the visible toolbox and layers windows for the time of a modal mode. */
    virtual void HideToolWindows() = 0;
    /** Shows the toolbox and layers windows again after a modal mode. */
    virtual void RestoreToolWindows() = 0;
    /** The in-place text box opened or closed: show or hide it (and the text tool bar), take the
     *  shortcuts that would steal its keys or give them back. */
    virtual void TextBoxShown(bool shown) = 0;
    /** Returns whether the toolbox window is shown. */
    virtual bool IsToolboxVisible() const = 0;
    /** Shows the flexible-track state in a visible toolbox: while drawing its tool selector is disabled and
     *  the length left is shown (display text with its unit); else "select a flexible track". */
    virtual void ShowFlexToolbox(bool drawing, const QString &remaining) = 0;
    /** The baseboard outline entered in the toolbox was given up (Esc): the toolbox shows no last point
     *  and the edit commands have their keys again. */
    virtual void ToolboxBaseboardEntryEnded() = 0;

    // ---- the read-outs of the selection, the free end and the view ----
    /** Shows a figure's description in the status bar. */
    virtual void ShowFigureInfo(int32_t figure) = 0;
    /** Refreshes the status-bar text of the selection. */
    virtual void ShowWheelsetInfo() = 0;
    /** Shows the current free end in the status bar. */
    virtual void ShowFreePointInStatus() = 0;
    /** Recomputes which commands are available. */
    virtual void UpdateEditCommands() = 0;
    /** Shows the view's zoom factor again. */
    virtual void ShowZoomFactor() = 0;
    /** Shows the pointer position again. */
    virtual void ShowCursorPosition() = 0;
    /** Returns the caption the baseboard read-outs start with. */
    virtual QString BaseboardCaption() const = 0;

    // ---- the control-point panel of a figure's handle ----
    /** Hides the control-point panel. */
    virtual void HideCtrlPointsPanel() = 0;
    /** Shows the control-point panel with a figure's handle point (plan mm) for typing its coordinates. */
    virtual void ShowCtrlPointsPanel(const TCoord &point) = 0;
    /** Returns whether the control-point panel is shown. */
    virtual bool IsCtrlPointsPanelVisible() const = 0;
    /** Opens the figure properties dialog in its new-figure state for a figure the figure tools have just
     *  made, when the main window asks for it. @return true when it closed with OK (the dialog then wrote
     *  its values into the figure) */
    virtual bool ShowFigureProperties(int32_t figure) = 0;

    // ---- the background picture ----
    /** Gives the loaded background picture's size in pixels. @return false when none is loaded */
    virtual bool BackgroundPictureSize(int32_t &width, int32_t &height) const = 0;
    /** Returns whether a pixel of the plan view lies on the background picture's resize grip. */
    virtual bool IsOnBackgroundGrip(int32_t x, int32_t y) const = 0;
    /** Returns the title of the background picture's file dialog, which names the read-out. */
    virtual QString BackgroundTitle() const = 0;

    // ---- the window's commands and view, for the keys ----
    /** Returns whether a font box of the text tool bar has the keyboard (the key commands then stay off). */
    virtual bool FontBoxHasFocus() const = 0;
    /** Returns the drawing area's width and height in pixels. */
    virtual TPoint DrawingAreaSize() const = 0;
    /** Runs a command of the main window as a click on its menu item or button would. */
    virtual void RunCommand(TEditorCommand command) = 0;
    /** Selects the track section of the selection (the double click's command). */
    virtual void SelectTrackSection() = 0;
    /** Scrolls the view one step in the direction (−1, 0 or 1 per axis); Shift and Ctrl change the step. */
    virtual void ScrollView(int32_t dx, int32_t dy, uint8_t shift) = 0;
    /** Loads the changed settings record into the settings window and, with `drawFlags`, computes the
     *  plan's drawing flags again; repaints. */
    virtual void SettingsChanged(bool drawFlags) = 0;
    /** Shows or hides the rulers after the setting changed and lays the view out again. */
    virtual void RulersToggled() = 0;
    /** Follows a switch of the length unit: unit factor, ruler corner, library texts, status panels, the
     *  flexible pieces' labels. */
    virtual void UnitsToggled() = 0;
    /** Shows or hides the loaded background picture (`backgroundPicture`), or paints the free-end markers
     *  filled or hollow. */
    virtual void TogglePaintState(bool backgroundPicture) = 0;

    // ---- the joint heights (the select tool's keys and wheel) ----
    /** Sets the picked joint's height (mm) as one undo step; Ctrl in `shift` keeps the linked joint. */
    virtual void SetJointHeight(uint8_t shift, double z) = 0;
    /** Raises or lowers the selected tracks' heights by the step (mm) as one undo step. */
    virtual void ChangeSelectedTrackHeights(int32_t step) = 0;
    /** Resets the heights of the selected pieces as one undo step. */
    virtual void ResetHeightsOfSelected() = 0;
    /** Gives the selected pieces the picked joint's height as one undo step. */
    virtual void SetHeightOfSelected() = 0;

    // ---- the train-running mode (the vehicle and run tools) ----
    /** Moves the train control's throttle by the step (kept within 0 to 100) and lets the driven train's
     *  speed follow it. */
    virtual void StepThrottle(int32_t step) = 0;
    /** Reverses the driven train's direction of travel. */
    virtual void SetDrivingDirection() = 0;
    /** Turns the selected cars (or the car placed last) round, as one rolling-stock undo step; asked only
     *  by an editor that was not handed the rolling stock (one that was turns them itself). */
    virtual void TurnCarsRound() = 0;
    /** Shows the train speed again. */
    virtual void ShowSpeed() = 0;
};

/** The polygon entries of the plan context menu at one pixel, for the single selected polygon whose
 *  handles are shown. */
struct TPolygonPointMenu {
    int32_t InsertEdge = -1;    ///< the edge under the pixel: an insert-vertex item with this edge; −1 none
    bool DeleteShown = false;   ///< the active vertex lies under the pixel: a delete-vertex item
    bool DeleteEnabled = false; ///< deleting that vertex leaves at least three and no crossing outline
};

/**
 * The plan editor: the input state machine over one plan and one view. Press, move, release and double
 * click take pixels of the plan view; the view's offsets change only by a pan. A Qt double click calls
 * DblClick and then MouseDown, in that order.
 */
class TEditor {
public:
    /** Works on the plan, the screen's view and the host, and follows the train-running mode (none owned;
     *  all must outlive the editor). */
    TEditor(TRailway &plan, TPlanView &view, TEditorHost &host, const TRunMode &mode = ProgramRunMode());
    ~TEditor();
    TEditor(const TEditor &) = delete;
    TEditor &operator=(const TEditor &) = delete;

    TEditorState State; ///< the mode flags and the gesture data

    /** Returns the train-running mode the editor follows: inside it the plan takes no edits. */
    const TRunMode &RunMode() const { return Mode; }
    /** Returns the plan the editor works on. */
    TRailway &Plan() { return PlanRef; }
    /** Returns the screen's view the editor works through. */
    TPlanView &PlanView() { return View; }
    /** Returns the main window's side of the editor. */
    TEditorHost &EditorHost() { return Host; }

    // ---- the tool stack ----
    /** Returns the tool that takes the plan view's events: the top of the stack (the select tool when no
     *  mode runs). The train-running mode's tool follows the mode before every event. */
    TEditorTool &TopTool();
    /** Returns the topmost tool of type T on the stack; none when no such tool is on it. */
    template <class T> T *FindTool() const
    {
        for (auto it = Tools.rbegin(); it != Tools.rend(); ++it)
            if (auto *tool = dynamic_cast<T *>(it->get()))
                return tool;
        return nullptr;
    }
    /** Shows the page grid's tool bar state: presses go to the page grid, the pointer read-out stops. */
    void BeginPrintPages();
    /** Ends print pages: the tools below take the presses again. */
    void EndPrintPages();
    /** Returns the baseboard tool, putting it on the stack when it is not there (the outline's drawing or
     *  its entry in the toolbox begins). */
    TBaseboardTool &BaseboardTool();
    /** Returns the outline as it was when its drawing or entry began, which the view shows grey; empty
     *  when none runs. */
    TPoints BaseboardBackup() const;
    /** Returns whether the baseboard menu item shows checked while the outline is drawn: no corner has
     *  been placed yet, so the next one starts a new outline. */
    bool BaseboardItemChecked() const;
    /** Returns whether a palette item dropped onto the plan still floats with the pointer. */
    bool LibraryDropPending() const;
    /** Returns the drawing state of the flexible piece being drawn, which the flex tool keeps; the tool
     *  joins the stack when it is not on it (a drawing begins), and leaves it before the next event
     *  when no drawing runs. */
    TFlexDrawState &FlexState();
    /** Returns whether print pages run. */
    bool PrintPagesOn() const;
    /** Hands the editor the program's rolling stock (not owned, outlives the editor; none: the editor
     *  does nothing with vehicles in the train-running mode). */
    void SetTrains(TTrainRunning *trains) { Trains = trains; }
    /** Returns the rolling stock the editor works on in the train-running mode; none when not handed. */
    TTrainRunning *TrainRunning() const { return Trains; }
    /** Returns the figure tools' state (the figure modes hand their presses to it). */
    TFigureCreation &FigureCreation() { return *Figures; }
    /** Returns the in-place text box's state (editor_text.cpp runs its mode). */
    TTextEditing &TextEditing() { return *TextBox; }

    // ---- the plan view's events ----
    /** A mouse press at a pixel of the plan view. */
    TEditorResult MouseDown(TMouseButton button, uint8_t shift, int32_t x, int32_t y);
    /** The pointer moved to a pixel of the plan view, with or without a button held. */
    TEditorResult MouseMove(uint8_t shift, int32_t x, int32_t y);
    /** A mouse release at a pixel of the plan view. */
    TEditorResult MouseUp(TMouseButton button, uint8_t shift, int32_t x, int32_t y);
    /** A double click; the press the window system sends with it is swallowed. */
    TEditorResult DblClick(uint8_t shift);
    /** The Esc key: cancels whatever runs, in a fixed order. */
    TEditorResult Escape();

    // ---- commands ----
    /** Returns whether a gesture runs (TBusyFlags bits leave flex drawing or the cursor out). */
    bool IsBusy(int32_t flags) const;
    /** Makes the selection follow the mouse until the next press, whose release drops it. */
    TEditorResult StartMoveMode();
    /** Gives the menu, the panels and Tab back after move mode; MoveMode itself stays until the release. */
    void EndMoveMode();
    /** Takes a palette item just dropped at a pixel of the plan view (added and selected without an undo
     *  step) into move mode: it floats with the mouse until the left release, which lays a piece with one
     *  undo step, starts drawing a flexible piece or ends the move of an accessory group; Esc deletes it.
     *  @param accessoryGroup the item came from an accessory library
     *  @param straightAdded the drop gave a flexible part one straight of its length, which the release
     *  takes back (a part with sections of its own keeps them all) */
    TEditorResult StartLibraryDrop(int32_t x, int32_t y, bool accessoryGroup, bool straightAdded);
    /** Called when a dropped piece (not an accessory group) has been released onto the plan, after its
     *  flex drawing started: offers its accessories and keeps it for the repeat command.
     *  @return true when the accessory chooser opened */
    std::function<bool()> LibraryPieceReleased;
    /** Starts drawing a new baseboard outline corner by corner: the old outline is kept as the backup that
     *  Esc puts back, the outline is emptied and the menu shows only the cancel text. */
    TEditorResult StartBaseboardDrawing();
    /** Highlights the next snap pair while a drag runs, else makes the next free end current. */
    TEditorResult EditNextFreePoint();
    /** Highlights the previous snap pair while a drag runs, else makes the previous free end current. */
    TEditorResult EditPrevFreePoint();

    // ---- the rolling stock in the train-running mode (power off) ----
    /** Deletes the selected vehicles as one rolling-stock undo step; the locomotive list follows. */
    void DeleteSelectedVehicles();
    /** Steps back (or forward) in the rolling stock's own history; the drag's coupler contacts go. */
    void UndoVehicles(bool redo);
    /** Selects every vehicle. */
    void SelectAllVehicles();
    /** Inverts the selection of every vehicle. */
    void InvertVehicleSelection();
    /** Selects the whole train of the current free coupler end, or else every train with a selected
     *  vehicle. */
    void SelectVehicleTrains();
    /** Turns the selected vehicles round (none selected: the vehicle placed last) and stores one
     *  rolling-stock undo step when one turned. */
    TEditorResult TurnVehicles();
    /** Returns whether the vehicle under the pointer's last position is selected; false over none. */
    bool IsCarUnderPointerSelected() const;
    /** Switches the measuring tape on or off (the tape button's click). */
    TEditorResult SetMeasuringTape(bool on);
    /** Switches the measuring tape off as a click on its raised button does, so that the button and the
     *  menu item are raised with it; nothing while it is off. */
    TEditorResult RaiseMeasuringTape();
    /** Chooses a figure tool (TFigureToolNo); a figure in progress is cancelled first. */
    void SelectFigureTool(uint8_t tool);
    /** Returns the figure tool chosen (TFigureToolNo); the figure tools' state owns it. */
    uint8_t FigureTool() const;
    /** Returns whether the first point of a new figure is fixed. */
    bool FigureInProgress() const;
    /** Chooses drawing tool `tool` (1 to 5) as a modal mode: the menu shows only the cancel text, the tool
     *  panels are disabled and the tool windows hidden. */
    void BeginFigureTool(uint8_t tool);
    /** Ends the figure tool mode, however it ends (Esc, a finished figure, the cursor button): a figure in
     *  progress is dropped, the cursor chosen, and the menu, the panels and the tool windows come back.
     *  The callers clear the tool's message in the status bar. */
    void EndFigureTool();
    /** Arms the add-text tool: the next left press on the plan opens the text box there. */
    TEditorResult AddText();
    /** Opens the text box over the single selected text label (the edit-text command). */
    TEditorResult EditText();
    /** Turns the text box into a label (Enter) and ends text editing. */
    TEditorResult CommitText();
    /** Ends text editing without a change. */
    TEditorResult CancelText();
    // ---- keys ----
    /** A key went down (virtual key number, TVirtualKey); the main window sees every key first. */
    TEditorResult FormKeyDown(uint16_t key, uint8_t shift);
    /** A character was typed (Esc, Backspace, Enter, digits, the zoom characters). */
    TEditorResult FormKeyPress(QChar key, uint8_t shift);
    /** The mouse wheel over the plan (delta above 0: away from the user). Outside the train-running mode
     *  with a picked joint it steps the joint's height (±1 mm, ±10 with Shift, the selected tracks with
     *  Alt); with the power on and the wheel driving the throttle everywhere it moves the throttle by 5.
     *  @return Handled when the wheel did either (or nothing at all during a tape, start point, move or
     *  pan), so that the window zooms only when it is not set */
    TEditorResult MouseWheel(int32_t delta, uint8_t shift);

    // ---- flexible track drawn with the mouse ----
    /** Starts drawing the plan's last piece, a flexible piece just added without sections: the main menu
     *  shows only the cancel text and the panels are disabled. A visible toolbox turns to flexible-track
     *  modelling for a flexible piece, and for an extendable one too with `toolboxForEveryKind` (a repeated
     *  piece). Does nothing for another kind of piece. */
    TEditorResult BeginFlexDrawing(bool toolboxForEveryKind = false);
    /** Finishes the drawing: the piece keeps its sections, matching ends link and the whole drawing
     *  becomes one undo step. Does nothing unless the drawn piece has some length. */
    TEditorResult FinishFlexDrawing();
    /** Takes back the last fixed section (and the live one); `redraw` clear: as Backspace does, which
     *  then lets the pointer bend a new live section at once. */
    TEditorResult StepBackFlexSection(bool redraw);
    /** Re-opens the single selected finished flexible piece for drawing from its end nearer to the press
     *  point; Esc puts the piece back as it was. */
    TEditorResult EditFlexRailClick();
    /** Cuts the single selected flexible piece in two where the context menu was opened (the press
     *  point), as one undo step; the joint-height target is cleared. Nothing when the press lay on none
     *  of its sections. */
    TEditorResult SplitFlexRailClick();

    /** Arms start-point placing: the next left press places the start point and aims it. */
    void ArmStartPoint() { State.AreaCursor = TEditorCursor::Cross; }
    /** Returns the polygon the polygon tool is drawing (the plan's last figure); none when none is. */
    const TFigure *PolygonInProgress() const;
    /** Returns the polygon entries of the context menu opened at a pixel of the plan view; an insert item
     *  also stores the pixel's plan point as PolygonInsertPoint. The plan is not changed. */
    TPolygonPointMenu PolygonPointMenu(int32_t x, int32_t y);
    /** Inserts a vertex into the single selected polygon after vertex `edge` at PolygonInsertPoint, makes it
     *  the active point and pushes one undo step; panel 1 shows the new vertex. Nothing when the edge is
     *  not one of that polygon's. */
    TEditorResult InsertPolygonPointClick(int32_t edge);

    // ---- the plan edit of the gesture under way ----
    /** Returns the edit of the gesture under way (a drag, the baseboard outline being drawn or entered, a
     *  flexible piece dropped and drawn on), opening it when none is open: the whole gesture becomes one
     *  undo step, and Esc puts the plan back as it was when the gesture began. */
    TPlanEdit &GestureEdit();
    /** Returns whether a gesture's edit is open. */
    bool GestureEditOpen() const { return Gesture != nullptr; }
    /** Ends the gesture as one undo step (an edit opened now when none is open, so that a gesture whose
     *  change began outside the editor still records its step); `intoNewest` joins the newest step. */
    void CommitGesture(const QString &caption, bool intoNewest = false);
    /** Ends the gesture keeping its change without an undo step (a drawing whose Esc puts the plan back
     *  itself, a move of the rolling stock). */
    void KeepGesture();
    /** Ends the gesture putting the plan back as it was when it began. */
    void AbandonGesture();

    /** The plan changed (an edit committed, kept or abandoned, an undo or redo step): lets go of every name
     *  the editor keeps for what the plan no longer holds. The picked joint follows its piece's joint at
     *  the same place (its height and links as they are now), or goes with the gradients shown at it; the
     *  joint of the last height edit, the figure clicked last and the snap pairs go with their piece or
     *  figure; each tool lets go of its own. A name counts only while the plan holds that very piece or
     *  figure and, for a joint, a joint of it at that place; what is doubtful is dropped, not guessed. */
    void FollowPlan();

    /** Draws the overlays of the gesture under way (rubber band, tape, aiming line, rubber figure) on the
     *  plan view's canvas, white in inverting mode, over the painted plan. */
    void DrawOverlays(TCanvas &canvas) const;

private:
    friend class TEditorTool;
    friend class TSelectTool;
    friend class TRunTool;
    friend class TVehicleTool;
    friend class TBaseboardTool;
    friend class TFigureDrawingTool;
    friend class TFlexTool;
    friend class TInsertTool;

    TRailway &PlanRef;
    TPlanView &View;
    TEditorHost &Host;
    const TRunMode &Mode;
    TTrainRunning *Trains = nullptr;
    std::unique_ptr<TFigureCreation> Figures;
    std::unique_ptr<TTextEditing> TextBox;
    std::unique_ptr<TPlanEdit> Gesture; // the edit of the gesture under way; none between gestures
    TSnapIndex SnapIndex;
    // The tools, bottom first: the select tool always, then the train-running mode's tool, then the
    // modal modes' tools in the order they began.
    std::vector<std::unique_ptr<TEditorTool>> Tools;
    TEditorResult EndFlexDrawing(bool keepEndUnlinked);
    void ShowFlexRemaining();
    TEditorResult ShowTextBox(int32_t x, int32_t y);
    void EnterTextMode();
    void LeaveTextMode();
    void DragBaseboardPoint(int32_t x, int32_t y, TEditorResult &result);
    void ShowFigureHandles();
    void ClampSnapPairIndex();
    TEditorResult StepSnapPair(int32_t step);
    bool StockEditable() const;
    QString UnitCaption() const;
    QString BackgroundReadout() const;
    TCoord ToPlan(int32_t x, int32_t y) const;
    QString PointText(double x, double y) const;
    void PushTool(std::unique_ptr<TEditorTool> tool, size_t at);
    void RemoveTool(const TEditorTool *tool);
    void FollowModes();
    TSelectTool &BottomTool();
    void ResetDrags();
};
