/*
 * Checks how a curved piece of track is drawn in plan by letting it draw on a recording canvas and
 * reading the recorded calls back. A test builds a piece with Curve, calls Draw or DrawSleepers
 * with a set of flags, and compares counts, colours or pixels with values worked out from the
 * piece's centre, phase and joints. The canvas goes on collecting, so a test that draws more than
 * once has to clear the calls wherever it counts them afresh. Two tests work without the fixture
 * and check the pixel and angle arithmetic on its own.
 */
#include "track/curved_rail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <memory>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/window_routines.h"
#include "tests/track/draw_test_support.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace CurvedRailDrawTest {

using DrawTest::TDrawSummary;
using TSpyCurve = DrawTest::TSpy<TCurvedRail>;

// Summary tells rail strokes from thin ones by this width, so its rail counts hold only while the
// zoom stays at 2.
constexpr int32_t RailPx = 2; // rail width 1 mm at zoom 2
constexpr TColor Route = clLime;
constexpr double Pi = 3.14159265358979323846;

class CurvedDraw : public DrawTest::TDrawFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that nothing it does can override the zoom set after it.
        DrawTest::TDrawFixture::SetUp();
        View.Zoom = 2;
    }

    /** A curve from (500, 500) leaving in `heading` degrees. */
    std::unique_ptr<TSpyCurve> Curve(double radius = 360, double angle = 30, uint8_t hand = 0, double heading = 0,
                                     TRailMetrics m = DrawTest::H0())
    {
        // The spy logs accessories, joints and similar steps by name in Events. Tests check these
        // steps there, as they do not show up among the counted strokes.
        return std::make_unique<TSpyCurve>(Canvas, QStringLiteral("R2"), QStringLiteral("24230"), m,
                                           TrackTest::J(500, 500, heading), radius, angle, hand, false);
    }

    TDrawSummary Summary() const { return TDrawSummary::Of(Canvas.Calls(), RailPx, Route); }
};

// With the flags $0C80 a curve of radius 360 and 30° draws two rails of 27 chords each (26 steps of
// 0.02 radians inside the 0.5236 radians of the arc, then the end), the two outlines the same way,
// two separators and its label; no sleepers, roadbed or start tick.
TEST_F(CurvedDraw, PainterFlagsGiveRailsOutlinesSeparatorsAndLabel)
{
    for (uint8_t hand : {0, 1}) {
        SCOPED_TRACE(hand);
        Canvas.ClearCalls();
        auto piece = Curve(360, 30, hand, 20);
        piece->Draw(Dc(Canvas, 0x0C80));
        const auto calls = DrawTest::AsLines(Canvas.Calls());
        // The 5 entries beyond the 4 × 27 chords are text calls: one label is written in five of
        // them. The separators add none, since they appear as "joint" events.
        ASSERT_EQ(calls.size(), 4 * 27u + 5) << Canvas.Dump().toStdString();
        const TJunctionPoint &j0 = piece->Joints[0];
        const TJunctionPoint &j1 = piece->Joints[1];
        // The other hand bends the other way, so the outer side of joint 1 changes and the offsets
        // passed to PointBeside change sign with it.
        const int sign = hand == 0 ? 1 : -1;
        // Angle of joint 0 as seen from the arc's centre, in radians. It is narrowed to float
        // because the pixels below are compared for equality, where a last digit could tip a
        // rounding.
        const float start = float(float(j0.Direction) * Pi / 180 - piece->PhaseOffset);
        // In drawing order: outer rail, inner rail, outer outline, inner outline. 8.25 is half the
        // gauge of 16.5, and 14 is half the sleeper width of 28.
        const struct {
            double Radius;
            TCoord End;
            int32_t Width;
        } lines[] = {{360 + 8.25, TRail::PointBeside(j1, -sign * 8.25), RailPx},
                     {360 - 8.25, TRail::PointBeside(j1, sign * 8.25), RailPx},
                     {360 + 14, TRail::PointBeside(j1, -sign * 14.0), 1},
                     {360 - 14, TRail::PointBeside(j1, sign * 14.0), 1}};
        for (size_t l = 0; l < 4; ++l) {
            SCOPED_TRACE(l);
            const TCanvasCall &first = calls[27 * l];
            EXPECT_EQ(first.Primitive, TCanvasPrimitive::Line);
            EXPECT_EQ(first.Pen.Width, lines[l].Width);
            EXPECT_EQ(first.Points[0], View.PlanToScreen(piece->CenterX + lines[l].Radius * std::cos(start),
                                                    piece->CenterY + lines[l].Radius * std::sin(start)));
            for (size_t k = 1; k < 27; ++k)
                EXPECT_EQ(calls[27 * l + k].Points[0], calls[27 * l + k - 1].Points[1]) << k;
            // The last chord must end on the point beside joint 1 itself, so that the stroke meets
            // the next piece there without a gap.
            EXPECT_EQ(calls[27 * l + 26].Points[1], View.PlanToScreen(lines[l].End));
        }
        EXPECT_EQ(piece->EventNames(), QStringList({"accessories", "joint", "joint", "on top"}));
        // At holds the number of canvas calls made before the event. It counts raw calls, so the
        // raw list is cut there first and only then turned into lines.
        const size_t beforeJoints = piece->Events[1].At;
        ASSERT_LE(beforeJoints, Canvas.Calls().size());
        EXPECT_EQ(DrawTest::AsLines({Canvas.Calls().begin(), Canvas.Calls().begin() + ptrdiff_t(beforeJoints)}).size(), 4 * 27u)
            << "the separators follow the four arcs";
        EXPECT_EQ(calls.back().Primitive, TCanvasPrimitive::Text);
        EXPECT_EQ(calls.back().Text, QStringLiteral("R2"));
    }
}

