/** @file car_collisions.cpp Overlap, coupling and buffer-stop tests of vehicles. */
#include "simulation/car_collisions.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "foundation/geometry.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "track/straight_rail.h"

namespace CarCollisionsImpl {

// The corners of a chain of steps from (x, y) along heading h: each step (side, back) moves the point
// before it, as OffsetPoint does.
TPolygonF StepChain(double x, double y, double h, const TCoords &steps)
{
    TPolygonF polygon;
    polygon.X.reserve(steps.size());
    polygon.Y.reserve(steps.size());
    TCoord p{x, y};
    for (const TCoord &s : steps) {
        p = OffsetPoint(p.X, p.Y, s.X, s.Y, h);
        polygon.X.push_back(float(p.X));
        polygon.Y.push_back(float(p.Y));
    }
    return polygon;
}

// A coupler counts as free while its first group (the free look) is shown. A coupler piece showing one
// of its kept looks tells which by the group's handle, without the records behind it.
bool CouplerFree(const TStraightRail *coupler)
{
    if (const TCouplerPiece *piece = AsCouplerPiece(coupler)) {
        if (piece->ShowsKeptLook(0, true))
            return true;
        if (piece->ShowsKeptLook(0, false))
            return false;
    }
    return coupler && coupler->AccessoryGroupCount() > 0 && coupler->GetAccessoryGroup(0).at(0).Show2D;
}

bool Inside(const TPolygonF &polygon, const TJunctionPoint &p)
{
    return PointInPolygonF(polygon, float(p.X), float(p.Y));
}

// Step 2 of the overlap test: a's coupler tips and frame corners against b's frame.
bool PointsOfAInB(const TRailcar &a, const TPolygonF &frameA, const TRailcar &b, const TPolygonF &frameB)
{
    for (const TStraightRail *coupler : {a.FrontCoupler.get(), a.RearCoupler.get()})
        if (coupler && Inside(frameB, coupler->Joints.at(1)) && BodiesOnSameLevel(a, b))
            return true;
    for (size_t i = 0; i < frameA.X.size() && i < frameA.Y.size(); ++i)
        if (PointInPolygonF(frameB, frameA.X[i], frameA.Y[i]) && BodiesOnSameLevel(a, b))
            return true;
    return false;
}

TCoord BaseOf(const TStraightRail &coupler)
{
    const TJunctionPoint &j = coupler.Joints.at(0);
    return TCoord{j.X, j.Y};
}

} // namespace CarCollisionsImpl

