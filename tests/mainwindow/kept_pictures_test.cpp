// Pictures the windows keep, and only while they are needed: the plan view keeps no settled picture of
// an empty plan (it is drawn whole, as the two layers would give it) and keeps one again once the plan
// holds something; a palette button keeps its picture only in its icon, and marking its part used gives
// the same glyph the marked picture would; the exit dialog draws the firm's picture when it is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/part_palette.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/plan_picture.h"
#include "mainwindow/ui/exit_dialog.h"
#include "mainwindow/ui/splash_window.h"
#include "platform/painter_canvas.h"
#include "session_fixture.h"
#include "tests/layout/railway_fixture.h"
#include "track/straight_rail.h"

namespace KeptPicturesTest {

class TEmptyPlanPictureTest : public RailwayTest::TRailwayTest {
protected:
    void SetUp() override
    {
        TRailwayTest::SetUp();
        ResetSettings();
        // The grid is what an empty plan shows besides white.
        Settings.ShowGrid = true;
    }
    void TearDown() override
    {
        ResetSettings();
        TRailwayTest::TearDown();
    }

    QImage PaintWhole(const TPlanView &view, QSize size, const TPlanPaintState &state) const
    {
        QImage image(size, QImage::Format_RGB32);
        TPainterCanvas canvas(&image);
        PaintPlanView(canvas, view, *Plan, state, size.width(), size.height());
        return image;
    }
    QImage PaintThroughCache(TCachedPlanPicture &cache, const TPlanView &view, QSize size,
                             const TPlanPaintState &state, bool *fresh = nullptr) const
    {
        QImage device(size, QImage::Format_RGB32);
        device.fill(Qt::magenta);
        QPainter painter(&device);
        const bool drawn = cache.PaintOnto(painter, size, view, *Plan, state);
        if (fresh)
            *fresh = drawn;
        return device;
    }
};

TEST_F(TEmptyPlanPictureTest, AnEmptyPlanIsDrawnWholeWithoutAKeptPictureUntilItHoldsSomething)
{
    const QSize size(320, 200);
    TPlanView view;
    view.Zoom = 0.5;
    TCachedPlanPicture cache;
    const TPlanPaintState none;

    EXPECT_EQ(PaintThroughCache(cache, view, size, none), PaintWhole(view, size, none));
    EXPECT_FALSE(cache.IsValid()) << "nothing kept for an empty plan";

    // A piece: the settled picture is kept, and the next paint of the same view reuses it.
    Plan->AddRail(std::make_unique<TStraightRail>("G231", "2231", RailwayTest::H0Metrics(),
                                                  RailwayTest::At(100, 100, 0), 230.9, false));
    bool fresh = false;
    EXPECT_EQ(PaintThroughCache(cache, view, size, none, &fresh), PaintWhole(view, size, none));
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(cache.IsValid());
    PaintThroughCache(cache, view, size, none, &fresh);
    EXPECT_FALSE(fresh) << "the kept picture is used again";

    // The piece gone: the picture goes with it, and what shows is the empty plan again.
    Plan->SetRailSelected(0, true);
    Plan->DeleteSelection();
    ASSERT_EQ(Plan->RailCount(), 0);
    EXPECT_EQ(PaintThroughCache(cache, view, size, none), PaintWhole(view, size, none));
    EXPECT_FALSE(cache.IsValid());

    // A shown background picture is worth keeping even without pieces; a hidden one is not.
    QImage background(64, 48, QImage::Format_RGB32);
    background.fill(Qt::darkGreen);
    TPlanPaintState pictured;
    pictured.Background = &background;
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "background shown" : "background hidden");
        pictured.BackgroundVisible = visible;
        EXPECT_EQ(PaintThroughCache(cache, view, size, pictured), PaintWhole(view, size, pictured));
        EXPECT_EQ(cache.IsValid(), visible);
    }
}

class TPaletteMarksTest : public CommandsTest::TProgramSessionTest {};

// Laying a part from the palette marks its button used: the glyph shows its background instead of the
// button face, with the mark in its bottom-left pixel, and keeps every other pixel it had.
TEST_F(TPaletteMarksTest, ALaidPartsButtonShowsItsPictureMarkedUsed)
{
    Settings.HighlightTPButtons = true;
    TForm_Main &main = StartProgram(QSize(1000, 700));
    TLibraryModel &model = TrackLibraries();
    QToolButton *straight = nullptr;
    for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
        const int tag = button->property("Tag").toInt();
        if (tag >= 0 && tag < int(model.LibraryParts.size()) && !model.LibraryParts[size_t(tag)]->Name.isEmpty() &&
            model.LibraryParts[size_t(tag)]->Name.startsWith(QStringLiteral("Straight"))) {
            straight = button;
            break;
        }
    }
    ASSERT_NE(straight, nullptr) << "a straight is in the start library";
    const QImage before =
        straight->icon().pixmap(straight->iconSize(), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(qAlpha(before.pixel(0, before.height() - 1)), 0) << "a plain glyph shows the face at its corner";

    straight->click();
    QApplication::processEvents();
    ASSERT_EQ(main.Railway().RailCount(), 1);
    const QImage after =
        straight->icon().pixmap(straight->iconSize(), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(after.size(), before.size());

    // The background: the colour the plain glyph let through, the same wherever it was let through.
    const QRgb background = after.pixel(after.width() - 1, 0);
    ASSERT_EQ(qAlpha(before.pixel(before.width() - 1, 0)), 0) << "the top-right corner is background";
    const TColor marked =
        UsedMarkColor(RGBColor(uint8_t(qRed(background)), uint8_t(qGreen(background)), uint8_t(qBlue(background))));
    int differing = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb was = before.pixel(x, y), is = after.pixel(x, y);
            ASSERT_EQ(qAlpha(is), 255) << "a used glyph is opaque at " << x << ", " << y;
            QRgb expected = qAlpha(was) == 0 ? background : was;
            if (x == 0 && y == after.height() - 1)
                expected = qRgb(int(marked & 0xFF), int((marked >> 8) & 0xFF), int((marked >> 16) & 0xFF));
            differing += (is & 0xFFFFFF) != (expected & 0xFFFFFF);
        }
    EXPECT_EQ(differing, 0);
}

TEST(ExitDialogPicture, TheFirmsPictureIsDrawnWhenTheDialogShowsInThePlaceItWasGiven)
{
    TForm_Bye bye(46000.0);
    const QRect place = bye.Img_OLPH->geometry();
    EXPECT_EQ(place, QRect(8, 8, 360, 225));
    EXPECT_TRUE(bye.Img_OLPH->pixmap().isNull()) << "nothing drawn before it shows";
    bye.show();
    QApplication::processEvents();
    const QImage shown = bye.Img_OLPH->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, DrawSplashPicture().scaledToWidth(360, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(bye.Img_OLPH->geometry(), place);
    bye.hide();
}

} // namespace KeptPicturesTest
