// Tests of the simple turnout: placement from each end, start-joint changes, the route queries, the
// active route, copies, mirroring and the level heights, against geometry computed by hand.
#include "switchwork/straight_arrow_rail.h"

#include <functional>
#include <memory>

#include "tests/switchwork/junction_test_support.h"
#include "tests/track/fake_library_reader.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace StraightArrowRailTest {

using namespace JunctionTest;

// Dimensions of the turnouts below: a 15° turnout of radius 600 after a 200 mm straight route.
constexpr double Straight = 200;
// With Angle this gives an arc of 600 * 15 * pi / 180 = 157.08, clearly shorter than the straight
// route, so a query that picks the wrong route gives a different length.
constexpr double Radius = 600;
constexpr double Angle = 15;

/** The three ends of a turnout laid points first from `points` (the lead's outer end) heading h. */
struct TTurnoutEnds {
    // The headings point out of the piece, so T faces against h, while S looks along h and D along
    // h turned by the angle. Joint records are compared with these as they stand; placement
    // records need them reversed.
    TEnd T, S, D;
    TCoord Centre;     ///< centre of the diverging curve
    TCoord CurveEnd;   ///< where the curve ends (the extension starts)
};

// Works out the ends with plane geometry alone, never asking the rail classes, so that an error in
// them cannot cancel itself out. The lead comes before the points and so shifts both S and D; the
// extension moves D only.
TTurnoutEnds ExpectedEnds(const TCoord &points, double h, double lead, double ext, uint8_t hand)
{
    // The sign turns both the side of the centre and the direction of the turn. Hand 0 adds to the
    // heading and any other hand subtracts: with h = 30, D heads 45 for hand 0 and 15 for hand 1.
    const double s = hand == 0 ? 1 : -1;
    TTurnoutEnds e;
    e.T = {points, h + 180};
    const TCoord p = Ahead(points, h, lead);
    e.S = {Ahead(p, h, Straight), h};
    // The centre lies square to the track at the points, which makes the curve leave the straight
    // without a kink.
    e.Centre = Ahead(p, h + 90 * s, Radius);
    // Seen from the centre the points lie at h - 90 * s, and the curve sweeps the angle on from
    // there. With h = 30 and hand 1 that is 120 for the points and 105 for the curve's end.
    e.CurveEnd = Ahead(e.Centre, h - 90 * s + s * Angle, Radius);
    e.D = {Ahead(e.CurveEnd, h + s * Angle, ext), h + s * Angle};
    return e;
}

// The placement record that lays a turnout from an end with the given anchor: the end's position,
// heading into the turnout.
TJunctionPoint RecordAt(const TEnd &end)
{
    // The sum may pass 360: for T with h = 30 it is 210 + 180 = 390, the same heading as 30, so
    // headings here have to be understood modulo a full turn.
    return J(end.At.X, end.At.Y, end.Direction + 180);
}

// The dimensions are the same whichever anchor is used. The anchor just tells which end the record
// describes: 2 is the points end, 0 the straight end and 1 the diverging end.
std::unique_ptr<TStraightArrowRail> Turnout(const TJunctionPoint &record, uint8_t anchor, double lead, double ext,
                                            uint8_t hand)
{
    return std::make_unique<TStraightArrowRail>(QStringLiteral("W15"), QStringLiteral("61120"), H0(), record, anchor,
                                                Straight, Radius, Angle, lead, ext, hand, false);
}

class StraightArrowRailTest : public TJunctionFixture {};

struct TShape {
    double Lead;
    double Ext;
    uint8_t Hand;
};
// Zero means that the part is left out. The rows cover neither part, each part alone and both
// together, the last for both hands, since every optional part moves an end and has to be kept in
// step when the piece is laid from elsewhere.
const TShape Shapes[] = {{0, 0, 0}, {30, 0, 0}, {0, 40, 1}, {30, 40, 1}, {30, 40, 0}};

