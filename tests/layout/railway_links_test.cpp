// Tests of joint links, free ends, the active free end and snap pairs.
#include "railway_fixture.h"

#include <random>

#include "platform/check.h"
#include "tests/scripted_message_box.h"
#include "switchwork/straight_arrow_rail.h"

namespace RailwayLinksTest {

using namespace RailwayTest;

TEST_F(TRailwayTest, FreeEndsOfOneStraightWrapBothWays)
{
    Plan->AddRail(Straight(0, 0, 0));
    TJunctionPoints ends;
    Plan->GetFreeEnds(TFreeEndFilter::All, ends);
    ASSERT_EQ(ends.size(), 2u);
    Plan->SetCurrentFreePointIndex(1);
    Plan->NextFreePoint();
    EXPECT_EQ(Plan->CurrentFreePoint(), 0);
    Plan->PrevFreePoint();
    EXPECT_EQ(Plan->CurrentFreePoint(), 1);
    Plan->GetRail(0)->SetSelected(true);
    Plan->GetFreeEnds(TFreeEndFilter::Unselected, ends);
    EXPECT_TRUE(ends.empty());
}

TEST_F(TRailwayTest, CurrentFreePointClampsAStaleIndexAndReturnsTheStartPoint)
{
    Plan->SetFreePoint(5, 6, 45, 2);
    TJunctionPoint j;
    Plan->GetCurrentFreePoint(j);
    EXPECT_EQ(j.Owner, nullptr);
    EXPECT_EQ(j.X, 5);
    EXPECT_EQ(j.Direction, 45);
    EXPECT_EQ(j.Structure, 2) << "the bridge mode the editor passed";

    Plan->AddRail(Straight(5, 6, 45));
    Plan->SetCurrentFreePointIndex(9);
    Plan->GetCurrentFreePoint(j);
    EXPECT_EQ(Plan->CurrentFreePoint(), 0);
    EXPECT_EQ(j.Owner, nullptr); // the start point is entry 0

    Plan->SetCurrentFreePointIndex(-1);
    j.Owner = Plan->GetRail(0);
    Plan->GetCurrentFreePoint(j);
    EXPECT_EQ(j.Owner, nullptr);
}

// The count and the entries of the free-end list, read without building it, are those of the list:
// plans of random pieces (some linked end to end, some selected), with and without a shown start
// point, and with a piece handed out for change (its links then unknown to the counts) or not.
TEST_F(TRailwayTest, FreeEndCountAndEntriesAreThoseOfTheList)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> angle(-720, 720), place(-3000, 3000), length(0, 400);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        const int pieces = int(random() % 30);
        TJunctionPoint at = At(place(random), place(random), angle(random));
        for (int i = 0; i < pieces; ++i) {
            std::unique_ptr<TRail> piece;
            if (random() % 3 == 0)
                piece = std::make_unique<TCurvedRail>(QStringLiteral("R"), QStringLiteral("c"), H0Metrics(), at,
                                                      100 + length(random), 1 + angle(random) / 16, 0, false);
            else
                piece = Straight(at.X, at.Y, at.Direction, length(random));
            at = random() % 4 == 0 ? At(place(random), place(random), angle(random)) : piece->Joints.back();
            at.Owner = nullptr;
            at.Neighbour = nullptr;
            Plan->AddRail(std::move(piece));
        }
        Plan->ReconnectAll(false);
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            if (random() % 3 == 0)
                Plan->SetRailSelected(i, true);
        if (round % 2 == 1)
            Plan->SetFreePoint(1.5, -2.25, 33.333, 0);
        Plan->PushUndo();
        if (round % 4 >= 2 && Plan->RailCount() > 0)
            Plan->GetRail(int32_t(random() % uint32_t(Plan->RailCount())))->MoveBy(0, 0);
        TJunctionPoints ends;
        Plan->GetFreeEnds(TFreeEndFilter::All, ends);
        ASSERT_EQ(Plan->FreeEndCount(), int32_t(ends.size()));
        TJunctionPoint end;
        EXPECT_FALSE(Plan->FreeEndEntry(-1, end));
        EXPECT_FALSE(Plan->FreeEndEntry(int32_t(ends.size()), end));
        for (size_t i = 0; i < ends.size(); ++i) {
            ASSERT_TRUE(Plan->FreeEndEntry(int32_t(i), end)) << i;
            EXPECT_EQ(end.Owner, ends[i].Owner) << i;
            EXPECT_EQ(end.X, ends[i].X) << i;
            EXPECT_EQ(end.Y, ends[i].Y) << i;
            EXPECT_EQ(end.Direction, ends[i].Direction) << i;
        }
    }
}

