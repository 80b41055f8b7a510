/*
 * Draws straight track pieces on a recording canvas and checks the strokes that come out: how
 * many, in what order, where, in which colours, and what pen, brush and font the canvas holds
 * afterwards. Most tests run a table of cases through one loop that clears the recorded calls,
 * builds a fresh piece, adjusts it and draws it with a set of flag bits. The canvas, the view and
 * the global settings are shared by the rows of a test, so a row that changes them affects the
 * next one unless the loop sets them again.
 */
#include "track/straight_rail.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/window_routines.h"
#include "foundation/system_routines.h"
#include "tests/test_support.h"
#include "tests/track/draw_test_support.h"
#include "track/rail_draw_common.h"

namespace StraightRailDrawTest {

using DrawTest::TDrawSummary;
using TSpyStraight = DrawTest::TSpy<TStraightRail>;

// Goes to the summary together with the route colour, and is also the pen width expected of a rail
// stroke; outline strokes are 1 pixel wide, so the two stay apart only while this is above 1.
constexpr int32_t RailPx = 2;  // rail width 1 mm at zoom 2
constexpr TColor Route = clLime;

// Fixture with the view at zoom 2 and pieces starting at plan point (100, 100). With no view
// offset that start lies at pixel (200, 200), which is where the literal pixel values in the tests
// come from.
class StraightDraw : public DrawTest::TDrawFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that the zoom set below is the one that stands.
        DrawTest::TDrawFixture::SetUp();
        View.Zoom = 2;
    }

    /** A straight piece from (100, 100) leaving in `heading` degrees. */
    std::unique_ptr<TSpyStraight> Straight(double length = 230, double heading = 0, TRailMetrics m = DrawTest::H0())
    {
        // The piece is a spy: besides drawing, it notes events such as "joint" and "accessories",
        // which the tests compare separately from the canvas calls.
        return std::make_unique<TSpyStraight>(Canvas, QStringLiteral("G1"), QStringLiteral("61110"), m,
                                              TrackTest::J(100, 100, heading), length, false);
    }

    // Counts everything recorded since the last ClearCalls, so a loop has to clear the canvas
    // before each draw.
    TDrawSummary Summary() const { return TDrawSummary::Of(Canvas.Calls(), RailPx, Route); }
};

