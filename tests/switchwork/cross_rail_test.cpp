// Tests of the crossing and the slip crossing: geometry by hand, start-joint changes, the route queries
// (every route entered at every joint), slip curves, copies, mirroring and definition lines.
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"

#include <memory>

#include "tests/switchwork/junction_test_support.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace CrossRailTest {

using namespace JunctionTest;

// One crossing under test: the two straights' lengths and the angle between them in degrees. IL
// chooses the side the second straight turns to: 0 adds Angle to the first heading, 1 subtracts
// it.
struct TCross {
    double L1, L2, Angle;
    uint8_t IL;
};

// J is indexed by joint number: 0 and 1 end the first straight, 2 and 3 the second. The directions
// point out of the piece, so the start ends, 0 and 2, are turned by 180 degrees against their
// straight's heading.
struct TCrossEnds {
    TEnd J[4];
    TCoord Middle;
};

TCrossEnds ExpectedEnds(const TCoord &start, double d, const TCross &c)
{
    const double s = c.IL ? -1 : 1;
    const double d2 = d + s * c.Angle;
    TCrossEnds e;
    e.Middle = Ahead(start, d, c.L1 / 2);
    e.J[0] = {start, d + 180};
    e.J[1] = {Ahead(start, d, c.L1), d};
    // The negative distance steps back from the middle on the same heading; turning by 180 then
    // makes the direction point outward, so a heading of 30 gives 210.
    e.J[2] = {Ahead(e.Middle, d2, -c.L2 / 2), d2 + 180};
    e.J[3] = {Ahead(e.Middle, d2, c.L2 / 2), d2};
    return e;
}

// Builds a plain crossing that the caller owns. The name and part number are fixed here because
// the mirror and definition-line tests compare them literally.
std::unique_ptr<TCrossRail> Crossing(const TJunctionPoint &record, const TCross &c)
{
    return std::make_unique<TCrossRail>(QStringLiteral("K30"), QStringLiteral("6160"), H0(), record, c.L1, c.L2, c.Angle,
                                        c.IL, false);
}

// Builds a slip crossing that the caller owns. The two flags decide which slip curves exist: slip1
// stands behind route 2 and slip2 behind route 3, while routes 0 and 1 are there in any case.
std::unique_ptr<TCrossArrowRail> Slip(const TJunctionPoint &record, const TCross &c, bool slip1, bool slip2)
{
    return std::make_unique<TCrossArrowRail>(QStringLiteral("DKW"), QStringLiteral("6164"), H0(), record, c.L1, c.L2,
                                             c.Angle, c.IL, slip1, slip2, false);
}

// Tests below also pick entries by index and rely on their shape: 0 has uneven straights, 1 is the
// same with the other IL, 2 is the one with equal straights, and 3 has the longer second straight.
// Reordering them would change what those tests prove.
const TCross Crossings[] = {{200, 100, 30, 0}, {200, 100, 30, 1}, {150, 150, 45, 0}, {120, 180, 22.5, 1}};

class CrossRailTest : public TJunctionFixture {};

TEST_F(CrossRailTest, SecondStraightCrossesTheFirstAtBothMiddles)
{
    for (const TCross &c : Crossings) {
        SCOPED_TRACE(testing::Message() << c.L1 << "/" << c.L2 << " at " << c.Angle << ", IL " << int(c.IL));
        const TCrossEnds e = ExpectedEnds({30, 40}, 60, c);
        const auto x = Crossing(J(30, 40, 60), c);
        // An assertion that stops the test, because the loop after it indexes four joints and
        // would read past the end of a shorter list.
        ASSERT_EQ(x->JointCount(), 4);
        for (int i = 0; i < 4; ++i)
            ExpectJointAt(x->Joints[size_t(i)], e.J[i], 1e-9);
        // A plain crossing has no points to set and keeps -1 here, whereas a slip crossing starts
        // with route 0.
        EXPECT_EQ(x->ActiveRoute, -1);
        // The two routes cross at the crossing's centre.
        TJunctionPoint a, b;
        x->GetDataAt(0, a, c.L1 / 2);
        x->GetDataAt(1, b, c.L2 / 2);
        EXPECT_NEAR(Distance(At(a), e.Middle), 0, 1e-9);
        EXPECT_NEAR(Distance(At(b), e.Middle), 0, 1e-9);
        EXPECT_NEAR(Distance(At(x->CrossingPoint()), e.Middle), 0, 1e-9);
    }
    // 200 × 100 at 30°: joint 2 lies 50 mm back from the middle along the second heading.
    const auto x = Crossing(J(0, 0, 0), Crossings[0]);
    EXPECT_NEAR(Distance(At(x->Joints[2]), TCoord{100, 0}), 50, 1e-9);
    EXPECT_NEAR(x->Joints[2].Direction, 210, 1e-9);
}

