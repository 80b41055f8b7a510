/** Tests of the supports and tunnel portals at piece ends, and of the sample scene. */
#include "track/supports_3d.h"

#include <cmath>
#include <iostream>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_solids.h"
#include "platform/scene3d/scene_tree.h"
#include "tests/track/sample_scene_3d.h"
#include "tests/track/build_context_test.h"

namespace Supports3DTest {

using namespace Scene3DTest;

// Resets the scene globals on both sides of each test, so that a build does not start from what an
// earlier one left behind.
class Supports3D : public ::testing::Test {
protected:
    void SetUp() override { ResetScene3DGlobals(); }
    void TearDown() override { ResetScene3DGlobals(); }

    // The start joint gives x, y, the direction of the run in degrees and, optionally, the height.
    // Joint 1 then lies `length` further along that direction.
    std::unique_ptr<TStraightRail> Straight(const TJunctionPoint &start, double length = 100)
    {
        return std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), H0(), start, length, false);
    }
};

TEST_F(Supports3D, EachSupportKindBuildsItsBoxes)
{
    // The marker is counted too: a floating end gets the marker alone, while an end without
    // support gets nothing at all.
    const struct {
        TSupport Kind;
        int Objects; // boxes including the empty marker
    } cases[] = {{spNone, 0}, {spSolid, 2}, {spArch, 4}, {spPile, 3}, {spFloat, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        TSceneDummyCube root;
        auto s = Straight(J(0, 0, 0, 40));
        // The joint is a copy, so changing its support kind does not touch the piece.
        TJunctionPoint j = s->Joints[1]; // at (100, 0), facing +X
        j.Support = c.Kind;
        BuildSupport3D(&root, j, 52.5f, 5);
        // Stops the test on a wrong count, because the checks below index the children and cast
        // them to cubes.
        ASSERT_EQ(root.ChildCount(), c.Objects);
        if (c.Objects == 0)
            continue;
        // The marker comes last and has no faces, so it takes up a place among the children
        // without drawing anything.
        EXPECT_EQ(static_cast<TSceneCube *>(root.Children().back().get())->Parts, 0);
        const TSceneBounds b = AbsoluteBoundsRecursive(root);
        if (c.Kind == spFloat) {
            // With only the faceless marker below the root there is nothing to measure, so the
            // bounds stay invalid.
            EXPECT_FALSE(b.Valid);
            continue;
        }
        // Everything stands under the joint, from the ground up to its height, 5 mm deep inside the piece.
        EXPECT_NEAR(b.Max.y(), 0.40, 1e-5);
        // One millimetre of the plan is 0.01 in the scene: the joint at x 100 lies at 1.0, and the
        // 5 mm depth reaches back to 0.95.
        EXPECT_NEAR(b.Max.x(), 1.0, 1e-5);
        EXPECT_NEAR(b.Min.x(), 0.95, 1e-5);
        if (c.Kind == spSolid) {
            EXPECT_NEAR(b.Min.y(), 0, 1e-5);
            EXPECT_NEAR(b.Size().z(), 0.525, 1e-5);
            // The wall is built without its top and bottom faces, which lie at track height and on
            // the ground.
            EXPECT_EQ(static_cast<TSceneCube *>(root.Child(0))->Parts, cpAll & ~(cpTop | cpBottom));
        }
        if (c.Kind == spArch) {
            // Two pillars a quarter as wide, 30 mm (52.5 / 1.75) to either side; a beam G / 2.5 high.
            EXPECT_NEAR(root.Child(0)->Position.z(), -0.30, 1e-5);
            EXPECT_NEAR(root.Child(1)->Position.z(), 0.30, 1e-5);
            const auto *beam = static_cast<TSceneCube *>(root.Child(2));
            // The beam is 16.5 / 2.5 = 6.6 mm high, 0.066 in the scene. Its position is its
            // centre, so half the height is added to reach the joint at 0.40.
            EXPECT_NEAR(beam->CubeHeight, 16.5 / 2.5 * 0.01, 1e-6);
            EXPECT_NEAR(beam->Position.y() + beam->CubeHeight / 2, 0.40, 1e-6);
        }
        if (c.Kind == spPile) {
            EXPECT_NEAR(static_cast<TSceneCube *>(root.Child(0))->CubeWidth, 52.5 / 4 * 0.01, 1e-6);
        }
    }
}

TEST_F(Supports3D, RaisedPieceGetsSupportsOnlyWhenAsked)
{
    for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(flag));
        TSceneDummyCube root;
        auto s = Straight(J(0, 0, 0, 30));
        s->Joints[0].Support = spSolid;
        s->Joints[1].Z = 0; // ramp down to the ground: a wall of height 0 at joint 1
        s->Joints[1].Support = spSolid;
        s->Build3D(Ctx3D(), &root, flag, -1);
        // Each solid support adds two objects, wall and marker, so two ends add four to the one
        // the piece builds itself. The end on the ground still counts, although its wall has no
        // height.
        EXPECT_EQ(root.ChildCount(), flag ? 1 + 4 : 1);
    }
}

