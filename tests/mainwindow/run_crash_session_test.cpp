// On the demo plan with "Derail when coupling fast" ticked, the diesel's train runs at full throttle into
// the standing tank locomotive's train and crashes. The tank locomotive it hit is not crashed, and is
// driven away from the wreck with its own button and throttle; once the trains part the diesel's crash
// mark leaves. Driven towards the wreck instead, it is held there, as a train pushing into it would be.
#include <cmath>

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QToolButton>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/run_controller.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/ui/train_control_frame.h"

namespace RunCrashSessionTest {

using namespace CommandsTest;

using TRunCrashTest = TDemoPlanRunTest;

TEST_F(TRunCrashTest, TheLocomotiveRunIntoAtFullSpeedDrivesAwayAndIsHeldAtTheWreck)
{
    const struct {
        const char *Name;
        bool Towards; ///< the tank locomotive is set to drive towards the wreck (back), else away
    } cases[] = {{"away", false}, {"towards the wreck", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramRunMode().Leave();
        Program.reset();
        Settings.CrashAtHighSpeedCoupling = true; // "Derail when coupling fast"
        StartOnTheDemoPlan();
        ASSERT_TRUE(CarNamed(QStringLiteral("Diesel")) && CarNamed(QStringLiteral("Tank")));
        // Looked up each time: a coupling that does not hold puts copies of the two trains in place of them.
        const auto diesel = [this] { return CarNamed(QStringLiteral("Diesel")); };
        const auto tank = [this] { return CarNamed(QStringLiteral("Tank")); };
        const auto red = [this](const char *name) {
            return ButtonOf(QLatin1String(name))->palette().color(QPalette::ButtonText) == QColor(Qt::red);
        };
        enum { Driving, Meeting, TankAway, Done } stage = Driving;
        int32_t waited = 0;
        bool tankRed = true, tankThrottleHeld = false;
        TCoord tankAtCrash{};
        PowerOnFor(Main->RunControl(), *Clock, 8000, [&] {
            ++waited;
            switch (stage) {
            case Driving:
                Click(ButtonOf(QStringLiteral("Diesel")));
                WheelThrottle(Frame(), 20); // 100 %
                stage = Meeting;
                break;
            case Meeting:
                if (!diesel()->Train->Crashed || diesel()->Train->Speed != 0)
                    break;
                tankRed = red("Tank") || tank()->Train->Crashed;
                tankAtCrash = tank()->GetCentre();
                Click(ButtonOf(QStringLiteral("Tank")));
                if (c.Towards)
                    Click(Frame().SB_Bck);
                else
                    Click(Frame().SB_Fwd);
                WheelThrottle(Frame(), 8);
                waited = 0;
                stage = TankAway;
                break;
            case TankAway:
                if (waited == 40)
                    tankThrottleHeld = Frame().GetThrottle() > 0 && tank()->Train->TargetSpeed > 0;
                if (waited >= 150 || (waited > 40 && !diesel()->Train->Crashed))
                    stage = Done;
                break;
            case Done:
                return true;
            }
            return false;
        });
        ASSERT_NE(stage, Meeting) << "the diesel did not crash";
        EXPECT_FALSE(tankRed) << "the locomotive run into is not crashed";
        EXPECT_FALSE(tank()->Train->Crashed);
        const TCoord now = tank()->GetCentre();
        const double moved = std::hypot(now.X - tankAtCrash.X, now.Y - tankAtCrash.Y);
        if (c.Towards) {
            EXPECT_LT(moved, 1) << "held at the wreck";
            EXPECT_TRUE(diesel()->Train->Crashed) << "the two still touch";
            continue;
        }
        EXPECT_TRUE(tankThrottleHeld) << "its throttle holds";
        EXPECT_GT(moved, 10) << "it drove away";
        EXPECT_FALSE(diesel()->Train->Crashed) << "the trains parted: the crash ended";
        EXPECT_FALSE(red("Diesel"));
    }
}

} // namespace RunCrashSessionTest
