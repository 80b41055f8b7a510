// The trains as a run left them, saved and opened again: on the demo plan the diesel is driven into the
// standing tank-locomotive train, slowly (it couples) or at full throttle with "Derail when coupling fast"
// (it crashes), and set to back off; the plan is saved and the program started again on it. A train read
// from the file starts in direction +1, and the power, going on, turns it to the way its locomotive is set
// to drive, which the file does not give back. Entering the mode and switching the power on and off with
// nothing moved is then no change of the plan: closing the window asks nothing, and there is no step to
// undo.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/run_controller.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/ui/train_control_frame.h"

namespace RunReopenSessionTest {

using namespace CommandsTest;

using TRunReopenTest = TDemoPlanRunTest;

// Each way the diesel meets the standing train is a case: the trains the run leaves are saved as they
// stand, and after the program is started again on the file a power on and off moves nothing and changes
// nothing.
TEST_F(TRunReopenTest, APowerOnAndOffOnTrainsSavedAfterACouplingOrACrashIsNoChange)
{
    const struct {
        const char *Name;
        int Notches; ///< of the wheel on the speed display, each 5 % of the throttle
        bool Crash;
    } cases[] = {{"coupled", 9, false}, {"crashed", 20, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Program.reset();
        Settings.CrashAtHighSpeedCoupling = c.Crash; // "Derail when coupling fast"
        StartOnTheDemoPlan();
        ASSERT_EQ(Stock().TrainCount(), 2) << "the demo plan's trains";
        ASSERT_TRUE(CarNamed(QStringLiteral("Diesel")) && CarNamed(QStringLiteral("Brake van")) &&
                    ButtonOf(QStringLiteral("Diesel")));
        // Looked up at each frame: a crash puts copies of the two trains in place of them.
        const auto diesel = [this] { return CarNamed(QStringLiteral("Diesel"))->Train; };
        const auto van = [this] { return CarNamed(QStringLiteral("Brake van"))->Train; };

        enum { Driving, Meeting, Stopping, Done } stage = Driving;
        PowerOnFor(Main->RunControl(), *Clock, 6000, [&] {
            switch (stage) {
            case Driving:
                Click(ButtonOf(QStringLiteral("Diesel")));
                WheelThrottle(Frame(), c.Notches);
                stage = Meeting;
                break;
            case Meeting:
                if (diesel()->Crashed || diesel() == van()) {
                    WheelThrottle(Frame(), -20);
                    stage = Stopping;
                }
                break;
            case Stopping: // once both stand, the user sets the diesel to back off
                if (diesel()->Speed == 0 && van()->Speed == 0) {
                    Click(Frame().SB_Bck);
                    stage = Done;
                }
                break;
            case Done:
                return true;
            }
            return false;
        });
        ASSERT_EQ(stage, Done) << "the diesel did not meet the standing train";
        ASSERT_EQ(diesel()->Crashed, c.Crash) << "coupled " << (diesel() == van());
        const int32_t trains = Stock().TrainCount();

        SavePlanAs(*Main, QStringLiteral("met.olph"));
        ASSERT_TRUE(PlanFiles(*Main).Saved);
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier); // the mode is left before the program ends
        QApplication::processEvents();
        Box.DefaultAnswer = mrOk; // a notice about trains that stand on each other is closed
        EnterOnTheTestsClock(QuitAndOpen(*Main, QStringLiteral("met.olph"), QSize(1600, 1000)));
        ASSERT_TRUE(ProgramRunMode().On());
        ASSERT_EQ(Stock().TrainCount(), trains) << "the trains as they were saved";
        EXPECT_TRUE(PlanFiles(*Main).Saved) << "the mode entered on the saved trains";

        PowerOnFor(Main->RunControl(), *Clock, 20);
        ASSERT_GE(Main->RunControl().FramesRun, 20);
        EXPECT_TRUE(PlanFiles(*Main).Saved) << "nothing moved";
        EXPECT_FALSE(ClosingAsks(*Main)) << "nothing moved";
        EXPECT_FALSE(Main->Action(QStringLiteral("EditUndo"))->isEnabled()) << "no step to undo";
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier);
    }
}

} // namespace RunReopenSessionTest
