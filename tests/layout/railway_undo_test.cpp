// Tests of the undo history and of the sharing of unchanged pieces between snapshots.
#include <functional>
#include <sstream>
#include <string>

#include <set>

#include "layout/plan_edit.h"
#include "tests/pushed_undo.h"
#include "layout/plan_writer.h"
#include "layout/railway_figure_list.h"
#include "platform/recording_canvas.h"
#include "railway_fixture.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/stretch_rail.h"
#include "track/rail_accessory.h"

namespace RailwayUndoTest {

using namespace RailwayTest;

// A depth of 2 means three records. The four pushes hold 1, 2, 3 and 4 pieces; the last one drops
// the first, which leaves 2, 3 and 4 with the top at index 2. Two undo steps therefore end at two
// pieces, and a third is refused without touching the plan.
TEST_F(TRailwayTest, DepthTwoKeepsTheLastThreeSnapshots)
{
    Plan->SetUndoDepth(2);
    for (int i = 0; i < 3; ++i)
        PushedUndo(*Plan, Plan->AddRail(Straight(i * 100, 0, 0)));
    PushedUndo(*Plan, Plan->AddRail(Straight(300, 0, 0))); // a fourth push drops the first snapshot
    EXPECT_EQ(Plan->UndoTop(), 2);
    EXPECT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 3);
    EXPECT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_FALSE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(LinkOf(0, 1), 1); // relinked after the restore
}

// The records hold 0, 1 and 2 pieces. Two undo steps and one redo lead to record 1, so the next
// push writes record 2 over the old redo step. Record 3 was not reached and stays unfilled.
TEST_F(TRailwayTest, APushAfterUndoDropsTheRedoTail)
{
    Plan->PushUndo();
    PushedUndo(*Plan, Plan->AddRail(Straight(0, 0, 0)));
    PushedUndo(*Plan, Plan->AddRail(Straight(100, 0, 0)));
    ASSERT_TRUE(Plan->Undo());
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RedoCount(), 2);
    EXPECT_TRUE(Plan->Redo());
    EXPECT_EQ(Plan->RailCount(), 1);
    PushedUndo(*Plan, Plan->AddRail(Straight(0, 50, 0)));
    EXPECT_EQ(Plan->RedoCount(), 0);
    EXPECT_FALSE(Plan->Redo());
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_FALSE(Plan->UndoRecord(3).Filled);
}

// The first push into an empty history only stores the state to return to, so it does not mark the
// plan as changed. ClearUndo empties the history, which makes the push after it a first one again:
// the count stays at 1.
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
    // The record count is the depth plus one, for the state on screen. Depth 0 is raised to 1,
    // giving 2 records, and 500 is cut to 100, giving 101.
    Plan->SetUndoDepth(0);
    EXPECT_EQ(Plan->UndoRecordCount(), 2);
    Plan->SetUndoDepth(500);
    EXPECT_EQ(Plan->UndoRecordCount(), 101);

    Plan->ClearUndo();
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), true);
    for (int i = 0; i < 4; ++i) {
        // GetFigure hands the figure out for change and so marks it, which makes the next push
        // copy it again instead of sharing the earlier copy. Four rounds leave four copies beside
        // the figure in the plan.
        static_cast<TBoxFigure *>(Plan->GetFigure(0))->Corners[0].X = -i; // one version per snapshot
        Plan->PushUndo();
    }
    EXPECT_EQ(TBoxFigure::Alive, 1 + 4);
    // Records 0 and 1 remain, each with its copy. Together with the copy still held from record 3
    // and the figure in the plan, that makes four alive out of five.
    Plan->SetUndoDepth(1);
    EXPECT_EQ(Plan->UndoLast(), 1);
    // Record 2's copy is gone; record 3's stays, as the copy the plan on screen equals.
    EXPECT_EQ(TBoxFigure::Alive, 1 + 3);
    // Clearing the history also lets go of the copy that outlived its record, so the plan's own
    // figure is the one left.
    Plan->ClearUndo();
    EXPECT_EQ(TBoxFigure::Alive, 1);
}

