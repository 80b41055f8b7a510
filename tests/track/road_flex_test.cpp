/*
 * Exercises roads assembled from sections: a flexible road that cuts straight and curved pieces
 * from a fixed length, and an extendable road with one straight section between two limits. The
 * road owns the markings and hands copies to its sections, where the sign of an offset depends on
 * the curve's hand; several tests follow that sign through turning, refreshing and copying.
 * Whether a road is finished decides if it can be turned, if its unused rest is drawn and if it
 * builds sections in 3D. Recording canvases and a dummy scene root stand in for real output.
 */
#include "track/flex_path.h"

#include <memory>

#include <QString>
#include <gtest/gtest.h>

#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_object.h"
#include "tests/track/road_test_pieces.h"
#include "tests/track/test_rail.h"
#include "track/curved_path.h"
#include "track/road_markings.h"
#include "track/straight_path.h"
#include "tests/track/build_context_test.h"

namespace RoadFlexTest {

using TrackTest::J;
using RoadTest::LinesIn;
using RoadTest::Marking;
using RoadTest::PolygonsIn;

// Offset of the first marking record a piece holds.
double OffsetOf(const TRail &piece)
{
    // Point 2 of a marking record carries the offset in X. The at() calls throw on a piece without
    // markings or a record that is too short, so the test fails instead of reading past the end.
    return piece.Accessories.at(0).at(0).Points.at(2).X;
}

class TFlexPathTest : public TrackTest::TRailFixture {
protected:
    // A road 1000 mm long with a marking 10 mm right of its centre line: straight, curve of hand 0,
    // curve of hand 1.
    static std::unique_ptr<TFlexPath> BentRoad(bool finished = true, double minRadius = 100)
    {
        auto road = std::make_unique<TFlexPath>(QStringLiteral("Flex"), QStringLiteral("7"), RoadTest::RoadMetrics(),
                                                J(100, 300, 0), 1000, minRadius, false);
        // The marking is put on before the sections are laid, so it is there to be copied when
        // they are made.
        road->AddAccessoryGroup(Marking(0, 0, 10, 2), false);
        road->AddStraightSection(100);
        // The two 30 degree bends have opposite hands and cancel, so the road ends parallel to its
        // start. Each is 300 * pi / 6 = 157.1 mm long, which uses 414.2 mm of the 1000.
        road->AddCurvedSection(0, false, 300, 30);
        road->AddCurvedSection(1, false, 300, 30);
        road->SetFinished(finished);
        return road;
    }
};

TEST_F(TFlexPathTest, SectionsAreRoadPiecesHoldingCopiesOfTheMarkings)
{
    auto road = BentRoad(false);
    ASSERT_EQ(road->SectionCount(), 3);
    EXPECT_NE(dynamic_cast<TStraightPath *>(road->GetSection(0)), nullptr);
    auto *right = dynamic_cast<TCurvedPath *>(road->GetSection(1));
    auto *left = dynamic_cast<TCurvedPath *>(road->GetSection(2));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(right->Hand, 0);
    EXPECT_EQ(left->Hand, 1);
    // Sections are named by their position counted from 1, not after the road, and carry no part
    // number.
    EXPECT_EQ(road->GetSection(1)->Name, QStringLiteral("2"));
    EXPECT_TRUE(road->GetSection(1)->PartNumber.isEmpty());
    // A curve of hand 0 has its centre on the right: the radial offset is negated.
    EXPECT_EQ(OffsetOf(*road->GetSection(0)), 10);
    // On a curve the offset is counted outward from the arc. With the centre on the right, 10 mm
    // to the right of the travel means 10 mm inward, hence -10; hand 1 has its centre on the left,
    // where right is outward.
    EXPECT_EQ(OffsetOf(*right), -10);
    EXPECT_EQ(OffsetOf(*left), 10);
    EXPECT_EQ(OffsetOf(*road), 10);
    // The rest is a silver road from the end of the last section.
    ASSERT_NE(dynamic_cast<TStraightPath *>(road->Remainder.get()), nullptr);
    EXPECT_EQ(road->Remainder->Color, 0xC0C0C0);
    // 1000 - 100 - 2 * 157.08 leaves 585.84 mm.
    EXPECT_NEAR(road->Remainder->Length, 1000 - 100 - 2 * 300 * M_PI / 6, 1e-9);
}

TEST_F(TFlexPathTest, CurvesNeverGoBelowTheMinimumRadiusClampOrNot)
{
    for (const bool clamp : {false, true}) {
        SCOPED_TRACE(clamp);
        TFlexPath road(QStringLiteral("Flex"), QString(), RoadTest::RoadMetrics(), J(0, 0, 0), 1000, 400, false);
        road.AddCurvedSection(1, clamp, 300, 30);
        // A half circle of radius 500 would take 1571 mm, more than the whole road has. The radius
        // is kept and the angle gives way.
        road.AddCurvedSection(1, clamp, 500, 180); // longer than the length left: the angle shrinks
        auto *first = dynamic_cast<TCurvedPath *>(road.GetSection(0));
        auto *second = dynamic_cast<TCurvedPath *>(road.GetSection(1));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // 300 was asked for and 400 is the road's minimum, which holds even when the clamp
        // argument is false.
        EXPECT_EQ(first->Radius, 400);
        EXPECT_EQ(second->Radius, 500);
        // Filled to the 4 decimals its angle keeps, never beyond.
        EXPECT_LE(road.GetLength(), 1000);
        // One unit in the fourth decimal of the angle is 0.0001 degrees, or about 0.0009 mm on
        // radius 500. That is the shortfall allowed here, while an overrun is ruled out above.
        EXPECT_NEAR(road.GetLength(), 1000, 500 * 1e-4 * M_PI / 180);
    }
}

// A road's own offsets count to the right of the travel from its start joint. When the travel
// reverses, the sign must flip for the markings to stay where they are. A flip without a turn
// would throw them to the other side, so asking for the current start joint, or turning an
// unfinished road, has to leave the sign alone.
TEST_F(TFlexPathTest, TurningTheRoadNegatesItsOwnOffsetsOnlyWhenItTurns)
{
    auto road = BentRoad();
    road->ChangeStartJoint(0);
    EXPECT_EQ(OffsetOf(*road), 10);
    road->ChangeStartJoint(1);
    EXPECT_EQ(road->StartJoint, 1);
    EXPECT_EQ(OffsetOf(*road), -10);

    auto unfinished = BentRoad(false);
    unfinished->ChangeStartJoint(1);
    EXPECT_EQ(unfinished->StartJoint, 0);
    EXPECT_EQ(OffsetOf(*unfinished), 10);
}

// Markings keep their side of the road through turning and refreshing: the solid marking of the
// straight section stays 10 mm right of the original travel (y = 310).
TEST_F(TFlexPathTest, MarkingsKeepTheirSideWhenATurnedRoadIsRefreshed)
{
    auto road = BentRoad();
    // Captures the road pointer by reference, so later calls measure whatever road it holds at
    // that time. It returns the height of the straight section's marking, or -1 if that section
    // doesn't draw exactly one.
    auto markingY = [&]() {
        TRecordingCanvas canvas;
        TStraightPath *straight = nullptr;
        // The straight section is found by its type, so the result doesn't depend on the place it
        // has after a turn or refresh. The road must contain one.
        for (int i = 0; i < road->SectionCount(); ++i)
            if (auto *s = dynamic_cast<TStraightPath *>(road->GetSection(i)))
                straight = s;
        straight->Draw(Dc(canvas, 0x4 | 0x2000));
        const auto marks = PolygonsIn(canvas, 0xFFFFFF);
        return marks.size() == 1 ? RoadTest::Middle(marks[0].Points).Y : -1.0;
    };
    EXPECT_NEAR(markingY(), 310, 1);
    road->ChangeStartJoint(1);
    EXPECT_NEAR(markingY(), 310, 1);
    // Refreshing replaces the section markings with new copies of the road's own, whose sign was
    // flipped by the turn. The height stays 310 only if the copying takes the turned travel into
    // account.
    road->RefreshSegments();
    EXPECT_NEAR(markingY(), 310, 1);
    // A copy is built from fresh sections along the turned road.
    std::unique_ptr<TRail> copy = road->CreateCopy();
    ASSERT_NE(dynamic_cast<TFlexPath *>(copy.get()), nullptr);
    // The assertion above has established the type, which makes the static cast valid. The old
    // road is destroyed here and the lambda sees the copy from now on.
    road.reset(static_cast<TFlexPath *>(copy.release()));
    EXPECT_NEAR(markingY(), 310, 1);
}

TEST_F(TFlexPathTest, CopiesAreFlexibleRoadsWithFreshCopiesOfTheMarkings)
{
    auto road = BentRoad();
    road->Color = 0x00FF00;
    const std::unique_ptr<TRail> copy = road->CreateCopy();
    auto *copied = dynamic_cast<TFlexPath *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->Finished);
    EXPECT_EQ(copied->Accessories, road->Accessories);
    ASSERT_EQ(copied->SectionCount(), 3);
    // The same signs as in the original: the curve of hand 0 holds the negated offset and the
    // others the road's own.
    EXPECT_EQ(OffsetOf(*copied->GetSection(0)), 10);
    EXPECT_EQ(OffsetOf(*copied->GetSection(1)), -10);
    EXPECT_EQ(OffsetOf(*copied->GetSection(2)), 10);
    EXPECT_NEAR(copied->Joints[1].X, road->Joints[1].X, 1e-6);
    EXPECT_NEAR(copied->Joints[1].Y, road->Joints[1].Y, 1e-6);
    QString a, b;
    a += road->DefinitionText();
    b += copied->DefinitionText();
    // Length, minimum radius and section count come first, then the sections in order: S with a
    // length, C with radius, angle and hand.
    EXPECT_TRUE(a.startsWith(QStringLiteral("TFlexPath|Flex|7|1000|100|3|S=100|C=300;30;0|C=300;30;1"))) << a.toStdString();
    EXPECT_EQ(a, b);

