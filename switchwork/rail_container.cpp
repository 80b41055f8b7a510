/*
 * Builds one track piece out of several rail parts that keep a fixed position to each other. Each
 * part has an offset, a rotation and a joint map; joints with a map value above 0 become joints of
 * the whole piece, numbered part by part. Laying starts at part 0, places the parts and then
 * copies their outer joints into the piece, while heights set on the piece go back to the parts.
 * Routes name a start joint, an end joint and parts, and serve lengths, positions, drawing and 3D
 * tags. The first part must exist before others are added, as they are laid from joint 0.
 */
#include "switchwork/rail_container.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QStringList>

#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/once_reports.h"
#include "foundation/text_routines.h"
#include "platform/canvas.h"
#include "platform/check.h"
#include "platform/scene3d/scene_object.h"
#include "track/accessory_3d.h"
#include "track/build_context_3d.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "track/road_markings.h"
#include "track/straight_rail.h"
#include "track/supports_3d.h"

namespace RailContainerImpl {

// Serves both as the first word of the definition line and as the class name in reports, so
// changing it changes the written plan text.
const char *const ClassName = "TRailContainer";
const QString LineEnd = QStringLiteral("\r\n");

void ReportUnknownRoute(const char *operation, int32_t joint)
{
    ReportOnce(QStringLiteral("TRailContainer.") + QLatin1String(operation) + QStringLiteral(": Unknown route for JP (") +
               QString::number(joint) + QLatin1Char(')'));
}

// Appends the sections a route walk needs to run over a plain piece: from joint 0 to joint 1, or
// from joint 1 back to joint 0 when `backwards`. A curve walked backwards turns the other way. False
// for a piece of a class whose shape is not made of straights and curves.
bool AppendShape(const TRail &piece, bool backwards, std::vector<TRouteSection> &out)
{
    // A flexible piece is taken apart into its sections, with the remainder as the last one.
    // Walked backwards, both the order of the sections and the hand of each curve are reversed.
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&piece)) {
        std::vector<const TRail *> sections;
        for (const auto &s : flex->Sections)
            sections.push_back(s.get());
        if (flex->Remainder)
            sections.push_back(flex->Remainder.get());
        if (backwards)
            std::reverse(sections.begin(), sections.end());
        for (const TRail *s : sections)
            if (!AppendShape(*s, backwards, out))
                return false;
        return true;
    }
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&piece)) {
        // The lowest bit holds the hand, so 0 becomes 1 and 1 becomes 0; radius and angle are the
        // same from either end.
        const uint8_t hand = backwards ? uint8_t(curve->Hand ^ 1) : curve->Hand;
        out.push_back(TRouteSection::Curve(hand, curve->Radius, curve->Angle));
        return true;
    }
    if (dynamic_cast<const TStraightRail *>(&piece)) {
        out.push_back(TRouteSection::Straight(piece.GetLength()));
        return true;
    }
    // Sections already appended stay in the list when a later one fails, so the caller has to drop
    // the list on false.
    return false;
}

// Compares exactly, without tolerance, so that the smallest move of a part counts as a new place
// and its route walk is made again. Height is left out because the walk is flat and GetDataAt
// works out the height afresh.
bool SamePlace(const TJunctionPoint &a, const TJunctionPoint &b)
{
    return a.X == b.X && a.Y == b.Y && a.Direction == b.Direction;
}

// The accessory lines of one group of a part: the first line and every sub-accessory line carry
// "RCprop" in front, so that the reader gives them to the part.
QString PartAccessoryLines(const TRail &part, int32_t group, TPlanWriteState &state)
{
    // The writer's text is split into lines again because the prefix depends on what each line
    // begins with. Other lines, which belong to the accessory before them, are copied with their
    // indentation unchanged.
    const QString text = WriteAccessories(part, 0, group, state);
    QString out;
    bool first = true;
    for (const QString &line : text.split(LineEnd, Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (first || trimmed.startsWith(QLatin1String("TSub")))
            out += QStringLiteral("    RCprop|") + trimmed + LineEnd;
        else
            out += line + LineEnd;
        first = false;
    }
    return out;
}

} // namespace RailContainerImpl

// ---- construction ----------------------------------------------------------------------------

TRailContainer::TRailContainer(const QString &name, const QString &partNumber, const QString &description,
                               const TRailMetrics &metrics, const TJunctionPoint &placement,
                               std::unique_ptr<TRail> firstPart, const TJPList &map, float previewYFactor,
                               float previewAngle, bool connect)
{
    KAVRO_CHECK(firstPart && firstPart->JointCount() > 0, "compound piece made without a first part");
    // A wrong map is only reported. Construction goes on, and the first map value is forced to 1
    // below, so joint 0 of part 0 is joint 0 of the piece in any case.
    if (map.empty() || map.front() != 1)
        // The name and part number come from a plan or library file.
        ShowMessageEx(QStringLiteral("Warning: TRailContainer ") + ShownFileText(name) + QStringLiteral(" (#") +
                          ShownFileText(partNumber) + QStringLiteral(") -> Rail[0].JPList[0] <> 1"),
                      TMsgDlgType::mtCustom, mbOKOnly);
    Name = name;
    PartNumber = partNumber;
    Metrics = metrics;
    Color = clNone;
    PropFlags = 0;
    PlainPiece = 0;
    Description = description;
    PreviewYFactor = previewYFactor;
    PreviewAngle = previewAngle;
    ActiveRoute = -1;
    RouteLimit = -1;

    // The links are cleared so that the part does not take the neighbour or owner of the placement
    // record as its own.
    TJunctionPoint record = placement;
    record.Owner = nullptr;
    record.Neighbour = nullptr;
    // The part is placed before its first joint is read, since that joint becomes the reference
    // from which the whole piece is laid.
    firstPart->PlaceAt(record);
    AvgPartLength = firstPart->GetLength();
    ReferenceJoint = firstPart->Joints.front();

    TRailPart p;
    // One map value per joint of the part: a shorter map leaves the rest inner joints.
    p.JPList = map;
    // A map longer than the part's joint list is cut and a shorter one filled with 0: {1, 2} for a
    // part with three joints becomes {1, 2, 0}. Map and joint list therefore have the same length
    // from here on.
    p.JPList.resize(size_t(firstPart->JointCount()), 0);
    p.JPList.front() = 1;
    // Set when a further joint of the first part has the value 2, as in {1, 2}; parts added later
    // do not change it.
    for (size_t k = 1; k < p.JPList.size(); ++k)
        if (p.JPList[k] == 2)
            PlainPiece = 1;
    Parts.push_back(std::move(firstPart));
    // Parts and PartPlacements run in parallel by index, and AppendOuterJoints reads both, so both
    // entries must be there before it is called.
    PartPlacements.push_back(p);
    AppendOuterJoints(0);
    UpdateNoRouteFlag();
    RefreshFlexLabels();
    FinishConstruction(placement, connect);
}

TRailContainer::~TRailContainer() = default;

