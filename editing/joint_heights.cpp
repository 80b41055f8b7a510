/** @file joint_heights.cpp Track heights, gradients, supports and bridge or tunnel marks as editor commands. */
#include "editing/joint_heights.h"

#include <cmath>
#include <unordered_set>

#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "switchwork/rail_container.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace JointHeightsImpl {

// The length a piece counts with in a run: a compound piece its stored length, others their own.
double RunLength(const TRail &piece)
{
    if (const auto *compound = dynamic_cast<const TRailContainer *>(&piece))
        return compound->AvgPartLength;
    return piece.GetLength();
}

// A run that has pieces but no length (or a length that is no number) cannot be spread: its gradient
// would divide by zero and put NaN heights into the plan.
bool WithoutLength(const TRunMeasure &run)
{
    return run.Pieces > 0 && !run.Broken && !(run.Length > 0);
}

// Stores a height at one joint of a piece, with the support the height asks for.
void SetJointZ(TRail &piece, int32_t index, double z)
{
    TJunctionPoint j;
    piece.GetJoint(index, j);
    j.Z = z;
    j.Support = TJointHeights::SupportForHeight(z, j.Support);
    piece.SetJoint(index, j);
}

} // namespace JointHeightsImpl

using namespace JointHeightsImpl;

uint8_t TJointHeights::SupportForHeight(double z, uint8_t kind)
{
    if (z > 0 && kind == spNone)
        return spSolid;
    if (z == 0)
        return spNone;
    return kind;
}

// A run goes through each piece from its entry joint to the paired exit joint (0 and 1, 2 and 3, …) and
// on to the piece linked there. It ends at a piece that is not selected plain track or was passed
// already, at a free or closed exit, and when it comes back to its first joint (a loop). Pieces are
// remembered in a set of their own, so that a measuring walk changes nothing.
TRunMeasure TJointHeights::WalkRun(const TJunctionPoint &joint,
                                   const std::function<void(TRail &, int32_t, int32_t)> &visit) const
{
    TRunMeasure run;
    std::unordered_set<const TRail *> passed;
    const auto fail = [&](const char *text) {
        run.Broken = true;
        run.Error = QString::fromLatin1(text);
    };
    TJunctionPoint current = joint;
    for (;;) {
        TRail *piece = current.Owner;
        if (!piece || Plan.IndexOfRail(piece) < 0) {
            fail("Err: No valid owner");
            break;
        }
        if (!piece->IsPlainTrack() || !piece->Selected || passed.count(piece))
            break;
        const int32_t entry = piece->FindMatchingJoint(current, true, Plan.JoinLimits());
        const int32_t exit = entry % 2 ? entry - 1 : entry + 1;
        if (entry < 0 || exit >= piece->JointCount()) {
            fail("Err: No valid index");
            break;
        }
        passed.insert(piece);
        ++run.Pieces;
        run.Length += RunLength(*piece);
        run.EndZ = piece->Joints[size_t(exit)].Z;
        if (visit)
            visit(*piece, entry, exit);
        TRail *next = piece->Joints[size_t(exit)].Neighbour;
        if (!next || next == piece || next->GetJointLinkedTo(piece, current) >= next->JointCount())
            break;
        if (SameJoint(current, joint))
            break;
    }
    return run;
}

TRunMeasure TJointHeights::MeasureRun(const TJunctionPoint &joint) const
{
    return WalkRun(joint, nullptr);
}

// The heights run linearly by the distance along the run from the joint's height z0 to the far end's
// height, which stays: after the pieces of accumulated length acc the height is z0 − dz × acc / L.
double TJointHeights::RunGradient(const TJunctionPoint &joint, std::optional<TCommandMessage> *box)
{
    const TRunMeasure run = WalkRun(joint, nullptr);
    if (box && !*box && !run.Error.isEmpty())
        *box = TCommandMessage{run.Error, TMsgDlgType::mtCustom};
    if (run.Pieces == 0 || run.Broken || !(run.Length > 0))
        return 0;
    const double z0 = joint.Z;
    const double length = run.Length;
    const double dz = z0 - run.EndZ;
    double z = z0, acc = 0;
    WalkRun(
        joint,
        [&](TRail &piece, int32_t entry, int32_t exit) {
            Plan.MarkRailChanged(&piece);
            SetJointZ(piece, entry, z);
            acc += RunLength(piece);
            z = z0 - dz / (length / acc);
            SetJointZ(piece, exit, z);
        });
    return dz / length * 1000;
}

