/*
 * Keeps a junction and the sub-rails it is made of in step, and answers questions about its
 * routes. A derived class lays its parts in PlaceParts and names the joints to copy in
 * JointSources; the template copies their geometry into the junction's own joints, which alone
 * hold the links to neighbours. Setters pass their value on to the parts, and drawing follows the
 * steps of DrawPlan. Positions on a route, and the 3D track while trains run, come from a
 * temporary flexible rail laid from the route's sections. Mirroring takes two calls:
 * PrepareMirrorAccessories before any change, FinishMirror after it.
 */
#include "switchwork/junction_rail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "foundation/plan_view.h"
#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/once_reports.h"
#include "foundation/text_routines.h"
#include "track/accessory_3d.h"
#include "track/build_context_3d.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"
#include "track/flex_rail.h"
#include "track/library_piece_source.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "track/supports_3d.h"

namespace JunctionRailImpl {

// Gives a sub-rail the groups it builds with for one 3D build and takes them away again on every exit,
// also when the build throws. Sub-rails own no accessories of their own.
class TLentGroups {
public:
    TLentGroups(TRail &part, const TAccessories &groups) : Part(part), Lent(!groups.empty())
    {
        // With no groups to lend, the part keeps its own list and the destructor leaves it alone
        // too.
        if (Lent) {
            // The swap puts the part's own list aside in Kept; the destructor swaps it back, and
            // the lent copy dies with this object.
            std::swap(Kept, Part.Accessories);
            Part.Accessories = groups;
        }
    }
    ~TLentGroups()
    {
        if (Lent)
            std::swap(Kept, Part.Accessories);
    }
    // A copy would swap the lists a second time when destroyed and leave the part with the wrong
    // one.
    TLentGroups(const TLentGroups &) = delete;
    TLentGroups &operator=(const TLentGroups &) = delete;

private:
    // Held by reference, so the part has to outlive the loan.
    TRail &Part;
    bool Lent;
    TAccessories Kept;
};

// Gives every object below `object` that the sub-rail `from` tagged to the junction instead: a sub-rail
// that is a junction itself tags its own parts with itself, and it is never in the plan to be picked.
void Retag(TSceneObject &object, const TSceneTagObject *from, TSceneTagObject *to)
{
    // The search goes on below an object whether or not it matched. Tags that point to anything
    // else are kept.
    if (object.TagObject == from)
        object.TagObject = to;
    for (const auto &child : object.Children())
        Retag(*child, from, to);
}

// Lays one route as a finished flexible piece from its start joint and builds its sections with the
// route's number as their route mark; every object made is picked as the junction, and the walk is
// freed again.
void BuildRouteWalk3D(const TBuild3DContext &context, const TRail &junction, TSceneTagObject &owner,
                      const TJunctionRoute &route, int32_t routeTag, double profileGauge, TSceneObject &group)
{
    // The start joint points out of the junction, so it is reversed to lay the walk inwards.
    TFlexRail walk(QString(), QString(), junction.Metrics, Reversed(junction.Joints.at(size_t(route.StartJoint))),
                   junction.GetLength(), 1.0, false);
    walk.ExactSections = true;
    for (const TRouteSection &s : route.Sections) {
        if (s.Curved)
            walk.AddCurvedSection(s.Hand, false, s.Radius, s.Angle);
        else
            walk.AddStraightSection(s.Length);
    }
    walk.SetFinished(true);
    walk.SetProfileGauge(profileGauge);
    std::vector<TSceneObject *> objects;
    walk.Build3DSections(context, &group, 0, objects, routeTag);
    // The walk is destroyed when this function returns; an object still tagged with it would point
    // to freed memory.
    Retag(group, &walk, &owner);
}

} // namespace JunctionRailImpl

// ---- free helpers ---------------------------------------------------------------------------

TJunctionPoint Reversed(const TJunctionPoint &joint)
{
    // Turns an outward joint into an inward placement record, or the other way round. Everything
    // but the direction is kept, links included.
    TJunctionPoint r = joint;
    r.Direction = NormalizeAngle(r.Direction + 180);
    return r;
}

