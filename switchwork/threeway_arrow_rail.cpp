#include "switchwork/threeway_arrow_rail.h"

#include "foundation/numbers.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/turnout_outline.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"

namespace ThreewayArrowRailImpl {

// Each turnout's anchor for each anchor of the piece: the end of it that lies towards the piece's
// joint 0 (2 its points, 1 its diverging end, 0 its straight end).
constexpr uint8_t Turnout1AnchorOf[4] = {2, 1, 0, 0};
constexpr uint8_t Turnout2AnchorOf[4] = {2, 2, 1, 0};

// The ends in the normal order: T, D1, D2, S.
constexpr int32_t PointsEnd = 0;
constexpr int32_t Diverging1End = 1;
constexpr int32_t Diverging2End = 2;
constexpr int32_t StraightEnd = 3;

// The end each route leaves at, route 0 first.
constexpr int32_t RouteEnd[3] = {StraightEnd, Diverging1End, Diverging2End};

} // namespace ThreewayArrowRailImpl

TThreewayArrowRail::TThreewayArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                                       const TJunctionPoint &placement, uint8_t anchor, double lead1,
                                       double straight1, double radius1, double angle1, double divergingExt1,
                                       double lead2, double straight2, double radius2, double angle2,
                                       double divergingExt2, uint8_t curveDirection, bool connect)
{
    using namespace ThreewayArrowRailImpl;
    Name = name;
    PartNumber = partNumber;
    Metrics = metrics;
    ProfileGauge = metrics.Gauge;
    Color = clNone;
    PlainPiece = 0;
    ActiveRoute = 0;
    Anchor = anchor <= 3 ? anchor : 0;
    StartJoint = Anchor;
    const uint8_t hand = (curveDirection & 0x7F) != 0 ? 1 : 0;
    Turnout1 = std::make_unique<TStraightArrowRail>(QString(), QString(), metrics, placement, Turnout1AnchorOf[Anchor],
                                                    straight1, radius1, angle1, lead1, divergingExt1, hand, false);
    Turnout2 = std::make_unique<TStraightArrowRail>(name, partNumber, metrics, placement, Turnout2AnchorOf[Anchor],
                                                    straight2, radius2, angle2, lead2, divergingExt2, hand ^ 1, false);
    PlaceParts(placement);
    for (const TJunctionPoint *source : JointSources())
        AppendJoint(*source);
    TakeRecordBytes(placement);
    FinishConstruction(placement, connect);
}

TThreewayArrowRail::~TThreewayArrowRail() = default;

// ---- dimensions -----------------------------------------------------------------------------

double TThreewayArrowRail::GetLeadLength1() const { return Turnout1->GetLeadLength(); }
double TThreewayArrowRail::GetStraightLength1() const { return Turnout1->GetStraightLength(); }
double TThreewayArrowRail::GetRadius1() const { return Turnout1->GetCurveRadius(); }
double TThreewayArrowRail::GetAngle1() const { return Turnout1->GetCurveAngle(); }
double TThreewayArrowRail::GetDivergingExtLength1() const { return Turnout1->GetDivergingExtLength(); }
double TThreewayArrowRail::GetLeadLength2() const { return Turnout2->GetLeadLength(); }
double TThreewayArrowRail::GetStraightLength2() const { return Turnout2->GetStraightLength(); }
double TThreewayArrowRail::GetRadius2() const { return Turnout2->GetCurveRadius(); }
double TThreewayArrowRail::GetAngle2() const { return Turnout2->GetCurveAngle(); }
double TThreewayArrowRail::GetDivergingExtLength2() const { return Turnout2->GetDivergingExtLength(); }
uint8_t TThreewayArrowRail::GetCurveDirection() const { return Turnout1->GetCurveDirection(); }

int32_t TThreewayArrowRail::JointOf(int32_t normalIndex) const
{
    return normalIndex ^ Anchor;
}

TJunctionRoute TThreewayArrowRail::Route(int32_t route) const
{
    using namespace ThreewayArrowRailImpl;
    const double first = GetLeadLength1() + GetStraightLength1();
    const int32_t start = JointOf(PointsEnd);
    const int32_t end = JointOf(RouteEnd[route]);
    if (route == 0)
        return TJunctionRoute{start, end, {TRouteSection::Straight(first + GetLeadLength2() + GetStraightLength2())}};
    if (route == 1)
        return TJunctionRoute{start, end, Turnout1->Route(1).Sections};
    return TJunctionRoute{start,
                          end,
                          {TRouteSection::Straight(first + GetLeadLength2()),
                           TRouteSection::Curve(Turnout2->GetCurveDirection(), GetRadius2(), GetAngle2()),
                           TRouteSection::Straight(GetDivergingExtLength2())}};
}

// ---- ordered operations ---------------------------------------------------------------------

void TThreewayArrowRail::SetName(const QString &name)
{
    TRail::SetName(name);
    Turnout2->SetName(name);
}

void TThreewayArrowRail::SetPartNumber(const QString &number)
{
    Turnout2->SetPartNumber(number);
    TRail::SetPartNumber(number);
}

