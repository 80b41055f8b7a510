// Pictures of every figure class drawn on a QImage as the plan view draws them (black pen; selected
// figures with a red pen and a clear brush; handles where shown), compared with reviewed golden pictures
// within a tolerance. Every picture is also written to build/test-output/figures/ for a person to look
// at. KAVRO_UPDATE_GOLDENS=1 writes the pictures drawn as the new goldens into
// tests/fixtures/figures/golden/ (review them before committing).
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "platform/painter_canvas.h"
#include "tests/golden_pictures.h"
#include "tests/test_support.h"

namespace FigurePicturesTest {

// Paints small scenes of figures and hands each finished image on for comparison. A test builds
// its figures as locals and lists pointers to them in TShown entries; DrawFigures paints the
// entries in list order on one white image, and ExpectLikeGolden saves and compares the result.
// The entries own nothing, so the figures must outlive the DrawFigures call. Selection appears in
// two independent forms: the flag in TShown only changes the pen and brush set before drawing,
// while SetSelected and SetShowPoints change the figure itself.
struct TShown {
    const TFigure *Figure;
    bool Selected = false;  ///< drawn as the plan view draws a selected figure
    int32_t Flags = 0;
};

// Width and height are pixels and zoom is pixels per plan unit, so the usual 360 by 240 at zoom 2
// shows plan coordinates from 0 to 180 and 0 to 120. A figure placed beyond that is cut off.
QImage DrawFigures(const std::vector<TShown> &figures, int width, int height, double zoom)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so without this fill the background would vary from run
    // to run.
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    TPlanView view;
    view.Zoom = zoom;
    for (const TShown &shown : figures) {
        // Pen and brush are reset for every figure; otherwise the red pen and clear brush of a
        // selected one, or whatever a Draw call left behind, would carry over to the next.
        canvas.Pen = TPen();
        canvas.Brush = TBrush();
        if (shown.Selected) {
            canvas.Pen.Color = clRed;
            canvas.Brush.SetStyle(bsClear);
        }
        // The flags travel in the context and not in the figure, which lets a const figure be
        // drawn in a special state.
        shown.Figure->Draw(TDrawContext{canvas, view, shown.Flags});
    }
    return image;
}

// Keeps the picture in build/test-output/figures and compares it with its golden.
void ExpectLikeGolden(const QImage &actual, const QString &name)
{
    // The name becomes the file name in a folder shared by all these tests, so two tests with the
    // same name would overwrite each other's picture.
    const QString output = KavroTest::OutputDir(QStringLiteral("figures")) + QLatin1Char('/') + name;
    // Saving comes before comparing so that a mismatch still leaves a picture to look at. A failed
    // save returns from this helper only, skipping the comparison; the calling test goes on.
    ASSERT_TRUE(actual.save(output + QStringLiteral(".png")));
    KavroTest::ExpectLikeGolden(actual, QStringLiteral("figures"), name);
}

constexpr TColor Brick = 0x2050B0;  // RGB(176, 80, 32)
constexpr TColor Grass = 0x40A040;
// Red sits in the lowest byte, so this is RGB(96, 112, 128).
constexpr TColor Slate = 0x807060;

TEST(FigurePictures, Boxes)
{
    const TFigRect plain(40, 30, 0, Brick, 0, 60, 30, 10);
    TFigRect turned(130, 40, 0, Slate, 30, 70, 25, 10);
    turned.SetSelected(true);
    turned.SetShowPoints(true);
    // An active point is drawn differently from the other handles, so this one box covers both
    // handle styles.
    turned.ActivePoint = 2;
    const TFigRect outline(40, 80, 0, clNone, -15, 50, 20, 10);
    const TFigRect selected(130, 90, 0, Brick, 0, 50, 20, 10);
    // Only the last entry gets the red pen and clear brush. The turned box is selected in its own
    // state but still drawn with the default pen, so its handles are seen without the selection
    // colours.
    ExpectLikeGolden(DrawFigures({{&plain}, {&turned}, {&outline}, {&selected, true}}, 360, 240, 2), QStringLiteral("box"));
}

TEST(FigurePictures, LyingCylinders)
{
    const TFigHCylinder level(50, 30, 0, Grass, 0, 70, 20, 20);
    // The 60 degree turn shows that the outline follows the angle, which the level cylinder beside
    // it cannot.
    const TFigHCylinder turned(130, 70, 0, Slate, 60, 80, 24, 24);
    const TFigHCylinder outline(50, 85, 0, clNone, 0, 60, 16, 16);
    ExpectLikeGolden(DrawFigures({{&level}, {&turned}, {&outline}}, 360, 240, 2), QStringLiteral("lying_cylinder"));
}

