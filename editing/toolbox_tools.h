#pragma once
/** @file toolbox_tools.h The numeric-entry tools of the toolbox window as commands over the plan and the
 *  editor: a new start point by coordinates, the baseboard outline as a rectangle or point by point
 *  (absolute coordinates or offsets), moving the selection by offsets and shifting its height. Every
 *  command reads the texts of its boxes (display units), refuses with a message for a box when a value
 *  is missing or wrong, otherwise changes the plan with one undo step, and says what the window shows. */
#include <cstdint>
#include <optional>

#include <QString>

#include "editing/editor_state.h"

class TEditor;
class TEditorHost;
class TRailway;

/** How a number box is read. */
enum class TEntryRule : uint8_t {
    Required, ///< empty: "missing values"
    Positive, ///< required, and a value ≤ 0 counts as text that does not convert
    Optional, ///< empty counts as 0
};

/** Reads the text of a number box: a number in the user's notation ("." or ","). Gives the refusal
 *  ("$eMissingValues" or "$eInvalidValue" with the text, as an error) in `refusal` and returns none when
 *  the text breaks the rule. */
std::optional<double> ReadEntryNumber(const QString &text, TEntryRule rule, std::optional<TCommandMessage> &refusal);

/** What the toolbox window does after a command. */
struct TToolboxOutcome {
    bool Done = false;       ///< the command did its work
    int32_t FocusBox = -1;   ///< the box of the tool's panel that takes the focus (0 first, 1 second …); −1 none
    bool FocusMain = false;  ///< the main window takes the focus
    bool Repaint = false;    ///< the plan view paints again
    bool ClearStatus = false;///< the status bar's message panel is emptied
    bool ShowTrackHeights = false; ///< the track-heights display is to be switched on
    std::optional<TCommandMessage> Box; ///< a message box the window shows first (a refusal)
};

/** The toolbox's plan tools over one editor (its plan and state) and the main window's host. */
class TToolboxTools {
public:
    TToolboxTools(TEditor &editor, TEditorHost &host) : Editor(editor), Host(host) {}

    /** Returns whether the tool (its number in the selector) may be chosen now: while the outline is
     *  entered in the toolbox only the two point-by-point tools may; otherwise shows "$iBBCreatingMode". */
    bool MayChooseTool(int32_t tool, std::optional<TCommandMessage> &refusal) const;
    /** Returns the last corner of the outline as "X = %.0f; Y = %.0f" in display units; empty for none. */
    QString LastBaseboardPointText() const;

    /** Sets the plan's start point at X, Y (required) heading A degrees (empty: 0); the selection is
     *  cleared. */
    TToolboxOutcome PlaceNewStartPoint(const QString &x, const QString &y, const QString &angle);
    /** Replaces the outline by the rectangle (0, 0)–(A, B), sides positive, as one undo step. */
    TToolboxOutcome MakeRectangularBaseboard(const QString &a, const QString &b);
    /** Appends a corner at X, Y: absolute coordinates, or offsets from the last corner (`relative`, an
     *  empty box counting 0). The first accepted corner starts the entry in the toolbox, which disables
     *  the main menu and panels until it is finished or cleared; a corner that makes the outline cross
     *  itself is refused with a warning. `Done` is false only when nothing was taken (a refused number,
     *  or the last corner entered again, which is ignored without a message). */
    TToolboxOutcome AddBaseboardPoint(const QString &x, const QString &y, bool relative);
    /** Removes the last corner (the only one: as ClearBaseboard); refused when the rest would cross itself. */
    TToolboxOutcome DeleteBaseboardPoint();
    /** Ends the entry: the outline must have three corners and not cross itself (closing edge included);
     *  then it is normalized and stored as one undo step. */
    TToolboxOutcome FinishBaseboard();
    /** Ends the entry with an empty outline, as one undo step. */
    TToolboxOutcome ClearBaseboard();
    /** Moves the selected pieces, figures and baseboard by dx, dy (an empty box counts 0, not both) and
     *  links what now meets, as one undo step. */
    TToolboxOutcome MoveSelection(const QString &dx, const QString &dy);
    /** Raises (sign 1) or lowers (sign −1) the selected pieces and figures by dh (positive). Joints that
     *  would go below 0 are asked about first (through `ask`; anything but Yes stops the command) and stop
     *  at 0; accessory figures at height 0 stay when `skipAtZero`. One undo step. */
    TToolboxOutcome ShiftHeight(const QString &dh, int32_t sign, bool skipAtZero, const TAskUser &ask);

private:
    TEditor &Editor;
    TEditorHost &Host;

    void StartEntry();
    void EndEntry();
};
