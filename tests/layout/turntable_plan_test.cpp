// Tests of turntables in the plan document: pieces lying on a turntable are hit before it, re-anchoring
// a chain of pieces passes through a turntable by its links, the writer leaves a turntable anchored
// where it is, and the reader makes turntables from their definition lines or refuses them.
#include <memory>

#include "foundation/numbers.h"
#include "layout/piece_definitions.h"
#include "layout/plan_writer.h"
#include "railway_fixture.h"
#include "switchwork/turntable_rail.h"
#include "tests/scripted_message_box.h"

namespace TurntablePlanTest {

using namespace RailwayTest;

// A table of 8 positions on the rim of a 340 mm pit, joint 0 at the origin, the centre at (170, 0).
std::unique_ptr<TTurntableRail> Table(const TIntArray &closed = {})
{
    return std::make_unique<TTurntableRail>(QStringLiteral("DS"), QStringLiteral("1"), H0Metrics(), At(0, 0, 0), 300,
                                            340, 10, 8, closed, true, false);
}

// A straight leaving the table's joint outward.
std::unique_ptr<TRail> StraightFrom(const TJunctionPoint &joint)
{
    return Straight(joint.X, joint.Y, joint.Direction);
}

TEST_F(TRailwayTest, APieceOnATurntableIsHitBeforeTheTurntable)
{
    Plan->AddRail(Straight(100, 0, 0, 140)); // lies in the pit, listed before the table
    Plan->AddRail(Table());
    struct Case {
        const char *Name;
        int32_t X, Y;
        int32_t Expected;
    };
    const Case cases[] = {
        {"on the piece in the pit", 150, 0, 0},
        {"in the pit beside the piece", 170, 100, 1},
        {"outside the pit", 170, 200, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        int32_t group;
        EXPECT_EQ(Plan->RailAt(View, c.X, c.Y, group), c.Expected);
    }
}

// Re-anchored from the far end of the piece at position 3, the table makes position 3 its joint 0; the
// piece at position 0 is then found by its link (the table's joints have not moved yet) and re-anchored
// too.
TEST_F(TRailwayTest, ReanchoringPassesThroughATurntableByItsLinks)
{
    auto table = Table();
    TTurntableRail *t = table.get();
    Plan->AddRail(std::move(table));
    Plan->AddRail(StraightFrom(t->Joints[0]));
    Plan->AddRail(StraightFrom(t->Joints[3]));
    Plan->ReconnectAll(false);
    ASSERT_EQ(LinkOf(0, 0), 1);
    ASSERT_EQ(LinkOf(0, 3), 2);
    for (int32_t i = 0; i < Plan->RailCount(); ++i)
        Plan->GetRail(i)->Marked = 0;
    Plan->ReanchorConnectedRails(Plan->ReadRail(2).Joints[1]);
    EXPECT_EQ(t->StartJoint, 5);
    EXPECT_EQ(t->Joints[0].Neighbour, &Plan->ReadRail(2));
    EXPECT_EQ(t->Joints[5].Neighbour, &Plan->ReadRail(1));
    EXPECT_EQ(Plan->ReadRail(1).Marked, 1) << "the piece beyond the table was reached";
}

TEST_F(TRailwayTest, TheWriterLeavesATurntableAnchoredWhereItIs)
{
    const auto t = Table({1});
    t->SetStartJoint(3);
    const auto before = t->CreateCopy();
    PlaceFromStartJoint(*t);
    EXPECT_EQ(t->StartJoint, 3);
    EXPECT_EQ(t->Joints[1].Neighbour, t.get());
    EXPECT_TRUE(t->SameAs(*before));
}

// ---- definition lines ---------------------------------------------------------------------------------

class TTurntableDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRailwayGlobals(); }

    std::unique_ptr<TRail> Read(const QString &rest, bool library)
    {
        return CreatePieceFromDefinition(QStringLiteral("TTurntableRail"), rest, H0Metrics(), At(0, 0, 0),
                                         TDecimalSeparator::Dot, library);
    }