TEditorResult TJointHeights::SetJointHeight(uint8_t shift, double height)
{
    TEditorResult result;
    TRail *piece = State.HeightTarget.Owner;
    if (!piece)
        return result;
    result.Message = QString();
    result.Repaint = true;
    const TJunctionPoint target = State.HeightTarget;
    const int32_t i = Plan.IndexOfRail(piece) < 0 ? -1 : piece->FindMatchingJoint(target, target.Neighbour != nullptr, Plan.JoinLimits());
    if (i < 0) {
        State.HeightTarget.Owner = nullptr;
        return result;
    }
    if (!std::isfinite(height))
        return result;
    const bool keepLinked = shift & TShift::Ctrl;
    TRail *neighbour = piece->Joints[size_t(i)].Neighbour;
    if (neighbour == piece)
        neighbour = nullptr;
    const int32_t theirs = neighbour ? neighbour->IndexOfNeighbour(piece) : -1;

    // Both runs are measured before anything changes: a run without length refuses the whole edit.
    if (piece->IsPlainTrack()) {
        bool refused = WithoutLength(MeasureRun(piece->Joints[size_t(i)]));
        if (neighbour && theirs >= 0 && !keepLinked && neighbour->IsPlainTrack())
            refused = refused || WithoutLength(MeasureRun(neighbour->Joints[size_t(theirs)]));
        if (refused) {
            result.Message = Translate(QStringLiteral("$ZeroLengthRun"));
            return result;
        }
    }

    std::optional<TPlanEdit> own;
    OpenEdit(own);
    Plan.MarkRailChanged(piece);
    TJunctionPoint j;
    piece->GetJoint(i, j);
    j.Z = height;
    piece->SetJoint(i, j);
    State.HeightTarget = piece->Joints[size_t(i)];
    if (piece->IsPlainTrack()) {
        State.RunGradients[0] = float(RunGradient(State.HeightTarget, &result.Box));
        if (neighbour && theirs >= 0) {
            if (!keepLinked) {
                Plan.MarkRailChanged(neighbour);
                SetJointZ(*neighbour, theirs, height);
            }
            if (neighbour->IsPlainTrack() && !keepLinked)
                State.RunGradients[1] = float(RunGradient(neighbour->Joints[size_t(theirs)], &result.Box));
            else
                Plan.UnlinkRail(neighbour);
        }
    } else {
        Plan.UnlinkRail(piece);
    }
    Plan.UnlinkRails(true);
    Plan.ReconnectAll(true);
    State.HeightTarget = piece->Joints[size_t(i)];
    RecordHeightEdit(own);
    return result;
}

void TJointHeights::CommitOwn(std::optional<TPlanEdit> &own, const QString &caption)
{
    if (own)
        own->Commit(caption);
}

void TJointHeights::RecordHeightEdit(std::optional<TPlanEdit> &own)
{
    const TJunctionPoint &t = State.HeightTarget;
    TLastHeightEdit &last = State.LastHeightEdit;
    const bool again = t.Owner && last.Owner == t.Owner && last.X == t.X && last.Y == t.Y;
    if (!again)
        last = TLastHeightEdit{t.Owner, t.X, t.Y};
    if (own)
        own->Commit(QStringLiteral("Height"), again);
}

TEditorResult TJointHeights::SetHeightOfSelected(bool disconnect)
{
    TEditorResult result;
    if (!State.HeightTarget.Owner)
        return result;
    const double z = State.HeightTarget.Z;
    State.RunGradients[0] = State.RunGradients[1] = 0;
    std::optional<TPlanEdit> own;
    OpenEdit(own);
    for (int32_t n = 0; n < Plan.RailCount(); ++n) {
        if (!Plan.ReadRail(n).Selected)
            continue;
        TRail *piece = Plan.GetRail(n);
        if (disconnect)
            Plan.UnlinkRail(piece);
        piece->SetAllHeights(z);
    }
    // Without the disconnect the heights are set as part of a larger command, which records the step.
    if (disconnect) {
        Plan.ReconnectAll(true);
        CommitOwn(own, QStringLiteral("Height"));
    } else if (own) {
        own->Keep();
    }
    result.Repaint = true;
    return result;
}

