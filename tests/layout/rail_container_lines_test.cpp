// Tests of compound pieces in plan text: their lines written and read back, the reader's answers to
// damaged or misplaced compound lines, and what the plan document and writer do differently for them.
#include "tests/layout/plan_file_fixture.h"

#include "layout/piece_records.h"
#include "switchwork/rail_container.h"
#include "tests/switchwork/rail_container_support.h"
#include "track/rail_accessory.h"

namespace RailContainerLinesTest {

using namespace PlanFileTest;
using RailContainerTest::Straight;

QStringList PlanLines(const QString &body)
{
    return SplitPlanLines(PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\n") + body + QLatin1Char('\n') + PlanEndLine);
}

/** Reads plan text in plan mode and returns the pieces. */
std::vector<std::unique_ptr<TRail>> ReadPieces(const QString &body, TPlanReadResult *result = nullptr)
{
    TPlanReadOptions options;
    TPlanReadTarget target;
    const TPlanReadResult r = Shown(ReadPlanLines(PlanLines(body), options, target));
    if (result)
        *result = r;
    return std::move(target.Pieces);
}

QString Record(const TRail &piece)
{
    TPlanWriteState state;
    return WritePieceRecord(piece, true, false, state);
}

/** A turnout of parts with a limit and its own mean length, heights, and a second part that keeps its
 *  own track system and carries an accessory group of two records. */
std::unique_ptr<TRailContainer> DressedTurnout()
{
    auto piece = RailContainerTest::Turnout(TestMetrics(), Placement(30, 40, 20));
    piece->RouteLimit = 1;
    piece->AvgPartLength = 123.5;
    TRail &curve = piece->GetPart(1);
    TRailMetrics own = curve.Metrics;
    own.Producer = QStringLiteral("^");
    own.Gauge = 12;
    curve.SetMetrics(own);
    const QString fields = QStringLiteral("1|||0|0|0|[12;-20][4;0][0;4][-4;0]|1|1|1|0|25|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0");
    TRailAccessory record;
    ReadAccessoryFields(QStringLiteral("TRailAccessory"), QStringLiteral("Sign|<SIG>|") + fields, 2002, record,
                        TDecimalSeparator::Dot);
    AttachAccessory(curve, QStringLiteral("TRailAccessory"), record);
    ReadAccessoryFields(QStringLiteral("TSubAccessory"), QStringLiteral("||") + fields, 2002, record,
                        TDecimalSeparator::Dot);
    AttachAccessory(curve, QStringLiteral("TSubAccessory"), record);
    piece->SetHeights({{4, spSolid}, {6, spSolid}, {8, spSolid}});
    return piece;
}

TEST_F(TPlanFileTest, CompoundPiecesWriteTheirLinesAndReadBackTheSame)
{
    struct Case {
        const char *Name;
        std::function<std::unique_ptr<TRailContainer>()> Make;
        QStringList Lines;   // lines the record must hold
        QStringList Missing; // line starts it must not hold
    };
    const Case cases[] = {
        {"default routes with [-1]",
         [] {
             auto piece = RailContainerTest::ThreeTracks(TestMetrics(), Placement(0, 0, 0));
             piece->AddRoute({-1});
             return piece;
         },
         {QStringLiteral("TRailContainer|3T|3|3|"), QStringLiteral("  RCdata|0|0|0|2|1|2|TStraightRail|||100"),
          QStringLiteral("  RCdata|90|40|0|2|3|4|TStraightRail|||150"), QStringLiteral("  RCroute|-1")},
         {QStringLiteral("  APL|"), QStringLiteral("  RCroute_limit|"), QStringLiteral("    RCprop|")}},
        {"explicit routes, limit, mean length, a part's own metrics and accessories",
         DressedTurnout,
         {QStringLiteral("  RCroute|0;1;0"), QStringLiteral("  RCroute|0;2;1"), QStringLiteral("  RCroute_limit|1"),
          QStringLiteral("  APL|123.5"), QStringLiteral("    RCprop|RM|12|87|0.8|2.1|28|1.5|2.5|0|^|H0|0|0")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Box.Shown.clear();
        const auto piece = c.Make();
        const QString text = Record(*piece);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (const QString &line : c.Lines)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        for (const QString &start : c.Missing)
            for (const QString &line : lines)
                EXPECT_FALSE(line.startsWith(start)) << line.toStdString();

        const auto pieces = ReadPieces(text);
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        ASSERT_EQ(pieces.size(), 1u);
        const auto *read = dynamic_cast<const TRailContainer *>(pieces[0].get());
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(piece->SameAs(*read));
        EXPECT_EQ(read->PartPlacements, piece->PartPlacements);
        EXPECT_EQ(read->Routes, piece->Routes);
        EXPECT_EQ(read->RouteLimit, piece->RouteLimit);
        EXPECT_DOUBLE_EQ(read->AvgPartLength, piece->AvgPartLength);
        for (int32_t i = 0; i < piece->PartCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "part " << i);
            EXPECT_EQ(read->GetPart(i).Metrics, piece->GetPart(i).Metrics);
            ASSERT_EQ(read->GetPart(i).AccessoryGroupCount(), piece->GetPart(i).AccessoryGroupCount());
            for (int32_t g = 0; g < piece->GetPart(i).AccessoryGroupCount(); ++g)
                EXPECT_EQ(read->GetPart(i).Accessories[size_t(g)].size(), piece->GetPart(i).Accessories[size_t(g)].size());
        }
        EXPECT_EQ(Record(*read), text);
    }
}

TEST_F(TPlanFileTest, MisplacedOrDamagedCompoundLinesAreReported)
{
    const QString straight = QStringLiteral("TStraightRail|G1|1|100\n  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\n");
    const QString twoParts = QStringLiteral("TRailContainer|C|1|2|\n"
                                            "  RCdata|0|0|0|2|1|2|TStraightRail|||100\n"
                                            "  RCdata|0|0|0|2|0|3|TCurvedRail|||600|15|0\n");
    struct Case {
        const char *Name;
        QString Body;
        size_t Pieces;
        QStringList Messages;
        std::vector<TIntArray> Routes; // of the last piece, when it is a compound piece
    };
    const Case cases[] = {
        {"a route on a plain piece", straight + QStringLiteral("  RCroute|0;1\n"), 1,
         {QStringLiteral("Cannot add RC route.")}, {}},
        {"a limit on a plain piece", straight + QStringLiteral("  RCroute_limit|0\n"), 1,
         {QStringLiteral("Cannot set RC route limit.")}, {}},
        {"a route ends at its first empty value", twoParts + QStringLiteral("  RCroute|1;;2\n  RCroute|0;2;1\n"), 1,
         {}, {{1}, {0, 2, 1}}},
        {"a piece whose parts did not all arrive is left out",
         QStringLiteral("TRailContainer|C|1|3|\n  RCdata|0|0|0|2|1|2|TStraightRail|||100\n") + straight, 1, {}, {}},
        {"a new piece before the last part",
         QStringLiteral("TRailContainer|C|1|2|\n  RCdata|0|0|0|2|1|2|TStraightRail|||100\n") + twoParts, 1,
         {QStringLiteral("The compound piece \"C\" lacks 1 of its parts and was left out.")}, {}},
        {"a part of no known kind", QStringLiteral("TRailContainer|C|1|1|\n  RCdata|0|0|0|2|1|2|TBogus|x|1\n"), 0,
         {QStringLiteral("The compound piece \"C\" has a part of an unknown kind (TBogus) and was left out.")}, {}},
        {"a part line without its piece", QStringLiteral("RCdata|0|0|0|2|1|2|TStraightRail|||100\n"), 0,
         {QStringLiteral("A part line without its compound piece was left out.")}, {}},
        {"a header without parts", QStringLiteral("TRailContainer|C|1|0|\n"), 0,
         {QStringLiteral("The compound piece \"C\" has no parts (0) and was left out.")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Box.Shown.clear();
        TPlanReadResult result;
        const auto pieces = ReadPieces(c.Body, &result);
        EXPECT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(pieces.size(), c.Pieces);
        QStringList shown;
        for (const TMessageRequest &r : Box.Shown)
            shown << r.Message;
        EXPECT_EQ(shown, c.Messages);
        if (!c.Routes.empty() && !pieces.empty()) {
            const auto *compound = dynamic_cast<const TRailContainer *>(pieces.back().get());
            ASSERT_NE(compound, nullptr);
            EXPECT_EQ(compound->Routes, c.Routes);
        }
    }
    // A count or map value that is no number fails the read as any other number does.
    TPlanReadResult result;
    ReadPieces(QStringLiteral("TRailContainer|C|1|1|\n  RCdata|0|0|0|9|1|2|TStraightRail|||100\n"), &result);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.ConversionError);
}

// The part attribute lines reach the last part: a metrics line leaves the reader's own record alone,
// so the next piece is made with the metrics it had before.
TEST_F(TPlanFileTest, PartAttributeLinesGoToTheLastPartOnly)
{
    const auto pieces = ReadPieces(QStringLiteral(
        "TRailContainer|C|1|2|\n"
        "  RCdata|0|0|0|2|1|2|TStraightRail|||100\n"
        "  RCdata|0|0|0|2|0|3|TCurvedRail|||600|15|0\n"
        "    RCprop|RM|9|160|0.5|1|18|1|2|0|^|N|0|0\n"
        "    RCprop|TRailAccessory|Sign|<SIG>|1|||0|0|0|[12;-20][4;0][0;4][-4;0]|1|1|1|0|25|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0\n"
        "  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\n"
        "  SP|0|0|0|0\n"
        "TStraightRail|G1|1|100\n"
        "  SP|0|100|0|0\n"));
    ASSERT_EQ(pieces.size(), 2u);
    const auto &compound = dynamic_cast<const TRailContainer &>(*pieces[0]);
    EXPECT_EQ(compound.GetPart(1).Metrics.Gauge, 9);
    EXPECT_EQ(compound.GetPart(0).Metrics.Gauge, 16.5);
    EXPECT_EQ(compound.GetPart(1).AccessoryGroupCount(), 1);
    EXPECT_EQ(compound.AccessoryGroupCount(), 0);
    EXPECT_EQ(pieces[1]->Metrics.Gauge, 16.5);
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
}

// The writer lays every other piece from its joint 0 before writing; a compound piece is written where
// it lies, whatever joint it was placed from.
TEST_F(TPlanFileTest, TheWriterLeavesACompoundPieceWhereItLies)
{
    auto piece = RailContainerTest::Turnout(TestMetrics(), Placement(0, 0, 0));
    piece->ChangeStartJoint(2);
    piece->PlaceAt(Placement(100, 50, 30));
    const TJunctionPoints before = piece->Joints;
    PlaceFromStartJoint(*piece);
    for (size_t j = 0; j < before.size(); ++j) {
        EXPECT_NEAR(piece->Joints[j].X, before[j].X, 1e-9) << j;
        EXPECT_NEAR(piece->Joints[j].Y, before[j].Y, 1e-9) << j;
    }
    EXPECT_TRUE(IsCompoundPiece(*piece));
    EXPECT_FALSE(IsCompoundPiece(piece->GetPart(0)));
}

// A compound piece's joints link only where the part holding them fits: a narrow-gauge piece at the
// joint of its standard-gauge part stays free, although another part of the piece has that gauge.
TEST_F(TPlanFileTest, ACompoundPieceLinksByThePartAtTheJoint)
{
    TRailMetrics narrow = TestMetrics();
    narrow.Gauge = 9;
    narrow.Producer = QStringLiteral("^");
    auto piece = std::make_unique<TRailContainer>(QStringLiteral("M"), QString(), QString(), TestMetrics(),
                                                  Placement(0, 0, 0), Straight(TestMetrics(), 100), TJPList{1, 2},
                                                  0.0f, 0.0f, false);
    piece->AddPart(Straight(narrow, 100), TJPList{3, 4}, 90, 50, 0);
    TRail *compound = piece.get();
    Plan->AddRail(std::move(piece));
    Plan->AddRail(std::make_unique<TStraightRail>(QStringLiteral("N"), QString(), narrow, Placement(100, 0, 0), 80.0,
                                                  false));
    Plan->AddRail(std::make_unique<TStraightRail>(QStringLiteral("N"), QString(), narrow, Placement(100, 50, 0), 80.0,
                                                  false));
    Plan->ReconnectAll(false);
    EXPECT_EQ(compound->Joints[1].Neighbour, nullptr);
    EXPECT_EQ(compound->Joints[3].Neighbour, &Plan->ReadRail(2));
}

// Through the plan file: compound pieces linked to a plain piece and to each other are saved, opened
// and saved again byte for byte, and come back the same pieces with the same links.
TEST_F(TPlanFileTest, CompoundPiecesRoundTripThroughThePlanFile)
{
    auto turnout = DressedTurnout();
    auto tracks = RailContainerTest::ThreeTracks(TestMetrics(), Placement(0, 300, 0));
    tracks->AddRoute({-1});
    TJunctionPoint end = turnout->Joints[1];
    end.Owner = nullptr;
    auto straight = std::make_unique<TStraightRail>(QStringLiteral("G1"), QString(), TestMetrics(), end, 100.0, false);
    const std::unique_ptr<TRail> turnoutCopy = turnout->CreateCopy();
    const std::unique_ptr<TRail> tracksCopy = tracks->CreateCopy();
    Plan->AddRail(std::move(turnout));
    Plan->AddRail(std::move(tracks));
    Plan->AddRail(std::move(straight));
    Plan->ReconnectAll(false);
    ASSERT_EQ(Plan->ReadRail(0).Joints[1].Neighbour, &Plan->ReadRail(2));

    const QString a = PathOf(QStringLiteral("a.olph"));
    Save(a);
    Plan = std::make_unique<TRailway>();
    const TPlanReadResult read = Shown(LoadPlanFromFile(*Plan, a, false));
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    ASSERT_EQ(Plan->RailCount(), 3);
    EXPECT_TRUE(turnoutCopy->SameAs(Plan->ReadRail(0)));
    EXPECT_TRUE(tracksCopy->SameAs(Plan->ReadRail(1)));
    EXPECT_EQ(Plan->ReadRail(0).Joints[1].Neighbour, &Plan->ReadRail(2));
    EXPECT_EQ(Plan->ReadRail(2).Joints[0].Neighbour, &Plan->ReadRail(0));
    const QString b = PathOf(QStringLiteral("b.olph"));
    Save(b);
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
}

// The parts' accessories write inside the definition line; their textures still reach the write's
// state, so that the plan embeds their pictures.
TEST_F(TPlanFileTest, ThePartsTexturesAreCollectedForThePlan)
{
    auto piece = DressedTurnout();
    piece->GetPart(1).Accessories[0][0].Texture.Name = QStringLiteral("brick");
    TPlanWriteState state;
    const QString text = WritePieceRecord(*piece, true, false, state);
    EXPECT_TRUE(text.contains(QStringLiteral("[TEX=brick;"))) << text.toStdString();
    EXPECT_EQ(state.UsedTextureNames, QStringList{QStringLiteral("brick")});
}

} // namespace RailContainerLinesTest