// Two straights whose facing ends are `gap` mm apart along X, the second turned by `turn` degrees
// from opposite, with gauges g1 and g2.
TEST_F(TRailwayTest, ReconnectAllLinksEndsWithinTheTolerances)
{
    struct Case {
        const char *name;
        double x2;   // start of the second piece; the first ends at 100
        double turn; // degrees away from opposite
        double g2;
        bool links;
    } cases[] = {
        {"coincident", 100, 0, 16.5, true},
        {"1.9 mm apart", 101.9, 0, 16.5, true},
        {"2 mm apart", 102, 0, 16.5, false},
        {"1.9 degrees off", 100, 1.9, 16.5, true},
        {"exactly 180 - ALim", 100, 2, 16.5, false},
        {"different gauges", 100, 0, 9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        Plan->AddRail(Straight(0, 0, 0));
        Plan->AddRail(Straight(c.x2, 0, c.turn, 100, c.g2));
        Plan->ReconnectAll(false);
        EXPECT_EQ(LinkOf(0, 1) == 1, c.links);
        EXPECT_EQ(LinkOf(1, 0) == 0, c.links); // symmetric
    }
}

// Ends at X = −1 and X = +1 are 2 mm apart: their magnitudes agree, their positions do not.
TEST_F(TRailwayTest, EndsOnOppositeSidesOfAnAxisDoNotLink)
{
    TDefPrefsRec prefs = Plan->Preferences();
    prefs.JoinDistanceTolerance = 2.5f;
    Plan->SetPreferences(prefs);
    Plan->AddRail(Straight(-101, 0, 0, 100)); // ends at X = −1
    Plan->AddRail(Straight(1, 0, 0, 100));    // starts at X = +1
    Plan->ReconnectAll(false);
    EXPECT_EQ(LinkOf(0, 1), 1); // 2 mm < 2.5 mm: linked
    Plan->Clear();
    prefs.JoinDistanceTolerance = 1.5f;
    Plan->SetPreferences(prefs);
    Plan->AddRail(Straight(-101, 0, 0, 100));
    Plan->AddRail(Straight(1, 0, 0, 100));
    Plan->ReconnectAll(false);
    EXPECT_EQ(LinkOf(0, 1), -1);
}

TEST_F(TRailwayTest, ReconnectAllPicksTheLastPiecesFreeEnd)
{
    AddChain(3);
    Plan->ReconnectAll(true);
    TJunctionPoint j;
    Plan->GetCurrentFreePoint(j);
    EXPECT_EQ(j.Owner, &Plan->ReadRail(2));
    EXPECT_EQ(j.X, 300);
    Plan->SetRailSelected(0, true);
    Plan->ReconnectAll(true);
    EXPECT_EQ(Plan->CurrentFreePoint(), -1);
}

TEST_F(TRailwayTest, ClosedEndSurvivesUnlinking)
{
    Plan->AddRail(Straight(0, 0, 0));
    Plan->AddRail(std::make_unique<TStraightEndRail>("B", "2", H0Metrics(), At(100, 0, 0), 50, false));
    Plan->ReconnectAll(false);
    ASSERT_EQ(LinkOf(1, 0), 0);
    ASSERT_EQ(LinkOf(1, 1), -2);
    Plan->UnlinkRail(Plan->GetRail(1));
    EXPECT_EQ(LinkOf(1, 0), -1);
    EXPECT_EQ(LinkOf(0, 1), -1);
    EXPECT_EQ(LinkOf(1, 1), -2);
    Plan->ReconnectAll(false);
    Plan->UnlinkRails(false);
    EXPECT_EQ(LinkOf(1, 1), -2);
}

TEST_F(TRailwayTest, UnlinkJointsBreaksTheNamedLinks)
{
    AddChain(3);
    TJunctionPoints ends;
    Plan->SetRailSelected(1, true);
    Plan->GetSelectionEnds(false, ends);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(Plan->UnlinkJoints(ends, 7), 2);
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t k = 0; k < 2; ++k)
            EXPECT_EQ(LinkOf(i, k), -1);
    }
}

