/*
 * Checks how a flexible piece keeps its chain of straight and curved sections, the unfinished rest
 * behind them and its two outer joints in step. Tests lay sections through the Add methods, which
 * take their length from the rest, and then mostly finish the piece, which drops the rest and puts
 * joint 1 on the end of the last section. From there they place, turn, mirror, copy or query the
 * piece and compare coordinates, headings and heights. The helpers walk the chain from joint 0, or
 * write the definition line and rebuild a piece from it.
 */
#include "track/flex_rail.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "tests/track/test_rail.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace FlexRailTest {

using TrackTest::J;

// Tests below rest on two of these values: the gauge of 16.5 gives the global minimum radius of
// 33, and the sleeper depth of 5 sets the spacing on an easement.
TRailMetrics H0()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.SleeperWidth = 30;
    m.SleeperDepth = 5;
    return m;
}

// The direction of `start` is the heading into the piece; joint 0 itself points the other way, so
// a start of 90 gives 270 there.
std::unique_ptr<TFlexRail> Flex(double pieceLength = 900, double minRadius = 360, const TJunctionPoint &start = J(0, 0, 0))
{
    return std::make_unique<TFlexRail>(QStringLiteral("F"), QStringLiteral("1"), H0(), start, pieceLength, minRadius, false);
}

// Takes the plan position alone; height and direction need checks of their own.
TCoord P(const TJunctionPoint &j)
{
    return TCoord{j.X, j.Y};
}

// Section i + 1 starts where section i ends, leaving in its outward direction; section 0 at joint 0.
void ExpectChained(const TFlexRail &flex)
{
    TCoord at = P(flex.Joints[0]);
    // Joint 0 points out of the piece, so the way into it is half a turn further. At joint 1 the
    // outward direction is already the heading of the next section.
    double heading = NormalizeAngle(flex.Joints[0].Direction + 180);
    for (int32_t i = 0; i < flex.SectionCount(); ++i) {
        SCOPED_TRACE(i);
        const TRail *s = flex.GetSection(i);
        EXPECT_LT(CoordDistance(P(s->Joints[0]), at), 1e-6);
        // A difference of -1e-9 would normalise to almost 360. Shifted by 1e-7 it stays just above
        // 0 and can be compared with that shift.
        EXPECT_NEAR(NormalizeAngle(s->Joints[0].Direction + 180 - heading + 1e-7), 1e-7, 1e-6);
        at = P(s->Joints[1]);
        heading = s->Joints[1].Direction;
    }
    // An unfinished piece has its joint 1 at the end of the rest, not of the last section, so the
    // end is compared for finished pieces.
    if (flex.Finished) {
        EXPECT_LT(CoordDistance(P(flex.Joints[1]), at), 1e-6);
    }
}

// Gives one height more than there are sections: the start of the first, then the far end of each.
// A piece without sections gives an empty list.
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

// The line ends in "\r\n", which the expected strings below include and ReadBack trims off.
QString Definition(const TRail &piece)
{
    QString line;
    line += piece.DefinitionText();
    return line;
}

// Rebuilds a flexible piece from its definition line as the plan reader does.
std::unique_ptr<TFlexRail> ReadBack(const QString &line, const TJunctionPoint &start = J(0, 0, 0))
{
    // Fields 1 to 5 are name, part number, nominal length, minimum radius and section count; the
    // sections follow from field 6. Field 0, the class name, is not looked at.
    const QStringList f = line.trimmed().split(QLatin1Char('|'));
    auto flex = std::make_unique<TFlexRail>(f[1], f[2], H0(), start, StrToFloatDot(f[3]), StrToFloatDot(f[4]), false);
    const int32_t count = f[5].toInt();
    flex->ReadSections(f, 6, count);
    // Goes by the count written in the line, not by the sections actually read. A line with count
    // 0 thus gives back an unfinished piece with its rest.
    if (count >= 1)
        flex->SetFinished(true);
    return flex;
}

// Works in millimetres. The unit factor has to be applied after the setting is changed, or labels
// would still use the former unit.
class FlexRailFixture : public TrackTest::TRailFixture {
protected:
    void SetUp() override
    {
        TrackTest::TRailFixture::SetUp();
        Settings.UnitsMm = true;
        ApplyUnitFactor();
    }
};

TEST_F(FlexRailFixture, NewPieceIsAnUnfinishedRestOfTheNominalLength)
{
    const auto flex = Flex(900, 360, J(10, 20, 90));
    EXPECT_EQ(flex->GetLength(), 0);
    EXPECT_FALSE(flex->Finished);
    ASSERT_NE(flex->Remainder, nullptr);
    EXPECT_NEAR(flex->Remainder->GetLength(), 900, 1e-9);
    EXPECT_NEAR(flex->Joints[0].Direction, 270, 1e-9);
    EXPECT_NEAR(flex->Joints[1].X, 10, 1e-9);
    // Heading 90 runs towards larger y: 20 + 900 = 920.
    EXPECT_NEAR(flex->Joints[1].Y, 920, 1e-9);
    // Joint 1 lies where the rest ends, yet it belongs to the piece; the rest keeps a joint of its
    // own at the same spot.
    EXPECT_EQ(flex->Joints[1].Owner, flex.get());
    EXPECT_EQ(flex->Remainder->Joints[1].Owner, flex->Remainder.get());
    EXPECT_EQ(flex->RemainderColor, TColor(0x808080));
    // -1 stands for a piece without curves.
    EXPECT_EQ(flex->MinRadius(), -1);
    EXPECT_EQ(Definition(*flex), QStringLiteral("TFlexRail|F|1|900|360|0\r\n"));
}

