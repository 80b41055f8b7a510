/*
 * Models a level crossing as two straights that cut each other at their midpoints, with the second
 * straight computed from the first. Joints 0 and 1 are the ends of the first straight and route 0,
 * joints 2 and 3 those of the second and route 1; lookups, link swaps and the file fields rely on
 * this numbering. Moving, mirroring or changing the start joint settles the first straight, the
 * lengths and Hand, then lays the second again through PlaceAt. Drawing is returned as an ordered
 * list of steps, which the slip crossing reuses with masked flags.
 */
#include "switchwork/cross_rail.h"

#include <cmath>
#include <utility>

#include "foundation/geometry.h"
#include "foundation/plan_view.h"
#include "foundation/numbers.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

namespace CrossRailImpl {

// The point `distance` mm from the record along the heading (degrees).
TCoord Ahead(const TJunctionPoint &from, double heading, double distance)
{
    const long double a = (long double)heading * DegToRadFactor;
    return TCoord{double(from.X + distance * std::cos(a)), double(from.Y + distance * std::sin(a))};
}

TPoint OutlinePoint(const TCoord &c, const TPlanView *view)
{
    // Without a view the plan coordinates themselves are rounded to whole numbers.
    return view ? view->PlanToScreen(c) : TPoint{DRound(c.X), DRound(c.Y)};
}

} // namespace CrossRailImpl

TCrossRail::TCrossRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                       const TJunctionPoint &placement, double firstLength, double secondLength, double angle,
                       uint8_t il, bool connect)
    : TJunctionRail(name, partNumber, metrics)
{
    // CrossAngle and Hand must be set before the second straight is made, because
    // PlaceSecondStraight reads both.
    CrossAngle = NormalizeAngle(angle);
    Hand = il != 0 ? 1 : 0;
    // A plain crossing has nothing to switch: SetRoute leaves this -1 alone, and RouteLength reads
    // a negative route as route 0.
    ActiveRoute = -1;
    FirstStraight = std::make_unique<TStraightRail>(name, partNumber, metrics, placement, firstLength, false);
    SecondStraight = std::make_unique<TStraightRail>(
        QString(), QString(), metrics, PlaceSecondStraight(placement, secondLength, firstLength), secondLength, false);
    BuildJoints(placement, connect);
}

TCrossRail::~TCrossRail() = default;

double TCrossRail::GetFirstLength() const { return FirstStraight->Length; }
double TCrossRail::GetSecondLength() const { return SecondStraight->Length; }

// Goes half the first length ahead to the crossing point, turns by CrossAngle (the other way when
// Hand is set) and steps back half the second length. With a start at (0, 0), direction 0, lengths
// 200 and 100 and an angle of 30, the middle is (100, 0) and the second straight starts near
// (56.7, -25) with heading 30; with Hand set it starts near (56.7, 25) with heading -30. The
// second length comes before the first in the parameters.
TJunctionPoint TCrossRail::PlaceSecondStraight(const TJunctionPoint &first, double secondLength,
                                               double firstLength) const
{
    using CrossRailImpl::Ahead;
    const double s = Hand != 0 ? -1 : 1;
    const TCoord middle = Ahead(first, first.Direction, firstLength / 2);
    const double heading = first.Direction + s * CrossAngle;
    TJunctionPoint start = first;
    const long double a = (long double)heading * DegToRadFactor;
    start.X = double(middle.X - std::cos(a) * secondLength / 2);
    start.Y = double(middle.Y - std::sin(a) * secondLength / 2);
    start.Direction = heading;
    return start;
}

TJunctionPoint TCrossRail::CrossingPoint() const
{
    const TJunctionPoint &j0 = Joints.at(0);
    // Joints face out of the piece, so the reversed record heads from joint 0 towards joint 1;
    // GetOutline relies on that heading for its sides.
    TJunctionPoint m = Reversed(j0);
    const TCoord c = CrossRailImpl::Ahead(j0, m.Direction, GetFirstLength() / 2);
    m.X = c.X;
    m.Y = c.Y;
    return m;
}

// ---- ordered operations ---------------------------------------------------------------------

void TCrossRail::SetRoute(int32_t route) {}

std::unique_ptr<TRail> TCrossRail::CreateCopy() const
{
    // The constructor wants the heading into the piece, hence the reversed joint 0.
    auto copy = std::make_unique<TCrossRail>(Name, PartNumber, Metrics, Reversed(Joints.at(0)), GetFirstLength(),
                                             GetSecondLength(), CrossAngle, Hand, false);
    CopyInto(copy.get());
    return copy;
}

