// Library queries and the simulation-readiness report.
#include "layout/library_queries.h"

#include "tests/switchwork/rail_container_support.h"
#include "tests/layout/library_fixture.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/curved_path.h"
#include "track/flex_path.h"
#include "track/ramp_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

using namespace LibraryTest;

namespace LibraryQueriesTest {

// Asks lists of library parts which kinds of track they contain, continues a flexible road with a
// new piece, and checks the text that reports whether a library is ready for running. The report
// has the sections Pyxo, Flip and Rail containers, and sets a flag that is true when none of them
// lists a problem. Its tests build a list, compare the text, and in two of them complete or
// correct the list and ask again. The list owns its pieces through unique pointers, so a piece is
// set up before it is moved in and is reached through the list afterwards.
TRailMetrics QueryMetrics()
{
    TRailMetrics m;
    m.Scale = 87;
    m.SleeperWidth = 28;
    return m;
}

class TLibraryQueriesTest : public TLibraryTest {};

} // namespace LibraryQueriesTest

using namespace LibraryQueriesTest;

TEST_F(TLibraryQueriesTest, FlexibleAndCurvedPartQuestions)
{
    const TJunctionPoint at;
    struct Case {
        const char *Parts;
        std::function<void(TLibraryParts &)> Fill;
        bool Flex, PlainFlex, CurvedOrFlex;
    };
    // The three answers differ in what they take in: Flex counts flexible roads and extendable
    // pieces too, PlainFlex wants flexible track proper, and CurvedOrFlex accepts track curves and
    // flexible track but no roads.
    const Case cases[] = {
        {"none", [](TLibraryParts &) {}, false, false, false},
        {"roads and ramps",
         [&](TLibraryParts &p) {
             // A flexible road is also a TFlexRail by type, so testing for that class alone is not
             // enough: the plain query has to leave roads out.
             p.push_back(std::make_unique<TFlexPath>(QStringLiteral("R"), QString(), QueryMetrics(), at, 500, 100, false));
             p.push_back(std::make_unique<TRampRail>(QStringLiteral("Ramp"), QString(), QueryMetrics(), at, false));
             // A curved road must not count as curved track; with it in the list the last answer
             // still has to be false.
             p.push_back(std::make_unique<TCurvedPath>(QStringLiteral("C"), QString(), QueryMetrics(), at, 200, 30, 0, false));
         },
         true, false, false},
        {"extendable", [&](TLibraryParts &p) {
             // A length that varies from 90 to 120 satisfies the first query, but does not make
             // the piece flexible track for the other two.
             p.push_back(std::make_unique<TStretchRail>(QStringLiteral("E"), QString(), QueryMetrics(), at, 90, 120, false));
         },
         true, false, false},
        {"a curve", [&](TLibraryParts &p) {
             p.push_back(std::make_unique<TCurvedRail>(QStringLiteral("C"), QString(), QueryMetrics(), at, 360, 30, 0, false));
         },
         false, false, true},
        {"flexible track", [&](TLibraryParts &p) {
             p.push_back(std::make_unique<TFlexRail>(QStringLiteral("F"), QString(), QueryMetrics(), at, 900, 300, false));
         },
         true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Parts);
        // A fresh list per case keeps the parts of one case from answering for the next.
        TLibraryParts parts;
        c.Fill(parts);
        EXPECT_EQ(HasFlexRails(parts), c.Flex);
        EXPECT_EQ(HasPlainFlexRails(parts), c.PlainFlex);
        EXPECT_EQ(HasCurvedOrFlexRails(parts), c.CurvedOrFlex);
    }
}