TEST_F(Supports3D, PortalsStandWhereATunnelMeetsOpenTrack)
{
    // A portal is due at each tunnel end linked to a piece that is not a tunnel, and only with
    // terrain on. A free end gets none, so the last row expects 1.
    const struct {
        const char *Name;
        bool Terrain;
        uint8_t Before, After; // structures of the neighbours (255: no neighbour)
        int Portals;
    } cases[] = {
        {"open both sides", true, 0, 0, 2},
        {"terrain off", false, 0, 0, 0},
        {"tunnel both sides", true, 1, 1, 0},
        {"open behind, free ahead", true, 0, 255, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSceneDummyCube root;
        // The three pieces lie end to end along X: joint 1 of the first meets joint 0 of the
        // tunnel at 0, and the tunnel meets the third at 100.
        auto before = Straight(J(-100, 0, 0));
        auto tunnel = Straight(J(0, 0, 0));
        auto after = Straight(J(100, 0, 0));
        tunnel->SetBridgeTunnel(1);
        before->SetBridgeTunnel(c.Before);
        LinkEnds(*before, 1, *tunnel, 0);
        // Without a neighbour the third piece still lies at the tunnel's end but is not linked, so
        // touching alone must not count as meeting open track.
        if (c.After != 255) {
            after->SetBridgeTunnel(c.After);
            LinkEnds(*tunnel, 1, *after, 0);
        }
        TBuild3DContext context = Ctx3D();
        context.Terrain3D = c.Terrain;
        tunnel->Build3D(context, &root, 1, -1);
        int portals = 0;
        // The root also holds the tunnel's own track objects, so portals are told apart by their
        // hint and not by the number of children.
        for (const auto &child : root.Children())
            if (child->Hint == QLatin1String("Tnl3D"))
                ++portals;
        EXPECT_EQ(portals, c.Portals);
    }
}

TEST_F(Supports3D, TrackPortalContourAndPlacement)
{
    auto s = Straight(J(0, 0, 90, 20));
    TJunctionPoint j = s->Joints[1]; // at (0, 100), facing +Y
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        TSceneDummyCube root;
        TSceneExtrusionSolid *portal = BuildTunnelPortal3D(Ctx3D(running), &root, j);
        ASSERT_EQ(root.ChildCount(), 1);
        EXPECT_EQ(portal->Hint, QStringLiteral("Tnl3D"));
        ASSERT_EQ(portal->Contours.size(), 1u);
        const TContour2D &c = portal->Contours[0];
        ASSERT_EQ(c.size(), 25u);
        // The factor is widened from float on purpose: 1.075f is about 5e-8 above 1.075, which
        // would shift the points below by more than the 1e-9 tolerance.
        const double g = 16.5, w = 30, k = double(1.075f);
        EXPECT_NEAR(c[1].x(), 1.2 * w * 0.01, 1e-9);
        EXPECT_NEAR(c[1].y(), 4 * g * 0.01, 1e-9);
        EXPECT_NEAR(c[3].y(), 4.5 * g * 0.01, 1e-9);
        EXPECT_NEAR(c[16].x(), 0, 1e-9);
        // 3.78 · 1.075 · 16.5 is about 67.05 mm, so this point on the centre line lies at 0.670,
        // below the 0.7425 of point 3.
        EXPECT_NEAR(c[16].y(), 3.78 * k * g * 0.01, 1e-9);
        EXPECT_NEAR(c[24].x(), k * w / 1.3 * 0.01, 1e-9);
        EXPECT_NEAR(portal->Height, 2.6 * g * 0.01, 1e-6);
        EXPECT_FLOAT_EQ(portal->TurnAngle(), 0);
        // Plan y becomes scene z, so the joint lies at 1.0. The portal is 2.6 · 16.5 = 42.9 mm
        // deep, and 0.429 / 1.75 puts it about 0.245 back along the piece, near 0.755.
        EXPECT_NEAR(portal->Position.z(), 1.0 - portal->Height / 1.75, 1e-5);
        EXPECT_NEAR(portal->Position.y(), 0.20, 1e-6);
        EXPECT_EQ(portal->Parts, espOutside | espStartPolygon | espStopPolygon);
        EXPECT_EQ(portal->Mat().Front.Ambient, portal->Mat().Front.Diffuse);
        ASSERT_EQ(portal->ChildCount(), 3);
        for (int i = 0; i < 2; ++i) {
            const auto *box = static_cast<TSceneCube *>(portal->Child(i));
            // The flag given to Ctx3D decides the faces of the two black boxes: the front alone
            // when true, all of them when false. The other checks hold for both values.
            EXPECT_EQ(box->Parts, running ? uint8_t(cpFront) : cpAll);
            EXPECT_EQ(box->Mat().Front.Diffuse, TRail3DColours::Black);
        }
        EXPECT_EQ(static_cast<TSceneCube *>(portal->Child(2))->Parts, 0);
        // The wall is solid: its mesh has caps on both faces.
        TMeshData mesh;
        portal->BuildMesh(mesh);
        EXPECT_GT(mesh.TriangleCount(), 50u);
    }
}

