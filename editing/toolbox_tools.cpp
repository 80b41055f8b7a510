/** @file toolbox_tools.cpp The toolbox's start-point, baseboard, move and height-shift commands. */
#include "editing/toolbox_tools.h"

#include <cmath>
#include <initializer_list>

#include "editing/baseboard_tool.h"
#include "editing/editor.h"
#include "figures/fig_acc.h"
#include "figures/figure.h"
#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "switchwork/rail_container.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace ToolboxToolsImpl {

TCommandMessage Inform(const char *key)
{
    return TCommandMessage{Translate(QString::fromLatin1(key)), TMsgDlgType::mtInformation};
}

TCommandMessage Warn(const char *key)
{
    return TCommandMessage{Translate(QString::fromLatin1(key)), TMsgDlgType::mtWarning};
}

TCommandMessage MissingValues()
{
    return TCommandMessage{Translate(QStringLiteral("$eMissingValues")), TMsgDlgType::mtError};
}

// Turns a typed length in display units into whole plan mm, since baseboard corners have integer
// coordinates. With a UnitFactor of 10, an entry of 12.34 gives 123.4 and is stored as 123.
int32_t ToPlanMm(double displayValue)
{
    return DRound(displayValue * UnitFactor);
}

// Pieces whose every joint follows a height shift; any other piece moves its joint 0 only.
bool ShiftsAllJoints(const TRail &piece)
{
    return dynamic_cast<const TStraightRail *>(&piece) || dynamic_cast<const TCurvedRail *>(&piece) ||
           dynamic_cast<const TFlexRail *>(&piece) || dynamic_cast<const TRailContainer *>(&piece);
}

// The number of leading joints a height shift touches. The minimum with the joint count makes this
// 0 for a piece without joints, so the callers' loops never index past the end. ShiftHeight uses
// it for both its below-zero test and the shift itself, so the joints tested are exactly the
// joints moved.
int32_t ShiftedJointCount(const TRail &piece)
{
    return ShiftsAllJoints(piece) ? int32_t(piece.Joints.size()) : std::min<int32_t>(1, int32_t(piece.Joints.size()));
}

// Reads the boxes in order into `values`; the first one that does not convert has been reported and gets the
// focus. @return false then
bool ReadEntries(std::initializer_list<std::pair<const QString *, TEntryRule>> boxes, double *values,
                 TToolboxOutcome &out)
{
    // Counts the boxes in the order given; the same number is the index into `values` and the
    // focus index reported on failure, so callers must list the boxes in the toolbox's order.
    int32_t box = 0;
    for (const auto &[text, rule] : boxes) {
        const std::optional<double> value = ReadEntryNumber(*text, rule, out.Box);
        if (!value) {
            out.FocusBox = box;
            return false;
        }
        // `values` needs room for one number per box. After a failure the entries from the failing
        // box on are left unset, so callers return without reading them.
        values[box++] = *value;
    }
    return true;
}

} // namespace ToolboxToolsImpl

// Converts one box by its rule. A refusal is written only on failure, so a caller can pass its
// outcome's message field directly and return that outcome as it stands.
std::optional<double> ReadEntryNumber(const QString &text, TEntryRule rule, std::optional<TCommandMessage> &refusal)
{
    if (text.trimmed().isEmpty()) {
        // Optional excuses a blank box only: text that is there but does not convert is still
        // refused below.
        if (rule == TEntryRule::Optional)
            return 0.0;
        refusal = ToolboxToolsImpl::MissingValues();
        return std::nullopt;
    }
    const std::optional<double> value = TryStrToFloat(text);
    // Infinity and NaN are refused even if they convert, as they would spread into plan
    // coordinates. Zero fails only under Positive; negative numbers pass as Required or Optional.
    if (!value || !std::isfinite(*value) || (rule == TEntryRule::Positive && *value <= 0)) {
        refusal = TCommandMessage{FormatDelphi(Translate(QStringLiteral("$eInvalidValue")), {text}), TMsgDlgType::mtError};
        return std::nullopt;
    }
    return value;
}