// Which strokes each drawing flag lets through, on a 230 mm straight with H0 sleepers (34 of them).
TEST_F(StraightDraw, DrawingFlagsChooseTheStrokes)
{
    // One row is a flag word, a change to the piece, and the strokes and events that must follow.
    // Strokes a row does not name keep their default in the expected counts, so an unexpected
    // extra stroke fails the row too.
    struct Case {
        const char *Name;
        int32_t Flags;
        // A plain function pointer, so the lambdas in the table cannot capture; they work on the
        // piece they are handed and on constants.
        void (*Prepare)(TStraightRail &);
        DrawTest::TStrokeCounts Expected;
        QStringList Events;
    };
    const auto none = [](TStraightRail &) {};
    // The events of an ordinary pass in their required order; the two "joint" entries are the two
    // ends of the piece.
    const QStringList all{"accessories", "joint", "joint", "on top"};
    // Rows are best read in pairs that differ in one bit: 0x0C80 and 0x0C90 differ in 0x10, which
    // adds the 34 sleepers, and 0x0080 and 0x0480 differ in 0x400, which adds the third rail line
    // when the metrics have a centre rail. Five texts are a single label, four halo copies and the
    // text itself.
    const Case cases[] = {
        {"painter's main pass without sleepers", 0x0C80, none, {.RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"main pass with sleepers", 0x0C90, none, {.Sleepers = 34, .RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"roadbed pass", 0x3ED, none, {.RoadbedBands = 1}, {"ballast"}},
        {"start tick", 0x0000, none, {.RailLines = 2, .ThinLines = 3, .Texts = 5}, all},
        {"centre line instead of rails", 0x40081, none, {.RailLines = 1, .ThinLines = 2, .Texts = 5}, all},
        {"rails hidden", 0x0081, none, {.ThinLines = 2, .Texts = 5}, all},
        {"no outline", 0x00C0, none, {.RailLines = 2, .Texts = 5}, all},
        {"route mark", 0x10080, none, {.RailLines = 2, .ThinLines = 2, .RouteLines = 1, .Texts = 5}, all},
        {"no separators, label or accessories", 0x018C, none, {.RailLines = 2, .ThinLines = 2}, {}},
        {"accessories kept by [TaO]", 0x018C, [](TStraightRail &p) { p.PropFlags = TRailProp::TaO; },
         {.RailLines = 2, .ThinLines = 2}, {"accessories", "on top"}},
        {"centre rail", 0x0480, [](TStraightRail &p) { p.Metrics.HasCenterRail = 1; },
         {.RailLines = 3, .ThinLines = 2, .Texts = 5}, all},
        {"centre rail not asked for", 0x0080, [](TStraightRail &p) { p.Metrics.HasCenterRail = 1; },
         {.RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"second band outline", 0x0080, [](TStraightRail &p) { p.Metrics.SecondTrackOffset = 40; p.Metrics.SecondTrackWidth = 20; },
         {.RailLines = 2, .ThinLines = 4, .Texts = 5}, all},
        {"bridge deck without roadbed", 0x00A0, [](TStraightRail &p) { p.SetBridgeTunnel(2); },
         {.Decks = 1, .RailLines = 2, .ThinLines = 2, .Texts = 5}, {"ballast", "accessories", "joint", "joint", "on top"}},
        {"bridge deck off in previews", 0x0082, [](TStraightRail &p) { p.SetBridgeTunnel(2); },
         {.RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"bridge with [-RB]", 0x0080, [](TStraightRail &p) { p.SetBridgeTunnel(2); p.PropFlags = TRailProp::NoRoadbed; },
         {.RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"[-RB2D] keeps the ballast accessories", 0x3ED, [](TStraightRail &p) { p.PropFlags = TRailProp::NoRoadbed2D; },
         {}, {"ballast"}},
        {"colour fill", 0x0880, [](TStraightRail &p) { p.Color = clRed; },
         {.Fills = 1, .RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"colour without the fill flag", 0x0080, [](TStraightRail &p) { p.Color = clRed; },
         {.RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"sleepers hidden by the metrics", 0x0090, [](TStraightRail &p) { p.Metrics.SleeperOption = -1; },
         {.RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
        {"sleepers hidden by [-TS]", 0x0090, [](TStraightRail &p) { p.PropFlags = TRailProp::NoSleepers; },
         {.RailLines = 2, .ThinLines = 2, .Texts = 5}, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        // A new piece per row keeps property flags, colour and structure from leaking into the
        // next row, and its event list starts empty.
        auto piece = Straight();
        c.Prepare(*piece);
        piece->Draw(Dc(Canvas, c.Flags));
        const TDrawSummary s = Summary();
        // The cast compares only the stroke counts; the drawn texts are left out of the comparison
        // and appear in the failure message instead.
        EXPECT_EQ(static_cast<const DrawTest::TStrokeCounts &>(s), c.Expected) << s.TextsDrawn.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(piece->EventNames(), c.Events);
    }
}

// The start tick runs into the piece from 1/20 to 1/4 of the library sleeper width the view carries.
TEST_F(StraightDraw, StartTickTakesTheViewsLibrarySleeperWidth)
{
    struct Case {
        double Width;
        // Width 40 gives 40 / 20 = 2 mm and 40 / 4 = 10 mm from the joint, so x runs from (100 +
        // 2) * 2 = 204 to (100 + 10) * 2 = 220. Width 80 doubles both distances: 208 to 240.
        TPoints Tick; // at zoom 2 from joint 0 at (100, 100)
    } cases[] = {{40, {{204, 200}, {220, 200}}}, {80, {{208, 200}, {240, 200}}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Width);
        Canvas.ClearCalls();
        // Only the view's width changes between the rows while the piece keeps its metrics, so a
        // tick taken from the piece's own sleepers would fail one of them.
        View.LibrarySleeperWidth = c.Width;
        Straight()->Draw(Dc(Canvas, 0x0000));
        const auto &calls = Canvas.Calls();
        // Searches all calls because this test fixes the tick's position, not its place in the
        // drawing order.
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const TCanvasCall &call) {
            return call.Primitive == TCanvasPrimitive::Line && call.Points == c.Tick;
        })) << Canvas.Dump().toStdString();
    }
}

// The strokes come in the drawing's order and lie where the piece is: rails on the gauge, outline on
// the sleeper ends, separators at both joints, the label after the separators.
TEST_F(StraightDraw, StrokesLieOnThePieceInOrder)
{
    // A shifted view and a heading of 30 degrees make sure that neither the offset nor the
    // rotation is lost; with zero offset and heading 0 such an error would not show.
    View.OffsetX = 10;
    View.OffsetY = -20;
    auto piece = Straight(230, 30);
    piece->Draw(Dc(Canvas, 0x0C80));
    const auto &calls = Canvas.Calls();
    ASSERT_GE(calls.size(), 4u) << Canvas.Dump().toStdString();
    const TJunctionPoint &j0 = piece->Joints[0];
    const TJunctionPoint &j1 = piece->Joints[1];
    const auto line = [&](const TCoord &a, const TCoord &b) { return TPoints{View.PlanToScreen(a), View.PlanToScreen(b)}; };
    // The sign changes from one end to the other because the two joints face opposite ways: the
    // same side of the track is +8.25 at joint 0 and -8.25 at joint 1. 8.25 is half the 16.5
    // gauge, and the 14 used for the outline is half the 28 mm sleeper width.
    EXPECT_EQ(calls[0].Points, line(TRail::PointBeside(j0, 8.25), TRail::PointBeside(j1, -8.25)));
    EXPECT_EQ(calls[1].Points, line(TRail::PointBeside(j0, -8.25), TRail::PointBeside(j1, 8.25)));
    EXPECT_EQ(calls[2].Points, line(TRail::PointBeside(j0, 14), TRail::PointBeside(j1, -14)));
    EXPECT_EQ(calls[3].Points, line(TRail::PointBeside(j0, -14), TRail::PointBeside(j1, 14)));
    EXPECT_EQ(calls[0].Pen.Width, RailPx);
    EXPECT_EQ(calls[2].Pen.Width, 1);
    ASSERT_EQ(piece->Events.size(), 4u);
    // The 4 matches the two rails and two outline strokes checked above. The joint events add no
    // canvas calls of their own here, which is why the next call, number 4, is already the label's
    // text.
    EXPECT_EQ(piece->Events[1], (DrawTest::TSpyEvent{"joint", 4}));
    EXPECT_EQ(piece->MarkedJoints[0].X, j0.X);
    EXPECT_EQ(piece->MarkedJoints[1].X, j1.X);
    EXPECT_EQ(piece->MarkerWidths, (std::vector<float>{0, 0}));
    EXPECT_EQ(calls[4].Primitive, TCanvasPrimitive::Text);
}

// The bridge deck is a silver band three gauges wide; the roadbed band is 1.6 sleeper widths wide with
// the noise brush, or the checker brush when both ends lie in a tunnel.
TEST_F(StraightDraw, BedBandsHaveTheirWidthsAndBrushes)
{
    auto bridge = Straight();
    bridge->SetBridgeTunnel(2);
    bridge->Draw(Dc(Canvas, 0x00A0));
    const TCanvasCall deck = Canvas.CallsOf(TCanvasPrimitive::Polygon).at(0);
    // Half of three gauges is 24.75 mm to each side of the joint. Corners 0 and 3 both lie at
    // joint 0, so the polygon goes out along one side and returns along the other.
    EXPECT_EQ(deck.Points[0], View.PlanToScreen(TRail::PointBeside(bridge->Joints[0], 1.5 * 16.5)));
    EXPECT_EQ(deck.Points[3], View.PlanToScreen(TRail::PointBeside(bridge->Joints[0], -1.5 * 16.5)));
    EXPECT_EQ(deck.Brush.Color(), clSilver);

    struct Case {
        const char *Name;
        // Set joint by joint instead of through SetBridgeTunnel, so that one end can be in a
        // tunnel while the other is open.
        uint8_t Structure0, Structure1;
        const QImage *Brush;
    };
    const Case cases[] = {{"open", 0, 0, &Noise}, {"tunnel", 1, 1, &CheckerNoise}, {"one end in a tunnel", 1, 0, &Noise}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        auto piece = Straight();
        piece->Joints[0].Structure = c.Structure0;
        piece->Joints[1].Structure = c.Structure1;
        piece->Draw(Dc(Canvas, 0x3ED));
        const auto polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        // Compares the bitmap's address, so the brush must refer to the fixture's own image and
        // not to a copy with equal pixels.
        EXPECT_EQ(polygons[0].Brush.Bitmap(), c.Brush);
        // 28 / 1.25 = 22.4 mm to one side, so the whole band is 44.8 mm, which is 1.6 times 28.
        EXPECT_EQ(polygons[0].Points[0], View.PlanToScreen(TRail::PointBeside(piece->Joints[0], 28 / 1.25)));
    }
    // The noise bitmap must be off the brush after the last draw, or later fills on the same
    // canvas would still use it.
    EXPECT_EQ(Canvas.Brush.Bitmap(), nullptr);
    EXPECT_EQ(Canvas.Pen.Style, psSolid);
}

// Inside a tunnel the black pen turns grey, the fill lightens by 96, the sleeper outline follows the
// grey pen; the colour fill covers the gauge only when outlines are off. Pen, brush and font come back.
TEST_F(StraightDraw, TunnelGreysThePieceAndTheCanvasIsRestored)
{
    const TColor colour = RGBColor(0x20, 0x40, 0x80);
    auto piece = Straight();
    piece->Color = colour;
    piece->SetBridgeTunnel(1);
    Settings.LabelContent = 1;
    piece->Draw(Dc(Canvas, 0x0C90));
    const auto polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
    ASSERT_GE(polygons.size(), 2u);
    // The first polygon is the colour fill and the second the first sleeper, so the fill lies
    // beneath the sleepers. Its corner at 14 mm shows that it reaches out to the sleeper ends
    // while outlines are on.
    EXPECT_EQ(polygons[0].Brush.Color(), ShiftColor(colour, 96));
    EXPECT_EQ(polygons[0].Points[0], View.PlanToScreen(TRail::PointBeside(piece->Joints[0], 14)));
    EXPECT_EQ(polygons[1].Pen.Color, ShiftColor(colour, 128));
    for (const TCanvasCall &c : Canvas.CallsOf(TCanvasPrimitive::Line))
        EXPECT_EQ(c.Pen.Color, clGray);
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).back().Font.Color, clGray);
    // These are the values the canvas had before the draw; grey pen, lightened brush and label
    // font must all be undone.
    EXPECT_EQ(Canvas.Pen, TPen());
    EXPECT_EQ(Canvas.Brush.Color(), clWhite);
    EXPECT_EQ(Canvas.Brush.Style(), bsSolid);
    EXPECT_EQ(Canvas.Font.Height, -12);
    EXPECT_EQ(Canvas.Font.Color, clBlack);

    Canvas.ClearCalls();
    // 0x08C0 keeps the fill bit 0x800 but sets 0x40, which turns the outlines off, so the corner
    // moves in from 14 to 8.25 mm.
    piece->Draw(Dc(Canvas, 0x08C0));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Polygon).at(0).Points[0],
              View.PlanToScreen(TRail::PointBeside(piece->Joints[0], 8.25)));

    // A selected piece keeps the painter's pen colour, tunnel or not.
    Canvas.ClearCalls();
    // Only a black pen is greyed. The caller's red has to survive both in the strokes and on the
    // canvas after the draw.
    Canvas.Pen.Color = clRed;
    piece->Draw(Dc(Canvas, 0x0080));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Line).at(0).Pen.Color, clRed);
    EXPECT_EQ(Canvas.Pen.Color, clRed);
}

// Covers the choice of outline colour: a black pen gives grey, or the piece colour darkened by 64;
// a grey pen gives silver, or the piece colour lightened by 128; another pen colour, here red, is
// used as it is whatever the piece colour.
TEST(SleeperOutlineColor, FollowsThePenAndThePieceColour)
{
    const TColor blue = RGBColor(0x20, 0x40, 0xC0);
    const TColor pale = RGBColor(0xF0, 0xF0, 0xF0);
    struct Case {
        TColor Pen, Piece, Outline;
    };
    // The pale piece is the exception under a grey pen: it gets plain silver instead of its
    // lightened colour.
    const Case cases[] = {
        {clBlack, clNone, clGray},          {clBlack, blue, ShiftColor(blue, -64)},
        {clGray, clNone, clSilver},         {clGray, pale, clSilver},
        {clGray, blue, ShiftColor(blue, 128)}, {clRed, blue, clRed},
        {clRed, clNone, clRed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.Pen, 16).toStdString() + " " + QString::number(c.Piece, 16).toStdString());
        EXPECT_EQ(SleeperOutlineColor(c.Pen, c.Piece), c.Outline);
    }
}

