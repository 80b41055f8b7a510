// Joint links and free ends of the plan document: the free-end list, the active free end, snap pairs,
// relinking through a hash grid of free joints, unlinking and the walks over chains of linked pieces.
#include "layout/railway.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "track/joint_compat.h"
#include "track/rail_services.h"

namespace RailwayLinksImpl {

// Free joints of the plan in square cells of at least twice the distance tolerance, so that every
// joint within the tolerance of a point lies in one of the (at most) 2 × 2 cells that the square of
// that tolerance around the point overlaps. Entries name the piece by its index, which orders the
// candidates as the free-end list orders them. The cells live in one open-addressing table and the
// entries in one array of chained lists: no allocation per cell, few cache misses on large plans.
class TFreeJointGrid {
public:
    TFreeJointGrid(float tolerance, size_t jointCount)
    {
        // Joints match only when both coordinate differences are below the tolerance; a tolerance that
        // is not positive (or not a number) matches nothing, and any cell size then serves.
        Tolerance = (std::isfinite(tolerance) && tolerance > 0.5f) ? double(tolerance) : 0.5;
        CellSize = 2 * Tolerance;
        size_t capacity = 16;
        while (capacity < 2 * jointCount)
            capacity *= 2;
        Keys.assign(capacity, 0);
        Heads.assign(capacity, Empty);
        Entries.reserve(jointCount);
    }

    void Add(int32_t rail, const TJunctionPoint &j)
    {
        uint64_t key;
        if (!KeyOf(j, key))
            return;
        if (2 * (Used + 1) > Keys.size())
            Grow();
        const size_t slot = FindSlot(key);
        if (Heads[slot] == Empty) {
            Keys[slot] = key;
            Heads[slot] = -1;
            ++Used;
        }
        Entries.push_back(TEntry{rail, Heads[slot]});
        Heads[slot] = int32_t(Entries.size() - 1);
    }

    // One entry per free joint; which entry of the piece in that cell goes does not matter.
    void Remove(int32_t rail, const TJunctionPoint &j)
    {
        uint64_t key;
        if (!KeyOf(j, key))
            return;
        for (int32_t e = Heads[FindSlot(key)]; e >= 0; e = Entries[size_t(e)].Next) {
            if (Entries[size_t(e)].Rail == rail) {
                Entries[size_t(e)].Rail = -1;
                return;
            }
        }
    }

    // The pieces owning a free joint near the point, each once, in list order.
    void PiecesNear(const TJunctionPoint &j, std::vector<int32_t> &pieces) const
    {
        pieces.clear();
        if (!std::isfinite(j.X) || !std::isfinite(j.Y))
            return;
        const int64_t x0 = CellIndex(j.X - Tolerance), x1 = CellIndex(j.X + Tolerance);
        const int64_t y0 = CellIndex(j.Y - Tolerance), y1 = CellIndex(j.Y + Tolerance);
        for (int64_t cx = x0; cx <= x1; ++cx) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                for (int32_t e = Heads[FindSlot(Key(cx, cy))]; e >= 0; e = Entries[size_t(e)].Next) {
                    if (Entries[size_t(e)].Rail >= 0)
                        pieces.push_back(Entries[size_t(e)].Rail);
                }
            }
        }
        std::sort(pieces.begin(), pieces.end());
        pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    }

