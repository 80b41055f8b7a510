// Joint links and free ends of the plan document: the free-end list, the active free end, snap pairs,
// relinking through a grid of free joints, unlinking and the walks over chains of linked pieces.
#include "layout/railway.h"

#include <algorithm>
#include <bit>
#include <map>
#include <cmath>
#include <unordered_map>

#include "foundation/geometry.h"
#include "platform/check.h"
#include "platform/prefetch.h"
#include "track/joint_compat.h"
#include "track/rail_services.h"

namespace RailwayLinksImpl {

// Free joints of the plan, gathered by place and direction: joints that lie at exactly the same place
// with exactly the same direction share one spot, and the spots of one place hang on that place, so
// a stack of pieces laid at one point makes two places of one spot each, not one crowd of joints that
// every lookup would walk. Places lie in square cells of thirty-two times the distance tolerance (at
// least 0.5 mm), so that every place within the tolerance of a point lies in one of the (at most)
// 2 × 2 cells that the square of that tolerance around the point overlaps; with cells this large most
// lookups look at one cell, not four. The cells of the box the free joints span are laid out row by
// row in one table of list heads, so that pieces that lie side by side find their lists side by side in
// memory (on a large plan a hashed table would send every lookup to a different place in memory). Where
// that box is too wide for a table of about the joints' number, cells grow up to a few times that size;
// a plan spread wider still (a few far-apart groups) hashes its cells into the table instead. Cells that
// share a slot share a list (as do the cells outside the box, clamped to its edge), which the position
// test sorts out.
// A lookup tests each place once for the joint test's position and height rule, and each spot of a
// place that passes for the direction rule (in the precision the joint test uses: all joints of a
// spot answer alike). A place of many spots (pieces fanning out from one point) keeps its spots
// sorted by direction as well, so that only the spots near the opposite direction are tested. The
// pieces of the spots that pass are offered in list order, so the pieces are tried in the order of
// the free-end list and every piece offered has a free joint the joint test accepts. Each spot lists
// its joints in plan order (pieces in list order, joints in index order); linked joints drop out of
// the lists as the walks meet them. The relinking walk goes through the joints in that same order.
// A slot whose list holds many places (pieces stacked near one point, but not exactly on it) is
// crowded: its joints are not gathered into places but listed, in plan order, by small cells of twice
// the tolerance and by bands of direction, so that a lookup walks only the joints near it that face
// its way, each tested in full, instead of every place of the slot.
class TFreeJointGrid {
public:
    struct TEntry {
        int32_t Rail;  ///< the piece's index
        int32_t Joint; ///< the joint's index in its piece; −1 once linked
        int32_t Spot;  ///< the joint's spot
        int32_t Next;  ///< next entry of the spot; below 0 ends the list
    };
    struct TSpot {
        double X, Y, Z, Direction; ///< the place (plan mm) and direction (degrees) of its joints
        int32_t First;             ///< first entry of its list; below 0 for a spot merged into another
        int32_t Last;              ///< last entry of its list
        int32_t NextInPlace;       ///< next spot of its place; below 0 ends the list
    };
    struct TPlace {
        double X, Y, Z;
        int32_t FirstSpot;   ///< the place's spots, linked by NextInPlace
        int32_t SpotCount;
        int32_t Next;        ///< next place of the slot; below 0 ends the list
        int32_t SortedBegin; ///< a crowded place's spots in Sorted, from here
        int32_t SortedEnd;
    };

    TFreeJointGrid(const TJoinLimits &limits, size_t jointCount) : Limit(limits.Distance), AngleLimit(limits.Angle)
    {
        // Joints match only when both coordinate differences are below the tolerance; a tolerance that
        // is not positive (or not a number) matches nothing, and any cell size then serves.
        Tolerance = (std::isfinite(Limit) && Limit > 0.5f) ? double(Limit) : 0.5;
        CellSize = CellsPerTolerance * Tolerance;
        Entries.reserve(jointCount);
        Spots.reserve(jointCount);
        RailFirst.reserve(jointCount / 2);
    }

    // Starts the joints of the next piece (pieces come in list order, each once, before Index).
    void BeginRail() { RailFirst.push_back(int32_t(Entries.size())); }

    // Keeps a free joint; lookups find it once Index has run. Joints are added in plan order. False for
    // a joint whose position is not finite: it matches no point and is not kept.
    bool Add(int32_t rail, int32_t joint, double x, double y, double z, double direction)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        Bounds.Add(x, y);
        Spots.push_back(TSpot{x, y, z, direction, -1, -1, -1});
        Entries.push_back(TEntry{rail, joint, int32_t(Entries.size()), -1});
        return true;
    }