// Joint 1 only turns both straights round. Joints 2 and 3 make the second straight the first: the
// lengths change places and the second straight now lies on the other side, so IL turns over and the
// piece is laid again from the new joint 0.
void TCrossRail::ChangeStartJoint(int32_t index)
{
    if (index < 1 || index > 3)
        return;
    if (index == 1 || index == 3) {
        FirstStraight->ChangeStartJoint(1);
        SecondStraight->ChangeStartJoint(1);
    }
    if (index == 1) {
        CopyJointGeometries(JointSources());
        SwapLinksAcross(1);
    } else {
        // Taken before PlaceAt moves the joints.
        const TJunctionPoint from = Reversed(Joints.at(size_t(index)));
        // PlaceAt lays the second straight from the lengths and Hand, so both must change first.
        // Seen from the second straight the first lies at the opposite angle, hence the flip.
        std::swap(FirstStraight->Length, SecondStraight->Length);
        Hand ^= 1;
        PlaceAt(from);
        // Old joint j is now joint j xor index: for index 3, 0 changes with 3 and 1 with 2.
        SwapLinksAcross(index);
    }
    // The xor adds up successive changes: 1 followed by 3 gives 2, and a further 2 gives 0 again.
    StartJoint ^= index;
}

bool TCrossRail::CanMirror() const
{
    // With equal lengths the mirror image is the same shape started from the other straight, so
    // only accessories could tell the two apart.
    return TRail::CanMirror() || (GetFirstLength() == GetSecondLength() && Accessories.empty());
}

// A crossing placed from another joint is first brought back to joint 0. When the counterpart part
// cannot be fetched the crossing stays as it was.
void TCrossRail::Mirror(bool vertical, double axis)
{
    if (StartJoint != 0)
        ResetStartJoint();
    TMirrorAccessories plan;
    if (!PrepareMirrorAccessories(*this, plan))
        return;
    MirrorGeometry(vertical, axis);
    FinishMirror(*this, plan, *FirstStraight, !MirrorName.isEmpty() && !MirrorPartNumber.isEmpty());
}

// Round the four arms: both corners of each end, straight across each acute angle from end to end,
// and into each obtuse angle as far as the crossing point beside the first straight. Both corners of
// an end are taken so that the longer straight of a crossing with unequal straights lies inside too.
void TCrossRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    using CrossRailImpl::OutlinePoint;
    const double s = Hand != 0 ? -1 : 1;
    // The sign follows Hand so that the corners keep their order round the piece when the second
    // straight lies on the other side.
    const double h = halfWidth * s;
    const TJunctionPoint m = CrossingPoint();
    const TCoord corners[] = {PointBeside(Joints.at(0), -h), PointBeside(Joints.at(0), h),
                              PointBeside(Joints.at(2), -h), PointBeside(Joints.at(2), h),
                              PointBeside(m, -h),            PointBeside(Joints.at(1), -h),
                              PointBeside(Joints.at(1), h),  PointBeside(Joints.at(3), -h),
                              PointBeside(Joints.at(3), h),  PointBeside(m, h)};
    points.clear();
    for (const TCoord &c : corners)
        points.push_back(OutlinePoint(c, toScreen));
}

double TCrossRail::GetLength() const
{
    // Counts the track of both straights, unlike RouteLength, which measures one way through.
    return GetFirstLength() + GetSecondLength();
}

double TCrossRail::RouteLength(int32_t route) const
{
    if (route < 0)
        route = 0;
    if (route == 0)
        return GetFirstLength();
    if (route == 1)
        return GetSecondLength();
    ReportWrongRoute(JunctionClassName(), "RouteLength", route);
    return 0;
}

void TCrossRail::WriteDefinition(QByteArray &out) const
{
    WriteCrossingDefinition(out, JunctionClassName(), {});
}

void TCrossRail::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    if (!StartRouteAnswer(*this, JunctionClassName(), route, 0, 2, record))
        return;
    StraightData(route, record, distance);
}

int32_t TCrossRail::GetRouteAt(int32_t joint) const
{
    if (joint == 0 || joint == 1)
        return 0;
    if (joint == 2 || joint == 3)
        return 1;
    ReportWrongJoint(JunctionClassName(), joint);
    return 0;
}

int32_t TCrossRail::GetDirAtJP(int32_t joint) const
{
    // Joints 1 and 3 are the far ends of their straights, so a train entering there runs against
    // the route.
    return joint == 1 || joint == 3 ? 1 : 0;
}

bool TCrossRail::SameAs(const TRail &other) const
{
    // The base comparison must come first: the cast is reached only once it has accepted the other
    // rail.
    return TJunctionRail<TSideRail>::SameAs(other) &&
           SameDirection(CrossAngle, static_cast<const TCrossRail &>(other).CrossAngle);
}

std::vector<TRail *> TCrossRail::SubRails() const
{
    return {FirstStraight.get(), SecondStraight.get()};
}

