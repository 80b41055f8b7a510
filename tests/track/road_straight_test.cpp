/*
 * Checks how straight road pieces place, copy and mirror themselves and what they draw. The
 * drawing tests put one or more marking records on a piece, draw it on a recording canvas and sort
 * the calls by primitive and colour, so the colours chosen for band, markings and joint lines must
 * differ to be told apart. Expected coordinates are plan millimetres read directly as pixels. The
 * later tests vary the draw flags, the structure codes of the joints and the neighbours, which
 * together decide on deck, tunnel band and tunnel marks.
 */
#include "track/straight_path.h"

#include <memory>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "platform/recording_canvas.h"
#include "tests/track/road_test_pieces.h"
#include "tests/track/test_rail.h"
#include "track/road_markings.h"

namespace RoadStraightTest {

using TrackTest::J;
using RoadTest::LinesIn;
using RoadTest::Marking;
using RoadTest::Middle;
using RoadTest::PolygonsIn;

constexpr TColor White = 0xFFFFFF;

class TStraightPathTest : public TrackTest::TRailFixture {
protected:
    // By default the piece runs along +x from (100, 100). Its band is 40 mm wide and so covers y =
    // 80 to 120.
    static std::unique_ptr<TStraightPath> Road(double length, const TJunctionPoint &start = J(100, 100, 0))
    {
        return std::make_unique<TStraightPath>(QStringLiteral("Road"), QStringLiteral("12"), RoadTest::RoadMetrics(),
                                               start, length, false);
    }
};

TEST_F(TStraightPathTest, PlacesCopiesAndMirrorsAsAStraightRoad)
{
    auto road = Road(300);
    road->AddAccessoryGroup(Marking(10, 10, 5, 2), false);
    road->Color = 0x00FF00;
    EXPECT_NEAR(road->Joints[0].X, 100, 1e-9);
    EXPECT_NEAR(road->Joints[1].X, 400, 1e-9);
    EXPECT_NEAR(road->Joints[1].Y, 100, 1e-9);
    // A joint's direction points out of the piece, so the start joint of a road running along +x
    // looks back at 180 degrees.
    EXPECT_NEAR(road->Joints[0].Direction, 180, 1e-9);

    QString line;
    line += road->DefinitionText();
    // Name, part number and length are written; the colour and the marking set above are not. The
    // copy still has both, so it can't have been rebuilt from this text alone.
    EXPECT_EQ(line, QStringLiteral("TStraightPath|Road|12|300\r\n"));

    const std::unique_ptr<TRail> copy = road->CreateCopy();
    auto *copied = dynamic_cast<TStraightPath *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Length, 300);
    EXPECT_EQ(copied->Accessories, road->Accessories);
    EXPECT_EQ(copied->Color, 0x00FF00);
    EXPECT_TRUE(copied->Metrics == road->Metrics);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(copied->Joints[size_t(i)].X, road->Joints[size_t(i)].X, 1e-9);
        EXPECT_NEAR(copied->Joints[size_t(i)].Y, road->Joints[size_t(i)].Y, 1e-9);
        EXPECT_NEAR(copied->Joints[size_t(i)].Direction, road->Joints[size_t(i)].Direction, 1e-9);
    }
    QString copiedLine;
    copiedLine += copied->DefinitionText();
    EXPECT_EQ(copiedLine, line);

    road->Mirror(true, 500);
    // Reflection in x = 500 maps x to 1000 - x: 100 becomes 900 and 400 becomes 600. Here the
    // joints keep their numbers, and neither the marking records nor the definition line change.
    EXPECT_NEAR(road->Joints[0].X, 900, 1e-9);
    EXPECT_NEAR(road->Joints[1].X, 600, 1e-9);
    EXPECT_NEAR(road->Joints[1].Y, 100, 1e-9);
    EXPECT_EQ(road->Accessories, copied->Accessories);
    QString mirroredLine;
    mirroredLine += road->DefinitionText();
    EXPECT_EQ(mirroredLine, line);
}

