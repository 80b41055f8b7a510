/*
 * Builds a three-joint turnout from a main straight and a curve, plus an optional lead before the
 * points and an optional straight after the curve. Anchor says which end it is laid from (0
 * straight end, 1 diverging end, 2 points); placement, joint numbers and the curve's stored hand
 * depend on it. PlaceParts chains the sub-rails from one record, and JointSources then picks their
 * free ends as the turnout's joints. Dimensions are read back from the sub-rails, so copying,
 * saving, outlines and route lengths follow their current state. Route 0 runs straight on, route 1
 * over the curve.
 */
#include "switchwork/straight_arrow_rail.h"

#include "foundation/numbers.h"
#include "switchwork/turnout_outline.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

namespace StraightArrowRailImpl {

// The sub-rails a start-joint change reverses, as bits of the anchor-change rows (AnchorParts order).
enum : uint8_t { MainBit = 1, CurveBit = 2, LeadBit = 4, ExtBit = 8 };
// The masks follow from the laying directions in PlaceParts. Between the points and the straight
// end, only the main straight and lead turn round. Between the points and the diverging end, it is
// the curve, lead and extension. Between the two far ends, the lead runs towards the points either
// way, so everything but the lead turns. Each mask appears twice, once per direction of change.
constexpr auto AnchorChanges = ThreeJointAnchorChanges({MainBit | LeadBit, MainBit | CurveBit | ExtBit,
                                                        CurveBit | LeadBit | ExtBit, MainBit | CurveBit | ExtBit,
                                                        MainBit | LeadBit, CurveBit | LeadBit | ExtBit});

// Group kinds beginning with "<" are the track's own groups (roadbed profiles, sleeper colour) that the
// plain builders read from a piece.
bool IsTrackGroup(const TRailAccessories &group)
{
    // The first entry alone decides for the whole group. The emptiness test has to come first
    // because front() needs an entry.
    return !group.empty() && group.front().Kind.startsWith(QLatin1Char('<'));
}

} // namespace StraightArrowRailImpl

TStraightArrowRail::TStraightArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                                       const TJunctionPoint &placement, uint8_t anchor, double straightLength,
                                       double curveRadius, double curveAngle, double leadLength,
                                       double divergingExtLength, uint8_t curveDirection, bool connect)
    : TJunctionRail(name, partNumber, metrics)
{
    // Any anchor above 2 falls back to the points end.
    Anchor = anchor <= 2 ? anchor : 2;
    StartJoint = Anchor == 2 ? 0 : 1;
    // The top bit is dropped and any other non-zero value counts as 1: 0x80 gives hand 0, 0x81
    // gives hand 1.
    const uint8_t hand = (curveDirection & 0x7F) != 0 ? 1 : 0;
    // Every sub-rail is made on the same record and without connecting; PlaceParts is what sets
    // them end to end.
    MainStraight = std::make_unique<TStraightRail>(name, partNumber, metrics, placement, straightLength, false);
    // Laid from the diverging end, the curve runs the other way round.
    Curve = std::make_unique<TCurvedRail>(QString(), QString(), metrics, placement, curveRadius, curveAngle,
                                          Anchor == 1 ? hand ^ 1 : hand, false);
    // A zero length leaves the pointer null, and null is how the other methods recognise a turnout
    // without this piece.
    if (leadLength != 0)
        LeadStraight = std::make_unique<TStraightRail>(QString(), QString(), metrics, placement, leadLength, false);
    if (divergingExtLength != 0)
        DivergingExt = std::make_unique<TStraightRail>(QString(), QString(), metrics, placement, divergingExtLength,
                                                       false);
    // Must stay last: PlaceParts and JointSources use the main straight and curve unconditionally
    // and test the two optional pointers.
    BuildJoints(placement, connect);
}

TStraightArrowRail::~TStraightArrowRail() = default;

// ---- dimensions -----------------------------------------------------------------------------

double TStraightArrowRail::GetStraightLength() const { return MainStraight->Length; }
double TStraightArrowRail::GetCurveRadius() const { return Curve->Radius; }
double TStraightArrowRail::GetCurveAngle() const { return Curve->Angle; }
double TStraightArrowRail::GetLeadLength() const { return LeadStraight ? LeadStraight->Length : 0; }
double TStraightArrowRail::GetDivergingExtLength() const { return DivergingExt ? DivergingExt->Length : 0; }

