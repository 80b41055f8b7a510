/** @file flex_tool.cpp The flex tool: while a flexible or extendable piece is drawn, the pointer bends
 *  the live section, a left release fixes it (and finishes when the piece is used up, is extendable or
 *  meets a free end), a right release finishes, and Esc takes the drawing back. */
#include "editing/flex_tool.h"

#include <algorithm>
#include <utility>

#include "editing/editor.h"
#include "editing/editor_keys.h"
#include "editing/flex_drawing.h"
#include "editing/select_tool.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/flex_rail.h"

TFlexRail *LastFlexPiece(TRailway &plan)
{
    if (plan.RailCount() == 0 || !dynamic_cast<const TFlexRail *>(&plan.ReadRail(plan.RailCount() - 1)))
        return nullptr;
    return static_cast<TFlexRail *>(plan.GetRail(plan.RailCount() - 1));
}

const TFlexRail *LastFlexPiece(const TRailway &plan)
{
    if (plan.RailCount() == 0)
        return nullptr;
    return dynamic_cast<const TFlexRail *>(&plan.ReadRail(plan.RailCount() - 1));
}

TFlexTool::TFlexTool(TEditor &editor) : TEditorTool(editor) {}

TEditorResult TFlexTool::KeyDown(uint16_t key, uint8_t shift)
{
    if (!State.ZoomLocked && IsZoomKey(key))
        return Zoom(key == TVirtualKey::OemPlus || key == TVirtualKey::Add);
    TEditorResult result;
    result.Handled = ArrowScroll(key, shift);
    return result;
}

// The zoom about the centre of the drawing area: the plan point under the centre stays put, and the
// section start follows the drawn end.
TEditorResult TFlexTool::Zoom(bool zoomIn)
{
    TEditorResult result;
    result.Handled = true;
    if ((zoomIn && View.Zoom >= FlexZoomMax) || (!zoomIn && View.Zoom <= FlexZoomMin))
        return result;
    const TPoint size = Host.DrawingAreaSize();
    const int32_t cx = DRound(size.X / 2.0), cy = DRound(size.Y / 2.0);
    const double px = DRound(cx / View.Zoom) - View.OffsetX, py = DRound(cy / View.Zoom) - View.OffsetY;
    View.Zoom = zoomIn ? std::min(View.Zoom * FlexZoomStep, FlexZoomMax) : std::max(View.Zoom / FlexZoomStep, FlexZoomMin);
    const double qx = DRound(cx / View.Zoom) - View.OffsetX, qy = DRound(cy / View.Zoom) - View.OffsetY;
    View.OffsetX += DRound(qx - px);
    View.OffsetY += DRound(qy - py);
    if (const TFlexRail *piece = LastFlexPiece(std::as_const(PlanRef))) {
        TJunctionPoint end;
        piece->GetEndJoint(false, end);
        Flex.FlexSectionStart = View.PlanToScreen(end.X, end.Y);
    }
    State.ViewChanged = true;
    Editor.SnapIndex.Invalidate();
    Host.ShowZoomFactor();
    result.ViewMoved = result.Repaint = true;
    return result;
}

// A press while drawing only forgets the join candidates (the moves find them again); a left press with
// the measuring tape on starts the tape.
TEditorResult TFlexTool::Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    if (Editor.BottomTool().SharedPress(button, result))
        return result;
    if (button == TMouseButton::Left && State.MeasuringTapeOn)
        return Below()->Press(button, shift, x, y);
    State.SnapPairs.clear();
    State.SnapPairIndex = 0;
    return result;
}

TEditorResult TFlexTool::Move(uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    if (Editor.BottomTool().SharedMove(shift, x, y, result))
        return result;
    TFlexDrawing drawing(PlanRef, View, Flex, State.SnapPairs);
    const std::optional<QString> message = drawing.Update(shift & TShift::Shift, x, y);
    if (!message)
        return result;
    Host.ShowFreePointInStatus();
    result.Message = *message;
    result.Repaint = true;
    return result;
}

// The drawing fixes its sections on its own releases; the snap pairs are its join candidates, which the
// release leaves for the next move. A release while the newest piece is not flexible does nothing.
TEditorResult TFlexTool::Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    if (State.MeasuringTapeMode) {
        State.DragRadius = 0;
        result.Repaint = true;
    }
    if (!FixSection(button, result))
        return result;
    Editor.BottomTool().FinishRelease(result);
    return result;
}

