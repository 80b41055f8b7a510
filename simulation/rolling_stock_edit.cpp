/** @file rolling_stock_edit.cpp Editing the rolling stock with the power off: deleting, splitting and
 *  detaching runs of selected cars, dragging a vehicle along the track with the coupler contacts it would
 *  make, and the turntable operations. */
#include "simulation/rolling_stock.h"

#include <cmath>
#include <numbers>

#include "foundation/geometry.h"
#include "foundation/plan_view.h"
#include "foundation/run_mode.h"
#include "layout/railway.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/train.h"
#include "switchwork/rail_container.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/joint_compat.h"
#include "track/straight_rail.h"

namespace RollingStockEditImpl {

constexpr double DegToRad = std::numbers::pi / 180;

// The size of a coupler end's marker and probe distance: the coupler piece's sleeper width / 1.75, mm.
double ContactSize(const TJunctionPoint &end)
{
    return end.Owner ? end.Owner->Metrics.SleeperWidth / 1.75 : 0;
}

// Whether the picture pixel lies in the band of the piece (or of one part of a compound piece) at the
// half width.
bool InOutline(const TRail &piece, int32_t part, double halfWidth, const TPlanView &view, TPoint pixel)
{
    TPoints outline;
    piece.GetOutline(&view, part, outline, halfWidth);
    return !outline.empty() && PointInPolygon(outline, pixel);
}

// The distance along a curved piece from joint 0 to the point nearest to (x, y), mm: the angle swept
// from joint 0, counted against the hand.
double CurveDistance(const TCurvedRail &curve, double x, double y)
{
    double a = NormalizeAngle(curve.TangentAngleAt(x, y) - (curve.Joints.at(0).Direction + 180));
    if (curve.Hand)
        a = (a - 360) * -1;
    return curve.Radius * a * DegToRad;
}

// The distance along a plain piece from joint 0 to the point under the pointer, mm; false when the piece
// is of no class that carries a dragged vehicle or, for flexible track, no section holds the pointer.
bool DistanceAlong(const TRail &piece, double x, double y, const TPlanView &view, TPoint pixel, double &distance)
{
    if (const auto *straight = dynamic_cast<const TStraightRail *>(&piece)) {
        distance = straight->DistanceTo(x, y);
        return true;
    }
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&piece)) {
        distance = CurveDistance(*curve, x, y);
        return true;
    }
    const auto *flex = dynamic_cast<const TFlexRail *>(&piece);
    if (!flex)
        return false;
    double before = 0;
    for (int32_t i = 0; i < flex->SectionCount(); ++i) {
        const TRail &section = *flex->GetSection(i);
        if (InOutline(section, -1, section.HalfWidth(), view, pixel)) {
            double within = 0;
            if (const auto *s = dynamic_cast<const TStraightRail *>(&section))
                within = s->DistanceTo(x, y);
            else if (const auto *c = dynamic_cast<const TCurvedRail *>(&section))
                within = CurveDistance(*c, x, y);
            else
                return false;
            distance = before + within;
            return true;
        }
        before += section.GetLength();
    }
    return false;
}

// Makes the plan the one the walks of the collection's trains report thrown turnouts to while it lives
// (a collection made without its plan learns it here), and puts the report back afterwards.
class TReportThrownTo {
public:
    TReportThrownTo(TRouteWalkReport &report, TRailway &plan) : Report(report), Previous(report)
    {
        Report.Plan = &plan;
    }
    ~TReportThrownTo() { Report = Previous; }
    TReportThrownTo(const TReportThrownTo &) = delete;
    TReportThrownTo &operator=(const TReportThrownTo &) = delete;

private:
    TRouteWalkReport &Report;
    TRouteWalkReport Previous;
};

} // namespace RollingStockEditImpl

