/** @file editor_flex.cpp The editor's flex-drawing commands: entering the mode, stepping back, finishing
 *  and re-shaping a piece. The pointer moves, releases and Esc while a piece is drawn are the flex
 *  tool's (flex_tool.cpp). */
#include "editing/editor.h"

#include <cmath>

#include "editing/flex_drawing.h"
#include "editing/flex_tool.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace EditorFlexImpl {

// The choice follows the kind of piece, so starting a drawing and re-shaping a piece both store
// and show the same cancel text for the same kind.
QString CancelTextFor(const TRail &piece)
{
    return Translate(IsExtendableFlex(piece) ? QStringLiteral("$CancelExtendableRailMenuMsg")
                                             : QStringLiteral("$CancelFlexRailMenuMsg"));
}

} // namespace EditorFlexImpl

// The remaining length in the toolbox: "%.1f mm" or "%.2f in".
void TEditor::ShowFlexRemaining()
{
    const TFlexRail *piece = LastFlexPiece(std::as_const(PlanRef));
    if (!piece || !Host.IsToolboxVisible())
        return;
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");
    // What is left is the piece's full length minus the length already laid: with a UnitFactor of
    // 1, a 900 piece with 650 laid reads 250.0 in millimetres.
    Host.ShowFlexToolbox(true, FormatDelphi(f + UnitCaption(), {(piece->PieceLength - piece->GetLength()) / UnitFactor}));
    // StepBackFlexSection compares the piece's length with this value to tell whether the piece
    // has grown since the last read-out.
    FlexState().FlexLastLength = piece->GetLength();
}

// Without a flex piece to draw, it returns an empty result and leaves the state, the menu and the
// panels untouched.
TEditorResult TEditor::BeginFlexDrawing(bool toolboxForEveryKind)
{
    TEditorResult result;
    const TFlexRail *piece = LastFlexPiece(std::as_const(PlanRef));
    if (!piece)
        return result;
    State.FlexDrawing = true;
    // The whole drawing state is replaced, so no counters or saved copy of an earlier drawing
    // carry over. The section start has to be set after this.
    FlexState() = TFlexDrawState{};
    const TJunctionPoint &j0 = piece->Joints.at(0);
    FlexState().FlexSectionStart = View.PlanToScreen(j0.X, j0.Y);
    State.MainMenuEnabled = false;
    State.CancelText = EditorFlexImpl::CancelTextFor(*piece);
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    // Extendable pieces get the read-out only when the caller asks for it for every kind.
    if ((toolboxForEveryKind || !IsExtendableFlex(*piece)) && Host.IsToolboxVisible()) {
        const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");
        Host.ShowFlexToolbox(true, FormatDelphi(f + UnitCaption(), {piece->PieceLength / UnitFactor}));
    }
    result.Message = IsExtendableFlex(*piece) ? Translate(QStringLiteral("$ExtendableRail")) + QStringLiteral(": ") +
                                                    Translate(QStringLiteral("$ExtendableRailInfo"))
                                              : Translate(QStringLiteral("$FlexRail"));
    result.Repaint = true;
    return result;
}

TEditorResult TEditor::FinishFlexDrawing()
{
    return EndFlexDrawing(false);
}

// Outside the mode, or while the piece has no length yet, nothing changes and an empty result
// comes back; in the second case the drawing mode stays on.
TEditorResult TEditor::EndFlexDrawing(bool keepEndUnlinked)
{
    TEditorResult result;
    if (!State.FlexDrawing)
        return result;
    TFlexRail *piece = LastFlexPiece(PlanRef);
    if (!piece || !(piece->GetLength() > 0))
        return result;
    piece->SetFinished(true);
    State.FlexDrawing = State.FlexReshaping = false;
    TFlexDrawState &flex = FlexState();
    flex.FlexAutoConnected = false;
    flex.FlexSectionsAdded = 0;
    flex.FlexLiveDistance = 0;
    flex.FlexSavedCopy.reset();
    State.SnapPairs.clear();
    // Reconnecting can link the free end to a neighbour, so keepEndUnlinked is applied afterwards,
    // to the end of the last rail. Both come before the commit and so belong to the same undo
    // step.
    PlanRef.ReconnectAll(true);
    if (keepEndUnlinked) {
        const TJunctionPoint &end = PlanRef.ReadRail(PlanRef.RailCount() - 1).Joints.at(1);
        if (end.Neighbour)
            PlanRef.UnlinkJoints(TJunctionPoints{end}, 0);
    }
    // The drawing (with the drop that started it, if any) is one undo step.
    CommitGesture(QStringLiteral("Flexible track"));
    if (Host.IsToolboxVisible())
        Host.ShowFlexToolbox(false, QString());
    flex.FlexLastLength = 0;
    flex.FlexExtraPieces = 0;
    if (auto *stretch = dynamic_cast<TStretchRail *>(piece))
        stretch->RefreshSectionLabels();
    EndMoveMode();
    Host.UpdateEditCommands();
    result.Message = QString();
    result.Repaint = true;
    return result;
}