private:
    static constexpr int32_t Empty = -2; ///< a slot without a cell
    struct TEntry {
        int32_t Rail; ///< −1 once removed
        int32_t Next; ///< next entry of the cell; below 0 ends the list
    };
    double Tolerance = 0.5;
    double CellSize = 1;
    std::vector<uint64_t> Keys;
    std::vector<int32_t> Heads;
    std::vector<TEntry> Entries;
    size_t Used = 0; ///< slots holding a cell

    // Coordinates that are not finite never match (their differences are not below any tolerance);
    // far-out ones share clamped edge cells, which only adds candidates.
    int64_t CellIndex(double v) const
    {
        constexpr double Limit = 1e9;
        return int64_t(std::floor(std::clamp(v / CellSize, -Limit, Limit)));
    }
    static uint64_t Key(int64_t cx, int64_t cy)
    {
        return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint64_t(uint32_t(int32_t(cy)));
    }
    bool KeyOf(const TJunctionPoint &j, uint64_t &key) const
    {
        if (!std::isfinite(j.X) || !std::isfinite(j.Y))
            return false;
        key = Key(CellIndex(j.X), CellIndex(j.Y));
        return true;
    }

    // Linear probing; the table is at most half full, so an empty slot always ends the search.
    size_t FindSlot(uint64_t key) const
    {
        const size_t mask = Keys.size() - 1;
        size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (Heads[slot] != Empty && Keys[slot] != key)
            slot = (slot + 1) & mask;
        return slot;
    }

    // Doubles the table and moves the cells over; their entry lists stay as they are.
    void Grow()
    {
        std::vector<uint64_t> oldKeys = std::move(Keys);
        std::vector<int32_t> oldHeads = std::move(Heads);
        Keys.assign(oldKeys.size() * 2, 0);
        Heads.assign(oldKeys.size() * 2, Empty);
        for (size_t s = 0; s < oldKeys.size(); ++s) {
            if (oldHeads[s] == Empty)
                continue;
            const size_t slot = FindSlot(oldKeys[s]);
            Keys[slot] = oldKeys[s];
            Heads[slot] = oldHeads[s];
        }
    }
};

// Asks for a piece a few places ahead, and its joints, to be loaded while this one is handled: on
// large plans the pieces no longer fit in the caches, and the walks go through them in list order.
template <class TSlots>
void PrefetchPiece(const TSlots &pieceSlots, size_t index)
{
    constexpr size_t Ahead = 4;
    if (index + 2 * Ahead < pieceSlots.size())
        __builtin_prefetch(pieceSlots[index + 2 * Ahead].Rail.get());
    if (index + Ahead < pieceSlots.size())
        __builtin_prefetch(pieceSlots[index + Ahead].Rail->Joints.data());
}

// Marker radius of an end: the piece's (or the holding part's) sleeper width, or its sleeper depth for
// road pieces, divided by 1.75. The snap-pair search asks the compound piece whether it is a road
// piece; the hit test asks the part.
double MarkerRadius(const TJunctionPoint &end, bool askPart)
{
    if (!end.Owner)
        return LibrarySleeperWidth / 1.75;
    const TRailMetrics &m = end.Owner->JointMetrics(end);
    const bool road = askPart ? m.IsPath != 0 : end.Owner->Metrics.IsPath != 0;
    return (road ? m.SleeperDepth : m.SleeperWidth) / 1.75;
}

} // namespace RailwayLinksImpl

double RailwayMarkerRadius(const TJunctionPoint &end, bool hitTest)
{
    return RailwayLinksImpl::MarkerRadius(end, hitTest);
}

// ---- the free-end list ------------------------------------------------------------------------

void TRailway::GetFreeEnds(int32_t filter, TJunctionPoints &ends) const
{
    ends.clear();
    if (StartPointShown)
        ends.push_back(StartPoint);
    for (const TRailSlot &s : Slots) {
        const TRail &piece = *s.Rail;
        const bool passes = piece.Selected ? (filter & TFreeEndFilter::Selected) : (filter & TFreeEndFilter::Unselected);
        if (!passes)
            continue;
        for (const TJunctionPoint &j : piece.Joints) {
            if (!j.Neighbour)
                ends.push_back(j);
        }
    }
}

// Index in the full free-end list of a free joint of a piece; −1 when the joint is not free.
int32_t TRailway::FreeEndIndexOf(const TRail *piece, int32_t joint) const
{
    int32_t index = StartPointShown ? 1 : 0;
    for (const TRailSlot &s : Slots) {
        const TRail &p = *s.Rail;
        for (int32_t k = 0; k < p.JointCount(); ++k) {
            if (p.Joints[size_t(k)].Neighbour)
                continue;
            if (&p == piece && k == joint)
                return index;
            ++index;
        }
    }
    return -1;
}

void TRailway::GetCurrentFreePoint(TJunctionPoint &joint)
{
    joint.Owner = nullptr;
    joint.Neighbour = nullptr;
    TJunctionPoints ends;
    GetFreeEnds(TFreeEndFilter::All, ends);
    if (ends.empty())
        return;
    if (CurrentFreePoint >= int32_t(ends.size()))
        CurrentFreePoint = 0;
    if (CurrentFreePoint >= 0)
        joint = ends[size_t(CurrentFreePoint)];
}

