#include "switchwork/cross_arrow_rail.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/geometry.h"
#include "foundation/plan_view.h"
#include "foundation/numbers.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace CrossArrowRailImpl {

// A slip route's straight part shorter than this is left out of the walk, mm.
constexpr double MinSlipStraight = 0.01;

TPoint CornerPoint(const TCoord &c, const TPlanView *view)
{
    return view ? view->PlanToScreen(c) : TPoint{DRound(c.X), DRound(c.Y)};
}

// Takes [-TS] from the straights of a double slip for one 3D build and gives their own flags back on
// every exit.
class TStraightsWithoutSleepers {
public:
    TStraightsWithoutSleepers(TRail &first, TRail &second, bool active)
        : First(first), Second(second), FirstFlags(first.PropFlags), SecondFlags(second.PropFlags), Active(active)
    {
        if (Active) {
            First.PropFlags |= TRailProp::NoSleepers;
            Second.PropFlags |= TRailProp::NoSleepers;
        }
    }
    ~TStraightsWithoutSleepers()
    {
        First.PropFlags = FirstFlags;
        Second.PropFlags = SecondFlags;
    }
    TStraightsWithoutSleepers(const TStraightsWithoutSleepers &) = delete;
    TStraightsWithoutSleepers &operator=(const TStraightsWithoutSleepers &) = delete;

private:
    TRail &First;
    TRail &Second;
    uint16_t FirstFlags;
    uint16_t SecondFlags;
    bool Active;
};

} // namespace CrossArrowRailImpl

TCrossArrowRail::TCrossArrowRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                                 const TJunctionPoint &placement, double firstLength, double secondLength,
                                 double angle, uint8_t il, bool slip1, bool slip2, bool connect)
    : TCrossRail(name, partNumber, metrics, placement, firstLength, secondLength, angle, il, connect)
{
    HasSlip1 = slip1 ? 1 : 0;
    HasSlip2 = slip2 ? 1 : 0;
    ActiveRoute = 0;
    if (HasSlip1)
        SlipCurve1 = MakeSlipCurve(0);
    if (HasSlip2)
        SlipCurve2 = MakeSlipCurve(1);
}

TCrossArrowRail::~TCrossArrowRail() = default;

// The curve turns by the crossing angle between two tangents that meet at the crossing point, each
// tangent half the shorter straight long: radius = tangent length / tan(angle / 2).
double TCrossArrowRail::SlipRadius(double offset) const
{
    const double shorter = std::min(GetFirstLength(), GetSecondLength());
    return std::tan((180 - CrossAngle) / 2 * M_PI / 180) * (shorter - offset) / 2;
}

double TCrossArrowRail::SlipOffset() const
{
    return std::fabs(GetSecondLength() - GetFirstLength()) / 2;
}

bool TCrossArrowRail::HasRoute(int32_t route) const
{
    return route == 0 || route == 1 || (route == 2 && HasSlip1 && SlipCurve1) || (route == 3 && HasSlip2 && SlipCurve2);
}

TJunctionRoute TCrossArrowRail::SlipRoute(int32_t route) const
{
    using CrossArrowRailImpl::MinSlipStraight;
    const TCurvedRail &curve = route == 2 ? *SlipCurve1 : *SlipCurve2;
    const double offset = SlipOffset();
    const bool longerFirst = GetFirstLength() > GetSecondLength();
    TJunctionRoute r{route - 2, route == 2 ? 3 : 2, {}};
    if (longerFirst && offset > MinSlipStraight)
        r.Sections.push_back(TRouteSection::Straight(offset));
    r.Sections.push_back(TRouteSection::Curve(curve.Hand, curve.Radius, curve.Angle));
    if (!longerFirst && offset > MinSlipStraight)
        r.Sections.push_back(TRouteSection::Straight(offset));
    return r;
}

// ---- ordered operations ---------------------------------------------------------------------

