// Tests of the curved turnout: placement from each end of curved and symmetric turnouts, start-joint
// changes, the route queries, copies and mirroring, against geometry computed by hand.
#include "switchwork/curved_arrow_rail.h"

#include <memory>

#include "tests/switchwork/junction_test_support.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace CurvedArrowRailTest {

using namespace JunctionTest;

// One turnout as plain numbers, grouped by curve: radius, angle in degrees, straight extension and
// hand. Lead is the straight piece before the points, shared by both curves. A hand of 0 turns
// clockwise, which is towards +Y for a heading of 0, and 1 turns the other way.
struct TShape {
    const char *Name;
    double Lead;
    double R1, A1, Ext1;
    uint8_t Dir1;
    double R2, A2, Ext2;
    uint8_t Dir2;
};
// A curved turnout (both curves turning clockwise, Curve1 inside) and symmetric ones.
const TShape Shapes[] = {
    {"curved", 0, 500, 30, 0, 0, 900, 20, 0, 0},
    {"curved, lead and extensions", 25, 500, 30, 35, 0, 900, 20, 15, 0},
    {"symmetric", 0, 600, 15, 0, 1, 600, 15, 0, 0},
    {"symmetric, lead and one extension", 25, 600, 15, 40, 0, 700, 12, 0, 1},
};

// The three ends of a turnout by role, not by joint number, because the joint numbers depend on
// the anchor: T is the end before the points, E1 and E2 are the far ends of Curve1 and Curve2.
// Directions point out of the piece.
struct TEnds {
    TEnd T, E1, E2;
};

// The far end of one curve and its extension from the points.
TEnd BranchEnd(const TCoord &points, double h, double r, double a, uint8_t dir, double ext)
{
    // The sign turns the whole construction over for the other hand. With points at (0, 0), h 0, r
    // 500, a 30 and dir 0 the centre is (0, 500), the curve ends at about (250, 67) and the
    // direction there is 30.
    const double s = dir == 0 ? 1 : -1;
    const TCoord centre = Ahead(points, h + 90 * s, r);
    const TCoord curveEnd = Ahead(centre, h - 90 * s + s * a, r);
    return {Ahead(curveEnd, h + s * a, ext), h + s * a};
}

// Both branches start from the same points, Lead ahead of the start. The T end looks back along
// the heading, hence h + 180.
TEnds ExpectedEnds(const TCoord &start, double h, const TShape &t)
{
    const TCoord points = Ahead(start, h, t.Lead);
    return {{start, h + 180}, BranchEnd(points, h, t.R1, t.A1, t.Dir1, t.Ext1),
            BranchEnd(points, h, t.R2, t.A2, t.Dir2, t.Ext2)};
}

// An end's direction points out of the piece while a placement record points into it, so the
// direction is turned by 180 degrees.
TJunctionPoint RecordAt(const TEnd &end)
{
    return J(end.At.X, end.At.Y, end.Direction + 180);
}

// The constructor takes radii, angles, extensions and hands in pairs, while TShape keeps them by
// curve, so the order here must follow the constructor. The anchor chooses the end that lies on
// the record: 0 for E1, 1 for E2, 2 for T.
std::unique_ptr<TCurvedArrowRail> Turnout(const TJunctionPoint &record, uint8_t anchor, const TShape &t)
{
    return std::make_unique<TCurvedArrowRail>(QStringLiteral("BW"), QStringLiteral("6171"), H0(), record, anchor, t.Lead,
                                              t.R1, t.R2, t.A1, t.A2, t.Ext1, t.Ext2, t.Dir1, t.Dir2, false);
}

class CurvedArrowRailTest : public TJunctionFixture {};

