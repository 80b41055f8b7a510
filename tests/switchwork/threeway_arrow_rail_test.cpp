// Tests of the three-way turnout: placement from each of its four ends, every start-joint change, the
// route matrix and walks over every route from each end, the reports of routes and joints it does not
// have, copies, mirroring, the definition line and which turnout marks what, against geometry computed
// by hand.
#include "switchwork/threeway_arrow_rail.h"

#include <array>
#include <memory>

#include "switchwork/straight_arrow_rail.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/switchwork/route_walk_check.h"
#include "track/rail_draw_common.h"

namespace ThreewayArrowRailTest {

using namespace JunctionTest;

// Two simple turnouts in a row: the second one's lead starts at the straight end of the first.
// There is no extension after Straight1, as the second turnout follows there directly. Dir is the
// hand of the first; the second takes the opposite one.
struct TShape {
    const char *Name;
    double Lead1, Straight1, R1, A1, Ext1;
    double Lead2, Straight2, R2, A2, Ext2;
    uint8_t Dir;
};
const TShape Shapes[] = {
    {"first right, no leads or extensions", 0, 120, 600, 15, 0, 0, 150, 500, 12, 0, 0},
    {"first left, leads and extensions", 20, 100, 500, 18, 25, 10, 140, 700, 14, 35, 1},
};

// The far end of a curve and its extension laid from `from` at heading h.
TEnd CurveEnd(const TCoord &from, double h, double r, double a, uint8_t dir, double ext)
{
    // Hand 0 adds the angle to the heading, the other hand subtracts it. The centre lies square to
    // the track, so the curve starts without a kink.
    const double s = dir == 0 ? 1 : -1;
    const TCoord centre = Ahead(from, h + 90 * s, r);
    const TCoord curveEnd = Ahead(centre, h - 90 * s + s * a, r);
    return {Ahead(curveEnd, h + s * a, ext), h + s * a};
}

// The ends in the order of the normal form: T, D1, D2, S.
std::array<TEnd, 4> ExpectedEnds(const TCoord &start, double h, const TShape &t)
{
    const TCoord points1 = Ahead(start, h, t.Lead1);
    // The second points lie behind the first straight and the second lead. For the shape with
    // leads that is 20 + 100 + 10 = 130 from the start, and the straight end follows at 270.
    const TCoord points2 = Ahead(points1, h, t.Straight1 + t.Lead2);
    return {TEnd{start, h + 180}, CurveEnd(points1, h, t.R1, t.A1, t.Dir, t.Ext1),
            CurveEnd(points2, h, t.R2, t.A2, t.Dir ^ 1, t.Ext2), TEnd{Ahead(points2, h, t.Straight2), h}};
}

TJunctionPoint RecordAt(const TEnd &end)
{
    // End headings point out of the piece and a placement record points into it, hence the half
    // turn.
    return J(end.At.X, end.At.Y, end.Direction + 180);
}

std::unique_ptr<TThreewayArrowRail> Piece(const TJunctionPoint &record, uint8_t anchor, const TShape &t)
{
    // The class takes the hand last, after both sets of dimensions, while the definition line puts
    // it in front of them.
    return std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QStringLiteral("6157"), H0(), record, anchor,
                                                t.Lead1, t.Straight1, t.R1, t.A1, t.Ext1, t.Lead2, t.Straight2, t.R2,
                                                t.A2, t.Ext2, t.Dir, false);
}

double Arc(double r, double a)
{
    return r * a * M_PI / 180;
}

class ThreewayArrowRailTest : public TJunctionFixture {};