TEST_F(FlexRailFixture, StraightSectionsAreShortenedToTheLengthLeft)
{
    const auto flex = Flex(300);
    // A length of 0 adds no section at all, unlike a curve on a full piece, which is kept with an
    // angle of 0.
    flex->AddStraightSection(0);
    EXPECT_EQ(flex->SectionCount(), 0);
    flex->AddStraightSection(100);
    // After the first 100 of 300 mm the rest is 200, so 500 is cut to 200.
    flex->AddStraightSection(500);
    ASSERT_EQ(flex->SectionCount(), 2);
    EXPECT_NEAR(flex->GetSection(1)->GetLength(), 200, 1e-9);
    EXPECT_NEAR(flex->GetLength(), 300, 1e-9);
    // The rest is used up but still there with length 0, because the piece has not been finished.
    ASSERT_NE(flex->Remainder, nullptr);
    EXPECT_NEAR(flex->Remainder->GetLength(), 0, 1e-9);
    EXPECT_NEAR(flex->Joints[1].X, 300, 1e-9);
    ExpectChained(*flex);
    EXPECT_THROW(flex->GetSection(2), EKavroError);
}

TEST_F(FlexRailFixture, CurvedSectionRadiusLimitsAndTheLengthLeft)
{
    struct Case {
        const char *name;
        bool clamp;
        uint8_t minRadiusMode;
        float userMinRadius;
        bool globalFirst;
        double radius, angle, pieceLength;
        // What must be laid. With clamping, 200 is raised to the library's 360; a user minimum of
        // 300 still ends at 360, one of 400 wins over it. With the global value in force the limit
        // is 2 × 16.5 = 33 instead, so 200 stays.
        double laidRadius, laidAngle;
    } cases[] = {
        {"clamp to the library radius", true, 0, 0, false, 200, 45, 900, 360, 45},
        {"no clamp keeps the radius", false, 0, 0, false, 200, 45, 900, 200, 45},
        {"user minimum, then library", true, 1, 300, false, 200, 10, 900, 360, 10},
        {"user minimum above library", true, 1, 400, false, 200, 10, 900, 400, 10},
        {"global value: twice the gauge", true, 0, 0, true, 20, 10, 900, 33, 10},
        {"global value leaves larger radii", true, 0, 0, true, 200, 10, 900, 200, 10},
        // The arc is shortened with the radius actually laid: 100 mm of radius 360 turn 15.91549 degrees,
        // kept to the 4 decimals the plan file writes and not past the length left.
        {"clamped arc shortened", true, 0, 0, false, 200, 45, 100, 360, 15.9154},
        {"arc shortened", false, 0, 0, false, 200, 45, 100, 200, 28.6478},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the settings are global and would carry over from the
        // case before.
        Settings.FlexMinRadiusMode = c.minRadiusMode;
        Settings.FlexMinRadius = c.userMinRadius;
        Settings.GlobalValueTakesPrecedence = c.globalFirst;
        const auto flex = Flex(c.pieceLength, 360);
        flex->AddCurvedSection(0, c.clamp, c.radius, c.angle);
        ASSERT_EQ(flex->SectionCount(), 1);
        const auto *curve = dynamic_cast<const TCurvedRail *>(flex->GetSection(0));
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(curve->Radius, c.laidRadius, 1e-9);
        EXPECT_NEAR(curve->Angle, c.laidAngle, 1e-9);
        // Cutting the angle instead of rounding it matters here: 15.9155 degrees at radius 360
        // would be 100.00004 mm, past the length left, while 15.9154 stays below.
        EXPECT_LE(flex->GetLength(), c.pieceLength + 1e-9);
        EXPECT_NEAR(flex->MinRadius(), c.laidRadius, 1e-9);
        ExpectChained(*flex);
    }
}

// A section value that is not a number is written as 0: "NAN" would not read back, and a plan reader
// stops at the first field it cannot convert.
TEST_F(FlexRailFixture, SectionValuesThatAreNoNumbersAreWrittenAsZero)
{
    const auto flex = Flex(900, 360);
    flex->AddCurvedSection(0, false, 400, std::nan(""));
    flex->AddStraightSection(50);
    const QString line = Definition(*flex);
    EXPECT_FALSE(line.contains(QLatin1String("NAN"), Qt::CaseInsensitive)) << line.toStdString();
    // The straight behind the curve keeps its 50 mm, so the bad angle did not spoil the length
    // left either.
    EXPECT_TRUE(line.contains(QLatin1String("|C=400;0;0|S=50"))) << line.toStdString();
}