TEditorResult TJointHeights::ResetHeightsOfSelected()
{
    TEditorResult result;
    State.RunGradients[0] = State.RunGradients[1] = 0;
    if (Plan.SelectedRailCount() == 0)
        return result;
    std::optional<TPlanEdit> own;
    OpenEdit(own);
    for (int32_t n = 0; n < Plan.RailCount(); ++n) {
        if (!Plan.ReadRail(n).Selected)
            continue;
        TRail *piece = Plan.GetRail(n);
        Plan.UnlinkRail(piece);
        piece->SetAllHeights(0);
    }
    Plan.ReconnectAll(true);
    CommitOwn(own, QStringLiteral("Reset heights"));
    result.Repaint = true;
    return result;
}

// The value the height steps start from follows the picked joint only when that joint's piece was
// stepped: a joint outside the selection keeps its height, and so does the value.
TEditorResult TJointHeights::ChangeSelectedTrackHeights(float step)
{
    TEditorResult result;
    TRail *owner = State.HeightTarget.Owner;
    if (owner && Plan.IndexOfRail(owner) < 0)
        owner = nullptr;
    const int32_t targetJoint = owner ? owner->FindMatchingJoint(State.HeightTarget, true, Plan.JoinLimits()) : -1;
    std::optional<TPlanEdit> own;
    OpenEdit(own);
    bool any = false;
    for (int32_t n = 0; n < Plan.RailCount(); ++n) {
        if (!Plan.ReadRail(n).Selected)
            continue;
        any = true;
        TRail *piece = Plan.GetRail(n);
        const bool everyJoint = dynamic_cast<TStraightRail *>(piece) || dynamic_cast<TCurvedRail *>(piece) ||
                                dynamic_cast<TFlexRail *>(piece) || piece->PlainPiece;
        const int32_t count = everyJoint ? piece->JointCount() : std::min(1, piece->JointCount());
        for (int32_t k = 0; k < count; ++k) {
            TJunctionPoint j;
            piece->GetJoint(k, j);
            j.Z += step;
            if (j.Z < 0)
                j.Z = 0;
            piece->SetJoint(k, j);
        }
    }
    if (targetJoint >= 0 && owner->Selected)
        State.HeightTarget = owner->Joints[size_t(targetJoint)];
    if (!any)
        return result;
    RecordHeightEdit(own);
    result.Repaint = true;
    return result;
}

TEditorResult TJointHeights::HeightStep(int32_t tag, uint8_t shift)
{
    if (!State.HeightTarget.Owner)
        return TEditorResult{};
    State.RunGradients[0] = State.RunGradients[1] = 0;
    int32_t step = tag > 0 ? 1 : -1;
    if (shift & TShift::Shift)
        step *= 10;
    TEditorResult result;
    if (shift & TShift::Alt) {
        result = ChangeSelectedTrackHeights(float(step));
    } else {
        double z = State.HeightTarget.Z + step;
        z = z < 0 ? 0 : DRound(z);
        result = SetJointHeight(shift, z);
    }
    result.Repaint = true;
    return result;
}

TEditorResult TJointHeights::SetSupports(TSupport kind)
{
    TEditorResult result;
    std::optional<TPlanEdit> own;
    OpenEdit(own).Touch(TPlanPart::Pieces);
    Plan.SetSupports(kind, State.HeightTarget);
    CommitOwn(own, QStringLiteral("Supports"));
    result.Repaint = true;
    return result;
}

TEditorResult TJointHeights::SetBridgeTunnel(uint8_t kind)
{
    TEditorResult result;
    if (Plan.SelectedRailCount() == 0)
        return result;
    std::optional<TPlanEdit> own;
    OpenEdit(own);
    for (int32_t n = 0; n < Plan.RailCount(); ++n)
        if (Plan.ReadRail(n).Selected)
            Plan.GetRail(n)->SetBridgeTunnel(kind);
    CommitOwn(own, QStringLiteral("Bridge or tunnel"));
    result.Repaint = true;
    return result;
}