TEST_F(TRailwayTest, ALinkToAPieceNotInThePlanIsARangeError)
{
    AddChain(2);
    auto stray = Straight(500, 500, 0);
    TRail *a = Plan->GetRail(0);
    a->Joints[0].Neighbour = stray.get();
    EXPECT_THROW(Plan->UnlinkRail(a), EKavroError);
    EXPECT_THROW(Plan->RemoveRail(0), EKavroError);
    EXPECT_EQ(Plan->RailCount(), 2); // nothing changed before the check
    a->Joints[0].Neighbour = nullptr;
}

TEST_F(TRailwayTest, PickFreeEnd)
{
    AddChain(2);
    Plan->SetRailSelected(0, true);
    Plan->SetRailSelected(1, true);
    EXPECT_FALSE(Plan->PickFreeEnd(TJunctionPoint()));
    EXPECT_EQ(Plan->SelectedRailCount(), 2);

    Plan->SetRailSelected(0, false);
    EXPECT_TRUE(Plan->PickFreeEnd(TJunctionPoint())); // piece 1 has one free end, joint 1
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
    TJunctionPoint j;
    Plan->GetCurrentFreePoint(j);
    EXPECT_EQ(j.Owner, &Plan->ReadRail(1));
    EXPECT_EQ(j.X, 200);

    // A free joint that is the editor's height target becomes active whatever is selected; a linked
    // one does not count as a target.
    Plan->SetRailSelected(0, true);
    Plan->SetRailSelected(1, true);
    EXPECT_TRUE(Plan->PickFreeEnd(Plan->ReadRail(0).Joints[0]));
    Plan->GetCurrentFreePoint(j);
    EXPECT_EQ(j.Owner, &Plan->ReadRail(0));
    EXPECT_EQ(j.X, 0);
    Plan->SetRailSelected(0, true);
    Plan->SetRailSelected(1, true);
    EXPECT_FALSE(Plan->PickFreeEnd(Plan->ReadRail(0).Joints[1])) << "two pieces selected";
}

TEST_F(TRailwayTest, SnapPairJoinsADraggedEndWithTheStartPoint)
{
    Plan->SetLibrarySleeperWidth(30);
    Plan->SetFreePoint(0, 0, 0, 0);
    // Dragged piece: its joint 0 points to −X; its marker lies 30 / 1.75 mm ahead of the joint, so
    // a joint at X = 20 puts the marker at X ≈ 2.9, inside the start point's triangle.
    Plan->AddRail(Straight(20, 0, 0));
    Plan->SetRailSelected(0, true);
    TJunctionPoints pairs;
    Plan->FindSnapPairs(View, pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].Owner, nullptr);
    EXPECT_EQ(pairs[1].Owner, &Plan->ReadRail(0));

    Plan->GetRail(0)->MoveBy(100, 0);
    Plan->FindSnapPairs(View, pairs);
    EXPECT_TRUE(pairs.empty());
}

// Links every joint of the reference plan by offering it, in list order, to the whole free-end list,
// and picks the active free end from the built list.
void LinkByScanningTheWholeList(TRailway &reference)
{
    for (int32_t i = 0; i < reference.RailCount(); ++i) {
        TRail *piece = reference.GetRail(i);
        for (int32_t k = 0; k < piece->JointCount(); ++k) {
            TJunctionPoint j = piece->Joints[size_t(k)];
            if (reference.LinkJointToFreeEnd(j))
                piece->SetJoint(k, j);
        }
    }
    reference.SetCurrentFreePointIndex(-7);
    reference.PickLastRailFreeEnd();
}