// Outside a baseboard entry every tool may be chosen and `refusal` stays untouched; during one
// only tools 2 and 3 are let through.
bool TToolboxTools::MayChooseTool(int32_t tool, std::optional<TCommandMessage> &refusal) const
{
    if (!Editor.State.ToolboxBaseboardEntry || tool == 2 || tool == 3)
        return true;
    refusal = ToolboxToolsImpl::Inform("$iBBCreatingMode");
    return false;
}

QString TToolboxTools::LastBaseboardPointText() const
{
    const TBaseboard &board = std::as_const(Editor.Plan()).Baseboard();
    if (board.PointCount() == 0)
        return QString();
    const TPoint p = board.GetPoint(board.PointCount() - 1);
    // Stored plan mm are divided by UnitFactor to give display units, the reverse of ToPlanMm, and
    // shown without decimals.
    return FormatDelphi(QStringLiteral("X = %.0f; Y = %.0f"), {p.X / UnitFactor, p.Y / UnitFactor});
}

TToolboxOutcome TToolboxTools::PlaceNewStartPoint(const QString &x, const QString &y, const QString &angle)
{
    TToolboxOutcome out;
    double v[3];
    using enum TEntryRule;
    // All boxes are read before anything is changed, so a refused entry leaves the selection and
    // the old start point alone. A blank angle counts as 0.
    if (!ToolboxToolsImpl::ReadEntries({{&x, Required}, {&y, Required}, {&angle, Optional}}, v, out))
        return out;
    const double *px = &v[0], *py = &v[1], *a = &v[2];
    TRailway &plan = Editor.Plan();
    plan.DeselectAll();
    Editor.State.HeightTarget.Owner = nullptr;
    // The position is passed on unrounded, unlike baseboard corners, which go through ToPlanMm.
    plan.SetFreePoint(*px * UnitFactor, *py * UnitFactor, NormalizeAngle(*a), Editor.State.BridgeTunnelMode);
    Host.ShowFreePointInStatus();
    out.Done = out.FocusMain = out.Repaint = out.ClearStatus = true;
    return out;
}

TToolboxOutcome TToolboxTools::MakeRectangularBaseboard(const QString &a, const QString &b)
{
    using ToolboxToolsImpl::ToPlanMm;
    TToolboxOutcome out;
    double v[2];
    if (!ToolboxToolsImpl::ReadEntries({{&a, TEntryRule::Positive}, {&b, TEntryRule::Positive}}, v, out))
        return out;
    const double *sa = &v[0], *sb = &v[1];
    // Opened only once both sides have been read, so a refused entry starts no edit. Clearing,
    // adding the corners and orienting them all belong to the one step committed below.
    TBaseboard &board = Editor.GestureEdit().Baseboard();
    board.Clear();
    board.AddPoint({0, 0});
    board.AddPoint({ToPlanMm(*sa), 0});
    board.AddPoint({ToPlanMm(*sa), ToPlanMm(*sb)});
    board.AddPoint({0, ToPlanMm(*sb)});
    board.NormalizeOrientation();
    Editor.CommitGesture(QStringLiteral("Baseboard"));
    // The tool may not exist yet, hence the pointer test.
    if (TBaseboardTool *tool = Editor.FindTool<TBaseboardTool>())
        tool->ItemChecked = false;
    Host.UpdateEditCommands();
    out.Done = out.FocusMain = out.Repaint = out.ClearStatus = true;
    return out;
}

// The entry in the toolbox is one edit of the editor's from its first point: Esc in the main window puts
// the outline back, the finish makes the entry one undo step. The outline as it was stays shown grey.
void TToolboxTools::StartEntry()
{
    TEditorState &state = Editor.State;
    // Only the first call of an entry takes the backup; later points also come through here and
    // would otherwise replace it with the half-entered outline.
    if (!state.ToolboxBaseboardEntry)
        Editor.BaseboardTool().Backup = Editor.GestureEdit().Baseboard().GetPoints();
    state.ToolboxBaseboardEntry = true;
    state.MainMenuEnabled = false;
    state.CancelText = Translate(QStringLiteral("$CancelBaseboardMenuMsg"));
    Host.EnableMainMenu(false, state.CancelText);
    Host.EnablePanels(false);
}

