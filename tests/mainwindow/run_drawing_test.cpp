// The plan view of the real main window while the trains run: a train that moves is drawn where it is
// now over the kept picture of the plan, a turnout clicked with the power on shows its new route, and the
// picture export and the print draw the trains in the train-running mode and none outside it.
#include <cmath>
#include <memory>
#include <numbers>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageSize>
#include <QPrinter>
#include <QTimer>
#include <QWheelEvent>

#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/print_window.h"
#include "platform/sound.h"
#include "pdf_pages.h"
#include "session_fixture.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "switchwork/straight_arrow_rail.h"
#include "tests/simulation/recording_run_hooks.h"
#include "tests/simulation/stock_fixture.h"
#include "tests/test_support.h"

namespace RunDrawingTest {

using namespace CommandsTest;
using StockTest::TTrack;

constexpr QRgb CarFill = 0xC08040;  // the test cars' fill
constexpr QRgb RouteMark = 0x00FF00; // the route marks of switchwork in the mode

// Pixels of the colour in a square of 2 × reach + 1 pixels round a point.
int PixelsAround(const QImage &picture, QPoint at, QRgb colour, int reach = 6)
{
    int found = 0;
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            found += picture.rect().contains(x, y) && (picture.pixel(x, y) & 0xFFFFFF) == colour;
    return found;
}

// Pixels of the colour in the whole picture.
int PixelsOf(const QImage &picture, QRgb colour)
{
    int found = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            found += (picture.pixel(x, y) & 0xFFFFFF) == colour;
    return found;
}

/** Fixture: the program's main window with a straight of 1,500 mm and, further down, a two-way turnout
 *  between straights, zoomed to fit; the mode entered and a one-car train on the straight. */
class TRunDrawingTest : public TProgramSessionTest {
protected:
    TForm_Main *Main = nullptr;
    TStraightArrowRail *Turnout = nullptr;
    TTrain *Train = nullptr;

    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        ResetRouteWalk();
        Main = &StartProgram(QSize(1000, 700));
        Settings.ShowGrid = false;
        TRailway &plan = Main->Railway();
        TTrack track;
        TStraightRail *line = track.Straight(TrackTest::J(0, 0, 0), 1500);
        TStraightRail *approach = track.Straight(TrackTest::J(0, 400, 0), 200);
        Turnout = track.Add(std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QString(), StockTest::H0(),
                                                                 TTrack::Leaving(approach, 1), 2, 300, 600, 30, 0, 0,
                                                                 0, true));
        track.StraightAfter(Turnout, 300, Turnout->StraightEndJoint());
        track.StraightAfter(Turnout, 300, Turnout->DivergingEndJoint());
        Turnout->SetRoute(0);
        plan.AppendRails(std::move(track.Pieces));
        plan.PushUndo();
        Main->Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
        ProgramRunMode().Enter();
        auto train = std::make_unique<TTrain>(QString(), QString());
        train->AddCar(StockTest::MakeCar({.Length = 120}), 1);
        train->GetCar(0)->JoinLimits = plan.JoinLimits();
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(line, 0, 300, false));
        EXPECT_TRUE(train->Compute());
        Train = train.get();
        Stock().AddTrain(std::move(train));
        Stock().ClearUndo();
        Stock().SaveUndo();
        View()->PlanChanged();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        ProgramRunMode().SetPower(false);
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
        ResetRouteWalk();
    }

    TRollingStock &Stock() { return Main->TrainRunning().Stock; }
    TPlanViewWidget *View() { return Main->PaintBox(); }
    QPoint Pixel(double x, double y)
    {
        const TPoint p = Main->View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    }
    QPoint CarPixel()
    {
        const TCoord c = Train->GetCar(0)->GetCentre();
        return Pixel(c.X, c.Y);
    }
    /** The plan view as a repaint draws it now. */
    QImage Shown()
    {
        View()->repaint();
        return View()->grab().toImage();
    }
    void Click(QPoint at)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), View()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(View(), &event);
        }
        QApplication::processEvents();
    }
};

// With the power on, a train that moves between two paints is drawn where it is now and no more where
// it was; the picture of the plan under it is the one a fresh drawing gives.
TEST_F(TRunDrawingTest, ARunningTrainIsDrawnWhereItIsOverTheKeptPlan)
{
    ProgramRunMode().SetPower(true);
    const QPoint home = CarPixel();
    ASSERT_GT(PixelsAround(Shown(), home, CarFill), 0) << "the train shows";
    // As a frame of the run moves it, with no change of the plan announced to the view.
    ASSERT_TRUE(Train->GetCar(0)->PlaceOnRail(Train->GetCar(0)->Rail, 0, 900, false));
    ASSERT_TRUE(Train->Compute());
    const QImage moved = Shown();
    EXPECT_GT(PixelsAround(moved, CarPixel(), CarFill), 0) << "the train shows where it is now";
    EXPECT_EQ(PixelsAround(moved, home, CarFill), 0) << "the train still shows where it was";

    // The same plan drawn from scratch, as after any change of the plan.
    View()->PlanChanged();
    EXPECT_EQ(Shown(), moved);
    moved.save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/run-drawing-train.png"));
}

