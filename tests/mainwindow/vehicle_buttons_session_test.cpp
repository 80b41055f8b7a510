// In the train-running mode the library panel shows the shipped rolling stock; a click on a vehicle
// button puts that vehicle on the piece selected in the plan view, as a train of its own. With the power
// on, or outside the mode, the same click places nothing.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/translation.h"
#include "foundation/run_mode.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/train_mode.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "track/straight_rail.h"

namespace VehicleButtonsSessionTest {

using namespace CommandsTest;

class TVehicleButtonsSessionTest : public TProgramSessionTest {
protected:
    void TearDown() override
    {
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
    }
    // Lays one H0 straight of 600 mm along +X from the origin and shows the whole plan.
    static TRail *LayStraight(TForm_Main &main) { return LayH0Straight(main); }
    static QPoint PixelOf(const TForm_Main &main, double x, double y)
    {
        const TPoint p = main.View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    }
    QTemporaryDir UserStock;
};

TEST_F(TVehicleButtonsSessionTest, AVehicleButtonPlacesItsVehicleOnTheSelectedPiece)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    const TRail *piece = LayStraight(main);
    // The user picks the piece in the plan view.
    LeftClickAt(main.PaintBox(), PixelOf(main, 300, 0));
    ASSERT_TRUE(piece->Selected);

    ProgramRunMode().Enter();
    LoadRollingStockLibraries(TrackLibraries(), UserStock.path(), QStringLiteral(KAVRO_PROGRAM_DIR) + "/ext/Pyxo/");
    QApplication::processEvents();
    const std::vector<QToolButton *> &buttons = main.LibraryPanel()->PaletteButtons();
    ASSERT_FALSE(buttons.empty()) << "the shipped rolling stock is in the panel";
    QToolButton *button = buttons.front();
    const QString name = TrackLibraries().LibraryParts.at(size_t(button->property("Tag").toInt()))->Name;

    TTrainRunning &trains = *main.PlanEditor().TrainRunning();
    // With the power on a click places nothing.
    ProgramRunMode().SetPower(true);
    LeftClickAt(button, QPoint(button->width() / 2, button->height() / 2));
    EXPECT_EQ(trains.Stock.TrainCount(), 0);
    EXPECT_TRUE(piece->Selected);
    ProgramRunMode().SetPower(false);

    Box.Shown.clear();
    LeftClickAt(button, QPoint(button->width() / 2, button->height() / 2));
    EXPECT_TRUE(Box.Shown.empty()) << (Box.Shown.empty() ? "" : Box.Shown.back().Message.toStdString());
    ASSERT_EQ(trains.Stock.TrainCount(), 1);
    const TTrain &train = *trains.Stock.GetTrain(0);
    ASSERT_EQ(train.CarCount(), 1);
    EXPECT_EQ(train.GetCar(0)->Name, name);
    EXPECT_EQ(train.GetCar(0)->Rail, piece);
    EXPECT_EQ(trains.Stock.LastPlacedVehicle, train.GetCar(0));
    EXPECT_EQ(trains.Stock.UndoStep(trains.Stock.UndoCount()).Trains.size(), 1u) << "an undo step holds the train";
    EXPECT_FALSE(piece->Selected) << "the piece is deselected";
    EXPECT_EQ(trains.Stock.CurrentPoint, 1) << "the next vehicle couples behind it";

    // Outside the mode the buttons place nothing (when leaving keeps them).
    const QPointer<QToolButton> kept = button;
    ProgramRunMode().Leave();
    QApplication::processEvents();
    if (kept)
        LeftClickAt(kept, QPoint(kept->width() / 2, kept->height() / 2));
    EXPECT_EQ(train.CarCount(), 1);
}