void ReportWrongRoute(const char *className, const char *operation, int32_t route)
{
    // The text reads, for example, "TDoubleCrossoverRail.RouteLength: Wrong route (7)".
    ReportOnce(QLatin1String(className) + QLatin1Char('.') + QLatin1String(operation) +
               QStringLiteral(": Wrong route (") + QString::number(route) + QLatin1Char(')'));
}

void ReportWrongJoint(const char *className, int32_t joint)
{
    ReportOnce(QLatin1String(className) + QStringLiteral(".GetRouteAt: Wrong JP (") + QString::number(joint) +
               QLatin1Char(')'));
}

void ClearRouteRecord(const TRail &junction, TJunctionPoint &record)
{
    record.X = 0;
    record.Y = 0;
    record.Z = -1;
    record.Direction = 0;
    // The record needs a pointer to a non-const rail; the junction itself is not changed here.
    record.Owner = const_cast<TRail *>(&junction);
    record.Neighbour = nullptr;
}

bool StartRouteAnswer(const TRail &junction, const char *className, int32_t &route, int32_t activeRoute,
                      int32_t routeCount, TJunctionPoint &record)
{
    // Cleared before the route is checked, so that a wrong route also leaves the caller a defined
    // record.
    ClearRouteRecord(junction, record);
    // The route is passed by reference: the caller goes on with the resolved number, not with the
    // negative one.
    if (route < 0)
        route = activeRoute;
    if (route >= 0 && route < routeCount)
        return true;
    ReportWrongRoute(className, "GetDataAt", route);
    return false;
}

void AppendLayerPasses(TJunctionDrawPlan &plan, std::span<const TRail *const> parts, int32_t flags, int32_t clear)
{
    using namespace TDrawFlag;
    // The passes draw the bed, then the colour fill, then the sleepers, the last two only if the
    // caller's flags ask for them. Rails are left out of all three and must be added by the
    // caller.
    const int32_t passes[] = {PassFlags(flags, NoRails | NoJoints | NoLabel, ColorFill | Sleepers | clear),
                              PassFlags(flags, NoRails | NoBed | NoJoints | NoLabel, Sleepers | clear),
                              PassFlags(flags, NoRails | NoBed | NoJoints | NoLabel, ColorFill | clear)};
    // Passes form the outer loop, so one layer is finished over all the parts before the next
    // begins; the other way round, a later part's bed would cover an earlier part's sleepers.
    for (int32_t pass : passes)
        for (const TRail *part : parts)
            plan.push_back({TJunctionDrawStep::Part, part, pass});
}

double SectionsLength(const std::vector<TRouteSection> &sections)
{
    double length = 0;
    // A curve counts with its arc: radius 400 and 30 degrees give 209.44 mm, and with a straight
    // of 50 the sum is 259.44. An empty list gives 0.
    for (const TRouteSection &s : sections)
        length += s.Curved ? s.Radius * s.Angle * M_PI / 180 : s.Length;
    return length;
}

void ReversePartIf(TRail *part, bool wanted)
{
    // A null part is allowed, so an optional part can keep its place in a list of parts.
    if (part && wanted)
        part->ChangeStartJoint(1);
}

void ResetCurvePart(TCurvedRail &curve)
{
    if (curve.StartJoint != 0)
        curve.FlipDirection();
    curve.ResetStartJoint();
}

bool StartJunctionDefinition(const TRail &junction, QByteArray &out, const char *className,
                             const char *referenceSuffix)
{
    // After false the caller must write nothing more, as the reference stands for the whole
    // definition. After true it adds its own fields and the line end.
    if (WriteLibraryReference(out, junction, referenceSuffix))
        return false;
    out += className;
    TPlanFields(out).TrimmedText(junction.Name).Text(junction.PartNumber);
    return true;
}

