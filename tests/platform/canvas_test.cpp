/*
 * Checks a drawing surface from two sides: what each drawing request is resolved to, and which
 * pixels it leaves. The first half draws on a canvas that stores its calls, so a test sets pen,
 * brush or font, draws, and reads back the resolved values, rectangles, points and angles. The
 * second half paints into a QImage, in an inner block that ends the canvas before the image is
 * read, and compares single pixels, the bounds of the ink or whole pictures. Most tests are tables
 * of cases run in a loop, with SCOPED_TRACE naming the row that failed.
 */
#include "platform/canvas.h"

#include <functional>
#include <random>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/font_substitution.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "tests/test_support.h"

namespace CanvasTest {

// ---- the rules, on the recording canvas ------------------------------------------------------

TEST(TCanvas, PenIsResolvedAsTheWindowSystemDrawsIt)
{
    // One pen as set and the pen the recorded call must carry. The figure matters as well as the
    // pen, since psInsideFrame resolves differently on a line and on an outline.
    struct Case {
        int32_t Width;
        TPenStyle Style;
        bool Outline; // drawn as the outline of a rectangle instead of a line
        int32_t WantWidth;
        TPenStyle WantStyle;
    };
    // Widths below 1 become 1. A dashed or dotted style lives only at width 1, so {2, psDash} is
    // recorded solid. psInsideFrame lasts only where a wide pen goes round an outline: width 3
    // keeps it on the rectangle but turns solid on the line, and width 1 is solid even on the
    // rectangle. psClear stays clear at width 4.
    const Case cases[] = {
        {0, psSolid, false, 1, psSolid},
        {-3, psSolid, false, 1, psSolid},
        {1, psDash, false, 1, psDash},
        {0, psDot, false, 1, psDot},
        {2, psDash, false, 2, psSolid},
        {3, psDashDotDot, true, 3, psSolid},
        {1, psInsideFrame, true, 1, psSolid},
        {3, psInsideFrame, true, 3, psInsideFrame},
        {3, psInsideFrame, false, 3, psSolid},
        {4, psClear, true, 4, psClear},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width << " style " << int(c.Style) << " outline " << c.Outline);
        TRecordingCanvas canvas;
        canvas.Pen.Width = c.Width;
        canvas.Pen.Style = c.Style;
        if (c.Outline)
            canvas.Rectangle(0, 0, 10, 10);
        else
            canvas.LineTo(10, 10);
        ASSERT_EQ(canvas.Calls().size(), 1u);
        // The resolved pen is read from the recorded call and not from the canvas. Resolving works
        // on a copy, so a later figure starts again from the width and style the caller set.
        EXPECT_EQ(canvas.Calls()[0].Pen.Width, c.WantWidth);
        EXPECT_EQ(canvas.Calls()[0].Pen.Style, c.WantStyle);
        EXPECT_EQ(canvas.Pen.Width, c.Width) << "the canvas pen itself is left as set";
    }
}

TEST(TCanvas, ColoursResolveToRgb)
{
    struct Case {
        TColor Color;
        TColor Want;
    };
    // The red part of a colour is its lowest byte, hence 0x0000FF for clRed. A top byte of 0xFF
    // marks a system colour that is looked up by its low byte, and a number the system does not
    // have gives black.
    const Case cases[] = {
        {clRed, 0x0000FF},
        {0x12345678, 0x345678},          // the top byte is not colour
        {clNone, 0xFFFFFF},
        {TColor(0xFF00000F), 0xF0F0F0},  // system colour: button face
        {TColor(0xFF000005), 0xFFFFFF},  // system colour: window
        {clOpposite, clBlack},           // no such system colour
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Color);
        TRecordingCanvas canvas;
        canvas.Pen.Color = c.Color;
        canvas.Brush.SetColor(c.Color);
        canvas.Font.Color = c.Color;
        // Two figures cover the three tools: the polygon's call shows the resolved pen and brush,
        // the text's call the resolved font colour.
        canvas.Polygon({{0, 0}, {5, 0}, {5, 5}});
        canvas.TextOut(0, 0, QStringLiteral("a"));
        ASSERT_EQ(canvas.Calls().size(), 2u) << canvas.Dump().toStdString();
        EXPECT_EQ(canvas.Calls()[0].Pen.Color, c.Want);
        EXPECT_EQ(canvas.Calls()[0].Brush.Color(), c.Want);
        EXPECT_EQ(canvas.Calls()[1].Font.Color, c.Want);
    }
}

