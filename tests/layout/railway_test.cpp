// Tests of the plan document's piece list and whole-plan queries.
#include "railway_fixture.h"
#include "tests/pushed_undo.h"

namespace RailwayPiecesTest {

using namespace RailwayTest;

// Takes the middle piece out of a linked chain of three. Both neighbours must lose their pointer
// to it, since a Neighbour left in place would go on pointing at a piece that is gone.
TEST_F(TRailwayTest, RemovingAPieceFreesBothSidesOfItsLinks)
{
    AddChain(3);
    ASSERT_EQ(LinkOf(0, 1), 1);
    ASSERT_EQ(LinkOf(2, 0), 1);
    // The outer pieces are held by address because the removal shifts the indices: the last piece
    // goes from index 2 to index 1. The test relies on the remaining pieces staying where they are
    // in memory.
    const TRail *first = &Plan->ReadRail(0);
    const TRail *last = &Plan->ReadRail(2);

    EXPECT_TRUE(Plan->RemoveRail(1));

    ASSERT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(first->Joints[1].Neighbour, nullptr);
    EXPECT_EQ(last->Joints[0].Neighbour, nullptr);
    EXPECT_EQ(Plan->UndoTop(), -1); // no push without the flag
}

// The editor's picked height joint points into a piece: every operation that frees pieces or deselects them
// tells the listener to let it go before anything can draw it; moving and selecting keep it.
TEST_F(TRailwayTest, FreeingOrDeselectingPiecesLetsThePickedHeightJointGo)
{
    struct Case {
        const char *name;
        void (*operation)(TRailway &);
        bool letGo;
        bool undoFirst = false; ///< the pick is made after an undo step, for the redo
    };
    // The first case removes piece 2 while the picked joint belongs to piece 1, so the listener is
    // told to let go even when another piece is the one that goes. The last field is set for the
    // redo case alone, as Redo needs an undone step to bring back.
    const Case cases[] = {
        {"a piece removed", [](TRailway &p) { p.RemoveRail(2); }, true},
        {"the selection deleted", [](TRailway &p) { p.DeleteSelection(); }, true},
        {"the selection cleared", [](TRailway &p) { p.DeselectAll(); }, true},
        {"the plan emptied", [](TRailway &p) { p.Clear(); }, true},
        {"an undo step", [](TRailway &p) { p.Undo(); }, true},
        {"a redo step", [](TRailway &p) { p.Redo(); }, true, true},
        {"all selected", [](TRailway &p) { p.SelectAll(TSelectWhat::Pieces); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        Plan->ClearUndo();
        AddChain(3);
        Plan->PushUndo();
        // Selecting between the two pushes makes the snapshots differ, gives Undo a step to take
        // back and gives the delete and deselect cases a selection to work on.
        Plan->SetRailSelected(1, true);
        Plan->PushUndo();
        if (c.undoFirst)
            Plan->Undo();
        // The pick and the counter are set last: the pushes and the optional undo above may
        // already have told the listener, and that must not count for the operation under test.
        Watch.Target = Plan->ReadRail(1).Joints[0];
        Watch.HeightTargetClears = 0;
        c.operation(*Plan);
        EXPECT_EQ(Watch.Target.Owner == nullptr, c.letGo);
        EXPECT_EQ(Watch.HeightTargetClears > 0, c.letGo);
    }
}

// With two pieces the valid indices are 0 and 1, so -1 and 2 lie just outside on either side.
// RemoveRail answers false there, while GetRail and ReadRail throw. PushedUndo hands the result
// on, and UndoTop at -1 shows that a refused removal leaves no snapshot.
TEST_F(TRailwayTest, RemovingOutsideTheListChangesNothing)
{
    AddChain(2);
    EXPECT_FALSE(PushedUndo(*Plan, Plan->RemoveRail(-1)));
    EXPECT_FALSE(PushedUndo(*Plan, Plan->RemoveRail(2)));
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(LinkOf(0, 1), 1);
    EXPECT_EQ(Plan->UndoTop(), -1);
    EXPECT_THROW(Plan->GetRail(2), EKavroError);
    EXPECT_THROW(Plan->ReadRail(-1), EKavroError);
}

TEST_F(TRailwayTest, RemovingTheLastPieceShowsASetStartPointAgain)
{
    struct Case {
        const char *name;
        bool startPointSet;
    } cases[] = {{"start point set", true}, {"plan loaded without start point", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        if (c.startPointSet)
            Plan->SetFreePoint(10, 20, 90, 0);
        Plan->AddRail(Straight(10, 20, 90));
        Plan->SetStartPointShown(0); // as placing the first piece leaves it
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), true);
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), true);
        // Both figures were added without moving the track layer, which is still 0. Once the last
        // piece is gone the expected index is 2, the number of figures.
        ASSERT_EQ(Plan->TrackLayerIndex(), 0);

        Plan->RemoveRail(0);

        // The start point comes back only where SetFreePoint was called for this case. The second
        // case therefore also needs Clear to forget the point set by the first one; its free-end
        // list then stays empty.
        EXPECT_EQ(Plan->StartPointShown() != 0, c.startPointSet);
        EXPECT_EQ(Plan->TrackLayerIndex(), 2);
        TJunctionPoints ends;
        Plan->GetFreeEnds(TFreeEndFilter::All, ends);
        EXPECT_EQ(ends.size(), c.startPointSet ? 1u : 0u);
    }
}

