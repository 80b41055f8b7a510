/*
 * Checks ramps built from straight and curved sections that each carry a rise. Heights come from
 * joint 0: adding the rises one after another gives the height at each section end, and the last
 * one becomes joint 1. The tests add sections, mostly finish the ramp with SetFinished, then turn,
 * rotate, mirror, copy or write it and compare the whole height profile. The list of rises has to
 * stay in step with the list of sections throughout, and a definition line holds the rises but not
 * the place or height of the start.
 */
#include "track/ramp_rail.h"

#include <memory>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "tests/track/test_rail.h"
#include "track/curved_rail.h"

namespace RampRailTest {

using TrackTest::J;

TRailMetrics Metrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.SleeperWidth = 30;
    return m;
}

// Returns a ramp without sections, not yet finished: the caller adds the sections and then calls
// SetFinished(true) where the test needs a finished ramp.
std::unique_ptr<TRampRail> Ramp(const TJunctionPoint &start = J(0, 0, 0))
{
    return std::make_unique<TRampRail>(QStringLiteral("R"), QStringLiteral("1"), Metrics(), start, false);
}

// Nine straights of 25 mm easing into and out of a 50 mm climb.
std::unique_ptr<TRampRail> EasedRamp()
{
    auto ramp = Ramp();
    // The rises add up to 50 and the lengths to 225, the end values the tests below rely on.
    for (double rise : {2, 4, 6, 8, 10, 8, 6, 4, 2})
        ramp->AddStraightRampSection(25, rise);
    ramp->SetFinished(true);
    return ramp;
}

// Start height of the first section, then the end height of each: n sections give n + 1 values,
// and a ramp without sections gives an empty list.
std::vector<double> SectionHeights(const TFlexRail &flex)
{
    std::vector<double> z;
    for (const std::unique_ptr<TRail> &s : flex.Sections) {
        if (z.empty())
            z.push_back(s->Joints[0].Z);
        z.push_back(s->Joints[1].Z);
    }
    return z;
}

void ExpectHeights(const TFlexRail &flex, const std::vector<double> &expected)
{
    const std::vector<double> z = SectionHeights(flex);
    // Has to be an ASSERT: with different sizes the loop below could index past the end of the
    // expected list.
    ASSERT_EQ(z.size(), expected.size());
    for (size_t i = 0; i < z.size(); ++i)
        EXPECT_NEAR(z[i], expected[i], 1e-9) << i;
}

QString Definition(const TRail &piece)
{
    QString line;
    line += piece.DefinitionText();
    return line;
}

// The line needs at least six fields: field 5 is the section count and the sections start at 6.
// Trimming takes off the line end, which would otherwise stick to the last number. Fields 3 and 4
// are not used, and the start comes from the caller.
std::unique_ptr<TRampRail> ReadBack(const QString &line, const TJunctionPoint &start = J(0, 0, 0))
{
    const QStringList f = line.trimmed().split(QLatin1Char('|'));
    auto ramp = std::make_unique<TRampRail>(f[1], f[2], Metrics(), start, false);
    ramp->ReadSections(f, 6, f[5].toInt());
    ramp->SetFinished(true);
    return ramp;
}

// Running sums of the EasedRamp rises from a start at 0: 0 + 2 = 2, 2 + 4 = 6, and so on up to 50.
const std::vector<double> Climb{0, 2, 6, 12, 20, 30, 38, 44, 48, 50};

using TRampRailFixture = TrackTest::TRailFixture;

TEST_F(TRampRailFixture, SectionHeightsFollowTheRises)
{
    const auto ramp = EasedRamp();
    EXPECT_EQ(ramp->PieceLength, 999999);
    EXPECT_EQ(ramp->MinRadiusLimit, 1);
    ExpectHeights(*ramp, Climb);
    EXPECT_NEAR(ramp->Joints[1].Z, 50, 1e-12);

    // Joint 0 is the reference: raising it raises everything; joint 1 is always the result.
    TJunctionPoint j0 = ramp->Joints[0];
    j0.Z = 10;
    ramp->SetJoint(0, j0);
    std::vector<double> raised = Climb;
    for (double &z : raised)
        z += 10;
    ExpectHeights(*ramp, raised);
    EXPECT_NEAR(ramp->Joints[1].Z, 60, 1e-12);
    TJunctionPoint j1 = ramp->Joints[1];
    j1.Z = 0;
    ramp->SetJoint(1, j1);
    // The 0 put into joint 1 is overruled by joint 0 plus the rises, 10 + 50.
    EXPECT_NEAR(ramp->Joints[1].Z, 60, 1e-12);
}

