/*
 * Wraps each change to the plan in a TPlanEdit: a function opens the edit, alters the plan and
 * closes it with Keep. StoreRunEnd alone can close with Commit instead, once the trains or the
 * turnout routes prove to differ from their earlier state. TrainRecords makes the train lines
 * comparable for that decision.
 */
#include "simulation/run_plan_edits.h"

#include <QStringList>

#include "foundation/geometry.h"
#include "layout/library_queries.h"
#include "layout/plan_edit.h"
#include "layout/plan_file_state.h"
#include "layout/railway.h"
#include "simulation/connected_scales.h"
#include "track/straight_rail.h"

namespace RunPlanEditsImpl {

// Re-places a piece from its start joint, so that the joint it was placed from becomes joint 0.
void ReplaceFromStartJoint(TRail &piece)
{
    piece.ChangeStartJoint(piece.StartJoint);
    TJunctionPoint start = piece.Joints.at(0);
    // PlaceAt gets joint 0's own position with the heading reversed, so 30 degrees becomes 210.
    start.Direction = NormalizeAngle(start.Direction + 180.0);
    piece.PlaceAt(start);
}

// Returns whether a piece's route differs from the one it has in the newest undo step (pieces that came
// or went count as a difference too).
bool RoutesDifferFromNewestStep(const TRailway &plan)
{
    // Without an undo step there is nothing to compare with, so routes alone never cause a commit
    // then.
    if (plan.UndoTop() < 0)
        return false;
    const TUndoRec &top = plan.UndoRecord(plan.UndoTop());
    // This must come before the loop, which reads both lists with the same index.
    if (!top.Filled || top.Rails.Size() != size_t(plan.RailCount()))
        return true;
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        if (top.Rails.At(size_t(i))->ActiveRoute != plan.ReadRail(i).ActiveRoute)
            return true;
    return false;
}

} // namespace RunPlanEditsImpl

QStringList TrainRecords(const QStringList &lines)
{
    QStringList records;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('#')) || trimmed.isEmpty())
            continue;
        // The first line kept opens a record whatever it holds, so last() is never called on an
        // empty list. The lines "TTrain|a", "x", "TTrain|b" give two records, the first being
        // "TTrain|a" and "x" joined.
        if (records.isEmpty() || trimmed.startsWith(QLatin1String("TTrain|")))
            records.append(trimmed);
        else
            records.last() += QLatin1Char('\n') + trimmed;
    }
    // Equal records are kept, so losing one of two identical trains still counts as a difference.
    records.sort();
    return records;
}

bool StoreRunEnd(TRailway &plan, TKeptTrainLines lines, const QStringList &linesAtEntry, bool intoNewest)
{
    // The trains the mode could not place come back after the others: the order of the trains is no change.
    const bool trainsMoved = TrainRecords(lines.Lines()) != TrainRecords(linesAtEntry);
    TPlanEdit edit(plan);
    // The trains are compared before this, because the move may leave `lines` empty.
    edit.Plan().SetKeptTrainLines(std::move(lines));
    edit.Touch(TPlanPart::Trains);
    if (intoNewest || trainsMoved || RunPlanEditsImpl::RoutesDifferFromNewestStep(plan)) {
        edit.Commit(QStringLiteral("Train running"), intoNewest);
        return true;
    }
    edit.Keep();
    return false;
}

void ReplaceKeptTrainLines(TRailway &plan, TKeptTrainLines lines)
{
    TPlanEdit edit(plan);
    edit.Plan().SetKeptTrainLines(std::move(lines));
    edit.Touch(TPlanPart::Trains);
    edit.Keep();
}

void PlaceFromStartJoints(TRailway &plan)
{
    TPlanEdit edit(plan);
    plan.SetHeightsFollowJoints(true);
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        // A piece without joints is skipped because ReplaceFromStartJoint reads joint 0 with at(),
        // which throws when there is none.
        if (!IsCompoundPiece(piece) && !IsTurntablePiece(piece) && !piece.Joints.empty())
            RunPlanEditsImpl::ReplaceFromStartJoint(*edit.Rail(i));
    }
    plan.SetHeightsFollowJoints(false);
    edit.Keep();
}

bool EqualizeScalesForRun(TRailway &plan, IScaleQuestion &question)
{
    TPlanEdit edit(plan);
    const bool equalised = EqualizeConnectedScales(plan, question);
    // Touched even after a cancel, since pairs settled before it may already have changed pieces.
    edit.Touch(TPlanPart::Pieces);
    edit.Keep();
    return equalised;
}

int32_t MarkTracksForRun(TRailway &plan)
{
    TPlanEdit edit(plan);
    plan.ClearMarks();
    int32_t unfit = 0;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        // Independent of the fitness test below: a piece can be both marked and selected, but only
        // unfit ones are counted.
        if (dynamic_cast<const TStraightEndRail *>(&piece))
            edit.Rail(i)->Marked = 1;
        if (UnfitForTrains(piece)) {
            plan.SetRailSelected(i, true);
            ++unfit;
        }
    }
    edit.Touch(TPlanPart::Selection);
    edit.Keep();
    return unfit;
}