// The new part is laid relative to joint 0 as it stands now and takes that joint's structure and
// support. Its outer joints go behind the existing ones, so earlier joint numbers stay valid.
void TRailContainer::AddPart(std::unique_ptr<TRail> part, const TJPList &map, double offsetDirection,
                             double offsetDistance, double rotation)
{
    KAVRO_CHECK(part, "no part given to a compound piece");
    TRailPart p;
    p.OffsetDirection = offsetDirection;
    p.OffsetDistance = offsetDistance;
    p.PartRotation = rotation;
    p.JPList = map;
    p.JPList.resize(size_t(part->JointCount()), 0);
    Parts.push_back(std::move(part));
    PartPlacements.push_back(p);
    const TJunctionPoint &joint0 = Joints.at(0);
    LayPart(PartCount() - 1, joint0, joint0.Structure, joint0.Support);
    AppendOuterJoints(PartCount() - 1);
    // The mean is taken over all parts again: lengths 100 and 50 give 75. CreateCopy overwrites it
    // afterwards with the value of the original.
    double sum = 0;
    for (const auto &q : Parts)
        sum += q->GetLength();
    AvgPartLength = sum / PartCount();
    UpdateNoRouteFlag();
    RefreshFlexLabels();
}

// Fixes the numbering of the piece's joints: parts in order, the joints of a part in order, and
// only map values above 0. FindPartJoint, LayParts and SetJoint count in the same way, so a change
// to this order has to be made in all of them.
void TRailContainer::AppendOuterJoints(int32_t i)
{
    const TRail &part = *Parts.at(size_t(i));
    const TJPList &map = PartPlacements.at(size_t(i)).JPList;
    for (int32_t k = 0; k < part.JointCount(); ++k)
        if (map.at(size_t(k)) > 0)
            AppendJoint(part.Joints[size_t(k)]);
    // The support list gets one entry per joint, with no support for the new ones.
    Supports.resize(Joints.size(), spNone);
    SupportsFollowHeights();
}

// Every way of setting the joints ends here, a copy's too, so that a piece laid at a raised end without
// a support equals its copy.
void TRailContainer::SupportsFollowHeights()
{
    // A raised joint without support gets a solid one and a joint at height 0 loses its support. A
    // joint below 0 keeps what it has.
    for (TJunctionPoint &j : Joints) {
        if (j.Z > 0 && j.Support == spNone)
            j.Support = spSolid;
        else if (j.Z == 0)
            j.Support = spNone;
    }
}

// The values are the start joint, the end joint and then the parts, the first being the one the
// route runs through. A route that begins with -1 stands for the default routes and does not
// select an active route.
void TRailContainer::AddRoute(const TIntArray &values)
{
    Routes.push_back(values);
    NotForTrains = 0;
    if (!values.empty() && values.front() != -1)
        ActiveRoute = 0;
}

// Without routes, route r runs from joint 2r to joint 2r + 1 over part r, which takes two outer
// joints per part. Three parts with four joints in all fail that count (4 is not 6) and set the
// flag.
void TRailContainer::UpdateNoRouteFlag()
{
    if (!Routes.empty())
        NotForTrains = 0;
    else
        NotForTrains = JointCount() != 2 * PartCount() ? 1 : 0;
}

// Moves the piece's name and part number to one section by clearing all sections first. Section -1
// only clears; a part that is not flexible or an index out of range changes nothing.
void TRailContainer::SetFlexSectionLabel(int32_t part, int32_t section)
{
    if (part < 0 || part >= PartCount())
        return;
    auto *flex = dynamic_cast<TFlexRail *>(Parts[size_t(part)].get());
    if (!flex || section < -1 || section >= flex->SectionCount())
        return;
    for (const auto &s : flex->Sections) {
        s->SetName(QString());
        s->SetPartNumber(QString());
    }
    if (section >= 0) {
        flex->Sections[size_t(section)]->SetName(Name);
        flex->Sections[size_t(section)]->SetPartNumber(PartNumber);
    }
}

// A flexible part without a name whose part number is an integer n shows the piece's label on its
// section n.
void TRailContainer::RefreshFlexLabels()
{
    for (int32_t i = 0; i < PartCount(); ++i) {
        const TRail &part = *Parts[size_t(i)];
        if (!dynamic_cast<const TFlexRail *>(&part) || !part.Name.isEmpty())
            continue;
        bool ok = false;
        // A part number that is not an integer leaves the section labels alone. Since the label is
        // a copy of the piece's name and number, it has to be set again after these change, as
        // Mirror does.
        const int32_t n = part.PartNumber.trimmed().toInt(&ok);
        if (ok)
            SetFlexSectionLabel(i, n);
    }
}

// ---- read-outs -------------------------------------------------------------------------------

TRail &TRailContainer::GetPart(int32_t i) const
{
    KAVRO_CHECK(i >= 0 && i < PartCount(), "part index outside the compound piece");
    return *Parts[size_t(i)];
}

// Counts the map values above 0 until the wanted joint is reached. With the maps {1, 2, 0} and {1,
// 0, 3}, joint 2 is joint 0 of part 1 and joint 3 is joint 2 of part 1. On false the two results
// are not written.
bool TRailContainer::FindPartJoint(int32_t joint, int32_t &part, int32_t &partJoint) const
{
    if (joint < 0)
        return false;
    int32_t n = 0;
    for (int32_t i = 0; i < PartCount(); ++i) {
        const TJPList &map = PartPlacements[size_t(i)].JPList;
        for (int32_t k = 0; k < int32_t(map.size()); ++k) {
            if (map[size_t(k)] <= 0)
                continue;
            if (n == joint) {
                part = i;
                partJoint = k;
                return true;
            }
            ++n;
        }
    }
    return false;
}

TRail *TRailContainer::PartAtJoint(int32_t joint) const
{
    int32_t part = 0, partJoint = 0;
    return FindPartJoint(joint, part, partJoint) ? Parts[size_t(part)].get() : nullptr;
}

// An unknown joint gives 0, the value of an inner joint, so callers can treat both alike.
int32_t TRailContainer::MapValueOf(int32_t joint) const
{
    int32_t part = 0, partJoint = 0;
    return FindPartJoint(joint, part, partJoint) ? PartPlacements[size_t(part)].JPList[size_t(partJoint)] : 0;
}

// Tells whether some map value is above 1. If not, SetJoint gives the whole piece one height.
bool TRailContainer::HasSeveralJoints() const
{
    for (const TRailPart &p : PartPlacements)
        for (int32_t v : p.JPList)
            if (v > 1)
                return true;
    return false;
}

bool TRailContainer::DefaultRoutes() const
{
    return Routes.empty() || (Routes.front().size() == 1 && Routes.front().front() == -1);
}

// Exchanges neighbours two by two: {a, b, c} becomes {b, a, c}, and a last entry without a partner
// stays.
void TRailContainer::SwapHeightPairs(THeights &heights)
{
    for (size_t i = 0; i + 1 < heights.size(); i += 2)
        std::swap(heights[i], heights[i + 1]);
}

// The index is used for the route list, so route i supplies the tag of part i. Default routes, or
// an index with no route, give -1.
int32_t TRailContainer::PartRouteTag(int32_t i) const
{
    if (DefaultRoutes() || i < 0 || i >= int32_t(Routes.size()))
        return -1;
    const TIntArray &route = Routes[size_t(i)];
    if (route.size() == 3)
        return route[2];
    if (route.size() > 3) {
        // Without a limit the first named part is the tag. With one, the first named part not
        // above the limit is taken: for {0, 1, 4, 2} a limit of 3 gives 2, and a limit of 1 gives
        // -1.
        if (RouteLimit < 0)
            return route[2];
        for (size_t k = 2; k < route.size(); ++k)
            if (route[k] <= RouteLimit)
                return route[k];
        return -1;
    }
    // A route of fewer than three values names no part, so the index itself is the tag.
    return i;
}