// Closes the entry's state after its edit has been committed; both callers commit first. It also
// runs when no entry was open, as when an outline is cleared directly.
void TToolboxTools::EndEntry()
{
    TEditorState &state = Editor.State;
    state.ToolboxBaseboardEntry = false;
    if (TBaseboardTool *tool = Editor.FindTool<TBaseboardTool>()) {
        tool->Backup.clear();
        tool->ItemChecked = false;
    }
    Editor.EndMoveMode();
    Host.UpdateEditCommands();
}

TToolboxOutcome TToolboxTools::AddBaseboardPoint(const QString &x, const QString &y, bool relative)
{
    TToolboxOutcome out;
    const TBaseboard &board = std::as_const(Editor.Plan()).Baseboard();
    const bool hasPoints = board.PointCount() > 0;
    // Two blank offsets from an existing point would only repeat that point, so they are reported
    // as missing. For the first point they are accepted and, read as 0, place it at the origin.
    if (relative && hasPoints && x.trimmed().isEmpty() && y.trimmed().isEmpty()) {
        out.Box = ToolboxToolsImpl::MissingValues();
        out.FocusBox = 0;
        return out;
    }
    const TEntryRule rule = relative ? TEntryRule::Optional : TEntryRule::Required;
    double v[2];
    if (!ToolboxToolsImpl::ReadEntries({{&x, rule}, {&y, rule}}, v, out))
        return out;
    double *px = &v[0], *py = &v[1];
    // The boxes hold display units, so the last corner is converted before the offset is added.
    // With a UnitFactor of 10, a last X of 500 mm and an offset of 2.5 give 52.5, which becomes
    // 525 mm.
    if (relative && hasPoints) {
        const TPoint last = board.GetPoint(board.PointCount() - 1);
        *px += last.X / UnitFactor;
        *py += last.Y / UnitFactor;
    }
    const TPoint point{ToolboxToolsImpl::ToPlanMm(*px), ToolboxToolsImpl::ToPlanMm(*py)};
    if (hasPoints) {
        const TPoint last = board.GetPoint(board.PointCount() - 1);
        // A point equal to the last one after rounding is dropped silently, before StartEntry, so
        // it does not lock the menu and panels.
        if (last.X == point.X && last.Y == point.Y)
            return out;
    }
    StartEntry();
    TBaseboard &entered = Editor.GestureEdit().Baseboard();
    entered.AddPoint(point);
    Editor.Plan().SelectBaseboard(false);
    Editor.Plan().SelectBaseboardCorner(-1);
    // The flag is raised just for the crossing test and lowered before its result is handled.
    Editor.State.BaseboardDrawing = true;
    const bool crossing = entered.IsSelfIntersecting(true);
    Editor.State.BaseboardDrawing = false;
    if (crossing) {
        out.Box = ToolboxToolsImpl::Warn("$eCannotPlaceBBpoint");
        // The last point is the one just added, so this restores the outline; the entry itself
        // stays open.
        entered.DeleteLastPoint();
    }
    out.Done = out.Repaint = true;
    return out;
}

