/** @file stock_pictures_test.cpp Vehicles and a short train on curved track drawn in 2D as the plan view
 *  draws them, one vehicle of each selected, compared with a reviewed golden picture within a tolerance.
 *  The picture is also written to build/test-output/simulation/ for a person to look at.
 *  KAVRO_UPDATE_GOLDENS=1 writes the picture drawn as the new golden (review it before committing). */
#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include "foundation/plan_view.h"
#include "layout/library_model.h"
#include "layout/part_palette.h"
#include "layout/plan_draw_state.h"
#include "layout/railway.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "simulation/rolling_stock.h"
#include "tests/simulation/shipped_stock_scene.h"
#include "tests/simulation/stock_scene.h"
#include "tests/golden_pictures.h"
#include "tests/test_support.h"

namespace {

using namespace StockTest;

// The plan painter's passes over the pieces: roadbed first, then the pieces with sleepers.
constexpr int32_t SettingsFlags = 0x10 | 0x20 | 0x80 | 0x400 | 0x800;
constexpr int32_t RoadbedPass = (SettingsFlags | 0x3ED) & ~(0x10 | 0x400 | 0x800 | 0x40000);
constexpr int32_t MainPass = SettingsFlags & ~0x20;

void PrepareCanvas(TCanvas &canvas)
{
    canvas.Pen = TPen();
    canvas.Brush = TBrush();
    canvas.Font = TFont();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Height = -12;
}

void DrawTrack(TCanvas &canvas, const TTrack &track, const TPlanView &view)
{
    for (int32_t flags : {RoadbedPass, MainPass})
        for (const std::unique_ptr<TRail> &piece : track.Pieces) {
            PrepareCanvas(canvas);
            piece->Draw(TDrawContext{canvas, view, flags});
        }
    PrepareCanvas(canvas);
}

QImage DrawScene(const TStockScene &scene, const TPlanView &view, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    DrawTrack(canvas, scene.Track, view);
    scene.Lone->Draw(TDrawContext{canvas, view, 0});
    scene.Train->Draw(TDrawContext{canvas, view, 0});
    return image;
}


class TStockPicturesTest : public TStockTest {};

TEST_F(TStockPicturesTest, VehiclesAndATrainOnACurve)
{
    const TStockScene scene;
    ASSERT_NE(scene.Train->GetCar(2)->Rail, nullptr);
    TPlanView view;
    view.Zoom = 1.4;
    const QImage image = DrawScene(scene, view, 980, 660);
    ASSERT_TRUE(image.save(KavroTest::OutputDir(QStringLiteral("simulation")) + QStringLiteral("/stock_2d.png")));
    KavroTest::ExpectLikeGolden(image, QStringLiteral("simulation"), QStringLiteral("stock_2d"));
}

// The selected vehicles draw their outlines in red, the others in black; couplers keep their colours.
TEST_F(TStockPicturesTest, SelectedVehiclesDrawInRed)
{
    const TStockScene scene;
    TPlanView view;
    TRecordingCanvas canvas(1000, 1000);
    auto polygonsIn = [&](const TRailcar &car, TColor pen) {
        canvas.ClearCalls();
        PrepareCanvas(canvas);
        car.Draw(TDrawContext{canvas, view, 0});
        int n = 0;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Polygon))
            n += call.Pen.Color == pen ? 1 : 0;
        return n;
    };
    // Body, frame, roof and two bogies each draw one outline in the pen of the vehicle.
    EXPECT_EQ(polygonsIn(*scene.Lone->GetCar(0), clRed), 5);
    EXPECT_EQ(polygonsIn(*scene.Lone->GetCar(0), clBlack), 0);
    EXPECT_EQ(polygonsIn(*scene.Train->GetCar(0), clBlack), 5);
    EXPECT_EQ(polygonsIn(*scene.Train->GetCar(1), clRed), 5);
    EXPECT_EQ(canvas.Pen.Color, clBlack) << "the pen comes back";
}

// ---- the rolling stock the program ships ----