    // Editing the road's markings reaches the sections only through a refresh.
    road->Accessories[0][0].Points[2].X = 4;
    // The sections hold copies, so the change to 4 on the road isn't visible in them yet. After
    // the refresh the hand 0 curve shows it with its sign reversed.
    EXPECT_EQ(OffsetOf(*road->GetSection(1)), -10);
    road->RefreshSegments();
    EXPECT_EQ(OffsetOf(*road->GetSection(1)), -4);
    // A refresh has to replace the copied group; appending would leave two groups and draw the
    // markings twice.
    EXPECT_EQ(road->GetSection(1)->Accessories.size(), 1u);
}

TEST_F(TFlexPathTest, MirroringKeepsRoadSections)
{
    auto road = BentRoad();
    // Mirroring in x = 0 maps x to -x, so the start moves from 100 to -100, while the sections
    // keep their kinds and order.
    road->Mirror(true, 0);
    ASSERT_EQ(road->SectionCount(), 3);
    EXPECT_NE(dynamic_cast<TStraightPath *>(road->GetSection(0)), nullptr);
    EXPECT_NE(dynamic_cast<TCurvedPath *>(road->GetSection(1)), nullptr);
    EXPECT_NEAR(road->Joints[0].X, -100, 1e-9);
}

// A selected road shows both edges of every section; a finished road draws no joint lines between
// its sections, only its own two.
TEST_F(TFlexPathTest, DrawingShowsEdgesWhenSelectedAndJointLinesAtTheEndsOnly)
{
    struct Case {
        bool selected;
        bool finished;
        size_t straightEdges; // lines along the straight section
        size_t curvedEdges;   // polylines along the curves
        size_t jointLines;    // black joint lines
        size_t restBands;
    };
    // Selected, the straight section gives 2 edge lines and the two curves 2 polylines each, and
    // no joint line is black. Unfinished, the three sections and the rest draw 2 joint lines each,
    // which makes 8, and the silver rest adds its band.
    const Case cases[] = {
        {false, true, 0, 0, 2, 0},
        {true, true, 2, 4, 0, 0},
        {false, false, 0, 0, 8, 1}, // sections and rest draw their own joint lines
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.finished);
        auto road = BentRoad(c.finished);
        road->SetSelected(c.selected);
        // Selecting the road must reach its sections, since they draw the edges themselves.
        EXPECT_EQ(road->GetSection(2)->Selected, c.selected);
        TRecordingCanvas canvas;
        canvas.Pen.Color = 0x0000FF;
        road->Draw(Dc(canvas, 0));
        size_t longLines = 0;
        for (const TCanvasCall &line : canvas.CallsOf(TCanvasPrimitive::Line)) {
            const double length = std::hypot(line.Points[1].X - line.Points[0].X, line.Points[1].Y - line.Points[0].Y);
            // Separates edges from joint lines by length: the straight section is 100 mm long,
            // while a joint line only crosses the 40 mm road.
            if (length > 60)
                ++longLines;
        }
        EXPECT_EQ(longLines, c.straightEdges);
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Polyline).size(), c.curvedEdges);
        EXPECT_EQ(LinesIn(canvas, clBlack).size(), c.jointLines);
        EXPECT_EQ(PolygonsIn(canvas, 0xC0C0C0).size(), c.restBands);
        EXPECT_EQ(canvas.Pen.Color, 0x0000FF);
    }
}