void TCrossArrowRail::SetRoute(int32_t route)
{
    if (route < 0 || route > 3)
        route = 0;
    if (route == 2 && !HasSlip1)
        route = 3;
    if (route == 3 && !HasSlip2)
        route = 0;
    ActiveRoute = route;
}

std::unique_ptr<TRail> TCrossArrowRail::CreateCopy() const
{
    auto copy = std::make_unique<TCrossArrowRail>(Name, PartNumber, Metrics, Reversed(Joints.at(0)),
                                                  GetFirstLength(), GetSecondLength(), CrossAngle, Hand, HasSlip1 != 0,
                                                  HasSlip2 != 0, false);
    CopyInto(copy.get());
    return copy;
}

void TCrossArrowRail::PlaceAt(const TJunctionPoint &joint)
{
    TCrossRail::PlaceAt(joint);
    if (SlipCurve1)
        SlipCurve1->PlaceAt(SlipStart(0));
    if (SlipCurve2)
        SlipCurve2->PlaceAt(SlipStart(1));
}

// Joints 1 and 2 bring the other side of the first straight to joint 0, so the slips change sides;
// joint 3 turns the piece end for end and each slip keeps its route; joints 2 and 3 exchange the
// straights' routes. The curves are laid anew.
void TCrossArrowRail::ChangeStartJoint(int32_t index)
{
    if (index < 1 || index > 3)
        return;
    TCrossRail::ChangeStartJoint(index);
    if (index == 1 || index == 2)
        std::swap(HasSlip1, HasSlip2);
    // The points stay set as they were: the routes are numbered by the joints, so the active route
    // takes the number its track has now.
    const bool straightsExchanged = index == 2 || index == 3;
    const bool slipsExchanged = index == 1 || index == 2;
    if (straightsExchanged && ActiveRoute < 2)
        ActiveRoute ^= 1;
    else if (slipsExchanged && ActiveRoute >= 2)
        ActiveRoute = ActiveRoute == 2 ? 3 : 2;
    SlipCurve1.reset();
    SlipCurve2.reset();
    if (HasSlip1)
        SlipCurve1 = MakeSlipCurve(0);
    if (HasSlip2)
        SlipCurve2 = MakeSlipCurve(1);
}

// Both corners of every end, in the order 0, 2, 1, 3 round the piece: the obtuse angles, where the
// slip curves lie, are closed straight across from end to end.
void TCrossArrowRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    using CrossArrowRailImpl::CornerPoint;
    const double h = halfWidth * (Hand != 0 ? -1 : 1);
    points.clear();
    for (int32_t joint : {0, 2, 1, 3}) {
        const TJunctionPoint &j = Joints.at(size_t(joint));
        points.push_back(CornerPoint(PointBeside(j, -h), toScreen));
        points.push_back(CornerPoint(PointBeside(j, h), toScreen));
    }
}

double TCrossArrowRail::RouteLength(int32_t route) const
{
    if (route < 0)
        route = ActiveRoute;
    if (route == 0 || route == 1)
        return TCrossRail::RouteLength(route);
    // As long as the walk: a straight part of 0.01 mm or less is not walked, so it is not counted.
    if (HasRoute(route)) {
        const double offset = SlipOffset();
        return (offset > CrossArrowRailImpl::MinSlipStraight ? offset : 0) +
               (route == 2 ? SlipCurve1 : SlipCurve2)->GetLength();
    }
    ReportWrongRoute(JunctionClassName(), "RouteLength", route);
    return 0;
}

void TCrossArrowRail::WriteDefinition(QByteArray &out) const
{
    WriteCrossingDefinition(out, JunctionClassName(), {HasSlip1, HasSlip2});
}

void TCrossArrowRail::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    ClearRouteRecord(*this, record);
    if (route < 0)
        route = ActiveRoute;
    if (!HasRoute(route)) {
        ReportWrongRoute(JunctionClassName(), "GetDataAt", route);
        return;
    }
    if (route < 2)
        StraightData(route, record, distance);
    else
        WalkRoute(*this, SlipRoute(route), record, distance);
}

