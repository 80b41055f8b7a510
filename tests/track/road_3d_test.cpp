#include <cmath>
#include <memory>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/plan_preferences.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "platform/scene3d/scene_tree.h"
#include "tests/track/road_test_pieces.h"
#include "tests/track/test_rail.h"
#include "track/curved_path.h"
#include "track/road_markings.h"
#include "track/straight_path.h"
#include "tests/track/build_context_test.h"

namespace Road3DTest {

using TrackTest::J;
using RoadTest::Marking;

// Film thickness of a marking without a Height of its own on a 1:87 road, mm.
const double Film = 120.0 / 87 * 0.15;

QVector4D Colour(TColor c)
{
    return WinColorToVector(c);
}

// The plan point (mm) of a scene point.
TCoord PlanOf(const QVector3D &p)
{
    return TCoord{p.x() / 0.01, p.z() / 0.01};
}

// The vertices of an object's mesh in plan millimetres.
std::vector<TCoord> PlanVertices(const TSceneObject &object)
{
    TMeshData mesh;
    object.BuildMesh(mesh);
    const QMatrix4x4 m = object.AbsoluteMatrix();
    std::vector<TCoord> out;
    for (const QVector3D &p : mesh.Positions)
        out.push_back(PlanOf(m.map(p)));
    return out;
}

// The distance from the point to the nearest vertex.
double Nearest(const std::vector<TCoord> &vertices, const TCoord &p)
{
    double best = 1e300;
    for (const TCoord &v : vertices)
        best = std::min(best, std::hypot(v.X - p.X, v.Y - p.Y));
    return best;
}

class TRoad3DTest : public TrackTest::TRailFixture {
protected:
    TSceneDummyCube Root;
};

// ---- straight road ----------------------------------------------------------------------------

TEST_F(TRoad3DTest, StraightRoadIsABandWithItsMarkingsOnTop)
{
    for (const int startJoint : {0, 1}) {
        SCOPED_TRACE(startJoint);
        Root.DeleteChildren();
        TStraightPath road(QStringLiteral("Road"), QString(), RoadTest::RoadMetrics(), J(100, 100, 0), 200, false);
        TRailAccessory solid = Marking(0, 0, 10, 4);
        solid.Colour3D = QStringLiteral("clpath");
        solid.Elevation = 0.5;
        road.AddAccessoryGroup(solid, false);
        TRailAccessory dashed = Marking(10, 10, -10, 2, QStringLiteral("CLYELLOW"));
        dashed.Colour3D = QStringLiteral("CLPATH"); // dashes never take the band colour
        dashed.Height = 0.4;
        road.AppendAccessory(dashed, false);
        road.AppendAccessory(Marking(0, 0, 0, 0), false); // a solid marking without width is left out
        road.Color = 0x00FF00;
        road.ChangeStartJoint(startJoint);

        TSceneObject *group = road.Build3D(Ctx3D(), &Root, 0, -1);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(Root.ChildCount(), 1);
        EXPECT_EQ(group->Kind(), TSceneKind::DummyCube);
        EXPECT_NEAR(group->Position.x(), 2.0, 1e-5);
        EXPECT_NEAR(group->Position.y(), 0.01, 1e-6);
        EXPECT_NEAR(group->Position.z(), 1.0, 1e-5);
        // Band, one solid marking, ten dashes, the empty cube.
        ASSERT_EQ(group->ChildCount(), 13);
        auto *band = dynamic_cast<TSceneCube *>(group->Child(0));
        ASSERT_NE(band, nullptr);
        EXPECT_FLOAT_EQ(band->CubeWidth, 0.4f);
        EXPECT_FLOAT_EQ(band->CubeHeight, 0.02f);
        EXPECT_FLOAT_EQ(band->CubeDepth, 2.0f);
        EXPECT_EQ(band->Mat().Front.Diffuse, Colour(0x00FF00));
        EXPECT_EQ(band->Mat().Front.Ambient, Colour(0x00FF00));

        auto *mark = dynamic_cast<TSceneCube *>(group->Child(1));
        ASSERT_NE(mark, nullptr);
        EXPECT_FLOAT_EQ(mark->CubeDepth, 2.0f);
        EXPECT_FLOAT_EQ(mark->CubeWidth, 0.04f);
        EXPECT_NEAR(mark->CubeHeight, Film * 0.01, 1e-7);
        EXPECT_NEAR(mark->Position.y(), (0.5 + Film / 2) * 0.01, 1e-7);
        EXPECT_EQ(mark->Mat().Front.Diffuse, Colour(0x00FF00));
        // On the side the plan view draws it: 10 mm right of the travel from (100, 100), whichever
        // joint is the start joint.
        EXPECT_NEAR(PlanOf(mark->AbsolutePosition()).Y, 110, 1e-3);

        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            auto *dash = dynamic_cast<TSceneCube *>(group->Child(2 + i));
            ASSERT_NE(dash, nullptr);
            EXPECT_FLOAT_EQ(dash->CubeDepth, 0.1f);
            EXPECT_NEAR(dash->CubeHeight, 0.004, 1e-7);
            EXPECT_NEAR(dash->Position.z(), (10 + 20 * i - 100) * 0.01, 1e-6);
            EXPECT_EQ(dash->Mat().Front.Diffuse, Colour(clYellow));
            EXPECT_NEAR(PlanOf(dash->AbsolutePosition()).Y, 90, 1e-3);
        }
        auto *empty = dynamic_cast<TSceneCube *>(group->Child(12));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->Parts, 0);
    }
}

