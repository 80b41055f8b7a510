/*
 * Builds a turnout of two curves leaving one points end, with an optional straight before the
 * points and after each curve, and answers questions about its routes, drawing and file line.
 * Anchor says which end carries joint 0 and so in which direction the sub-rails are laid;
 * PlaceParts and JointSources must agree on this for each anchor. Dir1 and Dir2 hold the hands as
 * seen from the points whatever the anchor, so routes, outline, copies and the definition line
 * read them instead of the laid curves. Radii, angles and lengths are kept only in the sub-rails.
 */
#include "switchwork/curved_arrow_rail.h"

#include "foundation/numbers.h"
#include "switchwork/turnout_outline.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

namespace CurvedArrowRailImpl {

// The sub-rails a start-joint change reverses, as bits of the anchor-change rows (AnchorParts order).
enum : uint8_t { LeadBit = 1, Curve1Bit = 2, Curve2Bit = 4, Ext1Bit = 8, Ext2Bit = 16 };
// Each row names the parts on the path between the old and the new joint 0, as these are then laid
// the other way. Between T and E1 these are lead, Curve1 and Ext1. Between E1 and E2 both curves
// and both extensions turn over, while the lead stays, since from either far end it is laid
// outward from the points.
constexpr auto AnchorChanges = ThreeJointAnchorChanges(
    {LeadBit | Curve1Bit | Ext1Bit, Curve1Bit | Curve2Bit | Ext1Bit | Ext2Bit, LeadBit | Curve2Bit | Ext2Bit,
     Curve1Bit | Curve2Bit | Ext1Bit | Ext2Bit, LeadBit | Curve1Bit | Ext1Bit, LeadBit | Curve2Bit | Ext2Bit});

} // namespace CurvedArrowRailImpl

TCurvedArrowRail::TCurvedArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                                   const TJunctionPoint &placement, uint8_t anchor, double leadLength,
                                   double radius1, double radius2, double angle1, double angle2, double ext1Length,
                                   double ext2Length, uint8_t dir1, uint8_t dir2, bool connect)
    : TJunctionRail(name, partNumber, metrics)
{
    // Anchor indexes the three-entry joint tables, so it must stay within 0 to 2.
    Anchor = anchor <= 2 ? anchor : 2;
    StartJoint = Anchor == 2 ? 0 : 1;
    // Only the low seven bits count: 0x80 gives 0 and 2 gives 1. The result must be exactly 0 or
    // 1, because the hand is turned over with an XOR by 1.
    Dir1 = (dir1 & 0x7F) != 0 ? 1 : 0;
    Dir2 = (dir2 & 0x7F) != 0 ? 1 : 0;
    // A length of 0 leaves the pointer null, and the other methods test for that instead of
    // handling a straight without length.
    if (leadLength != 0)
        LeadStraight = std::make_unique<TStraightRail>(QString(), QString(), metrics, placement, leadLength, false);
    // A curve laid from its far end runs the other way round.
    Curve1 = std::make_unique<TCurvedRail>(QString(), QString(), metrics, placement, radius1, angle1,
                                           Anchor == 0 ? Dir1 ^ 1 : Dir1, false);
    // Curve2 alone receives the name and part number because it is the label carrier. With anchor
    // 1 and Dir2 0 it is laid with hand 1, while Dir2 itself stays 0.
    Curve2 = std::make_unique<TCurvedRail>(name, partNumber, metrics, placement, radius2, angle2,
                                           Anchor == 1 ? Dir2 ^ 1 : Dir2, false);
    if (ext1Length != 0)
        Ext1 = std::make_unique<TStraightRail>(QString(), QString(), metrics, placement, ext1Length, false);
    if (ext2Length != 0)
        Ext2 = std::make_unique<TStraightRail>(QString(), QString(), metrics, placement, ext2Length, false);
    // Must follow the creation of the parts: PlaceParts and JointSources dereference both curves
    // without a null test.
    BuildJoints(placement, connect);
}

// Defined here, where the sub-rail classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete its object.
TCurvedArrowRail::~TCurvedArrowRail() = default;

// ---- dimensions -----------------------------------------------------------------------------

