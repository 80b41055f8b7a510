// Tests of the plan edit: one undo step and one notice per commit, the plan put back when an edit is
// abandoned, and the checks that keep a second edit or an unmarked change from slipping through.
#include <functional>

#include "layout/plan_edit.h"
#include "platform/check.h"
#include "railway_fixture.h"

namespace PlanEditTest {

using namespace RailwayTest;

// The fixture gives each edit case something to work on: a chain of two pieces, one figure and a
// three-point baseboard. The case table addresses pieces 0 and 1 and figure 0 by index, so
// shrinking this plan breaks it.
class TPlanEditTest : public TRailwayTest {
protected:
    void SetUp() override
    {
        TRailwayTest::SetUp();
        AddChain(2);
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 10, 10), true);
        Plan->SetBaseboardPoints({{0, 0}, {1000, 0}, {1000, 500}});
        Plan->PushUndo();
        // Building the plan may already have sent notices. The tests that expect exactly 0 or 1
        // need the count to start here.
        Watch.PlanEditedCount = 0;
    }
    /** What the user sees of the plan: pieces with their places and selection, figures, baseboard, layers,
     *  the active free end. */
    QString Picture() const
    {
        QString text;
        for (int32_t i = 0; i < Plan->RailCount(); ++i) {
            const TRail &p = Plan->ReadRail(i);
            // Only the first joint's place and link are recorded, so turning a piece about that
            // joint could go unseen here. A new edit case must change something this text holds.
            text += QStringLiteral("R%1,%2,%3,%4;").arg(p.Joints[0].X).arg(p.Joints[0].Y).arg(int(p.Selected)).arg(LinkOf(i, 0));
        }
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            text += QStringLiteral("F%1,%2;").arg(Plan->ReadFigure(i).GetPoint(0).X).arg(int(Plan->ReadFigure(i).Selected));
        for (const TPoint &p : Plan->Baseboard().GetPoints())
            text += QStringLiteral("B%1,%2;").arg(p.X).arg(p.Y);
        text += QStringLiteral("L%1,%2;P%3").arg(Plan->LayerCount()).arg(Plan->ActiveLayer()).arg(Plan->CurrentFreePoint());
        return text;
    }
};

struct TEditCase {
    const char *Name;
    std::function<void(TPlanEdit &)> Change;
};

// The order matters: the commit test redoes each case and goes on from the changed plan. It has 3
// pieces after the first case and 2 after the second, so piece 1 still exists for the move.
// Deleting everything must stay last.
const TEditCase EditCases[] = {
    {"a piece added", [](TPlanEdit &e) { e.Plan().AddRail(Straight(500, 500, 90)); }},
    {"a piece removed", [](TPlanEdit &e) { e.Plan().RemoveRail(0); }},
    {"a piece moved", [](TPlanEdit &e) { e.Rail(1)->MoveBy(0, 40); }},
    {"a figure moved", [](TPlanEdit &e) { e.Figure(0)->Move(5, 5); }},
    {"the baseboard changed", [](TPlanEdit &e) { e.Baseboard().SetPoints({{0, 0}, {20, 0}, {20, 20}}); }},
    {"a layer added", [](TPlanEdit &e) { e.Plan().AddLayer(); }},
    {"everything selected and deleted",
     [](TPlanEdit &e) {
         e.Plan().SelectAll(TSelectWhat::Pieces | TSelectWhat::Figures | TSelectWhat::Baseboard);
         e.Plan().DeleteSelection();
     }},
};

TEST_F(TPlanEditTest, ACommitStoresOneUndoStepAndSendsOneNotice)
{
    for (const TEditCase &c : EditCases) {
        SCOPED_TRACE(c.Name);
        const QString before = Picture();
        const int32_t top = Plan->UndoTop();
        const int notices = Watch.PlanEditedCount;
        {
            // The edit is destroyed before the checks, which therefore also show that leaving a
            // committed edit neither restores the plan nor sends a second notice.
            TPlanEdit edit(*Plan);
            c.Change(edit);
            edit.Commit(QString::fromLatin1(c.Name));
        }
        EXPECT_EQ(Plan->UndoTop(), top + 1);
        EXPECT_EQ(Plan->UndoRecord(top + 1).Caption, QString::fromLatin1(c.Name));
        EXPECT_EQ(Watch.PlanEditedCount, notices + 1);
        const QString after = Picture();
        EXPECT_NE(after, before);
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Picture(), before);
        ASSERT_TRUE(Plan->Redo());
        EXPECT_EQ(Picture(), after);
    }
}

