/*
 * Lays out, draws, builds in 3D and writes a turntable whose joints stand at equal angles round a
 * pit centre. PlaceJoints derives the centre and the joints from one placement record, and
 * PlaceBridge then lays the bridge track on the joint named by ActiveRoute, so joints must be set
 * before the bridge is placed. Drawing, outline and route queries read that shared state: the
 * centre, ActiveRoute and the joints' links, where a link to the piece itself marks a closed
 * position. StartJoint is kept apart from ActiveRoute, but setting it also turns the bridge.
 * TurntableDefinitionError checks counts and indices without needing a turntable object.
 */
#include "switchwork/turntable_rail.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "foundation/settings_rec.h"
#include "foundation/text_routines.h"
#include "platform/canvas.h"
#include "platform/check.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/accessory_3d.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

namespace TurntableRailImpl {

// The point `distance` mm from (x, y) along the heading (degrees).
TCoord Along(double x, double y, double heading, double distance)
{
    return PolarPoint(x, y, distance, double((long double)heading * DegToRadFactor));
}

bool IsSupportKind(uint8_t support)
{
    // PlaceJoints may clear a joint's support to 0, which falls outside this range, so Build3D
    // then treats the table as not raised.
    return support >= 1 && support <= 3;
}

// The values separated by ";".
void AppendIntegers(QByteArray &out, const TIntArray &values)
{
    // The separator goes before each value but the first, so 48 and 24 give "48;24" and an empty
    // list writes nothing.
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ';';
        AppendPlanInteger(out, values[i]);
    }
}

// A closed polyline round the centre (plan mm) through the view.
TPoints CirclePoints(const TPlanView &view, double cx, double cy, double radius, double step)
{
    TPoints points;
    for (const TCoord &c : CircleCoords(0, 0, radius, step))
        points.push_back(view.PlanToScreen(cx + c.X, cy + c.Y));
    // The first point is repeated because Polyline does not close the ring itself; an empty list
    // has no front to repeat.
    if (!points.empty())
        points.push_back(points.front());
    return points;
}

} // namespace TurntableRailImpl

// ---- construction -------------------------------------------------------------------------------

TTurntableRail::TTurntableRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                               const TJunctionPoint &placement, double bridgeLength, double pitDiameter,
                               double pitRimAllowance, int32_t positionCount, const TIntArray &closedPositions,
                               bool rimJoints, bool connect)
    : TJunctionRail(name, partNumber, metrics)
{
    // The count divides the full circle in PlaceJoints and Rotate3D, and joint 0 is read without a
    // further test, so zero must be stopped here.
    KAVRO_CHECK(positionCount >= 1 && positionCount <= MaxTurntablePositions, "turntable without a valid position count");
    BridgeLength = bridgeLength;
    PitDiameter = pitDiameter;
    PitRimAllowance = pitRimAllowance;
    PositionCount = positionCount;
    RimJoints = rimJoints ? 1 : 0;
    ClosedPositions = closedPositions;

    // PlaceJoints writes into existing elements of Joints, so the list gets its full size first;
    // the placement given here is overwritten for the other positions.
    for (int32_t i = 0; i < PositionCount; ++i)
        AppendJoint(placement);
    PlaceJoints(placement, false);
    // An index outside the table is skipped here, since it would address a joint that does not
    // exist.
    for (int32_t k : ClosedPositions)
        if (k >= 0 && k < PositionCount)
            Joints[size_t(k)].Neighbour = this;
    // The bridge is first made at the placement itself; PlaceBridge then moves it to its proper
    // start, which with rim joints lies further in.
    Bridge = std::make_unique<TStraightRail>(Name, PartNumber, Metrics, placement, BridgeLength, false);
    PlaceBridge(0);
    FinishConstruction(placement, connect);
}

// Defined here, where TStraightRail is a complete type; the header only declares that class, and
// the unique_ptr to it could not be destroyed there.
TTurntableRail::~TTurntableRail() = default;

int32_t TTurntableRail::OppositeOf(int32_t position) const
{
    // With 48 positions, 30 gives 54, which passes 47, so the answer is 30 - 24 = 6. With an odd
    // count the relation does not run both ways: of 5 positions, 0 gives 2 but 2 gives 4.
    const int32_t opposite = position + PositionCount / 2;
    return opposite > PositionCount - 1 ? position - PositionCount / 2 : opposite;
}

