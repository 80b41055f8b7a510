/*
 * Checks the canvas drawing helpers by running them against a canvas that records its calls, then
 * comparing the recorded points, pens, brushes and fonts with values worked out by hand. Helpers
 * that work in plan coordinates get the canvas together with a view, whose offset and zoom the
 * tests vary; the others get the canvas and plain pixels. Many tests also look at the canvas
 * afterwards, because whether a helper restores the caller's settings is part of its contract.
 * Clearing the recorded calls leaves those settings alone, so a value set before a loop still
 * holds inside it. One test paints into a real image instead and measures the ink.
 */
#include "foundation/canvas_routines.h"

#include <cmath>
#include <numbers>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/check.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "tests/test_support.h"

namespace CanvasRoutinesTest {

class CanvasRoutines : public ::testing::Test {
protected:
    // The font cache is shared by the whole program, and fonts left by another test would change
    // both the counts and the faces seen here, so it is emptied on both sides of a test.
    void SetUp() override { AngleFontCache.Clear(); }
    void TearDown() override { AngleFontCache.Clear(); }

    static TJunctionPoint Joint(double x, double y, double direction)
    {
        TJunctionPoint joint;
        joint.X = x;
        joint.Y = y;
        joint.Direction = direction;
        return joint;
    }

    /** Returns the canvas with the view to draw through. */
    TDrawContext Dc() { return TDrawContext{Canvas, View}; }

