// Tests of the curved turnout built of an inner turnout and a second curve: placement from each end,
// start-joint changes, the route matrix and walks over every route from each end, the reports of
// routes and joints it does not have, copies, mirroring and the definition line, against geometry
// computed by hand.
#include "switchwork/curved_arrow_rail2.h"

#include <memory>

#include "switchwork/straight_arrow_rail.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/switchwork/route_walk_check.h"
#include "track/curved_rail.h"

namespace CurvedArrowRail2Test {

using namespace JunctionTest;

// The second curve begins Straight ahead of the points, while Ext lengthens only the inner
// turnout's curve. Dir 0 bends both curves to the right and 1 to the left.
struct TShape {
    const char *Name;
    double R1, A1;  // the inner turnout's curve
    double R2, A2;  // the second curve
    double Straight;
    double Ext;
    uint8_t Dir;
};
// Tests that need one shape mostly take entry 1, where the extension and the left-hand direction
// would expose a value that was dropped or left at 0.
const TShape Shapes[] = {
    {"right, no extension", 600, 15, 900, 10, 120, 0, 0},
    {"left, with extension", 500, 20, 1000, 12, 80, 30, 1},
};

// The far end of a curve and its extension laid from `from` at heading h.
TEnd CurveEnd(const TCoord &from, double h, double r, double a, uint8_t dir, double ext)
{
    const double s = dir == 0 ? 1 : -1;
    // The centre lies one radius to the side of the start, right or left by the sign. Going back
    // out from it along the same radius turned by the angle gives the curve's end: for 600 and 15°
    // that is 600·sin 15° = 155.3 ahead and 600·(1 - cos 15°) = 20.4 to the side.
    const TCoord centre = Ahead(from, h + 90 * s, r);
    const TCoord curveEnd = Ahead(centre, h - 90 * s + s * a, r);
    return {Ahead(curveEnd, h + s * a, ext), h + s * a};
}

struct TEnds {
    TEnd T, B, A; // points end, end of route 1, end of route 0
};

// Both routes leave the same start heading. The second curve gets an extension of 0, because Ext
// belongs to route 1 alone.
TEnds ExpectedEnds(const TCoord &start, double h, const TShape &t)
{
    return {{start, h + 180}, CurveEnd(start, h, t.R1, t.A1, t.Dir, t.Ext),
            CurveEnd(Ahead(start, h, t.Straight), h, t.R2, t.A2, t.Dir, 0)};
}

// Turns an end into the record that lays the piece from it: an end faces out of the piece and a
// record runs into it, hence the 180 degrees.
TJunctionPoint RecordAt(const TEnd &end)
{
    return J(end.At.X, end.At.Y, end.Direction + 180);
}

// The constructor takes both radii before both angles, unlike TShape, which keeps each curve's
// values together.
std::unique_ptr<TCurvedArrowRail2> Piece(const TJunctionPoint &record, uint8_t anchor, const TShape &t)
{
    return std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QStringLiteral("6175"), H0(), record, anchor, t.R1,
                                               t.R2, t.A1, t.A2, t.Straight, t.Ext, t.Dir, false);
}

class CurvedArrowRail2Test : public TJunctionFixture {};