// ---- placement -------------------------------------------------------------------------------

// A part lies at its offset distance from the reference joint, in the direction into the piece turned
// by its offset direction, and leaves that point in the direction into the piece turned by its
// rotation.
void TRailContainer::LayPart(int32_t i, const TJunctionPoint &reference, uint8_t structure, uint8_t support)
{
    const TRailPart &p = PartPlacements.at(size_t(i));
    // A joint's direction points out of the piece, so the half turn gives the direction into it.
    // With a reference direction of 180, inward is 0; an offset direction of 90 and a distance of
    // 10 then put the part 10 along Y from the reference.
    const double inward = NormalizeAngle(reference.Direction - 180);
    const double a = NormalizeAngle(inward + p.OffsetDirection) * M_PI / 180;
    TJunctionPoint record = reference;
    record.X = reference.X + p.OffsetDistance * std::cos(a);
    record.Y = reference.Y + p.OffsetDistance * std::sin(a);
    record.Direction = inward + p.PartRotation;
    record.Z = reference.Z;
    record.Structure = structure;
    record.Support = support;
    record.Owner = nullptr;
    record.Neighbour = nullptr;
    Parts.at(size_t(i))->PlaceAt(record);
}

void TRailContainer::LayParts(const TJunctionPoint &reference, uint8_t structure, uint8_t support)
{
    for (int32_t i = 0; i < PartCount(); ++i)
        LayPart(i, reference, structure, support);
    // Runs over the maps in the order in which the joints were appended, so n is the piece's joint
    // number. The parts must all be laid by now, because their joints are the source.
    size_t n = 0;
    for (int32_t i = 0; i < PartCount(); ++i) {
        const TRail &part = *Parts[size_t(i)];
        const TJPList &map = PartPlacements[size_t(i)].JPList;
        for (int32_t k = 0; k < part.JointCount() && k < int32_t(map.size()); ++k) {
            if (map[size_t(k)] <= 0 || n >= Joints.size())
                continue;
            const TJunctionPoint &source = part.Joints[size_t(k)];
            TJunctionPoint &j = Joints[n++];
            // The fields are copied one by one so that the joint's other fields, such as its link
            // to a neighbour, survive the move.
            j.X = source.X;
            j.Y = source.Y;
            j.Z = source.Z;
            j.Direction = source.Direction;
            j.Structure = source.Structure;
            j.Support = source.Support;
        }
    }
    SupportsFollowHeights();
    // Kept as part 0 reports it after laying, so it agrees with the parts and not only with the
    // record asked for.
    ReferenceJoint = Parts.front()->Joints.front();
}

// The piece is a rigid figure: it is laid with part 0 on the record first; when another joint is the
// anchor, the figure is then turned and moved so that the anchor joint lies on the record, leaving
// the piece in the direction the record points.
void TRailContainer::PlaceAt(const TJunctionPoint &joint)
{
    // Laying gives every part the height of the reference, so heights that are to survive must be
    // read before and set again at the end.
    const THeights heights = KeepHeights ? GetHeights() : THeights();
    TJunctionPoint reference = Reversed(joint);
    reference.Owner = nullptr;
    reference.Neighbour = nullptr;
    LayParts(reference, joint.Structure, joint.Support);
    // Joint 0 already lies on the record after the first laying; only another anchor joint needs
    // the second one.
    if (AnchorJoint > 0 && AnchorJoint < JointCount()) {
        const TJunctionPoint &a = Joints[size_t(AnchorJoint)];
        // After the turn the anchor joint's direction is the record's plus 180. For a record
        // direction of 0 and an anchor joint that points to 90, the turn is 90.
        const double turn = NormalizeAngle(joint.Direction + 180 - a.Direction);
        const double t = turn * M_PI / 180;
        // The vector from the anchor joint to the reference is turned and added to the record's
        // point. With the record and reference at (0, 0), the anchor joint at (10, 0) and a turn
        // of 90, the new reference is (0, -10), which brings the anchor joint to (0, 0). It has to
        // be worked out before the second laying overwrites the joint.
        const double dx = reference.X - a.X;
        const double dy = reference.Y - a.Y;
        reference.X = joint.X + dx * std::cos(t) - dy * std::sin(t);
        reference.Y = joint.Y + dx * std::sin(t) + dy * std::cos(t);
        reference.Direction = NormalizeAngle(reference.Direction + turn);
        LayParts(reference, joint.Structure, joint.Support);
    }
    AnchorDirection = joint.Direction;
    if (KeepHeights)
        SetHeights(heights);
}

// Only chooses the joint by which the next PlaceAt holds the piece; nothing moves here. An index
// without a part joint leaves the old anchor in force.
void TRailContainer::ChangeStartJoint(int32_t index)
{
    int32_t part = 0, partJoint = 0;
    if (!FindPartJoint(index, part, partJoint))
        return;
    AnchorPart = part;
    AnchorJoint = index;
    AnchorDirection = 0;
    StartJoint = index;
}

void TRailContainer::ResetStartJoint()
{
    ChangeStartJoint(0);
}

// The position is held three times: in the reference joint, in the parts and in the piece's own
// joints. All three must move by the same amount or the next read from one of them disagrees with
// the others.
void TRailContainer::MoveBy(float dx, float dy)
{
    ReferenceJoint.X += dx;
    ReferenceJoint.Y += dy;
    for (const auto &part : Parts)
        part->MoveBy(dx, dy);
    TRail::MoveBy(dx, dy);
}

TCoord TRailContainer::GetCenter() const
{
    // With a single joint the centre is taken from the first part.
    if (JointCount() == 1)
        return Parts.front()->GetCenter();
    return TRail::GetCenter();
}

void TRailContainer::Rotate(float angle)
{
    RotateAround(GetCenter(), angle);
}

void TRailContainer::RotateAround(const TCoord &centre, float angle)
{
    // The base class turns the piece's joints, and the parts are then laid again from the turned
    // joint 0. The anchor must go back to joint 0 first, or PlaceAt would lay another joint on
    // that record. The saved heights come last because laying levels the piece.
    const THeights heights = GetHeights();
    ResetStartJoint();
    TRail::RotateAround(centre, angle);
    PlaceAt(Reversed(Joints.at(0)));
    SetHeights(heights);
}

// ---- heights ---------------------------------------------------------------------------------

