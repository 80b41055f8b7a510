// Tests of the double crossover: where its four turnouts and joints lie in both hands, the route matrix,
// walks along every route driven by the past-the-end answers alone, start-joint changes, mirroring, the
// reports of routes and joints it does not have, and its label.
#include "switchwork/double_crossover_rail.h"

#include <cmath>
#include <memory>

#include "foundation/settings_rec.h"
#include "switchwork/straight_arrow_rail.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/track/draw_test_support.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace DoubleCrossoverRailTest {

using namespace JunctionTest;

// Shared by the shape formulas and the expected route lengths; one curve is 600 * 15 * pi / 180,
// about 157.08 long.
constexpr double Radius = 600;
constexpr double Angle = 15;
constexpr double Ext = 40;

/** A crossover whose routes meet the far track exactly: the spacing and length its curves give. */
struct TShape {
    double Lead;
    // Each of the two curves with its extension covers half of the way across: 600 * (1 - cos 15)
    // + 40 * sin 15 is about 30.8, which gives a spacing of about 61.6.
    double Spacing() const
    {
        const double a = Angle * M_PI / 180;
        return 2 * (Radius * (1 - std::cos(a)) + Ext * std::sin(a));
    }
    // The same half taken along the track, with the lead added: for a lead of 30 it is about
    // 223.9, so the piece is about 447.9 long. With any other length or spacing the two halves
    // would not meet in the centre.
    double Length() const
    {
        const double a = Angle * M_PI / 180;
        return 2 * (Lead + Radius * std::sin(a) + Ext * std::cos(a));
    }
};

// Length and spacing are derived from the lead, so the ends of the diverging branches meet for
// every lead a test passes.
std::unique_ptr<TDoubleCrossoverRail> Crossover(const TJunctionPoint &at, uint8_t hand, double lead = 30)
{
    const TShape s{lead};
    return std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV"), QStringLiteral("6180"), H0(), at, s.Length(),
                                                  s.Spacing(), Radius, Angle, lead, Ext, hand, false);
}

class DoubleCrossoverRailTest : public TJunctionFixture {};

// Joints 0 and 1 are the ends of the first track, 2 and 3 those of the second, with 0 and 2 at the
// starting side. Hand 0 puts the second track at +90 degrees from the heading and hand 1 at -90.
TEST_F(DoubleCrossoverRailTest, JointsLieAtTheEndsOfBothTracksOnTheHandsSide)
{
    struct Case {
        uint8_t Hand;
        double Heading;
        double Side; // where track 2 lies from the heading
    };
    for (const Case &c : {Case{0, 0, 90}, Case{1, 0, -90}, Case{0, 213.5, 90}, Case{1, 47, -90}}) {
        SCOPED_TRACE(testing::Message() << "hand " << int(c.Hand) << ", heading " << c.Heading);
        const TCoord start{100, -50};
        const auto x = Crossover(J(start.X, start.Y, c.Heading), c.Hand);
        const double l = x->OverallLength;
        const double d = x->TrackSpacing;
        const TCoord second = Ahead(start, c.Heading + c.Side, d);
        ExpectJointAt(x->Joints[0], {start, c.Heading + 180}, 1e-9);
        ExpectJointAt(x->Joints[1], {Ahead(start, c.Heading, l), c.Heading}, 1e-9);
        ExpectJointAt(x->Joints[2], {second, c.Heading + 180}, 1e-9);
        ExpectJointAt(x->Joints[3], {Ahead(second, c.Heading, l), c.Heading}, 1e-9);
        const TCoord centre = x->Centre();
        // The centre lies half the length along and half the spacing across, so it is the same
        // point seen from any of the four joints.
        EXPECT_NEAR(Distance(centre, Ahead(Ahead(start, c.Heading, l / 2), c.Heading + c.Side, d / 2)), 0, 1e-9);
        // Every turnout curves towards the other track.
        for (const auto &t : x->Turnouts) {
            const TCoord points = At(t->Joints[0]);
            const TCoord diverging = At(t->Joints[2]);
            // In each turnout joint 2 is the diverging end and joint 1 the straight one. The
            // diverging end lies at the centre here and the straight one half a spacing away,
            // about 30.8, so the margin of 1 is easily met if the hand is right.
            EXPECT_LT(Distance(diverging, centre), Distance(At(t->Joints[1]), centre) - 1) << "turnout at " << points.X;
        }
        EXPECT_EQ(x->ActiveRoute, 0);
        EXPECT_EQ(x->StartJoint, 0);
    }
}