TEST_F(CurvedArrowRail2Test, EachAnchorPutsItsEndOnTheRecordAndTheOthersWhereThePointsFirstFormHasThem)
{
    for (const TShape &shape : Shapes) {
        const TEnds e = ExpectedEnds({40, -60}, 120, shape);
        struct Case {
            uint8_t Anchor;
            TEnd OnRecord;
            TEnd Joints[3];
            uint8_t InnerAnchor;
        };
        // Anchor 2 lays the piece from the points end, 0 from the end of route 1 and 1 from the
        // end of route 0. The anchored end becomes joint 0 and the others follow in the order
        // points, route 1, route 0. The inner turnout counts its anchors differently, hence the
        // separate last column.
        for (const Case &c : {Case{2, e.T, {e.T, e.B, e.A}, 2}, Case{0, e.B, {e.B, e.T, e.A}, 1},
                              Case{1, e.A, {e.A, e.T, e.B}, 0}}) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", anchor " << int(c.Anchor));
            const auto t = Piece(RecordAt(c.OnRecord), c.Anchor, shape);
            ASSERT_EQ(t->JointCount(), 3);
            for (int i = 0; i < 3; ++i)
                ExpectJointAt(t->Joints[size_t(i)], c.Joints[i], 1e-9);
            EXPECT_EQ(t->StartJoint, c.Anchor == 2 ? 0 : 1);
            EXPECT_EQ(t->InnerTurnout->Anchor, c.InnerAnchor);
            EXPECT_EQ(t->InnerTurnout->GetLeadLength(), 0);
            EXPECT_EQ(t->GetCurveDirection(), shape.Dir);
            EXPECT_EQ(t->SecondCurve->Name, QStringLiteral("BWI")) << "the label carrier";
            EXPECT_EQ(t->InnerTurnout->Name, QString());
            EXPECT_EQ(t->Hand, 0);
            // Both routes turn the same way, route 1 the more sharply.
            const double h = 120;
            // The end joints are asked for by route because their indexes depend on the anchor;
            // the heading is measured from the points in every case.
            EXPECT_NEAR(HeadingGap(t->Joints[size_t(t->Route1EndJoint())].Direction, h), shape.A1, 1e-9);
            EXPECT_NEAR(HeadingGap(t->Joints[size_t(t->Route0EndJoint())].Direction, h), shape.A2, 1e-9);
        }
    }
}

