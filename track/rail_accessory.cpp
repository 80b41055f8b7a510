/*
 * Keeps the accessories of a track piece as groups of records and finds, mirrors, moves and
 * outlines them. Record 0 speaks for its group: searches look at its kind and flags, and its point
 * 0, rotation and yaw steer the placing. Groups are opened at the end and filled through the last
 * one, and none may be left empty, because searches read the first record unchecked. Point 0 of a
 * record is an offset in the frame of the start joint, so moving a group means adding to those
 * points, while outlines turn them into plan or screen coordinates around one common pivot.
 */
#include "track/rail_accessory.h"

#include <algorithm>
#include <cmath>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/window_routines.h"
#include "track/rail.h"

namespace RailAccessoryImpl {

[[noreturn]] void GroupRangeError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

// The part of a mirrored record that changes: X of its points (all of them for an outline, from point
// 2 for a 2D profile, point 0 for the round shapes) and, for AppendAccessory, every point.
void NegatePointsX(TCoords &points, size_t from, size_t to)
{
    // The upper bound is cut to the list's size, so a short list is fine: starting at 2 with one
    // point changes nothing.
    for (size_t i = from; i < std::min(to, points.size()); ++i)
        points[i].X = -points[i].X;
}

} // namespace RailAccessoryImpl

void InitRailAccessory(TRailAccessory &record)
{
    // The motion kind is saved across the reset, as assigning a fresh record would wipe it with
    // the other fields.
    const uint8_t motionKind = record.MotionKind;
    record = TRailAccessory();
    record.MotionKind = motionKind;
}

bool IsSystemAccessoryText(const QString &text)
{
    return text.startsWith(QLatin1Char('<'));
}

// ---- groups ---------------------------------------------------------------------------------

TRailAccessories &TRail::GetAccessoryGroup(int32_t index)
{
    if (index < 0 || index >= AccessoryGroupCount())
        RailAccessoryImpl::GroupRangeError();
    return Accessories[size_t(index)];
}

const TRailAccessories &TRail::GetAccessoryGroup(int32_t index) const
{
    if (index < 0 || index >= AccessoryGroupCount())
        RailAccessoryImpl::GroupRangeError();
    return Accessories[size_t(index)];
}

void TRail::SetAccessoryGroup(int32_t index, const TRailAccessories &group)
{
    // An empty group is refused along with a bad index, since FindAccessoryGroup calls front() on
    // each group it visits.
    if (index < 0 || index >= AccessoryGroupCount() || group.empty())
        RailAccessoryImpl::GroupRangeError();
    Accessories[size_t(index)] = group;
}

void TRail::AddAccessoryGroup(const TRailAccessory &record, bool mirrored)
{
    // The new group is empty only until the next call puts the record in it.
    Accessories.emplace_back();
    AppendAccessory(record, mirrored);
}

void TRail::AppendAccessory(const TRailAccessory &record, bool mirrored)
{
    KAVRO_CHECK(!Accessories.empty(), "AppendAccessory without a group");
    TRailAccessories &group = Accessories.back();
    // The record goes in before the kind is tested, so for a new group group[0] is this very
    // record.
    group.push_back(record);
    // Body records of a vehicle (a group of kind "<RB3D>") keep their own side.
    if (mirrored && group[0].Kind != QLatin1String("<RB3D>")) {
        TRailAccessory &added = group.back();
        RailAccessoryImpl::NegatePointsX(added.Points, 0, added.Points.size());
        added.Rotation = -added.Rotation;
    }
}

void TRail::InsertAccessoryRows(const TRailAccessories &source, int32_t from, int32_t groupIndex)
{
    TRailAccessories &group = GetAccessoryGroup(groupIndex);
    // The group must already hold exactly the first `from` rows. With 2 rows present and a source
    // of 5, from = 2 adds rows 2, 3 and 4; from equal to the source size adds none.
    if (from < 0 || size_t(from) > source.size() || group.size() != size_t(from))
        RailAccessoryImpl::GroupRangeError();
    group.insert(group.end(), source.begin() + from, source.end());
}

int32_t TRail::FindAccessoryGroup(const QString &kind, bool first) const
{
    int32_t found = -1;
    for (int32_t i = 0; i < AccessoryGroupCount(); ++i) {
        const TRailAccessory &r0 = Accessories[size_t(i)].front();
        if (r0.Kind == kind && (r0.Fixed || r0.Enabled)) {
            found = i;
            // Without `first` the search runs on, so the last matching group wins.
            if (first)
                break;
        }
    }
    return found;
}