// Renumbers the joints from each other joint and checks that the track itself stays put. Joint
// numbers change on the way, so the comparison goes by place and neighbour and not by index.
TEST_F(CrossRailTest, StartJointChangesKeepEveryEndWithItsNeighbour)
{
    for (const TCross &c : Crossings) {
        for (int32_t joint : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.L1 << "/" << c.L2 << ", IL " << int(c.IL) << ", joint " << joint);
            auto x = Crossing(J(10, 10, 15), c);
            LinkEveryJoint(*x);
            // Has to be taken after linking and before the change. Its entries are in joint order,
            // which the comparisons by index further down depend on.
            const auto before = LinksByPlace(*x);
            // A copy, not a reference: ChangeStartJoint rewrites the joints, and a reference would
            // then compare the new joint with itself.
            const TJunctionPoint wanted = x->Joints[size_t(joint)];
            x->ChangeStartJoint(joint);
            EXPECT_EQ(x->StartJoint, joint);
            ExpectJointAt(x->Joints[0], TEnd{At(wanted), wanted.Direction}, 1e-9);
            ExpectSameEndsAndNeighbours(*x, before);
            // A placing record runs into the piece while joint 0 faces out of it, hence the
            // reversal. Placing the piece where it already lies must move nothing, which shows
            // that its stored shape fits the new numbering.
            x->PlaceAt(Reversed(x->Joints[0]));
            ExpectSameEndsAndNeighbours(*x, before);
            // The same change again gives the first layout back.
            x->ChangeStartJoint(joint);
            // The start joint is combined by exclusive-or, and a number combined with itself gives
            // 0.
            EXPECT_EQ(x->StartJoint, 0);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(Distance(At(x->Joints[size_t(i)]), before[size_t(i)].At), 0, 1e-9);
            // Hand and first length are checked besides the positions, because starting from the
            // second straight changes which straight counts as the first.
            EXPECT_EQ(x->Hand, c.IL);
            EXPECT_DOUBLE_EQ(x->GetFirstLength(), c.L1);
        }
    }
    // Changes add up by exclusive-or, and ResetStartJoint undoes any sequence.
    auto x = Crossing(J(0, 0, 0), Crossings[3]);
    LinkEveryJoint(*x);
    const auto before = LinksByPlace(*x);
    x->ChangeStartJoint(1);
    x->ChangeStartJoint(2);
    // 1 xor 2 is 3; a version that simply kept the last joint asked for would give 2.
    EXPECT_EQ(x->StartJoint, 3);
    ExpectSameEndsAndNeighbours(*x, before);
    x->ResetStartJoint();
    EXPECT_EQ(x->StartJoint, 0);
    // Stricter than the comparison by place: after the reset every joint must have its old number
    // again as well as its old position and neighbour.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Distance(At(x->Joints[size_t(i)]), before[size_t(i)].At), 0, 1e-9);
        EXPECT_EQ(x->Joints[size_t(i)].Neighbour, before[size_t(i)].Neighbour);
    }
}