TEST_F(TPlanEditTest, AnAbandonedEditPutsThePlanBackWithoutAnUndoStep)
{
    for (const TEditCase &c : EditCases) {
        SCOPED_TRACE(c.Name);
        const QString before = Picture();
        const int32_t top = Plan->UndoTop();
        // From the second case on, the undo that ended the previous pass leaves a step to redo, so
        // this also checks that abandoning an edit does not drop it.
        const int32_t redo = Plan->RedoCount();
        {
            TPlanEdit edit(*Plan);
            c.Change(edit);
            // The change is in the plan while the edit is still open. Without this check, a case
            // that did nothing would pass as restored.
            EXPECT_NE(Picture(), before);
        }
        EXPECT_EQ(Picture(), before);
        EXPECT_EQ(Plan->UndoTop(), top);
        EXPECT_EQ(Plan->RedoCount(), redo);
        // The restored plan is one the undo check accepts: the next edit commits cleanly.
        TPlanEdit next(*Plan);
        next.Rail(0)->MoveBy(1, 0);
        EXPECT_NO_THROW(next.Commit(QStringLiteral("next")));
        // Takes the plan back to the fixture's state, so here, unlike in the commit test, every
        // case starts from two pieces.
        ASSERT_TRUE(Plan->Undo());
    }
}

TEST_F(TPlanEditTest, AnEditLeftAfterAThrowRestoresThePlan)
{
    const QString before = Picture();
    try {
        TPlanEdit edit(*Plan);
        edit.Plan().AddRail(Straight(500, 500, 90));
        // Unwinding destroys the edit before the handler runs, with neither Commit nor Keep
        // called, and that alone must restore the plan.
        throw EKavroError("the operation failed half-way");
    } catch (const EKavroError &) {
    }
    EXPECT_EQ(Picture(), before);
}

TEST_F(TPlanEditTest, KeepKeepsTheChangeWithoutAnUndoStep)
{
    const int32_t top = Plan->UndoTop();
    {
        TPlanEdit edit(*Plan);
        edit.Plan().AddRail(Straight(500, 500, 90));
        edit.Keep();
    }
    EXPECT_EQ(Plan->RailCount(), 3);
    EXPECT_EQ(Plan->UndoTop(), top);
    EXPECT_EQ(Watch.PlanEditedCount, 1);
}

TEST_F(TPlanEditTest, AnUntouchedAbandonedEditSendsNothing)
{
    {
        TPlanEdit edit(*Plan);
    }
    EXPECT_EQ(Watch.PlanEditedCount, 0);
    EXPECT_EQ(Watch.UndoStepCount, 0);
}

TEST_F(TPlanEditTest, OnlyOneEditIsOpenAtATime)
{
    TPlanEdit outer(*Plan);
    EXPECT_THROW(TPlanEdit inner(*Plan), EInternalError);
    // The refused second edit leaves this one usable. Committing ends its claim on the plan
    // although the object lives on, so another edit can open below.
    outer.Commit(QStringLiteral("outer"));
    EXPECT_NO_THROW(TPlanEdit after(*Plan));
}

TEST_F(TPlanEditTest, AnUnmarkedChangeFailsTheCommitAndStoresNoStep)
{
    CheckUndoSnapshots = true;
    const int32_t top = Plan->UndoTop();
    {
        TPlanEdit edit(*Plan);
        // The same move made through edit.Rail(1) commits in the case table; ReadRail gives the
        // edit no sign of a change.
        const_cast<TRail &>(Plan->ReadRail(1)).MoveBy(0, 40); // changed behind the document's back
        EXPECT_THROW(edit.Commit(QStringLiteral("sly")), EInternalError);
        // A failed commit does not close the edit, so leaving the block abandons it.
        EXPECT_TRUE(edit.IsOpen());
    }
    EXPECT_EQ(Plan->UndoTop(), top);
}

} // namespace PlanEditTest