// The walk is a flexible piece laid from the start joint with the route's sections; it is as long as
// the whole junction or the route may be (a turntable's route crosses the pit, longer than its bridge), so
// that no section is cut short. It is built anew on every call: trains
// ask for every car in every frame, and a cached walk would have to follow every change of the piece.
void WalkRoute(const TRail &junction, const TJunctionRoute &route, TJunctionPoint &record, double distance)
{
    const TJunctionPoint &start = junction.Joints.at(size_t(route.StartJoint));
    const double reach = std::max(junction.GetLength(), SectionsLength(route.Sections));
    TFlexRail walk(QString(), QString(), junction.Metrics, Reversed(start), reach, 1.0, false);
    walk.ExactSections = true;
    for (const TRouteSection &s : route.Sections) {
        if (s.Curved)
            walk.AddCurvedSection(s.Hand, false, s.Radius, s.Angle);
        else
            walk.AddStraightSection(s.Length);
    }
    // The piece reports its route's length as the sum of its parts, which may differ from the sum of
    // the walk's sections in the last bits; a train entering at the far end starts at that length, so a
    // distance within that rounding of an end is the end itself.
    const double length = walk.GetLength();
    // The tolerance grows with the length but never falls below 1e-9 mm: a route of 500 mm allows
    // 5e-7 mm.
    const double slack = 1e-9 * std::max(1.0, length);
    if (distance > length && distance - length <= slack)
        distance = length;
    else if (distance < 0 && distance >= -slack)
        distance = 0;
    if (distance >= 0 && distance <= length) {
        walk.GetDataAt(0, record, distance);
        // On the route itself the record gives a place on this junction, so no neighbour is named.
        record.Neighbour = nullptr;
    } else if (distance > length) {
        // Past the end X and Y are no coordinates: X is the distance run beyond the end and Y the
        // joint passed. On a route of 500 mm, distance 512 gives X = 12 and the end joint in Y,
        // from which the caller can go on in the neighbour.
        record.Neighbour = junction.Joints.at(size_t(route.EndJoint)).Neighbour;
        record.X = distance - length;
        record.Y = route.EndJoint;
    } else {
        // The same for running back over the start: distance −12 gives X = 12 and the start joint
        // in Y.
        record.Neighbour = start.Neighbour;
        record.X = std::fabs(distance);
        record.Y = route.StartJoint;
    }
    // Set last, whichever branch was taken, because the temporary walk is gone after the return
    // and must not stay behind as the owner.
    record.Owner = const_cast<TRail *>(&junction);
}

// ---- mirroring ------------------------------------------------------------------------------

bool PrepareMirrorAccessories(const TRail &junction, TMirrorAccessories &plan)
{
    // Chooses how the accessories are to be mirrored while the junction is still unchanged.
    // Counterpart is filled only for TakeCounterpart, so a piece left from an earlier use of the
    // plan is dropped first.
    plan.Counterpart.reset();
    if (junction.MirrorLibrary.isEmpty()) {
        plan.Action = TMirrorAccessories::FlipMarked;
        return true;
    }
    // A piece that is itself a library reference needs no fetch here: FinishMirror only replaces
    // the reference.
    if (!junction.LibraryRef.isEmpty() && junction.MirrorLibrary.contains(QLatin1Char('/'))) {
        plan.Action = TMirrorAccessories::TakeReference;
        return true;
    }
    plan.Action = TMirrorAccessories::TakeCounterpart;
    plan.Counterpart = FetchLibraryPiece(junction.MirrorLibrary, junction.MirrorName, junction.MirrorPartNumber);
    if (plan.Counterpart)
        return true;
    ReportOnce(QStringLiteral("The mirror image \"%1\" (%2) of \"%3\" was not found in the library \"%4\"; "
                              "the piece was not mirrored.")
                   .arg(ShownFileText(junction.MirrorName), ShownFileText(junction.MirrorPartNumber), ShownFileText(junction.Name),
                        ShownFileText(junction.MirrorLibrary)),
               TMsgDlgType::mtWarning);
    // The caller has to stop on false, since FinishMirror would then find no counterpart to copy
    // from.
    return false;
}

