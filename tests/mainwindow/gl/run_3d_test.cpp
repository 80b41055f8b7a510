/** @file run_3d_test.cpp The trains running in the 3D viewer, opened from the main window in the
 *  train-running mode on the demo plan: the viewer's own train control frame, the power switched on there,
 *  frames rendered once each without rebuilding the scene while the trains move, lamps and route arrows
 *  during the run and not after it, the cab camera, and the viewer closed with the power on. */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../run_clock_fixture.h"
#include "../session_fixture.h"
#include "tests/mainwindow/gl/viewer_session.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/run_controller.h"
#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_tree.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/trains_file.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"
#include "switchwork/turntable_rail.h"
#include "tests/simulation/shipped_stock_scene.h"
#include "tests/test_support.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/scene_tree.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/ui/viewer_window.h"

namespace Run3DTest {

using namespace CommandsTest;

// Visits every object below the root.
void Walk(TSceneObject &root, const std::function<void(TSceneObject &)> &visit)
{
    for (const auto &child : root.Children()) {
        visit(*child);
        Walk(*child, visit);
    }
}

// What the scene shows of the run's marks.
struct TMarks {
    int ArrowsShown = 0;
    int LampsLit = 0;
    int LampsDark = 0;
    int MarkersShown = 0;
};

TMarks MarksOf(TSceneObject &base)
{
    TMarks marks;
    Walk(base, [&](TSceneObject &o) {
        if (o.Hint == QLatin1String("R3D") && o.Visible)
            ++marks.ArrowsShown;
        if (o.Hint.startsWith(QLatin1String("<MRK>")) && o.Visible)
            ++marks.MarkersShown;
        if (o.Hint.contains(QLatin1String("[LT")) && o.Material()) {
            const TSceneFaceProperties &face = o.Material()->Front;
            (face.Emission == QVector4D(0, 0, 0, 1) ? marks.LampsDark : marks.LampsLit) += 1;
        }
    });
    return marks;
}

// The scene position of the first object of a body (its place in the layout root's frame).
QVector3D BodyPlace(const TRailcar &car)
{
    return car.Body->Accessories3D.empty() || !car.Body->Accessories3D.front() ? QVector3D()
                                                                               : car.Body->Accessories3D.front()->Position;
}

// The route arrows of the piece's models that show a route other than the piece's.
int WrongArrows(TSceneObject &base, const TRail &piece)
{
    int wrong = 0;
    for (const auto &model : base.Children())
        if (PieceOfTag(model->TagObject) == &piece)
            Walk(*model, [&](TSceneObject &o) {
                if (o.Hint == QLatin1String("R3D") && o.Visible && o.Tag >= 0 && o.Tag != piece.ActiveRoute)
                    ++wrong;
            });
    return wrong;
}

// A pixel of the scene view where the viewer's picking finds a turnout no train stands on, with that
// turnout; none when no turnout shows free.
std::pair<QPoint, TRail *> FreeTurnoutPixel(TForm_3DViewer &viewer, TRailway &plan)
{
    TSceneObject &base = *viewer.LayoutRoot();
    const QSize size = viewer.GLSceneViewer->size();
    const TRenderView view = viewer.GLSceneViewer->CurrentView(size);
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        TRail *piece = plan.GetRail(i);
        if (!piece->PartNumber.startsWith(QLatin1String("H0-W")) || IsOccupied(*piece))
            continue;
        for (const auto &model : base.Children()) {
            if (PieceOfTag(model->TagObject) != piece)
                continue;
            const QVector3D centre = AbsoluteBoundsRecursive(*model, true).Center();
            const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(centre);
            const QPoint at(int((ndc.x() + 1) / 2 * size.width()), int((1 - ndc.y()) / 2 * size.height()));
            if (QRect(QPoint(), size).contains(at) && PickedPiece(viewer.PickAt(at, true)) == piece)
                return {at, piece};
        }
    }
    return {QPoint(), nullptr};
}

// A pixel of the scene view where the viewer's picking finds the piece; (-1, -1) when none shows.
QPoint PiecePixel(TForm_3DViewer &viewer, const TRail &piece)
{
    TSceneObject &base = *viewer.LayoutRoot();
    const QSize size = viewer.GLSceneViewer->size();
    const TRenderView view = viewer.GLSceneViewer->CurrentView(size);
    for (const auto &model : base.Children()) {
        if (PieceOfTag(model->TagObject) != &piece)
            continue;
        const QVector3D centre = AbsoluteBoundsRecursive(*model, true).Center();
        const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(centre);
        const QPoint middle(int((ndc.x() + 1) / 2 * size.width()), int((1 - ndc.y()) / 2 * size.height()));
        // The middle may be the bridge's gap; a few pixels round it find the table.
        for (int d = 0; d < 40; d += 4)
            for (const QPoint at : {middle + QPoint(d, 0), middle + QPoint(0, d), middle - QPoint(d, 0)})
                if (QRect(QPoint(), size).contains(at) && PickedPiece(viewer.PickAt(at, true)) == &piece)
                    return at;
    }
    return QPoint(-1, -1);
}

// The scene point where two coupled cars' couplers are built touching: of each car's coupler objects the
// one nearest the other car's middle, and halfway between those two.
QVector3D CouplersMeeting(const TRailcar &a, const TRailcar &b)
{
    const auto nearestCoupler = [](const TRailcar &car, const TRailcar &other) {
        const QVector3D otherMiddle = AbsoluteBoundsRecursive(*other.Body->Accessories3D.front(), false).Center();
        QVector3D best;
        float bestDistance = std::numeric_limits<float>::max();
        for (const TStraightRail *coupler : {car.FrontCoupler.get(), car.RearCoupler.get()})
            for (TSceneObject *object : coupler ? coupler->Accessories3D : std::vector<TSceneObject *>{})
                if (object) {
                    const QVector3D centre = AbsoluteBoundsRecursive(*object, false).Center();
                    const QVector3D flat(centre.x() - otherMiddle.x(), 0, centre.z() - otherMiddle.z());
                    if (flat.length() < bestDistance)
                        bestDistance = flat.length(), best = centre;
                }
        return best;
    };
    return (nearestCoupler(a, b) + nearestCoupler(b, a)) / 2;
}