const std::pair<uint8_t, int32_t> Changes[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
// Follows from the joint order of each anchor. Anchor 0 has its joints at route 1's end, the
// points and route 0's end, so joint 1 leads to anchor 2 and joint 2 to anchor 1. Column 0 is
// filler, since Changes asks only for joints 1 and 2.
constexpr uint8_t AnchorAfter[3][3] = {{0, 2, 1}, {0, 2, 0}, {0, 0, 1}}; // [from][joint]

TEST_F(CurvedArrowRail2Test, StartJointChangesKeepEveryEndWithItsNeighbourAndThePieceInPlace)
{
    for (const TShape &shape : Shapes) {
        const TEnds e = ExpectedEnds({0, 0}, 200, shape);
        // Indexed by anchor number, which is not the order of the fields in TEnds.
        const TEnd byAnchor[3] = {e.B, e.A, e.T};
        for (const auto &[from, joint] : Changes) {
            SCOPED_TRACE(testing::Message() << shape.Name << ": anchor " << int(from) << ", joint " << joint);
            auto t = Piece(RecordAt(byAnchor[from]), from, shape);
            LinkEveryJoint(*t);
            const auto before = LinksByPlace(*t);
            t->ChangeStartJoint(joint);
            const uint8_t to = AnchorAfter[from][joint];
            EXPECT_EQ(t->Anchor, to);
            EXPECT_EQ(t->StartJoint, to == 2 ? 0 : 1);
            ExpectJointAt(t->Joints[0], byAnchor[to], 1e-9);
            ExpectSameEndsAndNeighbours(*t, before);
            // Placed again from its new joint 0, every sub-rail lies where it lay.
            t->PlaceAt(Reversed(t->Joints[0]));
            ExpectSameEndsAndNeighbours(*t, before);
            // The fresh piece has no neighbours while this one is linked, so SameAs must compare
            // the shape and position without the links.
            EXPECT_TRUE(t->SameAs(*Piece(RecordAt(byAnchor[to]), to, shape))) << "as if laid from that end";
            t->ResetStartJoint();
            EXPECT_EQ(t->Anchor, 2);
            // The sub-rails are checked too: they have start joints of their own, and a reset that
            // left them turned could still give the right outer ends.
            EXPECT_EQ(t->InnerTurnout->Anchor, 2);
            EXPECT_EQ(t->SecondCurve->StartJoint, 0);
            EXPECT_EQ(t->SecondCurve->Hand, shape.Dir);
            ExpectJointAt(t->Joints[0], e.T, 1e-9);
            ExpectSameEndsAndNeighbours(*t, before);
        }
    }
    // Joint 0 and joints it does not have change nothing.
    auto t = Piece(J(0, 0, 0), 0, Shapes[0]);
    // Serves as a snapshot of the untouched state.
    const auto copy = t->CreateCopy();
    for (int32_t j : {0, 3, -1})
        t->ChangeStartJoint(j);
    EXPECT_TRUE(t->SameAs(*copy));
}

TEST_F(CurvedArrowRail2Test, LaidFromRoute1sEndThenResetKeepsThatNeighbourOnItsEnd)
{
    const TShape &shape = Shapes[1];
    auto t = Piece(J(10, 20, 30), 0, shape);
    LinkEveryJoint(*t);
    // Kept by pointer, because the neighbour has to follow its end from index 0 to index 1 when
    // the joints are renumbered.
    TRail *before = t->Joints[0].Neighbour;
    const TCoord b = At(t->Joints[0]);
    t->ResetStartJoint();
    EXPECT_EQ(t->Anchor, 2);
    EXPECT_EQ(t->StartJoint, 0);
    EXPECT_EQ(t->Joints[1].Neighbour, before);
    EXPECT_NEAR(Distance(At(t->Joints[1]), b), 0, 1e-9) << "route 1's end is joint 1 in the normal form";
}

TEST_F(CurvedArrowRail2Test, RouteMatrixLengthsAndWalksFromEveryEnd)
{
    for (const TShape &shape : Shapes) {
        const TEnds e = ExpectedEnds({0, 0}, 17, shape);
        // For the first shape both arcs are about 157.1 mm, so route 1 is 157.1 and route 0 is 120
        // + 157.1 = 277.1. For the second, route 1 is 174.5 + 30 = 204.5 and route 0 is 80 + 209.4
        // = 289.4.
        const double arc1 = shape.R1 * shape.A1 * M_PI / 180;
        const double arc2 = shape.R2 * shape.A2 * M_PI / 180;
        // T, B and A hold the joint index that the points end and the ends of routes 1 and 0 have
        // under this anchor.
        struct Case {
            uint8_t Anchor;
            TEnd OnRecord;
            int32_t T, B, A;
        };
        for (const Case &c : {Case{2, e.T, 0, 1, 2}, Case{0, e.B, 1, 0, 2}, Case{1, e.A, 1, 2, 0}}) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", anchor " << int(c.Anchor));
            auto t = Piece(RecordAt(c.OnRecord), c.Anchor, shape);
            LinkEveryJoint(*t);
            struct Set {
                int32_t Route, Active;
            };
            // Route 5 is asked for while route 1 is active, so the 0 that follows shows a fallback
            // and not a call that was ignored.
            for (const Set &s : {Set{0, 0}, Set{1, 1}, Set{5, 0}, Set{-1, 0}}) {
                SCOPED_TRACE(testing::Message() << "SetRoute(" << s.Route << ")");
                t->SetRoute(s.Route);
                EXPECT_EQ(t->ActiveRoute, s.Active);
                EXPECT_EQ(t->InnerTurnout->ActiveRoute, s.Active) << "the inner turnout follows";
                // Only the points end depends on the setting. A train coming from the end of a
                // route is on that route however the points lie.
                EXPECT_EQ(t->GetRouteAt(c.T), s.Active);
                EXPECT_EQ(t->GetRouteAt(c.B), 1);
                EXPECT_EQ(t->GetRouteAt(c.A), 0);
            }
            EXPECT_EQ(t->GetDirAtJP(c.T), 0);
            EXPECT_EQ(t->GetDirAtJP(c.B), 1);
            EXPECT_EQ(t->GetDirAtJP(c.A), 1);
            EXPECT_NEAR(t->RouteLength(0), shape.Straight + arc2, 1e-9);
            EXPECT_NEAR(t->RouteLength(1), arc1 + shape.Ext, 1e-9);
            for (int32_t active : {0, 1}) {
                t->SetRoute(active);
                EXPECT_DOUBLE_EQ(t->RouteLength(-1), t->RouteLength(active));
                // From the points the walk must leave at the end of the active route; from either
                // route's end it must come out at the points, with the points set for it or
                // against it.
                ExpectWalkLeavesAt(*t, c.T, active, active == 0 ? c.A : c.B);
                ExpectWalkLeavesAt(*t, c.B, 1, c.T);
                ExpectWalkLeavesAt(*t, c.A, 0, c.T);
            }
            // Past the end: the exit joint's neighbour, the distance left and the joint's index.
            TJunctionPoint r;
            t->GetDataAt(0, r, t->RouteLength(0) + 10);
            EXPECT_EQ(r.Z, -1);
            EXPECT_NEAR(r.X, 10, 1e-9);
            EXPECT_EQ(int32_t(r.Y), c.A);
            EXPECT_EQ(r.Neighbour, t->Joints[size_t(c.A)].Neighbour);
            // A negative distance leaves at the points end, whichever index that end has under
            // this anchor.
            t->GetDataAt(1, r, -5);
            EXPECT_EQ(r.X, 5);
            EXPECT_EQ(int32_t(r.Y), c.T);
            EXPECT_EQ(r.Neighbour, t->Joints[size_t(c.T)].Neighbour);
            // The middle of route 0 lies on the second curve's way: after the straight, turning.
            t->GetDataAt(0, r, shape.Straight);
            EXPECT_NEAR(Distance(At(r), Ahead(e.T.At, 17, shape.Straight)), 0, 1e-6);
            EXPECT_NEAR(HeadingGap(r.Direction, 17), 0, 1e-6);
        }
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(CurvedArrowRail2Test, RoutesAndJointsItDoesNotHaveAreReportedOnce)
{
    const auto t = Piece(J(0, 0, 0), 2, Shapes[0]);
    TJunctionPoint r;
    // Set to a value the call must overwrite, so that the -1 below cannot be left over from
    // before.
    r.Z = 5;
    t->GetDataAt(2, r, 10);
    EXPECT_EQ(r.Z, -1);
    EXPECT_EQ(r.Neighbour, nullptr);
    // The same wrong query again: the list below holds its message once, so a repeat is not
    // reported anew.
    t->GetDataAt(2, r, 10);
    EXPECT_EQ(t->RouteLength(2), 0);
    EXPECT_EQ(t->GetRouteAt(3), 0);
    EXPECT_EQ(t->GetRouteAt(-1), 0);
    EXPECT_EQ(Shown(), QStringList({QStringLiteral("TCurvedArrowRail2.GetDataAt: Wrong route (2)"),
                                    QStringLiteral("TCurvedArrowRail2.RouteLength: Wrong route (2)"),
                                    QStringLiteral("TCurvedArrowRail2.GetRouteAt: Wrong JP (3)"),
                                    QStringLiteral("TCurvedArrowRail2.GetRouteAt: Wrong JP (-1)")}));
}

TEST_F(CurvedArrowRail2Test, CopyLiesExactlyOnTheOriginalAndFollowsItsRoute)
{
    for (const TShape &shape : Shapes) {
        const TEnds e = ExpectedEnds({5, 5}, 33, shape);
        for (const auto &[anchor, end] : {std::pair{0, e.B}, std::pair{1, e.A}, std::pair{2, e.T}}) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", anchor " << anchor);
            auto t = Piece(RecordAt(end), uint8_t(anchor), shape);
            LinkEveryJoint(*t);
            // Route 1 is set because a copy that forgot the setting and fell back to route 0 would
            // otherwise go unnoticed.
            t->SetRoute(1);
            const std::unique_ptr<TRail> copy = t->CreateCopy();
            ASSERT_EQ(copy->JointCount(), 3);
            for (int i = 0; i < 3; ++i) {
                ExpectJointAt(copy->Joints[size_t(i)], TEnd{At(t->Joints[size_t(i)]), t->Joints[size_t(i)].Direction}, 1e-9);
                // A copy takes over position and shape but no links to the rails around the
                // original.
                EXPECT_EQ(copy->Joints[size_t(i)].Neighbour, nullptr);
            }
            // Casting to a reference throws if the copy has another type, so no null check is
            // needed.
            EXPECT_EQ(dynamic_cast<const TCurvedArrowRail2 &>(*copy).InnerTurnout->ActiveRoute, 1);
            EXPECT_TRUE(copy->SameAs(*t));
        }
    }
}