// Joints that share a map value share a height; inner joints mapped to the negated value follow it. A
// piece whose map values are all 0 or 1 has one height everywhere.
void TRailContainer::SetJoint(int32_t index, const TJunctionPoint &joint)
{
    if (index < 0 || index >= JointCount())
        return;
    TRail::SetJoint(index, joint);
    // With no map value above 1 all joints of all parts, inner ones included, take the one height,
    // and the parts' joints lose their supports.
    if (!HasSeveralJoints()) {
        for (const auto &part : Parts)
            for (int32_t k = 0; k < part->JointCount(); ++k) {
                TJunctionPoint j = part->Joints[size_t(k)];
                j.Z = joint.Z;
                j.Support = spNone;
                part->SetJoint(k, j);
            }
        SetAllHeights(joint.Z);
        return;
    }
    const int32_t v = MapValueOf(index);
    if (v <= 0)
        return;
    int32_t n = 0;
    for (int32_t i = 0; i < PartCount(); ++i) {
        TRail &part = *Parts[size_t(i)];
        const TJPList &map = PartPlacements[size_t(i)].JPList;
        for (int32_t k = 0; k < part.JointCount() && k < int32_t(map.size()); ++k) {
            const int32_t m = map[size_t(k)];
            // With v = 2, setting one joint to height 30 also raises every part joint mapped to 2
            // or -2 to 30, so parts that meet inside the piece stay level with each other.
            if (m == v || m == -v) {
                TJunctionPoint j = part.Joints[size_t(k)];
                j.Z = joint.Z;
                part.SetJoint(k, j);
            }
            if (m > 0) {
                // Joints of the piece with the same value follow; the one at index was already set
                // by the base call. Here n counts outer joints only, which is why it advances just
                // for values above 0.
                if (m == v && n != index)
                    Joints[size_t(n)].Z = joint.Z;
                ++n;
            }
        }
    }
    SupportsFollowHeights();
}

// Goes through SetJoint so that the part joints follow too. Where joints with one map value are
// given different heights, the last one wins. A list longer or shorter than the joints is used as
// far as both reach.
void TRailContainer::SetHeights(const THeights &heights)
{
    const size_t n = std::min(heights.size(), Joints.size());
    for (size_t i = 0; i < n; ++i) {
        TJunctionPoint j = Joints[i];
        j.Z = heights[i].Z;
        j.Support = heights[i].Support;
        SetJoint(int32_t(i), j);
    }
}

// Treats the parts as if they lay end to end in list order. With lengths 100 and 50, a distance of
// 120 is 20 into the second part, and exactly 100 is the start of the second part.
double TRailContainer::HeightAt(double distance) const
{
    double before = 0;
    for (const auto &part : Parts) {
        const double length = part->GetLength();
        if (before + length > distance)
            return part->HeightAt(distance - before);
        before += length;
    }
    // At or past the end the last part answers with its own distance: for 160 in parts of 100 and
    // 50 that is 160 - (150 - 50) = 60.
    const TRail &last = *Parts.back();
    return last.HeightAt(distance - (before - last.GetLength()));
}

// Finds the part by distance in the same way as HeightAt, so shape and height at one distance come
// from the same part.
void TRailContainer::GetShapeAt(TPoints &points, double distance, double length, double width) const
{
    double before = 0;
    for (const auto &part : Parts) {
        const double l = part->GetLength();
        if (before + l > distance) {
            part->GetShapeAt(points, distance - before, length, width);
            return;
        }
        before += l;
    }
    const TRail &last = *Parts.back();
    last.GetShapeAt(points, distance - (before - last.GetLength()), length, width);
}

// ---- operations passed to the parts ------------------------------------------------------------

// A part whose producer text is "^" keeps its own track system.
void TRailContainer::SetMetrics(const TRailMetrics &metrics)
{
    TRail::SetMetrics(metrics);
    for (const auto &part : Parts)
        if (part->Metrics.Producer != QLatin1String("^"))
            part->SetMetrics(metrics);
}

// The parts draw themselves, so each has to know the selection as well.
void TRailContainer::SetSelected(bool value)
{
    TRail::SetSelected(value);
    for (const auto &part : Parts)
        part->SetSelected(value);
}

// The pointers are only lent: the piece still owns the parts, and they are valid only as long as
// it holds them.
std::vector<TRail *> TRailContainer::SubRails() const
{
    std::vector<TRail *> parts;
    for (const auto &part : Parts)
        parts.push_back(part.get());
    return parts;
}

bool TRailContainer::IsPlainTrack() const
{
    return HasSeveralJoints();
}

const TRailMetrics &TRailContainer::JointMetrics(const TJunctionPoint &joint) const
{
    // Parts may differ in their track system, so the part that holds the matching joint decides;
    // the piece's own metrics serve when no part is found.
    const TRail *part = PartAtJoint(FindMatchingJoint(joint, false));
    return part ? part->Metrics : Metrics;
}

bool TRailContainer::CanMirror() const
{
    return TRail::CanMirror();
}

// Builds the copy through the constructor and AddPart, which number its joints as in the original.
// The constructor takes a record that points into the piece, hence the reversal of joint 0, and
// the copy is made without connecting it.
std::unique_ptr<TRail> TRailContainer::CreateCopy() const
{
    auto copy = std::make_unique<TRailContainer>(Name, PartNumber, Description, Metrics, Reversed(Joints.at(0)),
                                                 Parts.front()->CreateCopy(), PartPlacements.front().JPList,
                                                 PreviewYFactor, PreviewAngle, false);
    for (int32_t i = 1; i < PartCount(); ++i) {
        const TRailPart &p = PartPlacements[size_t(i)];
        copy->AddPart(Parts[size_t(i)]->CreateCopy(), p.JPList, p.OffsetDirection, p.OffsetDistance, p.PartRotation);
    }
    for (const TIntArray &route : Routes)
        copy->AddRoute(route);
    copy->UpdateNoRouteFlag();
    copy->RouteLimit = RouteLimit;
    // AddPart has worked out a mean of its own, so the original's value, which may have been set
    // otherwise, is written over it.
    copy->AvgPartLength = AvgPartLength;
    CopyInto(copy.get());
    // The parts were laid flat from joint 0: each part joint takes back its own height.
    for (int32_t i = 0; i < PartCount(); ++i) {
        const TRail &mine = *Parts[size_t(i)];
        TRail &theirs = *copy->Parts[size_t(i)];
        for (int32_t k = 0; k < mine.JointCount() && k < theirs.JointCount(); ++k) {
            TJunctionPoint j = theirs.Joints[size_t(k)];
            j.Z = mine.Joints[size_t(k)].Z;
            j.Support = mine.Joints[size_t(k)].Support;
            theirs.SetJoint(k, j);
        }
    }
    // With the anchor taken over, the next PlaceAt holds the copy by the same joint as the
    // original.
    copy->AnchorPart = AnchorPart;
    copy->AnchorJoint = AnchorJoint;
    copy->AnchorDirection = AnchorDirection;
    copy->ReferenceJoint = ReferenceJoint;
    return copy;
}

bool TRailContainer::SameAs(const TRail &other) const
{
    if (!TJunctionRail<TRail>::SameAs(other))
        return false;
    // The cast relies on the base comparison having turned away pieces of another class.
    const auto &o = static_cast<const TRailContainer &>(other);
    if (PartPlacements.size() != o.PartPlacements.size())
        return false;
    for (size_t i = 0; i < PartPlacements.size(); ++i) {
        const TRailPart &a = PartPlacements[i];
        const TRailPart &b = o.PartPlacements[i];
        // Maps must agree exactly, while offsets and rotations go through the comparisons for
        // measures and directions. The anchor counts as well: two pieces alike in all else but
        // held by different joints are not the same.
        if (a.JPList != b.JPList || !SameMeasure(a.OffsetDistance, b.OffsetDistance) ||
            !SameDirection(a.OffsetDirection, b.OffsetDirection) || !SameDirection(a.PartRotation, b.PartRotation))
            return false;
    }
    return Routes == o.Routes && RouteLimit == o.RouteLimit && SameMeasure(AvgPartLength, o.AvgPartLength) &&
           Description == o.Description && PreviewYFactor == o.PreviewYFactor && PreviewAngle == o.PreviewAngle &&
           AnchorJoint == o.AnchorJoint && AnchorPart == o.AnchorPart;
}