void FinishMirror(TRail &junction, TMirrorAccessories &plan, TRail &labelCarrier, bool exchangeNames)
{
    switch (plan.Action) {
    case TMirrorAccessories::FlipMarked:
        for (int32_t g = 0; g < junction.AccessoryGroupCount(); ++g) {
            const TRailAccessories &group = junction.GetAccessoryGroup(g);
            // The first row's Flip decides for the whole group; an empty group has no first row
            // and is passed over.
            if (!group.empty() && group.front().Flip)
                junction.MirrorAccessoryGroup(g);
        }
        break;
    case TMirrorAccessories::TakeReference:
        junction.LibraryRef = junction.MirrorLibrary;
        break;
    case TMirrorAccessories::TakeCounterpart:
        junction.Accessories.clear();
        for (const TRailAccessories &group : plan.Counterpart->Accessories) {
            if (group.empty())
                continue;
            // The first row opens the new group, and the remaining rows are then put into it; as
            // the group just added, it has the index AccessoryGroupCount() − 1.
            junction.AddAccessoryGroup(group.front(), false);
            if (group.size() > 1)
                junction.InsertAccessoryRows(group, 1, junction.AccessoryGroupCount() - 1);
        }
        junction.LibraryRef = plan.Counterpart->LibraryRef;
        // Releases the fetched piece once its groups and reference have been copied.
        plan.Counterpart.reset();
        break;
    }
    if (!exchangeNames || (junction.MirrorName.isEmpty() && junction.MirrorPartNumber.isEmpty()))
        return;
    // Copied before anything is overwritten, since the carrier may be the junction itself. As the
    // old texts become the mirror texts, mirroring again brings them back.
    const QString oldName = labelCarrier.Name;
    const QString oldNumber = labelCarrier.PartNumber;
    junction.Name = junction.MirrorName;
    junction.PartNumber = junction.MirrorPartNumber;
    junction.MirrorName = oldName;
    junction.MirrorPartNumber = oldNumber;
    labelCarrier.SetName(junction.Name);
    labelCarrier.SetPartNumber(junction.PartNumber);
}

// ---- TJunctionRail --------------------------------------------------------------------------

template <class TBase>
TJunctionRail<TBase>::TJunctionRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics)
{
    this->Name = name;
    this->PartNumber = partNumber;
    this->Metrics = metrics;
    // The profile gauge starts as the track gauge and can be changed on its own later. Parts are
    // not laid here: during this constructor virtual calls don't reach the derived class, so its
    // own constructor calls BuildJoints.
    this->ProfileGauge = metrics.Gauge;
}

template <class TBase>
void TJunctionRail<TBase>::SetName(const QString &name)
{
    TBase::SetName(name);
    // A junction without a label carrier returns null and keeps the name to itself.
    if (TRail *carrier = LabelCarrier())
        carrier->SetName(name);
}

template <class TBase>
void TJunctionRail<TBase>::SetPartNumber(const QString &number)
{
    if (TRail *carrier = LabelCarrier())
        carrier->SetPartNumber(number);
    TBase::SetPartNumber(number);
}

template <class TBase>
void TJunctionRail<TBase>::SetMetrics(const TRailMetrics &metrics)
{
    TBase::SetMetrics(metrics);
    for (TRail *part : SubRails())
        part->SetMetrics(metrics);
}

template <class TBase>
void TJunctionRail<TBase>::SetJoint(int32_t index, const TJunctionPoint &joint)
{
    const bool valid = index >= 0 && index < this->JointCount();
    // The old height must be read before the base overwrites it. For an index out of range it is
    // set to the new height, so that no change is seen.
    const double before = valid ? this->Joints[size_t(index)].Z : joint.Z;
    TBase::SetJoint(index, joint);
    // A junction is level, so a new height at one joint is given to the whole piece: with all
    // joints at 0, setting one to 20 lifts every joint and part to 20.
    if (joint.Z != before)
        SetAllHeights(joint.Z);
}

template <class TBase>
void TJunctionRail<TBase>::SetHeights(const THeights &heights)
{
    // Surplus heights are ignored, and joints without an entry are not set by this loop.
    const size_t n = std::min(heights.size(), this->Joints.size());
    for (size_t i = 0; i < n; ++i) {
        // Read afresh in each turn, because the SetJoint before may have changed every height.
        // With unequal entries the later ones win: 10, 20, 30 leaves the piece at 30.
        TJunctionPoint j = this->Joints[i];
        j.Z = heights[i].Z;
        j.Support = heights[i].Support;
        SetJoint(int32_t(i), j);
    }
}