TEST(TCanvas, PenPositionFollowsMoveToLineToAndTextOut)
{
    TRecordingCanvas canvas;
    canvas.MoveTo(3, 4);
    canvas.LineTo(10, 4);
    canvas.LineTo(10, 12);
    EXPECT_EQ(canvas.PenPos, (TPoint{10, 12}));
    canvas.Polyline({{0, 0}, {50, 50}});
    EXPECT_EQ(canvas.PenPos, (TPoint{10, 12})) << "Polyline leaves the pen where it was";
    canvas.Arc(0, 0, 10, 10, 10, 5, 5, 0);
    EXPECT_EQ(canvas.PenPos, (TPoint{10, 12}));
    // The width is measured before the text is drawn and with the same font, because TextOut must
    // move the pen right by just that much: from x 20 to 20 + width, with y staying at 30.
    const int32_t width = canvas.TextWidth(QStringLiteral("Label"));
    ASSERT_GT(width, 0);
    canvas.TextOut(20, 30, QStringLiteral("Label"));
    EXPECT_EQ(canvas.PenPos, (TPoint{20 + width, 30}));
    canvas.TextOutWithFont(0, 0, QStringLiteral("x"), canvas.Font);
    EXPECT_EQ(canvas.PenPos, (TPoint{20 + width, 30})) << "text with a selected font leaves the pen";

    // Each LineTo starts where the one before ended, so the second line runs from (10, 4), a point
    // no MoveTo named. The polyline is recorded as another primitive and does not count here.
    const auto lines = canvas.CallsOf(TCanvasPrimitive::Line);
    ASSERT_EQ(lines.size(), 2u) << canvas.Dump().toStdString();
    EXPECT_EQ(lines[0].Points, (TPoints{{3, 4}, {10, 4}}));
    EXPECT_EQ(lines[1].Points, (TPoints{{10, 4}, {10, 12}}));
}

// Rectangle and Ellipse put their edges in order before recording: left 10 and right 0 become 0
// and 10, top 20 and bottom 5 become 5 and 20. FillRect is recorded with its edges as given, so
// the order still tells that it is empty.
TEST(TCanvas, RectanglesAreNormalisedFillsAreNot)
{
    TRecordingCanvas canvas;
    canvas.Rectangle(10, 20, 0, 5);
    canvas.Ellipse(TRect{8, 2, 4, 6});
    canvas.FillRect({10, 10, 0, 0});
    ASSERT_EQ(canvas.Calls().size(), 3u);
    EXPECT_EQ(canvas.Calls()[0].Rect, (TRect{0, 5, 10, 20}));
    EXPECT_EQ(canvas.Calls()[1].Rect, (TRect{4, 2, 8, 6}));
    EXPECT_EQ(canvas.Calls()[2].Rect, (TRect{10, 10, 0, 0})) << "an inverted fill rectangle fills nothing";
}

// A line needs two points, so an empty list and a single point are dropped before anything is
// recorded. The same goes for a polygon of one point.
TEST(TCanvas, TooFewPointsDrawNothing)
{
    TRecordingCanvas canvas;
    canvas.Polyline({});
    canvas.Polyline({{1, 1}});
    canvas.Polygon({{1, 1}});
    EXPECT_TRUE(canvas.Calls().empty()) << canvas.Dump().toStdString();
}