// ---- outline and mirroring -------------------------------------------------------------------

void TRailContainer::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const
{
    // A negative index asks for the number of parts, returned as the X of a single point; the
    // caller then asks for each part in turn. An index past the last part gives an empty list.
    points.clear();
    if (partIndex < 0) {
        points.push_back(TPoint{PartCount(), 0});
        return;
    }
    if (partIndex < PartCount())
        Parts[size_t(partIndex)]->GetOutline(toScreen, -1, points, halfWidth);
}

void TRailContainer::Mirror(bool vertical, double axis)
{
    if (Joints.empty())
        return;
    if (MirrorLibrary.startsWith(QLatin1Char('^'))) {
        // The piece is its own mirror image: it is laid again from the mirror image of a part's end.
        bool ok = false;
        // The text "^2" uses part 2 and its joint 0, "^-1" uses part 1 and its joint 1, and "^0"
        // uses part 0 and its joint 1.
        const int32_t n = MirrorLibrary.mid(1).trimmed().toInt(&ok);
        // Widened to 64 bits before taking the absolute value, as the lowest 32-bit number has no
        // positive counterpart.
        if (!ok || std::abs(int64_t(n)) > PartCount() - 1) {
            ReportOnce(QStringLiteral("Wrong TRailContainer params.\n\n(JP index out of range: %1)")
                           .arg(ok ? QString::number(n) : MirrorLibrary.mid(1)));
            return;
        }
        // The piece is laid below by its joint 0, so an earlier choice of anchor must be dropped
        // first.
        ResetStartJoint();
        THeights heights = GetHeights();
        // Only a copy of the part is mirrored, to find where the end comes to lie; the piece then
        // keeps its parts and is laid anew from there.
        const std::unique_ptr<TRail> image = Parts[size_t(std::abs(n))]->CreateCopy();
        image->Mirror(vertical, axis);
        PlaceAt(Reversed(image->Joints.at(n <= 0 ? 1 : 0)));
        // With "^0" the piece is laid from the image of its other end, so the heights of each pair
        // of joints change places.
        if (n == 0)
            SwapHeightPairs(heights);
        SetHeights(heights);
        return;
    }

    // The counterpart is named by the mirror library up to its first "~".
    TMirrorAccessories plan;
    const QString library = MirrorLibrary;
    // The preparation reads the library name from the piece itself, so the field is shortened for
    // the call, "abc~R" to "abc", and restored before any return.
    MirrorLibrary = library.section(QLatin1Char('~'), 0, 0);
    const bool prepared = PrepareMirrorAccessories(*this, plan);
    MirrorLibrary = library;
    // Up to here nothing of the piece has changed, so leaving now keeps it as it was.
    if (!prepared)
        return;
    // The search starts at the second character, so a text that begins with "~R" does not count.
    const bool reverseCurves = library.indexOf(QLatin1String("~R"), 1) >= 0;
    for (const auto &part : Parts) {
        if (auto *curve = dynamic_cast<TCurvedRail *>(part.get())) {
            // The two conditions are separate: a path curve in a piece marked "~R" is flipped
            // twice before it is mirrored.
            if (curve->Metrics.IsPath)
                curve->FlipDirection();
            if (reverseCurves)
                curve->FlipDirection();
        }
        part->Mirror(vertical, axis);
        for (int32_t g = 0; g < part->AccessoryGroupCount(); ++g) {
            // The first accessory of a group decides for the whole group.
            const TRailAccessories &group = part->GetAccessoryGroup(g);
            if (!group.empty() && group.front().Flip)
                part->MirrorAccessoryGroup(g);
        }
    }
    // A mirrored figure turns the other way, so both angles change sign while the distance stays.
    // Without this the next LayPart would put the parts back in the unmirrored arrangement.
    for (TRailPart &p : PartPlacements) {
        p.OffsetDirection = NormalizeAngle(-p.OffsetDirection);
        p.PartRotation = NormalizeAngle(-p.PartRotation);
    }
    TRail::Mirror(vertical, axis);
    // A "*" as mirror name or mirror part number keeps the piece's present texts, even if a
    // counterpart was found.
    const bool exchange = MirrorName != QLatin1String("*") && MirrorPartNumber != QLatin1String("*");
    if (exchange && plan.Counterpart) {
        if (const auto *twin = dynamic_cast<const TRailContainer *>(plan.Counterpart.get())) {
            Description = twin->Description;
            PreviewYFactor = twin->PreviewYFactor;
            PreviewAngle = twin->PreviewAngle;
            // Parts are paired by index, up to the shorter of the two lists.
            for (int32_t i = 0; i < std::min(PartCount(), twin->PartCount()); ++i) {
                Parts[size_t(i)]->SetName(twin->Parts[size_t(i)]->Name);
                Parts[size_t(i)]->SetPartNumber(twin->Parts[size_t(i)]->PartNumber);
            }
        }
    }
    FinishMirror(*this, plan, *this, exchange);
    // Comes last, as names and part numbers may have changed above and the labels are drawn from
    // them.
    RefreshFlexLabels();
}

// ---- routes ----------------------------------------------------------------------------------

void TRailContainer::SetRoute(int32_t route)
{
    // With default routes the request is ignored and the active route stays as it is.
    if (DefaultRoutes())
        return;
    TRail::SetRoute(route);
    // A number outside the list, or an active route above the limit, falls back to route 0.
    if (route < 0 || route >= int32_t(Routes.size()))
        ActiveRoute = 0;
    if (RouteLimit >= 0 && RouteLimit < ActiveRoute)
        ActiveRoute = 0;
}

bool TRailContainer::RouteEnds(int32_t route, TRouteEnds &ends) const
{
    if (route < 0)
        return false;
    if (DefaultRoutes()) {
        // Default route 1 runs from joint 2 to joint 3 over part 1.
        ends = TRouteEnds{2 * route, 2 * route + 1, route};
    } else {
        if (route >= int32_t(Routes.size()) || Routes[size_t(route)].size() < 2)
            return false;
        const TIntArray &r = Routes[size_t(route)];
        // The values {0, 2, 1} mean from joint 0 to joint 2 over part 1. A route of two values
        // uses the part with the route's own number.
        ends = TRouteEnds{r[0], r[1], r.size() >= 3 ? r[2] : route};
    }
    // Checks the result of both branches, so that on true the caller can index Parts and Joints
    // without further tests.
    return ends.Part >= 0 && ends.Part < PartCount() && ends.Start >= 0 && ends.Start < JointCount() &&
           ends.End >= 0 && ends.End < JointCount();
}

