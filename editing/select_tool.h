#pragma once
/** @file select_tool.h The select tool, the bottom of the editor's tool stack: it selects and moves
 *  pieces, figures and the baseboard, picks joints for height editing, and serves the presses of the
 *  armed one-shot tools (start point, text, measuring tape). */
#include <cstdint>
#include <vector>

#include <QString>

#include "editing/editor_tool.h"
#include "foundation/junction_point.h"
#include "platform/types.h"

class TRail;

/** Returns the heading of a pointer offset in degrees: the arc cosine of dx / r, negated when dy points
 *  up the screen; 0 for no offset. */
double PointerAngle(double dx, double dy);

/** A movable accessory group held on its piece while the pointer drags it along. */
struct TAccessoryDrag {
    TRail *Piece = nullptr; ///< the piece holding the group; none when no drag runs
    int32_t Group = -1;     ///< the accessory group, −1 none
    TCoord GrabOffset;      ///< pointer at the press minus the group's position, plan mm
    bool Active = false;
};

/**
 * Selecting and dragging. A press on a selected piece or figure starts move mode, the moves drag the
 * selection with its snap search, and the release drops it onto the highlighted free end as one undo
 * step.
 */
class TSelectTool : public TEditorTool {
public:
    explicit TSelectTool(TEditor &editor);

    TEditorResult Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Move(uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult DblClick(uint8_t shift) override;
    TEditorResult Escape() override;
    TEditorResult Wheel(int32_t delta, uint8_t shift) override;
    TEditorResult KeyDown(uint16_t key, uint8_t shift) override;
    TEditorResult KeyPress(QChar ch, uint8_t shift) override;
    void FollowPlan() override;

    /** The press checks every tool makes first: the background picture's grip, the open text box; then
     *  the last gesture's handle and drop states go. @return true when the press was taken */
    bool SharedPress(TMouseButton button, TEditorResult &result);
    /** The moves every tool shares: the background picture's resize and grip cursor, the measuring tape,
     *  aiming a start point, a dragged baseboard corner or figure handle, the pan.
     *  @return true when the move was taken */
    bool SharedMove(uint8_t shift, int32_t x, int32_t y, TEditorResult &result);

    /** The end of every release: a background resize becomes its undo step, a gesture that does not go
     *  on keeps what it did without a step, the gesture flags and the cursor go back to rest. */
    void FinishRelease(TEditorResult &result);
    /** Shows the resize cursor while the pointer is on the background picture's grip, the default one
     *  elsewhere; nothing while the editor is busy or the measuring tape is on. */
    void ShowGripCursorAt(int32_t x, int32_t y);

    bool BaseboardPointDrag = false; ///< a baseboard corner is dragged
    int32_t FigurePointDrag = -1;    ///< figure whose handle point is dragged, −1 none
    bool PressPending = false;       ///< a left press of this tool is not released yet

    /** Forgets the drag's preparation: the next move of a drag prepares it again. */
    void ResetDrag()
    {
        DragPrepared = false;
        AccessoryDrag = TAccessoryDrag{};
    }
    /** Drags the selection to the pointer (the first move prepares the drag) and finds its snap pairs. */
    void MoveSelection(int32_t x, int32_t y, TEditorResult &result);
    /** Moves and turns the selection onto the chosen snap pair without a step (the caller records it).
     *  @return false when the moving end's piece is gone */
    bool PlaceOnSnapPair();
    /** Starts dragging a hit accessory group along its selected piece when the group is movable. */
    void StartAccessoryDrag(int32_t rail, int32_t group, int32_t x, int32_t y);
    /** Ends a move of the selection at the release, outside the run: the plan relinks, no free end stays
     *  current and the move becomes one "Move" step unless `undoDone`. */
    void EndMoveAtRelease(bool undoDone, TEditorResult &result);

protected:
    // ---- the rolling stock's share: the vehicle tool works on the stock, the plan's select tool not ----
    /** Returns whether the presses, the band and the drags work on the rolling stock. */
    virtual bool StockEditable() const = 0;
    /** A press on a free coupler end or a vehicle. @return false when it hit neither */
    virtual bool VehiclePress(uint8_t shift, int32_t x, int32_t y, TEditorResult &result) = 0;
    /** The left release: a vehicle drag ends. */
    virtual void ReleaseVehicles(TEditorResult &result) = 0;
    /** The rubber band's release over the vehicles. */
    virtual void SelectVehiclesInBand(uint8_t shift, int32_t x, int32_t y) = 0;
    /** A move while a vehicle drag runs. @return false when none runs */
    virtual bool MoveVehicles(int32_t x, int32_t y, TEditorResult &result) = 0;
    /** Esc puts the dragged vehicles back (Handled set); nothing when no drag runs. */
    virtual void EscapeVehicles(TEditorResult &result) = 0;

private:
    // The selected pieces and figures of the drag under way, and the joints' places at its start; filled
    // at its first move.
    std::vector<int32_t> DragRails;
    std::vector<int32_t> DragFigures;
    std::vector<TJunctionPoints> DragHome;
    bool DragPrepared = false;
    TPoint CornerAtGrab;          // the baseboard corner as its drag began, plan mm
    TCoord HandleAtGrab;          // the figure handle point as its drag began, plan mm
    TAccessoryDrag AccessoryDrag; // a movable accessory dragged along its piece
    QString PendingSeparator;     // typed after a height's last digit: the separator (and one "0" in inches)

    TEditorResult SelectPress(uint8_t shift, int32_t x, int32_t y);
    TEditorResult StartPointPress(int32_t x, int32_t y);
    bool DropSelection();
    void PrepareDrag();
    void StepJointHeight(uint8_t shift, int32_t step);
    void NumericHeightEntry(QChar ch);
};

/** The select tool at the bottom of the stack: it works on the pieces, figures and baseboard only. */
class TPlanSelectTool final : public TSelectTool {
public:
    explicit TPlanSelectTool(TEditor &editor) : TSelectTool(editor) {}

protected:
    // The rolling stock is edited by the vehicle tool above this one while train running is open; below
    // it every press, band, drag and Esc stays with the pieces and figures.
    bool StockEditable() const override { return false; }
    // No vehicle is ever hit here: the press goes on to the pieces under the pointer.
    bool VehiclePress(uint8_t, int32_t, int32_t, TEditorResult &) override { return false; }
    // No vehicle drag starts here, so none ends at the release.
    void ReleaseVehicles(TEditorResult &) override {}
    // The band selects pieces and figures; the vehicles are not this tool's to select.
    void SelectVehiclesInBand(uint8_t, int32_t, int32_t) override {}
    // No vehicle drag runs here: the move goes on to the pieces' drag.
    bool MoveVehicles(int32_t, int32_t, TEditorResult &) override { return false; }
    // No vehicle drag runs here, so Esc has none to put back.
    void EscapeVehicles(TEditorResult &) override {}
};