double TTurntableRail::JointRadius() const
{
    // This is half of what RouteLength gives for a valid route, because a crossing spans the joint
    // circle. Both must choose the same dimension, or a walked route would not end on the opposite
    // joint.
    return RimJoints ? PitDiameter / 2 : BridgeLength / 2;
}

void TTurntableRail::AddPositionCount(int32_t count)
{
    OfferedPositionCounts.push_back(count);
}

void TTurntableRail::Rotate3D(bool forward)
{
    // There is no bridge object before a build, or when the bridge's own build returned none. The
    // turn changes the 3D object alone and leaves ActiveRoute as it is; with 48 positions one step
    // is 7.5 degrees.
    if (!Bridge3D)
        return;
    const double step = 360.0 / PositionCount;
    Bridge3D->SetTurnAngle(float(Bridge3D->TurnAngle() + (forward ? step : -step)));
}

// ---- ordered operations -------------------------------------------------------------------------

// A start joint that is not a position of the table is not taken: the bridge could not lie there.
void TTurntableRail::SetStartJoint(int32_t index)
{
    if (index < 0 || index >= PositionCount)
        return;
    TRail::SetStartJoint(index);
    SetRoute(index);
}

int32_t TTurntableRail::DefinitionRoute() const
{
    return StartJoint;
}

void TTurntableRail::SetRoute(int32_t route)
{
    if (route == ActiveRoute)
        return;
    // This is a wrap for single steps, not a remainder: with 8 positions -1 becomes 7 and 8
    // becomes 0, but 12 also becomes 0.
    if (route < 0)
        route = PositionCount - 1;
    else if (route > PositionCount - 1)
        route = 0;
    ActiveRoute = route;
    PlaceBridge(route);
}

std::unique_ptr<TRail> TTurntableRail::CreateCopy() const
{
    // Joint directions point outward while a placement record points into the pit, so joint 0 is
    // reversed to serve as the record again.
    const TJunctionPoint record = Reversed(Joints.at(0));
    auto copy = std::make_unique<TTurntableRail>(Name, PartNumber, Metrics, record, BridgeLength, PitDiameter,
                                                 PitRimAllowance, PositionCount, ClosedPositions, RimJoints != 0,
                                                 false);
    // SetStartJoint turns the copy's bridge as well, and PlaceAt then lays joints and bridge again
    // from the same record, with joint 0 unmoved.
    if (StartJoint != 0) {
        copy->SetStartJoint(StartJoint);
        copy->PlaceAt(record);
    }
    CopyInto(copy.get());
    return copy;
}

void TTurntableRail::Draw(const TDrawContext &dc) const
{
    // The order decides what covers what: the pit circles and the route mark are painted over the
    // bridge, and the accessories on top come last.
    TJunctionRail<TRail>::Draw(dc);
    DrawPit(dc);
    if (!(dc.Flags & TDrawFlag::NoAccessories))
        DrawAccessoriesOnTop(dc);
}

