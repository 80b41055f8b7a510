/** @file run_contacts.cpp The contact step: what the leading end of a moved train touches. It couples to
 *  another train's coupler (or crashes doing so), stops at a buffer stop (or crashes), crashes into its
 *  own vehicles or another train's, and loses its crash mark once it drives away from its crash. */
#include "simulation/train_run.h"

#include <cmath>
#include <limits>

#include "foundation/geometry.h"
#include "foundation/settings_rec.h"
#include "platform/check.h"
#include "simulation/car_collisions.h"
#include "simulation/contact_grid.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "track/rail.h"

namespace RunContactsImpl {

// Coupling faster than this many mm per second at full scale (about 75 km/h) crashes with the option on.
constexpr double CouplingLimitFullScale = 20827.5;
// Reaching a buffer stop faster than this many km/h at full scale crashes with the option on.
constexpr double BumperingLimitKmh = 30;
// The coupling tolerance in model gauges: narrow when fast couplings crash, wide otherwise.
constexpr double NarrowTolerance = 1.5;
constexpr double WideTolerance = 3.5;
// A merged train that cannot be placed has its lead car set back by the frame's move and this much
// more, times the factor, against its running direction.
constexpr double SetBackExtra = 1.75;
constexpr double SetBackFactor = 1.25;
// The searches in the cells reach this little bit further than the tests, so that rounding never drops
// a vehicle the tests would find.
constexpr double SearchSlack = 1e-6;

/** Returns the index of the train's leading car: its first car running forwards, else its last. */
int32_t LeadingIndex(const TTrain &train)
{
    return train.Direction == 1 ? 0 : train.CarCount() - 1;
}

TCoord CentreOf(const TRailcar &car)
{
    return car.GetCentre();
}

/** Returns whether the car's train is set to go (or goes) and the car's end ahead of it lies further from
 *  the point than its end behind: its train drives away from whatever stands there. A car goes towards
 *  its body's first joint when its orientation agrees with the train's direction. */
bool DrivesAwayFrom(const TTrain &train, const TRailcar &car, const TCoord &point)
{
    if (train.TargetSpeed == 0 && train.Speed == 0)
        return false;
    const bool towardsFirst = train.Direction * car.Orientation == 1;
    const TJunctionPoint &ahead = car.Body->Joints.at(towardsFirst ? 0 : 1);
    const TJunctionPoint &behind = car.Body->Joints.at(towardsFirst ? 1 : 0);
    return CoordDistance(TCoord{ahead.X, ahead.Y}, point) > CoordDistance(TCoord{behind.X, behind.Y}, point);
}

/** Where the leading car of a train met another train's coupler: at the other's first car (the
 *  leading car's first pair of tests) or at its last car, and which coupler of that car met. */
struct TMeeting {
    bool Found = false;
    bool OtherFirst = false;
    int32_t OtherCoupler = -1;
};

TMeeting Meet(const TRailcar &lead, const TTrain &other)
{
    TMeeting meeting;
    int32_t own = -1, theirs = -1;
    if (CouplersMeet(lead, *other.GetCar(0), 0, own, theirs)) {
        meeting = {true, true, theirs};
    } else if (CouplersMeet(lead, *other.GetCar(other.CarCount() - 1), 0, own, theirs)) {
        meeting = {true, false, theirs};
    }
    return meeting;
}

/** Returns which end of the other train lay beyond the meeting (the end the merged train's coupler must
 *  stand at): its last car's end when its first car met, unless that was a lone car met at the coupler
 *  that faces its last end; its first car's end when its last car met. */
int32_t FarEnd(const TMeeting &meeting, const TTrain &other)
{
    if (!meeting.OtherFirst)
        return 0;
    if (other.CarCount() > 1)
        return 1;
    const int32_t s = other.GetCar(0)->Orientation + meeting.OtherCoupler;
    return s == 0 || s == 1 ? 1 : 0;
}

} // namespace RunContactsImpl

// ---- the pair of trains kept for a coupling --------------------------------------------------------