double TCurvedArrowRail::GetLeadLength() const { return LeadStraight ? LeadStraight->Length : 0; }
double TCurvedArrowRail::GetRadius1() const { return Curve1->Radius; }
double TCurvedArrowRail::GetAngle1() const { return Curve1->Angle; }
double TCurvedArrowRail::GetRadius2() const { return Curve2->Radius; }
double TCurvedArrowRail::GetAngle2() const { return Curve2->Angle; }
double TCurvedArrowRail::GetExtLength1() const { return Ext1 ? Ext1->Length : 0; }
double TCurvedArrowRail::GetExtLength2() const { return Ext2 ? Ext2->Length : 0; }

// Gives joint 0 for anchor 2 and joint 1 for anchors 0 and 1.
int32_t TCurvedArrowRail::PointsJoint() const { return ThreeJointPointsOf[Anchor]; }
int32_t TCurvedArrowRail::End1Joint() const { return ThreeJointFarEndOf[0][Anchor]; }
int32_t TCurvedArrowRail::End2Joint() const { return ThreeJointFarEndOf[1][Anchor]; }

// The walk always lays a lead section first, also one of length 0, which adds nothing.
TJunctionRoute TCurvedArrowRail::Route(int32_t route) const
{
    // Sections run from the points outward, so the hands are Dir1 and Dir2 even where a curve was
    // laid from its far end. Any value other than 0 is answered as route 1.
    if (route == 0)
        return TJunctionRoute{PointsJoint(),
                              End2Joint(),
                              {TRouteSection::Straight(GetLeadLength()), TRouteSection::Curve(Dir2, GetRadius2(), GetAngle2()),
                               TRouteSection::Straight(GetExtLength2())}};
    return TJunctionRoute{PointsJoint(),
                          End1Joint(),
                          {TRouteSection::Straight(GetLeadLength()), TRouteSection::Curve(Dir1, GetRadius1(), GetAngle1()),
                           TRouteSection::Straight(GetExtLength1())}};
}

// ---- ordered operations ---------------------------------------------------------------------

void TCurvedArrowRail::SetRoute(int32_t route)
{
    ActiveRoute = route == 0 || route == 1 ? route : 0;
}

std::unique_ptr<TRail> TCurvedArrowRail::CreateCopy() const
{
    // Joint 0 points out of the piece while a placement record points into it, hence the reversal.
    // The hands are passed as seen from the points; the constructor turns them over again where
    // the anchor needs it.
    auto copy = std::make_unique<TCurvedArrowRail>(Name, PartNumber, Metrics, Reversed(Joints.at(0)), Anchor,
                                                   GetLeadLength(), GetRadius1(), GetRadius2(), GetAngle1(),
                                                   GetAngle2(), GetExtLength1(), GetExtLength2(), Dir1, Dir2, false);
    CopyInto(copy.get());
    return copy;
}

// A turnout laid from another end is first brought to the points-first order, which mirroring assumes.
// When the counterpart part cannot be fetched the turnout stays as it was.
void TCurvedArrowRail::Mirror(bool vertical, double axis)
{
    if (Anchor != 2)
        ResetStartJoint();
    TMirrorAccessories plan;
    if (!PrepareMirrorAccessories(*this, plan))
        return;
    // The curves, and the lead if there is one, are mirrored first so that joint 0 of the first
    // part supplies the new placement record. The extensions need no mirroring of their own, since
    // PlaceParts lays them on at the curve ends.
    Curve1->Mirror(vertical, axis);
    Curve2->Mirror(vertical, axis);
    if (LeadStraight)
        LeadStraight->Mirror(vertical, axis);
    PlaceAt(Reversed(LeadStraight ? LeadStraight->Joints.at(0) : Curve1->Joints.at(0)));
    // The stored hands are separate from the hands inside the curves and must be turned over too,
    // or Route and GetOutline would still describe the old shape.
    Dir1 ^= 1;
    Dir2 ^= 1;
    FinishMirror(*this, plan, *Curve2, true);
}

void TCurvedArrowRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    TOutlineBranch route1;
    route1.Curved = true;
    route1.Radius = GetRadius1();
    route1.Angle = GetAngle1();
    route1.Hand = Dir1;
    route1.ExtLength = GetExtLength1();
    TOutlineBranch route0;
    route0.Curved = true;
    route0.Radius = GetRadius2();
    route0.Angle = GetAngle2();
    route0.Hand = Dir2;
    route0.ExtLength = GetExtLength2();
    // The outline is built from the points end outward for every anchor, so it starts from the
    // points joint, turned to head into the turnout, and not from joint 0.
    TurnoutOutline(Metrics, Reversed(Joints.at(size_t(PointsJoint()))), GetLeadLength(), route1, route0, toScreen,
                   halfWidth, points);
}