    TRecordingCanvas Canvas;
    TPlanView View;
};

// ---- plan coordinates -------------------------------------------------------------------------

TEST_F(CanvasRoutines, JointArrowIsADartThroughTheView)
{
    struct Case {
        const char *Name;
        int32_t OffsetX;
        int32_t OffsetY;
        double Zoom;
        TJunctionPoint Joint;
        double Length;
        TPoints Want;
    };
    // The tip lies 8 along the heading, the two wings 8 away at 120 degrees to either side, (-4,
    // ±6.93), and the notch 2 behind the joint. The view adds its offset first and then zooms,
    // rounding at the end: the tip becomes ((8 + 0 + 10) * 2, (0 - 5) * 2) = (36, -10) and the
    // lower wing (6.93 - 5) * 2 = 3.86, so 4. Heading 90 points down the screen.
    const Case cases[] = {
        {"heading 0 at the origin", 0, 0, 1.0, Joint(0, 0, 0), 8, {{8, 0}, {-4, -7}, {-2, 0}, {-4, 7}}},
        {"offset and zoom", 10, -5, 2.0, Joint(0, 0, 0), 8, {{36, -10}, {12, -24}, {16, -10}, {12, 4}}},
        {"heading 90", 0, 0, 1.0, Joint(100, 50, 90), 8, {{100, 58}, {107, 46}, {100, 48}, {93, 46}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        View.OffsetX = c.OffsetX;
        View.OffsetY = c.OffsetY;
        View.Zoom = c.Zoom;
        Canvas.ClearCalls();
        DrawJointArrow(Dc(), c.Joint, clRed, c.Length);
        ASSERT_EQ(Canvas.Calls().size(), 1u);
        const TCanvasCall &call = Canvas.Calls()[0];
        EXPECT_EQ(call.Primitive, TCanvasPrimitive::Polygon);
        EXPECT_EQ(call.Points, c.Want) << Canvas.Dump().toStdString();
        EXPECT_EQ(call.Brush.Color(), clRed);
        EXPECT_EQ(call.Brush.Style(), bsSolid);
    }
}

TEST_F(CanvasRoutines, JointArrowBrushIsRestoredStyleFirst)
{
    // The hatch survives because the style is put back before the colour, and a new colour turns
    // only a clear brush solid. Blue and bsCross therefore both come back in this half of the
    // test.
    Canvas.Brush.SetColor(clBlue);
    Canvas.Brush.SetStyle(bsCross);
    DrawJointArrow(Dc(), Joint(0, 0, 0), clNone, 8);
    ASSERT_EQ(Canvas.Calls().size(), 1u);
    EXPECT_EQ(Canvas.Calls()[0].Brush.Style(), bsClear) << "clNone draws the outline only";
    EXPECT_EQ(Canvas.Brush.Style(), bsCross);
    EXPECT_EQ(Canvas.Brush.Color(), clBlue);

    // The colour is put back after the style, and putting a colour on a clear brush makes it solid.
    Canvas.Brush.SetStyle(bsClear);
    // The calls were not cleared, so this arrow is the second one recorded. Its caller gets the
    // blue back but not the clear style, which code drawing outlines afterwards has to set again.
    DrawJointArrow(Dc(), Joint(0, 0, 0), clRed, 8);
    EXPECT_EQ(Canvas.Calls()[1].Brush.Color(), clRed);
    EXPECT_EQ(Canvas.Brush.Color(), clBlue);
    EXPECT_EQ(Canvas.Brush.Style(), bsSolid);
}

TEST_F(CanvasRoutines, UnscaledJointArrowIgnoresTheView)
{
    // This view is set up but not handed to the helper, so the tip stays at 20 + 8 = 28. Unlike
    // the scaled arrow, this one leaves its colour on the caller's brush.
    View.OffsetX = 100;
    View.Zoom = 3;
    Canvas.Brush.SetColor(clBlue);
    DrawJointArrowUnscaled(Canvas, Joint(20, 30, 0), clLime, 8);
    ASSERT_EQ(Canvas.Calls().size(), 1u);
    EXPECT_EQ(Canvas.Calls()[0].Points, (TPoints{{28, 30}, {16, 23}, {18, 30}, {16, 37}}));
    EXPECT_EQ(Canvas.Brush.Color(), clLime) << "the colour stays set";
}

TEST_F(CanvasRoutines, TrackEndMarksAreAnXWithAtLeastTwoPixels)
{
    struct Case {
        double Zoom;
        double PenWidth;
        int32_t WantWidth;
    };
    // The width is the pen width times the zoom, rounded with halves to even and then raised to at
    // least 2: 0.5 rounds to 0 and becomes 2, 2 * 3 gives 6, 2.5 gives 2 and 3.5 gives 4.
    const Case cases[] = {{1, 0.5, 2}, {1, 0, 2}, {2, 3, 6}, {1, 2.5, 2}, {1, 3.5, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " width " << c.PenWidth);
        View.Zoom = c.Zoom;
        Canvas.ClearCalls();
        Canvas.Pen.Color = clGreen;
        Canvas.Pen.Width = 1;
        DrawTrackEndMarks(Dc(), Joint(100, 100, 0), clRed, 10, c.PenWidth);
        const auto lines = Canvas.CallsOf(TCanvasPrimitive::Line);
        ASSERT_EQ(lines.size(), 2u);
        for (const TCanvasCall &line : lines) {
            EXPECT_EQ(line.Pen.Width, c.WantWidth);
            EXPECT_EQ(line.Pen.Color, clRed);
        }
        // The end points are written for zoom 1. With length 10 the strokes reach 5 to either side
        // across the heading and 2 along it.
        if (c.Zoom == 1) {
            EXPECT_EQ(lines[0].Points, (TPoints{{102, 105}, {98, 95}}));
            EXPECT_EQ(lines[1].Points, (TPoints{{98, 105}, {102, 95}}));
        }
        EXPECT_EQ(Canvas.Pen.Color, clGreen);
        EXPECT_EQ(Canvas.Pen.Width, 1);
    }
}

// Each step is taken from the point placed before it; X runs along heading + 90°, Y backwards.
TEST_F(CanvasRoutines, TransformedPolygonChainsItsSteps)
{
    DrawTransformedPolygon(Dc(), Joint(0, 0, 0), {{0, 0}, {10, 0}, {0, 10}});
    // At heading 90, X runs towards 180 degrees, so the step of 2 goes from (5, 5) to (3, 5).
    // Backwards is up the screen, and the step of 4 then leads from there to (3, 1).
    DrawTransformedPolygon(Dc(), Joint(5, 5, 90), {{2, 0}, {0, 4}});
    ASSERT_EQ(Canvas.Calls().size(), 2u);
    EXPECT_EQ(Canvas.Calls()[0].Points, (TPoints{{0, 0}, {0, 10}, {-10, 10}}));
    EXPECT_EQ(Canvas.Calls()[1].Points, (TPoints{{3, 5}, {3, 1}}));
}

// The product is stored as a single before rounding, and halves go to the even neighbour.
TEST_F(CanvasRoutines, ScreenMappingRoundsHalvesToEven)
{
    struct Case {
        double X;
        double Zoom;
        int32_t Want;
    };
    // The last case shows the narrowing to single: 16777217 is 2^24 + 1, which a single cannot
    // hold, so it becomes 16777216. For 0.1 * 25 the stored product is exactly 2.5 and goes down
    // to 2.
    const Case cases[] = {{2.5, 1, 2}, {3.5, 1, 4}, {-2.5, 1, -2}, {1.25, 2, 2}, {0.1, 25, 2}, {16777217, 1, 16777216}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << " at zoom " << c.Zoom);
        View.Zoom = c.Zoom;
        Canvas.ClearCalls();
        // A polygon of one placed point at the joint itself.
        DrawTransformedPolygon(Dc(), Joint(c.X, 0, 0), {{0, 0}, {0, 0}});
        ASSERT_EQ(Canvas.Calls().size(), 1u);
        EXPECT_EQ(Canvas.Calls()[0].Points[0].X, c.Want);
    }
}

// ---- pixels -----------------------------------------------------------------------------------

TEST_F(CanvasRoutines, RectOutlineAndDottedMidline)
{
    // Red and dashed is neither the default look nor the midline's black and dotted, so the checks
    // can tell a pen that was kept from one that was replaced and put back.
    Canvas.Pen.Color = clRed;
    Canvas.Pen.Style = psDash;
    DrawRectOutline(Canvas, 1, 2, 11, 22);
    DrawDottedMidline(Canvas, 0, 10, 50, 15); // middle 12.5: even neighbour 12
    DrawDottedMidline(Canvas, 0, 10, 50, 17); // 13.5: 14
    const auto lines = Canvas.CallsOf(TCanvasPrimitive::Line);
    ASSERT_EQ(lines.size(), 6u) << Canvas.Dump().toStdString();
    EXPECT_EQ(lines[0].Points, (TPoints{{1, 2}, {11, 2}}));
    EXPECT_EQ(lines[1].Points, (TPoints{{11, 2}, {11, 22}}));
    EXPECT_EQ(lines[2].Points, (TPoints{{11, 22}, {1, 22}}));
    EXPECT_EQ(lines[3].Points, (TPoints{{1, 22}, {1, 2}}));
    EXPECT_EQ(lines[3].Pen.Style, psDash) << "the outline keeps the caller's pen";
    EXPECT_EQ(lines[4].Points, (TPoints{{0, 12}, {50, 12}}));
    EXPECT_EQ(lines[5].Points, (TPoints{{0, 14}, {50, 14}}));
    EXPECT_EQ(lines[4].Pen.Color, clBlack);
    EXPECT_EQ(lines[4].Pen.Style, psDot);
    EXPECT_EQ(Canvas.Pen.Color, clRed);
    EXPECT_EQ(Canvas.Pen.Style, psDash);

    // A rubber shape's pen: black mixed in by XOR would change no pixel, so the line inverts in the pen's
    // colour.
    Canvas.ClearCalls();
    Canvas.Pen.Mode = pmXor;
    Canvas.Pen.Color = clWhite;
    DrawDottedMidline(Canvas, 0, 10, 50, 15);
    const auto xored = Canvas.CallsOf(TCanvasPrimitive::Line);
    ASSERT_EQ(xored.size(), 1u);
    EXPECT_EQ(xored[0].Pen.Color, clWhite);
    EXPECT_EQ(xored[0].Pen.Style, psDot);
    EXPECT_EQ(xored[0].Pen.Mode, pmXor);
    EXPECT_EQ(Canvas.Pen.Style, psDash);
}

TEST_F(CanvasRoutines, CircleOutlineWalksInSingleSteps)
{
    // The angle is summed in single precision. A quarter turn as a single is slightly more than
    // π/2, so four of them exceed 2π and the loop stops after three lines; the closing line is the
    // fourth. Summed in doubles, four steps would equal 2π exactly, which is a different edge of
    // the loop condition.
    DrawCircleOutline(Canvas, 100, 100, 10, std::numbers::pi / 2);
    const auto lines = Canvas.CallsOf(TCanvasPrimitive::Line);
    // Move to (110, 100); a quarter turn per line; the fourth step passes 2π and the closing line
    // goes back to the start.
    ASSERT_EQ(lines.size(), 4u) << Canvas.Dump().toStdString();
    EXPECT_EQ(lines[0].Points, (TPoints{{110, 100}, {100, 110}}));
    EXPECT_EQ(lines[1].Points[1], (TPoint{90, 100}));
    EXPECT_EQ(lines[2].Points[1], (TPoint{100, 90}));
    EXPECT_EQ(lines[3].Points[1], (TPoint{110, 100}));

    Canvas.ClearCalls();
    DrawCircleOutline(Canvas, 0, 0, 100, 0.1);
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Line).size(), 63u) << "62 steps below 2π plus the closing line";

