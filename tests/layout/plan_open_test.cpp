// Opening a plan: the opened plan is the first undo step whatever changes it first, an unmarked change
// after opening is caught, and relinking from the free joints the reader took links as a relink over
// the pieces does.
#include <functional>

#include "layout/plan_edit.h"
#include "platform/check.h"
#include "tests/layout/plan_file_fixture.h"

namespace PlanOpenTest {

using namespace PlanFileTest;

class TPlanOpenTest : public TPlanFileTest {
protected:
    // A run of straights and one curve, linked end to end, saved and opened again.
    void OpenChain()
    {
        Plan = std::make_unique<TRailway>();
        Plan->SetSaveStamp(QStringLiteral("#@123test"));
        TJunctionPoint at = Placement(0, 0, 0);
        for (int i = 0; i < 6; ++i) {
            std::unique_ptr<TRail> piece;
            if (i == 3)
                piece = std::make_unique<TCurvedRail>(QStringLiteral("R1"), QStringLiteral("24130"), TestMetrics(), at,
                                                      360, 30, 0, false);
            else
                piece = Straight(at.X, at.Y, at.Direction, 100);
            at = piece->Joints.back();
            at.Owner = nullptr;
            at.Neighbour = nullptr;
            Plan->AddRail(std::move(piece));
        }
        Plan->ReconnectAll(false);
        const QString path = PathOf(QStringLiteral("chain.olph"));
        Save(path);
        Plan = std::make_unique<TRailway>();
        ASSERT_TRUE(LoadPlanFromFile(*Plan, path, false).Ok);
        ASSERT_EQ(Plan->RailCount(), 6);
        ASSERT_EQ(Plan->UndoTop(), 0);
    }
    QByteArray Text() const { return BuildPlanPayload(GatherPlanWriteInput(*Plan, true, TMarkerMode::AtTrackLayer, false)); }
    // Per piece and joint: the index of the linked piece, −1 for a free joint.
    std::vector<std::vector<int32_t>> Links() const
    {
        std::vector<std::vector<int32_t>> links;
        for (int32_t i = 0; i < Plan->RailCount(); ++i) {
            links.emplace_back();
            for (const TJunctionPoint &j : Plan->ReadRail(i).Joints)
                links.back().push_back(j.Neighbour ? Plan->IndexOfRail(j.Neighbour) : -1);
        }
        return links;
    }
};

// Every way a piece or the piece list can change first; each ends in the step it makes.
TEST_F(TPlanOpenTest, WhateverChangesTheOpenedPlanFirstUndoGoesBackToItAndRedoForward)
{
    const struct {
        const char *Name;
        std::function<void(TRailway &)> Change;
    } cases[] = {
        {"a piece handed out", [](TRailway &p) { p.GetRail(2)->MoveBy(0, 40); p.PushUndo(); }},
        {"a piece marked", [](TRailway &p) {
             p.MarkRailChanged(&p.ReadRail(1));
             const_cast<TRail &>(p.ReadRail(1)).SetColor(clRed);
             p.PushUndo();
         }},
        {"an edit committed", [](TRailway &p) {
             TPlanEdit edit(p);
             edit.Rail(4)->MoveBy(25, 0);
             edit.Commit(QStringLiteral("Move"));
         }},
        {"a piece added", [](TRailway &p) { p.AddRail(Straight(0, 500, 90, 50)); p.PushUndo(); }},
        {"a piece removed", [](TRailway &p) { p.RemoveRail(1); p.PushUndo(); }},
        {"a piece replaced", [](TRailway &p) { p.SetRail(5, Straight(0, 500, 90, 50)); p.PushUndo(); }},
        {"a piece moved to the end", [](TRailway &p) { p.MoveRailToEnd(0); p.PushUndo(); }},
        {"the selection deleted", [](TRailway &p) {
             p.SetRailSelected(3, true);
             p.DeleteSelection();
             p.PushUndo();
         }},
        {"the pieces cleared", [](TRailway &p) { p.Clear(); p.PushUndo(); }},
        {"the history's depth changed first", [](TRailway &p) {
             p.SetUndoDepth(3);
             p.GetRail(0)->MoveBy(5, 5);
             p.PushUndo();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenChain();
        const QByteArray opened = Text();
        const auto openedLinks = Links();
        c.Change(*Plan);
        const QByteArray changed = Text();
        ASSERT_NE(changed, opened);
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Text(), opened);
        EXPECT_EQ(Links(), openedLinks);
        EXPECT_FALSE(Plan->Undo());
        ASSERT_TRUE(Plan->Redo());
        EXPECT_EQ(Text(), changed);
    }
}

// The opened step holds every piece as opened, looked at before or after a change.
TEST_F(TPlanOpenTest, TheOpenedStepHoldsThePiecesAsOpened)
{
    OpenChain();
    const double x = Plan->ReadRail(2).Joints[0].X;
    const TRailway &read = *Plan;
    EXPECT_EQ(read.UndoRecord(0).Rails.Size(), size_t(6));
    Plan->GetRail(2)->MoveBy(0, 40);
    Plan->PushUndo();
    const TUndoRec &opened = Plan->UndoRecord(0);
    ASSERT_EQ(opened.Rails.Size(), size_t(6));
    EXPECT_EQ(opened.Rails.At(2)->Joints[0].X, x);
    EXPECT_EQ(opened.Rails.At(2)->Joints[0].Y, 0);
    EXPECT_EQ(Plan->UndoRecord(1).Rails.At(2)->Joints[0].Y, 40);
}

// What the document tells the window while a plan opens, as the window reads it at each notice: the
// free-end count and the active free end.
class TOpenNoticeObserver : public TFakeRailwayObserver {
public:
    const TRailway *Plan = nullptr;
    struct TSeen {
        int32_t Rails, FreeEnds, Active;
    };
    std::vector<TSeen> Seen;
    void Look() { Seen.push_back({Plan->RailCount(), Plan->FreeEndCount(), Plan->CurrentFreePoint()}); }
    void MarkUsedLayers() override { Look(); }
    void ShowFreePointInStatus() override { Look(); }
};

// The window hears of the opened plan only once its pieces are linked, with no active free end left
// over from the plan before; the opened undo step holds the same, so undoing back to it brings no
// stale free end.
TEST_F(TPlanOpenTest, TheWindowHearsOfTheOpenedPlanOnceItIsLinked)
{
    OpenChain();
    const QString path = PathOf(QStringLiteral("chain.olph"));
    // The plan before has pieces and an active free end.
    Plan = std::make_unique<TRailway>();
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->AddRail(Straight(500, 0, 0, 100));
    Plan->SetCurrentFreePointIndex(3);
    TOpenNoticeObserver observer;
    observer.Plan = Plan.get();
    Plan->SetObserver(&observer);
    ASSERT_TRUE(LoadPlanFromFile(*Plan, path, false).Ok);
    ASSERT_FALSE(observer.Seen.empty());
    for (const TOpenNoticeObserver::TSeen &seen : observer.Seen) {
        if (seen.Rails == 0)
            continue; // the emptied plan before the read
        EXPECT_EQ(seen.Rails, 6);
        EXPECT_EQ(seen.FreeEnds, 2) << "the chain, linked, has two free ends";
        EXPECT_EQ(seen.Active, -1);
    }
    EXPECT_EQ(observer.Seen.back().Rails, 6);
    EXPECT_EQ(Plan->UndoRecord(0).FreePoint, -1);
    Plan->GetRail(2)->MoveBy(0, 40);
    Plan->PushUndo();
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->CurrentFreePoint(), -1);
    Plan->SetObserver(nullptr);
}

// A piece changed behind the document's back after opening is named by the next snapshot, which then
// stores nothing; marked afterwards, the change goes into the new step and the opened one stays.
TEST_F(TPlanOpenTest, AnUnmarkedChangeAfterOpeningFailsTheNextSnapshot)
{
    CheckUndoSnapshots = true;
    OpenChain();
    const QByteArray opened = Text();
    const_cast<TRail &>(Plan->ReadRail(1)).MoveBy(0, 40);
    EXPECT_THROW(Plan->PushUndo(), EInternalError);
    EXPECT_EQ(Plan->UndoTop(), 0);
    const_cast<TRail &>(Plan->ReadRail(1)).MoveBy(0, -40);
    Plan->GetRail(1)->MoveBy(0, 40);
    Plan->PushUndo();
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Text(), opened);
}

