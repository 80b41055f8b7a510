// The trains a plan keeps outside the train-running mode follow its track's edits: on the demo plan a
// straight no train stands on is clicked and deleted, and the mode entered again finds both trains where
// they stood, whether the trains came from the file or from leaving the mode.
#include <cmath>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "track/straight_rail.h"

namespace TrainsFollowTrackSessionTest {

using namespace CommandsTest;

using TTrainsFollowTrackTest = TDemoPlanRunTest;

/** The plain straight whose middle lies farthest from every vehicle: no vehicle stands on it. */
int32_t FreeStraight(const TRailway &plan, const std::vector<TCoord> &vehicles)
{
    int32_t best = -1;
    double bestDistance = 0;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (typeid(piece) != typeid(TStraightRail))
            continue;
        const TCoord middle{(piece.Joints[0].X + piece.Joints[1].X) / 2, (piece.Joints[0].Y + piece.Joints[1].Y) / 2};
        double nearest = 1e18;
        for (const TCoord &v : vehicles)
            nearest = std::min(nearest, std::hypot(middle.X - v.X, middle.Y - v.Y));
        if (nearest > bestDistance)
            bestDistance = nearest, best = i;
    }
    return best;
}

TEST_F(TTrainsFollowTrackTest, DeletingAStraightOutsideTheModeKeepsEveryTrain)
{
    const struct {
        const char *Name;
        bool AfterTheMode; ///< the trains the plan keeps come from leaving the mode, not from the file
    } cases[] = {{"from the file", false}, {"from leaving the mode", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramRunMode().Leave();
        Program.reset();
        StartOnTheDemoPlan(); // the mode entered once on the plan as shipped
        ASSERT_EQ(Stock().TrainCount(), 2);
        const TCoord diesel = CarNamed(QStringLiteral("Diesel"))->GetCentre();
        const TCoord tank = CarNamed(QStringLiteral("Tank"))->GetCentre();
        std::vector<TCoord> vehicles;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            for (int32_t v = 0; v < Stock().GetTrain(t)->CarCount(); ++v)
                vehicles.push_back(Stock().GetTrain(t)->GetCar(v)->GetCentre());
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier); // the mode is left
        QApplication::processEvents();
        ASSERT_FALSE(ProgramRunMode().On());
        if (!c.AfterTheMode) { // the plan as the file has it again, in the program started anew
            Box.DefaultAnswer = mrNo;
            QFile::copy(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Samples/kavro_demo_h0.olph"),
                        PathOf(QStringLiteral("demo.olph")));
            Main = &QuitAndOpen(*Main, QStringLiteral("demo.olph"), QSize(1600, 1000));
        }
        TForm_Main &main = *Main;
        TRailway &plan = main.Railway();

        // The whole plan in view; the user clicks the straight and presses Delete.
        main.ZoomToFit1_dntr_Click();
        QApplication::processEvents();
        const int32_t free = FreeStraight(plan, vehicles);
        ASSERT_GE(free, 0);
        const TRail &piece = plan.ReadRail(free);
        const TPoint at = main.View().PlanToScreen((piece.Joints[0].X + piece.Joints[1].X) / 2,
                                                   (piece.Joints[0].Y + piece.Joints[1].Y) / 2);
        LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
        ASSERT_TRUE(plan.ReadRail(free).Selected) << "the click selected the straight";
        const int32_t pieces = plan.RailCount();
        QTest::keyClick(main.PaintBox(), Qt::Key_Delete);
        ASSERT_EQ(plan.RailCount(), pieces - 1);

        EnterOnTheTestsClock(main);
        ASSERT_EQ(Stock().TrainCount(), 2) << "both trains are there";
        for (const auto &[name, was] : {std::pair{"Diesel", diesel}, std::pair{"Tank", tank}}) {
            const TRailcar *car = CarNamed(QLatin1String(name));
            ASSERT_NE(car, nullptr) << name;
            EXPECT_NEAR(car->GetCentre().X, was.X, 0.5) << name;
            EXPECT_NEAR(car->GetCentre().Y, was.Y, 0.5) << name;
        }
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier);
    }
}

} // namespace TrainsFollowTrackSessionTest