    // A zero step would not get any nearer to 2π, and NaN compares false with it, so both are
    // refused before anything is drawn.
    EXPECT_THROW(DrawCircleOutline(Canvas, 0, 0, 10, 0), EInternalError);
    EXPECT_THROW(DrawCircleOutline(Canvas, 0, 0, 10, std::nan("")), EInternalError);
}

TEST_F(CanvasRoutines, DragCircleFitsTheDragRectangle)
{
    struct Case {
        // Left and Top hold the point where the drag began, Right and Bottom where it ended, so
        // the rectangle may be reversed. The circle takes the shorter side as its diameter and
        // stays in the corner where the drag began: from (20, 20) to (0, 0) it grows up and to the
        // left.
        TRect Drag;
        TRect Want;
    };
    const Case cases[] = {
        {{10, 10, 4, 30}, {4, 10, 10, 16}},   // r 3, centre (7, 13)
        {{0, 0, 20, 10}, {0, 0, 10, 10}},
        {{20, 20, 0, 0}, {0, 0, 20, 20}},
        {{0, 0, 3, 3}, {0, 0, 3, 3}},         // r 1.5
        {{5, 5, 5, 9}, {5, 5, 5, 5}},         // no width: an empty circle
    };
    Canvas.Brush.SetStyle(bsDiagCross);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Drag.Left << "," << c.Drag.Top << " to " << c.Drag.Right << "," << c.Drag.Bottom);
        Canvas.ClearCalls();
        DrawDragCircle(Canvas, c.Drag.Left, c.Drag.Top, c.Drag.Right, c.Drag.Bottom);
        ASSERT_EQ(Canvas.Calls().size(), 1u);
        EXPECT_EQ(Canvas.Calls()[0].Primitive, TCanvasPrimitive::Ellipse);
        EXPECT_EQ(Canvas.Calls()[0].Rect, c.Want);
        EXPECT_EQ(Canvas.Calls()[0].Brush.Style(), bsClear);
        EXPECT_EQ(Canvas.Brush.Style(), bsDiagCross);
    }
}