void TRailway::SetCurrentFreePointIndex(int32_t index) { CurrentFreePoint = index; }

void TRailway::NextFreePoint()
{
    TJunctionPoints ends;
    GetFreeEnds(TFreeEndFilter::All, ends);
    const int32_t last = int32_t(ends.size()) - 1;
    if (last < 0)
        CurrentFreePoint = -1;
    else if (CurrentFreePoint < last)
        ++CurrentFreePoint;
    else
        CurrentFreePoint = 0;
}

void TRailway::PrevFreePoint()
{
    TJunctionPoints ends;
    GetFreeEnds(TFreeEndFilter::All, ends);
    const int32_t last = int32_t(ends.size()) - 1;
    if (last < 0)
        CurrentFreePoint = -1;
    else if (CurrentFreePoint < 1)
        CurrentFreePoint = last;
    else
        --CurrentFreePoint;
}

void TRailway::SetFreePoint(double x, double y, double direction, uint8_t structure)
{
    StartPoint = TJunctionPoint{};
    StartPoint.X = x;
    StartPoint.Y = y;
    StartPoint.Z = 0;
    StartPoint.Direction = direction;
    StartPoint.Structure = structure;
    StartPoint.Support = 0;
    StartPointShown = 1;
    CurrentFreePoint = 0;
}

bool TRailway::PickFreeEnd(const TJunctionPoint &heightTarget)
{
    const TJunctionPoint target = heightTarget;
    TJunctionPoints ends;
    if (target.Owner && !target.Neighbour) {
        GetFreeEnds(TFreeEndFilter::All, ends);
        for (size_t i = 0; i < ends.size(); ++i) {
            const TJunctionPoint &e = ends[i];
            if (e.Owner == target.Owner && e.X == target.X && e.Y == target.Y && e.Z == target.Z &&
                e.Direction == target.Direction) {
                CurrentFreePoint = int32_t(i);
                DeselectAll();
                return true;
            }
        }
        return false;
    }
    const int32_t selected = SingleSelectedRailIndex();
    if (selected < 0)
        return false;
    const TRail *piece = &ReadRail(selected);
    int32_t freeCount = 0;
    int32_t highest = -1;
    for (int32_t k = 0; k < piece->JointCount(); ++k) {
        if (!piece->Joints[size_t(k)].Neighbour) {
            ++freeCount;
            highest = k;
        }
    }
    int32_t wanted = -1;
    if (freeCount == 1)
        wanted = highest;
    else if (piece->JointCount() == 2 && freeCount == 2)
        wanted = 1;
    if (wanted < 0)
        return false;
    GetFreeEnds(TFreeEndFilter::All, ends);
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ends[i].Owner == piece && piece->FindMatchingJoint(ends[i], false) == wanted) {
            CurrentFreePoint = int32_t(i);
            break;
        }
    }
    DeselectAll();
    return true;
}

void TRailway::GetSelectionEnds(bool includeFree, TJunctionPoints &ends) const
{
    ends.clear();
    for (const TRailSlot &s : Slots) {
        const TRail &piece = *s.Rail;
        if (!piece.Selected)
            continue;
        for (const TJunctionPoint &j : piece.Joints) {
            if (j.Neighbour ? (j.Neighbour != &piece && !LinkedPiece(j.Neighbour)->Selected) : includeFree)
                ends.push_back(j);
        }
    }
}

void TRailway::FindSnapPairs(const TPlanView &view, TJunctionPoints &pairs) const
{
    pairs.clear();
    TJunctionPoints selectionEnds;
    GetSelectionEnds(true, selectionEnds);
    std::vector<TPoint> markers;
    markers.reserve(selectionEnds.size());
    for (const TJunctionPoint &s : selectionEnds) {
        const double r = RailwayLinksImpl::MarkerRadius(s, false);
        const double a = s.Direction * M_PI / 180.0;
        markers.push_back(view.PlanToScreen(s.X + r * std::cos(a), s.Y + r * std::sin(a)));
    }
    TJunctionPoints others;
    GetFreeEnds(TFreeEndFilter::Unselected, others);
    for (const TJunctionPoint &f : others) {
        const TPoints triangle = TrianglePoints(view, f, RailwayLinksImpl::MarkerRadius(f, false));
        const TRect box = PointsBounds(triangle);
        for (size_t k = 0; k < selectionEnds.size(); ++k) {
            const TPoint &m = markers[k];
            // The bounding box first: most ends are far away.
            if (m.X < box.Left || m.X > box.Right || m.Y < box.Top || m.Y > box.Bottom)
                continue;
            if (!selectionEnds[k].Owner || !PointInPolygon(triangle, m))
                continue;
            if (!JointsCompatible(f, selectionEnds[k]))
                continue;
            pairs.push_back(f);
            pairs.push_back(selectionEnds[k]);
            break;
        }
    }
}

