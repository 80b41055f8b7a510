#include "switchwork/curved_arrow_rail2.h"

#include "foundation/numbers.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/turnout_outline.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"

namespace CurvedArrowRail2Impl {

// A start-joint change reverses the second curve (the one sub-rail of AnchorParts) except when it
// brings the points to joint 0 from end B or takes them from there; the inner turnout takes the anchor
// that puts the same end on its own joint 0 (InnerAnchorOf).
constexpr auto AnchorChanges = ThreeJointAnchorChanges({0, 1, 1, 1, 0, 1});

// The inner turnout's anchor for each anchor of the piece: from end B its diverging end, from end A
// its straight end (where the second curve ends), from the points its points.
constexpr uint8_t InnerAnchorOf[3] = {1, 0, 2};

} // namespace CurvedArrowRail2Impl

TCurvedArrowRail2::TCurvedArrowRail2(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                                     const TJunctionPoint &placement, uint8_t anchor, double turnoutRadius,
                                     double radius2, double turnoutAngle, double angle2, double straightLength,
                                     double divergingExtLength, uint8_t curveDirection, bool connect)
    : TJunctionRail(name, partNumber, metrics)
{
    using CurvedArrowRail2Impl::InnerAnchorOf;
    Hand = 0;
    Anchor = anchor <= 2 ? anchor : 2;
    StartJoint = Anchor == 2 ? 0 : 1;
    const uint8_t hand = (curveDirection & 0x7F) != 0 ? 1 : 0;
    InnerTurnout = std::make_unique<TStraightArrowRail>(QString(), QString(), metrics, placement, InnerAnchorOf[Anchor],
                                                        straightLength, turnoutRadius, turnoutAngle, 0,
                                                        divergingExtLength, hand, false);
    // Laid from its far end (anchor 1), the second curve runs the other way round.
    SecondCurve = std::make_unique<TCurvedRail>(name, partNumber, metrics, placement, radius2, angle2,
                                                Anchor == 1 ? hand ^ 1 : hand, false);
    BuildJoints(placement, connect);
}

TCurvedArrowRail2::~TCurvedArrowRail2() = default;

// ---- dimensions -----------------------------------------------------------------------------

double TCurvedArrowRail2::GetTurnoutRadius() const { return InnerTurnout->GetCurveRadius(); }
double TCurvedArrowRail2::GetTurnoutAngle() const { return InnerTurnout->GetCurveAngle(); }
uint8_t TCurvedArrowRail2::GetCurveDirection() const { return InnerTurnout->GetCurveDirection(); }
double TCurvedArrowRail2::GetStraightLength() const { return InnerTurnout->GetStraightLength(); }
double TCurvedArrowRail2::GetDivergingExtLength() const { return InnerTurnout->GetDivergingExtLength(); }
double TCurvedArrowRail2::GetRadius2() const { return SecondCurve->Radius; }
double TCurvedArrowRail2::GetAngle2() const { return SecondCurve->Angle; }

int32_t TCurvedArrowRail2::PointsJoint() const { return ThreeJointPointsOf[Anchor]; }
int32_t TCurvedArrowRail2::Route1EndJoint() const { return ThreeJointFarEndOf[0][Anchor]; }
int32_t TCurvedArrowRail2::Route0EndJoint() const { return ThreeJointFarEndOf[1][Anchor]; }

TJunctionRoute TCurvedArrowRail2::Route(int32_t route) const
{
    if (route == 0)
        return TJunctionRoute{PointsJoint(),
                              Route0EndJoint(),
                              {TRouteSection::Straight(GetStraightLength()),
                               TRouteSection::Curve(GetCurveDirection(), GetRadius2(), GetAngle2())}};
    return TJunctionRoute{PointsJoint(), Route1EndJoint(), InnerTurnout->Route(1).Sections};
}

// ---- ordered operations ---------------------------------------------------------------------

void TCurvedArrowRail2::SetRoute(int32_t route)
{
    ActiveRoute = route == 0 || route == 1 ? route : 0;
    InnerTurnout->SetRoute(ActiveRoute);
}

std::unique_ptr<TRail> TCurvedArrowRail2::CreateCopy() const
{
    auto copy = std::make_unique<TCurvedArrowRail2>(Name, PartNumber, Metrics, Reversed(Joints.at(0)), Anchor,
                                                    GetTurnoutRadius(), GetRadius2(), GetTurnoutAngle(), GetAngle2(),
                                                    GetStraightLength(), GetDivergingExtLength(), GetCurveDirection(),
                                                    false);
    CopyInto(copy.get());
    copy->SetRoute(ActiveRoute);
    return copy;
}

// A piece laid from another end is first brought to the points-first order, which mirroring assumes.
// When the counterpart part cannot be fetched the piece stays as it was.
void TCurvedArrowRail2::Mirror(bool vertical, double axis)
{
    if (Anchor != 2)
        ResetStartJoint();
    TMirrorAccessories plan;
    if (!PrepareMirrorAccessories(*this, plan))
        return;
    InnerTurnout->Mirror(vertical, axis);
    const TJunctionPoint points = InnerTurnout->Joints.at(0);
    SecondCurve->Mirror(vertical, axis);
    PlaceAt(Reversed(points));
    FinishMirror(*this, plan, *SecondCurve, true);
}