double TCurvedArrowRail::RouteLength(int32_t route) const
{
    // If no route is active and ActiveRoute is still negative, neither case below matches, and the
    // call ends in the report and a length of 0.
    if (route < 0)
        route = ActiveRoute;
    if (route == 0)
        return Curve2->GetLength() + GetLeadLength() + GetExtLength2();
    if (route == 1)
        return Curve1->GetLength() + GetLeadLength() + GetExtLength1();
    ReportWrongRoute(JunctionClassName(), "RouteLength", route);
    return 0;
}

void TCurvedArrowRail::WriteDefinition(QByteArray &out) const
{
    if (!StartJunctionDefinition(*this, out, JunctionClassName()))
        return;
    // The field order is part of the file format and differs from the constructor's parameter
    // order: each curve's radius, angle and hand stand together, and the lead follows both curves.
    TPlanFields(out)
        .Integer(Anchor)
        .Number(GetRadius1())
        .Number(GetAngle1())
        .Integer(Dir1)
        .Number(GetRadius2())
        .Number(GetAngle2())
        .Integer(Dir2)
        .Number(GetLeadLength())
        .Number(GetExtLength1())
        .Number(GetExtLength2());
    out += "\r\n";
}

// ---- parts ----------------------------------------------------------------------------------

bool TCurvedArrowRail::SameAs(const TRail &other) const
{
    if (!TJunctionRail<TRail>::SameAs(other))
        return false;
    // The cast is valid only for another TCurvedArrowRail, so the base comparison has to come
    // first. The hands are compared because mirror images share their radii, angles and lengths.
    const auto &o = static_cast<const TCurvedArrowRail &>(other);
    return Anchor == o.Anchor && Dir1 == o.Dir1 && Dir2 == o.Dir2;
}

std::vector<TRail *> TCurvedArrowRail::SubRails() const
{
    std::vector<TRail *> parts{Curve1.get(), Curve2.get()};
    if (LeadStraight)
        parts.push_back(LeadStraight.get());
    if (Ext1)
        parts.push_back(Ext1.get());
    if (Ext2)
        parts.push_back(Ext2.get());
    return parts;
}

// The lead belongs to both routes and is drawn whole first; the rest layer by layer, then the rails
// with the route marks.
TJunctionDrawPlan TCurvedArrowRail::DrawPlan(int32_t f) const
{
    using namespace TDrawFlag;
    TJunctionDrawPlan plan;
    const bool marks = f & ShowRoutes;
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::Accessories, nullptr, f});
    // The lead gets the route mark whichever route is active, since both run over it.
    if (LeadStraight)
        plan.push_back({TJunctionDrawStep::Part, LeadStraight.get(), (f | NoJoints | NoLabel) | (marks ? RouteMark : 0)});
    std::vector<const TRail *> parts{Curve1.get(), Curve2.get()};
    if (Ext1)
        parts.push_back(Ext1.get());
    if (Ext2)
        parts.push_back(Ext2.get());
    // The two branches overlap near the points, so their lower layers go down before the rails of
    // either; otherwise the bed of one would cover the rails of the other.
    AppendLayerPasses(plan, parts, f);
    const int32_t rails = PassFlags(f, NoBed | NoJoints | NoLabel, ColorFill | Sleepers);
    const int32_t route1 = marks && ActiveRoute == 1 ? RouteMark : 0;
    const int32_t route0 = marks && ActiveRoute == 0 ? RouteMark : 0;
    plan.push_back({TJunctionDrawStep::Part, Curve1.get(), rails | route1});
    if (Ext1)
        plan.push_back({TJunctionDrawStep::Part, Ext1.get(), rails | route1});
    // Curve2 does not get NoLabel here, unlike the other parts, because it carries the label.
    plan.push_back({TJunctionDrawStep::Part, Curve2.get(), PassFlags(f, NoBed | NoJoints, ColorFill | Sleepers) | route0});
    if (Ext2)
        plan.push_back({TJunctionDrawStep::Part, Ext2.get(), rails | route0});
    if (!(f & NoJoints))
        plan.push_back({TJunctionDrawStep::JointMarkers, nullptr, f});
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::AccessoriesOnTop, nullptr, f});
    return plan;
}

