// Tests of the undo history and of the sharing of unchanged pieces between snapshots.
#include <functional>
#include <sstream>
#include <string>

#include "layout/railway_figure_list.h"
#include "railway_fixture.h"
#include "track/rail_accessory.h"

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
    const TLayers layers{{"Tracks", true, true}, {"", false, false, TLayerState::Unset}};
    Plan->SetLayers(layers, 1);
    Plan->AddRail(Straight(0, 0, 0), false);
    Plan->PushUndo();
    Plan->TrackLayerIndex = 0;
    Plan->ResetLayers(0);
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), false, false);
    Plan->SetCurrentFreePointIndex(-1);
    Plan->PushUndo();
    Watch.LayersChangedCount = 0;
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->Layers(), layers);
    EXPECT_EQ(Plan->ActiveLayer(), 1);
    EXPECT_GT(Watch.LayersChangedCount, 0) << "the layers window is told";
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

// What an undo snapshot holds of the plan, as text: pieces with their geometry, selection, layer,
// supports and accessory groups; figures; the baseboard; the active free end; the track layer; the
// layers and the background picture. Links
// are left out: snapshots hold none, and every step relinks. So are the pieces' KeepHeights and the
// figures' point handles, which copies do not carry.
std::string SnapshotState(const TRailway &plan)
{
    std::ostringstream text;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &p = plan.ReadRail(i);
        text << p.Name.toStdString() << " sel" << p.Selected << " layer" << p.Layer;
        for (const TJunctionPoint &j : p.Joints)
            text << " (" << j.X << "," << j.Y << "," << j.Z << "," << j.Direction << " s" << int(j.Support) << ")";
        for (const TRailAccessories &g : p.Accessories)
            text << " acc" << g.size() << "/" << int(g[0].Selected) << int(g[0].Picked);
        text << "\n";
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &f = plan.ReadFigure(i);
        text << "fig" << (f.IsGroup() ? 'G' : static_cast<const TBoxFigure &>(f).Tag) << " sel" << f.Selected
             << " layer" << f.Layer << " leaves" << f.LeafCount() << "\n";
    }
    text << "bb" << plan.Baseboard.PointCount() << "/" << int(plan.Baseboard.Selected) << " free"
         << plan.CurrentFreePoint << " tl" << plan.TrackLayerIndex << "\n";
    for (int32_t i = 0; i < plan.LayerCount(); ++i) {
        const TLayerRec &layer = plan.Layers()[size_t(i)];
        text << "layer " << plan.LayerCaption(i).toStdString() << " named" << layer.Named << " checked"
             << layer.Visible << " state" << layer.State << "\n";
    }
    text << "active" << plan.ActiveLayer() << " bi " << plan.Background().FileName.toStdString() << " "
         << plan.Background().Width << "x" << plan.Background().Height;
    return text.str();
}