void TRail::CompactAccessories()
{
    for (TRailAccessories &group : Accessories) {
        for (size_t i = 0; i < group.size(); ++i) {
            TRailAccessory &r = group[i];
            // Record 0 keeps its texts because they identify the group. Later rows keep only names
            // and kinds starting with "<", which RoadbedProfiles still needs to tell "<RB2D>" rows
            // apart.
            if (i > 0) {
                if (!IsSystemAccessoryText(r.Name))
                    r.Name.clear();
                if (!IsSystemAccessoryText(r.Kind))
                    r.Kind.clear();
                r.Hint.clear();
            }
            // A colour text may go only once its number is known; while that is -1, the text is
            // the sole source of the colour.
            if (r.Colour2D != -1)
                r.ColourText2D.clear();
            if (r.FillColour != -1)
                r.FillColourText.clear();
        }
    }
}

void TRail::SetAccessories3D(const TArrayOfAccessories3D &objects)
{
    Accessories3D = objects;
}

// ---- mirroring and placing ------------------------------------------------------------------

void TRail::MirrorAccessoryGroup(int32_t group)
{
    // Each change is a plain sign flip, so mirroring a group twice restores it.
    for (TRailAccessory &r : GetAccessoryGroup(group)) {
        r.Rotation = -r.Rotation;
        r.Yaw = -r.Yaw;
        if (r.Shape == asProfile2D)
            RailAccessoryImpl::NegatePointsX(r.Points, 2, r.Points.size());
        else if (r.Shape == asPolygon)
            RailAccessoryImpl::NegatePointsX(r.Points, 0, r.Points.size());
        else
            RailAccessoryImpl::NegatePointsX(r.Points, 0, 1);
    }
}

// Moves the group so that its first point comes under (x, y). The offsets of record 0 are measured in
// the frame of the start joint turned by record 0's rotation: side across the track, back along it.
void TRail::PlaceAccessoryGroup(int32_t group, bool assumePositiveSide, double x, double y)
{
    TRailAccessories &records = GetAccessoryGroup(group);
    // A piece without a valid start joint has no frame to measure in, so the group stays where it
    // is; a bad group index throws instead.
    if (Joints.empty() || StartJoint < 0 || StartJoint >= JointCount())
        return;
    if (records[0].Points.empty())
        return;
    const TJunctionPoint &j = Joints[size_t(StartJoint)];

    // Side and back offsets of (px, py) in the frame of record 0, relative to its point 0.
    auto offsets = [&](double px, double py, double &ds, double &db) {
        const TRailAccessory &r0 = records[0];
        const double d = NormalizeAngle(j.Direction - 180);
        const long double theta = ((long double)d + 90 + r0.Rotation) * DegToRadFactor;
        const double side = double((px - j.X) * std::cos(theta) + (py - j.Y) * std::sin(theta));
        const double back = double((py - j.Y) * std::cos(theta) - (px - j.X) * std::sin(theta));
        ds = side - r0.Points[0].X;
        db = back - r0.Points[0].Y;
    };

    // The old side must be read before the loop below moves point 0.
    const double s0 = records[0].Points[0].X;
    double ds = 0, db = 0;
    offsets(x, y, ds, db);
    const double n = records[0].Points[0].X + ds;
    const bool fixedX = records[0].FixedX != 0;
    const bool fixedY = records[0].FixedY != 0;
    // All records shift by the same amounts, which keeps the layout of the group; record 0's fixed
    // flags decide for all of them.
    for (TRailAccessory &r : records) {
        if (r.Points.empty())
            continue;
        if (!fixedX)
            r.Points[0].X += ds;
        if (!fixedY)
            r.Points[0].Y += db;
    }

    // Zero counts as the positive side. Going from -2 to 1.5 is a crossing, but not with
    // assumePositiveSide, which treats the start as positive whatever s0 is.
    const bool crossed = (n >= 0) != (assumePositiveSide || s0 >= 0);
    if (!crossed || !records[0].TurnOnCross)
        return;
    TRailAccessory &r0 = records[0];
    // A free group has already moved across with its points, so only the half turn is left to do.
    if (!fixedX) {
        r0.Yaw = NormalizeAngle(r0.Yaw + 180);
        return;
    }
    // A group held at its side offset jumps to the same distance on the other side of the track.
    const double heading = j.Direction + 180 + r0.Rotation;
    const TCoord w = OffsetPoint(j.X, j.Y, r0.Points[0].X, r0.Points[0].Y, heading);
    // Stepping back by twice the side offset lands opposite: from 2.5 a step of -5 leads to -2.5.
    const TCoord b = OffsetPoint(w.X, w.Y, -2 * r0.Points[0].X, 0, heading);
    // Measured afresh, because the loop above may have changed point 0's Y since the first call.
    offsets(b.X, b.Y, ds, db);
    for (TRailAccessory &r : records) {
        if (r.Points.empty())
            continue;
        r.Points[0].X += ds;
        r.Points[0].Y += db;
    }
    r0.Yaw = NormalizeAngle(r0.Yaw + 180);
}

