// Undo history of the plan document. Each snapshot restores the whole plan, but snapshots share the
// copies of pieces and figures that did not change: a piece is copied again only when it was taken for
// change (GetRail, MarkRailChanged) since the last snapshot, and the lists themselves share every
// chunk that holds the same copies. Memory and copying per step therefore grow with what changed.
#include "layout/railway.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "layout/plan_edit.h"
#include "platform/check.h"

#ifdef NDEBUG
bool CheckUndoSnapshots = false;
#else
bool CheckUndoSnapshots = true;
#endif

namespace RailwayUndoImpl {

// Builds the shared list of the live objects: unchanged ones keep their copy, changed ones get a new
// copy. Without additions, removals or moves only the chunks of changed objects are copied.
template <class T, class TSlot, class TGetLive>
TSharedList<T> Snapshot(std::vector<TSlot> &liveSlots, TSharedList<T> &base, std::vector<int32_t> &changed,
                        bool &reshaped, TGetLive live)
{
    if (!reshaped && base.Size() == liveSlots.size()) {
        std::vector<std::pair<size_t, std::shared_ptr<const T>>> updates;
        for (int32_t i : changed) {
            TSlot &slot = liveSlots[size_t(i)];
            if (slot.Base)
                continue; // listed twice
            slot.Base = std::shared_ptr<const T>(live(slot).CreateCopy());
            updates.emplace_back(size_t(i), slot.Base);
        }
        base = base.Patched(updates);
    } else {
        std::vector<std::shared_ptr<const T>> items;
        items.reserve(liveSlots.size());
        for (TSlot &slot : liveSlots) {
            if (!slot.Base)
                slot.Base = std::shared_ptr<const T>(live(slot).CreateCopy());
            items.push_back(slot.Base);
        }
        base = TSharedList<T>::Built(items, base);
    }
    changed.clear();
    reshaped = false;
    return base;
}

// Takes the live objects that equal the snapshot's copies and makes fresh copies of the rest, so that
// the plan afterwards is what fresh copies of every snapshot object would give.
template <class T, class TSlot, class TGetLive, class TTakeCopy>
std::vector<TSlot> Rebuild(std::vector<TSlot> &old, const TSharedList<T> &target, TGetLive live,
                           TTakeCopy takeCopy)
{
    std::vector<TSlot> result(target.Size());
    std::unordered_map<const T *, size_t> byBase;
    bool mapped = false;
    std::vector<bool> taken(old.size(), false);
    for (size_t j = 0; j < target.Size(); ++j) {
        const std::shared_ptr<const T> &copy = target.At(j);
        size_t from = old.size();
        if (j < old.size() && old[j].Base == copy) {
            from = j;
        } else {
            if (!mapped) {
                for (size_t i = 0; i < old.size(); ++i) {
                    if (old[i].Base)
                        byBase.emplace(old[i].Base.get(), i);
                }
                mapped = true;
            }
            auto it = byBase.find(copy.get());
            if (it != byBase.end())
                from = it->second;
        }
        if (from < old.size() && !taken[from]) {
            taken[from] = true;
            result[j] = std::move(old[from]);
        } else {
            takeCopy(result[j], *copy);
            result[j].Base = copy;
        }
        (void)live;
    }
    old.clear();
    return result;
}

} // namespace RailwayUndoImpl

TSharedList<TRail> TRailway::SnapshotRails()
{
    return RailwayUndoImpl::Snapshot<TRail>(Slots, RailsBase, ChangedRails, RailsReshaped,
                                            [](TRailSlot &s) -> const TRail & { return *s.Rail; });
}

TSharedList<TFigure> TRailway::SnapshotFigures()
{
    return RailwayUndoImpl::Snapshot<TFigure>(FigureSlots, FiguresBase, ChangedFigures, FiguresReshaped,
                                              [](TFigureSlot &s) -> const TFigure & { return *s.Figure; });
}

