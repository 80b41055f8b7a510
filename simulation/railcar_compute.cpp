/** @file railcar_compute.cpp Placing a vehicle's body, bogies and couplers on the track from its position:
 *  the chord search for the rear point, the curve limit, the bogies under the body, the couplers. */
#include "simulation/railcar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "foundation/run_mode.h"
#include "simulation/car_collisions.h"
#include "simulation/look_ahead.h"
#include "simulation/route_walk.h"
#include "simulation/stock_messages.h"
#include "simulation/train.h"
#include "track/flex_rail.h"

namespace RailcarComputeImpl {

constexpr double DegToRad = std::numbers::pi / 180;

// A key that names a fault at one piece, so that it is reported once per run for each piece.
QString PieceKey(const char *fault, const TRail *piece)
{
    return QLatin1String(fault) + QLatin1Char(':') + QString::number(quintptr(piece), 16);
}

// The grade of a piece from joint 0 to joint 1 along a route: height difference / route length; 0 for
// a level piece, a piece with one joint or a route without length.
double Grade(TRail &piece, int32_t route)
{
    if (piece.JointCount() < 2)
        return 0;
    const double dz = piece.Joints[1].Z - piece.Joints[0].Z;
    if (dz == 0)
        return 0;
    const double length = piece.RouteLength(route);
    return length != 0 ? dz / length : 0;
}

// Raises joint 1 of a part by `dz` mm.
void RaiseJoint1(TRail &part, double dz)
{
    TJunctionPoint j = part.Joints.at(1);
    j.Z += dz;
    part.SetJoint(1, j);
}

// Shows or hides a group by its first record's Show2D; a group already in that state is not written,
// so that copies sharing it keep sharing.
// A coupler that already shows its kept look is known from the group's handle alone, without reading
// the records behind it: every car asks this of both couplers in every frame.
void ShowGroup(TRail &part, int32_t group, bool shown)
{
    if (group >= part.AccessoryGroupCount())
        return;
    auto *coupler = AsCouplerPiece(&part);
    if (coupler && coupler->ShowsKeptLook(group, shown))
        return;
    const uint8_t value = shown ? 1 : 0;
    if (std::as_const(part).GetAccessoryGroup(group).at(0).Show2D == value)
        return;
    if (!coupler || !coupler->ShowKeptLook(group, shown))
        part.GetAccessoryGroup(group)[0].Show2D = value;
}

// The parts of a vehicle take the metrics of the piece under it in every frame; they change only where
// a car enters a piece of another library, and comparing them costs less than copying their names.
// Equal names held in other buffers are taken once all the same, so that the part shares the piece's
// and later comparisons end at the shared buffer instead of reading every letter of both. Returns
// whether the part took them.
bool TakeMetrics(TRail &part, const TRailMetrics &metrics)
{
    const TRailMetrics &own = part.Metrics;
    if (own == metrics && own.ScaleName.constData() == metrics.ScaleName.constData() &&
        own.Producer.constData() == metrics.Producer.constData())
        return false;
    part.SetMetrics(metrics);
    return true;
}

bool IsBufferStop(const TRail *piece)
{
    return dynamic_cast<const TStraightEndRail *>(piece) != nullptr;
}

// ---- the reach: how far from body joint 0 anything a hit or overlap test finds can lie ----

// The farthest point of a chain of steps from where it starts: the largest partial sum. `first`
// stands in for the first step.
double ChainReach(const TCoords &steps, const TCoord &first)
{
    double x = 0, y = 0, reach = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        x += i == 0 ? first.X : steps[i].X;
        y += i == 0 ? first.Y : steps[i].Y;
        reach = std::max(reach, std::hypot(x, y));
    }
    return reach;
}

// How far one record's outline can lie from where it starts: a chain of steps, or a circle, ring or
// sector about a centre moved by the first point (its radii in the second).
double RecordReach(const TRailAccessory &r, const TCoord &first)
{
    if (r.Shape == asPolygon)
        return ChainReach(r.Points, first);
    if (r.Points.size() < 2)
        return 0;
    return std::hypot(first.X, first.Y) + std::max(std::fabs(r.Points[1].X), std::fabs(r.Points[1].Y));
}