template <class TBase>
void TJunctionRail<TBase>::SetColor(TColor color)
{
    TBase::SetColor(color);
    // Reaches only the parts that exist now. A class that makes its parts anew in PlaceParts has
    // to give them the colour again, as the double crossover does.
    for (TRail *part : SubRails())
        part->SetColor(color);
}

template <class TBase>
void TJunctionRail<TBase>::SetPropFlags(uint16_t flags)
{
    TBase::SetPropFlags(flags);
    for (TRail *part : SubRails())
        part->SetPropFlags(flags);
}

template <class TBase>
void TJunctionRail<TBase>::SetProfileGauge(double value)
{
    TBase::SetProfileGauge(value);
    for (TRail *part : SubRails())
        part->SetProfileGauge(value);
}

template <class TBase>
int32_t TJunctionRail<TBase>::GetMemorySize() const
{
    // Summed in 64 bits and checked after each part, so that too large a total throws and does not
    // wrap in the 32-bit result.
    int64_t size = TBase::GetMemorySize();
    for (const TRail *part : SubRails()) {
        size += part->GetMemorySize();
        if (size > std::numeric_limits<int32_t>::max())
            throw EKavroError(QStringLiteral("Arithmetic overflow"));
    }
    return int32_t(size);
}

template <class TBase>
void TJunctionRail<TBase>::Draw(const TDrawContext &dc) const
{
    for (const TJunctionDrawStep &step : DrawPlan(dc.Flags)) {
        // Each step carries its own flags, which replace those of the caller for that step alone.
        const TDrawContext pass = dc.WithFlags(step.Flags);
        switch (step.Kind) {
        case TJunctionDrawStep::Part:
            step.Piece->Draw(pass);
            break;
        case TJunctionDrawStep::Accessories:
            // Called by its qualified name, because a virtual call would come back into this
            // method and never end.
            this->TRail::Draw(pass);
            break;
        case TJunctionDrawStep::BallastAccessories:
            this->DrawAccessories(pass, true);
            break;
        case TJunctionDrawStep::JointMarkers:
            for (const TJunctionPoint &joint : this->Joints)
                this->DrawJointMarker(pass, joint, 0);
            break;
        case TJunctionDrawStep::AccessoriesOnTop:
            this->DrawAccessoriesOnTop(pass);
            break;
        case TJunctionDrawStep::Label:
            DrawOwnLabel(pass);
            break;
        }
    }
}

template <class TBase>
TSceneObject *TJunctionRail<TBase>::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                                            int32_t ownerTag)
{
    KAVRO_CHECK(parent, "junction built without a parent object");
    auto *group = parent->template AddNewChild<TSceneDummyCube>();
    group->TagObject = this;
    // While trains run, whole routes are built in place of the parts. An empty list, from the mode
    // or from the class, makes the loop further down build the parts.
    const std::vector<TJunctionRoute> walks =
        context.TrainRunningMode ? RouteWalks3D() : std::vector<TJunctionRoute>();
    for (size_t r = 0; r < walks.size(); ++r)
        JunctionRailImpl::BuildRouteWalk3D(context, *this, *this, walks[r],
                                           walks[r].RouteTag >= 0 ? walks[r].RouteTag : int32_t(r),
                                           SubRails().front()->ProfileGauge,
                                           *group);
    const TAccessories groups = AccessoriesForParts();
    for (const TPart3D &p : walks.empty() ? Parts3D() : std::vector<TPart3D>()) {
        // Has to be a named variable: it gives the groups back at the end of each turn, after the
        // part has been built, while an unnamed temporary would do so at once.
        const JunctionRailImpl::TLentGroups lent(*p.Piece, groups);
        // The part gets 0 for supports, since the junction builds its own below, one at each
        // joint. A part that builds nothing returns null.
        if (TSceneObject *object = p.Piece->Build3D(context, group, 0, p.RouteTag)) {
            object->TagObject = this;
            if (const auto *nested = dynamic_cast<const TSceneTagObject *>(p.Piece))
                JunctionRailImpl::Retag(*object, nested, this);
        }
    }
    if (supports)
        for (const TJunctionPoint &joint : this->Joints)
            BuildSupport3D(group, joint, this->Metrics.SleeperWidth * 1.75f, 5);
    // Joint 0 gives the height for the whole level piece. Profile gauge 16 and Z 20 make 4 + 1 +
    // 20 = 25, passed on as 0.25.
    const double base = this->ProfileGauge / 4 + 1 + this->Joints.at(0).Z;
    BuildAccessories3D(context, *this, group, float(base * 0.01));
    return group;
}