TEST_F(StraightArrowRailTest, EachAnchorPutsItsEndOnTheRecordAndTheOthersWhereThePointsFirstFormHasThem)
{
    const TCoord points{100, 50};
    const double h = 30;
    for (const TShape &shape : Shapes) {
        const TTurnoutEnds e = ExpectedEnds(points, h, shape.Lead, shape.Ext, shape.Hand);
        struct Case {
            uint8_t Anchor;
            TEnd OnRecord;
            TEnd Joints[3];
        };
        // The anchor's end comes first and the other two keep the order T, S, D. The points
        // therefore sit on joint 0 for anchor 2 and on joint 1 for the other anchors, which is
        // what StartJoint is checked against below.
        const Case cases[] = {{2, e.T, {e.T, e.S, e.D}}, {0, e.S, {e.S, e.T, e.D}}, {1, e.D, {e.D, e.T, e.S}}};
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "lead " << shape.Lead << ", extension " << shape.Ext << ", hand "
                                            << int(shape.Hand) << ", anchor " << int(c.Anchor));
            const auto t = Turnout(RecordAt(c.OnRecord), c.Anchor, shape.Lead, shape.Ext, shape.Hand);
            ASSERT_EQ(t->JointCount(), 3);
            for (int i = 0; i < 3; ++i)
                ExpectJointAt(t->Joints[size_t(i)], c.Joints[i], 1e-9);
            EXPECT_EQ(t->StartJoint, c.Anchor == 2 ? 0 : 1);
            EXPECT_EQ(t->GetCurveDirection(), shape.Hand);
            // An optional part of length zero must leave its pointer null instead of creating an
            // empty rail, so code using these members has to test them first.
            EXPECT_EQ(t->LeadStraight != nullptr, shape.Lead != 0);
            EXPECT_EQ(t->DivergingExt != nullptr, shape.Ext != 0);
            for (const TJunctionPoint &j : t->Joints) {
                // The joints carry a pointer back to the whole turnout, not to the sub-rail that
                // happens to end there.
                EXPECT_EQ(j.Owner, t.get());
                EXPECT_EQ(j.Neighbour, nullptr);
            }
            EXPECT_EQ(t->Supports, TSupports(3, spNone));
        }
    }
}

TEST_F(StraightArrowRailTest, DivergingEndLiesOnTheAnalyticArc)
{
    const double radius = 888.25;
    // With anchor 2 the record's heading leads into the piece, so 250 is the heading at the points
    // and the diverging end heads 265 for hand 0 and 235 for hand 1.
    const TJunctionPoint record = J(-40, 310, 250);
    for (uint8_t hand : {0, 1}) {
        SCOPED_TRACE(int(hand));
        TStraightArrowRail t(QString(), QString(), H0(), record, 2, 180, radius, 15, 0, 0, hand, false);
        const double s = hand == 0 ? 1 : -1;
        const TCoord centre = Ahead(At(record), 250 + 90 * s, radius);
        const TCoord d = At(t.Joints[2]);
        EXPECT_NEAR(Distance(centre, d), radius, 1e-6);
        // 15° round the centre from the points, and the end heading turned by the same angle.
        const TCoord expected = Ahead(centre, 250 - 90 * s + s * 15, radius);
        EXPECT_NEAR(Distance(d, expected), 0, 1e-6);
        EXPECT_NEAR(HeadingGap(t.Joints[2].Direction, 250 + s * 15), 0, 1e-9);
        // Every point of the walk along the diverging route lies on the arc too.
        for (double distance : {1.0, 57.5, 180.0, radius * 15 * M_PI / 180}) {
            // The last distance is the full arc, 888.25 * 15 * pi / 180 = 232.54, so the loop also
            // covers the very end of the route. Lead and extension are zero here; with either of
            // them the walk would partly leave the circle.
            TJunctionPoint r;
            t.GetDataAt(1, r, distance);
            EXPECT_NEAR(Distance(centre, At(r)), radius, 1e-6) << distance;
        }
    }
}