// Freed cars must not stay named as grabbed or placed last; a train left without cars goes, every other
// one is placed again from its lead car, from the last train to the first so that the indexes hold.
void TRollingStock::DeleteSelected(bool storeUndoStep)
{
    for (const std::unique_ptr<TTrain> &train : Trains) {
        for (int32_t i = train->CarCount() - 1; i >= 0; --i) {
            const TRailcar *car = train->GetCar(i);
            if (!car->IsSelected())
                continue;
            if (car == LastPlacedVehicle)
                LastPlacedVehicle = nullptr;
            if (car == GrabbedVehicle)
                GrabbedVehicle = nullptr;
            train->DeleteCar(i);
        }
    }
    for (int32_t t = TrainCount() - 1; t >= 0; --t) {
        TTrain &train = *Trains[size_t(t)];
        if (train.CarCount() == 0)
            DeleteTrain(t);
        else
            train.Compute();
    }
    RebuildLocoList();
    if (storeUndoStep)
        SaveUndo();
}

TTrain *TRollingStock::SplitTrain(int32_t trainIndex, int32_t carIndex)
{
    if (trainIndex < 0 || trainIndex >= TrainCount())
        return nullptr;
    TTrain *train = Trains[size_t(trainIndex)].get();
    if (carIndex < -1 || carIndex > train->CarCount() - 1)
        return nullptr;
    if (carIndex == -1)
        return train;
    if (train->CarCount() < 2)
        return nullptr;
    TCars behind = train->Truncate(carIndex, false);
    if (train->LeadCar > train->CarCount() - 1)
        train->LeadCar = train->CarCount() - 1;
    if (behind.empty())
        return nullptr;
    auto split = std::make_unique<TTrain>(QString(), QString());
    split->TargetSpeed = train->TargetSpeed;
    split->SetDirection(train->Direction);
    split->LeadCar = 0;
    split->Speed = 0;
    for (std::unique_ptr<TRailcar> &car : behind)
        split->AddCar(std::move(car), 0);
    TTrain *raw = split.get();
    AddTrain(std::move(split));
    return raw;
}

void TRollingStock::SelectedRunBounds(const TRailcar *car, int32_t &first, int32_t &last) const
{
    first = -1;
    last = -1;
    if (!car || !car->IsSelected() || !car->Train)
        return;
    const TTrain &train = *car->Train;
    const int32_t i = train.IndexOfCar(car);
    if (i < 0)
        return;
    first = i;
    while (first > 0 && train.GetCar(first - 1)->IsSelected())
        --first;
    last = i;
    while (last < train.CarCount() - 1 && train.GetCar(last + 1)->IsSelected())
        ++last;
}

void TRollingStock::SelectRunOnly(const TRailcar *car)
{
    int32_t first, last;
    SelectedRunBounds(car, first, last);
    if (first < 0)
        return;
    DeselectAll();
    for (int32_t i = first; i <= last; ++i)
        car->Train->GetCar(i)->SetSelected(true);
}

TTrain *TRollingStock::DetachSelectedCars(TRailcar *car)
{
    if (!car || !car->IsSelected() || !car->Train)
        return nullptr;
    SelectRunOnly(car);
    int32_t first, last;
    SelectedRunBounds(car, first, last);
    TTrain *train = car->Train;
    if (first < 0)
        return nullptr;
    if (first == 0 && last == train->CarCount() - 1)
        return train;
    const int32_t t = IndexOfTrain(train);
    if (t < 0)
        return nullptr;
    SplitTrain(t, last);
    return SplitTrain(t, first - 1);
}

