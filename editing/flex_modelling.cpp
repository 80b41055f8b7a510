/** @file flex_modelling.cpp Typed sections of the flexible piece being drawn, the chaining of further
 *  pieces when a section overflows, and the panel's step back, fix and delete. */
#include "editing/flex_modelling.h"

#include <cmath>

#include "editing/editor.h"
#include "editing/flex_drawing.h"
#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"

namespace FlexModellingImpl {

constexpr double DegToRad = M_PI / 180.0;
// An overflow below this (degrees or mm) is rounding, not a further piece.
constexpr double Epsilon = 1e-9;
// The most pieces one typed section may add after the drawn piece; a value that would take more (or a
// piece too short to lay any) is refused before anything is laid.
constexpr double MostExtraPieces = 5000;
constexpr double ShortestPieceLength = 1;

// Whether a run of `overflow` (mm, or degrees with `per` degrees a piece) beyond the drawn piece fits
// in the pieces one section may add.
bool OverflowFits(double overflow, double per, double pieceLength)
{
    return overflow <= Epsilon || (pieceLength >= ShortestPieceLength && per > Epsilon && overflow / per <= MostExtraPieces);
}

// The message for a typed value the pieces cannot lay.
TCommandMessage ValueTooLarge(const QString &text)
{
    return TCommandMessage{FormatDelphi(Translate(QStringLiteral("$eInvalidValue")), {text}), TMsgDlgType::mtWarning};
}

enum class TValueKind : uint8_t { Length, Angle };

// Reads one box: missing and unreadable texts are errors, a length ≤ 0 or an angle of 0 a warning.
std::optional<double> ReadValue(const QString &text, TValueKind kind, std::optional<TCommandMessage> &box)
{
    if (text.isEmpty()) {
        box = TCommandMessage{Translate(QStringLiteral("$eMissingValues")), TMsgDlgType::mtError};
        return std::nullopt;
    }
    const std::optional<double> value = TryStrToFloat(text);
    if (!value || !std::isfinite(*value)) {
        box = TCommandMessage{FormatDelphi(Translate(QStringLiteral("$eInvalidValue")), {text}), TMsgDlgType::mtError};
        return std::nullopt;
    }
    const bool bad = kind == TValueKind::Length ? *value <= 0 : *value == 0;
    if (bad) {
        const QString shown = text.trimmed() + (kind == TValueKind::Length ? QStringLiteral(" <= 0") : QStringLiteral(" = 0"));
        box = TCommandMessage{FormatDelphi(Translate(QStringLiteral("$eInvalidValue")), {shown}), TMsgDlgType::mtWarning};
        return std::nullopt;
    }
    return value;
}

QString RemainingText(const TFlexRail &piece)
{
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");
    const QString unit = Settings.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in");
    return FormatDelphi(f + unit, {(piece.PieceLength - piece.GetLength()) / UnitFactor});
}

// The radius the piece's last section was laid with; the fallback when it is no curve.
double LaidRadius(const TFlexRail &piece, double fallback)
{
    if (piece.SectionCount() == 0)
        return fallback;
    const auto *curve = dynamic_cast<const TCurvedRail *>(piece.Sections.back().get());
    return curve && curve->Radius > 0 ? curve->Radius : fallback;
}

} // namespace FlexModellingImpl

// Every button needs a drawing under way; otherwise the message says how to start one.
bool TFlexModelling::Guard(std::optional<TCommandMessage> &box) const
{
    TRailway &plan = Editor.Plan();
    if (plan.RailCount() > 0 && Editor.State.FlexDrawing)
        return true;
    const int32_t single = plan.SingleSelectedRailIndex();
    if (single >= 0 && dynamic_cast<const TFlexRail *>(&plan.ReadRail(single))) {
        QString text = Translate(QStringLiteral("$wMustActivateFlex"));
        const int at = text.indexOf(QStringLiteral("%s "));
        if (at >= 0)
            text.replace(at, 3, QStringLiteral("\n\n"));
        box = TCommandMessage{text, TMsgDlgType::mtInformation};
    } else {
        box = TCommandMessage{Translate(QStringLiteral("$wNoActiveFlex")), TMsgDlgType::mtInformation};
    }
    return false;
}