    // Gathers the joints into spots and the spots into places, and hangs the places into the table, in
    // one walk after the joints were gathered: the table's memory is then asked for ahead of each step
    // instead of waiting between the pieces' reads. A joint joins an equal place of its slot's list
    // and an equal spot of that place; a place of many spots finds its spots through a keyed table.
    void Index()
    {
        ChooseLayout();
        Places.reserve(Entries.size());
        std::unordered_map<TSpotKey, int32_t, TSpotKeyHash> crowdedSpots;
        constexpr size_t Ahead = 16;
        for (size_t e = 0; e < Entries.size(); ++e) {
            if (e + Ahead < Entries.size()) {
                const TSpot &next = Spots[e + Ahead];
                PrefetchLine(&Heads[SlotOf(CellIndex(next.X), CellIndex(next.Y))]);
            }
            TSpot &spot = Spots[e];
            const size_t slot = SlotOf(CellIndex(spot.X), CellIndex(spot.Y));
            int32_t &head = Heads[slot];
            if (Crowded(slot)) {
                spot.First = spot.Last = int32_t(e);
                continue;
            }
            int32_t p = head;
            int32_t walked = 0;
            while (p >= 0 && !SamePlace(Places[size_t(p)], spot)) {
                p = Places[size_t(p)].Next;
                ++walked;
            }
            if (p < 0 && walked >= CrowdedPlaces) {
                MakeCrowded(slot);
                spot.First = spot.Last = int32_t(e);
                continue;
            }
            if (p < 0) {
                p = int32_t(Places.size());
                Places.push_back(TPlace{spot.X, spot.Y, spot.Z, -1, 0, head, 0, 0});
                head = p;
            }
            TPlace &place = Places[size_t(p)];
            const uint64_t direction = std::bit_cast<uint64_t>(spot.Direction);
            int32_t same = -1;
            if (place.SpotCount <= FewSpots) {
                for (int32_t t = place.FirstSpot; t >= 0 && same < 0; t = Spots[size_t(t)].NextInPlace)
                    if (std::bit_cast<uint64_t>(Spots[size_t(t)].Direction) == direction)
                        same = t;
            } else if (auto found = crowdedSpots.find(TSpotKey{p, direction}); found != crowdedSpots.end()) {
                same = found->second;
            }
            if (same >= 0) {
                TSpot &shared = Spots[size_t(same)];
                Entries[size_t(shared.Last)].Next = int32_t(e);
                shared.Last = int32_t(e);
                Entries[e].Spot = same;
                continue;
            }
            spot.First = spot.Last = int32_t(e);
            spot.NextInPlace = place.FirstSpot;
            place.FirstSpot = int32_t(e);
            ++place.SpotCount;
            if (place.SpotCount == FewSpots + 1) {
                for (int32_t t = place.FirstSpot; t >= 0; t = Spots[size_t(t)].NextInPlace)
                    crowdedSpots.emplace(TSpotKey{p, std::bit_cast<uint64_t>(Spots[size_t(t)].Direction)}, t);
            } else if (place.SpotCount > FewSpots + 1) {
                crowdedSpots.emplace(TSpotKey{p, direction}, int32_t(e));
            }
        }
        if (!CrowdedSlots.empty())
            ListCrowdedJoints();
        // Crowded places sort their spots by direction; a direction that is not a number faces nothing.
        for (TPlace &place : Places) {
            if (place.SpotCount <= FewSpots)
                continue;
            place.SortedBegin = int32_t(Sorted.size());
            for (int32_t t = place.FirstSpot; t >= 0; t = Spots[size_t(t)].NextInPlace) {
                const double d = NormalizeAngle(Spots[size_t(t)].Direction);
                if (!std::isnan(d))
                    Sorted.push_back(TSortedSpot{d, t});
            }
            place.SortedEnd = int32_t(Sorted.size());
            std::sort(Sorted.begin() + place.SortedBegin, Sorted.end(),
                      [](const TSortedSpot &a, const TSortedSpot &b) { return a.Direction < b.Direction; });
        }
    }

    // Marks the entry's joint as linked.
    void Remove(size_t e) { Entries[e].Joint = -1; }

    // The entry of the piece's joint; −1 when the grid does not keep it (or it was linked).
    int32_t EntryOf(int32_t rail, int32_t joint) const
    {
        const size_t r = size_t(rail);
        const int32_t end = r + 1 < RailFirst.size() ? RailFirst[r + 1] : int32_t(Entries.size());
        for (int32_t e = RailFirst.at(r); e < end; ++e)
            if (Entries[size_t(e)].Joint == joint)
                return e;
        return -1;
    }

    // The piece's first free joint, in joint order, that meets the spot as FindMatchingJointPlan tests
    // a record against its joints; −1 for none. The grid keeps every free joint that can match (one
    // whose position is not finite matches nothing), so the piece need not be read.
    int32_t FirstFreeJointMeeting(int32_t rail, const TSpot &p) const
    {
        const size_t r = size_t(rail);
        const int32_t end = r + 1 < RailFirst.size() ? RailFirst[r + 1] : int32_t(Entries.size());
        for (int32_t e = RailFirst.at(r); e < end; ++e) {
            const TEntry &entry = Entries[size_t(e)];
            if (entry.Joint < 0)
                continue;
            const TSpot &s = Spots[size_t(entry.Spot)];
            if (JointPlacesMeet(p.X, p.Y, p.Z, s.X, s.Y, s.Z, Limit) &&
                JointDirectionsFaceEachOther(p.Direction, s.Direction, AngleLimit))
                return entry.Joint;
        }
        return -1;
    }

    size_t Size() const { return Entries.size(); }
    const TEntry &Entry(size_t e) const { return Entries[e]; }
    const TSpot &SpotOf(size_t e) const { return Spots[size_t(Entries[e].Spot)]; }

    // Asks for the list heads of the spot's cells to be loaded: the table is indexed by a hash, so on
    // large plans each lookup would otherwise wait for memory.
    void PrefetchCells(const TSpot &p) const
    {
        const int64_t x0 = CellIndex(p.X - Tolerance), x1 = CellIndex(p.X + Tolerance);
        const int64_t y0 = CellIndex(p.Y - Tolerance), y1 = CellIndex(p.Y + Tolerance);
        PrefetchLine(&Heads[SlotOf(x0, y0)]);
        if (x1 != x0 || y1 != y0)
            PrefetchLine(&Heads[SlotOf(x1, y1)]);
    }