int32_t TCrossArrowRail::GetRouteAt(int32_t joint) const
{
    const int32_t a = ActiveRoute;
    switch (joint) {
    case 0:
        return a == 0 || a == 2 ? a : 0;
    case 1:
        return a == 0 || a == 3 ? a : 0;
    case 2:
        return a == 1 || a == 3 ? a : 1;
    case 3:
        return a == 1 || a == 2 ? a : 1;
    default:
        ReportWrongJoint(JunctionClassName(), joint);
        return 0;
    }
}

// Route 3 starts at joint 1 and ends at joint 2, the other way round from the straights there.
int32_t TCrossArrowRail::GetDirAtJP(int32_t joint) const
{
    const int32_t d = TCrossRail::GetDirAtJP(joint);
    return ActiveRoute == 3 && (joint == 1 || joint == 2) ? 1 - d : d;
}

bool TCrossArrowRail::SameAs(const TRail &other) const
{
    if (!TCrossRail::SameAs(other))
        return false;
    const auto &o = static_cast<const TCrossArrowRail &>(other);
    return HasSlip1 == o.HasSlip1 && HasSlip2 == o.HasSlip2;
}

std::vector<TRail *> TCrossArrowRail::SubRails() const
{
    std::vector<TRail *> parts{FirstStraight.get(), SecondStraight.get()};
    if (SlipCurve1)
        parts.push_back(SlipCurve1.get());
    if (SlipCurve2)
        parts.push_back(SlipCurve2.get());
    return parts;
}

// The straights' bed, the crossing's accessories, then colour fills, the slip curves' bed, fill and
// sleepers, the straights' rails with their route marks, the slip curves' rails, and the label over
// everything. A double slip on equal straights leaves the sleepers to its slip curves. The straights
// draw their bed first and alone: no later pass of theirs draws one, and the slip curves' beds cover
// only the arms beside a slip.
TJunctionDrawPlan TCrossArrowRail::DrawPlan(int32_t f) const
{
    using namespace TDrawFlag;
    TJunctionDrawPlan plan;
    auto append = [&plan](const TJunctionDrawPlan &steps) { plan.insert(plan.end(), steps.begin(), steps.end()); };
    const int32_t bed = PassFlags(f, NoRails | NoJoints | NoLabel | NoOutline | NoStartTick | NoAccessories,
                                  ColorFill | Sleepers);
    plan.push_back({TJunctionDrawStep::Part, SecondStraight.get(), bed});
    plan.push_back({TJunctionDrawStep::Part, FirstStraight.get(), bed});
    if (!(f & NoAccessories))
        append(CrossingDrawPlan(NoRails | NoBed | NoJoints | NoLabel | NoOutline | NoStartTick));
    if (f & ColorFill)
        append(CrossingDrawPlan(PassFlags(f, NoRails | NoBed | NoJoints | NoLabel | NoStartTick | NoAccessories, Sleepers)));
    std::vector<const TRail *> slips;
    if (HasSlip1 && SlipCurve1)
        slips.push_back(SlipCurve1.get());
    if (HasSlip2 && SlipCurve2)
        slips.push_back(SlipCurve2.get());
    for (const TRail *s : slips)
        plan.push_back({TJunctionDrawStep::Part, s, PassFlags(f, NoOuterOutline | NoJoints | NoLabel, ColorFill | Sleepers)});
    for (const TRail *s : slips)
        plan.push_back({TJunctionDrawStep::Part, s, PassFlags(f, NoOuterOutline | NoBed | NoJoints | NoLabel, Sleepers)});
    for (const TRail *s : slips)
        plan.push_back({TJunctionDrawStep::Part, s, PassFlags(f, NoOuterOutline | NoBed | NoJoints | NoLabel, ColorFill)});
    const int32_t railsClear = DoubleSlipOfEqualLengths() ? ColorFill | Sleepers : ColorFill;
    const bool marks = f & ShowRoutes;
    if (marks) {
        const int32_t rails = PassFlags(f, NoBed | NoLabel, railsClear);
        plan.push_back({TJunctionDrawStep::Part, SecondStraight.get(), rails | (ActiveRoute == 1 ? RouteMark : 0)});
        plan.push_back({TJunctionDrawStep::Part, FirstStraight.get(), rails | (ActiveRoute == 0 ? RouteMark : 0)});
    } else {
        append(CrossingDrawPlan(PassFlags(f, NoAccessories | NoBed | NoLabel, railsClear)));
    }
    const int32_t slipRails = PassFlags(f, NoOuterOutline | NoBed | NoJoints | NoLabel, ColorFill | Sleepers);
    if (HasSlip1 && SlipCurve1)
        plan.push_back({TJunctionDrawStep::Part, SlipCurve1.get(), slipRails | (marks && ActiveRoute == 2 ? RouteMark : 0)});
    if (HasSlip2 && SlipCurve2)
        plan.push_back({TJunctionDrawStep::Part, SlipCurve2.get(), slipRails | (marks && ActiveRoute == 3 ? RouteMark : 0)});
    append(CrossingDrawPlan(PassFlags(
        f, NoOuterOutline | NoAccessories | NoStartTick | NoOutline | NoRails | NoBed | NoJoints, ColorFill | Sleepers)));
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::AccessoriesOnTop, nullptr, f});
    return plan;
}