// With redraw set, the last section is removed, even if it is the only one, and the plan is just
// repainted. Without it, at least two sections are needed, and the pointer move is replayed so
// that drawing goes on from the new end.
TEditorResult TEditor::StepBackFlexSection(bool redraw)
{
    TEditorResult result;
    result.Handled = true;
    if (!State.FlexDrawing)
        return result;
    TFlexDrawState &flex = FlexState();
    // Pieces an automatic connection appended go first: the step back works on the piece drawn.
    if (flex.FlexAutoConnected) {
        TFlexDrawing(PlanRef, View, flex, State.SnapPairs).RemoveContinuationPieces();
        flex.FlexAutoConnected = false;
    }
    TFlexRail *piece = LastFlexPiece(PlanRef);
    if (!piece || !(piece->SectionCount() > 1 || (piece->SectionCount() == 1 && redraw)))
        return result;
    piece->SetFinished(false);
    // This has to be measured before any section is removed. Without redraw, a grown piece loses
    // one section more: with three sections and FlexSectionsAdded at 0, one is left if it has
    // grown, two if not.
    const bool grown = piece->GetLength() > flex.FlexLastLength;
    for (; flex.FlexSectionsAdded > 0; --flex.FlexSectionsAdded)
        piece->RemoveLastSection();
    piece->RemoveLastSection();
    if (grown && !redraw)
        piece->RemoveLastSection();
    TJunctionPoint end;
    piece->GetEndJoint(false, end);
    // Drawing resumes at the new free end, so the section start and the press point both move
    // there, in screen coordinates.
    flex.FlexSectionStart = State.PlanPressPoint = View.PlanToScreen(end.X, end.Y);
    flex.FlexLiveDistance = 0;
    State.SnapPairs.clear();
    ShowFlexRemaining();
    if (redraw) {
        result.Repaint = true;
    } else {
        // Replays the last known pointer position; only its texts are taken over, so Handled stays
        // true.
        const TEditorResult moved = MouseMove(0, State.PlanMousePos.X, State.PlanMousePos.Y);
        result.Message = moved.Message;
        result.PointerText = moved.PointerText;
        result.Repaint = true;
    }
    Host.ShowFreePointInStatus();
    return result;
}

TEditorResult TEditor::EditFlexRailClick()
{
    TEditorResult result;
    const int32_t index = PlanRef.SingleSelectedRailIndex();
    if (index < 0 || !dynamic_cast<const TFlexRail *>(&PlanRef.ReadRail(index)))
        return result;
    State.HeightTarget.Owner = nullptr;
    TFlexDrawState &flex = FlexState();
    flex = TFlexDrawState{};
    // The copy is taken before the ends are swapped, the end is unlinked or sections are removed,
    // so it holds the piece as it was.
    flex.FlexSavedCopy = std::shared_ptr<TRail>(PlanRef.ReadRail(index).CreateCopy());
    auto *piece = static_cast<TFlexRail *>(PlanRef.GetRail(index));
    // The end nearer to the press becomes the moving end.
    const TCoord press = ToPlan(State.PlanPressPoint.X, State.PlanPressPoint.Y);
    const TJunctionPoint &j0 = piece->Joints.at(0), &j1 = piece->Joints.at(1);
    // If the press is 5 from joint 0 and 80 from joint 1, the start is changed so that the pressed
    // end can move; at equal distances the piece keeps its direction.
    if (PointDistance(press.X, press.Y, j1.X, j1.Y) > PointDistance(press.X, press.Y, j0.X, j0.Y))
        piece->ChangeStartJoint(1);
    TJunctionPoint end = piece->Joints.at(1);
    end.Z = piece->Joints.at(0).Z;
    // Noted before the unlinking below, because the check for a closing section still needs it.
    const bool wasConnected = end.Neighbour != nullptr;
    piece->SetJoint(1, end);
    if (wasConnected)
        PlanRef.UnlinkJoints(TJunctionPoints{piece->Joints.at(1)}, 0);
    // The move changes the rail's index, so the piece is fetched again by the new one.
    // EndFlexDrawing relies on the last rail when it unlinks the end.
    const int32_t last = PlanRef.MoveRailToEnd(index);
    piece = static_cast<TFlexRail *>(PlanRef.GetRail(last));
    State.FlexDrawing = State.FlexReshaping = true;
    piece->SetFinished(false);
    TJunctionPoint start;
    piece->GetEndJoint(true, start);
    flex.FlexSectionStart = View.PlanToScreen(start.X, start.Y);
    flex.FlexLiveDistance = 0;
    // A short closing section that joined the end goes together with the last real section.
    if (wasConnected && piece->SectionCount() > 0 && piece->Sections.back()->GetLength() < piece->Metrics.Gauge) {
        piece->RemoveLastSection();
        piece->GetEndJoint(true, start);
        flex.FlexSectionStart = View.PlanToScreen(start.X, start.Y);
    }
    piece->RemoveLastSection();
    State.MainMenuEnabled = false;
    State.CancelText = EditorFlexImpl::CancelTextFor(*piece);
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    if (!IsExtendableFlex(*piece))
        ShowFlexRemaining();
    result.Repaint = true;
    return result;
}
