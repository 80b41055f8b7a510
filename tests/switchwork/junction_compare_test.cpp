// The piece comparison the undo history checks its snapshots with, for junctions: a copy equals its
// original whatever was done to it (also laid from another end), and every change a snapshot keeps is
// seen, down to a sub-rail. A piece laid from another end keeps each end's neighbour and gap mark.
#include <functional>
#include <memory>
#include <string>

#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/switchwork/rail_container_support.h"
#include "tests/track/height_setters.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace JunctionCompareTest {

using namespace JunctionTest;

// Each maker returns a fresh piece, laid away from the origin at a heading of its own, so a test
// can alter what it gets without touching the next case. Kinds hands the makers to the copy,
// height and start joint tests, while EveryKeptChangeIsSeen names them directly and relies on the
// exact values given here.
std::unique_ptr<TRail> MakeTurnout()
{
    auto t = std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QStringLiteral("1"), H0(), J(12.3, 45.6, 33.3), 2,
                                                  200, 600, 15, 30, 40, 1, false);
    // The "active route" case below sets route 0, so the turnout has to start on another route. On
    // 0 that case would change nothing and its two EXPECT_FALSE checks would fail.
    t->SetRoute(1);
    return t;
}
// Dir2 has to come out of here as something other than 1, since the "direction byte" case writes 1
// into it and expects a difference.
std::unique_ptr<TRail> MakeCurved()
{
    return std::make_unique<TCurvedArrowRail>(QStringLiteral("BW"), QStringLiteral("2"), H0(), J(-70.1, 3.3, 101.7), 2,
                                              25, 500, 900, 30, 20, 35, 15, 0, 0, false);
}
std::unique_ptr<TRail> MakeInnerTurnoutCurve()
{
    // The 30 gives the inner turnout a diverging extension, which one case lengthens through
    // InnerTurnout->DivergingExt; that part has to exist. The anchor 0 matters too, as another
    // case sets it to 2.
    auto t = std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QStringLiteral("6"), H0(), J(7.7, -8.8, 250.5), 0,
                                                 500, 1000, 20, 12, 80, 30, 1, false);
    // Setting the route on the whole piece must also take the inner turnout off route 0, because a
    // case below sets only the inner turnout to 0 and expects the comparison to notice.
    t->SetRoute(1);
    return t;
}
std::unique_ptr<TRail> MakeThreeway()
{
    auto t = std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QStringLiteral("7"), H0(), J(-3.3, 9.9, 77.7), 0,
                                                  20, 100, 500, 18, 25, 10, 140, 700, 14, 35, 1, false);
    // Route 2 has to leave Turnout2 on a route other than 0, or the case that sets Turnout2 to 0
    // would compare two equal pieces.
    t->SetRoute(2);
    return t;
}
std::unique_ptr<TRail> MakeCrossing()
{
    return std::make_unique<TCrossRail>(QStringLiteral("K"), QStringLiteral("3"), H0(), J(5.5, -7.7, 17), 200, 100, 30,
                                        1, false);
}
std::unique_ptr<TRail> MakeSlip()
{
    // Only the second slip is asked for. The case that sets HasSlip1 to 1 needs the first one
    // absent, and the case that colours SlipCurve2 needs the second one present.
    auto x = std::make_unique<TCrossArrowRail>(QStringLiteral("EKW"), QStringLiteral("4"), H0(), J(1, 2, 210), 240, 200,
                                               15, 0, false, true, false);
    x->SetRoute(3);
    return x;
}

std::unique_ptr<TRail> MakeDoubleCrossover()
{
    // The 30 provides the lead straights, one of which a case lengthens through
    // Turnouts[3]->LeadStraight. Route 1 below likewise has to put Turnouts[1] on a route other
    // than 0.
    auto x = std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV"), QStringLiteral("5"), H0(), J(3, 4, 120), 460,
                                                    62, 600, 15, 30, 40, 1, false);
    x->SetRoute(1);
    return x;
}