// ---- linking ------------------------------------------------------------------------------------

// Links the record to the first candidate piece, in list order, that has a free joint matching it.
// The free-end list's entries of one piece all name that piece, so the first entry of a matching
// piece decides, unless compatibility or a compound piece's parts single out another entry.
bool TRailway::LinkJointAmong(TJunctionPoint &joint, const std::vector<int32_t> &candidates,
                              int32_t &otherIndex, int32_t &otherJoint)
{
    if (joint.Neighbour)
        return false;
    for (int32_t index : candidates) {
        if (index < 0 || index >= RailCount())
            throw EKavroError(QStringLiteral("Range check error"));
        TRail *other = Slots[size_t(index)].Rail.get();
        if (other == joint.Owner)
            continue;
        const int32_t b = other->FindMatchingJointPlan(joint);
        if (b < 0)
            continue;
        const bool compound = IsCompoundPiece(*other) || (joint.Owner && IsCompoundPiece(*joint.Owner));
        for (const TJunctionPoint &e : other->Joints) {
            if (e.Neighbour)
                continue;
            if (!JointsCompatible(e, joint))
                continue;
            if (compound && other->FindMatchingJoint(e, false) != b)
                continue;
            joint.Neighbour = other;
            TJunctionPoint theirs;
            other->GetJoint(b, theirs);
            theirs.Neighbour = joint.Owner;
            other->SetJoint(b, theirs);
            otherIndex = index;
            otherJoint = b;
            return true;
        }
    }
    return false;
}

bool TRailway::LinkJointToFreeEnd(TJunctionPoint &joint)
{
    if (joint.Neighbour)
        return false;
    std::vector<int32_t> all(Slots.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    int32_t otherIndex, otherJoint;
    return LinkJointAmong(joint, all, otherIndex, otherJoint);
}

// Every joint of every piece, in list order, is offered to the free ends of the other pieces. The
// grid holds exactly the free joints, updated as links are made, so each lookup sees the free-end
// list as it stands at that moment and finds the same partner a scan of the whole list would.
void TRailway::ReconnectAll(bool fixFreePoint)
{
    const TJoinLimits limits = CurrentJoinLimits();
    RailwayLinksImpl::TFreeJointGrid grid(limits.Distance, 2 * Slots.size());
    for (int32_t i = 0; i < RailCount(); ++i) {
        RailwayLinksImpl::PrefetchPiece(Slots, size_t(i));
        TRail &piece = *Slots[size_t(i)].Rail;
        piece.Marked = 0;
        for (const TJunctionPoint &j : piece.Joints) {
            if (!j.Neighbour)
                grid.Add(i, j);
        }
    }
    std::vector<int32_t> candidates;
    // Opening a plan and undo steps turn the pair warnings off for the whole relink.
    const bool warn = !(PairCheckList.size() == 1 && PairCheckList.front() == PairCheckOff);
    for (int32_t i = 0; i < RailCount(); ++i) {
        RailwayLinksImpl::PrefetchPiece(Slots, size_t(i));
        TRail *piece = Slots[size_t(i)].Rail.get();
        for (int32_t k = 0; k < piece->JointCount(); ++k) {
            TJunctionPoint j;
            piece->GetJoint(k, j);
            if (j.Neighbour)
                continue;
            grid.PiecesNear(j, candidates);
            int32_t otherIndex, b;
            if (!LinkJointAmong(j, candidates, otherIndex, b))
                continue;
            piece->SetJoint(k, j);
            TRail *other = j.Neighbour;
            grid.Remove(i, j);
            grid.Remove(otherIndex, other->Joints[size_t(b)]);
            if (warn)
                CheckIncompatiblePair(*piece, *other);
        }
    }
    PairCheckList.clear();
    if (fixFreePoint) {
        if (SelectedRailCount() > 0)
            CurrentFreePoint = -1;
        else
            PickLastRailFreeEnd();
    }
}

void TRailway::PickLastRailFreeEnd()
{
    if (Slots.empty())
        return;
    const TRail *last = Slots.back().Rail.get();
    for (int32_t k = 1; k < last->JointCount(); ++k) {
        if (last->Joints[size_t(k)].Neighbour)
            continue;
        TJunctionPoints ends;
        GetFreeEnds(TFreeEndFilter::All, ends);
        for (size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].Owner == last && last->FindMatchingJoint(ends[i], false) == k) {
                CurrentFreePoint = int32_t(i);
                return;
            }
        }
        return;
    }
}