// Each straight is half the length plus 0.1. On a length of 400, turnouts 0 and 2 reach from 0 to
// 200.1, and 1 and 3 come back from 400 to 199.9.
TEST_F(DoubleCrossoverRailTest, TheTurnoutsOfATrackOverlapByTwoTenthsInItsMiddle)
{
    auto x = std::make_unique<TDoubleCrossoverRail>(QString(), QString(), H0(), J(0, 0, 0), 400, 60, Radius, Angle, 0,
                                                    0, 0, false);
    for (const auto &t : x->Turnouts)
        EXPECT_DOUBLE_EQ(t->GetStraightLength(), 200.1);
    EXPECT_NEAR(x->Turnouts[0]->Joints[1].X, 200.1, 1e-9);
    EXPECT_NEAR(x->Turnouts[1]->Joints[1].X, 199.9, 1e-9);
    EXPECT_NEAR(x->Turnouts[2]->Joints[1].X, 200.1, 1e-9);
    EXPECT_NEAR(x->Turnouts[3]->Joints[1].X, 199.9, 1e-9);
    // The piece is as long as its four turnouts together; route 0 as long as one track.
    EXPECT_NEAR(x->GetLength(), 4 * (200.1 + Radius * Angle * M_PI / 180), 1e-9);
    // The overlap must not count in a route: two straights add up to 400.2, but a train runs only
    // 400.
    EXPECT_DOUBLE_EQ(x->RouteLength(0), 400);
}

// The routes join joints 0-1, 0-3, 2-3 and 2-1 in the order of their numbers. Each joint lies on
// two of them, one straight and one crossing, and the state of the piece decides which one it
// answers.
TEST_F(DoubleCrossoverRailTest, RouteMatrixAndDirections)
{
    struct Case {
        int32_t Set;    // route given to SetRoute
        int32_t Active; // what it becomes
        int32_t AtJoint[4];
    };
    // SetRoute knows two states, straight and crossing, and only 1 gives crossing; the other
    // values tried fall back to 0. In the crossing state joint 1 answers 3, because the route that
    // ends there comes from joint 2.
    const Case cases[] = {
        {0, 0, {0, 0, 2, 2}},
        {1, 1, {1, 3, 3, 1}},
        {2, 0, {0, 0, 2, 2}},
        {3, 0, {0, 0, 2, 2}},
        {-1, 0, {0, 0, 2, 2}},
    };
    const auto x = Crossover(J(0, 0, 0), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "SetRoute(" << c.Set << ")");
        x->SetRoute(c.Set);
        EXPECT_EQ(x->ActiveRoute, c.Active);
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(x->GetRouteAt(j), c.AtJoint[j]) << "joint " << j;
        for (const auto &t : x->Turnouts)
            EXPECT_EQ(t->ActiveRoute, c.Active) << "each turnout shows its part of the route";
    }
    // Joints 0 and 2 are where routes begin and 1 and 3 where they end, so a train entering at 1
    // or 3 runs against the counting of distance.
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_EQ(x->GetDirAtJP(j), j == 1 || j == 3 ? 1 : 0) << j;
    // Routes 2 and 3 are not set but answer as the routes 0 and 1 they share the turnouts with.
    x->ActiveRoute = 3;
    EXPECT_EQ(x->GetRouteAt(1), 3);
    x->ActiveRoute = 2;
    EXPECT_EQ(x->GetRouteAt(3), 2);
    EXPECT_TRUE(Shown().isEmpty());
}