// The copies keep the speed and the crash marks that a plain train copy starts afresh: a coupling that
// is undone gives both trains back exactly as they ran.
void TRollingStock::SaveTrainPair(int32_t i, int32_t j)
{
    FreeSpareTrains();
    auto keep = [](const TTrain &train) {
        std::unique_ptr<TTrain> copy = train.CreateCopy();
        copy->Speed = train.Speed;
        copy->Crashed = train.Crashed;
        copy->CrashDirection = train.CrashDirection;
        copy->CrashedInto = train.CrashedInto;
        return copy;
    };
    SpareTrainA = keep(*GetTrain(i));
    SpareTrainB = keep(*GetTrain(j));
}

void TRollingStock::RestoreTrainPair(int32_t i, int32_t j)
{
    if (i < 0 || i >= TrainCount() || j < 0 || j >= TrainCount() || i == j)
        throw EKavroError(QStringLiteral("Range check error"));
    if (!SpareTrainA || !SpareTrainB)
        return;
    ForgetVehiclesOf(*Trains[size_t(i)]);
    ForgetVehiclesOf(*Trains[size_t(j)]);
    Trains[size_t(i)] = std::move(SpareTrainA);
    Trains[size_t(j)] = std::move(SpareTrainB);
    Trains[size_t(i)]->Walk = &Walk;
    Trains[size_t(j)]->Walk = &Walk;
    RebuildLocoList();
}

// ---- the contact step ------------------------------------------------------------------------------

bool TTrainRun::PointWithinRadius(const TJunctionPoint &p, const TJunctionPoint &c, float radius)
{
    constexpr float TwoPi = float(2 * 3.14159265358979323846);
    TPolygonF polygon;
    for (float a = 0; a < TwoPi; a += 0.5f) {
        polygon.X.push_back(float(c.X + double(radius) * std::cos(double(a))));
        polygon.Y.push_back(float(c.Y + double(radius) * std::sin(double(a))));
    }
    return PointInPolygonF(polygon, float(p.X), float(p.Y));
}

void TTrainRun::ContactStep(int32_t &n, TFrameValues &values)
{
    TContactGrid &cells = ContactCells();
    if (!InFrame && !AllPairContacts)
        cells.Sync(Stock);
    const TTrainId self = Stock.GetTrain(n)->Id;

    if (Stock.GetTrain(n)->Speed != 0)
        CouplingStep(n, values);
    n = TrainIndexOf(self, n);
    BufferStopStep(n, values);
    OwnVehiclesStep(n, values);
    OtherVehiclesStep(n, values);

    // A crashed train becomes a normal train again once it changes speed while moving away from its crash.
    TTrain &train = *Stock.GetTrain(n);
    if (train.Speed != 0 && values.PreviousSpeed != 0 && train.Speed != values.PreviousSpeed &&
        train.CrashDirection != 0 && train.CrashDirection != train.Direction && train.Crashed &&
        !values.CrashedThisFrame)
        train.Crashed = false;
    if (!train.Crashed) {
        train.CrashDirection = 0;
        train.CrashedInto = 0;
    }

    if (!AllPairContacts)
        cells.UpdateTrain(Stock, n);
}