TToolboxOutcome TToolboxTools::DeleteBaseboardPoint()
{
    TToolboxOutcome out;
    if (std::as_const(Editor.Plan()).Baseboard().PointCount() == 0)
        return out;
    // Removing the only point is a clear: it is committed at once and ends the entry, rather than
    // leaving an entry with an empty outline.
    if (std::as_const(Editor.Plan()).Baseboard().PointCount() == 1)
        return ClearBaseboard();
    // The edit opened here (or the entry's) remembers the outline as it was before this deletion.
    const bool entering = Editor.State.ToolboxBaseboardEntry;
    TBaseboard &board = Editor.GestureEdit().Baseboard();
    // Copied before the deletion, so that the corner can be put back if the shorter outline
    // crosses itself.
    const TPoint removed = board.GetPoint(board.PointCount() - 1);
    board.DeleteLastPoint();
    Editor.State.BaseboardDrawing = true;
    const bool crossing = board.IsSelfIntersecting(true);
    Editor.State.BaseboardDrawing = false;
    if (crossing) {
        out.Box = ToolboxToolsImpl::Warn("$eCannotDeleteBBpoint");
        board.AddPoint(removed);
        // Only an edit opened by this call is abandoned. During an entry the edit also holds the
        // points entered earlier, which must survive the refusal.
        if (!entering)
            Editor.AbandonGesture();
        return out;
    }
    // Comes after the crossing test, so a refused deletion does not start an entry.
    StartEntry();
    Editor.Plan().SelectBaseboard(false);
    Editor.Plan().SelectBaseboardCorner(-1);
    out.Done = out.Repaint = true;
    return out;
}

TToolboxOutcome TToolboxTools::FinishBaseboard()
{
    TToolboxOutcome out;
    const TBaseboard &board = std::as_const(Editor.Plan()).Baseboard();
    // Both refusals leave a running entry open, so the user can correct the outline and finish
    // again. At least three points are needed.
    if (board.IsSelfIntersecting(false)) {
        out.Box = ToolboxToolsImpl::Warn("$wCannotCloseBBshape");
        return out;
    }
    if (board.PointCount() <= 2) {
        out.Box = ToolboxToolsImpl::Warn("$wNotEnoughBBpoints");
        return out;
    }
    // The entry's edit (or one opened now) becomes the one step.
    Editor.GestureEdit().Baseboard().NormalizeOrientation();
    // The commit must precede EndEntry, which drops the backup and ends the move mode.
    Editor.CommitGesture(QStringLiteral("Baseboard"));
    EndEntry();
    out.Done = out.FocusMain = out.Repaint = out.ClearStatus = true;
    return out;
}

TToolboxOutcome TToolboxTools::ClearBaseboard()
{
    TToolboxOutcome out;
    // During an entry this is the entry's own edit, so the points entered so far and the clearing
    // become one undo step.
    Editor.GestureEdit().Baseboard().Clear();
    Editor.CommitGesture(QStringLiteral("Clear baseboard"));
    EndEntry();
    out.Done = out.FocusMain = out.Repaint = out.ClearStatus = true;
    return out;
}

TToolboxOutcome TToolboxTools::MoveSelection(const QString &dx, const QString &dy)
{
    TToolboxOutcome out;
    TRailway &plan = Editor.Plan();
    if (plan.SelectedRailCount() == 0 && plan.SelectedFigureCount() == 0 && !std::as_const(plan).Baseboard().Selected) {
        out.Box = ToolboxToolsImpl::Inform("$NoItemsSelected");
        return out;
    }
    // One blank box means no movement along that axis; only two blanks are refused. A typed 0
    // counts as a value.
    if (dx.trimmed().isEmpty() && dy.trimmed().isEmpty()) {
        out.Box = ToolboxToolsImpl::MissingValues();
        out.FocusBox = 0;
        return out;
    }
    double v[2];
    if (!ToolboxToolsImpl::ReadEntries({{&dx, TEntryRule::Optional}, {&dy, TEntryRule::Optional}}, v, out))
        return out;
    const double *vx = &v[0], *vy = &v[1];
    const float mx = float(*vx) * UnitFactor, my = float(*vy) * UnitFactor;
    // The edit is opened before the first piece is changed, so that the whole move is one step.
    TPlanEdit &edit = Editor.GestureEdit();
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        if (plan.ReadRail(i).Selected)
            plan.GetRail(i)->MoveBy(mx, my);
    for (int32_t i = 0; i < plan.FigureCount(); ++i)
        if (plan.ReadFigure(i).Selected)
            plan.GetFigure(i)->Move(mx, my);
    // Corners are whole mm, so the outline moves by the rounded distance: for a move of 2.4 mm
    // pieces go 2.4 and the outline 2.
    if (std::as_const(plan).Baseboard().Selected)
        edit.Baseboard().Offset(DRound(mx), DRound(my));
    // Done after everything has moved, since joints are matched by their final positions; the old
    // links go first, then new ones are made.
    plan.UnlinkRails(true);
    plan.ReconnectAll(false);
    Editor.CommitGesture(QStringLiteral("Move"));
    Host.UpdateEditCommands();
    out.Done = out.Repaint = true;
    return out;
}

