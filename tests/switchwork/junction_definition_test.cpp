// Tests of the junctions' definition lines through the plan reader: every class in both hands, laid from
// any end, is written in its normal form and read back to the same piece and the same text; optional
// fields, unknown anchors and the mirrored crossing of a library reference.
#include <algorithm>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "layout/library_collections.h"
#include "layout/piece_definitions.h"
#include "layout/piece_records.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "tests/switchwork/junction_test_support.h"
#include "track/rail_file_lines.h"

namespace JunctionDefinitionTest {

using namespace JunctionTest;

// Runs junction definitions through the real plan reader. The library file cache is freed before
// and after each test, so a collection put there by one test is not found by the next. Read turns
// text into pieces for the tests, which then check the fields or write the pieces out again and
// compare the text.
class JunctionDefinition : public TJunctionFixture {
protected:
    // The base fixture is set up first and torn down last, so the cache is freed while the base
    // set-up is still in force.
    void SetUp() override
    {
        TJunctionFixture::SetUp();
        FreeLibraryFileCache();
    }
    void TearDown() override
    {
        FreeLibraryFileCache();
        TJunctionFixture::TearDown();
    }

    /** Reads plan text lines as a library would be read and returns the pieces. */
    std::vector<std::unique_ptr<TRail>> Read(const QString &text)
    {
        // Reading in library mode with H0 metrics supplied lets a test pass bare definition lines
        // that carry no RM line of their own.
        TPlanReadOptions options;
        options.Mode = TPlanReadMode::Library;
        options.LibraryMetrics = H0();
        TPlanReadTarget target;
        // Lines are split on CRLF only, as in the writer's output. Text that ends in CRLF gives
        // one empty string at the end, which goes to the reader as well.
        const TPlanReadResult result = ReadPlanLines(text.split(QStringLiteral("\r\n")), options, target);
        // An ASSERT cannot be used in a function that returns a value, so reading failures are
        // reported and execution goes on. Callers therefore check the number of pieces before they
        // index the result.
        EXPECT_TRUE(result.Ok) << result.Error.toStdString();
        // The move is needed: Pieces is a member of a local object, so it is not moved implicitly,
        // and a vector of unique_ptr cannot be copied.
        return std::move(target.Pieces);
    }
};

using TMaker = std::function<std::unique_ptr<TRail>()>;

// Takes 17 pieces through 4 start joint values each, 68 round trips in all. Every piece is laid,
// brought to its normal form, written, read back and written again; class, text, route, ends and
// heights must then agree.
TEST_F(JunctionDefinition, EveryClassInBothHandsRoundTripsThroughThePlanReader)
{
    struct Case {
        const char *Name;
        TMaker Make;
        // The route to set before writing. The plain crossings use -1, which must also be what
        // comes back.
        int32_t Route;
    };
    const TJunctionPoint at = J(120.5, -40.25, 33);
    // The makers capture the start point by reference, so they may be called only inside this
    // test. Lengths such as 188.3 and 400.5 make the text carry decimals, and the zero lengths
    // cover pieces without those parts.
    const Case cases[] = {
        {"simple turnout, right, heel first",
         [&] { return std::make_unique<TStraightArrowRail>(QStringLiteral("W15 R"), QStringLiteral("61120"), H0(), at, 0, 200, 600, 15, 30, 40, 0, false); },
         1},
        {"simple turnout, left, diverging end first",
         [&] { return std::make_unique<TStraightArrowRail>(QStringLiteral("W15 L"), QStringLiteral("61121"), H0(), at, 1, 188.3, 888, 12, 0, 0, 1, false); },
         0},
        {"curved turnout, right",
         [&] { return std::make_unique<TCurvedArrowRail>(QStringLiteral("BW R"), QStringLiteral("6171"), H0(), at, 2, 25, 500, 900, 30, 20, 35, 15, 0, 0, false); },
         1},
        {"curved turnout, left, from route 1's end",
         [&] { return std::make_unique<TCurvedArrowRail>(QStringLiteral("BW L"), QStringLiteral("6172"), H0(), at, 0, 0, 500, 900, 30, 20, 0, 15, 1, 1, false); },
         0},
        {"symmetric turnout",
         [&] { return std::make_unique<TCurvedArrowRail>(QStringLiteral("Y"), QStringLiteral("6173"), H0(), at, 1, 10, 600, 600, 15, 15, 5, 5, 1, 0, false); },
         1},
        {"curved turnout with inner turnout, right",
         [&] { return std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI R"), QStringLiteral("6175"), H0(), at, 2, 600, 900, 15, 10, 120, 0, 0, false); },
         1},
        {"curved turnout with inner turnout, left, from route 0's end",
         [&] { return std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI L"), QStringLiteral("6176"), H0(), at, 1, 500, 1000, 20, 12.5, 80, 30, 1, false); },
         0},
        {"curved turnout with inner turnout, from route 1's end",
         [&] { return std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QStringLiteral("6177"), H0(), at, 0, 500, 1000, 20, 12.5, 80, 30, 0, false); },
         1},
        {"three-way turnout, first right",
         [&] { return std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QStringLiteral("6157"), H0(), at, 0, 0, 120, 600, 15, 0, 0, 150, 500, 12, 0, 0, false); },
         2},
        {"three-way turnout, first left, from the second's diverging end",
         [&] { return std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW L"), QStringLiteral("6158"), H0(), at, 2, 20, 100, 500, 18, 25, 10, 140, 700, 14, 35, 1, false); },
         1},
        {"three-way turnout, from the straight end",
         [&] { return std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QStringLiteral("6159"), H0(), at, 3, 20, 100, 500, 18, 25, 10, 140, 700, 14, 35, 0, false); },
         0},
        {"crossing",
         [&] { return std::make_unique<TCrossRail>(QStringLiteral("K30"), QStringLiteral("6160"), H0(), at, 200, 100, 30, 0, false); },
         -1},
        {"crossing, mirrored form",
         [&] { return std::make_unique<TCrossRail>(QStringLiteral("K30 L"), QStringLiteral("6161"), H0(), at, 120, 180, 22.5, 1, false); },
         -1},
        {"single slip, slip 2",
         [&] { return std::make_unique<TCrossArrowRail>(QStringLiteral("EKW"), QStringLiteral("6163"), H0(), at, 200, 160, 15, 1, false, true, false); },
         3},
        {"double slip",
         [&] { return std::make_unique<TCrossArrowRail>(QStringLiteral("DKW"), QStringLiteral("6164"), H0(), at, 200, 200, 15, 0, true, true, false); },
         2},
        {"double crossover, right",
         [&] { return std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV R"), QStringLiteral("6180"), H0(), at, 460, 62, 600, 15, 30, 40, 0, false); },
         1},
        {"double crossover, left",
         [&] { return std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV L"), QStringLiteral("6181"), H0(), at, 400.5, 60, 500, 12, 0, 0, 1, false); },
         0},
    };
    for (const Case &c : cases) {
        // The values go up to 3 for the pieces with four joints. A simple turnout has only three,
        // so 3 names none of its joints, yet all checks below must hold there too.
        for (int32_t start : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.Name << ", start joint change " << start);
            std::unique_ptr<TRail> piece = c.Make();
            piece->SetRoute(c.Route);
            piece->ChangeStartJoint(start);
            // 14.5 has an exact binary form and a single decimal, which is why the heights can be
            // compared below without a tolerance.
            piece->SetAllHeights(14.5);
            // Kept as a copy before the next call lays the piece anew. Taken later, it would hold
            // the normal form, and the last loop would no longer show that normalising left the
            // piece where it was.
            const TJunctionPoints before = piece->Joints;
            // Brings the piece to the form a definition line describes, started at joint 0.
            // Without it the joints of the piece and of the one read back could not be compared
            // index by index.
            PlaceFromStartJoint(*piece);
            // One state serves both writes of a round trip, and each round trip gets a new one, so
            // nothing carries over from another case.
            TPlanWriteState state;
            const QString text = WritePieceRecord(*piece, true, true, state);
            // Only a route above 0 is written. Routes 0 and -1 both leave no AR line, so the
            // reader has to arrive at the right one from the class alone.
            EXPECT_EQ(text.count(QStringLiteral("AR|")), c.Route > 0 ? 1 : 0);
            auto read = Read(text);
            // The next line uses read[0], which would be out of range if the reader had returned
            // nothing.
            ASSERT_EQ(read.size(), 1u);
            TRail &back = *read[0];
            // On references to polymorphic objects typeid gives the class of the object itself, so
            // a piece read back as another junction class fails here.
            EXPECT_EQ(typeid(back), typeid(*piece));
            // Writing again also covers the fields this test does not look at one by one: a value
            // lost or altered in reading changes the second text.
            EXPECT_EQ(WritePieceRecord(back, true, true, state), text);
            EXPECT_EQ(back.StartJoint, 0);
            EXPECT_EQ(back.ActiveRoute, piece->ActiveRoute);
            // The line before compares two pieces, which would also agree if laying the piece anew
            // had changed its route. This one compares with the route that was asked for.
            EXPECT_EQ(back.ActiveRoute, c.Route < 0 ? -1 : c.Route) << "the points are written as they were set";
            // Written in the normal form, read back onto the same ends (the start point is written
            // to 4 decimals).
            for (int32_t i = 0; i < back.JointCount(); ++i) {
                // Rounding to 4 decimals moves a coordinate by at most 0.00005, well inside the
                // tolerance of 0.001.
                EXPECT_NEAR(Distance(At(back.Joints[size_t(i)]), At(piece->Joints[size_t(i)])), 0, 1e-3) << i;
                EXPECT_EQ(back.Joints[size_t(i)].Z, 14.5);
            }
            // The joints as first laid may have other indexes than those read back, so each is
            // matched to the nearest end. The 1e9 is merely larger than any distance that occurs
            // here.
            for (const TJunctionPoint &j : before) {
                double nearest = 1e9;
                for (const TJunctionPoint &k : back.Joints)
                    nearest = std::min(nearest, Distance(At(j), At(k)));
                EXPECT_LT(nearest, 1e-3) << "an end of the piece as laid";
            }
        }
    }
}

// Each line is read as a library line and must give one piece. The checks cast to a reference, so
// a piece of the wrong class throws instead of passing.
TEST_F(JunctionDefinition, OptionalFieldsAndUnknownAnchors)
{
    struct Case {
        const char *Line;
        std::function<void(const TRail &)> Check;
    };
    const Case cases[] = {
        {"TCurvedArrowRail|BW|1|2|500|30|0|900|20|0",
         [](const TRail &p) {
             // The line stops before the three straight lengths, so each of them has to read as 0.
             const auto &t = dynamic_cast<const TCurvedArrowRail &>(p);
             EXPECT_EQ(t.GetLeadLength(), 0);
             EXPECT_EQ(t.GetExtLength1(), 0);
             EXPECT_EQ(t.GetExtLength2(), 0);
         }},
        {"TCurvedArrowRail|BW|1|2|500|30|0|900|20|0|10|12.5",
         [](const TRail &p) {
             const auto &t = dynamic_cast<const TCurvedArrowRail &>(p);
             EXPECT_EQ(t.GetLeadLength(), 10);
             // The line ends in 10 and 12.5: 10 is the lead, 12.5 the first extension, and the
             // missing second extension takes the 12.5 as well.
             EXPECT_EQ(t.GetExtLength2(), 12.5) << "extension 2 defaults to extension 1";
         }},
        {"TCurvedArrowRail2|BWI|1|0|500|20|1000|12|80|1",
         [](const TRail &p) {
             const auto &t = dynamic_cast<const TCurvedArrowRail2 &>(p);
             EXPECT_EQ(t.Anchor, 0);
             // The line ends in 80 and 1. With the extension left out, that 1 must still be taken
             // as the curve direction and not as an extension length.
             EXPECT_EQ(t.GetDivergingExtLength(), 0) << "the extension may be left out";
             EXPECT_EQ(t.GetCurveDirection(), 1);
             EXPECT_EQ(t.GetStraightLength(), 80);
         }},
        {"TThreewayArrowRail|DWW|1|7|1|0|120|600|15|0|0|150|500|12|0",
         [](const TRail &p) {
             const auto &t = dynamic_cast<const TThreewayArrowRail &>(p);
             EXPECT_EQ(t.Anchor, 0) << "an anchor the class does not know counts as the points end";
             EXPECT_EQ(t.StartJoint, 0);
             EXPECT_EQ(t.GetCurveDirection(), 1);
             EXPECT_EQ(t.GetStraightLength2(), 150);
         }},
        {"TThreewayArrowRail|DWW|1|3|0|0|120|600|15|0|0|150|500|12|0",
         [](const TRail &p) {
             const auto &t = dynamic_cast<const TThreewayArrowRail &>(p);
             EXPECT_EQ(t.Anchor, 3);
             EXPECT_EQ(t.StartJoint, 3) << "the points end is joint 3";
         }},
        {"TStraightArrowRail|W|1|7|200|600|15|0|0|1",
         [](const TRail &p) {
             const auto &t = dynamic_cast<const TStraightArrowRail &>(p);
             // The fallback depends on the class: 7 becomes anchor 2 here, but 0 for the three-way
             // turnout above.
             EXPECT_EQ(t.Anchor, 2) << "an anchor the class does not know counts as the points end";
             EXPECT_EQ(t.GetCurveDirection(), 1);
         }},
        {"TStraightArrowRail|W|1|-1|200|600|15|0|0|2",
         [](const TRail &p) {
             const auto &t = dynamic_cast<const TStraightArrowRail &>(p);
             // A number below the range is treated like one above it, so -1 also becomes 2.
             EXPECT_EQ(t.Anchor, 2);
             EXPECT_EQ(t.GetCurveDirection(), 0) << "flags are true only for \"1\"";
         }},
        {"TCrossArrowRail|DKW|1|200|200|15|1|0|1",
         [](const TRail &p) {
             const auto &x = dynamic_cast<const TCrossArrowRail &>(p);
             // The last three fields, 1, 0 and 1, are the hand and the two slip flags. A slip flag
             // of 0 leaves its curve pointer null, so code that uses SlipCurve1 has to test it
             // first.
             EXPECT_EQ(x.Hand, 1);
             EXPECT_EQ(x.SlipCurve1, nullptr);
             EXPECT_NE(x.SlipCurve2, nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Line);
        auto read = Read(QLatin1String(c.Line));
        ASSERT_EQ(read.size(), 1u);
        c.Check(*read[0]);
    }
    // A line too short for the class is a number that does not convert.
    TPlanReadOptions options;
    // Read is not used for this line because it expects success and would fail the test itself.
    // The reader is called directly so that its ConversionError flag can be examined.
    options.Mode = TPlanReadMode::Library;
    TPlanReadTarget target;
    EXPECT_TRUE(ReadPlanLines({QStringLiteral("TCrossRail|K|1|200")}, options, target).ConversionError);
}

TEST_F(JunctionDefinition, CrossingFromALibraryReferenceWithILSetIsTheMirroredForm)
{
    // The stored definition ends in 0, so a hand of 1 on the piece can only come from the
    // reference's own IL=1. The record is kept as plain text here and encoded to Base64 for the
    // collection entry.
    const QByteArray value = QByteArray("TCrossRail|K30|6160|200|100|30|0\r  RM|16.5|87|1|2|28|2|2.6|0|Test|H0|0|0").toBase64();
    PutLibraryCollection(QStringLiteral("Coll"), {QStringLiteral("K30=") + QString::fromLatin1(value)});
    struct Case {
        const char *Reference;
        uint8_t IL;
    };
    for (const Case &c : {Case{"{Coll/K30}", 0}, Case{"{Coll/K30^IL=1}", 1}}) {
        SCOPED_TRACE(c.Reference);
        auto read = Read(QLatin1String(c.Reference) + QStringLiteral("\r\n  SP|0|0|0|0"));
        ASSERT_EQ(read.size(), 1u);
        const auto &x = dynamic_cast<const TCrossRail &>(*read[0]);
        EXPECT_EQ(x.Hand, c.IL);
        // The stored reference holds neither the braces nor the IL addition, which is why the text
        // written below has to be checked separately.
        EXPECT_EQ(x.LibraryRef, QStringLiteral("Coll/K30"));
        QString line;
        line += x.DefinitionText();
        // The piece is written as its reference and not as the crossing's full line. IL=1 must
        // reappear for the mirrored form, and nothing may be added when the hand is 0.
        EXPECT_EQ(line, QLatin1String(c.Reference) + QStringLiteral("\r\n"));
    }
    // The reference's extra text belongs to its own piece only.
    auto read = Read(QStringLiteral("{Coll/K30^IL=1}\r\nTCrossRail|K30|6160|200|100|30|0"));
    ASSERT_EQ(read.size(), 2u);
    // The second crossing's own line ends in 0. An IL=1 left over from the reference before it
    // would turn that into 1.
    EXPECT_EQ(dynamic_cast<const TCrossRail &>(*read[1]).Hand, 0);
}

} // namespace JunctionDefinitionTest