TJunctionDrawPlan TCrossRail::DrawPlan(int32_t drawFlags) const
{
    return CrossingDrawPlan(drawFlags);
}

std::vector<TPart3D> TCrossRail::Parts3D() const
{
    return {{FirstStraight.get(), 0}, {SecondStraight.get(), 1}};
}

// ---- protected ------------------------------------------------------------------------------

void TCrossRail::MirrorGeometry(bool vertical, double axis)
{
    FirstStraight->Mirror(vertical, axis);
    Hand ^= 1;
    // PlaceAt is virtual, so in a slip crossing it also lays the slip curves again; that class
    // flips their direction before calling this.
    PlaceAt(Reversed(FirstStraight->Joints.at(0)));
}

void TCrossRail::StraightData(int32_t route, TJunctionPoint &record, double distance) const
{
    const TStraightRail &straight = route == 0 ? *FirstStraight : *SecondStraight;
    const double length = straight.Length;
    const int32_t start = 2 * route;
    // Both ends count as on the straight. Beyond them the record holds no position: X is the
    // overshoot, Y the number of the joint passed and Neighbour what is linked there. On route 1
    // with length 100, distance 130 gives X 30 and Y 3, and distance -5 gives X 5 and Y 2.
    if (distance >= 0 && distance <= length) {
        straight.GetDataAt(0, record, distance);
        record.Neighbour = nullptr;
    } else if (distance > length) {
        record.Neighbour = Joints.at(size_t(start + 1)).Neighbour;
        record.X = distance - length;
        record.Y = start + 1;
    } else {
        record.Neighbour = Joints.at(size_t(start)).Neighbour;
        record.X = std::fabs(distance);
        record.Y = start;
    }
    // Set last, so that the record names the crossing whatever the inner straight filled in.
    record.Owner = const_cast<TCrossRail *>(this);
}

// No route to mark; the straights draw the separators at their own ends.
TJunctionDrawPlan TCrossRail::CrossingDrawPlan(int32_t f) const
{
    using namespace TDrawFlag;
    TJunctionDrawPlan plan;
    if (f & Roadbed)
        plan.push_back({TJunctionDrawStep::BallastAccessories, nullptr, f});
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::Accessories, nullptr, f});
    const TRail *second = SecondStraight.get();
    const TRail *first = FirstStraight.get();
    // Bed, colour fill, sleepers and rails are separate passes over both straights; drawing one
    // straight completely first would let the other's bed cover its rails.
    for (const TRail *p : {second, first})
        plan.push_back({TJunctionDrawStep::Part, p, PassFlags(f, NoRails | NoLabel, ColorFill | Sleepers)});
    for (const TRail *p : {second, first})
        plan.push_back({TJunctionDrawStep::Part, p, PassFlags(f, NoRails | NoBed | NoLabel, Sleepers)});
    for (const TRail *p : {second, first})
        plan.push_back({TJunctionDrawStep::Part, p, PassFlags(f, NoRails | NoBed | NoLabel, ColorFill)});
    plan.push_back({TJunctionDrawStep::Part, second, PassFlags(f, NoBed | NoLabel, ColorFill | Sleepers)});
    // Only this step may draw the label, in line with LabelCarrier.
    plan.push_back({TJunctionDrawStep::Part, first, PassFlags(f, NoBed, ColorFill | Sleepers)});
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::AccessoriesOnTop, nullptr, f});
    return plan;
}

// A library reference carries the mirrored form as "^IL=1".
void TCrossRail::WriteCrossingDefinition(QByteArray &out, const char *className,
                                         std::initializer_list<int64_t> extraFields) const
{
    if (!StartJunctionDefinition(*this, out, className, Hand != 0 ? "^IL=1" : ""))
        return;
    TPlanFields fields(out);
    // The order of the fields is the file format; a slip crossing appends its two slip flags after
    // Hand.
    fields.Number(GetFirstLength()).Number(GetSecondLength()).Number(CrossAngle).Integer(Hand);
    for (int64_t value : extraFields)
        fields.Integer(value);
    out += "\r\n";
}

TRail *TCrossRail::LabelCarrier() const
{
    return FirstStraight.get();
}

void TCrossRail::PlaceParts(const TJunctionPoint &record)
{
    FirstStraight->PlaceAt(record);
    SecondStraight->PlaceAt(PlaceSecondStraight(record, GetSecondLength(), GetFirstLength()));
}

std::vector<const TJunctionPoint *> TCrossRail::JointSources() const
{
    // The position in this list is the joint number. The pointers lead into the straights' own
    // records and are valid only while those exist.
    return {&FirstStraight->Joints.at(0), &FirstStraight->Joints.at(1), &SecondStraight->Joints.at(0),
            &SecondStraight->Joints.at(1)};
}