// Puts the orbit camera close above a scene point, looking down at it a little from the front, and
// returns the pixel of the scene view where the point shows.
QPoint LookCloselyAt(TForm_3DViewer &viewer, const QVector3D &point)
{
    viewer.GLCam.Target = point;
    viewer.GLCam.Position = point + QVector3D(0, 0.5f, 0.2f);
    viewer.CameraMoved();
    const QSize size = viewer.GLSceneViewer->size();
    const TRenderView view = viewer.GLSceneViewer->CurrentView(size);
    const QVector3D ndc = (view.ProjectionMatrix * view.ViewMatrix).map(point);
    return QPoint(int((ndc.x() + 1) / 2 * size.width()), int((1 - ndc.y()) / 2 * size.height()));
}

class TRun3DTest : public ViewerSession::TViewerSessionTest {
protected:
    void TearDown() override
    {
        if (Listening)
            ProgramRunMode().Forget(Listening);
        ProgramRunMode().Leave();
        TViewerSessionTest::TearDown();
    }

    // The main window with the demo plan open, in the train-running mode with the plan's two trains, the
    // keys driving the throttle, and the power switches counted.
    TForm_Main &StartInTheMode(bool throughTheModule = false)
    {
        TForm_Main &main = StartProgram(QSize(1280, 800));
        Host.OpenNames.push_back(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Samples/kavro_demo_h0.olph"));
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
        Settings.KeysAsThrottle = true;
        Settings.VisualMarkOfActiveLoco = true;
        TTrainRunning &running = main.TrainRunning();
        if (throughTheModule) { // as the user enters: the run's steps count as changes of the plan
            EnterTrainRunning(main);
            EXPECT_EQ(running.Stock.TrainCount(), 2);
        } else {
            ProgramRunMode().Enter();
            const TTrainsRead read = LoadTrains(main.Railway().KeptTrainLines().Lines(),
                                                TTrainsReadContext{main.Railway(), Shipped.Read.Vehicles,
                                                                   running.Vehicles, running.Stock});
            EXPECT_EQ(running.Stock.TrainCount(), 2) << read.Missing.join(QLatin1Char(',')).toStdString();
            running.Stock.RebuildLocoList();
            main.RunControl().AttachMainFrame();
        }
        UseTheTestsClock(main);
        Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));
        Listening = ProgramRunMode().Listen([this] {
            const bool on = ProgramRunMode().PowerOn();
            if (WasOn && !on)
                ++PowerOffs;
            WasOn = on;
        });
        return main;
    }


    // The run's frames come on the test's clock, before the viewer opens (it attaches its frame to the run
    // made here): a run takes the same frames on every machine.
    void UseTheTestsClock(TForm_Main &main)
    {
        auto clock = std::make_unique<CommandsTest::TTestRunClock>();
        Clock = clock.get();
        main.RunControl().ReplaceSoundAndClock(nullptr, std::move(clock));
    }

    // Runs `step` between frames of the run until it returns true (it then switches the power off); the
    // power button is clicked to start the run. A step that left the power on has it switched off with the
    // frame's button, and fails the test.
    void RunWithPower(TF_TrainCtrl &frame, const std::function<bool()> &step)
    {
        ASSERT_NE(Clock, nullptr);
        bool done = false;
        Clock->AtWait = [&](int32_t) {
            if (done || !ProgramRunMode().PowerOn())
                return;
            done = step();
            if (done && ProgramRunMode().PowerOn()) {
                ADD_FAILURE() << "the step ended with the power on";
                QTest::mouseClick(frame.SB_Power, Qt::LeftButton);
            }
        };
        QTest::mouseClick(frame.SB_Power, Qt::LeftButton);
        // The frames come at the clock's ticks until the power is off; a run that never ends fails.
        Clock->RunTicks(100000);
        Clock->AtWait = {};
        EXPECT_FALSE(ProgramRunMode().PowerOn()) << "the run never ended";
        QApplication::processEvents();
    }

    // The key goes where the window system sends it: to the widget of that window that has the focus.
    static void PressKey(QWidget *to, int key, const QString &text)
    {
        if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == to->window())
            to = focus;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &release);
    }

    static void SavePicture(const QImage &image, const char *name)
    {
        const QString path = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(image.save(path));
        std::cout << "picture: " << path.toStdString() << "\n";
    }

    const StockTest::TShippedStock Shipped;
    int32_t Listening = 0;
    CommandsTest::TTestRunClock *Clock = nullptr;
    bool WasOn = false;
    int PowerOffs = 0;
};

} // namespace Run3DTest

using Run3DTest::TRun3DTest;