// Every shipped vehicle on an H0 curve, unselected on the inner track and selected on the outer one,
// one picture each at a zoom that shows bogies, wheels and lights.
TEST_F(TStockPicturesTest, ShippedVehiclesOnH0Curves)
{
    const TShippedStockScene scene;
    const size_t count = scene.Stock.Read.Vehicles.size();
    ASSERT_GE(count, 6u);
    ASSERT_EQ(scene.Lone.size(), 2 * count);
    for (size_t i = 0; i < count; ++i) {
        const TRailcar &car = *scene.Lone[i]->GetCar(0);
        SCOPED_TRACE(car.Name.toStdString());
        ASSERT_NE(car.Rail, nullptr);
        TPlanView view;
        view.Zoom = 2.5;
        const QSize size(1000, 720);
        // The picture's middle lies between the vehicle and its selected copy.
        const TCoord inner = car.GetCentre();
        const TCoord outer = scene.Lone[count + i]->GetCar(0)->GetCentre();
        view.OffsetX = size.width() / 2 / view.Zoom - (inner.X + outer.X) / 2;
        view.OffsetY = size.height() / 2 / view.Zoom - (inner.Y + outer.Y) / 2;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TPainterCanvas canvas(&image);
            DrawTrack(canvas, scene.Track, view);
            for (const std::unique_ptr<TTrain> &train : scene.Lone)
                train->Draw(TDrawContext{canvas, view, 0});
        }
        const QString name = QStringLiteral("stock-") + scene.Stock.Item(i).PartNumber;
        ASSERT_TRUE(image.save(KavroTest::OutputDir(QStringLiteral("simulation")) + QLatin1Char('/') + name +
                               QStringLiteral(".png")));
        KavroTest::ExpectLikeGolden(image, QStringLiteral("simulation"), name);
    }
}

// A selected shipped vehicle shows it: its outline takes the red pen, which an unselected one never does.
TEST_F(TStockPicturesTest, ASelectedShippedVehicleDrawsItsOutlineInRed)
{
    const TShippedStockScene scene;
    const size_t count = scene.Stock.Read.Vehicles.size();
    TPlanView view;
    TRecordingCanvas canvas(1000, 1000);
    for (size_t i = 0; i < 2 * count; ++i) {
        const TRailcar &car = *scene.Lone[i]->GetCar(0);
        SCOPED_TRACE(testing::Message() << car.Name.toStdString() << (car.IsSelected() ? " selected" : ""));
        canvas.ClearCalls();
        PrepareCanvas(canvas);
        car.Draw(TDrawContext{canvas, view, 0});
        int red = 0;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Polygon))
            red += call.Pen.Color == clRed ? 1 : 0;
        EXPECT_EQ(red > 0, car.IsSelected());
    }
}

// Two trains of shipped vehicles drawn by the collection with their free coupler ends, the current one
// (the second train's first end) red.
TEST_F(TStockPicturesTest, ShippedTrainsWithTheirFreeEnds)
{
    TShippedStockScene scene;
    TRunMode mode;
    mode.Enter();
    TRollingStock stock(mode);
    for (std::unique_ptr<TTrain> &train : scene.Trains)
        stock.AddTrain(std::move(train));
    stock.CurrentPoint = 2;
    TPlanView view;
    view.Zoom = 1.0;
    view.OffsetX = -1200;
    QImage image(1300, 720, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        DrawTrack(canvas, scene.Track, view);
        stock.Draw(TDrawContext{canvas, view}, TRailway(), TPlanDrawState{});
    }
    ASSERT_TRUE(image.save(KavroTest::OutputDir(QStringLiteral("simulation")) + QStringLiteral("/stock-trains.png")));
    KavroTest::ExpectLikeGolden(image, QStringLiteral("simulation"), QStringLiteral("stock-trains"));
}

// The vehicle palette shows every shipped vehicle whole, at the palette widths a user gives the panel:
// a picture drawn at another scale than its vehicle keeps its anchor on the drawn vehicle.
TEST_F(TStockPicturesTest, ThePaletteShowsEveryShippedVehicleWhole)
{
    QTemporaryDir user;
    TLibraryModel model;
    ASSERT_TRUE(LoadRollingStockLibraries(model, user.path(), ShippedStockFolder()).isEmpty());
    for (const int32_t panelWidth : {150, 200, 300}) {
        const std::vector<TPaletteButton> buttons = BuildPartPalette(model, panelWidth, TPaletteStyle{});
        ASSERT_EQ(buttons.size(), model.LibraryParts.size());
        for (const TPaletteButton &button : buttons) {
            SCOPED_TRACE(testing::Message() << button.Caption.toStdString() << " at " << panelWidth);
            const QImage &picture = button.Picture;
            const QRgb background = picture.pixel(0, 0);
            int left = picture.width(), right = -1;
            // The bottom-left pixel marks the button; the rows above it hold the vehicle.
            for (int y = 0; y < picture.height() - 1; ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixel(x, y) != background) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            if (right < left) {
                ADD_FAILURE() << "nothing drawn";
                continue;
            }
            EXPECT_GT(left, 0) << "cut at the left";
            EXPECT_LT(right, picture.width() - 1) << "cut at the right";
        }
    }
}

} // namespace

