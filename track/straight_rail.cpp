#include "track/straight_rail.h"

#include <cmath>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "track/rail_file_lines.h"

namespace StraightRailImpl {

// 2π as the footprint circle compares it.
constexpr double TwoPi = 6.283185307179586;

// The point `distance` mm from (x, y) along the heading (degrees).
TCoord Advance(double x, double y, double heading, double distance)
{
    const long double a = (long double)heading * DegToRadFactor;
    return TCoord{double(x + distance * std::cos(a)), double(y + distance * std::sin(a))};
}

// The end joint's point: the same step in double precision, which is several times faster than the
// extended precision of Advance and differs from it by far less than a micrometre; placing pieces is
// what opening a large plan does most. Shapes that are rounded to whole millimetres keep Advance.
TCoord AdvanceJoint(double x, double y, double heading, double distance)
{
    double c = 0, s = 0;
    CosSinDouble(heading * double(DegToRadFactor), c, s);
    return TCoord{x + distance * c, y + distance * s};
}

// Whole plan millimetres of a point, through the checked conversion.
TPoint RoundedPoint(const TCoord &p)
{
    return TPoint{DRound(p.X), DRound(p.Y)};
}

} // namespace StraightRailImpl

// ---- TStraightRail --------------------------------------------------------------------------

TStraightRail::TStraightRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                             const TJunctionPoint &startJoint, double length, bool connect)
{
    Name = name;
    PartNumber = partNumber;
    Metrics = metrics;
    Length = length;
    StartJoint = 0;
    Color = clNone;
    PlainPiece = 1;
    ProfileGauge = metrics.Gauge;
    PlaceAt(startJoint);
    if (connect)
        ConnectJoint(0, startJoint.Owner);
}

std::unique_ptr<TRail> TStraightRail::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TStraightRail>(Name, PartNumber, Metrics, start, Length, false);
    CopyInto(copy.get());
    copy->SleeperLayout = SleeperLayout; // an easement's sleeper spacing, laid out by its flexible piece
    return copy;
}

// Rebuilds both joints from the start record. Links survive by joint index; heights only with
// KeepHeights, otherwise both joints take the start record's height and bytes.
void TStraightRail::PlaceAt(const TJunctionPoint &joint)
{
    const TJunctionPoint r = joint;
    RebuildJoints([&] {
        Joints.clear();
        Joints.reserve(2); // a new piece allocates its two joints once

        TJunctionPoint j0 = r;
        j0.Owner = this;
        j0.Neighbour = nullptr;
        AddJoint(j0);

        TJunctionPoint j1 = r;
        const TCoord end = StraightRailImpl::AdvanceJoint(r.X, r.Y, r.Direction, Length);
        j1.X = end.X;
        j1.Y = end.Y;
        j1.Owner = this;
        j1.Neighbour = nullptr;
        AddJoint(j1);
    });
}

// Turns the piece end for end: the old joint 1 becomes joint 0 and the links (with KeepHeights also
// heights and supports) follow the physical ends.
void TStraightRail::ChangeStartJoint(int32_t index)
{
    if (index != 1)
        return;
    TJunctionPoint r = Joints.at(1);
    r.Direction = NormalizeAngle(r.Direction + 180);
    PlaceAt(r);
    RotateLinksBackward();
    StartJoint = StartJoint == 0 ? 1 : 0;
}

void TStraightRail::ResetStartJoint()
{
    ChangeStartJoint(StartJoint);
}

bool TStraightRail::CanMirror() const
{
    return true;
}

// A part with a counterpart in a library becomes that counterpart.
void TStraightRail::Mirror(bool vertical, double axis)
{
    TRail::Mirror(vertical, axis);
    if (!MirrorLibrary.isEmpty())
        BecomeMirrorCounterpart();
}

// The band of half width h: the first two corners lie on one side of the piece, the last two on the
// other (the joints point in opposite directions).
void TStraightRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const TCoord corners[4] = {PointBeside(j0, -halfWidth), PointBeside(j1, halfWidth),
                               PointBeside(j1, -halfWidth), PointBeside(j0, halfWidth)};
    points.clear();
    for (const TCoord &c : corners)
        points.push_back(toScreen ? toScreen->PlanToScreen(c) : StraightRailImpl::RoundedPoint(c));
}

void TStraightRail::RotateAround(const TCoord &centre, float angle)
{
    RotateAndReplace(centre, angle);
}

bool TStraightRail::SameAs(const TRail &other) const
{
    if (!TRail::SameAs(other))
        return false;
    const auto &o = static_cast<const TStraightRail &>(other);
    return SameMeasure(Length, o.Length) && SleeperLayout == o.SleeperLayout;
}

double TStraightRail::GetLength() const
{
    return Length;
}

double TStraightRail::RouteLength(int32_t route) const
{
    return GetLength();
}

