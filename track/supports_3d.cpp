/** @file supports_3d.cpp Tunnel portals and supports at the end joints of pieces. */
#include "track/supports_3d.h"

#include <numbers>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/build_context_3d.h"
#include "track/rail.h"
#include "track/rail_3d.h"

namespace Supports3DImpl {

// Turns the end joints of a piece into scene solids. BuildEndStructures3D is the driver: it places
// supports first, then asks NeedsTunnelPortal about each of the two joints and picks one of the
// two portal builders. The builders read their sizes in mm from the metrics of the joint's Owner
// and scale them by 0.01 into scene units, with plan Y becoming scene Z and joint height scene Y.
// Finished solids are handed to the parent object, and the pointers returned do not own them.
constexpr double DegToRad = std::numbers::pi / 180;

// The placement both portals share: the extrusion axis on the joint's direction line, the solid
// reaching Height / 1.75 back into the piece from the joint.
void PlacePortal(TSceneExtrusionSolid &portal, const TJunctionPoint &joint)
{
    portal.SetTurnAngle(float(90 - joint.Direction));
    portal.Mat().Front.Ambient = portal.Mat().Front.Diffuse;
    portal.Parts |= espStartPolygon | espStopPolygon;
    portal.Normals = nsFlat;
    // Height must be set before this call. The remaining 3/7 of it stands out beyond the joint: a
    // height of 2.6 G puts about 1.49 G inside the piece and 1.11 G outside.
    const TCoord p = PolarPoint(joint.X * 0.01, joint.Y * 0.01, portal.Height / 1.75,
                                NormalizeAngle(joint.Direction - 180) * DegToRad);
    portal.Position = QVector3D(float(p.X), float(joint.Z * 0.01), float(p.Y));
}

// A support box at (x, z) in the plan's scene axes, turned to the joint.
TSceneCube *AddSupportBox(TSceneObject *parent, const TJunctionPoint &joint, double x, double z, float width,
                          float height, float y, float depth, uint8_t leftOut)
{
    auto *box = parent->AddNewChild<TSceneCube>();
    box->SetTurnAngle(float(90 - joint.Direction));
    box->CubeWidth = width;
    box->CubeHeight = height;
    box->CubeDepth = depth;
    // `leftOut` names the faces to drop. The box is centred on its position, so callers pass the
    // middle height as `y`.
    box->Parts = uint8_t(cpAll & ~leftOut);
    box->Position = QVector3D(float(x), y, float(z));
    return box;
}

// With all its faces off the cube shows nothing, yet it still counts among the parent's children.
void AddEmptyBox(TSceneObject *parent)
{
    parent->AddNewChild<TSceneCube>()->Parts = 0;
}

} // namespace Supports3DImpl