TEST_F(TStraightPathTest, DashCountRoundsHalvesToEvenAndSpreadsTheDashes)
{
    struct Case {
        double length;
        int count;
        double firstCentre; // mm from the start joint
        double lastCentre;
    };
    // Dash 10, gap 10: a period of 20 mm.
    const Case cases[] = {
        {9, 0, 0, 0},     // below half a period
        {15, 1, 10, 10},  // one dash half a period from the start, not in the middle
        {50, 2, 10, 40},  // 2.5 periods round to 2
        {70, 4, 10, 60},  // 3.5 periods round to 4
        {200, 10, 10, 190},
    };
    // Counts are length / 20 rounded, with halves going to the even number. The first dash is
    // centred half a period from the start joint and the last half a period from the end. The two
    // dashes on 50 mm thus stand at 10 and 40, 30 mm apart instead of the nominal 20.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        auto road = Road(c.length);
        road->AddAccessoryGroup(Marking(10, 10, 0, 4), false);
        TRecordingCanvas canvas;
        road->Draw(Dc(canvas, 0));
        const auto dashes = PolygonsIn(canvas, White);
        ASSERT_EQ(int(dashes.size()), c.count);
        // Nothing was drawn, so front() and back() below would have no element to refer to.
        if (c.count == 0)
            continue;
        EXPECT_NEAR(Middle(dashes.front().Points).X, 100 + c.firstCentre, 1);
        EXPECT_NEAR(Middle(dashes.back().Points).X, 100 + c.lastCentre, 1);
        EXPECT_NEAR(Middle(dashes.front().Points).Y, 100, 1);
        // Each dash is D long and M wide.
        const TRect box = PointsBounds(dashes.front().Points);
        EXPECT_NEAR(box.Right - box.Left, 10, 1);
        EXPECT_NEAR(box.Bottom - box.Top, 4, 1);
    }
}

// Distances and the side of the offset follow the start joint: a piece turned end for end keeps its
// markings where they were.
TEST_F(TStraightPathTest, MarkingsCountFromTheStartJointAtBothStartJoints)
{
    for (int startJoint = 0; startJoint < 2; ++startJoint) {
        SCOPED_TRACE(startJoint);
        // At 15 mm the single dash is centred 10 mm from the start joint, not in the middle. That
        // makes a wrong count visible: measured from the other end, the dash would stand at 115 -
        // 10 = 105 and not at 110.
        auto road = Road(15);
        road->AddAccessoryGroup(Marking(10, 10, 10, 4), false);
        road->AddAccessoryGroup(Marking(0, 0, -12, 2, QStringLiteral("CLYELLOW")), false);
        // Turning comes after the markings are added, because the test is about records that are
        // already on the piece being adapted to the new travel.
        road->ChangeStartJoint(startJoint);
        ASSERT_EQ(road->StartJoint, startJoint);
        TRecordingCanvas canvas;
        road->Draw(Dc(canvas, 0));

        const auto dashes = PolygonsIn(canvas, White);
        ASSERT_EQ(dashes.size(), 1u);
        EXPECT_NEAR(Middle(dashes[0].Points).X, 110, 1);
        EXPECT_NEAR(Middle(dashes[0].Points).Y, 110, 1); // positive offset: right of the travel from (100, 100)

        const auto solid = PolygonsIn(canvas, clYellow);
        ASSERT_EQ(solid.size(), 1u);
        const TRect box = PointsBounds(solid[0].Points);
        // The solid line runs the full 15 mm. Offset -12 is left of the travel, so with a width of
        // 2 it covers y = 100 - 12 - 1 to 100 - 12 + 1.
        EXPECT_EQ(box.Left, 100);
        EXPECT_EQ(box.Right, 115);
        EXPECT_EQ(box.Top, 87);
        EXPECT_EQ(box.Bottom, 89);
    }
}