// A turnout takes anything but its routes 0 and 1 as 0: route 2 is straight on the first, and only
// route 2 diverges on the second.
void TThreewayArrowRail::SetRoute(int32_t route)
{
    ActiveRoute = route >= 0 && route <= 2 ? route : 0;
    Turnout1->SetRoute(ActiveRoute);
    Turnout2->SetRoute(ActiveRoute - 1);
}

std::unique_ptr<TRail> TThreewayArrowRail::CreateCopy() const
{
    auto copy = std::make_unique<TThreewayArrowRail>(
        Name, PartNumber, Metrics, Reversed(Joints.at(0)), Anchor, GetLeadLength1(), GetStraightLength1(), GetRadius1(),
        GetAngle1(), GetDivergingExtLength1(), GetLeadLength2(), GetStraightLength2(), GetRadius2(), GetAngle2(),
        GetDivergingExtLength2(), GetCurveDirection(), false);
    CopyInto(copy.get());
    copy->SetRoute(ActiveRoute);
    return copy;
}

void TThreewayArrowRail::PlaceAt(const TJunctionPoint &joint)
{
    const TJunctionPoint record = joint;
    PlaceParts(record);
    CopyJointGeometries(JointSources());
    TakeRecordBytes(record);
}

// The ends of anchor a lie on the joints of anchor 0 exclusive-or a, so joint j becomes joint 0 by the
// anchor a xor j and the links follow by the same exchange. Re-anchoring a turnout keeps it where it
// is, so the joints can be read again from the turnouts; the piece is not placed again.
void TThreewayArrowRail::ChangeStartJoint(int32_t index)
{
    using namespace ThreewayArrowRailImpl;
    if (index < 1 || index > 3)
        return;
    Anchor = uint8_t(Anchor ^ index);
    Turnout1->ChangeAnchor(Turnout1AnchorOf[Anchor]);
    Turnout2->ChangeAnchor(Turnout2AnchorOf[Anchor]);
    CopyJointGeometries(JointSources());
    SwapLinksAcross(index);
    StartJoint = Anchor;
}

// Back to the points-first order with every sub-rail laid from its own joint 0.
void TThreewayArrowRail::ResetStartJoint()
{
    ChangeStartJoint(StartJoint);
    Turnout1->ResetStartJoint();
    Turnout2->ResetStartJoint();
    PlaceAt(Reversed(Joints.at(0)));
}

// A piece laid from another end is first brought to the points-first order, which mirroring assumes.
// When the counterpart part cannot be fetched the piece stays as it was.
void TThreewayArrowRail::Mirror(bool vertical, double axis)
{
    if (Anchor != 0)
        ResetStartJoint();
    TMirrorAccessories plan;
    if (!PrepareMirrorAccessories(*this, plan))
        return;
    Turnout1->Mirror(vertical, axis);
    Turnout2->Mirror(vertical, axis);
    PlaceAt(Reversed(Turnout1->Joints.at(0)));
    FinishMirror(*this, plan, *Turnout2, true);
}

// One band round the points end and the three ways out: the first turnout's diverging route, the
// straight through both, and the second turnout's diverging route, which runs straight first.
void TThreewayArrowRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points,
                                    double halfWidth) const
{
    using ThreewayArrowRailImpl::PointsEnd;
    TOutlineBranch first;
    first.Curved = true;
    first.Radius = GetRadius1();
    first.Angle = GetAngle1();
    first.Hand = GetCurveDirection();
    first.ExtLength = GetDivergingExtLength1();
    TOutlineBranch straight;
    straight.Length = GetStraightLength1() + GetLeadLength2() + GetStraightLength2();
    TOutlineBranch second;
    second.PreLength = GetStraightLength1() + GetLeadLength2();
    second.Curved = true;
    second.Radius = GetRadius2();
    second.Angle = GetAngle2();
    second.Hand = Turnout2->GetCurveDirection();
    second.ExtLength = GetDivergingExtLength2();
    TurnoutOutline(Metrics, Reversed(Joints.at(size_t(JointOf(PointsEnd)))), GetLeadLength1(),
                   {first, straight, second}, toScreen, halfWidth, points);
}

double TThreewayArrowRail::RouteLength(int32_t route) const
{
    if (route < 0)
        route = ActiveRoute;
    if (route == 0)
        return GetLeadLength1() + GetStraightLength1() + GetLeadLength2() + GetStraightLength2();
    if (route == 1)
        return Turnout1->RouteLength(1);
    if (route == 2)
        return GetLeadLength1() + GetStraightLength1() + Turnout2->RouteLength(1);
    ReportWrongRoute("TThreewayArrowRail", "RouteLength", route);
    return 0;
}