TEST_F(FlexRailFixture, SectionNamesFollowTheDisplaySettings)
{
    // 100 mm is 3.9 inches and a radius of 360 is 14.2. Without radius display the curve shows its
    // arc length, 360 × π / 6 = 188 in whole mm, before the angle. With dimensions off the
    // sections are numbered from 1.
    struct Case {
        bool show, mm, radiusAngle;
        const char *straight, *curve;
    } cases[] = {
        {true, true, true, "(100)", "(R360/30)"},
        {true, true, false, "(100)", "(188/30)"},
        {true, false, true, "(3.9)", "(R14.2/30)"},
        {false, true, true, "1", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.straight + QString(c.curve).toStdString());
        Settings.ShowFlexTracksDimensions = c.show;
        Settings.UnitsMm = c.mm;
        Settings.FlexRadiusAngle = c.radiusAngle;
        ApplyUnitFactor();
        const auto flex = Flex();
        flex->AddStraightSection(100);
        flex->AddCurvedSection(1, false, 360, 30);
        EXPECT_EQ(flex->GetSection(0)->Name, QString::fromLatin1(c.straight));
        EXPECT_EQ(flex->GetSection(0)->PartNumber, QString::fromLatin1(c.straight));
        EXPECT_EQ(flex->GetSection(1)->Name, QString::fromLatin1(c.curve));

        // Refreshing labels the sections of a finished piece by the settings in force.
        flex->SetFinished(true);
        // The setting is flipped after the sections were named, so the labels must come from the
        // refresh: dimensions switched off leave a finished piece's names empty, switched on they
        // fill them.
        Settings.ShowFlexTracksDimensions = !c.show;
        flex->RefreshSectionLabels();
        EXPECT_EQ(flex->GetSection(0)->Name.isEmpty(), c.show);
        EXPECT_EQ(flex->GetSection(1)->PartNumber, flex->GetSection(1)->Name);
    }
}

TEST_F(FlexRailFixture, FinishingDropsTheRestAndUnfinishingBringsItBack)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddCurvedSection(1, false, 360, 30);
    // Taken before finishing, while joint 1 of the piece still lies at the end of the rest;
    // finishing must bring it here.
    const TJunctionPoint end = flex->GetSection(1)->Joints[1];
    flex->SetFinished(true);
    EXPECT_TRUE(flex->Finished);
    EXPECT_EQ(flex->Remainder, nullptr);
    EXPECT_NEAR(flex->Joints[1].X, end.X, 1e-9);
    EXPECT_NEAR(flex->Joints[1].Y, end.Y, 1e-9);
    EXPECT_NEAR(flex->Joints[1].Direction, end.Direction, 1e-9);
    EXPECT_EQ(flex->Joints[1].Owner, flex.get());

    flex->SetFinished(false);
    ASSERT_NE(flex->Remainder, nullptr);
    // The sections use 100 + 188.5 mm, so the rest comes back with 611.5 mm and starts at the end
    // of the last section.
    EXPECT_NEAR(flex->Remainder->GetLength(), 900 - flex->GetLength(), 1e-9);
    EXPECT_LT(CoordDistance(P(flex->Remainder->Joints[0]), P(end)), 1e-9);

    // A piece without sections stays unfinished; finishing it gives a piece of length 0.
    const auto empty = Flex();
    empty->SetFinished(true);
    // Without a section this call changes nothing: the piece stays finished, has no rest, and both
    // its joints lie on the same spot.
    empty->SetFinished(false);
    EXPECT_TRUE(empty->Finished);
    EXPECT_EQ(empty->Remainder, nullptr);
    EXPECT_LT(CoordDistance(P(empty->Joints[1]), P(empty->Joints[0])), 1e-9);
}

TEST_F(FlexRailFixture, RemovingTheLastSectionRenewsTheRest)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddStraightSection(200);
    // The 200 mm go back to the rest, 900 - 100 = 800, and joint 1 is again 900 mm from the start.
    flex->RemoveLastSection();
    EXPECT_EQ(flex->SectionCount(), 1);
    EXPECT_NEAR(flex->Remainder->GetLength(), 800, 1e-9);
    EXPECT_NEAR(flex->Joints[1].X, 900, 1e-9);
    flex->RemoveLastSection();
    // One removal more than there are sections: it must leave the empty piece and its full rest as
    // they are.
    flex->RemoveLastSection();
    EXPECT_EQ(flex->SectionCount(), 0);
    EXPECT_NEAR(flex->Remainder->GetLength(), 900, 1e-9);
    EXPECT_NEAR(flex->Remainder->Joints[0].X, 0, 1e-9);
}

TEST_F(FlexRailFixture, PlacingRebuildsTheChainAndKeepsLinks)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddCurvedSection(0, false, 360, 30);
    flex->AddStraightSection(50);
    flex->SetFinished(true);
    // The link shows that re-placing moves the joints without replacing what they are connected
    // to.
    TrackTest::TTestRail neighbour;
    flex->Joints[1].Neighbour = &neighbour;
    flex->PlaceAt(J(500, 100, 90));
    ExpectChained(*flex);
    EXPECT_NEAR(flex->Joints[0].X, 500, 1e-9);
    EXPECT_NEAR(flex->Joints[0].Direction, 270, 1e-9);
    EXPECT_EQ(flex->Joints[1].Neighbour, &neighbour);
    // Two straights of 150 mm together and a twelfth of a circle of radius 360: the new place must
    // not change the length.
    EXPECT_NEAR(flex->GetLength(), 150 + 360 * M_PI / 6, 1e-9);

    // Moving a finished piece moves its sections with it.
    const TCoord before = P(flex->GetSection(1)->Joints[1]);
    flex->MoveBy(10, -5);
    // The section itself is looked at, as moving the outer joints alone would leave the drawn
    // track behind.
    EXPECT_NEAR(flex->GetSection(1)->Joints[1].X, before.X + 10, 1e-6);
    EXPECT_NEAR(flex->GetSection(1)->Joints[1].Y, before.Y - 5, 1e-6);
    ExpectChained(*flex);
}

