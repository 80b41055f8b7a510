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
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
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

QImage DrawScene(const TStockScene &scene, const TPlanView &view, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    for (int32_t flags : {RoadbedPass, MainPass})
        for (const std::unique_ptr<TRail> &piece : scene.Track.Pieces) {
            PrepareCanvas(canvas);
            piece->Draw(TDrawContext{canvas, view, flags});
        }
    PrepareCanvas(canvas);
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

} // namespace
