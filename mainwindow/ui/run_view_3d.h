#pragma once
/** @file run_view_3d.h The run of the trains in the 3D viewer: the viewer's locks and the run's marks while
 *  the power is on (route arrows, lamps, the driven locomotive's marker), one render per frame, the frame
 *  rate in the viewer's status bar, the vehicles following their trains, the cab camera, and the clicks on
 *  couplers, locomotives, turnouts and turntables in the scene. */
#include <cstdint>

#include <QString>

#include "mainwindow/ui/run_controller.h"

class TForm_3DViewer;
class TF_TrainCtrl;
class TRail;
class TRailcar;
struct TRunClickTarget;
class TSceneObject;
class TTrain;
class TTrainRunning;

/** Returns the renderer's mark the frame-rate text ends with: " (SWR)" for a software renderer (llvmpipe,
 *  softpipe, swrast), " (HWA)" for any other named renderer, empty for an unknown one. */
QString RendererMark(const QString &rendererName);

/** Returns the cab camera's turn angle (degrees) for a body whose joint 0 points in `bodyDirection`
 *  (plan degrees) and a locomotive driven from its front (+1) or rear end. */
double CabCameraTurn(double bodyDirection, int32_t driveDirection);

/**
 * The 3D viewer while it shows the run: the run's view (what each frame asks of it) and the driving's
 * 3D side (markers, lamps, cab camera). The 3D command makes one for each opening of the viewer in the
 * train-running mode; it outlives the run, which ends before the viewer closes.
 */
class TRunView3D final : public TRunView, public TDrivingViews {
public:
    /** None of the references is owned; all outlive the object. `frame` is the viewer's train control
     *  frame, `control` the main window's run. */
    TRunView3D(TForm_3DViewer &viewer, TTrainRunning &running, TRunController &control, TF_TrainCtrl &frame);
    ~TRunView3D() override;

    // ---- the run's view ----
    bool Is3D() const override { return true; }
    void PowerOnSetUp() override;
    void PowerOffTakeDown() override;
    void DrawFrame() override;
    void ShowFrameRate(const QString &text) override;
    bool Closing() const override;
    double RefreshRate() const override;
    /** A train moved during a frame: only its objects' placements change (no batch is built again), and
     *  the cab camera rides with the driven locomotive. */
    void TrainMoved(TTrain &train);

    // ---- the driving's 3D side ----
    bool FrameIn3D(const TF_TrainCtrl &frame) const override { return &frame == &Frame; }
    bool SimulationCamera() const override;
    void HighlightLoco3D(int32_t index) override;
    void PlaceCabCamera(int32_t index) override;
    void ShowDrivingLights(TTrain &train) override;
    /** Nothing: the driving asks the main window's run controller, which refreshes the main window's
     *  commands and plan view; the viewer has no selection of its own. */
    void SelectionChanged() override {}
    /** Nothing: the driving asks the main window's run controller, which runs the power of both frames. */
    void PowerClicked(TF_TrainCtrl &) override {}

    /** Wires the viewer's hooks to the run (power, direction, stop, throttle, clicks in the scene, cab
     *  camera); UnwireViewer clears them again. */
    void WireViewer();
    void UnwireViewer();

    /** Lights ("[LTA]" and the driving end's "[LTF]"/"[LTB]") or darkens every lamp of the vehicles. */
    void SwitchLamps(bool on);
    /** A click in the scene with the power on on a vehicle's object: a coupler splits its train there (one
     *  step of the rolling stock's history), a locomotive's body takes it under control when the settings
     *  allow it. @return whether it was used */
    bool OperateVehicle(const TSceneObject &picked);
    /** A click in the scene with the power on on a piece: a turntable turns one position on (right button)
     *  or back (left) when no train stands partly on it, any other piece no train stands on steps to its
     *  next route.
     *  @return whether the piece took the click */
    bool OperatePiece(TRail &piece, bool leftButton);

private:
    /** Applies the run's click rules to what the click hit and shows the outcome in the scene. */
    bool TakeClick(const TRunClickTarget &target, bool forward);
    void ShowArrows();
    void FollowWithCabCamera(const TTrain &train);

    TForm_3DViewer &Viewer;
    TTrainRunning &Running;
    TRunController &Control;
    TF_TrainCtrl &Frame;
    QString Mark;               ///< the renderer's mark, read at power-on
    bool ContextMenuTaken = false;
};
