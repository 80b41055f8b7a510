#include "layout/railway.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "foundation/numbers.h"
#include "platform/check.h"
#include "switchwork/rail_container.h"
#include "switchwork/turntable_rail.h"
#include "track/flex_rail.h"

TRailway *Railway = nullptr;
double DefaultTrackWidth = 0;

void ResetRailwayGlobals()
{
    DefaultTrackWidth = 0;
}

namespace RailwayImpl {

// The listener of a document without windows (tests, tools, a window going away): there is no editor
// whose pick or gesture could outlive a piece, no view, status bar, layers window or saved mark to
// follow the plan, so every notice is heard and nothing is to be done.
class TNeutralObserver final : public TRailwayObserver {
public:
    void ClearHeightTarget() override {}
    void HideCtrlPointsPanel() override {}
    void ClearAngleFontCache() override {}
    void PlanEdited(uint32_t) override {}
    void PlanChanged() override {}
    void MarkUsedLayers() override {}
    void ShowFreePointInStatus() override {}
    void LayersChanged() override {}
    void BackgroundChanged(bool) override {}
    void UndoStepRestored() override {}
};

TRailwayObserver &NeutralObserver()
{
    static TNeutralObserver observer;
    return observer;
}

[[noreturn]] void RangeCheckError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

} // namespace RailwayImpl

int32_t FreeJointCount(const TRail &piece)
{
    int32_t count = 0;
    for (const TJunctionPoint &j : piece.Joints)
        count += j.Neighbour == nullptr;
    return count;
}

bool IsCompoundPiece(const TRail &piece) { return dynamic_cast<const TRailContainer *>(&piece) != nullptr; }
bool IsTurntablePiece(const TRail &piece) { return dynamic_cast<const TTurntableRail *>(&piece) != nullptr; }

TRailway::TRailway() : ObserverRef(&RailwayImpl::NeutralObserver()), UndoRecs(size_t(MaxUndoDepth) + 1)
{
    StartJoint.Z = -1.0;
}

TRailway::~TRailway()
{
    PlanText.clear();
    ClearUndo();
    Slots.clear();
    FigureSlots.clear();
}

void TRailway::SetObserver(TRailwayObserver *observer)
{
    ObserverRef = observer ? observer : &RailwayImpl::NeutralObserver();
}

// ---- change tracking --------------------------------------------------------------------------

void TRailway::TouchRail(int32_t index)
{
    TakeDeferredPieces();
    // A piece handed out may change (and relink) until the next snapshot: the hit tests offer it
    // wherever they look until then.
    HitIndex.Touched(index);
    TRailSlot &slot = Slots[size_t(index)];
    if (slot.Base) {
        slot.Base.reset();
        ChangedRails.push_back(index);
    }
}

void TRailway::TouchFigure(int32_t index)
{
    TFigureSlot &slot = FigureSlots[size_t(index)];
    if (slot.Base) {
        slot.Base.reset();
        ChangedFigures.push_back(index);
    }
}

void TRailway::PiecesChanged()
{
    TakeDeferredPieces();
    RailsReshaped = true;
    PieceIndexValid = false;
    HitIndex.Invalidate();
}

void TRailway::FiguresChanged()
{
    FiguresReshaped = true;
    FigureIndexValid = false;
}

void TRailway::ValidatePieceIndex() const
{
    if (PieceIndexValid)
        return;
    PieceIndex.clear();
    PieceIndex.reserve(Slots.size());
    for (size_t i = 0; i < Slots.size(); ++i)
        PieceIndex.emplace(Slots[i].Rail.get(), int32_t(i));
    PieceIndexValid = true;
}

void TRailway::ValidateFigureIndex() const
{
    if (FigureIndexValid)
        return;
    FigureIndex.clear();
    FigureIndex.reserve(FigureSlots.size());
    for (size_t i = 0; i < FigureSlots.size(); ++i)
        FigureIndex.emplace(FigureSlots[i].Figure.get(), int32_t(i));
    FigureIndexValid = true;
}

TRail *TRailway::LinkedPiece(TRail *neighbour) const
{
    if (neighbour && IndexOfRail(neighbour) < 0)
        RailwayImpl::RangeCheckError();
    return neighbour;
}

