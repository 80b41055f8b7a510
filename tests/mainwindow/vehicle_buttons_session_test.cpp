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
#include "foundation/run_mode.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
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

} // namespace VehicleButtonsSessionTest