// A run in the viewer: its frame drives, every frame renders the scene once and rebuilds nothing while the
// trains move, the lamps and route arrows show during the run, the cab camera rides on the driving end of
// the driven locomotive, and everything the run changed in the viewer is back after the power went off.
TEST_F(TRun3DTest, ATrainRunsInTheViewer)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode();
    TRunController &control = main.RunControl();
    TTrainRunning &running = main.TrainRunning();
    constexpr int SteadyFrames = 40;

    struct TSeen {
        TMarks Before, During, After;
        bool FrameInPanel = false;
        bool MenuLocked = false;
        QString MenuMessage;
        QString FrameRateText;
        int64_t Frames = 0, Renders = 0, Rebuilds = 0;
        float Moved = 0;
        bool MenuBack = false;
        QString StatusAfter;
        bool StillShown = false;
        int32_t RouteBefore = -1, RouteAfter = -1;
        int WrongArrows = -1;
        bool CameraButtonShown = false;
        QString CameraHint;
        bool RealScaleAfterV = false;
        QString SpeedBeforeV, SpeedAfterV;
    } seen;
    struct TCab {
        int32_t Drive = 0;
        QVector3D Eye, Look, DrivingEnd, Centre;
    };
    std::vector<TCab> cabs;

    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        seen.FrameInPanel = frame->isVisible() && control.Driving().CurrentFrame() == frame;
        TSceneObject &base = *viewer.LayoutRoot();
        seen.Before = MarksOf(base);
        const TRenderStats &stats = viewer.GLSceneViewer->Renderer().Stats();
        TRailcar &loco = *running.Stock.GetLoco(0);

        int stage = 0;
        int64_t frames0 = 0, renders0 = 0, rebuilds0 = 0;
        QVector3D place0;
        RunWithPower(*frame, [&] {
            const int64_t frames = control.FramesRun;
            switch (stage) {
            case 0:
                if (frames < 3)
                    return false;
                // Half speed ahead from the keys.
                for (int i = 0; i < 10; ++i)
                    PressKey(&viewer, Qt::Key_Period, QStringLiteral("."));
                stage = 1;
                return false;
            case 1:
                if (frames < 15)
                    return false;
                seen.During = MarksOf(base);
                seen.MenuLocked = !viewer.Action(QStringLiteral("View1"))->isEnabled();
                seen.MenuMessage = viewer.menuBar()->actions().last()->text();
                seen.FrameRateText = viewer.StatusBar->currentMessage();
                // V shows the speed in real scale, at once.
                seen.SpeedBeforeV = frame->L_Speed_dntr_->text();
                PressKey(&viewer, Qt::Key_V, QStringLiteral("v"));
                seen.RealScaleAfterV = Settings.ShowSpeedInRealScale;
                seen.SpeedAfterV = frame->L_Speed_dntr_->text();
                PressKey(&viewer, Qt::Key_V, QStringLiteral("v"));
                // A click on a free turnout in the scene throws it, and its arrows follow.
                if (const auto [at, turnout] = FreeTurnoutPixel(viewer, main.Railway()); turnout) {
                    seen.RouteBefore = turnout->ActiveRoute;
                    QTest::mouseClick(viewer.GLSceneViewer, Qt::LeftButton, Qt::NoModifier, at);
                    seen.RouteAfter = turnout->ActiveRoute;
                    seen.WrongArrows = WrongArrows(base, *turnout);
                }
                SavePicture(viewer.GLSceneViewer->grabFramebuffer(), "run-3d-orbit.png");
                frames0 = frames, renders0 = viewer.GLSceneViewer->Renders(), rebuilds0 = stats.Rebuilds;
                place0 = BodyPlace(loco);
                seen.CameraButtonShown = viewer.Button(QStringLiteral("SB_CameraMode"))->isVisible();
                seen.CameraHint = viewer.Button(QStringLiteral("SB_CameraMode"))->toolTip();
                stage = 2;
                return false;
            case 2:
                if (frames < frames0 + SteadyFrames)
                    return false;
                seen.Frames = frames - frames0;
                seen.Renders = viewer.GLSceneViewer->Renders() - renders0;
                seen.Rebuilds = stats.Rebuilds - rebuilds0;
                seen.Moved = (BodyPlace(loco) - place0).length();
                // Into the cab.
                QTest::mouseClick(viewer.Button(QStringLiteral("SB_CameraMode")), Qt::LeftButton);
                frames0 = frames;
                stage = 3;
                return false;
            case 3:
            case 4: {
                if (frames < frames0 + 5)
                    return false;
                TCab cab;
                cab.Drive = loco.DriveDirection;
                cab.Eye = viewer.GLSimCam.Position;
                cab.Look = viewer.GLSimCam.Target - viewer.GLSimCam.Position;
                const TStraightRail *end = loco.DriveDirection > 0 ? loco.FrontCoupler.get() : loco.RearCoupler.get();
                const QVector3D offset = base.Position;
                cab.DrivingEnd = QVector3D(float(end->Joints.front().X * 0.01), 0, float(end->Joints.front().Y * 0.01)) + offset;
                const TCoord centre = loco.GetCentre();
                cab.Centre = QVector3D(float(centre.X * 0.01), 0, float(centre.Y * 0.01)) + offset;
                cabs.push_back(cab);
                if (stage == 3) {
                    SavePicture(viewer.GLSceneViewer->grabFramebuffer(), "run-3d-cab.png");
                    // The other way: D in the viewer.
                    PressKey(&viewer, Qt::Key_D, QStringLiteral("d"));
                    frames0 = frames;
                    stage = 4;
                    return false;
                }
                QTest::mouseClick(viewer.Button(QStringLiteral("SB_CameraMode")), Qt::LeftButton);
                // The user switches the power off.
                QTest::mouseClick(frame->SB_Power, Qt::LeftButton);
                return true;
            }
            default:
                return true;
            }
        });
        seen.After = MarksOf(base);
        seen.MenuBack = viewer.Action(QStringLiteral("View1"))->isEnabled() && viewer.Action(QStringLiteral("View1"))->isVisible();
        seen.StatusAfter = viewer.StatusBar->currentMessage();
        seen.StillShown = viewer.isVisible();
    });

    EXPECT_TRUE(seen.FrameInPanel) << "the viewer's train control frame drives";
    EXPECT_EQ(seen.Before.ArrowsShown, 0);
    EXPECT_GT(seen.During.ArrowsShown, 0) << "the turnouts show their routes";
    EXPECT_EQ(seen.After.ArrowsShown, 0);
    EXPECT_EQ(seen.Before.LampsLit, 0);
    EXPECT_GT(seen.During.LampsLit, 0);
    EXPECT_GT(seen.During.LampsDark, 0) << "the end not driven stays dark";
    EXPECT_EQ(seen.After.LampsLit, 0);
    EXPECT_EQ(seen.Before.MarkersShown, 0);
    EXPECT_EQ(seen.During.MarkersShown, 1) << "the driven locomotive's marker";
    EXPECT_EQ(seen.After.MarkersShown, 0);
    ASSERT_GE(seen.RouteBefore, 0) << "no free turnout in sight";
    EXPECT_NE(seen.RouteAfter, seen.RouteBefore) << "the clicked turnout is thrown";
    EXPECT_EQ(seen.WrongArrows, 0) << "its arrows show the new route";
    EXPECT_TRUE(seen.CameraButtonShown) << "the cab camera's button shows in the mode";
    EXPECT_TRUE(seen.CameraHint.contains(QLatin1String("Cab camera"))) << seen.CameraHint.toStdString();
    EXPECT_TRUE(seen.RealScaleAfterV);
    EXPECT_TRUE(seen.SpeedAfterV.endsWith(QLatin1String("km/h")) || seen.SpeedAfterV.endsWith(QLatin1String("mph")))
        << seen.SpeedBeforeV.toStdString() << " -> " << seen.SpeedAfterV.toStdString();
    EXPECT_FALSE(Settings.ShowSpeedInRealScale) << "a second V puts it back";
    EXPECT_TRUE(seen.MenuLocked);
    EXPECT_EQ(seen.MenuMessage, Translate(QStringLiteral("$RTS_SwitchPowerOff")));
    EXPECT_TRUE(seen.FrameRateText.contains(QLatin1String(" FPS"))) << seen.FrameRateText.toStdString();
    EXPECT_TRUE(seen.FrameRateText.endsWith(QLatin1String(" (SWR)")) || seen.FrameRateText.endsWith(QLatin1String(" (HWA)")))
        << seen.FrameRateText.toStdString();
    std::cout << "3D run: " << seen.Frames << " frames, " << seen.Renders << " renders, " << seen.Rebuilds
              << " batch rebuilds; the locomotive moved " << seen.Moved << " scene units\n";
    EXPECT_GE(seen.Frames, SteadyFrames);
    EXPECT_EQ(seen.Renders, seen.Frames) << "one render per frame";
    EXPECT_EQ(seen.Rebuilds, 0) << "moving trains rebuild no batch";
    EXPECT_GT(seen.Moved, 0.05f) << "the driven train's objects follow it";

    ASSERT_EQ(cabs.size(), 2u);
    EXPECT_EQ(cabs[0].Drive, 1);
    EXPECT_EQ(cabs[1].Drive, -1);
    for (const auto &cab : cabs) {
        SCOPED_TRACE(cab.Drive);
        // The eye stands over the driving end's coupler and looks away from the body, ahead.
        const QVector3D flatEye(cab.Eye.x(), 0, cab.Eye.z());
        EXPECT_LT((flatEye - cab.DrivingEnd).length(), 0.02f);
        EXPECT_GT(cab.Eye.y(), 0.3f);
        const QVector3D ahead = (cab.DrivingEnd - cab.Centre).normalized();
        const QVector3D look = QVector3D(cab.Look.x(), 0, cab.Look.z()).normalized();
        EXPECT_GT(QVector3D::dotProduct(look, ahead), 0.95f);
    }

    EXPECT_TRUE(seen.StillShown) << "switching the power off leaves the viewer open";
    EXPECT_TRUE(seen.MenuBack);
    EXPECT_TRUE(seen.StatusAfter.isEmpty()) << seen.StatusAfter.toStdString();
    EXPECT_EQ(PowerOffs, 1);
    EXPECT_EQ(control.Driving().CurrentFrame(), &control.MainFrame()) << "the main window's frame drives again";
}

