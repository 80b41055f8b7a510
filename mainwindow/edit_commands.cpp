/*
 * Carries out the clipboard, deletion, undo and selection commands on the plan, and reaches the
 * window through Host for repainting, status text and train mode. Cut and Delete gather their
 * changes in a TPlanEdit, mark the touched parts and commit once; Delete passes the same edit to
 * its helpers, which report whether they changed anything. In train mode several commands go to
 * RunTrainEdit instead of the plan. The selection commands share AfterSelection as their last
 * step.
 */
#include "mainwindow/edit_commands.h"

#include <memory>
#include <utility>

#include "figures/fig_polygon.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/plan_file_state.h"
#include "layout/plan_paste.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "mainwindow/status_texts.h"
#include "track/joint_compat.h"

namespace EditCommandsImpl {

// Gives twice the signed area of the triangle o, a, b: for (0,0), (4,0), (0,3) it is 4 * 3 - 0 * 0
// = 12. Swapping a and b flips the sign, and zero means the three points lie on one line. The
// products are formed in 64 bits because they can exceed 32.
int64_t Cross(const TPoint &o, const TPoint &a, const TPoint &b)
{
    return int64_t(a.X - o.X) * (b.Y - o.Y) - int64_t(a.Y - o.Y) * (b.X - o.X);
}

// Tests only the bounding box, so the answer holds only for a point already known to lie on the
// line through a and b.
bool OnSegment(const TPoint &a, const TPoint &b, const TPoint &p)
{
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

int Sign(int64_t v)
{
    // Reducing to -1, 0 or 1 lets SegmentsMeet multiply two results without overflow.
    return (v > 0) - (v < 0);
}

// Integer corners make the orientation tests exact: touching counts as crossing.
bool SegmentsMeet(const TPoint &a, const TPoint &b, const TPoint &c, const TPoint &d)
{
    // d1 and d2 tell on which side of the line c-d the points a and b lie; d3 and d4 do the same
    // for c and d against a-b.
    const int d1 = Sign(Cross(c, d, a)), d2 = Sign(Cross(c, d, b));
    const int d3 = Sign(Cross(a, b, c)), d4 = Sign(Cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    // A zero means an end lies on the other segment's line, and the box test then decides whether
    // it lies on the segment itself. This also catches overlapping parallel segments.
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) ||
           (d3 == 0 && OnSegment(a, b, c)) || (d4 == 0 && OnSegment(a, b, d));
}

} // namespace EditCommandsImpl

// Edge i runs from point i to the next, the last one back to point 0. Only edges that are not
// neighbours are compared, since neighbours share a corner and would count as meeting. Four
// corners leave the pairs 0-2 and 1-3; a triangle has no such pair.
bool OutlineCrossesItself(const TPoints &points)
{
    const size_t n = points.size();
    if (n < 4)
        return false;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the closing edge is the first edge's neighbour
            if (EditCommandsImpl::SegmentsMeet(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

void TEditCommands::Copy()
{
    std::optional<TCommandMessage> failure;
    SerializePlanToText(Plan, false, TMarkerMode::AtTrackLayer, Host.TrainMode(), &failure);
    ShowCommandMessageIfAny(failure);
    Host.UpdateEditCommands();
}

void TEditCommands::Cut()
{
    if (Host.IsBusy())
        return;
    std::optional<TCommandMessage> failure;
    SerializePlanToText(Plan, false, TMarkerMode::AtTrackLayer, Host.TrainMode(), &failure);
    ShowCommandMessageIfAny(failure);
    // What could not be put on the clipboard stays in the plan: a cut must not lose it.
    if (failure) {
        Host.UpdateEditCommands();
        return;
    }
    TPlanEdit edit(Plan);
    edit.Plan().DeleteSelection();
    // Tested after the deletion, so it applies when the cut leaves no piece; the move of the free
    // point belongs to the same undo step.
    if (Plan.RailCount() == 0)
        edit.Plan().PrevFreePoint();
    edit.Touch(TPlanPart::Pieces | TPlanPart::Figures | TPlanPart::Baseboard | TPlanPart::Selection |
               TPlanPart::FreePoint);
    edit.Commit(QStringLiteral("Cut"));
    Host.Repaint();
    Host.UpdateEditCommands();
}

// Messages are shown whether or not the paste succeeded, and the repaint and command refresh
// follow in both cases. Only the track heights depend on success.
bool TEditCommands::Paste()
{
    if (Host.IsBusy())
        return false;
    const TPasteResult result = PasteFromClipboard(Plan, true, Host.TrainMode());
    ShowCommandMessages(result.ReadMessages);
    ShowCommandMessageIfAny(result.Box);
    if (result.Ok && result.HeightsRead)
        Host.ShowTrackHeights();
    Host.Repaint();
    Host.SetStatusText(QString());
    Host.UpdateEditCommands();
    return result.Ok;
}

void TEditCommands::Delete()
{
    if (Host.IsBusy())
        return;
    if (Host.TrainMode()) {
        Host.RunTrainEdit(TTrainEdit::Delete);
        Host.Repaint();
        Host.UpdateEditCommands();
        return;
    }
    // Runs before the edit is opened; the result tells DeleteFigurePointOrSelection whether the
    // height target has already been dealt with.
    const bool heightDeleted = Host.DeleteHeightAtTarget();
    // Whatever the one key press deletes is one undo step.
    TPlanEdit edit(Plan);
    bool changed = DeletePieceAtFreeEnd(edit);
    // The call stands left of ||, so it runs even when a piece at the free end was already
    // removed. The counts are read after that removal.
    if (Plan.SelectedRailCount() > 0 || Plan.SelectedFigureCount() > 0)
        changed = DeleteFigurePointOrSelection(edit, heightDeleted) || changed;
    if (std::as_const(Plan).Baseboard().Selected) {
        DeleteBaseboardPart(edit);
        changed = true;
    }
    if (Plan.RailCount() == 0)
        Plan.PrevFreePoint();
    edit.Touch(TPlanPart::FreePoint);
    if (changed)
        edit.Commit(QStringLiteral("Delete"));
    else
        edit.Keep();
    Plan.Observer().ShowFreePointInStatus();
    // The description of what was deleted goes with it.
    Host.ShowWheelsetInfo();
    Host.UpdateEditCommands();
}

// Removes the piece that owns the active free end and, where it can, makes the neighbour's freed
// joint the active end. Returns false with the plan untouched when there is no such piece.
bool TEditCommands::DeletePieceAtFreeEnd(TPlanEdit &edit)
{
    if (Plan.RailCount() == 0 || Plan.CurrentFreePoint() < 0)
        return false;
    TJunctionPoint active;
    Plan.GetCurrentFreePoint(active);
    const int32_t owner = Plan.IndexOfJointOwner(active);
    if (owner < 0)
        return false; // the start point is the active free end
    const TRail &piece = Plan.ReadRail(owner);
    const TRail *neighbour = nullptr;
    // Takes the first neighbour found; a piece joined to itself is skipped, as it disappears with
    // the removal.
    for (int32_t k = 0; k < piece.JointCount() && !neighbour; ++k) {
        const TRail *n = piece.Joints[size_t(k)].Neighbour;
        if (n && n != &piece)
            neighbour = n;
    }
    // The neighbour's joint that held the piece becomes the active free end after the removal.
    TJunctionPoint remembered;
    bool haveJoint = false;
    // The joint must be looked up while the link still exists. A result of JointCount() or more
    // means that none was found.
    if (neighbour && active.Owner != neighbour)
        haveJoint = neighbour->GetJointLinkedTo(&piece, remembered) < neighbour->JointCount();
    // `piece` refers to the rail being removed, so it must not be read after this call;
    // `neighbour` is a different rail.
    edit.Plan().RemoveRail(owner);
    edit.Touch(TPlanPart::Pieces | TPlanPart::FreePoint);
    if (haveJoint) {
        const int32_t wanted = neighbour->FindMatchingJoint(remembered, false, Plan.JoinLimits());
        TJunctionPoints ends;
        Plan.GetFreeEnds(TFreeEndFilter::All, ends);
        // The active end is an index into the list of all free ends, not a joint number: if the
        // wanted joint turns up as ends[4], index 4 is set. With no matching joint the loop does
        // not run.
        for (size_t i = 0; i < ends.size() && wanted >= 0; ++i) {
            if (ends[i].Owner == neighbour && neighbour->FindMatchingJoint(ends[i], false, Plan.JoinLimits()) == wanted) {
                Plan.SetCurrentFreePointIndex(int32_t(i));
                break;
            }
        }
    }
    Host.Repaint();
    return true;
}

// Picks one of three targets in this order: the active point of a single selected figure, the
// height target, or the whole selection. Returns true only when the plan's contents changed, which
// decides whether Delete commits.
bool TEditCommands::DeleteFigurePointOrSelection(TPlanEdit &edit, bool heightDeleted)
{
    bool changed = false;
    const int32_t single = Plan.SelectedRailCount() == 0 ? Plan.SingleSelectedFigureIndex() : -1;
    if (single >= 0 && Plan.ReadFigure(single).ActivePoint >= 0) {
        TFigure *figure = edit.Figure(single);
        const int32_t point = figure->ActivePoint;
        bool removed = false;
        // More than three points are required so that at least three remain.
        if (auto *polygon = dynamic_cast<TFigPolygon *>(figure); polygon && polygon->PointCount() > 3) {
            // The point goes only when the outline does not cross itself without it.
            std::unique_ptr<TFigure> trial = polygon->CreateCopy();
            auto *trialPolygon = static_cast<TFigPolygon *>(trial.get());
            trialPolygon->DeletePoint(point, false);
            if (!trialPolygon->IsSelfIntersecting(false)) {
                polygon->DeletePoint(point, false);
                removed = true;
            }
        }
        Host.ShowFigureInfo(single);
        // Dropping the active point alone does not count as a change; the figure stays even when
        // its point could not be removed.
        changed = removed;
        figure->ActivePoint = -1;
        Plan.Observer().HideCtrlPointsPanel();
    } else if (Host.HasHeightTarget()) {
        if (!heightDeleted)
            Host.ClearHeightTarget();
    } else {
        edit.Plan().DeleteSelection();
        edit.Touch(TPlanPart::Pieces | TPlanPart::Figures | TPlanPart::Baseboard | TPlanPart::Selection);
        changed = true;
    }
    Host.Repaint();
    return changed;
}

// Clears the whole outline when no corner is selected. Otherwise the corner goes only if at least
// three remain and the rest does not cross itself; it loses its selection either way.
void TEditCommands::DeleteBaseboardPart(TPlanEdit &edit)
{
    TBaseboard &board = edit.Baseboard();
    const int32_t point = board.SelectedPoint;
    if (point < 0) {
        board.Clear();
    } else {
        if (board.PointCount() > 3) {
            // The corner is erased from a separate list, so a refused deletion leaves the board's
            // outline as it was.
            TPoints points = board.GetPoints();
            points.erase(points.begin() + point);
            if (!OutlineCrossesItself(points)) {
                board.SetPoints(points);
                board.Selected = 1;
            }
        }
        board.SelectPoint(-1);
        Plan.Observer().HideCtrlPointsPanel();
    }
    Host.Repaint();
}

// Undo and Redo share this path. In train mode the plan's selection is dropped and the step goes
// to the train editor; otherwise the plan's own history moves and the free end is brought into
// line with the result.
void TEditCommands::UndoStep(bool redo)
{
    if (Host.IsBusy())
        return;
    if (Host.TrainMode()) {
        Plan.DeselectAll();
        Host.RunTrainEdit(redo ? TTrainEdit::Redo : TTrainEdit::Undo);
    } else {
        Plan.PairChecksOff = true;
        if (redo)
            Plan.Redo();
        else
            Plan.Undo();
        // A step refused leaves no relink to end the silence: later relinks warn again.
        Plan.PairChecksOff = false;
        TJunctionPoints ends;
        Plan.GetFreeEnds(TFreeEndFilter::All, ends);
        // A free end is shown only when one exists and no piece is selected; -1 means no active
        // end.
        if (ends.empty() || Plan.SelectedRailCount() > 0) {
            Plan.SetCurrentFreePointIndex(-1);
            Host.SetStatusText(QString());
        } else {
            Plan.Observer().ShowFreePointInStatus();
        }
    }
    Host.Repaint();
    Host.UpdateEditCommands();
}

void TEditCommands::Undo()
{
    UndoStep(false);
}

void TEditCommands::Redo()
{
    UndoStep(true);
}

// SelectAllObjects passes false because it has already chosen between a figure's description and
// an empty status.
void TEditCommands::AfterSelection(bool wheelset)
{
    Host.Repaint();
    Host.UpdateEditCommands();
    if (wheelset)
        Host.ShowWheelsetInfo();
}

void TEditCommands::SelectAll()
{
    if (Host.IsBusy())
        return;
    Plan.DeselectAll();
    if (Host.TrainMode()) {
        Host.RunTrainEdit(TTrainEdit::SelectAll);
    } else {
        Plan.SelectAll(TSelectWhat::Baseboard | TSelectWhat::Pieces | TSelectWhat::Figures);
        Plan.SetCurrentFreePointIndex(-1);
    }
    AfterSelection(true);
}

// Works from the present selection, so unlike SelectAll it must not deselect first.
void TEditCommands::InvertSelection()
{
    if (Host.TrainMode()) {
        Host.RunTrainEdit(TTrainEdit::InvertSelection);
    } else {
        Plan.InvertSelection();
        Plan.SetCurrentFreePointIndex(-1);
    }
    AfterSelection(true);
}

void TEditCommands::SelectAllTracks()
{
    if (Host.IsBusy())
        return;
    Plan.DeselectAll();
    Plan.SelectAll(TSelectWhat::Pieces);
    Plan.SetCurrentFreePointIndex(-1);
    AfterSelection(true);
}

void TEditCommands::SelectAllObjects()
{
    if (Host.IsBusy())
        return;
    Plan.DeselectAll();
    Plan.SelectAll(TSelectWhat::Figures);
    Plan.SetCurrentFreePointIndex(-1);
    // The pieces were deselected above, so this finds a figure when exactly one is selected.
    const int32_t single = Plan.SelectedRailCount() == 0 ? Plan.SingleSelectedFigureIndex() : -1;
    if (single >= 0)
        Host.ShowFigureInfo(single);
    else
        Host.SetStatusText(QString());
    AfterSelection(false);
}

void TEditCommands::SelectTrackSection()
{
    if (Host.IsBusy())
        return;
    if (Host.TrainMode()) {
        Host.RunTrainEdit(TTrainEdit::SelectTrackSection);
        AfterSelection(true);
        return;
    }
    // Runs before DeselectAll, while the selection is still there. The marked pieces then become
    // the new selection in the loop below.
    Plan.SelectConnected(Host.IsAltDown());
    Plan.SetCurrentFreePointIndex(-1);
    Plan.DeselectAll();
    for (int32_t i = 0; i < Plan.RailCount(); ++i) {
        if (!Plan.ReadRail(i).Marked)
            continue;
        Plan.SetRailSelected(i, true);
        // The mark is cleared once used, so that it does not carry over into a later marking.
        Plan.GetRail(i)->Marked = 0;
    }
    AfterSelection(true);
}

void TEditCommands::PathLength()
{
    QString text = SelectedTrackLengthText(Plan);
    // An empty text means there is no selected track to measure, so the user gets a hint instead
    // of an empty box.
    if (text.isEmpty())
        text = Translate(QStringLiteral("$NoSelectedTracksToCompute"));
    ShowMessageEx(text, TMsgDlgType::mtInformation, mbOKOnly);
}
