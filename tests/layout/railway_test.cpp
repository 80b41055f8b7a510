// Tests of the plan document's piece list and whole-plan queries.
#include "railway_fixture.h"

namespace RailwayPiecesTest {

using namespace RailwayTest;

TEST_F(TRailwayTest, RemovingAPieceFreesBothSidesOfItsLinks)
{
    AddChain(3);
    ASSERT_EQ(LinkOf(0, 1), 1);
    ASSERT_EQ(LinkOf(2, 0), 1);
    const TRail *first = &Plan->ReadRail(0);
    const TRail *last = &Plan->ReadRail(2);

    EXPECT_TRUE(Plan->RemoveRail(1, false));

    ASSERT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(first->Joints[1].Neighbour, nullptr);
    EXPECT_EQ(last->Joints[0].Neighbour, nullptr);
    EXPECT_EQ(Plan->UndoTop(), -1); // no push without the flag
}

TEST_F(TRailwayTest, RemovingOutsideTheListChangesNothing)
{
    AddChain(2);
    EXPECT_FALSE(Plan->RemoveRail(-1, true));
    EXPECT_FALSE(Plan->RemoveRail(2, true));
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
            Plan->SetFreePoint(10, 20, 90);
        Plan->AddRail(Straight(10, 20, 90), false);
        Plan->StartPointShown = 0; // as placing the first piece leaves it
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), false, true);
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), false, true);
        ASSERT_EQ(Plan->TrackLayerIndex, 0);

        Plan->RemoveRail(0, false);

        EXPECT_EQ(Plan->StartPointShown != 0, c.startPointSet);
        EXPECT_EQ(Plan->TrackLayerIndex, 2);
        TJunctionPoints ends;
        Plan->GetFreeEnds(TFreeEndFilter::All, ends);
        EXPECT_EQ(ends.size(), c.startPointSet ? 1u : 0u);
    }
}

TEST_F(TRailwayTest, AddingAPieceAfterTheShownStartPointKeepsItFirst)
{
    Plan->SetFreePoint(0, 0, 0);
    const int32_t index = Plan->AddRail(Straight(0, 0, 0), false);
    EXPECT_EQ(index, 0);
    TJunctionPoints ends;
    Plan->GetFreeEnds(TFreeEndFilter::All, ends);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].Owner, nullptr);
    EXPECT_EQ(Plan->CurrentFreePoint, 2); // the new piece's last free joint
}

TEST_F(TRailwayTest, GaugeAndWidthOfAnEmptyPlan)
{
    DefaultTrackWidth = 27;
    EXPECT_EQ(Plan->MinGauge(), 0);
    EXPECT_EQ(Plan->MaxRailWidth(), 27);
    Plan->AddRail(Straight(0, 0, 0, 100, 9), false);
    Plan->AddRail(Straight(0, 50, 0, 100, 16.5), false);
    EXPECT_EQ(Plan->MinGauge(), 9);
    EXPECT_EQ(Plan->MaxRailWidth(), 30);
}

TEST_F(TRailwayTest, MoveRailToEnd)
{
    AddChain(3);
    const TRail *first = &Plan->ReadRail(0);
    EXPECT_EQ(Plan->MoveRailToEnd(2), 2);
    EXPECT_EQ(Plan->MoveRailToEnd(7), 2);
    EXPECT_EQ(Plan->MoveRailToEnd(-1), -1);
    EXPECT_EQ(Plan->MoveRailToEnd(0), 2);
    EXPECT_EQ(&Plan->ReadRail(2), first);
}

TEST_F(TRailwayTest, ExtentsCountHiddenLayersOnlyWhenAsked)
{
    Plan->AddRail(Straight(0, 0, 0, 100), false);
    Plan->AddRail(Straight(500, 0, 0, 100), false);
    Plan->GetRail(1)->SetLayer(3);
    Watch.HiddenLayers = {3};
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
        Plan->SetRailSelected(1, c.selectHidden);
        float minX, maxX, minY, maxY;
        Plan->GetExtents(minX, maxX, minY, maxY, c.includeHidden, c.selectedOnly);
        EXPECT_NEAR(maxX, c.maxX, 1);
        EXPECT_NEAR(maxY, 15, 1); // half the widest sleeper width
    }
    float minX, maxX, minY, maxY;
    Plan->DeselectAll();
    Plan->GetExtents(minX, maxX, minY, maxY, false, true);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 0);
}

TEST_F(TRailwayTest, SupportsFollowTheJointHeightAndReachTheUnselectedNeighbour)
{
    AddChain(2);
    TRail *a = Plan->GetRail(0);
    TRail *b = Plan->GetRail(1);
    a->Joints[1].Z = 10; // the linked end is raised
    b->Joints[0].Z = 10;
    Plan->SetRailSelected(0, true);

    Plan->SetSupports(spFloat);

    EXPECT_EQ(a->Joints[0].Support, spNone);
    EXPECT_EQ(a->Joints[1].Support, spFloat);
    EXPECT_EQ(b->Joints[0].Support, spFloat);
    EXPECT_EQ(b->Joints[1].Support, spNone);
}

TEST_F(TRailwayTest, SupportsOfTheHeightTargetOnBothSides)
{
    AddChain(2);
    Watch.Target = Plan->ReadRail(0).Joints[1];
    Plan->SetSupports(spArch);
    EXPECT_EQ(Plan->ReadRail(0).Joints[1].Support, spArch);
    EXPECT_EQ(Plan->ReadRail(1).Joints[0].Support, spArch);
    EXPECT_EQ(Plan->ReadRail(0).Joints[0].Support, spNone);
}

} // namespace RailwayPiecesTest