void TRailway::MarkRailChanged(const TRail *piece)
{
    const int32_t i = IndexOfRail(piece);
    if (i >= 0)
        TouchRail(i);
}

// ---- the hit index --------------------------------------------------------------------------------

// A piece without its undo snapshot copy may have changed since the index placed it: it stays open.
// While a snapshot defers its copies no piece has changed since. The const queries call these under
// the index's mutex; the operations that change the plan need none, as no query runs while the plan
// changes.
void TRailway::SyncHitIndexStates() const
{
    const bool unchanged = DeferredPiecesRecord >= 0;
    HitIndex.SyncStates(RailCount(),
                        [this, unchanged](int32_t slot) { return unchanged || Slots[size_t(slot)].Base != nullptr; });
}

void TRailway::SyncHitIndex() const
{
    SyncHitIndexStates();
    HitIndex.SyncBounds([this](int32_t slot) -> const TRail & { return *Slots[size_t(slot)].Rail; });
}

void TRailway::HitCandidates(const TPlanBox &box, std::vector<int32_t> &found) const
{
    const std::lock_guard lock(HitIndex.Mutex());
    SyncHitIndex();
    HitIndex.Candidates(box, found);
}

// The counts are kept only while no piece is open: the holder of an open piece may relink it and its
// neighbours without telling. Otherwise the pieces before the slot are counted. The caller holds the
// index's mutex.
int32_t TRailway::FreeJointsBefore(int32_t slot) const
{
    if (HitIndex.OpenCount() == 0 && HitIndex.FreeCountsKnown(RailCount()))
        return HitIndex.FreeJointsBefore(slot);
    if (HitIndex.OpenCount() == 0) {
        std::vector<int32_t> before(Slots.size() + 1, 0);
        for (size_t i = 0; i < Slots.size(); ++i)
            before[i + 1] = before[i] + FreeJointCount(*Slots[i].Rail);
        const int32_t count = before[size_t(slot)];
        HitIndex.SetFreeCounts(std::move(before));
        return count;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < slot; ++i)
        count += FreeJointCount(*Slots[size_t(i)].Rail);
    return count;
}

// ---- pieces -----------------------------------------------------------------------------------

void TRailway::Clear()
{
    ClearPlan(true);
}

void TRailway::ClearPlan(bool heightTarget)
{
    TakeDeferredPieces();
    Slots.clear();
    FigureSlots.clear();
    PiecesChanged();
    FiguresChanged();
    ChangedRails.clear();
    ChangedFigures.clear();
    Board.Clear();
    StartShown = 0;
    StartJoint.Z = -1.0;
    FreePointIndex = -1;
    // The pieces are gone: a joint picked for height editing goes with them before anything repaints.
    if (heightTarget)
        ClearJointHeightTarget();
    Observer().ClearAngleFontCache();
    TrackLayer = 0;
    Observer().HideCtrlPointsPanel();
}

int32_t TRailway::AddRail(std::unique_ptr<TRail> piece)
{
    TakeDeferredPieces();
    KAVRO_CHECK(piece != nullptr, "AddRail without a piece");
    // A piece built linked to a free end has linked that end's piece too: it changed, and its end is no
    // longer free.
    for (const TJunctionPoint &j : piece->Joints) {
        if (!j.Neighbour || j.Neighbour == piece.get())
            continue;
        if (const int32_t neighbour = IndexOfRail(j.Neighbour); neighbour >= 0)
            TouchRail(neighbour);
    }
    // The hit index learns the pieces there are before the new one, so that it takes the new one as
    // appended (placed at the next query, its free joints added to the counts) instead of starting over.
    SyncHitIndexStates();
    if (PieceIndexValid)
        PieceIndex.emplace(piece.get(), RailCount());
    const int32_t freeJoints = FreeJointCount(*piece);
    Slots.push_back(TRailSlot{std::move(piece), nullptr});
    HitIndex.Appended(RailCount() - 1, freeJoints);
    RailsReshaped = true;
    PickLastFreeEndEntry();
    return RailCount() - 1;
}