// The curve keeps the hand it was laid with; from the diverging end (anchor 1) that is the other one.
uint8_t TStraightArrowRail::GetCurveDirection() const
{
    // Undoes the constructor's swap: with anchor 1, direction 1 is stored as hand 0 and read back
    // as 0 ^ 1 = 1.
    return Anchor == 1 ? Curve->Hand ^ 1 : Curve->Hand;
}

// Joint numbers move with the anchor, so callers ask for an end by its role instead of using a
// fixed index.
int32_t TStraightArrowRail::PointsJoint() const { return ThreeJointPointsOf[Anchor]; }
int32_t TStraightArrowRail::StraightEndJoint() const { return ThreeJointFarEndOf[0][Anchor]; }
int32_t TStraightArrowRail::DivergingEndJoint() const { return ThreeJointFarEndOf[1][Anchor]; }

void TStraightArrowRail::ChangeAnchor(uint8_t anchor)
{
    if (anchor == Anchor || anchor > 2)
        return;
    // The wanted end is translated to its joint number under the current anchor, before the change
    // renumbers the joints.
    ChangeStartJoint(anchor == 2 ? PointsJoint() : anchor == 0 ? StraightEndJoint() : DivergingEndJoint());
}

TJunctionRoute TStraightArrowRail::Route(int32_t route) const
{
    // Both routes start at the points. Lead and main straight merge into one section; any route
    // other than 0 is described as the diverging one, with zero-length sections where a lead or
    // extension is absent.
    if (route == 0)
        return TJunctionRoute{PointsJoint(), StraightEndJoint(),
                              {TRouteSection::Straight(GetStraightLength() + GetLeadLength())}};
    return TJunctionRoute{PointsJoint(),
                          DivergingEndJoint(),
                          {TRouteSection::Straight(GetLeadLength()),
                           TRouteSection::Curve(GetCurveDirection(), GetCurveRadius(), GetCurveAngle()),
                           TRouteSection::Straight(GetDivergingExtLength())}};
}

// ---- ordered operations ---------------------------------------------------------------------

void TStraightArrowRail::SetRoute(int32_t route)
{
    // Values other than 0 and 1, negative ones included, select route 0.
    ActiveRoute = route == 0 || route == 1 ? route : 0;
}

std::unique_ptr<TRail> TStraightArrowRail::CreateCopy() const
{
    // Joint 0 faces out of the piece while a placement record points into it, hence the reversal.
    // The direction comes from GetCurveDirection, not Curve->Hand, because the constructor swaps
    // the hand again for anchor 1.
    auto copy = std::make_unique<TStraightArrowRail>(Name, PartNumber, Metrics, Reversed(Joints.at(0)), Anchor,
                                                     GetStraightLength(), GetCurveRadius(), GetCurveAngle(),
                                                     GetLeadLength(), GetDivergingExtLength(), GetCurveDirection(),
                                                     false);
    CopyInto(copy.get());
    return copy;
}

// A turnout laid from another end is first brought to the points-first order, which mirroring assumes.
// When the counterpart part cannot be fetched the turnout stays as it was.
void TStraightArrowRail::Mirror(bool vertical, double axis)
{
    if (Anchor != 2)
        ResetStartJoint();
    // The accessories are prepared before any geometry changes, so a failure here can still return
    // early.
    TMirrorAccessories plan;
    if (!PrepareMirrorAccessories(*this, plan))
        return;
    // With the points as anchor, this is the piece at joint 0. Mirroring it yields the new start
    // position and direction; the curve only needs its other hand, and PlaceAt lays the rest from
    // there.
    TStraightRail &first = LeadStraight ? *LeadStraight : *MainStraight;
    first.Mirror(vertical, axis);
    Curve->FlipDirection();
    PlaceAt(Reversed(first.Joints.at(0)));
    FinishMirror(*this, plan, *MainStraight, true);
}

void TStraightArrowRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    TOutlineBranch straight;
    straight.Length = GetStraightLength();
    TOutlineBranch diverging;
    diverging.Curved = true;
    diverging.Radius = GetCurveRadius();
    diverging.Angle = GetCurveAngle();
    diverging.Hand = GetCurveDirection();
    diverging.ExtLength = GetDivergingExtLength();
    // The outline is always drawn from the points, whatever the anchor, so the joint is looked up
    // by role and reversed to point into the turnout.
    TurnoutOutline(Metrics, Reversed(Joints.at(size_t(PointsJoint()))), GetLeadLength(), straight, diverging,
                   toScreen, halfWidth, points);
}