// ---- text -------------------------------------------------------------------------------------

TEST_F(CanvasRoutines, AngleFontCacheKeysOnAngleAndHeightOnly)
{
    TAngleFontCache cache;
    TFont arial;
    arial.Name = QStringLiteral("Arial");
    arial.Style = fsBold;
    TFont tahoma;
    tahoma.Name = QStringLiteral("Tahoma");

    // Orientation is in tenths of a degree, so 30 becomes 300. The pointer is kept to tell a font
    // that was found again from one newly made with equal values.
    const TFont *first = cache.GetFont(arial, 30, -12);
    EXPECT_EQ(first->Name, QStringLiteral("Arial"));
    EXPECT_EQ(first->Height, -12);
    EXPECT_EQ(first->Orientation, 300);
    EXPECT_EQ(first->Style, fsBold);
    EXPECT_EQ(cache.GetFont(tahoma, 30, -12), first) << "the first font decides the face";
    const TFont *other = cache.GetFont(tahoma, -30, -12);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->Orientation, -300);
    EXPECT_NE(cache.GetFont(tahoma, 30, -13), first);
    EXPECT_EQ(cache.GetFont(arial, 30, -12), first) << "found again after other requests";
    // The three entries are 30 at -12, -30 at -12 and 30 at -13. Face and style are not part of
    // the key, so Arial and Tahoma shared the first.
    EXPECT_EQ(cache.Count(), 3);

    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.GetFont(tahoma, 30, -12)->Name, QStringLiteral("Tahoma")) << "after Clear fonts are made afresh";
}

