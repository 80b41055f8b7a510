/** @file view3d_command.cpp The 3D command of the main window. */
#include "mainwindow/ui/view3d_command.h"

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "figures/baseboard.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/wait_window.h"
#include "foundation/ui/window_placement.h"
#include "foundation/ui/window_texts.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/run_view_3d.h"
#include "mainwindow/ui/settings_wiring.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/ui/scene_build_progress.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/ui/viewer_window.h"
#include "viewer3d/viewer_materials.h"

namespace View3DCommandImpl {

// The plan's extent the viewer centres and lights by: the baseboard outline, else the pieces and figures
// of the visible layers (plan mm).
void PlanExtent(const TRailway &plan, double &width, double &depth)
{
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (plan.Baseboard().PointCount() > 0)
        plan.Baseboard().GetBounds(minX, maxX, minY, maxY);
    else
        plan.GetExtents(minX, maxX, minY, maxY, false, false);
    width = std::abs(double(maxX) - minX);
    depth = std::abs(double(maxY) - minY);
}

// Enables or disables controls of the settings window.
void EnableControls(std::initializer_list<QWidget *> controls, bool enabled)
{
    for (QWidget *control : controls)
        if (control)
            control->setEnabled(enabled);
}

// The settings window limited to the viewer's sections; the controls that do not apply in the viewer
// are disabled while it is open, and the full list returns afterwards whatever the result.
bool RunViewerSettings(const QStringList &sections, const QString &page)
{
    auto *form = qobject_cast<TForm_Settings *>(FindComponentByPath(QStringLiteral("Form_Settings")));
    if (!form)
        return false;
    form->ShowSections(sections);
    form->ShowSection(page);
    EnableControls({form->CB_LayersIn3D, form->RB_Percents, form->RB_Thousands, form->CB_ShowFlexTracksDimensions,
                    form->RTS_L_GroupVehicles, form->RTS_CB_VehicleGrouping},
                   false);
    const bool accepted = ShowSettingsModal(*form) == QDialog::Accepted;
    form->FillSectionList();
    EnableControls({form->CB_Terrain3D, form->CB_LayersIn3D, form->L_RenderingQuality, form->CB_RenderingQuality,
                    form->RB_Percents, form->RB_Thousands, form->CB_ShowFlexTracksDimensions,
                    form->L_FlexCurvedDimensions, form->RB_FlexRadiusAngle, form->RB_FlexLengthAngle,
                    form->RTS_L_GroupVehicles, form->RTS_CB_VehicleGrouping},
                   true);
    return accepted;
}

// The plan's preferences as the main window opens them, with terrain not switchable from the viewer.
bool RunViewerPreferences(TForm_Main &mainWindow, TForm_3DViewer &viewer)
{
    auto *form = qobject_cast<TForm_Settings *>(FindComponentByPath(QStringLiteral("Form_Settings")));
    if (!form)
        return false;
    EnableControls({form->CB_Terrain3D}, false);
    // The viewer offers the plan's 3D preferences alone; the full list returns afterwards.
    const bool accepted =
        Preferences1Click(mainWindow, viewer.OwnControls().Preferences, QStringLiteral("PR_3DView_dntr_"));
    form->FillSectionList();
    EnableControls({form->CB_Terrain3D, form->L_RenderingQuality, form->CB_RenderingQuality}, true);
    return accepted;
}

// The viewer's train control frame "F_TrainCtrl2" on its right panel, made at the first opening in the
// mode; the main window's frame alone shows the crashed glyph.
TF_TrainCtrl &ViewerTrainFrame(TRunController &control, TForm_3DViewer &viewer)
{
    if (TF_TrainCtrl *frame = control.ViewerFrame; frame && frame->parentWidget() == viewer.Panel_Right)
        return *frame;
    auto *column = qobject_cast<QVBoxLayout *>(viewer.Panel_Right->layout());
    if (!column) {
        column = new QVBoxLayout(viewer.Panel_Right);
        column->setContentsMargins(0, 0, 0, 0);
    }
    auto *frame = new TF_TrainCtrl(QStringLiteral("F_TrainCtrl2"), false, viewer.Panel_Right);
    column->addWidget(frame);
    control.ViewerFrame = frame;
    return *frame;
}

// Forgets the scene objects of every vehicle part: the scene that held them was freed.
void ForgetVehicleObjects(const TRollingStock &stock)
{
    for (int32_t t = 0; t < stock.TrainCount(); ++t) {
        const TTrain &train = *stock.GetTrain(t);
        for (int32_t c = 0; c < train.CarCount(); ++c) {
            TRailcar &car = *train.GetCar(c);
            for (TRail *part : {static_cast<TRail *>(car.Body.get()), static_cast<TRail *>(car.FrontBogie.Piece.get()),
                                static_cast<TRail *>(car.RearBogie.Piece.get()),
                                static_cast<TRail *>(car.CentreBogie.Piece.get()),
                                static_cast<TRail *>(car.FrontCoupler.get()), static_cast<TRail *>(car.RearCoupler.get())})
                if (part)
                    part->Accessories3D.clear();
        }
    }
}

// Shows the viewer with the run in it: its frame attached before it shows, the main window's after it
// closed. A run still on when the viewer closes has already gone off by the viewer's closing; the power is
// switched off here only when something else left it on.
void ShowViewerWithRun(TForm_Main &mainWindow, TForm_3DViewer &viewer)
{
    TRunController &control = mainWindow.RunControl();
    TF_TrainCtrl &frame = ViewerTrainFrame(control, viewer);
    TRunView3D view(viewer, mainWindow.TrainRunning(), control, frame);
    // The cab camera's button belongs to the mode: shown while the viewer shows the run.
    QPointer<QWidget> cameraMode = viewer.OwnControls().CameraModeButton.data();
    const auto detach = [&] {
        if (viewer.RunMode().PowerOn())
            control.SwitchPowerOff();
        control.DetachView3D();
        control.Views3D = nullptr;
        control.ArrowRoot = nullptr;
        control.TrainMoved3D = nullptr;
        view.UnwireViewer();
        if (cameraMode)
            cameraMode->hide();
        // The main window's panel takes the width the user left the viewer's at.
        const int width = viewer.Panel_Right->width();
        viewer.Panel_Right->hide();
        if (QWidget *mainPanel = mainWindow.OwnControls().RightPanel)
            SetSplitterPanelWidth(*mainPanel, width);
        control.AttachMainFrame();
    };
    // From the wiring on, the controller points at this view: an exception on the way out takes that back
    // before the view goes (its own error is the one reported).
    struct TDetachOnError {
        const std::function<void()> Detach;
        bool Done = false;
        ~TDetachOnError()
        {
            if (Done)
                return;
            try {
                Detach();
            } catch (...) {
            }
        }
    } guard{detach};
    view.HighlightLoco3D(-1);
    view.WireViewer();
    control.Views3D = &view;
    control.ArrowRoot = viewer.LayoutRoot();
    control.TrainMoved3D = [&view](TTrain &train) { view.TrainMoved(train); };
    viewer.Panel_Right->show();
    if (cameraMode)
        cameraMode->show();
    control.AttachView3D(frame, view);
    // Once the viewer has laid itself out, its panel takes the width of the main window's, and the buttons
    // the frame's width.
    const int mainWidth = mainWindow.OwnControls().RightPanel ? mainWindow.OwnControls().RightPanel->width() : 0;
    QTimer::singleShot(0, &frame, [&frame, &viewer, mainWidth] {
        if (mainWidth > 0)
            SetSplitterPanelWidth(*viewer.Panel_Right, mainWidth);
        frame.FitLocoButtons();
    });
    viewer.ShowModal();
    guard.Done = true;
    detach();
}

} // namespace View3DCommandImpl