// A train enters each route at the joint GetRouteAt names and runs in the direction GetDirAtJP gives,
// stepping on until GetDataAt says it has left; it must leave at the route's other end, having run the
// route's length, and the last point on the piece must be that end.
TEST_F(DoubleCrossoverRailTest, EveryRouteWalkedFromEitherEndLeavesAtTheOtherAfterItsLength)
{
    struct Case {
        int32_t Route, Entry, Exit;
    };
    // Entry and exit as seen in the direction of growing distance; a backward walk exchanges them.
    const Case routes[] = {{0, 0, 1}, {1, 0, 3}, {2, 2, 3}, {3, 2, 1}};
    for (uint8_t hand : {0, 1}) {
        for (double lead : {0.0, 30.0}) {
            // The odd place and heading keep all coordinates away from round values and the axes,
            // so a wrong sign or exchanged X and Y cannot pass by chance.
            const auto x = Crossover(J(37, 11, 71), hand, lead);
            LinkEveryJoint(*x);
            for (const Case &c : routes) {
                for (bool forward : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "hand " << int(hand) << ", lead " << lead << ", route "
                                                    << c.Route << (forward ? ", forward" : ", backward"));
                    const int32_t entry = forward ? c.Entry : c.Exit;
                    const int32_t exit = forward ? c.Exit : c.Entry;
                    // Routes 1 and 3 share the crossing state and 0 and 2 the straight one, so the
                    // state is set first; otherwise GetRouteAt would name the other route at the
                    // entry joint.
                    x->SetRoute(c.Route == 1 || c.Route == 3 ? 1 : 0);
                    EXPECT_EQ(x->GetRouteAt(entry), c.Route);
                    EXPECT_EQ(x->GetDirAtJP(entry), forward ? 0 : 1);
                    const double length = x->RouteLength(c.Route);
                    const double step = 7.3 * (forward ? 1 : -1);
                    // Distance is counted from the route's first joint in both directions, so a
                    // backward walk starts at the full length and steps down.
                    double d = forward ? 0 : length;
                    TJunctionPoint r;
                    x->GetDataAt(c.Route, r, d);
                    ASSERT_GE(r.Z, 0);
                    EXPECT_NEAR(Distance(At(r), At(x->Joints[size_t(entry)])), 0, 1e-6);
                    int steps = 0;
                    // Z below 0 is the only sign that the piece was left. The step limit ends the
                    // walk if that sign never comes; a route of about 454 needs 63 steps of 7.3.
                    while (r.Z >= 0 && steps++ < 1000) {
                        d += step;
                        x->GetDataAt(c.Route, r, d);
                    }
                    ASSERT_LT(r.Z, 0);
                    EXPECT_EQ(int32_t(r.Y), exit);
                    EXPECT_EQ(r.Neighbour, x->Joints[size_t(exit)].Neighbour);
                    EXPECT_EQ(r.Owner, x.get());
                    // X is how far the last step ran beyond the end, and taking it off leaves the
                    // route's length. Forward on 454.16 the walk stops at 459.9 with X 5.74;
                    // backward it stops at -5.74 with the same X, so d + X is 0.
                    const double travelled = forward ? d - r.X : length - (d + r.X);
                    EXPECT_NEAR(travelled, length, 1e-9);
                    // The exact end distance still belongs to the piece: it must give the position
                    // of the joint, not the answer for having left.
                    x->GetDataAt(c.Route, r, forward ? length : 0);
                    EXPECT_NEAR(Distance(At(r), At(x->Joints[size_t(exit)])), 0, 1e-6);
                }
            }
            // The crossover's length is both curves and what lies in line with them.
            EXPECT_NEAR(x->RouteLength(1), 2 * (Radius * Angle * M_PI / 180 + lead + Ext), 1e-9);
            EXPECT_DOUBLE_EQ(x->RouteLength(3), x->RouteLength(1));
            EXPECT_DOUBLE_EQ(x->RouteLength(2), x->OverallLength);
        }
    }
}