int32_t TRailway::AppendRails(std::vector<std::unique_ptr<TRail>> pieces)
{
    std::vector<int32_t> freeJoints;
    freeJoints.reserve(pieces.size());
    for (const std::unique_ptr<TRail> &piece : pieces) {
        KAVRO_CHECK(piece != nullptr, "AppendRails without a piece");
        freeJoints.push_back(FreeJointCount(*piece));
    }
    return AppendRails(std::move(pieces), freeJoints);
}

int32_t TRailway::AppendRails(std::vector<std::unique_ptr<TRail>> pieces, const std::vector<int32_t> &freeJoints)
{
    TakeDeferredPieces();
    const int32_t first = RailCount();
    if (pieces.empty())
        return first;
    KAVRO_CHECK(freeJoints.size() == pieces.size(), "AppendRails with a count per piece");
    for (const std::unique_ptr<TRail> &piece : pieces)
        KAVRO_CHECK(piece != nullptr, "AppendRails without a piece");
    Slots.reserve(Slots.size() + pieces.size());
    SyncHitIndexStates();
    HitIndex.Reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::unique_ptr<TRail> &piece = pieces[i];
        if (PieceIndexValid)
            PieceIndex.emplace(piece.get(), RailCount());
        Slots.push_back(TRailSlot{std::move(piece), nullptr});
        HitIndex.Appended(RailCount() - 1, freeJoints[i]);
    }
    RailsReshaped = true;
    // Each AddRail would have moved the active free end to the last entry; only the last one counts.
    PickLastFreeEndEntry();
    return first;
}

// Makes the last entry of the free-end list active (−1 for an empty list), counted without building
// the list: the hit index keeps the free joints per piece while no piece is open, and adds those of
// appended pieces, so that adding pieces one at a time takes linear time.
void TRailway::PickLastFreeEndEntry()
{
    SyncHitIndexStates();
    FreePointIndex = (StartShown ? 1 : 0) + FreeJointsBefore(RailCount()) - 1;
}

bool TRailway::RemoveRail(int32_t index)
{
    if (index < 0 || index >= RailCount())
        return false;
    TakeDeferredPieces();
    TRail *piece = Slots[size_t(index)].Rail.get();
    for (const TJunctionPoint &j : piece->Joints)
        LinkedPiece(j.Neighbour == piece ? nullptr : j.Neighbour);
    for (const TJunctionPoint &j : piece->Joints) {
        TRail *n = j.Neighbour;
        if (!n || n == piece)
            continue;
        const int32_t k = n->IndexOfNeighbour(piece);
        if (k < 0)
            continue;
        TJunctionPoint theirs;
        n->GetJoint(k, theirs);
        theirs.Neighbour = nullptr;
        n->SetJoint(k, theirs);
    }
    Slots.erase(Slots.begin() + index);
    PiecesChanged();
    AfterRailsRemoved(true);
    ClearJointHeightTarget();
    ReconnectAll(true);
    return true;
}

// With no piece left, a start point set earlier is shown again and every figure counts as lying
// under the (empty) track layer.
void TRailway::AfterRailsRemoved(bool anyRemoved)
{
    if (!Slots.empty())
        return;
    if (anyRemoved && StartJoint.Z > -1)
        StartShown = 1;
    TrackLayer = FigureCount();
}

TRail *TRailway::GetRail(int32_t index)
{
    if (index < 0 || index >= RailCount())
        RailwayImpl::RangeCheckError();
    TouchRail(index);
    return Slots[size_t(index)].Rail.get();
}

const TRail &TRailway::ReadRail(int32_t index) const
{
    if (index < 0 || index >= RailCount())
        RailwayImpl::RangeCheckError();
    return *Slots[size_t(index)].Rail;
}

std::unique_ptr<TRail> TRailway::SetRail(int32_t index, std::unique_ptr<TRail> piece)
{
    TakeDeferredPieces();
    if (index < 0 || index >= RailCount() || !piece)
        RailwayImpl::RangeCheckError();
    std::unique_ptr<TRail> old = std::move(Slots[size_t(index)].Rail);
    if (PieceIndexValid) {
        PieceIndex.erase(old.get());
        PieceIndex.emplace(piece.get(), index);
    }
    Slots[size_t(index)].Rail = std::move(piece);
    TouchRail(index);
    return old;
}