TEST_F(TFlexPathTest, Build3DBuildsTheSectionsOfAFinishedRoadAndSupportsAtBothEnds)
{
    struct Case {
        bool finished;
        uint8_t supports;
        uint8_t support0;
        int sections;
        bool support;
    };
    // Supports need two things at once: the argument has to ask for them, and the joint has to
    // have a height or a support of its own. The last case has spSolid at joint 0 but isn't asked
    // for supports, so only the 3 sections are built.
    const Case cases[] = {
        {true, 0, spNone, 3, false},   // one straight group and two curved solids
        {false, 0, spNone, 0, false},  // an unfinished road builds no sections
        {true, 1, spNone, 3, false},   // at height 0 the supports are asked for but build nothing
        {true, 1, spSolid, 3, true},   // a support at joint 0, whatever its height
        {true, 0, spSolid, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.finished << int(c.supports) << int(c.support0));
        auto road = BentRoad(c.finished);
        road->Joints[0].Support = c.support0;
        TSceneDummyCube root;
        EXPECT_EQ(road->Build3D(Ctx3D(), &root, c.supports, -1), nullptr);
        // How many objects make up a support is left open; it is enough that something was added
        // besides the sections.
        if (c.support)
            EXPECT_GT(root.ChildCount(), c.sections);
        else
            EXPECT_EQ(root.ChildCount(), c.sections);
    }
}

