/** @file train.cpp TTrain: its cars, placing them coupler to coupler, moving, coupling two trains. */
#include "simulation/train.h"

#include <atomic>
#include <cmath>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "simulation/railcar.h"

namespace TrainImpl {

std::atomic<TTrainId> LastTrainId{0};

[[noreturn]] void RangeError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

double PieceLength(const TRail *piece)
{
    return piece ? piece->GetLength() : 0;
}

int32_t Sign(double x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

} // namespace TrainImpl

TTrainId NewTrainId()
{
    return ++TrainImpl::LastTrainId;
}

TTrain::TTrain(const QString &nameText, const QString &idText) : NameText(nameText), IdText(idText), Id(NewTrainId())
{
}

TTrain::~TTrain() = default;

TRailcar *TTrain::GetCar(int32_t index) const
{
    if (index < 0 || index >= CarCount())
        TrainImpl::RangeError();
    return Cars[size_t(index)].get();
}

int32_t TTrain::IndexOfCar(const TRailcar *car) const
{
    for (int32_t i = 0; i < CarCount(); ++i)
        if (Cars[size_t(i)].get() == car)
            return i;
    return -1;
}

int32_t TTrain::AddCar(std::unique_ptr<TRailcar> car, int32_t orientation)
{
    KAVRO_CHECK(car, "no car added to a train");
    car->SetTrain(this);
    if (orientation != 0)
        car->SetOrientation(orientation);
    Cars.push_back(std::move(car));
    return CarCount() - 1;
}

int32_t TTrain::InsertCarFirst(std::unique_ptr<TRailcar> car, int32_t orientation)
{
    if (Cars.empty())
        return AddCar(std::move(car), orientation);
    KAVRO_CHECK(car, "no car added to a train");
    car->SetTrain(this);
    if (orientation != 0)
        car->SetOrientation(orientation);
    Cars.insert(Cars.begin(), std::move(car));
    ++LeadCar;
    return 0;
}

void TTrain::DeleteCar(int32_t index)
{
    if (index < 0 || index >= CarCount())
        return;
    Cars.erase(Cars.begin() + index);
    if (LeadCar > CarCount() - 1)
        LeadCar = CarCount() - 1;
}

TCars TTrain::Truncate(int32_t lastKept, bool freeCars)
{
    TCars left;
    if (lastKept < -1 || lastKept > CarCount() - 2)
        return left;
    for (size_t i = size_t(lastKept + 1); i < Cars.size(); ++i)
        left.push_back(std::move(Cars[i]));
    Cars.resize(size_t(lastKept + 1));
    if (freeCars)
        left.clear();
    return left;
}

void TTrain::SelectAll()
{
    for (const std::unique_ptr<TRailcar> &car : Cars)
        car->SetSelected(true);
}

int32_t TTrain::SelectedCarCount() const
{
    int32_t n = 0;
    for (const std::unique_ptr<TRailcar> &car : Cars)
        n += car->IsSelected() ? 1 : 0;
    return n;
}

float TTrain::AverageMaxSpeed(bool modelUnits) const
{
    float sum = 0;
    int32_t n = 0;
    for (const std::unique_ptr<TRailcar> &car : Cars) {
        const float v = car->GetMaxSpeed(modelUnits);
        if (v > 0) {
            sum += v;
            ++n;
        }
    }
    return n > 0 ? sum / float(n) : 0;
}

int32_t TTrain::LocoCount() const
{
    int32_t n = 0;
    for (const std::unique_ptr<TRailcar> &car : Cars)
        n += car->Params.MaxSpeed > 0 ? 1 : 0;
    return n;
}

int32_t TTrain::WheelsetSum() const
{
    int32_t n = 0;
    for (const std::unique_ptr<TRailcar> &car : Cars)
        n += car->Params.WheelsetCount;
    return n;
}

void TTrain::SetDirection(int32_t value)
{
    if (value == 1 || value == -1)
        Direction = value;
}

void TTrain::GetCouplerPoints(TJunctionPoints &points) const
{
    points.clear();
    if (Cars.empty())
        return;
    auto outer = [&points](const TRailcar &car, bool first) {
        const TStraightRail *coupler = (car.Orientation == 1) == first ? car.FrontCoupler.get() : car.RearCoupler.get();
        TJunctionPoint p;
        if (coupler) {
            const TJunctionPoint &tip = coupler->Joints.at(1);
            p.X = tip.X;
            p.Y = tip.Y;
            p.Direction = tip.Direction;
        }
        p.Z = first ? 0 : 1;
        p.Owner = const_cast<TStraightRail *>(coupler);
        p.Neighbour = car.Body.get();
        points.push_back(p);
    };
    outer(*Cars.front(), true);
    outer(*Cars.back(), false);
}

void TTrain::Draw(const TDrawContext &dc) const
{
    for (const std::unique_ptr<TRailcar> &car : Cars)
        car->Draw(dc);
}

void TTrain::Build3D(const TBuild3DContext &context, TSceneObject *parent)
{
    for (const std::unique_ptr<TRailcar> &car : Cars)
        car->Build3D(context, parent);
}

void TTrain::Update3D()
{
    for (const std::unique_ptr<TRailcar> &car : Cars)
        car->Update3D();
}

std::unique_ptr<TTrain> TTrain::CreateCopy() const
{
    auto copy = std::make_unique<TTrain>(NameText, IdText);
    copy->Id = Id;
    copy->Walk = Walk;
    for (const std::unique_ptr<TRailcar> &car : Cars)
        copy->AddCar(car->CreateCopy(), 0);
    copy->LeadCar = LeadCar;
    copy->TargetSpeed = TargetSpeed;
    copy->SetDirection(Direction);
    copy->Spare = Spare;
    return copy;
}

// Places car `index` against its already placed neighbour (index − 1 in the forward pass, index + 1 in
// the backward pass): first where the neighbour stands, turned about when their orientations differ,
// then moved by the estimated spacing and adjusted in half-millimetre steps until the facing couplers'
// bases are the two coupler lengths apart. The adjustment ends at its third change of direction, or
// after at most as many steps as would move the car twice the estimate.
bool TTrain::PlaceNeighbour(int32_t index, int32_t neighbour, int32_t ol)
{
    using TrainImpl::PieceLength;
    TRailcar &c = *GetCar(index);
    TRailcar &p = *GetCar(neighbour);
    const bool forward = neighbour < index;
    if (!c.PlaceOnRail(p.Rail, p.Route, p.Distance, p.Reversed))
        return false;
    const int32_t s = forward ? (c.Orientation != ol ? 1 : -1) : (c.Orientation == ol ? 1 : -1);
    const bool turned = c.Orientation != p.Orientation;
    if (turned)
        c.TurnAround();
    const double cl = PieceLength(p.RearCoupler.get()) + PieceLength(c.FrontCoupler.get());
    const double cBody = c.Body->GetLength(), pBody = p.Body->GetLength();
    double d = 0;
    if (forward) {
        if (c.Orientation == 1)
            d = turned ? cBody + p.FrontCouplerGap + cl + c.FrontCouplerGap : pBody + p.RearCouplerGap + cl + c.FrontCouplerGap;
        else
            d = turned ? pBody + p.RearCouplerGap + cl + c.RearCouplerGap : cBody + p.FrontCouplerGap + cl + c.RearCouplerGap;
    } else {
        if (c.Orientation == 1)
            d = turned ? pBody + p.RearCouplerGap + cl + c.RearCouplerGap : cBody + p.RearCouplerGap + cl + c.FrontCouplerGap;
        else
            d = turned ? cBody + p.FrontCouplerGap + cl + c.FrontCouplerGap : pBody + p.FrontCouplerGap + cl + c.RearCouplerGap;
    }
    if (!c.Move(false, s * d * ol))
        return false;

    TStraightRail *pc = nullptr, *cc = nullptr;
    if (forward) {
        pc = p.Orientation == 1 ? p.RearCoupler.get() : p.FrontCoupler.get();
        cc = c.Orientation == 1 ? c.FrontCoupler.get() : c.RearCoupler.get();
    } else {
        pc = p.Orientation == 1 ? p.FrontCoupler.get() : p.RearCoupler.get();
        cc = c.Orientation == 1 ? c.RearCoupler.get() : c.FrontCoupler.get();
    }
    KAVRO_CHECK(pc && cc, "a train car without couplers");
    const int64_t stepLimit = 20 + int64_t(std::min(4 * (std::fabs(d) + cl), 1e7));
    int32_t previous = 0, changes = 0;
    for (int64_t steps = 0; steps < stepLimit; ++steps) {
        const double gap = JointDistance(pc->Joints.at(0), cc->Joints.at(0));
        if (SameWithin(gap, cl, 1.0))
            break;
        const int32_t e = gap < cl ? s : -s;
        if (e != previous)
            ++changes;
        previous = e;
        if (!c.Move(false, e * 0.5 * ol))
            return false;
        if (changes >= 3)
            break;
    }
    AlignCouplers(*pc, *cc, cl);
    return true;
}

bool TTrain::Compute()
{
    return Place(false);
}

bool TTrain::Place(bool leadPlaced)
{
    TRailcar &lead = *GetCar(LeadCar);
    const int32_t ol = lead.Orientation;
    // With two cars or more the looks of all couplers are set below once the cars are placed; placing
    // a car only notes the free look, which is shown after all where placing fails half way. A lone car
    // shows the looks its placing noted.
    struct TDeferLooks {
        TCars &Cars;
        bool Deferred;
        bool Placed = false;
        TDeferLooks(TCars &cars, bool defer) : Cars(cars), Deferred(defer)
        {
            for (const std::unique_ptr<TRailcar> &car : Cars)
                car->DeferCouplerLooks = defer;
        }
        ~TDeferLooks()
        {
            for (const std::unique_ptr<TRailcar> &car : Cars) {
                car->DeferCouplerLooks = false;
                car->TakeDeferredCouplerLooks(!Placed || !Deferred);
            }
        }
    };
    const auto placeAll = [&] {
        if (!leadPlaced && !lead.Compute())
            return false;
        for (int32_t i = LeadCar + 1; i < CarCount(); ++i)
            if (!PlaceNeighbour(i, i - 1, ol))
                return false;
        for (int32_t i = LeadCar - 1; i >= 0; --i)
            if (!PlaceNeighbour(i, i + 1, ol))
                return false;
        return true;
    };
    {
        TDeferLooks defer(Cars, CarCount() >= 2);
        defer.Placed = placeAll();
        if (!defer.Placed)
            return false;
    }
    // The couplers at both ends of the train show the free look where they have one, all others the
    // coupled look. Each is given its look once: a look shown and taken back in every frame would write
    // to the records its copies share every time.
    if (CarCount() >= 2) {
        const TRailcar &first = *Cars.front();
        const TRailcar &last = *Cars.back();
        const TRail *firstOuter = first.Orientation == 1 ? first.FrontCoupler.get() : first.RearCoupler.get();
        const TRail *lastOuter = last.Orientation == 1 ? last.RearCoupler.get() : last.FrontCoupler.get();
        for (const std::unique_ptr<TRailcar> &car : Cars)
            for (TRail *coupler : {car->FrontCoupler.get(), car->RearCoupler.get()})
                if (coupler)
                    SetCouplerLook(coupler, (coupler == firstOuter || coupler == lastOuter) &&
                                                coupler->AccessoryGroupCount() >= 2);
    }
    return true;
}

// The couplers point at each other along the line joining their bases; on a height step their tips
// meet between the two bases' heights.
void TTrain::AlignCouplers(TRail &pc, TRail &cc, double cl)
{
    const double a = JointHeading(cc.Joints.at(0), pc.Joints.at(0));
    TJunctionPoint c0 = cc.Joints.at(0);
    c0.Direction = NormalizeAngle(a);
    cc.PlaceAt(c0);
    TJunctionPoint p0 = pc.Joints.at(0);
    p0.Direction = NormalizeAngle(a + 180);
    pc.PlaceAt(p0);
    const double dz = pc.Joints.at(0).Z - cc.Joints.at(0).Z;
    if (dz != 0 && cl != 0) {
        TJunctionPoint p1 = pc.Joints.at(1);
        p1.Z -= pc.GetLength() * dz / cl;
        pc.SetJoint(1, p1);
        TJunctionPoint c1 = cc.Joints.at(1);
        c1.Z += cc.GetLength() * dz / cl;
        cc.SetJoint(1, c1);
    }
}

bool TTrain::Move(double dist)
{
    TRailcar &lead = *GetCar(LeadCar);
    // The move places the lead car and only notes the looks it would show; the train places the others
    // from it and gives every coupler its look, so that the lead car's inner coupler is not shown free
    // and coupled again in every frame. A move that fails shows them as the move left them.
    lead.DeferCouplerLooks = true;
    const bool moved = lead.Move(true, dist);
    lead.DeferCouplerLooks = false;
    if (!moved) {
        lead.TakeDeferredCouplerLooks(true);
        return false;
    }
    if (!Place(true))
        return false;
    for (const std::unique_ptr<TRailcar> &car : Cars)
        if (car.get() != &lead)
            car->RotateWheels(dist * car->Orientation * lead.Orientation);
    return true;
}

int32_t TTrain::Couple(TTrain &other, bool atEnd, bool otherAtEnd, bool mergeMotion)
{
    const bool ownLocos = LocoCount() > 0;
    const float t0 = TargetSpeed;
    const bool otherLocos = other.LocoCount() > 0;
    const int32_t e = other.GetCar(other.LeadCar)->Orientation;

    TCars taken = std::move(other.Cars);
    other.Cars.clear();
    const int32_t n = int32_t(taken.size());
    int32_t k = 0;
    for (int32_t step = 0; step < n; ++step) {
        const int32_t i = otherAtEnd ? n - 1 - step : step;
        std::unique_ptr<TRailcar> car = std::move(taken[size_t(i)]);
        const bool negate = atEnd == otherAtEnd;
        const int32_t orientation = negate ? -car->Orientation : car->Orientation;
        k = atEnd ? AddCar(std::move(car), orientation) : InsertCarFirst(std::move(car), orientation);
    }

    if (!mergeMotion)
        return 0;
    if (ownLocos && otherLocos) {
        TargetSpeed = 0;
        return 1;
    }
    if (!ownLocos && otherLocos) {
        TargetSpeed = other.TargetSpeed;
        LeadCar = k;
        SetDirection(GetCar(k)->Orientation * other.Direction * e);
        return 2;
    }
    if (ownLocos)
        return 3;
    TargetSpeed = (float(Direction) * TargetSpeed * float(GetCar(LeadCar)->Orientation) +
                   float(other.Direction) * other.TargetSpeed * float(e)) / 2;
    if (TrainImpl::Sign(TargetSpeed) != TrainImpl::Sign(t0))
        Direction = -Direction;
    return 4;
}