TEST_F(TStraightPathTest, OnlyEnabledShapeFourRecordsWithKeyOneAreMarkings)
{
    struct Case {
        const char *name;
        TRailAccessory record;
        bool enabled;
        bool show2D;
        bool drawn;
    };
    // The first two variants spoil one property each of an otherwise valid marking, so a missing
    // polygon can be put down to that property.
    TRailAccessory shape3 = Marking(0, 0, 0, 4);
    shape3.Shape = asSphere;
    // Cuts off point 2, which holds the offset. Such a record has to be skipped before that point
    // is read.
    TRailAccessory shortRecord = Marking(0, 0, 0, 4);
    shortRecord.Points.resize(2);
    const Case cases[] = {
        {"marking", Marking(0, 0, 0, 4), true, true, true},
        {"key 0.999", Marking(0, 0, 0, 4, QStringLiteral("CLWHITE"), 0.999), true, true, false},
        {"other shape", shape3, true, true, false},
        {"group disabled", Marking(0, 0, 0, 4), false, true, false},
        {"group hidden in 2D", Marking(0, 0, 0, 4), true, false, false},
        {"too few points", shortRecord, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto road = Road(100);
        // The switches sit on the head of the group and must also govern the record appended to
        // it, whose own flags are left as Marking made them. The red head has key 0, so it never
        // counts as a marking itself.
        TRailAccessory first = Marking(0, 0, 30, 1, QStringLiteral("CLRED"), 0); // group head, not a marking
        first.Enabled = c.enabled;
        first.Show2D = c.show2D;
        road->AddAccessoryGroup(first, false);
        road->AppendAccessory(c.record, false);
        TRecordingCanvas canvas;
        road->Draw(Dc(canvas, 0));
        EXPECT_EQ(PolygonsIn(canvas, White).size(), c.drawn ? 1u : 0u);
        EXPECT_TRUE(PolygonsIn(canvas, clRed).empty()) << "the accessory drawing never draws shape 4";
    }
}

TEST_F(TStraightPathTest, MarkingColoursFollowTheirTextTheSelectionAndThePieceColour)
{
    constexpr TColor Selection = 0x0000FF;
    struct Case {
        const char *text;
        bool selected;
        TColor pieceColor;
        TColor expected;
    };
    // An unselected marking takes the colour its text names. CLDEFAULT and texts that give no
    // usable colour fall back to the piece's colour, or to DefaultRoadColor when that is clNone.
    // Selection replaces a named colour, but CLDEFAULT on a piece with its own colour keeps that
    // colour.
    const Case cases[] = {
        {"CLWHITE", false, clNone, White},
        {"CLDEFAULT", false, 0x00FF00, 0x00FF00},
        {"CLDEFAULT", false, clNone, DefaultRoadColor},
        {"CLPATH", false, clNone, DefaultRoadColor}, // names no 2D colour
        {"$zz", false, clNone, DefaultRoadColor},    // a damaged number
        {"CLWHITE", true, clNone, Selection},
        {"CLDEFAULT", true, 0x00FF00, 0x00FF00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.selected);
        auto road = Road(100);
        road->Color = c.pieceColor;
        road->Selected = c.selected;
        road->AddAccessoryGroup(Marking(0, 0, 0, 4, QString::fromLatin1(c.text)), false);
        TRecordingCanvas canvas;
        // A selected piece takes its marking colour from the pen found on the canvas. Setting it
        // in the unselected cases too proves that it isn't used there.
        canvas.Pen.Color = Selection;
        // Without the band and the joint lines, the marking is the single polygon left to inspect.
        road->Draw(Dc(canvas, 0x4 | 0x2000));
        const auto polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0].Brush.Color(), c.expected);
        EXPECT_EQ(polygons[0].Pen.Color, c.expected);
    }
}

TEST_F(TStraightPathTest, BandTakesThePieceColourAndASelectedPieceKeepsTheOutlinePen)
{
    auto road = Road(100);
    TRecordingCanvas canvas;
    canvas.Pen.Color = 0x0000FF;
    // An odd brush colour, together with the pen above, reveals whether Draw restores both after
    // filling the band.
    canvas.Brush.SetColor(0x123456);
    road->Draw(Dc(canvas, 0x4));
    auto band = canvas.CallsOf(TCanvasPrimitive::Polygon);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].Brush.Color(), DefaultRoadColor);
    EXPECT_EQ(band[0].Pen.Color, DefaultRoadColor);
    EXPECT_EQ(canvas.Pen.Color, 0x0000FF);
    EXPECT_EQ(canvas.Brush.Color(), 0x123456);

    road->Color = 0x00FF00;
    road->Selected = true;
    canvas.ClearCalls();
    road->Draw(Dc(canvas, 0x4));
    band = canvas.CallsOf(TCanvasPrimitive::Polygon);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].Brush.Color(), 0x00FF00);
    // Only the fill follows the piece's colour now. The outline keeps the caller's pen, which is
    // how the selection shows.
    EXPECT_EQ(band[0].Pen.Color, 0x0000FF);
    const TRect box = PointsBounds(band[0].Points);
    EXPECT_EQ(box, (TRect{100, 80, 200, 120}));
}