// Each row: from an anchor, the joint that becomes joint 0, and the anchor that gives.
struct TChange {
    uint8_t From;
    int32_t Joint;
    uint8_t To;
};
// The new anchor is whichever end sits on the chosen joint. From anchor 2 the joints are T, S, D,
// so joint 1 is the straight end and gives anchor 0; from anchor 0 they are S, T, D, so joint 1
// gives anchor 2.
const TChange Changes[] = {{0, 1, 2}, {0, 2, 1}, {1, 1, 2}, {1, 2, 0}, {2, 1, 0}, {2, 2, 1}};

TEST_F(StraightArrowRailTest, StartJointChangesKeepEveryEndWithItsNeighbourAndThePieceInPlace)
{
    for (const TShape &shape : Shapes) {
        const TTurnoutEnds f = ExpectedEnds({0, 0}, 75, shape.Lead, shape.Ext, shape.Hand);
        // Indexed by anchor value, hence S, D, T and not the T, S, D order of the points-first
        // form.
        const TEnd byAnchor[3] = {f.S, f.D, f.T};
        for (const TChange &c : Changes) {
            SCOPED_TRACE(testing::Message() << "lead " << shape.Lead << ", extension " << shape.Ext << ", hand "
                                            << int(shape.Hand) << ": anchor " << int(c.From) << ", joint " << c.Joint);
            auto t = Turnout(RecordAt(byAnchor[c.From]), c.From, shape.Lead, shape.Ext, shape.Hand);
            LinkEveryJoint(*t);
            // Taken before the change because the change renumbers the joints; afterwards an index
            // no longer names the same end.
            const auto before = LinksByPlace(*t);
            t->ChangeStartJoint(c.Joint);
            EXPECT_EQ(t->Anchor, c.To);
            EXPECT_EQ(t->StartJoint, c.To == 2 ? 0 : 1);
            ExpectJointAt(t->Joints[0], byAnchor[c.To], 1e-9);
            ExpectSameEndsAndNeighbours(*t, before);
            // Callers place the piece again from the new joint 0: nothing may move.
            t->PlaceAt(Reversed(t->Joints[0]));
            // A joint's heading points out of the piece while PlaceAt expects the heading into it,
            // which is why joint 0 is reversed first. Without that the turnout would swing round
            // by 180 degrees.
            ExpectSameEndsAndNeighbours(*t, before);
            EXPECT_EQ(t->GetCurveDirection(), shape.Hand);
        }
    }
}

// Joint 0 is the start joint already, and -1 and 3 lie just outside the range 0 to 2. As nothing
// may be renumbered, the neighbours can be compared index by index here.
TEST_F(StraightArrowRailTest, OtherStartJointsChangeNothing)
{
    auto t = Turnout(J(0, 0, 0), 2, 30, 40, 0);
    LinkEveryJoint(*t);
    const TJunctionPoints before = t->Joints;
    for (int32_t joint : {-1, 0, 3}) {
        t->ChangeStartJoint(joint);
        EXPECT_EQ(t->Anchor, 2) << joint;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t->Joints[size_t(i)].Neighbour, before[size_t(i)].Neighbour);
    }
}

TEST_F(StraightArrowRailTest, ResetStartJointGivesThePointsFirstFormInPlace)
{
    for (const TShape &shape : Shapes) {
        const TTurnoutEnds e = ExpectedEnds({20, -10}, 200, shape.Lead, shape.Ext, shape.Hand);
        // Starts from all three anchors, including 2, where the reset has nothing to turn round
        // and must still leave the links alone.
        for (const auto &[anchor, end] : {std::pair{0, e.S}, std::pair{1, e.D}, std::pair{2, e.T}}) {
            SCOPED_TRACE(testing::Message() << "hand " << int(shape.Hand) << ", anchor " << anchor);
            auto t = Turnout(RecordAt(end), uint8_t(anchor), shape.Lead, shape.Ext, shape.Hand);
            LinkEveryJoint(*t);
            const auto before = LinksByPlace(*t);
            t->ResetStartJoint();
            EXPECT_EQ(t->Anchor, 2);
            EXPECT_EQ(t->StartJoint, 0);
            ExpectJointAt(t->Joints[0], e.T, 1e-9);
            ExpectJointAt(t->Joints[1], e.S, 1e-9);
            ExpectJointAt(t->Joints[2], e.D, 1e-9);
            ExpectSameEndsAndNeighbours(*t, before);
            // The sub-rails must be turned round along with the turnout, so that each of them
            // starts at its end nearer the points.
            for (const TRail *part : t->SubRails())
                EXPECT_EQ(part->StartJoint, 0);
            // A curve walked from its other end bends to the other side, so the curve's own Hand
            // can be relied on to match the turnout's only once the curve starts at the points.
            EXPECT_EQ(t->Curve->Hand, shape.Hand);
        }
    }
}