// The record is copied first: it may be one of the junction's own joints, which placing rewrites.
template <class TBase>
void TJunctionRail<TBase>::PlaceAt(const TJunctionPoint &joint)
{
    const TJunctionPoint record = joint;
    PlaceParts(record);
    // JointSources is asked only after PlaceParts, which may have replaced the parts it points
    // into. Just place, height and direction are copied, so the links survive.
    CopyJointGeometries(JointSources());
    TakeRecordBytes(record);
}

// Reversing a plain piece or re-anchoring an inner junction keeps it where it is, so the joints can be
// read again from the sub-rails in the new order; the piece is not placed again. The start joint is
// the joint of the points, where every route starts.
template <class TBase>
void TJunctionRail<TBase>::ChangeStartJoint(int32_t index)
{
    for (const TAnchorChange &c : AnchorChanges()) {
        // Without an entry for the present anchor and this joint, nothing changes at all.
        if (c.From != Anchor || c.Joint != index)
            continue;
        const std::vector<TRail *> parts = AnchorParts();
        for (size_t i = 0; i < parts.size(); ++i)
            ReversePartIf(parts[i], ((c.Reverse >> i) & 1) != 0);
        // The new anchor must be stored before the calls below, because inner parts, joint sources
        // and routes can depend on it.
        Anchor = c.To;
        AnchorInnerParts();
        CopyJointGeometries(JointSources());
        // The joints have new numbers but the ends have not moved, so the links are moved along to
        // keep each neighbour at its own end.
        MoveLinks(c.Links, index);
        this->StartJoint = Route(0).StartJoint;
        return;
    }
}

template <class TBase>
void TJunctionRail<TBase>::ResetStartJoint()
{
    ChangeStartJoint(this->StartJoint);
    for (TRail *part : SubRails()) {
        // Curves go through ResetCurvePart, which also flips the direction of a curve whose start
        // joint was changed.
        if (auto *curve = dynamic_cast<TCurvedRail *>(part))
            ResetCurvePart(*curve);
        else
            part->ResetStartJoint();
    }
    // Resetting the parts one by one doesn't keep them together, so the junction is laid again
    // from joint 0, which becomes an inward record.
    this->PlaceAt(Reversed(this->Joints.at(0)));
}

template <class TBase>
void TJunctionRail<TBase>::MoveBy(float dx, float dy)
{
    for (TRail *part : SubRails())
        part->MoveBy(dx, dy);
    // Parts and joints shift by the same amount and so stay together without a new placement.
    // TRail's version is named outright to move the junction's own joints.
    this->TRail::MoveBy(dx, dy);
}

template <class TBase>
void TJunctionRail<TBase>::SetBridgeTunnel(uint8_t kind)
{
    TBase::SetBridgeTunnel(kind);
    for (TRail *part : SubRails())
        part->SetBridgeTunnel(kind);
}

template <class TBase>
void TJunctionRail<TBase>::RotateAround(const TCoord &centre, float angle)
{
    this->TRail::RotateAround(centre, angle);
    // The base turns only the junction's own data. The parts are not turned singly but laid again
    // from the turned joint 0, and the joints are read back from them, so the two can't drift
    // apart.
    this->PlaceAt(Reversed(this->Joints.at(0)));
}

template <class TBase>
double TJunctionRail<TBase>::GetLength() const
{
    // Counts every part, those of all routes together, so it is not the length of any one route;
    // RouteLength gives that.
    double length = 0;
    for (const TRail *part : SubRails())
        length += part->GetLength();
    return length;
}

template <class TBase>
void TJunctionRail<TBase>::SetAllHeights(double z)
{
    TBase::SetAllHeights(z);
    for (TRail *part : SubRails())
        part->SetAllHeights(z);
}