std::vector<TPart3D> TCrossArrowRail::Parts3D() const
{
    std::vector<TPart3D> parts;
    if (HasSlip1 && SlipCurve1)
        parts.push_back({SlipCurve1.get(), 2});
    if (HasSlip2 && SlipCurve2)
        parts.push_back({SlipCurve2.get(), 3});
    const std::vector<TPart3D> crossing = TCrossRail::Parts3D();
    parts.insert(parts.end(), crossing.begin(), crossing.end());
    return parts;
}

TSceneObject *TCrossArrowRail::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                                       int32_t ownerTag)
{
    const CrossArrowRailImpl::TStraightsWithoutSleepers straights(*FirstStraight, *SecondStraight,
                                                                  DoubleSlipOfEqualLengths());
    return TCrossRail::Build3D(context, parent, supports, ownerTag);
}

// ---- protected and private ------------------------------------------------------------------

// Mirroring keeps every joint where the mirror puts it: the slip curve between joints 0 and 3 stays
// between them, in the mirrored obtuse angle, and only turns the other way.
void TCrossArrowRail::MirrorGeometry(bool vertical, double axis)
{
    if (SlipCurve1)
        SlipCurve1->FlipDirection();
    if (SlipCurve2)
        SlipCurve2->FlipDirection();
    TCrossRail::MirrorGeometry(vertical, axis);
}

TJunctionPoint TCrossArrowRail::SlipStart(int32_t side) const
{
    TJunctionPoint start = Reversed(Joints.at(size_t(side)));
    const double l1 = GetFirstLength();
    const double l2 = GetSecondLength();
    if (l2 < l1) {
        const TCoord p = PolarPoint(start.X, start.Y, std::fabs(l1 - l2) / 2, start.Direction * M_PI / 180);
        start.X = p.X;
        start.Y = p.Y;
    }
    return start;
}

std::unique_ptr<TCurvedRail> TCrossArrowRail::MakeSlipCurve(int32_t side) const
{
    auto curve = std::make_unique<TCurvedRail>(QString(), QString(), Metrics, SlipStart(side), SlipRadius(0), CrossAngle,
                                               Hand, false);
    curve->SetColor(Color);
    curve->SetPropFlags(PropFlags);
    curve->SetProfileGauge(ProfileGauge);
    return curve;
}

bool TCrossArrowRail::DoubleSlipOfEqualLengths() const
{
    return HasSlip1 && SlipCurve1 && HasSlip2 && SlipCurve2 && GetFirstLength() == GetSecondLength();
}
