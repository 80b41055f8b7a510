#include "track/curved_rail.h"

#include <cmath>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "track/rail_file_lines.h"

namespace CurvedRailImpl {

constexpr long double Pi = 3.14159265358979323846L;
constexpr long double HalfPi = Pi / 2;
constexpr double TwoPi = 6.283185307179586;
// Angle step of the outline along the arc, radians.
constexpr double OutlineStep = 0.04;

// The point at radius r and radial angle a (radians) about (cx, cy).
TCoord OnCircle(double cx, double cy, double r, long double a)
{
    return TCoord{double(cx + r * std::cos(a)), double(cy + r * std::sin(a))};
}

// The point for a joint or the centre: OnCircle in double precision, several times faster than the
// extended precision and differing from it by far less than a micrometre; placing pieces is what
// opening a large plan does most. Shapes that are rounded to whole millimetres keep OnCircle.
TCoord OnCircleJoint(double cx, double cy, double r, double a)
{
    return PolarPointDouble(cx, cy, r, a);
}

TPoint RoundedPoint(const TCoord &p)
{
    return TPoint{DRound(p.X), DRound(p.Y)};
}

} // namespace CurvedRailImpl

TCurvedRail::TCurvedRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                         const TJunctionPoint &startJoint, double radius, double angle, uint8_t hand, bool connect)
{
    Name = name;
    PartNumber = partNumber;
    Metrics = metrics;
    Radius = radius;
    Angle = NormalizeAngle(angle);
    Hand = hand;
    StartJoint = 0;
    Color = clNone;
    PlainPiece = 1;
    ProfileGauge = metrics.Gauge;
    UpdateTurnSign(Hand);
    PlaceAt(startJoint);
    if (connect)
        ConnectJoint(0, startJoint.Owner);
}

void TCurvedRail::UpdateTurnSign(uint8_t hand)
{
    if (hand != 0) {
        TurnSign = -1;
        PhaseOffset = double(CurvedRailImpl::HalfPi);
    } else {
        TurnSign = 1;
        PhaseOffset = -double(CurvedRailImpl::HalfPi);
    }
}

void TCurvedRail::FlipDirection()
{
    Hand ^= 1;
    UpdateTurnSign(Hand);
}

double TCurvedRail::TangentAngleAt(double x, double y) const
{
    const double a = DirectionAngle(TCoord{CenterX, CenterY}, TCoord{x, y});
    return Hand == 0 ? NormalizeAngle(a + 90) : NormalizeAngle(a - 90);
}

std::unique_ptr<TRail> TCurvedRail::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TCurvedRail>(Name, PartNumber, Metrics, start, Radius, Angle, Hand, false);
    CopyInto(copy.get());
    return copy;
}

// The centre lies Radius mm from the start point across the placement direction (to the right for
// hand 0); joint 1 is the point of the circle TurnSign × Angle further round. Links survive by joint
// index; heights only with KeepHeights, otherwise both joints take the start record's height and bytes.
void TCurvedRail::PlaceAt(const TJunctionPoint &joint)
{
    using CurvedRailImpl::OnCircleJoint;
    const TJunctionPoint s = joint;
    RebuildJoints([&] {
        Joints.clear();
        Joints.reserve(2); // a new piece allocates its two joints once

        const long double p = s.Direction;
        const TCoord centre = OnCircleJoint(s.X, s.Y, Radius, double(p * DegToRadFactor - PhaseOffset));
        CenterX = centre.X;
        CenterY = centre.Y;

        TJunctionPoint j0 = s;
        j0.Owner = this;
        j0.Neighbour = nullptr;
        AddJoint(j0);

        const long double endHeading = TurnSign * (long double)Angle + p;
        TJunctionPoint j1 = s;
        const TCoord end = OnCircleJoint(CenterX, CenterY, Radius, double(endHeading * DegToRadFactor + PhaseOffset));
        j1.X = end.X;
        j1.Y = end.Y;
        j1.Direction = NormalizeAngle(double(endHeading));
        j1.Owner = this;
        j1.Neighbour = nullptr;
        AddJoint(j1);
    });
}

// The same arc travelled backwards turns the other way: the hand flips together with the re-placing,
// so the piece keeps covering its arc.
void TCurvedRail::ChangeStartJoint(int32_t index)
{
    if (index != 1)
        return;
    TJunctionPoint r = Joints.at(1);
    r.Direction = NormalizeAngle(r.Direction + 180);
    FlipDirection();
    PlaceAt(r);
    RotateLinksBackward();
    StartJoint = StartJoint == 0 ? 1 : 0;
}

void TCurvedRail::ResetStartJoint()
{
    ChangeStartJoint(StartJoint);
}

void TCurvedRail::MoveBy(float dx, float dy)
{
    TRail::MoveBy(dx, dy);
    CenterX += dx;
    CenterY += dy;
}

bool TCurvedRail::CanMirror() const
{
    return true;
}