// Closing the viewer while the trains run switches the power off, once, and gives the driving back to the
// main window's frame.
TEST_F(TRun3DTest, ClosingTheViewerWithThePowerOnPowersOffOnce)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode();
    TRunController &control = main.RunControl();
    bool ranInViewer = false;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        RunWithPower(*frame, [&] {
            if (control.FramesRun < 5)
                return false;
            ranInViewer = ProgramRunMode().PowerOn();
            viewer.close();
            return true;
        });
        EXPECT_FALSE(ProgramRunMode().PowerOn()) << "the run ended with the viewer's closing";
    });
    EXPECT_TRUE(ranInViewer);
    EXPECT_FALSE(ProgramRunMode().PowerOn());
    EXPECT_FALSE(control.LoopRunning());
    EXPECT_EQ(PowerOffs, 1);
    EXPECT_EQ(control.Driving().CurrentFrame(), &control.MainFrame());
    EXPECT_TRUE(ProgramRunMode().On()) << "the mode stays open";
}

// Closing the main window while a train runs in the viewer closes the viewer first, which ends the run as
// switching the power off does (its end stored, once); then the main window asks as always, and a
// cancelled question leaves it open with the driving back on its own frame.
TEST_F(TRun3DTest, ClosingTheMainWindowWhileTheViewerRunsEndsTheRunThenAsks)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode(true);
    TRunController &control = main.RunControl();
    TPlanCommands &files = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->PlanCommands();
    ASSERT_TRUE(files.Saved);
    bool closed = true, viewerShownAfter = true, powerAfter = true;
    int32_t framesAtClose = -1, framesAfter = -1;
    Box.Shown.clear();
    Box.DefaultAnswer = mrCancel;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        RunWithPower(*frame, [&] {
            if (control.FramesRun < 3)
                return false;
            if (frame->GetThrottle() == 0) {
                for (int i = 0; i < 10; ++i)
                    PressKey(&viewer, Qt::Key_Period, QStringLiteral("."));
                return false;
            }
            if (control.FramesRun < 20)
                return false;
            framesAtClose = control.FramesRun;
            closed = main.close();
            viewerShownAfter = viewer.isVisible();
            powerAfter = ProgramRunMode().PowerOn();
            return true;
        });
        // No frame came after the close: the clock was asked for no further tick.
        framesAfter = control.FramesRun;
    });
    EXPECT_FALSE(viewerShownAfter) << "the viewer closed first";
    EXPECT_FALSE(powerAfter);
    EXPECT_EQ(framesAfter, framesAtClose);
    EXPECT_EQ(PowerOffs, 1);
    ASSERT_EQ(Box.Shown.size(), 1u) << "the question comes: the train moved";
    EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$wSaveChanges")));
    EXPECT_FALSE(closed) << "cancelled: the main window stays";
    EXPECT_FALSE(files.Saved);
    EXPECT_EQ(control.Driving().CurrentFrame(), &control.MainFrame());
    EXPECT_TRUE(ProgramRunMode().On());
}