TEST_F(TRailwayTest, ReplaceAndDiscardTheLastSnapshot)
{
    // Replacing rewrites the newest record in place. With an empty ring there is none to rewrite,
    // so the call acts as a first push and the top goes from -1 to 0.
    Plan->ReplaceLastUndo(); // empty ring: stores the plan
    EXPECT_EQ(Plan->UndoTop(), 0);
    PushedUndo(*Plan, Plan->AddRail(Straight(0, 0, 0)));
    Plan->GetRail(0)->MoveBy(5, 0);
    // The top stays at 1: the move by 5 mm goes into the record that already held the piece at X =
    // 0, and adds no undo step of its own.
    Plan->ReplaceLastUndo();
    EXPECT_EQ(Plan->UndoTop(), 1);
    EXPECT_EQ(Plan->UndoRecord(1).Rails.At(0)->Joints[0].X, 5);
    Plan->DiscardLastUndo();
    EXPECT_EQ(Plan->UndoTop(), 0);
    EXPECT_EQ(Plan->RailCount(), 1); // the plan itself is untouched
}

TEST_F(TRailwayTest, UndoRestoresLayersFreePointAndTrackLayer)
{
    // The second layer is unnamed, hidden and in the Unset state. Comparing the whole list after
    // the undo checks that such a layer comes back as it was, and not with default values.
    const TLayers layers{{"Tracks", true, true}, {"", false, false, TLayerState::Unset}};
    Plan->SetLayers(layers, 1);
    Plan->AddRail(Straight(0, 0, 0));
    Plan->PushUndo();
    // From here to the next push the layers, the figures and the active free end are all changed,
    // so the values expected after the undo can come from the first snapshot alone.
    Plan->SetTrackLayerIndex(0);
    Plan->ResetLayers(0);
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 1, 1), false);
    Plan->SetCurrentFreePointIndex(-1);
    Plan->PushUndo();
    // Changing the layers above may have told the listener already. The count starts again so that
    // it covers the undo step only.
    Watch.LayersChangedCount = 0;
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->Layers(), layers);
    EXPECT_EQ(Plan->ActiveLayer(), 1);
    EXPECT_GT(Watch.LayersChangedCount, 0) << "the layers window is told";
    EXPECT_EQ(Plan->CurrentFreePoint(), 1);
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
    // The piece is unlinked before it moves away, so that its neighbours do not keep links to a
    // piece 40 mm off. Their joints change by this too, yet they are not copied, because links are
    // no part of a snapshot.
    Plan->UnlinkRail(moved);
    moved->MoveBy(0, 40);
    Plan->PushUndo();

    const TUndoRec &before = Plan->UndoRecord(0);
    const TUndoRec &after = Plan->UndoRecord(1);
    // The records hold pointers, so equal pointers mean one shared copy. Piece 150 is the one that
    // may differ.
    for (size_t i = 0; i < 300; ++i)
        EXPECT_EQ(before.Rails.At(i) == after.Rails.At(i), i != 150) << i;
    size_t shared = 0;
    // The snapshot list is kept in chunks, which are shared as a whole when nothing in them
    // changed. One moved piece lies in one chunk, so one chunk is new and the others are shared.
    for (size_t c = 0; c < after.Rails.ChunkCount(); ++c)
        shared += after.Rails.SharesChunk(before.Rails, c);
    EXPECT_EQ(shared, after.Rails.ChunkCount() - 1);

    // An address rather than values: a piece copied again with equal contents would pass a
    // comparison of values but not this one.
    const TRail *kept = &Plan->ReadRail(10);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(&Plan->ReadRail(10), kept); // unchanged pieces are taken over, not copied again
    EXPECT_EQ(Plan->ReadRail(150).Joints[0].Y, 0);
    EXPECT_EQ(LinkOf(149, 1), 150);
    EXPECT_EQ(LinkOf(150, 1), 151);
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Plan->ReadRail(150).Joints[0].Y, 40);
    // The redo puts the piece back at Y = 40 and relinks. At that distance the end of piece 149
    // finds nothing to link to.
    EXPECT_EQ(LinkOf(149, 1), -1);
}