TEST_F(TRampRailFixture, TurnedRampWalksTheRisesBackwards)
{
    // The profile must come out the same whether KeepHeights is set or not.
    for (uint8_t keepHeights : {0, 1}) {
        SCOPED_TRACE(int(keepHeights));
        const auto ramp = EasedRamp();
        ramp->KeepHeights = keepHeights;
        ramp->ChangeStartJoint(1);
        EXPECT_EQ(ramp->StartJoint, 1);
        EXPECT_NEAR(ramp->Joints[0].Z, 50, 1e-12);
        // Seen from the far end the rises run in reverse order with their signs changed: 50 - 2 =
        // 48, 48 - 4 = 44, down to 0.
        ExpectHeights(*ramp, {50, 48, 44, 38, 30, 20, 12, 6, 2, 0});
        EXPECT_NEAR(ramp->Joints[0].X, 225, 1e-9);

        // Written as seen from the new joint 0, the line reads back to the same heights.
        const auto back = ReadBack(Definition(*ramp), J(225, 0, 180, 50));
        ExpectHeights(*back, {50, 48, 44, 38, 30, 20, 12, 6, 2, 0});

        ramp->ResetStartJoint();
        EXPECT_EQ(ramp->StartJoint, 0);
        EXPECT_NEAR(ramp->Joints[0].X, 0, 1e-9);
        EXPECT_NEAR(ramp->Joints[0].Z, 0, 1e-9);
        ExpectHeights(*ramp, Climb);
    }
}

TEST_F(TRampRailFixture, RotatingAndCopyingKeepTheProfile)
{
    const auto ramp = EasedRamp();
    ramp->Rotate(40);
    ExpectHeights(*ramp, Climb);
    EXPECT_NEAR(ramp->Joints[1].Z, 50, 1e-12);
    ramp->Mirror(false, 10);
    ExpectHeights(*ramp, Climb);

    // Copying is tested on a turned ramp, so the copy has to take over the start joint and the
    // reversed rises as well.
    ramp->ChangeStartJoint(1);
    const std::unique_ptr<TRail> copy = ramp->CreateCopy();
    // Casting to a reference throws if the copy is not a ramp, which fails the test before the
    // members are read.
    auto &twin = dynamic_cast<TRampRail &>(*copy);
    EXPECT_EQ(twin.StartJoint, 1);
    EXPECT_EQ(twin.RampRises, ramp->RampRises);
    ExpectHeights(twin, {50, 48, 44, 38, 30, 20, 12, 6, 2, 0});
    EXPECT_LT(CoordDistance(TCoord{twin.Joints[1].X, twin.Joints[1].Y}, TCoord{ramp->Joints[1].X, ramp->Joints[1].Y}),
              1e-6);
}

TEST_F(TRampRailFixture, HeightInsideTheSectionHoldingTheDistance)
{
    const auto ramp = EasedRamp();
    EXPECT_NEAR(ramp->HeightAt(12.5), 1, 1e-9);
    // 112.5 is four sections of 25 plus half of the fifth, which climbs from 20 to 30, hence 25.
    EXPECT_NEAR(ramp->HeightAt(112.5), 25, 1e-9);
    EXPECT_NEAR(ramp->HeightAt(225), 50, 1e-9);
    // Distances before the start or past the end give exactly -1, while the end itself, 225, still
    // counts as on the ramp.
    EXPECT_EQ(ramp->HeightAt(-1), -1);
    EXPECT_EQ(ramp->HeightAt(226), -1);
}

TEST_F(TRampRailFixture, RisesAlwaysMatchTheSections)
{
    const auto ramp = Ramp();
    ramp->AddStraightRampSection(0, 5); // adds nothing, so no rise either
    ramp->AddStraightSection(30);
    ramp->AddCurvedSection(1, false, 400, 10);
    ramp->AddCurvedRampSection(0, 300, 5, 3);
    // Sections added without a rise are entered as 0, so each section has its entry.
    EXPECT_EQ(ramp->RampRises, (std::vector<double>{0, 0, 3}));
    ramp->RemoveLastSection();
    EXPECT_EQ(ramp->RampRises, (std::vector<double>{0, 0}));
    ramp->RemoveLastSection();
    ramp->RemoveLastSection();
    // Only three sections were ever added, so this fourth removal meets an empty ramp and must
    // leave it empty.
    ramp->RemoveLastSection();
    EXPECT_TRUE(ramp->RampRises.empty());
    EXPECT_EQ(ramp->SectionCount(), 0);
}

