#include "layout/plan_edit.h"

#include "foundation/geometry.h"
#include "platform/check.h"

TPlanEdit::TPlanEdit(TRailway &plan) : PlanRef(plan)
{
    KAVRO_CHECK(PlanRef.OpenEdit == nullptr, "a second edit of the plan was opened while one is open");
    PlanRef.FillSnapshot(Before);
    StartPointInUse = PlanRef.StartPointShown() != 0;
    StartPointBefore = PlanRef.StartPoint();
    PlanRef.OpenEdit = this;
}

// A destructor must not throw: a restore that fails leaves the plan as the failing step left it, which
// is no worse than before transactions existed.
TPlanEdit::~TPlanEdit()
{
    if (!Open)
        return;
    try {
        Abandon();
    } catch (...) {
        Close();
    }
}

TRail *TPlanEdit::Rail(int32_t index)
{
    TRail *piece = PlanRef.GetRail(index);
    TouchedParts |= TPlanPart::Pieces;
    return piece;
}

TFigure *TPlanEdit::Figure(int32_t index)
{
    TFigure *figure = PlanRef.GetFigure(index);
    TouchedParts |= TPlanPart::Figures;
    return figure;
}

TBaseboard &TPlanEdit::Baseboard()
{
    TouchedParts |= TPlanPart::Baseboard;
    return PlanRef.Board;
}

void TPlanEdit::Commit(const QString &caption, bool intoNewest)
{
    KAVRO_CHECK(Open, "an edit of the plan was committed twice");
    if (intoNewest) {
        PlanRef.ReplaceLastUndo();
    } else {
        PlanRef.PushUndo();
        // A start point in use counts in the free-end list but is no part of a snapshot: an index taken
        // with it would name another end once the undo has restored the plan without it.
        if (!StartPointInUse)
            PlanRef.NoteFreePointBefore(Before);
    }
    PlanRef.SetNewestUndoCaption(caption);
    Close();
    PlanRef.Observer().PlanEdited(TouchedParts);
}

bool TPlanEdit::Unchanged() const
{
    return PlanRef.UnchangedSince(Before);
}

void TPlanEdit::Keep()
{
    KAVRO_CHECK(Open, "an edit of the plan was kept after it closed");
    Close();
    PlanRef.Observer().PlanEdited(TouchedParts);
}

void TPlanEdit::Abandon()
{
    if (!Open)
        return;
    Close();
    if (PlanRef.UnchangedSince(Before)) {
        // Only the start point may have changed (an insertion takes it out of use): it goes back alone.
        if ((PlanRef.StartPointShown() != 0) != StartPointInUse || !SameJoint(PlanRef.StartPoint(), StartPointBefore)) {
            PlanRef.SetStartPoint(StartPointBefore);
            PlanRef.SetStartPointShown(StartPointInUse);
            PlanRef.Observer().PlanEdited(TouchedParts | TPlanPart::FreePoint);
        }
        return;
    }
    // A start point the user placed is no part of the plan's snapshot; the edit gives it back too.
    PlanRef.RestoreSnapshot(Before, StartPointBefore, StartPointInUse);
    PlanRef.Observer().PlanEdited(TouchedParts | TPlanPart::All);
}

void TPlanEdit::Close()
{
    Open = false;
    if (PlanRef.OpenEdit == this)
        PlanRef.OpenEdit = nullptr;
}