// Relinks the plan and a copy of it linked by the whole-list scan; every joint must link to the same
// piece, and the active free end must agree. Returns the number of linked joints.
int CompareReconnectWithScan(TRailway &plan, TRailway &reference)
{
    plan.SetCurrentFreePointIndex(-7);
    plan.ReconnectAll(true);
    LinkByScanningTheWholeList(reference);
    EXPECT_EQ(plan.CurrentFreePoint(), reference.CurrentFreePoint());
    int links = 0;
    for (int32_t i = 0; i < reference.RailCount(); ++i) {
        for (int32_t k = 0; k < reference.ReadRail(i).JointCount(); ++k) {
            const TRail *n = reference.ReadRail(i).Joints[size_t(k)].Neighbour;
            const int32_t expected = n ? reference.IndexOfRail(n) : -1;
            const TRail *m = plan.ReadRail(i).Joints[size_t(k)].Neighbour;
            const int32_t actual = m ? plan.IndexOfRail(m) : -1;
            EXPECT_EQ(actual, expected) << "piece " << i << " joint " << k;
            if (actual != expected)
                return links;
            links += expected >= 0;
        }
    }
    return links;
}

// The grid must find exactly the links, in the same order, that offering every joint to the whole
// free-end list finds, and the active free end the built list gives. Dense random plans put many ends
// within the tolerance of several others and on cell borders; every other round shows the start
// point, which comes first in the list.
TEST_F(TRailwayTest, ReconnectAllMatchesAScanOfTheWholeFreeEndList)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> cell(0, 30);
    std::uniform_real_distribution<double> jitter(-1.6, 1.6);
    std::uniform_int_distribution<int> quarter(0, 3);
    std::uniform_int_distribution<int> coin(0, 4);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        TRailway reference;
        Plan->Clear();
        if (round % 2 == 1) {
            Plan->SetFreePoint(3, 4, 90, 0);
            reference.SetFreePoint(3, 4, 90, 0);
        }
        for (int i = 0; i < 400; ++i) {
            const double x = cell(random) * 2.0 + jitter(random);
            const double y = cell(random) * 2.0 + jitter(random);
            const double dir = quarter(random) * 90.0 + jitter(random);
            const double length = coin(random) == 0 ? 2.0 : 4.0 * (1 + quarter(random));
            const double gauge = coin(random) == 0 ? 9 : 16.5;
            Plan->AddRail(Straight(x, y, dir, length, gauge));
            reference.AddRail(Straight(x, y, dir, length, gauge));
        }
        EXPECT_GT(CompareReconnectWithScan(*Plan, reference), 100);
    }
}

// The grid lays out the cells of the box the free ends span, grows its cells where that box is wide,
// and hashes them where the plan is spread wider still; every layout must find the scan's links. Four
// groups of pieces lie `spacing` mm apart round an origin far from zero, on both sides of it, so that
// ends lie on the box's edges and lookups reach past them.
TEST_F(TRailwayTest, ReconnectAllMatchesTheScanHoweverFarApartThePiecesLie)
{
    struct TCase {
        const char *Name;
        double Spacing; ///< mm between the groups
        double Origin;  ///< mm, both coordinates
    };
    const TCase cases[] = {
        {"one group", 0, 0},
        {"groups a metre apart", 1000, -2500},
        {"groups three metres apart", 3000, 1.5e5},
        {"groups ten kilometres apart", 1e7, -3e6},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::mt19937 random(4242);
        std::uniform_int_distribution<int> cell(0, 30), quarter(0, 3), group(0, 3);
        std::uniform_real_distribution<double> jitter(-1.6, 1.6);
        TRailway reference;
        Plan->Clear();
        for (int i = 0; i < 400; ++i) {
            const int g = group(random);
            const double x = c.Origin + (g % 2) * c.Spacing + cell(random) * 2.0 + jitter(random);
            const double y = c.Origin - (g / 2) * c.Spacing + cell(random) * 2.0 + jitter(random);
            const double dir = quarter(random) * 90.0 + jitter(random);
            const double length = 4.0 * (1 + quarter(random));
            Plan->AddRail(Straight(x, y, dir, length));
            reference.AddRail(Straight(x, y, dir, length));
        }
        EXPECT_GT(CompareReconnectWithScan(*Plan, reference), 100);
    }
}