// Sleepers: about 2.6 depths apart with the end ones 1.3 depths in, one in the middle of a short piece,
// none on a piece shorter than a pitch, and the flexible piece's own layout when it has one.
TEST_F(StraightDraw, SleepersAreLaidOutAlongThePiece)
{
    const double depth = DrawTest::H0().SleeperDepth;
    // Layout holds a count, the distance to the first sleeper and the step between sleepers; an
    // empty vector asks for the standard spacing.
    struct Case {
        const char *Name;
        double Length;
        std::vector<float> Layout;
        std::vector<double> Centres; ///< mm from joint 0
    };
    // The end sleepers take 1.3 depths at each end, and the rest is split into one gap fewer than
    // there are sleepers. A depth of 2.6 mm, for example, gives 100 / 6.76 = 14.8, rounded to 15
    // sleepers, and a pitch of 93.24 / 14 = 6.66 mm.
    const double pitch = (100 - 2.6 * depth) / (DRound(100 / (2.6 * depth)) - 1);
    // The short rows agree with the same rounding: 2 / 2.6 = 0.77 becomes one sleeper, 1 / 2.6 =
    // 0.38 becomes none. The layout {3, 10, 20} puts three at 10, 30 and 50 mm, while a count of 0
    // draws none, unlike an empty layout.
    const Case cases[] = {
        {"two depths long", 2 * depth, {}, {depth}},
        {"one depth long", depth, {}, {}},
        {"100 mm", 100, {}, {1.3 * depth, 1.3 * depth + pitch}},
        {"layout of three", 100, {3, 10, 20}, {10, 30, 50}},
        {"empty layout", 100, {0, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        auto piece = Straight(c.Length);
        piece->SleeperLayout = c.Layout;
        piece->DrawSleepers(Dc(Canvas), clGray, clSilver);
        const auto polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
        // Most rows list every centre, so the list also gives the count. The 100 mm row lists just
        // the first two, and its count comes from the rounding formula. The assertion also has to
        // stop the test before polygons[k] could be read past the end.
        if (c.Centres.size() <= 1 || c.Layout.size() == 3)
            ASSERT_EQ(polygons.size(), c.Centres.size());
        else
            ASSERT_EQ(polygons.size(), size_t(DRound(100 / (2.6 * depth))));
        for (size_t k = 0; k < c.Centres.size(); ++k) {
            // Heading 0 lets the distance along the piece be added straight to x; y stays on the
            // centre line, with the sleeper ends 14 mm to either side.
            const TCoord centre{100 + c.Centres[k], 100};
            const TPoints expected{View.PlanToScreen(centre.X - depth / 2, centre.Y - 14), View.PlanToScreen(centre.X + depth / 2, centre.Y - 14),
                                   View.PlanToScreen(centre.X + depth / 2, centre.Y + 14), View.PlanToScreen(centre.X - depth / 2, centre.Y + 14)};
            EXPECT_EQ(polygons[k].Points, expected) << k;
            EXPECT_EQ(polygons[k].Pen.Color, clGray);
            EXPECT_EQ(polygons[k].Brush.Color(), clSilver);
        }
    }
    // The outline and fill colours passed to DrawSleepers must not stay on the canvas.
    EXPECT_EQ(Canvas.Pen.Color, clBlack);
    EXPECT_EQ(Canvas.Brush.Color(), clWhite);
}

// A piece turned end for end keeps its sleeper layout and centre-rail side measured from its defined start.
TEST_F(StraightDraw, TurnedPieceMeasuresFromItsDefinedStart)
{
    auto piece = Straight(100);
    piece->Metrics.HasCenterRail = 1;
    piece->Metrics.TrackOffset = 3;
    // One sleeper, 10 mm from the start. Being far off the middle, it would land at 90 mm if it
    // were measured from the wrong end.
    piece->SleeperLayout = {1, 10, 0};
    piece->DrawSleepers(Dc(Canvas), clGray, clSilver);
    piece->Draw(Dc(Canvas, 0x0CC8));
    const TPoints before = Canvas.CallsOf(TCanvasPrimitive::Polygon).at(0).Points;
    const TPoints centreRail = Canvas.CallsOf(TCanvasPrimitive::Line).at(2).Points;

    piece->ChangeStartJoint(1);
    Canvas.ClearCalls();
    piece->DrawSleepers(Dc(Canvas), clGray, clSilver);
    piece->Draw(Dc(Canvas, 0x0CC8));
    const TPoints after = Canvas.CallsOf(TCanvasPrimitive::Polygon).at(0).Points;
    TPoints afterRail = Canvas.CallsOf(TCanvasPrimitive::Line).at(2).Points;
    EXPECT_EQ(after, before);
    // Turning the piece swaps the ends of the stroke but not its place, so the points are compared
    // in reverse order.
    EXPECT_EQ(TPoints({afterRail[1], afterRail[0]}), centreRail);
    // The track offset of 3 mm moves the centre rail from y = 100 to y = 103.
    EXPECT_EQ(centreRail[0], View.PlanToScreen(100, 103));
}

// The label: grade texts, the width rule, the culling against the visible plan, the font-size limits.
TEST_F(StraightDraw, LabelTextFollowsTheSettings)
{
    struct Case {
        const char *Name;
        uint16_t Content;
        bool Percent;
        double Rise;
        // A null text means that no label may be drawn at all.
        const char *Text;
    };
    // On the 1000 mm piece a rise of 15 mm is 1.5 percent or 15 per mille. A fall of 15 mm gives
    // the same text, as the label carries no sign.
    const Case cases[] = {
        {"name", 0, true, 0, "G1"},
        {"part number", 1, true, 0, "61110"},
        {"level in percent", 2, true, 0, "0%"},
        {"level in per mille", 2, false, 0, "0\u2030"},
        {"rise in percent", 2, true, 15, "1.5%"},
        {"rise in per mille", 2, false, 15, "15\u2030"},
        {"fall in percent", 2, true, -15, "1.5%"},
        {"unknown content", 3, true, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        Settings.LabelContent = c.Content;
        Settings.GradientsInPercent = c.Percent;
        auto piece = Straight(1000);
        piece->Joints[1].Z = c.Rise;
        piece->Draw(Dc(Canvas, 0x0C80));
        const auto texts = Canvas.CallsOf(TCanvasPrimitive::Text);
        if (!c.Text) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 5u);
        // The per mille sign is not ASCII, so the expected text has to be decoded from UTF-8.
        EXPECT_EQ(texts.back().Text, QString::fromUtf8(c.Text));
        // The halo first, in the brush colour, then the text in the pen colour.
        EXPECT_EQ(texts.front().Font.Color, clWhite);
        EXPECT_EQ(texts.back().Font.Color, clBlack);
        EXPECT_FALSE(texts.back().OpaqueText);
    }
}

// Turns the piece through headings on both sides of vertical and checks the label's angle as well
// as its middle.
TEST_F(StraightDraw, LabelIsCentredAndNeverUpsideDown)
{
    struct Case {
        double Joint0Direction;
        int32_t Angle; ///< degrees, counter-clockwise on the screen
    };
    // From 90 to 270 degrees, both included, the angle is -(direction + 180); elsewhere it is
    // -(direction + 360), rounded to whole degrees. So 90 gives -270, while 89.9 gives -449.9,
    // rounded to -450: the text flips by half a turn just past the vertical.
    const Case cases[] = {{180, -360}, {90, -270}, {89.9, -450}, {270, -450}, {270.1, -630}, {0, -360}, {300, -660}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Joint0Direction);
        Canvas.ClearCalls();
        AngleFontCache.Clear();
        // Joint 0 points out of the piece, against its heading, hence the 180 degrees taken off.
        auto piece = Straight(230, c.Joint0Direction - 180);
        piece->Draw(Dc(Canvas, 0x0C84));
        const auto texts = Canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(texts.size(), 5u);
        // The font's orientation is in tenths of a degree.
        EXPECT_EQ(texts.back().Font.Orientation, c.Angle * 10);
        // The text's middle lies on the middle of the piece.
        const TSize extent = Canvas.TextExtent(QStringLiteral("G1"));
        // The sign is reversed because screen y grows downwards while the font angle counts
        // counter-clockwise.
        const double a = -c.Angle * 3.14159265358979 / 180; // screen angle of the baseline
        const TPoint corner = texts.back().Points[0];
        // The recorded point is the corner where the text starts. Half the width along the
        // baseline and half the height across it, both turned by the angle, lead to the middle of
        // the text.
        const double midX = corner.X + extent.cx / 2.0 * std::cos(a) - extent.cy / 2.0 * std::sin(a);
        const double midY = corner.Y + extent.cx / 2.0 * std::sin(a) + extent.cy / 2.0 * std::cos(a);
        const TJunctionPoint &j0 = piece->Joints[0];
        const TJunctionPoint &j1 = piece->Joints[1];
        // Multiplying by the zoom alone is enough because this test leaves the view offset at
        // zero; the tolerance of one pixel allows for rounding.
        EXPECT_NEAR(midX, (j0.X + j1.X) / 2 * View.Zoom, 1.0);
        EXPECT_NEAR(midY, (j0.Y + j1.Y) / 2 * View.Zoom, 1.0);
    }
}

TEST_F(StraightDraw, LabelIsLeftOutWhereItDoesNotBelong)
{
    struct Case {
        const char *Name;
        // Gets the canvas and the view as well, as some rows change the font height or the visible
        // rectangle instead of the piece.
        void (*Prepare)(TStraightRail &, TCanvas &, TPlanView &);
        int32_t Flags;
        int Texts;
    };
    // For the two boundary rows the reach is 16 * 2 = 32, and 115 + 32 = 147: a rectangle starting
    // at 147 still gets the label, one starting at 148 does not.
    const Case cases[] = {
        {"wider than the piece", [](TStraightRail &p, TCanvas &, TPlanView &) { p.Name = QStringLiteral("A very long piece name"); }, 0x0C80, 0},
        {"wider but overlapping allowed", [](TStraightRail &p, TCanvas &, TPlanView &) { p.Name = QStringLiteral("A very long piece name"); Settings.LabelsOverlappingAllowed = true; }, 0x0C80, 5},
        {"wider on an easement part", [](TStraightRail &p, TCanvas &, TPlanView &) { p.Name = QStringLiteral("A very long piece name"); p.PropFlags = TRailProp::Easement; }, 0x0C80, 5},
        {"label flag", [](TStraightRail &, TCanvas &, TPlanView &) {}, 0x0C88, 0},
        {"unlabelled flex section", [](TStraightRail &p, TCanvas &, TPlanView &) { p.Name = QString(QChar(0)); }, 0x0C80, 0},
        {"outside the visible plan", [](TStraightRail &, TCanvas &, TPlanView &v) { v.VisiblePlan = TRect{1000, 1000, 2000, 2000}; }, 0x0C80, 0},
        {"inside the visible plan", [](TStraightRail &, TCanvas &, TPlanView &v) { v.VisiblePlan = TRect{100, 90, 200, 110}; }, 0x0C80, 5},
        // The middle (115, 100) must lie within the gauge rounded (16) times the zoom (2) of the rectangle.
        {"just too far", [](TStraightRail &, TCanvas &, TPlanView &v) { v.VisiblePlan = TRect{148, 0, 400, 200}; }, 0x0C80, 0},
        {"just near enough", [](TStraightRail &, TCanvas &, TPlanView &v) { v.VisiblePlan = TRect{147, 0, 400, 200}; }, 0x0C80, 5},
        {"small font: no halo", [](TStraightRail &, TCanvas &c, TPlanView &) { c.Font.Height = -7; }, 0x0C80, 1},
        {"tiny font: no label", [](TStraightRail &, TCanvas &c, TPlanView &) { c.Font.Height = 4; }, 0x0C80, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        // Undoes what earlier rows changed: one allows overlapping, several set a visible
        // rectangle, and the last two change the font. Without this the result would depend on the
        // order of the rows.
        Settings.LabelsOverlappingAllowed = false;
        // A rectangle whose right edge lies left of its left edge switches the culling off; the
        // rows that set no rectangle of their own rely on it.
        View.VisiblePlan = TRect{0, 0, -1, 0};
        DrawTest::TDrawFixture::PreparePainterCanvas(Canvas);
        auto piece = Straight(30);
        piece->Joints[0].X = 100;
        c.Prepare(*piece, Canvas, View);
        piece->Draw(Dc(Canvas, c.Flags));
        EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).size(), size_t(c.Texts));
    }
}