TEST_F(TRoad3DTest, StraightRoadDeckSlopeAndLevelSupports)
{
    TStraightPath road(QStringLiteral("Road"), QString(), RoadTest::RoadMetrics(), J(100, 100, 0), 200, false);
    road.SetBridgeTunnel(2);
    road.Joints[1].Z = 20;
    road.Joints[1].Support = spSolid;
    road.AddAccessoryGroup(Marking(0, 0, 0, 4), false);
    TSceneObject *group = road.Build3D(Ctx3D(), &Root, 1, -1);
    ASSERT_NE(group, nullptr);
    // The support stands beside the group, not in it, so it stays level.
    EXPECT_EQ(Root.Child(0), group);
    EXPECT_GT(Root.ChildCount(), 1);
    ASSERT_EQ(group->ChildCount(), 4); // band, deck, marking, empty cube
    auto *deck = dynamic_cast<TSceneCube *>(group->Child(1));
    ASSERT_NE(deck, nullptr);
    EXPECT_FLOAT_EQ(deck->CubeWidth, float((40 + 11) * 0.01));
    EXPECT_FLOAT_EQ(deck->CubeHeight, 0.05f);
    EXPECT_NEAR(deck->Position.y(), -(2 / 1.5 + 2) * 0.01, 1e-7);
    EXPECT_EQ(deck->Mat().Front.Diffuse, QVector4D(0.7f, 0.7f, 0.7f, 1));

    EXPECT_NEAR(group->Position.y(), 0.01 + 0.1, 1e-6);
    EXPECT_NEAR(group->Scale.z(), std::hypot(20.0, 200.0) / 200, 1e-6);
    EXPECT_NEAR(group->PitchAngle(), std::atan(0.1) * 180 / M_PI, 1e-4);
    // The marking is a child of the pitched group: its far end climbs with the band.
    const TSceneBounds bounds = AbsoluteBounds(*group->Child(2));
    EXPECT_NEAR(bounds.Max.y() - bounds.Min.y(), 0.2, 0.01);
}

// ---- curved road ------------------------------------------------------------------------------