TEST_F(ThreewayArrowRailTest, EachAnchorPutsItsEndOnTheRecordAndNumbersTheEndsFromThere)
{
    struct Case {
        uint8_t Anchor;
        int32_t Ends[4]; // the normal-form end on each joint
        uint8_t Turnout1Anchor, Turnout2Anchor;
    };
    // Joint i holds end i XOR anchor, so anchor 2 gives 2, 3, 0, 1. The turnouts follow from the
    // end laid first: from D1 the first starts at its diverging end and the second at its points;
    // from D2 or S the second starts at that end and the first at its straight end, where the two
    // meet.
    const Case cases[] = {
        {0, {0, 1, 2, 3}, 2, 2},
        {1, {1, 0, 3, 2}, 1, 2},
        {2, {2, 3, 0, 1}, 0, 1},
        {3, {3, 2, 1, 0}, 0, 0},
    };
    for (const TShape &shape : Shapes) {
        const auto e = ExpectedEnds({40, -60}, 120, shape);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", anchor " << int(c.Anchor));
            const auto t = Piece(RecordAt(e[size_t(c.Ends[0])]), c.Anchor, shape);
            ASSERT_EQ(t->JointCount(), 4);
            for (int i = 0; i < 4; ++i)
                ExpectJointAt(t->Joints[size_t(i)], e[size_t(c.Ends[i])], 1e-9);
            // The points are end 0, and 0 XOR anchor is the anchor itself, so both numbers agree
            // for all four anchors.
            EXPECT_EQ(t->StartJoint, c.Anchor) << "the points end is the start joint";
            EXPECT_EQ(t->Turnout1->Anchor, c.Turnout1Anchor);
            EXPECT_EQ(t->Turnout2->Anchor, c.Turnout2Anchor);
            EXPECT_EQ(t->GetCurveDirection(), shape.Dir);
            EXPECT_EQ(t->Turnout2->GetCurveDirection(), shape.Dir ^ 1) << "the second diverges to the other side";
            EXPECT_EQ(t->Turnout2->Name, QStringLiteral("DWW")) << "the label carrier";
            // The first turnout is left without a name, otherwise the label would appear twice.
            EXPECT_EQ(t->Turnout1->Name, QString());
            EXPECT_DOUBLE_EQ(t->GetLength(), t->Turnout1->GetLength() + t->Turnout2->GetLength());
        }
    }
    // An anchor the class does not have counts as the points end.
    EXPECT_EQ(Piece(J(0, 0, 0), 9, Shapes[0])->Anchor, 0);
}