// A wrong route or joint gives a harmless answer and a message: length 0, route 0, or a record
// with Z -1 and no neighbour.
TEST_F(DoubleCrossoverRailTest, RoutesAndJointsItDoesNotHaveAreReportedOnce)
{
    const auto x = Crossover(J(0, 0, 0), 0);
    TJunctionPoint r;
    // A value no failed query gives, so the -1 below proves that the record was written.
    r.Z = 5;
    x->GetDataAt(4, r, 10);
    EXPECT_EQ(r.Z, -1);
    EXPECT_EQ(r.Neighbour, nullptr);
    // The same wrong call again adds no second message; the list below has this one once.
    x->GetDataAt(4, r, 10);
    EXPECT_EQ(x->RouteLength(7), 0);
    EXPECT_EQ(x->GetRouteAt(4), 0);
    EXPECT_EQ(x->GetRouteAt(-1), 0);
    EXPECT_EQ(Shown(), QStringList({QStringLiteral("TDoubleCrossoverRail.GetDataAt: Wrong route (4)"),
                                    QStringLiteral("TDoubleCrossoverRail.RouteLength: Wrong route (7)"),
                                    QStringLiteral("TDoubleCrossoverRail.GetRouteAt: Wrong JP (4)"),
                                    QStringLiteral("TDoubleCrossoverRail.GetRouteAt: Wrong JP (-1)")}));
    // A negative route is the active one.
    x->SetRoute(1);
    // Route 1 leads from joint 0 to joint 3, so running 2 beyond its length leaves at joint 3.
    x->GetDataAt(-1, r, x->RouteLength(1) + 2);
    EXPECT_EQ(int32_t(r.Y), 3);
    EXPECT_DOUBLE_EQ(x->RouteLength(-1), x->RouteLength(1));
}

// The joints are renumbered and the piece stays where it is. Seen from joint 1 the heading is
// reversed, and seen from joint 2 the other track lies on the other side, so each flips the hand.
// From joint 3 both happen and cancel out.
TEST_F(DoubleCrossoverRailTest, StartJointChangesKeepEveryEndWithItsNeighbour)
{
    struct Case {
        int32_t Joint;
        bool HandFlips;
    };
    for (uint8_t hand : {0, 1}) {
        for (const Case &c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
            SCOPED_TRACE(testing::Message() << "hand " << int(hand) << ", joint " << c.Joint);
            const auto x = Crossover(J(20, 30, 33), hand);
            x->SetRoute(1);
            LinkEveryJoint(*x);
            const auto first = x->CreateCopy();
            // CreateCopy leaves the neighbours empty, so they are filled in by hand to keep the
            // first state complete for the comparison at the end.
            for (size_t i = 0; i < 4; ++i)
                first->Joints[i].Neighbour = x->Joints[i].Neighbour;
            const auto before = LinksByPlace(*x);
            const TCoord centre = x->Centre();
            x->ChangeStartJoint(c.Joint);
            EXPECT_EQ(x->StartJoint, c.Joint);
            EXPECT_EQ(x->Hand, c.HandFlips ? hand ^ 1 : hand);
            ExpectSameEndsAndNeighbours(*x, before);
            // The turn and the shift must fit together so that the centre is kept; otherwise the
            // piece would move under its neighbours.
            EXPECT_NEAR(Distance(x->Centre(), centre), 0, 1e-9);
            // The new joint 0 was joint c.Joint.
            EXPECT_NEAR(Distance(At(x->Joints[0]), before[size_t(c.Joint)].At), 0, 1e-9);
            // The crossover routes still join the same physical ends.
            TJunctionPoint r;
            // Route 1 must still end at joint 3 under the new numbers, for the turnouts have been
            // renumbered along with the joints.
            x->GetDataAt(1, r, x->RouteLength(1));
            EXPECT_NEAR(Distance(At(r), At(x->Joints[3])), 0, 1e-6);
            // Each change undoes itself: the joint that was first now has the number of the joint
            // asked for, so the same call brings it back.
            x->ChangeStartJoint(c.Joint);
            EXPECT_EQ(x->StartJoint, 0);
            EXPECT_TRUE(x->SameAs(*first)) << "twice gives back the first state";
            // Checked apart from SameAs, which also accepts a copy without neighbours.
            EXPECT_EQ(x->Joints[1].Neighbour, first->Joints[1].Neighbour);
        }
    }
    // Joint 0 and joints it does not have change nothing.
    const auto x = Crossover(J(0, 0, 0), 0);
    const auto copy = x->CreateCopy();
    for (int32_t j : {0, 4, -1})
        x->ChangeStartJoint(j);
    EXPECT_TRUE(x->SameAs(*copy));
    // ResetStartJoint brings any start joint back.
    x->ChangeStartJoint(2);
    x->ResetStartJoint();
    EXPECT_TRUE(x->SameAs(*copy));
}