// Without a selected piece or a free coupler end a click says where a vehicle could go. A vehicle on a
// piece makes the end of its train current, so the next clicks couple vehicles behind it one by one,
// each an undo step of its own, until the train no longer fits on the piece: that vehicle is refused,
// named as running off the track, and the train and its undo history stay as they were.
TEST_F(TVehicleButtonsSessionTest, FurtherClicksCoupleBehindUntilTheTrainLeavesTheTrack)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    const TRail *piece = LayStraight(main);
    ProgramRunMode().Enter();
    LoadRollingStockLibraries(TrackLibraries(), UserStock.path(), QStringLiteral(KAVRO_PROGRAM_DIR) + "/ext/Pyxo/");
    QApplication::processEvents();
    const std::vector<QToolButton *> &buttons = main.LibraryPanel()->PaletteButtons();
    ASSERT_FALSE(buttons.empty());
    QToolButton *button = buttons.front();
    const QPoint middle(button->width() / 2, button->height() / 2);
    TTrainRunning &trains = *main.PlanEditor().TrainRunning();

    Box.Shown.clear();
    LeftClickAt(button, middle);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown.back().Message, Translate(QStringLiteral("$RTS_NoTrackOrCoupler")));
    EXPECT_EQ(trains.Stock.TrainCount(), 0);

    // The user picks the piece in the plan view.
    LeftClickAt(main.PaintBox(), PixelOf(main, 300, 0));
    ASSERT_TRUE(piece->Selected);
    Box.Shown.clear();
    LeftClickAt(button, middle);
    ASSERT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    ASSERT_EQ(trains.Stock.TrainCount(), 1);
    const TTrain &train = *trains.Stock.GetTrain(0);
    const TRailcar *first = train.GetCar(0);

    // Each vehicle covers some tens of millimetres of the 600 mm piece: the piece is full long before
    // the last of these clicks.
    const int32_t clickLimit = 40;
    int32_t clicks = 0;
    for (; clicks < clickLimit && Box.Shown.empty(); ++clicks) {
        const int32_t cars = train.CarCount();
        const int32_t undoSteps = trains.Stock.UndoCount();
        LeftClickAt(button, middle);
        if (!Box.Shown.empty()) {
            EXPECT_EQ(train.CarCount(), cars) << "the refused vehicle is taken away";
            EXPECT_EQ(trains.Stock.UndoCount(), undoSteps) << "a refusal stores no undo step";
            break;
        }
        ASSERT_EQ(train.CarCount(), cars + 1);
        EXPECT_EQ(train.GetCar(0), first) << "coupled behind, not in front";
        EXPECT_EQ(trains.Stock.LastPlacedVehicle, train.GetCar(cars));
        EXPECT_EQ(trains.Stock.UndoCount(), undoSteps + 1);
        EXPECT_EQ(trains.Stock.CurrentPoint, 1);
    }
    ASSERT_LT(clicks, clickLimit) << "the piece never filled up";
    EXPECT_GE(train.CarCount(), 2);
    const QString refusal = Box.LastMessage();
    EXPECT_TRUE(refusal.startsWith(Translate(QStringLiteral("$RTS_CannotPlaceVehicle")))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("(outside track)"))) << refusal.toStdString();
    for (int32_t c = 0; c < train.CarCount(); ++c)
        EXPECT_EQ(train.GetCar(c)->Rail, piece) << "car " << c;
}


// The start-point button of the tool bar turns into the inversed-placement toggle in the mode: pressed,
// the next vehicle faces the other way on its piece and stands the other way about in its train.
TEST_F(TVehicleButtonsSessionTest, TheInversedPlacementToggleTurnsTheNextVehicle)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    // Two parallel straights 200 mm apart, one for each vehicle.
    LayStraight(main);
    TRailway &plan = main.Railway();
    TRailMetrics metrics = plan.ReadRail(0).Metrics;
    TJunctionPoint start;
    start.Y = 200;
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, start, 600, false));
    plan.PushUndo();
    main.ResetView();
    EnterTrainRunning(main);
    auto *toggle = main.findChild<QToolButton *>(QStringLiteral("SB_NewStartPoint_dntr_"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isCheckable());
    QToolButton *button = main.LibraryPanel()->PaletteButtons().front();
    TTrainRunning &trains = *main.PlanEditor().TrainRunning();

    for (const bool inversed : {false, true}) {
        SCOPED_TRACE(inversed ? "toggle down" : "toggle up");
        if (toggle->isChecked() != inversed)
            LeftClickAt(toggle, QPoint(toggle->width() / 2, toggle->height() / 2));
        ASSERT_EQ(toggle->isChecked(), inversed);
        const double y = inversed ? 200 : 0;
        const TRail *piece = plan.GetRail(inversed ? 1 : 0);
        LeftClickAt(main.PaintBox(), PixelOf(main, 300, y));
        ASSERT_TRUE(piece->Selected);
        const int32_t before = trains.Stock.TrainCount();
        Box.Shown.clear();
        LeftClickAt(button, QPoint(button->width() / 2, button->height() / 2));
        ASSERT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        ASSERT_EQ(trains.Stock.TrainCount(), before + 1);
        const TRailcar &car = *trains.Stock.GetTrain(before)->GetCar(0);
        EXPECT_EQ(car.Reversed, !inversed);
        EXPECT_EQ(car.Orientation, inversed ? -1 : 1);
    }
}

} // namespace VehicleButtonsSessionTest