// How far the outlines of a part's records can lie from its joint 0. A group turned about its first
// point starts its records there: the drawing moves each record's first point by that point's
// negation, the vehicle hit test puts the record's first point there; both are covered. Records not
// shown in 2D are left out unless `allRecords` (the couplers switch their looks by that flag).
double PartReach(const TRail &part, bool allRecords, int32_t frameIndex = -1)
{
    double reach = 0;
    for (int32_t g = 0; g < part.AccessoryGroupCount(); ++g) {
        const TRailAccessories &group = part.GetAccessoryGroup(g);
        const TRailAccessory &r0 = group.at(0);
        const TCoord pivot = r0.Points.empty() ? TCoord{} : r0.Points[0];
        const double pivotReach = std::hypot(pivot.X, pivot.Y);
        for (size_t i = 0; i < group.size(); ++i) {
            const TRailAccessory &r = group[i];
            if (r.Points.empty() || !(allRecords || r.Show2D || (g == 0 && int32_t(i) == frameIndex)))
                continue;
            reach = std::max(reach, RecordReach(r, r.Points[0]));
            if (r0.Yaw != 0) {
                const TCoord moved{r.Points[0].X - pivot.X, r.Points[0].Y - pivot.Y};
                reach = std::max(reach, pivotReach + std::max(RecordReach(r, TCoord{}), RecordReach(r, moved)));
            }
        }
    }
    // A part placed from its other end starts its groups there.
    return reach + (part.StartJoint != 0 ? std::fabs(part.GetLength()) : 0);
}

// The reach of the whole vehicle, which no placement changes: the body's outlines and frame about
// joint 0; each bogie about where it stands (the front one at joint 0, the others within the body's
// length of it); each coupler's base lies its gap beyond a body end and the coupler turns about it,
// so its tip, its outlines and the square about the tip that picks the coupling lie within twice its
// length of the base.
double VehicleReach(const TRailcar &car)
{
    const double body = std::fabs(car.Body->GetLength());
    double reach = PartReach(*car.Body, false, car.Params.FrameIndex);
    if (const TStraightRail *bogie = car.FrontBogie.Piece.get())
        reach = std::max(reach, PartReach(*bogie, false));
    for (const TStraightRail *bogie : {car.RearBogie.Piece.get(), car.CentreBogie.Piece.get()})
        if (bogie)
            reach = std::max(reach, body + PartReach(*bogie, false));
    const auto coupler = [&](const TStraightRail *piece, double base) {
        if (piece)
            reach = std::max(reach, base + 2 * std::fabs(piece->GetLength()) + PartReach(*piece, true));
    };
    coupler(car.FrontCoupler.get(), std::fabs(car.FrontCouplerGap));
    coupler(car.RearCoupler.get(), body + std::fabs(car.RearCouplerGap));
    return reach;
}

} // namespace RailcarComputeImpl

double JointHeading(const TJunctionPoint &from, const TJunctionPoint &to)
{
    double h = DirectionAngleDouble(TCoord{from.X, from.Y}, TCoord{to.X, to.Y});
    if (!(h >= -360 && h <= 360))
        h = DirectionAngleDouble(TCoord{from.Y, from.X}, TCoord{to.Y, to.X}) - 90;
    return h;
}

