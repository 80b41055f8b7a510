#pragma once
/** @file sample_scene_3d.h A small plan built into a 3D scene tree for the builder tests and, later,
 *  the renderer tests: a level straight, a curve on a grade, a buffer stop, a raised bridge with
 *  supports, a tunnel between two open pieces (two portals) and a textured accessory group. Also
 *  small helpers that walk a scene tree. Header only, so any test binary can include it. */
#include <functional>
#include <memory>
#include <vector>

#include <QImage>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_shapes.h"
#include "tests/test_support.h"
#include "tests/track/joint_record.h"
#include "track/accessory_materials.h"
#include "track/curved_rail.h"
#include "track/rail_3d.h"
#include "track/straight_rail.h"
#include "track/track_profiles.h"
#include "viewer3d/viewer_materials.h"
#include "tests/track/build_context_test.h"

namespace Scene3DTest {

/** H0 track: gauge 16.5, rails 1 × 2.5, sleepers 30 × 2 × 5 (mm). */
inline TRailMetrics H0()
{
    return KavroTest::H0TrackMetrics(1, 2.5f, 30, 2, 5);
}

using TrackTest::J;

/** Puts every global the 3D builders read back to its start state. */
inline void ResetScene3DGlobals()
{
    ResetSettings();
    ResetPlanPreferences();
    ResetRail3D();
    ResetViewerMaterials();
    ClearTexturePictures();
}

/** Calls `visit` for every object below root (not root itself), depth first. */
inline void ForEachBelow(const TSceneObject &root, const std::function<void(const TSceneObject &)> &visit)
{
    for (const auto &child : root.Children()) {
        visit(*child);
        ForEachBelow(*child, visit);
    }
}

/** Returns the number of objects below root. */
inline int CountBelow(const TSceneObject &root)
{
    int n = 0;
    ForEachBelow(root, [&n](const TSceneObject &) { ++n; });
    return n;
}

/** Returns the triangles of every visible object below root (a hidden object hides its subtree). */
inline std::size_t VisibleTriangles(const TSceneObject &root)
{
    std::size_t n = 0;
    for (const auto &child : root.Children()) {
        if (!child->Visible)
            continue;
        TMeshData mesh;
        child->BuildMesh(mesh);
        n += mesh.TriangleCount() + VisibleTriangles(*child);
    }
    return n;
}

/** The pieces of the sample scene; they must outlive the scene tree built from them. */
struct TSampleScene3D {
    std::vector<std::unique_ptr<TRail>> Pieces;
};

inline void LinkEnds(TRail &a, int32_t ja, TRail &b, int32_t jb)
{
    a.Joints.at(size_t(ja)).Neighbour = &b;
    b.Joints.at(size_t(jb)).Neighbour = &a;
}

/** Builds the sample plan under root as the scene build does (profiles first, then every piece with
 *  supports and owner tag −1), with 3D terrain on. The accessory's texture is an embedded picture
 *  "SampleBrick" of 64 × 64 pixels. */
inline TSampleScene3D BuildSampleScene3D(TSceneObject &root)
{
    TSampleScene3D scene;
    const TRailMetrics m = H0();

    // A level straight with a textured accessory group (a 20 × 10 mm box beside the track).
    auto straight = std::make_unique<TStraightRail>(QStringLiteral("G231"), QStringLiteral("1"), m, J(0, 0, 0), 230.0, false);
    TRailAccessory box;
    InitRailAccessory(box);
    box.Name = QStringLiteral("Box");
    box.Enabled = 1;
    box.Points = {{40, 60}, {20, 0}, {0, 10}, {-20, 0}};
    box.Height = 15;
    box.Colour3D = QStringLiteral("CLSILVER");
    box.Texture.Name = QStringLiteral("SampleBrick");
    straight->AddAccessoryGroup(box, false);
    QImage brick(64, 64, QImage::Format_RGB32);
    brick.fill(Qt::darkRed);
    SetTexturePicture(QStringLiteral("SampleBrick"), brick);

    // A curve climbing 15 mm from the straight's end.
    TJunctionPoint curveStart = straight->Joints[1];
    curveStart.Direction = straight->Joints[1].Direction;
    auto curve = std::make_unique<TCurvedRail>(QStringLiteral("R2"), QStringLiteral("2"), m, curveStart, 360.0, 30.0, 1, false);
    curve->Joints[1].Z = 15;
    LinkEnds(*straight, 1, *curve, 0);

    // A buffer stop ahead of joint 0 of the straight.
    TJunctionPoint stopStart = straight->Joints[0];
    auto stop = std::make_unique<TStraightEndRail>(QStringLiteral("Stop"), QStringLiteral("3"), m, stopStart, 60.0, false);
    LinkEnds(*straight, 0, *stop, 0);

    // A bridge 50 mm up, an arch under one end and a pile under the other.
    auto bridge = std::make_unique<TStraightRail>(QStringLiteral("Bridge"), QStringLiteral("4"), m, J(0, 200, 0, 50), 200.0, false);
    bridge->SetBridgeTunnel(2);
    bridge->Joints[0].Support = spArch;
    bridge->Joints[1].Support = spPile;

    // A tunnel piece between two open pieces: a portal at each end.
    auto before = std::make_unique<TStraightRail>(QStringLiteral("A"), QStringLiteral("5"), m, J(0, 400, 0), 100.0, false);
    auto tunnel = std::make_unique<TStraightRail>(QStringLiteral("T"), QStringLiteral("6"), m, J(100, 400, 0), 300.0, false);
    auto after = std::make_unique<TStraightRail>(QStringLiteral("B"), QStringLiteral("7"), m, J(400, 400, 0), 100.0, false);
    tunnel->SetBridgeTunnel(1);
    LinkEnds(*before, 1, *tunnel, 0);
    LinkEnds(*tunnel, 1, *after, 0);

    scene.Pieces.push_back(std::move(straight));
    scene.Pieces.push_back(std::move(curve));
    scene.Pieces.push_back(std::move(stop));
    scene.Pieces.push_back(std::move(bridge));
    scene.Pieces.push_back(std::move(before));
    scene.Pieces.push_back(std::move(tunnel));
    scene.Pieces.push_back(std::move(after));

    std::vector<TRail *> pieces;
    for (const auto &p : scene.Pieces)
        pieces.push_back(p.get());
    PrepareTrackProfiles(pieces);
    for (TRail *p : pieces)
        p->Build3D(Ctx3D(), &root, 1, -1);
    return scene;
}

} // namespace Scene3DTest