// Holds a maker instead of a piece, so every combination of a test starts from an untouched one.
struct TKind {
    const char *Name;
    std::function<std::unique_ptr<TRail>()> Make;
};
// A kind added here is picked up by the copy, height and start joint tests, but not by
// EveryKeptChangeIsSeen, whose cases must be written by hand for its own fields.
const TKind Kinds[] = {{"simple turnout", MakeTurnout},
                       {"curved turnout", MakeCurved},
                       {"curved turnout with inner turnout", MakeInnerTurnoutCurve},
                       {"three-way turnout", MakeThreeway},
                       {"crossing", MakeCrossing},
                       {"slip crossing", MakeSlip},
                       {"double crossover", MakeDoubleCrossover}};

// Apply works through the TRail interface alone, which lets one treatment serve every kind.
struct TTreatment {
    const char *Name;
    std::function<void(TRail &)> Apply;
};
// Each treatment meets each kind: 9 treatments on 7 kinds give 63 pieces, every one compared three
// times.
const TTreatment Treatments[] = {
    {"as made", [](TRail &) {}},
    {"moved", [](TRail &p) { p.MoveBy(13.7f, -0.3f); }},
    {"turned", [](TRail &p) { p.Rotate(33.3f); }},
    {"laid from joint 1", [](TRail &p) { p.ChangeStartJoint(1); }},
    {"laid from joint 2", [](TRail &p) { p.ChangeStartJoint(2); }},
    {"laid from joint 2, then placed again", [](TRail &p) {
         // Joints[0] is read after the start joint has changed, so the point handed to PlaceAt
         // comes from the piece as it now lies. With the two calls swapped, the treatment would
         // end in a start joint change instead of a placing.
         p.ChangeStartJoint(2);
         p.PlaceAt(Reversed(p.Joints[0]));
     }},
    {"laid from joint 1 and back", [](TRail &p) {
         // The copy only has to equal the piece as it is after the way there and back; nothing
         // here compares it with a piece that was never relaid.
         p.ChangeStartJoint(1);
         p.ResetStartJoint();
     }},
    {"mirrored", [](TRail &p) { p.Mirror(true, 55.5); }},
    {"raised, in a tunnel, coloured", [](TRail &p) {
         // Three settings share one treatment, so a failure under this name does not tell which of
         // them the copy lost.
         p.SetAllHeights(12.5);
         p.SetBridgeTunnel(1);
         p.SetColor(clBlue);
     }},
};

class JunctionCompare : public TJunctionFixture {};

TEST_F(JunctionCompare, ACopyEqualsItsOriginalWhateverWasDoneToIt)
{
    for (const TKind &kind : Kinds) {
        for (const TTreatment &t : Treatments) {
            SCOPED_TRACE(testing::Message() << kind.Name << ", " << t.Name);
            const std::unique_ptr<TRail> piece = kind.Make();
            t.Apply(*piece);
            // The copy is taken after the treatment, so it has to carry over the treated state and
            // cannot simply rebuild the piece from its constructor values.
            const std::unique_ptr<TRail> copy = piece->CreateCopy();
            EXPECT_TRUE(copy->SameAs(*piece));
            // SameAs is asked from both sides, because a comparison that looks only at what its
            // own object holds could accept a pair one way and reject it the other.
            EXPECT_TRUE(piece->SameAs(*copy));
            // A copy of the copy shows a value that the first copy compares equal on but fails to
            // pass along.
            EXPECT_TRUE(copy->CreateCopy()->SameAs(*piece));
        }
    }
}