// Only PushUndo fills a record, and it marks it filled first: a record not marked is empty already.
// Pushing and clearing walk every record of the depth, so the empty ones must cost nothing.
void TRailway::FreeUndoRecord(int32_t index)
{
    if (index == DeferredPiecesRecord) {
        DeferredPiecesRecord = -1;
        DeferredPiecesCheck.clear();
    }
    TUndoRec &r = UndoRecs[size_t(index)];
    if (r.Filled)
        r = TUndoRec{};
}

// A record whose piece copies wait takes them first: what it holds does not change by that, only
// when its copies are made (a plan document is never made const, so the cast is sound).
const TUndoRec &TRailway::UndoRecord(int32_t index) const
{
    KAVRO_CHECK(index >= 0 && index < UndoRecordCount(), "undo record index out of range");
    if (index == DeferredPiecesRecord)
        const_cast<TRailway *>(this)->TakeDeferredPieces();
    return UndoRecs[size_t(index)];
}

// The deferred record takes the copies the plan's pieces share from now on, as a snapshot at the time
// it was stored would have made them: no piece has changed since.
void TRailway::TakeDeferredPieces()
{
    if (DeferredPiecesRecord < 0)
        return;
    // Checked before anything changes: a failed check leaves the snapshot deferred.
    if (CheckUndoSnapshots && !DeferredPiecesCheck.empty()) {
        KAVRO_CHECK(DeferredPiecesCheck.size() == Slots.size(),
                    "pieces were added or removed before a deferred snapshot took them");
        for (size_t i = 0; i < Slots.size(); ++i) {
            if (!Slots[i].Rail->SameAs(*DeferredPiecesCheck[i])) {
                const std::string text = "piece " + std::to_string(i) + " (" + Slots[i].Rail->Name.toStdString() +
                                         ") changed before a deferred snapshot took it";
                KAVRO_CHECK(false, text.c_str());
            }
        }
    }
    TUndoRec &r = UndoRecs[size_t(DeferredPiecesRecord)];
    DeferredPiecesRecord = -1;
    DeferredPiecesCheck.clear();
    r.Rails = SnapshotRails();
}

// A piece that kept its snapshot copy counts as unchanged and is shared with the next snapshot; one that
// changed all the same would come back from an undo as it was before the change.
void TRailway::CheckUnmarkedUnchanged() const
{
    for (size_t i = 0; i < Slots.size(); ++i) {
        const TRailSlot &s = Slots[i];
        const bool unchanged = !s.Base || s.Rail->SameAs(*s.Base);
        if (!unchanged) {
            const std::string text = "piece " + std::to_string(i) + " (" + s.Rail->Name.toStdString() +
                                     ") changed since the last undo snapshot without being marked";
            KAVRO_CHECK(unchanged, text.c_str());
        }
    }
    for (size_t i = 0; i < FigureSlots.size(); ++i) {
        const TFigureSlot &s = FigureSlots[i];
        const bool unchanged = !s.Base || s.Figure->SameAs(*s.Base);
        if (!unchanged) {
            const std::string text =
                "figure " + std::to_string(i) + " changed since the last undo snapshot without being marked";
            KAVRO_CHECK(unchanged, text.c_str());
        }
    }
}

void TRailway::FillSnapshot(TUndoRec &r)
{
    TakeDeferredPieces();
    r.Rails = SnapshotRails();
    FillSnapshotExceptPieces(r);
}

void TRailway::FillSnapshotExceptPieces(TUndoRec &r)
{
    r.Filled = true;
    r.Figures = SnapshotFigures();
    r.Layers = LayerList;
    r.ActiveLayer = ActiveLayerIndex;
    r.FreePoint = FreePointIndex;
    r.BaseboardPoints = Board.GetPoints();
    r.BaseboardSelected = Board.Selected;
    r.TrackLayer = TrackLayer;
    r.Background = BackgroundRec;
    r.Preferences = PlanPrefs;
    r.KeptTrainLines = TrainLines;
    r.Caption.clear();
}

