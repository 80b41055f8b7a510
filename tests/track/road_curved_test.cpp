/*
 * Draws curved road pieces on a recording canvas and measures the recorded points against the
 * arc's centre, radii and joints. A test builds a piece with Road, adds records made by Marking,
 * draws with flags that silence the parts it isn't looking at, and then picks the recorded calls
 * by primitive and colour. Expected points are passed through the fixture's View so that they
 * round to the same pixels as the drawn ones. Several tests run for both hands, because the two
 * turning directions must agree on radii and differ only in sign.
 */
#include "track/curved_path.h"

#include <cmath>
#include <memory>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "platform/recording_canvas.h"
#include "tests/track/road_test_pieces.h"
#include "tests/track/test_rail.h"
#include "track/road_markings.h"

namespace RoadCurvedTest {

using TrackTest::J;
using RoadTest::LinesIn;
using RoadTest::Marking;
using RoadTest::PolygonsIn;

constexpr TColor White = 0xFFFFFF;

class TCurvedPathTest : public TrackTest::TRailFixture {
protected:
    // The default start at (400, 400) leaves along +x, which puts the centre of a hand 0 curve of
    // radius 300 at (400, 700). The metrics make the road 40 mm wide, so such a band covers radii
    // 280 to 320.
    static std::unique_ptr<TCurvedPath> Road(double radius, double angle, uint8_t hand,
                                             const TJunctionPoint &start = J(400, 400, 0))
    {
        return std::make_unique<TCurvedPath>(QStringLiteral("Road"), QStringLiteral("12"), RoadTest::RoadMetrics(),
                                             start, radius, angle, hand, false);
    }

    // Distance of a screen point from the arc's centre, in plan mm at zoom 1.
    static double FromCentre(const TCurvedPath &road, const TPoint &p)
    {
        // Mixes a screen point with a plan centre, which is meaningful only while the two
        // coordinate systems coincide; at another zoom p would have to be converted back first.
        return std::hypot(p.X - road.CenterX, p.Y - road.CenterY);
    }

    // Expects every point to lie between the two radii, with a pixel of rounding.
    static void ExpectBetween(const TCurvedPath &road, const TPoints &points, double inner, double outer)
    {
        // An empty point list passes, so this can't replace a check on how many shapes were drawn.
        for (const TPoint &p : points) {
            const double r = FromCentre(road, p);
            EXPECT_GE(r, inner - 1) << p.X << "," << p.Y;
            EXPECT_LE(r, outer + 1) << p.X << "," << p.Y;
        }
    }
};

TEST_F(TCurvedPathTest, PlacesCopiesAndMirrorsAsACurvedRoad)
{
    auto road = Road(300, 30, 0);
    road->AddAccessoryGroup(Marking(10, 10, 5, 2), false);
    // Hand 0 turns clockwise on the screen: the centre lies 300 mm to the right of the way out.
    EXPECT_NEAR(road->CenterX, 400, 1e-9);
    EXPECT_NEAR(road->CenterY, 700, 1e-9);
    // The way out moves 300 * sin 30 = 150 mm along x, and the exit heading is the start heading
    // plus the sweep.
    EXPECT_NEAR(road->Joints[1].X, 400 + 150, 1e-9);
    EXPECT_NEAR(road->Joints[1].Direction, 30, 1e-9);

    QString line;
    line += road->DefinitionText();
    // Name, part number, radius, angle and hand make up the line. Neither the marking added above
    // nor the position shows up in it, and the line break belongs to the text.
    EXPECT_EQ(line, QStringLiteral("TCurvedPath|Road|12|300|30|0\r\n"));

    const std::unique_ptr<TRail> copy = road->CreateCopy();
    auto *copied = dynamic_cast<TCurvedPath *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Radius, 300);
    EXPECT_EQ(copied->Angle, 30);
    EXPECT_EQ(copied->Hand, 0);
    EXPECT_EQ(copied->Accessories, road->Accessories);
    EXPECT_NEAR(copied->Joints[1].X, road->Joints[1].X, 1e-9);
    EXPECT_NEAR(copied->Joints[1].Y, road->Joints[1].Y, 1e-9);
    QString copiedLine;
    copiedLine += copied->DefinitionText();
    EXPECT_EQ(copiedLine, line);