// The snapshot's Save dialog, opened while a train runs in the viewer, runs the program's one event
// loop: the run goes on while it shows, and the viewer's frame shows the speed the train now has. The run
// goes on the test's clock: the frames come while the dialog shows, as many on every machine.
TEST_F(TRun3DTest, TheSnapshotsSaveDialogLetsTheRunGoOnAndThePanelFollows)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode();
    TRunController &control = main.RunControl();
    auto owned = std::make_unique<CommandsTest::TTestRunClock>();
    CommandsTest::TTestRunClock &clock = *owned;
    auto sounding = std::make_unique<TRecordingSoundManager>();
    TRecordingSoundManager &sound = *sounding;
    control.ReplaceSoundAndClock(std::move(sounding), std::move(owned));
    Settings.SoundVolume = 80;
    // The master volume the run's sounds have now (-1: never set).
    const auto masterVolume = [&sound] {
        for (auto call = sound.Calls.rbegin(); call != sound.Calls.rend(); ++call)
            if (call->Name == QLatin1String("SetMasterVolume"))
                return call->Value;
        return -1.0f;
    };
    float volumeBefore = -1, volumeInDialog = -1, volumeAfter = -1;
    constexpr int32_t FramesInDialog = 30;
    int32_t framesAtDialog = -1, framesInDialog = -1;
    float shownInDialog = -1, trainSpeedInDialog = -1;
    TCoord placeAtDialog{}, placeInDialog{};
    bool dialogSeen = false;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        QTest::mouseClick(frame->SB_Power, Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            clock.DeliverTick();
        ASSERT_TRUE(ProgramRunMode().PowerOn());
        // Full throttle, and at once the snapshot: the train speeds up while the dialog shows.
        for (int i = 0; i < 20; ++i)
            PressKey(&viewer, Qt::Key_Period, QStringLiteral("."));
        TTrain *driven = control.Run().GetDrivenTrain();
        ASSERT_NE(driven, nullptr);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("SaveDialog") || dialogSeen)
                return;
            dialogSeen = true;
            volumeInDialog = masterVolume();
            framesAtDialog = control.FramesRun;
            placeAtDialog = driven->GetCar(0)->GetCentre();
            // The run's frames come while the dialog shows.
            for (int32_t i = 0; i < FramesInDialog && ProgramRunMode().PowerOn(); ++i)
                clock.DeliverTick();
            framesInDialog = control.FramesRun;
            placeInDialog = driven->GetCar(0)->GetCentre();
            shownInDialog = frame->Speed;
            trainSpeedInDialog = driven->Speed;
            dialog->reject();
        });
        watch.start(5);
        QTimer::singleShot(60000, &viewer, [] { // never left hanging
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        volumeBefore = masterVolume();
        viewer.SB_Snapshot_dntr_Click();
        watch.stop();
        volumeAfter = masterVolume();
        QTest::mouseClick(frame->SB_Power, Qt::LeftButton);
    });
    ASSERT_TRUE(dialogSeen);
    EXPECT_FLOAT_EQ(volumeBefore, 0.8f);
    EXPECT_EQ(volumeInDialog, 0) << "the run's sounds rest while the snapshot is taken and saved";
    EXPECT_FLOAT_EQ(volumeAfter, 0.8f) << "and sound again afterwards";
    EXPECT_EQ(framesInDialog, framesAtDialog + FramesInDialog) << "the run went on while the dialog showed";
    EXPECT_GT(std::hypot(placeInDialog.X - placeAtDialog.X, placeInDialog.Y - placeAtDialog.Y), 10)
        << "the train moved while the dialog showed";
    EXPECT_GT(trainSpeedInDialog, 0);
    EXPECT_EQ(shownInDialog, trainSpeedInDialog) << "the frame shows the speed the train runs at";
    EXPECT_EQ(PowerOffs, 1);
}

// The 3D button stays reachable while the trains run in the plan view: its click switches the power off
// and opens the viewer.
TEST_F(TRun3DTest, TheThreeDButtonSwitchesThePowerOffAndOpensTheViewer)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode();
    TRunController &control = main.RunControl();
    auto owned = std::make_unique<CommandsTest::TTestRunClock>();
    CommandsTest::TTestRunClock &clock = *owned;
    control.ReplaceSoundAndClock(nullptr, std::move(owned));
    QTest::mouseClick(control.MainFrame().SB_Power, Qt::LeftButton);
    clock.DeliverTick();
    ASSERT_TRUE(ProgramRunMode().PowerOn());
    EXPECT_TRUE(main.OwnControls().View3D->isEnabled()) << "the 3D button is not greyed";
    bool powerInViewer = true;
    OpenViewer(main, [&](TForm_3DViewer &) { powerInViewer = ProgramRunMode().PowerOn(); });
    EXPECT_FALSE(powerInViewer) << "the power went off before the viewer opened";
    EXPECT_EQ(PowerOffs, 1);
}