TEST_F(TStraightPathTest, DrawFlagsChooseBandMarkingsEdgesAndJointLines)
{
    struct Case {
        int32_t flags;
        size_t bands;
        size_t markings;
        size_t blackLines;    // joint markers
        size_t bandLines;     // joint lines in band colour
        size_t markingLines;  // edges, drawn with the pen the last marking left
    };
    // Edges of a straight piece are recorded as lines, not polylines. They are white in the 0x1000
    // case because the marking was drawn just before them and its pen is still set. Joint lines
    // are black by default and missing with 0x4, except that 0x4 with 0x4000 draws them in the
    // band's colour.
    const Case cases[] = {
        {0, 1, 1, 2, 0, 0},
        {0x1000, 1, 1, 2, 0, 2},
        {0x2000, 0, 1, 2, 0, 0},
        {0x4000, 1, 0, 2, 0, 0},
        {0x4, 1, 1, 0, 0, 0},
        {0x4 | 0x4000, 1, 0, 0, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        auto road = Road(100);
        road->AddAccessoryGroup(Marking(0, 0, 0, 2), false);
        TRecordingCanvas canvas;
        road->Draw(Dc(canvas, c.flags));
        EXPECT_EQ(PolygonsIn(canvas, DefaultRoadColor).size(), c.bands);
        EXPECT_EQ(PolygonsIn(canvas, White).size(), c.markings);
        EXPECT_EQ(LinesIn(canvas, clBlack).size(), c.blackLines);
        EXPECT_EQ(LinesIn(canvas, DefaultRoadColor).size(), c.bandLines);
        EXPECT_EQ(LinesIn(canvas, White).size(), c.markingLines);
        for (const TCanvasCall &line : canvas.CallsOf(TCanvasPrimitive::Line)) {
            const double length = std::hypot(line.Points[1].X - line.Points[0].X, line.Points[1].Y - line.Points[0].Y);
            // White lines must run along the 100 mm piece and the others across its 40 mm width,
            // which shows that the colours really separate edges from joint lines.
            EXPECT_NEAR(length, line.Pen.Color == White ? 100 : 40, 1) << line.ToString().toStdString();
        }
    }
}

TEST_F(TStraightPathTest, BridgeDeckNeedsBothJointsAndTheTunnelBandIsLighter)
{
    struct Case {
        uint8_t s0, s1;
        int32_t flags;
        bool deck;
        TColor band;
    };
    // Structure 2 stands for a bridge and 1 for a tunnel, and a piece counts as either only if
    // both joints say so. Flag 0x2 suppresses the deck but leaves the road band as it is.
    const Case cases[] = {
        {2, 2, 0, true, DefaultRoadColor},
        {2, 0, 0, false, DefaultRoadColor},
        {2, 2, 0x2, false, DefaultRoadColor},
        {1, 1, 0, false, 0xC0B0B0},
        {1, 0, 0, false, DefaultRoadColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.s0) << int(c.s1) << " " << c.flags);
        auto road = Road(100);
        road->Joints[0].Structure = c.s0;
        road->Joints[1].Structure = c.s1;
        TRecordingCanvas canvas;
        road->Draw(Dc(canvas, c.flags | 0x4));
        const auto polygons = canvas.CallsOf(TCanvasPrimitive::Polygon);
        ASSERT_EQ(polygons.size(), c.deck ? 2u : 1u);
        if (c.deck) {
            EXPECT_EQ(polygons[0].Brush.Color(), 0xC0C0C0);
            const TRect box = PointsBounds(polygons[0].Points);
            EXPECT_NEAR(box.Top, 100 - 25.5, 1); // W/2 + G/3
            EXPECT_NEAR(box.Bottom, 100 + 25.5, 1);
        }
        // The band is the last polygon whether or not a deck came before it, so back() fits both
        // kinds of case.
        EXPECT_EQ(polygons.back().Brush.Color(), c.band);
    }
}

// The mark stands at the neighbour's joint where the road leaves its tunnel, never between two tunnel
// pieces; red while the road is selected.
TEST_F(TStraightPathTest, TunnelMarksStandWhereANeighbourLeavesTheTunnel)
{
    auto road = Road(100);
    // Starts at the road's joint 0 and runs the other way, so that the two pieces meet at (100,
    // 100) instead of lying on top of each other.
    auto before = Road(50, J(100, 100, 180));
    auto after = Road(50, J(200, 100, 0));
    ASSERT_TRUE(road->ConnectJoint(0, before.get()));
    ASSERT_TRUE(road->ConnectJoint(1, after.get()));
    road->SetBridgeTunnel(1);
    // With this neighbour in the tunnel as well, no mark belongs at x = 200. The one mark expected
    // below is the one towards the piece still in the open.
    after->SetBridgeTunnel(1);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        road->Selected = selected;
        TRecordingCanvas canvas;
        road->Draw(Dc(canvas, 0x4));
        const auto marks = canvas.CallsOf(TCanvasPrimitive::Polyline);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].Pen.Color, selected ? 0x0000FF : 0x404040);
        // The bar lies across the road a third of the mark size from the neighbour's joint, inside the
        // tunnel.
        ASSERT_EQ(marks[0].Points.size(), 4u);
        // Points 1 and 2 are the ends of the bar. It spans the band from y = 120 to 80, 2 mm into
        // the road from the shared joint at x = 100.
        EXPECT_EQ(marks[0].Points[1], (TPoint{102, 120}));
        EXPECT_EQ(marks[0].Points[2], (TPoint{102, 80}));
    }
}

} // namespace RoadStraightTest