// A release while drawing: a pan carries the section start along, the right button finishes, the left
// button fixes the live section (and finishes when the piece is used up, is extendable or meets a free
// end). @return false when the newest piece is not flexible: the release then does nothing at all
bool TFlexTool::FixSection(TMouseButton button, TEditorResult &result)
{
    TFlexRail *piece = LastFlexPiece(PlanRef);
    if (!piece)
        return false;
    TFlexDrawState &flex = Flex;
    if (State.PanMode) {
        flex.FlexSectionStart.X += DRound((View.OffsetX - State.PanStartOffset.X) * View.Zoom);
        flex.FlexSectionStart.Y += DRound((View.OffsetY - State.PanStartOffset.Y) * View.Zoom);
        return true;
    }
    if (button == TMouseButton::Right) {
        result = Editor.EndFlexDrawing(false);
        return true;
    }
    if (button != TMouseButton::Left)
        return true;
    if (flex.FlexJointsOverlap) {
        // The remainder reaches exactly to the free end met: it becomes the closing section.
        const double rest = piece->Remainder ? piece->Remainder->GetLength() : 0;
        if (rest > 0.1)
            piece->AddStraightSection(rest);
        result = Editor.EndFlexDrawing(false);
        return true;
    }
    if (flex.FlexAutoConnected) {
        // Connected automatically but not within the joining tolerance: the drawing ends as drawn and
        // the end stays free, and the status bar says so.
        result = Editor.EndFlexDrawing(true);
        if (!State.FlexDrawing)
            result.Message = Translate(QStringLiteral("$FlexEndNotJoined"));
        return true;
    }
    TJunctionPoint end;
    piece->GetEndJoint(false, end);
    flex.FlexSectionStart = View.PlanToScreen(end.X, end.Y);
    flex.FlexLiveDistance = 0;
    flex.FlexSectionsAdded = 0;
    Editor.ShowFlexRemaining();
    if (RoundToDigits(1, piece->GetLength()) == RoundToDigits(1, piece->PieceLength) || IsExtendableFlex(*piece))
        result = Editor.EndFlexDrawing(false);
    result.Repaint = true;
    return true;
}

// Backspace takes back the last fixed section and lets the pointer bend a new live one at once.
bool TFlexTool::Backspace(TEditorResult &result)
{
    result = Editor.StepBackFlexSection(false);
    return true;
}

TEditorResult TFlexTool::Escape()
{
    return Cancel();
}

// Esc while drawing: the new piece goes (with any continuation pieces), or the re-shaped piece is put
// back as it was; no undo step.
TEditorResult TFlexTool::Cancel()
{
    TEditorResult result;
    TFlexDrawState &flex = Flex;
    State.FlexDrawing = false;
    flex.FlexSectionsAdded = 0;
    if (flex.FlexAutoConnected && flex.FlexPieceIndex >= 0)
        TFlexDrawing(PlanRef, View, flex, State.SnapPairs).RemoveContinuationPieces();
    flex.FlexAutoConnected = false;
    // Pieces the toolbox chained behind the first one go with it.
    for (; flex.FlexExtraPieces > 0 && PlanRef.RailCount() > 1; --flex.FlexExtraPieces)
        PlanRef.RemoveRail(PlanRef.RailCount() - 1);
    flex.FlexExtraPieces = 0;
    if (!State.FlexReshaping) {
        if (LastFlexPiece(std::as_const(PlanRef)))
            PlanRef.RemoveRail(PlanRef.RailCount() - 1);
        if (PlanRef.RailCount() == 0)
            PlanRef.NextFreePoint();
    }
    if (Host.IsToolboxVisible())
        Host.ShowFlexToolbox(false, QString());
    State.SnapPairs.clear();
    if (State.FlexReshaping) {
        const uint8_t shown = PlanRef.StartPointShown();
        if (PlanRef.RailCount() > 0)
            PlanRef.RemoveRail(PlanRef.RailCount() - 1);
        if (flex.FlexSavedCopy) {
            std::unique_ptr<TRail> back = flex.FlexSavedCopy->CreateCopy();
            back->RefreshSectionLabels();
            PlanRef.AddRail(std::move(back));
        }
        flex.FlexSavedCopy.reset();
        PlanRef.ReconnectAll(false);
        PlanRef.SetStartPointShown(shown);
        State.FlexReshaping = false;
        PlanRef.SetCurrentFreePointIndex(-1);
    } else if (PlanRef.UndoTop() >= 0) {
        PlanRef.SetCurrentFreePointIndex(PlanRef.UndoRecord(PlanRef.UndoTop()).FreePoint);
    }
    // On a plan left empty the shown start point is the only free end: it stays the active one, so the
    // next part click lays there.
    if (PlanRef.RailCount() == 0 && PlanRef.StartPointShown() && PlanRef.CurrentFreePoint() < 0)
        PlanRef.NextFreePoint();
    // The drawing has put the plan back itself; a drop that started it records no step either.
    Editor.KeepGesture();
    flex.FlexLiveDistance = 0;
    flex.FlexLastLength = 0;
    Editor.EndMoveMode();
    result.Message = QString();
    if (PlanRef.CurrentFreePoint() >= 0)
        Host.ShowFreePointInStatus();
    result.Repaint = result.Handled = true;
    return result;
}

// The end the drawing connected to last goes with its piece; the drawn piece's index names nothing past
// the plan's pieces.
void TFlexTool::FollowPlan()
{
    TJunctionPoint &target = Flex.FlexTarget;
    if (target.Owner && PlanRef.IndexOfRail(target.Owner) < 0)
        target.Owner = target.Neighbour = nullptr;
    if (Flex.FlexPieceIndex >= PlanRef.RailCount())
        Flex.FlexPieceIndex = -1;
}