// Angles are counter-clockwise on the screen (Y down) from 3 o'clock; an ellipse's radial is
// turned into the ellipse parameter, so a radial through a corner of the box is at 45 degrees.
TEST(TCanvas, ArcRadialsBecomeCounterClockwiseAngles)
{
    // Start and End are points on the two radials and not on the curve: only their direction from
    // the centre of the box counts. The wanted values are degrees, the sweep being how far the arc
    // runs counter-clockwise from the start angle.
    struct Case {
        const char *Name;
        TRect Box;
        TPoint Start;
        TPoint End;
        double WantStart;
        double WantSweep;
    };
    // The circle covers pixels 0..100, centre (50, 50).
    const TRect circle{0, 0, 101, 101};
    // For (70, 20) the offset from the centre is 20 right and 30 up, and atan(30/20) is 56.3099
    // degrees. North to east goes from 90 to 0, which wraps to a sweep of 270. Equal directions
    // give 360 and not 0. In the wide ellipse (200, 0) is 100 right and 50 up; divided by the half
    // axes 100 and 50 that is 1 and 1, so 45 degrees, where the plain angle would be about 26.6.
    const Case cases[] = {
        {"east to north: a quarter", circle, {100, 50}, {50, 0}, 0, 90},
        {"north to east: three quarters", circle, {50, 0}, {100, 50}, 90, 270},
        {"west to south", circle, {0, 50}, {50, 100}, 180, 90},
        {"south to east", circle, {50, 100}, {100, 50}, 270, 90},
        {"equal end points: whole ellipse", circle, {70, 20}, {70, 20}, 56.3099, 360},
        {"same radial, other distance: whole ellipse", circle, {100, 50}, {75, 50}, 0, 360},
        {"radials far outside the box", circle, {1000, 50}, {50, -1000}, 0, 90},
        {"ellipse: corner radial is 45 degrees", {0, 0, 201, 101}, {200, 0}, {0, 0}, 45, 90},
        {"inverted box", {101, 101, 0, 0}, {100, 50}, {50, 0}, 0, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingCanvas canvas;
        // Arc, Pie and Chord differ in how the figure is closed, not in their angles, so the three
        // calls must agree. They are given the box as it stands in the row, which for the inverted
        // one checks that it is put in order before the centre is taken.
        canvas.Arc(c.Box.Left, c.Box.Top, c.Box.Right, c.Box.Bottom, c.Start.X, c.Start.Y, c.End.X, c.End.Y);
        canvas.Pie(c.Box.Left, c.Box.Top, c.Box.Right, c.Box.Bottom, c.Start.X, c.Start.Y, c.End.X, c.End.Y);
        canvas.Chord(c.Box.Left, c.Box.Top, c.Box.Right, c.Box.Bottom, c.Start.X, c.Start.Y, c.End.X, c.End.Y);
        ASSERT_EQ(canvas.Calls().size(), 3u);
        for (const TCanvasCall &call : canvas.Calls()) {
            SCOPED_TRACE(call.ToString().toStdString());
            EXPECT_NEAR(call.StartAngle, c.WantStart, 1e-3);
            EXPECT_NEAR(call.SweepAngle, c.WantSweep, 1e-3);
            EXPECT_EQ(call.Rect, TCanvas::NormalizedRect(c.Box));
        }
    }
}

TEST(TFont, SizeAndHeightConvertAtTheDevicesResolution)
{
    // A size in points and the font height it gives at one resolution. A negative height measures
    // the characters, a positive one the whole cell.
    struct Case {
        int32_t PixelsPerInch;
        int32_t Points;
        int32_t WantHeight;
    };
    // The height is -points * resolution / 72, rounded to the nearest: 8 points at 96 give -10.67,
    // so -11, and 10 points at 600 give -83.33, so -83. The way back rounds too: 13 * 72 / 96 is
    // 9.75, which reads as 10 again. Cutting off the fraction would lose a point here.
    const Case cases[] = {{96, 8, -11}, {96, 9, -12}, {96, 10, -13}, {96, 12, -16}, {96, 0, 0}, {600, 10, -83}, {96, -10, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Points << " pt at " << c.PixelsPerInch);
        TFont font;
        // The resolution goes in first, since SetSize turns points into pixels with the resolution
        // the font has at that moment.
        font.PixelsPerInch = c.PixelsPerInch;
        font.SetSize(c.Points);
        EXPECT_EQ(font.Height, c.WantHeight);
        EXPECT_EQ(font.Size(), c.Points) << "the round trip keeps the size";
    }
    // A new font is taken to be at 96 pixels per inch: 11 * 72 / 96 is the 8.25 below, and 20 * 72
    // / 96 gives 15.
    TFont font;
    font.Height = -11;
    EXPECT_EQ(font.Size(), 8); // 8.25 points
    font.Height = 20;
    EXPECT_EQ(font.Size(), -15) << "a positive (cell) height gives a negative size";
}

// The recorded call holds what will really be shown: the family after substitution, the text after
// symbols are translated, and whether the background is filled. An unknown family passes through
// under its own name. The background is opaque with a solid brush only, so the clear and the
// hatched brush both leave it out.
TEST(TCanvas, TextCallsCarryTheInstalledFamilyAndBackground)
{
    TRecordingCanvas canvas;
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Brush.SetStyle(bsSolid);
    canvas.TextOut(5, 6, QStringLiteral("A"));
    canvas.Brush.SetStyle(bsClear);
    canvas.Font.Name = QStringLiteral("Wingdings");
    canvas.TextOut(5, 6, QStringLiteral("\""));
    canvas.Brush.SetStyle(bsDiagCross);
    canvas.Font.Name = QStringLiteral("Some Font Nobody Has");
    canvas.TextOut(5, 6, QStringLiteral("B"));
    ASSERT_EQ(canvas.Calls().size(), 3u);
    EXPECT_EQ(canvas.Calls()[0].Family, QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(canvas.Calls()[0].OpaqueText);
    EXPECT_EQ(canvas.Calls()[1].Family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(canvas.Calls()[1].Text, QString(QChar(0x2702))) << "the Wingdings scissors";
    EXPECT_FALSE(canvas.Calls()[1].OpaqueText);
    EXPECT_EQ(canvas.Calls()[2].Family, QStringLiteral("Some Font Nobody Has"));
    EXPECT_FALSE(canvas.Calls()[2].OpaqueText) << "hatched brushes leave text transparent";
}

TEST(TCanvas, TextMeasuresFollowTheFont)
{
    TRecordingCanvas canvas;
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Height = -20;
    const TSize big = canvas.TextExtent(QStringLiteral("Hello"));
    canvas.Font.Height = -10;
    const TSize small = canvas.TextExtent(QStringLiteral("Hello"));
    EXPECT_GT(big.cx, small.cx);
    EXPECT_GT(big.cy, small.cy);
    EXPECT_GE(big.cy, 20) << "a character height of 20 has a cell at least as high";
    EXPECT_EQ(canvas.TextWidth(QString()), 0);
    // A positive height is the cell height.
    canvas.Font.Height = 20;
    // The cell height asked for is met to within a pixel, because the font that is found need not
    // have a size that fits it exactly.
    EXPECT_NEAR(canvas.TextHeight(QStringLiteral("Hello")), 20, 1);
    EXPECT_TRUE(canvas.Calls().empty()) << "measuring draws nothing";
}

TEST(TCanvas, DrawTextMeasuresWithCalcRectAndDrawsOtherwise)
{
    TRecordingCanvas canvas;
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Height = -12;
    const QString text = QStringLiteral("Curved track R2 thirty degrees");
    // The measuring call writes its result back into this rectangle. Left stays at 12 while Right
    // and Bottom follow the text; as Top is 0, Bottom equals the height returned.
    TRect measured{12, 0, 60, 40};
    const int32_t height = canvas.DrawText(measured, text, dtCalcRect | dtWordBreak | dtCenter);
    EXPECT_TRUE(canvas.Calls().empty());
    EXPECT_EQ(measured.Left, 12);
    // Lines break between words, so a word wider than the 48 pixels offered would stick out. The
    // limit leaves room for that, by the width of one word.
    EXPECT_LE(measured.Right, 60 + canvas.TextWidth(QStringLiteral("Curved"))) << "wrapped into about the width";
    EXPECT_EQ(measured.Bottom, height);
    EXPECT_GE(height, 3 * canvas.TextHeight(text)) << "several lines";

    TRect singleLine{12, 0, 60, 40};
    EXPECT_EQ(canvas.DrawText(singleLine, text, dtCalcRect | dtSingleLine), canvas.TextHeight(text));
    EXPECT_EQ(singleLine.Right, 12 + canvas.TextWidth(text));

    // Without dtCalcRect the text is drawn: one TextBox call that carries the rectangle as given,
    // since fitting the text into it belongs to the drawing.
    TRect box{0, 0, 60, 40};
    canvas.DrawText(box, text, dtSingleLine | dtEndEllipsis | dtCenter);
    ASSERT_EQ(canvas.Calls().size(), 1u);
    EXPECT_EQ(canvas.Calls()[0].Primitive, TCanvasPrimitive::TextBox);
    EXPECT_EQ(canvas.Calls()[0].Rect, box);
}

TEST(TCanvas, PixelsAndClipOnTheRecordingCanvas)
{
    TRecordingCanvas canvas(40, 30);
    EXPECT_EQ(canvas.Pixel(3, 3), clWhite);
    canvas.SetPixel(3, 3, clRed);
    EXPECT_EQ(canvas.Pixel(3, 3), clRed);
    // A surface 40 wide has columns 0 to 39, so 40 is the first one outside. The answer there is
    // -1, which cannot be mistaken for one of the colours used here.
    EXPECT_EQ(canvas.Pixel(40, 3), -1) << "outside the surface";
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 40, 30}));
    // The rectangle is first put in order, to {10, 20, 30, 50}, and then cut to the surface, whose
    // height of 30 brings the bottom down from 50 to 30.
    canvas.SetClipRect({30, 20, 10, 50});
    EXPECT_EQ(canvas.ClipRect(), (TRect{10, 20, 30, 30}));
    canvas.ResetClipRect();
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 40, 30}));
}