TSceneObject *TTurntableRail::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                                      int32_t ownerTag)
{
    KAVRO_CHECK(parent, "turntable built without a parent object");
    const double g = ProfileGauge;
    const double z = Joints.at(0).Z;
    const bool standing = TurntableRailImpl::IsSupportKind(Joints.at(size_t(std::clamp(StartJoint, 0, PositionCount - 1))).Support);

    auto *group = parent->AddNewChild<TSceneDummyCube>();
    group->TagObject = this;

    // The turning disc: on the ground under a raised table, else a slab whose top is the pit floor.
    auto *disc = group->AddNewChild<TSceneCylinder>();
    // In both cases the top first comes to g/60 + z. With g = 60 and z = 50, a raised table gets
    // height 51 and middle 25.5, reaching down to 0; otherwise height 30 and middle 36 give a top
    // of 51 too. The factor 0.01 turns mm into scene units.
    const double discHeight = standing ? g / 60 + z : g / 2;
    disc->Height = float(discHeight * 0.01);
    disc->BottomRadius = disc->TopRadius = float(BridgeLength / 2 * 0.01);
    disc->SetSlices(128);
    const double discMiddle = standing ? discHeight / 2 : g / 60 + z - discHeight / 2;
    disc->Position = QVector3D(float(CentreX * 0.01), float(discMiddle * 0.01), float(CentreY * 0.01));
    disc->SetTurnAngle(float(90 - Bridge->Joints.at(1).Direction));
    disc->TagObject = this;

    // The pit floor: a ring from the disc to the rim, on the disc.
    auto *floor = disc->AddNewChild<TSceneRevolutionSolid>();
    const double inner = BridgeLength / 2 * 0.01;
    const double outer = (PitDiameter - PitRimAllowance) / 2 * 0.01;
    const double half = (g / 6 + Metrics.SleeperHeight / 2) * 0.01;
    // The profile is a rectangle in radius and height, and its first corner is repeated to close
    // it. The ring's lower edge lies half a sleeper height below the disc's top as set above.
    floor->Nodes = {QPointF(inner, -half), QPointF(outer, -half), QPointF(outer, half), QPointF(inner, half),
                    QPointF(inner, -half)};
    floor->SetSlices(128);
    floor->Mat().Front.Diffuse = QVector4D(0.7f, 0.7f, 0.7f, 1);
    floor->Position = QVector3D(0, float((discHeight / 2 + g / 6) * 0.01), 0);
    floor->TagObject = this;

    // The bridge turns about its middle, the pit centre; its deck is a box without a bottom face.
    Bridge3D = Bridge->Build3D(context, group, 0, -1);
    if (Bridge3D) {
        Bridge3D->TagObject = this;
        auto *deck = Bridge3D->AddNewChild<TSceneCube>();
        deck->CubeHeight = float((Metrics.SleeperHeight + 2) * 0.01);
        deck->CubeWidth = float((Metrics.SleeperWidth + 2) * 0.01);
        deck->CubeDepth = float(BridgeLength * 0.01);
        deck->Parts = uint8_t(deck->Parts & ~cpBottom);
        deck->Mat().Front.Diffuse = QVector4D(0.6f, 0.6f, 0.6f, 1);
        deck->Position = QVector3D(0, float(-(Metrics.RailHeight / 2 - Metrics.SleeperHeight / 4) * 0.01), 0);
        deck->TagObject = this;
    }

    if (RimJoints)
        for (int32_t p = 0; p < PositionCount; ++p) {
            if (IsClosed(p))
                continue;
            // The stub lives for one pass of the loop, so it needs the piece's profile gauge
            // before building, and the object left in the scene is tagged with the turntable,
            // which outlives it.
            const std::unique_ptr<TStraightRail> stub = Stub(p);
            stub->SetProfileGauge(ProfileGauge);
            if (TSceneObject *object = stub->Build3D(context, group, 0, -1))
                object->TagObject = this;
        }

    BuildAccessories3D(context, *this, group, float((g / 4 + 1 + z) * 0.01));
    if (standing)
        disc->Height = float((g / 10 + z) * 0.01);
    return group;
}

void TTurntableRail::PlaceAt(const TJunctionPoint &joint)
{
    // The copy matters when `joint` refers to one of this piece's own joints: PlaceJoints
    // overwrites them while it still reads the record.
    const TJunctionPoint record = joint;
    PlaceJoints(record, true);
    PlaceBridge(ActiveRoute);
}

void TTurntableRail::ChangeStartJoint(int32_t index)
{
    // Index 0 is joint 0 already, so there is nothing to turn.
    if (index < 1 || index > PositionCount - 1)
        return;
    const int32_t s = StartJoint;
    // The start joint is renumbered by -index, round the circle. With 8 positions, start 5 and
    // index 2 give 3 after two forward turns; start 1 and index 3 give 1 - 3 + 8 = 6 after five
    // backward turns. The method computes no coordinates itself.
    if (index <= s) {
        for (int32_t i = 0; i < index; ++i)
            RotateLinksForward();
        SetStartJoint(s - index);
    } else {
        for (int32_t i = 0; i < PositionCount - index; ++i)
            RotateLinksBackward();
        SetStartJoint(s - index + PositionCount);
    }
}