TEST_F(CanvasRoutines, RotatedTextGoesThroughTheCacheWithTheCanvasColour)
{
    Canvas.Font.Name = QStringLiteral("Arial");
    Canvas.Font.Height = -14;
    Canvas.Font.Color = clRed;
    Canvas.Brush.SetStyle(bsClear);
    // Gives the pen a position unlike the text's, so the last check can see whether drawing moved
    // it.
    Canvas.MoveTo(1, 2);
    DrawRotatedText(Canvas, 50, 60, -45, QStringLiteral("R24"));
    // The halo pass: same angle and height, another colour and face; the cached face is kept.
    Canvas.Font.Color = clWhite;
    Canvas.Font.Name = QStringLiteral("Tahoma");
    DrawRotatedText(Canvas, 52, 60, -45, QStringLiteral("R24"));

    ASSERT_EQ(Canvas.Calls().size(), 2u);
    const TCanvasCall &text = Canvas.Calls()[0];
    EXPECT_EQ(text.Primitive, TCanvasPrimitive::Text);
    EXPECT_EQ(text.Points, (TPoints{{50, 60}}));
    EXPECT_EQ(text.Font.Orientation, -450);
    EXPECT_EQ(text.Font.Height, -14);
    EXPECT_EQ(text.Font.Color, clRed);
    EXPECT_FALSE(text.OpaqueText);
    EXPECT_EQ(Canvas.Calls()[1].Font.Color, clWhite);
    // Arial is drawn here with Liberation Sans. Finding that family although the canvas font now
    // says Tahoma proves that the second text took the cached font, while its colour was still
    // read from the canvas.
    EXPECT_EQ(Canvas.Calls()[1].Family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(AngleFontCache.Count(), 1);
    EXPECT_EQ(Canvas.Font.Orientation, 0) << "the canvas font is not changed";
    EXPECT_EQ(Canvas.PenPos, (TPoint{1, 2})) << "nor the pen position";
}

TEST_F(CanvasRoutines, TextOutAngleUsesAFontForThisCallOnly)
{
    Canvas.Font.Name = QStringLiteral("Wingdings");
    Canvas.Font.Height = -16;
    Canvas.Brush.SetStyle(bsSolid);
    DrawRotatedText(Canvas, 0, 0, 10, QStringLiteral("x")); // fills the cache; TextOutAngle must not use it
    DrawRotatedText(Canvas, 0, 0, 10, QStringLiteral("x"));
    Canvas.ClearCalls();
    // In Wingdings the double quote stands for a pair of scissors, which the recorded call gives
    // as the Unicode character U+2702.
    TextOutAngle(Canvas, 10, 20, 135, QStringLiteral("\""));
    ASSERT_EQ(Canvas.Calls().size(), 1u);
    const TCanvasCall &text = Canvas.Calls()[0];
    EXPECT_EQ(text.Font.Orientation, 1350);
    EXPECT_EQ(text.Font.Pitch, fpFixed);
    EXPECT_EQ(text.Text, QString(QChar(0x2702)));
    EXPECT_TRUE(text.OpaqueText) << "the canvas's brush rule applies";
    EXPECT_EQ(Canvas.Font.Orientation, 0);
    EXPECT_EQ(Canvas.Font.Pitch, fpDefault);
    // The one entry is the 10 degree font from above; a font cached for 135 degrees would make it
    // two.
    EXPECT_EQ(AngleFontCache.Count(), 1);
    EXPECT_EQ(Canvas.PenPos.Y, 20) << "TextOut moved the pen";
}

// Returns the smallest rectangle around the pixels that are not pure white, faint antialiased
// edges included. It starts from a null rectangle, which uniting leaves out of account, so a blank
// image gives an empty result.
QRect InkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xFFFFFFFF)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A plan label drawn as the track pieces draw it: rotated text through the font cache, into a picture.
TEST_F(CanvasRoutines, RotatedTextIntoAPicture)
{
    struct Case {
        int32_t Angle;
        const char *File;
    };
    const Case cases[] = {{0, "label_0.png"}, {90, "label_90.png"}, {-90, "label_m90.png"}, {-45, "label_m45.png"}};
    // Six wide letters make the ink far longer than it is high, which the factor of 3 in the
    // checks below relies on.
    const QString text = QStringLiteral("WWWWWW");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Angle);
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(0xFFFFFFFF);
        int32_t width = 0;
        {
            // The canvas lives in its own block so that painting has ended before the image is
            // saved and read. The unrotated text width is taken along for the checks.
            TPainterCanvas canvas(&image);
            canvas.Font.Name = QStringLiteral("Arial");
            canvas.Font.Height = -16;
            canvas.Brush.SetStyle(bsClear);
            width = canvas.TextWidth(text);
            DrawRotatedText(canvas, 100, 100, c.Angle, text);
        }
        image.save(KavroTest::OutputDir(QStringLiteral("foundation")) + QLatin1Char('/') + QLatin1String(c.File));
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        // The cell's top-left corner stays at (100, 100); the baseline runs along the angle.
        const QPoint centre = ink.center();
        switch (c.Angle) {
        case 0:
            EXPECT_GT(ink.width(), 3 * ink.height());
            // The centre should lie about half the width along the baseline; asking for a third
            // leaves room for side bearings and font differences.
            EXPECT_GT(centre.x(), 100 + width / 3);
            EXPECT_GT(centre.y(), 100);
            break;
        case 90: // upwards; the cell lies right of the corner
            EXPECT_GT(ink.height(), 3 * ink.width());
            EXPECT_LT(centre.y(), 100 - width / 3);
            EXPECT_GT(centre.x(), 100);
            break;
        case -90: // downwards, the cell lies left of the corner
            EXPECT_GT(ink.height(), 3 * ink.width());
            EXPECT_GT(centre.y(), 100 + width / 3);
            EXPECT_LT(centre.x(), 100);
            break;
        default: // -45: down to the right
            EXPECT_NEAR(ink.width(), ink.height(), ink.width() / 4);
            // Half the width along a 45 degree slope is about 0.35 of the width in both
            // directions. The cell's height then shifts the centre left and down, so x gets the
            // looser limit of a sixth and y the tighter quarter.
            EXPECT_GT(centre.x(), 100 + width / 6);
            EXPECT_GT(centre.y(), 100 + width / 4);
        }
    }
}