// ---- outlines -------------------------------------------------------------------------------

void TRail::GroupPivot(int32_t group, TJunctionPoint &pivot, TCoord &offset) const
{
    const TRailAccessories &records = GetAccessoryGroup(group);
    pivot = TJunctionPoint();
    offset = TCoord();
    if (StartJoint < 0 || StartJoint >= JointCount())
        return;
    const TJunctionPoint &j = Joints[size_t(StartJoint)];
    const TRailAccessory &r0 = records[0];
    pivot = j;
    pivot.Direction = j.Direction + 180;
    // With a yaw the pivot moves to record 0's point and the offset cancels that point, so the
    // group turns about it. For point 0 at (2, 5), a record at (3, 5) ends up at (1, 0) from the
    // pivot.
    if (r0.Yaw != 0 && !r0.Points.empty()) {
        const TCoord p = OffsetPoint(j.X, j.Y, r0.Points[0].X, r0.Points[0].Y, j.Direction + 180);
        pivot.X = p.X;
        pivot.Y = p.Y;
        pivot.Direction = j.Direction + 180 + r0.Yaw;
        offset = TCoord{-r0.Points[0].X, -r0.Points[0].Y};
    }
}

void TRail::GetAccessoryOutline(int32_t group, const TPlanView *toScreen, TCoordsArr &outline) const
{
    outline.clear();
    const TRailAccessories &records = GetAccessoryGroup(group);
    TJunctionPoint pivot;
    TCoord offset;
    GroupPivot(group, pivot, offset);
    const bool turned = records[0].Yaw != 0;
    for (const TRailAccessory &r : records) {
        // Skipped records leave no empty entry, so an index in the outline need not match the
        // record's index.
        if (!r.Show2D || !r.Enabled || r.Points.empty())
            continue;
        // A copy is shifted, so the stored points stay as they are.
        TCoords steps = r.Points;
        steps[0].X += offset.X;
        steps[0].Y += offset.Y;
        TJunctionPoint at = pivot;
        // A group with yaw turns as one body and the records' own rotations are left out. For
        // joint direction 90, yaw 30 gives 300 for all records; without yaw, a rotation of 15
        // gives 285.
        at.Direction = NormalizeAngle(turned ? pivot.Direction : pivot.Direction + r.Rotation);
        TCoords polygon;
        if (!toScreen) {
            polygon = r.Shape == asPolygon ? TransformCoords(steps, at.X, at.Y, at.Direction) : ArcCoords(at, r.Shape, steps);
        } else {
            TPoints points;
            if (r.Shape == asPolygon)
                points = CoordsToScreenPoints(*toScreen, steps, at.X, at.Y, at.Direction);
            else
                EllipseArcPoints(*toScreen, at, steps, r.Shape, points);
            for (const TPoint &p : points)
                polygon.push_back(TCoord{double(p.X), double(p.Y)});
        }
        outline.push_back(std::move(polygon));
    }
}

void TRail::GetAccessoryCorners(int32_t group, const TPlanView *toScreen, double &minX, double &maxX, double &minY,
                                double &maxY) const
{
    TCoordsArr outline;
    GetAccessoryOutline(group, toScreen, outline);
    // With nothing visible all four values stay 0, which a caller cannot tell from a single point
    // at the origin.
    minX = maxX = minY = maxY = 0;
    bool first = true;
    for (const TCoords &polygon : outline) {
        for (const TCoord &c : polygon) {
            // The first point seeds the box; starting from 0 would stretch a range of 100 to 120
            // down to 0.
            if (first) {
                minX = maxX = c.X;
                minY = maxY = c.Y;
                first = false;
            }
            minX = std::min(minX, c.X);
            maxX = std::max(maxX, c.X);
            minY = std::min(minY, c.Y);
            maxY = std::max(maxY, c.Y);
        }
    }
}