// A free end is compared with a probe only when the probe can lie in its marker: the marker's corners lie
// at its size from the end, and the probe's pixel may round a pixel away.
void TRollingStock::FindCouplerContacts(const TPlanView &view, TJunctionPoints &contacts) const
{
    using namespace RollingStockEditImpl;
    contacts.clear();
    if (!GrabbedVehicle || !GrabbedVehicle->Train || Mode.PowerOn())
        return;
    const TTrain &grabbedTrain = *GrabbedVehicle->Train;
    TJunctionPoints grabbedEnds;
    grabbedTrain.GetCouplerPoints(grabbedEnds);
    struct TProbe {
        const TJunctionPoint *End;
        const TRailcar *Car;
        double X, Y; // plan mm
        TPoint Pixel;
    };
    std::vector<TProbe> probes;
    for (const TJunctionPoint &m : grabbedEnds) {
        const double d = ContactSize(m);
        const double a = m.Direction * DegToRad;
        TProbe p{&m, m.Z == 0 ? grabbedTrain.Cars.front().get() : grabbedTrain.Cars.back().get(),
                 m.X + std::cos(a) * d, m.Y + std::sin(a) * d, {}};
        p.Pixel = view.PlanToScreen(p.X, p.Y);
        probes.push_back(p);
    }
    const double rounding = 2 / std::fabs(view.Zoom);
    TJunctionPoints ends;
    for (const std::unique_ptr<TTrain> &train : Trains) {
        if (train.get() == &grabbedTrain)
            continue;
        train->GetCouplerPoints(ends);
        for (const TJunctionPoint &f : ends) {
            const TRailcar &fCar = f.Z == 0 ? *train->Cars.front() : *train->Cars.back();
            const double size = ContactSize(f);
            TPoints triangle;
            for (const TProbe &m : probes) {
                if (std::hypot(m.X - f.X, m.Y - f.Y) > std::fabs(size) + rounding)
                    continue;
                if (triangle.empty())
                    triangle = TrianglePoints(view, f, size);
                if (!PointInPolygon(triangle, m.Pixel) || !m.End->Owner || !JointsCompatible(f, *m.End) ||
                    fCar.Params.FrontCouplerHeight != m.Car->Params.FrontCouplerHeight)
                    continue;
                contacts.push_back(f);
                contacts.push_back(*m.End);
                break;
            }
        }
    }
}

bool TRollingStock::DragVehicleOnTrack(TRailway &plan, const TPlanView &view, int32_t x, int32_t y)
{
    using namespace RollingStockEditImpl;
    TRailcar *car = GrabbedVehicle;
    if (!car || !car->Train)
        return false;
    int32_t group = -1;
    const int32_t index = plan.RailAt(view, x, y, group);
    if (index < 0)
        return false;
    // The vehicle only refers to the piece it stands on; placing it changes no piece of the plan (a
    // turnout the walk throws is reported to the plan by the walk).
    TRail *piece = const_cast<TRail *>(&plan.ReadRail(index));
    const TPoint pixel{x, y};
    const double planX = view.ScreenToPlanX(x), planY = view.ScreenToPlanY(y);
    int32_t route = piece->ActiveRoute;
    double distance = 0;
    if (const auto *compound = dynamic_cast<const TRailContainer *>(piece)) {
        if (compound->ActiveRoute >= 0)
            return false;
        int32_t k = 0;
        while (k < compound->PartCount() &&
               !InOutline(*compound, k, compound->GetPart(k).HalfWidth(), view, pixel))
            ++k;
        if (k == compound->PartCount() ||
            !DistanceAlong(compound->GetPart(k), planX, planY, view, pixel, distance))
            return false;
        // The vehicle stands on the compound piece itself, which the plan links to its neighbours, on
        // the route through the part.
        route = k;
    } else if (!DistanceAlong(*piece, planX, planY, view, pixel, distance)) {
        return false;
    }
    const TReportThrownTo reporting(Walk, plan);
    car->PlaceOnRail(piece, route, distance, car->Reversed);
    TTrain &train = *car->Train;
    train.LeadCar = train.IndexOfCar(car);
    return train.Compute();
}

void TRollingStock::ReplaceCarsOnRail(const TRail &piece)
{
    for (const std::unique_ptr<TTrain> &train : Trains)
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            if (car->Rail == &piece)
                car->PlaceOnRail(car->Rail, piece.ActiveRoute, car->Distance, car->Reversed);
}

bool TRollingStock::TrainFitsOnTurntable(const TRail &turntable) const
{
    for (const std::unique_ptr<TTrain> &train : Trains) {
        bool touches = false, whollyOn = true;
        for (const std::unique_ptr<TRailcar> &car : train->Cars) {
            touches = touches || car->Rail == &turntable || car->EndRail == &turntable;
            whollyOn = whollyOn && car->Rail == &turntable && car->EndRail == &turntable;
        }
        if (touches && !whollyOn)
            return false;
    }
    return true;
}