// The list holds three ends: the start point as entry 0, which has no owner, then joints 0 and 1
// of the piece as entries 1 and 2. The start point is no piece, so AddRail still returns index 0.
TEST_F(TRailwayTest, AddingAPieceAfterTheShownStartPointKeepsItFirst)
{
    Plan->SetFreePoint(0, 0, 0, 0);
    const int32_t index = Plan->AddRail(Straight(0, 0, 0));
    EXPECT_EQ(index, 0);
    TJunctionPoints ends;
    Plan->GetFreeEnds(TFreeEndFilter::All, ends);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].Owner, nullptr);
    EXPECT_EQ(Plan->CurrentFreePoint(), 2); // the new piece's last free joint
}

// The plan's pieces, links and free ends as text, to compare two plans built different ways.
std::string PlanState(const TRailway &plan)
{
    std::string text;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &p = plan.ReadRail(i);
        text += p.Name.toStdString() + ":";
        for (const TJunctionPoint &j : p.Joints) {
            // Links are written as list indices, since addresses differ between two plans. A joint
            // that is its own neighbour is a closed end and gets -2; it is tested before the
            // lookup, which would otherwise give the piece's own index.
            const int32_t link = !j.Neighbour ? -1 : j.Neighbour == &p ? -2 : plan.IndexOfRail(j.Neighbour);
            text += " (" + std::to_string(j.X) + "," + std::to_string(j.Y) + "," + std::to_string(j.Direction) +
                    "->" + std::to_string(link) + ")";
        }
        text += "\n";
    }
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    text += "ends " + std::to_string(ends.size()) + " active " + std::to_string(plan.CurrentFreePoint());
    return text;
}