// Mirroring flips the hand and keeps the joint numbers, so joint i must lie at the mirror image of
// the old joint i. Name and part number are exchanged with their counterparts only when both
// counterparts are set.
TEST_F(DoubleCrossoverRailTest, MirrorGivesTheMirrorImageAndExchangesNamesOnlyWithBothSet)
{
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical axis" : "horizontal axis");
        const auto x = Crossover(J(40, 70, 25), 0);
        // Going to another start joint and back must leave a piece that mirrors like a new one.
        x->ChangeStartJoint(3);
        x->ResetStartJoint();
        const auto original = x->CreateCopy();
        const double axis = 10;
        x->Mirror(vertical, axis);
        EXPECT_EQ(x->Hand, 1);
        for (int32_t i = 0; i < 4; ++i) {
            const TJunctionPoint &o = original->Joints[size_t(i)];
            // Only the coordinate across the axis changes, to twice the axis minus itself. Joint 0
            // at (40, 70) goes to (-20, 70) for the vertical axis at 10 and to (40, -50) for the
            // horizontal one.
            const TCoord mirrored = vertical ? TCoord{2 * axis - o.X, o.Y} : TCoord{o.X, 2 * axis - o.Y};
            EXPECT_NEAR(Distance(At(x->Joints[size_t(i)]), mirrored), 0, 1e-9) << i;
        }
        EXPECT_EQ(x->Name, QStringLiteral("DKV")) << "no counterpart named";
    }
    const auto named = Crossover(J(0, 0, 0), 0);
    named->MirrorName = QStringLiteral("DKV L");
    named->MirrorPartNumber = QStringLiteral("6181");
    named->Mirror(true, 0);
    EXPECT_EQ(named->Name, QStringLiteral("DKV L"));
    EXPECT_EQ(named->PartNumber, QStringLiteral("6181"));
    EXPECT_EQ(named->MirrorName, QStringLiteral("DKV"));
    // Only the name of the counterpart is given here. Exchanging it alone would leave the new name
    // with the old part number, so the piece keeps both.
    const auto half = Crossover(J(0, 0, 0), 0);
    half->MirrorName = QStringLiteral("DKV L");
    half->Mirror(true, 0);
    EXPECT_EQ(half->Name, QStringLiteral("DKV"));
    EXPECT_TRUE(half->CanMirror()) << "without accessories the other hand is the same piece";
}