// Which strokes each drawing flag lets through, on the same curve with H0 sleepers (28 of them).
TEST_F(CurvedDraw, DrawingFlagsChooseTheStrokes)
{
    // Prepare changes a fresh piece just before it is drawn, so no case affects the next. A count
    // that a row leaves out is expected to be zero, which makes each row also a check that nothing
    // else was drawn.
    struct Case {
        const char *Name;
        int32_t Flags;
        void (*Prepare)(TCurvedRail &);
        DrawTest::TStrokeCounts Expected;
        QStringList Events;
    };
    const auto none = [](TCurvedRail &) {};
    const QStringList all{"accessories", "joint", "joint", "on top"};
    // The counts are multiples of the 27 chords of one arc: 54 for two rails or two outlines, 27
    // when the outer outline is off, 81 with a centre rail, 108 when a second band adds two more
    // outlines. Bit 0x0080 is set in each row but "start tick" and keeps that tick away; without
    // it there are 55 thin lines. The route highlight comes on top of the rails and does not
    // replace them.
    const Case cases[] = {
        {"main pass with sleepers", 0x0C90, none, {.Sleepers = 28, .RailLines = 54, .ThinLines = 54, .Texts = 5}, all},
        {"roadbed pass", 0x3ED, none, {.RoadbedBands = 1}, {"ballast"}},
        {"start tick", 0x0000, none, {.RailLines = 54, .ThinLines = 55, .Texts = 5}, all},
        {"centre line instead of rails", 0x40081, none, {.RailLines = 28, .ThinLines = 54, .Texts = 5}, all},
        {"rails hidden", 0x0081, none, {.ThinLines = 54, .Texts = 5}, all},
        {"no outer outline", 0x0280, none, {.RailLines = 54, .ThinLines = 27, .Texts = 5}, all},
        {"no outline", 0x00C0, none, {.RailLines = 54, .Texts = 5}, all},
        {"route highlight", 0x10080, none, {.RailLines = 54, .ThinLines = 54, .RouteLines = 27, .Texts = 5}, all},
        {"no separators, label or accessories", 0x018C, none, {.RailLines = 54, .ThinLines = 54}, {}},
        {"[TaO] does not keep a curve's accessories", 0x018C, [](TCurvedRail &p) { p.PropFlags = TRailProp::TaO; },
         {.RailLines = 54, .ThinLines = 54}, {}},
        {"centre rail", 0x0480, [](TCurvedRail &p) { p.Metrics.HasCenterRail = 1; },
         {.RailLines = 81, .ThinLines = 54, .Texts = 5}, all},
        {"second band outline", 0x0080, [](TCurvedRail &p) { p.Metrics.SecondTrackOffset = 40; p.Metrics.SecondTrackWidth = 20; },
         {.RailLines = 54, .ThinLines = 108, .Texts = 5}, all},
        {"bridge deck", 0x00A0, [](TCurvedRail &p) { p.SetBridgeTunnel(2); },
         {.Decks = 1, .RailLines = 54, .ThinLines = 54, .Texts = 5}, {"ballast", "accessories", "joint", "joint", "on top"}},
        {"bridge deck off", 0x0082, [](TCurvedRail &p) { p.SetBridgeTunnel(2); },
         {.RailLines = 54, .ThinLines = 54, .Texts = 5}, all},
        {"bridge with [-RB]", 0x0080, [](TCurvedRail &p) { p.SetBridgeTunnel(2); p.PropFlags = TRailProp::NoRoadbed; },
         {.RailLines = 54, .ThinLines = 54, .Texts = 5}, all},
        {"[-RB2D]", 0x3ED, [](TCurvedRail &p) { p.PropFlags = TRailProp::NoRoadbed2D; }, {}, {"ballast"}},
        {"colour fill", 0x0880, [](TCurvedRail &p) { p.Color = clBlue; },
         {.Fills = 1, .RailLines = 54, .ThinLines = 54, .Texts = 5}, all},
        {"sleepers hidden by the metrics", 0x0090, [](TCurvedRail &p) { p.Metrics.SleeperOption = -1; },
         {.RailLines = 54, .ThinLines = 54, .Texts = 5}, all},
        {"sleepers hidden by [-TS]", 0x0090, [](TCurvedRail &p) { p.PropFlags = TRailProp::NoSleepers; },
         {.RailLines = 54, .ThinLines = 54, .Texts = 5}, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.ClearCalls();
        auto piece = Curve();
        c.Prepare(*piece);
        piece->Draw(Dc(Canvas, c.Flags));
        const TDrawSummary s = Summary();
        // The cast compares the counts alone; the summary also carries the drawn texts, which are
        // used here only for the failure message.
        EXPECT_EQ(static_cast<const DrawTest::TStrokeCounts &>(s), c.Expected) << s.TextsDrawn.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(piece->EventNames(), c.Events);
    }
}

// The bands: inner chord points and end corner, then the outer ones back; deck 1.5 gauges, roadbed
// SleeperWidth / 1.25, colour fill half the sleeper width (half the gauge without outlines).
TEST_F(CurvedDraw, BandsFollowTheArc)
{
    struct Case {
        const char *Name;
        uint8_t Structure;
        int32_t Flags;
        double HalfWidth;
        TColor Color;
    };
    // The half widths come to 24.75, 22.4, 14 and 8.25 mm. Just the fill rows set a colour: with
    // clNone there is no fill, so each case leaves a single polygon.
    const Case cases[] = {{"deck", 2, 0x0080, 1.5 * 16.5, clNone},
                          {"roadbed", 0, 0x3ED, 28 / 1.25, clNone},
                          {"fill", 0, 0x0880, 14, clBlue},
                          {"fill without outlines", 0, 0x08C0, 8.25, clBlue}};
    for (uint8_t hand : {0, 1})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (hand ? " hand 1" : " hand 0"));
            Canvas.ClearCalls();
            auto piece = Curve(360, 30, hand, 45);
            piece->SetBridgeTunnel(c.Structure);
            piece->Color = c.Color;
            piece->Draw(Dc(Canvas, c.Flags));
            const auto polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
            ASSERT_EQ(polygons.size(), 1u);
            const TPoints &p = polygons[0].Points;
            // 27 chords have 28 points on each edge. Points 0 to 27 run along the inner edge from
            // joint 0 to joint 1, and 28 to 55 come back along the outer one, so 27 and 28 lie at
            // joint 1 and 55 lies opposite 0.
            ASSERT_EQ(p.size(), 2 * 28u);
            const int sign = hand == 0 ? 1 : -1;
            const TJunctionPoint &j1 = piece->Joints[1];
            const float start = float(float(piece->Joints[0].Direction) * Pi / 180 - piece->PhaseOffset);
            EXPECT_EQ(p[0], View.PlanToScreen(piece->CenterX + (360 - c.HalfWidth) * std::cos(start),
                                         piece->CenterY + (360 - c.HalfWidth) * std::sin(start)));
            EXPECT_EQ(p[27], View.PlanToScreen(TRail::PointBeside(j1, sign * c.HalfWidth)));
            EXPECT_EQ(p[28], View.PlanToScreen(TRail::PointBeside(j1, -sign * c.HalfWidth)));
            EXPECT_EQ(p[55], View.PlanToScreen(piece->CenterX + (360 + c.HalfWidth) * std::cos(start),
                                          piece->CenterY + (360 + c.HalfWidth) * std::sin(start)));
            EXPECT_EQ(polygons[0].Pen.Style, psClear);
        }
    // Pen and brush must be back at their usual state, or later strokes would inherit the clear
    // pen or a pattern.
    EXPECT_EQ(Canvas.Pen.Style, psSolid);
    EXPECT_EQ(Canvas.Brush.Bitmap(), nullptr);
    EXPECT_EQ(Canvas.Brush.Color(), clWhite);
}

