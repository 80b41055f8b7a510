/** @file camera.cpp Orbit, pan, zoom and centring of the viewer's camera, and the mouse and wheel rules. */
#include "viewer3d/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CameraImpl {

constexpr double DegToRad = std::numbers::pi / 180;
constexpr double ElevationLimit = 89.5; // degrees; the view direction stays clear of the up vector

// A horizontal difference strictly between −1 and 1 (not 0) is pushed 1 further from zero, so that
// the pan step of a camera almost above its target does not shrink to nothing.
double PushedApart(double v)
{
    if (v > 0 && v < 1)
        return v + 1;
    if (v < 0 && v > -1)
        return v - 1;
    return v;
}

} // namespace CameraImpl

void TOrbitCamera::MoveAroundTarget(double pitchDelta, double turnDelta)
{
    using namespace CameraImpl;
    const QVector3D offset = Position - Target;
    const double x = offset.x(), y = offset.y(), z = offset.z();
    const double r = std::sqrt(x * x + y * y + z * z);
    if (r == 0 || !std::isfinite(pitchDelta) || !std::isfinite(turnDelta))
        return;
    const double elevation = std::asin(std::clamp(y / r, -1.0, 1.0)) / DegToRad;
    double newElevation = elevation + pitchDelta;
    // A camera already beyond the limit (placed straight above the target) may only move back.
    if (pitchDelta > 0)
        newElevation = std::min(newElevation, std::max(elevation, ElevationLimit));
    else if (pitchDelta < 0)
        newElevation = std::max(newElevation, std::min(elevation, -ElevationLimit));
    // Azimuth measured from +Z towards +X: a turn about +Y, counter-clockwise seen from above.
    const double azimuth = (x == 0 && z == 0 ? 0.0 : std::atan2(x, z)) + turnDelta * DegToRad;
    const double e = newElevation * DegToRad;
    const double h = r * std::cos(e);
    Position = Target + QVector3D(float(h * std::sin(azimuth)), float(r * std::sin(e)), float(h * std::cos(azimuth)));
}

void TOrbitCamera::AdjustDistanceToTarget(double factor)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    Position = Target + (Position - Target) * float(factor);
}

void TOrbitCamera::Pan(double dx, double dy, bool inverse)
{
    const double dz = CameraImpl::PushedApart(double(Position.z()) - Target.z());
    const double dxw = CameraImpl::PushedApart(double(Position.x()) - Target.x());
    const double m = std::sqrt(dz * dz + dxw * dxw);
    if (m == 0)
        return; // straight above the target: no direction to pan in
    const double k = m / 2 / 100;
    const double s = inverse ? -1 : 1;
    // Sideways: along (−dz, dxw), square to the horizontal line of sight.
    double moveX = -s * dx * k * dz / m;
    double moveZ = s * dx * k * dxw / m;
    // Forward: along −(dxw, dz), from the camera towards the target.
    moveX -= s * dy * k * dxw / m;
    moveZ -= s * dy * k * dz / m;
    const QVector3D move(float(moveX), 0, float(moveZ));
    Target += move;
    Position += move;
}

float TOrbitCamera::FieldOfView() const
{
    const double f = FocalLength > 0 ? FocalLength : OrbitCameraFocalLength;
    return float(2 * std::atan(FocalFrameHeight / 2 / f) / CameraImpl::DegToRad);
}

TRenderCamera TOrbitCamera::RenderCamera() const
{
    TRenderCamera camera;
    camera.Position = Position;
    camera.Target = Target;
    camera.FieldOfView = FieldOfView();
    // Close to the target the near plane comes closer too, so that a close look at a piece is not cut.
    const double distance = DistanceToTarget();
    camera.NearPlane = float(std::max(0.001, NearPlaneBias * std::min(1.0, distance / 10)));
    camera.FarPlane = std::max(DepthOfView, camera.NearPlane * 10);
    // Straight above the target the view direction is the up vector: look with Z as up instead.
    const QVector3D view = (Target - Position).normalized();
    if (std::abs(view.y()) > 0.9999f)
        camera.Up = QVector3D(0, 0, -1);
    return camera;
}

void MoveCamera(TOrbitCamera &camera, double dx, double dy, bool shift, bool ctrl, bool inverse)
{
    if (shift) {
        dx *= 5;
        dy *= 5;
    }
    if (ctrl)
        camera.MoveAroundTarget(-dy, -dx);
    else
        camera.Pan(dx, dy, inverse);
}

void CenterCamera(TOrbitCamera &camera, double extentW, double extentD, int startPosition)
{
    camera.Target = QVector3D(0, 0, 0);
    double e, c;
    if (extentW > extentD) {
        e = extentW;
        c = 0.85;
    } else {
        e = extentD;
        c = 1.5;
    }
    e = std::max(e, 1500.0);
    const double m = e / 1.75 * 0.01;
    switch (startPosition) {
    case 4:
        camera.Position = QVector3D(0, float(e * c * 0.01), 0.00000001f);
        break;
    case 6:
        camera.Position = QVector3D(float(-m), float(m), float(m));
        break;
    case 7:
        camera.Position = QVector3D(0, float(m), float(m));
        break;
    case 8:
        camera.Position = QVector3D(float(m), float(m), float(m));
        break;
    default:
        break;
    }
}

void TViewerMouse::Down(int x, int y, bool consumed, bool orbitCameraShown)
{
    MouseHandled = consumed || !orbitCameraShown;
    LastMouseX = x;
    LastMouseY = y;
}

TCameraDrag TViewerMouse::Move(int x, int y, bool leftHeld, bool middleHeld)
{
    TCameraDrag drag;
    drag.Dx = double(LastMouseX) - x;
    drag.Dy = double(LastMouseY) - y;
    LastMouseX = x;
    LastMouseY = y;
    if (MouseHandled)
        return drag;
    if (leftHeld)
        drag.Kind = TCameraDrag::Orbit;
    else if (middleHeld)
        drag.Kind = TCameraDrag::Pan;
    return drag;
}

TWheelAction WheelAction(const TWheelState &state)
{
    if (!state.OverSceneView)
        return TWheelAction::None;
    if (state.RollingStockMode && state.PowerOn && state.WheelAsThrottle &&
        (!state.WheelOnlyOverController || state.CabCameraShown))
        return TWheelAction::Throttle;
    return state.CabCameraShown ? TWheelAction::None : TWheelAction::Zoom;
}
