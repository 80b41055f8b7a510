#pragma once
/** @file camera.h The 3D viewer's orbit camera and the rules by which the mouse, the wheel and the keys
 *  move it, as plain values without a window: orbit, pan, zoom, centring on the plan, and the state of
 *  a drag. Scene units throughout (one unit = 100 plan mm, Y up). */
#include <QVector3D>

#include "viewer3d/render_view.h"

/** Focal length of the viewer's orbit camera. */
constexpr float OrbitCameraFocalLength = 129.326f;
/** Focal length of the simulation's cab camera. */
constexpr float CabCameraFocalLength = 50.0f;
/** Height of the frame a focal length is measured against (a lens against its film). */
constexpr float FocalFrameHeight = 100.0f;

/** Distance factors of the zoom commands and of one wheel step. */
constexpr double ZoomInFactor = 0.85;
constexpr double ZoomOutFactor = 1.15;
constexpr double WheelUpFactor = 0.9;
constexpr double WheelDownFactor = 1.1;

/** A camera that looks at a target point and circles it. */
struct TOrbitCamera {
    QVector3D Position{10, 10, 10}; ///< scene frame
    QVector3D Target{0, 0, 0};      ///< the point looked at and circled
    float FocalLength = OrbitCameraFocalLength;
    float DepthOfView = 1000;       ///< far plane distance, scene units
    float NearPlaneBias = 0.1f;     ///< near plane distance at 10 units from the target and beyond

    /** Circles the target: pitch raises the camera (degrees, positive up), turn swings it about the
     *  vertical through the target (degrees, positive counter-clockwise seen from above). The camera
     *  never passes over the top or under the bottom: the elevation stops 0.5 degrees short of
     *  straight up or down (a camera already beyond that stays where it is, moving only back). */
    void MoveAroundTarget(double pitchDelta, double turnDelta);
    /** Multiplies the camera's distance to the target by factor (> 0), along the line of sight. */
    void AdjustDistanceToTarget(double factor);
    /** Moves camera and target together over the ground by (dx, dy) screen steps: dx sideways, dy
     *  towards the view direction; heights stay. The step grows with the horizontal distance of the
     *  camera from the target (1/200 of it per step); inverse turns every sign round. A horizontal
     *  difference strictly between −1 and 1 (not 0) is pushed 1 further from zero first, so that a
     *  camera almost above the target still pans; exactly above it (both 0), nothing moves. */
    void Pan(double dx, double dy, bool inverse);
    /** Returns the distance from the camera to the target. */
    double DistanceToTarget() const { return double((Position - Target).length()); }
    /** Returns the vertical field of view in degrees: 2·atan(FocalFrameHeight / 2 / FocalLength). */
    float FieldOfView() const;
    /** Returns the camera as the renderer takes it (field of view, near and far planes). */
    TRenderCamera RenderCamera() const;
};

/** Applies an arrow key's step (dx, dy): with shift five times as far; with ctrl the camera circles
 *  the target by pitch −dy and turn −dx instead; otherwise pans by (dx, dy). */
void MoveCamera(TOrbitCamera &camera, double dx, double dy, bool shift, bool ctrl, bool inverse);

/** Puts the target at the origin and the camera at the start position (4 above the centre, 6 front
 *  left, 7 front, 8 front right) for a plan extentW × extentD mm; another position leaves the camera
 *  where it is. */
void CenterCamera(TOrbitCamera &camera, double extentW, double extentD, int startPosition);

/** A move of the mouse over the scene as the camera takes it. */
struct TCameraDrag {
    enum TKind { None, Orbit, Pan } Kind = None;
    double Dx = 0; ///< LastMouseX − X (orbit: turn; pan: sideways)
    double Dy = 0; ///< LastMouseY − Y (orbit: pitch; pan: forward)
};

/** The mouse state of the scene view: whether the current press was used by something else than the
 *  camera, and where the mouse was last. */
struct TViewerMouse {
    bool MouseHandled = false; ///< the current press was consumed: dragging must not move the camera
    int LastMouseX = 0;
    int LastMouseY = 0;

    /** Starts a press at (x, y): consumed says whether a click acted on the scene (a turnout
     *  switched); a view through another camera than the orbit camera consumes every press. */
    void Down(int x, int y, bool consumed, bool orbitCameraShown);
    /** Moves to (x, y) and returns what the camera does: the left button circles, the middle button
     *  pans, the right button does nothing; nothing either after a consumed press. */
    TCameraDrag Move(int x, int y, bool leftHeld, bool middleHeld);
    /** Ends the press. */
    void Up() { MouseHandled = false; }
};

/** What a wheel step over the viewer does. */
enum class TWheelAction { None, Throttle, Zoom };

/** The conditions a wheel step is judged by. */
struct TWheelState {
    bool OverSceneView = true;           ///< the control under the mouse is the scene view
    bool RollingStockMode = false;
    bool PowerOn = false;                ///< the viewer's train control has its power button down
    bool WheelAsThrottle = false;        ///< setting: the wheel drives the throttle
    bool WheelOnlyOverController = false;///< setting: only while over the controller
    bool CabCameraShown = false;         ///< the scene is seen through the cab camera
};

/** Returns what one wheel step does: drives the throttle in rolling-stock mode with the power on and
 *  the wheel-as-throttle setting (unless limited to the controller while the orbit camera shows),
 *  else zooms the orbit camera; nothing when the mouse is not over the scene view or the cab camera
 *  shows without driving the throttle. */
TWheelAction WheelAction(const TWheelState &state);