TEST_F(CrossRailTest, RoutesRunAlongTheStraights)
{
    const TCross c = Crossings[0];
    const TCrossEnds e = ExpectedEnds({0, 0}, 0, c);
    auto x = Crossing(J(0, 0, 0), c);
    LinkEveryJoint(*x);
    x->SetRoute(1);
    EXPECT_EQ(x->ActiveRoute, -1) << "nothing to set";
    // Both tables are indexed by joint. The two ends of a straight share its route, and the
    // direction is 0 at the joint where that route starts and 1 where it ends.
    const int32_t routeAt[4] = {0, 0, 1, 1};
    const int32_t dirAt[4] = {0, 1, 0, 1};
    for (int32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(x->GetRouteAt(j), routeAt[j]) << j;
        EXPECT_EQ(x->GetDirAtJP(j), dirAt[j]) << j;
    }
    struct Route {
        int32_t Number;
        double Length;
        int32_t Start, End;
    };
    for (const Route &r : {Route{0, c.L1, 0, 1}, Route{1, c.L2, 2, 3}}) {
        SCOPED_TRACE(r.Number);
        EXPECT_EQ(x->RouteLength(r.Number), r.Length);
        TJunctionPoint rec;
        x->GetDataAt(r.Number, rec, r.Length);
        // Z tells whether the position is on the piece: it is not negative on it and -1 off it. A
        // distance equal to the route's length still counts as on the piece.
        EXPECT_GE(rec.Z, 0);
        ExpectJointAt(rec, e.J[r.End], 1e-9);
        EXPECT_EQ(rec.Owner, x.get());
        // Past the end the record changes meaning: X holds the distance left over, Y the index of
        // the joint passed, and Neighbour the rail to go on with. On route 1, 100 mm long, asking
        // for 104 gives X 4 and Y 3.
        x->GetDataAt(r.Number, rec, r.Length + 4);
        EXPECT_EQ(rec.Z, -1);
        EXPECT_EQ(rec.X, 4);
        EXPECT_EQ(rec.Y, r.End);
        EXPECT_EQ(rec.Neighbour, x->Joints[size_t(r.End)].Neighbour);
        // A negative distance leaves through the route's start, and the overrun is reported as a
        // positive number: -5 gives X 5.
        x->GetDataAt(r.Number, rec, -5);
        EXPECT_EQ(rec.X, 5);
        EXPECT_EQ(rec.Y, r.Start);
        EXPECT_EQ(rec.Neighbour, x->Joints[size_t(r.Start)].Neighbour);
    }
    // A negative route is route 0, whatever the state.
    EXPECT_EQ(x->RouteLength(-1), c.L1);
    TJunctionPoint rec;
    x->GetDataAt(-1, rec, 20);
    EXPECT_NEAR(Distance(At(rec), TCoord{20, 0}), 0, 1e-12);
    // Checked before the wrong route is asked for, so that the message expected below can come
    // from that call alone.
    EXPECT_TRUE(Shown().isEmpty());
    x->GetDataAt(2, rec, 20);
    EXPECT_EQ(rec.Z, -1);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("TCrossRail.GetDataAt: Wrong route (2)")});
}

TEST_F(CrossRailTest, OnlyASymmetricCrossingWithoutAccessoriesIsItsOwnMirrorImage)
{
    // Equal straights of 150 mm make the piece match its mirror image without any mirror name.
    auto symmetric = Crossing(J(0, 0, 0), Crossings[2]);
    EXPECT_TRUE(symmetric->CanMirror());
    auto uneven = Crossing(J(0, 0, 0), Crossings[0]);
    EXPECT_FALSE(uneven->CanMirror());
    // With 200 against 100 mm the mirror image is a different piece, so mirroring is refused until
    // a name and part number for the counterpart are given.
    uneven->SetMirrorName(QStringLiteral("K30 left"));
    uneven->SetMirrorPartNumber(QStringLiteral("6161"));
    EXPECT_TRUE(uneven->CanMirror());
    TRailAccessory signal;
    // An accessory takes away the symmetry that allowed mirroring, and this piece has no mirror
    // name to fall back on.
    symmetric->AddAccessoryGroup(signal, false);
    EXPECT_FALSE(symmetric->CanMirror());
}

TEST_F(CrossRailTest, MirrorMirrorsEveryJointAndKeepsNamesWithoutACounterpart)
{
    for (const TCross &c : Crossings) {
        SCOPED_TRACE(testing::Message() << c.L1 << "/" << c.L2 << ", IL " << int(c.IL));
        auto x = Crossing(J(80, 20, 10), c);
        // Copied because Mirror changes the joints in place and the expected positions are
        // computed from the old ones.
        const TJunctionPoints before = x->Joints;
        // False with 100 mirrors about the line y = 100: y becomes 200 - y, so the start at 20
        // moves to 180, and a heading changes its sign.
        x->Mirror(false, 100);
        EXPECT_EQ(x->Hand, c.IL ^ 1);
        for (int i = 0; i < 4; ++i) {
            const TJunctionPoint &b = before[size_t(i)];
            ExpectJointAt(x->Joints[size_t(i)], TEnd{{b.X, 200 - b.Y}, -b.Direction}, 1e-9);
        }
        // No mirror name was set, so there is nothing to exchange: the piece keeps its own name
        // instead of taking over the empty one.
        EXPECT_EQ(x->Name, QStringLiteral("K30"));
        EXPECT_EQ(x->MirrorName, QString());
    }
}