TSceneExtrusionSolid *BuildTunnelPortal3D(const TBuild3DContext &context, TSceneObject *parent, const TJunctionPoint &joint)
{
    using Supports3DImpl::PlacePortal;
    KAVRO_CHECK(joint.Owner, "tunnel portal at a joint without a piece");
    const TRailMetrics &m = joint.Owner->Metrics;
    const double g = m.Gauge;
    const double w = m.SleeperWidth;
    // Widens and heightens the opening by 7.5 %. Its crown comes to 1.075 × 3.78 = 4.06 G, above
    // the 4 G shoulders, so only the raised crest leaves wall over it.
    const float k = 1.075f;

    auto portal = std::make_unique<TSceneExtrusionSolid>();
    TContour2D &c = portal->AddContour();
    auto add = [&c](double x, double y) { c.emplace_back(x * 0.01, y * 0.01); };
    // The outer face: a wall 2.4 W wide with a crest from 4 G to 4.5 G.
    add(1.2 * w, -g / 6);
    add(1.2 * w, 4 * g);
    add(w / 1.6, 4 * g);
    add(w / 1.6, 4.5 * g);
    add(-w / 1.6, 4.5 * g);
    add(-w / 1.6, 4 * g);
    add(-1.2 * w, 4 * g);
    add(-1.2 * w, -g / 6);
    // The arch of the opening, open at the bottom where the track passes.
    static constexpr double Arch[][2] = {
        {-1 / 1.3, -1.0 / 6}, {-1 / 1.2, 1.5}, {-1 / 1.2, 2},  {-1 / 1.25, 2.5}, {-1 / 1.5, 3.25}, {-1 / 1.85, 3.5},
        {-1 / 2.5, 3.65},     {-1 / 4.75, 3.75}, {0, 3.78},    {1 / 4.75, 3.75}, {1 / 2.5, 3.65},  {1 / 1.85, 3.5},
        {1 / 1.5, 3.25},      {1 / 1.25, 2.5}, {1 / 1.2, 2},   {1 / 1.2, 1.5},   {1 / 1.3, -1.0 / 6},
    };
    // The arch continues the same contour from the left foot back to the right one, which makes
    // the opening a notch in the wall and not a separate hole.
    for (const auto &a : Arch)
        add(k * w * a[0], k * g * a[1]);

    portal->Hint = HintTunnel3D();
    portal->Height = float(2.6 * g * 0.01);
    PlacePortal(*portal, joint);

    // Dark boxes behind the opening; while trains run only their fronts show, so that the camera can
    // follow a train into the tunnel.
    const double boxHeights[2] = {(g / 6 + 3.78 * g) * 0.01, (g / 6 + 4 * g) * 0.01};
    // The wide box ends at 3.95 G, hidden by the 4 G shoulders; the narrow one rises to 4.17 G to
    // cover the crown and stays within the crest. One wide box of the full height would show above
    // the shoulders.
    const double boxWidths[2] = {2 * w * 0.01, w * 0.01};
    for (int i = 0; i < 2; ++i) {
        auto *box = portal->AddNewChild<TSceneCube>();
        box->CubeHeight = float(boxHeights[i]);
        box->CubeWidth = float(boxWidths[i]);
        box->CubeDepth = float(1.9 * g * 0.01);
        // Centred in the portal's depth: 1.9 G out of 2.6 G leaves the box 0.35 G behind either
        // face.
        box->Position = QVector3D(0, box->CubeHeight / 2, portal->Height / 2);
        box->Mat().Front.Diffuse = TRail3DColours::Black;
        if (context.TrainRunningMode)
            box->Parts = cpFront;
    }
    // `portal` is empty after the move, so later steps must go through `raw`.
    TSceneExtrusionSolid *raw = parent->AddChild(std::move(portal));
    Supports3DImpl::AddEmptyBox(raw);
    return raw;
}

TSceneExtrusionSolid *BuildPathTunnelPortal3D(TSceneObject *parent, const TJunctionPoint &joint)
{
    KAVRO_CHECK(joint.Owner, "tunnel portal at a joint without a piece");
    const TRailMetrics &m = joint.Owner->Metrics;
    const double w = m.RailWidth;
    const double r = m.RailHeight;
    const double h = m.SleeperHeight;
    const double t = h / 12;
    const double g = m.Gauge;

    auto portal = std::make_unique<TSceneExtrusionSolid>();
    TContour2D &c = portal->AddContour();
    auto add = [](TContour2D &contour, double x, double y) { contour.emplace_back(x * 0.01, y * 0.01); };
    // One closed outline of a thin hood: up the outside with bevelled corners, then back along the
    // inside, leaving walls and roof `t` thick and both feet at -r.
    add(c, w / 2 + t, -r);
    add(c, w / 2 + t, h - 2 * t);
    add(c, w / 2 - t, h);
    add(c, -(w / 2 - t), h);
    add(c, -(w / 2 + t), h - 2 * t);
    add(c, -(w / 2 + t), -r);
    add(c, -w / 2, -r);
    add(c, -w / 2, h - 2.5 * t);
    add(c, -(w / 2 - 1.5 * t), h - t);
    add(c, w / 2 - 1.5 * t, h - t);
    add(c, w / 2, h - 2.5 * t);
    add(c, w / 2, -r);

    portal->Hint = HintTunnel3D();
    portal->Height = float(2.4 * g * 0.01);
    Supports3DImpl::PlacePortal(*portal, joint);

    auto *filler = portal->AddNewChild<TSceneExtrusionSolid>();
    TContour2D &f = filler->AddContour();
    // The same six points as the hood's inner line, in reverse order, so the black core fills the
    // hood exactly.
    add(f, w / 2, -r);
    add(f, w / 2, h - 2.5 * t);
    add(f, w / 2 - 1.5 * t, h - t);
    add(f, -(w / 2 - 1.5 * t), h - t);
    add(f, -w / 2, h - 2.5 * t);
    add(f, -w / 2, -r);
    // Shorter than the 2.4 G hood, which leaves a recess of 0.4 G at the outer end.
    filler->Height = float(2 * g * 0.01);
    // PlacePortal has already switched on the end polygons, so the copy closes the core's ends
    // too; taken earlier, it would lack them.
    filler->Parts = portal->Parts;
    filler->Normals = nsFlat;
    filler->Mat().Front.Diffuse = TRail3DColours::Black;
    return parent->AddChild(std::move(portal));
}