// The walk samples the track every 0.5 mm beyond the wanted length until the straight distance from the
// front point reaches it. Entering a piece backs up by the joint tolerance, so that joints that do not
// meet exactly cannot carry the sample past the chord. The walk is bounded by four times the length
// (plus the backing up at ten pieces) and by a count of pieces entered, so a body longer than the
// greatest span of a small loop fails instead of circling for ever.
bool TRailcar::FindChordPoint(TChordSearch &search, double length)
{
    const double jointTolerance = JoinLimits.Distance;
    search.Piece = Rail;
    search.Route = Route;
    search.Base = Distance;
    search.Step = length;
    search.RearFactor = Reversed ? -1 : 1;
    search.EntryEnd = Reversed ? 1 : 0;
    if (Reversed)
        search.Front.Direction = NormalizeAngle(search.Front.Direction + 180);
    if (!search.Piece)
        return false;

    const double walkLimit = 4 * std::max(length, 0.0) + 10 * jointTolerance + 1;
    const int64_t entryLimit = 100 + int64_t(std::min(std::max(length, 0.0), 1e8) * 10);
    double walkedBefore = 0; // along the track, up to the entry end of the current piece
    int64_t entries = 0;
    TJunctionPoint &r = search.Found;
    for (;;) {
        TRail &piece = *search.Piece;
        SetOccupied(piece);
        piece.GetDataAt(search.Route, r, search.Base + search.RearFactor * search.Step);
        if (r.Z >= 0) {
            const double d = JointDistance(search.Front, r);
            if (SameWithin(d, length, 1.0) || d > length + 1.0)
                return true;
            search.Step += 0.5;
            if (walkedBefore + search.Step > walkLimit)
                return false;
            continue;
        }
        TRail *next = r.Neighbour;
        if (!next)
            return false;
        if (next == &piece && !dynamic_cast<TFlexRail *>(&piece))
            return false;
        TJointPass pass;
        if (++entries > entryLimit || !PassJoint(piece, r, *next, JoinLimits, pass, Train ? Train->Walk : nullptr))
            return false;
        walkedBefore += search.Step - r.X;
        search.Base = pass.Base;
        search.Step = std::max(0.0, r.X - jointTolerance);
        if (pass.EntryEnd != search.EntryEnd)
            search.RearFactor = -search.RearFactor;
        search.EntryEnd = pass.EntryEnd;
        search.Piece = pass.Piece;
        search.Route = pass.Route;
        if (walkedBefore + search.Step > walkLimit)
            return false;
    }
}