double TRailContainer::RouteLength(int32_t route) const
{
    // A negative number asks for the active route. Only the first part a route names gives the
    // length; further parts are not added.
    const int32_t r = route < 0 ? ActiveRoute : route;
    int32_t part = r;
    if (!DefaultRoutes()) {
        if (r < 0 || r >= int32_t(Routes.size())) {
            ReportWrongRoute(RailContainerImpl::ClassName, "RouteLength", r);
            return 0;
        }
        const TIntArray &values = Routes[size_t(r)];
        part = values.size() >= 3 ? values[2] : r;
    }
    if (part < 0 || part >= PartCount()) {
        ReportWrongRoute(RailContainerImpl::ClassName, "RouteLength", r);
        return 0;
    }
    return Parts[size_t(part)]->RouteLength(0);
}

// The walk is laid from the end of the route's part that lies at the route's start joint (the nearer
// end when the start joint is not the part's own), so that it runs the way the route runs.
const TRailContainer::TRouteWalk &TRailContainer::RouteWalk(int32_t route, const TRouteEnds &ends) const
{
    // The list grows to the highest route asked for. Growing may move its entries, so a returned
    // reference should not be kept while another route is asked for.
    if (Walks.size() <= size_t(route))
        Walks.resize(size_t(route) + 1);
    TRouteWalk &w = Walks[size_t(route)];
    const TRail &part = *Parts[size_t(ends.Part)];
    const TJunctionPoint &start = Joints[size_t(ends.Start)];
    const TJunctionPoint &first = part.Joints.front();
    const TJunctionPoint &last = part.Joints.back();
    // Picks the end of the part nearer to the start joint; at equal distance the walk runs
    // forwards.
    const bool backwards = std::hypot(last.X - start.X, last.Y - start.Y) < std::hypot(first.X - start.X, first.Y - start.Y);
    const TJunctionPoint &entry = backwards ? last : first;
    const TJunctionPoint &exit = backwards ? first : last;
    // The stored walk is used again only while part, ends and direction are unchanged, so a moved
    // or mirrored piece gets a new walk at the next query without being told.
    if (w.Made && w.Part == &part && RailContainerImpl::SamePlace(w.From, entry) && RailContainerImpl::SamePlace(w.To, exit) &&
        w.Backwards == backwards)
        return w;
    w = TRouteWalk();
    // Also set when no shape can be made, so that the failure is remembered and GetDataAt asks the
    // part itself.
    w.Made = true;
    w.Part = &part;
    w.From = entry;
    w.To = exit;
    w.Backwards = backwards;
    std::vector<TRouteSection> sections;
    if (!RailContainerImpl::AppendShape(part, backwards, sections))
        return w;
    // The entry joint points out of the part and is reversed so that the walk runs into it. The
    // walk is made one unit longer than the sum of its sections.
    w.Walk = std::make_unique<TFlexRail>(QString(), QString(), Metrics, Reversed(entry),
                                         SectionsLength(sections) + 1, 1.0, false);
    w.Walk->ExactSections = true;
    for (const TRouteSection &s : sections) {
        if (s.Curved)
            w.Walk->AddCurvedSection(s.Hand, false, s.Radius, s.Angle);
        else
            w.Walk->AddStraightSection(s.Length);
    }
    return w;
}

void TRailContainer::GetDataAt(int32_t route, TJunctionPoint &record, double distance) const
{
    ClearRouteRecord(*this, record);
    const int32_t r = route < 0 ? ActiveRoute : route;
    if (r < 0) {
        ReportOnce(QStringLiteral("TRailContainer.GetDataAt: Wrong route (cannot be -1)"));
        return;
    }
    TRouteEnds ends;
    if (!RouteEnds(r, ends)) {
        ReportWrongRoute(RailContainerImpl::ClassName, "GetDataAt", r);
        return;
    }
    const TRail &part = *Parts[size_t(ends.Part)];
    const double length = part.RouteLength(0);
    // Off the route the record tells where to go on: the neighbour at that end, the distance left
    // over in X and the joint number in Y. On a route of length 100, a distance of 130 gives 30
    // and the end joint, and -5 gives 5 and the start joint.
    if (distance < 0) {
        record.Neighbour = Joints[size_t(ends.Start)].Neighbour;
        record.X = std::fabs(distance);
        record.Y = ends.Start;
        return;
    }
    if (distance > length) {
        record.Neighbour = Joints[size_t(ends.End)].Neighbour;
        record.X = distance - length;
        record.Y = ends.End;
        return;
    }
    const TRouteWalk &w = RouteWalk(r, ends);
    if (w.Walk) {
        // The distance was tested against the part's length, which may differ slightly from the
        // walk's, so it is held within the walk.
        w.Walk->GetDataAt(0, record, std::min(distance, w.Walk->GetLength()));
        // The walk is laid flat; the height runs evenly between the part's ends.
        const double from = (w.Backwards ? part.Joints.back() : part.Joints.front()).Z;
        const double to = (w.Backwards ? part.Joints.front() : part.Joints.back()).Z;
        // From height 0 to 20 over a length of 100, a distance of 25 gives 5. A route without
        // length takes the height of its entry and avoids a division by zero.
        record.Z = length > 0 ? from + (to - from) * distance / length : from;
    } else {
        part.GetDataAt(0, record, distance);
    }
    // A null neighbour and this piece as owner mark a position on the piece, in contrast to the
    // two off-route results above. The owner is the whole piece, not the part that supplied the
    // position.
    record.Neighbour = nullptr;
    record.Owner = const_cast<TRailContainer *>(this);
}

int32_t TRailContainer::GetRouteAt(int32_t joint) const
{
    if (joint < 0 || joint >= JointCount()) {
        ReportWrongJoint(RailContainerImpl::ClassName, joint);
        return 0;
    }
    // Joints 4 and 5 both belong to default route 2.
    if (DefaultRoutes())
        return joint / 2;
    if (ActiveRoute < 0) {
        RailContainerImpl::ReportUnknownRoute("GetRouteAt", joint);
        return 0;
    }
    auto endsAt = [&](int32_t r) {
        const TIntArray &v = Routes[size_t(r)];
        return v.size() >= 2 && (v[0] == joint || v[1] == joint);
    };
    // Several routes may share a joint, so the active route is asked first. Otherwise the search
    // runs from the last route to the first, and -1 tells that no route ends there.
    if (ActiveRoute < int32_t(Routes.size()) && endsAt(ActiveRoute))
        return ActiveRoute;
    for (int32_t r = int32_t(Routes.size()) - 1; r >= 0; --r)
        if (endsAt(r))
            return r;
    RailContainerImpl::ReportUnknownRoute("GetRouteAt", joint);
    return -1;
}