TFlexRail *TFlexModelling::DrawnPiece()
{
    TRailway &plan = Editor.Plan();
    if (plan.RailCount() == 0 || !dynamic_cast<const TFlexRail *>(&plan.ReadRail(plan.RailCount() - 1)))
        return nullptr;
    return static_cast<TFlexRail *>(plan.GetRail(plan.RailCount() - 1));
}

// The section the pointer bends (and the sections or pieces its connection added) give way to the typed
// one.
void TFlexModelling::WithdrawPreview()
{
    TEditorState &state = Editor.State;
    TFlexDrawState &flex = Editor.FlexState();
    if (flex.FlexAutoConnected) {
        TFlexDrawing(Editor.Plan(), View, flex, state.SnapPairs).RemoveContinuationPieces();
        flex.FlexAutoConnected = false;
    }
    TFlexRail *piece = DrawnPiece();
    if (!piece || flex.FlexLiveDistance == 0 || state.PanMode || piece->SectionCount() == 0)
        return;
    piece->RemoveLastSection();
    for (; flex.FlexSectionsAdded > 0; --flex.FlexSectionsAdded)
        piece->RemoveLastSection();
    flex.FlexLiveDistance = 0;
}

// A further piece of the first one's kind starts where `behind` ends, linked to it; `behind` is finished.
TFlexRail *TFlexModelling::Chain(TFlexRail &behind, const TFlexRail &first)
{
    behind.SetFinished(true);
    TJunctionPoint start;
    behind.GetEndJoint(false, start);
    std::unique_ptr<TFlexRail> next;
    if (dynamic_cast<const TFlexPath *>(&first))
        next = std::make_unique<TFlexPath>(behind.Name, behind.PartNumber, behind.Metrics, start, behind.PieceLength,
                                           behind.MinRadiusLimit, true);
    else
        next = std::make_unique<TFlexRail>(behind.Name, behind.PartNumber, behind.Metrics, start, behind.PieceLength,
                                           behind.MinRadiusLimit, true);
    next->LibraryRef = behind.LibraryRef;
    for (int32_t g = 0; g < first.AccessoryGroupCount(); ++g) {
        const TRailAccessories &group = first.GetAccessoryGroup(g);
        if (group.empty())
            continue;
        next->AddAccessoryGroup(group.front(), false);
        if (group.size() > 1)
            next->InsertAccessoryRows(group, 1, next->AccessoryGroupCount() - 1);
    }
    next->SetColor(first.Color);
    next->SetSelected(first.Selected);
    next->SetLayer(first.Layer);
    next->SetPropFlags(first.PropFlags);
    TRailway &plan = Editor.Plan();
    const int32_t at = plan.AddRail(std::move(next));
    return static_cast<TFlexRail *>(plan.GetRail(at));
}

TFlexPanelOutcome TFlexModelling::FinishSection(TFlexRail &piece, int32_t focusBox, bool fix)
{
    TFlexPanelOutcome out;
    TFlexDrawState &flex = Editor.FlexState();
    TJunctionPoint end;
    piece.GetEndJoint(false, end);
    flex.FlexSectionStart = View.PlanToScreen(end.X, end.Y);
    flex.FlexLiveDistance = 0;
    flex.FlexSectionsAdded = 0;
    Editor.State.SnapPairs.clear();
    out.FocusBox = focusBox;
    out.Remaining = FlexModellingImpl::RemainingText(piece);
    flex.FlexLastLength = piece.GetLength();
    Host.ShowFreePointInStatus();
    out.Done = out.Repaint = out.ClearStatus = true;
    if (fix) {
        const TFlexPanelOutcome fixed = Fix();
        out.FocusMain = fixed.FocusMain;
        if (fixed.Remaining)
            out.Remaining = fixed.Remaining;
        if (fixed.FocusMain)
            out.FocusBox = -1;
    }
    return out;
}