    // Offers `tryPiece` the pieces other than `self` that own a free joint meeting the spot (the
    // joint test's position and height rule in single precision, and directions facing each other),
    // each once, in list order, until it accepts one. Returns whether one was accepted.
    template <class TTry>
    bool OfferPiecesFacing(const TSpot &p, int32_t self, TTry &&tryPiece)
    {
        Facing.clear();
        const int64_t x0 = CellIndex(p.X - Tolerance), x1 = CellIndex(p.X + Tolerance);
        const int64_t y0 = CellIndex(p.Y - Tolerance), y1 = CellIndex(p.Y + Tolerance);
        size_t seen[4];
        int walked = 0;
        bool crowded = false;
        for (int64_t cx = x0; cx <= x1; ++cx) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                // Cells sharing a slot share its list: each list is walked once.
                const size_t slot = SlotOf(cx, cy);
                if (std::find(seen, seen + walked, slot) != seen + walked)
                    continue;
                seen[walked++] = slot;
                if (Crowded(slot)) {
                    crowded = true;
                    continue;
                }
                for (int32_t t = Heads[slot]; t >= 0; t = Places[size_t(t)].Next) {
                    const TPlace &place = Places[size_t(t)];
                    if (JointPlacesMeet(p.X, p.Y, p.Z, place.X, place.Y, place.Z, Limit))
                        GatherSpotsFacing(place, p.Direction);
                }
            }
        }
        if (crowded)
            GatherCrowdedFacing(p);
        // The spots' lists are each in plan order; merged, they give the pieces in list order.
        for (TCursor &c : Facing)
            SkipLinked(c);
        int32_t last = -1;
        for (;;) {
            TCursor *next = nullptr;
            for (TCursor &c : Facing)
                if (c.At >= 0 && (!next || Entries[size_t(c.At)].Rail < Entries[size_t(next->At)].Rail))
                    next = &c;
            if (!next)
                return false;
            const int32_t at = next->At;
            const int32_t rail = Entries[size_t(at)].Rail;
            next->Before = at;
            next->At = next->Spot >= 0 ? Entries[size_t(at)].Next : CrowdNext[size_t(at)];
            SkipLinked(*next);
            // A crowded list holds the joints near the point that may face it: each is tested in full.
            if (next->Spot < 0 && !Meets(p, Spots[size_t(at)]))
                continue;
            if (rail == last || rail == self)
                continue;
            last = rail;
            if (tryPiece(rail))
                return true;
        }
    }

