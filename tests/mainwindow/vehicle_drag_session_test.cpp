// The main window in the train-running mode with the power off: a car on the plan is clicked, pressed
// again with Ctrl held and dragged with the mouse along its track; the plan view shows it where the mouse
// left it, and the drop is one step of the rolling stock's history while the plan's history stays as it
// was.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "tests/layout/railway_fixture.h"
#include "tests/simulation/stock_fixture.h"

namespace VehicleDragSessionTest {

using namespace CommandsTest;

void SendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, keys);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

// Pixels of a car (the test cars' fill, or the red outline of a selected car) in a square of
// 2 × reach + 1 pixels round a point.
int CarPixelsAround(const QImage &picture, QPoint at, int reach = 6)
{
    int found = 0;
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (picture.rect().contains(x, y))
                found += (picture.pixel(x, y) & 0xFFFFFF) == 0xC08040 || (picture.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    return found;
}

class TVehicleDragSessionTest : public TProgramSessionTest {
protected:
    void TearDown() override
    {
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
    }
};

TEST_F(TVehicleDragSessionTest, DraggingASelectedCarMovesItAlongTheTrack)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    Settings.ShowGrid = false;
    TRailway &plan = main.Railway();
    plan.AddRail(RailwayTest::Straight(0, 0, 0, 1200));
    plan.PushUndo();
    main.Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
    ProgramRunMode().Enter();
    TTrainRunning *trains = main.PlanEditor().TrainRunning();
    ASSERT_NE(trains, nullptr);
    auto train = std::make_unique<TTrain>(QString(), QString());
    train->AddCar(StockTest::MakeCar(), 1);
    TRailcar *car = train->GetCar(0);
    car->JoinLimits = plan.JoinLimits();
    ASSERT_TRUE(car->PlaceOnRail(plan.GetRail(0), 0, 300, false));
    ASSERT_TRUE(train->Compute());
    trains->Stock.AddTrain(std::move(train));
    trains->Stock.ClearUndo();
    trains->Stock.SaveUndo();
    const int32_t planSteps = plan.UndoTop();
    TPlanViewWidget *view = main.PaintBox();
    view->PlanChanged();
    QApplication::processEvents();

    auto pixel = [&main](double x, double y) {
        const TPoint p = main.View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    };
    const TCoord centre = car->GetCentre();
    const QPoint home = pixel(centre.X, centre.Y);
    ASSERT_GT(CarPixelsAround(view->grab().toImage(), home), 0) << "the car shows on the plan";

    // The first click selects the car. A plain drag of it moves nothing: a selected car goes with Ctrl
    // held, as figures do.
    SendMouse(view, QEvent::MouseButtonPress, home, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, home, Qt::NoButton);
    ASSERT_TRUE(car->IsSelected());
    const QPoint there = pixel(centre.X + 500, centre.Y);
    const auto drag = [&](Qt::KeyboardModifiers keys) {
        SendMouse(view, QEvent::MouseButtonPress, home, Qt::LeftButton, keys);
        for (int step = 1; step <= 4; ++step)
            SendMouse(view, QEvent::MouseMove, home + (there - home) * step / 4, Qt::LeftButton, keys);
        SendMouse(view, QEvent::MouseButtonRelease, there, Qt::NoButton, keys);
    };
    drag(Qt::NoModifier);
    EXPECT_NEAR(trains->Stock.GetTrain(0)->GetCar(0)->GetCentre().X, centre.X, 0.01);
    EXPECT_EQ(trains->Stock.UndoCount(), 0);
    ASSERT_TRUE(car->IsSelected()) << "the car stays selected";
    drag(Qt::ControlModifier);

    ASSERT_EQ(trains->Stock.TrainCount(), 1);
    const TRailcar *moved = trains->Stock.GetTrain(0)->GetCar(0);
    EXPECT_NE(moved->Rail, nullptr) << "the car stands on the track";
    EXPECT_NEAR(moved->GetCentre().X, centre.X + 500, 60) << "the car went where the mouse took it";
    EXPECT_EQ(trains->Stock.UndoCount(), 1);
    EXPECT_EQ(plan.UndoTop(), planSteps);
    const QImage picture = view->grab().toImage();
    const TCoord now = moved->GetCentre();
    EXPECT_GT(CarPixelsAround(picture, pixel(now.X, now.Y)), 0) << "the view shows the car where it is";
    EXPECT_EQ(CarPixelsAround(picture, home), 0) << "the view still shows the car where it was";

    // Undo in the Edit menu takes the drag back in the rolling stock's history, not the plan's.
    QAction *undo = main.Action(QStringLiteral("EditUndo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(trains->Stock.TrainCount(), 1);
    EXPECT_NEAR(trains->Stock.GetTrain(0)->GetCar(0)->GetCentre().X, centre.X, 0.01);
    EXPECT_EQ(plan.UndoTop(), planSteps);
    EXPECT_GT(CarPixelsAround(view->grab().toImage(), home), 0) << "the view shows the car back home";
}

} // namespace VehicleDragSessionTest
