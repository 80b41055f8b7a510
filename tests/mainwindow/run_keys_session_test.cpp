// The keys and the plan view while the trains run on the demo plan: a command's Ctrl shortcut that rests
// during the run does nothing (it is not the plain letter's display toggle), and a piece selected before
// the power goes on, or before a locomotive's button is clicked with the power off, is drawn at once as
// the unselected pieces are. The run goes on a clock of the test's own.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/plan_view.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/run_controller.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "track/rail.h"
#include "track/straight_rail.h"

namespace RunKeysSessionTest {

using namespace CommandsTest;

using TRunKeysTest = TDemoPlanRunTest;

// What the letter toggles of the display change, as one text to compare.
QString DisplayState()
{
    return QStringLiteral("speed %1 rulers %2 rails %3 sleepers %4 borders %5 centres %6")
        .arg(Settings.ShowSpeedInRealScale)
        .arg(Settings.ShowRulers)
        .arg(Settings.ShowRails)
        .arg(Settings.ShowSleepers)
        .arg(Settings.ShowBorders)
        .arg(Settings.ShowCenters);
}

// With the power on, each key is typed on the plan view between two frames: a Ctrl shortcut of a command
// that rests changes nothing, the plain letter still toggles its display.
TEST_F(TRunKeysTest, ARestingCommandsShortcutDoesNothingWhileTheTrainsRun)
{
    struct TCase {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Changes;
    };
    const std::vector<TCase> cases = {
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, false},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, false},
        {"Ctrl+T", Qt::Key_T, Qt::ControlModifier, false},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, false},
        {"V", Qt::Key_V, Qt::NoModifier, true},
        {"R", Qt::Key_R, Qt::NoModifier, true},
        {"T", Qt::Key_T, Qt::NoModifier, true},
    };
    TForm_Main &main = StartOnTheDemoPlan();
    TRunController &control = main.RunControl();
    QWidget *planView = main.PaintBox();
    std::vector<QString> before(cases.size()), after(cases.size());
    bool typed = false;
    PowerOnFor(control, *Clock, 1000, [&] {
        if (control.FramesRun < 3)
            return false;
        planView->setFocus();
        for (size_t i = 0; i < cases.size(); ++i) {
            before[i] = DisplayState();
            QTest::keyClick(planView, cases[i].Key, cases[i].Modifiers);
            after[i] = DisplayState();
        }
        // A key that switched the power off ends the run here: the button is not clicked on again.
        typed = ProgramRunMode().PowerOn();
        return typed;
    });
    ASSERT_TRUE(typed) << "the keys were typed with the power on";
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(before[i] != after[i], cases[i].Changes)
            << cases[i].Name << ": " << before[i].toStdString() << " -> " << after[i].toStdString();
}

// How far from its centre pixel the patch compared below reaches, with room for a car's width.
constexpr double PatchReach = 30;

// A straight piece no car stands on or near, with a pixel of the plan view where a click selects it; none
// when the view shows no such piece.
std::pair<TRail *, QPoint> FreeStraight(TForm_Main &main)
{
    TRailway &plan = main.Railway();
    TRollingStock &stock = main.TrainRunning().Stock;
    const QRect area = main.PaintBox()->rect().adjusted(20, 20, -20, -20);
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        TRail *piece = plan.GetRail(i);
        if (piece->Joints.size() != 2 || !dynamic_cast<TStraightRail *>(piece))
            continue;
        const TPoint at = main.View().PlanToScreen((piece->Joints[0].X + piece->Joints[1].X) / 2,
                                                   (piece->Joints[0].Y + piece->Joints[1].Y) / 2);
        const QPoint pixel(at.X, at.Y);
        // No car stands on the piece nor within reach of the patch round the pixel: a locomotive selected
        // by its button is drawn red, which would tell nothing about the piece.
        bool carNear = false;
        for (int32_t t = 0; t < stock.TrainCount(); ++t)
            for (int32_t c = 0; c < stock.GetTrain(t)->CarCount(); ++c) {
                TRailcar *car = stock.GetTrain(t)->GetCar(c);
                const TPoint centre = main.View().PlanToScreen(car->GetCentre());
                const double reach = car->TotalLength() * main.View().Zoom / 2 + PatchReach;
                carNear = carNear || car->Rail == piece || car->EndRail == piece ||
                          std::hypot(double(centre.X - at.X), double(centre.Y - at.Y)) <= reach;
            }
        if (!carNear && area.contains(pixel))
            return {piece, pixel};
    }
    return {nullptr, QPoint()};
}

// The plan view's picture round a pixel.
QImage Patch(QWidget *planView, const QPoint &at)
{
    return planView->grab(QRect(at - QPoint(12, 12), QSize(25, 25))).toImage().convertToFormat(QImage::Format_RGB32);
}

// A piece selected with a click, then the power switched on, or a locomotive's button clicked with the
// power off: the piece is deselected and drawn at once as it is drawn unselected (not left out), and
// after the power goes off it is still drawn so.
TEST_F(TRunKeysTest, APieceDeselectedForTheRunIsDrawnAtOnce)
{
    TForm_Main &main = StartOnTheDemoPlan();
    TRunController &control = main.RunControl();
    QWidget *planView = main.PaintBox();
    QApplication::processEvents();
    const auto [piece, pixel] = FreeStraight(main);
    ASSERT_NE(piece, nullptr) << "the demo plan shows a straight without a car";
    const QImage unselected = Patch(planView, pixel);

    struct TCase {
        const char *Name;
        std::function<void()> Deselect;
        bool PowerOn;
    };
    const std::vector<TCase> cases = {
        {"the power goes on",
         [&] {
             Click(Frame().SB_Power);
             Clock->DeliverTick();
         },
         true},
        {"a locomotive's button is clicked with the power off",
         [&] { Click(ButtonOf(QStringLiteral("Diesel"))); }, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QTest::mouseClick(planView, Qt::LeftButton, Qt::NoModifier, pixel);
        QApplication::processEvents();
        ASSERT_TRUE(piece->Selected) << "the click selects the piece";
        ASSERT_NE(Patch(planView, pixel), unselected) << "the selected piece is drawn red";
        c.Deselect();
        QApplication::processEvents();
        EXPECT_FALSE(piece->Selected);
        EXPECT_EQ(ProgramRunMode().PowerOn(), c.PowerOn);
        EXPECT_EQ(Patch(planView, pixel), unselected) << "drawn as an unselected piece";
        if (ProgramRunMode().PowerOn()) {
            control.SwitchPowerOff();
            QApplication::processEvents();
            EXPECT_EQ(Patch(planView, pixel), unselected) << "still drawn after the power went off";
        }
    }
}

} // namespace RunKeysSessionTest