// Sleepers: a pitch of 2.6 depths, the first half a pitch in, each across the arc and along its tangent.
TEST_F(CurvedDraw, SleepersLieAcrossTheArc)
{
    for (uint8_t hand : {0, 1}) {
        SCOPED_TRACE(hand);
        Canvas.ClearCalls();
        // At zoom 10 a pixel is 0.1 mm, which keeps the rounding of the corners within the
        // tolerance of 0.15 mm.
        View.Zoom = 10;
        auto piece = Curve(360, 30, hand, 0);
        piece->DrawSleepers(Dc(Canvas), clGray, clSilver);
        const auto polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
        // The arc is 360 × 0.5236 = 188.5 mm long and the nominal pitch 2.6 × 2.6 = 6.76 mm, which
        // goes in 27.9 times. This becomes 28 whole sleepers, and the pitch is adjusted to 30 / 28
        // degrees so that they fill the arc evenly.
        ASSERT_EQ(polygons.size(), 28u);
        const double pitch = 30.0 / 28 * Pi / 180;
        // Checking the first and the last sleeper shows that half a pitch is left free at both
        // ends.
        for (size_t k : {size_t(0), size_t(27)}) {
            // The sleeper's middle lies on the arc, (k + ½) pitches from joint 0.
            const TPoints &p = polygons[k].Points;
            const double mx = (p[0].X + p[1].X + p[2].X + p[3].X) / 4.0 / View.Zoom;
            const double my = (p[0].Y + p[1].Y + p[2].Y + p[3].Y) / 4.0 / View.Zoom;
            const double radial = (piece->Joints[0].Direction * Pi / 180 - piece->PhaseOffset)
                                  + (hand ? -1 : 1) * (k + 0.5) * pitch;
            EXPECT_NEAR(mx, piece->CenterX + 360 * std::cos(radial), 0.15);
            EXPECT_NEAR(my, piece->CenterY + 360 * std::sin(radial), 0.15);
            // 28 mm across, 2.6 mm along.
            EXPECT_NEAR(std::hypot(p[1].X - p[2].X, p[1].Y - p[2].Y) / View.Zoom, 28, 0.15);
            EXPECT_NEAR(std::hypot(p[0].X - p[1].X, p[0].Y - p[1].Y) / View.Zoom, 2.6, 0.15);
        }
    }
    // No sleeper height or depth: no sleepers.
    Canvas.ClearCalls();
    TRailMetrics flat = DrawTest::H0();
    flat.SleeperHeight = 0;
    Curve(360, 30, 0, 0, flat)->DrawSleepers(Dc(Canvas), clGray, clSilver);
    EXPECT_TRUE(Canvas.Calls().empty());
}