void TTurntableRail::ResetStartJoint()
{
    const int32_t s = std::clamp(StartJoint, 0, PositionCount - 1);
    // Joint 0 is laid where joint s lies, and the links must then turn by s to stay at their
    // places on the plan. With s = 3 the start becomes 3 - 3 = 0 and the bridge ends at joint 0.
    // With s = 0 the piece is just laid again.
    PlaceAt(Reversed(Joints.at(size_t(s))));
    ChangeStartJoint(s);
}

void TTurntableRail::MoveBy(float dx, float dy)
{
    // The centre is stored apart from the joints, and the pit circles, outline and 3D disc are
    // drawn from it, so it must shift by the same amount.
    CentreX += dx;
    CentreY += dy;
    TJunctionRail<TRail>::MoveBy(dx, dy);
}

bool TTurntableRail::CanMirror() const
{
    // Evenly spaced open positions look the same in a mirror; closed positions or accessories can
    // break that symmetry.
    return TRail::CanMirror() || (ClosedPositions.empty() && Accessories.empty());
}

void TTurntableRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    points.clear();
    // Unlike CirclePoints, this leaves the ring open, without repeating its first point.
    for (const TCoord &c : CircleCoords(0, 0, PitDiameter / 2, 0.2)) {
        const TCoord p{CentreX + c.X, CentreY + c.Y};
        points.push_back(toScreen ? toScreen->PlanToScreen(p) : TPoint{DRound(p.X), DRound(p.Y)});
    }
}

void TTurntableRail::SetBridgeTunnel(uint8_t kind)
{
    TRail::SetBridgeTunnel(kind);
}

TCoord TTurntableRail::GetCenter() const
{
    return TCoord{CentreX, CentreY};
}

// The table is brought back to start joint 0 first, so that joint 0 is the position it is laid from.
void TTurntableRail::RotateAround(const TCoord &centre, float angle)
{
    ResetStartJoint();
    TJunctionRail<TRail>::RotateAround(centre, angle);
}

double TTurntableRail::GetLength() const
{
    return BridgeLength;
}

double TTurntableRail::RouteLength(int32_t route) const
{
    if (route > PositionCount - 1) {
        ReportWrongRoute(JunctionClassName(), "RouteLength", route);
        return 0;
    }
    return RimJoints ? PitDiameter : BridgeLength;
}

void TTurntableRail::WriteDefinition(QByteArray &out) const
{
    using TurntableRailImpl::AppendIntegers;
    out += "TTurntableRail";
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Number(BridgeLength).Number(PitDiameter);
    // AppendIntegers writes values alone, so the bars round the two list fields are added by hand.
    out += '|';
    AppendIntegers(out, CountedPositions());
    out += '|';
    AppendIntegers(out, ClosedPositions);
    TPlanFields(out).Integer(StartJoint).Integer(RimJoints).Number(PitRimAllowance);
    out += "\r\n";
}

// A library part keeps the counts it offers in the count field, its own first, so that a library file
// written from it offers them again.
TIntArray TTurntableRail::CountedPositions() const
{
    TIntArray counts = OfferedPositionCounts;
    // The own count must stand first, since TurntableDefinitionError measures closed and start
    // positions against the front one. Offered counts 48 and 36 with 24 positions give 24;48;36,
    // while a list already led by 24 stays as it is.
    if (counts.empty() || counts.front() != PositionCount)
        counts.insert(counts.begin(), PositionCount);
    return counts;
}

void TTurntableRail::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    if (!StartRouteAnswer(*this, JunctionClassName(), route, ActiveRoute, PositionCount, record))
        return;
    // The whole crossing is walked as one straight from the route's joint to its opposite, so with
    // rim joints the two stubs and the bridge count as a single section.
    WalkRoute(*this, TJunctionRoute{route, OppositeOf(route), {TRouteSection::Straight(RouteLength(route))}}, record,
              distance);
    // A closed position leads nowhere.
    if (record.Neighbour == this)
        record.Neighbour = nullptr;
}

int32_t TTurntableRail::GetRouteAt(int32_t joint) const
{
    if (joint < 0 || joint >= PositionCount) {
        ReportWrongJoint(JunctionClassName(), joint);
        return ActiveRoute;
    }
    // Both ends of the bridge answer with the same route. With 8 positions and route 1, joints 1
    // and 5 give 1, while joint 3 gives 3, the route that would bring the bridge there.
    return joint == OppositeOf(ActiveRoute) ? ActiveRoute : joint;
}