TEST_F(FlexRailFixture, TurningEndForEndReversesTheChain)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddCurvedSection(0, false, 360, 30);
    const TJunctionPoint before0 = flex->Joints[0];
    const TJunctionPoint before1 = flex->Joints[1];
    flex->ChangeStartJoint(1); // unfinished: nothing happens
    EXPECT_EQ(flex->StartJoint, 0);
    EXPECT_NEAR(flex->Joints[1].X, before1.X, 1e-12);

    flex->SetFinished(true);
    // Taken again after finishing, since joint 1 has moved from the end of the rest to the end of
    // the curve.
    const TJunctionPoint end = flex->Joints[1];
    TrackTest::TTestRail a, b;
    flex->Joints[0].Neighbour = &a;
    flex->Joints[1].Neighbour = &b;
    // Heights and neighbours belong to a place on the plan, not to a joint number: the 12 at the
    // old joint 1 must be found at the new joint 0, and the two neighbours change over likewise.
    flex->KeepHeights = 1;
    flex->Joints[1].Z = 12;
    flex->ChangeStartJoint(1);
    EXPECT_EQ(flex->StartJoint, 1);
    EXPECT_LT(CoordDistance(P(flex->Joints[0]), P(end)), 1e-6);
    EXPECT_LT(CoordDistance(P(flex->Joints[1]), P(before0)), 1e-6);
    EXPECT_NEAR(flex->Joints[0].Direction, end.Direction, 1e-6);
    EXPECT_NEAR(flex->Joints[1].Direction, before0.Direction, 1e-6);
    EXPECT_EQ(flex->Joints[0].Neighbour, &b);
    EXPECT_EQ(flex->Joints[1].Neighbour, &a);
    EXPECT_NEAR(flex->Joints[0].Z, 12, 1e-9);
    EXPECT_NEAR(flex->Joints[1].Z, 0, 1e-9);
    // The curve was added second and now comes first, so the order of the sections has been
    // reversed and not just the joint numbers.
    EXPECT_NE(dynamic_cast<const TCurvedRail *>(flex->GetSection(0)), nullptr);
    ExpectChained(*flex);
    // Re-placing the turned piece keeps its course.
    const TCoord turnedEnd = P(flex->Joints[1]);
    // Joint 0 points outwards and PlaceAt takes the heading into the piece. Without the half turn
    // the track would be laid out the opposite way.
    TJunctionPoint r = flex->Joints[0];
    r.Direction = NormalizeAngle(r.Direction + 180);
    flex->PlaceAt(r);
    EXPECT_LT(CoordDistance(P(flex->Joints[1]), turnedEnd), 1e-6);

    flex->ResetStartJoint();
    EXPECT_EQ(flex->StartJoint, 0);
    EXPECT_LT(CoordDistance(P(flex->Joints[0]), P(before0)), 1e-6);
    EXPECT_LT(CoordDistance(P(flex->Joints[1]), P(end)), 1e-6);
    EXPECT_NE(dynamic_cast<const TStraightRail *>(flex->GetSection(0)), nullptr);
    // The sections' own start joints must be reset along with their order, or the straight and the
    // curve would no longer chain.
    EXPECT_EQ(flex->GetSection(1)->StartJoint, 0);
    ExpectChained(*flex);
}

TEST_F(FlexRailFixture, MirroringFlipsTheCurvesWithTheChain)
{
    // Runs once as laid and once turned end for end. Both must give the same result, because
    // mirroring also brings the start joint back to 0.
    for (int32_t turned : {0, 1}) {
        SCOPED_TRACE(turned);
        const auto flex = Flex(900, 360, J(0, 0, 0));
        flex->AddStraightSection(100);
        flex->AddCurvedSection(0, false, 360, 30);
        flex->SetFinished(true);
        const TJunctionPoint end = flex->Joints[1];
        if (turned)
            flex->ChangeStartJoint(1);
        // Mirrors across the line x = 0: x changes its sign, y stays, and a heading of 30 becomes
        // 150. A left-over hand would bend the curve away from its end point, so hand 0 must
        // become 1.
        flex->Mirror(true, 0);
        EXPECT_EQ(flex->StartJoint, 0);
        EXPECT_NEAR(flex->Joints[0].X, 0, 1e-6);
        EXPECT_NEAR(flex->Joints[1].X, -end.X, 1e-6);
        EXPECT_NEAR(flex->Joints[1].Y, end.Y, 1e-6);
        EXPECT_NEAR(flex->Joints[1].Direction, NormalizeAngle(180 - end.Direction), 1e-6);
        EXPECT_EQ(dynamic_cast<const TCurvedRail *>(flex->GetSection(1))->Hand, 1);
        ExpectChained(*flex);
    }
    const auto empty = Flex();
    const TJunctionPoint before = empty->Joints[1];
    // A piece without sections is left where it is, even with an axis at x = 100.
    empty->Mirror(true, 100);
    EXPECT_EQ(empty->Joints[1].X, before.X);
}

