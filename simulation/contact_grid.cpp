/** @file contact_grid.cpp The cells of the contact step: filing vehicles by their centres and finding
 *  those near a point. */
#include "simulation/contact_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/geometry.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "track/straight_rail.h"

namespace ContactGridImpl {

// Cells are never smaller than this, so that a plan of short vehicles does not spread over many cells.
constexpr double SmallestCell = 64;
// Cell indexes are held within this, so that the key of any finite point packs into 64 bits.
constexpr double IndexLimit = 1e9;
// How many vehicles ahead Sync asks for a car.
constexpr int32_t CarAhead = 8;

int32_t CellIndex(double v, double size)
{
    return int32_t(std::clamp(std::floor(v / size), -IndexLimit, IndexLimit));
}

int64_t Key(int32_t ix, int32_t iy)
{
    return int64_t((uint64_t(uint32_t(ix)) << 32) | uint64_t(uint32_t(iy)));
}

// The length of a coupler piece; none has none.
double CouplerLength(const TStraightRail *coupler)
{
    return coupler ? std::fabs(coupler->GetLength()) : 0;
}

} // namespace ContactGridImpl

// The body is straight and its centre lies halfway along it; a coupler's base stands its gap beyond the
// body's end, and the coupler turns about its base. Its tip therefore lies no farther from the centre
// than half the body, the gap and the coupler's length, however the train bends.
double TContactGrid::TipReachOf(const TRailcar &car)
{
    using ContactGridImpl::CouplerLength;
    const double half = std::fabs(car.Body->GetLength()) / 2;
    return half + std::max(std::fabs(double(car.FrontCouplerGap)) + CouplerLength(car.FrontCoupler.get()),
                           std::fabs(double(car.RearCouplerGap)) + CouplerLength(car.RearCoupler.get())) + 1;
}

// The coupling zone runs 0.75 mm plus 4.5 gauges behind the tip and is a gauge wide: its far corners are
// the farthest a tip inside it can be.
double TContactGrid::ZoneReachOf(const TRailcar &car)
{
    const double width = car.Body->Metrics.Gauge;
    return std::hypot(0.75 + 4.5 * width, width / 2) + 1;
}

void TContactGrid::Sync(const TRollingStock &stock)
{
    if (!Matches(stock)) {
        Rebuild(stock);
        return;
    }
    // A vehicle whose placement number is the one it was filed at still stands there: only its car is
    // read, not its body and joints, which lie elsewhere on the heap (the run files every train it
    // moved at the end of the train's step, so between frames nothing else needs looking at). The
    // cars are asked for a few vehicles ahead, so that their loads overlap.
    using namespace ContactGridImpl;
    const int32_t count = Count();
    for (int32_t id = 0; id < count; ++id) {
        if (id + CarAhead < count)
            __builtin_prefetch(&Entries[size_t(id + CarAhead)].Car->Placement);
        const TEntry &entry = Entries[size_t(id)];
        if (entry.Slot == Unfiled || entry.Car->Placement != entry.Placement)
            Place(id);
    }
}

void TContactGrid::Rebuild(const TRollingStock &stock)
{
    for (auto &cell : Cells)
        cell.second.clear();
    Placeless.clear();
    Entries.clear();
    Spans.clear();
    MaxReach = 0;
    MaxTip = 0;
    MaxZone = 0;
    for (int32_t n = 0; n < stock.TrainCount(); ++n) {
        const TTrain &train = *stock.GetTrain(n);
        Spans.push_back({&train, Count(), train.CarCount()});
        for (int32_t k = 0; k < train.CarCount(); ++k) {
            const TRailcar &car = *train.GetCar(k);
            TEntry entry;
            entry.Car = &car;
            entry.Train = n;
            entry.Index = k;
            Entries.push_back(entry);
            // A reach that is not a number never passes the overlap test's distance check.
            const double reach = car.Params.ReachRadius / car.Params.Scale;
            if (!std::isnan(reach))
                MaxReach = std::max(MaxReach, reach);
            MaxZone = std::max(MaxZone, ZoneReachOf(car));
            // A vehicle of no finite size makes every search look at every vehicle.
            const double tip = TipReachOf(car);
            MaxTip = std::isfinite(tip) ? std::max(MaxTip, tip) : std::numeric_limits<double>::infinity();
        }
    }
    // A search for a coupling reaches about two vehicles' tips and a zone; one for an overlap two reach
    // radii: cells of that size keep a search within a few cells.
    double size = std::max(2 * MaxTip + MaxZone, ContactGridImpl::SmallestCell);
    if (std::isfinite(MaxReach))
        size = std::max(size, 2 * MaxReach);
    CellSize = std::isfinite(size) ? size : ContactGridImpl::SmallestCell;
    for (int32_t id = 0; id < Count(); ++id)
        Place(id);
    // Cells no vehicle stands in any more are dropped, so that the grid holds what the trains cover.
    for (auto it = Cells.begin(); it != Cells.end();)
        it = it->second.empty() ? Cells.erase(it) : std::next(it);
}