void TThreewayArrowRail::WriteDefinition(QByteArray &out) const
{
    if (!StartJunctionDefinition(*this, out, "TThreewayArrowRail"))
        return;
    TPlanFields(out)
        .Integer(Anchor)
        .Integer(GetCurveDirection() & 0x7F)
        .Number(GetLeadLength1())
        .Number(GetStraightLength1())
        .Number(GetRadius1())
        .Number(GetAngle1())
        .Number(GetDivergingExtLength1())
        .Number(GetLeadLength2())
        .Number(GetStraightLength2())
        .Number(GetRadius2())
        .Number(GetAngle2())
        .Number(GetDivergingExtLength2());
    out += "\r\n";
}

void TThreewayArrowRail::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    if (!StartRouteAnswer(*this, "TThreewayArrowRail", route, ActiveRoute, 3, record))
        return;
    WalkRoute(*this, Route(route), record, distance);
}

int32_t TThreewayArrowRail::GetRouteAt(int32_t joint) const
{
    using namespace ThreewayArrowRailImpl;
    if (joint < 0 || joint > 3) {
        ReportWrongJoint("TThreewayArrowRail", joint);
        return 0;
    }
    switch (joint ^ Anchor) {
    case PointsEnd:
        return ActiveRoute;
    case Diverging1End:
        return 1;
    case Diverging2End:
        return 2;
    default:
        return 0;
    }
}

int32_t TThreewayArrowRail::GetDirAtJP(int32_t joint) const
{
    return DirFromPoints(joint, JointOf(ThreewayArrowRailImpl::PointsEnd));
}

// ---- parts ----------------------------------------------------------------------------------

bool TThreewayArrowRail::SameAs(const TRail &other) const
{
    return TJunctionRail<TRail>::SameAs(other) && Anchor == static_cast<const TThreewayArrowRail &>(other).Anchor;
}

std::vector<TRail *> TThreewayArrowRail::SubRails() const
{
    return {Turnout1.get(), Turnout2.get()};
}

// Layer by layer over both turnouts, each drawing its own layers within a pass and no route marks
// before the rails. In the rails pass each turnout marks its own part of the active route (SetRoute
// keeps theirs), the second none on route 1, which does not reach it; only the second, the label
// carrier, draws the label.
TJunctionDrawPlan TThreewayArrowRail::DrawPlan(int32_t f) const
{
    using namespace TDrawFlag;
    TJunctionDrawPlan plan;
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::Accessories, nullptr, f});
    const int32_t passes[] = {PassFlags(f, NoRails | NoJoints | NoLabel, ShowRoutes | ColorFill | Sleepers),
                              PassFlags(f, NoRails | NoBed | NoJoints | NoLabel, ShowRoutes | Sleepers),
                              PassFlags(f, NoRails | NoBed | NoJoints | NoLabel, ShowRoutes | ColorFill)};
    for (int32_t flags : passes) {
        plan.push_back({TJunctionDrawStep::Part, Turnout1.get(), flags});
        plan.push_back({TJunctionDrawStep::Part, Turnout2.get(), flags});
    }
    plan.push_back({TJunctionDrawStep::Part, Turnout1.get(), PassFlags(f, NoBed | NoJoints | NoLabel, ColorFill | Sleepers)});
    plan.push_back({TJunctionDrawStep::Part, Turnout2.get(),
                    PassFlags(f, NoBed | NoJoints, ColorFill | Sleepers | (ActiveRoute == 1 ? ShowRoutes : 0))});
    if (!(f & NoJoints))
        plan.push_back({TJunctionDrawStep::JointMarkers, nullptr, f});
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::AccessoriesOnTop, nullptr, f});
    return plan;
}

// Each turnout marks its own routes.
std::vector<TPart3D> TThreewayArrowRail::Parts3D() const
{
    return {{Turnout1.get(), -1}, {Turnout2.get(), -1}};
}

// The turnouts' own route marks do not name the piece's routes, so trains see the three routes.
std::vector<TJunctionRoute> TThreewayArrowRail::RouteWalks3D() const
{
    return {Route(0), Route(1), Route(2)};
}

// ---- private --------------------------------------------------------------------------------

void TThreewayArrowRail::PlaceParts(const TJunctionPoint &record)
{
    switch (Anchor) {
    case 1:
        Turnout1->PlaceAt(record);
        Turnout2->PlaceAt(Turnout1->Joints.at(2));
        break;
    case 2:
    case 3:
        Turnout2->PlaceAt(record);
        Turnout1->PlaceAt(Turnout2->Joints.at(1));
        break;
    default:
        Turnout1->PlaceAt(record);
        Turnout2->PlaceAt(Turnout1->Joints.at(1));
        break;
    }
}

std::array<const TJunctionPoint *, 4> TThreewayArrowRail::JointSources() const
{
    const TJunctionPoint *t1 = Turnout1->Joints.data();
    const TJunctionPoint *t2 = Turnout2->Joints.data();
    switch (Anchor) {
    case 1:
        return {&t1[0], &t1[1], &t2[1], &t2[2]};
    case 2:
        return {&t2[0], &t2[2], &t1[1], &t1[2]};
    case 3:
        return {&t2[0], &t2[2], &t1[2], &t1[1]};
    default:
        return {&t1[0], &t1[2], &t2[2], &t2[1]};
    }
}