int32_t TRailContainer::GetDirAtJP(int32_t joint) const
{
    if (joint < 0 || joint >= JointCount()) {
        ReportOnce(QStringLiteral("TRailContainer.GetDirAtJP: Wrong JP (") + QString::number(joint) + QLatin1Char(')'));
        return 0;
    }
    // An even joint is the start of its default route and gives 0; an odd one is the end and gives
    // 1.
    if (DefaultRoutes())
        return joint % 2;
    if (ActiveRoute < 0) {
        RailContainerImpl::ReportUnknownRoute("GetDirAtJP", joint);
        return 0;
    }
    if (ActiveRoute < int32_t(Routes.size()) && Routes[size_t(ActiveRoute)].size() >= 2) {
        const TIntArray &v = Routes[size_t(ActiveRoute)];
        if (v[0] == joint)
            return 0;
        if (v[1] == joint)
            return 1;
    }
    // When the active route does not end at the joint, the first route in the list that does
    // decides, whereas GetRouteAt searches from the last.
    for (const TIntArray &v : Routes) {
        if (v.size() < 2)
            continue;
        if (v[0] == joint)
            return 0;
        if (v[1] == joint)
            return 1;
    }
    RailContainerImpl::ReportUnknownRoute("GetDirAtJP", joint);
    return -1;
}

// ---- drawing ---------------------------------------------------------------------------------

// Whether part i belongs to the active route: the part the route runs through and the further parts
// it names.
bool TRailContainer::PartOnActiveRoute(int32_t i) const
{
    if (DefaultRoutes() || ActiveRoute < 0 || ActiveRoute >= int32_t(Routes.size()))
        return false;
    const TIntArray &route = Routes[size_t(ActiveRoute)];
    // A route without named parts is taken to run through the part of its own number.
    if (route.size() < 3)
        return i == ActiveRoute;
    return std::find(route.begin() + 2, route.end(), i) != route.end();
}

TJunctionDrawPlan TRailContainer::DrawPlan(int32_t f) const
{
    using S = TJunctionDrawStep;
    const bool onTop = (PropFlags & TRailProp::TaO) != 0;
    const bool road = Metrics.IsPath != 0;
    TJunctionDrawPlan plan;
    // The steps are listed in drawing order. Each pass covers all parts before the next one
    // begins, so a later pass of one part lies over the earlier passes of its neighbours.
    if (!(f & 0x100) || onTop)
        plan.push_back({S::Accessories, nullptr, f});
    for (const auto &part : Parts)
        plan.push_back({S::Part, part.get(), PassFlags(f, 0x604D, 0x810)});
    if (!onTop)
        for (const auto &part : Parts)
            plan.push_back({S::Part, part.get(), PassFlags(f, 0x400F, 0x10)});
    // Parts that are paths are left out of this pass, whatever the piece itself is.
    for (const auto &part : Parts)
        if (!part->Metrics.IsPath)
            plan.push_back({S::Part, part.get(), PassFlags(f, 0x4F, 0x800)});
    if (!onTop) {
        for (int32_t i = 0; i < PartCount(); ++i) {
            const TRail &part = *Parts[size_t(i)];
            if (part.Metrics.Gauge <= 0)
                continue;
            int32_t flags = PassFlags(f, 0x200E, 0x810);
            // Added only where the part has a centre rail and the piece has not.
            if (part.Metrics.HasCenterRail && !Metrics.HasCenterRail)
                flags |= 0x400;
            // The caller asks for the active route with 0x20000, and just the parts on it get
            // 0x10000, so the mark is set part by part.
            if ((f & 0x20000) && PartOnActiveRoute(i))
                flags |= 0x10000;
            plan.push_back({S::Part, &part, flags});
        }
    }
    if (!road)
        for (const auto &part : Parts)
            plan.push_back({S::Part, part.get(), PassFlags(f, 0xE047, 0x810)});
    if (!(f & 0x4) && !onTop)
        plan.push_back({S::JointMarkers, nullptr, f});
    if (!(f & 0x100) || onTop)
        plan.push_back({S::AccessoriesOnTop, nullptr, f});
    return plan;
}

// The road markings come after the part passes and before the joint markers; the markers stand at
// the parts' outer joints.
void TRailContainer::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    // Pen and brush are changed by the steps below and put back at the end, so the caller's canvas
    // colours survive.
    const TColor pen = canvas.Pen.Color;
    const TColor brush = canvas.Brush.Color();
    const bool road = Metrics.IsPath != 0;
    const bool onTop = (PropFlags & TRailProp::TaO) != 0;
    if (road && Color == clNone)
        canvas.Brush.SetColor(DefaultRoadColor);
    // Starts as true for a piece that is no road, so that neither place below draws markings for
    // it.
    bool markingsDrawn = !road;
    for (const TJunctionDrawStep &step : DrawPlan(dc.Flags)) {
        const TDrawContext pass = dc.WithFlags(step.Flags);
        // The first step that comes after the part passes triggers the markings, once only.
        if (!markingsDrawn && (step.Kind == TJunctionDrawStep::JointMarkers ||
                               step.Kind == TJunctionDrawStep::AccessoriesOnTop)) {
            DrawRoadMarkings(dc);
            markingsDrawn = true;
        }
        switch (step.Kind) {
        case TJunctionDrawStep::Accessories:
            TRail::Draw(pass);
            break;
        case TJunctionDrawStep::Part:
            step.Piece->Draw(pass);
            break;
        case TJunctionDrawStep::JointMarkers:
            DrawPartJointMarkers(pass);
            break;
        case TJunctionDrawStep::AccessoriesOnTop:
            DrawAccessoriesOnTop(pass);
            break;
        default:
            break;
        }
        // Set after the accessories step so that the part passes that follow start from the
        // piece's own colour.
        if (step.Kind == TJunctionDrawStep::Accessories && !onTop && (dc.Flags & 0x800) && Color != clNone)
            canvas.Brush.SetColor(Color);
    }
    // A plan may end with the part passes, for instance when 0x100 and 0x4 are both set on a piece
    // without the TaO flag; the markings are then still due.
    if (!markingsDrawn)
        DrawRoadMarkings(dc);
    canvas.Pen.Color = pen;
    canvas.Brush.SetColor(brush);
}

void TRailContainer::DrawRoadMarkings(const TDrawContext &dc) const
{
    for (const auto &part : Parts) {
        const auto *straight = dynamic_cast<const TStraightRail *>(part.get());
        const auto *curve = dynamic_cast<const TCurvedRail *>(part.get());
        // Markings are drawn along straights and curves only; parts of other classes are passed
        // over.
        if (!straight && !curve)
            continue;
        ForEachRoadMarking2D(dc, *part, 255, [&](const TRailAccessory &record) {
            const TRoadMarking marking = ReadRoadMarking(record);
            if (straight)
                marking.Dashed() ? DrawDashedMarking(dc, *straight, marking) : DrawSolidMarking(dc, *straight, marking);
            else
                marking.Dashed() ? DrawDashedMarking(dc, *curve, marking) : DrawSolidMarking(dc, *curve, marking);
        });
    }
}

void TRailContainer::DrawPartJointMarkers(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    const TColor pen = canvas.Pen.Color;
    for (int32_t i = 0; i < PartCount(); ++i) {
        const TRail &part = *Parts[size_t(i)];
        if (part.Metrics.Gauge <= 0)
            continue;
        const TJPList &map = PartPlacements[size_t(i)].JPList;
        const bool roadPart = part.Metrics.IsPath != 0;
        // A path part that is not drawn as selected has its markers in colour 0; the others use
        // the caller's pen, which is set again for each part.
        canvas.Pen.Color = roadPart && !DrawnSelected(Selected, dc.Flags) ? TColor(0) : pen;
        for (int32_t k = 0; k < part.JointCount() && k < int32_t(map.size()); ++k)
            if (map[size_t(k)] > 0)
                part.DrawJointMarker(dc, part.Joints[size_t(k)], roadPart ? part.Metrics.RailWidth : 0.0f);
    }
    canvas.Pen.Color = pen;
}

