// Pictures of roofs drawn on a QImage as the plan view draws them: every type the chooser makes, turned
// and selected ones, a ridge reaching past an end and a roof without colour, compared with a reviewed
// golden picture within a tolerance. The picture is also written to build/test-output/figures/.
// KAVRO_UPDATE_GOLDENS=1 writes it as the new golden (review it before committing).
#include <memory>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "figures/roof_chooser.h"
#include "platform/painter_canvas.h"
#include "tests/golden_pictures.h"
#include "tests/test_support.h"

namespace RoofPicturesTest {

TEST(RoofPictures, EveryTypeTurnedAndSelected)
{
    std::vector<std::unique_ptr<TRoof>> roofs;
    std::vector<bool> selected;
    // Six types in two rows over a box 100 × 60 (footprint 116 × 76 with the overhang).
    for (int i = 0; i < RoofTypeCount; ++i) {
        const TFigRect box(80 + (i % 3) * 140, 55 + (i / 3) * 100, 0, 0x8080C0, 0, 100, 60, 30);
        roofs.push_back(MakeRoofOnBox(TRoofType(i), box, TRoofDefaults{}));
        selected.push_back(false);
    }
    // A turned half hip, selected; a ridge past the front end; a roof without colour.
    roofs.push_back(MakeRoofOnBox(TRoofType::HalfHip, TFigRect(80, 265, 0, clWhite, 30, 90, 40, 30), TRoofDefaults{}));
    selected.push_back(true);
    roofs.push_back(std::make_unique<TRoof>(TCoord{210, 265}, TCoord{225, 265}, 100, 60, 0, 100, 0, 20, 8, -15,
                                            ChooserRoofColor, clWhite));
    selected.push_back(false);
    roofs.push_back(MakeRoofOnBox(TRoofType::Hip, TFigRect(360, 265, 0, clWhite, 90, 60, 60, 30), TRoofDefaults{}));
    roofs.back()->SetColor(clNone);
    selected.push_back(false);

    QImage image(440, 330, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        TPlanView view;
        for (size_t i = 0; i < roofs.size(); ++i) {
            canvas.Pen = TPen();
            canvas.Brush = TBrush();
            if (selected[i]) {
                canvas.Pen.Color = clRed;
                canvas.Brush.SetStyle(bsClear);
            }
            roofs[i]->Draw(TDrawContext{canvas, view, 0});
        }
    }
    const QString output = KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/roof.png");
    ASSERT_TRUE(image.save(output));
    KavroTest::ExpectLikeGolden(image, QStringLiteral("figures"), QStringLiteral("roof"));
}

} // namespace RoofPicturesTest