private:
    static constexpr double CellsPerTolerance = 32;
    // Cells laid out row by row may be up to this many times their least size.
    static constexpr double MaxCellGrowth = 4;
    // Places with more spots than this sort them by direction.
    static constexpr int32_t FewSpots = 8;
    // A slot with this many places that a joint passes without finding its own becomes crowded.
    static constexpr int32_t CrowdedPlaces = 32;
    // The most bands of direction a crowded slot's joints are listed by.
    static constexpr int32_t MaxDirectionBands = 64;
    // Widens the bands round a direction a little, so that no joint the exact test passes lies outside.
    static constexpr double BandSlack = 1e-6;
    // A walk along one spot's list, or (Spot below 0) along crowded list −1 − Spot.
    struct TCursor {
        int32_t Spot;
        int32_t Before; ///< the entry before At, −1 at the head
        int32_t At;     ///< the current entry, below 0 at the end
    };
    // The joints of crowded slots in one small cell and one band of direction, in plan order.
    struct TCrowdKey {
        int64_t X, Y;
        int32_t Band;
        bool operator==(const TCrowdKey &) const = default;
    };
    struct TCrowdKeyHash {
        size_t operator()(const TCrowdKey &k) const
        {
            const uint64_t h = (uint64_t(k.X) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k.Y) * 0xC2B2AE3D27D4EB4Full) ^
                               uint64_t(uint32_t(k.Band));
            return size_t(h ^ (h >> 29));
        }
    };
    struct TCrowdList {
        int32_t First; ///< below 0 when empty
        int32_t Last;
    };
    struct TSortedSpot {
        double Direction; ///< the spot's direction brought into [0, 360)
        int32_t Spot;
    };
    struct TSpotKey {
        int32_t Place;
        uint64_t Direction; ///< the direction's bits
        bool operator==(const TSpotKey &) const = default;
    };
    struct TSpotKeyHash {
        size_t operator()(const TSpotKey &k) const
        {
            return size_t((k.Direction ^ (uint64_t(uint32_t(k.Place)) << 17)) * 0x9E3779B97F4A7C15ull >> 16);
        }
    };
    float Limit;      ///< the distance tolerance as the joint test takes it
    float AngleLimit; ///< the angle tolerance, degrees
    double Tolerance = 0.5;
    double CellSize = 1;
    TPlanBox Bounds;    ///< the box of the kept joints
    bool Dense = false; ///< the cells of Bounds are laid out row by row in Heads
    int64_t OriginX = 0, OriginY = 0, Width = 1, Height = 1;
    std::vector<int32_t> Heads{-1}; ///< per slot: the first place of its list, −1 for none
    std::vector<TEntry> Entries;
    std::vector<TSpot> Spots; ///< indexed like the entries: the spot an entry started, if any
    std::vector<TPlace> Places;
    std::vector<TSortedSpot> Sorted; ///< the spots of the crowded places, by direction within each
    std::vector<TCursor> Facing;
    std::vector<int32_t> RailFirst; ///< per piece: its first entry
    std::vector<uint8_t> CrowdedSlots; ///< per slot: 1 when crowded; empty while no slot is
    std::unordered_map<TCrowdKey, int32_t, TCrowdKeyHash> CrowdIndex; ///< the crowded lists by cell and band
    std::vector<TCrowdList> Crowds;
    std::vector<int32_t> CrowdNext; ///< per entry: the next entry of its crowded list
    int32_t DirectionBands = 1;
    double BandWidth = 360;    ///< degrees
    double CrowdCellSize = 1;  ///< mm

    bool Crowded(size_t slot) const { return !CrowdedSlots.empty() && CrowdedSlots[slot] != 0; }
    void MakeCrowded(size_t slot)
    {
        if (CrowdedSlots.empty())
            CrowdedSlots.assign(Heads.size(), 0);
        CrowdedSlots[slot] = 1;
    }

    // The joint test of FindMatchingJointPlan between the point and a kept joint.
    bool Meets(const TSpot &p, const TSpot &s) const
    {
        return JointPlacesMeet(p.X, p.Y, p.Z, s.X, s.Y, s.Z, Limit) &&
               JointDirectionsFaceEachOther(p.Direction, s.Direction, AngleLimit);
    }
    int64_t CrowdCell(double v) const
    {
        constexpr double Limit = 1e9;
        return int64_t(std::floor(std::clamp(v / CrowdCellSize, -Limit, Limit)));
    }
    int32_t BandOf(double normalized) const
    {
        return std::min(int32_t(normalized / BandWidth), DirectionBands - 1);
    }

    // Lists every joint of the crowded slots, in plan order, by its small cell and band of direction.
    // The bands are at least as wide as the two directions around the opposite one that face a joint,
    // so that a lookup finds them in at most two bands each side; a tolerance of a quarter turn or
    // more (or not a number) makes one band. A direction that is not a number faces nothing.
    void ListCrowdedJoints()
    {
        const double limit = double(AngleLimit);
        DirectionBands = limit > 0 && limit < 90
                             ? int32_t(std::clamp(std::floor(360 / (2 * (limit + BandSlack))), 1.0, double(MaxDirectionBands)))
                             : 1;
        BandWidth = 360.0 / DirectionBands;
        CrowdCellSize = 2 * Tolerance;
        CrowdNext.assign(Entries.size(), -1);
        for (size_t e = 0; e < Entries.size(); ++e) {
            const TSpot &joint = Spots[e];
            if (!Crowded(SlotOf(CellIndex(joint.X), CellIndex(joint.Y))))
                continue;
            const double direction = NormalizeAngle(joint.Direction);
            if (std::isnan(direction))
                continue;
            const TCrowdKey key{CrowdCell(joint.X), CrowdCell(joint.Y), BandOf(direction)};
            const auto [found, made] = CrowdIndex.try_emplace(key, int32_t(Crowds.size()));
            if (made) {
                Crowds.push_back(TCrowdList{int32_t(e), int32_t(e)});
                continue;
            }
            TCrowdList &list = Crowds[size_t(found->second)];
            CrowdNext[size_t(list.Last)] = int32_t(e);
            list.Last = int32_t(e);
        }
    }

    // The crowded lists of the small cells the tolerance square round the point overlaps, in the bands
    // round the direction opposite to the point's.
    void GatherCrowdedFacing(const TSpot &p)
    {
        const double a = NormalizeAngle(p.Direction);
        if (std::isnan(a))
            return;
        int32_t bands[4];
        int32_t count = 0;
        auto addBand = [&](int32_t band) {
            if (std::find(bands, bands + count, band) == bands + count)
                bands[count++] = band;
        };
        if (DirectionBands == 1) {
            addBand(0);
        } else {
            const double limit = double(AngleLimit) + BandSlack;
            for (const double centre : {a - 180, a + 180}) {
                const double low = std::max(0.0, centre - limit), high = std::min(360.0, centre + limit);
                if (low > high)
                    continue;
                for (int32_t band = BandOf(low); band <= BandOf(high) && count < 4; ++band)
                    addBand(band);
            }
        }
        const int64_t x0 = CrowdCell(p.X - Tolerance), x1 = CrowdCell(p.X + Tolerance);
        const int64_t y0 = CrowdCell(p.Y - Tolerance), y1 = CrowdCell(p.Y + Tolerance);
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int64_t cy = y0; cy <= y1; ++cy)
                for (int32_t i = 0; i < count; ++i)
                    if (const auto found = CrowdIndex.find(TCrowdKey{cx, cy, bands[i]}); found != CrowdIndex.end())
                        Facing.push_back(TCursor{-1 - found->second, -1, Crowds[size_t(found->second)].First});
    }

    void AddFacing(int32_t spot, double direction)
    {
        if (JointDirectionsFaceEachOther(direction, Spots[size_t(spot)].Direction, AngleLimit))
            Facing.push_back(TCursor{spot, -1, Spots[size_t(spot)].First});
    }

    // The spots of the place whose direction faces `direction`. Of a crowded place only the spots in
    // the two bands round the opposite direction are tested (widened a little, so that no spot the
    // exact test passes lies outside); a tolerance of a quarter turn or more, or one that is not a
    // number, tests them all.
    void GatherSpotsFacing(const TPlace &place, double direction)
    {
        if (place.SpotCount <= FewSpots) {
            for (int32_t t = place.FirstSpot; t >= 0; t = Spots[size_t(t)].NextInPlace)
                AddFacing(t, direction);
            return;
        }
        const auto begin = Sorted.begin() + place.SortedBegin, end = Sorted.begin() + place.SortedEnd;
        const double a = NormalizeAngle(direction);
        if (std::isnan(a))
            return;
        const double limit = double(AngleLimit);
        if (!(limit < 90)) {
            for (auto it = begin; it != end; ++it)
                AddFacing(it->Spot, direction);
            return;
        }
        constexpr double Slack = 1e-6;
        for (const double centre : {a - 180, a + 180}) {
            const double low = centre - limit - Slack, high = centre + limit + Slack;
            auto it = std::lower_bound(begin, end, low,
                                       [](const TSortedSpot &s, double v) { return s.Direction < v; });
            for (; it != end && it->Direction <= high; ++it)
                AddFacing(it->Spot, direction);
        }
    }

    // Drops linked entries from the cursor's list up to the next free one, so that no walk meets
    // them again.
    void SkipLinked(TCursor &c)
    {
        if (c.Spot < 0) {
            TCrowdList &list = Crowds[size_t(-1 - c.Spot)];
            while (c.At >= 0 && Entries[size_t(c.At)].Joint < 0) {
                const int32_t after = CrowdNext[size_t(c.At)];
                if (c.Before < 0)
                    list.First = after;
                else
                    CrowdNext[size_t(c.Before)] = after;
                c.At = after;
            }
            return;
        }
        while (c.At >= 0 && Entries[size_t(c.At)].Joint < 0) {
            const int32_t after = Entries[size_t(c.At)].Next;
            if (c.Before < 0)
                Spots[size_t(c.Spot)].First = after;
            else
                Entries[size_t(c.Before)].Next = after;
            c.At = after;
        }
    }

    // Lays the cells of the joints' box out row by row when a table of at most twice the joints' number
    // (rounded up to a power of two) holds them at cells of up to MaxCellGrowth times the least size;
    // hashes them into a table of that size otherwise.
    void ChooseLayout()
    {
        const size_t size = TableSize(Entries.size());
        Dense = false;
        if (!Bounds.Empty() && Bounds.Finite()) {
            const double budget = 2.0 * double(size);
            for (double grow = 1; grow <= MaxCellGrowth && !Dense; grow *= 2) {
                CellSize = CellsPerTolerance * Tolerance * grow;
                // Cell indexes are clamped to ±1e9, so the spans are at most 2e9 + 1 each: no overflow.
                const double spanX = double(CellIndex(Bounds.Right) - CellIndex(Bounds.Left) + 1);
                const double spanY = double(CellIndex(Bounds.Bottom) - CellIndex(Bounds.Top) + 1);
                if (spanX * spanY <= budget) {
                    Dense = true;
                    OriginX = CellIndex(Bounds.Left);
                    OriginY = CellIndex(Bounds.Top);
                    Width = int64_t(spanX);
                    Height = int64_t(spanY);
                    Heads.assign(size_t(spanX * spanY), -1);
                }
            }
        }
        if (!Dense) {
            CellSize = CellsPerTolerance * Tolerance;
            Heads.assign(size, -1);
        }
    }

    static size_t TableSize(size_t joints)
    {
        size_t size = 16;
        while (size < joints)
            size *= 2;
        return size;
    }
    // Places are the same when their values are the same bit for bit: then every test answers alike.
    static bool SamePlace(const TPlace &a, const TSpot &b)
    {
        return std::bit_cast<uint64_t>(a.X) == std::bit_cast<uint64_t>(b.X) &&
               std::bit_cast<uint64_t>(a.Y) == std::bit_cast<uint64_t>(b.Y) &&
               std::bit_cast<uint64_t>(a.Z) == std::bit_cast<uint64_t>(b.Z);
    }
    // Coordinates that are not finite never match (their differences are not below any tolerance);
    // far-out ones share clamped edge cells, which only adds candidates.
    int64_t CellIndex(double v) const
    {
        constexpr double Limit = 1e9;
        return int64_t(std::floor(std::clamp(v / CellSize, -Limit, Limit)));
    }
    size_t SlotOf(int64_t cx, int64_t cy) const
    {
        if (Dense)
            return size_t(std::clamp<int64_t>(cx - OriginX, 0, Width - 1) +
                          Width * std::clamp<int64_t>(cy - OriginY, 0, Height - 1));
        const uint64_t key = (uint64_t(uint32_t(int32_t(cx))) << 32) | uint64_t(uint32_t(int32_t(cy)));
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (Heads.size() - 1);
    }
};