void TRailway::PushUndo()
{
    StoreSnapshot(false);
}

void TRailway::StoreSnapshot(bool deferPieces)
{
    TakeDeferredPieces();
    if (CheckUndoSnapshots)
        CheckUnmarkedUnchanged();
    if (UndoTopIndex >= 0)
        Observer().PlanChanged();
    ++UndoTopIndex;
    const int32_t last = UndoRecordCount() - 1;
    if (UndoTopIndex > last) {
        DropOldestUndo();
        UndoTopIndex = last;
    }
    for (int32_t i = UndoTopIndex; i <= last; ++i)
        FreeUndoRecord(i);
    TUndoRec &r = UndoRecs[size_t(UndoTopIndex)];
    if (deferPieces) {
        FillSnapshotExceptPieces(r);
        DeferredPiecesRecord = UndoTopIndex;
        if (CheckUndoSnapshots) {
            DeferredPiecesCheck.reserve(Slots.size());
            for (const TRailSlot &s : Slots)
                DeferredPiecesCheck.push_back(s.Rail->CreateCopy());
        }
    } else {
        FillSnapshot(r);
    }
    UndoLastIndex = UndoTopIndex;
    Observer().MarkUsedLayers();
    Observer().ShowFreePointInStatus();
}

// The snapshot before the newest is what an undo of the newest step returns to. The user may have chosen
// another free end after it was stored (Tab, a click on an end, a start point), which stores no step of
// its own; undoing what was laid there must bring back that end, not the one active when the snapshot
// was taken. The end is an index into the free ends of the snapshot's pieces, so the snapshot takes it
// only when its pieces have the joints the edit began with (a selection may differ; it makes no end).
void TRailway::NoteFreePointBefore(const TUndoRec &before)
{
    if (UndoTopIndex < 1)
        return;
    TUndoRec &top = UndoRecs[size_t(UndoTopIndex - 1)];
    const TUndoRec &pieces = UndoRecord(UndoTopIndex - 1);
    if (!pieces.Filled || pieces.Rails.Size() != before.Rails.Size())
        return;
    for (size_t i = 0; i < before.Rails.Size(); ++i) {
        const TRail &a = *pieces.Rails.At(i);
        const TRail &b = *before.Rails.At(i);
        if (&a == &b)
            continue;
        if (a.Joints.size() != b.Joints.size())
            return;
        for (size_t k = 0; k < a.Joints.size(); ++k) {
            const TJunctionPoint &ja = a.Joints[k];
            const TJunctionPoint &jb = b.Joints[k];
            // A joint is a free end when it has no neighbour; the neighbours themselves are each
            // snapshot's own copies.
            if (ja.X != jb.X || ja.Y != jb.Y || ja.Direction != jb.Direction ||
                (ja.Neighbour == nullptr) != (jb.Neighbour == nullptr))
                return;
        }
    }
    top.FreePoint = before.FreePoint;
}

void TRailway::SetNewestUndoCaption(const QString &caption)
{
    if (UndoTopIndex >= 0)
        UndoRecs[size_t(UndoTopIndex)].Caption = caption;
}

// Nothing was added, removed, moved or taken for change since the snapshot, and the document's own
// state equals it: restoring would rebuild the same plan.
bool TRailway::UnchangedSince(const TUndoRec &r) const
{
    return ChangedRails.empty() && ChangedFigures.empty() && !RailsReshaped && !FiguresReshaped &&
           RailsBase.Size() == r.Rails.Size() && FiguresBase.Size() == r.Figures.Size() &&
           LayerList == r.Layers && ActiveLayerIndex == r.ActiveLayer && FreePointIndex == r.FreePoint &&
           Board.GetPoints() == r.BaseboardPoints && Board.Selected == r.BaseboardSelected &&
           TrackLayer == r.TrackLayer && BackgroundRec == r.Background && PlanPrefs == r.Preferences &&
           TrainLines == r.KeptTrainLines;
}