TEST(FontSubstitution, NamesMapToInstalledFamilies)
{
    struct Case {
        const char *Asked;
        const char *Want;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},  {"arial", "Liberation Sans"},    {"Tahoma", "DejaVu Sans"},
        {"Trebuchet MS", "DejaVu Sans"}, {"MS Sans Serif", "Liberation Sans"}, {"Segoe UI", "DejaVu Sans"},
        {"Wingdings", "DejaVu Sans"},  {"Liberation Serif", "Liberation Serif"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Asked);
        EXPECT_EQ(SubstituteFontFamily(QString::fromLatin1(c.Asked)), QString::fromLatin1(c.Want));
    }
    // A substitute helps only if the machine has it, so each family the substitution can name is
    // looked up among the installed ones. The test fails on a machine that lacks one of these
    // fonts.
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : SubstituteFontTargets()) {
        SCOPED_TRACE(family.toStdString());
        EXPECT_TRUE(installed.contains(family));
    }
    // Symbol translation depends on the font asked for: the same quote mark stays a quote in Arial
    // and becomes the scissors in Wingdings, whatever the case of the name.
    EXPECT_EQ(SubstituteSymbolText(QStringLiteral("Arial"), QStringLiteral("\"a\"")), QStringLiteral("\"a\""));
    EXPECT_EQ(SubstituteSymbolText(QStringLiteral("WINGDINGS"), QStringLiteral("\"")), QString(QChar(0x2702)));
}