// Asks for the memory of the pieces some places ahead to be loaded while this one is handled: on large
// plans the pieces no longer fit in the caches, and the first walk goes through them in list order.
// Each step needs what the one before brought: the piece's class, metrics, joint list and flags far
// ahead, its joints nearer.
template <class TSlots>
void PrefetchPiece(const TSlots &pieceSlots, size_t index)
{
    constexpr size_t Ahead = 16;
    if (index + 2 * Ahead < pieceSlots.size()) {
        const TRail *piece = pieceSlots[index + 2 * Ahead].Rail.get();
        PrefetchLine(piece);
        PrefetchLine(&piece->Metrics.SleeperWidth);
        PrefetchLine(&piece->Joints);
        PrefetchLine(&piece->Marked);
    }
    if (index + Ahead < pieceSlots.size()) {
        const TJunctionPoint *joints = pieceSlots[index + Ahead].Rail->Joints.data();
        PrefetchLine(joints);
        PrefetchLine(reinterpret_cast<const char *>(joints) + 64);
        PrefetchLine(reinterpret_cast<const char *>(joints) + 127);
    }
}

// The same for the walk over the grid's entries: an entry's grid cells and its piece (its class,
// metrics and joint list far ahead, its joints nearer), for the entries still free.
template <class TSlots>
void PrefetchEntryPiece(const TSlots &pieceSlots, const TFreeJointGrid &grid, size_t e)
{
    constexpr size_t Ahead = 16;
    if (e + 2 * Ahead < grid.Size()) {
        const TFreeJointGrid::TEntry &entry = grid.Entry(e + 2 * Ahead);
        if (entry.Joint >= 0) {
            const TRail *piece = pieceSlots[size_t(entry.Rail)].Rail.get();
            PrefetchLine(piece);
            PrefetchLine(&piece->Joints);
        }
    }
    if (e + Ahead < grid.Size()) {
        const TFreeJointGrid::TEntry &entry = grid.Entry(e + Ahead);
        if (entry.Joint >= 0) {
            grid.PrefetchCells(grid.SpotOf(e + Ahead));
            const TJunctionPoint *joints = pieceSlots[size_t(entry.Rail)].Rail->Joints.data();
            PrefetchLine(joints);
            PrefetchLine(reinterpret_cast<const char *>(joints) + 64);
        }
    }
}

} // namespace RailwayLinksImpl