// A cut piece: the scissors U+2702 in the label font in front, room for it in the text.
TEST_F(StraightDraw, CutPieceLabelHasTheScissorsInFront)
{
    auto piece = Straight();
    piece->PropFlags = TRailProp::Cut;
    piece->Draw(Dc(Canvas, 0x0C80));
    const auto texts = Canvas.CallsOf(TCanvasPrimitive::Text);
    ASSERT_EQ(texts.size(), 10u);
    const QString scissors(QChar(0x2702));
    // Texts 0 to 3 are the halo of the scissors, 4 to 7 that of the name; then come the scissors
    // at 8 and the name at 9, so no halo covers finished text.
    for (int k : {0, 1, 2, 3, 8})
        EXPECT_EQ(texts[size_t(k)].Text, scissors) << k;
    EXPECT_EQ(texts[8].Family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(texts[8].Points, texts[9].Points);
    EXPECT_EQ(texts[8].Font.Orientation, texts[9].Font.Orientation);
    // Both texts start at the same point, so the name carries an indent in front. It must be at
    // least as wide as the scissors, or the two would overlap.
    EXPECT_EQ(texts[9].Text, WingdingsIndent(Canvas) + QStringLiteral("G1"));
    EXPECT_GE(Canvas.TextWidth(WingdingsIndent(Canvas)), Canvas.TextWidth(scissors));

    // A grade label has no scissors.
    Canvas.ClearCalls();
    Settings.LabelContent = 2;
    piece->Draw(Dc(Canvas, 0x0C80));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).back().Text, QStringLiteral("0%"));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).size(), 5u);

    // Under Wine the mark is written as text.
    Canvas.ClearCalls();
    Settings.LabelContent = 0;
    // A global flag, put back right after the draw so that later tests do not run with it set.
    UnderWine = 1;
    piece->Draw(Dc(Canvas, 0x0C80));
    UnderWine = 0;
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).back().Text, QStringLiteral("8><G1"));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).size(), 5u);
}

