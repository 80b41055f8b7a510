/** @file railcar_3d_test.cpp A vehicle's 3D objects: orientation after a placement (tag, start joint and
 *  slope), animated wheels, circling parts and cranks with their dead band, turning the wheels, the
 *  couplers' looks, and objects paired with the groups they were built from. */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_object.h"
#include "tests/simulation/stock_fixture.h"
#include "viewer3d/viewer_materials.h"

namespace {

using namespace StockTest;

constexpr double RadToDeg = 180 / std::numbers::pi;

class TRailcar3DTest : public TStockTest {
protected:
    void SetUp() override
    {
        TStockTest::SetUp();
        ResetViewerMaterials();
        // A vehicle part 100 mm long from (100, 200) along 30 degrees, on H0 track.
        Part = std::make_unique<TStraightRail>(QString(), QString(), H0(), J(100, 200, 30), 100, false);
        Part->SetPropFlags(TRailProp::VehiclePart);
        Part->SetProfileGauge(16.5);
    }
    void TearDown() override
    {
        ResetViewerMaterials();
        TStockTest::TearDown();
    }

    // Adds a group and a hand-made object for it (the object's tag as the builder would set it).
    TSceneObject *AddGroupObject(const TRailAccessory &first, int tag)
    {
        Part->AddAccessoryGroup(first, false);
        auto *o = Root.AddNewChild<TSceneDummyCube>();
        o->AddNewChild<TSceneDummyCube>();
        o->AddNewChild<TSceneDummyCube>();
        o->Tag = tag;
        Part->Accessories3D.push_back(o);
        return o;
    }
    static TRailAccessory Record()
    {
        TRailAccessory r = OutlineRecord(QStringLiteral("R"), 10, 10);
        r.Points[0] = TCoord{5, -20};
        r.Rotation = 10;
        r.Yaw = 7;
        r.TiltA = 3;
        r.TiltB = 4;
        return r;
    }