// ---- routes ---------------------------------------------------------------------------------

TEST_F(StraightArrowRailTest, RouteQueriesAnswerByTheEndsWhicheverEndIsJointZero)
{
    // Route 0 is then 30 + 200 = 230 long and route 1 is 30 + 157.08 + 40 = 227.08.
    const double lead = 30, ext = 40;
    const TTurnoutEnds e = ExpectedEnds({0, 0}, 0, lead, ext, 0);
    const double arc = Radius * Angle * M_PI / 180;
    struct Case {
        uint8_t Anchor;
        TEnd OnRecord;
        int32_t T, S, D; // joint indexes of the ends
    };
    // The same physical end has a different index in each row, so an answer tied to a fixed joint
    // number fails in at least one of them.
    for (const Case &c : {Case{2, e.T, 0, 1, 2}, Case{0, e.S, 1, 0, 2}, Case{1, e.D, 1, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << "anchor " << int(c.Anchor));
        auto t = Turnout(RecordAt(c.OnRecord), c.Anchor, lead, ext, 0);
        LinkEveryJoint(*t);
        EXPECT_EQ(t->GetRouteAt(c.T), 0);
        EXPECT_EQ(t->GetRouteAt(c.S), 0);
        EXPECT_EQ(t->GetRouteAt(c.D), 1);
        t->SetRoute(1);
        EXPECT_EQ(t->GetRouteAt(c.T), 1) << "the points end follows the active route";
        // Distances count from the points end, whichever joint that is. A train entering there
        // moves with rising distance, direction 0; one entering at S or D moves with falling
        // distance, direction 1.
        EXPECT_EQ(t->GetDirAtJP(c.T), 0);
        EXPECT_EQ(t->GetDirAtJP(c.S), 1);
        EXPECT_EQ(t->GetDirAtJP(c.D), 1);

        struct Route {
            int32_t Number;
            double Length;
            int32_t End;
            TEnd EndAt;
        };
        for (const Route &r : {Route{0, Straight + lead, c.S, e.S}, Route{1, lead + arc + ext, c.D, e.D}}) {
            SCOPED_TRACE(testing::Message() << "route " << r.Number);
            EXPECT_NEAR(t->RouteLength(r.Number), r.Length, 1e-9);
            TJunctionPoint rec;
            t->GetDataAt(r.Number, rec, 0);
            EXPECT_GE(rec.Z, 0);
            // The heading at distance 0 is that of travel into the piece, so it is 0 here although
            // the joint at the same spot points the other way, at 180.
            ExpectJointAt(rec, TEnd{e.T.At, 0}, 1e-9);
            t->GetDataAt(r.Number, rec, r.Length);
            EXPECT_GE(rec.Z, 0) << "the end point lies on the piece";
            ExpectJointAt(rec, r.EndAt, 1e-6);
            EXPECT_EQ(rec.Owner, t.get());
            // Past either end the record stops being a position and tells how to go on: Z = -1
            // marks it, X is the distance left over, Y the index of the joint passed and Neighbour
            // the rail beyond. On route 0, 237.5 of 230 leaves X = 7.5. Callers must test Z before
            // reading X and Y as coordinates.
            t->GetDataAt(r.Number, rec, r.Length + 7.5);
            EXPECT_EQ(rec.Z, -1);
            EXPECT_NEAR(rec.X, 7.5, 1e-9);
            EXPECT_EQ(rec.Y, r.End);
            EXPECT_EQ(rec.Neighbour, t->Joints[size_t(r.End)].Neighbour);
            EXPECT_EQ(rec.Owner, t.get());
            t->GetDataAt(r.Number, rec, -5);
            EXPECT_EQ(rec.Z, -1);
            // Exact, unlike the overshoot at the far end, because no length is subtracted and so
            // nothing can be rounded.
            EXPECT_EQ(rec.X, 5);
            EXPECT_EQ(rec.Y, c.T);
            EXPECT_EQ(rec.Neighbour, t->Joints[size_t(c.T)].Neighbour);
        }
        // A negative route is the active one.
        t->SetRoute(0);
        EXPECT_NEAR(t->RouteLength(-1), Straight + lead, 1e-9);
        // At 210 the straight route is still on its straight rail, 180 past the lead, whereas the
        // diverging route would be about 23 into its extension. The two points differ, so taking
        // the wrong route for -1 is noticed.
        TJunctionPoint a, b;
        t->GetDataAt(-1, a, 210);
        t->GetDataAt(0, b, 210);
        EXPECT_EQ(At(a).X, At(b).X);
        EXPECT_EQ(At(a).Y, At(b).Y);
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(StraightArrowRailTest, TheWalkFollowsTheLeadTheCurveAndTheExtension)
{
    const double lead = 30, ext = 40;
    const TTurnoutEnds e = ExpectedEnds({10, 20}, 45, lead, ext, 1);
    auto t = Turnout(RecordAt(e.T), 2, lead, ext, 1);
    const double arc = Radius * Angle * M_PI / 180;
    TJunctionPoint r;
    // 12 is less than the lead of 30, so the point must lie on the common track before the points,
    // still with the entry heading.
    t->GetDataAt(1, r, 12);
    EXPECT_NEAR(Distance(At(r), Ahead(e.T.At, 45, 12)), 0, 1e-9) << "on the lead";
    EXPECT_NEAR(r.Direction, 45, 1e-9);
    t->GetDataAt(1, r, lead + arc / 2);
    EXPECT_NEAR(Distance(At(r), e.Centre), Radius, 1e-6) << "on the curve";
    // Half the arc gives half the turn: hand 1 subtracts 7.5 from 45, which leaves 37.5.
    EXPECT_NEAR(HeadingGap(r.Direction, 45 - Angle / 2), 0, 1e-9);
    t->GetDataAt(1, r, lead + arc + 25);
    EXPECT_NEAR(Distance(At(r), Ahead(e.CurveEnd, 45 - Angle, 25)), 0, 1e-6) << "on the extension";
}

TEST_F(StraightArrowRailTest, WrongRoutesAndJointsAreReportedOnceAndGiveNothing)
{
    auto t = Turnout(J(0, 0, 0), 2, 0, 0, 0);
    LinkEveryJoint(*t);
    struct Case {
        const char *What;
        std::function<void()> Ask;
        QString Text;
    };
    TJunctionPoint rec;
    // Filled in beforehand so that the null expected after a wrong route proves that the call
    // cleared it, and a stale neighbour cannot lead a caller onwards.
    rec.Neighbour = t.get();
    const Case cases[] = {
        {"GetRouteAt", [&] { EXPECT_EQ(t->GetRouteAt(3), 0); }, QStringLiteral("TStraightArrowRail.GetRouteAt: Wrong JP (3)")},
        {"RouteLength", [&] { EXPECT_EQ(t->RouteLength(2), 0); },
         QStringLiteral("TStraightArrowRail.RouteLength: Wrong route (2)")},
        {"GetDataAt",
         [&] {
             t->GetDataAt(5, rec, 10);
             EXPECT_EQ(rec.Z, -1);
             EXPECT_EQ(rec.Neighbour, nullptr);
             EXPECT_EQ(rec.Owner, t.get());
         },
         QStringLiteral("TStraightArrowRail.GetDataAt: Wrong route (5)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // The cases share one list of boxes, so each counts from where the one before left off.
        const size_t before = Box->Shown.size();
        c.Ask();
        c.Ask();
        c.Ask();
        ASSERT_EQ(Box->Shown.size(), before + 1) << "one box however often it is asked";
        EXPECT_EQ(Box->Shown.back().Message, c.Text);
        EXPECT_EQ(Box->Shown.back().Type, TMsgDlgType::mtError);
        // Repeats hold back only the box; the count still rises with every report, giving 3 for
        // the three calls.
        EXPECT_EQ(ReportCount(c.Text), 3);
    }
}

TEST_F(StraightArrowRailTest, SetRouteKeepsOnlyTheTwoRoutes)
{
    auto t = Turnout(J(0, 0, 0), 2, 0, 0, 0);
    EXPECT_EQ(t->ActiveRoute, 0);
    for (const auto &[asked, kept] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{5, 0}, std::pair{-1, 0}, std::pair{2, 0}}) {
        // Going back to route 1 first separates "falls back to 0" from "leaves the route
        // unchanged". Note that -1 selects route 0 here, while the route queries take it to mean
        // the active route.
        t->SetRoute(1);
        t->SetRoute(asked);
        EXPECT_EQ(t->ActiveRoute, kept) << asked;
    }
}

TEST_F(StraightArrowRailTest, WithoutLeadAndExtensionTheRoutesAreTheStraightAndTheArc)
{
    auto t = Turnout(J(0, 0, 0), 2, 0, 0, 0);
    EXPECT_EQ(t->SubRails().size(), 2u);
    EXPECT_DOUBLE_EQ(t->RouteLength(0), Straight);
    EXPECT_NEAR(t->RouteLength(1), Radius * Angle * M_PI / 180, 1e-12);
    // The length of the piece adds up both routes' rails, 200 + 157.08 = 357.08, and is not the
    // length of either route.
    EXPECT_NEAR(t->GetLength(), Straight + Radius * Angle * M_PI / 180, 1e-12);
}

// ---- copies, heights, mirroring ---------------------------------------------------------------

TEST_F(StraightArrowRailTest, CopyLiesExactlyOnTheOriginalWithoutItsLinks)
{
    for (const TShape &shape : Shapes) {
        const TTurnoutEnds e = ExpectedEnds({-300, 70}, 310, shape.Lead, shape.Ext, shape.Hand);
        for (const auto &[anchor, end] : {std::pair{0, e.S}, std::pair{1, e.D}, std::pair{2, e.T}}) {
            SCOPED_TRACE(testing::Message() << "hand " << int(shape.Hand) << ", anchor " << anchor);
            auto t = Turnout(RecordAt(end), uint8_t(anchor), shape.Lead, shape.Ext, shape.Hand);
            // Height, route and colour are not constructor arguments, so a copy made from the
            // dimensions alone would lose them.
            t->SetAllHeights(12.5);
            t->SetRoute(1);
            t->SetColor(0x00FF00);
            LinkEveryJoint(*t);
            const std::unique_ptr<TRail> copy = t->CreateCopy();
            auto *c = dynamic_cast<TStraightArrowRail *>(copy.get());
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->Anchor, t->Anchor);
            EXPECT_EQ(c->StartJoint, t->StartJoint);
            EXPECT_EQ(c->ActiveRoute, 1);
            EXPECT_EQ(c->MainStraight->Color, TColor(0x00FF00));
            for (int i = 0; i < 3; ++i) {
                ExpectJointAt(c->Joints[size_t(i)], TEnd{At(t->Joints[size_t(i)]), t->Joints[size_t(i)].Direction}, 1e-9);
                EXPECT_EQ(c->Joints[size_t(i)].Z, 12.5);
                EXPECT_EQ(c->Joints[size_t(i)].Neighbour, nullptr);
                // An owner still pointing at the original would dangle once that is deleted, so
                // the copy has to set its own.
                EXPECT_EQ(c->Joints[size_t(i)].Owner, c);
            }
            QString a, b;
            a += t->DefinitionText();
            b += c->DefinitionText();
            EXPECT_EQ(a, b);
        }
    }
}

TEST_F(StraightArrowRailTest, AChangedJointHeightRaisesTheWholeTurnout)
{
    // Both optional lengths are given so that the lead and the extension exist and have to be
    // raised as well.
    auto t = Turnout(J(0, 0, 0), 2, 30, 40, 0);
    TJunctionPoint j = t->Joints[2];
    j.Z = 20;
    t->SetJoint(2, j);
    for (const TJunctionPoint &joint : t->Joints) {
        EXPECT_EQ(joint.Z, 20);
        EXPECT_EQ(joint.Support, spSolid);
    }
    for (const TRail *part : t->SubRails())
        for (const TJunctionPoint &joint : part->Joints)
            EXPECT_EQ(joint.Z, 20);
    // The same height changes nothing but the record itself.
    j = t->Joints[1];
    // Only Support differs from the stored record now, so the other joints must keep the solid
    // support that the height change gave them.
    j.Support = spArch;
    t->SetJoint(1, j);
    EXPECT_EQ(t->Joints[1].Support, spArch);
    EXPECT_EQ(t->Joints[0].Support, spSolid);
}

TEST_F(StraightArrowRailTest, MirrorGivesTheMirrorImageAndExchangesTheNames)
{
    for (const TShape &shape : Shapes) {
        SCOPED_TRACE(testing::Message() << "lead " << shape.Lead << ", hand " << int(shape.Hand));
        const TTurnoutEnds e = ExpectedEnds({100, 40}, 20, shape.Lead, shape.Ext, shape.Hand);
        // Laid from the straight end: mirroring brings it to the points-first form first.
        auto t = Turnout(RecordAt(e.S), 0, shape.Lead, shape.Ext, shape.Hand);
        // No mirror library is set here, so the names are simply exchanged and the piece's own
        // accessories are kept and turned over.
        t->SetMirrorName(QStringLiteral("W15 left"));
        t->SetMirrorPartNumber(QStringLiteral("61121"));
        TRailAccessory flip;
        flip.Points = {{5, 20}};
        flip.Rotation = 30;
        // Flip decides whether the accessory is turned over with the piece: with 1 its X goes from
        // 5 to -5 and its rotation from 30 to -30, with 0 the rotation stays 30.
        flip.Flip = 1;
        t->AddAccessoryGroup(flip, false);
        TRailAccessory keep = flip;
        keep.Flip = 0;
        t->AddAccessoryGroup(keep, false);
        // The axis is the vertical line x = 500, so the points at 100 land on 900 and heading 20
        // becomes 160.
        t->Mirror(true, 500);
        // x → 1000 − x; a heading h → 180 − h.
        const TTurnoutEnds m = ExpectedEnds({900, 40}, 160, shape.Lead, shape.Ext, shape.Hand ^ 1);
        EXPECT_EQ(t->Anchor, 2);
        ExpectJointAt(t->Joints[0], m.T, 1e-9);
        ExpectJointAt(t->Joints[1], m.S, 1e-9);
        ExpectJointAt(t->Joints[2], m.D, 1e-9);
        EXPECT_EQ(t->GetCurveDirection(), shape.Hand ^ 1);
        EXPECT_EQ(t->Name, QStringLiteral("W15 left"));
        EXPECT_EQ(t->PartNumber, QStringLiteral("61121"));
        EXPECT_EQ(t->MirrorName, QStringLiteral("W15"));
        EXPECT_EQ(t->MirrorPartNumber, QStringLiteral("61120"));
        EXPECT_EQ(t->MainStraight->Name, QStringLiteral("W15 left")) << "the label carrier shows the new name";
        EXPECT_EQ(t->Accessories[0][0].Rotation, -30);
        EXPECT_EQ(t->Accessories[0][0].Points[0].X, -5);
        EXPECT_EQ(t->Accessories[1][0].Rotation, 30);
    }
}

TEST_F(StraightArrowRailTest, MirrorTakesTheCounterpartsAccessoriesAndLeavesThePieceWhenThereIsNone)
{
    TFakeLibraryReader reader;
    reader.Paths[QStringLiteral("w.lib")] = QStringLiteral("/lib/w.lib");
    // The reader is given a function that builds the pieces afresh, so ownership can pass to the
    // caller on each load.
    reader.Libraries[QStringLiteral("/lib/w.lib")] = [] {
        std::vector<std::unique_ptr<TRail>> pieces;
        auto left = Turnout(J(0, 0, 0), 2, 0, 0, 1);
        left->SetName(QStringLiteral("W15 left"));
        left->SetPartNumber(QStringLiteral("61121"));
        left->LibraryRef = QStringLiteral("coll/left");
        TRailAccessory signal;
        signal.Name = QStringLiteral("Lamp");
        signal.Points = {{1, 2}};
        left->AddAccessoryGroup(signal, false);
        pieces.push_back(std::move(left));
        return pieces;
    };
    SetLibraryFileReader(&reader);

    auto t = Turnout(J(0, 0, 0), 2, 0, 0, 0);
    t->SetMirrorName(QStringLiteral("W15 left"));
    t->SetMirrorPartNumber(QStringLiteral("61121"));
    t->SetMirrorLibrary(QStringLiteral("w.lib"));
    TRailAccessory own;
    own.Name = QStringLiteral("Own");
    // This group must be gone after mirroring: the counterpart's accessories replace the piece's
    // own and are not added to them.
    t->AddAccessoryGroup(own, false);
    t->Mirror(false, 0);
    ASSERT_EQ(t->AccessoryGroupCount(), 1);
    EXPECT_EQ(t->Accessories[0][0].Name, QStringLiteral("Lamp"));
    EXPECT_EQ(t->LibraryRef, QStringLiteral("coll/left"));
    EXPECT_EQ(t->Name, QStringLiteral("W15 left"));
    EXPECT_EQ(t->GetCurveDirection(), 1);
    EXPECT_TRUE(Shown().isEmpty());

    // A counterpart that is not in its library: the piece stays as it was, and says so once.
    auto lost = Turnout(J(10, 10, 90), 2, 0, 0, 0);
    lost->SetMirrorName(QStringLiteral("W15 missing"));
    lost->SetMirrorPartNumber(QStringLiteral("0"));
    lost->SetMirrorLibrary(QStringLiteral("w.lib"));
    const TJunctionPoints before = lost->Joints;
    lost->Mirror(true, 0);
    lost->Mirror(true, 0);
    // A tolerance of 0 demands that the piece was not moved at all, rather than moved and put back
    // with rounding.
    for (int i = 0; i < 3; ++i)
        ExpectJointAt(lost->Joints[size_t(i)], TEnd{At(before[size_t(i)]), before[size_t(i)].Direction}, 0);
    EXPECT_EQ(lost->Name, QStringLiteral("W15"));
    ASSERT_EQ(Box->Shown.size(), 1u);
    EXPECT_EQ(Box->Shown[0].Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(Box->Shown[0].Message.contains(QStringLiteral("W15 missing")));
    SetLibraryFileReader(nullptr);
}

TEST_F(StraightArrowRailTest, DefinitionLineHoldsTheNormalFormsValues)
{
    auto t = Turnout(J(0, 0, 0), 2, 30.5, 40, 1);
    QString line;
    line += t->DefinitionText();
    // The values after the part number run in the order of the constructor arguments: anchor,
    // straight, radius, angle, lead, extension and hand. Whole numbers carry no decimals, and the
    // line ends in CR LF.
    EXPECT_EQ(line, QStringLiteral("TStraightArrowRail|W15|61120|2|200|600|15|30.5|40|1\r\n"));
    // Once a library reference is set, the line holds just that reference in braces and none of
    // the dimensions.
    t->LibraryRef = QStringLiteral("Coll/W15");
    line.clear();
    line += t->DefinitionText();
    EXPECT_EQ(line, QStringLiteral("{Coll/W15}\r\n"));
}

} // namespace StraightArrowRailTest