// The start point is no part of a snapshot: the caller gives back the one the plan had when the snapshot
// was taken, which the free-end index of the snapshot counts with.
void TRailway::RestoreSnapshot(const TUndoRec &r, const TJunctionPoint &startPoint, bool startShown)
{
    // An edit that changed no piece (a figure's, the baseboard's) leaves every piece the object it was, in
    // its place: a joint picked for height editing stays picked.
    TakeDeferredPieces();
    bool piecesKept = Slots.size() == r.Rails.Size();
    for (size_t i = 0; piecesKept && i < Slots.size(); ++i)
        piecesKept = Slots[i].Base && Slots[i].Base == r.Rails.At(i);
    std::vector<const TRail *> before;
    before.reserve(Slots.size());
    for (const TRailSlot &s : Slots)
        before.push_back(s.Rail.get());
    RebuildFrom(r, false, piecesKept);
    for (size_t i = 0; piecesKept && i < Slots.size(); ++i)
        piecesKept = Slots[i].Rail.get() == before[i];
    StartJoint = startPoint;
    StartShown = startShown ? 1 : 0;
    ReconnectAll(false);
    if (piecesKept) {
        Observer().LayersChanged();
    } else {
        Observer().ClearHeightTarget();
        Observer().UndoStepRestored();
    }
    Observer().MarkUsedLayers();
    Observer().ShowFreePointInStatus();
}

void TRailway::DropOldestUndo()
{
    TakeDeferredPieces();
    if (UndoRecs.empty())
        return;
    std::rotate(UndoRecs.begin(), UndoRecs.begin() + 1, UndoRecs.end());
    FreeUndoRecord(UndoRecordCount() - 1);
}

// Rebuilds the plan from a snapshot. Pieces kept from the plan lose their links, as fresh copies
// would; the caller relinks.
void TRailway::RebuildFrom(const TUndoRec &r, bool searchPlanFolder, bool keepHeightTarget)
{
    TakeDeferredPieces();
    std::vector<TRailSlot> oldRails = std::move(Slots);
    std::vector<TFigureSlot> oldFigures = std::move(FigureSlots);
    Slots.clear();
    FigureSlots.clear();
    ClearPlan(!keepHeightTarget);
    Slots = RailwayUndoImpl::Rebuild<TRail>(
        oldRails, r.Rails, [](TRailSlot &s) -> TRail & { return *s.Rail; },
        [](TRailSlot &slot, const TRail &copy) { slot.Rail = copy.CreateCopy(); });
    oldRails.clear(); // frees the pieces not taken over, before links to them are cleared below
    for (TRailSlot &s : Slots) {
        TRail *piece = s.Rail.get();
        for (int32_t k = 0; k < piece->JointCount(); ++k) {
            const TRail *n = piece->Joints[size_t(k)].Neighbour;
            if (!n || n == piece)
                continue;
            TJunctionPoint j;
            piece->GetJoint(k, j);
            j.Neighbour = nullptr;
            piece->SetJoint(k, j);
        }
    }
    FigureSlots = RailwayUndoImpl::Rebuild<TFigure>(
        oldFigures, r.Figures, [](TFigureSlot &s) -> TFigure & { return *s.Figure; },
        [](TFigureSlot &slot, const TFigure &copy) { slot.Figure = copy.CreateCopy(); });
    RailsBase = r.Rails;
    FiguresBase = r.Figures;
    ChangedRails.clear();
    ChangedFigures.clear();
    RailsReshaped = FiguresReshaped = false;
    PieceIndexValid = FigureIndexValid = false;

    FreePointIndex = r.FreePoint;
    Board.SetPoints(r.BaseboardPoints);
    Board.Selected = r.BaseboardSelected;
    TrackLayer = r.TrackLayer;
    SetLayers(r.Layers, r.ActiveLayer);
    PlanPrefs = r.Preferences;
    TrainLines = r.KeptTrainLines;
    // The picture is loaded again only when the snapshot's differs from the plan's.
    if (r.Background != BackgroundRec)
        SetBackground(r.Background, searchPlanFolder);
}