    std::unique_ptr<TStraightRail> Part;
    TSceneDummyCube Root;
};

// Tag 1 marks an object whose outline the builder reversed: its turn is the negative heading and its roll
// the record's own; tag 0 turns it a half turn further and negates the roll. The slope adds to the pitch,
// with its sign turned by tag 0 and again by a part placed from joint 1.
TEST_F(TRailcar3DTest, ObjectsFollowHeadingTagStartJointAndSlope)
{
    struct Case {
        int Tag;
        int32_t StartJoint;
        double Rise; // joint 1 minus joint 0, mm
        double Turn, Roll, Pitch;
    };
    const double t = std::acos(100 / std::hypot(100.0, 10.0)) * RadToDeg; // 5.71 degrees
    const Case cases[] = {
        {1, 0, 10, -47, 3, 4 + t},   {0, 0, 10, 133, -3, 4 - t},   {1, 1, 10, -227, 3, 4 - t},
        {0, 1, 10, -47, -3, 4 + t},  {1, 0, -10, -47, 3, 4 - t},   {0, 0, -10, 133, -3, 4 + t},
        {1, 1, -10, -227, 3, 4 + t}, {0, 1, -10, -47, -3, 4 - t},  {1, 0, 0, -47, 3, 4},
        {0, 1, 0, -47, -3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.Tag << " start " << c.StartJoint << " rise " << c.Rise);
        Part->Accessories.clear();
        Part->Accessories3D.clear();
        Root.DeleteChildren();
        TRailAccessory r = Record();
        r.FollowPitch = 1;
        TSceneObject *o = AddGroupObject(r, c.Tag);
        // Leave the object turned from an earlier placement: the orientation starts afresh.
        o->SetTurnAngle(77);
        o->SetRollAngle(-12);
        Part->Joints[0].Z = 20;
        Part->Joints[1].Z = 20 + c.Rise;
        Part->StartJoint = c.StartJoint;
        OrientVehiclePart3D(*Part, 1.5);
        EXPECT_NEAR(o->TurnAngle(), c.Turn, 1e-4);
        EXPECT_NEAR(o->RollAngle(), c.Roll, 1e-4);
        EXPECT_NEAR(o->PitchAngle(), c.Pitch, 1e-4);
        // The anchor is the record's first point, a step from the start joint along the heading.
        const TJunctionPoint &j = Part->Joints[size_t(c.StartJoint)];
        const TCoord p = OffsetPoint(j.X, j.Y, 5, -20, NormalizeAngle(j.Direction + 180) + 10);
        EXPECT_NEAR(o->Position.x(), 0.01 * p.X, 1e-5);
        EXPECT_NEAR(o->Position.z(), 0.01 * p.Y, 1e-5);
        // Height: the track under the anchor (20 mm back along the part) plus the profile term.
        EXPECT_NEAR(o->Position.y(), 0.01 * (16.5 / 4 + 1 + 1.5 + 2.5 + 20 + 0.2 * c.Rise), 1e-5);
    }
}

TEST_F(TRailcar3DTest, SlopeFollowsRollAndTurnWhereTheRecordAsks)
{
    TRailAccessory r = Record();
    r.FollowRoll = 1;
    r.FollowTurn = 1;
    TSceneObject *o = AddGroupObject(r, 1);
    Part->Joints[1].Z = 10;
    OrientVehiclePart3D(*Part, 0);
    const double t = std::acos(100 / std::hypot(100.0, 10.0)) * RadToDeg;
    EXPECT_NEAR(o->RollAngle(), 3 + t, 1e-4);
    EXPECT_NEAR(o->TurnAngle(), -47 + t, 1e-4);
    EXPECT_NEAR(o->PitchAngle(), 4, 1e-4);
}

// The animated groups: wheels roll their children, circling parts move on a circle in the vertical plane
// along the part, cranks on an ellipse turning their rods.
TEST_F(TRailcar3DTest, MotionKindsMoveAndTurnTheObjects)
{
    struct Case {
        const char *Name;
        uint8_t Kind;
        TSpecData Motion;
        double DAlong, DUp; // offset along joint 0's direction and up, scene units
        int ChildAxis;      // 1 turn, 2 roll, 3 pitch, 0 none
        double ChildAngle;
    };
    const Case cases[] = {
        {"wheel", 0, {1, 35}, 0, 0, 2, 35},
        {"circling part at 90 degrees", 1, {1, 0.5, 30, 60}, 0.5, 0, 0, 0},
        {"circling part at 0 degrees", 1, {1, 0.5, 0, 0}, 0, 0.5, 0, 0},
        {"crank at its top", 2, {1, 0.4, 0.2, 0, 0, 3, 10, 1}, 0, 0.2, 1, std::atan(0.2 / 3) * RadToDeg + 10},
        {"crank at 90 degrees", 2, {1, 0.4, 0.2, 90, 0, 3, 10, 2}, 0.4, 0, 2, 10},
        {"crank without a rod", 2, {1, 0.4, 0.2, 90, 0, 0, 10, 2}, 0.4, 0, 0, 0},
        {"crank turning an unknown angle", 2, {1, 0.4, 0.2, 0, 0, 3, 10, 4}, 0, 0.2, 0, 0},
        {"rod mode 0", 3, {1, 0.4, 0.2, 0, 30, 3, 5, 3, 2, 0, 0.1}, 0.4 * 0.5, 0.2 * std::cos(30 / RadToDeg), 3,
         std::atan(0.5 / 2) * RadToDeg + 5},
        {"rod mode 2 leaves the rods", 3, {1, 0.4, 0.2, 0, 30, 3, 5, 3, 2, 2, 0.1}, 0.4 * 0.5,
         0.2 * std::cos(30 / RadToDeg), 0, 0},
        {"too few values", 2, {1, 0.4, 0.2}, 0, 0, 0, 0},
    };
    // Without motion the object stands here; joint 0 of the part points along 210 degrees.
    TSceneObject *still = AddGroupObject(Record(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRailAccessory r = Record();
        r.Motion = c.Motion;
        r.MotionKind = c.Kind;
        TSceneObject *o = AddGroupObject(r, 1);
        OrientVehiclePart3D(*Part, 0);
        const double d0 = 210 / RadToDeg;
        EXPECT_NEAR(o->Position.x() - still->Position.x(), c.DAlong * std::cos(d0), 1e-5);
        EXPECT_NEAR(o->Position.z() - still->Position.z(), c.DAlong * std::sin(d0), 1e-5);
        EXPECT_NEAR(o->Position.y() - still->Position.y(), c.DUp, 1e-5);
        for (const std::unique_ptr<TSceneObject> &child : o->Children()) {
            EXPECT_NEAR(child->TurnAngle(), c.ChildAxis == 1 ? c.ChildAngle : 0, 1e-4);
            EXPECT_NEAR(child->RollAngle(), c.ChildAxis == 2 ? c.ChildAngle : 0, 1e-4);
            EXPECT_NEAR(child->PitchAngle(), c.ChildAxis == 3 ? c.ChildAngle : 0, 1e-4);
        }
    }
}

// Rod mode 1 jumps over a dead band of width 0.1 beside the crank's dead centres 1.57 and 4.71.
TEST_F(TRailcar3DTest, RodDeadBandJumpsOverTheDeadCentres)
{
    struct Case {
        double F, Adjusted;
    };
    const Case cases[] = {{1.52, 1.47}, {1.40, 1.40}, {1.60, 1.67}, {4.75, 4.81}, {4.65, 4.61}, {4.705, 4.61}, {3.0, 3.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.F);
        Part->Accessories.clear();
        Part->Accessories3D.clear();
        Root.DeleteChildren();
        TRailAccessory r = Record();
        r.MotionKind = 3;
        r.Motion = {1, 0.4, 0.2, 0, c.F * RadToDeg, 3, 0, 1, 2, 1, 0.1};
        TSceneObject *o = AddGroupObject(r, 1);
        OrientVehiclePart3D(*Part, 0);
        // Beside the first dead centre the rod follows cos F, between them cos(3.14 + F).
        const bool outer = c.Adjusted < 1.57 || c.Adjusted > 4.71;
        const double b = std::atan((outer ? std::cos(c.Adjusted) : std::cos(3.14 + c.Adjusted)) / 2) * RadToDeg;
        EXPECT_NEAR(o->Child(0)->TurnAngle(), b, 2e-4);
    }
}

// The body's animated records turn on by the distance over their divisor, wrapping at 360 degrees.
TEST_F(TRailcar3DTest, WheelsTurnByTheDistanceAndWrap)
{
    struct Case {
        uint8_t Kind;
        TSpecData Motion;
        double Dist;
        size_t Index;
        double Expected;
    };
    const Case cases[] = {
        {0, {1, 350}, 20, 1, 10},
        {0, {1, 10}, -20, 1, 350},
        {0, {2, 0}, 30, 1, 15},
        {1, {0.5, 0, 0, 100}, 10, 3, 120},
        {2, {1, 0, 0, 0, 5}, 30, 4, 35},
        {3, {1, 0, 0, 0, 355, 0, 0, 0, 0, 0, 0}, 10, 4, 5},
        {0, {0, 40}, 20, 1, 40},          // a divisor of 0 turns nothing
        {7, {1, 40}, 20, 1, 40},          // no such kind
        {2, {1, 0, 0, 0}, 20, 3, 0},      // too few values
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " dist " << c.Dist);
        std::unique_ptr<TRailcar> car = MakeCar();
        TRailAccessory wheel = OutlineRecord(QStringLiteral("W"), 10, 10);
        wheel.MotionKind = c.Kind;
        wheel.Motion = c.Motion;
        car->Body->AddAccessoryGroup(wheel, false);
        car->FrontCoupler->GetAccessoryGroup(0)[0].Motion = {1, 100};
        car->RotateWheels(c.Dist);
        EXPECT_NEAR(car->Body->GetAccessoryGroup(1)[0].Motion[c.Index], c.Expected, 1e-4);
        EXPECT_EQ(car->FrontCoupler->GetAccessoryGroup(0)[0].Motion[1], 100) << "only the body turns";
    }
}

// The scene's objects: one per shown group of each part, built through the track builder; the couplers
// show the object of the look their groups have.
TEST_F(TRailcar3DTest, BuildShowsTheCouplerLooks)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 400);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 100, .Bogies = true});
    ASSERT_TRUE(car->PlaceOnRail(s, 0, 150, false));
    TSceneDummyCube scene;
    car->Build3D(ViewerBuildContext(false), &scene);
    EXPECT_EQ(car->Body->Accessory3DCount(), 1);
    EXPECT_EQ(car->FrontBogie.Piece->Accessory3DCount(), 1);
    ASSERT_EQ(car->FrontCoupler->Accessory3DCount(), 2);
    ASSERT_EQ(car->RearCoupler->Accessory3DCount(), 2);
    EXPECT_TRUE(car->FrontCoupler->Accessories3D[0]->Visible);
    EXPECT_FALSE(car->FrontCoupler->Accessories3D[1]->Visible);

    SetCouplerLook(car->RearCoupler.get(), false);
    car->Update3D();
    EXPECT_FALSE(car->RearCoupler->Accessories3D[0]->Visible);
    EXPECT_TRUE(car->RearCoupler->Accessories3D[1]->Visible);
    EXPECT_TRUE(car->FrontCoupler->Accessories3D[0]->Visible);

    // The body's object stands over the body's start, lifted by the vehicle's additional height.
    car->Body->GetAccessoryGroup(0)[0].VehicleValue = 3;
    car->Update3D();
    const TSceneObject &body = *car->Body->Accessories3D[0];
    EXPECT_NEAR(body.Position.y(), 0.01 * (16.5 / 4 + 1 + 3 + 2.5), 1e-5);
    EXPECT_NEAR(body.Position.x(), 1.5, 1e-5);
    EXPECT_NEAR(body.Position.z(), -0.15, 1e-5) << "half the body's width aside";

    // A copy shares the objects.
    std::unique_ptr<TRailcar> copy = car->CreateCopy();
    EXPECT_EQ(copy->Body->Accessories3D, car->Body->Accessories3D);
    EXPECT_EQ(copy->RearCoupler->Accessories3D, car->RearCoupler->Accessories3D);
}

