/** @file insert_tool.cpp The insert tool: a palette item dropped onto the plan follows the pointer with
 *  the selection's snap search until a release lays it (one undo step, or the start of drawing a flexible
 *  piece) or Esc deletes it. */
#include "editing/insert_tool.h"

#include "editing/editor.h"
#include "editing/select_tool.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/flex_rail.h"

TInsertTool::TInsertTool(TEditor &editor, bool accessoryGroup, bool straightAdded)
    : TEditorTool(editor), AccessoryGroup(accessoryGroup), StraightAdded(straightAdded)
{
}

TEditorResult TInsertTool::Move(uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    TSelectTool &select = Editor.BottomTool();
    if (select.SharedMove(shift, x, y, result))
        return result;
    if (State.MoveMode && !Mode.On())
        select.MoveSelection(x, y, result);
    return result;
}

// The release ends the floating move: the item goes onto the highlighted free end, and the left button
// lays it.
TEditorResult TInsertTool::Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    TSelectTool &select = Editor.BottomTool();
    if (!State.SnapPairs.empty() && !State.PanMode && !Mode.On()) {
        select.PlaceOnSnapPair();
        result.Repaint = true;
    }
    if (State.MoveMode)
        Host.RestoreToolWindows();
    // Another button's release leaves the item where the pointer put it, recorded as a move; the drop
    // stays open for the left release (the button of the drag from the palette) or the next press.
    const bool undoDone = button == TMouseButton::Left && LayItem(result);
    select.EndMoveAtRelease(undoDone, result);
    select.FinishRelease(result);
    return result;
}

// The left release. The drop's edit holds the item from its addition on: the move's step records it,
// moved or not, or the flex drawing's own step when a flexible piece goes on being drawn.
// @return true when the flex drawing took the step over
bool TInsertTool::LayItem(TEditorResult &result)
{
    Floating = false;
    bool drawing = false;
    const int32_t newest = PlanRef.RailCount() - 1;
    auto *flex = AccessoryGroup || newest < 0 ? nullptr : dynamic_cast<TFlexRail *>(PlanRef.GetRail(newest));
    if (flex) {
        // The straight it was dropped as is taken back: the drawing starts at its start joint. A part
        // with sections of its own (a ramp) keeps them all and is drawn on from their end.
        flex->SetFinished(false);
        if (StraightAdded)
            flex->RemoveLastSection();
        const TEditorResult begun = Editor.BeginFlexDrawing();
        result.Message = begun.Message;
        result.Repaint = true;
        drawing = true;
    } else {
        Editor.EndMoveMode();
    }
    if (!AccessoryGroup && Editor.LibraryPieceReleased && Editor.LibraryPieceReleased())
        State.SnapPairs.clear();
    return drawing;
}

// Esc while the item floats deletes it; the plan is as before the drop, and no step is recorded. Once the
// floating has ended, Esc is the select tool's.
TEditorResult TInsertTool::Escape()
{
    if (!State.MoveMode)
        return Below()->Escape();
    TEditorResult result;
    State.MoveMode = false;
    State.SnapPairs.clear();
    Editor.KeepGesture();
    Floating = false;
    TPlanEdit drop(PlanRef);
    PlanRef.DeleteSelection();
    drop.Keep();
    Editor.EndMoveMode();
    Editor.BottomTool().ResetDrag();
    result.Repaint = result.Handled = true;
    return result;
}