int32_t TRailway::MoveRailToEnd(int32_t index)
{
    if (index < 0)
        return index;
    const int32_t last = RailCount() - 1;
    if (index >= last)
        return last;
    TakeDeferredPieces();
    TRailSlot slot = std::move(Slots[size_t(index)]);
    PiecesChanged();
    Slots.erase(Slots.begin() + index);
    Slots.push_back(std::move(slot));
    PiecesChanged();
    return last;
}

int32_t TRailway::IndexOfJointOwner(const TJunctionPoint &joint) const
{
    return joint.Owner ? IndexOfRail(joint.Owner) : -1;
}

// The height is left out of the match: a joint keeps its name while its height is edited.
TJunctionPoint TRailway::JointNow(const TJunctionPoint &record) const
{
    const int32_t index = IndexOfJointOwner(record);
    if (index < 0)
        return TJunctionPoint{};
    const TRail &piece = ReadRail(index);
    TJunctionPoint probe = record;
    for (int32_t k = 0; k < piece.JointCount(); ++k) {
        probe.Z = piece.Joints[size_t(k)].Z;
        if (piece.FindMatchingJoint(probe, true, JoinLimits()) == k)
            return piece.Joints[size_t(k)];
    }
    return TJunctionPoint{};
}

int32_t TRailway::IndexOfRail(const TRail *piece) const
{
    if (!piece)
        return -1;
    ValidatePieceIndex();
    const auto it = PieceIndex.find(piece);
    return it == PieceIndex.end() ? -1 : it->second;
}

// KeepHeights is no part of a snapshot (copies do not take it, comparing leaves it out): switching it
// marks no piece changed, so that opening a plan, which switches it on and off around relinking, does
// not make the first edit after it copy every piece again.
void TRailway::SetHeightsFollowJoints(bool keep)
{
    for (TRailSlot &s : Slots)
        s.Rail->KeepHeights = keep ? 1 : 0;
}

void TRailway::RefreshFlexRails()
{
    TakeDeferredPieces();
    // Only pieces with sections do anything here. Their section labels are no part of the comparison
    // (they follow the settings), so flexible pieces are copied again at the next snapshot, with the
    // new labels; any other piece only when it no longer equals its snapshot copy.
    for (int32_t i = 0; i < RailCount(); ++i) {
        TRailSlot &slot = Slots[size_t(i)];
        slot.Rail->RefreshSectionLabels();
        if (dynamic_cast<const TFlexRail *>(slot.Rail.get()) || (slot.Base && !slot.Rail->SameAs(*slot.Base)))
            TouchRail(i);
    }
}

void TRailway::ClearJointHeightTarget()
{
    Observer().ClearHeightTarget();
}

void TRailway::SetSupports(TSupport kind, const TJunctionPoint &heightTarget)
{
    const TJunctionPoint target = heightTarget;
    if (target.Owner) {
        const auto setIn = [&](TRail *piece, bool anyJoint) {
            const int32_t k = piece->FindMatchingJoint(target, anyJoint, JoinLimits());
            if (k < 0)
                return;
            MarkRailChanged(piece);
            TJunctionPoint j;
            piece->GetJoint(k, j);
            j.Support = kind;
            piece->SetJoint(k, j);
        };
        setIn(target.Owner, target.Neighbour != nullptr);
        if (target.Neighbour)
            setIn(target.Neighbour, true);
        return;
    }
    const auto supportFor = [kind](const TJunctionPoint &j) { return uint8_t(j.Z > 0 ? kind : spNone); };
    for (int32_t i = 0; i < RailCount(); ++i) {
        TRail *piece = Slots[size_t(i)].Rail.get();
        if (!piece->Selected)
            continue;
        TouchRail(i);
        for (int32_t k = 0; k < piece->JointCount(); ++k) {
            TJunctionPoint j;
            piece->GetJoint(k, j);
            j.Support = supportFor(j);
            piece->SetJoint(k, j);
            TRail *n = j.Neighbour == piece ? piece : LinkedPiece(j.Neighbour);
            if (!n || n == piece || n->Selected)
                continue;
            // Both sides of a link carry the same support.
            MarkRailChanged(n);
            for (int32_t m = 0; m < n->JointCount(); ++m) {
                TJunctionPoint theirs;
                n->GetJoint(m, theirs);
                if (theirs.Neighbour != piece)
                    continue;
                theirs.Support = supportFor(theirs);
                n->SetJoint(m, theirs);
            }
        }
    }
}