double RailwayMarkerRadius(const TJunctionPoint &end, double librarySleeperWidth)
{
    if (!end.Owner)
        return librarySleeperWidth / 1.75;
    const TRailMetrics &m = end.Owner->JointMetrics(end);
    const bool road = end.Owner->Metrics.IsPath != 0 && m.IsPath != 0;
    return (road ? m.SleeperDepth : m.SleeperWidth) / 1.75;
}

// ---- the free-end list ------------------------------------------------------------------------

void TRailway::GetFreeEnds(int32_t filter, TJunctionPoints &ends) const
{
    ends.clear();
    if (StartShown)
        ends.push_back(StartJoint);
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
    int32_t index = StartShown ? 1 : 0;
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

int32_t TRailway::FreeEndCount() const
{
    const std::lock_guard lock(HitIndex.Mutex());
    SyncHitIndexStates();
    return (StartShown ? 1 : 0) + FreeJointsBefore(RailCount());
}

// With the free joints counted per piece (no piece open), the piece holding the entry is found by
// halving the slots; otherwise the pieces are walked once, counting, with no list built.
bool TRailway::FreeEndEntry(int32_t index, TJunctionPoint &end) const
{
    if (index < 0)
        return false;
    if (StartShown) {
        if (index == 0) {
            end = StartJoint;
            return true;
        }
        --index;
    }
    const std::lock_guard lock(HitIndex.Mutex());
    SyncHitIndexStates();
    const int32_t count = RailCount();
    int32_t slot = 0;
    int32_t before = 0;
    if (HitIndex.OpenCount() == 0) {
        if (index >= FreeJointsBefore(count))
            return false;
        // The last slot whose pieces before it hold at most `index` free joints.
        int32_t low = 0, high = count - 1;
        while (low < high) {
            const int32_t middle = low + (high - low + 1) / 2;
            if (FreeJointsBefore(middle) <= index)
                low = middle;
            else
                high = middle - 1;
        }
        slot = low;
        before = FreeJointsBefore(slot);
    } else {
        for (; slot < count; ++slot) {
            const int32_t own = FreeJointCount(*Slots[size_t(slot)].Rail);
            if (index < before + own)
                break;
            before += own;
        }
        if (slot == count)
            return false;
    }
    for (const TJunctionPoint &j : Slots[size_t(slot)].Rail->Joints) {
        if (j.Neighbour)
            continue;
        if (before == index) {
            end = j;
            return true;
        }
        ++before;
    }
    return false;
}

void TRailway::GetCurrentFreePoint(TJunctionPoint &joint)
{
    joint.Owner = nullptr;
    joint.Neighbour = nullptr;
    const int32_t count = FreeEndCount();
    if (count == 0)
        return;
    if (FreePointIndex >= count)
        FreePointIndex = 0;
    if (FreePointIndex >= 0)
        FreeEndEntry(FreePointIndex, joint);
}

void TRailway::SetCurrentFreePointIndex(int32_t index) { FreePointIndex = index; }

void TRailway::NextFreePoint()
{
    const int32_t last = FreeEndCount() - 1;
    if (last < 0)
        FreePointIndex = -1;
    else if (FreePointIndex < last)
        ++FreePointIndex;
    else
        FreePointIndex = 0;
}

void TRailway::PrevFreePoint()
{
    const int32_t last = FreeEndCount() - 1;
    if (last < 0)
        FreePointIndex = -1;
    else if (FreePointIndex < 1)
        FreePointIndex = last;
    else
        --FreePointIndex;
}

void TRailway::SetFreePoint(double x, double y, double direction, uint8_t structure)
{
    StartJoint = TJunctionPoint{};
    StartJoint.X = x;
    StartJoint.Y = y;
    StartJoint.Z = 0;
    StartJoint.Direction = direction;
    StartJoint.Structure = structure;
    StartJoint.Support = 0;
    StartShown = 1;
    FreePointIndex = 0;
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
                FreePointIndex = int32_t(i);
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
        if (ends[i].Owner == piece && piece->FindMatchingJoint(ends[i], false, JoinLimits()) == wanted) {
            FreePointIndex = int32_t(i);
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

// Each selection end looks through the hit index for the stationary ends whose marker holds its
// marker point (only ends near that point can); per stationary end the first selection end in order
// that fits is kept, and the pairs come in the order of the free-end list, the start point first.
void TRailway::FindSnapPairs(const TPlanView &view, TJunctionPoints &pairs) const
{
    pairs.clear();
    TJunctionPoints selectionEnds;
    GetSelectionEnds(true, selectionEnds);
    // The stationary end's place in the free-end list (the start point before every piece) → the first
    // selection end that snaps to it.
    std::map<std::pair<int32_t, int32_t>, size_t> firstFit;
    const auto tryEnd = [&](const TJunctionPoint &f, std::pair<int32_t, int32_t> order, size_t k, const TPoint &m) {
        if (firstFit.count(order))
            return;
        const TPoints triangle = TrianglePoints(view, f, RailwayMarkerRadius(f, LibrarySleeperWidth()));
        const TRect box = PointsBounds(triangle);
        // The bounding box first: most ends are far away.
        if (m.X < box.Left || m.X > box.Right || m.Y < box.Top || m.Y > box.Bottom)
            return;
        if (!selectionEnds[k].Owner || !PointInPolygon(triangle, m))
            return;
        if (JointsCompatible(f, selectionEnds[k]))
            firstFit.emplace(order, k);
    };
    std::vector<int32_t> candidates;
    for (size_t k = 0; k < selectionEnds.size(); ++k) {
        const TJunctionPoint &s = selectionEnds[k];
        const double r = RailwayMarkerRadius(s, LibrarySleeperWidth());
        const double a = s.Direction * M_PI / 180.0;
        const TPoint m = view.PlanToScreen(s.X + r * std::cos(a), s.Y + r * std::sin(a));
        if (StartShown)
            tryEnd(StartJoint, {-1, 0}, k, m);
        const double planX = view.ScreenToPlanX(m.X), planY = view.ScreenToPlanY(m.Y);
        const double reach = std::fabs(4 / view.Zoom);
        HitCandidates(TPlanBox{planX - reach, planY - reach, planX + reach, planY + reach}, candidates);
        for (const int32_t slot : candidates) {
            const TRail &piece = *Slots[size_t(slot)].Rail;
            if (piece.Selected)
                continue;
            for (int32_t j = 0; j < piece.JointCount(); ++j)
                if (!piece.Joints[size_t(j)].Neighbour)
                    tryEnd(piece.Joints[size_t(j)], {slot, j}, k, m);
        }
    }
    for (const auto &[order, k] : firstFit) {
        pairs.push_back(order.first < 0 ? StartJoint : Slots[size_t(order.first)].Rail->Joints[size_t(order.second)]);
        pairs.push_back(selectionEnds[k]);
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
        const int32_t b = other->FindMatchingJointPlan(joint, JoinLimits());
        if (b < 0)
            continue;
        const bool compound = IsCompoundPiece(*other) || (joint.Owner && IsCompoundPiece(*joint.Owner));
        for (const TJunctionPoint &e : other->Joints) {
            if (e.Neighbour)
                continue;
            if (!JointsCompatible(e, joint))
                continue;
            if (compound && other->FindMatchingJoint(e, false, JoinLimits()) != b)
                continue;
            LinksChanged();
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

// Only a piece with a joint within the distance tolerance can match: the hit index offers the pieces
// near the record, in list order (every piece when the tolerance or the record is not finite).
bool TRailway::LinkJointToFreeEnd(TJunctionPoint &joint)
{
    if (joint.Neighbour)
        return false;
    const double reach = double(JoinLimits().Distance) + 1;
    std::vector<int32_t> candidates;
    HitCandidates(TPlanBox{joint.X - reach, joint.Y - reach, joint.X + reach, joint.Y + reach}, candidates);
    int32_t otherIndex, otherJoint;
    return LinkJointAmong(joint, candidates, otherIndex, otherJoint);
}

// Every joint of every piece, in list order, is offered to the free ends of the other pieces. The
// grid holds exactly the free joints, updated as links are made, so each lookup sees the free-end
// list as it stands at that moment; it offers, in list order, only the pieces with a free joint that
// matches, which are the pieces a scan of the whole list would not pass over, so the same partner is
// found. The first walk reads each piece once (its joints, selection and mark); the second goes
// through the grid's entries, which are the free joints in the same order, so that a joint linked
// meanwhile and a joint with no other piece near it are passed over without touching their piece.
void TRailway::ReconnectAll(bool fixFreePoint)
{
    Relink(fixFreePoint, false, nullptr);
}

void TRailway::RelinkOpenedPlan(const TReadFreeJoints &read)
{
    const bool listed = read.PerPiece.size() == Slots.size();
    if (listed) {
        size_t places = 0;
        for (const int32_t count : read.PerPiece)
            places += size_t(std::max(count, 0));
        KAVRO_CHECK(places == read.Places.size(), "the free joints read do not add up to the pieces' counts");
    }
    Relink(false, true, listed ? &read : nullptr);
}

// With keepHeights each piece carries KeepHeights while it links (the only steps that read it), as if
// it were set on every piece for the whole relink, and gets its own value back. A list of the free
// joints as read stands for the first walk: the pieces are then as read, unmarked.
void TRailway::Relink(bool fixFreePoint, bool keepHeights, const TReadFreeJoints *read)
{
    LinksChanged();
    const TJoinLimits limits = JoinLimits();
    RailwayLinksImpl::TFreeJointGrid grid(limits, read ? read->Places.size() : 2 * Slots.size());
    const int32_t last = RailCount() - 1;
    int32_t selected = 0;
    // Free joints of the pieces before the last one: those the grid keeps and those it cannot (a
    // position that is not finite never links).
    int64_t freeBeforeLast = 0;
    // Opening a plan and undo steps turn the pair warnings off for the whole relink.
    const bool warn = !PairChecksOff;
    // Two plain pieces are linked from the grid and these facts alone: only their joints are written.
    std::vector<TPieceLinkFacts> ownFacts;
    const std::vector<TPieceLinkFacts> *facts = &ownFacts;
    if (read && read->Facts.size() == Slots.size())
        facts = &read->Facts;
    else
        ownFacts.resize(Slots.size());
    if (read) {
        size_t at = 0;
        for (int32_t i = 0; i <= last; ++i) {
            grid.BeginRail();
            for (int32_t n = 0; n < read->PerPiece[size_t(i)]; ++n, ++at) {
                const TFreeJointPlace &p = read->Places[at];
                grid.Add(i, p.Joint, p.X, p.Y, p.Z, p.Direction);
                freeBeforeLast += i < last ? 1 : 0;
            }
        }
    } else {
        for (int32_t i = 0; i <= last; ++i) {
            RailwayLinksImpl::PrefetchPiece(Slots, size_t(i));
            TRail &piece = *Slots[size_t(i)].Rail;
            // Written only where set: a piece left as it was need not be written back to memory.
            if (piece.Marked)
                piece.Marked = 0;
            selected += piece.Selected ? 1 : 0;
            ownFacts[size_t(i)] = PieceLinkFacts(piece, warn);
            grid.BeginRail();
            for (int32_t k = 0; k < piece.JointCount(); ++k) {
                const TJunctionPoint &j = piece.Joints[size_t(k)];
                if (!j.Neighbour) {
                    grid.Add(i, k, j.X, j.Y, j.Z, j.Direction);
                    freeBeforeLast += i < last ? 1 : 0;
                }
            }
        }
    }
    grid.Index();
    std::vector<int32_t> candidate(1);
    for (size_t e = 0; e < grid.Size(); ++e) {
        RailwayLinksImpl::PrefetchEntryPiece(Slots, grid, e);
        const RailwayLinksImpl::TFreeJointGrid::TEntry &entry = grid.Entry(e);
        if (entry.Joint < 0)
            continue;
        const int32_t i = entry.Rail;
        const int32_t k = entry.Joint;
        TRail *piece = Slots[size_t(i)].Rail.get();
        TJunctionPoint j;
        bool fetched = false, plainPair = false;
        int32_t otherIndex = -1, b = -1;
        const TPieceLinkFacts &mine = (*facts)[size_t(i)];
        // Each piece is offered on its own: the link goes to the first that takes it, as it would
        // with all of them offered at once, and a piece that does not take it changes nothing.
        const bool linked = grid.OfferPiecesFacing(grid.SpotOf(e), i, [&](int32_t other) {
            const TPieceLinkFacts &theirFacts = (*facts)[size_t(other)];
            if (mine.Plain && theirFacts.Plain) {
                // As LinkJointAmong links two such pieces: their first free joint that meets this one,
                // when the metrics fit; each joint is the record it would store, with its link set.
                const int32_t theirJoint = grid.FirstFreeJointMeeting(other, grid.SpotOf(e));
                if (theirJoint < 0 ||
                    !GaugesCompatible(theirFacts.Gauge, theirFacts.SleeperWidth, mine.Gauge, mine.SleeperWidth))
                    return false;
                LinksChanged();
                TRail *theirs = Slots[size_t(other)].Rail.get();
                piece->Joints[size_t(k)].Neighbour = theirs;
                theirs->Joints[size_t(theirJoint)].Neighbour = piece;
                otherIndex = other;
                b = theirJoint;
                plainPair = true;
                return true;
            }
            if (!fetched) {
                piece->GetJoint(k, j);
                fetched = true;
            }
            candidate.front() = other;
            if (!keepHeights)
                return LinkJointAmong(j, candidate, otherIndex, b);
            TRail *theirs = Slots[size_t(other)].Rail.get();
            const uint8_t kept = theirs->KeepHeights;
            theirs->KeepHeights = 1;
            const bool taken = LinkJointAmong(j, candidate, otherIndex, b);
            theirs->KeepHeights = kept;
            return taken;
        });
        if (!linked)
            continue;
        if (!plainPair && keepHeights) {
            const uint8_t kept = piece->KeepHeights;
            piece->KeepHeights = 1;
            piece->SetJoint(k, j);
            piece->KeepHeights = kept;
        } else if (!plainPair) {
            piece->SetJoint(k, j);
        }
        grid.Remove(e);
        const int32_t theirs = grid.EntryOf(otherIndex, b);
        if (theirs >= 0)
            grid.Remove(size_t(theirs));
        freeBeforeLast -= (i < last ? 1 : 0) + (otherIndex < last ? 1 : 0);
        // Only a pair with a piece of the producers the warnings name can call for one.
        if (warn && (mine.MayWarn || (*facts)[size_t(otherIndex)].MayWarn))
            CheckIncompatiblePair(*piece, *Slots[size_t(otherIndex)].Rail);
    }
    // The silence lasts one relink; the warnings given stay noted for the document's life.
    PairChecksOff = false;
    if (!fixFreePoint)
        return;
    if (selected > 0) {
        FreePointIndex = -1;
        return;
    }
    // The last piece's first free joint after its start, found in the free-end list as
    // PickLastRailFreeEnd finds it, without the list being built: the entries before the last piece's
    // are counted above.
    if (last < 0)
        return;
    const TRail *lastPiece = Slots.back().Rail.get();
    for (int32_t k = 1; k < lastPiece->JointCount(); ++k) {
        if (lastPiece->Joints[size_t(k)].Neighbour)
            continue;
        if (StartShown && StartJoint.Owner == lastPiece && lastPiece->FindMatchingJoint(StartJoint, false, JoinLimits()) == k) {
            FreePointIndex = 0;
            return;
        }
        int64_t index = (StartShown ? 1 : 0) + freeBeforeLast;
        for (const TJunctionPoint &end : lastPiece->Joints) {
            if (end.Neighbour)
                continue;
            if (end.Owner == lastPiece && lastPiece->FindMatchingJoint(end, false, JoinLimits()) == k) {
                FreePointIndex = int32_t(index);
                return;
            }
            ++index;
        }
        return;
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
            if (ends[i].Owner == last && last->FindMatchingJoint(ends[i], false, JoinLimits()) == k) {
                FreePointIndex = int32_t(i);
                return;
            }
        }
        return;
    }
}

void TRailway::CheckIncompatiblePair(const TRail &piece, const TRail &neighbour)
{
    if (PairChecksOff)
        return;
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
    LinksChanged();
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
    LinksChanged();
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
    const int32_t k = piece->FindMatchingJoint(joint, true, JoinLimits());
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
            n->FindJointFor(piece->Joints[size_t(i)], next, JoinLimits());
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