template <class TBase>
void TJunctionRail<TBase>::GetShapeAt(TPoints &points, double distance, double length, double width) const
{
    // A junction gives no shape for a distance: the list comes back empty whatever is asked.
    points.clear();
}

template <class TBase>
double TJunctionRail<TBase>::HeightAt(double distance) const
{
    // The piece is level, so joint 0 answers for every distance.
    return this->Joints.empty() ? 0 : this->Joints[0].Z;
}

template <class TBase>
void TJunctionRail<TBase>::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    // On a wrong route the caller gets the cleared record, and no walk is laid.
    if (!StartRouteAnswer(*this, JunctionClassName(), route, this->ActiveRoute, RouteCount(), record))
        return;
    WalkRoute(*this, Route(route), record, distance);
}

// The answer goes by the ends themselves, whichever end is joint 0: a piece laid from a far end keeps
// that joint order until it is written, and a train entering there must take the route it enters.
template <class TBase>
int32_t TJunctionRail<TBase>::GetRouteAt(int32_t joint) const
{
    for (int32_t r = 0; r < RouteCount(); ++r) {
        const TJunctionRoute route = Route(r);
        // At the points the setting decides, so the active route is the answer. At a far end the
        // route ending there is returned whatever the setting; with route 0 to A and route 1 to B,
        // entering at B gives 1.
        if (r == 0 && joint == route.StartJoint)
            return this->ActiveRoute;
        if (joint == route.EndJoint)
            return r;
    }
    ReportWrongJoint(JunctionClassName(), joint);
    return 0;
}

template <class TBase>
int32_t TJunctionRail<TBase>::GetDirAtJP(int32_t joint) const
{
    return DirFromPoints(joint, Route(0).StartJoint);
}

template <class TBase>
bool TJunctionRail<TBase>::SameAs(const TRail &other) const
{
    if (!TBase::SameAs(other))
        return false;
    const std::vector<TRail *> mine = SubRails();
    // The cast rests on the base comparison above. The parts are then compared pairwise, so their
    // order in SubRails matters.
    const std::vector<TRail *> theirs = static_cast<const TJunctionRail &>(other).SubRails();
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (!SamePart(*mine[i], *theirs[i]))
            return false;
    return true;
}

// A sub-rail reversed by a start-joint change lies where one laid from its other end lies, with the
// other start joint; placing again gives its joints the junction's bytes. Neither is the junction's
// state, so only the class, the shape, the place and what is passed on to it count.
template <class TBase>
bool TJunctionRail<TBase>::SamePart(const TRail &a, const TRail &b)
{
    // The class is compared first, because the casts of `b` further down depend on it.
    if (typeid(a) != typeid(b) || a.Name != b.Name || a.PartNumber != b.PartNumber || a.Color != b.Color ||
        a.PropFlags != b.PropFlags || !(a.Metrics == b.Metrics) || a.Joints.size() != b.Joints.size())
        return false;
    for (size_t i = 0; i < a.Joints.size(); ++i) {
        const TJunctionPoint &p = a.Joints[i];
        const TJunctionPoint &q = b.Joints[i];
        // Places and directions are compared with the tolerant helpers, as they come from
        // calculation and can differ in the last bits.
        if (!TRail::SameMeasure(p.X, q.X) || !TRail::SameMeasure(p.Y, q.Y) || !TRail::SameMeasure(p.Z, q.Z) ||
            !TRail::SameDirection(p.Direction, q.Direction))
            return false;
    }
    // A sub-rail that is a junction is compared part by part in turn, and its active route has to
    // agree too.
    if (const auto *junction = dynamic_cast<const TJunctionRail<TRail> *>(&a)) {
        const std::vector<TRail *> mine = junction->SubRails();
        const std::vector<TRail *> theirs = static_cast<const TJunctionRail<TRail> &>(b).SubRails();
        if (mine.size() != theirs.size() || a.ActiveRoute != b.ActiveRoute)
            return false;
        for (size_t i = 0; i < mine.size(); ++i)
            if (!SamePart(*mine[i], *theirs[i]))
                return false;
        return true;
    }
    if (const auto *s = dynamic_cast<const TStraightRail *>(&a))
        return TRail::SameMeasure(s->Length, static_cast<const TStraightRail &>(b).Length);
    if (const auto *c = dynamic_cast<const TCurvedRail *>(&a)) {
        const auto &d = static_cast<const TCurvedRail &>(b);
        return TRail::SameMeasure(c->Radius, d.Radius) && TRail::SameDirection(c->Angle, d.Angle) && c->Hand == d.Hand;
    }
    // For other classes the joints and the values compared above decide.
    return true;
}