int32_t TTurntableRail::GetDirAtJP(int32_t joint) const
{
    // The start is tested first, which decides the case of a single position, where the opposite
    // is the same joint and the answer is 0.
    if (joint == ActiveRoute)
        return 0;
    return joint == OppositeOf(ActiveRoute) ? 1 : -1;
}

bool TTurntableRail::SameAs(const TRail &other) const
{
    if (!TJunctionRail<TRail>::SameAs(other))
        return false;
    // The cast holds only for another turntable, so the base comparison has to come before it.
    // Lists are compared in order: closed positions 1;2 and 2;1 count as different.
    const auto &o = static_cast<const TTurntableRail &>(other);
    return SameMeasure(BridgeLength, o.BridgeLength) && SameMeasure(PitDiameter, o.PitDiameter) &&
           SameMeasure(PitRimAllowance, o.PitRimAllowance) && PositionCount == o.PositionCount &&
           OfferedPositionCounts == o.OfferedPositionCounts && ClosedPositions == o.ClosedPositions &&
           SameMeasure(CentreX, o.CentreX) && SameMeasure(CentreY, o.CentreY) && RimJoints == o.RimJoints;
}

std::vector<TRail *> TTurntableRail::SubRails() const
{
    return {Bridge.get()};
}

TJunctionDrawPlan TTurntableRail::DrawPlan(int32_t f) const
{
    TJunctionDrawPlan plan;
    if (!(f & TDrawFlag::NoAccessories))
        plan.push_back({TJunctionDrawStep::Accessories, nullptr, f});
    plan.push_back({TJunctionDrawStep::Part, Bridge.get(), f & ~TDrawFlag::Sleepers});
    return plan;
}

std::vector<TPart3D> TTurntableRail::Parts3D() const
{
    return {{Bridge.get(), -1}};
}

// ---- private ------------------------------------------------------------------------------------

void TTurntableRail::PlaceBridge(int32_t position)
{
    using TurntableRailImpl::Along;
    const int32_t p = position >= 0 && position < PositionCount ? position : 0;
    TJunctionPoint start = Reversed(Joints.at(size_t(p)));
    if (RimJoints) {
        // The start points inward after the reversal, so a positive distance leads to the bridge
        // end: a pit of 400 mm and a bridge of 300 mm give 50 mm.
        const TCoord inward = Along(start.X, start.Y, start.Direction, (PitDiameter - BridgeLength) / 2);
        start.X = inward.X;
        start.Y = inward.Y;
    }
    Bridge->PlaceAt(start);
    Bridge->SetBridgeTunnel(2);
}

// Joint 0 takes the record's point itself; the others are laid round the centre from its direction.
// Placing again (not constructing) clears the support kinds unless the heights are to be kept.
void TTurntableRail::PlaceJoints(const TJunctionPoint &record, bool placing)
{
    using TurntableRailImpl::Along;
    const double r = JointRadius();
    const TCoord centre = Along(record.X, record.Y, record.Direction, r);
    CentreX = centre.X;
    CentreY = centre.Y;
    // Turning the inward record by 180 degrees gives joint 0's outward direction. A record
    // direction of 90 with 4 positions yields -90, 0, 90 and 180 before normalizing.
    const double first = record.Direction - 180;
    for (int32_t i = 0; i < PositionCount; ++i) {
        TJunctionPoint &j = Joints[size_t(i)];
        const double direction = NormalizeAngle(first + i * 360.0 / PositionCount);
        // Going to the centre and back could shift joint 0 by a rounding error, away from the
        // point it was laid on.
        const TCoord at = i == 0 ? TCoord{record.X, record.Y} : Along(CentreX, CentreY, direction, r);
        j.X = at.X;
        j.Y = at.Y;
        j.Direction = direction;
        j.Structure = record.Structure;
        if (!placing) {
            j.Z = record.Z;
            j.Support = record.Support;
        } else if (!KeepHeights) {
            j.Z = record.Z;
            j.Support = 0;
        }
    }
}