// The mirror image of an arc turns the other way. A piece placed from joint 1 is first brought back to
// joint 0, so that the hand is only ever flipped together with its arc. Links are left to the caller.
void TCurvedRail::Mirror(bool vertical, double axis)
{
    if (Joints.empty())
        return;
    if (StartJoint != 0)
        ResetStartJoint();
    if (StartJoint != 0)
        return;
    FlipDirection();
    TRail::Mirror(vertical, axis);
    if (!MirrorLibrary.isEmpty()) {
        BecomeMirrorCounterpart();
    } else if (!Accessories.empty() && !Accessories[0].empty() &&
               Accessories[0][0].Name != QLatin1String("<DNFL>")) {
        // Accessories sit beside the start joint on a fixed side. Covering the mirrored arc from its
        // other end with the original hand puts them on the mirrored side; the joint heights are
        // exchanged so that they stay with their places.
        const THeights heights = GetHeights();
        TJunctionPoint r = Joints.at(1);
        r.Direction += 180;
        FlipDirection();
        PlaceAt(r);
        Joints[0].Z = heights.at(1).Z;
        Joints[0].Support = heights.at(1).Support;
        Joints[1].Z = heights.at(0).Z;
        Joints[1].Support = heights.at(0).Support;
    }
}

// Drags group `group` so that its anchor comes under (x, y) and turns it along the arc tangent there.
// Crossing the track centre line flips the group to the other side when it asks for it.
void TCurvedRail::PlaceAccessoryGroup(int32_t group, bool assumePositiveSide, double x, double y)
{
    TRailAccessories &records = GetAccessoryGroup(group);
    TRailAccessory &r0 = records.at(0);
    if (r0.Points.empty())
        return;
    const TJunctionPoint &s = Joints.at(size_t(StartJoint));
    const double a = NormalizeAngle(s.Direction - 180);
    const TCoord centre{CenterX, CenterY};

    const TCoord p0 = OffsetPoint(s.X, s.Y, r0.Points[0].X, r0.Points[0].Y, a);
    const bool inside0 = CoordDistance(centre, p0) <= Radius;

    const long double beta = ((long double)a + 90 + r0.Rotation) * DegToRadFactor;
    const double u = double(std::cos(beta) * (x - s.X) + std::sin(beta) * (y - s.Y));
    const double v = double(std::cos(beta) * (y - s.Y) - std::sin(beta) * (x - s.X));
    const double shiftX = u - r0.Points[0].X;
    const double shiftY = v - r0.Points[0].Y;
    for (TRailAccessory &r : records) {
        if (r.Points.empty())
            continue;
        r.Points[0].X += shiftX;
        r.Points[0].Y += shiftY;
    }

    const double b = DirectionAngle(centre, TCoord{x, y});
    const bool turnsBack = (Hand == 1 && StartJoint == 0) || (Hand == 0 && StartJoint == 1);
    r0.Yaw = turnsBack ? b - 90 - a : b + 90 - a;

    const TCoord p1 = OffsetPoint(s.X, s.Y, r0.Points[0].X, r0.Points[0].Y, a);
    const bool inside1 = CoordDistance(centre, p1) <= Radius;
    if (inside1 != inside0 && r0.TurnOnCross)
        r0.OtherSide ^= 1;
    if (r0.OtherSide)
        r0.Yaw = NormalizeAngle(r0.Yaw + 180);
}

// The band of half width h along the arc, sampled every 0.04 rad, closed with the exact end corners:
// the inner side from joint 0 to joint 1, then the outer side back.
void TCurvedRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    using CurvedRailImpl::OnCircle;
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const double start = double(j0.Direction * DegToRadFactor) - PhaseOffset;
    const double end = double((TurnSign * (long double)Angle + j0.Direction) * DegToRadFactor) - PhaseOffset;
    TCoords inner;
    TCoords outer;
    // The arc never spans a full turn, so this many steps always pass its end; the bound only stops a
    // piece with broken (NaN) geometry from looping for ever.
    const int maxSteps = int(CurvedRailImpl::TwoPi / CurvedRailImpl::OutlineStep) + 2;
    double theta = start;
    for (int step = 0; step < maxSteps; ++step) {
        inner.push_back(OnCircle(CenterX, CenterY, Radius - halfWidth, theta));
        outer.push_back(OnCircle(CenterX, CenterY, Radius + halfWidth, theta));
        theta += TurnSign * CurvedRailImpl::OutlineStep;
        if (TurnSign < 0 ? end >= theta : theta >= end)
            break;
    }
    inner.push_back(PointBeside(j1, TurnSign * halfWidth));
    outer.push_back(PointBeside(j1, -TurnSign * halfWidth));
    const TCoords all = ConcatCoords({inner, ReverseCoords(outer)});
    points.clear();
    points.reserve(all.size());
    for (const TCoord &c : all)
        points.push_back(toScreen ? toScreen->PlanToScreen(c) : CurvedRailImpl::RoundedPoint(c));
}