// The expected ends are computed once from the T end. Each anchor then gets the record of its own
// end, so all three placements must give the same piece on the ground.
TEST_F(CurvedArrowRailTest, EachAnchorPutsItsEndOnTheRecordAndTheOthersWhereThePointsFirstFormHasThem)
{
    for (const TShape &shape : Shapes) {
        const TEnds e = ExpectedEnds({40, -60}, 120, shape);
        struct Case {
            uint8_t Anchor;
            TEnd OnRecord;
            TEnd Joints[3];
        };
        // Joint 0 is the end on the record. With a curve end there, T becomes joint 1 and the
        // other curve's end joint 2.
        for (const Case &c : {Case{2, e.T, {e.T, e.E1, e.E2}}, Case{0, e.E1, {e.E1, e.T, e.E2}},
                              Case{1, e.E2, {e.E2, e.T, e.E1}}}) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", anchor " << int(c.Anchor));
            const auto t = Turnout(RecordAt(c.OnRecord), c.Anchor, shape);
            ASSERT_EQ(t->JointCount(), 3);
            for (int i = 0; i < 3; ++i)
                ExpectJointAt(t->Joints[size_t(i)], c.Joints[i], 1e-9);
            // StartJoint is the number of the joint that holds the T end, so it is 0 for anchor 2
            // and 1 for both curve anchors.
            EXPECT_EQ(t->StartJoint, c.Anchor == 2 ? 0 : 1);
            EXPECT_EQ(t->Curve2->Name, QStringLiteral("BW")) << "the label carrier";
        }
    }
}

TEST_F(CurvedArrowRailTest, InACurvedTurnoutTheInnerCurveEndsAtJointOne)
{
    const TShape &curved = Shapes[0];
    const auto t = Turnout(J(0, 0, 0), 2, curved);
    // Both curves turn clockwise (towards +Y); the inner one turns away more sharply.
    EXPECT_GT(t->Joints[1].Y, 0);
    // Both ends lie on the same side: at about 67 for the inner curve (500 * (1 - cos 30)) and 54
    // for the outer one (900 * (1 - cos 20)).
    EXPECT_GT(t->Joints[2].Y, 0);
    EXPECT_GT(t->Joints[1].Direction, t->Joints[2].Direction);
    EXPECT_NEAR(t->Joints[1].Direction, 30, 1e-9);
}