TFlexPanelOutcome TFlexModelling::AddFlexStraight(const QString &length, bool autoAdd)
{
    TFlexPanelOutcome out;
    if (!Guard(out.Box))
        return out;
    if (!DrawnPiece())
        return out;
    const std::optional<double> c = FlexModellingImpl::ReadValue(length, FlexModellingImpl::TValueKind::Length, out.Box);
    if (!c) {
        out.FocusBox = 0;
        return out;
    }
    const double l = *c * UnitFactor;
    {
        const TFlexRail &drawn = *DrawnPiece();
        const double over = l - (drawn.PieceLength - drawn.GetLength());
        if (autoAdd && !FlexModellingImpl::OverflowFits(over, drawn.PieceLength, drawn.PieceLength)) {
            out.Box = FlexModellingImpl::ValueTooLarge(length);
            out.FocusBox = 0;
            return out;
        }
    }
    WithdrawPreview();
    TFlexRail *p = DrawnPiece();
    const double rest = p->PieceLength - p->GetLength();
    double g = 0;
    bool fix = false;
    if (l >= rest) {
        if (autoAdd)
            g = l - rest;
        else
            fix = true;
    }
    p->AddStraightSection(l);
    TFlexRail *q = p;
    if (autoAdd) {
        const TFlexRail &first = *p;
        // Each added piece takes its nominal length off the overflow, which was counted above.
        // An overflow the file would write as no length (below half a thousandth) lays no further piece.
        for (int32_t added = 0; RoundToDigits(3, g) > 0 && q->PieceLength - q->GetLength() < g &&
                                added <= FlexModellingImpl::MostExtraPieces;
             ++added) {
            TFlexRail *n = Chain(*q, first);
            n->AddStraightSection(g);
            ++Editor.FlexState().FlexExtraPieces;
            q = n;
            if (g > n->PieceLength)
                g -= n->PieceLength;
            else
                break;
        }
    }
    return FinishSection(*q, 0, fix);
}

TFlexPanelOutcome TFlexModelling::AddFlexCurve(const QString &radius, const QString &angle, bool autoAdd)
{
    using namespace FlexModellingImpl;
    TFlexPanelOutcome out;
    if (!Guard(out.Box))
        return out;
    if (!DrawnPiece())
        return out;
    const std::optional<double> r = ReadValue(radius, TValueKind::Length, out.Box);
    if (!r) {
        out.FocusBox = 1;
        return out;
    }
    const std::optional<double> typed = ReadValue(angle, TValueKind::Angle, out.Box);
    if (!typed) {
        out.FocusBox = 2;
        return out;
    }
    const uint8_t d = *typed < 0 ? 1 : 0;
    const double a = NormalizeAngle(std::fabs(*typed));
    const double bigR = *r * UnitFactor;
    {
        // The overflow is counted with the radius the piece lays (its limits may raise the typed one),
        // found on a copy.
        const TFlexRail &drawn = *DrawnPiece();
        double laidRadius = bigR;
        if (std::unique_ptr<TRail> copy = drawn.CreateCopy(); auto *trial = dynamic_cast<TFlexRail *>(copy.get())) {
            trial->AddCurvedSection(d, true, bigR, a);
            laidRadius = LaidRadius(*trial, bigR);
        }
        const double k = laidRadius * DegToRad;
        const double over = a - (drawn.PieceLength - drawn.GetLength()) / k;
        if (autoAdd && !OverflowFits(over, drawn.PieceLength / k, drawn.PieceLength)) {
            out.Box = ValueTooLarge(radius);
            out.FocusBox = 1;
            return out;
        }
    }
    WithdrawPreview();
    TFlexRail *p = DrawnPiece();
    const double rest = p->PieceLength - p->GetLength();
    p->AddCurvedSection(d, true, bigR, a);
    // The piece may raise the radius to its limit: the overflow is measured with the radius laid, so
    // that the chained pieces together turn by the typed angle.
    const double k = LaidRadius(*p, bigR) * DegToRad;
    double per = 0, left = 0;
    bool fix = false;
    if (k * a >= rest) {
        if (autoAdd) {
            per = p->PieceLength / k;
            left = a - rest / k;
        } else {
            fix = true;
        }
    }
    TFlexRail *q = p;
    if (autoAdd) {
        const TFlexRail &first = *p;
        // Each added piece takes `per` off what is left, which was counted above.
        // An overflow the file would write as no angle (below half a ten-thousandth) lays no further piece.
        for (int32_t added = 0; RoundToDigits(4, left) > 0 && per > Epsilon && added <= MostExtraPieces; ++added) {
            TFlexRail *n = Chain(*q, first);
            n->AddCurvedSection(d, true, bigR, left);
            ++Editor.FlexState().FlexExtraPieces;
            q = n;
            if (left > per)
                left -= per;
            else
                break;
        }
    }
    return FinishSection(*q, 1, fix);
}