TEST_F(FlexRailFixture, CopyIsAFinishedTwinWithTheSameLine)
{
    const auto flex = Flex(900, 360, J(40, 30, 20));
    flex->AddStraightSection(100);
    flex->AddCurvedSection(1, false, 360, 30);
    flex->AddStraightSection(60.25);
    flex->SetFinished(true);
    flex->Layer = 2;
    flex->Joints[1].Z = 30;
    // Assigning Z alone changes just the outer joint. SetJoint spreads the height over the
    // sections, so that the copy has sloping sections to reproduce.
    flex->SetJoint(1, flex->Joints[1]);
    const std::unique_ptr<TRail> copy = flex->CreateCopy();
    auto *twin = dynamic_cast<TFlexRail *>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->Finished);
    EXPECT_EQ(twin->Remainder, nullptr);
    EXPECT_EQ(twin->Layer, 2);
    EXPECT_EQ(Definition(*twin), Definition(*flex));
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_LT(CoordDistance(P(twin->Joints[i]), P(flex->Joints[i])), 1e-6);
    EXPECT_EQ(SectionHeights(*twin), SectionHeights(*flex));
    // The joints of a copied section must name that copy as owner; a pointer to the original would
    // dangle once that piece is gone.
    EXPECT_EQ(twin->GetSection(0)->Joints[0].Owner, twin->GetSection(0));

    // An unfinished piece copies unfinished, with its rest.
    const auto open = Flex(500);
    open->AddStraightSection(120);
    const std::unique_ptr<TRail> openCopy = open->CreateCopy();
    EXPECT_FALSE(dynamic_cast<TFlexRail &>(*openCopy).Finished);
    // 500 - 120 = 380 mm of rest.
    EXPECT_NEAR(dynamic_cast<TFlexRail &>(*openCopy).Remainder->GetLength(), 380, 1e-9);
}

TEST_F(FlexRailFixture, HeightsRiseWithTheLengthTravelled)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddStraightSection(300);
    flex->AddStraightSection(100);
    // Unfinished pieces keep their section heights.
    TJunctionPoint j1 = flex->Joints[1];
    j1.Z = 10;
    flex->SetJoint(1, j1);
    EXPECT_EQ(SectionHeights(*flex), (std::vector<double>{0, 0, 0, 0}));

    flex->SetFinished(true);
    j1 = flex->Joints[1];
    j1.Z = 10;
    flex->SetJoint(1, j1);
    // The height follows the share of the length: of 500 mm the sections end at 100, 400 and 500,
    // so a climb of 10 gives 2, 8 and 10.
    const std::vector<double> z = SectionHeights(*flex);
    ASSERT_EQ(z.size(), 4u);
    EXPECT_NEAR(z[0], 0, 1e-12);
    EXPECT_NEAR(z[1], 2, 1e-12);
    EXPECT_NEAR(z[2], 8, 1e-12);
    EXPECT_NEAR(z[3], 10, 1e-12);
    // Halfway along the 500 mm is half the climb. Distances outside the piece take the height of
    // the nearer end.
    EXPECT_NEAR(flex->HeightAt(250), 5, 1e-12);
    EXPECT_NEAR(flex->HeightAt(-1), 0, 1e-12);
    EXPECT_NEAR(flex->HeightAt(600), 10, 1e-12);

    // A level piece sets every section joint to joint 0's height.
    TJunctionPoint j0 = flex->Joints[0];
    j0.Z = 10;
    flex->SetJoint(0, j0);
    EXPECT_EQ(SectionHeights(*flex), (std::vector<double>{10, 10, 10, 10}));

    // Rotating keeps the spread heights.
    j0.Z = 0;
    // With joint 0 back at 0 and joint 1 still at 10 the slope returns, which the rotation must
    // then leave alone.
    flex->SetJoint(0, j0);
    flex->Rotate(33);
    EXPECT_NEAR(SectionHeights(*flex)[2], 8, 1e-9);
    EXPECT_NEAR(flex->Joints[1].Z, 10, 1e-12);
}

TEST_F(FlexRailFixture, PointDataComesFromTheSectionHoldingTheDistance)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddCurvedSection(0, false, 360, 30);
    flex->SetFinished(true);
    TrackTest::TTestRail after;
    flex->Joints[1].Neighbour = &after;
    const double length = flex->GetLength();
    struct Case {
        double d;
        const TRail *owner;
        double z;
    } cases[] = {{-5, flex.get(), -1}, {50, flex->GetSection(0), 0}, {100, flex->GetSection(1), 0},
                 {length, flex->GetSection(1), 0}, {length + 7, flex.get(), -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        TJunctionPoint r;
        flex->GetDataAt(0, r, c.d);
        EXPECT_EQ(r.Owner, c.owner);
        EXPECT_EQ(r.Z, c.z);
    }
    TJunctionPoint r;
    flex->GetDataAt(0, r, 50);
    EXPECT_NEAR(r.X, 50, 1e-9);
    flex->GetDataAt(0, r, length);
    EXPECT_NEAR(r.X, flex->Joints[1].X, 1e-6);
    // Off the piece the coordinates hold no position: X is how far the distance overshoots the
    // end, 7 here and 5 for -5, and Neighbour is the rail to go on with.
    flex->GetDataAt(0, r, length + 7);
    EXPECT_EQ(r.Neighbour, &after);
    EXPECT_NEAR(r.X, 7, 1e-9);
    EXPECT_EQ(r.Y, 1);
    flex->GetDataAt(0, r, -5);
    EXPECT_NEAR(r.X, 5, 1e-9);
    EXPECT_EQ(flex->GetRouteAt(1), 0);
    EXPECT_EQ(flex->RouteLength(-1), length);

    TPoints shape;
    // With both sizes 0 the shape shrinks to a single point in whole units, hence the tolerance of
    // 1 at the end of the curve.
    flex->GetShapeAt(shape, length, 0, 0);
    ASSERT_EQ(shape.size(), 1u);
    EXPECT_NEAR(shape[0].X, flex->Joints[1].X, 1);
    EXPECT_NEAR(shape[0].Y, flex->Joints[1].Y, 1);
    flex->GetShapeAt(shape, 50, 0, 0);
    ASSERT_EQ(shape.size(), 1u);
    EXPECT_EQ(shape[0].X, 50);
}

