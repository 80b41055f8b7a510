#pragma once
/** @file contact_grid.h The cells over the plan in which the contact step of the run finds the trains and
 *  vehicles near a moved train's leading end. */
#include <cstdint>
#include <unordered_map>
#include <vector>

class TRailcar;
class TRollingStock;
class TTrain;

/**
 * Which vehicles stand in which cell of a square grid over the plan, kept up to date as trains move. Each
 * vehicle is filed by its body centre under an id that follows the list order (train by train, within a
 * train car by car), so that the ids of a search, sorted, come in the order a visit of every train and
 * every car would take. The grid only narrows a search: it gives every vehicle whose centre lies within
 * the asked distance and may give more.
 */
class TContactGrid {
public:
    /** What the grid knows of one vehicle. */
    struct TEntry {
        const TRailcar *Car = nullptr;
        int32_t Train = 0;   ///< index of its train in the list
        int32_t Index = 0;   ///< its index in the train
        double X = 0;        ///< body centre, plan mm
        double Y = 0;
        int64_t Cell = 0;    ///< the cell it is filed in
        int32_t Slot = -2;   ///< its place in that cell; Unplaced or Unfiled
        uint64_t Placement = 0; ///< the vehicle's placement number when it was filed
    };
    static constexpr int32_t Unplaced = -1; ///< a slot: filed among the vehicles of no finite place
    static constexpr int32_t Unfiled = -2;  ///< a slot: not filed

    /** Brings the grid up to the stock: every vehicle filed afresh when the trains or their cars are not
     *  the ones filed, else the place of every vehicle placed since it was filed brought up to date. */
    void Sync(const TRollingStock &stock);
    /** Files every vehicle of the stock afresh. */
    void Rebuild(const TRollingStock &stock);
    /** Files the cars of train n where they stand now (all trains afresh when train n is not the one
     *  filed at that index). */
    void UpdateTrain(const TRollingStock &stock, int32_t n);

    /** Gives the ids, in list order, of the vehicles whose centre may lie within `radius` of (x, y):
     *  every vehicle for a radius that is not a finite number. */
    void Near(double x, double y, double radius, std::vector<int32_t> &ids) const;
    /** Returns the vehicle filed under the id. */
    const TEntry &Entry(int32_t id) const { return Entries[size_t(id)]; }
    /** Returns the number of vehicles filed. */
    int32_t Count() const { return int32_t(Entries.size()); }

    /** Returns the largest ReachRadius / Scale of the vehicles filed (not finite when a scale is 0). */
    double MaxReachOverScale() const { return MaxReach; }
    /** Returns the largest TipReachOf of the vehicles filed. */
    double MaxTipReach() const { return MaxTip; }
    /** Returns the largest reach of a coupling zone of the vehicles filed: how far from its coupler tip a
     *  tip it takes may lie. */
    double MaxZoneReach() const { return MaxZone; }

    /** Returns how far from the vehicle's centre its coupler tips can lie, mm. */
    static double TipReachOf(const TRailcar &car);
    /** Returns how far from a free coupler's tip the tip of a coupler it takes may lie, mm. */
    static double ZoneReachOf(const TRailcar &car);

private:
    struct TTrainSpan {
        const TTrain *Train = nullptr;
        int32_t First = 0; // id of its first car
        int32_t Count = 0;
    };

    double CellSize = 256;
    double MaxReach = 0;
    double MaxTip = 0;
    double MaxZone = 0;
    std::vector<TEntry> Entries;
    std::vector<TTrainSpan> Spans;
    std::unordered_map<int64_t, std::vector<int32_t>> Cells;
    std::vector<int32_t> Placeless; // vehicles whose centre is not a finite point: in every search

    bool Matches(const TRollingStock &stock) const;
    bool SpanMatches(const TRollingStock &stock, int32_t n) const;
    void Place(int32_t id);
    void File(int32_t id, bool placeless, int64_t cell);
    void Unfile(int32_t id);
    int64_t CellOf(double x, double y) const;
};