// One band round the points end: the diverging route curves at once, route 0 runs straight first.
void TCurvedArrowRail2::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points,
                                   double halfWidth) const
{
    TOutlineBranch diverging;
    diverging.Curved = true;
    diverging.Radius = GetTurnoutRadius();
    diverging.Angle = GetTurnoutAngle();
    diverging.Hand = GetCurveDirection();
    diverging.ExtLength = GetDivergingExtLength();
    TOutlineBranch through;
    through.PreLength = GetStraightLength();
    through.Curved = true;
    through.Radius = GetRadius2();
    through.Angle = GetAngle2();
    through.Hand = GetCurveDirection();
    TurnoutOutline(Metrics, Reversed(Joints.at(size_t(PointsJoint()))), 0, {diverging, through}, toScreen,
                   halfWidth, points);
}

double TCurvedArrowRail2::RouteLength(int32_t route) const
{
    if (route < 0)
        route = ActiveRoute;
    if (route == 0)
        return SecondCurve->GetLength() + GetStraightLength();
    if (route == 1)
        return InnerTurnout->RouteLength(1);
    ReportWrongRoute(JunctionClassName(), "RouteLength", route);
    return 0;
}

void TCurvedArrowRail2::WriteDefinition(QByteArray &out) const
{
    if (!StartJunctionDefinition(*this, out, JunctionClassName()))
        return;
    TPlanFields(out)
        .Integer(Anchor)
        .Number(GetTurnoutRadius())
        .Number(GetTurnoutAngle())
        .Number(GetRadius2())
        .Number(GetAngle2())
        .Number(GetStraightLength())
        .Integer(GetCurveDirection() & 0x7F)
        .Number(GetDivergingExtLength());
    out += "\r\n";
}

// ---- parts ----------------------------------------------------------------------------------

bool TCurvedArrowRail2::SameAs(const TRail &other) const
{
    return TJunctionRail<TSideRail>::SameAs(other) && Anchor == static_cast<const TCurvedArrowRail2 &>(other).Anchor;
}

std::vector<TRail *> TCurvedArrowRail2::SubRails() const
{
    return {InnerTurnout.get(), SecondCurve.get()};
}

// Layer by layer over the inner turnout (which draws its own layers within each pass) and the second
// curve; in the rails pass the inner turnout marks its own part of the active route and draws no label.
TJunctionDrawPlan TCurvedArrowRail2::DrawPlan(int32_t f) const
{
    using namespace TDrawFlag;
    TJunctionDrawPlan plan;
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::Accessories, nullptr, f});
    const TRail *const parts[] = {InnerTurnout.get(), SecondCurve.get()};
    AppendLayerPasses(plan, parts, f);
    plan.push_back({TJunctionDrawStep::Part, InnerTurnout.get(), PassFlags(f, NoBed | NoJoints | NoLabel, ColorFill | Sleepers)});
    plan.push_back({TJunctionDrawStep::Part, SecondCurve.get(),
                    PassFlags(f, NoBed | NoJoints, ColorFill | Sleepers) |
                        ((f & ShowRoutes) && ActiveRoute == 0 ? RouteMark : 0)});
    if (!(f & NoJoints))
        plan.push_back({TJunctionDrawStep::JointMarkers, nullptr, f});
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::AccessoriesOnTop, nullptr, f});
    return plan;
}

// The inner turnout marks its own routes; the second curve lies on route 0 only.
std::vector<TPart3D> TCurvedArrowRail2::Parts3D() const
{
    return {{InnerTurnout.get(), -1}, {SecondCurve.get(), 0}};
}

// While trains run, each route is built whole with its own number, the inner straight with route 0
// and the inner curve with route 1.
std::vector<TJunctionRoute> TCurvedArrowRail2::RouteWalks3D() const
{
    return {Route(0), Route(1)};
}

// ---- protected ------------------------------------------------------------------------------

TRail *TCurvedArrowRail2::LabelCarrier() const
{
    return SecondCurve.get();
}

std::span<const TAnchorChange> TCurvedArrowRail2::AnchorChanges() const
{
    return CurvedArrowRail2Impl::AnchorChanges;
}

std::vector<TRail *> TCurvedArrowRail2::AnchorParts() const
{
    return {SecondCurve.get()};
}

void TCurvedArrowRail2::AnchorInnerParts()
{
    InnerTurnout->ChangeAnchor(CurvedArrowRail2Impl::InnerAnchorOf[Anchor]);
}

void TCurvedArrowRail2::PlaceParts(const TJunctionPoint &record)
{
    switch (Anchor) {
    case 0:
        InnerTurnout->PlaceAt(record);
        SecondCurve->PlaceAt(InnerTurnout->Joints.at(2));
        break;
    case 1:
        SecondCurve->PlaceAt(record);
        InnerTurnout->PlaceAt(SecondCurve->Joints.at(1));
        break;
    default:
        InnerTurnout->PlaceAt(record);
        SecondCurve->PlaceAt(InnerTurnout->Joints.at(1));
        break;
    }
}

std::vector<const TJunctionPoint *> TCurvedArrowRail2::JointSources() const
{
    const TJunctionPoint *inner = InnerTurnout->Joints.data();
    switch (Anchor) {
    case 0:
        return {&inner[0], &inner[1], &SecondCurve->Joints.at(1)};
    case 1:
        return {&SecondCurve->Joints.at(0), &inner[1], &inner[2]};
    default:
        return {&inner[0], &inner[2], &SecondCurve->Joints.at(1)};
    }
}