// After name and part number come length, spacing, radius, angle, lead, extension and hand. The
// separator inside the name is written as a slash, as it would otherwise add a field to the line.
TEST_F(DoubleCrossoverRailTest, DefinitionLineAndCopy)
{
    auto x = std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV|x"), QStringLiteral("6180"), H0(),
                                                    J(5, 6, 7), 460.5, 62.25, 600, 15, 30, 40, 1, false);
    QString line;
    line += x->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("TDoubleCrossoverRail|DKV/x|6180|460.5|62.25|600|15|30|40|1\r\n"));
    // With a library reference the line holds just the reference in braces, and none of the
    // dimensions.
    x->LibraryRef = QStringLiteral("lib/dkv");
    line.clear();
    line += x->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("{lib/dkv}\r\n"));
    x->SetRoute(1);
    LinkEveryJoint(*x);
    const auto copy = x->CreateCopy();
    EXPECT_TRUE(copy->SameAs(*x));
    for (const TJunctionPoint &j : copy->Joints)
        EXPECT_EQ(j.Neighbour, nullptr);
}

// ---- the label --------------------------------------------------------------------------------

constexpr int32_t Plain = 0x10 | 0x20 | 0x80 | 0x400 | 0x800;

class DoubleCrossoverLabel : public DrawTest::TDrawFixture {};

// The piece is drawn from four turnouts but must carry a single label. Each case draws into a
// cleared call list and compares all texts found there, so a label from one of the turnouts would
// show as an extra entry.
TEST_F(DoubleCrossoverLabel, OneLabelForThePieceWithTheGradeAlongATrack)
{
    View.Zoom = 2;
    View.OffsetX = 100;
    View.OffsetY = 200;
    Canvas.Font.Height = -6; // no halo: one text per label
    struct Case {
        const char *Name;
        int32_t Content;
        bool Percent;
        QString Expected;
    };
    const Case cases[] = {
        {"name", 0, false, QStringLiteral("DKV")},
        {"part number", 1, false, QStringLiteral("6180")},
        // 8 mm over a 400 mm track is 2 % (over the turnouts' sum it would be far less).
        {"grade in percent", 2, true, QStringLiteral("2.0%")},
        {"grade in per mille", 2, false, QStringLiteral("20") + PerMilleSign},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.LabelContent = c.Content;
        Settings.GradientsInPercent = c.Percent;
        auto x = std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV"), QStringLiteral("6180"),
                                                        DrawTest::H0(), J(0, 0, 0), 400, 60, Radius, Angle, 0, 0, 0,
                                                        false);
        // Set after construction and only on joint 1, so the slope lies along the first track from
        // joint 0: 8 / 400 is 0.02, written with one decimal in percent and none in per mille.
        x->Joints[1].Z = 8; // as a plan with a slope records it; the piece itself is level
        Canvas.ClearCalls();
        x->Draw(TDrawContext{Canvas, View, Plain});
        const auto s = DrawTest::TDrawSummary::Of(Canvas.Calls(), RailPenWidth(View, x->Metrics),
                                                  Settings.TurnoutRoutes2DColor);
        EXPECT_EQ(s.TextsDrawn, QStringList({c.Expected}));
        // Without this the texts of the first drawing would be counted again, and the check that
        // NoLabel leaves none would fail.
        Canvas.ClearCalls();
        x->Draw(TDrawContext{Canvas, View, Plain | TDrawFlag::NoLabel});
        EXPECT_EQ(DrawTest::TDrawSummary::Of(Canvas.Calls(), 1, clRed).Texts, 0);
    }
    // Too small a font draws no label.
    Settings.LabelContent = 0;
    // The size is the negative height: 6 above still gave a label, 4 gives none.
    Canvas.Font.Height = -4;
    const auto x = std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV"), QString(), DrawTest::H0(), J(0, 0, 0),
                                                          400, 60, Radius, Angle, 0, 0, 0, false);
    Canvas.ClearCalls();
    x->Draw(TDrawContext{Canvas, View, Plain});
    EXPECT_EQ(DrawTest::TDrawSummary::Of(Canvas.Calls(), 1, clRed).Texts, 0);
}

} // namespace DoubleCrossoverRailTest