TEST_F(CrossRailTest, CopyAndDefinitionLine)
{
    auto x = Crossing(J(0, 0, 0), Crossings[1]);
    // A start joint other than 0 makes the test notice a copy that is rebuilt in the normal
    // layout.
    x->ChangeStartJoint(3);
    const std::unique_ptr<TRail> copy = x->CreateCopy();
    EXPECT_EQ(copy->StartJoint, 3);
    for (int i = 0; i < 4; ++i)
        ExpectJointAt(copy->Joints[size_t(i)], TEnd{At(x->Joints[size_t(i)]), x->Joints[size_t(i)].Direction}, 1e-9);
    // The definition line is compared in the normal form, so the copy is first brought back to
    // start joint 0.
    copy->ResetStartJoint();
    QString line;
    line += copy->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("TCrossRail|K30|6160|200|100|30|1\r\n"));
    // With a library reference the line names the library entry and adds only the hand, in place
    // of the name, part number and measures.
    copy->LibraryRef = QStringLiteral("Coll/K30");
    line.clear();
    line += copy->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("{Coll/K30^IL=1}\r\n"));
}

// ---- slip crossing --------------------------------------------------------------------------

TEST_F(CrossRailTest, SlipCurvesAreTangentToBothStraightsAndEndOnThem)
{
    struct Case {
        TCross Cross;
        double Radius; // 0: not checked
    };
    // The radius follows from the tangent length, which is half the shorter straight: R = 100 /
    // tan(30° / 2) = 100 · tan 75°, about 373.2. The 240 × 200 case has the same radius as 200 ×
    // 200, since the longer straight has no influence on it.
    const Case cases[] = {
        {{200, 200, 30, 0}, std::tan(75 * M_PI / 180) * 100},
        {{200, 200, 30, 1}, 0},
        {{240, 200, 30, 0}, std::tan(75 * M_PI / 180) * 100},
        {{200, 240, 30, 1}, 0},
        {{180, 180, 12, 0}, 0},
    };
    for (const Case &k : cases) {
        const TCross &c = k.Cross;
        SCOPED_TRACE(testing::Message() << c.L1 << "/" << c.L2 << " at " << c.Angle << ", IL " << int(c.IL));
        const TCrossEnds e = ExpectedEnds({0, 0}, 20, c);
        auto x = Slip(J(0, 0, 20), c, true, true);
        EXPECT_EQ(x->ActiveRoute, 0);
        if (k.Radius != 0) {
            EXPECT_NEAR(x->SlipCurve1->Radius, k.Radius, 1e-9);
        }
        const double shorter = std::min(c.L1, c.L2) / 2;
        // Each end of a slip curve lies on its straight, half the shorter straight from the middle, and
        // runs along it.
        struct Slip {
            const TCurvedRail *Curve;
            int32_t From, To;
        };
        // Slip curve 1 joins the straights on the side of joints 0 and 3, slip curve 2 on the side
        // of joints 1 and 2.
        for (const Slip &s : {Slip{x->SlipCurve1.get(), 0, 3}, Slip{x->SlipCurve2.get(), 1, 2}}) {
            const TJunctionPoint &a = s.Curve->Joints[0];
            const TJunctionPoint &b = s.Curve->Joints[1];
            EXPECT_NEAR(Distance(At(a), e.Middle), shorter, 1e-6);
            EXPECT_NEAR(Distance(At(b), e.Middle), shorter, 1e-6);
            EXPECT_NEAR(HeadingGap(a.Direction, e.J[s.From].Direction), 0, 1e-9);
            EXPECT_NEAR(HeadingGap(b.Direction, e.J[s.To].Direction), 0, 1e-9);
            // The two distances add up only if the curve's end lies between the joint and the
            // middle. For a straight of 240 against 200 the end is 20 from the joint and 100 from
            // the middle, together 120.
            EXPECT_NEAR(Distance(At(a), At(x->Joints[size_t(s.From)])) + shorter, Distance(At(x->Joints[size_t(s.From)]), e.Middle), 1e-6);
            EXPECT_NEAR(Distance(At(b), At(x->Joints[size_t(s.To)])) + shorter, Distance(At(x->Joints[size_t(s.To)]), e.Middle), 1e-6);
        }
    }
}