TEST_F(ThreewayArrowRailTest, EveryStartJointChangeKeepsEachEndWithItsNeighbour)
{
    // The anchor after a change, by the anchor before and the joint chosen.
    constexpr uint8_t AnchorAfter[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
    for (const TShape &shape : Shapes) {
        const auto e = ExpectedEnds({0, 0}, 200, shape);
        for (uint8_t from = 0; from < 4; ++from) {
            // Joint 0 is left out because it changes nothing; it is checked after the loops.
            for (int32_t joint = 1; joint <= 3; ++joint) {
                SCOPED_TRACE(testing::Message() << shape.Name << ": anchor " << int(from) << ", joint " << joint);
                auto t = Piece(RecordAt(e[from]), from, shape);
                LinkEveryJoint(*t);
                const auto before = LinksByPlace(*t);
                t->ChangeStartJoint(joint);
                // The table equals from XOR joint: from anchor 1, joint 3 is end 2, so the anchor
                // becomes 2. Choosing the same joint twice therefore leads back to the first
                // anchor.
                const uint8_t to = AnchorAfter[from][joint];
                EXPECT_EQ(t->Anchor, to);
                EXPECT_EQ(t->StartJoint, to);
                ExpectJointAt(t->Joints[0], e[to], 1e-9);
                ExpectSameEndsAndNeighbours(*t, before);
                // The neighbour has to travel with its end: what hung on the chosen joint must now
                // hang on joint 0.
                EXPECT_EQ(t->Joints[0].Neighbour, before[size_t(joint)].Neighbour);
                // Every joint lies where the new anchor's turnout joints put it.
                EXPECT_TRUE(t->SameAs(*Piece(RecordAt(e[to]), to, shape))) << "as if laid from that end";
                // Joint 0 points out of the piece, so it is reversed to give the heading PlaceAt
                // expects. Laying the piece again from there must leave every end where it was.
                t->PlaceAt(Reversed(t->Joints[0]));
                ExpectSameEndsAndNeighbours(*t, before);
                // The reset has to bring both turnouts back to their points-first form too, not
                // just renumber the four outer joints.
                t->ResetStartJoint();
                EXPECT_EQ(t->Anchor, 0);
                EXPECT_EQ(t->Turnout1->Anchor, 2);
                EXPECT_EQ(t->Turnout2->Anchor, 2);
                ExpectJointAt(t->Joints[0], e[0], 1e-9);
                ExpectSameEndsAndNeighbours(*t, before);
                EXPECT_TRUE(t->SameAs(*Piece(RecordAt(e[0]), 0, shape)));
            }
        }
    }
    // Joint 0 and joints it does not have change nothing.
    auto t = Piece(J(0, 0, 0), 2, Shapes[1]);
    // The copy serves as the record of the state before the calls. Starting from anchor 2 shows
    // that these joints do not trigger a reset to anchor 0 either.
    const auto copy = t->CreateCopy();
    for (int32_t j : {0, 4, -1})
        t->ChangeStartJoint(j);
    EXPECT_TRUE(t->SameAs(*copy));
}

TEST_F(ThreewayArrowRailTest, RouteMatrixLengthsAndWalksFromEveryEnd)
{
    for (const TShape &shape : Shapes) {
        const auto e = ExpectedEnds({0, 0}, 17, shape);
        // In route order: straight on, first branch, second branch. The shape with leads gives
        // 270, then 20 + 157.08 + 25 = 202.08, then 130 + 171.04 + 35 = 336.04.
        const double lengths[3] = {shape.Lead1 + shape.Straight1 + shape.Lead2 + shape.Straight2,
                                   shape.Lead1 + Arc(shape.R1, shape.A1) + shape.Ext1,
                                   shape.Lead1 + shape.Straight1 + shape.Lead2 + Arc(shape.R2, shape.A2) + shape.Ext2};
        for (uint8_t anchor = 0; anchor < 4; ++anchor) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", anchor " << int(anchor));
            auto t = Piece(RecordAt(e[anchor]), anchor, shape);
            LinkEveryJoint(*t);
            // XOR is its own inverse, so the rule that gives the end on a joint also gives the
            // joint of an end. For anchor 2 the points are joint 2, D1 is 3, D2 is 0 and the
            // straight end is 1.
            const int32_t points = anchor, d1 = 1 ^ anchor, d2 = 2 ^ anchor, straight = 3 ^ anchor;
            struct Set {
                int32_t Route, Active, First, Second; // what the turnouts are set to
            };
            // Route 1 leaves before the second turnout, which is then set straight; route 2 needs
            // the first set straight to reach the second. Numbers without a route, 3 and -1, fall
            // back to route 0.
            for (const Set &s : {Set{0, 0, 0, 0}, Set{1, 1, 1, 0}, Set{2, 2, 0, 1}, Set{3, 0, 0, 0}, Set{-1, 0, 0, 0}}) {
                SCOPED_TRACE(testing::Message() << "SetRoute(" << s.Route << ")");
                t->SetRoute(s.Route);
                EXPECT_EQ(t->ActiveRoute, s.Active);
                EXPECT_EQ(t->Turnout1->ActiveRoute, s.First);
                EXPECT_EQ(t->Turnout2->ActiveRoute, s.Second);
                // The points end is shared by all routes and so answers with the active one, while
                // the other three ends each belong to a single route whatever is set.
                EXPECT_EQ(t->GetRouteAt(points), s.Active);
                EXPECT_EQ(t->GetRouteAt(d1), 1);
                EXPECT_EQ(t->GetRouteAt(d2), 2);
                EXPECT_EQ(t->GetRouteAt(straight), 0);
            }
            for (int32_t j = 0; j < 4; ++j)
                EXPECT_EQ(t->GetDirAtJP(j), j == points ? 0 : 1) << j;
            // Indexed by route, which is not the order of the ends: route 0 leaves at the last
            // end, S.
            const int32_t exits[3] = {straight, d1, d2};
            for (int32_t route = 0; route < 3; ++route) {
                SCOPED_TRACE(testing::Message() << "route " << route);
                EXPECT_NEAR(t->RouteLength(route), lengths[route], 1e-9);
                t->SetRoute(route);
                EXPECT_DOUBLE_EQ(t->RouteLength(-1), t->RouteLength(route));
                // Each route is checked in both directions, since entering at a branch makes the
                // distance run down towards the points.
                ExpectWalkLeavesAt(*t, points, route, exits[route]);
                ExpectWalkLeavesAt(*t, exits[route], route, points);
                TJunctionPoint r;
                t->GetDataAt(route, r, t->RouteLength(route) + 5);
                // Z = -1 says that the distance lies off the piece; X then holds the distance left
                // over and Y the joint passed, not coordinates.
                EXPECT_EQ(r.Z, -1);
                EXPECT_NEAR(r.X, 5, 1e-9);
                EXPECT_EQ(int32_t(r.Y), exits[route]);
                EXPECT_EQ(r.Neighbour, t->Joints[size_t(exits[route])].Neighbour);
                t->GetDataAt(route, r, -5);
                EXPECT_EQ(r.X, 5);
                EXPECT_EQ(int32_t(r.Y), points);
                EXPECT_EQ(r.Neighbour, t->Joints[size_t(points)].Neighbour);
            }
            // Route 2 runs straight through the first turnout and leaves the straight at the second's
            // points.
            TJunctionPoint r;
            t->GetDataAt(2, r, shape.Lead1 + shape.Straight1 + shape.Lead2);
            EXPECT_NEAR(Distance(At(r), Ahead(e[0].At, 17, shape.Lead1 + shape.Straight1 + shape.Lead2)), 0, 1e-6);
            // The second curve touches the straight at its points, so the heading there is still
            // the entry heading.
            EXPECT_NEAR(HeadingGap(r.Direction, 17), 0, 1e-6);
        }
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ThreewayArrowRailTest, RoutesAndJointsItDoesNotHaveAreReportedOnce)
{
    const auto t = Piece(J(0, 0, 0), 0, Shapes[0]);
    TJunctionPoint r;
    // A value that is not -1 beforehand, so the marker can only come from the call.
    r.Z = 5;
    t->GetDataAt(3, r, 10);
    EXPECT_EQ(r.Z, -1);
    EXPECT_EQ(r.Neighbour, nullptr);
    t->GetDataAt(3, r, 10);
    EXPECT_EQ(t->RouteLength(3), 0);
    EXPECT_EQ(t->GetRouteAt(4), 0);
    EXPECT_EQ(t->GetRouteAt(-1), 0);
    // The repeated GetDataAt adds no second box, whereas joints 4 and -1 each get one: a report
    // counts as the same only if its whole text is.
    EXPECT_EQ(Shown(), QStringList({QStringLiteral("TThreewayArrowRail.GetDataAt: Wrong route (3)"),
                                    QStringLiteral("TThreewayArrowRail.RouteLength: Wrong route (3)"),
                                    QStringLiteral("TThreewayArrowRail.GetRouteAt: Wrong JP (4)"),
                                    QStringLiteral("TThreewayArrowRail.GetRouteAt: Wrong JP (-1)")}));
}

