// Closing the main window while a train runs on the demo plan: the run ends as switching the power off
// ends it (its end stored), and the question to save comes when a train moved. Keys the run does not
// take (Ctrl+O, Ctrl+Z, Delete) change nothing while the trains run, and the frames go on around them.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "foundation/translation.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/run_controller.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/ui/train_control_frame.h"

namespace RunCloseSessionTest {

using namespace CommandsTest;

using TRunCloseTest = TDemoPlanRunTest;

// The user drives the diesel (or leaves it standing), presses Ctrl+O, Ctrl+Z and Delete while the power is
// on, and closes the window without switching the power off. A moved train makes the close ask; the
// answer Cancel keeps the window with the power off and the diesel where the close found it; the answer
// Yes saves the trains as they stand, and the plan opened again shows the diesel there.
TEST_F(TRunCloseTest, ClosingTheWindowWithThePowerOnEndsTheRunAndAsksWhenATrainMoved)
{
    const struct {
        const char *Name;
        int Notches; ///< of the wheel on the speed display, each 5 % of the throttle
    } cases[] = {{"standing", 0}, {"moved", 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramRunMode().Leave(); // as the program's end leaves it
        Program.reset();
        StartOnTheDemoPlan();
        SavePlanAs(*Main, QStringLiteral("closing.olph"));
        ASSERT_TRUE(PlanFiles(*Main).Saved);
        TRailcar *diesel = CarNamed(QStringLiteral("Diesel"));
        ASSERT_TRUE(diesel && ButtonOf(QStringLiteral("Diesel")));
        const TCoord before = diesel->GetCentre();
        const int32_t trains = Stock().TrainCount();

        // The open dialog would take this name if Ctrl+O reached File > Open.
        Host.OpenNames.clear();
        Host.OpenNames.push_back(PathOf(QStringLiteral("closing.olph")));
        bool keysTried = false, stillOn = false;
        int32_t framesAtKeys = -1, framesAtClose = -1;
        TCoord atClose{};
        bool closed = true;
        Box.Shown.clear();
        Box.Answer(mrCancel);
        Clock->AtWait = [&](int32_t) {
            TRunController &control = Main->RunControl();
            if (!ProgramRunMode().PowerOn() || control.FramesRun == 0)
                return;
            if (control.FramesRun == 2) {
                Click(ButtonOf(QStringLiteral("Diesel")));
                WheelThrottle(Frame(), c.Notches);
            } else if (control.FramesRun == 100 && !keysTried) {
                keysTried = true;
                framesAtKeys = control.FramesRun;
                QTest::keyClick(Main, Qt::Key_O, Qt::ControlModifier);
                QTest::keyClick(Main, Qt::Key_Z, Qt::ControlModifier);
                QTest::keyClick(Main->PaintBox(), Qt::Key_Delete);
            } else if (control.FramesRun == 200) {
                stillOn = ProgramRunMode().PowerOn() && Frame().PowerDown();
                framesAtClose = control.FramesRun;
                atClose = diesel->GetCentre();
                closed = Main->close();
            }
        };
        Click(Frame().SB_Power);
        Clock->RunTicks(1000);
        Clock->AtWait = {};

        EXPECT_TRUE(keysTried);
        EXPECT_TRUE(stillOn) << "the keys did not end the run";
        EXPECT_GT(framesAtClose, framesAtKeys) << "the frames went on after the keys";
        EXPECT_EQ(Host.OpenNames.size(), 1u) << "Ctrl+O opened nothing";
        EXPECT_EQ(Stock().TrainCount(), trains) << "nothing undone or deleted";
        EXPECT_EQ(Main->RunControl().FramesRun, framesAtClose) << "no frame after the close";
        EXPECT_FALSE(ProgramRunMode().PowerOn()) << "the close switched the power off";
        EXPECT_FALSE(Frame().PowerDown()) << "the button shows the power";
        EXPECT_TRUE(ProgramRunMode().On());
        const bool moved = std::hypot(atClose.X - before.X, atClose.Y - before.Y) > 10;
        ASSERT_EQ(moved, c.Notches > 0);
        if (!moved) {
            EXPECT_TRUE(Box.Shown.empty()) << "nothing changed: no question";
            EXPECT_TRUE(closed);
            continue;
        }
        ASSERT_EQ(Box.Shown.size(), 1u) << "the question comes";
        EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$wSaveChanges")));
        EXPECT_FALSE(closed) << "cancelled: the window stays";
        EXPECT_FALSE(PlanFiles(*Main).Saved);
        EXPECT_EQ(diesel->GetCentre().X, atClose.X) << "the diesel stands where the close found it";
        EXPECT_EQ(diesel->GetCentre().Y, atClose.Y);

        // Closed again and saved through the question: the plan opened again has the diesel there.
        Box.Shown.clear();
        Box.Answer(mrYes);
        EXPECT_TRUE(Main->close());
        EXPECT_EQ(Box.Shown.size(), 1u);
        ProgramRunMode().Leave();
        Program.reset();
        TForm_Main &again = StartProgram(QSize(1600, 1000));
        Host.OpenNames.clear();
        Host.OpenNames.push_back(PathOf(QStringLiteral("closing.olph")));
        ChooseFromMenu(again.Action(QStringLiteral("File1"))->menu(), again.Action(QStringLiteral("Open1")));
        EnterOnTheTestsClock(again);
        TRailcar *reopened = CarNamed(QStringLiteral("Diesel"));
        ASSERT_NE(reopened, nullptr);
        EXPECT_NEAR(reopened->GetCentre().X, atClose.X, 0.5);
        EXPECT_NEAR(reopened->GetCentre().Y, atClose.Y, 0.5);
    }
}

} // namespace RunCloseSessionTest