// ---- pixels, on a QImage ---------------------------------------------------------------------

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
// QRgb holds red in its third byte from the right, whereas a TColor holds it in the lowest.
// Compare image pixels with these constants and canvas.Pixel() with the cl colours; mixing them
// would swap red and blue.
constexpr QRgb Red = 0xFFFF0000;

QImage WhiteImage(int w, int h)
{
    // A new QImage has undefined contents, so it must be filled before use. RGB32 pixels read back
    // with alpha 0xFF, which is why they compare equal to the constants above.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(White);
    return image;
}

// The bounding box of every pixel that is not white.
QRect InkBounds(const QImage &image)
{
    // The empty rectangle is neutral when united with another, so the first inked pixel sets the
    // bounds. A picture that is all white gives an empty result, which callers can test with
    // isEmpty().
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != White)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Looks at the 3 by 3 pixels round a point, so a curve may be off by a pixel from its computed
// place. Points outside the picture count as having no ink.
bool AnyInkNear(const QImage &image, int cx, int cy)
{
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (image.valid(x, y) && image.pixel(x, y) != White)
                return true;
    return false;
}

// Where two pictures of one size first differ, and how many pixels do, for failure messages.
std::string FirstDifference(const QImage &a, const QImage &b)
{
    std::string first;
    int count = 0;
    // The counter goes up only for pixels that differ, as && stops before it otherwise. The text
    // is therefore taken from the first difference, row by row from the top, while the count runs
    // on to the total. Both pictures must be the same size, because b is read at a's coordinates.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QStringLiteral("(%1,%2) %3 against %4").arg(x).arg(y).arg(a.pixel(x, y), 8, 16)
                            .arg(b.pixel(x, y), 8, 16).toStdString();
    return std::to_string(count) + " pixels differ, first at " + first;
}

TEST(TPainterCanvas, LineToLeavesOutItsLastPixel)
{
    QImage image = WhiteImage(30, 30);
    {
        // The canvas lives in its own block because it may hold lines back; they are in the image
        // for certain once it is gone.
        TPainterCanvas canvas(&image);
        canvas.MoveTo(2, 5);
        canvas.LineTo(10, 5);
        canvas.MoveTo(2, 10);
        canvas.LineTo(9, 17); // diagonal
        canvas.MoveTo(20, 20);
        canvas.LineTo(20, 20); // no length: nothing
    }
    EXPECT_EQ(image.pixel(2, 5), Black);
    EXPECT_EQ(image.pixel(9, 5), Black);
    EXPECT_EQ(image.pixel(10, 5), White);
    // The diagonal from (2, 10) to (9, 17) takes seven steps, so it inks (2, 10) to (8, 16) and
    // leaves its end point white.
    EXPECT_EQ(image.pixel(2, 10), Black);
    EXPECT_EQ(image.pixel(8, 16), Black);
    EXPECT_EQ(image.pixel(9, 17), White);
    EXPECT_EQ(image.pixel(20, 20), White);
}

TEST(TPainterCanvas, RectangleLeavesOutRightAndBottomEdges)
{
    QImage image = WhiteImage(30, 30);
    {
        TPainterCanvas canvas(&image);
        canvas.Brush.SetColor(clRed);
        canvas.Rectangle(2, 2, 8, 8);
        canvas.Pen.Style = psClear; // without a pen the figure is one pixel smaller
        canvas.Rectangle(12, 2, 18, 8);
        canvas.Pen.Style = psSolid;
        canvas.FillRect({2, 12, 8, 18});
        canvas.Ellipse(12, 12, 18, 18);
    }
    // The box 2 to 8 covers pixels 2 to 7, outline included. With the clear pen the box 12 to 18
    // ends at 16, so (17, 7) stays white. FillRect takes no pen and still reaches 7 and 17.
    EXPECT_EQ(image.pixel(2, 2), Black);
    EXPECT_EQ(image.pixel(7, 7), Black);
    EXPECT_EQ(image.pixel(8, 7), White);
    EXPECT_EQ(image.pixel(7, 8), White);
    EXPECT_EQ(image.pixel(4, 4), Red);

    EXPECT_EQ(image.pixel(12, 2), Red);
    EXPECT_EQ(image.pixel(16, 6), Red);
    EXPECT_EQ(image.pixel(17, 7), White);

    EXPECT_EQ(image.pixel(2, 12), Red);
    EXPECT_EQ(image.pixel(7, 17), Red);
    EXPECT_EQ(image.pixel(8, 17), White);
    EXPECT_EQ(image.pixel(7, 18), White);

    // Cutting out the part from (10, 10) keeps the other three figures out of the bounds; the
    // translation then brings the result back to picture coordinates.
    const QRect ellipse = InkBounds(image.copy(10, 10, 20, 20)).translated(10, 10);
    EXPECT_EQ(ellipse, QRect(QPoint(12, 12), QPoint(17, 17)));
}

