/** @file accessory_3d.cpp Accessory groups as 3D objects: group cubes, shapes, placement, grade
 *  following and outline orientation. */
#include "track/accessory_3d.h"

#include <cmath>
#include <numbers>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/accessory_materials.h"
#include "track/curved_rail.h"
#include "track/rail.h"
#include "track/rail_3d.h"
#include "track/straight_rail.h"

namespace Accessory3DImpl {

// Turns a piece's accessory records into scene objects, all under the parent the caller passes in.
// BuildAccessories3D walks the groups in order: a group's first record places a group cube from
// the start joint, and the records after it are positioned relative to that first record's point.
// Polygon outlines go through OrientAccessoryContour before anything is placed, because its result
// decides how both the cube and the prism are turned. Shine and the last extruded solid are
// carried along in a state object, so record order matters even across groups. Record lengths are
// multiplied by 0.01 to give scene units, and plan X and Y become scene X and Z.
constexpr double RadToDeg = 180 / std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;

// What one call carries from record to record, across groups.
struct TBuildState {
    // Shine values stay in force for later groups too, until another shine record replaces them.
    TColor Specular = 0;
    int Shininess = 0;
    // Does not own the solid, which belongs to its group cube once it has been added.
    TSceneExtrusionSolid *LastSolid = nullptr; // the last prism or circle solid, for Continue records
};

// Any other value, including no letter at all, gives flat normals, so a prism's default is always
// overwritten; compare CircleContour, which can leave it alone.
TNormalSmoothing PrismNormals(char mode)
{
    if (mode == 'S')
        return nsSmooth;
    if (mode == 'N')
        return nsNone;
    return nsFlat;
}

// The contour of a prism: running sums of the steps (points 1 onwards), in scene units; it ends
// where the outline started, at the object's origin.
TContour2D StepContour(const TCoords &points, std::size_t from)
{
    // The starting point itself is not emitted. With from = 1, the points (30,40), (100,0),
    // (0,50), (-100,-50) give (1,0), (1,0.5), (0,0): point 0 is only the placement, and the
    // closing step brings the sum back to the origin.
    TContour2D contour;
    double x = 0, y = 0;
    for (std::size_t i = from; i < points.size(); ++i) {
        x += points[i].X;
        y += points[i].Y;
        contour.emplace_back(x * 0.01, y * 0.01);
    }
    return contour;
}

// The outline of a disc, ring or sector in scene units; `normals` is changed only when the record
// asks (a letter, or no letter at all), any other letter keeps the solid's default.
TContour2D CircleContour(const TRailAccessory &record, TNormalSmoothing &normals)
{
    const TCoords &p = record.Points;
    // Signs are dropped, so a negative radius draws the same shape as a positive one.
    double r = std::abs(p[1].X);
    double ri = std::abs(p[1].Y);
    double a0 = 0;
    // Rounded to float, a full turn is slightly more than TwoPi, so the span limit further down
    // brings it back to exactly one turn.
    double a1 = double(float(TwoPi));
    bool sector = false;
    if (p.size() >= 3) {
        // Record angles are in degrees and are turned back by a quarter: a point (0, 90) gives a
        // sector from -pi/2 to 0. The two ends may come in either order.
        a0 = (p[2].X - 90) / RadToDeg;
        a1 = (p[2].Y - 90) / RadToDeg;
        if (a1 < a0)
            std::swap(a0, a1);
        sector = true;
    }
    // A hole as large as the disc or larger is dropped and the shape is drawn solid. With a real
    // hole the centre point must stay out of the outline, because the inner arc closes it instead.
    if (ri >= r)
        ri = 0;
    else if (ri != 0)
        sector = false;
    // More than one turn draws nothing new; holding the span keeps the node count bounded.
    if (a1 - a0 > TwoPi)
        a1 = a0 + TwoPi;
    // The arc loops below end only with a positive step, so the record's value is not used
    // directly.
    const double step = ClampCircleStep(record.CircleStep);

    TContour2D c;
    auto add = [&c](double a, double radius) { c.emplace_back(std::cos(a) * radius * 0.01, std::sin(a) * radius * 0.01); };
    if (sector)
        c.emplace_back(0, 0);
    if (ri > 0)
        add(a0 - 0.0001, r);
    for (double a = a0; a < a1; a += step)
        add(a, r);
    // The loop stops short of a1, so the end of the arc is added explicitly; otherwise the last
    // segment would be missing whenever the span is not a multiple of the step.
    add(a1, r);
    // A ring is a single contour, not an outline plus a hole: the outer arc runs forward and the
    // inner arc runs back from a1 to a0.
    if (ri > 0) {
        add(a1 - 0.0001, r);
        for (double a = a1; a > a0; a -= step)
            add(a, ri);
        add(a0, ri);
    }

    switch (record.NormalsMode) {
    case 'F': normals = nsFlat; break;
    case 'S': normals = nsSmooth; break;
    case 'N': normals = nsNone; break;
    // Without a letter, a full turn (2 pi is 6.283 at three digits) gets no normals and a partial
    // one gets smooth normals. Rounding lets a span that is full except for numeric noise still
    // count as full.
    case 0: normals = std::abs(double(RoundToDigits(3, a1 - a0)) - 6.283) < 1e-9 ? nsNone : nsSmooth; break;
    default: break;
    }
    return c;
}

// The profile of a solid of revolution in scene units: a circle about (r1, 0) for a torus, else the
// running sums of points 4 onwards.
std::vector<QPointF> RevolutionProfile(const TRailAccessory &record)
{
    const TCoords &p = record.Points;
    std::vector<QPointF> nodes;
    // Both values must be positive for a torus: X is the distance of the tube's centre from the
    // axis and Y the tube's radius. With (100, 20) the first node is (1, 0.2), and a quarter turn
    // later the profile reaches (1.2, 0).
    if (p[1].X > 0 && p[1].Y > 0) {
        const double r1 = p[1].X, r2 = p[1].Y;
        const double step = ClampCircleStep(record.CircleStep);
        for (double a = 0; a < TwoPi; a += step)
            nodes.emplace_back((std::sin(a) * r2 + r1) * 0.01, std::cos(a) * r2 * 0.01);
        // Closes the circle at a full turn, which the loop itself never reaches.
        nodes.emplace_back((std::sin(TwoPi) * r2 + r1) * 0.01, std::cos(TwoPi) * r2 * 0.01);
    } else {
        // With four points or fewer there are no steps to sum and the profile stays empty.
        for (const QPointF &q : StepContour(p, 4))
            nodes.push_back(q);
    }
    return nodes;
}

// Points a shape reads; a record with fewer builds nothing.
std::size_t PointsNeeded(uint8_t shape)
{
    // These counts guard the unchecked indexing in the shape code: Points[1] holds radii, and a
    // revolution also reads its angles from Points[2]. Keep them in step when a shape starts
    // reading another point. The default of 1 covers Points[0], which placement needs.
    switch (shape) {
    case asCircle:
    case asCone:
    case asSphere:
        return 2;
    case asRevolution:
        return 3;
    default:
        return 1;
    }
}

// Entries "A/B" separated by ";": on a piece of scale A the group is stretched along Z by A / B.
void ApplyScaleList(TSceneObject &cube, const QString &list, double scale)
{
    // Malformed entries are skipped one by one, without giving up on the rest of the list.
    for (const QString &entry : list.split(QLatin1Char(';'))) {
        const int slash = entry.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const QString a = entry.left(slash), b = entry.mid(slash + 1);
        if (a.isEmpty() || b.isEmpty())
            continue;
        const std::optional<double> na = TryStrToFloat(a), nb = TryStrToFloat(b);
        // The scale must match exactly. On a piece of scale 120, "120/60;87/60" doubles Z and
        // ignores the second entry. Matching entries multiply, so listing the same one twice would
        // stretch by 4.
        if (!na || !nb || *na != scale || *nb == 0 || !std::isfinite(*na / *nb))
            continue;
        cube.Scale.setZ(float(cube.Scale.z() * (*na / *nb)));
    }
}

// The group cube: at the first record's point, measured from the start joint against its direction
// turned by the group's rotation; a reversed outline turns the group by a half turn.
TSceneDummyCube *BuildGroupCube(TRail &piece, TSceneObject *parent, const TRailAccessory &first, bool reversed,
                                float baseHeight)
{
    // Relies on the caller having checked StartJoint; at() would throw otherwise.
    const TJunctionPoint &j = piece.Joints.at(size_t(piece.StartJoint));
    const double d = NormalizeAngle(j.Direction + 180);
    const double heading = d + first.Rotation;
    const TCoord o = OffsetPoint(j.X, j.Y, first.Points[0].X, first.Points[0].Y, heading);
    auto *cube = parent->AddNewChild<TSceneDummyCube>();
    cube->Position = QVector3D(float(o.X * 0.01), baseHeight, float(o.Y * 0.01));
    // The two branches differ by a half turn: with d = 180 and no rotation or yaw, the turn is 0
    // normally and -180 for a reversed outline. OrientAccessoryContour leaves a reversed outline
    // pointing the opposite way, and this turn makes up for it. The roll from TiltA changes sign
    // along with it.
    if (reversed) {
        cube->SetTurnAngle(float(-d - first.Rotation - first.Yaw));
        cube->SetRollAngle(float(first.TiltA));
    } else {
        cube->SetTurnAngle(float(180 - d - first.Rotation - first.Yaw));
        cube->SetRollAngle(float(-first.TiltA));
    }
    cube->SetPitchAngle(float(first.TiltB));
    if (first.DetailDistance != 0)
        cube->TagFloat = first.DetailDistance;
    // Only vehicle parts keep a list of their cubes. The caller fills groupOfCube under the same
    // condition, so both must change together or the indices no longer match the cubes.
    if (piece.PropFlags & TRailProp::VehiclePart) {
        piece.Accessories3D.push_back(cube);
        cube->Tag = reversed ? 1 : 0;
        cube->Hint = first.Name;
        ApplyScaleList(*cube, first.ScaleList, piece.Metrics.Scale);
    }
    return cube;
}

// On a grade the group cube takes the track's height at the group's position and, as its first
// record asks, the slope about its own axes.
void FollowGrade(const TRail &piece, const TRail &p, TSceneObject &cube, const TRailAccessory &first, bool reversed)
{
    const double length = piece.GetLength();
    // The rise is taken from joint 0 to joint 1 whichever joint the group starts from; the sign is
    // sorted out below. A level piece returns early and keeps the base height.
    const double delta = length != 0 && piece.JointCount() > 1 ? piece.Joints[1].Z - piece.Joints[0].Z : 0;
    if (delta == 0)
        return;
    // The angle computed below is never negative, so s alone carries the direction. It flips for
    // an outline that was not reversed and again when measuring from a joint other than 0: a
    // rising piece, not reversed, started from joint 0 gives -1.
    double s = delta >= 0 ? 1 : -1;
    if (!reversed)
        s = -s;
    if (piece.StartJoint >= 1)
        s = -s;
    // The track height under the group: the grade is measured along p, the piece itself or a compound
    // piece's first part, and read from the piece at that distance.
    double h = 0;
    // Points[0].Y runs negative into the piece. With Y = -30 on a part 100 long, the height is
    // read at 30 when starting from joint 0 and at 70 when starting from another joint. For other
    // kinds of part h stays 0.
    if (dynamic_cast<const TStraightRail *>(&p) || dynamic_cast<const TCurvedRail *>(&p))
        h = piece.StartJoint != 0 ? piece.HeightAt(p.GetLength() + first.Points[0].Y)
                                  : piece.HeightAt(-first.Points[0].Y);
    const TRailMetrics &m = piece.Metrics;
    // This replaces the base height set by BuildGroupCube instead of adding to it. For a gauge of
    // 16.5 the starting value is (4.125 + 1) * 0.01 = 0.05125, before the track height is added.
    double y = m.IsPath ? m.RailHeight / 2 * 0.01 : (m.Gauge / 4 + 1) * 0.01;
    y += h * 0.01;
    if (first.Upright)
        y += first.Elevation * 0.01;
    cube.Position.setY(float(y));
    const double l = p.GetLength();
    // The slope angle in degrees: a rise of 5 over a length of 100 gives acos(100 / 100.125),
    // about 2.86. The rise is not zero here, so the divisor cannot be zero either.
    const float t = float(s * std::acos(l / std::hypot(delta, l)) * RadToDeg);
    // The slope is added to the angles the cube already has, so this must run after
    // BuildGroupCube, and only once per cube.
    if (first.FollowPitch)
        cube.SetPitchAngle(cube.PitchAngle() + t);
    if (first.FollowRoll)
        cube.SetRollAngle(cube.RollAngle() + t);
    if (first.FollowTurn)
        cube.SetTurnAngle(cube.TurnAngle() + t);
}

// Height, placement and turn of a prism or circle solid.
void PlaceOutlineSolid(TSceneExtrusionSolid &solid, const TRailAccessory &record, bool first, bool groupReversed,
                       bool reversed, double dx, double dy)
{
    // The first record and flat records sit at elevation plus height, later upright ones at the
    // elevation alone. Elevation 20 and height 50 give 0.7 or 0.2.
    solid.Position.setY(float((!first && record.Upright ? record.Elevation : record.Elevation + record.Height) * 0.01));
    // The cube already stands at the first record's point, so its solid needs no offset.
    if (first) {
        solid.SetPitchAngle(-90);
        solid.SetRollAngle(-90);
        return;
    }
    // A reversed group's cube has been turned by a half turn, so offsets inside it change sign to
    // land on the same spot: dx = 100 becomes Z = +1 here and -1 in the other branch. In both
    // branches a flat solid is turned when its own orientation matches the group's.
    if (groupReversed) {
        if (reversed && !record.Upright)
            solid.SetTurnAngle(180);
        solid.Position += QVector3D(float(-dy * 0.01), 0, float(dx * 0.01));
    } else {
        if (!reversed && !record.Upright)
            solid.SetTurnAngle(180);
        solid.Position += QVector3D(float(dy * 0.01), 0, float(-dx * 0.01));
    }
    // The base angles are set first and the record's yaw and tilts are added on top. An outline
    // that was not reversed then gets a further half turn in both pitch and turn.
    if (record.Upright) {
        solid.SetPitchAngle(90);
        solid.SetRollAngle(-90);
        if (record.Yaw != 0)
            solid.SetRollAngle(float(solid.RollAngle() - record.Yaw));
        solid.SetTurnAngle(float(solid.TurnAngle() + record.TiltB));
        solid.SetPitchAngle(float(solid.PitchAngle() + record.TiltA));
        if (!reversed) {
            solid.SetPitchAngle(solid.PitchAngle() + 180);
            solid.SetTurnAngle(solid.TurnAngle() + 180);
        }
    } else {
        solid.SetPitchAngle(-90);
        solid.SetRollAngle(90);
    }
}

} // namespace Accessory3DImpl