TEST_F(Supports3D, PathPortalHasChamferedWallAndFiller)
{
    // Only the path fields are replaced; the other metrics stay as H0 gives them, and the depths
    // below are still reckoned from 16.5.
    TRailMetrics road = H0();
    road.IsPath = 1;
    road.RailWidth = 60;
    road.RailHeight = 1;
    road.SleeperHeight = 48;
    auto s = std::make_unique<TStraightRail>(QStringLiteral("Road"), QStringLiteral("1"), road, J(0, 0, 0), 100.0, false);
    TSceneDummyCube root;
    TSceneExtrusionSolid *portal = BuildPathTunnelPortal3D(&root, s->Joints[1]);
    ASSERT_EQ(portal->Contours[0].size(), 12u);
    EXPECT_NEAR(portal->Contours[0][2].x(), (30 - 4) * 0.01, 1e-9); // W/2 − t, t = 48 / 12
    EXPECT_NEAR(portal->Contours[0][2].y(), 0.48, 1e-9);
    // The wall is 39.6 mm deep and its filler 33 mm, so 0.396 and 0.33 in the scene.
    EXPECT_NEAR(portal->Height, 2.4 * 16.5 * 0.01, 1e-6);
    ASSERT_EQ(portal->ChildCount(), 1);
    const auto *filler = static_cast<TSceneExtrusionSolid *>(portal->Child(0));
    EXPECT_EQ(filler->Contours[0].size(), 6u);
    EXPECT_NEAR(filler->Height, 2 * 16.5 * 0.01, 1e-6);
    EXPECT_EQ(filler->Mat().Front.Diffuse, TRail3DColours::Black);
}

// The sample scene: counts of objects and triangles, for the record and as a guard against builders
// that suddenly make far more geometry.
TEST_F(Supports3D, SampleSceneCounts)
{
    TSceneDummyCube root;
    TSampleScene3D scene = BuildSampleScene3D(root);
    int portals = 0, supports = 0, textured = 0;
    // Only direct children of the root are looked at. The black boxes inside a portal hang below
    // the portal, so they are not mistaken for supports.
    for (const auto &child : root.Children()) {
        if (child->Hint == QLatin1String("Tnl3D"))
            ++portals;
        if (child->Kind() == TSceneKind::Cube)
            ++supports;
    }
    ForEachBelow(root, [&textured](const TSceneObject &o) {
        const TSceneObjectMaterial *m = o.Material();
        // The order matters: an object may have no material and a material may have no library
        // entry, so both pointers are tested before the texture is read.
        if (m && m->MaterialLibrary == &ObjMatLib && m->LibMaterial() && !m->LibMaterial()->Texture.Disabled)
            ++textured;
    });
    EXPECT_EQ(portals, 2);
    EXPECT_EQ(supports, 4 + 3); // arch: two pillars, beam, marker; pile: pile, beam, marker
    EXPECT_EQ(textured, 1);
    const int objects = CountBelow(root);
    const std::size_t triangles = VisibleTriangles(root);
    std::cout << "sample scene: " << scene.Pieces.size() << " pieces, " << objects << " objects, " << triangles
              << " visible triangles, " << SleeperCount3D << " sleepers\n";
    // Only an upper limit is set, so the printed numbers may shift with small changes to the
    // builders.
    EXPECT_LT(triangles, 20000u);
}

} // namespace Supports3DTest