// Opening the viewer in the mode and closing it again, with nothing moved, changes nothing that is saved:
// closing the window then asks nothing.
TEST_F(TRun3DTest, OpeningAndClosingTheViewerIsNoChange)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode();
    TPlanCommands &files = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->PlanCommands();
    files.Saved = true; // as after a save
    OpenViewer(main, [](TForm_3DViewer &) {});
    EXPECT_TRUE(files.Saved);
}

namespace Run3DTest {

// Drags a splitter's handle sideways by dx pixels with the left button, as the user does.
void DragHandle(QWidget &handle, int dx)
{
    const QPoint from = handle.rect().center();
    const QPoint to = from + QPoint(dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&handle, &release);
}

} // namespace Run3DTest

// The viewer's train control panel opens as wide as the main window's, is dragged wider at its splitter up to
// its greatest width, and the main window's panel takes the width it was left at when the viewer closes.
TEST_F(TRun3DTest, TheViewersControlPanelTakesTheMainWindowsWidthAndGivesItsOwnBack)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode(true);
    QWidget *mainPanel = main.OwnControls().RightPanel;
    ASSERT_NE(mainPanel, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(mainPanel->isVisible(), 20000);
    main.OwnControls().Splitter->setSizes({200, 880, 170});
    QTRY_COMPARE_WITH_TIMEOUT(mainPanel->width(), 170, 20000);
    int opened = 0, dragged = 0, draggedFar = 0, maximum = 0;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        ASSERT_NE(viewer.Splitter_R, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.Panel_Right->width(), 170, 20000);
        opened = viewer.Panel_Right->width();
        QWidget *handle = viewer.Splitter_R->handle(viewer.Splitter_R->indexOf(viewer.Panel_Right));
        ASSERT_TRUE(handle && handle->isVisible()) << "the splitter's handle shows beside the panel";
        DragHandle(*handle, -40);
        dragged = viewer.Panel_Right->width();
        DragHandle(*handle, -300);
        draggedFar = viewer.Panel_Right->width();
        maximum = viewer.Panel_Right->maximumWidth();
    });
    EXPECT_EQ(opened, 170);
    EXPECT_EQ(dragged, 210) << "dragged 40 pixels to the left";
    EXPECT_EQ(maximum, 260);
    EXPECT_EQ(draggedFar, 260) << "no wider than its greatest width";
    QTRY_COMPARE_WITH_TIMEOUT(mainPanel->width(), std::min(260, mainPanel->maximumWidth()), 20000);
}

// In the train-running mode the viewer hands the keyboard to its train control frame whenever it becomes the
// active window: after the user clicked into the scene, turned to another program and came back, the frame
// has the focus again. (The program's activation is switched here as the window system switches it; the
// test's X server is shared, so its own input focus is not waited for.)
TEST_F(TRun3DTest, TheViewerGivesTheKeysToItsTrainControlFrameWhenItBecomesActive)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode();
    bool sceneHadIt = false, frameHasIt = false;
    QString focused;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        QApplication::setActiveWindow(&viewer);
        QTest::mouseClick(viewer.GLSceneViewer, Qt::LeftButton, Qt::NoModifier, viewer.GLSceneViewer->rect().center());
        sceneHadIt = QApplication::focusWidget() == viewer.GLSceneViewer;
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&viewer);
        const QWidget *focus = QApplication::focusWidget();
        frameHasIt = focus && (focus == frame || frame->isAncestorOf(focus));
        focused = focus ? focus->objectName() : QStringLiteral("nothing");
    });
    EXPECT_TRUE(sceneHadIt) << "a click into the scene gives it the focus";
    EXPECT_TRUE(frameHasIt) << "the focus is on " << focused.toStdString();
}

// A turntable clicked in the scene with the power on turns one position, and its bridge turns with it in
// the scene: the left button one position back, the right one on.
TEST_F(TRun3DTest, ATurntableClickedInTheSceneTurnsItsBridge)
{
    using namespace Run3DTest;
    TForm_Main &main = StartProgram(QSize(1280, 800));
    TRailway &plan = main.Railway();
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.Scale = 87;
    metrics.ScaleName = QStringLiteral("H0");
    plan.AddRail(std::make_unique<TTurntableRail>(QStringLiteral("Table"), QStringLiteral("1"), metrics, TJunctionPoint(),
                                                  300, 340, 10, 8, TIntArray{}, true, false));
    plan.PushUndo();
    auto *table = dynamic_cast<TTurntableRail *>(plan.GetRail(0));
    ASSERT_NE(table, nullptr);
    main.ZoomToFit1_dntr_Click();
    ProgramRunMode().Enter();
    main.RunControl().AttachMainFrame();
    UseTheTestsClock(main);
    Viewer = MakeStartupWindow(QStringLiteral("Form_3DViewer"));

    struct TTurn {
        Qt::MouseButton Button;
        int32_t Route;
        float Angle; // the bridge's turn from the start, degrees
    };
    std::vector<TTurn> turns;
    float start = 0;
    bool found = false;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(table->Bridge3D, nullptr);
        start = table->Bridge3D->TurnAngle();
        RunWithPower(*frame, [&] {
            if (main.RunControl().FramesRun < 3)
                return false;
            const QPoint at = PiecePixel(viewer, *table);
            found = at.x() >= 0;
            if (found)
                for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::RightButton}) {
                    QTest::mouseClick(viewer.GLSceneViewer, button, Qt::NoModifier, at);
                    turns.push_back({button, table->ActiveRoute, table->Bridge3D->TurnAngle() - start});
                }
            QTest::mouseClick(frame->SB_Power, Qt::LeftButton);
            return true;
        });
    });
    ASSERT_TRUE(found) << "the turntable does not show in the scene";
    const TTurn expected[] = {{Qt::LeftButton, 7, 45}, {Qt::RightButton, 0, 0}, {Qt::RightButton, 1, -45}};
    ASSERT_EQ(turns.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(turns[i].Route, expected[i].Route);
        EXPECT_NEAR(turns[i].Angle, expected[i].Angle, 1e-3);
    }
}