// ---- extendable road ------------------------------------------------------------------------

class TStretchPathTest : public TrackTest::TRailFixture {
protected:
    static std::unique_ptr<TStretchPath> Stretch()
    {
        // The two numbers after the start are the shortest and the longest length, 50 and 200 mm.
        return std::make_unique<TStretchPath>(QStringLiteral("Road"), QStringLiteral("12"), RoadTest::RoadMetrics(),
                                              J(0, 0, 0), 50, 200, false);
    }
};

TEST_F(TStretchPathTest, OneStraightSectionBetweenMinimumAndMaximum)
{
    struct Case {
        const char *name;
        double first;  // 0: no first call
        double second; // 0: no second call
        double length;
    };
    // A second call lengthens the existing section instead of adding one, so 120 and 50 give 170.
    // The total is held between the limits: 20 becomes 50, and 150 + 100 = 250 becomes 200.
    const Case cases[] = {
        {"laid at 120", 120, 0, 120},
        {"120 extended by 50", 120, 50, 170},
        {"20 from nothing gives the minimum", 20, 0, 50},
        {"beyond the maximum", 150, 100, 200},
        {"far beyond from nothing", 900, 0, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto road = Stretch();
        EXPECT_EQ(road->MinRadiusLimit, -1);
        road->AddStraightSection(c.first);
        if (c.second != 0)
            road->AddStraightSection(c.second);
        ASSERT_EQ(road->SectionCount(), 1);
        EXPECT_NE(dynamic_cast<TStraightPath *>(road->GetSection(0)), nullptr);
        EXPECT_NEAR(road->GetSection(0)->GetLength(), c.length, 1e-9);
    }
    auto road = Stretch();
    road->AddStraightSection(120);
    // An extendable road has no curves, so the request is dropped and the straight section stays
    // as it was.
    road->AddCurvedSection(0, true, 300, 30);
    ASSERT_EQ(road->SectionCount(), 1);
    EXPECT_EQ(road->GetLength(), 120);
}

TEST_F(TStretchPathTest, DefinitionLineCopyAndARoadWithoutSection)
{
    auto road = Stretch();
    QString empty;
    empty += road->DefinitionText();
    // Minimum, maximum and current length end the line; without a section the length is written as
    // 0.
    EXPECT_EQ(empty, QStringLiteral("TStretchPath|Road|12|50|200|0\r\n"));

    road->AddAccessoryGroup(Marking(10, 10, 0, 2), false);
    road->AddStraightSection(120);
    road->SetFinished(true);
    // The library reference is set to show that it leaves no trace in the definition line.
    road->LibraryRef = QStringLiteral("Roads:12");
    QString line;
    line += road->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("TStretchPath|Road|12|50|200|120\r\n"));

    const std::unique_ptr<TRail> copy = road->CreateCopy();
    auto *copied = dynamic_cast<TStretchPath *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->MinLength, 50);
    EXPECT_TRUE(copied->Finished);
    ASSERT_EQ(copied->SectionCount(), 1);
    // The section of a straight road needs no change of sign, so its markings equal the road's
    // records.
    EXPECT_EQ(copied->GetSection(0)->Accessories, road->Accessories);
    QString copiedLine;
    copiedLine += copied->DefinitionText();
    EXPECT_EQ(copiedLine, line);
}

} // namespace RoadFlexTest
