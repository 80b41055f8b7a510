// On the demo plan with "Derail when coupling fast" ticked, the diesel's train runs at full throttle into
// the standing tank locomotive's train and crashes. The tank locomotive it hit is not crashed, and is
// driven away from the wreck with its own button and throttle; once the trains part the diesel's crash
// mark leaves. Driven towards the wreck instead, it is held there, as a train pushing into it would be.
#include <cmath>

#include <QAbstractButton>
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

/** The demo plan's trains with the tank locomotive's wagons taken off, so that it stands alone with both
 *  couplers free where the diesel's train meets it. */
class TLoneTankRunTest : public TDemoPlanRunTest {
protected:
    void StandTheTankLocomotiveAlone(bool turned = false)
    {
        TRailcar *tank = CarNamed(QStringLiteral("Tank"));
        ASSERT_TRUE(tank && CarNamed(QStringLiteral("Diesel")));
        TTrain *goods = tank->Train;
        if (TTrain *wagons = Stock().SplitTrain(Stock().IndexOfTrain(goods), goods->IndexOfCar(tank)))
            Stock().DeleteTrain(Stock().IndexOfTrain(wagons));
        if (turned) { // facing the other way: it drives away from the wreck with Back
            ASSERT_TRUE(tank->TurnAround());
            ASSERT_TRUE(tank->Train->Compute());
        }
        Stock().RebuildLocoList();
        Main->RunControl().AttachMainFrame();
        ASSERT_EQ(CarNamed(QStringLiteral("Tank"))->Train->CarCount(), 1);
    }
};

