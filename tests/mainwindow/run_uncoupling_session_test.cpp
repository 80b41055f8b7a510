// Uncoupling where the user sees the coupling. On the demo plan the diesel runs into the standing
// tank-locomotive train and the run couples it to the brake van; with the power still on the user clicks
// where the two are drawn touching in the plan view: the train splits there, and each locomotive button
// then drives its own locomotive. The run goes on a clock of the test's own.
#include <cmath>
#include <iostream>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/plan_view.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/run_controller.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "tests/test_support.h"

namespace RunUncouplingSessionTest {

using namespace CommandsTest;

using TRunUncouplingTest = TDemoPlanRunTest;

// The power goes on, the diesel is driven at 45 % into the standing train and coupled there by the run;
// throttle 0; once it stands, a click where the diesel and the brake van are drawn touching splits them,
// and each locomotive's button drives that locomotive alone.
TEST_F(TRunUncouplingTest, AClickWhereTheRunsCouplingIsDrawnSplitsTheTrainInThePlanView)
{
    TForm_Main &main = StartOnTheDemoPlan();
    ASSERT_EQ(Stock().TrainCount(), 2) << "the demo plan's trains";
    TRailcar *diesel = CarNamed(QStringLiteral("Diesel"));
    TRailcar *tank = CarNamed(QStringLiteral("Tank"));
    TRailcar *van = CarNamed(QStringLiteral("Brake van"));
    ASSERT_TRUE(diesel && tank && van);
    ASSERT_NE(ButtonOf(QStringLiteral("Diesel")), nullptr);
    ASSERT_NE(ButtonOf(QStringLiteral("Tank")), nullptr);

    enum { Driving, Coupling, Stopping, Uncoupled, Done } stage = Driving;
    int32_t coupledAt = -1, trainsAfterClick = -1;
    bool neighbours = false, dieselDrivesAlone = false, tankDrivesAlone = false;
    float dieselTargetBeforeTank = 0;
    constexpr int32_t FrameLimit = 6000;
    Clock->AtWait = [&](int32_t) {
        const int32_t frames = main.RunControl().FramesRun;
        if (!ProgramRunMode().PowerOn() || main.RunControl().PowerSwitching() || frames < 2)
            return;
        if (frames > FrameLimit && stage != Done) {
            stage = Done;
            QTest::mouseClick(Frame().SB_Power, Qt::LeftButton);
            return;
        }
        switch (stage) {
        case Driving:
            Click(ButtonOf(QStringLiteral("Diesel")));
            WheelThrottle(Frame(), 9);
            stage = Coupling;
            break;
        case Coupling:
            if (diesel->Train != van->Train)
                break;
            coupledAt = frames;
            WheelThrottle(Frame(), -20);
            stage = Stopping;
            break;
        case Stopping: {
            if (diesel->Train->Speed != 0)
                break;
            const TTrain &train = *diesel->Train;
            neighbours = std::abs(train.IndexOfCar(diesel) - train.IndexOfCar(van)) == 1;
            const TCoord meeting = DrawnMeeting(*diesel, *van);
            const TPoint at = main.View().PlanToScreen(meeting.X, meeting.Y);
            main.PaintBox()->grab().save(KavroTest::OutputDir(QStringLiteral("mainwindow")) +
                                          QStringLiteral("/run-coupled-by-the-run.png"));
            LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
            trainsAfterClick = Stock().TrainCount();
            stage = Uncoupled;
            break;
        }
        case Uncoupled:
            // Each button drives its own locomotive's train.
            Click(ButtonOf(QStringLiteral("Diesel")));
            WheelThrottle(Frame(), 4);
            dieselDrivesAlone = diesel->Train->TargetSpeed > 0 && tank->Train->TargetSpeed == 0 &&
                                main.RunControl().Run().GetDrivenTrain() == diesel->Train;
            dieselTargetBeforeTank = diesel->Train->TargetSpeed;
            Click(ButtonOf(QStringLiteral("Tank")));
            WheelThrottle(Frame(), 4);
            tankDrivesAlone = tank->Train->TargetSpeed > 0 && diesel->Train->TargetSpeed == dieselTargetBeforeTank &&
                              main.RunControl().Run().GetDrivenTrain() == tank->Train;
            stage = Done;
            QTest::mouseClick(Frame().SB_Power, Qt::LeftButton);
            break;
        case Done:
            break;
        }
    };
    QTest::mouseClick(Frame().SB_Power, Qt::LeftButton);
    Clock->RunTicks();
    Clock->AtWait = {};

    std::cout << "coupled after " << coupledAt << " frames\n";
    ASSERT_GE(coupledAt, 0) << "the diesel did not run into the standing train";
    EXPECT_TRUE(neighbours) << "the diesel couples to the brake van";
    EXPECT_EQ(trainsAfterClick, 2) << "the click where the coupling is drawn splits the train";
    EXPECT_NE(diesel->Train, van->Train);
    EXPECT_TRUE(dieselDrivesAlone) << "the diesel's button drives the diesel alone";
    EXPECT_TRUE(tankDrivesAlone) << "the tank locomotive's button drives the tank locomotive alone";
}

} // namespace RunUncouplingSessionTest