// A point on an edge's lower end counts, on its upper end not, so a corner shared by two edges is
// crossed once.
bool PointInPolygonF(const TPolygonF &polygon, float x, float y)
{
    const size_t n = polygon.X.size();
    if (n != polygon.Y.size() || n == 0)
        return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = polygon.X[i], yi = polygon.Y[i], xj = polygon.X[j], yj = polygon.Y[j];
        if (((yi <= y && y < yj) || (yj <= y && y < yi)) && x < xi + (xj - xi) * (y - yi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

TPolygonF CarFramePolygon(const TRailcar &car)
{
    const int32_t index = car.Params.FrameIndex;
    if (index < 0 || car.Body->AccessoryGroupCount() == 0)
        return {};
    const TRailAccessories &group = car.Body->GetAccessoryGroup(0);
    if (size_t(index) >= group.size())
        return {};
    const TJunctionPoint &j = car.Body->Joints.at(0);
    return CarCollisionsImpl::StepChain(j.X, j.Y, j.Direction + 180, group[size_t(index)].Points);
}

TPolygonF CouplingZone(const TJunctionPoint &tip, float width, int32_t zoneLength)
{
    const double a = width;
    const double l = zoneLength > 0 ? double(zoneLength) : 4.5 * a;
    return CarCollisionsImpl::StepChain(tip.X, tip.Y, NormalizeAngle(tip.Direction + 180),
                                        {TCoord{-a / 2, -0.75}, TCoord{0, -l}, TCoord{a, 0}, TCoord{0, l}});
}

bool BodiesOnSameLevel(const TRailcar &a, const TRailcar &b)
{
    const float ha = float(a.Body->HeightAt(a.Body->GetLength() / 2));
    const float hb = float(b.Body->HeightAt(b.Body->GetLength() / 2));
    if (std::fabs(hb - ha) < 1)
        return true;
    if (hb > ha)
        return ha + 3 * a.Body->Metrics.Gauge > hb;
    return hb + 3 * b.Body->Metrics.Gauge > ha;
}

bool CouplerTipsOnSameLevel(const TJunctionPoint &tipA, const TJunctionPoint &tipB, const TRailcar &a)
{
    return std::fabs(tipA.Z - tipB.Z) < a.Params.ModelGauge / 6;
}

bool BufferOnSameLevel(const TRail &bufferStop, const TRailcar &car)
{
    if (bufferStop.JointCount() < 2)
        return false;
    const double j1 = bufferStop.Joints[1].Z;
    const double b0 = car.Body->Joints.at(0).Z;
    const double b1 = car.Body->Joints.at(1).Z;
    return std::fabs((j1 - b0) + (b1 - b0)) < 2 * car.Params.ModelGauge;
}

// With frames, a coupler tip or a frame corner of one vehicle inside the other's frame is an overlap;
// otherwise the axes between the coupler bases must cross.
bool CarsOverlap(const TRailcar &a, const TRailcar &b)
{
    using namespace CarCollisionsImpl;
    const TPolygonF frameA = CarFramePolygon(a);
    const TPolygonF frameB = CarFramePolygon(b);
    if (b.Params.FrameIndex >= 0 && PointsOfAInB(a, frameA, b, frameB))
        return true;
    if (a.Params.FrameIndex >= 0 && PointsOfAInB(b, frameB, a, frameA))
        return true;
    if (!a.FrontCoupler || !a.RearCoupler || !b.FrontCoupler || !b.RearCoupler)
        return false;
    return SegmentsCross(BaseOf(*a.FrontCoupler), BaseOf(*a.RearCoupler), BaseOf(*b.FrontCoupler),
                         BaseOf(*b.RearCoupler)) &&
           BodiesOnSameLevel(a, b);
}

// The run does not test a vehicle against the two next to it in its train either.
bool CarsCollide(const TRailcar &a, const TRailcar &b)
{
    if (a.Train && a.Train == b.Train) {
        const int32_t ia = a.Train->IndexOfCar(&a);
        const int32_t ib = a.Train->IndexOfCar(&b);
        if (ia >= 0 && ib >= 0 && std::abs(ia - ib) <= CoupledReach)
            return false;
    }
    return CarsOverlap(a, b);
}

bool CouplersMeet(const TRailcar &a, const TRailcar &b, int32_t zoneLength, int32_t &couplerA, int32_t &couplerB)
{
    using namespace CarCollisionsImpl;
    couplerA = -1;
    couplerB = -1;
    if (b.Params.Scale != a.Params.Scale || b.Params.ModelGauge != a.Params.ModelGauge ||
        b.Params.FrontCouplerHeight != a.Params.FrontCouplerHeight)
        return false;

    const TStraightRail *couplersA[2] = {a.FrontCoupler.get(), a.RearCoupler.get()};
    const TStraightRail *couplersB[2] = {b.FrontCoupler.get(), b.RearCoupler.get()};

    // Tips of `mover` (couplers `movers`) tested against the zones of `holder`'s free couplers; the
    // pairs come back as (coupler of a, coupler of b).
    auto test = [&](const TRailcar &holder, const TStraightRail *const holders[2], const TStraightRail *const movers[2],
                    bool holderIsB) {
        const float width = float(holder.Body->Metrics.Gauge);
        for (int32_t zone = 0; zone < 2; ++zone) {
            if (!CouplerFree(holders[zone]))
                continue;
            const TJunctionPoint &zoneTip = holders[zone]->Joints.at(1);
            const TPolygonF polygon = CouplingZone(zoneTip, width, zoneLength);
            for (int32_t m = 0; m < 2; ++m) {
                if (!CouplerFree(movers[m]))
                    continue;
                const TJunctionPoint &tip = movers[m]->Joints.at(1);
                const TJunctionPoint &tipA = holderIsB ? tip : zoneTip;
                const TJunctionPoint &tipB = holderIsB ? zoneTip : tip;
                if (Inside(polygon, tip) && CouplerTipsOnSameLevel(tipA, tipB, a)) {
                    couplerA = holderIsB ? m : zone;
                    couplerB = holderIsB ? zone : m;
                    return true;
                }
            }
        }
        return false;
    };
    if (test(b, couplersB, couplersA, true))
        return true;
    if (test(a, couplersA, couplersB, false))
        return true;
    couplerA = -1;
    couplerB = -1;
    return false;
}

// The buffer face comes from the "<BUF>" record's first two points as steps from joint 0. A record
// without them gets a face one gauge wide across the closed end of the piece, where the buffer stands.
bool CarHitsBufferStop(const TRailcar &car, const TRail &piece)
{
    const auto *stop = dynamic_cast<const TStraightEndRail *>(&piece);
    if (!stop || stop->JointCount() < 2 || !car.FrontCoupler || !car.RearCoupler)
        return false;
    const TRailAccessory *buffer = nullptr;
    for (const TRailAccessories &group : stop->Accessories) {
        if (!group.empty() && group[0].Name == QLatin1String("<BUF>")) {
            buffer = &group[0];
            break;
        }
    }
    if (!buffer)
        return false;
    const TJunctionPoint &j0 = stop->Joints[0];
    const double h = j0.Direction + 180;
    TCoord step1, step2;
    if (buffer->Points.size() >= 2) {
        step1 = buffer->Points[0];
        step2 = buffer->Points[1];
    } else {
        const double g = stop->Metrics.Gauge;
        const double along = stop->Joints[0].Neighbour == stop && stop->Joints[1].Neighbour != stop ? 0 : stop->Length;
        step1 = TCoord{-g / 2, -along};
        step2 = TCoord{g, 0};
    }
    const TCoord f1 = OffsetPoint(j0.X, j0.Y, step1.X, step1.Y, h);
    const TCoord f2 = OffsetPoint(f1.X, f1.Y, step2.X, step2.Y, h);
    return SegmentsCross(CarCollisionsImpl::BaseOf(*car.FrontCoupler), CarCollisionsImpl::BaseOf(*car.RearCoupler),
                         f1, f2) &&
           BufferOnSameLevel(piece, car);
}