// ---- 3D ----------------------------------------------------------------------------------------

std::vector<TPart3D> TRailContainer::Parts3D() const
{
    std::vector<TPart3D> parts;
    // Parts without a gauge are left out, yet the tag is still taken by the part's place in the
    // full list, not in the shortened one.
    for (int32_t i = 0; i < PartCount(); ++i)
        if (Parts[size_t(i)]->Metrics.Gauge > 0)
            parts.push_back({Parts[size_t(i)].get(), PartRouteTag(i)});
    return parts;
}

TSceneObject *TRailContainer::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                                      int32_t ownerTag)
{
    KAVRO_CHECK(parent, "compound piece built without a parent object");
    auto *group = parent->AddNewChild<TSceneDummyCube>();
    // Every object built here points to the whole piece and not to its part, so that an object
    // found in the scene leads back to the compound piece.
    group->TagObject = this;
    const bool road = Metrics.IsPath != 0;
    // In these cases the parts are built in one go without a route tag (-1). Otherwise each part
    // carries its tag, and a part that is neither flexible, straight nor curved is not built.
    const bool plain = !context.TrainRunningMode || (PropFlags & TRailProp::TaO) || road;
    for (const TPart3D &p : Parts3D()) {
        if (plain) {
            if (TSceneObject *object = p.Piece->Build3D(context, group, 0, -1))
                object->TagObject = this;
            continue;
        }
        if (auto *flex = dynamic_cast<TFlexRail *>(p.Piece)) {
            std::vector<TSceneObject *> objects;
            // The sections are built as separate objects, so each one has to be given the piece as
            // its tag object.
            flex->Build3DSections(context, group, 0, objects, p.RouteTag);
            for (TSceneObject *object : objects)
                if (object)
                    object->TagObject = this;
        } else if (dynamic_cast<TStraightRail *>(p.Piece) || dynamic_cast<TCurvedRail *>(p.Piece)) {
            if (TSceneObject *object = p.Piece->Build3D(context, group, 0, p.RouteTag))
                object->TagObject = this;
        }
    }
    // The parts were built with 0 for supports; they are put up here at the outer joints alone, so
    // none stand where parts meet inside the piece.
    if (supports) {
        for (int32_t j = 0; j < JointCount(); ++j) {
            const TRail *part = PartAtJoint(j);
            const TRailMetrics &m = part ? part->Metrics : Metrics;
            // A path width of 60 gives 50, and a sleeper width of 16 gives 28. The part at the
            // joint supplies the measures, because parts may differ.
            const float width = m.IsPath ? m.RailWidth / 1.2f : 1.75f * m.SleeperWidth;
            BuildSupport3D(group, Joints[size_t(j)], width, 5);
        }
    }
    // The track profiles are given part by part, so a track piece's accessories stand on the profile of
    // its reference part, level with that part's rails.
    const double z = Joints.at(0).Z;
    const double profile = Parts.empty() ? ProfileGauge : Parts.front()->ProfileGauge;
    // For track with a profile of 16 at height 20 the base is 4 + 1 + 20 = 25, passed on as 0.25.
    // For a road with a rail height of 2 it is one above the joint.
    const double base = road ? z + Metrics.RailHeight / 2.0 : profile / 4 + 1 + z;
    // On a grade the accessories take the height and slope of the reference part.
    BuildAccessories3D(context, *this, group, float(base * 0.01), nullptr, Parts.empty() ? nullptr : Parts.front().get());
    return group;
}

// ---- text ------------------------------------------------------------------------------------

void TRailContainer::WriteDefinition(QByteArray &out) const
{
    using namespace RailContainerImpl;
    // A piece that can be written as a library reference is complete with that, and no part lines
    // follow.
    if (WriteLibraryReference(out, *this))
        return;
    out += ClassName;
    TPlanFields(out).TrimmedText(Name).Text(PartNumber).Integer(PartCount()).TrimmedText(Description);
    out += "\r\n";
    // The plan writer collects the textures of the parts' accessories itself (the definition line has no
    // write state).
    TPlanWriteState state;
    double lengths = 0;
    for (int32_t i = 0; i < PartCount(); ++i) {
        const TRail &part = *Parts[size_t(i)];
        const TRailPart &p = PartPlacements[size_t(i)];
        lengths += part.GetLength();
        out += "  RCdata|";
        AppendPlanNumber(out, p.OffsetDirection);
        out += '|';
        AppendPlanNumber(out, p.OffsetDistance);
        out += '|';
        AppendPlanNumber(out, p.PartRotation);
        out += '|';
        // The number of map values comes before the values, so {1, 2} is written as 2|1|2| and the
        // part's own definition follows on the same line.
        AppendPlanInteger(out, int64_t(p.JPList.size()));
        out += '|';
        for (int32_t v : p.JPList) {
            AppendPlanInteger(out, v);
            out += '|';
        }
        part.WriteDefinition(out);
        // Some definitions end their line themselves and others do not; the test gives exactly one
        // line end before the property lines.
        if (!out.endsWith("\r\n"))
            out += "\r\n";
        const TRailMetrics &m = part.Metrics;
        // The extra values count as the metrics line writes them (a value that is not finite as 0).
        if (m.Gauge != Metrics.Gauge || m.Producer == QLatin1String("^") || WritableNumber(m.TrackOffset) != 0 ||
            (WritableNumber(m.SecondTrackOffset) != 0 && WritableNumber(m.SecondTrackWidth) > 0)) {
            out += "    RCprop|";
            WriteMetricsLine(out, part);
            out += "\r\n";
        }
        for (int32_t g = 0; g < part.AccessoryGroupCount(); ++g)
            AppendPlanText(out, PartAccessoryLines(part, g, state));
    }
    // One line per route with its values in stored order, such as 0;2;1, since their positions
    // carry the meaning.
    for (const TIntArray &route : Routes) {
        out += "  RCroute|";
        for (size_t k = 0; k < route.size(); ++k) {
            if (k > 0)
                out += ';';
            AppendPlanInteger(out, route[k]);
        }
        out += "\r\n";
    }
    if (RouteLimit >= 0) {
        out += "  RCroute_limit|";
        AppendPlanInteger(out, RouteLimit);
        out += "\r\n";
    }
    // Lengths are added in the same order as in AddPart, so a mean that was simply worked out
    // there compares equal and is not written. Only a value that differs gets a line.
    if (PartCount() > 0 && AvgPartLength != lengths / PartCount()) {
        out += "  APL|";
        AppendPlanNumber(out, AvgPartLength);
        out += "\r\n";
    }
}

// ---- free functions ----------------------------------------------------------------------------

bool RailContainerParts(TRail &piece, std::vector<TRail *> &parts)
{
    // For a piece of another class the result is false and the caller's list stays as it was;
    // otherwise the list is replaced by pointers to parts the piece still owns.
    const auto *container = dynamic_cast<const TRailContainer *>(&piece);
    if (!container)
        return false;
    parts = container->SubRails();
    return true;
}