// Under the detail rule the drawing turns the arcs' radials from point to point instead of taking a
// cosine and sine per point; where the rule leaves every stroke as it is (chords of a pixel or more,
// sleepers wider and further apart than it looks at), each point must stay on its pixel.
TEST_F(CurvedDraw, TheDetailRuleMovesNoArcPointOffItsPixel)
{
    const int32_t flags = TDrawFlag::Roadbed | TDrawFlag::Sleepers | TDrawFlag::NoLabel;
    // The thinnest sleepers occur at zoom 0.4, where a depth of 2.6 mm is 1.04 pixels. A lower
    // zoom would let the rule simplify them, and the two drawings could no longer be compared call
    // by call.
    const std::pair<double, double> zoomsAndRadii[] = {{1, 100}, {1, 360}, {3.7, 100}, {3.7, 1500}, {0.4, 1500}};
    for (const auto &[zoom, radius] : zoomsAndRadii)
        for (const double angle : {7.5, 30.0, 90.0, 300.0})
            for (const uint8_t hand : {0, 1})
                for (const double heading : {0.0, 37.5, 211.0}) {
                    SCOPED_TRACE(testing::Message() << "zoom " << zoom << " radius " << radius << " angle " << angle
                                                    << " hand " << int(hand) << " heading " << heading);
                    auto piece = Curve(radius, angle, hand, heading);
                    std::vector<TCanvasCall> drawings[2];
                    // The same piece is drawn without and then with the rule, and the bool serves
                    // as index: drawings[0] is the full drawing, drawings[1] the one under the
                    // rule.
                    for (const bool rule : {false, true}) {
                        Canvas.ClearCalls();
                        View.Zoom = zoom;
                        View.DetailRule = rule;
                        piece->Draw(Dc(Canvas, flags));
                        drawings[rule] = Canvas.Calls();
                    }
                    // The loop below indexes both lists by one counter, so it needs equal lengths.
                    ASSERT_EQ(drawings[0].size(), drawings[1].size());
                    for (size_t k = 0; k < drawings[0].size(); ++k)
                        ASSERT_EQ(drawings[0][k].Points, drawings[1][k].Points) << drawings[1][k].ToString().toStdString();
                }
}