// The other trains are visited in list order; the first coupling that holds ends the visit, one that
// does not is undone and crashes this train, and the visit goes on.
void TTrainRun::CouplingStep(int32_t &n, TFrameValues &values)
{
    using namespace RunContactsImpl;
    const TTrainId self = Stock.GetTrain(n)->Id;
    CouplingCandidates(n, *Stock.GetTrain(n)->GetCar(LeadingIndex(*Stock.GetTrain(n))));
    for (const int32_t j : NearTrains) {
        TTrain &train = *Stock.GetTrain(n);
        TTrain &other = *Stock.GetTrain(j);
        if (train.CarCount() == 0 || other.CarCount() == 0 ||
            other.GetCar(0)->Params.ModelGauge != train.GetCar(0)->Params.ModelGauge)
            continue;
        const TRailcar &leading = *train.GetCar(LeadingIndex(train));
        const TMeeting meeting = Meet(leading, other);
        if (!meeting.Found)
            continue;
        // A lone car's coupler behind it still reaches the train it was run into while it drives off:
        // only a move that brings the leading car closer to the car it met is a coupling.
        const TRailcar &met = *other.GetCar(meeting.OtherFirst ? 0 : other.CarCount() - 1);
        if (CoordDistance(CentreOf(met), CentreOf(leading)) > CoordDistance(CentreOf(met), values.LeadingCentre))
            continue;
        const float tolerance = float(train.GetCar(0)->Params.ModelGauge *
                                      (Settings.CrashAtHighSpeedCoupling ? NarrowTolerance : WideTolerance));
        train.GetCouplerPoints(EndsBefore);
        other.GetCouplerPoints(OtherEnds);
        const int32_t far = FarEnd(meeting, other);
        const bool atRear = train.Direction != 1;

        Stock.SaveTrainPair(n, j);
        TRailcar *lead = train.GetCar(train.LeadCar);
        const int32_t res = train.Couple(other, atRear, meeting.OtherFirst ? far == 0 : true, true);
        bool ok = train.Compute();
        if (!ok && values.LeadRail) {
            // The merged train does not fit where its lead car stands: the lead car goes back to where it
            // stood before this frame's move and a little further, and the train is placed from there.
            train.LeadCar = train.IndexOfCar(lead);
            lead->PlaceOnRail(values.LeadRail, values.LeadRoute, values.LeadDistance, values.LeadReversed);
            const double back = (values.Distance + SetBackExtra) * (train.Direction == 1 ? -SetBackFactor : SetBackFactor);
            ok = lead->Move(true, back);
            if (ok)
                ok = train.Compute();
        }
        // The merged train's outer couplers must stand where the two trains' outer ends stood.
        bool fits = false;
        if (ok) {
            train.GetCouplerPoints(MergedEnds);
            const size_t met = atRear ? 1 : 0, kept = 1 - met;
            fits = MergedEnds.size() == 2 && PointWithinRadius(MergedEnds[met], OtherEnds[size_t(far)], tolerance) &&
                   PointWithinRadius(MergedEnds[kept], EndsBefore[kept], tolerance);
        }
        const bool tooFast = Settings.CrashAtHighSpeedCoupling &&
                             double(train.Speed) > CouplingLimitFullScale / train.GetCar(0)->Params.Scale;
        if (!fits || tooFast) {
            Stock.RestoreTrainPair(n, j);
            HaltTrain(*Stock.GetTrain(n), 3);
            NoteCrashedInto(*Stock.GetTrain(n), *Stock.GetTrain(j));
            if (!AllPairContacts)
                ContactCells().Rebuild(Stock);
            continue;
        }

        Stock.DeleteTrain(j);
        n = TrainIndexOf(self, j < n ? n - 1 : n);
        if (res == 1)
            HaltTrain(*Stock.GetTrain(n), -1);
        Hooks.SelectCurrentLocoButton();
        if (!AllPairContacts)
            ContactCells().Rebuild(Stock);
        return;
    }
}

// Gives the trains whose first or last car may meet the leading car, in list order. A coupler tip that
// another takes lies within a coupling zone's reach of it, so the two cars' centres lie within their
// tips' reaches and that zone of each other.
void TTrainRun::CouplingCandidates(int32_t n, const TRailcar &lead)
{
    NearTrains.clear();
    if (AllPairContacts) {
        for (int32_t j = 0; j < Stock.TrainCount(); ++j)
            if (j != n)
                NearTrains.push_back(j);
        return;
    }
    TContactGrid &cells = ContactCells();
    const double radius = TContactGrid::TipReachOf(lead) + cells.MaxTipReach() +
                          std::max(TContactGrid::ZoneReachOf(lead), cells.MaxZoneReach());
    const TCoord centre = RunContactsImpl::CentreOf(lead);
    cells.Near(centre.X, centre.Y, radius * (1 + RunContactsImpl::SearchSlack) + RunContactsImpl::SearchSlack, NearIds);
    for (const int32_t id : NearIds) {
        const TContactGrid::TEntry &entry = cells.Entry(id);
        if (entry.Train == n || (!NearTrains.empty() && NearTrains.back() == entry.Train))
            continue;
        if (entry.Index == 0 || entry.Index == Stock.GetTrain(entry.Train)->CarCount() - 1)
            NearTrains.push_back(entry.Train);
    }
}