TEST_F(ThreewayArrowRailTest, CopyLiesExactlyOnTheOriginalAndKeepsItsRoute)
{
    const TShape &shape = Shapes[1];
    const auto e = ExpectedEnds({5, 5}, 33, shape);
    for (uint8_t anchor = 0; anchor < 4; ++anchor) {
        SCOPED_TRACE(testing::Message() << "anchor " << int(anchor));
        auto t = Piece(RecordAt(e[anchor]), anchor, shape);
        LinkEveryJoint(*t);
        // Route 2 is the one that sets the second turnout to its branch, so a copy that restored
        // only its own route number and not the turnouts' would be noticed.
        t->SetRoute(2);
        const std::unique_ptr<TRail> copy = t->CreateCopy();
        ASSERT_EQ(copy->JointCount(), 4);
        for (int i = 0; i < 4; ++i) {
            ExpectJointAt(copy->Joints[size_t(i)], TEnd{At(t->Joints[size_t(i)]), t->Joints[size_t(i)].Direction}, 1e-9);
            EXPECT_EQ(copy->Joints[size_t(i)].Neighbour, nullptr);
        }
        EXPECT_EQ(dynamic_cast<const TThreewayArrowRail &>(*copy).Turnout2->ActiveRoute, 1);
        EXPECT_TRUE(copy->SameAs(*t));
    }
}