// Opening relinks from the free joints the reader took, with each piece's heights kept while it
// links; relinking every piece of the opened plan with the heights kept on all of them must give the
// same links, heights and supports, and leave KeepHeights clear.
TEST_F(TPlanOpenTest, RelinkingFromTheReadFreeJointsLinksAsARelinkOfEveryPiece)
{
    for (const char *name : {"round_trip_plan", "round_trip_switchwork_plan", "round_trip_turnouts_plan",
                             "round_trip_turntable_plan", "round_trip_rail_container_plan", "round_trip_roads_plan",
                             "damaged_flexible_and_far_pieces_plan"}) {
        SCOPED_TRACE(name);
        Plan = std::make_unique<TRailway>();
        LoadPlanFromFile(*Plan, KavroTest::FixturePath(QStringLiteral("layout/%1.olph").arg(QLatin1String(name))), false);
        ASSERT_GT(Plan->RailCount(), 0);
        Plan->SetSaveStamp(QStringLiteral("#@123test"));
        const auto links = Links();
        const QByteArray text = Text();
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            EXPECT_EQ(Plan->ReadRail(i).KeepHeights, 0) << i;
        Plan->UnlinkRails(false);
        Plan->PairChecksOff = true;
        Plan->SetHeightsFollowJoints(true);
        Plan->ReconnectAll(false);
        Plan->SetHeightsFollowJoints(false);
        EXPECT_EQ(Links(), links);
        EXPECT_EQ(Text(), text);
    }
}

} // namespace PlanOpenTest