TEST_F(CrossRailTest, SlipRoutesWalkOverTheCurveAndTheStraightPartBesideIt)
{
    // Radius 373.2 times 30° in radians, about 195.4 mm.
    const double arc = std::tan(75 * M_PI / 180) * 100 * 30 * M_PI / 180;
    {
        SCOPED_TRACE("equal straights: the route is the arc");
        auto x = Slip(J(0, 0, 0), TCross{200, 200, 30, 0}, true, true);
        EXPECT_NEAR(x->RouteLength(2), arc, 1e-9);
        EXPECT_NEAR(x->RouteLength(3), arc, 1e-9);
    }
    {
        SCOPED_TRACE("longer first straight: 20 mm straight first");
        const TCross c{240, 200, 30, 0};
        const TCrossEnds e = ExpectedEnds({0, 0}, 0, c);
        auto x = Slip(J(0, 0, 0), c, true, false);
        EXPECT_NEAR(Distance(At(x->SlipCurve1->Joints[0]), TCoord{20, 0}), 0, 1e-9);
        // The straight part is half the difference of the lengths: 240 / 2 - 200 / 2 = 20, which
        // makes the route about 215.4 mm long.
        EXPECT_NEAR(x->RouteLength(2), 20 + arc, 1e-9);
        TJunctionPoint r;
        // 12 mm is still within the straight part of 20 mm, so the position lies on the first
        // straight and not yet on the curve.
        x->GetDataAt(2, r, 12);
        EXPECT_NEAR(Distance(At(r), TCoord{12, 0}), 0, 1e-9);
        x->GetDataAt(2, r, x->RouteLength(2));
        ExpectJointAt(r, e.J[3], 1e-6);
    }
    {
        SCOPED_TRACE("longer second straight: 20 mm straight last, to joint 3");
        const TCross c{200, 240, 30, 0};
        const TCrossEnds e = ExpectedEnds({0, 0}, 0, c);
        auto x = Slip(J(0, 0, 0), c, true, false);
        EXPECT_NEAR(x->RouteLength(2), 20 + arc, 1e-9);
        TJunctionPoint r;
        // 8 mm before the route's end is beyond the arc, so the position must be on the second
        // straight, stepped back from joint 3 on its heading of 30.
        x->GetDataAt(2, r, 20 + arc - 8);
        EXPECT_NEAR(Distance(At(r), Ahead(e.J[3].At, 30, -8)), 0, 1e-6);
        x->GetDataAt(2, r, x->RouteLength(2));
        ExpectJointAt(r, e.J[3], 1e-6);
    }
    {
        SCOPED_TRACE("a difference of 0.01 mm or less adds no straight");
        // Half the difference is 0.0075 mm, below the limit of 0.01, so the route ends where the
        // curve ends.
        auto x = Slip(J(0, 0, 0), TCross{200, 200.015, 30, 0}, true, false);
        TJunctionPoint r;
        const double curve = x->SlipCurve1->GetLength();
        EXPECT_EQ(x->RouteLength(2), curve) << "what is not walked is not counted";
        x->GetDataAt(2, r, x->RouteLength(2));
        EXPECT_GE(r.Z, 0) << "a train entering at the route's end is on the piece";
        EXPECT_NEAR(Distance(At(r), At(x->SlipCurve1->Joints[1])), 0, 1e-9);
        // 0.005 mm is less than the 0.0075 left out, yet the position is already off the piece:
        // the limit holds for walking as well as for the length.
        x->GetDataAt(2, r, curve + 0.005);
        EXPECT_EQ(r.Z, -1);
    }
}

