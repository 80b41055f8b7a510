// Edit › Select track section in the train-running mode selects whole trains: on the demo plan a click on
// one car and then the menu item selects every car of that car's train and none of the other train; a
// free coupler end chosen with Next free end selects the train that end belongs to. Select all and invert
// act on the vehicles alone.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/plan_view.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"

namespace VehicleSectionSessionTest {

using namespace CommandsTest;

class TVehicleSectionTest : public TDemoPlanRunTest {
protected:
    /** Returns, per train, how many of its cars are selected. */
    std::vector<int32_t> SelectedPerTrain()
    {
        std::vector<int32_t> counts;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            counts.push_back(Stock().GetTrain(t)->SelectedCarCount());
        return counts;
    }
    void ChooseEditItem(const char *name)
    {
        QAction *item = Main->Action(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        ChooseFromMenu(Main->Action(QStringLiteral("Edit1"))->menu(), item);
    }
};

TEST_F(TVehicleSectionTest, SectionSelectsWholeTrainsAndTheSelectionCommandsActOnVehiclesAlone)
{
    TForm_Main &main = StartOnTheDemoPlan();
    ASSERT_EQ(Stock().TrainCount(), 2) << "the demo plan's trains";
    // A car of a train of several cars, clicked where it is drawn.
    TRailcar *car = nullptr;
    for (int32_t t = 0; t < Stock().TrainCount() && !car; ++t)
        if (Stock().GetTrain(t)->CarCount() > 1)
            car = Stock().GetTrain(t)->GetCar(1);
    ASSERT_NE(car, nullptr) << "a train of more than one car";
    const int32_t own = Stock().IndexOfTrain(car->Train);
    const TCoord centre = car->GetCentre();
    const TPoint at = main.View().PlanToScreen(centre.X, centre.Y);
    LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
    ASSERT_TRUE(car->IsSelected());
    ASSERT_EQ(Stock().SelectedCarCount(), 1);

    ChooseEditItem("SelectTrackSection1");
    std::vector<int32_t> expected(2, 0);
    expected[size_t(own)] = car->Train->CarCount();
    EXPECT_EQ(SelectedPerTrain(), expected) << "the clicked car's train, whole";

    // Next free end until an end of the other train is current: only that train is selected then.
    for (int step = 0; step < 4 && (Stock().CurrentPoint < 0 || Stock().CurrentPoint / 2 == own); ++step)
        ChooseEditItem("NextFreePoint1");
    ASSERT_GE(Stock().CurrentPoint, 0);
    const int32_t other = Stock().CurrentPoint / 2;
    ASSERT_NE(other, own);
    EXPECT_EQ(Stock().SelectedCarCount(), 0) << "choosing an end leaves no car selected";
    ChooseEditItem("SelectTrackSection1");
    expected = {0, 0};
    expected[size_t(other)] = Stock().GetTrain(other)->CarCount();
    EXPECT_EQ(SelectedPerTrain(), expected) << "the current end's train, whole";
    EXPECT_EQ(main.Railway().SelectedRailCount(), 0) << "no piece of the plan is selected";

    // Select all selects every vehicle and no piece; invert then leaves none selected.
    ChooseEditItem("SelectAll1");
    EXPECT_EQ(SelectedPerTrain(),
              (std::vector<int32_t>{Stock().GetTrain(0)->CarCount(), Stock().GetTrain(1)->CarCount()}));
    EXPECT_EQ(main.Railway().SelectedRailCount(), 0);
    EXPECT_EQ(main.Railway().SelectedFigureCount(), 0);
    ChooseEditItem("InvertSelection1");
    EXPECT_EQ(Stock().SelectedCarCount(), 0);
    EXPECT_EQ(main.Railway().SelectedRailCount(), 0);
}

} // namespace VehicleSectionSessionTest