bool TRailway::RestorePrevious()
{
    TakeDeferredPieces();
    if (UndoTopIndex <= 0)
        return false;
    --UndoTopIndex;
    RebuildFrom(UndoRecs[size_t(UndoTopIndex)], true);
    return true;
}

bool TRailway::RestoreNext()
{
    TakeDeferredPieces();
    if (UndoTopIndex >= UndoLastIndex)
        return false;
    ++UndoTopIndex;
    RebuildFrom(UndoRecs[size_t(UndoTopIndex)], false);
    return true;
}

namespace RailwayUndoImpl {

void AfterStep(TRailway &plan)
{
    plan.ReconnectAll(false);
    plan.Observer().ClearHeightTarget();
    plan.Observer().UndoStepRestored();
    plan.Observer().MarkUsedLayers();
    plan.Observer().ShowFreePointInStatus();
    plan.Observer().PlanChanged();
    // The step replaced the plan as an edit does: what names its pieces follows.
    plan.Observer().PlanEdited(TPlanPart::All);
}

} // namespace RailwayUndoImpl

bool TRailway::Undo()
{
    if (!RestorePrevious())
        return false;
    RailwayUndoImpl::AfterStep(*this);
    return true;
}

bool TRailway::Redo()
{
    if (!RestoreNext())
        return false;
    RailwayUndoImpl::AfterStep(*this);
    return true;
}

void TRailway::ReplaceLastUndo()
{
    TakeDeferredPieces();
    // With no snapshot stored there is nothing to replace: the plan is simply stored.
    if (UndoTopIndex >= 0) {
        FreeUndoRecord(UndoTopIndex);
        --UndoTopIndex;
    }
    PushUndo();
}

void TRailway::ReplaceLastUndoDeferringPieces()
{
    TakeDeferredPieces();
    if (UndoTopIndex >= 0) {
        FreeUndoRecord(UndoTopIndex);
        --UndoTopIndex;
    }
    StoreSnapshot(true);
}

void TRailway::DiscardLastUndo()
{
    TakeDeferredPieces();
    if (UndoTopIndex < 0)
        return;
    FreeUndoRecord(UndoTopIndex);
    UndoTopIndex = UndoLastIndex = UndoTopIndex - 1;
}

void TRailway::ClearUndo()
{
    // A deferred snapshot's copies are not taken only to be freed.
    DeferredPiecesRecord = -1;
    DeferredPiecesCheck.clear();
    for (int32_t i = 0; i < UndoRecordCount(); ++i)
        FreeUndoRecord(i);
    UndoTopIndex = UndoLastIndex = -1;
    // Without snapshots the copies the live plan refers to would be kept only for sharing; let them go.
    RailsBase = TSharedList<TRail>();
    FiguresBase = TSharedList<TFigure>();
    for (TRailSlot &s : Slots)
        s.Base.reset();
    for (TFigureSlot &s : FigureSlots)
        s.Base.reset();
    ChangedRails.clear();
    ChangedFigures.clear();
    PiecesChanged();
    FiguresChanged();
}

void TRailway::SetUndoDepth(int32_t depth)
{
    TakeDeferredPieces();
    depth = std::clamp(depth, 1, MaxUndoDepth);
    const int32_t count = depth + 1;
    for (int32_t i = count; i < UndoRecordCount(); ++i)
        FreeUndoRecord(i);
    UndoRecs.resize(size_t(count));
    UndoLastIndex = std::min(UndoLastIndex, count - 1);
    UndoTopIndex = std::min(UndoTopIndex, UndoLastIndex);
}
