// Tests of the undo history and of the sharing of unchanged pieces between snapshots.
#include "railway_fixture.h"

namespace RailwayUndoTest {

using namespace RailwayTest;

TEST_F(TRailwayTest, DepthTwoKeepsTheLastThreeSnapshots)
{
    Plan->SetUndoDepth(2);
    for (int i = 0; i < 3; ++i)
        Plan->AddRail(Straight(i * 100, 0, 0), true);
    Plan->AddRail(Straight(300, 0, 0), true); // a fourth push drops the first snapshot
    EXPECT_EQ(Plan->UndoTop(), 2);
    EXPECT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 3);
    EXPECT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_FALSE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(LinkOf(0, 1), 1); // relinked after the restore
}

TEST_F(TRailwayTest, APushAfterUndoDropsTheRedoTail)
{
    Plan->PushUndo();
    Plan->AddRail(Straight(0, 0, 0), true);
    Plan->AddRail(Straight(100, 0, 0), true);
    ASSERT_TRUE(Plan->Undo());
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RedoCount(), 2);
    EXPECT_TRUE(Plan->Redo());
    EXPECT_EQ(Plan->RailCount(), 1);
    Plan->AddRail(Straight(0, 50, 0), true);
    EXPECT_EQ(Plan->RedoCount(), 0);
    EXPECT_FALSE(Plan->Redo());
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_FALSE(Plan->UndoRecord(3).Filled);
}

TEST_F(TRailwayTest, OnlyPushesAfterTheFirstMarkThePlanChanged)
{
    Plan->PushUndo();
    EXPECT_EQ(Watch.PlanChangedCount, 0);
    Plan->PushUndo();
    EXPECT_EQ(Watch.PlanChangedCount, 1);
    Plan->ClearUndo();
    Plan->PushUndo();
    EXPECT_EQ(Watch.PlanChangedCount, 1);
}

TEST_F(TRailwayTest, UndoDepthIsClampedAndCutRecordsAreFreed)
{
    Plan->SetUndoDepth(0);
    EXPECT_EQ(Plan->UndoRecordCount(), 2);
    Plan->SetUndoDepth(500);
    EXPECT_EQ(Plan->UndoRecordCount(), 101);

    Plan->ClearUndo();
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), false, true);
    for (int i = 0; i < 4; ++i) {
        static_cast<TBoxFigure *>(Plan->GetFigure(0))->Corners[0].X = -i; // one version per snapshot
        Plan->PushUndo();
    }
    EXPECT_EQ(TBoxFigure::Alive, 1 + 4);
    Plan->SetUndoDepth(1);
    EXPECT_EQ(Plan->UndoLast(), 1);
    // Record 2's copy is gone; record 3's stays, as the copy the plan on screen equals.
    EXPECT_EQ(TBoxFigure::Alive, 1 + 3);
    Plan->ClearUndo();
    EXPECT_EQ(TBoxFigure::Alive, 1);
}

TEST_F(TRailwayTest, ReplaceAndDiscardTheLastSnapshot)
{
    Plan->ReplaceLastUndo(); // empty ring: stores the plan
    EXPECT_EQ(Plan->UndoTop(), 0);
    Plan->AddRail(Straight(0, 0, 0), true);
    Plan->GetRail(0)->MoveBy(5, 0);
    Plan->ReplaceLastUndo();
    EXPECT_EQ(Plan->UndoTop(), 1);
    EXPECT_EQ(Plan->UndoRecord(1).Rails.At(0)->Joints[0].X, 5);
    Plan->DiscardLastUndo();
    EXPECT_EQ(Plan->UndoTop(), 0);
    EXPECT_EQ(Plan->RailCount(), 1); // the plan itself is untouched
}

TEST_F(TRailwayTest, UndoRestoresLayersFreePointAndTrackLayer)
{
    Watch.Layers = {{"Tracks", true, true}, {"", false, false}};
    Watch.Active = 1;
    Plan->AddRail(Straight(0, 0, 0), false);
    Plan->PushUndo();
    Plan->TrackLayerIndex = 0;
    Watch.Layers = {};
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), false, false);
    Plan->SetCurrentFreePointIndex(-1);
    Plan->PushUndo();
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Watch.RestoredLayers, (TLayers{{"Tracks", true, true}, {"", false, false}}));
    EXPECT_EQ(Watch.Active, 1);
    EXPECT_EQ(Plan->CurrentFreePoint, 1);
    EXPECT_EQ(Plan->FigureCount(), 0);
    EXPECT_EQ(Watch.UndoStepCount, 1);
}

// A one-piece move shares every other piece with the previous snapshot; undo brings the move back
// and the links with it.
TEST_F(TRailwayTest, SnapshotsShareUnchangedPieces)
{
    AddChain(300);
    Plan->PushUndo();
    TRail *moved = Plan->GetRail(150);
    Plan->UnlinkRail(moved);
    moved->MoveBy(0, 40);
    Plan->PushUndo();

    const TUndoRec &before = Plan->UndoRecord(0);
    const TUndoRec &after = Plan->UndoRecord(1);
    for (size_t i = 0; i < 300; ++i)
        EXPECT_EQ(before.Rails.At(i) == after.Rails.At(i), i != 150) << i;
    size_t shared = 0;
    for (size_t c = 0; c < after.Rails.ChunkCount(); ++c)
        shared += after.Rails.SharesChunk(before.Rails, c);
    EXPECT_EQ(shared, after.Rails.ChunkCount() - 1);

    const TRail *kept = &Plan->ReadRail(10);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(&Plan->ReadRail(10), kept); // unchanged pieces are taken over, not copied again
    EXPECT_EQ(Plan->ReadRail(150).Joints[0].Y, 0);
    EXPECT_EQ(LinkOf(149, 1), 150);
    EXPECT_EQ(LinkOf(150, 1), 151);
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Plan->ReadRail(150).Joints[0].Y, 40);
    EXPECT_EQ(LinkOf(149, 1), -1);
}

TEST_F(TRailwayTest, ChangesReportedByPointerAreSnapshotted)
{
    AddChain(2);
    Plan->PushUndo();
    TRail *piece = Plan->GetRail(1);
    Plan->PushUndo();
    piece->Joints[1].Z = 12; // changed through a pointer taken before the last push
    Plan->MarkRailChanged(piece);
    Plan->PushUndo();
    EXPECT_EQ(Plan->UndoRecord(2).Rails.At(1)->Joints[1].Z, 12);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->ReadRail(1).Joints[1].Z, 0);
}

TEST_F(TRailwayTest, SelectionIsPartOfTheSnapshot)
{
    AddChain(3);
    Plan->PushUndo();
    Plan->SelectAll(TSelectWhat::Pieces);
    Plan->PushUndo();
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Plan->SelectedRailCount(), 3);
}

} // namespace RailwayUndoTest