// A vehicle's label shows even with labels off, in its own size, and only when it fits on the body.
TEST_F(StraightDraw, VehicleLabelFitsOnItsBody)
{
    struct Case {
        const char *Name;
        bool Labels;
        double RoomY; ///< outline point Y of "<RCM>" (0 = no such record)
        int Texts;
    };
    // With no "<RCM>" record the labels setting alone decides. With one, its outline must also
    // leave room: 87 * 60 = 5220 is enough and 87 * 2 = 174 is not.
    const Case cases[] = {{"labels on", true, 0, 5}, {"labels off", false, 0, 0},
                          {"room enough", true, 87 * 60, 5}, {"no room", true, 87 * 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        Settings.VehicleLabels2D = c.Labels;
        auto piece = Straight(30);
        piece->PropFlags = TRailProp::VehiclePart;
        TRailAccessory record;
        InitRailAccessory(record);
        record.Name = c.RoomY > 0 ? QStringLiteral("<RCM>") : QStringLiteral("<CAR>");
        record.Points = {{0, c.RoomY}};
        // One accessory group holding the single record.
        piece->Accessories = {{record}};
        piece->Draw(Dc(Canvas, 0x0C88));
        const auto texts = Canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(texts.size(), size_t(c.Texts));
        if (!texts.empty()) {
            // The size comes from the track and not from the canvas font: (16.5 + 1) mm * 2 = 35
            // pixels, negative in the font's height.
            EXPECT_EQ(texts.back().Font.Height, -DRound((16.5 + 1) * 2));
        }
    }
    EXPECT_EQ(Canvas.Font.Height, -12);
}

// Portal marks where a tunnel meets open track, at the neighbour's joint: eleven segments from
// black (red when selected) alternating with silver; none between two tunnel pieces or at a free end.
TEST_F(StraightDraw, TunnelPortalMarksTheTunnelMouth)
{
    struct Case {
        const char *Name;
        uint8_t NeighbourStructure;
        bool Linked;
        bool Selected;
        int Segments;
    };
    const Case cases[] = {{"open neighbour", 0, true, false, 11}, {"selected", 0, true, true, 11},
                          {"tunnel neighbour", 1, true, false, 0}, {"free end", 0, false, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        // Runs from x = 100 to x = 200, so its joint 1 meets joint 0 of the neighbour built below.
        auto tunnel = Straight(100);
        tunnel->SetBridgeTunnel(1);
        tunnel->Selected = c.Selected;
        auto open = std::make_unique<TStraightRail>(QStringLiteral("G1"), QString(), DrawTest::H0(),
                                                    TrackTest::J(200, 100, 0), 100, false);
        open->SetBridgeTunnel(c.NeighbourStructure);
        // Both directions are linked, as in a joined plan. Joint 0 of the tunnel stays free in
        // every row, so all the segments counted belong to joint 1.
        if (c.Linked) {
            tunnel->Joints[1].Neighbour = open.get();
            open->Joints[0].Neighbour = tunnel.get();
        }
        // 0x018C draws neither fill nor sleepers, which leaves the portal segments as the only
        // polygons to count.
        tunnel->Draw(Dc(Canvas, 0x018C));
        const auto polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
        ASSERT_EQ(polygons.size(), size_t(c.Segments));
        const TColor first = c.Selected ? clRed : clBlack;
        for (size_t k = 0; k < polygons.size(); ++k) {
            // Even segments have the first colour, so with eleven of them both ends of the ring
            // are dark, or red when selected.
            EXPECT_EQ(polygons[k].Brush.Color(), k % 2 ? clSilver : first) << k;
            EXPECT_EQ(polygons[k].Pen.Color, first);
        }
        if (!polygons.empty()) {
            // The ring lies 1.5 gauges about the neighbour's joint, band Gauge / 4 rounded (4 mm) wide,
            // opening into the tunnel.
            const TJunctionPoint &mouth = open->Joints[0];
            // The neighbour's joint 0 faces 180 degrees, back into the tunnel, so the ring starts
            // at 180 - 110 = 70 degrees. The band reaches from 22.75 to 26.75 mm, which puts the
            // first inner point near (207.8, 121.4) in the plan.
            const double a = (mouth.Direction - 110) * 3.14159265358979 / 180;
            EXPECT_EQ(polygons[0].Points[0], View.PlanToScreen(mouth.X + (24.75 - 2) * std::cos(a), mouth.Y + (24.75 - 2) * std::sin(a)));
            EXPECT_EQ(polygons[0].Points[1], View.PlanToScreen(mouth.X + (24.75 + 2) * std::cos(a), mouth.Y + (24.75 + 2) * std::sin(a)));
        }
        EXPECT_EQ(Canvas.Brush.Color(), clWhite);
        EXPECT_EQ(Canvas.Pen, TPen());
    }
}

// Metrics with gauge 0, scale 1 and producer "^" must silence both the main and the roadbed pass,
// accessory and joint events included.
TEST_F(StraightDraw, PieceOfPlanSymbolsDrawsNothing)
{
    TRailMetrics m = DrawTest::H0();
    m.Gauge = 0;
    m.Scale = 1;
    m.Producer = QStringLiteral("^");
    auto piece = Straight(230, 0, m);
    piece->Draw(Dc(Canvas, 0));
    piece->Draw(Dc(Canvas, 0x3ED));
    EXPECT_TRUE(Canvas.Calls().empty()) << Canvas.Dump().toStdString();
    EXPECT_TRUE(piece->Events.empty());
}

// The buffer stop draws as a straight piece; its buffer comes from its accessories.
TEST_F(StraightDraw, BufferStopDrawsAsAStraight)
{
    auto straight = Straight();
    TStraightEndRail stop(QStringLiteral("G1"), QStringLiteral("61110"), DrawTest::H0(), TrackTest::J(100, 100, 0), 230, false);
    // Both pieces are drawn without clearing in between, so the first half of the calls is the
    // stop and the second half the straight; they are then compared pairwise as text.
    stop.Draw(Dc(Canvas, 0x0C94));
    straight->Draw(Dc(Canvas, 0x0C94));
    const auto calls = Canvas.Calls();
    ASSERT_EQ(calls.size() % 2, 0u);
    for (size_t k = 0; k < calls.size() / 2; ++k)
        EXPECT_EQ(calls[k].ToString(), calls[k + calls.size() / 2].ToString());
    // Keeps the comparison from passing on two empty or nearly empty drawings; the sleepers alone
    // give 34 calls per piece.
    EXPECT_GT(calls.size(), 40u);
}

// A piece without length has no grade: its grade label reads 0, never a NaN or a wrapped integer.
TEST_F(StraightDraw, GradeLabelOfAZeroLengthPieceIsZero)
{
    // With a length of 0 the 10 mm rise set below would otherwise be divided by zero.
    auto piece = Straight(0);
    TJunctionPoint j1 = piece->Joints.at(1);
    j1.Z = 10;
    piece->SetJoint(1, j1);
    Settings.LabelContent = 2;
    for (bool percent : {true, false}) {
        SCOPED_TRACE(percent ? "percent" : "per mille");
        Settings.GradientsInPercent = percent;
        // Asks for the text directly, so the rule that drops labels wider than their piece plays
        // no part. The options are read from the settings in this call, which is why the unit is
        // set before it.
        const QString text = PieceLabelText(*piece, Canvas, TDrawOptions::FromSettings());
        EXPECT_EQ(text, percent ? QStringLiteral("0%") : QStringLiteral("0") + PerMilleSign);
    }
}

} // namespace StraightRailDrawTest
