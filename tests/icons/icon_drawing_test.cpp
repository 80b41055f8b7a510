// The drawing rules of vector icons: defaults, colours, the carried-over pen, relative points, scale
// and shift, and what the painter surface puts on the pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/check.h"
#include "icons/icon_drawing.h"
#include "icons/icon_painter.h"
#include "tests/icons/recording_icon_graphics.h"

namespace IconDrawingTest {

// Absorbs float rounding in scaled coordinates, which are far larger than this in the tests.
constexpr float Tol = 1e-4f;

// Everything but kind and points keeps the defaults, so the shape is outlined, filled, absolute
// and has a pen one pixel wide unless the test changes it.
TIconShapeSet OneShape(uint8_t kind, TPointsArray points)
{
    TIconShapeSet icon;
    NewIconShapeSet(1, icon);
    icon[0].Kind = kind;
    icon[0].Points = std::move(points);
    return icon;
}

// The scale stands between the two shifts, in the order DrawIconShapeSetOn takes them; swapping
// scale and dy would compile silently.
TRecordingIconGraphics Record(const TIconShapeSet &icon, int dx, float scale, int dy)
{
    TRecordingIconGraphics g;
    DrawIconShapeSetOn(g, icon, dx, scale, dy);
    return g;
}

// Takes a corner and a size, not two corners, whichever way the icon described the box.
void ExpectBox(const TIconBox &actual, float x, float y, float w, float h)
{
    EXPECT_NEAR(actual.X, x, Tol);
    EXPECT_NEAR(actual.Y, y, Tol);
    EXPECT_NEAR(actual.Width, w, Tol);
    EXPECT_NEAR(actual.Height, h, Tol);
}

void ExpectPoint(const TIconPoint &actual, float x, float y)
{
    EXPECT_NEAR(actual.X, x, Tol);
    EXPECT_NEAR(actual.Y, y, Tol);
}

// Returns true when the pixel differs clearly from the white background.
bool Inked(const QImage &image, int x, int y)
{
    // QImage::pixel has no valid result outside the image, so such positions count as empty.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return false;
    // The threshold lies well below white (255), so faint smoothing beside a line is not taken for
    // ink.
    return qGray(image.pixel(x, y)) < 200;
}

// A new QImage holds uninitialised pixels, so it must be filled before ink can be told from
// background.
QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace IconDrawingTest

// Resizes a changed set from one shape to three and back to one. Existing shapes must have their
// fields reset, not just the added ones, while their points survive.
TEST(NewIconShapeSet, GivesEveryShapeTheDefaultsAndKeepsPoints)
{
    using namespace IconDrawingTest;
    TIconShapeSet icon;
    NewIconShapeSet(1, icon);
    icon[0].Points = {{0.5f, 0.5f}};
    // A value unlike the default shows that the second call resets the field.
    icon[0].PenColor = 0x12345678u;
    NewIconShapeSet(3, icon);
    ASSERT_EQ(icon.size(), 3u);
    for (size_t i = 0; i < icon.size(); ++i) {
        SCOPED_TRACE(i);
        const TIconShape &s = icon[i];
        EXPECT_EQ(s.Kind, IconPolyline);
        EXPECT_EQ(s.PenColor, MakeARGB(255, 0, 0, 0));
        // Only the first shape gets a width of its own. Zero in the later ones means that the pen
        // keeps the width it already has, as the carry-over test below shows.
        EXPECT_EQ(s.PenWidth, i == 0 ? 1.0f : 0.0f);
        // Minus one likewise stands for an unset cap or join, which leaves the pen's current one
        // in force.
        EXPECT_EQ(s.StartCap, -1);
        EXPECT_EQ(s.EndCap, -1);
        EXPECT_EQ(s.LineJoin, -1);
        EXPECT_EQ(s.DashStyle, 0);
        EXPECT_EQ(s.FillColor, 0xFFFFFFFFu);
        EXPECT_EQ(s.FillColor2, 0xFFFFFFFFu);
        EXPECT_EQ(s.GradientFrom, TIconPoint{});
        EXPECT_EQ(s.GradientTo, TIconPoint{});
        EXPECT_TRUE(s.Outline);
        EXPECT_FALSE(s.ScalePenWidth);
        EXPECT_TRUE(s.Filled);
        EXPECT_FALSE(s.GradientFill);
        EXPECT_TRUE(s.Absolute);
    }
    EXPECT_EQ(icon[0].Points, (TPointsArray{{0.5f, 0.5f}})) << "points are not touched";
    EXPECT_TRUE(icon[2].Points.empty());
    NewIconShapeSet(1, icon);
    EXPECT_EQ(icon.size(), 1u);
}

TEST(IconColours, ArgbRoutines)
{
    using namespace IconDrawingTest;
    EXPECT_EQ(MakeARGB(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    // The alpha of the second argument is dropped and replaced: 160 is 0xA0, so 0xFFABCDEF becomes
    // 0xA0ABCDEF.
    EXPECT_EQ(MakeARGBFromRGB(160, 0xFFABCDEFu), 0xA0ABCDEFu);
    // Window-system colour 0x000080FF is red 255, green 128, blue 0.
    EXPECT_EQ(ColorToARGB(0x000080FF, 255), MakeARGB(255, 255, 128, 0));
    EXPECT_EQ(ColorToARGB(clNavy, 7), MakeARGB(7, 0, 0, 128));
    // A system colour depends on the platform, so the expected value is built from the resolved
    // one: red sits in the lowest byte, then green, then blue.
    const TColor face = ResolveSystemColor(SysColorBtnFace);
    EXPECT_GE(face, 0);
    EXPECT_EQ(ColorToARGB(SysColorBtnFace, 255),
              MakeARGB(255, uint8_t(face), uint8_t(face >> 8), uint8_t(face >> 16)));
    // An ordinary colour passes through unchanged, so callers may resolve any colour without
    // testing it first.
    EXPECT_EQ(ResolveSystemColor(clRed), clRed);
}

TEST(DrawIconShapeSet, EmptyIconDrawsNothingAndInactivePainterIsRefused)
{
    using namespace IconDrawingTest;
    EXPECT_TRUE(Record({}, 0, 10, 0).Calls.empty());

    QImage image = WhiteImage(8, 8);
    QPainter painter(&image);
    EXPECT_EQ(DrawIconShapeSet(painter, {}, 0, 8, 0), IconStatusOk);
    painter.end();

    QPainter inactive;
    // The refused icon has something to draw, so the status comes from the inactive painter and
    // not from an empty icon.
    const TIconShapeSet line = OneShape(IconPolyline, {{0, 0}, {1, 1}});
    EXPECT_EQ(DrawIconShapeSet(inactive, line, 0, 8, 0), IconStatusNoSurface);
}

// Each point is scaled and then shifted. For the accumulated offsets, (0.2, 0.1) becomes (0.2 · 10
// + 1, 0.1 · 10 − 2) = (3, −1); the next offset leads to (0.6, 0.1), thus (7, −1), and the last to
// (0.6, 0.3), thus (7, 1). Read as positions, the same numbers give (3, −1), (5, −2) and (1, 0).
TEST(DrawIconShapeSet, PolylinesResolveOffsetsScaleAndShift)
{
    using namespace IconDrawingTest;
    struct Case {
        const char *Name;
        TPointsArray Points;
        bool Absolute;
        std::vector<std::pair<TIconPoint, TIconPoint>> Lines; // at scale 10, shift (1, -2)
    };
    // Fewer than two points make an empty polyline, not an error; the other kinds throw when short
    // of points.
    const Case cases[] = {
        {"no point", {}, false, {}},
        {"one point", {{0.5f, 0.5f}}, false, {}},
        {"two points", {{0.1f, 0.2f}, {0.3f, 0}}, false, {{{2, 0}, {5, 0}}}},
        {"offsets accumulate",
         {{0.2f, 0.1f}, {0.4f, 0}, {0, 0.2f}},
         false,
         {{{3, -1}, {7, -1}}, {{7, -1}, {7, 1}}}},
        {"positions", {{0.2f, 0.1f}, {0.4f, 0}, {0, 0.2f}}, true, {{{3, -1}, {5, -2}}, {{5, -2}, {1, 0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TIconShapeSet icon = OneShape(IconPolyline, c.Points);
        icon[0].Absolute = c.Absolute;
        // Adding up offsets in place would spoil the icon for its next drawing, so the whole set
        // is compared afterwards.
        const TIconShapeSet before = icon;
        const TRecordingIconGraphics g = Record(icon, 1, 10, -2);
        EXPECT_EQ(icon, before) << "the icon is never modified";
        // The recorder gets one call per segment, so n points give n − 1 lines.
        ASSERT_EQ(g.Calls.size(), c.Lines.size());
        for (size_t i = 0; i < c.Lines.size(); ++i) {
            EXPECT_EQ(g.Calls[i].What, "line");
            ExpectPoint(g.Calls[i].Points[0], c.Lines[i].first.X, c.Lines[i].first.Y);
            ExpectPoint(g.Calls[i].Points[1], c.Lines[i].second.X, c.Lines[i].second.Y);
        }
    }
}

TEST(DrawIconShapeSet, RectanglesEllipsesAndPolygonsShiftOnlyPositions)
{
    using namespace IconDrawingTest;
    // A rectangle given by opposite corners covers the same area as one given by corner and size.
    for (const bool absolute : {true, false}) {
        SCOPED_TRACE(absolute ? "rectangle by corners" : "rectangle by size");
        // Both forms describe a box from (0.2, 0.2) that is 0.6 wide and 0.4 high. At scale 100
        // the corner lands on (20 + 3, 20 + 4), while the size stays 60 × 40: shifting the size
        // too would stretch the icon.
        TIconShapeSet icon = OneShape(IconRectangle, absolute ? TPointsArray{{0.2f, 0.2f}, {0.8f, 0.6f}}
                                                              : TPointsArray{{0.2f, 0.2f}, {0.6f, 0.4f}});
        icon[0].Absolute = absolute;
        const TRecordingIconGraphics g = Record(icon, 3, 100, 4);
        ASSERT_EQ(g.Calls.size(), 2u);
        EXPECT_EQ(g.Calls[0].What, "fillrect");
        EXPECT_EQ(g.Calls[1].What, "rect");
        ExpectBox(g.Calls[0].Box, 23, 24, 60, 40);
        ExpectBox(g.Calls[1].Box, 23, 24, 60, 40);
    }
    // An ellipse reads corner and size whatever Absolute says.
    for (const bool absolute : {true, false}) {
        SCOPED_TRACE(absolute ? "ellipse, absolute" : "ellipse, relative");
        // Taken as opposite corners, these points would give a box only 15 wide at scale 100
        // instead of 40.
        TIconShapeSet icon = OneShape(IconEllipse, {{0.25f, 0.25f}, {0.4f, 0.4f}});
        icon[0].Absolute = absolute;
        const TRecordingIconGraphics g = Record(icon, 0, 100, 0);
        ASSERT_EQ(g.Calls.size(), 2u);
        EXPECT_EQ(g.Calls[0].What, "fillellipse");
        ExpectBox(g.Calls[1].Box, 25, 25, 40, 40);
    }
    // The offsets lead to (0.6, 0.6) for the third point, which is drawn at (6 + 2, 6 + 1) = (8,
    // 7). The shift is added once, not once per offset.
    TIconShapeSet polygon = OneShape(IconPolygon, {{0.1f, 0.1f}, {0.5f, 0}, {0, 0.5f}});
    polygon[0].Absolute = false;
    const TRecordingIconGraphics g = Record(polygon, 2, 10, 1);
    ASSERT_EQ(g.Calls.size(), 2u);
    EXPECT_EQ(g.Calls[0].What, "fillpolygon");
    EXPECT_EQ(g.Calls[1].What, "polygon");
    ASSERT_EQ(g.Calls[1].Points.size(), 3u);
    ExpectPoint(g.Calls[1].Points[2], 8, 7);
}

TEST(DrawIconShapeSet, ArcBoxesFollowScaleAndShift)
{
    using namespace IconDrawingTest;
    // The third point holds the start angle and the sweep in degrees, so neither scale nor shift
    // may touch it. The box corner becomes (0.1 · 20 − 1, 0.1 · 20 + 2) = (1, 4) and its side 0.5
    // · 20 = 10.
    TIconShapeSet inBox = OneShape(IconArcInBox, {{0.1f, 0.1f}, {0.5f, 0.5f}, {-90, 180}});
    TRecordingIconGraphics g = Record(inBox, -1, 20, 2);
    ASSERT_EQ(g.Calls.size(), 1u) << "an arc is never filled";
    EXPECT_EQ(g.Calls[0].What, "arc");
    ExpectBox(g.Calls[0].Box, 1, 4, 10, 10);
    EXPECT_EQ(g.Calls[0].Start, -90);
    EXPECT_EQ(g.Calls[0].Sweep, 180);

    // Here the second point is a radius per axis: the box starts at 50 − 35 = 15 and is twice the
    // radius, 70, wide.
    const TIconShapeSet byCentre = OneShape(IconArcByCentre, {{0.5f, 0.5f}, {0.35f, 0.35f}, {0, 360}});
    g = Record(byCentre, 0, 100, 0);
    ASSERT_EQ(g.Calls.size(), 1u);
    ExpectBox(g.Calls[0].Box, 15, 15, 70, 70);
    EXPECT_EQ(g.Calls[0].Sweep, 360);
}

// One pen lives through the whole drawing, and a shape changes only the parts it sets. Reordering
// shapes or skipping one can therefore change how later shapes look.
TEST(DrawIconShapeSet, PenIsCarriedOverFromShapeToShape)
{
    using namespace IconDrawingTest;
    TIconShapeSet icon;
    NewIconShapeSet(6, icon);
    for (TIconShape &s : icon) {
        s.Kind = IconPolyline;
        s.Points = {{0, 0}, {1, 0}};
    }
    // The first shape sets every part of the pen to something other than its starting value, so
    // each carried part is visible in the later lines.
    icon[0].PenWidth = 3;
    icon[0].StartCap = IconCapRound;
    icon[0].EndCap = IconCapArrowAnchor;
    icon[0].LineJoin = IconJoinBevel;
    icon[0].DashStyle = IconDash;
    icon[0].PenColor = 0xFF112233u;
    // Shape 1 sets nothing: width, caps and join carry on; colour and dash are applied afresh.
    // Shape 2 is not outlined: it strokes with the pen as shape 1 left it.
    icon[2].Outline = false;
    icon[2].PenColor = 0xFF00FF00u;
    icon[2].PenWidth = 9;
    // Shape 3 is a filled polygon without outline: no border, and the pen stays as it was.
    icon[3].Kind = IconPolygon;
    icon[3].Outline = false;
    icon[3].PenWidth = 7;
    icon[3].Points = {{0, 0}, {1, 0}, {1, 1}};
    // Shape 4 is of an unknown kind: it draws nothing, but its pen fields reach the pen.
    icon[4].Kind = 6;
    icon[4].PenWidth = 5;
    icon[4].EndCap = IconCapFlat;
    icon[5].PenColor = 0xFF445566u;

    const TRecordingIconGraphics g = Record(icon, 0, 10, 0);
    const std::vector<TRecordedIconCall> lines = g.Of("line");
    // The four lines come from shapes 0, 1, 2 and 5.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Pen, (TIconPen{0xFF112233u, 3, IconCapRound, IconCapArrowAnchor, IconJoinBevel, IconDash}));
    // Colour and dash come back to the shape's own defaults, black and solid, while width, caps
    // and join are still those of shape 0.
    const TIconPen carried{0xFF000000u, 3, IconCapRound, IconCapArrowAnchor, IconJoinBevel, IconDashSolid};
    EXPECT_EQ(lines[1].Pen, carried);
    EXPECT_EQ(lines[2].Pen, carried);
    EXPECT_TRUE(g.Of("polygon").empty());
    EXPECT_EQ(g.Of("fillpolygon").size(), 1u);
    // Width 5 and the flat end cap come from the undrawn shape 4, the round start cap and the join
    // still from shape 0.
    EXPECT_EQ(lines[3].Pen, (TIconPen{0xFF445566u, 5, IconCapRound, IconCapFlat, IconJoinBevel, IconDashSolid}));

    // A new drawing starts again from a black pen one pixel wide with flat caps.
    TIconShapeSet plain = OneShape(IconPolyline, {{0, 0}, {1, 1}});
    // The default width of a first shape is 1, which would hide the pen's own starting width; zero
    // lets it show.
    plain[0].PenWidth = 0;
    EXPECT_EQ(Record(plain, 0, 10, 0).Calls[0].Pen, TIconPen{});
}

TEST(DrawIconShapeSet, PenWidthScalesOnlyWhenAsked)
{
    using namespace IconDrawingTest;
    struct Case {
        float Width;
        bool Scaled;
        float IconScale;
        float Pixels;
    };
    // A scaled width is a fraction of the icon, as in 0.1 · 32 = 3.2 and 0.125 · 73 = 9.125; an
    // unscaled one is in pixels and stays 1 at any scale.
    const Case cases[] = {{0.1f, true, 32, 3.2f}, {1, false, 32, 1}, {1, false, 7, 1}, {0.125f, true, 73, 9.125f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.IconScale);
        TIconShapeSet icon = OneShape(IconPolyline, {{0, 0}, {1, 1}});
        icon[0].PenWidth = c.Width;
        icon[0].ScalePenWidth = c.Scaled;
        EXPECT_NEAR(Record(icon, 0, c.IconScale, 0).Calls[0].Pen.Width, c.Pixels, Tol);
    }
}

TEST(DrawIconShapeSet, GradientPointsAreScaledAndShifted)
{
    using namespace IconDrawingTest;
    TIconShapeSet icon = OneShape(IconRectangle, {{0, 0}, {1, 1}});
    icon[0].GradientFill = true;
    icon[0].GradientFrom = {0.2f, 0.2f};
    icon[0].GradientTo = {0.7f, 0.9f};
    icon[0].FillColor = 0xFF0000FFu;
    icon[0].FillColor2 = 0x80FF0000u;
    // Scale 1 without a shift hands the gradient points on as they are stored. The fill comes
    // before the border, so the first call carries the brush.
    TRecordingIconGraphics g = Record(icon, 0, 1, 0);
    const TIconBrush stored = g.Calls[0].Brush;
    EXPECT_TRUE(stored.Gradient);
    ExpectPoint(stored.From, 0.2f, 0.2f);
    ExpectPoint(stored.To, 0.7f, 0.9f);
    EXPECT_EQ(stored.Color, 0xFF0000FFu);
    EXPECT_EQ(stored.Color2, 0x80FF0000u);
    g = Record(icon, 2, 32, 0);
    // 0.2 · 32 + 2 = 8.4 across, and 6.4 down, where nothing is shifted. The gradient thus moves
    // along with its shape.
    ExpectPoint(g.Calls[0].Brush.From, 8.4f, 6.4f);

    // Polylines and arcs make no brush, whatever Filled says.
    TIconShapeSet strokes;
    NewIconShapeSet(2, strokes);
    strokes[0].Points = {{0, 0}, {1, 1}};
    strokes[1].Kind = IconArcInBox;
    strokes[1].Points = {{0, 0}, {1, 1}, {0, 90}};
    for (const TRecordedIconCall &c : Record(strokes, 0, 10, 0).Calls)
        EXPECT_EQ(c.What.rfind("fill", 0), std::string::npos) << c.What;
}

TEST(DrawIconShapeSet, ShapeShortOfPointsStopsTheDrawing)
{
    using namespace IconDrawingTest;
    struct Case {
        uint8_t Kind;
        size_t Points;
    };
    // The boxed kinds get one point too few, and the polygon gets none.
    const Case cases[] = {{IconRectangle, 1}, {IconEllipse, 1}, {IconArcInBox, 2}, {IconArcByCentre, 2}, {IconPolygon, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        TIconShapeSet icon;
        NewIconShapeSet(3, icon);
        // The shapes around the short one are complete, so a missing first line or an extra last
        // one would show up in the calls.
        icon[0].Points = {{0, 0}, {1, 1}};
        icon[1].Kind = c.Kind;
        icon[1].Points.assign(c.Points, TIconPoint{0.5f, 0.5f});
        icon[2].Points = {{0, 1}, {1, 0}};
        // The recorder is created here rather than through Record because it must outlive the
        // exception to be inspected.
        TRecordingIconGraphics g;
        EXPECT_THROW(DrawIconShapeSetOn(g, icon, 0, 10, 0), EInternalError);
        ASSERT_EQ(g.Calls.size(), 1u) << "what was drawn before stays, nothing after";
        EXPECT_EQ(g.Calls[0].What, "line");
    }
}

// What the painter puts on pixels: one-pixel lines on whole coordinates stay one row wide, caps are
// drawn per end, and arc angles are true angles on an elongated ellipse.
TEST(TPainterIconGraphics, OnePixelLineOnWholeCoordinateCoversOneRow)
{
    using namespace IconDrawingTest;
    QImage image = WhiteImage(20, 20);
    {
        // The inner block ends the painting before the pixels are read.
        QPainter painter(&image);
        TPainterIconGraphics g(painter);
        g.DrawLine(TIconPen{}, {2, 10}, {17, 10});
    }
    // Full black on the row and no ink on its neighbours means the line was not smeared over two
    // rows.
    EXPECT_EQ(qGray(image.pixel(10, 10)), 0);
    EXPECT_FALSE(Inked(image, 10, 9));
    EXPECT_FALSE(Inked(image, 10, 11));
}

TEST(TPainterIconGraphics, CapsAreDrawnPerEnd)
{
    using namespace IconDrawingTest;
    struct Case {
        int32_t Cap;
        bool BeyondEnd;   // ink 2 px past the end point, on the line
        bool WiderAtEnd;  // ink beside the line, 10 px before the end, wider than the pen
    };
    const Case cases[] = {{IconCapFlat, false, false},
                          {IconCapSquare, true, false},
                          {IconCapRound, true, false},
                          {IconCapTriangle, true, false},
                          {IconCapArrowAnchor, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Cap);
        QImage image = WhiteImage(60, 40);
        {
            QPainter painter(&image);
            TPainterIconGraphics g(painter);
            // The line is 6 wide and ends at x = 45, so it reaches 3 to each side and a cap may
            // reach 48 at most. Column 47 tells whether there is a cap, column 49 must stay empty,
            // and row 25 lies outside the line's own width, so only the arrowhead can ink it.
            TIconPen pen;
            pen.Width = 6;
            pen.EndCap = c.Cap;
            g.DrawLine(pen, {5, 20}, {45, 20});
        }
        EXPECT_TRUE(Inked(image, 44, 20));
        EXPECT_EQ(Inked(image, 47, 20), c.BeyondEnd);
        EXPECT_EQ(Inked(image, 35, 25), c.WiderAtEnd);
        EXPECT_FALSE(Inked(image, 3, 20)) << "the start keeps its flat cap";
        EXPECT_FALSE(Inked(image, 49, 20)) << "no cap reaches past half the pen width (arrow: its tip)";
    }
}

TEST(TPainterIconGraphics, ArcAnglesAreTrueAnglesOnAnEllipse)
{
    using namespace IconDrawingTest;
    // Box 200 × 100 around (100, 50): the true 45-degree ray meets the ellipse at (144.7, 94.7); the
    // parameter angle 45 would end at (170.7, 85.4).
    QImage image = WhiteImage(220, 120);
    {
        QPainter painter(&image);
        TPainterIconGraphics g(painter);
        TIconPen pen;
        pen.Width = 3;
        // On the 45-degree ray both offsets from the centre are equal: 100 · 50 / √(100² + 50²) =
        // 44.7. Angles grow downwards on the image, so the arc ends below and to the right of the
        // centre.
        g.DrawArc(pen, {0, 0, 200, 100}, 0, 45);
    }
    EXPECT_TRUE(Inked(image, 199, 50)) << "starts at 0 degrees";
    EXPECT_TRUE(Inked(image, 146, 94));
    // This point is on the ellipse too, but at about 62 degrees, so ink here would mean that the
    // arc ran too far.
    EXPECT_FALSE(Inked(image, 125, 98)) << "stops at the true 45-degree ray";
}

TEST(StartGdiPlus, StartsWhileTheGuiRunsAndShutsDownItsOwnToken)
{
    const uintptr_t token = StartGdiPlus();
    EXPECT_NE(token, 0u);
    // The test sets the running flag and the token itself, since ShutdownGdiPlus is checked
    // against these globals.
    GdiPlusRunning = true;
    GdiPlusToken = token;
    // A token that does not match must change nothing; only the matching one clears both the flag
    // and the stored token.
    ShutdownGdiPlus(token + 1);
    EXPECT_TRUE(GdiPlusRunning) << "another token leaves the drawing running";
    ShutdownGdiPlus(token);
    EXPECT_FALSE(GdiPlusRunning);
    EXPECT_EQ(GdiPlusToken, 0u);
}
