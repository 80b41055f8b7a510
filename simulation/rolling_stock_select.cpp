/** @file rolling_stock_select.cpp Hit tests of the rolling stock in the plan and in 3D, the selection
 *  operations, the rubber band and stepping the current free coupler end. */
#include "simulation/rolling_stock.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "foundation/window_routines.h"
#include "simulation/railcar.h"
#include "simulation/train.h"

namespace RollingStockSelectImpl {

// A picture pixel as a plan point with the margin the rounding of the view's mapping takes up: a point
// mapped to the pixel lies at most half a pixel (and the single-precision rounding of the mapping) from
// it. So when a car's box, widened by the margin, does not hold the point, no outline point inside the
// box maps near the pixel, and no polygon of such points can hold it.
struct TPixelInPlan {
    double X, Y, Margin;
    TPixelInPlan(const TPlanView &view, int32_t x, int32_t y)
        : X(view.ScreenToPlanX(x)), Y(view.ScreenToPlanY(y)),
          Margin((1 + 1e-6 * (std::fabs(double(x)) + std::fabs(double(y)))) / view.Zoom)
    {
    }
    /** Whether the car's box may hold what maps to the pixel; a car without a box always may. */
    bool MayLieIn(const TRailcar &car) const
    {
        const TPlanBox &b = car.Bounds;
        return b.Empty() || (b.Left - Margin <= X && X <= b.Right + Margin && b.Top - Margin <= Y && Y <= b.Bottom + Margin);
    }
};

// Whether the body outlines of the car's first group, drawn through the view, hold the pixel. A group
// turned about its first point is placed from that point at the group's turn; each record of a group
// that is not turned runs from joint 0 at its own angle.
bool BodyHolds(const TRailcar &car, const TPlanView &view, TPoint q)
{
    const TStraightRail &body = *car.Body;
    if (body.JointCount() == 0 || body.AccessoryGroupCount() == 0)
        return false;
    const TJunctionPoint &j = body.Joints[0];
    const double heading = NormalizeAngle(j.Direction + 180);
    const TRailAccessories &group = body.GetAccessoryGroup(0);
    const TRailAccessory &r0 = group.at(0);
    const bool turned = r0.Yaw != 0;
    const TCoord first = r0.Points.empty() ? TCoord{} : r0.Points[0];
    const TCoord pivot = OffsetPoint(j.X, j.Y, first.X, first.Y, heading);
    TPoints polygon;
    for (const TRailAccessory &r : group) {
        if (!r.Show2D || !r.Enabled || r.Points.size() <= 2)
            continue;
        TJunctionPoint at;
        TCoords moved;
        if (turned) {
            moved = r.Points;
            moved[0] = TCoord{0, 0};
            at.X = pivot.X;
            at.Y = pivot.Y;
            at.Direction = NormalizeAngle(r0.Yaw + heading);
        } else {
            at.X = j.X;
            at.Y = j.Y;
            at.Direction = NormalizeAngle(r.Rotation + j.Direction + 180);
        }
        const TCoords &steps = turned ? moved : r.Points;
        if (r.Shape == asPolygon)
            polygon = CoordsToScreenPoints(view, steps, at.X, at.Y, at.Direction);
        else
            EllipseArcPoints(view, at, steps, r.Shape, polygon);
        if (PointInPolygon(polygon, q))
            return true;
    }
    return false;
}

// The frame record of the car: the record at its frame index in the body's first group, or none.
const TRailAccessory *FrameRecord(const TRailcar &car)
{
    const int32_t index = car.Params.FrameIndex;
    if (index < 0 || car.Body->AccessoryGroupCount() == 0 || car.Body->JointCount() == 0)
        return nullptr;
    const TRailAccessories &group = car.Body->GetAccessoryGroup(0);
    return size_t(index) < group.size() ? &group[size_t(index)] : nullptr;
}

// Whether one of the part's 3D objects is `picked`.
bool PartBuilt(const TRail *part, const TSceneObject *picked)
{
    if (!part)
        return false;
    for (int32_t k = 0; k < part->Accessory3DCount(); ++k)
        if (part->Accessories3D[size_t(k)] == picked)
            return true;
    return false;
}

// The coupler of car `index` of the train that faces car `towards` (the car before or after it): of its
// two couplers the one whose tip lies nearer that car's body. Which end of a car faces its neighbour is
// read from where the two stand, so it holds however the train came together (placed, coupled by a drag
// or by the run) and whichever way each car stands in it.
const TStraightRail *CouplerFacing(const TTrain &train, int32_t index, int32_t towards)
{
    const TRailcar &car = *train.Cars[size_t(index)];
    const TStraightRail *front = car.FrontCoupler.get(), *rear = car.RearCoupler.get();
    const bool frontTip = front && front->JointCount() >= 2, rearTip = rear && rear->JointCount() >= 2;
    if (!frontTip || !rearTip)
        return frontTip ? front : (rearTip ? rear : nullptr);
    const TCoord other = train.Cars[size_t(towards)]->GetCentre();
    const auto distance = [&other](const TStraightRail &coupler) {
        const TJunctionPoint &tip = coupler.Joints[1];
        return std::hypot(tip.X - other.X, tip.Y - other.Y);
    };
    return distance(*front) <= distance(*rear) ? front : rear;
}

// The index of the last free coupler end, −1 when there is none.
int32_t LastFreeEnd(const TRollingStock &stock)
{
    TJunctionPoints points;
    stock.GetFreePoints(points);
    return int32_t(points.size()) - 1;
}

} // namespace RollingStockSelectImpl