bool TRailcar::Compute()
{
    using namespace RailcarComputeImpl;
    if (!Rail)
        return false;
    AskLookAheadShare();
    NotePlacement();
    // The other parts take the body's metrics only after it took new ones or when they are new
    // themselves: comparing theirs would read lines of every part that the frame needs for nothing else.
    if (TakeMetrics(*Body, Rail->Metrics))
        PartsHoldBodyMetrics = false;
    const auto takeBodyMetrics = [this](TRail &part) {
        if (!PartsHoldBodyMetrics)
            TakeMetrics(part, Body->Metrics);
    };
    Body->SetProfileGauge(Rail->Metrics.Gauge);

    TChordSearch search;
    Rail->GetDataAt(Route, search.Front, Distance);
    if (Rail->StartJoint != 0 && !WalkTurntable(*Rail)) {
        ReportStockMessage(PieceKey("route-not-prepared", Rail), QStringLiteral("Track route not prepared (Compute)."),
                           TMsgDlgType::mtError);
        return false;
    }

    const double bodyLength = Body->GetLength();
    if (!FindChordPoint(search, bodyLength))
        return false;
    EndRail = search.Piece;
    TJunctionPoint &f = search.Front;
    const TJunctionPoint b = search.Found;
    const int32_t rearFactor = search.RearFactor;
    const int32_t rearRoute = search.Route;

    // Track headings at both ends, turned to point to the front, for the bogie angles.
    const float a1 = float(NormalizeAngle(f.Direction) + 180);
    const double rearHeading = NormalizeAngle(rearFactor == 1 ? b.Direction : NormalizeAngle(b.Direction + 180));
    const float a2 = float(rearHeading + 180);

    if (FrontBogie.Piece)
        FrontBogie.Piece->PlaceAt(f);

    // The body is the chord; a chord leaving the track by more than 45 degrees cannot stand.
    const double h = JointHeading(f, b);
    const double turn = std::fabs(NormalizeAngle(h) - f.Direction);
    if (turn > 45 && turn < 315) {
        if (!f.Owner || !b.Owner) {
            ReportStockMessage(QStringLiteral("owner-not-a-rail"),
                               QStringLiteral("HeadJP or BackJP owner is not a rail (Compute)\n\n"
                                              "Please report this fault to the maker at ") +
                                   QString::fromLatin1(MakerContactAddress) + QLatin1Char('.'),
                               TMsgDlgType::mtError);
        } else if (!IsBufferStop(f.Owner) && !IsBufferStop(b.Owner) && ProgramRunMode().PowerOn()) {
            ReportStockMessage(PieceKey("min-radius", Rail),
                               QStringLiteral("Absolute min radius breached (Compute)\n\n") +
                                   FormatDelphi(QStringLiteral("A <> HeadJP: %f <> %f"),
                                                {NormalizeAngle(h), NormalizeAngle(f.Direction)}),
                               TMsgDlgType::mtWarning);
        }
        return false;
    }

    f.Direction = NormalizeAngle(h);
    f.Structure = 0;
    Body->PlaceAt(f);
    {
        TJunctionPoint j1 = Body->Joints.at(1);
        j1.Z = b.Z;
        Body->SetJoint(1, j1);
    }
    const TJunctionPoint bj0 = Body->Joints.at(0);
    const TJunctionPoint bj1 = Body->Joints.at(1);
    // The box is a square about joint 0 with the vehicle's reach as half its side, widened by what the
    // single-precision outlines of the overlap tests may stray on a large plan.
    if (Reach < 0)
        Reach = RailcarComputeImpl::VehicleReach(*this);
    Bounds = TPlanBox{bj0.X, bj0.Y, bj0.X, bj0.Y};
    Bounds.Grow(Reach + 0.05 + 1e-6 * (std::fabs(bj0.X) + std::fabs(bj0.Y)));

    // Front bogie: follows the grade of the piece under the front point.
    if (TStraightRail *bogie = FrontBogie.Piece.get()) {
        takeBodyMetrics(*bogie);
        bogie->SetProfileGauge(Body->ProfileGauge);
        const double g = Grade(*Rail, Route);
        if (g != 0)
            RaiseJoint1(*bogie, g * bogie->GetLength() * (Reversed ? -1 : 1));
    }

    // Rear bogie: at the rear end of the body, along the track there, on the grade of that piece. A
    // bogie whose group is turned about sits the other way round on it.
    if (TStraightRail *bogie = RearBogie.Piece.get()) {
        takeBodyMetrics(*bogie);
        bogie->SetProfileGauge(Body->ProfileGauge);
        TJunctionPoint at = bj1;
        at.Direction = rearHeading;
        at.Structure = 0;
        bogie->PlaceAt(at);
        const double g = Grade(*EndRail, rearRoute);
        if (g != 0) {
            double dz = g * bogie->GetLength() * rearFactor;
            if (bogie->AccessoryGroupCount() > 0 && std::as_const(*bogie).GetAccessoryGroup(0).at(0).Yaw == 180)
                dz = -dz;
            RaiseJoint1(*bogie, dz);
        }
    }

    // Centre bogie: under the middle of the body, moved towards the track under it on curves.
    if (TStraightRail *bogie = CentreBogie.Piece.get()) {
        takeBodyMetrics(*bogie);
        bogie->SetProfileGauge(Body->ProfileGauge);
        TJunctionPoint m = bj1;
        const TCoord middle = PolarPointDouble(bj1.X, bj1.Y, bodyLength / 2, (bj1.Direction + 180) * DegToRad);
        m.X = middle.X;
        m.Y = middle.Y;
        m.Z = (bj0.Z + bj1.Z) / 2;
        m.Direction = f.Direction;
        m.Structure = 0;
        TChordSearch half;
        Rail->GetDataAt(Route, half.Front, Distance);
        FindChordPoint(half, bodyLength / 2); // the stretch was walked already; only the point counts
        const TJunctionPoint &t = half.Found;
        if (bodyLength > 0) {
            const double o = DistancePointToLine(TCoord{t.X, t.Y}, TCoord{bj0.X, bj0.Y}, TCoord{bj1.X, bj1.Y});
            if (o > 0.25) {
                const TCoord q = PolarPointDouble(bj0.X, bj0.Y, bodyLength, (bj0.Direction + 90) * DegToRad);
                const TPolygonF triangle{{float(bj1.X), float(bj0.X), float(q.X)}, {float(bj1.Y), float(bj0.Y), float(q.Y)}};
                const double side = PointInPolygonF(triangle, float(t.X), float(t.Y)) ? 90 : -90;
                const TCoord moved = PolarPointDouble(m.X, m.Y, o, (bj0.Direction + side) * DegToRad);
                m.X = moved.X;
                m.Y = moved.Y;
            }
        }
        bogie->PlaceAt(m);
        const double bodyDz = bj1.Z - bj0.Z;
        if (bodyDz != 0 && bodyLength != 0)
            RaiseJoint1(*bogie, bodyDz * bogie->GetLength() / bodyLength);
    }

    PlaceCouplers(0);

    for (TStraightRail *coupler : {FrontCoupler.get(), RearCoupler.get()})
        if (coupler)
            takeBodyMetrics(*coupler);
    PartsHoldBodyMetrics = true;

    FrontBogieAngle = a1 - float(bj0.Direction);
    if (FrontBogieAngle > 180)
        FrontBogieAngle -= 360;
    RearBogieAngle = a2 - float(bj0.Direction);
    if (RearBogieAngle > 180)
        RearBogieAngle -= 360;
    return true;
}