TEST_F(TRailwayTest, ChangesReportedByPointerAreSnapshotted)
{
    AddChain(2);
    Plan->PushUndo();
    // GetRail marks the piece as changed for the next push. That push uses the mark up, so the
    // write to Z after it goes unnoticed until MarkRailChanged sets a new mark.
    TRail *piece = Plan->GetRail(1);
    Plan->PushUndo();
    piece->Joints[1].Z = 12; // changed through a pointer taken before the last push
    Plan->MarkRailChanged(piece);
    Plan->PushUndo();
    EXPECT_EQ(Plan->UndoRecord(2).Rails.At(1)->Joints[1].Z, 12);
    ASSERT_TRUE(Plan->Undo());
    // Record 1 was made before the joint was raised, so its copy must still hold height 0. Had the
    // piece in the plan been shared with the record, the change would show here as well.
    EXPECT_EQ(Plan->ReadRail(1).Joints[1].Z, 0);
}

TEST_F(TRailwayTest, SelectionIsPartOfTheSnapshot)
{
    AddChain(3);
    Plan->PushUndo();
    // Selecting moves nothing, yet it has to count as a change of each piece. Otherwise the second
    // snapshot would share the unselected copies, and the redo would bring back no selection.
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
    // Two states are compared as text, so whatever is not written here goes unchecked by the tests
    // that use it. A new field of the snapshot has to be added to this function too.
    std::ostringstream text;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &p = plan.ReadRail(i);
        text << p.Name.toStdString() << " sel" << p.Selected << " layer" << p.Layer;
        for (const TJunctionPoint &j : p.Joints)
            text << " (" << j.X << "," << j.Y << "," << j.Z << "," << j.Direction << " s" << int(j.Support) << ")";
        // Reads the first record of each group, so a group must hold at least one. The casts write
        // the flags as numbers and not as characters.
        for (const TRailAccessories &g : p.Accessories)
            text << " acc" << g.size() << "/" << int(g[0].Selected) << int(g[0].Picked);
        text << "\n";
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &f = plan.ReadFigure(i);
        // The group test comes first because a group is no TBoxFigure and has no tag to read. The
        // tests put only box figures and groups of them into the plan, which is what makes the
        // cast valid.
        text << "fig" << (f.IsGroup() ? 'G' : static_cast<const TBoxFigure &>(f).Tag) << " sel" << f.Selected
             << " layer" << f.Layer << " leaves" << f.LeafCount() << "\n";
    }
    text << "bb" << plan.Baseboard().PointCount() << "/" << int(plan.Baseboard().Selected) << " free"
         << plan.CurrentFreePoint() << " tl" << plan.TrackLayerIndex() << "\n";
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
    // For cases that need nothing beyond the common plan of three pieces, two figures and a
    // baseboard.
    const TStep none = [](TRailway &) {};
    // The tag tells the figures apart in the state text. Without it a changed drawing order of
    // otherwise equal figures would not show.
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
        {"AddRail", none, [](TRailway &p) { p.AddRail(Straight(300, 0, 0)); }},
        {"AppendRails", none,
         [](TRailway &p) {
             std::vector<std::unique_ptr<TRail>> pieces;
             pieces.push_back(Straight(300, 0, 0));
             pieces.push_back(Straight(400, 0, 0));
             p.AppendRails(std::move(pieces));
         }},
        {"RemoveRail", none, [](TRailway &p) { p.RemoveRail(1); }},
        {"SetRail", none, [](TRailway &p) { p.SetRail(1, Straight(100, 50, 0)); }},
        {"MoveRailToEnd", none, [](TRailway &p) { p.MoveRailToEnd(0); }},
        {"SetSupports of the selection",
         [](TRailway &p) {
             // Supports follow the height of a joint. With the piece on the ground the operation
             // would set none, and the check that something changed would fail.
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
             // The marks are cleared on each piece before the call. They are scratch values that a
             // snapshot does not hold, so an earlier case or a restored plan cannot be relied on
             // to leave them at 0. The same goes for the reanchoring case below.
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
         [](TRailway &p) { p.DeleteSelection(); }},
        {"DeleteSelection of an accessory",
         [](TRailway &p) {
             // Gives the selected piece two groups of one record each and picks the record of the
             // first. The state text writes the size and flags of each group, so the loss of one
             // group shows even when the piece itself stays.
             TRailAccessory record;
             InitRailAccessory(record);
             record.Points = {{0, 0}, {5, 5}};
             TRail *piece = p.GetRail(1);
             piece->Accessories = {{record}, {record}};
             piece->SetSelected(true);
             piece->Accessories[0][0].Picked = 1;
         },
         [](TRailway &p) { p.DeleteSelection(); }},
        {"RotateSelection", selectPiece(1), [](TRailway &p) { p.RotateSelection(TCoord{150, 0}, 30); }},
        {"AddFigure", none, [&](TRailway &p) { p.AddFigure(figure('c', false), false); }},
        {"InsertFigure", none, [&](TRailway &p) { p.InsertFigure(figure('c', false), 0); }},
        {"DeleteSelectedFigures", [](TRailway &p) { p.SetFigureSelected(1, true); },
         [](TRailway &p) { p.DeleteSelectedFigures(false); }},
        {"GroupSelectedFigures", [](TRailway &p) { p.SelectAll(TSelectWhat::Figures); },
         [](TRailway &p) { p.GroupSelectedFigures(); }},
        {"UngroupSelectedFigures",
         [](TRailway &p) {
             // Ungrouping needs a group, so one is made of both figures before the snapshot. The
             // undo must then bring back the group and not the two single figures.
             p.SelectAll(TSelectWhat::Figures);
             p.GroupSelectedFigures();
         },
         [](TRailway &p) { p.UngroupSelectedFigures(); }},
        {"a piece changed through SingleSelectedRail", selectPiece(1),
         [](TRailway &p) { p.SingleSelectedRail()->MoveBy(0, 25); }},
        {"a figure changed through SingleSelectedFigure", [](TRailway &p) { p.SetFigureSelected(1, true); },
         [](TRailway &p) { p.SingleSelectedFigure()->SetLayer(3); }},
        {"figures reordered", [](TRailway &p) { p.SetFigureSelected(1, true); },
         [](TRailway &p) {
             // The figures are reordered through an edit object here, and Commit ends the edit
             // under the given name. The loop below asks whether the top has moved instead of
             // assuming who pushes.
             TPlanEdit edit(p);
             TRailwayFigureList list(edit);
             RestoreFigureOrder(list, false);
             edit.Commit(QStringLiteral("Figure order"));
         }},
        {"AddLayer", none, [](TRailway &p) { PushedUndo(p, p.AddLayer()); }},
        {"RenameLayer", none, [](TRailway &p) { PushedUndo(p, p.RenameLayer(2, QStringLiteral("Roads"))); }},
        {"DeleteLayer with its pieces and figures",
         [](TRailway &p) {
             // Puts a piece and a figure on the layer to be deleted and another piece on the layer
             // after it, so the undo is tested both for what goes with the layer and for what lies
             // beyond it.
             p.GetRail(1)->SetLayer(1);
             p.GetRail(2)->SetLayer(2);
             p.GetFigure(0)->SetLayer(1);
         },
         [](TRailway &p) { PushedUndo(p, p.DeleteLayer(1)); }},
        {"SwapLayers", [](TRailway &p) { p.GetRail(1)->SetLayer(1); },
         [](TRailway &p) { PushedUndo(p, p.SwapLayers(0, 1)); }},
        {"SetLayerVisible", none, [](TRailway &p) { PushedUndo(p, p.SetLayerVisible(3, true)); }},
        {"SetActiveLayer", none, [](TRailway &p) { PushedUndo(p, p.SetActiveLayer(2)); }},
        {"ToggleUsedLayers", [](TRailway &p) { p.SetLayerVisible(1, true); },
         [](TRailway &p) { PushedUndo(p, p.ToggleUsedLayers()); }},
        {"MoveSelectionToLayer", selectPiece(1), [](TRailway &p) { PushedUndo(p, p.MoveSelectionToLayer(4)); }},
        {"SetBackground", none,
         [](TRailway &p) { PushedUndo(p, p.SetBackground(TBackgroundRec{QStringLiteral("a.jpg"), 12, 8})); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The plan and the history are emptied, and the layers, the background and the picked
        // joint are set back as well, because cases in this table change them and the next case
        // must not start from the result of the last.
        Plan->Clear();
        Plan->ClearUndo();
        Plan->ResetLayers(0);
        Plan->SetBackground(TBackgroundRec());
        Watch.Target = TJunctionPoint();
        AddChain(3);
        Plan->AddFigure(figure('a', false), true);
        Plan->AddFigure(figure('b', false), true);
        Plan->SetBaseboardPoints(TPoints{{-50, -50}, {400, -50}, {400, 50}});
        c.prepare(*Plan);
        Plan->PushUndo();
        const std::string before = SnapshotState(*Plan);
        const int32_t top = Plan->UndoTop();

        c.change(*Plan);
        // Some cases push their own step, such as those that use PushedUndo. A second push there
        // would put an equal snapshot on top, and one undo would lead back to the state after the
        // change instead of the one before it.
        if (Plan->UndoTop() == top)
            Plan->PushUndo();
        const std::string after = SnapshotState(*Plan);
        // Guards the table itself: an operation that did nothing would pass both comparisons below
        // without testing anything.
        ASSERT_NE(after, before) << "the operation changed nothing";

        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(SnapshotState(*Plan), before);
        ASSERT_TRUE(Plan->Redo());
        // Undo followed by redo must also lose nothing, so the state is compared with the text
        // taken right after the change.
        EXPECT_EQ(SnapshotState(*Plan), after);
    }
}

// The pieces and figures the newest snapshot copied again rather than sharing them with the one
// before: those the operation between the two pushes marked.
std::pair<std::set<int32_t>, std::set<int32_t>> CopiedAtLastPush(const TRailway &plan)
{
    // Needs at least two records, since it reads the top one and the one below it.
    const TUndoRec &now = plan.UndoRecord(plan.UndoTop());
    const TUndoRec &before = plan.UndoRecord(plan.UndoTop() - 1);
    std::set<int32_t> pieces, figures;
    // Compares by position, so a piece that merely moved to another index counts as copied. A
    // caller that reorders the list has to push once after doing so, before the marks it wants to
    // see. Entries beyond the end of the older record are new and count too.
    for (size_t i = 0; i < now.Rails.Size(); ++i)
        if (i >= before.Rails.Size() || now.Rails.At(i) != before.Rails.At(i))
            pieces.insert(int32_t(i));
    for (size_t i = 0; i < now.Figures.Size(); ++i)
        if (i >= before.Figures.Size() || now.Figures.At(i) != before.Figures.At(i))
            figures.insert(int32_t(i));
    return {pieces, figures};
}

// Reading the plan marks nothing: the next snapshot shares every piece and figure with the one before.
// Operations that change something mark exactly what they change.
TEST_F(TRailwayTest, ReadingMarksNothing)
{
    using TStep = std::function<void(TRailway &)>;
    // An offset and a zoom other than 1 make the drawing and the hit tests go through the whole
    // conversion between plan and screen.
    const TPlanView view = [] {
        TPlanView v;
        v.OffsetX = -20;
        v.OffsetY = 30;
        v.Zoom = 1.5;
        return v;
    }();
    struct Case {
        const char *name;
        TStep prepare;
        TStep operation;
        // The empty default stands for the cases that only read: they name no indices, and the
        // test then expects both sets to be empty.
        std::set<int32_t> pieces = {}; ///< copied again at the next push
        std::set<int32_t> figures = {};
    };
    const TStep none = [](TRailway &) {};
    const Case cases[] = {
        {"saving the plan", none,
         [](TRailway &p) { BuildPlanPayload(GatherPlanWriteInput(p, true, TMarkerMode::AtTrackLayer, false)); }},
        {"the text of the selection", [](TRailway &p) { p.SetRailSelected(1, true); },
         [](TRailway &p) { BuildPlanPayload(GatherPlanWriteInput(p, false, TMarkerMode::AtTrackLayer, false)); }},
        {"drawing every piece", none,
         [&](TRailway &p) {
             TRecordingCanvas canvas;
             // The pieces are taken through ReadRail. GetRail hands a piece out for change and
             // would mark each one just by drawing it.
             for (int32_t i = 0; i < p.RailCount(); ++i)
                 p.ReadRail(i).Draw(TDrawContext{canvas, view, 0x0C90});
         }},
        {"hit tests", none,
         [&](TRailway &p) {
             int32_t group;
             // The results are not looked at. What counts is that searching the plan leaves no
             // mark, whether something is found or not.
             p.RailAt(view, 100, 45, group);
             p.FreeEndAt(view, 0, 45);
             p.FigureAt(view, 0, 45);
             p.FigureHandleAt(view, 0, 0, 45, 3);
             TJunctionPoints pairs;
             p.FindSnapPairs(view, pairs);
         }},
        {"route walks", none,
         [](TRailway &p) {
             for (int32_t i = 0; i < p.RailCount(); ++i) {
                 const TRail &piece = p.ReadRail(i);
                 TJunctionPoint at;
                 piece.GetDataAt(-1, at, piece.RouteLength(-1) / 2);
                 piece.HeightAt(10);
                 piece.GetRouteAt(1);
                 piece.GetDirAtJP(0);
             }
         }},
        {"extents and counts", none,
         [](TRailway &p) {
             float x1, x2, y1, y2;
             p.GetExtents(x1, x2, y1, y2, true, false);
             p.SingleSelectedRailIndex();
             p.SingleSelectedFigureIndex();
             p.IndexOfRail(&p.ReadRail(2));
         }},
        {"sections relabelled without flexible pieces", none, [](TRailway &p) { p.RefreshFlexRails(); }},
        {"sections relabelled",
         [](TRailway &p) {
             // The flexible piece joins the chain of three as index 3. It is added before the
             // first push, so its own arrival is not counted; relabelling its section afterwards
             // copies this one piece again.
             auto flex = std::make_unique<TFlexRail>("F", "9", H0Metrics(), At(0, 300, 0), 500, 300, false);
             flex->AddStraightSection(100);
             flex->SetFinished(true);
             p.AddRail(std::move(flex));
         },
         [](TRailway &p) { p.RefreshFlexRails(); }, {3}},
        // Picking the free end deselects the piece: that, and nothing else, is a change.
        {"PickFreeEnd", [](TRailway &p) { p.SetRailSelected(2, true); }, [](TRailway &p) { p.PickFreeEnd(TJunctionPoint()); },
         {2}},
        {"a change by pointer", none, [](TRailway &p) { p.MarkRailChanged(&p.ReadRail(1)); }, {1}},
        {"a figure changed by pointer", none, [](TRailway &p) { p.MarkFigureChanged(&p.ReadFigure(1)); }, {}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        Plan->ClearUndo();
        AddChain(3);
        Plan->AddFigure(std::make_unique<TBoxFigure>(-10, 40, 10, 50), true);
        Plan->AddFigure(std::make_unique<TBoxFigure>(50, 40, 60, 50), true);
        c.prepare(*Plan);
        // This push takes in the marks left by building the plan and by the preparation. What the
        // next one copies is then due to the operation alone.
        Plan->PushUndo();
        c.operation(*Plan);
        Plan->PushUndo();
        const auto [pieces, figures] = CopiedAtLastPush(*Plan);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(figures, c.figures);
    }
}

// Marking by pointer finds the piece in constant time through an index of the list; after the list
// was reordered the index must follow, or the wrong piece would be copied.
TEST_F(TRailwayTest, MarkingByPointerFollowsTheListOrder)
{
    using TStep = std::function<void(TRailway &)>;
    struct Case {
        const char *name;
        TStep reshape;
        int32_t marked; ///< index of the piece marked by pointer afterwards
    };
    // In each case the expected index follows from a chain of pieces 0 to 3. Removing piece 0
    // brings the old piece 3 to index 2; moving piece 1 to the end gives the order 0, 2, 3, 1, so
    // index 3 holds the old piece 1.
    const Case cases[] = {
        {"after AddRail", [](TRailway &p) { p.AddRail(Straight(500, 0, 0)); }, 4},
        {"after AppendRails",
         [](TRailway &p) {
             std::vector<std::unique_ptr<TRail>> pieces;
             pieces.push_back(Straight(600, 0, 0));
             pieces.push_back(Straight(700, 0, 0));
             p.AppendRails(std::move(pieces));
         },
         5},
        {"after RemoveRail", [](TRailway &p) { p.RemoveRail(0); }, 2},
        {"after MoveRailToEnd", [](TRailway &p) { p.MoveRailToEnd(1); }, 3},
        {"after SetRail", [](TRailway &p) { p.SetRail(2, Straight(200, 80, 0)); }, 2},
        {"after an undo step", [](TRailway &p) {
             // The removal is pushed as a step and then undone, so the list goes from four pieces
             // to three and back to four before the piece at index 3 is marked.
             PushedUndo(p, p.RemoveRail(3));
             p.Undo();
         }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        Plan->ClearUndo();
        AddChain(4);
        Plan->MarkRailChanged(&Plan->ReadRail(0)); // builds the index before the list changes
        Plan->PushUndo();
        c.reshape(*Plan);
        // Stores the reshaped list first. The helper compares by position, so without this push
        // the shifted pieces would count as copied along with the marked one.
        Plan->PushUndo();
        // Marking by pointer copies exactly that piece; marking a piece the plan does not hold copies none.
        Plan->MarkRailChanged(&Plan->ReadRail(c.marked));
        const auto stranger = Straight(0, 0, 0);
        Plan->MarkRailChanged(stranger.get());
        Plan->PushUndo();
        EXPECT_EQ(CopiedAtLastPush(*Plan).first, std::set<int32_t>{c.marked});
        // The lookup by pointer has to agree with the list order as well, and it gives -1 for a
        // piece the plan does not hold.
        EXPECT_EQ(Plan->IndexOfRail(&Plan->ReadRail(c.marked)), c.marked);
        EXPECT_EQ(Plan->IndexOfRail(stranger.get()), -1);
    }
}

// A change made behind the document's back (through a pointer kept from before the last push, never
// marked) would survive an undo. The push after it names the piece or figure and stores nothing.
TEST_F(TRailwayTest, AnUnmarkedChangeIsReportedAtTheNextPush)
{
    using TChange = std::function<void(TRail &piece, TFigure &figure)>;
    struct Case {
        const char *name;
        TChange change;
        const char *reported; ///< what the report names; none when nothing is reported
    };
    // The indices in the reports are those of the piece and the figure taken below, the last of
    // their lists. The changes go straight to the object, so the document hears of none of them.
    const Case cases[] = {
        {"piece moved", [](TRail &p, TFigure &) { p.MoveBy(0, 5); }, "piece 2 (G1)"},
        {"joint raised", [](TRail &p, TFigure &) { p.Joints[0].Z = 3; }, "piece 2 (G1)"},
        {"piece recoloured", [](TRail &p, TFigure &) { p.SetColor(clRed); }, "piece 2 (G1)"},
        {"accessory group added",
         [](TRail &p, TFigure &) {
             TRailAccessory record;
             InitRailAccessory(record);
             p.AddAccessoryGroup(record, false);
         },
         "piece 2 (G1)"},
        {"figure moved", [](TRail &, TFigure &f) { static_cast<TBoxFigure &>(f).Corners[0].X = -30; }, "figure 1"},
        {"figure to another layer", [](TRail &, TFigure &f) { f.Layer = 2; }, "figure 1"},
        // Links, scratch marks and point handles are no part of a snapshot.
        {"piece unlinked", [](TRail &p, TFigure &) { p.Joints[1].Neighbour = nullptr; }, nullptr},
        {"piece visited", [](TRail &p, TFigure &) { p.Marked = 1; }, nullptr},
        {"figure handles shown", [](TRail &, TFigure &f) { f.ShowPoints = true; }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        Plan->ClearUndo();
        AddChain(3);
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 10, 10), true);
        Plan->AddFigure(std::make_unique<TBoxFigure>(20, 0, 30, 10), true);
        // Both pointers are taken before the push, which uses up the marks that GetRail and
        // GetFigure set. Taken after it, they would leave a fresh mark, and the change would be
        // copied without any report.
        TRail *piece = Plan->GetRail(2);
        TFigure *figure = Plan->GetFigure(1);
        Plan->PushUndo();
        const int32_t top = Plan->UndoTop();
        c.change(*piece, *figure);
        if (!c.reported) {
            // The change is to something a snapshot leaves out, so there is nothing to report.
            // Such a case ends here, as the steps below expect a refused push.
            EXPECT_NO_THROW(Plan->PushUndo());
            continue;
        }
        try {
            Plan->PushUndo();
            // Reached only when the push did not throw. Without this line a missing report would
            // pass unnoticed.
            ADD_FAILURE() << "no report";
        } catch (const EInternalError &e) {
            // Searches for the name inside the message, so the wording around it may change. The
            // text of the exception is shown if the name is not there.
            EXPECT_NE(std::string(e.what()).find(c.reported), std::string::npos) << e.what();
        }
        EXPECT_EQ(Plan->UndoTop(), top) << "a refused push stores nothing";
        // Reported as changed, the same change is stored and undone like any other.
        Plan->MarkRailChanged(piece);
        Plan->MarkFigureChanged(figure);
        Plan->PushUndo();
        EXPECT_EQ(Plan->UndoTop(), top + 1);
        ASSERT_TRUE(Plan->Undo());
        // The refused push left record `top` as it was, so the undo goes back to the state before
        // the change: the joint on the ground and the figure on layer 0.
        EXPECT_EQ(Plan->ReadRail(2).Joints[0].Z, 0);
        EXPECT_EQ(Plan->ReadFigure(1).Layer, 0);
    }
}

TEST_F(TRailwayTest, TheSnapshotCheckCanBeSwitchedOff)
{
    AddChain(2);
    TRail *piece = Plan->GetRail(1);
    Plan->PushUndo();
    // Taken before the push and moved after it, so the change is unmarked. With the check on, the
    // push below would throw.
    piece->MoveBy(0, 5);
    CheckUndoSnapshots = false;
    EXPECT_NO_THROW(Plan->PushUndo());
    // The switch is shared by all tests, so it has to be on again at the end. EXPECT_NO_THROW lets
    // the test go on after a failure; an ASSERT in its place could return before this line.
    CheckUndoSnapshots = true;
}

// A support set on joint 0 of a piece with sections: the snapshot's copy must equal the piece, or the
// snapshot check throws at the next push.
TEST_F(TRailwayTest, ASupportOnJointZeroOfAPieceWithSectionsIsSnapshotted)
{
    struct Case {
        const char *Name;
        std::function<std::unique_ptr<TRail>()> Make;
    } cases[] = {
        {"flexible",
         [] {
             auto p = std::make_unique<TFlexRail>("F", "3", H0Metrics(), At(0, 0, 0), 900, 300, false);
             p->AddStraightSection(120);
             p->AddCurvedSection(1, false, 350, 22.5);
             p->SetFinished(true);
             return std::unique_ptr<TRail>(std::move(p));
         }},
        {"ramp",
         [] {
             auto p = std::make_unique<TRampRail>("Ramp", "4", H0Metrics(), At(0, 0, 0), false);
             p->AddStraightRampSection(200, 8);
             p->SetFinished(true);
             return std::unique_ptr<TRail>(std::move(p));
         }},
        {"extendable",
         [] {
             // The straight section of 97.3 mm lies between the limits of 80 and 120 mm given for
             // the piece.
             auto p = std::make_unique<TStretchRail>("Ext", "5", H0Metrics(), At(0, 0, 0), 80, 120, false);
             p->AddStraightSection(97.3);
             p->SetFinished(true);
             return std::unique_ptr<TRail>(std::move(p));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan->ClearUndo();
        PushedUndo(*Plan, Plan->AddRail(c.Make()));
        // The plan is not cleared between the cases, so the pieces add up and the new one is found
        // at the end: index 0 for the first case, 2 for the third.
        const int32_t last = Plan->RailCount() - 1;
        Plan->SetSupports(spSolid, Plan->ReadRail(last).Joints[0]);
        EXPECT_EQ(Plan->ReadRail(last).Joints[0].Support, spSolid);
        // Two pushes are needed. The first stores a copy of the piece with its support; the second
        // compares the piece with that copy and throws if the support on joint 0 did not reach it.
        EXPECT_NO_THROW(Plan->PushUndo());
        EXPECT_NO_THROW(Plan->PushUndo());
    }
}

} // namespace RailwayUndoTest