std::vector<TPart3D> TCurvedArrowRail::Parts3D() const
{
    // The number beside each part is its route; the lead gets −1 because it belongs to both.
    std::vector<TPart3D> parts{{Curve1.get(), 1}, {Curve2.get(), 0}};
    if (LeadStraight)
        parts.push_back({LeadStraight.get(), -1});
    if (Ext1)
        parts.push_back({Ext1.get(), 1});
    if (Ext2)
        parts.push_back({Ext2.get(), 0});
    return parts;
}

// ---- protected ------------------------------------------------------------------------------

TRail *TCurvedArrowRail::LabelCarrier() const
{
    return Curve2.get();
}

std::span<const TAnchorChange> TCurvedArrowRail::AnchorChanges() const
{
    return CurvedArrowRailImpl::AnchorChanges;
}

std::vector<TRail *> TCurvedArrowRail::AnchorParts() const
{
    // Null entries stay in the list, because the position of a part is its bit in the
    // anchor-change rows. Dropping a missing lead would move Curve1 onto LeadBit.
    return {LeadStraight.get(), Curve1.get(), Curve2.get(), Ext1.get(), Ext2.get()};
}

void TCurvedArrowRail::PlaceParts(const TJunctionPoint &record)
{
    // From the far end of one route: its extension, its curve back to the points, the lead on beyond
    // the points, and the other route out from the points.
    auto fromEnd = [&](TStraightRail *ext, TCurvedRail &curve, TCurvedRail &other, TStraightRail *otherExt) {
        TJunctionPoint from = record;
        if (ext) {
            ext->PlaceAt(record);
            from = ext->Joints.at(1);
        }
        curve.PlaceAt(from);
        // This end of the curve heads out of the turnout, which suits the lead; the other curve
        // runs back into the turnout and needs the reversed point.
        const TJunctionPoint points = curve.Joints.at(1);
        if (LeadStraight)
            LeadStraight->PlaceAt(points);
        other.PlaceAt(Reversed(points));
        if (otherExt)
            otherExt->PlaceAt(other.Joints.at(1));
    };
    switch (Anchor) {
    case 0:
        fromEnd(Ext1.get(), *Curve1, *Curve2, Ext2.get());
        break;
    case 1:
        fromEnd(Ext2.get(), *Curve2, *Curve1, Ext1.get());
        break;
    default: {
        // Both curves start from the same point: the far end of the lead, or the record itself
        // without one. With a lead of 100 mm they begin 100 mm beyond the record.
        TJunctionPoint points = record;
        if (LeadStraight) {
            LeadStraight->PlaceAt(record);
            points = LeadStraight->Joints.at(1);
        }
        Curve1->PlaceAt(points);
        Curve2->PlaceAt(points);
        if (Ext1)
            Ext1->PlaceAt(Curve1->Joints.at(1));
        if (Ext2)
            Ext2->PlaceAt(Curve2->Joints.at(1));
        break;
    }
    }
}

std::vector<const TJunctionPoint *> TCurvedArrowRail::JointSources() const
{
    // These hold only for a branch laid outward from the points. The branch that carries joint 0
    // is laid towards them, so its outer end is a joint 0 and is picked in the cases below.
    const TJunctionPoint *end1 = Ext1 ? &Ext1->Joints.at(1) : &Curve1->Joints.at(1);
    const TJunctionPoint *end2 = Ext2 ? &Ext2->Joints.at(1) : &Curve2->Joints.at(1);
    switch (Anchor) {
    case 0:
        // Without a lead the points end is the far end of the curve that was laid towards it. The
        // pointers refer into the sub-rails and are valid only while those exist.
        return {Ext1 ? &Ext1->Joints.at(0) : &Curve1->Joints.at(0),
                LeadStraight ? &LeadStraight->Joints.at(1) : &Curve1->Joints.at(1), end2};
    case 1:
        return {Ext2 ? &Ext2->Joints.at(0) : &Curve2->Joints.at(0),
                LeadStraight ? &LeadStraight->Joints.at(1) : &Curve2->Joints.at(1), end1};
    default:
        return {LeadStraight ? &LeadStraight->Joints.at(0) : &Curve1->Joints.at(0), end1, end2};
    }
}