// Whatever lengths the sections have, the piece's whole length lies on the piece, at joint 1: a train
// entering at joint 1 starts there.
TEST_F(FlexRailFixture, TheWholeLengthEndsOnJointOneWhateverTheSections)
{
    // A fixed seed repeats the same run of numbers, so a round that fails can be run again.
    std::mt19937 random(71);
    std::uniform_real_distribution<double> length(3, 260), radius(200, 1400), angle(2, 50);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Even six sections with two arcs of radius 1400 and 50 degrees stay below 3500 mm, so the
        // nominal 5000 cuts nothing and the minimum radius of 1 does not interfere.
        const auto flex = Flex(5000, 1, J(length(random) - 130, length(random) - 130, angle(random) * 7));
        const int sections = 1 + round % 6;
        for (int i = 0; i < sections; ++i) {
            if ((round + i) % 3 == 0)
                flex->AddCurvedSection(uint8_t(i % 2), false, radius(random), angle(random));
            else
                flex->AddStraightSection(length(random));
        }
        flex->SetFinished(true);
        TJunctionPoint r;
        flex->GetDataAt(0, r, flex->RouteLength(0));
        // A negative Z would mean that the summed length had slipped past the last section through
        // rounding.
        ASSERT_GE(r.Z, 0);
        EXPECT_LT(CoordDistance(P(r), P(flex->Joints[1])), 1e-6);
        // Adding 180 before and taking it off after normalising keeps the comparison clear of the
        // jump from 360 to 0: a difference of -1e-9 gives 1e-9 and not nearly 360.
        EXPECT_NEAR(std::fabs(NormalizeAngle(r.Direction - flex->Joints[1].Direction + 180) - 180), 0, 1e-6);
    }
}

// Turned end for end, a piece of random sections is the same track walked the other way: the point at
// distance d is the one that lay at the whole length less d, and turning once more gives the piece back.
TEST_F(FlexRailFixture, TurningEndForEndWalksTheSameTrackBackwards)
{
    std::mt19937 random(4417);
    std::uniform_real_distribution<double> length(5, 240), radius(250, 1100), angle(3, 45), unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const auto flex = Flex(5000, 1, J(length(random), -length(random), angle(random) * 8));
        for (int i = 0, n = 1 + round % 5; i < n; ++i) {
            if (unit(random) < 0.5)
                flex->AddCurvedSection(uint8_t(unit(random) < 0.5), false, radius(random), angle(random));
            else
                flex->AddStraightSection(length(random));
        }
        flex->SetFinished(true);
        const double total = flex->GetLength();
        // An unturned twin to compare with, since the piece itself is rearranged.
        const auto before = flex->CreateCopy();
        flex->ChangeStartJoint(1);
        ExpectChained(*flex);
        EXPECT_NEAR(flex->GetLength(), total, 1e-9);
        // The shares 0 and 1 test the two ends, where a distance can fall off the piece; the
        // random ones land somewhere within the sections.
        for (const double share : {0.0, unit(random), unit(random), 1.0}) {
            TJunctionPoint now, then;
            flex->GetDataAt(0, now, share * flex->GetLength()); // summed in the other order now
            // The mirrored distance: a quarter of the way along the turned piece is three quarters
            // along the twin.
            before->GetDataAt(0, then, total - share * total);
            ASSERT_GE(now.Z, 0);
            ASSERT_GE(then.Z, 0);
            EXPECT_LT(CoordDistance(P(now), P(then)), 1e-6) << share;
            // The same spot walked the other way has the opposite heading, so the two differ by
            // 180 rather than 0.
            EXPECT_NEAR(std::fabs(NormalizeAngle(now.Direction - then.Direction) - 180), 0, 1e-6) << share;
        }
        // The argument names the joint that is to become the start, counted as the piece lies now,
        // so the same call turns it back.
        flex->ChangeStartJoint(1);
        for (int32_t j : {0, 1}) {
            EXPECT_LT(CoordDistance(P(flex->Joints[size_t(j)]), P(before->Joints[size_t(j)])), 1e-6);
            const double turn = flex->Joints[size_t(j)].Direction - before->Joints[size_t(j)].Direction;
            EXPECT_NEAR(std::fabs(NormalizeAngle(turn + 180) - 180), 0, 1e-6);
        }
    }
}

TEST_F(FlexRailFixture, OutlineRunsAlongOneSideAndBackAlongTheOther)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddStraightSection(50);
    flex->SetFinished(true);
    TPoints outline;
    // The 10 is the distance from the centre line to either side, which makes the outline 20 wide.
    flex->GetOutline(nullptr, -1, outline, 10);
    // Four points per section, two on the way out and two on the way back. Where sections meet the
    // point appears twice, here at x = 100.
    const TPoints expected{{0, -10}, {100, -10}, {100, -10}, {150, -10},
                           {150, 10}, {100, 10}, {100, 10}, {0, 10}};
    ASSERT_EQ(outline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outline[i].X, expected[i].X);
        EXPECT_EQ(std::abs(outline[i].Y), 10);
        // Which side comes first is left open: the first four points must share one side and the
        // last four lie on the other.
        EXPECT_EQ(outline[i].Y, i < 4 ? outline[0].Y : -outline[0].Y);
    }
}