void TRailway::CheckIncompatiblePair(const TRail &piece, const TRail &neighbour)
{
    ::CheckIncompatiblePair(PairCheckList, piece, neighbour);
}

// ---- unlinking --------------------------------------------------------------------------------

namespace RailwayLinksImpl {

// Clears the first joint of `piece` linked to `other`, through SetJoint so that compound pieces
// update their parts.
void ClearLinkTo(TRail *piece, const TRail *other)
{
    const int32_t k = piece->IndexOfNeighbour(other);
    if (k < 0)
        return;
    TJunctionPoint j;
    piece->GetJoint(k, j);
    j.Neighbour = nullptr;
    piece->SetJoint(k, j);
}

} // namespace RailwayLinksImpl

void TRailway::UnlinkRail(TRail *piece)
{
    if (!piece)
        return;
    for (int32_t k = 0; k < piece->JointCount(); ++k) {
        TJunctionPoint j;
        piece->GetJoint(k, j);
        TRail *n = j.Neighbour == piece ? piece : LinkedPiece(j.Neighbour);
        if (!n || n == piece)
            continue;
        RailwayLinksImpl::ClearLinkTo(n, piece);
        j.Neighbour = nullptr;
        piece->SetJoint(k, j);
    }
}

void TRailway::UnlinkRails(bool selectedOnly)
{
    for (TRailSlot &s : Slots) {
        if (!selectedOnly || s.Rail->Selected)
            UnlinkRail(s.Rail.get());
    }
}

int32_t TRailway::UnlinkJoints(const TJunctionPoints &records, int32_t highIndex)
{
    const int32_t last = std::min(highIndex, int32_t(records.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        const TJunctionPoint &r = records[size_t(i)];
        if (!r.Neighbour)
            continue;
        LinkedPiece(r.Owner);
        RailwayLinksImpl::ClearLinkTo(LinkedPiece(r.Neighbour), r.Owner);
        if (r.Owner)
            RailwayLinksImpl::ClearLinkTo(r.Owner, r.Neighbour);
    }
    return std::max(last + 1, 0);
}

// ---- walks over chains of linked pieces ---------------------------------------------------------

void TRailway::ReanchorConnectedRails(const TJunctionPoint &joint)
{
    TRail *piece = LinkedPiece(joint.Owner);
    if (!piece || piece->Marked)
        return;
    piece->Marked = 1;
    MarkRailChanged(piece);
    const int32_t k = piece->FindMatchingJoint(joint, true);
    if (k >= 0)
        piece->ChangeStartJoint(k);
    for (int32_t i = 0; i < piece->JointCount(); ++i) {
        TRail *n = LinkedPiece(piece->Joints[size_t(i)].Neighbour);
        if (!n || n->Marked)
            continue;
        TJunctionPoint next;
        if (IsTurntablePiece(*piece))
            n->GetJointLinkedTo(piece, next);
        else
            n->FindJointFor(piece->Joints[size_t(i)], next);
        ReanchorConnectedRails(next);
    }
}

void TRailway::PlaceConnectedRails(const TJunctionPoint &a, const TJunctionPoint &b)
{
    TRail *piece = LinkedPiece(b.Owner);
    if (!piece || piece->Marked)
        return;
    piece->Marked = 1;
    MarkRailChanged(piece);
    piece->PlaceAt(a);
    for (int32_t i = 0; i < piece->JointCount(); ++i) {
        TRail *n = LinkedPiece(piece->Joints[size_t(i)].Neighbour);
        if (!n || n->Marked)
            continue;
        TJunctionPoint next;
        n->GetJointLinkedTo(piece, next);
        PlaceConnectedRails(piece->Joints[size_t(i)], next);
    }
}