// The diesel runs into the standing tank-locomotive train in the scene and the run couples it to the brake
// van. Once it stands, a right click on the tank locomotive takes nothing for driving and the left button
// takes it; a right click on the coupling does nothing and a left click where the couplers are built
// touching splits the train there; each locomotive's button then drives that locomotive alone.
TEST_F(TRun3DTest, ALeftClickOnTheRunsCouplingSplitsTheTrainAndARightClickDoesNothing)
{
    using namespace Run3DTest;
    TForm_Main &main = StartInTheMode();
    TTrainRunning &running = main.TrainRunning();
    TRunController &control = main.RunControl();
    Settings.MouseActivatedLocos = true;
    const auto carNamed = [&](const char *name) -> TRailcar * {
        for (int32_t t = 0; t < running.Stock.TrainCount(); ++t)
            for (int32_t c = 0; c < running.Stock.GetTrain(t)->CarCount(); ++c)
                if (running.Stock.GetTrain(t)->GetCar(c)->Name.startsWith(QLatin1String(name)))
                    return running.Stock.GetTrain(t)->GetCar(c);
        return nullptr;
    };
    TRailcar *diesel = carNamed("Diesel");
    TRailcar *tank = carNamed("Tank");
    TRailcar *van = carNamed("Brake van");
    ASSERT_TRUE(diesel && tank && van);

    struct TSeen {
        int32_t CoupledAt = -1;
        bool Neighbours = false;
        int32_t TrainsAfterRightClick = -1, TrainsAfterLeftClick = -1;
        bool DieselDownAfterRightClick = false, TankDownAfterLeftClick = false;
        bool DieselDrivesAlone = false, TankDrivesAlone = false;
    } seen;
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        const auto buttonOf = [frame](const char *name) -> QToolButton * {
            for (QToolButton *b : frame->Panel_Loco_Buttons->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
                if (b->text().startsWith(QLatin1String(name)))
                    return b;
            return nullptr;
        };
        ASSERT_TRUE(buttonOf("Diesel") && buttonOf("Tank"));
        const auto throttle = [&](int steps) {
            for (int i = 0; i < std::abs(steps); ++i)
                steps > 0 ? PressKey(&viewer, Qt::Key_Period, QStringLiteral(".")) : PressKey(&viewer, Qt::Key_Comma, QStringLiteral(","));
        };
        int stage = 0;
        RunWithPower(*frame, [&] {
            const int32_t frames = control.FramesRun;
            if (frames < 3)
                return false;
            if (frames > 6000) {
                QTest::mouseClick(frame->SB_Power, Qt::LeftButton);
                return true;
            }
            switch (stage) {
            case 0: // the diesel at 45 %
                QTest::mouseClick(buttonOf("Diesel"), Qt::LeftButton);
                throttle(9);
                stage = 1;
                return false;
            case 1: // until the run couples it, then throttle 0
                if (diesel->Train != van->Train)
                    return false;
                seen.CoupledAt = frames;
                throttle(-20);
                stage = 2;
                return false;
            case 2: {
                if (diesel->Train->Speed != 0)
                    return false;
                const TTrain &train = *diesel->Train;
                seen.Neighbours = std::abs(train.IndexOfCar(diesel) - train.IndexOfCar(van)) == 1;
                // A right click on the tank locomotive's body takes nothing for driving.
                const QPoint body = LookCloselyAt(viewer, AbsoluteBoundsRecursive(*tank->Body->Accessories3D.front(), false).Center());
                QTest::mouseClick(viewer.GLSceneViewer, Qt::RightButton, Qt::NoModifier, body);
                seen.DieselDownAfterRightClick = buttonOf("Diesel")->isChecked();
                // The left button takes it.
                QTest::mouseClick(viewer.GLSceneViewer, Qt::LeftButton, Qt::NoModifier, body);
                seen.TankDownAfterLeftClick = buttonOf("Tank")->isChecked();
                // At the coupling: the right button does nothing, the left one splits.
                const QPoint coupling = LookCloselyAt(viewer, CouplersMeeting(*diesel, *van));
                QTest::mouseClick(viewer.GLSceneViewer, Qt::RightButton, Qt::NoModifier, coupling);
                seen.TrainsAfterRightClick = running.Stock.TrainCount();
                QTest::mouseClick(viewer.GLSceneViewer, Qt::LeftButton, Qt::NoModifier, coupling);
                seen.TrainsAfterLeftClick = running.Stock.TrainCount();
                stage = 3;
                return false;
            }
            case 3: {
                SavePicture(viewer.GLSceneViewer->grabFramebuffer(), "run-3d-uncoupled.png");
                // Each button drives its own locomotive's train.
                QTest::mouseClick(buttonOf("Diesel"), Qt::LeftButton);
                throttle(4);
                seen.DieselDrivesAlone = diesel->Train->TargetSpeed > 0 && tank->Train->TargetSpeed == 0 &&
                                         control.Run().GetDrivenTrain() == diesel->Train;
                const float dieselTarget = diesel->Train->TargetSpeed;
                QTest::mouseClick(buttonOf("Tank"), Qt::LeftButton);
                throttle(4);
                seen.TankDrivesAlone = tank->Train->TargetSpeed > 0 && diesel->Train->TargetSpeed == dieselTarget &&
                                       control.Run().GetDrivenTrain() == tank->Train;
                QTest::mouseClick(frame->SB_Power, Qt::LeftButton);
                return true;
            }
            default:
                return true;
            }
        });
    });

    ASSERT_GE(seen.CoupledAt, 0) << "the diesel did not run into the standing train";
    EXPECT_TRUE(seen.Neighbours) << "the diesel couples to the brake van";
    EXPECT_TRUE(seen.DieselDownAfterRightClick) << "a right click on a locomotive takes nothing";
    EXPECT_TRUE(seen.TankDownAfterLeftClick) << "a left click on a locomotive takes it for driving";
    EXPECT_EQ(seen.TrainsAfterRightClick, 1) << "a right click on a coupler does nothing";
    EXPECT_EQ(seen.TrainsAfterLeftClick, 2) << "a left click on the coupling splits the train";
    EXPECT_NE(diesel->Train, van->Train);
    EXPECT_TRUE(seen.DieselDrivesAlone) << "the diesel's button drives the diesel alone";
    EXPECT_TRUE(seen.TankDrivesAlone) << "the tank locomotive's button drives the tank locomotive alone";
}