TEST_F(TRoad3DTest, CurvedRoadIsASweptBandWithMarkingsAndDashesAlongTheArc)
{
    for (const uint8_t hand : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(hand));
        Root.DeleteChildren();
        TCurvedPath road(QStringLiteral("Road"), QString(), RoadTest::RoadMetrics(), J(400, 400, 30), 300, 30, hand,
                         false);
        TRailAccessory solid = Marking(0, 0, 10, 4);
        solid.Colour3D = QStringLiteral("CLPATH");
        road.AddAccessoryGroup(solid, false);
        road.AppendAccessory(Marking(10, 10, 0, 2, QStringLiteral("CLYELLOW")), false);
        road.AppendAccessory(Marking(10, 10, 5, 0), false); // no width: left out even when dashed

        TSceneObject *built = road.Build3D(Ctx3D(), &Root, 0, -1);
        auto *outer = dynamic_cast<TSceneRevolutionSolid *>(built);
        ASSERT_NE(outer, nullptr);
        ASSERT_EQ(Root.ChildCount(), 1);
        EXPECT_TRUE(outer->Nodes.empty());
        EXPECT_EQ(outer->Slices(), 512);
        EXPECT_EQ(outer->Parts, rspOutside | rspStartPolygon | rspStopPolygon);
        EXPECT_FLOAT_EQ(outer->StartAngle, hand ? 0.0f : 150.0f);
        EXPECT_FLOAT_EQ(outer->StopAngle, hand ? 30.0f : 180.0f);
        // Band, solid marking, 8 dashes (157 mm at 20 mm a period), the empty cube.
        ASSERT_EQ(outer->ChildCount(), 11);
        auto *band = dynamic_cast<TSceneRevolutionSolid *>(outer->Child(0));
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->Mat().Front.Diffuse, Colour(DefaultRoadColor));

        // The band covers the arc from joint 0 to joint 1 exactly, W/2 to either side.
        const std::vector<TCoord> vertices = PlanVertices(*band);
        for (const TJunctionPoint &j : road.Joints)
            for (double side : {-20.0, 20.0})
                EXPECT_LT(Nearest(vertices, TRail::PointBeside(j, side)), 0.05);
        for (const TCoord &v : vertices) {
            const double r = std::hypot(v.X - road.CenterX, v.Y - road.CenterY);
            EXPECT_GT(r, 280 - 0.01);
            EXPECT_LT(r, 320 + 0.01);
        }

        auto *mark = dynamic_cast<TSceneRevolutionSolid *>(outer->Child(1));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->Mat().Front.Diffuse, Colour(DefaultRoadColor)); // CLPATH: the band's colour
        EXPECT_EQ(mark->Normals, nsFlat);
        for (const TCoord &v : PlanVertices(*mark)) {
            const double r = std::hypot(v.X - road.CenterX, v.Y - road.CenterY);
            EXPECT_GT(r, 308 - 0.01);
            EXPECT_LT(r, 312 + 0.01);
        }
        // Every dash lies on the arc between the joints: within the band's span of joint 0 and 1.
        const double chord = std::hypot(road.Joints[1].X - road.Joints[0].X, road.Joints[1].Y - road.Joints[0].Y);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            auto *dash = dynamic_cast<TSceneRevolutionSolid *>(outer->Child(2 + i));
            ASSERT_NE(dash, nullptr);
            EXPECT_EQ(dash->Mat().Front.Diffuse, Colour(clYellow));
            EXPECT_NEAR(std::fabs(dash->StopAngle - dash->StartAngle), 10.0 / 300 * 180 / M_PI, 1e-4);
            for (const TCoord &v : PlanVertices(*dash)) {
                const double r = std::hypot(v.X - road.CenterX, v.Y - road.CenterY);
                EXPECT_NEAR(r, 300, 1 + 0.01);
                EXPECT_LT(std::hypot(v.X - road.Joints[0].X, v.Y - road.Joints[0].Y), chord);
                EXPECT_LT(std::hypot(v.X - road.Joints[1].X, v.Y - road.Joints[1].Y), chord);
            }
        }
        EXPECT_EQ(dynamic_cast<TSceneCube *>(outer->Child(10))->Parts, 0);
    }
}

// On a grade of a short arc the band (and the markings, which take its slices) is sliced more finely,
// so that band and markings follow one helix.
TEST_F(TRoad3DTest, CurvedRoadOnAGradeClimbsAsAHelix)
{
    TCurvedPath road(QStringLiteral("Road"), QString(), RoadTest::RoadMetrics(), J(400, 400, 0), 300, 30, 1, false);
    road.Joints[1].Z = 10;
    road.AddAccessoryGroup(Marking(0, 0, 0, 4), false);
    auto *outer = dynamic_cast<TSceneRevolutionSolid *>(road.Build3D(Ctx3D(), &Root, 0, -1));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->Slices(), 8192);
    EXPECT_NEAR(outer->Position.y(), (1 + 5) * 0.01, 1e-6);
    auto *band = dynamic_cast<TSceneRevolutionSolid *>(outer->Child(0));
    auto *mark = dynamic_cast<TSceneRevolutionSolid *>(outer->Child(1));
    ASSERT_NE(band, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(band->Slices(), 393216);
    EXPECT_EQ(mark->Slices(), 393216);
    EXPECT_NEAR(band->YOffsetPerTurn, 360.0 / 30 * 10 * 0.01, 1e-5);
    EXPECT_NEAR(mark->YOffsetPerTurn, band->YOffsetPerTurn, 1e-6);
    // The band's ends sit at the joints' heights.
    const TSceneBounds b = AbsoluteBounds(*band);
    EXPECT_NEAR(b.Min.y(), -0.01 + 0.0, 0.002);
    EXPECT_NEAR(b.Max.y(), 0.01 + 0.1, 0.002);
}

TEST_F(TRoad3DTest, CurvedRoadBuildsNoDashesBelowHalfAPeriodAndNothingWithoutASweep)
{
    TCurvedPath shortRoad(QStringLiteral("Road"), QString(), RoadTest::RoadMetrics(), J(0, 0, 0), 20, 10, 0, false);
    shortRoad.AddAccessoryGroup(Marking(10, 10, 0, 2), false);
    TSceneObject *outer = shortRoad.Build3D(Ctx3D(), &Root, 0, -1);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->ChildCount(), 2); // band and empty cube

    TCurvedPath flat(QStringLiteral("Road"), QString(), RoadTest::RoadMetrics(), J(0, 0, 0), 300, 0, 0, false);
    Root.DeleteChildren();
    EXPECT_EQ(flat.Build3D(Ctx3D(), &Root, 1, -1), nullptr);
    EXPECT_EQ(Root.ChildCount(), 0);
}

} // namespace Road3DTest