TEST_F(FlexRailFixture, EasementMarksItsMiddleStraightAndSpacesSleepersEvenly)
{
    // A string of one NUL character, which is not the same as an empty one; an empty name would
    // fail the comparison.
    const QString none(QChar(0));
    for (int32_t n : {5, 4, 1}) {
        SCOPED_TRACE(n);
        const auto flex = Flex(900);
        for (int32_t i = 0; i < n; ++i)
            flex->AddStraightSection(21);
        flex->SetFinished(true);
        flex->SetPropFlags(TRailProp::Easement);
        // The marked section is number n / 2 counted from 1: the second of 5 and the second of 4.
        // For a single section n / 2 is 0, so none is marked.
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(flex->GetSection(i)->Name, i + 1 == n / 2 ? QStringLiteral("~E~") : none) << i;
        // Labels stay as they are on an easement.
        flex->RefreshSectionLabels();
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(flex->GetSection(i)->PartNumber, i + 1 == n / 2 ? QStringLiteral("~E~") : none) << i;
    }

    // 105 mm with sleepers 5 deep: 8 sleepers, 6.5 mm from each end, 13.1429 mm apart across sections.
    const auto flex = Flex(900);
    for (int32_t i = 0; i < 5; ++i)
        flex->AddStraightSection(21);
    flex->SetFinished(true);
    flex->SetPropFlags(TRailProp::Easement);
    // Gathers the sleepers of all sections as distances from the start of the piece, as the even
    // spacing has to hold across the section borders too.
    std::vector<double> positions;
    double start = 0;
    for (const std::unique_ptr<TRail> &s : flex->Sections) {
        const auto &layout = dynamic_cast<const TStraightRail &>(*s).SleeperLayout;
        ASSERT_EQ(layout.size(), 3u);
        // A layout holds the number of sleepers, the place of the first one within the section and
        // the step to the next.
        for (int32_t k = 0; k < int32_t(layout[0]); ++k)
            positions.push_back(start + layout[1] + k * layout[2]);
        start += s->GetLength();
    }
    ASSERT_EQ(positions.size(), 8u);
    EXPECT_NEAR(positions.front(), 6.5, 1e-4);
    EXPECT_NEAR(positions.back(), 105 - 6.5, 1e-4);
    // The first and last sleeper are 105 - 2 × 6.5 = 92 mm apart, with seven gaps between the
    // eight. The tolerance allows for the layout being stored as floats.
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i] - positions[i - 1], 92.0 / 7, 1e-4) << i;

    // A single sleeper sits in the middle of the first section.
    const auto shortOne = Flex(900);
    // 18 mm take a single sleeper: at 9 mm, with a step of 0. The piece is not finished here, so
    // the layout does not depend on that.
    shortOne->AddStraightSection(18);
    shortOne->SetPropFlags(TRailProp::Easement);
    EXPECT_EQ(dynamic_cast<const TStraightRail &>(*shortOne->GetSection(0)).SleeperLayout,
              (std::vector<float>{1, 9, 0}));
}

TEST_F(FlexRailFixture, SettersReachEverySection)
{
    const auto flex = Flex(900);
    flex->AddStraightSection(100);
    flex->AddCurvedSection(1, false, 360, 30);
    flex->SetColor(0x123456);
    flex->SetBridgeTunnel(2);
    flex->SetProfileGauge(9);
    flex->SetAllHeights(7);
    TRailMetrics m = H0();
    m.TrackOffset = 3;
    // The section of hand 1 is expected to take the offset with the opposite sign, since its own
    // sideways direction is reversed; the rest takes it unchanged.
    flex->SetMetrics(m);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TRail *s = flex->GetSection(i);
        EXPECT_EQ(s->Color, TColor(0x123456));
        EXPECT_EQ(s->Joints[1].Structure, 2);
        EXPECT_EQ(s->ProfileGauge, 9);
        EXPECT_EQ(s->Joints[1].Z, 7);
        // A curve of hand 1 carries the offset mirrored.
        EXPECT_EQ(s->Metrics.TrackOffset, i == 0 ? 3.0f : -3.0f);
    }
    EXPECT_EQ(flex->Remainder->Metrics.TrackOffset, 3.0f);
    // Strictly more than the two sections together, as the piece adds its own share.
    EXPECT_GT(flex->GetMemorySize(), flex->GetSection(0)->GetMemorySize() + flex->GetSection(1)->GetMemorySize());
    // The first argument is no arc length: an arc of 100 turning 90 degrees would have a radius of
    // 63.7.
    EXPECT_NEAR(TFlexRail::RadiusForAngle(100, 90), 50, 1e-9);
}

TEST_F(FlexRailFixture, DefinitionLineReadsBackThroughTheClassParser)
{
    const auto flex = Flex(900, 360);
    flex->AddStraightSection(100);
    flex->AddCurvedSection(1, false, 360, 30);
    flex->SetFinished(true);
    const QString line = Definition(*flex);
    // A straight is written as its length, a curve as radius, angle and hand. The count before
    // them must match the number of section fields.
    EXPECT_EQ(line, QStringLiteral("TFlexRail|F|1|900|360|2|S=100|C=360;30;1\r\n"));
    const auto back = ReadBack(line);
    EXPECT_EQ(Definition(*back), line);
    EXPECT_LT(CoordDistance(P(back->Joints[1]), P(flex->Joints[1])), 1e-6);

    // Lengths and radii are rounded to 3 decimals and angles to 4.
    const auto odd = Flex(900, 100);
    odd->AddStraightSection(12.34567);
    odd->AddCurvedSection(0, false, 123.45678, 12.345678);
    // 12.34567 becomes 12.346 and the angle 12.345678 becomes 12.3457. The piece is unfinished,
    // and its line looks no different for that.
    EXPECT_EQ(Definition(*odd), QStringLiteral("TFlexRail|F|1|900|100|2|S=12.346|C=123.457;12.3457;0\r\n"));
}