// A group that is switched off builds no object; the objects after it still follow their own groups.
TEST_F(TRailcar3DTest, ObjectsArePairedWithTheGroupsTheyCameFrom)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 400);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 100});
    TRailAccessory off = OutlineRecord(QStringLiteral("Off"), 10, 10);
    off.Enabled = 0;
    off.Rotation = 99;
    car->Body->AddAccessoryGroup(off, false);
    TRailAccessory on = OutlineRecord(QStringLiteral("On"), 10, 10);
    on.Rotation = 25;
    car->Body->AddAccessoryGroup(on, false);
    ASSERT_TRUE(car->PlaceOnRail(s, 0, 150, false));
    TSceneDummyCube scene;
    car->Build3D(ViewerBuildContext(false), &scene);
    ASSERT_EQ(car->Body->Accessory3DCount(), 2);
    const TSceneObject &o = *car->Body->Accessories3D[1];
    const double h = NormalizeAngle(car->Body->Joints[0].Direction + 180);
    EXPECT_NEAR(o.TurnAngle(), (o.Tag == 1 ? -h : 180 - h) - 25, 1e-4);
    // Copies keep the pairing.
    std::unique_ptr<TRailcar> copy = car->CreateCopy();
    copy->Body->GetAccessoryGroup(2)[0].Rotation = 40;
    copy->Update3D();
    EXPECT_NEAR(o.TurnAngle(), (o.Tag == 1 ? -h : 180 - h) - 40, 1e-4);
}

} // namespace