void BuildAccessories3D(const TBuild3DContext &context, TRail &piece, TSceneObject *parent, float baseHeight,
                        TIntArray *groupOfCube, const TRail *gradePart)
{
    using namespace Accessory3DImpl;
    KAVRO_CHECK(parent, "accessories built without a parent object");
    if (piece.StartJoint < 0 || piece.StartJoint >= piece.JointCount())
        return; // no joint to measure from
    // Declared outside the group loop on purpose: shine and Continue records reach across groups.
    TBuildState state;
    for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
        const TRailAccessories &group = piece.GetAccessoryGroup(g);
        // The first record's flag switches the whole group; the Enabled flags of later records are
        // not read here.
        if (group.empty() || !group.front().Enabled)
            continue;
        const TRailAccessory &first = group.front();
        TSceneDummyCube *cube = nullptr;
        bool groupReversed = false;
        for (std::size_t r = 0; r < group.size(); ++r) {
            const TRailAccessory &record = group[r];
            if (record.Shape == asProfile2D || record.Shape == asProfile3D)
                continue;
            // Tested before visibility and point count, so a hidden shine record still takes
            // effect. The record is not consumed: if it qualifies, it goes on to build an object
            // as well. Its Rotation field carries the shininess, so 200 is held at 128.
            if (record.Name == QLatin1String("<GLOB>") && record.Kind == QLatin1String("<SHINE>")) {
                state.Specular = ParseColorName3D(record.ColourText2D);
                state.Shininess = std::clamp(DRound(record.Rotation), 0, 128);
            }
            // A hidden first record is let through, because its cube is still needed to carry the
            // rest of the group.
            if (r >= 1 && !record.Show3D)
                continue;
            // A record without the points its shape reads, or a later record of a group whose first
            // record made no cube, builds nothing.
            if (record.Points.size() < PointsNeeded(record.Shape) || (r >= 1 && !cube))
                continue;
            TCoords outline;
            bool reversed = false;
            if (record.Shape == asPolygon) {
                // Works on a copy, since orienting may add a closing step and reorder the others
                // while the record must stay as it was.
                outline = record.Points;
                // Later upright outlines are mirrored in Y before the orientation test, so the
                // reversed flag describes the mirrored shape. Point 0 is the placement and is left
                // alone.
                if (r >= 1 && record.Upright)
                    for (std::size_t i = 1; i < outline.size(); ++i)
                        outline[i].Y = -outline[i].Y;
                reversed = OrientAccessoryContour(outline);
                if (outline.empty())
                    continue;
            }
            const bool isFirst = r == 0;
            if (isFirst) {
                // Comes after the orientation test because the cube's turn depends on its result.
                cube = BuildGroupCube(piece, parent, first, reversed, baseHeight);
                groupReversed = reversed;
                if (groupOfCube && (piece.PropFlags & TRailProp::VehiclePart))
                    groupOfCube->push_back(g);
                if (!first.Show3D)
                    continue;
            }
            const double dx = record.Points[0].X - first.Points.at(0).X;
            const double dy = record.Points[0].Y - first.Points.at(0).Y;

            // Raw pointers for use after ownership has moved to the cube. The two differ when a
            // cone sits inside a wrapper.
            TSceneSolid *object = nullptr;       // the object that gets material, tags and texture
            TSceneObject *added = nullptr;       // what goes into the group cube
            bool textured = true;
            switch (record.Shape) {
            case asPolygon:
            case asCircle: {
                auto solid = std::make_unique<TSceneExtrusionSolid>();
                TContour2D contour;
                if (record.Shape == asPolygon) {
                    contour = StepContour(outline, 1);
                    solid->Normals = PrismNormals(record.NormalsMode);
                } else {
                    contour = CircleContour(record, solid->Normals);
                }
                // A Continue record adds only its contour to the last solid. Its own height,
                // material and placement are not used, the solid made for it is discarded, and
                // without an earlier solid the contour is dropped.
                if (record.Continue) {
                    if (state.LastSolid)
                        state.LastSolid->Contours.push_back(std::move(contour));
                    continue;
                }
                solid->Contours.push_back(std::move(contour));
                solid->Height = float(record.Height * 0.01);
                solid->Parts |= espStartPolygon | espStopPolygon;
                ApplyAccessoryMaterial(solid->Mat(), record, piece, state.Specular, state.Shininess);
                PlaceOutlineSolid(*solid, record, isFirst, groupReversed, reversed, dx, dy);
                // Must be taken before the move below, which leaves the unique_ptr empty.
                state.LastSolid = solid.get();
                object = solid.get();
                added = cube->AddChild(std::move(solid));
                break;
            }
            case asCone: {
                auto cyl = std::make_unique<TSceneCylinder>();
                // X is the bottom radius and Y the top one, so equal values make a cylinder.
                cyl->BottomRadius = float(std::abs(record.Points[1].X) * 0.01);
                cyl->TopRadius = float(std::abs(record.Points[1].Y) * 0.01);
                cyl->Height = float(record.Height * 0.01);
                // Optional mesh density: fewer than 3 slices or 1 stack is ignored and the default
                // stays.
                if (record.Points.size() >= 3) {
                    if (record.Points[2].X >= 3)
                        cyl->SetSlices(DRound(record.Points[2].X));
                    if (record.Points[2].Y >= 1)
                        cyl->SetStacks(DRound(record.Points[2].Y));
                }
                ApplyAccessoryMaterial(cyl->Mat(), record, piece, state.Specular, state.Shininess);
                object = cyl.get();
                if (isFirst) {
                    // The cylinder is positioned by its middle, hence the half height: height 100
                    // at elevation 20 puts it at 0.7.
                    cyl->Position.setY(float(cyl->Height / 2 + record.Elevation * 0.01));
                    added = cube->AddChild(std::move(cyl));
                } else if (record.Upright) {
                    // The wrapper stands at the foot of the cone and the cone is raised by half
                    // its height inside it, so the tilts pivot about the foot and not the middle.
                    auto wrapper = std::make_unique<TSceneDummyCube>();
                    wrapper->Position = QVector3D(float(dy * 0.01), float(record.Elevation * 0.01), float(-dx * 0.01));
                    wrapper->SetRollAngle(float(record.TiltA));
                    wrapper->SetPitchAngle(float(-record.TiltB));
                    cyl->Position.setY(cyl->Height / 2);
                    wrapper->AddChild(std::move(cyl));
                    added = cube->AddChild(std::move(wrapper));
                    textured = false;
                } else {
                    cyl->Position = QVector3D(float(dy * 0.01), float(cyl->Height / 2 + record.Elevation * 0.01),
                                              float(-dx * 0.01));
                    added = cube->AddChild(std::move(cyl));
                }
                break;
            }
            case asSphere: {
                auto sphere = std::make_unique<TSceneSphere>();
                if (!isFirst)
                    sphere->Position = QVector3D(float(dy * 0.01), 0, float(-dx * 0.01));
                sphere->Position.setY(float(record.Elevation * 0.01));
                sphere->Radius = float(record.Points[1].X * 0.01);
                const TCoords &p = record.Points;
                if (p.size() >= 3) {
                    if (p[2].X >= 3)
                        sphere->SetSlices(DRound(p[2].X));
                    if (p[2].Y >= 3)
                        sphere->SetStacks(DRound(p[2].Y));
                }
                // The range counts only when its start is below its end, and each end is then
                // checked separately: (-10, 180) leaves Start at its default and sets Stop to 180.
                // The vertical range in point 4 works the same way, within -90 to 90.
                if (p.size() >= 4 && p[3].X < p[3].Y) {
                    if (p[3].X >= 0 && p[3].X <= 360)
                        sphere->Start = float(DRound(p[3].X));
                    if (p[3].Y >= 0 && p[3].Y <= 360)
                        sphere->Stop = float(DRound(p[3].Y));
                }
                if (p.size() >= 5 && p[4].X < p[4].Y) {
                    if (p[4].X >= -90 && p[4].X <= 90)
                        sphere->Bottom = float(DRound(p[4].X));
                    if (p[4].Y >= -90 && p[4].Y <= 90)
                        sphere->Top = float(DRound(p[4].Y));
                }
                ApplyAccessoryMaterial(sphere->Mat(), record, piece, state.Specular, state.Shininess);
                object = sphere.get();
                added = cube->AddChild(std::move(sphere));
                break;
            }
            case asRevolution: {
                auto solid = std::make_unique<TSceneRevolutionSolid>();
                solid->Nodes = RevolutionProfile(record);
                if (!isFirst)
                    solid->Position = QVector3D(float(dy * 0.01), 0, float(-dx * 0.01));
                solid->Position.setY(float(record.Elevation * 0.01));
                solid->SetTurnAngle(float(-90 + record.Yaw));
                solid->SetRollAngle(float(record.TiltB));
                solid->SetPitchAngle(float(record.TiltA));
                const TCoords &p = record.Points;
                // Point 2 is certain to exist here, because PointsNeeded asks for three points.
                solid->StartAngle = float(p[2].X);
                solid->StopAngle = float(p[2].Y);
                // Makes the profile climb by the record's height for each full turn, as in a
                // spiral.
                solid->YOffsetPerTurn = float(record.Height * 0.01);
                // Exactly four points means that point 3 holds mesh settings. A profile given as
                // steps needs a fifth point, and then point 3 is not read.
                if (p.size() == 4) {
                    // The slice count is data; the mesh itself follows the scene layer's chord
                    // tolerance and is never finer than this count asks.
                    if (p[3].X > 0)
                        solid->SetSlices(DRound(std::min(p[3].X, double(MaxRevolutionSlices))));
                    // Capped before rounding so that a huge value stays within integer range.
                    if (p[3].Y > 0)
                        solid->SplineMode = DRound(std::min(p[3].Y, 1e6));
                }
                if (record.NormalsMode == 'F')
                    solid->Normals = nsFlat;
                else if (record.NormalsMode == 'S' && solid->StartAngle >= 0 && solid->StopAngle <= 360)
                    solid->Normals = nsSmooth;
                else if (record.NormalsMode == 'N')
                    solid->Normals = nsNone;
                ApplyAccessoryMaterial(solid->Mat(), record, piece, state.Specular, state.Shininess);
                object = solid.get();
                added = cube->AddChild(std::move(solid));
                break;
            }
            default:
                continue; // a shape code a newer library may bring
            }

            // A cone inside a wrapper is left out here and keeps its plain material.
            if (textured && added == object)
                ApplyAccessoryTexture(context, object->Mat(), record, piece, g);
            if (record.DetailDistance != 0)
                object->TagFloat = record.DetailDistance;
            static const char *const LightHints[] = {"", "[LTF]", "[LTB]", "[LTA]"};
            // The range test keeps the table index valid; the empty entry 0 lets LightKind be used
            // as the index directly.
            if (record.LightKind >= 1 && record.LightKind <= 3)
                object->Hint += QLatin1String(LightHints[record.LightKind]);
            // Runs once per group, after its first object has been added, and moves the whole
            // cube, so later records follow the grade with it.
            if (isFirst)
                FollowGrade(piece, gradePart ? *gradePart : piece, *cube, first, groupReversed);
        }
    }
}