const std::pair<uint8_t, int32_t> Changes[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
// Follows from the joint order of each anchor. From anchor 0 the joints are E1, T, E2, so joint 1
// leads to anchor 2 and joint 2 to anchor 1. The column for joint 0 is a filler, since Changes has
// no such case.
constexpr uint8_t AnchorAfter[3][3] = {{0, 2, 1}, {0, 2, 0}, {0, 0, 1}}; // [from][joint]

TEST_F(CurvedArrowRailTest, StartJointChangesKeepEveryEndWithItsNeighbourAndThePieceInPlace)
{
    for (const TShape &shape : Shapes) {
        const TEnds e = ExpectedEnds({0, 0}, 200, shape);
        // Indexed by anchor number, so T comes last although it is joint 0 in the first form.
        const TEnd byAnchor[3] = {e.E1, e.E2, e.T};
        for (const auto &[from, joint] : Changes) {
            SCOPED_TRACE(testing::Message() << shape.Name << ": anchor " << int(from) << ", joint " << joint);
            auto t = Turnout(RecordAt(byAnchor[from]), from, shape);
            LinkEveryJoint(*t);
            // Taken before the change, because the joints are renumbered by it and only the place
            // of an end still tells which neighbour belongs there.
            const auto before = LinksByPlace(*t);
            t->ChangeStartJoint(joint);
            const uint8_t to = AnchorAfter[from][joint];
            EXPECT_EQ(t->Anchor, to);
            EXPECT_EQ(t->StartJoint, to == 2 ? 0 : 1);
            ExpectJointAt(t->Joints[0], byAnchor[to], 1e-9);
            ExpectSameEndsAndNeighbours(*t, before);
            // Joint 0 points outwards, so its reverse is the record the piece already lies on.
            // Placing it there again must move nothing, which shows that anchor and joints agree
            // after the change.
            t->PlaceAt(Reversed(t->Joints[0]));
            ExpectSameEndsAndNeighbours(*t, before);
            t->ResetStartJoint();
            EXPECT_EQ(t->Anchor, 2);
            ExpectJointAt(t->Joints[0], e.T, 1e-9);
            ExpectSameEndsAndNeighbours(*t, before);
            // Changing the start joint only renumbers the ends; neither curve may change its hand
            // on the way.
            EXPECT_EQ(t->Curve1->Hand, shape.Dir1);
            EXPECT_EQ(t->Curve2->Hand, shape.Dir2);
        }
    }
}

// Route 1 runs over Curve1 to E1 and route 0 over Curve2 to E2. Distances count from the T end
// whichever end is joint 0, so the same lengths are expected for each anchor and only the joint
// numbers differ.
TEST_F(CurvedArrowRailTest, RouteQueriesAnswerByTheEnds)
{
    const TShape &shape = Shapes[1];
    const TEnds e = ExpectedEnds({0, 0}, 0, shape);
    // Arc length is radius times angle in radians: 500 at 30 degrees gives about 261.8, so route 1
    // is 25 + 261.8 + 35 = 321.8 long.
    const double arc1 = shape.R1 * shape.A1 * M_PI / 180;
    const double arc2 = shape.R2 * shape.A2 * M_PI / 180;
    struct Case {
        uint8_t Anchor;
        TEnd OnRecord;
        int32_t T, E1, E2;
    };
    for (const Case &c : {Case{2, e.T, 0, 1, 2}, Case{0, e.E1, 1, 0, 2}, Case{1, e.E2, 1, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << "anchor " << int(c.Anchor));
        auto t = Turnout(RecordAt(c.OnRecord), c.Anchor, shape);
        LinkEveryJoint(*t);
        // A branch end lies on one route only and answers with it whatever is set. The T end lies
        // on both and follows the active route, as the answer after SetRoute(1) shows.
        EXPECT_EQ(t->GetRouteAt(c.E1), 1);
        EXPECT_EQ(t->GetRouteAt(c.E2), 0);
        EXPECT_EQ(t->GetRouteAt(c.T), 0);
        t->SetRoute(1);
        EXPECT_EQ(t->GetRouteAt(c.T), 1);
        EXPECT_EQ(t->GetDirAtJP(c.T), 0);
        EXPECT_EQ(t->GetDirAtJP(c.E1), 1);
        EXPECT_EQ(t->GetDirAtJP(c.E2), 1);
        struct Route {
            int32_t Number;
            double Length;
            int32_t End;
            TEnd EndAt;
        };
        for (const Route &r : {Route{0, shape.Lead + arc2 + shape.Ext2, c.E2, e.E2},
                               Route{1, shape.Lead + arc1 + shape.Ext1, c.E1, e.E1}}) {
            SCOPED_TRACE(testing::Message() << "route " << r.Number);
            EXPECT_NEAR(t->RouteLength(r.Number), r.Length, 1e-9);
            TJunctionPoint rec;
            t->GetDataAt(r.Number, rec, r.Length);
            EXPECT_GE(rec.Z, 0);
            ExpectJointAt(rec, r.EndAt, 1e-6);
            // Past an end the record changes its meaning: Z is -1, X holds the distance run beyond
            // the end, Y the number of the joint passed and Neighbour what is linked there. A
            // caller must test Z before reading X and Y as a position.
            t->GetDataAt(r.Number, rec, r.Length + 3);
            EXPECT_EQ(rec.Z, -1);
            EXPECT_NEAR(rec.X, 3, 1e-9);
            EXPECT_EQ(rec.Y, r.End);
            EXPECT_EQ(rec.Neighbour, t->Joints[size_t(r.End)].Neighbour);
            t->GetDataAt(r.Number, rec, -5);
            EXPECT_EQ(rec.X, 5);
            EXPECT_EQ(rec.Y, c.T);
            EXPECT_EQ(rec.Neighbour, t->Joints[size_t(c.T)].Neighbour);
        }
        // A negative route stands for the active one, here route 1 from the SetRoute call above.
        EXPECT_NEAR(t->RouteLength(-1), shape.Lead + arc1 + shape.Ext1, 1e-9) << "the active route";
    }
    // Without a lead the walk's zero-length lead changes nothing.
    auto t = Turnout(J(0, 0, 0), 2, Shapes[0]);
    TJunctionPoint rec;
    t->GetDataAt(1, rec, 0);
    EXPECT_NEAR(rec.X, 0, 1e-12);
    EXPECT_NEAR(rec.Direction, 0, 1e-12);
    // Checked before the two wrong calls below, so that their messages cannot hide one from the
    // valid queries.
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(t->RouteLength(2), 0);
    EXPECT_EQ(t->GetRouteAt(-1), 0);
    EXPECT_EQ(Shown(), QStringList({QStringLiteral("TCurvedArrowRail.RouteLength: Wrong route (2)"),
                                     QStringLiteral("TCurvedArrowRail.GetRouteAt: Wrong JP (-1)")}));
}

// The copy is compared with the original's own joints for each anchor. Geometry, definition and
// active route are carried over, but the neighbours are not: a copy starts unlinked.
TEST_F(CurvedArrowRailTest, CopyLiesExactlyOnTheOriginal)
{
    for (const TShape &shape : Shapes) {
        const TEnds e = ExpectedEnds({5, 5}, 33, shape);
        for (const auto &[anchor, end] : {std::pair{0, e.E1}, std::pair{1, e.E2}, std::pair{2, e.T}}) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", anchor " << anchor);
            auto t = Turnout(RecordAt(end), uint8_t(anchor), shape);
            LinkEveryJoint(*t);
            t->SetRoute(1);
            const std::unique_ptr<TRail> copy = t->CreateCopy();
            ASSERT_EQ(copy->JointCount(), 3);
            for (int i = 0; i < 3; ++i) {
                ExpectJointAt(copy->Joints[size_t(i)], TEnd{At(t->Joints[size_t(i)]), t->Joints[size_t(i)].Direction}, 1e-9);
                EXPECT_EQ(copy->Joints[size_t(i)].Neighbour, nullptr);
            }
            EXPECT_EQ(copy->ActiveRoute, 1);
            QString a, b;
            a += t->DefinitionText();
            b += copy->DefinitionText();
            EXPECT_EQ(a, b);
        }
    }
}