    // A piece with accessories covers its mirror image from the other end, so that they keep their side.
    road->Mirror(false, 400);
    // Reflection in y = 400 maps y to 800 - y, taking the centre from 700 to 100. The two joints
    // trade numbers: the new joint 0 is the image of the old joint 1. Seen from that end the curve
    // turns the same way as before, which is why the definition line still ends in hand 0. The
    // unmoved copy serves as the reference.
    EXPECT_NEAR(road->CenterY, 100, 1e-6);
    EXPECT_NEAR(road->Joints[0].X, copied->Joints[1].X, 1e-6);
    EXPECT_NEAR(road->Joints[0].Y, 800 - copied->Joints[1].Y, 1e-6);
    EXPECT_NEAR(road->Joints[1].X, copied->Joints[0].X, 1e-6);
    EXPECT_NEAR(road->Joints[1].Y, 800 - copied->Joints[0].Y, 1e-6);
    EXPECT_EQ(road->Accessories, copied->Accessories);
    QString mirroredLine;
    mirroredLine += road->DefinitionText();
    EXPECT_EQ(mirroredLine, line);
}

// The band closes beside joint 1 itself, whatever the sweep: its last samples are the points W/2 to
// either side of the joint.
TEST_F(TCurvedPathTest, BandEndsExactlyAtJointOne)
{
    // 17.3 and 90.7 degrees are sweeps that a round sampling step doesn't divide, and 1 degree
    // leaves hardly any room for samples. An end taken from the last regular sample would miss the
    // joint in such cases.
    for (const double angle : {30.0, 17.3, 90.7, 1.0}) {
        for (const uint8_t hand : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE(testing::Message() << angle << " hand " << int(hand));
            auto road = Road(300, angle, hand);
            const double s = road->TurnSign;
            TRecordingCanvas canvas;
            road->Draw(Dc(canvas, 0x4));
            const auto polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
            ASSERT_EQ(polygons.size(), 1u);
            const TPoints &band = polygons[0].Points;
            ASSERT_EQ(band.size() % 2, 0u);
            // The outline follows one edge from joint 0 to joint 1 and returns along the other, so
            // points k - 1 and k face each other at joint 1. The joints look out of the piece in
            // opposite directions, hence -20 * s at joint 0 names the same edge as 20 * s at joint
            // 1.
            const size_t k = band.size() / 2;
            EXPECT_EQ(band[k - 1], View.PlanToScreen(TRail::PointBeside(road->Joints[1], 20 * s)));
            EXPECT_EQ(band[k], View.PlanToScreen(TRail::PointBeside(road->Joints[1], -20 * s)));
            EXPECT_EQ(band[0], View.PlanToScreen(TRail::PointBeside(road->Joints[0], -20 * s)));
            ExpectBetween(*road, band, 280, 320);
        }
    }
}