void TCurvedRail::RotateAround(const TCoord &centre, float angle)
{
    RotateAndReplace(centre, angle);
}

bool TCurvedRail::SameAs(const TRail &other) const
{
    if (!TSideRail::SameAs(other))
        return false;
    const auto &o = static_cast<const TCurvedRail &>(other);
    return SameMeasure(CenterX, o.CenterX) && SameMeasure(CenterY, o.CenterY) && SameMeasure(Radius, o.Radius) &&
           SameMeasure(Angle, o.Angle) && TurnSign == o.TurnSign && PhaseOffset == o.PhaseOffset;
}

double TCurvedRail::GetLength() const
{
    return double(Radius * (long double)Angle * DegToRadFactor);
}

double TCurvedRail::RouteLength(int32_t route) const
{
    return GetLength();
}

// Texts are cleaned once more here, so that no name or part number can break the line.
void TCurvedRail::WriteDefinition(QByteArray &out) const
{
    if (WriteLibraryReference(out, *this))
        return;
    AppendPlanText(out, DefinitionClassName());
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Number(Radius).Number(Angle).Integer(Hand);
    out += "\r\n";
}

// Footprint for the terrain builder in whole plan millimetres, its angles in single precision: a
// quadrilateral from the inner to the outer edge over the arc that `length` covers, centred on the
// point at `distance`; a single point; or a circle of diameter `width` (negative length). A piece of
// length 0 has its footprint at joint 0.
void TCurvedRail::GetShapeAt(TPoints &points, double distance, double length, double width) const
{
    using CurvedRailImpl::OnCircle;
    using CurvedRailImpl::RoundedPoint;
    const double total = GetLength();
    const double j0Direction = Joints.at(0).Direction;
    const float thetaL = total != 0 ? float(length / total * Angle * double(DegToRadFactor) * TurnSign) : 0.0f;
    const double along = total != 0 ? distance / total * Angle * TurnSign : 0.0;
    const float theta0 = float(NormalizeAngle(along + j0Direction) * double(DegToRadFactor)) - thetaL / 2 -
                         float(PhaseOffset);
    const float middle = theta0 + thetaL / 2;
    points.clear();
    if (length == 0 && width == 0) {
        points.push_back(RoundedPoint(OnCircle(CenterX, CenterY, Radius, middle)));
    } else if (length >= 0) {
        points.push_back(RoundedPoint(OnCircle(CenterX, CenterY, Radius + width / 2, theta0)));
        points.push_back(RoundedPoint(OnCircle(CenterX, CenterY, Radius + width / 2, theta0 + thetaL)));
        points.push_back(RoundedPoint(OnCircle(CenterX, CenterY, Radius - width / 2, theta0 + thetaL)));
        points.push_back(RoundedPoint(OnCircle(CenterX, CenterY, Radius - width / 2, theta0)));
    } else {
        const TCoord c = OnCircle(CenterX, CenterY, Radius, middle);
        for (float t = 0; t < CurvedRailImpl::TwoPi; t += 0.2f)
            points.push_back(RoundedPoint(OnCircle(c.X, c.Y, width / 2, t)));
    }
}

// Linear between the joint heights; a piece of length 0 gives joint 0's height on the piece.
double TCurvedRail::HeightAt(double distance) const
{
    const double length = GetLength();
    if (distance <= 0)
        return Joints.at(0).Z;
    if (distance >= length)
        return Joints.at(1).Z;
    return Joints[0].Z + (Joints[1].Z - Joints[0].Z) / (length / distance);
}

// Off the piece the record names the exit joint (Y), the distance still to travel (X) and the piece to
// continue on (Neighbour), with Z = −1; on the piece it holds position, travel direction and height.
void TCurvedRail::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    const double length = GetLength();
    if (DataOffPiece(record, distance, length))
        return;
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    // Arc angle in degrees covered by the distance; a piece of radius 0 covers none.
    const long double a = Radius != 0 ? distance / (long double)Radius / DegToRadFactor : 0.0L;
    const long double heading = TurnSign * a + j0.Direction + 180;
    // The point is kept in double precision: its sine and cosine need no more (a running train asks
    // for this for every car in every step).
    const TCoord p = CurvedRailImpl::OnCircleJoint(CenterX, CenterY, Radius, double(heading * DegToRadFactor) + PhaseOffset);
    record.X = p.X;
    record.Y = p.Y;
    record.Direction = NormalizeAngle(double(heading));
    record.Z = distance > 0 && length > 0 ? j0.Z + (j1.Z - j0.Z) / (length / distance) : j0.Z;
}

int32_t TCurvedRail::GetRouteAt(int32_t joint) const
{
    return 0;
}

bool TCurvedRail::IsPlainTrack() const
{
    return true;
}

QString TCurvedRail::DefinitionClassName() const
{
    return QStringLiteral("TCurvedRail");
}