    KavroTest::TScriptedMessageBox Box;
};

TEST_F(TTurntableDefinitionTest, LinesMakeTablesAnchoredAtTheirStartPosition)
{
    struct Case {
        const char *Line;
        bool Library;
        int32_t Positions;
        int32_t Start;
        TIntArray ClosedJoints;
        TIntArray Offered;
        uint8_t Rim;
        double Allowance;
    };
    const Case cases[] = {
        {"DS|7286|300|340|24|3;15|5|1|10", false, 24, 5, {8, 20}, {}, 1, 10},
        {"DS|7286|300|340|24;12;48|22|3|1|10", true, 24, 3, {1}, {24, 12, 48}, 1, 10},
        {"DS|7286|300|340|24;12;48|||0|", false, 24, 0, {}, {}, 0, 0},
        {"DS|7286|300|340|8||3|0", false, 8, 3, {}, {}, 0, 0},
        {"DS|7286|300|340|5|0|4|1|2.5", false, 5, 4, {4}, {}, 1, 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Line);
        const auto piece = Read(QString::fromLatin1(c.Line), c.Library);
        const auto *t = dynamic_cast<const TTurntableRail *>(piece.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->PositionCount, c.Positions);
        EXPECT_EQ(t->JointCount(), c.Positions);
        EXPECT_EQ(t->StartJoint, c.Start);
        EXPECT_EQ(t->ActiveRoute, c.Start);
        EXPECT_EQ(t->OfferedPositionCounts, c.Offered);
        EXPECT_EQ(t->RimJoints, c.Rim);
        EXPECT_EQ(t->PitRimAllowance, c.Allowance);
        TIntArray closed;
        for (int32_t i = 0; i < t->JointCount(); ++i)
            if (t->Joints[size_t(i)].Neighbour == t)
                closed.push_back(i);
        EXPECT_EQ(closed, c.ClosedJoints);
        QString written;
        written += t->DefinitionText();
        // A library part writes the counts it offers, so that a library file written from it offers them.
        QStringList counts;
        for (int32_t n : c.Offered)
            counts << QString::number(n);
        const QString field = counts.isEmpty() ? QString::number(c.Positions) : counts.join(QLatin1Char(';'));
        EXPECT_TRUE(written.startsWith(QStringLiteral("TTurntableRail|DS|7286|300|340|") + field + QLatin1Char('|')))
            << written.toStdString();
    }
    EXPECT_TRUE(Box.Shown.empty());
}

TEST_F(TTurntableDefinitionTest, CountsAndPositionsThatDoNotFitAreRefusedWithAMessage)
{
    struct Case {
        const char *Line;
        bool Library;
        const char *Reason;
    };
    const Case cases[] = {
        {"DS|1|300|340|0||0|1|0", false, "a position count of 0 does not lie between 1 and 360."},
        {"DS|1|300|340|||0|1|0", false, "it has no positions."},
        {"DS|1|300|340", false, "it has no positions."},
        {"DS|1|300|340|100000||0|1|0", false, "a position count of 100000 does not lie between 1 and 360."},
        {"DS|1|300|340|24;-1||0|1|0", true, "a position count of -1 does not lie between 1 and 360."},
        {"DS|1|300|340|24|24|0|1|0", false, "the closed position 24 is not one of its 24 positions."},
        {"DS|1|300|340|24||30|1|0", false, "the start position 30 is not one of its 24 positions."},
        {"DS|1|300|340|5||-1|1|0", false, "the start position -1 is not one of its 5 positions."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Line);
        Box.Shown.clear();
        EXPECT_EQ(Read(QString::fromLatin1(c.Line), c.Library), nullptr);
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.Shown[0].Message,
                  QStringLiteral("The turntable \"DS\" was not made: ") + QString::fromLatin1(c.Reason));
        EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
    }
    // A count that is not a number fails the read as every other number does.
    EXPECT_THROW(Read(QStringLiteral("DS|1|300|340|twelve||0|1|0"), false), EConvertError);
}

} // namespace TurntablePlanTest