double TRailway::MaxRailWidth() const
{
    double width = DefaultTrackWidth;
    for (const TRailSlot &s : Slots)
        width = std::max(width, double(s.Rail->Metrics.SleeperWidth));
    return width;
}

double TRailway::MinGauge() const
{
    if (Slots.empty())
        return 0;
    double gauge = std::numeric_limits<double>::max();
    for (const TRailSlot &s : Slots)
        gauge = std::min(gauge, s.Rail->Metrics.Gauge);
    return gauge;
}

bool TRailway::RailVisible(const TRail &piece) const
{
    return IsLayerVisible(piece.Layer);
}

bool TRailway::FigureVisible(const TFigure &figure) const
{
    return IsLayerVisible(figure.Layer);
}

void TRailway::GetExtents(float &minX, float &maxX, float &minY, float &maxY, bool includeHidden,
                          bool selectedOnly) const
{
    minX = maxX = minY = maxY = 0;
    bool first = true;
    const auto widen = [&](double x, double y) {
        if (first) {
            minX = maxX = float(x);
            minY = maxY = float(y);
            first = false;
            return;
        }
        minX = std::min(minX, float(x));
        maxX = std::max(maxX, float(x));
        minY = std::min(minY, float(y));
        maxY = std::max(maxY, float(y));
    };
    const auto counts = [&](bool selected, int32_t layer) {
        if (selectedOnly)
            return selected;
        return includeHidden || IsLayerVisible(layer);
    };
    const double halfWidth = MaxRailWidth() / 2;
    {
        // Each settled piece's box is kept in the index, and the union of them all: a fit or a scroll bar
        // of a large plan asks again with nothing changed.
        const std::lock_guard lock(HitIndex.Mutex());
        SyncHitIndexStates();
        const bool every = includeHidden && !selectedOnly;
        TPlanBox whole;
        if (!every || !HitIndex.WholeExtent(halfWidth, whole)) {
            for (int32_t i = 0; i < RailCount(); ++i) {
                const TRail &piece = *Slots[size_t(i)].Rail;
                if (!counts(piece.Selected, piece.Layer))
                    continue;
                TPlanBox box;
                HitIndex.ExtentOf(i, halfWidth, box, [&](TPlanBox &computed) {
                    PiecePlanBox(piece, halfWidth, computed);
                    // In whole mm, as the outline corners are rounded (rounding keeps their order).
                    if (!computed.Empty())
                        computed = TPlanBox{double(DRound(computed.Left)), double(DRound(computed.Top)),
                                            double(DRound(computed.Right)), double(DRound(computed.Bottom))};
                });
                if (!box.Empty()) {
                    whole.Add(box.Left, box.Top);
                    whole.Add(box.Right, box.Bottom);
                }
            }
            if (every)
                HitIndex.KeepWhole(halfWidth, whole);
        }
        if (!whole.Empty()) {
            widen(whole.Left, whole.Top);
            widen(whole.Right, whole.Bottom);
        }
    }
    for (const TFigureSlot &s : FigureSlots) {
        const TFigure &f = *s.Figure;
        if (!counts(f.Selected, f.Layer))
            continue;
        double x1, y1, x2, y2;
        f.GetBounds(x1, y1, x2, y2);
        widen(x1, y1);
        widen(x2, y2);
    }
}

void TRailway::SetBaseboardPoints(const TPoints &points)
{
    Board.SetPoints(points);
}

void TRailway::ClearBaseboard()
{
    Board.Clear();
}

void TRailway::SelectBaseboard(bool selected)
{
    Board.Selected = selected ? 1 : 0;
}

void TRailway::SelectBaseboardCorner(int32_t corner)
{
    Board.SelectPoint(corner);
}

void TRailway::ShowBaseboardCorners(bool shown)
{
    Board.ShowPoints = shown ? 1 : 0;
}