double TStraightArrowRail::RouteLength(int32_t route) const
{
    // A negative route means the active one. With a lead of 20 and a main straight of 230, route 0
    // gives 250; a route above 1 is reported and gives 0.
    if (route < 0)
        route = ActiveRoute;
    if (route == 0)
        return GetStraightLength() + GetLeadLength();
    if (route == 1)
        return Curve->GetLength() + GetLeadLength() + GetDivergingExtLength();
    ReportWrongRoute(JunctionClassName(), "RouteLength", route);
    return 0;
}

void TStraightArrowRail::WriteDefinition(QByteArray &out) const
{
    if (!StartJunctionDefinition(*this, out, JunctionClassName()))
        return;
    // Fields are positional, in the order of the constructor's parameters. An absent lead or
    // extension is written as 0, which the constructor turns back into no piece.
    TPlanFields(out)
        .Integer(Anchor)
        .Number(GetStraightLength())
        .Number(GetCurveRadius())
        .Number(GetCurveAngle())
        .Number(GetLeadLength())
        .Number(GetDivergingExtLength())
        .Integer(GetCurveDirection() & 0x7F);
    out += "\r\n";
}

// ---- parts ----------------------------------------------------------------------------------

bool TStraightArrowRail::SameAs(const TRail &other) const
{
    // Turnouts with equal dimensions but different anchors count as different. The base comparison
    // stays on the left so that the cast is reached only after it succeeds.
    return TJunctionRail<TRail>::SameAs(other) && Anchor == static_cast<const TStraightArrowRail &>(other).Anchor;
}

std::vector<TRail *> TStraightArrowRail::SubRails() const
{
    std::vector<TRail *> parts{MainStraight.get(), Curve.get()};
    if (LeadStraight)
        parts.push_back(LeadStraight.get());
    if (DivergingExt)
        parts.push_back(DivergingExt.get());
    return parts;
}

// Layer by layer: bed, then fill and outlines, then sleepers, then the rails with the route marks, so
// that no sub-rail's bed covers another's rails.
TJunctionDrawPlan TStraightArrowRail::DrawPlan(int32_t f) const
{
    using namespace TDrawFlag;
    TJunctionDrawPlan plan;
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::Accessories, nullptr, f});
    // The main straight goes last here and in the rail passes below, so it is drawn over the
    // diverging branch where they overlap.
    std::vector<const TRail *> parts{Curve.get()};
    if (LeadStraight)
        parts.push_back(LeadStraight.get());
    if (DivergingExt)
        parts.push_back(DivergingExt.get());
    parts.push_back(MainStraight.get());
    AppendLayerPasses(plan, parts, f);
    const bool marks = f & ShowRoutes;
    // The curve and extension are marked for the diverging route, the main straight for route 0,
    // and the lead for either, since both routes cross it.
    const int32_t diverging = marks && ActiveRoute != 0 ? RouteMark : 0;
    const int32_t rails = PassFlags(f, NoBed | NoJoints | NoLabel, ColorFill | Sleepers);
    plan.push_back({TJunctionDrawStep::Part, Curve.get(), rails | diverging});
    if (LeadStraight)
        plan.push_back({TJunctionDrawStep::Part, LeadStraight.get(), rails | (marks ? RouteMark : 0)});
    if (DivergingExt)
        plan.push_back({TJunctionDrawStep::Part, DivergingExt.get(), rails | diverging});
    // NoLabel is not passed here, unlike for the other pieces, as the main straight is the label
    // carrier.
    plan.push_back({TJunctionDrawStep::Part, MainStraight.get(),
                    PassFlags(f, NoBed | NoJoints, ColorFill | Sleepers) | (marks && ActiveRoute == 0 ? RouteMark : 0)});
    if (!(f & NoJoints))
        plan.push_back({TJunctionDrawStep::JointMarkers, nullptr, f});
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::AccessoriesOnTop, nullptr, f});
    return plan;
}

std::vector<TPart3D> TStraightArrowRail::Parts3D() const
{
    // The number is the route using the piece: 0 for the main straight, 1 for curve and extension,
    // −1 for the lead, which both share.
    std::vector<TPart3D> parts{{MainStraight.get(), 0}, {Curve.get(), 1}};
    if (LeadStraight)
        parts.push_back({LeadStraight.get(), -1});
    if (DivergingExt)
        parts.push_back({DivergingExt.get(), 1});
    return parts;
}