// Sleepers thinner than a pixel go as one line from corner to corner under the detail rule; their
// corners, computed for drawing only, are the pixels the full drawing gives its sleepers' corners.
TEST_F(CurvedDraw, ThinSleepersKeepTheCornersOfTheFullDrawing)
{
    View.Zoom = 0.35; // sleepers 2.37 px apart and 0.91 px deep
    // With everything else switched off, each recorded polygon is a sleeper and the one polyline
    // is their combined line.
    const int32_t sleepersOnly = TDrawFlag::Sleepers | TDrawFlag::NoRails | TDrawFlag::NoOutline | TDrawFlag::NoJoints
                                 | TDrawFlag::NoLabel | TDrawFlag::NoStartTick | TDrawFlag::NoAccessories;
    View.OffsetX = 40;
    View.OffsetY = 40;
    std::vector<std::unique_ptr<TRail>> pieces;
    for (const double heading : {0.0, 30.0, 90.0, 200.0, 333.3}) {
        pieces.push_back(std::make_unique<TStraightRail>(QStringLiteral("G1"), QString(), DrawTest::H0(),
                                                         TrackTest::J(500, 500, heading), 230, false));
        pieces.push_back(Curve(360, 30, 0, heading));
        pieces.push_back(Curve(500, 15, 1, heading));
    }
    for (const auto &piece : pieces) {
        SCOPED_TRACE(testing::Message() << (dynamic_cast<const TCurvedRail *>(piece.get()) ? "curve" : "straight")
                                        << " leaving in " << piece->Joints[0].Direction);
        std::vector<TPoint> corners;
        size_t sleepers = 0;
        // The pass without the rule has to come first: it collects the corner pixels and the
        // number of sleepers that the second pass is measured against.
        for (const bool rule : {false, true}) {
            Canvas.ClearCalls();
            View.DetailRule = rule;
            piece->Draw(Dc(Canvas, sleepersOnly));
            if (!rule) {
                for (const TCanvasCall &c : Canvas.CallsOf(TCanvasPrimitive::Polygon))
                    corners.insert(corners.end(), c.Points.begin(), c.Points.end());
                sleepers = corners.size() / 4;
                continue;
            }
            EXPECT_TRUE(Canvas.CallsOf(TCanvasPrimitive::Polygon).empty());
            const auto lines = Canvas.CallsOf(TCanvasPrimitive::Polyline);
            ASSERT_EQ(lines.size(), 1u);
            const TPoints &line = lines[0].Points;
            // Between two and four points per sleeper are accepted, and each must be a known
            // corner. The order in which the line visits them is not checked.
            EXPECT_GE(line.size(), 2 * sleepers);
            EXPECT_LE(line.size(), 4 * sleepers);
            for (const TPoint &p : line)
                EXPECT_NE(std::find(corners.begin(), corners.end(), p), corners.end()) << p.X << "," << p.Y;
        }
        // Makes sure that the bounds above were tested on a real row of sleepers and not on a
        // handful.
        EXPECT_GT(sleepers, 10u);
    }
}