// Crowded spots: many pieces laid exactly on each other, both ways round, so that dozens of ends share
// one place and direction and as many face them; some spots lie a little beside (within the
// tolerance), some ends lie a hair higher, some pieces are turned a little (within the angle tolerance
// or just beyond it) or fan out, so that one place holds many directions, and a fifth of the pieces
// have another gauge, which a facing end passes over. Straights, curves of both hands and turnouts
// mix, so pieces have two or three ends and a piece may face one spot with two of its ends. In the
// last rounds every piece lies up to 1 mm off its spot, so that each end has a place of its own among
// hundreds within the tolerance.
TEST_F(TRailwayTest, ReconnectAllMatchesTheScanWhereManyEndsShareOneSpot)
{
    std::mt19937 random(777);
    std::uniform_int_distribution<int> spot(0, 5), kind(0, 5), coin(0, 4), quarter(0, 3), turn(0, 9);
    std::uniform_real_distribution<double> scatter(-1, 1);
    const double offsets[] = {0, 0, 0, 0.7, -0.4, 1.3};
    const double turns[] = {0, 0, 0, 0, 1.5, -1.9, 2.5, 30, 137.25, -60.5};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        TRailway reference;
        Plan->Clear();
        const bool scattered = round >= 4;
        for (int i = 0; i < 600; ++i) {
            const int at = spot(random);
            const double x = (at % 3) * 100.0 +
                             (scattered ? scatter(random) : coin(random) == 0 ? offsets[spot(random)] : 0);
            const double y = (at / 3) * 100.0 + (scattered ? scatter(random) : 0);
            const double dir = quarter(random) * 90.0 + (round % 2 == 1 ? turns[turn(random)] : 0);
            const double gauge = coin(random) == 0 ? 9 : 16.5;
            const int shape = kind(random);
            auto make = [&]() -> std::unique_ptr<TRail> {
                TJunctionPoint place = At(x, y, dir);
                place.Z = coin(random) == 0 ? 0.1 : 0;
                if (shape < 3)
                    return std::make_unique<TStraightRail>("G1", "1", H0Metrics(gauge), place, 100.0 * (1 + shape % 2),
                                                           false);
                if (shape < 5)
                    return std::make_unique<TCurvedRail>("R1", "2", H0Metrics(gauge), place, 100, 90,
                                                         uint8_t(shape == 4), false);
                return std::make_unique<TStraightArrowRail>("W1", "3", H0Metrics(gauge), place, 2, 100, 100, 90, 0,
                                                            0, uint8_t(coin(random) % 2), false);
            };
            const auto state = random;
            Plan->AddRail(make());
            random = state;
            reference.AddRail(make());
        }
        EXPECT_GT(CompareReconnectWithScan(*Plan, reference), 150);
    }
}

// Straights and curves are linked from what the relink gathered of them, without asking the pieces; a
// pair of them that calls for a warning must still be checked, and one piece of another kind (here a
// turnout) among them is linked by asking it, with its own ends in the right place.
TEST_F(TRailwayTest, ReconnectAllWarnsOfAnIncompatiblePairOfPlainPieces)
{
    KavroTest::TScriptedMessageBox box;
    box.Answer(mrOk, false);
    TRailMetrics roco = H0Metrics();
    roco.Producer = QStringLiteral("Roco");
    roco.ScaleName = QStringLiteral("H0");
    Plan->AddRail(Straight(-100, 0, 0));
    Plan->AddRail(std::make_unique<TStraightRail>("42213", "42213", roco, At(0, 0, 0), 100, false));
    Plan->AddRail(std::make_unique<TStraightRail>("42213", "42213", roco, At(100, 0, 0), 100, false));
    Plan->AddRail(std::make_unique<TStraightArrowRail>("W1", "3", H0Metrics(), At(200, 0, 0), 2, 100, 100, 90, 0, 0,
                                                       uint8_t(0), false));
    const TJunctionPoint &turnoutEnd = Plan->ReadRail(3).Joints[1];
    Plan->AddRail(Straight(turnoutEnd.X, turnoutEnd.Y, turnoutEnd.Direction));
    Plan->UnlinkRails(false);
    Plan->ReconnectAll(false);

    ASSERT_EQ(box.Shown.size(), 1u);
    EXPECT_EQ(box.Shown[0].ExtraText, QStringLiteral("Roco [H0] 42213 (#42213)"));
    for (int32_t i = 0; i + 1 < Plan->RailCount(); ++i) {
        SCOPED_TRACE(i);
        const TRail &piece = Plan->ReadRail(i), &next = Plan->ReadRail(i + 1);
        EXPECT_EQ(piece.Joints[1].Neighbour, &next);
        EXPECT_GE(next.IndexOfNeighbour(&piece), 0);
    }
}

} // namespace RailwayLinksTest