template <class TBase>
void TJunctionRail<TBase>::TakeRecordBytes(const TJunctionPoint &record)
{
    for (TJunctionPoint &j : this->Joints) {
        j.Structure = record.Structure;
        // With KeepHeights the joints keep their own supports; the structure byte is taken from
        // the record in either case.
        if (!this->KeepHeights)
            j.Support = record.Support;
    }
}

template <class TBase>
void TJunctionRail<TBase>::AppendJoint(const TJunctionPoint &source)
{
    // The source belongs to a sub-rail, so the copy gets the junction as owner and starts
    // unlinked; ConnectJoint makes the links later.
    TJunctionPoint j = source;
    j.Owner = this;
    j.Neighbour = nullptr;
    this->AddJoint(j);
}

template <class TBase>
void TJunctionRail<TBase>::CopyJointGeometry(int32_t index, const TJunctionPoint &source)
{
    // Copied field by field, because assigning the whole point would overwrite owner, neighbour,
    // support and structure.
    TJunctionPoint &j = this->Joints.at(size_t(index));
    j.X = source.X;
    j.Y = source.Y;
    j.Z = source.Z;
    j.Direction = source.Direction;
}

template <class TBase>
void TJunctionRail<TBase>::CopyJointGeometries(std::span<const TJunctionPoint *const> sources)
{
    for (size_t i = 0; i < sources.size(); ++i)
        CopyJointGeometry(int32_t(i), *sources[i]);
}

template <class TBase>
void TJunctionRail<TBase>::MoveLinks(TLinkMove move, int32_t index)
{
    switch (move) {
    case TLinkMove::Swap01:
        this->SwapJointLinks(0, 1);
        break;
    case TLinkMove::Swap02:
        this->SwapJointLinks(0, 2);
        break;
    case TLinkMove::Forward:
        this->RotateLinksForward();
        break;
    case TLinkMove::Backward:
        this->RotateLinksBackward();
        break;
    // The one case that uses `index`; the others name their joints themselves.
    case TLinkMove::Across:
        SwapLinksAcross(index);
        break;
    }
}

template <class TBase>
void TJunctionRail<TBase>::SwapLinksAcross(int32_t index)
{
    // For a piece with four joints and index 1 to 3, each joint k trades links with k ^ index:
    // index 1 swaps 0 with 1 and 2 with 3, index 2 swaps 0 with 2 and 1 with 3, index 3 swaps 0
    // with 3 and 1 with 2.
    const int32_t other = index == 1 ? 2 : 1;
    this->SwapJointLinks(0, index);
    this->SwapJointLinks(other, other ^ index);
}

template <class TBase>
void TJunctionRail<TBase>::BuildJoints(const TJunctionPoint &placement, bool connect)
{
    // To be called once, from the derived constructor and after its measures are set: the parts
    // must exist before their joints are read, and each call appends joints.
    PlaceParts(placement);
    for (const TJunctionPoint *source : JointSources())
        AppendJoint(*source);
    TakeRecordBytes(placement);
    FinishConstruction(placement, connect);
}

template <class TBase>
void TJunctionRail<TBase>::FinishConstruction(const TJunctionPoint &placement, bool connect)
{
    // One entry for each joint, so the joints must be complete by now. Only joint 0 is linked, to
    // the owner of the placement record.
    this->Supports.assign(this->Joints.size(), spNone);
    if (connect)
        this->ConnectJoint(0, placement.Owner);
}

// The member definitions stand in this source file, so a junction on another base class needs its
// own line here to link.
template class TJunctionRail<TRail>;
template class TJunctionRail<TSideRail>;