// The count is the arc length at the marking's own radius divided by dash plus gap, rounded. For
// radius 300 and 30 degrees that is 157.1 / 20 = 7.85, so 8 dashes, each with a share of 30 / 8 =
// 3.75 degrees; the first begins 0.94 degrees into the curve.
TEST_F(TCurvedPathTest, DashesShareTheSweepAndBeginAQuarterPeriodAfterJointZero)
{
    struct Case {
        double radius, angle, offset, dash, gap;
        int count;
    };
    const Case cases[] = {
        {300, 30, 0, 10, 10, 8},     // 157.1 mm: 7.85 periods
        {300, 30, -20, 10, 10, 7},   // at radius 280: 7.33 periods
        {20, 10, 0, 10, 10, 0},      // 3.5 mm, below half a period
        {300, 30, 0, -10, 10, 8},    // a negative dash counts by its length
    };
    for (const uint8_t hand : {uint8_t(0), uint8_t(1)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.radius << " " << c.offset << " " << c.dash << " hand " << int(hand));
            auto road = Road(c.radius, c.angle, hand);
            road->AddAccessoryGroup(Marking(c.dash, c.gap, c.offset, 2), false);
            TRecordingCanvas canvas;
            // 0x2000 leaves out the band and 0x4 the black joint lines, so what remains on the
            // canvas comes from the markings.
            road->Draw(Dc(canvas, 0x4 | 0x2000));
            const auto dashes = PolygonsIn(canvas, White);
            ASSERT_EQ(int(dashes.size()), c.count);
            if (c.count == 0)
                continue;
            // A positive offset lies outward for either hand, so -20 on radius 300 runs at 280.
            // The marking is 2 mm wide and reaches 1 mm to each side of this circle.
            const double r = c.radius + c.offset;
            for (const TCanvasCall &d : dashes)
                ExpectBetween(*road, d.Points, r - 1, r + 1);
            // The first dash begins a quarter of a period after joint 0, on the outer edge.
            const double step = c.angle / c.count * M_PI / 180;
            // PhaseOffset converts the heading of joint 0 into the angle at which the centre sees
            // that joint. TurnSign then makes the quarter step go with the sweep, whichever way
            // the curve turns.
            const double theta0 = road->Joints[0].Direction * M_PI / 180 - road->PhaseOffset;
            const double a = theta0 + road->TurnSign * step / 4;
            const TPoint expected = View.PlanToScreen(road->CenterX + (r + 1) * std::cos(a), road->CenterY + (r + 1) * std::sin(a));
            EXPECT_EQ(dashes[0].Points[0], expected);
            // Each dash spans |D| along the marking's circle.
            const TPoints &p = dashes[0].Points;
            const TPoint endOuter = p[p.size() / 2 - 1];
            // The corners lie on the outer edge, where a 10 mm dash at radius 300 grows to 10 *
            // 301 / 300 = 10.03 mm. The tolerance absorbs pixel rounding and the chord being
            // shorter than the arc.
            EXPECT_NEAR(std::hypot(endOuter.X - p[0].X, endOuter.Y - p[0].Y), std::fabs(c.dash) * (r + 1) / r, 1.5);
        }
    }
}

// A dash of more than 1.01 radians is sampled over 101 steps and closed by a chord to its end.
TEST_F(TCurvedPathTest, ALongDashOnATightCurveEndsInAChord)
{
    // The enlargement keeps neighbouring samples apart: 0.01 radians at radius 21 is 0.2 mm, which
    // would vanish in rounding at zoom 1 but makes 2 pixels here.
    View.Zoom = 10;
    auto road = Road(20, 180, 0, J(40, 40, 0));
    // The half circle is 62.8 mm long and the period 45 mm, a ratio of 1.4 that rounds to one
    // dash.
    road->AddAccessoryGroup(Marking(40, 5, 0, 2), false); // 2 radians of dash, one period
    TRecordingCanvas canvas;
    road->Draw(Dc(canvas, 0x4 | 0x2000));
    const auto dashes = PolygonsIn(canvas, White);
    ASSERT_EQ(dashes.size(), 1u);
    const TPoints &p = dashes[0].Points;
    // Each side holds 101 samples covering the first radian plus the true end, so p[100] is the
    // last sample and p[101] the end of the outer edge. The chord between them is 2 * 21 * sin 0.5
    // = 20.1 mm, or 201 pixels, above the 189 demanded below.
    ASSERT_EQ(p.size(), 2u * 102u);
    const double t = 180.0 * M_PI / 180;
    const double a = road->Joints[0].Direction * M_PI / 180 + t / 4 - road->PhaseOffset;
    const TPoint end = View.PlanToScreen(road->CenterX + 21 * std::cos(a + 2), road->CenterY + 21 * std::sin(a + 2));
    EXPECT_EQ(p[101], end);
    // The last sample lies a whole radian short of the end: the chord spans it.
    EXPECT_GT(std::hypot(p[101].X - p[100].X, p[101].Y - p[100].Y), 10 * 21 * 0.9);
}