// Every public operation that changes the plan is one undo step: undo brings back exactly the plan
// before it, redo the plan after it. A piece or figure changed without being reported would keep the
// previous snapshot's copy and survive the undo.
TEST_F(TRailwayTest, UndoRestoresTheChangeOfEveryOperation)
{
    using TStep = std::function<void(TRailway &)>;
    const TStep none = [](TRailway &) {};
    const auto figure = [](char tag, bool selected) {
        auto f = std::make_unique<TBoxFigure>(10, 10, 20, 20);
        f->Tag = tag;
        f->Selected = selected;
        return f;
    };
    const auto selectPiece = [](int32_t i) { return [i](TRailway &p) { p.SetRailSelected(i, true); }; };
    struct Case {
        const char *name;
        TStep prepare; ///< runs before the snapshot the undo returns to
        TStep change;
    } cases[] = {
        {"AddRail", none, [](TRailway &p) { p.AddRail(Straight(300, 0, 0), false); }},
        {"AppendRails", none,
         [](TRailway &p) {
             std::vector<std::unique_ptr<TRail>> pieces;
             pieces.push_back(Straight(300, 0, 0));
             pieces.push_back(Straight(400, 0, 0));
             p.AppendRails(std::move(pieces));
         }},
        {"RemoveRail", none, [](TRailway &p) { p.RemoveRail(1, false); }},
        {"SetRail", none, [](TRailway &p) { p.SetRail(1, Straight(100, 50, 0)); }},
        {"MoveRailToEnd", none, [](TRailway &p) { p.MoveRailToEnd(0); }},
        {"SetSupports of the selection",
         [](TRailway &p) {
             p.GetRail(1)->SetAllHeights(10);
             p.SetRailSelected(1, true);
         },
         [](TRailway &p) { p.SetSupports(spPile, TJunctionPoint()); }},
        {"SetSupports of the height target", none,
         [](TRailway &p) { p.SetSupports(spArch, p.ReadRail(0).Joints[1]); }},
        {"PickFreeEnd", selectPiece(2), [](TRailway &p) { p.PickFreeEnd(TJunctionPoint()); }},
        {"NextFreePoint", none, [](TRailway &p) { p.NextFreePoint(); }},
        {"PlaceConnectedRails", none,
         [](TRailway &p) {
             for (int32_t i = 0; i < p.RailCount(); ++i)
                 p.GetRail(i)->Marked = 0;
             p.PlaceConnectedRails(At(0, 50, 0), p.ReadRail(0).Joints[0]);
         }},
        {"ReanchorConnectedRails", none,
         [](TRailway &p) {
             for (int32_t i = 0; i < p.RailCount(); ++i)
                 p.GetRail(i)->Marked = 0;
             p.ReanchorConnectedRails(p.ReadRail(2).Joints[1]);
         }},
        {"SelectInRectangle", none, [](TRailway &p) { p.SelectInRectangle(TPlanView(), -10, -50, 150, 50, false, TJunctionPoint()); }},
        {"DeselectAll",
         [](TRailway &p) {
             p.SelectAll(TSelectWhat::Pieces | TSelectWhat::Figures | TSelectWhat::Baseboard);
         },
         [](TRailway &p) { p.DeselectAll(); }},
        {"SelectAll", none, [](TRailway &p) { p.SelectAll(TSelectWhat::Pieces | TSelectWhat::Figures); }},
        {"InvertSelection", selectPiece(0), [](TRailway &p) { p.InvertSelection(); }},
        {"SelectSameParts", none, [](TRailway &p) { p.SelectSameParts(&p.ReadRail(0)); }},
        {"SelectLayer", none, [](TRailway &p) { p.SelectLayer(0); }},
        {"SetRailSelected", none, [](TRailway &p) { p.SetRailSelected(2, true); }},
        {"SetFigureSelected", none, [](TRailway &p) { p.SetFigureSelected(1, true); }},
        {"DeleteSelection of pieces and figures",
         [](TRailway &p) {
             p.SetRailSelected(1, true);
             p.SetFigureSelected(0, true);
         },
         [](TRailway &p) { p.DeleteSelection(false); }},
        {"DeleteSelection of an accessory",
         [](TRailway &p) {
             TRailAccessory record;
             InitRailAccessory(record);
             record.Points = {{0, 0}, {5, 5}};
             TRail *piece = p.GetRail(1);
             piece->Accessories = {{record}, {record}};
             piece->SetSelected(true);
             piece->Accessories[0][0].Picked = 1;
         },
         [](TRailway &p) { p.DeleteSelection(false); }},
        {"RotateSelection", selectPiece(1), [](TRailway &p) { p.RotateSelection(TCoord{150, 0}, 30); }},
        {"AddFigure", none, [&](TRailway &p) { p.AddFigure(figure('c', false), false, false); }},
        {"InsertFigure", none, [&](TRailway &p) { p.InsertFigure(figure('c', false), 0, false); }},
        {"DeleteSelectedFigures", [](TRailway &p) { p.SetFigureSelected(1, true); },
         [](TRailway &p) { p.DeleteSelectedFigures(false); }},
        {"GroupSelectedFigures", [](TRailway &p) { p.SelectAll(TSelectWhat::Figures); },
         [](TRailway &p) { p.GroupSelectedFigures(false); }},
        {"UngroupSelectedFigures",
         [](TRailway &p) {
             p.SelectAll(TSelectWhat::Figures);
             p.GroupSelectedFigures(false);
         },
         [](TRailway &p) { p.UngroupSelectedFigures(false); }},
        {"a piece changed through SingleSelectedRail", selectPiece(1),
         [](TRailway &p) { p.SingleSelectedRail()->MoveBy(0, 25); }},
        {"a figure changed through SingleSelectedFigure", [](TRailway &p) { p.SetFigureSelected(1, true); },
         [](TRailway &p) { p.SingleSelectedFigure()->SetLayer(3); }},
        {"figures reordered", [](TRailway &p) { p.SetFigureSelected(1, true); },
         [](TRailway &p) {
             TRailwayFigureList list(p);
             RestoreFigureOrder(list, false); // pushes its own step
         }},
        {"AddLayer", none, [](TRailway &p) { p.AddLayer(true); }},
        {"RenameLayer", none, [](TRailway &p) { p.RenameLayer(2, QStringLiteral("Roads"), true); }},
        {"DeleteLayer with its pieces and figures",
         [](TRailway &p) {
             p.GetRail(1)->SetLayer(1);
             p.GetRail(2)->SetLayer(2);
             p.GetFigure(0)->SetLayer(1);
         },
         [](TRailway &p) { p.DeleteLayer(1, true); }},
        {"SwapLayers", [](TRailway &p) { p.GetRail(1)->SetLayer(1); },
         [](TRailway &p) { p.SwapLayers(0, 1, true); }},
        {"SetLayerVisible", none, [](TRailway &p) { p.SetLayerVisible(3, true, true); }},
        {"SetActiveLayer", none, [](TRailway &p) { p.SetActiveLayer(2, true); }},
        {"ToggleUsedLayers", [](TRailway &p) { p.SetLayerVisible(1, true, false); },
         [](TRailway &p) { p.ToggleUsedLayers(true); }},
        {"MoveSelectionToLayer", selectPiece(1), [](TRailway &p) { p.MoveSelectionToLayer(4, true); }},
        {"SetBackground", none,
         [](TRailway &p) { p.SetBackground(TBackgroundRec{QStringLiteral("a.jpg"), 12, 8}, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        Plan->ClearUndo();
        Plan->ResetLayers(0);
        Plan->SetBackground(TBackgroundRec(), false);
        Watch.Target = TJunctionPoint();
        AddChain(3);
        Plan->AddFigure(figure('a', false), false, true);
        Plan->AddFigure(figure('b', false), false, true);
        Plan->Baseboard.SetPoints(TPoints{{-50, -50}, {400, -50}, {400, 50}});
        c.prepare(*Plan);
        Plan->PushUndo();
        const std::string before = SnapshotState(*Plan);
        const int32_t top = Plan->UndoTop();

        c.change(*Plan);
        if (Plan->UndoTop() == top)
            Plan->PushUndo();
        const std::string after = SnapshotState(*Plan);
        ASSERT_NE(after, before) << "the operation changed nothing";

        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(SnapshotState(*Plan), before);
        ASSERT_TRUE(Plan->Redo());
        EXPECT_EQ(SnapshotState(*Plan), after);
    }
}

} // namespace RailwayUndoTest