TEST_F(CrossRailTest, SetRouteKeepsToTheSlipsThatExist)
{
    struct Case {
        bool Slip1, Slip2;
        int32_t Asked, Kept;
    };
    // A route without its slip normally falls back to 0. The exception is asking for route 2 when
    // only the second slip exists, which gives route 3; the reverse, route 3 with only the first
    // slip, gives 0 and not 2.
    const Case cases[] = {{true, true, 2, 2}, {true, true, 3, 3}, {false, true, 2, 3}, {true, false, 3, 0},
                          {false, false, 2, 0}, {true, true, 4, 0}, {true, true, -1, 0}, {true, false, 1, 1}};
    for (const Case &c : cases) {
        auto x = Slip(J(0, 0, 0), TCross{200, 200, 30, 0}, c.Slip1, c.Slip2);
        // Moves the piece off its initial route 0, so that a result of 0 shows a real fallback and
        // not a call that did nothing.
        x->SetRoute(1);
        x->SetRoute(c.Asked);
        EXPECT_EQ(x->ActiveRoute, c.Kept) << c.Slip1 << c.Slip2 << " asked " << c.Asked;
    }
}

TEST_F(CrossRailTest, GetRouteAtFollowsTheActiveRouteWhereItPassesTheJoint)
{
    auto x = Slip(J(0, 0, 0), TCross{200, 200, 30, 0}, true, true);
    // A slip route shows only at the joints it touches: with route 2 active, joints 0 and 3 answer
    // 2, while joints 1 and 2 answer with their own straights, 0 and 1. With a straight active,
    // every joint names its own straight.
    const int32_t expected[4][4] = {// [active route][joint]
                                    {0, 0, 1, 1},
                                    {0, 0, 1, 1},
                                    {2, 0, 1, 2},
                                    {0, 3, 3, 1}};
    for (int32_t route = 0; route < 4; ++route) {
        x->SetRoute(route);
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(x->GetRouteAt(j), expected[route][j]) << "route " << route << ", joint " << j;
    }
}

// Whatever the active route and lengths: entering at a joint, the route GetRouteAt names starts there
// when GetDirAtJP says 0 and ends there when it says 1.
TEST_F(CrossRailTest, EveryEntryJointLiesAtTheStartOrEndThatGetDirAtJPNames)
{
    struct Case {
        TCross Cross;
        bool Slip1, Slip2;
    };
    // The unequal lengths put a straight part before or after the slip curve, and the single slips
    // leave some active routes impossible.
    const Case cases[] = {{{200, 200, 30, 0}, true, true},
                          {{240, 200, 30, 1}, true, false},
                          {{200, 240, 25, 0}, false, true},
                          {{220, 180, 20, 1}, true, true}};
    for (const Case &k : cases) {
        auto x = Slip(J(15, -5, 100), k.Cross, k.Slip1, k.Slip2);
        for (int32_t active = 0; active < 4; ++active) {
            x->SetRoute(active);
            // SetRoute falls back when the slip is missing; skipping such a case avoids testing
            // another state under the wrong label.
            if (x->ActiveRoute != active)
                continue;
            for (int32_t j = 0; j < 4; ++j) {
                SCOPED_TRACE(testing::Message() << k.Cross.L1 << "/" << k.Cross.L2 << ", active " << active << ", joint " << j);
                const int32_t route = x->GetRouteAt(j);
                const int32_t dir = x->GetDirAtJP(j);
                TJunctionPoint r;
                // Direction 0 enters at distance 0 and direction 1 at the full length, the way a
                // train coming from that joint would.
                x->GetDataAt(route, r, dir == 0 ? 0 : x->RouteLength(route));
                EXPECT_GE(r.Z, 0);
                EXPECT_NEAR(Distance(At(r), At(x->Joints[size_t(j)])), 0, 1e-6);
            }
        }
    }
    // No message over the whole loop means that GetRouteAt did not name a route the piece lacks.
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(CrossRailTest, SlipRoutesThatDoNotExistAreReported)
{
    auto x = Slip(J(0, 0, 0), TCross{200, 200, 30, 0}, false, true);
    TJunctionPoint r;
    x->GetDataAt(2, r, 10);
    EXPECT_EQ(r.Z, -1);
    EXPECT_EQ(x->RouteLength(2), 0);
    EXPECT_EQ(x->RouteLength(4), 0);
    EXPECT_EQ(x->GetRouteAt(4), 0);
    // The list is compared whole and in order: each bad query reports once under its own method's
    // name, and GetDataAt adds no second message from RouteLength.
    EXPECT_EQ(Shown(), QStringList({QStringLiteral("TCrossArrowRail.GetDataAt: Wrong route (2)"),
                                     QStringLiteral("TCrossArrowRail.RouteLength: Wrong route (2)"),
                                     QStringLiteral("TCrossArrowRail.RouteLength: Wrong route (4)"),
                                     QStringLiteral("TCrossArrowRail.GetRouteAt: Wrong JP (4)")}));
}

// Differs from the plain crossing, where a negative route means route 0: here it means whichever
// route is set.
TEST_F(CrossRailTest, NegativeRoutesAreTheActiveRouteOfASlipCrossing)
{
    auto x = Slip(J(0, 0, 0), TCross{200, 200, 30, 0}, true, true);
    x->SetRoute(3);
    EXPECT_DOUBLE_EQ(x->RouteLength(-1), x->RouteLength(3));
    TJunctionPoint a, b;
    x->GetDataAt(-1, a, 50);
    x->GetDataAt(3, b, 50);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Y, b.Y);
}