TEST(TPainterCanvas, ArcRunsCounterClockwiseOnTheScreen)
{
    QImage image = WhiteImage(50, 50);
    {
        TPainterCanvas canvas(&image);
        // From east to north: the upper right quarter only.
        canvas.Arc(0, 0, 41, 41, 40, 20, 20, 0);
    }
    // The box covers pixels 0 to 40, so the centre is (20, 20) and the radius 20. Halfway along
    // each quarter the curve is 14 pixels off the centre both ways, which gives the four points 34
    // and 6.
    EXPECT_TRUE(AnyInkNear(image, 34, 6)) << "upper right";
    EXPECT_FALSE(AnyInkNear(image, 34, 34)) << "lower right";
    EXPECT_FALSE(AnyInkNear(image, 6, 6)) << "upper left";
    EXPECT_FALSE(AnyInkNear(image, 6, 34)) << "lower left";
}

TEST(TPainterCanvas, RotatedTextOutReallyTurns)
{
    QImage flat = WhiteImage(200, 200);
    QImage turned = WhiteImage(200, 200);
    const QString text = QStringLiteral("MMMMMM");
    int32_t width = 0;
    // Both pictures get the same text at the same point, and the orientation, in tenths of a
    // degree, is the one difference. The flat picture thus serves as the measure for the turned
    // one.
    for (QImage *image : {&flat, &turned}) {
        TPainterCanvas canvas(image);
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.Height = -20;
        canvas.Brush.SetStyle(bsClear);
        if (image == &turned)
            canvas.Font.Orientation = 900; // a quarter turn counter-clockwise: the text runs upwards
        canvas.TextOut(60, 150, text);
        width = canvas.TextWidth(text);
    }
    turned.save(KavroTest::OutputDir(QStringLiteral("platform")) + QStringLiteral("/rotated_text.png"));
    const QRect flatInk = InkBounds(flat);
    const QRect turnedInk = InkBounds(turned);
    ASSERT_FALSE(flatInk.isEmpty());
    ASSERT_FALSE(turnedInk.isEmpty());
    EXPECT_GT(flatInk.width(), flatInk.height());
    EXPECT_GT(turnedInk.height(), turnedInk.width());
    EXPECT_NEAR(turnedInk.height(), flatInk.width(), 2);
    // Turned about the cell's top-left corner: the glyphs lie above (60, 150) and to its right.
    EXPECT_LE(turnedInk.bottom(), 151);
    // The text now runs up from y 150 for its own width, so its top cannot be higher than 150 -
    // width. The extra pixel here and in the other limits is for rounding at the glyph edges.
    EXPECT_GE(turnedInk.top(), 150 - width - 1);
    EXPECT_GE(turnedInk.left(), 59);
    EXPECT_LE(turnedInk.right(), 60 + 25);
}

TEST(TPainterCanvas, PenModesAndDashes)
{
    QImage image = WhiteImage(60, 30);
    const QImage before = image;
    {
        TPainterCanvas canvas(&image);
        canvas.Pen.Color = clWhite;
        canvas.Pen.Mode = pmXor;
        canvas.MoveTo(0, 3);
        canvas.LineTo(50, 3);
        // Reading a pixel while the canvas is still in use must already show the line just drawn.
        EXPECT_EQ(canvas.Pixel(10, 3), clBlack) << "white xor white";
        canvas.MoveTo(0, 3);
        canvas.LineTo(50, 3);
    }
    EXPECT_EQ(image, before) << "drawing twice in xor mode erases";

    {
        // A new canvas starts with its own pen, so the white xor pen of the block before does not
        // carry over.
        TPainterCanvas canvas(&image);
        canvas.Pen.Style = psDot;
        canvas.Brush.SetStyle(bsClear);
        canvas.MoveTo(0, 10);
        canvas.LineTo(50, 10);
        canvas.Brush.SetStyle(bsSolid); // an opaque background fills the gaps
        canvas.Brush.SetColor(clRed);
        canvas.MoveTo(0, 20);
        canvas.LineTo(50, 20);
        canvas.Pen.Width = 3; // wide pens draw solid
        canvas.MoveTo(0, 26);
        canvas.LineTo(50, 26);
    }
    // A dot is three pixels on and three off, counted from the start of the line; x 6 begins the
    // next dot. In row 10 the gaps show the white picture, in row 20 the red brush.
    const QRgb dots[] = {Black, Black, Black, White, White, White, Black};
    for (int x = 0; x < 7; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(image.pixel(x, 10), dots[x]);
        EXPECT_EQ(image.pixel(x, 20), dots[x] == White ? Red : Black);
    }
    // A pen of width 3 on row 26 covers rows 25 to 27. Columns 3 to 5 would be a gap in the dotted
    // pattern, so black there shows that the line is solid.
    for (int y = 25; y <= 27; ++y)
        for (int x = 3; x <= 6; ++x)
            EXPECT_EQ(image.pixel(x, y), Black) << x << "," << y;
    EXPECT_EQ(image.pixel(10, 24), White);
    EXPECT_EQ(image.pixel(10, 28), White);
}