void BuildSupport3D(TSceneObject *parent, const TJunctionPoint &joint, float width, float depth)
{
    using Supports3DImpl::AddSupportBox;
    using Supports3DImpl::DegToRad;
    if (joint.Support == spNone)
        return;
    // The centre lies half the depth inside the piece, so the outer face is flush with the joint:
    // 2.5 mm back for a depth of 5.
    const TCoord c = PolarPoint(joint.X * 0.01, joint.Y * 0.01, depth / 2 * 0.01,
                                NormalizeAngle(joint.Direction - 180) * DegToRad);
    const float z = float(joint.Z * 0.01);
    const float w = width * 0.01f;
    const float d = depth * 0.01f;
    // A joint without an Owner has no gauge to measure by, and its beam gets no height.
    const float beam = joint.Owner ? float(joint.Owner->Metrics.Gauge / 2.5 * 0.01) : 0.0f;
    switch (joint.Support) {
    case spSolid:
        AddSupportBox(parent, joint, c.X, c.Y, w, z, z / 2, d, cpTop | cpBottom);
        break;
    case spArch: {
        // For a width of 70 the pillars are centred 40 mm out and 17.5 mm wide, so they start at
        // 31.25 mm. The beam ends at 35 mm, inside them, which is why its left and right faces can
        // be left out.
        const double side = width / 1.75 * 0.01;
        for (double turn : {-90.0, 90.0}) {
            const TCoord p = PolarPoint(c.X, c.Y, side, NormalizeAngle(joint.Direction + turn) * DegToRad);
            AddSupportBox(parent, joint, p.X, p.Y, w / 4, z, z / 2, d, cpBottom);
        }
        AddSupportBox(parent, joint, c.X, c.Y, w, beam, z - beam / 2, d, cpLeft | cpRight);
        break;
    }
    case spPile:
        AddSupportBox(parent, joint, c.X, c.Y, w / 4, z, z / 2, d, cpTop | cpBottom);
        // The beam's top is level with the joint and it hangs down from there; the column runs the
        // full height through it.
        AddSupportBox(parent, joint, c.X, c.Y, w, beam, z - beam / 2, d, cpTop);
        break;
    default: // spFloat, and kinds a newer plan may bring: no visible box
        break;
    }
    Supports3DImpl::AddEmptyBox(parent);
}

// True only on the tunnel side of a joint where the linked piece is not in a tunnel, so an
// entrance gets one portal and not one from each piece. An unlinked end gets none.
bool NeedsTunnelPortal(const TRail &piece, int32_t joint)
{
    const TJunctionPoint &j = piece.Joints.at(size_t(joint));
    if (j.Structure != 1 || !j.Neighbour)
        return false;
    TJunctionPoint linked;
    j.Neighbour->GetJointLinkedTo(&piece, linked);
    return linked.Structure != 1;
}

void BuildEndStructures3D(const TBuild3DContext &context, TRail &piece, TSceneObject *parent, uint8_t supports, float supportWidth, bool path)
{
    if (piece.JointCount() < 2)
        return;
    const TJunctionPoint &j0 = piece.Joints[0];
    const TJunctionPoint &j1 = piece.Joints[1];
    // One raised joint is enough for both to be handled; `supports` only switches them on, while
    // each joint's own Support picks the kind.
    if (supports != 0 && (j0.Z > 0 || j1.Z > 0)) {
        BuildSupport3D(parent, j0, supportWidth, 5);
        BuildSupport3D(parent, j1, supportWidth, 5);
    }
    // Portals depend on the terrain but supports do not, so this test has to stay below them.
    if (!context.Terrain3D)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        if (!NeedsTunnelPortal(piece, i))
            continue;
        if (path)
            BuildPathTunnelPortal3D(parent, piece.Joints[size_t(i)]);
        else
            BuildTunnelPortal3D(context, parent, piece.Joints[size_t(i)]);
    }
}