// The slip curves as pairs of end positions, to see that they stay where they are.
std::vector<std::pair<TCoord, TCoord>> SlipEnds(const TCrossArrowRail &x)
{
    std::vector<std::pair<TCoord, TCoord>> ends;
    // Missing curves are left out, so the size of the result is the number of slips. The pointers
    // are only looked at; the piece keeps ownership.
    for (const TCurvedRail *c : {x.SlipCurve1.get(), x.SlipCurve2.get()})
        if (c)
            ends.push_back({At(c->Joints[0]), At(c->Joints[1])});
    return ends;
}

// Accepts the ends in either order, because a curve may run the other way round after a
// start-joint change and still lie on the same track.
bool SameCurve(const std::pair<TCoord, TCoord> &a, const std::pair<TCoord, TCoord> &b)
{
    return (Distance(a.first, b.first) < 1e-6 && Distance(a.second, b.second) < 1e-6) ||
           (Distance(a.first, b.second) < 1e-6 && Distance(a.second, b.first) < 1e-6);
}

// Where the active route starts and ends.
std::pair<TCoord, TCoord> ActiveRouteEnds(const TCrossArrowRail &x)
{
    TJunctionPoint a, b;
    x.GetDataAt(-1, a, 0);
    x.GetDataAt(-1, b, x.RouteLength(-1));
    return {At(a), At(b)};
}

TEST_F(CrossRailTest, StartJointChangesMoveTheSlipsWithTheirCurvesInPlace)
{
    const TCross crosses[] = {{200, 200, 30, 0}, {240, 200, 30, 1}, {200, 240, 25, 0}};
    for (const TCross &c : crosses) {
        for (const auto &[slip1, slip2] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
            for (int32_t joint : {1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << c.L1 << "/" << c.L2 << ", slips " << slip1 << slip2 << ", joint " << joint);
                auto x = Slip(J(0, 0, 40), c, slip1, slip2);
                LinkEveryJoint(*x);
                const auto before = LinksByPlace(*x);
                const auto curves = SlipEnds(*x);
                // The points stay set to the same track: the active route's ends are the same ends.
                for (int32_t route = 0; route < 4; ++route) {
                    if (!x->HasRoute(route))
                        continue;
                    // A fresh piece for each route, laid exactly like x, so that x gets a single
                    // start-joint change and its snapshots stay valid.
                    auto y = Slip(J(0, 0, 40), c, slip1, slip2);
                    y->SetRoute(route);
                    const auto activeEnds = ActiveRouteEnds(*y);
                    y->ChangeStartJoint(joint);
                    EXPECT_TRUE(SameCurve(ActiveRouteEnds(*y), activeEnds)) << "route " << route << " became " << y->ActiveRoute;
                }
                x->ChangeStartJoint(joint);
                ExpectSameEndsAndNeighbours(*x, before);
                const auto after = SlipEnds(*x);
                ASSERT_EQ(after.size(), curves.size());
                // Searched and not compared by index, because the slips can trade numbers.
                // Starting from joint 1 or 2 turns the curve between joints 0 and 3 into the one
                // between 1 and 2; starting from joint 3 leaves it as slip 1.
                for (const auto &curve : curves) {
                    bool found = false;
                    for (const auto &now : after) {
                        if (SameCurve(curve, now))
                            found = true;
                    }
                    EXPECT_TRUE(found) << "a slip curve moved";
                }
                // Flag and curve have to move together, or a route would be offered without a
                // curve to walk on.
                EXPECT_EQ(x->HasSlip1 != 0, x->SlipCurve1 != nullptr);
                EXPECT_EQ(x->HasSlip2 != 0, x->SlipCurve2 != nullptr);
                // Route 2 joins joints 0 and 3, route 3 joints 1 and 2, whatever joint 0 is now.
                for (int32_t route : {2, 3}) {
                    if (!x->HasRoute(route))
                        continue;
                    TJunctionPoint a, b;
                    x->GetDataAt(route, a, 0);
                    x->GetDataAt(route, b, x->RouteLength(route));
                    // The start index is route - 2: route 2 starts at joint 0 and route 3 at joint
                    // 1.
                    EXPECT_NEAR(Distance(At(a), At(x->Joints[size_t(route - 2)])), 0, 1e-6) << route;
                    EXPECT_NEAR(Distance(At(b), At(x->Joints[size_t(route == 2 ? 3 : 2)])), 0, 1e-6) << route;
                }
                x->ResetStartJoint();
                EXPECT_EQ(x->HasSlip1, slip1 ? 1 : 0);
                EXPECT_EQ(x->HasSlip2, slip2 ? 1 : 0);
                EXPECT_EQ(SlipEnds(*x).size(), curves.size());
            }
        }
    }
}