bool OrientAccessoryContour(TCoords &points)
{
    if (points.empty())
        return false;
    double sx = 0, sy = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        sx += points[i].X;
        sy += points[i].Y;
    }
    // Steps (100,0) and (0,50) sum to (100,50), so (-100,-50) is added. This happens even when the
    // function goes on to return false.
    if (sx != 0 || sy != 0)
        points.push_back(TCoord{-sx, -sy});

    TCoords absolute;
    absolute.reserve(points.size());
    absolute.push_back(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        absolute.push_back(TCoord{absolute.back().X + points[i].X, absolute.back().Y + points[i].Y});
    // Fewer than two steps enclose no area, so there is no direction to decide.
    if (absolute.size() < 3)
        return false;

    const TCoord &p1 = absolute[1], &p2 = absolute[2];
    const double l = PointDistance(p1.X, p1.Y, p2.X, p2.Y);
    double a = std::acos((p2.X - p1.X) / l) * Accessory3DImpl::RadToDeg;
    // acos only yields 0 to 180 degrees; an edge going down in Y needs the negative angle.
    if (p2.Y < p1.Y)
        a = -a;
    const TCoord m = PolarPoint(p1.X, p1.Y, l / 2, a / Accessory3DImpl::RadToDeg);
    // A probe point just to one side of the middle of the second edge. For a square through
    // (100,0) and (100,100), the edge runs at 90 degrees and the probe is (99.99, 50), which is
    // inside, so the steps are kept.
    const TCoord q = PolarPoint(m.X, m.Y, 0.01, (a + 90) / Accessory3DImpl::RadToDeg);
    TPoints polygon;
    polygon.reserve(absolute.size());
    // The factor of 1000 keeps the 0.01 probe offset as 10 whole units; without it, integer
    // rounding would put the probe back on the edge.
    for (const TCoord &p : absolute)
        polygon.push_back(TPoint{DRound(p.X * 1000), DRound(p.Y * 1000)});
    if (PointInPolygon(polygon, TPoint{DRound(q.X * 1000), DRound(q.Y * 1000)}))
        return false;
    // Only the order of the steps changes, not their signs, so the shape also ends up turned by a
    // half turn about its start. Corners (0,50), (100,50), (0,0) become (-100,-50), (0,-50),
    // (0,0). Callers need the returned flag to turn it back.
    std::reverse(points.begin() + 1, points.end());
    return true;
}

void ClearAccessories3D(TRail &piece)
{
    // BuildAccessories3D only appends to this list, so clear it before a rebuild or the earlier
    // cubes stay in front of the new ones.
    piece.Accessories3D.clear();
}

void ClearAccessories(TRail &piece)
{
    // Leaves the list of 3D cubes untouched; ClearAccessories3D handles that separately.
    piece.Accessories.clear();
}