// When the turnout's first group is one of the track's own, the sub-rails build their roadbed and
// sleepers from the track groups. The other groups are the turnout's to build, once.
TAccessories TStraightArrowRail::AccessoriesForParts() const
{
    using StraightArrowRailImpl::IsTrackGroup;
    TAccessories groups;
    // The first group decides for all: kinds "<a", "b", "<c" pass on "<a" and "<c", while "b",
    // "<c" pass on nothing.
    if (Accessories.empty() || !IsTrackGroup(Accessories.front()))
        return groups;
    for (const TRailAccessories &group : Accessories)
        if (IsTrackGroup(group))
            groups.push_back(group);
    return groups;
}

TRail *TStraightArrowRail::LabelCarrier() const
{
    return MainStraight.get();
}

std::span<const TAnchorChange> TStraightArrowRail::AnchorChanges() const
{
    return StraightArrowRailImpl::AnchorChanges;
}

std::vector<TRail *> TStraightArrowRail::AnchorParts() const
{
    // Positions match the bits MainBit to ExtBit, so absent pieces stay in the list as null;
    // SubRails leaves them out instead.
    return {MainStraight.get(), Curve.get(), LeadStraight.get(), DivergingExt.get()};
}

// Each piece is laid from its joint 0. A joint 1 faces out of its piece and so serves directly as
// the record for the next piece onward; it is reversed when the next piece heads back from the
// same spot.
void TStraightArrowRail::PlaceParts(const TJunctionPoint &record)
{
    switch (Anchor) {
    case 0: {
        MainStraight->PlaceAt(record);
        const TJunctionPoint points = MainStraight->Joints.at(1);
        // The main straight arrives at the points from its far end. The lead carries on in that
        // direction, but the curve branches back, so it needs the reversed record.
        Curve->PlaceAt(Reversed(points));
        if (LeadStraight)
            LeadStraight->PlaceAt(points);
        if (DivergingExt)
            DivergingExt->PlaceAt(Curve->Joints.at(1));
        break;
    }
    case 1: {
        TJunctionPoint from = record;
        if (DivergingExt) {
            DivergingExt->PlaceAt(record);
            from = DivergingExt->Joints.at(1);
        }
        Curve->PlaceAt(from);
        // The curve ends at the points heading towards the lead, so the main straight is laid back
        // from there. Its joint 0 then faces the lead and can place it.
        MainStraight->PlaceAt(Reversed(Curve->Joints.at(1)));
        if (LeadStraight)
            LeadStraight->PlaceAt(MainStraight->Joints.at(0));
        break;
    }
    default: {
        TJunctionPoint points = record;
        if (LeadStraight) {
            LeadStraight->PlaceAt(record);
            points = LeadStraight->Joints.at(1);
        }
        // Main straight and curve share one start: the lead's far end, or the record itself
        // without a lead.
        MainStraight->PlaceAt(points);
        Curve->PlaceAt(points);
        if (DivergingExt)
            DivergingExt->PlaceAt(Curve->Joints.at(1));
        break;
    }
    }
}

// The list order is the joint numbering: straight end, points, diverging end for anchor 0;
// diverging end, points, straight end for anchor 1; points, straight end, diverging end for anchor
// 2. The pointers refer to the sub-rails' own joints, so they hold only while those joint lists
// stay in place.
std::vector<const TJunctionPoint *> TStraightArrowRail::JointSources() const
{
    const TJunctionPoint *divergingEnd = DivergingExt ? &DivergingExt->Joints.at(1) : &Curve->Joints.at(1);
    switch (Anchor) {
    case 0:
        // Laid towards the points, the lead has its free end at joint 1. Without a lead, the
        // curve's joint 0 lies at the points.
        return {&MainStraight->Joints.at(0), LeadStraight ? &LeadStraight->Joints.at(1) : &Curve->Joints.at(0),
                divergingEnd};
    case 1:
        // The extension or curve was laid from the diverging end here, so that end is its joint 0,
        // not the joint 1 used for the other anchors.
        return {DivergingExt ? &DivergingExt->Joints.at(0) : &Curve->Joints.at(0),
                LeadStraight ? &LeadStraight->Joints.at(1) : &MainStraight->Joints.at(0), &MainStraight->Joints.at(1)};
    default:
        return {LeadStraight ? &LeadStraight->Joints.at(0) : &MainStraight->Joints.at(0), &MainStraight->Joints.at(1),
                divergingEnd};
    }
}