// The drawing's own pixel and side-point helpers give what the view and the piece give: exactly without
// the detail rule, and on the same pixel with it (double instead of long double precision), also for
// points the view cannot place (NaN, far off).
TEST(DrawingPixel, LandsOnThePixelsOfTheViewAndThePiece)
{
    // The fixed seed makes a build test the same points on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-3000, 3000);
    std::uniform_real_distribution<double> direction(-720, 720);
    const double zooms[] = {0.0526, 0.301171, 1, 2.5, 17.3};
    const int32_t offsets[] = {0, 1234, -987};
    for (const bool rule : {false, true})
        for (const double zoom : zooms)
            for (const int32_t offset : offsets) {
                SCOPED_TRACE(testing::Message() << (rule ? "with" : "without") << " the rule, zoom " << zoom
                                                << " offset " << offset);
                TPlanView view;
                view.DetailRule = rule;
                view.Zoom = zoom;
                view.OffsetX = offset;
                // Gives Y an offset of another size and sign than X, so that mixing up the axes
                // would show: 1234 goes with -617 and -987 with 493.
                view.OffsetY = -offset / 2;
                for (int k = 0; k < 400; ++k) {
                    const TJunctionPoint joint = TrackTest::J(coordinate(random), coordinate(random), direction(random));
                    const double distance = coordinate(random) / 50;
                    const TCoord exact = TRail::PointBeside(joint, distance);
                    const TCoord beside = DrawingPointBeside(view, joint, distance);
                    if (rule) {
                        EXPECT_NEAR(beside.X, exact.X, 1e-9);
                        EXPECT_NEAR(beside.Y, exact.Y, 1e-9);
                    } else {
                        EXPECT_EQ(beside.X, exact.X);
                        EXPECT_EQ(beside.Y, exact.Y);
                    }
                    // Both sides get the same exact point, so this compares the conversion to
                    // pixels alone, apart from the tiny difference allowed above for the side
                    // point.
                    ASSERT_EQ(DrawingPixel(view, exact), view.PlanToScreen(exact)) << exact.X << "," << exact.Y;
                }
                const double nan = std::numeric_limits<double>::quiet_NaN();
                // Besides NaN these are points whose pixels do not fit into 32 bits: -3e9 / zoom
                // lands at about -3e9 pixels at each zoom, below the lowest value of -2147483648.
                for (const TCoord &odd : {TCoord{nan, 5}, TCoord{5, nan}, TCoord{1e12, -1e12}, TCoord{-3e9 / zoom, 0}})
                    EXPECT_EQ(DrawingPixel(view, odd), view.PlanToScreen(odd)) << odd.X << "," << odd.Y;
            }
}