TEST_F(TLibraryQueriesTest, TheNextFlexiblePieceStartsWhereTheLastEnds)
{
    TJunctionPoint at;
    at.X = 10;
    TFlexPath road(QStringLiteral("Road"), QStringLiteral("R7"), QueryMetrics(), at, 500, 150, false);
    // The road runs 200 from X = 10, so its end, and with it the start of the next piece, lies at
    // 210.
    road.AddStraightSection(200);
    road.SetFinished(true);
    road.SetColor(clRed);
    TRailAccessory record;
    InitRailAccessory(record);
    record.Name = QStringLiteral("Line");
    // The first call opens a group and the second adds the same record to it, which gives one
    // group of two. The new piece must take over this grouping, not turn it into two groups of
    // one.
    road.AddAccessoryGroup(record, false);
    road.AppendAccessory(record, false);
    const std::unique_ptr<TFlexRail> next = FlexPathToFlexRail(road, 3);
    // The function returns the base type, but a road has to be continued by a road.
    ASSERT_NE(dynamic_cast<TFlexPath *>(next.get()), nullptr);
    TJunctionPoint end, start;
    // Joint 1 is the end of the laid road and joint 0 the start of the new piece; these two have
    // to meet.
    road.GetJoint(1, end);
    next->GetJoint(0, start);
    EXPECT_NEAR(start.X, 210, 1e-9);
    EXPECT_NEAR(start.Y, end.Y, 1e-9);
    // The new piece points to the road without owning it. Being declared later, it is destroyed
    // first, so the link does not outlive the road.
    EXPECT_EQ(start.Neighbour, &road) << "linked to the piece it continues";
    EXPECT_EQ(next->Layer, 3);
    EXPECT_EQ(next->Color, clRed);
    // The new piece has the full length of 500 again, not the 200 already laid or the 300 left
    // over.
    EXPECT_DOUBLE_EQ(next->PieceLength, 500);
    ASSERT_EQ(next->AccessoryGroupCount(), 1);
    EXPECT_EQ(next->GetAccessoryGroup(0).size(), 2u);
}

TEST_F(TLibraryQueriesTest, ReadinessReport)
{
    const TJunctionPoint at;
    TLibraryParts parts;
    parts.push_back(std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), QueryMetrics(), at, 100, false));
    // Starts with the opposite of the expected answer, so the call has to set it.
    bool allOk = false;
    QString text = LibraryRunningReadinessText(QStringLiteral("Test track"), parts, allOk);
    EXPECT_TRUE(allOk);
    // A straight piece without a mirror name passes the Flip section. A library without compound
    // pieces says "(none)" and still counts as ready.
    EXPECT_EQ(text, QStringLiteral("Test track\n\nPyxo: OK\nFlip: OK\nRail containers: (none)"));

    // Two end pieces of one class, told apart by their numbers: #5 has no accessory named "<BUF>"
    // and is reported, #6 has one and is not.
    auto buffer = std::make_unique<TStraightEndRail>(QStringLiteral("Stop"), QStringLiteral("5"), QueryMetrics(), at, 50, false);
    parts.push_back(std::move(buffer));
    auto stopped = std::make_unique<TStraightEndRail>(QStringLiteral("Stop"), QStringLiteral("6"), QueryMetrics(), at, 50, false);
    TRailAccessory record;
    InitRailAccessory(record);
    record.Name = QStringLiteral("<BUF>");
    stopped->AddAccessoryGroup(record, false);
    parts.push_back(std::move(stopped));
    // The mirror part named here is not in the list yet. That gives the target error until "Right"
    // with the number "R" is added below.
    auto left = std::make_unique<TCurvedRail>(QStringLiteral("Left"), QStringLiteral("L"), QueryMetrics(), at, 360, 30, 0, false);
    left->SetMirrorName(QStringLiteral("Right"));
    left->SetMirrorPartNumber(QStringLiteral("R"));
    parts.push_back(std::move(left));
    // A straight piece may name itself as its mirror, since flipping it gives the same shape. It
    // is therefore absent from the report.
    auto self = std::make_unique<TStraightRail>(QStringLiteral("Self"), QStringLiteral("X"), QueryMetrics(), at, 10, false);
    self->SetMirrorName(QStringLiteral("Self"));
    self->SetMirrorPartNumber(QStringLiteral("X"));
    parts.push_back(std::move(self));

    text = LibraryRunningReadinessText(QStringLiteral("Test track"), parts, allOk);
    EXPECT_FALSE(allOk);
    EXPECT_EQ(text, QStringLiteral("Test track\n\n"
                                   "Pyxo: NOT ready\n  TStraightEndRail: Stop (#5)\n"
                                   "Flip: NOT ready\n  TCurvedRail: Left (#L) - Flip target error\n"
                                   "Rail containers: (none)"));

    auto right = std::make_unique<TCurvedRail>(QStringLiteral("Right"), QStringLiteral("R"), QueryMetrics(), at, 360, 30, 1, false);
    parts.push_back(std::move(right));
    text = LibraryRunningReadinessText(QStringLiteral("Test track"), parts, allOk);
    // The Flip section is compared on its own, because end piece #5 is still in the list and keeps
    // the Pyxo section from being ready.
    EXPECT_TRUE(text.contains(QStringLiteral("Flip: OK\n")));
}

