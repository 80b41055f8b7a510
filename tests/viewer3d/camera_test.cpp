/** @file camera_test.cpp The viewer camera's orbit, pan, zoom and centring rules, the mouse and wheel
 *  rules, and the light placement and dimming, with values worked out by hand. */
#include <cmath>

#include <gtest/gtest.h>

#include "viewer3d/camera.h"
#include "viewer3d/viewer_lighting.h"

namespace CameraTest {

// The tolerance is absolute and applies to each axis, so callers with large coordinates or rounded
// expected values pass a wider one. A failure is reported at these lines, which is why the callers
// set a trace naming the case.
void ExpectNear(const QVector3D &actual, const QVector3D &expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

} // namespace CameraTest

using CameraTest::ExpectNear;

// Camera and target move together, sideways for dx and along the line of sight for dy, by 1/200 of the
// horizontal distance per step; heights never change.
TEST(TOrbitCamera, PanMovesCameraAndTargetTogether)
{
    // `move` is the shift expected of both camera and target. From (3, 2, 1) over (1, 0, 1) the
    // horizontal offset is 2 along X, so k = 0.01 and a dy of −10 backs off by 10 · 0.01 = 0.1.
    struct Case {
        const char *name;
        QVector3D camera, target;
        double dx, dy;
        bool inverse;
        QVector3D move;
    };
    // (10, 10, 10) over the origin: m = √200, k = m/200, each component step 5·k·10/m = 0.25.
    const Case cases[] = {
        {"sideways", {10, 10, 10}, {0, 0, 0}, 5, 0, false, {-0.25f, 0, 0.25f}},
        {"forward (up arrow)", {10, 10, 10}, {0, 0, 0}, 0, 5, false, {-0.25f, 0, -0.25f}},
        {"inverse turns every sign", {10, 10, 10}, {0, 0, 0}, 5, 5, true, {0.5f, 0, 0}},
        {"target off the origin", {3, 2, 1}, {1, 0, 1}, 0, -10, false, {0.1f, 0, 0}},
        // Nearly above: dz 0.3 is pushed to 1.3, so m = 1.3 and k = 0.0065; the step is 5·k.
        {"almost above the target", {0, 20, 0.3f}, {0, 0, 0}, 0, 5, false, {0, 0, -0.0325f}},
        {"almost above, negative side", {-0.4f, 20, 0}, {0, 0, 0}, 0, 5, false, {0.035f, 0, 0}},
        {"exactly above: no direction", {0, 20, 0}, {0, 0, 0}, 5, 5, false, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TOrbitCamera camera;
        camera.Position = c.camera;
        camera.Target = c.target;
        camera.Pan(c.dx, c.dy, c.inverse);
        ExpectNear(camera.Position, c.camera + c.move);
        // The same shift for both keeps the line of sight and the distance between them unchanged.
        ExpectNear(camera.Target, c.target + c.move);
    }
}

TEST(TOrbitCamera, OrbitKeepsTheDistanceAndStopsShortOfThePoles)
{
    struct Case {
        const char *name;
        QVector3D camera;
        double pitch, turn;
        QVector3D expected;
    };
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
    // The elevation is held within 89.5 degrees of the horizon. A pitch of 120 from level
    // therefore ends at 89.5, with x still slightly positive at about 0.087, and the camera does
    // not tip over to the other side.
    const float s895 = float(std::sin(89.5 * M_PI / 180)), c895 = float(std::cos(89.5 * M_PI / 180));
    const Case cases[] = {
        {"turn counter-clockwise from above", {0, 0, 10}, 0, 90, {10, 0, 0}},
        {"turn back", {10, 0, 0}, 0, -90, {0, 0, 10}},
        {"pitch raises the camera", {10, 0, 0}, 30, 0, {10 * c30, 10 * s30, 0}},
        {"pitch stops short of straight up", {10, 0, 0}, 120, 0, {10 * c895, 10 * s895, 0}},
        {"pitch stops short of straight down", {0, 0, 10}, -95, 0, {0, -10 * s895, 10 * c895}},
        {"a camera above the limit stays when pushed further", {0, 10, 1e-6f}, 5, 0, {0, 10, 1e-6f}},
        {"and comes back down when pulled", {0, 10, 1e-6f}, -30, 0, {0, 10 * c30, 10 * s30}},
        {"a camera on the target stays", {0, 0, 0}, 10, 10, {0, 0, 0}},
    };
    // A camera that already stands above the limit is not pulled back to it by a further push.
    // Pulled down by 30 from nearly 90 it ends at 60 degrees, so its height is 10 · √3 / 2. The
    // tiny z of 1e-6 gives it a side to come down on.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TOrbitCamera camera;
        camera.Position = c.camera;
        camera.MoveAroundTarget(c.pitch, c.turn);
        ExpectNear(camera.Position, c.expected, 2e-4f);
        // The target keeps its default at the origin here, so the length of the start position is
        // the distance to be kept.
        EXPECT_NEAR(camera.DistanceToTarget(), c.camera.length(), 1e-4);
    }
    // Around a target off the origin.
    TOrbitCamera camera;
    // The offset from the target is (0, 0, 4). A quarter turn makes it (4, 0, 0), so the camera
    // goes to x 5 + 4 = 9 and takes the target's z of −2.
    camera.Target = QVector3D(5, 1, -2);
    camera.Position = QVector3D(5, 1, 2);
    camera.MoveAroundTarget(0, 90);
    ExpectNear(camera.Position, QVector3D(9, 1, -2));
}

TEST(TOrbitCamera, ZoomScalesTheDistanceAlongTheLineOfSight)
{
    struct Case {
        double factor;
        QVector3D expected;
    };
    // The offset from the target is (1, 1, 1), so each coordinate shows the factor directly: 2 +
    // 0.85 = 2.85 for zooming in. Zero and negative factors are ignored, as they would put the
    // camera on the target or behind it.
    const Case cases[] = {{ZoomInFactor, {2.85f, 1.85f, 2.85f}},
                          {ZoomOutFactor, {3.15f, 2.15f, 3.15f}},
                          {WheelUpFactor, {2.9f, 1.9f, 2.9f}},
                          {WheelDownFactor, {3.1f, 2.1f, 3.1f}},
                          {0, {3, 2, 3}},
                          {-1, {3, 2, 3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        TOrbitCamera camera;
        camera.Target = QVector3D(2, 1, 2);
        camera.Position = QVector3D(3, 2, 3);
        camera.AdjustDistanceToTarget(c.factor);
        ExpectNear(camera.Position, c.expected);
        ExpectNear(camera.Target, QVector3D(2, 1, 2));
    }
}

TEST(TOrbitCamera, ArrowKeysPanOrCircle)
{
    // The position and target are used only in the rows without ctrl. For circling they are
    // fillers, and the expected camera is worked out in the loop.
    struct Case {
        const char *name;
        double dx, dy;
        bool shift, ctrl;
        QVector3D position, target;
    };
    const Case cases[] = {
        {"pan", 5, 0, false, false, {9.75f, 10, 10.25f}, {-0.25f, 0, 0.25f}},
        {"shift pans five times as far", 0, 5, true, false, {8.75f, 10, 8.75f}, {-1.25f, 0, -1.25f}},
        // Ctrl+Right (dx −5) turns by +5; ctrl+shift+Down (dy −5·5) pitches by +25.
        {"ctrl circles", -5, 0, false, true, {0, 0, 0}, {0, 0, 0}},
        {"ctrl shift circles further", 0, -5, true, true, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TOrbitCamera camera;
        camera.Position = QVector3D(10, 10, 10);
        TOrbitCamera expected = camera;
        // Vertical steps drive the pitch and horizontal ones the turn, both with the sign reversed
        // and five times as large with shift.
        if (c.ctrl)
            expected.MoveAroundTarget(-(c.shift ? 5 : 1) * c.dy, -(c.shift ? 5 : 1) * c.dx);
        else
            expected.Position = c.position, expected.Target = c.target;
        MoveCamera(camera, c.dx, c.dy, c.shift, c.ctrl, false);
        ExpectNear(camera.Position, expected.Position);
        ExpectNear(camera.Target, expected.Target);
        // The expected camera comes from the same orbit method, so the two would also agree if
        // neither moved. This check rules that out: even the smaller step, a turn of 5 degrees at
        // a radius of 14.1, moves the camera by about 1.2.
        if (c.ctrl) {
            EXPECT_GT((camera.Position - QVector3D(10, 10, 10)).length(), 0.5f);
        }
    }
}

TEST(TOrbitCamera, CentringByStartPosition)
{
    struct Case {
        const char *name;
        double w, d;
        int position;
        QVector3D expected;
    };
    // The slanted views use the longer side of the plan, taken as at least 1500: 2000 x 3000 and
    // 3000 x 2000 both give 3000 / 1.75 · 0.01, about 17.14. From above, 12000 wide gives 102 and
    // 1500 gives 12.75, both 0.0085 per millimetre, while the deep plan gives 0.015 per millimetre
    // of depth.
    const float m3000 = 3000 / 1.75f * 0.01f, m1500 = 1500 / 1.75f * 0.01f;
    const Case cases[] = {
        {"wide plan from above", 12000, 6000, 4, {0, 102, 0.00000001f}},
        {"deep plan from above", 1000, 3000, 4, {0, 45, 0.00000001f}},
        {"small plan is taken as 1.5 m", 800, 400, 4, {0, 12.75f, 0.00000001f}},
        {"front left", 2000, 3000, 6, {-m3000, m3000, m3000}},
        {"front", 1000, 1000, 7, {0, m1500, m1500}},
        {"front right", 3000, 2000, 8, {m3000, m3000, m3000}},
        {"another setting leaves the camera", 3000, 2000, 5, {7, 8, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TOrbitCamera camera;
        // Starting values away from the origin make the last row meaningful: an unlisted position
        // leaves the camera at (7, 8, 9), yet the target is still moved to the origin.
        camera.Position = QVector3D(7, 8, 9);
        camera.Target = QVector3D(1, 2, 3);
        CenterCamera(camera, c.w, c.d, c.position);
        // The tolerance is far wider than the tiny z of the views from above, so these rows do not
        // tell it from 0.
        ExpectNear(camera.Position, c.expected);
        ExpectNear(camera.Target, QVector3D(0, 0, 0));
    }
}

// The focal lengths of the two cameras become the renderer's field of view; straight above the target
// the view keeps a usable up direction (the far side of the plan at the top).
TEST(TOrbitCamera, RenderCameraFromFocalLength)
{
    TOrbitCamera camera;
    // The angle is twice the arctangent of 50 over the focal length, about 42.3 degrees here; a
    // focal length of 50 gives the 90 degrees expected of the cab camera.
    EXPECT_NEAR(camera.FieldOfView(), 2 * std::atan(50 / 129.326) * 180 / M_PI, 1e-3);
    camera.FocalLength = CabCameraFocalLength;
    EXPECT_NEAR(camera.FieldOfView(), 90, 1e-3);

    TOrbitCamera above;
    CenterCamera(above, 4000, 2000, 4);
    const TRenderCamera render = above.RenderCamera();
    // Looking straight down, an up vector along Y would be parallel to the line of sight and leave
    // the view matrix without a defined rotation. Up along −Z avoids that, and the check for NaN
    // below guards the same case.
    ExpectNear(render.Up, QVector3D(0, 0, -1));
    const QVector3D farSide = render.ViewMatrix().map(QVector3D(0, 0, -5));
    EXPECT_GT(farSide.y(), 0); // above the middle of the picture
    EXPECT_FALSE(std::isnan(render.ViewMatrix()(0, 0)));
    EXPECT_GT(render.FarPlane, render.NearPlane);
}

TEST(TViewerMouse, DragRules)
{
    struct Case {
        const char *name;
        bool consumed, orbitShown, left, middle;
        TCameraDrag::TKind kind;
    };
    const Case cases[] = {
        {"left circles", false, true, true, false, TCameraDrag::Orbit},
        {"middle pans", false, true, false, true, TCameraDrag::Pan},
        {"right does nothing", false, true, false, false, TCameraDrag::None},
        {"after a click that switched a turnout", true, true, true, false, TCameraDrag::None},
        {"cab camera shown", false, false, true, false, TCameraDrag::None},
        {"cab camera, middle", false, false, false, true, TCameraDrag::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TViewerMouse mouse;
        mouse.Down(100, 50, c.consumed, c.orbitShown);
        const TCameraDrag drag = mouse.Move(90, 53, c.left, c.middle);
        EXPECT_EQ(drag.Kind, c.kind);
        // The step is the last position minus the new one, so 100 to 90 gives 10 and 50 to 53
        // gives −3. It is reported even when the kind is None, so a caller must look at the kind
        // before using it.
        EXPECT_EQ(drag.Dx, 10);
        EXPECT_EQ(drag.Dy, -3);
        // The next move is measured from the last one.
        EXPECT_EQ(mouse.Move(80, 53, c.left, c.middle).Dx, 10);
        // Releasing the button clears the handled mark; left set, it would keep the next drag from
        // moving the camera after a click that was consumed.
        mouse.Up();
        EXPECT_FALSE(mouse.MouseHandled);
    }
}

TEST(TViewerMouse, WheelRules)
{
    struct Case {
        const char *name;
        TWheelState state;
        TWheelAction action;
    };
    // The driving states are built from one another, each changing one flag, so a different
    // outcome points to that flag. The limit to the controller gives zooming back to the orbit
    // camera, but in the cab view the wheel still drives.
    TWheelState driving;
    driving.RollingStockMode = driving.PowerOn = driving.WheelAsThrottle = true;
    TWheelState limited = driving;
    limited.WheelOnlyOverController = true;
    TWheelState limitedCab = limited;
    limitedCab.CabCameraShown = true;
    TWheelState powerOff = driving;
    powerOff.PowerOn = false;
    TWheelState cabNoThrottle;
    cabNoThrottle.CabCameraShown = true;
    TWheelState elsewhere;
    elsewhere.OverSceneView = false;
    const Case cases[] = {
        {"plain viewer zooms", TWheelState(), TWheelAction::Zoom},
        {"not over the scene", elsewhere, TWheelAction::None},
        {"driving", driving, TWheelAction::Throttle},
        {"driving only over the controller, orbit camera", limited, TWheelAction::Zoom},
        {"driving only over the controller, cab camera", limitedCab, TWheelAction::Throttle},
        {"power off", powerOff, TWheelAction::Zoom},
        {"cab camera never zooms", cabNoThrottle, TWheelAction::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WheelAction(c.state), c.action);
    }
}

TEST(ViewerLighting, LightPositionByPreset)
{
    struct Case {
        double w, d;
        int preset;
        QVector3D expected;
    };
    // Height is the width / 150 but at least 50: 12000 gives 80, and 5000 would give 33.3 and is
    // raised. The side offsets are width / 200 and depth / 200, each at least 25. In these rows
    // the preset's column in a 3 x 3 grid sets the sign of x and its row the sign of z, with the
    // middle giving 0.
    const Case cases[] = {
        {12000, 6000, 1, {0, 80, -30}},
        {12000, 6000, 0, {-60, 80, -30}},
        {12000, 6000, 8, {60, 80, 30}},
        {12000, 6000, 4, {0, 80, 0}},
        {12000, 6000, 3, {-60, 80, 0}},
        {5000, 1000, 1, {0, 50, -25}},   // height raised to 50, depth offset to magnitude 25
        {5000, 1000, 5, {25, 50, 0}},
        {0, 0, 6, {-25, 50, 25}},        // an empty plan still lights from the named side
        {20000, 9000, 2, {100, 133.333f, -45}},
        {12000, 6000, 9, {0, 80, 0}},   // unknown preset: above the centre
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.d << " preset " << c.preset);
        // The wider tolerance is needed for 20000 / 150, which is written as 133.333 and is off by
        // about 3e-4.
        ExpectNear(LightSourcePosition(c.w, c.d, c.preset), c.expected, 1e-3f);
    }
}

TEST(ViewerLighting, SliderDimsAndBrightens)
{
    struct Case {
        int position;
        float attenuation;
    };
    // Above 0 the values follow 1 − position / 1500, so 750 gives 0.5, and they stop falling at
    // 1000: 5000 gives the same 1/3. Below 0 the slope is much steeper, 1 − position / 111, so
    // −111 already gives 2 and −1000 about 10.
    const Case cases[] = {{0, 1}, {750, 0.5f}, {1000, 1 / 3.0f}, {-111, 2}, {-1000, 1 + 1000 / 111.0f}, {5000, 1 / 3.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_NEAR(LightAttenuationAt(c.position), c.attenuation, 1e-5);
    }
}