TEST_F(CurvedArrowRail2Test, MirrorTurnsBothRoutesOverAndExchangesTheNames)
{
    for (uint8_t anchor : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "laid with anchor " << int(anchor));
        const TShape &shape = Shapes[1];
        auto t = Piece(J(100, 0, 90), 2, shape);
        // Translates the wanted anchor into the joint that leads there from the points form:
        // anchor 0 is joint 1, anchor 1 is joint 2, and joint 0 changes nothing.
        t->ChangeStartJoint(anchor == 2 ? 0 : anchor == 0 ? 1 : 2);
        t->SetMirrorName(QStringLiteral("BWI R"));
        t->SetMirrorPartNumber(QStringLiteral("6176"));
        // The mirror line x = 100 runs through the points end and along its heading of 90. That
        // end therefore stays where it is, and the expected piece differs from the old one only in
        // Dir.
        t->Mirror(true, 100);
        // Mirroring leaves the piece in its points form, whichever end it was laid from.
        EXPECT_EQ(t->Anchor, 2);
        EXPECT_EQ(t->GetCurveDirection(), shape.Dir ^ 1);
        TShape mirrored = shape;
        mirrored.Dir ^= 1;
        const TEnds m = ExpectedEnds({100, 0}, 90, mirrored);
        ExpectJointAt(t->Joints[0], m.T, 1e-9);
        ExpectJointAt(t->Joints[1], m.B, 1e-9);
        ExpectJointAt(t->Joints[2], m.A, 1e-9);
        // Name and part number change places with the mirror names, and the second curve, which
        // carries the label, has to follow.
        EXPECT_EQ(t->Name, QStringLiteral("BWI R"));
        EXPECT_EQ(t->PartNumber, QStringLiteral("6176"));
        EXPECT_EQ(t->SecondCurve->Name, QStringLiteral("BWI R"));
        EXPECT_EQ(t->MirrorName, QStringLiteral("BWI"));
        EXPECT_EQ(t->MirrorPartNumber, QStringLiteral("6175"));
    }
}

TEST_F(CurvedArrowRail2Test, DefinitionLineAndRenaming)
{
    // Laid from route 1's end without a reset, so the anchor 0 appears as the third value of the
    // line. The measures follow curve by curve, and the direction comes before the extension, the
    // reverse of the constructor's order.
    auto t = Piece(J(0, 0, 0), 0, Shapes[1]);
    QString line;
    line += t->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("TCurvedArrowRail2|BWI|6175|0|500|20|1000|12|80|1|30\r\n"));
    // The label shows the name the piece has now.
    t->SetName(QStringLiteral("BWI 2"));
    t->SetPartNumber(QStringLiteral("7"));
    EXPECT_EQ(t->SecondCurve->Name, QStringLiteral("BWI 2"));
    EXPECT_EQ(t->SecondCurve->PartNumber, QStringLiteral("7"));
}

} // namespace CurvedArrowRail2Test