void SetCouplerLook(TRail *coupler, bool free)
{
    if (!coupler)
        return;
    RailcarComputeImpl::ShowGroup(*coupler, 0, free);
    RailcarComputeImpl::ShowGroup(*coupler, 1, !free);
}

// Each coupler starts its gap beyond the body end and continues the body's slope outwards.
void TRailcar::PlaceCouplers(int32_t which)
{
    using namespace RailcarComputeImpl;
    const TJunctionPoint &bj0 = Body->Joints.at(0);
    const TJunctionPoint &bj1 = Body->Joints.at(1);
    const double bodyLength = Body->GetLength();
    const double s = bodyLength != 0 ? (bj1.Z - bj0.Z) / bodyLength : 0;

    auto place = [this, s](TStraightRail &coupler, const TJunctionPoint &end, double gap, double sign) {
        TJunctionPoint at = end;
        const TCoord p = PolarPointDouble(end.X, end.Y, gap, end.Direction * DegToRad);
        at.X = p.X;
        at.Y = p.Y;
        coupler.PlaceAt(at);
        if (s != 0) {
            TJunctionPoint c0 = coupler.Joints.at(0);
            TJunctionPoint c1 = coupler.Joints.at(1);
            c0.Z += sign * gap * s;
            c1.Z = c0.Z + sign * coupler.GetLength() * s;
            coupler.SetJoint(0, c0);
            coupler.SetJoint(1, c1);
        }
        if (!DeferCouplerLooks)
            SetCouplerLook(&coupler, true);
        else
            DeferredLooks[&coupler == FrontCoupler.get() ? 0 : 1] = &coupler;
    };
    if (which >= 0 && FrontCoupler)
        place(*FrontCoupler, bj0, FrontCouplerGap, -1);
    if (which <= 0 && RearCoupler)
        place(*RearCoupler, bj1, RearCouplerGap, +1);
}

void TRailcar::TakeDeferredCouplerLooks(bool apply)
{
    for (TStraightRail *&coupler : DeferredLooks) {
        // A coupler the car no longer has is not touched.
        if (apply && coupler && (coupler == FrontCoupler.get() || coupler == RearCoupler.get()))
            SetCouplerLook(coupler, true);
        coupler = nullptr;
    }
}