// With the setting to hide the track colours while the trains run, a coloured piece shows its colour with
// the power off and none while the power is on; without the setting it keeps its colour.
TEST_F(TRunDrawingTest, TrackColoursHideWhileThePowerIsOnWhenTheSettingSaysSo)
{
    constexpr QRgb Colour = 0x3060D0;
    // The drawing flags as the settings read at start give them (this session starts without them).
    Main->Railway().SetDrawFlags(GetDrawFlags(Settings));
    Main->Railway().GetRail(0)->SetColor(TColor(((Colour & 0xFF) << 16) | (Colour & 0xFF00) | (Colour >> 16)));
    // Half way along the long straight, away from the train, zoomed in with the wheel there until the
    // colour is wider than the rails.
    for (int step = 0; step < 12; ++step) {
        const QPoint at = Pixel(1100, 0);
        QWheelEvent wheel(QPointF(at), QPointF(View()->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &wheel);
    }
    QApplication::processEvents();
    ASSERT_GT(Main->View().Zoom, 2);
    const QPoint middle = Pixel(1100, 0);
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        Settings.HideTrackColorsAtPower = hide;
        ProgramRunMode().SetPower(false);
        QApplication::processEvents();
        EXPECT_GT(PixelsAround(Shown(), middle, Colour, 3), 0) << "the colour shows with the power off";
        ProgramRunMode().SetPower(true);
        QApplication::processEvents();
        EXPECT_EQ(PixelsAround(Shown(), middle, Colour, 3) == 0, hide);
    }
}

// A turnout clicked with the power on is drawn with its new route at the next paint, and the whole
// picture is the one a fresh drawing gives.
TEST_F(TRunDrawingTest, AThrownTurnoutShowsItsNewRoute)
{
    std::unique_ptr<TSoundManager> sound = MakeNullSoundManager();
    StockTest::TRecordingRunHooks hooks;
    // The window's run when the program has one, else one of the test's own.
    std::unique_ptr<TTrainRun> ownRun;
    if (!Main->TrainRunning().Run) {
        ownRun = std::make_unique<TTrainRun>(Main->Railway(), Stock(), Settings, *sound, hooks);
        Main->TrainRunning().Run = ownRun.get();
    }
    ProgramRunMode().SetPower(true);
    // Short of the two far ends, where the routes lie furthest apart.
    const auto shortOf = [this](int32_t joint) {
        const TJunctionPoint &j = Turnout->Joints.at(size_t(joint));
        return TCoord{j.X - 30 * std::cos(j.Direction * std::numbers::pi / 180),
                      j.Y - 30 * std::sin(j.Direction * std::numbers::pi / 180)};
    };
    const TCoord branchMiddle = shortOf(Turnout->DivergingEndJoint());
    const TCoord mainMiddle = shortOf(Turnout->StraightEndJoint());
    const QImage before = Shown();
    EXPECT_GT(PixelsAround(before, Pixel(mainMiddle.X, mainMiddle.Y), RouteMark, 3), 0) << "the straight route shows";
    EXPECT_EQ(PixelsAround(before, Pixel(branchMiddle.X, branchMiddle.Y), RouteMark, 3), 0);

    Click(Pixel(mainMiddle.X, mainMiddle.Y));
    ASSERT_EQ(Turnout->ActiveRoute, 1);
    const QImage thrown = Shown();
    EXPECT_GT(PixelsAround(thrown, Pixel(branchMiddle.X, branchMiddle.Y), RouteMark, 3), 0) << "the branch shows";
    EXPECT_EQ(PixelsAround(thrown, Pixel(mainMiddle.X, mainMiddle.Y), RouteMark, 3), 0) << "the old route still shows";
    View()->PlanChanged();
    EXPECT_EQ(Shown(), thrown) << "the thrown turnout's area differs from a fresh drawing";
    if (ownRun)
        Main->TrainRunning().Run = nullptr;
}

// The picture export and the print (to a PDF file, as the print dialog's PDF printer gives it) draw the
// trains in the train-running mode, power on or off, and none outside it.
TEST_F(TRunDrawingTest, ExportAndPrintHoldTheTrainsInTheModeOnly)
{
    auto *output = Main->findChild<TOutputCommands *>(QStringLiteral("OutputCommands"));
    ASSERT_NE(output, nullptr);
    output->PrintDialog()->Printer().setOutputFormat(QPrinter::PdfFormat);
    output->PrintDialog()->Printer().setPageSize(QPageSize(QPageSize::A4));
    const auto exported = [&](const QString &name) {
        const QString file = PathOf(name + QStringLiteral(".bmp"));
        output->ExportFileNameProvider = [file](const QString &) { return std::pair{file, 1}; };
        Main->Action(QStringLiteral("Export1"))->trigger();
        return QImage(file);
    };
    const auto printed = [&](const QString &name) {
        const QString file = PathOf(name + QStringLiteral(".pdf"));
        output->PdfFileNameProvider = [file](const QString &) { return file; };
        TForm_Print *dialog = output->PrintDialog();
        QTimer::singleShot(0, dialog, [dialog] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(dialog->CB_PrintGrid, &enter);
        });
        Main->Action(QStringLiteral("Print1_dntr_"))->trigger();
        QString error;
        return KavroTest::PdfPageImage(file, 1, 100, error);
    };
    const struct {
        const char *Name;
        bool Mode;
        bool Power;
        bool TrainDrawn;
    } cases[] = {
        {"power off", true, false, true},
        {"power on", true, true, true},
        {"outside the mode", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramRunMode().SetPower(c.Power);
        if (!c.Mode)
            ProgramRunMode().Leave();
        const QImage picture = exported(QString::fromLatin1(c.Name));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(PixelsOf(picture, CarFill) > 0, c.TrainDrawn) << "export";
        const QImage page = printed(QString::fromLatin1(c.Name));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(PixelsOf(page, CarFill) > 0, c.TrainDrawn) << "print";
    }
}

} // namespace RunDrawingTest