// The object is turned step by step while the test adds up the plain angle beside it; cosine and
// sine must agree at the end, so errors may not build up over many steps. The first case makes 640
// steps of 0.02, or 12.8 radians, a little over two turns.
TEST(TurningHeading, FollowsTheCosineAndSineOfTheRunningAngle)
{
    struct Case {
        const char *Name;
        double Start;
        std::vector<double> Steps;
    };
    std::vector<double> aroundTwice(640, 0.02);
    std::vector<double> changing;
    // Each third step goes back and the others grow by tiny amounts, so no step size can be
    // carried over from the step before.
    for (int k = 0; k < 300; ++k)
        changing.push_back(k % 3 == 0 ? -0.0199999 : 0.0200001 + k * 1e-9);
    const Case cases[] = {{"twice round in small steps", 1.25, aroundTwice},
                          {"steps that change and turn back", -2.5, changing},
                          {"large steps", 40.0, std::vector<double>(50, 2.9)},
                          {"no turn", 0.3, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTurningHeading heading(c.Start);
        double angle = c.Start;
        for (const double step : c.Steps) {
            heading.Turn(step);
            angle += step;
        }
        EXPECT_NEAR(heading.Cos(), std::cos(angle), 1e-12);
        EXPECT_NEAR(heading.Sin(), std::sin(angle), 1e-12);
        // At gives the point at a radius of 500 around (10, -20). An error of 1e-12 in the cosine
        // grows to 5e-10 here, which is still within 1e-9.
        const TCoord p = heading.At(10, -20, 500);
        EXPECT_NEAR(p.X, 10 + 500 * std::cos(angle), 1e-9);
        EXPECT_NEAR(p.Y, -20 + 500 * std::sin(angle), 1e-9);
    }
}

// Inside a tunnel the black pen turns grey for the whole drawing and black again afterwards; the fill
// lightens by 96. A tunnel curve beside open track marks the mouth at the neighbour's joint.
TEST_F(CurvedDraw, TunnelGreysThePieceAndMarksItsMouth)
{
    const TColor colour = RGBColor(0x20, 0x40, 0x80);
    auto piece = Curve();
    piece->Color = colour;
    piece->SetBridgeTunnel(1);
    // The straight piece starts from a copy of the curve's end joint. The copy still names the
    // curve as its owner, so that is cleared before another piece takes it over.
    TJunctionPoint mouth = piece->Joints[1];
    mouth.Owner = nullptr;
    auto open = std::make_unique<TStraightRail>(QStringLiteral("G1"), QString(), DrawTest::H0(), mouth, 100, false);
    open->SetBridgeTunnel(0);
    // The link is set by hand in both directions, as the drawing looks at the neighbour to decide
    // whether the tunnel ends here.
    piece->Joints[1].Neighbour = open.get();
    open->Joints[0].Neighbour = piece.get();
    piece->Selected = true;
    piece->Draw(Dc(Canvas, 0x0C90));

    const auto polygons = Canvas.CallsOf(TCanvasPrimitive::Polygon);
    // One fill, 28 sleepers and 11 polygons of the mouth mark, in this order; the mark's polygons
    // therefore start at index 29, alternating from red to silver.
    ASSERT_EQ(polygons.size(), 1 + 28 + 11u);
    EXPECT_EQ(polygons[0].Brush.Color(), ShiftColor(colour, 96));
    EXPECT_EQ(polygons[1].Pen.Color, ShiftColor(colour, 128));
    for (size_t k = 29; k < polygons.size(); ++k)
        EXPECT_EQ(polygons[k].Brush.Color(), (k - 29) % 2 ? clSilver : clRed) << k;
    for (const TCanvasCall &c : DrawTest::AsLines(Canvas.Calls()))
        if (c.Primitive == TCanvasPrimitive::Line) {
            EXPECT_EQ(c.Pen.Color, clGray);
        }
    EXPECT_EQ(Canvas.Pen.Color, clBlack);

    // Two tunnel pieces next to each other: no mark between them.
    Canvas.ClearCalls();
    // The flags 0x0080 leave out the fill and the sleepers that 0x0C90 drew, so a polygon found
    // now could only belong to a mouth mark.
    open->SetBridgeTunnel(1);
    piece->Draw(Dc(Canvas, 0x0080));
    EXPECT_TRUE(Canvas.CallsOf(TCanvasPrimitive::Polygon).empty());
}

// The label sits on the middle of the arc, turned along the chord there, never upside down, and is
// dropped when it is wider than the arc (unless overlapping is allowed) or far from the visible plan.
TEST_F(CurvedDraw, LabelFollowsTheMiddleOfTheArc)
{
    struct Case {
        double Heading;
        uint8_t Hand;
        int32_t Angle;
    };
    // Joint 0 points back (heading + 180); the middle's heading is that ± 15.
    const Case cases[] = {{0, 0, -375}, {0, 1, -345}, {90, 0, -645}, {200, 1, -365}, {300, 0, -315}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Heading << " hand " << int(c.Hand));
        Canvas.ClearCalls();
        AngleFontCache.Clear();
        auto piece = Curve(360, 30, c.Hand, c.Heading);
        piece->Draw(Dc(Canvas, 0x0C84));
        const auto texts = Canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts.back().Font.Orientation, c.Angle * 10);
        const TSize extent = Canvas.TextExtent(QStringLiteral("R2"));
        // Turns the font angle back into the direction of the text on the screen, where Y grows
        // downwards. From the corner the test then walks half the width along the text and a part
        // of its height across it.
        const double a = -c.Angle * Pi / 180;
        const TPoint corner = texts.back().Points[0];
        // The text's middle lies on the arc's middle, moved by a fifteenth of the text height
        // (the corner is placed TextHeight / 1.7 from the baseline's middle).
        const double midX = corner.X + extent.cx / 2.0 * std::cos(a) - extent.cy / 1.7 * std::sin(a);
        const double midY = corner.Y + extent.cx / 2.0 * std::sin(a) + extent.cy / 1.7 * std::cos(a);
        const double phi = (piece->Joints[0].Direction + (c.Hand ? -15 : 15)) * Pi / 180 - piece->PhaseOffset;
        EXPECT_NEAR(midX, (piece->CenterX + 360 * std::cos(phi)) * View.Zoom, 1.0);
        EXPECT_NEAR(midY, (piece->CenterY + 360 * std::sin(phi)) * View.Zoom, 1.0);
    }

    Canvas.ClearCalls();
    // This arc is only about 3.5 mm long, 7 pixels at zoom 2, and thus shorter than its text.
    auto shortPiece = Curve(20, 10);
    shortPiece->Draw(Dc(Canvas, 0x0C84));
    EXPECT_TRUE(Canvas.CallsOf(TCanvasPrimitive::Text).empty());
    // No clearing is needed before the next drawing, because the one before it wrote no text.
    Settings.LabelsOverlappingAllowed = true;
    shortPiece->Draw(Dc(Canvas, 0x0C84));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).size(), 5u);

    Canvas.ClearCalls();
    // The piece starts at (500, 500), well outside this area. Overlapping is still allowed at this
    // point, so only the visibility rule can drop the label.
    View.VisiblePlan = TRect{-500, -500, 0, 0};
    Curve()->Draw(Dc(Canvas, 0x0C84));
    EXPECT_TRUE(Canvas.CallsOf(TCanvasPrimitive::Text).empty());
}