void TRollingStock::InvertSelection()
{
    for (const std::unique_ptr<TTrain> &train : Trains)
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            car->SetSelected(!car->IsSelected());
    CurrentPoint = -1;
}

void TRollingStock::SelectWholeTrains()
{
    if (CurrentPoint >= 0) {
        // Every train offers two ends while the power is off, so end k is train k / 2's.
        const int32_t train = CurrentPoint / 2;
        if (train < TrainCount())
            Trains[size_t(train)]->SelectAll();
        return;
    }
    for (const std::unique_ptr<TTrain> &train : Trains)
        if (train->SelectedCarCount() > 0)
            train->SelectAll();
}

// The frame must lie strictly inside the band, which is rounded to whole plan mm. A car whose frame
// has no points counts as inside. A car whose box stays off the band's inside cannot have a frame
// point in it and is passed over without placing its frame.
void TRollingStock::SelectInRect(const TPlanView &view, int32_t x1, int32_t y1, bool addToSelection, int32_t y2,
                                 int32_t x2)
{
    using namespace RollingStockSelectImpl;
    if (!addToSelection)
        DeselectAll();
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double left = double(DRound64(x1 / view.Zoom)) - view.OffsetX;
    const double right = double(DRound64(x2 / view.Zoom)) - view.OffsetX;
    const double top = double(DRound64(y1 / view.Zoom)) - view.OffsetY;
    const double bottom = double(DRound64(y2 / view.Zoom)) - view.OffsetY;
    for (const std::unique_ptr<TTrain> &train : Trains) {
        for (const std::unique_ptr<TRailcar> &car : train->Cars) {
            const TPlanBox &b = car->Bounds;
            const TRailAccessory *frame = FrameRecord(*car);
            if (frame && !frame->Points.empty() && !b.Empty() &&
                (b.Right <= left || b.Left >= right || b.Bottom <= top || b.Top >= bottom))
                continue;
            const TCoords outline = CarFrameOutline(*car);
            const bool inside = std::all_of(outline.begin(), outline.end(), [&](const TCoord &p) {
                return left < p.X && p.X < right && top < p.Y && p.Y < bottom;
            });
            if (inside)
                car->SetSelected(true);
        }
    }
}

int32_t TRollingStock::SelectedCarCount() const
{
    int32_t count = 0;
    for (const std::unique_ptr<TTrain> &train : Trains)
        count += train->SelectedCarCount();
    return count;
}

TRailcar *TRollingStock::SingleSelectedCar() const
{
    if (SelectedCarCount() != 1)
        return nullptr;
    for (const std::unique_ptr<TTrain> &train : Trains)
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            if (car->IsSelected())
                return car.get();
    return nullptr;
}

int32_t TRollingStock::CarAtPoint(const TPlanView &view, int32_t x, int32_t y, bool locosOnly, int32_t &trainIndex) const
{
    using namespace RollingStockSelectImpl;
    trainIndex = -1;
    const TPixelInPlan pixel(view, x, y);
    for (int32_t t = TrainCount() - 1; t >= 0; --t) {
        const TTrain &train = *Trains[size_t(t)];
        for (int32_t c = 0; c < train.CarCount(); ++c) {
            const TRailcar &car = *train.Cars[size_t(c)];
            if (locosOnly && car.Params.MaxSpeed == 0)
                continue;
            if (pixel.MayLieIn(car) && BodyHolds(car, view, TPoint{x, y})) {
                trainIndex = t;
                return c;
            }
        }
    }
    return -1;
}