TEST_F(TCurvedPathTest, SolidMarkingsFollowTheArcOnTheirRadiusWhateverTheHand)
{
    for (const uint8_t hand : {uint8_t(0), uint8_t(1)}) {
        for (const int startJoint : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "hand " << int(hand) << " start " << startJoint);
            auto road = Road(300, 45, hand);
            road->AddAccessoryGroup(Marking(0, 0, 10, 4), false);
            road->ChangeStartJoint(startJoint);
            TRecordingCanvas canvas;
            road->Draw(Dc(canvas, 0x4 | 0x2000));
            const auto marks = PolygonsIn(canvas, White);
            ASSERT_EQ(marks.size(), 1u);
            // Offset 10 with width 4 covers 300 + 10 - 2 to 300 + 10 + 2. Changing the start joint
            // must not move it, since on a curve the offset is counted outward from the arc and
            // not to the right of the travel.
            ExpectBetween(*road, marks[0].Points, 308, 312);
            const size_t k = marks[0].Points.size() / 2;
            const double s = road->TurnSign;
            // Negative multiples of s point away from the centre. The outline therefore reaches
            // joint 1 on the outer edge, 12 mm out, and turns back on the inner one, 8 mm out.
            EXPECT_EQ(marks[0].Points[k - 1], View.PlanToScreen(TRail::PointBeside(road->Joints[1], -12 * s)));
            EXPECT_EQ(marks[0].Points[k], View.PlanToScreen(TRail::PointBeside(road->Joints[1], -8 * s)));
        }
    }
}

TEST_F(TCurvedPathTest, DrawFlagsChooseBandMarkingsEdgesAndJointLines)
{
    struct Case {
        int32_t flags;
        size_t bands;
        size_t markings;
        size_t edges;
        size_t blackLines;
        size_t bandLines;
    };
    // 0x1000 asks for the two edges, but 0x2000 removes the band and the edges with it. 0x4000
    // removes the markings. 0x4 removes the black joint lines, and together with 0x4000 it brings
    // two joint lines in the band's colour instead.
    const Case cases[] = {
        {0, 1, 1, 0, 2, 0},
        {0x1000, 1, 1, 2, 2, 0},
        {0x1000 | 0x2000, 0, 1, 0, 2, 0}, // no band, no edges
        {0x4000, 1, 0, 0, 2, 0},
        {0x4, 1, 1, 0, 0, 0},
        {0x4 | 0x4000, 1, 0, 0, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        auto road = Road(300, 30, 1);
        road->AddAccessoryGroup(Marking(0, 0, 0, 2), false);
        TRecordingCanvas canvas;
        // A pen colour set beforehand shows at the end of the case whether Draw gives the caller's
        // pen back unchanged.
        canvas.Pen.Color = 0x0000FF;
        road->Draw(Dc(canvas, c.flags));
        EXPECT_EQ(PolygonsIn(canvas, DefaultRoadColor).size(), c.bands);
        EXPECT_EQ(PolygonsIn(canvas, White).size(), c.markings);
        const auto edges = canvas.CallsOf(TCanvasPrimitive::Polyline);
        ASSERT_EQ(edges.size(), c.edges);
        for (const TCanvasCall &e : edges)
            ExpectBetween(*road, e.Points, 280, 320);
        EXPECT_EQ(LinesIn(canvas, clBlack).size(), c.blackLines);
        EXPECT_EQ(LinesIn(canvas, DefaultRoadColor).size(), c.bandLines);
        EXPECT_EQ(canvas.Pen.Color, 0x0000FF);
    }
}

TEST_F(TCurvedPathTest, BridgeDeckAndTunnelBand)
{
    auto road = Road(300, 30, 0);
    road->SetBridgeTunnel(2);
    TRecordingCanvas canvas;
    road->Draw(Dc(canvas, 0x4));
    auto polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
    // Order matters as well as number: the deck has to be painted before the band, or it would
    // cover the road.
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].Brush.Color(), 0xC0C0C0);
    ExpectBetween(*road, polygons[0].Points, 300 - 25.5, 300 + 25.5);
    EXPECT_EQ(polygons[1].Brush.Color(), DefaultRoadColor);

    road->SetBridgeTunnel(1);
    // The canvas keeps adding to its record, so without this the bridge's two polygons would be
    // counted again for the tunnel.
    canvas.ClearCalls();
    road->Draw(Dc(canvas, 0x4));
    polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].Brush.Color(), 0xC0B0B0);
}

} // namespace RoadCurvedTest