std::unique_ptr<TStraightRail> TTurntableRail::Stub(int32_t position) const
{
    auto stub = std::make_unique<TStraightRail>(QString(), QString(), Metrics, Reversed(Joints.at(size_t(position))),
                                                (PitDiameter - BridgeLength) / 2, false);
    // The stub is a new piece of its own, so it takes over the colour and property flags to look
    // like part of the table.
    stub->SetColor(Color);
    stub->SetPropFlags(PropFlags);
    return stub;
}

bool TTurntableRail::IsClosed(int32_t position) const
{
    // The self-link set at construction is read here, not the ClosedPositions list.
    return Joints.at(size_t(position)).Neighbour == this;
}

void TTurntableRail::DrawPit(const TDrawContext &dc) const
{
    using TurntableRailImpl::CirclePoints;
    if (RimJoints)
        for (int32_t p = 0; p < PositionCount; ++p)
            if (!IsClosed(p))
                Stub(p)->Draw(dc.WithFlags(dc.Flags & ~TDrawFlag::Sleepers));
    if (dc.Flags & TDrawFlag::ShowRoutes)
        DrawActivePosition(dc);
    dc.Canvas.Polyline(CirclePoints(dc.View, CentreX, CentreY, (PitDiameter - PitRimAllowance) / 2, 0.1));
    dc.Canvas.Polyline(CirclePoints(dc.View, CentreX, CentreY, BridgeLength / 2, 0.1));
}

void TTurntableRail::DrawActivePosition(const TDrawContext &dc) const
{
    using TurntableRailImpl::Along;
    const int32_t p = ActiveRoute >= 0 && ActiveRoute < PositionCount ? ActiveRoute : 0;
    const TJunctionPoint &joint = Joints.at(size_t(p));
    // The gap between rim and bridge sets the mark's length, but never below a tenth of the
    // bridge, so the mark stays visible when the gap is small or zero. A pit of 400 and a bridge
    // of 300 give 50: with rim joints the mark runs from 25 to 75 mm inside the joint, across the
    // bridge end; otherwise from 25 mm outside it to 25 mm inside.
    const double g = std::max((PitDiameter - BridgeLength) / 2, BridgeLength / 10);
    const double inward = joint.Direction + 180;
    const TCoord from = RimJoints ? Along(joint.X, joint.Y, inward, g / 2) : Along(joint.X, joint.Y, joint.Direction, g / 2);
    const TCoord to = Along(joint.X, joint.Y, inward, RimJoints ? 1.5 * g : g / 2);
    TCanvas &canvas = dc.Canvas;
    // DrawPit draws its circles on the same canvas straight after this mark, so the pen has to be
    // put back.
    const TPen kept = canvas.Pen;
    canvas.Pen.Color = dc.View.DrawOptions().RouteColor;
    canvas.Pen.Width = RouteMarkPenWidth(dc.View, Metrics);
    const TPoint a = dc.View.PlanToScreen(from);
    const TPoint b = dc.View.PlanToScreen(to);
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
    canvas.Pen = kept;
}

// ---- definition check ---------------------------------------------------------------------------

QString TurntableDefinitionError(const QString &name, const TIntArray &counts, const TIntArray &closed,
                                 int32_t startJoint)
{
    const QString head = QStringLiteral("The turntable \"%1\" was not made: ").arg(ShownFileText(name));
    const auto fits = [](int32_t count) { return count >= 1 && count <= MaxTurntablePositions; };
    if (counts.empty())
        return head + QStringLiteral("it has no positions.");
    for (int32_t count : counts)
        if (!fits(count))
            return head + QStringLiteral("a position count of %1 does not lie between 1 and %2.")
                              .arg(count)
                              .arg(MaxTurntablePositions);
    // The front count is the table's own, and the tests above ensure that it exists and is at
    // least 1. With counts 48;24, closed position 30 fits and 48 is refused.
    const int32_t n = counts.front();
    for (int32_t k : closed)
        if (k < 0 || k >= n)
            return head + QStringLiteral("the closed position %1 is not one of its %2 positions.").arg(k).arg(n);
    if (startJoint < 0 || startJoint >= n)
        return head + QStringLiteral("the start position %1 is not one of its %2 positions.").arg(startJoint).arg(n);
    return QString();
}