TEST(FigurePictures, Ramps)
{
    const TFigRamp up(50, 40, 0, Slate, 0, 70, 30, 10);
    TFigRamp turned(130, 70, 0, Brick, 120, 70, 30, 10);
    // Handles are shown on a figure turned by 120 degrees, so they must follow the turned corners.
    // No active point is set here, unlike in the box picture.
    turned.SetSelected(true);
    turned.SetShowPoints(true);
    const TFigRamp outline(50, 90, 0, clNone, 0, 60, 20, 5);
    ExpectLikeGolden(DrawFigures({{&up}, {&turned}, {&outline}}, 360, 240, 2), QStringLiteral("ramp"));
}

TEST(FigurePictures, UprightCylinders)
{
    const TFigVCylinder filled(40, 40, Grass, 25);
    TFigVCylinder shown(120, 50, Brick, 15);
    shown.SetSelected(true);
    shown.SetShowPoints(true);
    // Handle 0 is the corner of the bounding square with the smallest x and y, (105, 35) for this
    // centre and radius.
    shown.ActivePoint = 0;
    const TFigVCylinder outline(50, 95, clNone, 12);
    const TFigVCylinder selected(130, 95, Slate, 18);
    ExpectLikeGolden(DrawFigures({{&filled}, {&shown}, {&outline}, {&selected, true}}, 360, 240, 2),
                     QStringLiteral("upright_cylinder"));
}

TEST(FigurePictures, Polygons)
{
    TFigPolygon building;
    // An L shape with an inward corner at (40, 40), so a fill that covered the convex hull would
    // differ from the golden.
    building.SetPoints({{10, 10}, {70, 10}, {70, 40}, {40, 40}, {40, 70}, {10, 70}});
    building.SetColor(Brick);
    TFigPolygon outline;
    outline.SetPoints({{90, 10}, {160, 20}, {150, 60}, {100, 50}});
    TFigPolygon drawing;
    // This polygon and the one before it keep the default colour; they differ in shape and in the
    // InProgress flag given below.
    drawing.SetPoints({{90, 80}, {130, 70}, {170, 100}, {120, 110}});
    TFigPolygon shown;
    shown.SetPoints({{20, 85}, {60, 80}, {70, 110}, {15, 110}});
    shown.SetColor(Grass);
    shown.SetSelected(true);
    shown.SetShowPoints(true);
    shown.ActivePoint = 1;
    ExpectLikeGolden(DrawFigures({{&building}, {&outline}, {&drawing, false, TFigureDrawFlag::InProgress}, {&shown}},
                                 360, 240, 2),
                     QStringLiteral("polygon"));
}

TEST(FigurePictures, Groups)
{
    const TFigRect box(40, 30, 0, Brick, 0, 50, 30, 10);
    const TFigVCylinder tower(80, 45, Slate, 12);
    TFigPolygon yard;
    yard.SetPoints({{15, 50}, {65, 50}, {60, 80}, {20, 80}});
    yard.SetColor(Grass);
    const TFigGroup group({&yard, &box, &tower});
    // Both groups are built from the same three figures, and only this one is moved and turned.
    // The first must still draw at the original place, so a group that shifted its source figures
    // would spoil the picture.
    TFigGroup moved({&yard, &box, &tower});
    moved.Move(90, 0);
    moved.Rotate(20);
    ExpectLikeGolden(DrawFigures({{&group}, {&moved, true}}, 360, 240, 2), QStringLiteral("group"));
}

TEST(FigurePictures, AccessoryFigures)
{
    TRailAccessory house;
    house.Name = QStringLiteral("House");
    house.Enabled = 1;
    house.Points = {{20, 20}, {40, 0}, {0, 25}, {-40, 0}};
    house.FillColour = Brick;
    house.Colour2D = clBlack;
    TRailAccessory roof;
    roof.Enabled = 1;
    roof.FillColour = Slate;
    roof.Colour2D = clBlack;
    roof.Points = {{25, 26}, {30, 0}, {0, 13}, {-30, 0}};
    TRailAccessory tree;
    tree.Enabled = 1;
    tree.Shape = asCircle;
    // A circle gets by with two points, where the house and roof outlines have four.
    tree.Points = {{0, 0}, {9, 0}};
    tree.FillColour = Grass;
    tree.Colour2D = clBlack;
    const TFigAcc plain(TRailAccessories{house, roof}, 20, 20, false);
    // Starts from the same records and position as the plain figure, so the two differ only by the
    // move and the turn. House and roof form one figure and must turn together, keeping their
    // places relative to each other.
    TFigAcc turned(TRailAccessories{house, roof}, 20, 20, false);
    turned.Move(100, 10);
    turned.Rotate(35);
    const TFigAcc treeFigure(TRailAccessories{tree}, 60, 90, false);
    ExpectLikeGolden(DrawFigures({{&plain}, {&turned}, {&treeFigure}}, 360, 240, 2), QStringLiteral("accessory"));
}

} // namespace FigurePicturesTest