// A curve of more than half a turn whose middle heading passes a full turn still gets an upright label:
// joint 0 points to 350 and the middle's heading is 350 + 120 = 470 (110), or for hand 1 10 − 120 = −110
// (250); both read along their chord with increasing X.
TEST_F(CurvedDraw, LabelOfAWideArcReadsUpright)
{
    struct Case {
        uint8_t Hand;
        double Heading;
        int32_t Angle;
    };
    // Turned by 180 to read upright, 470 becomes 650 and -110 becomes 70; the font gets the
    // negative. The value is not brought back into one turn, so -650 stands for the same direction
    // as 70.
    const Case cases[] = {{0, 170, -650}, {1, 190, -70}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Hand));
        Canvas.ClearCalls();
        AngleFontCache.Clear();
        Curve(200, 240, c.Hand, c.Heading)->Draw(Dc(Canvas, 0x0C84));
        const auto texts = Canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts.back().Font.Orientation, c.Angle * 10);
        EXPECT_GT(std::cos(c.Angle * Pi / 180), 0);
    }
}

TEST_F(CurvedDraw, GradeAndCutLabels)
{
    auto piece = Curve();
    // A rise of 0.025 times the length reads as 2.5% or, with percent switched off, as 25 per
    // mille.
    piece->Joints[1].Z = piece->GetLength() * 0.025;
    Settings.LabelContent = 2;
    piece->Draw(Dc(Canvas, 0x0C84));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).back().Text, QStringLiteral("2.5%"));
    Canvas.ClearCalls();
    Settings.GradientsInPercent = false;
    piece->Draw(Dc(Canvas, 0x0C84));
    EXPECT_EQ(Canvas.CallsOf(TCanvasPrimitive::Text).back().Text, QString::fromUtf8("25\u2030"));

    Canvas.ClearCalls();
    Settings.LabelContent = 1;
    piece->PropFlags = TRailProp::Cut;
    piece->Draw(Dc(Canvas, 0x0C84));
    const auto texts = Canvas.CallsOf(TCanvasPrimitive::Text);
    // The cut sign doubles the five text calls. Sign and number alternate, so the last two entries
    // are the scissors and then the number, which is indented to leave room for the sign.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[8].Text, QString(QChar(0x2702)));
    EXPECT_EQ(texts[9].Text, WingdingsIndent(Canvas) + QStringLiteral("24230"));
}

TEST_F(CurvedDraw, PieceOfPlanSymbolsDrawsNothing)
{
    TRailMetrics m = DrawTest::H0();
    m.Gauge = 0;
    m.Scale = 1;
    m.Producer = QStringLiteral("^");
    auto piece = Curve(360, 30, 0, 0, m);
    // With flags 0 an ordinary curve draws rails, outlines, a tick and its label, so the empty
    // canvas is due to the metrics. The events are checked too, since accessories and joints would
    // show up only there.
    piece->Draw(Dc(Canvas, 0));
    piece->Draw(Dc(Canvas, 0x3ED));
    EXPECT_TRUE(Canvas.Calls().empty());
    EXPECT_TRUE(piece->Events.empty());
}

} // namespace CurvedRailDrawTest