void TTrainRun::BufferStopStep(int32_t n, TFrameValues &values)
{
    using namespace RunContactsImpl;
    TTrain &train = *Stock.GetTrain(n);
    if (train.Speed == 0 || train.Crashed)
        return;
    for (TRail *stop : BufferStops) {
        if (!stop || stop->JointCount() == 0)
            continue;
        const TRailcar &lead = *train.GetCar(LeadingIndex(train));
        const TJunctionPoint &j0 = stop->Joints[0];
        const double distance = CoordDistance(TCoord{j0.X, j0.Y}, CentreOf(lead));
        if (!(stop->GetLength() + lead.Params.ReachRadius / lead.Params.Scale > distance) || !CarHitsBufferStop(lead, *stop))
            continue;
        train.Move(-values.Distance);
        const double kmh = train.GetCar(0)->Params.Scale * double(train.Speed) / 1000 * 3600 / 1000;
        if (Settings.CrashAtHighSpeedBumpering && kmh > BumperingLimitKmh) {
            values.CrashedThisFrame = true;
            HaltTrain(train, 3);
        } else {
            HaltTrain(train, -1);
        }
    }
}

// The two cars next to the leading one are never looked at: they touch it by their couplers.
void TTrainRun::OwnVehiclesStep(int32_t n, TFrameValues &values)
{
    using namespace RunContactsImpl;
    TTrain &train = *Stock.GetTrain(n);
    if (!(train.Speed != 0 || (train.Crashed && !values.CrashedThisFrame)))
        return;
    const TRailcar &lead = *train.GetCar(LeadingIndex(train));
    const TCoord centre = CentreOf(lead);
    const double scale = train.GetCar(0)->Params.Scale;
    const int32_t count = train.CarCount();
    const bool forwards = train.Direction == 1;
    for (int32_t k = forwards ? 3 : count - 4; forwards ? k < count : k >= 0; k += forwards ? 1 : -1) {
        const TRailcar &car = *train.GetCar(k);
        const double distance = CoordDistance(CentreOf(car), centre);
        if ((lead.Params.ReachRadius + car.Params.ReachRadius) / scale > distance && CarsOverlap(lead, car)) {
            values.CrashedThisFrame = true;
            HaltTrain(train, 3);
            return;
        }
    }
}

// A hit crashes this train and stops the other; the visit goes on with the next other train.
void TTrainRun::OtherVehiclesStep(int32_t n, TFrameValues &values)
{
    using namespace RunContactsImpl;
    TTrain &train = *Stock.GetTrain(n);
    if (!(train.Speed != 0 || (train.Crashed && !values.CrashedThisFrame)))
        return;
    const TRailcar &lead = *train.GetCar(LeadingIndex(train));
    if (AllPairContacts) {
        for (int32_t j = 0; j < Stock.TrainCount(); ++j) {
            if (j == n)
                continue;
            const TTrain &other = *Stock.GetTrain(j);
            for (int32_t k = 0; k < other.CarCount(); ++k)
                if (OtherVehicleHit(train, lead, j, *other.GetCar(k), values))
                    break;
        }
        return;
    }
    TContactGrid &cells = ContactCells();
    const double radius = lead.Params.ReachRadius / train.GetCar(0)->Params.Scale + cells.MaxReachOverScale();
    const TCoord centre = CentreOf(lead);
    cells.Near(centre.X, centre.Y, std::isnan(radius) ? std::numeric_limits<double>::infinity()
                                                      : radius * (1 + SearchSlack) + SearchSlack,
               NearIds);
    int32_t done = -1; // the train that was hit: its other cars are passed over
    for (const int32_t id : NearIds) {
        const TContactGrid::TEntry &entry = cells.Entry(id);
        if (entry.Train == n || entry.Train == done)
            continue;
        if (OtherVehicleHit(train, lead, entry.Train, *entry.Car, values))
            done = entry.Train;
    }
}