// The piece starts on the axis x = 100 and heads along it, so its mirror image has the same start
// and heading and differs only in the two hands. That lets ExpectedEnds give the result with both
// Dir values flipped.
TEST_F(CurvedArrowRailTest, MirrorTurnsBothCurvesOverAndKeepsJointZeroOnTheAxis)
{
    const TShape &shape = Shapes[3];
    auto t = Turnout(J(100, 0, 90), 2, shape);
    t->SetMirrorName(QStringLiteral("BW mirrored"));
    t->SetMirrorPartNumber(QStringLiteral("6172"));
    t->Mirror(true, 100);
    EXPECT_EQ(t->Dir1, 1);
    EXPECT_EQ(t->Dir2, 0);
    TShape mirrored = shape;
    mirrored.Dir1 ^= 1;
    mirrored.Dir2 ^= 1;
    const TEnds m = ExpectedEnds({100, 0}, 90, mirrored);
    ExpectJointAt(t->Joints[0], m.T, 1e-9);
    ExpectJointAt(t->Joints[1], m.E1, 1e-9);
    ExpectJointAt(t->Joints[2], m.E2, 1e-9);
    EXPECT_EQ(t->Name, QStringLiteral("BW mirrored"));
    EXPECT_EQ(t->Curve2->Name, QStringLiteral("BW mirrored"));
    // The names are exchanged, not overwritten, so the old name is kept as the name of the
    // counterpart.
    EXPECT_EQ(t->MirrorName, QStringLiteral("BW"));
}

// After the anchor come radius, angle and hand of Curve1, the same for Curve2, then the lead and
// both extensions. The shape has different values for its two curves, so exchanged fields would
// show.
TEST_F(CurvedArrowRailTest, DefinitionLineOrdersTheFieldsByCurve)
{
    const auto t = Turnout(J(0, 0, 0), 2, Shapes[3]);
    QString line;
    line += t->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("TCurvedArrowRail|BW|6171|2|600|15|0|700|12|1|25|40|0\r\n"));
}

} // namespace CurvedArrowRailTest