TEST_F(CrossRailTest, MirroredSingleSlipKeepsItsCurveBetweenTheMirroredJoints)
{
    for (uint8_t il : {0, 1}) {
        SCOPED_TRACE(int(il));
        auto x = Slip(J(50, 0, 0), TCross{200, 160, 30, il}, true, false);
        const TJunctionPoints before = x->Joints;
        // The curve's middle is read before mirroring, since afterwards the curve lies elsewhere.
        // End points alone would not show a curve bent to the wrong side.
        TJunctionPoint middle;
        x->SlipCurve1->GetDataAt(0, middle, x->SlipCurve1->GetLength() / 2);
        // True with 300 mirrors about x = 300: x becomes 600 - x, so joint 0 moves from 50 to 550,
        // and a heading h becomes 180 - h.
        x->Mirror(true, 300);
        for (int i = 0; i < 4; ++i)
            ExpectJointAt(x->Joints[size_t(i)], TEnd{{600 - before[size_t(i)].X, before[size_t(i)].Y}, 180 - before[size_t(i)].Direction},
                          1e-9);
        // These two stop the test on failure, because the curve is dereferenced below.
        ASSERT_TRUE(x->HasSlip1);
        ASSERT_NE(x->SlipCurve1, nullptr);
        EXPECT_FALSE(x->HasSlip2);
        // The curve's middle is the mirror image of the old one: it lies in the mirrored obtuse angle.
        TJunctionPoint now;
        x->SlipCurve1->GetDataAt(0, now, x->SlipCurve1->GetLength() / 2);
        EXPECT_NEAR(Distance(At(now), TCoord{600 - middle.X, middle.Y}), 0, 1e-6);
        // Route 2 still runs from joint 0 to joint 3.
        TJunctionPoint end;
        x->GetDataAt(2, end, x->RouteLength(2));
        EXPECT_NEAR(Distance(At(end), At(x->Joints[3])), 0, 1e-6);
    }
}

TEST_F(CrossRailTest, SlipCrossingCopyAndDefinitionLine)
{
    auto x = Slip(J(0, 0, 0), TCross{200, 200, 15, 0}, true, true);
    x->SetRoute(3);
    x->ChangeStartJoint(2);
    const std::unique_ptr<TRail> copy = x->CreateCopy();
    auto *c = dynamic_cast<TCrossArrowRail *>(copy.get());
    // Also proves that a copy made through the base class is still a slip crossing.
    ASSERT_NE(c, nullptr);
    // Compared with x and not with 3: starting from joint 2 renumbers the slips, so the route
    // between the old joints 1 and 2 now joins 3 and 0 and is route 2.
    EXPECT_EQ(c->ActiveRoute, x->ActiveRoute);
    // Stops the test if a curve is missing, as the loop indexes both.
    ASSERT_EQ(SlipEnds(*c).size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(SameCurve(SlipEnds(*c)[i], SlipEnds(*x)[i]));
    c->ResetStartJoint();
    QString line;
    line += c->DefinitionText();
    // The two last fields are the slip flags, after the hand.
    EXPECT_EQ(line, QStringLiteral("TCrossArrowRail|DKW|6164|200|200|15|0|1|1\r\n"));
}

} // namespace CrossRailTest