TEST(TPainterCanvas, PatternBrushTilesFromTheDeviceOrigin)
{
    QImage pattern(2, 2, QImage::Format_RGB32);
    pattern.setPixel(0, 0, Red);
    pattern.setPixel(1, 0, Black);
    pattern.setPixel(0, 1, Black);
    pattern.setPixel(1, 1, Red);
    QImage image = WhiteImage(10, 10);
    {
        TPainterCanvas canvas(&image);
        canvas.Brush.SetBitmap(&pattern);
        canvas.Pen.Style = psClear;
        canvas.Polygon({{1, 1}, {9, 1}, {9, 9}, {1, 9}});
        canvas.SetPixel(0, 0, clLime);
        EXPECT_EQ(canvas.Pixel(0, 0), clLime);
        EXPECT_EQ(canvas.Pixel(10, 0), -1);
    }
    // The pattern pixel is found from the picture's own coordinates modulo 2: (2, 1) takes pattern
    // pixel (0, 1), black, and (3, 1) takes (1, 1), red.
    EXPECT_EQ(image.pixel(1, 1), Red);
    EXPECT_EQ(image.pixel(2, 1), Black);
    EXPECT_EQ(image.pixel(1, 2), Black);
    EXPECT_EQ(image.pixel(2, 2), Red);
    EXPECT_EQ(image.pixel(3, 1), Red);
    EXPECT_EQ(image.pixel(9, 9), White);
}

