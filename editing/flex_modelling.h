#pragma once
/** @file flex_modelling.h The toolbox's flexible-track panel: while the editor draws a flexible piece the
 *  user types sections instead of shaping them with the mouse (a straight of a length, a curve of a radius
 *  and an angle), steps back, fixes or deletes the piece. A section longer than the piece can still take
 *  may chain further pieces of the same kind. The panel works on the editor's one flex-drawing state
 *  (TFlexDrawState), under these names:
 *
 *  | panel's name            | TFlexDrawState / TEditorState field |
 *  |-------------------------|-------------------------------------|
 *  | RubberLineLength        | Flex.FlexLiveDistance               |
 *  | FlexPreviewExtraSections| Flex.FlexSectionsAdded              |
 *  | FlexAnchorPoint         | Flex.FlexSectionStart               |
 *  | FlexFixedLength         | Flex.FlexLastLength                 |
 *  | FlexExtraPieces         | Flex.FlexExtraPieces                |
 *  | SnapPairs, FlexDrawing, PanMode | the editor state's own      |
 */
#include <cstdint>
#include <optional>

#include <QString>

#include "editing/editor_state.h"

class TEditor;
class TEditorHost;
class TFlexRail;
struct TPlanView;

/** What the toolbox window shows after a panel command. */
struct TFlexPanelOutcome {
    bool Done = false;                  ///< the command changed the drawing
    int32_t FocusBox = -1;              ///< 0 the length box, 1 the radius box, 2 the angle box; −1 none
    bool FocusMain = false;             ///< the main window takes the focus
    std::optional<QString> Remaining;   ///< the remaining-length read-out ("%.1f mm" / "%.2f in"); empty clears
    std::optional<QString> Title;       ///< the read-out's title (after Delete: "select a flexible track")
    bool SelectorEnabled = false;       ///< the tool selector is enabled again (after Delete)
    bool Repaint = false;               ///< the plan view paints again
    bool ClearStatus = false;           ///< the status bar's message panel is emptied
    std::optional<TCommandMessage> Box; ///< a message box the window shows first (a refusal)
};

/** The flexible-track panel's commands over the editor (its plan, view and state) and the main window. */
class TFlexModelling {
public:
    TFlexModelling(TEditor &editor, const TPlanView &view, TEditorHost &host)
        : Editor(editor), View(view), Host(host) {}

    /** Adds a straight section of the typed length (display units) to the piece being drawn; with
     *  `autoAdd` the overflow goes onto further chained pieces, else a full piece is fixed at once. */
    TFlexPanelOutcome AddFlexStraight(const QString &length, bool autoAdd);
    /** Adds a curve of the typed radius (display units) and angle (degrees; negative bends the other
     *  way, reduced to [0, 360)). The overflow arithmetic uses the radius the piece actually lays. */
    TFlexPanelOutcome AddFlexCurve(const QString &radius, const QString &angle, bool autoAdd);
    /** Takes back the last section through the editor. */
    TFlexPanelOutcome StepBack();
    /** Finishes the drawing as one undo step; warns when no section is fixed yet. */
    TFlexPanelOutcome Fix();
    /** Removes the piece being drawn and every piece chained in this drawing; ends the drawing. */
    TFlexPanelOutcome Delete();

private:
    TEditor &Editor;
    const TPlanView &View;
    TEditorHost &Host;

    bool Guard(std::optional<TCommandMessage> &box) const;
    TFlexRail *DrawnPiece();
    void WithdrawPreview();
    TFlexRail *Chain(TFlexRail &behind, const TFlexRail &first);
    TFlexPanelOutcome FinishSection(TFlexRail &piece, int32_t focusBox, bool fix);
};