TToolboxOutcome TToolboxTools::ShiftHeight(const QString &dh, int32_t sign, bool skipAtZero, const TAskUser &ask)
{
    using ToolboxToolsImpl::ShiftedJointCount;
    TToolboxOutcome out;
    // Any other sign returns an empty outcome without a message.
    if (sign != 1 && sign != -1)
        return out;
    TRailway &plan = Editor.Plan();
    if (plan.SelectedRailCount() == 0 && plan.SelectedFigureCount() == 0) {
        out.Box = ToolboxToolsImpl::Inform("$NoItemsSelected");
        return out;
    }
    // The amount must be positive; the direction comes from `sign` alone.
    const std::optional<double> h = ReadEntryNumber(dh, TEntryRule::Positive, out.Box);
    if (!h) {
        out.FocusBox = 0;
        return out;
    }
    const double d = sign * *h * UnitFactor;
    bool belowZero = false;
    // Looks for a selected piece that would sink below zero, before anything changes. With d = -5,
    // a joint at height 3 would reach -2 and raises the question. Figures are not tested.
    for (int32_t i = 0; i < plan.RailCount() && !belowZero; ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (!piece.Selected)
            continue;
        for (int32_t k = 0; k < ShiftedJointCount(piece); ++k)
            if (piece.Joints.at(size_t(k)).Z + d < 0)
                belowZero = true;
    }
    if (belowZero) {
        const QString question = Translate(QStringLiteral("$wHeightShiftBelowZero1")) + QLatin1Char('\n') +
                                 Translate(QStringLiteral("$wHeightShiftBelowZero2")) + QStringLiteral("\n\n") +
                                 Translate(QStringLiteral("$ContinueQuestion"));
        // Anything but Yes returns before an edit is opened, so the plan stays as it was.
        if (ask(TCommandMessage{question, TMsgDlgType::mtWarning, mbYesNoCancel}) != mrYes)
            return out;
    }
    Editor.GestureEdit();
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        if (!plan.ReadRail(i).Selected)
            continue;
        TRail *piece = plan.GetRail(i);
        for (int32_t k = 0; k < ShiftedJointCount(*piece); ++k) {
            TJunctionPoint joint = piece->Joints.at(size_t(k));
            // Joints stop at zero: the joint at 3 shifted by -5 ends at 0, not -2. Joints of one
            // piece can therefore move by different amounts, which changes its slope.
            joint.Z = std::max(0.0, joint.Z + d);
            piece->SetJoint(k, joint);
        }
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &figure = plan.ReadFigure(i);
        if (!figure.Selected)
            continue;
        // Leaves accessories standing at exactly zero where they are; other selected figures are
        // shifted regardless.
        if (skipAtZero && dynamic_cast<const TFigAcc *>(&figure) && figure.GetElevation() == 0)
            continue;
        TFigure *changed = plan.GetFigure(i);
        changed->SetElevation(float(changed->GetElevation() + d));
    }
    // Checked after the shift and over all pieces, selected or not: with height display off, one
    // joint above zero is enough to set the flag for the caller.
    if (!Editor.State.ShowTrackHeights) {
        for (int32_t i = 0; i < plan.RailCount() && !out.ShowTrackHeights; ++i)
            for (const TJunctionPoint &joint : plan.ReadRail(i).Joints)
                if (joint.Z > 0)
                    out.ShowTrackHeights = true;
    }
    // Heights have changed, so links are rebuilt from the shifted joints before the step is
    // committed.
    plan.UnlinkRails(true);
    plan.ReconnectAll(false);
    Editor.CommitGesture(QStringLiteral("Height"));
    Host.UpdateEditCommands();
    out.Done = out.Repaint = true;
    return out;
}