void SB_3DClick(TForm_Main &mainWindow, TRailway &plan, TForm_3DViewer &viewer)
{
    auto *wait = qobject_cast<TForm_Wait *>(FindComponentByPath(QStringLiteral("Form_Wait")));
    if (wait && wait->isVisible())
        return;
    // Without OpenGL the viewer could not draw, and showing it would bring the program down: it is said why
    // instead, and nothing changes.
    if (!OpenGLCoreAvailable()) {
        ShowMessageEx(Translate(QStringLiteral("$No3DGraphics")), TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    const bool runMode = viewer.RunMode().On();
    TTrainRunning &trains = mainWindow.TrainRunning();
    // The run must have ended before its trains are built into the scene and its frame changes.
    if (viewer.RunMode().PowerOn())
        mainWindow.RunControl().SwitchPowerOff();
    // Every marker is built, so that the driven locomotive's can be shown; they start hidden.
    if (runMode)
        mainWindow.RunControl().Driving().HighlightLoco2D(-1, true);
    // The main window is disabled for the build below, so the progress blocks no window of its own.
    std::unique_ptr<TWaitWindowProgress> progress;
    if (wait)
        progress = std::make_unique<TWaitWindowProgress>(*wait, nullptr);
    const TBuild3DContext context = ViewerBuildContext(viewer.RunMode().On());
    TScene3DBuildInput input;
    input.Context = &context;
    input.Progress = progress.get();
    // The build works on the plan as it is now: the main window takes no input until it is done.
    mainWindow.setEnabled(false);
    TScene3DBuildResult result;
    try {
        result = Build3DScene(plan, viewer.Scene, viewer.Terrain, input);
        if (runMode)
            trains.Stock.Build3D(context, viewer.Scene.GLBase);
    } catch (...) {
        mainWindow.setEnabled(true);
        viewer.SceneChanged();
        throw;
    }
    mainWindow.setEnabled(true);
    viewer.SceneChanged();
    if (!result.TerrainFlag) {
        if (runMode)
            mainWindow.RunControl().Driving().HighlightLoco2D(-1, false);
        return;
    }
    double width = 0, depth = 0;
    View3DCommandImpl::PlanExtent(plan, width, depth);
    viewer.SetExtent(width, depth);
    viewer.Hooks.RebuildBaseboardAndGrid = [&plan, &viewer] {
        Build3DBaseboardAndGrid(plan, viewer.Scene);
        viewer.SceneChanged();
    };
    // The viewer's settings include the length unit: the main window follows a change once it closes.
    const bool unitsMmAtOpen = Settings.UnitsMm;
    if (runMode) {
        View3DCommandImpl::ShowViewerWithRun(mainWindow, viewer);
        mainWindow.RunControl().Driving().HighlightLoco2D(-1, false);
    } else {
        viewer.ShowModal();
    }
    viewer.Hooks.RebuildBaseboardAndGrid = nullptr;
    if (Settings.UnitsMm != unitsMmAtOpen)
        FollowLengthUnitChange(mainWindow);
    if (Settings.Clear3DMemoryInBkg) {
        // The viewer is closed and draws nothing: its layout can go now.
        viewer.Scene.GLBase->DeleteChildren();
        viewer.Scene.TerrainMesh = nullptr;
        View3DCommandImpl::ForgetVehicleObjects(trains.Stock);
        viewer.SceneChanged();
    }
}

void WireViewIn3D(TForm_Main &mainWindow, TRailway &plan, TForm_3DViewer &viewer)
{
    mainWindow.Wired().Viewer = &viewer;
    viewer.Hooks.RunSettings = [&mainWindow](const QStringList &sections, const QString &page) {
        const bool accepted = View3DCommandImpl::RunViewerSettings(sections, page);
        if (accepted && mainWindow.TrainRunning().Mode.On())
            mainWindow.RunControl().ApplyFrameSettings();
        return accepted;
    };
    viewer.Hooks.RunPreferences = [&mainWindow, &viewer] {
        return View3DCommandImpl::RunViewerPreferences(mainWindow, viewer);
    };
    viewer.Hooks.PlanPreferences = [&plan] { return plan.Preferences(); };
    const auto run = [&mainWindow, &plan, &viewer] { SB_3DClick(mainWindow, plan, viewer); };
    if (QAbstractButton *button = mainWindow.OwnControls().View3D)
        QObject::connect(button, &QAbstractButton::clicked, &viewer, run);
    if (QAction *item = mainWindow.OwnItems().ViewIn3D)
        QObject::connect(item, &QAction::triggered, &viewer, run);
}