// The throttle of the lone tank locomotive run into is raised a little at a time, as a hand drags it or
// turns the wheel: it creeps off the wreck with the coupler behind it still at the diesel's train for some
// frames, and is neither coupled to it nor crashed.
TEST_F(TLoneTankRunTest, ALoneLocomotiveRunIntoCreepsAwayAtASlowlyRaisedThrottle)
{
    const struct {
        const char *Name;
        bool DirectionBefore; ///< the tank locomotive is selected and set to go before the crash
        bool Wheel;           ///< raised by the wheel, else by dragging the knob
        bool Gravity;
        bool Turned; ///< the tank locomotive faces the other way
    } cases[] = {{"dragged", false, false, false, false},         {"wheel", false, true, false, false},
                 {"set before, dragged", true, false, false, false}, {"gravity, dragged", false, false, true, false},
                 {"turned, dragged", false, false, false, true},     {"turned, set before, wheel", true, true, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramRunMode().Leave();
        Program.reset();
        Settings.CrashAtHighSpeedCoupling = true;
        Settings.Gravity = c.Gravity;
        StartOnTheDemoPlan();
        StandTheTankLocomotiveAlone(c.Turned);
        QAbstractButton *away = c.Turned ? static_cast<QAbstractButton *>(Frame().SB_Bck) : Frame().SB_Fwd;
        const auto diesel = [this] { return CarNamed(QStringLiteral("Diesel")); };
        const auto tank = [this] { return CarNamed(QStringLiteral("Tank")); };
        const auto red = [this](const char *name) {
            return ButtonOf(QLatin1String(name))->palette().color(QPalette::ButtonText) == QColor(Qt::red);
        };
        enum { Driving, Meeting, TankAway, Done } stage = Driving;
        int32_t waited = 0, raised = 0;
        int32_t throttle = 0;
        bool tankRed = false;
        TCoord tankAtCrash{};
        PowerOnFor(Main->RunControl(), *Clock, 8000, [&] {
            ++waited;
            switch (stage) {
            case Driving:
                if (c.DirectionBefore) {
                    Click(ButtonOf(QStringLiteral("Tank")));
                    Click(away);
                }
                Click(ButtonOf(QStringLiteral("Diesel")));
                WheelThrottle(Frame(), 20);
                stage = Meeting;
                break;
            case Meeting:
                if (!diesel()->Train->Crashed || diesel()->Train->Speed != 0)
                    break;
                tankAtCrash = tank()->GetCentre();
                Click(ButtonOf(QStringLiteral("Tank")));
                if (!c.DirectionBefore)
                    Click(away);
                waited = 0;
                stage = TankAway;
                break;
            case TankAway:
                if (raised < 40 && waited % 3 == 0) {
                    if (c.Wheel)
                        WheelThrottle(Frame(), 1);
                    else
                        DragThrottleUp(Frame(), 1);
                    raised += c.Wheel ? 5 : 1;
                }
                tankRed = tankRed || red("Tank") || tank()->Train->Crashed;
                if (waited >= 300) {
                    throttle = Frame().GetThrottle();
                    stage = Done;
                }
                break;
            case Done:
                return true;
            }
            return false;
        });
        ASSERT_NE(stage, Meeting) << "the diesel did not crash";
        EXPECT_FALSE(tankRed) << "the locomotive run into is not crashed";
        const TCoord now = tank()->GetCentre();
        EXPECT_GT(std::hypot(now.X - tankAtCrash.X, now.Y - tankAtCrash.Y), 10) << "it drove away";
        EXPECT_GT(throttle, 0) << "its throttle holds";
        EXPECT_NE(diesel()->Train, tank()->Train) << "not coupled";
        EXPECT_FALSE(diesel()->Train->Crashed) << "the trains parted: the crash ended";
        EXPECT_FALSE(red("Diesel"));
    }
}

// The diesel that crashed into the lone tank locomotive backs off the wreck at one throttle setting: once
// the two part, its crash mark leaves. After the power went off and on again it drives either way.
TEST_F(TLoneTankRunTest, TheCrashedTrainBackingOffLosesItsMarkWhenTheyPart)
{
    Settings.CrashAtHighSpeedCoupling = true;
    StartOnTheDemoPlan();
    StandTheTankLocomotiveAlone();
    const auto diesel = [this] { return CarNamed(QStringLiteral("Diesel")); };
    const auto red = [this] {
        return ButtonOf(QStringLiteral("Diesel"))->palette().color(QPalette::ButtonText) == QColor(Qt::red);
    };
    enum { Driving, Meeting, Backing, Done } stage = Driving;
    int32_t waited = 0;
    bool crashed = false, redAtCrash = false, markLeft = false;
    TCoord atCrash{};
    PowerOnFor(Main->RunControl(), *Clock, 8000, [&] {
        ++waited;
        switch (stage) {
        case Driving:
            Click(ButtonOf(QStringLiteral("Diesel")));
            WheelThrottle(Frame(), 20);
            stage = Meeting;
            break;
        case Meeting:
            if (!diesel()->Train->Crashed || diesel()->Train->Speed != 0)
                break;
            crashed = true;
            redAtCrash = red();
            atCrash = diesel()->GetCentre();
            Click(Frame().SB_Bck);
            WheelThrottle(Frame(), 6);
            waited = 0;
            stage = Backing;
            break;
        case Backing:
            markLeft = !diesel()->Train->Crashed && !red();
            if (markLeft || waited >= 300)
                stage = Done;
            break;
        case Done:
            return true;
        }
        return false;
    });
    ASSERT_TRUE(crashed) << "the diesel did not crash";
    EXPECT_TRUE(redAtCrash);
    const TCoord now = diesel()->GetCentre();
    EXPECT_GT(std::hypot(now.X - atCrash.X, now.Y - atCrash.Y), 1) << "it backed off";
    EXPECT_TRUE(markLeft) << "the trains parted: the crash ended";

    // Power off and on again: Back and Forward both drive the diesel.
    for (QAbstractButton *direction : {static_cast<QAbstractButton *>(Frame().SB_Bck), static_cast<QAbstractButton *>(Frame().SB_Fwd)}) {
        const TCoord before = diesel()->GetCentre();
        waited = 0;
        PowerOnFor(Main->RunControl(), *Clock, 8000, [&] {
            if (++waited == 1) {
                Click(ButtonOf(QStringLiteral("Diesel")));
                Click(direction);
                WheelThrottle(Frame(), 4);
            }
            return waited >= 40;
        });
        const TCoord after = diesel()->GetCentre();
        EXPECT_GT(std::hypot(after.X - before.X, after.Y - before.Y), 5) << direction->text().toStdString();
    }
}

} // namespace RunCrashSessionTest