TEST_F(ThreewayArrowRailTest, MirrorTurnsBothTurnoutsOverAndExchangesTheNames)
{
    for (int32_t joint : {0, 1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "laid from joint " << joint);
        const TShape &shape = Shapes[1];
        // The start lies on the mirror axis x = 100 and heads along it: x goes to 200 - 100 = 100
        // and the heading to 180 - 90 = 90. Start and straight route thus stay where they are and
        // just the branches change sides.
        auto t = Piece(J(100, 0, 90), 0, shape);
        t->ChangeStartJoint(joint);
        t->SetMirrorName(QStringLiteral("DWW R"));
        t->SetMirrorPartNumber(QStringLiteral("6158"));
        t->Mirror(true, 100);
        // Mirroring ends in the points-first form whichever joint was joint 0 before, so the
        // joints can be compared in the normal order.
        EXPECT_EQ(t->Anchor, 0);
        EXPECT_EQ(t->GetCurveDirection(), shape.Dir ^ 1);
        TShape mirrored = shape;
        mirrored.Dir ^= 1;
        const auto m = ExpectedEnds({100, 0}, 90, mirrored);
        for (size_t i = 0; i < 4; ++i)
            ExpectJointAt(t->Joints[i], m[i], 1e-9);
        EXPECT_EQ(t->Name, QStringLiteral("DWW R"));
        EXPECT_EQ(t->Turnout2->Name, QStringLiteral("DWW R"));
        EXPECT_EQ(t->MirrorName, QStringLiteral("DWW"));
        EXPECT_EQ(t->MirrorPartNumber, QStringLiteral("6157"));
    }
}

TEST_F(ThreewayArrowRailTest, DefinitionLineAndRenaming)
{
    auto t = Piece(J(0, 0, 0), 0, Shapes[1]);
    QString line;
    line += t->DefinitionText();
    // After the part number come the anchor 0 and the hand 1, then five values for each turnout:
    // lead, straight, radius, angle and extension.
    EXPECT_EQ(line, QStringLiteral("TThreewayArrowRail|DWW|6157|0|1|20|100|500|18|25|10|140|700|14|35\r\n"));
    // Renaming has to pass through the second turnout down to its straight rail, or the label
    // would keep the old name.
    t->SetName(QStringLiteral("DWW 2"));
    t->SetPartNumber(QStringLiteral("9"));
    EXPECT_EQ(t->Turnout2->Name, QStringLiteral("DWW 2"));
    EXPECT_EQ(t->Turnout2->MainStraight->Name, QStringLiteral("DWW 2")) << "the label is drawn from there";
    EXPECT_EQ(t->Turnout2->PartNumber, QStringLiteral("9"));
}

// Only the second turnout may draw the label; each turnout marks its own part of the active route in
// the rails pass, and the second none on route 1, which does not reach it.
TEST_F(ThreewayArrowRailTest, RailsPassMarksEachTurnoutsPartOfTheRouteAndOneLabel)
{
    using namespace TDrawFlag;
    auto t = Piece(J(0, 0, 0), 0, Shapes[0]);
    for (int32_t route : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "route " << route);
        t->SetRoute(route);
        const TJunctionDrawPlan plan = t->DrawPlan(ShowRoutes | Sleepers);
        // -1 stands for "no rails step seen yet" for that turnout.
        int32_t first = -1, second = -1;
        for (const TJunctionDrawStep &step : plan) {
            if (step.Kind != TJunctionDrawStep::Part)
                continue;
            // A step without NoRails belongs to the rails pass. Steps with it draw what lies
            // beneath, where route marks would be covered by the rails drawn later.
            if (!(step.Flags & NoRails))
                (step.Piece == t->Turnout1.get() ? first : second) = step.Flags;
            else
                EXPECT_FALSE(step.Flags & ShowRoutes) << "no marks before the rails";
        }
        // Must come before the flag checks: -1 has all bits set, so a turnout that was never drawn
        // would seem to carry every flag.
        ASSERT_NE(first, -1);
        ASSERT_NE(second, -1);
        EXPECT_TRUE(first & NoLabel);
        EXPECT_FALSE(second & NoLabel);
        EXPECT_TRUE(first & ShowRoutes);
        EXPECT_EQ(bool(second & ShowRoutes), route != 1);
    }
}

} // namespace ThreewayArrowRailTest
