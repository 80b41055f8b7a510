#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"

namespace Scene3dTransformTest {

constexpr double Deg = std::numbers::pi / 180;

void ExpectNear(const QVector3D &actual, const QVector3D &expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

QVector3D MapAxis(const TSceneObject &object, const QVector3D &axis)
{
    return object.LocalMatrix().mapVector(axis);
}


// Each angle alone: which axis it turns, and which way.
TEST(TSceneObject, TurnPitchRollSigns)
{
    struct Case {
        const char *name;
        float turn, pitch, roll;
        QVector3D from, to;
    } const cases[] = {
        {"turn 90 swings +Z to +X", 90, 0, 0, {0, 0, 1}, {1, 0, 0}},
        {"turn 90 swings +X to -Z", 90, 0, 0, {1, 0, 0}, {0, 0, -1}},
        {"pitch 90 raises +Z to +Y", 0, 90, 0, {0, 0, 1}, {0, 1, 0}},
        {"pitch 90 tips +Y to -Z", 0, 90, 0, {0, 1, 0}, {0, 0, -1}},
        {"roll 90 swings +X to +Y", 0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        {"roll 90 swings +Y to -X", 0, 0, 90, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSceneDummyCube object;
        object.SetTurnAngle(c.turn);
        object.SetPitchAngle(c.pitch);
        object.SetRollAngle(c.roll);
        ExpectNear(MapAxis(object, c.from), c.to);
    }
}

// Turn 90 − h lays local +Z on plan heading h (scene X = plan X, scene Z = plan Y).
TEST(TSceneObject, TurnLaysDirectionOnPlanHeading)
{
    for (const double heading : {0.0, 30.0, 90.0, 180.0, 251.5, -45.0}) {
        SCOPED_TRACE(heading);
        TSceneDummyCube object;
        object.SetTurnAngle(float(90 - heading));
        ExpectNear(object.Direction(), QVector3D(float(std::cos(heading * Deg)), 0, float(std::sin(heading * Deg))));
        ExpectNear(MapAxis(object, {0, 0, 1}), object.Direction());
    }
}

// Angles act about the object's own axes, in the order they are set; re-setting an angle turns by
// the difference only.
TEST(TSceneObject, AnglesActInTheOrderTheyAreSet)
{
    TSceneDummyCube turnedThenPitched;
    turnedThenPitched.SetTurnAngle(90);
    turnedThenPitched.SetPitchAngle(30);
    ExpectNear(turnedThenPitched.Direction(), QVector3D(float(std::cos(30 * Deg)), 0.5f, 0));

    TSceneDummyCube pitchedThenTurned;
    pitchedThenTurned.SetPitchAngle(30);
    pitchedThenTurned.SetTurnAngle(90);
    ExpectNear(pitchedThenTurned.Direction(), QVector3D(1, 0, 0));

    // An outline laid flat by pitch −90 then roll −90 extrudes downwards (local +Z to −Y).
    TSceneDummyCube prism;
    prism.SetPitchAngle(-90);
    prism.SetRollAngle(-90);
    ExpectNear(MapAxis(prism, {0, 0, 1}), {0, -1, 0});
    ExpectNear(MapAxis(prism, {1, 0, 0}), {0, 0, -1});

    // Roll 90 then pitch (a − 90): local X stands up, local Z runs along plan heading a.
    for (const double a : {0.0, 40.0, 200.0}) {
        SCOPED_TRACE(a);
        TSceneDummyCube wedge;
        wedge.SetRollAngle(90);
        wedge.SetPitchAngle(float(a - 90));
        ExpectNear(MapAxis(wedge, {1, 0, 0}), {0, 1, 0});
        ExpectNear(MapAxis(wedge, {0, 0, 1}), QVector3D(float(std::cos(a * Deg)), 0, float(std::sin(a * Deg))));
    }

    TSceneDummyCube twice;
    twice.SetTurnAngle(50);
    twice.SetTurnAngle(20);
    twice.SetTurnAngle(20);
    EXPECT_FLOAT_EQ(twice.TurnAngle(), 20);
    ExpectNear(twice.Direction(), QVector3D(float(std::sin(20 * Deg)), 0, float(std::cos(20 * Deg))));
}

// A block of length L placed like a straight piece on a grade: holder in the middle at mid height,
// turned to the heading, Scale Z = slope length / L, pitched by arccos(L / slope length). Its ends
// must land exactly on the two joints.
TEST(TSceneObject, PitchedStraightBlockEndsReachBothJointHeights)
{
    struct Case {
        double heading, z0, z1;
    } const cases[] = {{30, 20, 30}, {30, 30, 20}, {200, 0, 45}, {90, 12, 12}};
    const double length = 100, x0 = 200, y0 = 100; // plan mm
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.z0 << " " << c.z1);
        const double dz = c.z1 - c.z0;
        const double slope = std::hypot(length, dz);
        TSceneDummyCube root;
        auto *holder = root.AddNewChild<TSceneDummyCube>();
        holder->Position = QVector3D(float((x0 + std::cos(c.heading * Deg) * length / 2) * 0.01),
                                     float((c.z0 + dz / 2) * 0.01),
                                     float((y0 + std::sin(c.heading * Deg) * length / 2) * 0.01));
        holder->SetTurnAngle(float(90 - c.heading));
        if (dz != 0) {
            holder->Scale.setZ(float(slope / length));
            holder->SetPitchAngle(float((dz > 0 ? 1 : -1) * std::acos(length / slope) / Deg));
        }
        auto *block = holder->AddNewChild<TSceneCube>();
        block->CubeDepth = float(length * 0.01);
        const QMatrix4x4 m = block->AbsoluteMatrix();
        ExpectNear(m.map(QVector3D(0, 0, -block->CubeDepth / 2)),
                   QVector3D(float(x0 * 0.01), float(c.z0 * 0.01), float(y0 * 0.01)));
        ExpectNear(m.map(QVector3D(0, 0, block->CubeDepth / 2)),
                   QVector3D(float((x0 + std::cos(c.heading * Deg) * length) * 0.01), float(c.z1 * 0.01),
                             float((y0 + std::sin(c.heading * Deg) * length) * 0.01)));
    }
}

TEST(TSceneObject, ParentChainAndScaleAlongOwnAxes)
{
    TSceneDummyCube root;
    root.Position = QVector3D(10, 0, 0);
    auto *group = root.AddNewChild<TSceneDummyCube>();
    group->Position = QVector3D(0, 1, 0);
    group->SetTurnAngle(90);
    group->Scale = QVector3D(1, 1, 2); // stretches the turned Z axis, which runs along scene +X
    auto *leaf = group->AddNewChild<TSceneCube>();
    leaf->Position = QVector3D(0, 0, 1);
    EXPECT_EQ(leaf->Parent(), group);
    ExpectNear(leaf->AbsolutePosition(), QVector3D(12, 1, 0));
    const TSceneBounds bounds = AbsoluteBounds(*leaf);
    ExpectNear(bounds.Min, QVector3D(11, 0.5f, -0.5f));
    ExpectNear(bounds.Max, QVector3D(13, 1.5f, 0.5f));

    TSceneDummyCube oriented;
    oriented.SetTurnAngle(45);
    oriented.SetDirectionUp(QVector3D(0, 0, -3), QVector3D(0, 1, 1));
    ExpectNear(oriented.Direction(), {0, 0, -1});
    ExpectNear(oriented.Up(), {0, 1, 0});
    ExpectNear(oriented.Right(), {-1, 0, 0});
    EXPECT_EQ(oriented.TurnAngle(), 0);
}

} // namespace Scene3dTransformTest