bool TTrainRun::OtherVehicleHit(TTrain &train, const TRailcar &lead, int32_t j, const TRailcar &car,
                                TFrameValues &values)
{
    const double distance = CoordDistance(RunContactsImpl::CentreOf(car), RunContactsImpl::CentreOf(lead));
    if (!(lead.Params.ReachRadius / train.GetCar(0)->Params.Scale + car.Params.ReachRadius / car.Params.Scale > distance) ||
        !CarsOverlap(lead, car))
        return false;
    // Two vehicles just uncoupled on a curve still reach into each other: the one that moves away from
    // the other hits nothing. Only a move that brings the leading car closer is a crash.
    if (distance > CoordDistance(RunContactsImpl::CentreOf(car), values.LeadingCentre))
        return false;
    values.CrashedThisFrame = true;
    HaltTrain(train, 3);
    // A crashed train that stands where it crashed holds no train that drives away from it: the train it
    // ran into can be driven off, and the crashed one then stands free.
    TTrain &other = *Stock.GetTrain(j);
    NoteCrashedInto(train, other);
    if (train.Speed != 0 || !RunContactsImpl::DrivesAwayFrom(other, car, RunContactsImpl::CentreOf(lead)))
        HaltTrain(other, -1);
    return true;
}

void TTrainRun::NoteCrashedInto(TTrain &train, const TTrain &other)
{
    if (train.Crashed && train.CrashedInto == 0 && other.Speed == 0)
        train.CrashedInto = other.Id;
}

// A crash into a standing train ends when the two part: once the train that was run into has moved off,
// or the crashed one has backed off, and no car of the one touches the other any more, the crashed one is
// a normal train again and its buttons lose the crash mark.
void TTrainRun::PartCrashedTrains()
{
    using namespace RunContactsImpl;
    for (int32_t n = 0; n < Stock.TrainCount(); ++n) {
        TTrain &train = *Stock.GetTrain(n);
        if (!train.Crashed || train.CrashedInto == 0)
            continue;
        const TTrain *other = nullptr;
        for (int32_t j = 0; j < Stock.TrainCount() && !other; ++j)
            if (Stock.GetTrain(j)->Id == train.CrashedInto)
                other = Stock.GetTrain(j);
        // Parting takes a move: the train run into drives off, or the crashed one backs off its crash.
        const bool backsOff = train.Speed != 0 && train.Direction != train.CrashDirection;
        if (other && other->Speed == 0 && !backsOff)
            continue; // both stand: still where it was run into, or stopped against the crashed train
        bool touching = false;
        for (int32_t a = 0; other && a < train.CarCount() && !touching; ++a)
            for (int32_t b = 0; b < other->CarCount() && !touching; ++b) {
                const TRailcar &mine = *train.GetCar(a), &theirs = *other->GetCar(b);
                const double reach = mine.Params.ReachRadius / mine.Params.Scale +
                                     theirs.Params.ReachRadius / theirs.Params.Scale;
                if (!(CoordDistance(CentreOf(mine), CentreOf(theirs)) < reach))
                    continue;
                int32_t own = -1, their = -1;
                touching = CarsOverlap(mine, theirs) || CouplersMeet(mine, theirs, 0, own, their);
            }
        if (touching)
            continue;
        train.Crashed = false;
        train.CrashDirection = 0;
        train.CrashedInto = 0;
        for (int32_t i = 0; i < Stock.LocoCount(); ++i)
            if (Stock.GetLoco(i)->Train == &train)
                Hooks.SetLocoButtonImage(i, train.TargetSpeed > 0 ? 2 : 1, false);
    }
}

TContactGrid &TTrainRun::ContactCells()
{
    if (!Grid)
        Grid = std::make_unique<TContactGrid>();
    return *Grid;
}

int32_t TTrainRun::TrainIndexOf(TTrainId id, int32_t hint) const
{
    if (hint >= 0 && hint < Stock.TrainCount() && Stock.GetTrain(hint)->Id == id)
        return hint;
    for (int32_t i = 0; i < Stock.TrainCount(); ++i)
        if (Stock.GetTrain(i)->Id == id)
            return i;
    throw EKavroError(QStringLiteral("The moved train is no longer in the rolling stock"));
}