// A piece keeps of its sections what its definition line carries: a section cut to the length left,
// or given more decimals than the line writes, reads back to the same values (no second cut changing a
// last digit), never past the nominal length; a curve added to a full piece turns by 0 degrees, not by
// the full circle a rest just below 0 would give it.
TEST_F(FlexRailFixture, SectionsKeepWhatTheDefinitionLineCarries)
{
    struct Case {
        const char *name;
        double pieceLength;
        std::function<void(TFlexRail &)> bend;
        const char *written; ///< the sections' part of the line; empty: not checked
    } cases[] = {
        {"drawn to the full length", 900,
         [](TFlexRail &f) {
             // 100.0004 is kept as 100, which leaves exactly 800 for the second section; keeping
             // the extra digits would leave 799.9996.
             f.AddStraightSection(100.0004);
             f.AddStraightSection(5000);
         },
         "S=100|S=800"},
        {"arc cut to the length left", 333.3333, [](TFlexRail &f) { f.AddCurvedSection(0, false, 360.0001, 90); },
         "C=360;53.0516;0"},
        {"arc cut after sections of decimal lengths", 900,
         [](TFlexRail &f) {
             // 599.7 mm are left, which at radius 400 is about 85.9 degrees, so the 90 asked for
             // must be cut.
             f.AddStraightSection(100.1);
             f.AddStraightSection(200.2);
             f.AddCurvedSection(1, false, 400, 90);
         },
         ""},
        {"curve added to a full piece", 900,
         [](TFlexRail &f) {
             f.AddStraightSection(900);
             f.AddCurvedSection(0, false, 360, 30);
         },
         "S=900|C=360;0;0"},
        {"curve added to a piece full but for rounding noise", 0.3,
         [](TFlexRail &f) {
             // In doubles 0.1 + 0.2 is slightly more than 0.3, so the length left comes out just
             // below 0 and must be taken as 0.
             f.AddStraightSection(0.1);
             f.AddStraightSection(0.2);
             f.AddCurvedSection(1, false, 100, 10);
         },
         "S=0.1|S=0.2|C=100;0;1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto flex = Flex(c.pieceLength, 100);
        c.bend(*flex);
        flex->SetFinished(true);
        // Checked before the round trip, because a piece that is too long would be cut once more
        // on reading and its last digit would change.
        EXPECT_LE(flex->GetLength(), c.pieceLength + 1e-9);
        const QString line = Definition(*flex);
        if (*c.written) {
            EXPECT_TRUE(line.endsWith(QLatin1Char('|') + QLatin1String(c.written) + QLatin1String("\r\n"))) << line.toStdString();
        }
        const auto back = ReadBack(line);
        EXPECT_EQ(Definition(*back), line);
        ASSERT_EQ(back->SectionCount(), flex->SectionCount());
        for (int32_t i = 0; i < flex->SectionCount(); ++i) {
            // Compared exactly and not within a tolerance: the piece must already hold the rounded
            // values it writes, so that reading them gives the same doubles.
            EXPECT_EQ(back->GetSection(i)->GetLength(), flex->GetSection(i)->GetLength()) << i;
            if (const auto *curve = dynamic_cast<const TCurvedRail *>(flex->GetSection(i))) {
                EXPECT_EQ(static_cast<const TCurvedRail *>(back->GetSection(i))->Angle, curve->Angle) << i;
                EXPECT_LT(curve->Angle, 360) << i;
            }
        }
        // Equal lengths and angles lead to the same end point to the last bit, so links at joint 1
        // still meet after a reload.
        EXPECT_EQ(back->Joints[1].X, flex->Joints[1].X);
        EXPECT_EQ(back->Joints[1].Y, flex->Joints[1].Y);
    }
}

TEST_F(FlexRailFixture, ParserTakesOnlyItsOwnKeys)
{
    // `sections` is how many must survive the reading, and `written` is the line the piece then
    // gives, whose count is that of the surviving sections and not the one read.
    struct Case {
        const char *line;
        int32_t sections;
        const char *written;
    } cases[] = {
        // Ramp keys are not the flexible piece's: they are skipped, no rise is read.
        {"TFlexRail|F|1|900|360|3|SR=25;2|S=50|CR=400;10;1;4", 1, "TFlexRail|F|1|900|360|1|S=50\r\n"},
        {"TFlexRail|F|1|900|360|2|X=5|S", 0, "TFlexRail|F|1|900|360|0\r\n"},
        // The count is bounded by the fields present.
        {"TFlexRail|F|1|900|360|9|S=10", 1, "TFlexRail|F|1|900|360|1|S=10\r\n"},
        // Only "1" is hand 1; a missing angle is 0.
        {"TFlexRail|F|1|900|360|2|C=400;10;2|C=400", 2, "TFlexRail|F|1|900|360|2|C=400;10;0|C=400;0;0\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto back = ReadBack(QString::fromLatin1(c.line));
        EXPECT_EQ(back->SectionCount(), c.sections);
        EXPECT_EQ(Definition(*back), QString::fromLatin1(c.written));
    }
    // An unknown key is skipped, but a known key with a value that is no number stops the reading
    // with an error.
    EXPECT_THROW(ReadBack(QStringLiteral("TFlexRail|F|1|900|360|1|S=abc")), EConvertError);
}

} // namespace FlexRailTest