TEST_F(CanvasRoutines, FitFontToWidthShrinksByPointsDownToEight)
{
    const QString text = QStringLiteral("Layout plan of the station");
    struct Case {
        const char *Name;
        int32_t StartSize;
        int32_t Width; // 0: the text's width at 11 points
        int32_t WantSize;
    };
    // Measuring the limit with the same font keeps the test free of fixed pixel widths. The text
    // fits its own width at 11 points exactly, so the case also shows that equality counts as
    // fitting.
    TRecordingCanvas probe;
    probe.Font.Name = QStringLiteral("Arial");
    probe.Font.SetSize(11);
    const int32_t widthAt11 = probe.TextWidth(text);
    const Case cases[] = {
        {"already fits", 10, 10000, 10},
        {"shrinks until it fits", 20, widthAt11, 11},
        {"never fits: stops at 8", 20, 1, 8},
        {"starting at 8 stays", 8, 1, 8},
        {"starting below 8 stays", 6, 1, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingCanvas canvas;
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.SetSize(c.StartSize);
        FitFontToWidth(canvas, c.Width, text);
        EXPECT_EQ(canvas.Font.Size(), c.WantSize);
    }

    TRecordingCanvas coarse; // two sizes share a pixel height at 40 pixels per inch
    // Set before the size so that the pixel height is worked out with it. 20 and 19 points are
    // 11.1 and 10.6 pixels, both 11, so a loop that steps down from a size read back from the
    // height could stay at 20 for ever.
    coarse.Font.PixelsPerInch = 40;
    coarse.Font.SetSize(20);
    FitFontToWidth(coarse, 1, text);
    EXPECT_GE(coarse.Font.Size(), 8);
}

TEST_F(CanvasRoutines, CenteredCaptionMeasuresOrDraws)
{
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(0xFF00FF00);
    TCaptionResources resources;
    resources.InterfaceFontName = QStringLiteral("Segoe UI");
    resources.LayerIcon = &icon;
    const QString caption = QStringLiteral("Straight track 188 mm");

    // Measuring: nothing drawn; the size is the measured rectangle's right and bottom.
    TPoint size{1, 1};
    DrawCenteredCaption(Canvas, 80, 40, caption, size, resources);
    EXPECT_TRUE(Canvas.Calls().empty()) << Canvas.Dump().toStdString();
    EXPECT_EQ(Canvas.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(Canvas.Font.Height, -15); // (40 + 70) / 7.5 = 14.67
    // The text begins 12 pixels from the left, as the rectangle recorded further down shows, and
    // the measured right edge includes that margin.
    EXPECT_GT(size.X, 12);
    EXPECT_GT(size.Y, Canvas.TextHeight(caption)) << "wrapped onto several lines";

    // One line with an ellipsis: size.Y becomes the text height; the icon is centred on it.
    Canvas.ClearCalls();
    size = {-1, 1};
    DrawCenteredCaption(Canvas, 80, 40, caption, size, resources);
    ASSERT_EQ(Canvas.Calls().size(), 2u) << Canvas.Dump().toStdString();
    EXPECT_EQ(Canvas.Calls()[0].Primitive, TCanvasPrimitive::TextBox);
    EXPECT_EQ(Canvas.Calls()[0].Rect, (TRect{12, 0, 80, 40}));
    EXPECT_EQ(Canvas.Calls()[0].TextFlags, uint32_t(dtSingleLine | dtCenter | dtEndEllipsis));
    EXPECT_EQ(size.X, -1);
    EXPECT_EQ(size.Y, Canvas.TextHeight(caption));
    // The icon position checked below is worked out from 17, so a different font stops the test
    // here with a clear reason.
    ASSERT_EQ(size.Y, 17) << "the cell of Liberation Sans at 15 pixels";
    EXPECT_EQ(Canvas.Calls()[1].Primitive, TCanvasPrimitive::Image);
    EXPECT_EQ(Canvas.Calls()[1].Points[0], (TPoint{0, 0})) << "(17 - 16) / 2 = 0.5 goes to the even 0";

    // Any other size: word-wrapped, size unchanged; a bitmap under 18 pixels puts the icon at −1.
    Canvas.ClearCalls();
    size = {5, 20};
    resources.InterfaceLanguage = 25;
    DrawCenteredCaption(Canvas, 80, 16, caption, size, resources);
    ASSERT_EQ(Canvas.Calls().size(), 2u);
    EXPECT_EQ(Canvas.Calls()[0].TextFlags, uint32_t(dtWordBreak | dtCenter));
    EXPECT_EQ(Canvas.Calls()[0].Font.Name, QStringLiteral("Segoe UI")) << "the interface font for Japanese";
    EXPECT_EQ(size, (TPoint{5, 20}));
    EXPECT_EQ(Canvas.Calls()[1].Points[0], (TPoint{0, -1}));
}

} // namespace CanvasRoutinesTest