TEST_F(TRampRailFixture, DefinitionLineReadsBackThroughTheRampParser)
{
    const auto ramp = Ramp();
    ramp->AddStraightRampSection(25, 2);
    ramp->AddCurvedRampSection(1, 400, 10, 4);
    ramp->SetFinished(true);
    const QString line = Definition(*ramp);
    // A straight is written as length and rise, a curve as radius, angle, hand and rise; the hand
    // comes first in the call but third in the line.
    EXPECT_EQ(line, QStringLiteral("TRampRail|R|1|999999|1|2|SR=25;2|CR=400;10;1;4\r\n"));
    const auto back = ReadBack(line);
    EXPECT_EQ(Definition(*back), line);
    EXPECT_EQ(back->RampRises, ramp->RampRises);
    EXPECT_NE(dynamic_cast<const TCurvedRail *>(back->GetSection(1)), nullptr);

    // Each line is read and written again. S and C sections come back as SR and CR, the unknown Q
    // section is dropped and the count falls from 2 to 1, and 0.1 shows the digits of its nearest
    // float.
    struct Case {
        const char *line;
        const char *written;
    } cases[] = {
        // Sections without a rise climb 0; a rise is read in single precision.
        {"TRampRail|R|1|5|5|3|S=25|C=400;10;1|SR=10;0.1",
         "TRampRail|R|1|999999|1|3|SR=25;0|CR=400;10;1;0|SR=10;0.100000001490116\r\n"},
        {"TRampRail|R|1|999999|1|2|SR=25|Q=1", "TRampRail|R|1|999999|1|1|SR=25;0\r\n"},
        {"TRampRail|R|1|999999|1|0", "TRampRail|R|1|999999|1|0\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto read = ReadBack(QString::fromLatin1(c.line));
        EXPECT_EQ(Definition(*read), QString::fromLatin1(c.written));
        EXPECT_EQ(read->RampRises.size(), size_t(read->SectionCount()));
    }
    // A rise that is not a number throws out of ReadBack instead of counting as 0.
    EXPECT_THROW(ReadBack(QStringLiteral("TRampRail|R|1|999999|1|1|SR=25;up")), EConvertError);
}

// The plan line carries joint heights to 2 decimals: a ramp keeps joint 0 so and makes joint 1 from it
// and keeps it so, so that the ramp read back (and a ramp laid at its end, which takes joint 1's height)
// climbs to the same heights.
TEST_F(TRampRailFixture, JointHeightsKeepTheDecimalsTheFileCarries)
{
    const auto ramp = Ramp(J(0, 0, 0));
    ramp->AddStraightRampSection(25, 1.0049);
    ramp->AddStraightRampSection(25, 0.0002);
    ramp->SetFinished(true);
    TJunctionPoint start = ramp->Joints[0];
    start.Z = 1.2349;
    ramp->SetJoint(0, start);
    EXPECT_EQ(ramp->Joints[0].Z, 1.23);
    // Only the end height is rounded, not each rise: 1.23 + 1.0049 + 0.0002 = 2.2351 gives 2.24,
    // while rises cut to 2 decimals would give 2.23.
    EXPECT_EQ(ramp->Joints[1].Z, 2.24);
    EXPECT_EQ(ramp->Sections.back()->Joints[1].Z, 2.24);

    // Read back from its line with joint 0 at the height written: the same end height.
    const auto back = ReadBack(Definition(*ramp), J(0, 0, 0));
    TJunctionPoint written = back->Joints[0];
    written.Z = 1.23;
    back->SetJoint(0, written);
    EXPECT_EQ(back->Joints[1].Z, ramp->Joints[1].Z);

    // A second ramp laid at the first one's end climbs from its kept height.
    const auto next = Ramp(J(50, 0, 0));
    next->AddStraightRampSection(25, 0.333);
    next->SetFinished(true);
    TJunctionPoint joined = next->Joints[0];
    joined.Z = ramp->Joints[1].Z;
    next->SetJoint(0, joined);
    // 2.24 + 0.333 = 2.573, kept as 2.57.
    EXPECT_EQ(next->Joints[1].Z, 2.57);
}

} // namespace RampRailTest
