/** @file run_view_3d.cpp The run of the trains in the 3D viewer. */
#include "mainwindow/ui/run_view_3d.h"

#include <cmath>
#include <numbers>

#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

#include "editing/run_tool.h"
#include "foundation/geometry.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_tree.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/route_walk.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/ui/viewer_window.h"

namespace RunView3DImpl {

const QString MarkerHint = QStringLiteral("<MRK>");
const QString AllLampsHint = QStringLiteral("[LTA]");
const QString FrontLampsHint = QStringLiteral("[LTF]");
const QString RearLampsHint = QStringLiteral("[LTB]");

// The eye of the cab camera over the rail at full scale, mm, and its lens.
constexpr double CabEyeHeight = 4000;
constexpr float CabFocalLength = 65;
constexpr float CabNearPlaneBias = 0.1f;
// How far ahead of the eye the cab camera looks, scene units: far enough for the near plane to be its bias.
constexpr float CabLookAhead = 10;

// The pieces whose route arrows show during the run: the switchwork that has them, and compound pieces
// set to a route.
bool ShowsRouteArrows(const TRail &piece)
{
    if (dynamic_cast<const TStraightArrowRail *>(&piece) || dynamic_cast<const TCurvedArrowRail *>(&piece) ||
        dynamic_cast<const TCurvedArrowRail2 *>(&piece) || dynamic_cast<const TCrossArrowRail *>(&piece) ||
        dynamic_cast<const TThreewayArrowRail *>(&piece) || dynamic_cast<const TDoubleCrossoverRail *>(&piece))
        return true;
    return dynamic_cast<const TRailContainer *>(&piece) && piece.ActiveRoute >= 0;
}

// Lights or darkens the lamps of one hint in every accessory group of the vehicle's body.
void SwitchBodyLamps(const TRailcar &car, const QString &hint, bool on)
{
    for (TSceneObject *group : car.Body->Accessories3D)
        if (group)
            SetHighlightByHint(*group, hint, on);
}

// The driving end's lamps lit, the other end's dark.
void ShowDrivingEndLamps(const TRailcar &car)
{
    const bool front = car.DriveDirection == 1;
    SwitchBodyLamps(car, FrontLampsHint, front);
    SwitchBodyLamps(car, RearLampsHint, !front);
}

} // namespace RunView3DImpl

QString RendererMark(const QString &rendererName)
{
    const QString name = rendererName.toLower();
    for (const char *software : {"llvmpipe", "softpipe", "swrast"})
        if (name.contains(QLatin1String(software)))
            return QStringLiteral(" (SWR)");
    if (name.isEmpty() || name == QLatin1String("(unknown)"))
        return QString();
    return QStringLiteral(" (HWA)");
}

double CabCameraTurn(double bodyDirection, int32_t driveDirection)
{
    double turn = -NormalizeAngle(bodyDirection - 90);
    if (driveDirection < 0)
        turn += 180;
    return turn;
}

TRunView3D::TRunView3D(TForm_3DViewer &viewer, TTrainRunning &running, TRunController &control, TF_TrainCtrl &frame)
    : Viewer(viewer), Running(running), Control(control), Frame(frame)
{
}

TRunView3D::~TRunView3D()
{
    UnwireViewer();
}

// ---------------------------------------------------------------------------------------------------------
// The run's view

void TRunView3D::PowerOnSetUp()
{
    // The renderer's name decides the frame-rate text's mark; it does not change during a run.
    Viewer.GLSceneViewer->makeCurrent();
    Mark = RendererMark(CurrentContextRendererName());
    Viewer.GLSceneViewer->doneCurrent();

    Viewer.SetMenuEnabled(false, Translate(QStringLiteral("$RTS_SwitchPowerOff")));
    if (Viewer.GLSceneViewer->contextMenuPolicy() != Qt::NoContextMenu) {
        Viewer.GLSceneViewer->setContextMenuPolicy(Qt::NoContextMenu);
        ContextMenuTaken = true;
    }
    ShowArrows();
    SwitchLamps(true);
    Viewer.RefreshRunVisibility();
    HighlightLoco3D(Settings.VisualMarkOfActiveLoco ? Control.DrivenLocoIndex() : -1);
}

void TRunView3D::PowerOffTakeDown()
{
    Viewer.SetMenuEnabled(true, QString());
    if (ContextMenuTaken) {
        Viewer.GLSceneViewer->setContextMenuPolicy(Qt::DefaultContextMenu);
        ContextMenuTaken = false;
    }
    Viewer.GLSceneViewer->Melt();
    if (TSceneObject *base = Viewer.LayoutRoot())
        TTrainRun::HideTurnoutArrows3D(*base);
    SwitchLamps(false);
    HighlightLoco3D(-1);
    Viewer.StatusBar->clearMessage();
}

