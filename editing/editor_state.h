#pragma once
/** @file editor_state.h The plan editor's state: its mode flags and the data of the gesture under way,
 *  the cursors it reads back, the mouse buttons and modifier keys of its events, and what one event
 *  asks the window to show. Plain values; the controller (editor.h) changes them. */
#include <cstdint>
#include <optional>

#include <QString>

#include "foundation/junction_point.h"
#include "foundation/message_box.h"
#include "platform/types.h"

class TRail;
class TFigure;

/** The cursors the editor sets and reads back, by the window system's cursor numbers. */
enum class TEditorCursor : int8_t {
    Default = 0,     ///< the arrow
    None = -1,       ///< no pointer shown (the measuring tape draws its own)
    Cross = -3,      ///< a new start point is to be placed
    IBeam = -4,      ///< the add-text tool is armed
    SizeNWSE = -8,   ///< over the background picture's resize grip
    HourGlass = -11, ///< the program is busy: presses, releases and keys are ignored
    No = -18,        ///< the outline would cross itself, or the dragged vehicle cannot stand here
    SizeAll = -22,   ///< the view is panned
    Measurer = 1,    ///< the measuring tape is on
};

/** The mouse button of a press or release. */
enum class TMouseButton : uint8_t { Left, Right, Middle };

/** Modifier keys held at an event (bits). */
namespace TShift {
constexpr uint8_t Shift = 1;
constexpr uint8_t Alt = 2;
constexpr uint8_t Ctrl = 4;
} // namespace TShift

/** IsBusy flag bits. */
namespace TBusyFlags {
constexpr int32_t IgnoreFlexDrawing = 1; ///< flex drawing does not count
constexpr int32_t IgnoreCursor = 2;      ///< a cursor other than the arrow does not count
} // namespace TBusyFlags

/** The figure tool numbers of TEditor::FigureTool. */
namespace TFigureToolNo {
constexpr uint8_t Cursor = 0;
constexpr uint8_t Rectangle = 1;
constexpr uint8_t Polygon = 2;
constexpr uint8_t Circle = 3;
constexpr uint8_t HCylinder = 4;
constexpr uint8_t Ramp = 5;
} // namespace TFigureToolNo

/** The joint whose height was edited last: consecutive edits of it merge into one undo step. */
struct TLastHeightEdit {
    const TRail *Owner = nullptr; ///< the piece (compared only); none: no edit to merge with
    double X = 0;                 ///< the joint's position, plan mm
    double Y = 0;
};

/**
 * The editor state: one instance, owned by the main window. Mode flags and the data of the gesture under
 * way are shared by the press, move, release, double-click and key handlers.
 */
struct TEditorState {
    // ---- mode flags ----
    bool MoveMode = false;              ///< the selection follows the mouse
    bool PanMode = false;               ///< a middle-button drag moves the view
    bool MeasuringTapeMode = false;     ///< a measuring-tape drag runs
    bool StartPointPlacing = false;     ///< a new start point is being aimed
    bool BaseboardDrawing = false;      ///< the baseboard outline is drawn corner by corner
    bool ToolboxBaseboardEntry = false; ///< the baseboard outline is entered in the toolbox
    bool FlexDrawing = false;           ///< a flexible or extendable piece is drawn section by section
    bool FlexReshaping = false;         ///< the flex drawing re-shapes an existing piece
    bool RubberBandSelect = false;      ///< a selection rectangle is drawn
    bool BackgroundImageResize = false; ///< the background picture is resized by its grip
    bool SwallowNextPress = false;      ///< set by a double click: the next press only clears it
    bool ContextMenuAutoPopup = true;   ///< a right click opens the context menu; every press clears it
                                        ///< and only a press free for the menu sets it again

    // ---- gesture data ----
    TPoint PlanPressPoint;              ///< where the gesture started, pixels of the plan view
    TPoint MovingCorner;                ///< free corner or end drawn last, pixels; the press point at the press
    TPoint PrevDisplacement;            ///< displacement already applied to a dragged selection, whole plan mm
    TPoint PanStartOffset;              ///< the view offsets at the press of a pan, plan mm
    double DragRadius = 0;              ///< length of the tape or the aiming line, pixels
    TCoord AimEnd;                      ///< far end of the start point's aiming line, pixels
    TPoint PlanMousePos;                ///< pointer of the latest move event, pixels
    TJunctionPoints SnapPairs;          ///< snap candidates in pairs: stationary end, then the selection's end
    int32_t SnapPairIndex = 0;          ///< the highlighted pair
    TJunctionPoint HeightTarget;        ///< joint picked for height editing; Owner none: none
    const TFigure *LastClickedFigure = nullptr; ///< the figure last selected by a click (compared only)
    float RunGradients[2] = {0, 0};     ///< the two run gradients shown at the height target, per mille
    TLastHeightEdit LastHeightEdit;     ///< the joint edited last; a press of the select tool forgets it
    TCoord PolygonInsertPoint;          ///< where the context menu's insert-vertex item puts the vertex, plan mm

    // ---- what the window shows of the editor ----
    TEditorCursor ScreenCursor = TEditorCursor::Default; ///< the screen cursor, read back by the handlers
    TEditorCursor AreaCursor = TEditorCursor::Default;   ///< the drawing area's own cursor (the tool armed)
    bool MeasuringTapeOn = false;       ///< the measuring-tape button is down
    bool ShowTrackHeights = false;      ///< the track-heights button is down
    uint8_t BridgeTunnelMode = 0;       ///< the structure new start points take: 2 bridge, 1 tunnel, 0 plain
    bool ZoomLocked = false;            ///< the zoom lock is on: the wheel and the zoom keys keep the scale
    bool NumericHeights = false;        ///< the numeric-heights button is down: digits type the picked joint's height
    bool ShowNewFigureProperties = true; ///< a figure the tools have just made opens the properties dialog
    bool TextEditing = false;           ///< the in-place text box is shown
    bool MainMenuEnabled = true;        ///< the main menu is whole (no modal mode runs)
    QString CancelText;                 ///< the main menu's cancel item text while a modal mode runs
    bool ViewChanged = false;           ///< the next paint repaints both rulers
};

/** What one editor event asks the window to show; unset texts stay as they are. */
struct TEditorResult {
    bool Repaint = false;                 ///< the plan or the overlays changed: paint everything again
    bool SelectionMoved = false;          ///< only the selection moved: paint the moving part again
    bool ViewMoved = false;               ///< the view offsets changed (pan)
    std::optional<QString> Message;       ///< the message panel of the status bar
    std::optional<QString> PointerText;   ///< panel 0: the pointer position
    std::optional<QString> PointText;     ///< panel 1: a dragged point or the current free end
    std::optional<QString> Hint;          ///< the drawing area's hint (the tape's length)
    bool Handled = false;                 ///< a key handler used the key
    std::optional<TCommandMessage> Box;   ///< a message box the window shows (a refusal)
};