// Texts are cleaned once more here, so that no name or part number can break the line.
void TStraightRail::WriteDefinition(QByteArray &out) const
{
    if (WriteLibraryReference(out, *this))
        return;
    AppendPlanText(out, DefinitionClassName());
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Number(Length);
    out += "\r\n";
}

// Footprint for the terrain builder in whole plan millimetres: a point, a circle of diameter `width`
// (negative length) or a rectangle `width` across and `length` along, centred |distance| from joint 0.
void TStraightRail::GetShapeAt(TPoints &points, double distance, double length, double width) const
{
    using StraightRailImpl::Advance;
    using StraightRailImpl::RoundedPoint;
    const TJunctionPoint &j0 = Joints.at(0);
    const double travel = NormalizeAngle(j0.Direction + 180);
    const TCoord c = Advance(j0.X, j0.Y, travel, std::fabs(distance));
    points.clear();
    if (length == 0 && width == 0) {
        points.push_back(RoundedPoint(c));
    } else if (length < 0) {
        for (float t = 0; t < StraightRailImpl::TwoPi; t += 0.2f)
            points.push_back(RoundedPoint(TCoord{c.X + width / 2 * std::cos(double(t)),
                                                 c.Y + width / 2 * std::sin(double(t))}));
    } else {
        const TCoord a = Advance(c.X, c.Y, travel - 90, width / 2);
        const TCoord b = Advance(c.X, c.Y, travel + 90, width / 2);
        points.push_back(RoundedPoint(Advance(a.X, a.Y, travel, -length / 2)));
        points.push_back(RoundedPoint(Advance(a.X, a.Y, travel, length / 2)));
        points.push_back(RoundedPoint(Advance(b.X, b.Y, travel, length / 2)));
        points.push_back(RoundedPoint(Advance(b.X, b.Y, travel, -length / 2)));
    }
}

double TStraightRail::HeightAt(double distance) const
{
    return LinearHeightAt(distance);
}

// Off the piece the record names the exit joint (Y), the distance still to travel (X) and the piece to
// continue on (Neighbour), with Z = −1; on the piece it holds position, travel direction and height.
void TStraightRail::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    const double length = GetLength();
    if (DataOffPiece(record, distance, length))
        return;
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    // Kept in double precision, as the end joint is: a running train asks for this for every car in
    // every step.
    const TCoord p = StraightRailImpl::AdvanceJoint(j0.X, j0.Y, record.Direction, distance);
    record.X = p.X;
    record.Y = p.Y;
    record.Z = length > 0 ? j0.Z + (j1.Z - j0.Z) * distance / length : j0.Z;
}

int32_t TStraightRail::GetRouteAt(int32_t joint) const
{
    return 0;
}

bool TStraightRail::IsPlainTrack() const
{
    return true;
}

// The foot of the perpendicular: Pythagoras on the distance to joint 0 and the distance to the line;
// the sign says whether the point lies ahead of joint 0 or behind it. A piece of length 0 has no line,
// so the plain distance to joint 0 is taken.
double TStraightRail::DistanceTo(double x, double y) const
{
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const TCoord q{x, y};
    const TCoord p0{j0.X, j0.Y};
    const TCoord p1{j1.X, j1.Y};
    const double h = p0 == p1 ? 0 : DistancePointToLine(q, p0, p1);
    const double r = CoordDistance(p0, q);
    // Rounding can make h a hair larger than r for a point on the perpendicular through joint 0.
    double d = h != 0 ? std::sqrt(std::max(0.0, r * r - h * h)) : r;
    if (d != 0) {
        const double a = NormalizeAngle(DirectionAngle(p0, q));
        const double diff = std::fabs(a - j1.Direction);
        if (diff > 90 && diff < 270)
            d = -d;
    }
    return d;
}

QString TStraightRail::DefinitionClassName() const
{
    return QStringLiteral("TStraightRail");
}

// ---- TStraightEndRail -----------------------------------------------------------------------

TStraightEndRail::TStraightEndRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                                   const TJunctionPoint &startJoint, double length, bool connect)
    : TStraightRail(name, partNumber, metrics, startJoint, length, connect)
{
    Joints.at(1).Neighbour = this;
}

// The copy is closed at its own end, never linked to the buffer stop it was copied from. The closed
// end is the one closed on this piece: joint 0 once the buffer stop has been turned end for end, so
// joint 1 of the copy is not closed again (it would close both ends of a turned copy).
std::unique_ptr<TRail> TStraightEndRail::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TStraightEndRail>(Name, PartNumber, Metrics, start, Length, false);
    CopyInto(copy.get());
    copy->SleeperLayout = SleeperLayout; // an easement's sleeper spacing, laid out by its flexible piece
    return copy;
}

QString TStraightEndRail::DefinitionClassName() const
{
    return QStringLiteral("TStraightEndRail");
}