TEST_F(TLibraryQueriesTest, AOneWayTurnoutCannotBeItsOwnMirrorImage)
{
    const TJunctionPoint at;
    struct Case {
        std::unique_ptr<TRail> Turnout;
        const char *Listed;
    };
    // Both turnouts branch to one side, so flipping gives a different part. Naming themselves is
    // an error even though the named part does exist in the list.
    Case cases[] = {
        {std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QStringLiteral("5"), QueryMetrics(), at, 2, 188.3,
                                              437.5, 15, 0, 0, 1, false),
         "Flip: NOT ready\n  TStraightArrowRail: W (#5) - Flip self target\n"},
        {std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QStringLiteral("6"), QueryMetrics(), at, 2, 437.5,
                                             900, 15, 12, 64.6, 0, 0, false),
         "Flip: NOT ready\n  TCurvedArrowRail2: BWI (#6) - Flip self target\n"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Listed);
        // Name and number are taken from the turnout while the case still holds it; after the move
        // into the list the pointer is null.
        c.Turnout->SetMirrorName(c.Turnout->Name);
        c.Turnout->SetMirrorPartNumber(c.Turnout->PartNumber);
        TLibraryParts parts;
        parts.push_back(std::move(c.Turnout));
        bool allOk = true;
        const QString text = LibraryRunningReadinessText(QString(), parts, allOk);
        EXPECT_FALSE(allOk);
        EXPECT_TRUE(text.contains(QLatin1String(c.Listed))) << text.toStdString();
    }
}

// Every part that differs from its compound piece's track system must keep its own ("^"); a compound
// piece marked "*" needs no counterpart.
TEST_F(TLibraryQueriesTest, ReadinessReportChecksCompoundPieces)
{
    TLibraryParts parts;
    TRailMetrics narrow = QueryMetrics();
    narrow.Gauge = 9;
    auto loose = RailContainerTest::Turnout(QueryMetrics(), TJunctionPoint());
    // Part 1 alone gets the gauge of 9, and the report names it by that index, as RCProp[1].
    loose->GetPart(1).Metrics = narrow;
    loose->SetMirrorName(QStringLiteral("*"));
    loose->SetMirrorPartNumber(QStringLiteral("*"));
    parts.push_back(std::move(loose));
    bool allOk = true;
    QString text = LibraryRunningReadinessText(QStringLiteral("T"), parts, allOk);
    EXPECT_FALSE(allOk);
    EXPECT_EQ(text, QStringLiteral("T\n\nPyxo: OK\nFlip: OK\nRail containers: NOT ready\n"
                                   "  TRailContainer: CW (#77) - RCProp[1] Metrics.Producer not set to \"^\"\n"));
    // The list hands the piece out as a TRail, so it is cast back. The cast is unchecked and holds
    // because the compound piece is the one element of this list. The gauge stays 9: the mark
    // alone settles the report.
    static_cast<TRailContainer &>(*parts.front()).GetPart(1).Metrics.Producer = QStringLiteral("^");
    text = LibraryRunningReadinessText(QStringLiteral("T"), parts, allOk);
    EXPECT_TRUE(allOk);
    EXPECT_TRUE(text.endsWith(QStringLiteral("Rail containers: OK\n")));
}