void TContactGrid::UpdateTrain(const TRollingStock &stock, int32_t n)
{
    if (!SpanMatches(stock, n) || int32_t(Spans.size()) != stock.TrainCount()) {
        Rebuild(stock);
        return;
    }
    const TTrainSpan &span = Spans[size_t(n)];
    for (int32_t id = span.First; id < span.First + span.Count; ++id)
        Place(id);
}

void TContactGrid::Near(double x, double y, double radius, std::vector<int32_t> &ids) const
{
    using namespace ContactGridImpl;
    ids.clear();
    auto within = [&](int32_t id) {
        const TEntry &e = Entries[size_t(id)];
        const double dx = e.X - x, dy = e.Y - y;
        return dx * dx + dy * dy <= radius * radius;
    };
    bool everyVehicle = !std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(y);
    int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    if (!everyVehicle) {
        x0 = CellIndex(x - radius, CellSize);
        x1 = CellIndex(x + radius, CellSize);
        y0 = CellIndex(y - radius, CellSize);
        y1 = CellIndex(y + radius, CellSize);
        // A search over more cells than there are vehicles looks at the vehicles instead.
        everyVehicle = (double(x1) - x0 + 1) * (double(y1) - y0 + 1) > double(Count());
    }
    if (everyVehicle) {
        const bool all = !std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(y);
        for (int32_t id = 0; id < Count(); ++id)
            if (all || Entries[size_t(id)].Slot == Unplaced || within(id))
                ids.push_back(id);
        return;
    }
    for (int32_t ix = x0; ix <= x1; ++ix)
        for (int32_t iy = y0; iy <= y1; ++iy) {
            const auto it = Cells.find(Key(ix, iy));
            if (it == Cells.end())
                continue;
            for (const int32_t id : it->second)
                if (within(id))
                    ids.push_back(id);
        }
    ids.insert(ids.end(), Placeless.begin(), Placeless.end());
    std::sort(ids.begin(), ids.end());
}

bool TContactGrid::Matches(const TRollingStock &stock) const
{
    const int32_t count = stock.TrainCount();
    if (int32_t(Spans.size()) != count)
        return false;
    // Each train and then its list of cars are asked for a few trains ahead, so that their loads
    // overlap instead of each waiting for the one before.
    constexpr int32_t TrainAhead = 8, ListAhead = 4;
    for (int32_t n = 0; n < count; ++n) {
        if (n + TrainAhead < count)
            __builtin_prefetch(stock.GetTrain(n + TrainAhead));
        if (n + ListAhead < count)
            __builtin_prefetch(stock.GetTrain(n + ListAhead)->Cars.data());
        if (!SpanMatches(stock, n))
            return false;
    }
    return true;
}

bool TContactGrid::SpanMatches(const TRollingStock &stock, int32_t n) const
{
    if (n < 0 || n >= int32_t(Spans.size()) || n >= stock.TrainCount())
        return false;
    const TTrainSpan &span = Spans[size_t(n)];
    const TTrain &train = *stock.GetTrain(n);
    if (span.Train != &train || span.Count != train.CarCount())
        return false;
    for (int32_t k = 0; k < span.Count; ++k)
        if (Entries[size_t(span.First + k)].Car != train.Cars[size_t(k)].get())
            return false;
    return true;
}

void TContactGrid::Place(int32_t id)
{
    TEntry &entry = Entries[size_t(id)];
    entry.Placement = entry.Car->Placement;
    const TCoord centre = entry.Car->GetCentre();
    entry.X = centre.X;
    entry.Y = centre.Y;
    if (!std::isfinite(centre.X) || !std::isfinite(centre.Y)) {
        if (entry.Slot != Unplaced) {
            if (entry.Slot != Unfiled)
                Unfile(id);
            File(id, true, 0);
        }
        return;
    }
    const int64_t cell = CellOf(centre.X, centre.Y);
    if (entry.Slot >= 0 && cell == entry.Cell)
        return;
    if (entry.Slot != Unfiled)
        Unfile(id);
    File(id, false, cell);
}

void TContactGrid::File(int32_t id, bool placeless, int64_t cell)
{
    TEntry &entry = Entries[size_t(id)];
    if (placeless) {
        Placeless.push_back(id);
        entry.Slot = Unplaced;
        return;
    }
    std::vector<int32_t> &ids = Cells[cell];
    entry.Cell = cell;
    entry.Slot = int32_t(ids.size());
    ids.push_back(id);
}

void TContactGrid::Unfile(int32_t id)
{
    TEntry &entry = Entries[size_t(id)];
    if (entry.Slot == Unplaced) {
        Placeless.erase(std::remove(Placeless.begin(), Placeless.end(), id), Placeless.end());
        entry.Slot = Unfiled;
        return;
    }
    std::vector<int32_t> &ids = Cells[entry.Cell];
    const int32_t last = ids.back();
    ids[size_t(entry.Slot)] = last;
    Entries[size_t(last)].Slot = entry.Slot;
    ids.pop_back();
    entry.Slot = Unfiled;
}

int64_t TContactGrid::CellOf(double x, double y) const
{
    return ContactGridImpl::Key(ContactGridImpl::CellIndex(x, CellSize), ContactGridImpl::CellIndex(y, CellSize));
}