TFlexPanelOutcome TFlexModelling::StepBack()
{
    TFlexPanelOutcome out;
    if (!Guard(out.Box))
        return out;
    const TEditorResult result = Editor.StepBackFlexSection(true);
    out.Done = out.Repaint = result.Repaint;
    if (const TFlexRail *piece = DrawnPiece())
        out.Remaining = FlexModellingImpl::RemainingText(*piece);
    return out;
}

TFlexPanelOutcome TFlexModelling::Fix()
{
    TFlexPanelOutcome out;
    if (!Guard(out.Box))
        return out;
    if (!DrawnPiece())
        return out;
    TFlexDrawState &flex = Editor.FlexState();
    if (flex.FlexLastLength == 0) {
        out.Box = TCommandMessage{Translate(QStringLiteral("$wAtLeastOneFlexSectionNeeded")), TMsgDlgType::mtWarning};
        return out;
    }
    WithdrawPreview();
    TFlexRail *p = DrawnPiece();
    if (p->GetLength() > flex.FlexLastLength)
        p->RemoveLastSection();
    Editor.FinishFlexDrawing();
    out.Done = !Editor.State.FlexDrawing;
    out.FocusMain = out.Repaint = true;
    out.Remaining = QString();
    return out;
}

TFlexPanelOutcome TFlexModelling::Delete()
{
    TFlexPanelOutcome out;
    if (!Guard(out.Box))
        return out;
    TEditorState &state = Editor.State;
    TFlexDrawState &flex = Editor.FlexState();
    TRailway &plan = Editor.Plan();
    WithdrawPreview();
    state.FlexDrawing = false;
    for (int32_t i = 0; i <= flex.FlexExtraPieces && plan.RailCount() > 0; ++i)
        plan.RemoveRail(plan.RailCount() - 1);
    // A re-shaped piece was part of the plan: its deletion is a change the user can undo. A new piece
    // (and a drop that started it) leaves no step.
    if (state.FlexReshaping)
        Editor.CommitGesture(QStringLiteral("Delete"));
    else
        Editor.KeepGesture();
    state.FlexReshaping = false;
    flex = TFlexDrawState{};
    state.SnapPairs.clear();
    if (plan.RailCount() == 0)
        plan.NextFreePoint();
    Editor.EndMoveMode();
    Host.UpdateEditCommands();
    out.Done = out.SelectorEnabled = out.FocusMain = out.Repaint = out.ClearStatus = true;
    out.Title = Translate(QStringLiteral("$ToolboxFlexSelect"));
    out.Remaining = QString();
    return out;
}