// Each case alters one thing on a copy and expects both directions of SameAs to report it. Several
// changes write straight into a sub-rail and leave the junction's own fields alone, so the
// comparison has to go down into the parts.
TEST_F(JunctionCompare, EveryKeptChangeIsSeen)
{
    struct Case {
        const char *Name;
        std::function<std::unique_ptr<TRail>()> Make;
        std::function<void(TRail &)> Change;
    };
    // These helpers cast to a reference, so a case that pairs a change with the wrong maker throws
    // std::bad_cast instead of writing through a null pointer.
    auto turnout = [](TRail &p) -> TStraightArrowRail & { return dynamic_cast<TStraightArrowRail &>(p); };
    auto curved = [](TRail &p) -> TCurvedArrowRail & { return dynamic_cast<TCurvedArrowRail &>(p); };
    auto inner = [](TRail &p) -> TCurvedArrowRail2 & { return dynamic_cast<TCurvedArrowRail2 &>(p); };
    auto threeway = [](TRail &p) -> TThreewayArrowRail & { return dynamic_cast<TThreewayArrowRail &>(p); };
    auto slip = [](TRail &p) -> TCrossArrowRail & { return dynamic_cast<TCrossArrowRail &>(p); };
    auto crossover = [](TRail &p) -> TDoubleCrossoverRail & { return dynamic_cast<TDoubleCrossoverRail &>(p); };
    // A change must really differ from the maker's value. Steps such as += 1, ^= 1 and
    // FlipDirection do so from any start, but fixed values depend on the maker: Anchor = 0 is a
    // change only because MakeTurnout builds with anchor 2.
    const Case cases[] = {
        {"active route", MakeTurnout, [](TRail &p) { p.SetRoute(0); }},
        {"anchor", MakeTurnout, [&](TRail &p) { turnout(p).Anchor = 0; }},
        {"a sub-rail moved", MakeTurnout, [&](TRail &p) { turnout(p).Curve->MoveBy(0.01f, 0); }},
        {"a sub-rail's length", MakeTurnout, [&](TRail &p) { turnout(p).MainStraight->Length += 1; }},
        {"the curve's hand", MakeTurnout, [&](TRail &p) { turnout(p).Curve->FlipDirection(); }},
        {"the label carrier's name", MakeTurnout, [&](TRail &p) { turnout(p).MainStraight->Name = QStringLiteral("x"); }},
        {"the lead taken away", MakeTurnout, [&](TRail &p) { turnout(p).LeadStraight.reset(); }},
        {"a curve's direction byte", MakeCurved, [&](TRail &p) { curved(p).Dir2 = 1; }},
        {"a curve's radius", MakeCurved, [&](TRail &p) { curved(p).Curve1->Radius += 1; }},
        {"the inner turnout's route", MakeInnerTurnoutCurve, [&](TRail &p) { inner(p).InnerTurnout->SetRoute(0); }},
        {"the inner turnout's extension", MakeInnerTurnoutCurve,
         [&](TRail &p) { inner(p).InnerTurnout->DivergingExt->Length += 1; }},
        {"the second curve's angle", MakeInnerTurnoutCurve, [&](TRail &p) { inner(p).SecondCurve->Angle += 1; }},
        {"the anchor of the piece", MakeInnerTurnoutCurve, [&](TRail &p) { inner(p).Anchor = 2; }},
        {"the second turnout's route", MakeThreeway, [&](TRail &p) { threeway(p).Turnout2->SetRoute(0); }},
        {"the first turnout's lead", MakeThreeway, [&](TRail &p) { threeway(p).Turnout1->LeadStraight->Length += 1; }},
        {"the second turnout's curve", MakeThreeway, [&](TRail &p) { threeway(p).Turnout2->Curve->FlipDirection(); }},
        {"the three-way anchor", MakeThreeway, [&](TRail &p) { threeway(p).Anchor = 3; }},
        {"crossing angle", MakeCrossing, [](TRail &p) { dynamic_cast<TCrossRail &>(p).CrossAngle += 1; }},
        {"IL", MakeCrossing, [](TRail &p) { dynamic_cast<TCrossRail &>(p).Hand ^= 1; }},
        {"a slip flag", MakeSlip, [&](TRail &p) { slip(p).HasSlip1 = 1; }},
        {"a slip curve's colour", MakeSlip, [&](TRail &p) { slip(p).SlipCurve2->Color = clRed; }},
        {"track spacing", MakeDoubleCrossover, [&](TRail &p) { crossover(p).TrackSpacing += 1; }},
        {"a turnout's curve", MakeDoubleCrossover, [&](TRail &p) { crossover(p).Turnouts[2]->Curve->FlipDirection(); }},
        {"a turnout's lead", MakeDoubleCrossover, [&](TRail &p) { crossover(p).Turnouts[3]->LeadStraight->Length += 1; }},
        {"a turnout's route", MakeDoubleCrossover, [&](TRail &p) { crossover(p).Turnouts[1]->SetRoute(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TRail> piece = c.Make();
        const std::unique_ptr<TRail> copy = piece->CreateCopy();
        // Without this check a copy that was already different would satisfy both EXPECT_FALSE
        // lines for the wrong reason. A failure here ends the whole test, so the cases after it do
        // not run.
        ASSERT_TRUE(copy->SameAs(*piece));
        c.Change(*copy);
        EXPECT_FALSE(copy->SameAs(*piece));
        EXPECT_FALSE(piece->SameAs(*copy));
    }
    // Another class with the same joints is another piece.
    EXPECT_FALSE(MakeCrossing()->SameAs(*MakeSlip()));
}

// Heights and supports reach a junction in many ways; after every one the junction, its parts included,
// must equal the copy an undo snapshot takes. Turntables and pieces made of parts as well.
TEST_F(JunctionCompare, EveryWayOfSettingHeightsAndSupportsKeepsThePieceEqualToItsCopy)
{
    // Kinds is constant, so a local list takes the two additions; the turntable and the piece of
    // parts are therefore not run through Treatments.
    std::vector<TKind> kinds(std::begin(Kinds), std::end(Kinds));
    kinds.push_back({"turntable", [] {
                         return std::unique_ptr<TRail>(std::make_unique<TTurntableRail>(
                             QStringLiteral("DS"), QStringLiteral("7286"), H0(), J(2, 3, 40), 300, 340, 10, 6,
                             TIntArray{}, true, false));
                     }});
    kinds.push_back({"piece of parts", [] { return std::unique_ptr<TRail>(RailContainerTest::Turnout(H0(), J(9, 8, 65))); }});
    // Lists the piece's own joints in index order, without directions and without the joints of
    // sub-rails, so two dumps can agree while the pieces differ. The cast to int makes the support
    // print as a number.
    const auto dump = [](const TRail &p) {
        std::string text;
        for (const TJunctionPoint &j : p.Joints)
            text += "(" + std::to_string(j.X) + ", " + std::to_string(j.Y) + ", " + std::to_string(j.Z) + ") s" +
                    std::to_string(int(j.Support)) + "\n";
        return text;
    };
    for (const TKind &kind : kinds)
        HeightSettersTest::ExpectEveryCopyEqualsItsPiece(kind.Name, kind.Make, dump);
}

// The plan writer lays every junction from joint 0 again, so a gap mark that stayed with its joint
// index would be saved on another physical end.
TEST_F(JunctionCompare, LaidFromAnotherEndEachEndKeepsItsNeighbourAndGapMark)
{
    for (const TKind &kind : Kinds) {
        // Starts at 1 because joint 0 is already the start. The maker is called just to learn the
        // joint count; the piece under test is made separately below.
        for (int32_t joint = 1; joint < kind.Make()->JointCount(); ++joint) {
            SCOPED_TRACE(testing::Message() << kind.Name << ", laid from joint " << joint);
            const std::unique_ptr<TRail> piece = kind.Make();
            LinkEveryJoint(*piece);
            std::vector<TCoord> ends;
            for (int32_t k = 0; k < piece->JointCount(); ++k) {
                // Marks run from 1, so a four-joint piece carries 1, 2, 3 and 4: each end can be
                // told apart, and a mark that was lost and reads 0 matches none of them. The
                // position is stored under the same k.
                piece->Joints[size_t(k)].GapCode = uint8_t(k + 1);
                ends.push_back(At(piece->Joints[size_t(k)]));
            }
            // Taken before the start joint changes and ordered by place, since joint indexes may
            // name other ends afterwards.
            const std::vector<TJointLink> before = LinksByPlace(*piece);
            piece->ChangeStartJoint(joint);
            ExpectSameEndsAndNeighbours(*piece, before);
            for (size_t k = 0; k < ends.size(); ++k) {
                // Finds the end by its recorded position. The ASSERT_GE comes before the index is
                // used, as a negative one cast to size_t would reach far outside Joints.
                const int32_t now = JointIndexAt(*piece, ends[k]);
                ASSERT_GE(now, 0);
                // The end once at index 2 must still carry 3, whatever index it has now.
                EXPECT_EQ(piece->Joints[size_t(now)].GapCode, k + 1) << "the end that was joint " << k;
            }
        }
    }
}

} // namespace JunctionCompareTest