// The square about the tip of the coupler that faces the next car, as long on each side as the coupler;
// its border counts.
int32_t TRollingStock::CouplingAtPoint(const TPlanView &view, int32_t x, int32_t y, int32_t &trainIndex) const
{
    using namespace RollingStockSelectImpl;
    trainIndex = -1;
    const TPixelInPlan pixel(view, x, y);
    for (int32_t t = 0; t < TrainCount(); ++t) {
        const TTrain &train = *Trains[size_t(t)];
        for (int32_t j = 0; j + 1 < train.CarCount(); ++j) {
            const TRailcar &car = *train.Cars[size_t(j)];
            if (!pixel.MayLieIn(car))
                continue;
            const TStraightRail *coupler = CouplerFacing(train, j, j + 1);
            if (!coupler || coupler->JointCount() < 2)
                continue;
            const TJunctionPoint &e = coupler->Joints[1];
            const double half = coupler->Length / 2;
            if (view.PlanToScreenX(e.X - half) <= x && x <= view.PlanToScreenX(e.X + half) &&
                view.PlanToScreenY(e.Y - half) <= y && y <= view.PlanToScreenY(e.Y + half)) {
                trainIndex = t;
                return j;
            }
        }
    }
    return -1;
}

int32_t TRollingStock::CarAtObject(const TSceneObject *picked, int32_t &trainIndex, bool locosOnly) const
{
    trainIndex = -1;
    if (!picked)
        return -1;
    for (int32_t t = 0; t < TrainCount(); ++t) {
        const TTrain &train = *Trains[size_t(t)];
        for (int32_t c = 0; c < train.CarCount(); ++c) {
            const TRailcar &car = *train.Cars[size_t(c)];
            if (locosOnly && car.Params.MaxSpeed == 0)
                continue;
            if (RollingStockSelectImpl::PartBuilt(car.Body.get(), picked)) {
                trainIndex = t;
                return c;
            }
        }
    }
    return -1;
}

// Coupling j joins car j and car j + 1: a car's coupler towards the train's end gives its own index, the
// one towards the train's start the index before it. Which coupler faces which neighbour is read from
// where the cars stand; a lone car has no neighbour, and its orientation tells.
int32_t TRollingStock::CouplingAtObject(const TSceneObject *picked, int32_t &trainIndex) const
{
    using RollingStockSelectImpl::CouplerFacing;
    trainIndex = -1;
    if (!picked)
        return -1;
    for (int32_t t = 0; t < TrainCount(); ++t) {
        const TTrain &train = *Trains[size_t(t)];
        for (int32_t j = 0; j < train.CarCount(); ++j) {
            const TRailcar &car = *train.Cars[size_t(j)];
            const TStraightRail *part = nullptr;
            if (RollingStockSelectImpl::PartBuilt(car.FrontCoupler.get(), picked))
                part = car.FrontCoupler.get();
            else if (RollingStockSelectImpl::PartBuilt(car.RearCoupler.get(), picked))
                part = car.RearCoupler.get();
            if (!part)
                continue;
            trainIndex = t;
            if (j + 1 < train.CarCount())
                return CouplerFacing(train, j, j + 1) == part ? j : j - 1;
            if (j > 0)
                return CouplerFacing(train, j, j - 1) == part ? j - 1 : j;
            return (part == car.RearCoupler.get()) == (car.Orientation == 1) ? j : j - 1;
        }
    }
    return -1;
}

void TRollingStock::NextPoint()
{
    const int32_t last = RollingStockSelectImpl::LastFreeEnd(*this);
    CurrentPoint = last < 0 ? -1 : (CurrentPoint < last ? CurrentPoint + 1 : 0);
}

// Before the first end, and from an index past the list, the last end becomes current.
void TRollingStock::PrevPoint()
{
    const int32_t last = RollingStockSelectImpl::LastFreeEnd(*this);
    CurrentPoint = last < 0 ? -1 : (CurrentPoint < 1 || CurrentPoint > last ? last : CurrentPoint - 1);
}

TCoords TRollingStock::CarFrameOutline(const TRailcar &car)
{
    const TRailAccessory *frame = RollingStockSelectImpl::FrameRecord(car);
    if (!frame)
        return {};
    const TJunctionPoint &j = car.Body->Joints[0];
    return TransformCoords(frame->Points, j.X, j.Y, j.Direction + 180);
}