void TRunView3D::DrawFrame()
{
    Viewer.GLSceneViewer->RenderFrame();
}

void TRunView3D::ShowFrameRate(const QString &text)
{
    Viewer.StatusBar->showMessage(text + Mark);
}

bool TRunView3D::Closing() const
{
    return Viewer.Closing();
}

double TRunView3D::RefreshRate() const
{
    const QScreen *screen = Viewer.GLSceneViewer->screen();
    return screen ? screen->refreshRate() : 0;
}

// Only the placements of the train's objects change (its units' transforms and the animated parts), so
// the renderer draws the next frame from the batches it has.
void TRunView3D::TrainMoved(TTrain &train)
{
    train.Update3D();
    FollowWithCabCamera(train);
}

void TRunView3D::ShowArrows()
{
    TSceneObject *base = Viewer.LayoutRoot();
    if (!base)
        return;
    const TRailway &plan = Running.Plan;
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        if (const TRail &piece = plan.ReadRail(i); RunView3DImpl::ShowsRouteArrows(piece))
            TTrainRun::UpdateTurnoutArrows3D(piece, *base);
}

void TRunView3D::SwitchLamps(bool on)
{
    using namespace RunView3DImpl;
    const TRollingStock &stock = Running.Stock;
    for (int32_t t = 0; t < stock.TrainCount(); ++t) {
        const TTrain &train = *stock.GetTrain(t);
        for (int32_t c = 0; c < train.CarCount(); ++c) {
            const TRailcar &car = *train.GetCar(c);
            SwitchBodyLamps(car, AllLampsHint, on);
            if (on) {
                ShowDrivingEndLamps(car);
            } else {
                SwitchBodyLamps(car, FrontLampsHint, false);
                SwitchBodyLamps(car, RearLampsHint, false);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// The driving's 3D side

bool TRunView3D::SimulationCamera() const
{
    return Viewer.SimCamShown;
}

void TRunView3D::HighlightLoco3D(int32_t index)
{
    const TRollingStock &stock = Running.Stock;
    for (int32_t i = 0; i < stock.LocoCount(); ++i)
        for (TSceneObject *group : stock.GetLoco(i)->Body->Accessories3D)
            if (group && group->Hint.startsWith(RunView3DImpl::MarkerHint))
                group->Visible = i == index;
}

// The eye sits on the driving end's coupler, 4 m above the rail at full scale, and looks along the body.
void TRunView3D::PlaceCabCamera(int32_t index)
{
    using namespace RunView3DImpl;
    const TRollingStock &stock = Running.Stock;
    if (index < 0 || index >= stock.LocoCount())
        return;
    const TRailcar &loco = *stock.GetLoco(index);
    const TStraightRail *coupler = loco.DriveDirection > 0 ? loco.FrontCoupler.get() : loco.RearCoupler.get();
    if (!coupler || coupler->JointCount() < 1 || loco.Body->JointCount() < 1 || loco.Params.Scale <= 0)
        return;
    const TJunctionPoint &eye = coupler->Joints.front();
    QVector3D base;
    if (const TSceneObject *root = Viewer.LayoutRoot())
        base = root->Position;
    TOrbitCamera &camera = Viewer.GLSimCam;
    camera.Position = QVector3D(float(eye.X * 0.01 + base.x()), float((CabEyeHeight / loco.Params.Scale + eye.Z) * 0.01),
                                float(eye.Y * 0.01 + base.z()));
    // A turn of 0 looks along the scene's +Z (the plan's +Y); the turn is counter-clockwise seen from above.
    const double turn = CabCameraTurn(loco.Body->Joints.front().Direction, loco.DriveDirection) * std::numbers::pi / 180;
    camera.Target = camera.Position + QVector3D(float(std::sin(turn)), 0, float(std::cos(turn))) * CabLookAhead;
    camera.FocalLength = CabFocalLength;
    camera.NearPlaneBias = CabNearPlaneBias;
    Viewer.CameraMoved();
}

void TRunView3D::ShowDrivingLights(TTrain &train)
{
    for (int32_t c = 0; c < train.CarCount(); ++c)
        if (const TRailcar &car = *train.GetCar(c); car.GetMaxSpeed(false) > 0)
            RunView3DImpl::ShowDrivingEndLamps(car);
}

void TRunView3D::FollowWithCabCamera(const TTrain &train)
{
    if (!Viewer.SimCamShown)
        return;
    const int32_t driven = Control.DrivenLocoIndex();
    if (driven >= 0 && driven < Running.Stock.LocoCount() && Running.Stock.GetLoco(driven)->Train == &train)
        PlaceCabCamera(driven);
}

// ---------------------------------------------------------------------------------------------------------
// The viewer's hooks

void TRunView3D::WireViewer()
{
    TViewerHooks &hooks = Viewer.Hooks;
    hooks.SwitchPowerOff = [this] { Control.SwitchPowerOff(); };
    hooks.TogglePower = [this] { Frame.SB_Power->click(); };
    hooks.Reverse = [this] {
        // The direction not shown now; a click on a button already down would change nothing.
        (Frame.SB_Fwd->isChecked() ? Frame.SB_Bck : Frame.SB_Fwd)->click();
    };
    hooks.Stop = [this] { Frame.SB_Stop->click(); };
    hooks.ChangeThrottle = [this](int step) {
        Frame.SetThrottle(Frame.GetThrottle() + step);
        Control.Driving().ChangeTrainSpeed();
    };
    hooks.ToggleRealScaleSpeed = [this] { Control.ToggleRealScaleSpeed(); };
    hooks.MuteSound = [this](bool muted) { Control.Run().MuteSound(muted); };
    hooks.OperatePiece = [this](TRail &piece, bool leftButton) { return OperatePiece(piece, leftButton); };
    hooks.OperateObject = [this](const TSceneObject &picked) { return OperateVehicle(picked); };
    hooks.LocoCount = [this] { return int(Running.Stock.LocoCount()); };
    hooks.PlaceCabCamera = [this](TOrbitCamera &) { PlaceCabCamera(0); };
}

void TRunView3D::UnwireViewer()
{
    TViewerHooks &hooks = Viewer.Hooks;
    hooks.SwitchPowerOff = nullptr;
    hooks.TogglePower = nullptr;
    hooks.Reverse = nullptr;
    hooks.Stop = nullptr;
    hooks.ChangeThrottle = nullptr;
    hooks.ToggleRealScaleSpeed = nullptr;
    hooks.MuteSound = nullptr;
    hooks.OperatePiece = nullptr;
    hooks.OperateObject = nullptr;
    hooks.LocoCount = nullptr;
    hooks.PlaceCabCamera = nullptr;
}

// The picked object is a shape inside a part's group; the group's name tells what it belongs to, and the
// group is what the part keeps of its 3D objects. What it is goes to the run's click rules, as a click in
// the plan view does.
bool TRunView3D::OperateVehicle(const TSceneObject &picked)
{
    const TRollingStock &stock = Running.Stock;
    const TSceneObject *group = &picked;
    while (group->Parent() && group->Parent() != Viewer.LayoutRoot())
        group = group->Parent();
    TRunClickTarget target;
    if (group->Hint.contains(QLatin1String("Cpl"))) {
        target.Coupling = stock.CouplingAtObject(group, target.Train);
    } else if (group->Hint.startsWith(QLatin1String("<LBD>"))) {
        int32_t t = -1;
        if (const int32_t c = stock.CarAtObject(group, t, true); c >= 0 && t >= 0)
            target.Loco = stock.GetTrain(t)->GetCar(c);
    } else {
        return false;
    }
    return TakeClick(target, false);
}

// A turntable's bridge turns in the scene with the table: one step back for the left button, on for the
// right one; the cars standing on it follow.
bool TRunView3D::OperatePiece(TRail &piece, bool leftButton)
{
    TRunClickTarget target;
    target.Piece = &piece;
    return TakeClick(target, !leftButton);
}

namespace RunView3DImpl {

// The 3D viewer's side of a click with the power on: the train control's buttons, and a turned table's
// bridge and the cars on it in the scene.
class TClickView final : public TRunClickView {
public:
    TClickView(TRunController &control, TTrainRunning &running, TForm_3DViewer &viewer)
        : Control(control), Running(running), Viewer(viewer)
    {
    }
    void SelectCurrentLocoButton() override { Control.SelectCurrentLocoButton(); }
    void TakeLocoForControl(int32_t loco) override { Control.Driving().TakeLocoForControl(loco); }
    void TurntableTurned(TRail &table, int32_t turn, bool carsMoved) override
    {
        if (auto *turntable = dynamic_cast<TTurntableRail *>(&table))
            turntable->Rotate3D(turn < 0);
        if (carsMoved)
            for (int32_t t = 0; t < Running.Stock.TrainCount(); ++t)
                Running.Stock.GetTrain(t)->Update3D();
        Viewer.SceneChanged();
    }

private:
    TRunController &Control;
    TTrainRunning &Running;
    TForm_3DViewer &Viewer;
};

} // namespace RunView3DImpl

bool TRunView3D::TakeClick(const TRunClickTarget &target, bool forward)
{
    RunView3DImpl::TClickView view(Control, Running, Viewer);
    return TakeRunClick(Running, target, forward, view);
}