// The canvas on its own painter keeps runs of lines and pixels and clips to the picture; on a painter the
// caller holds it draws every call at once, unclipped. Both must give the same picture, whatever comes
// between the lines.
TEST(TPainterCanvas, RunsOfLinesDrawTheSamePixelsAsSingleCalls)
{
    // Draw runs twice for each case, once on each kind of canvas, so it must make the same calls
    // both times. It may keep no state between runs, and random numbers have to start from a fixed
    // seed inside it.
    struct Case {
        const char *Name;
        std::function<void(TPainterCanvas &)> Draw;
    };
    // Draws 400 lines from a seed, going through the colours in turn. The coordinates run from -30
    // to 130 over a picture of 100 pixels, so many lines cross an edge or miss it. Every seventh
    // round also sets a pixel, to mix the two kinds of run.
    const auto randomLines = [](TCanvas &canvas, uint32_t seed, std::vector<TColor> colors) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int32_t> at(-30, 130);
        std::uniform_int_distribution<int32_t> near(-3, 3);
        for (int k = 0; k < 400; ++k) {
            canvas.Pen.Color = colors[size_t(k) % colors.size()];
            const int32_t x = at(random), y = at(random);
            canvas.MoveTo(x, y);
            if (k % 5 == 0)
                canvas.LineTo(x + near(random), y + near(random)); // short, sometimes of no length
            else
                canvas.LineTo(at(random), at(random));
            if (k % 7 == 0)
                canvas.SetPixel(at(random), at(random), colors[size_t(k / 7) % colors.size()]);
        }
    };
    const Case cases[] = {
        {"lines of one colour, some off the picture or of no length",
         [&](TPainterCanvas &c) { randomLines(c, 1, {clBlack}); }},
        {"crossing lines and pixels of changing colours",
         [&](TPainterCanvas &c) { randomLines(c, 2, {clBlack, clGray, clRed, clBlack}); }},
        {"lines under and over other figures",
         [&](TPainterCanvas &c) {
             // Lines still held back must reach the picture before the next figure does. Otherwise
             // these grey lines would end up over the rectangle that is meant to cover them.
             randomLines(c, 3, {clGray});
             c.Brush.SetColor(clLime);
             c.Rectangle(20, 20, 70, 60);
             c.Ellipse(50, 40, 95, 90);
             c.Polyline({{0, 50}, {40, 10}, {90, 80}});
             c.TextOut(10, 70, QStringLiteral("Ag"));
             randomLines(c, 4, {clBlack});
             c.FillRect({60, 0, 80, 100});
             c.Draw(5, 5, QImage(8, 8, QImage::Format_RGB32));
             randomLines(c, 5, {clNavy});
         }},
        {"pens that do not keep runs: mixing modes, dashes, wide pens, clear pens",
         [&](TPainterCanvas &c) {
             randomLines(c, 6, {clBlack, clRed});
             // Xor and pmNot depend on what is already there, so a line drawn too late or twice
             // changes the result and does not just hide behind another.
             c.Pen.Mode = pmXor;
             c.Pen.Color = clWhite;
             randomLines(c, 7, {clWhite});
             c.Pen.Mode = pmCopy;
             c.Pen.Style = psDot;
             randomLines(c, 8, {clBlue});
             c.Pen.Style = psClear;
             randomLines(c, 9, {clGreen});
             c.Pen.Style = psSolid;
             c.Pen.Width = 3;
             randomLines(c, 10, {clMaroon});
             c.Pen.Width = 1;
             c.Pen.Mode = pmWhite;
             randomLines(c, 11, {clBlack});
             c.Pen.Mode = pmBlack;
             randomLines(c, 12, {clWhite});
             c.Pen.Mode = pmNot;
             randomLines(c, 13, {clBlack});
         }},
        {"clipping and antialiasing switched between lines",
         [&](TPainterCanvas &c) {
             // Lines drawn before a change of clipping or antialiasing belong to the old setting,
             // even if they are still being held when it changes.
             randomLines(c, 14, {clBlack});
             c.SetClipRect({10, 10, 60, 70});
             randomLines(c, 15, {clRed, clBlack});
             c.ResetClipRect();
             randomLines(c, 16, {clGray});
             c.SetAntialiasing(true);
             randomLines(c, 17, {clBlue});
             c.SetAntialiasing(false);
             randomLines(c, 18, {clGreen});
         }},
        {"polylines and outlines across the picture's edges",
         [&](TPainterCanvas &c) {
             std::mt19937 random(19);
             std::uniform_int_distribution<int32_t> at(-40, 140);
             for (int k = 0; k < 60; ++k) {
                 TPoints points;
                 for (int p = 0; p < 2 + k % 9; ++p)
                     points.push_back({at(random), at(random)});
                 c.Pen.Color = k % 2 ? clGray : clBlack;
                 // The colour is set before the style, because SetColor turns a clear brush solid;
                 // the other way round no polygon here would be left unfilled.
                 c.Brush.SetColor(k % 3 ? clSilver : clAqua);
                 c.Brush.SetStyle(k % 4 ? bsSolid : bsClear);
                 if (k % 2)
                     c.Polyline(points);
                 else
                     c.Polygon(points);
             }
         }},
        {"pixel reads see the lines drawn before them",
         [&](TPainterCanvas &c) {
             c.Pen.Color = clRed;
             for (int32_t y = 0; y < 100; y += 3) {
                 c.MoveTo(0, y);
                 c.LineTo(100, y);
                 // The next colour depends on the pixel read, so a wrong read shows in the
                 // picture. The first line is red and makes the second black; that makes the third
                 // yellow, and yellow it stays. A read that missed the first line would find white
                 // and make the second line yellow.
                 c.Pen.Color = c.Pixel(50, y) == clRed ? clBlack : clYellow;
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QImage runs = WhiteImage(100, 100);
        QImage single = WhiteImage(100, 100);
        {
            TPainterCanvas canvas(&runs);
            c.Draw(canvas);
        }
        {
            // The painter is declared before the canvas that uses it, so it is destroyed after it.
            QPainter painter(&single);
            TPainterCanvas canvas(painter);
            c.Draw(canvas);
        }
        // Two blank pictures would also be equal, so the case must first have drawn something.
        EXPECT_NE(runs, WhiteImage(100, 100));
        EXPECT_EQ(runs, single) << FirstDifference(runs, single);
    }
}

} // namespace CanvasTest

namespace CanvasTest {

TEST(TBrush, SettingAColourMakesAClearBrushSolid)
{
    TBrush brush;
    brush.SetStyle(bsClear);
    brush.SetColor(clRed);
    EXPECT_EQ(brush.Style(), bsSolid);
    brush.SetStyle(bsCross);
    brush.SetColor(clBlue);
    EXPECT_EQ(brush.Style(), bsCross) << "only a clear brush changes";
    // The constructor takes colour and style together and keeps the style as given; the change to
    // solid belongs to SetColor.
    EXPECT_EQ(TBrush(clRed, bsClear, nullptr).Style(), bsClear);
}

} // namespace CanvasTest