TEST_F(TRailwayTest, AppendRailsGivesTheStateOfOneByOneAdding)
{
    // Pieces as a plan file holds them: unlinked, end to end, one with a closed end.
    const auto makePieces = [] {
        // Builds a new set on each call because adding moves the pieces into a plan, and two plans
        // need the same ones.
        std::vector<std::unique_ptr<TRail>> pieces;
        for (int i = 0; i < 4; ++i)
            pieces.push_back(Straight(1000 + i * 100.0, 0, 0));
        pieces.push_back(std::make_unique<TCurvedRail>("R1", "2", H0Metrics(), At(1400, 0, 0), 360, 30, 0, false));
        TJunctionPoint closed;
        // Closes the far end of the third straight, at X = 1300, by making the piece its own
        // neighbour. The fourth straight starts there and must stay unlinked. Moving the
        // unique_ptr later does not move the piece, so the self link stays valid.
        pieces[2]->GetJoint(1, closed);
        closed.Neighbour = pieces[2].get();
        pieces[2]->SetJoint(1, closed);
        return pieces;
    };
    struct Case {
        const char *name;
        int existing;        ///< linked pieces in the plan before
        bool startPointShown;
        int appended;        ///< how many of the made pieces are appended
    } cases[] = {
        {"empty plan", 0, false, 5},
        {"after a chain, start point shown", 2, true, 5},
        {"one piece", 1, false, 1},
        {"nothing appended", 2, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRailway oneByOne;
        TRailway bulk;
        oneByOne.SetObserver(&Watch);
        bulk.SetObserver(&Watch);
        for (TRailway *plan : {&oneByOne, &bulk}) {
            if (c.startPointShown)
                plan->SetFreePoint(-50, 0, 180, 0);
            for (int i = 0; i < c.existing; ++i)
                plan->AddRail(Straight(i * 100.0, 0, 0));
            plan->ReconnectAll(false);
            // Both plans start with entry 0 active, so the comparison shows whether appending
            // picks the same free end as adding. With nothing appended the entry must stay as it
            // is.
            plan->SetCurrentFreePointIndex(0);
        }
        std::vector<std::unique_ptr<TRail>> pieces = makePieces();
        // Cuts the made pieces down to the first few: 1 keeps the straight at X = 1000, 0 leaves
        // an empty list to append.
        pieces.resize(size_t(c.appended));
        for (auto &piece : pieces)
            oneByOne.AddRail(std::move(piece));
        pieces = makePieces();
        pieces.resize(size_t(c.appended));

        // The result is the index of the first appended piece, which equals the count before the
        // call, also when nothing is appended.
        EXPECT_EQ(bulk.AppendRails(std::move(pieces)), c.existing);

        EXPECT_EQ(PlanState(bulk), PlanState(oneByOne));
        // A piece added afterwards finds its free end from the counts the append left.
        for (TRailway *plan : {&oneByOne, &bulk})
            plan->AddRail(Straight(3000, 500, 90));
        EXPECT_EQ(PlanState(bulk), PlanState(oneByOne));
        // The snapshot copies every appended piece, and undo brings back the same plan.
        for (TRailway *plan : {&oneByOne, &bulk}) {
            plan->PushUndo();
            plan->ReconnectAll(true);
            // Turning the last piece makes the second snapshot differ from the first, so the undo
            // below has a real change to take back.
            plan->GetRail(plan->RailCount() - 1)->RotateAround(TCoord{0, 0}, 90);
            plan->PushUndo();
            ASSERT_TRUE(plan->Undo());
        }
        EXPECT_EQ(PlanState(bulk), PlanState(oneByOne));
        // The extra 1 is the piece added at X = 3000 after the append: two existing and five
        // appended pieces give a record of 8.
        EXPECT_EQ(bulk.UndoRecord(0).Rails.Size(), size_t(c.existing + c.appended + 1));
    }
}

TEST_F(TRailwayTest, GaugeAndWidthOfAnEmptyPlan)
{
    // The default differs from the 30 mm of the test pieces, so the result tells whether the width
    // came from the fallback or from a piece. The smallest gauge has no such fallback and is 0
    // without pieces.
    DefaultTrackWidth = 27;
    EXPECT_EQ(Plan->MinGauge(), 0);
    EXPECT_EQ(Plan->MaxRailWidth(), 27);
    Plan->AddRail(Straight(0, 0, 0, 100, 9));
    Plan->AddRail(Straight(0, 50, 0, 100, 16.5));
    EXPECT_EQ(Plan->MinGauge(), 9);
    EXPECT_EQ(Plan->MaxRailWidth(), 30);
}

TEST_F(TRailwayTest, MoveRailToEnd)
{
    AddChain(3);
    const TRail *first = &Plan->ReadRail(0);
    // The result is the index where the piece ends up. Piece 2 is last already, and an index past
    // the end also answers with the last index; a negative one is handed back as -1.
    EXPECT_EQ(Plan->MoveRailToEnd(2), 2);
    EXPECT_EQ(Plan->MoveRailToEnd(7), 2);
    EXPECT_EQ(Plan->MoveRailToEnd(-1), -1);
    EXPECT_EQ(Plan->MoveRailToEnd(0), 2);
    EXPECT_EQ(&Plan->ReadRail(2), first);
}

TEST_F(TRailwayTest, ExtentsCountHiddenLayersOnlyWhenAsked)
{
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->AddRail(Straight(500, 0, 0, 100));
    Plan->GetRail(1)->SetLayer(3);
    HideLayers({3});
    struct Case {
        const char *name;
        bool includeHidden, selectedOnly, selectHidden;
        float maxX;
    } cases[] = {
        {"visible only", false, false, false, 100},
        {"hidden included", true, false, false, 600},
        {"selected piece on a hidden layer", false, true, true, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The piece on the hidden layer spans X = 500 to 600. In the third case it counts because
        // it is selected, although hidden layers are not asked for.
        Plan->SetRailSelected(1, c.selectHidden);
        float minX, maxX, minY, maxY;
        Plan->GetExtents(minX, maxX, minY, maxY, c.includeHidden, c.selectedOnly);
        EXPECT_NEAR(maxX, c.maxX, 1);
        EXPECT_NEAR(maxY, 15, 1); // half the widest sleeper width
    }
    float minX, maxX, minY, maxY;
    // The last case left piece 1 selected. With nothing selected, a query for the selection alone
    // must give zeros and not limits that were never filled in.
    Plan->DeselectAll();
    Plan->GetExtents(minX, maxX, minY, maxY, false, true);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 0);
}

// An empty junction point means there is no height target, so the selection decides. Piece 0 gets
// a support at its raised joint and none at its joint on the ground. The joint linked to the
// raised one gets the same support although its piece is not selected; the far joint of that piece
// does not.
TEST_F(TRailwayTest, SupportsFollowTheJointHeightAndReachTheUnselectedNeighbour)
{
    AddChain(2);
    TRail *a = Plan->GetRail(0);
    TRail *b = Plan->GetRail(1);
    a->Joints[1].Z = 10; // the linked end is raised
    b->Joints[0].Z = 10;
    Plan->SetRailSelected(0, true);

    Plan->SetSupports(spFloat, TJunctionPoint());

    EXPECT_EQ(a->Joints[0].Support, spNone);
    EXPECT_EQ(a->Joints[1].Support, spFloat);
    EXPECT_EQ(b->Joints[0].Support, spFloat);
    EXPECT_EQ(b->Joints[1].Support, spNone);
}

// Here a joint is passed as the target and nothing is selected or raised first. The support goes
// to that joint and to the one linked to it, and the other end of the piece stays without.
TEST_F(TRailwayTest, SupportsOfTheHeightTargetOnBothSides)
{
    AddChain(2);
    Plan->SetSupports(spArch, Plan->ReadRail(0).Joints[1]);
    EXPECT_EQ(Plan->ReadRail(0).Joints[1].Support, spArch);
    EXPECT_EQ(Plan->ReadRail(1).Joints[0].Support, spArch);
    EXPECT_EQ(Plan->ReadRail(0).Joints[0].Support, spNone);
}

} // namespace RailwayPiecesTest