// With "Derail when coupling fast" the diesel's train runs at full throttle into the tank locomotive,
// which stands alone, and crashes; the power goes off with the two still touching. In the viewer, and in
// the plan view after it closed, Back drives the crashed diesel off the wreck.
TEST_F(TRun3DTest, ACrashedTrainDrivesBackInTheViewerAndAfterIt)
{
    using namespace Run3DTest;
    Settings.CrashAtHighSpeedCoupling = true;
    TForm_Main &main = StartInTheMode();
    TRunController &control = main.RunControl();
    TRollingStock &stock = main.TrainRunning().Stock;
    const auto named = [&stock](const char *name) {
        for (int32_t t = 0; t < stock.TrainCount(); ++t)
            for (int32_t c = 0; c < stock.GetTrain(t)->CarCount(); ++c)
                if (stock.GetTrain(t)->GetCar(c)->Name.startsWith(QLatin1String(name)))
                    return stock.GetTrain(t)->GetCar(c);
        return static_cast<TRailcar *>(nullptr);
    };
    TRailcar *tank = named("Tank");
    ASSERT_TRUE(tank && named("Diesel"));
    if (TTrain *wagons = stock.SplitTrain(stock.IndexOfTrain(tank->Train), tank->Train->IndexOfCar(tank)))
        stock.DeleteTrain(stock.IndexOfTrain(wagons));
    stock.RebuildLocoList();
    control.AttachMainFrame();
    UseTheTestsClock(main);
    const auto button = [](TF_TrainCtrl &frame, const char *name) {
        for (QToolButton *b : frame.Panel_Loco_Buttons->findChildren<QToolButton *>())
            if (b->text().startsWith(QLatin1String(name)))
                return b;
        return static_cast<QToolButton *>(nullptr);
    };
    const auto throttleUp = [](QWidget *to, int notches) {
        for (int i = 0; i < notches; ++i)
            PressKey(to, Qt::Key_Period, QStringLiteral("."));
    };

    // Full throttle into the tank locomotive; the power goes off once the diesel stands crashed.
    TF_TrainCtrl &frame1 = control.MainFrame();
    bool started = false;
    RunWithPower(frame1, [&] {
        if (!started) {
            QTest::mouseClick(button(frame1, "Diesel"), Qt::LeftButton);
            throttleUp(&main, 20);
            started = true;
            return false;
        }
        const TTrain &diesel = *named("Diesel")->Train;
        if ((diesel.Crashed && diesel.Speed == 0) || control.FramesRun > 3000) {
            QTest::mouseClick(frame1.SB_Power, Qt::LeftButton);
            return true;
        }
        return false;
    });
    ASSERT_TRUE(named("Diesel")->Train->Crashed) << "the diesel did not crash";

    // Back drives it for some frames with the given frame, from where it stood.
    const auto backs = [&](TF_TrainCtrl &frame, QWidget *keys) {
        const TCoord before = named("Diesel")->GetCentre();
        int64_t start = -1;
        int32_t throttle = 0;
        RunWithPower(frame, [&] {
            if (start < 0) {
                QTest::mouseClick(button(frame, "Diesel"), Qt::LeftButton);
                QTest::mouseClick(frame.SB_Bck, Qt::LeftButton);
                throttleUp(keys, 6);
                start = control.FramesRun;
                return false;
            }
            if (control.FramesRun < start + 30)
                return false;
            throttle = frame.GetThrottle();
            QTest::mouseClick(frame.SB_Power, Qt::LeftButton);
            return true;
        });
        const TCoord after = named("Diesel")->GetCentre();
        EXPECT_GT(throttle, 0) << "the throttle holds";
        return std::hypot(after.X - before.X, after.Y - before.Y);
    };
    OpenViewer(main, [&](TForm_3DViewer &viewer) {
        auto *frame = viewer.Panel_Right->findChild<TF_TrainCtrl *>(QStringLiteral("F_TrainCtrl2"));
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(backs(*frame, &viewer), 5) << "Back drives the diesel in the viewer";
    });
    EXPECT_GT(backs(frame1, &main), 5) << "Back drives the diesel in the plan view";
    EXPECT_FALSE(named("Diesel")->Train->Crashed) << "it parted from the tank locomotive";
}
