// Tests of pasting plan text from the clipboard: a paste is one undo step that Undo takes back whole,
// a refused paste leaves nothing, and a paste in an edit that is then abandoned puts the plan back.
#include "layout/plan_paste.h"

#include "layout/plan_edit.h"
#include "layout/plan_file_state.h"
#include "layout/plan_writer.h"
#include "railway_fixture.h"
#include "tests/scripted_message_box.h"
#include "tests/layout/fake_plan_clipboard.h"

namespace PlanPasteTest {

using namespace RailwayTest;

class TPlanPasteTest : public TRailwayTest {
protected:
    TRecordingPlanClipboard Clipboard;
    TPlanClipboard *Previous = nullptr;
    KavroTest::TScriptedMessageBox Box;

    void SetUp() override
    {
        TRailwayTest::SetUp();
        Previous = SetPlanClipboard(&Clipboard);
        // The plan: two linked straights, a box and a baseboard, one undo step. The clipboard holds
        // the second straight and the box, as Copy would put them there.
        AddChain(2);
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 10, 10), true);
        Plan->SetBaseboardPoints({{0, 0}, {1000, 0}, {1000, 500}});
        Plan->SetRailSelected(1, true);
        Plan->SetFigureSelected(0, true);
        Clipboard.Text = BuildPlanPayload(GatherPlanWriteInput(*Plan, false, TMarkerMode::AtTrackLayer, false));
        Plan->DeselectAll();
        Plan->SetRailSelected(0, true);
        Plan->PushUndo();
        Watch.PlanEditedCount = 0;
    }
    void TearDown() override
    {
        SetPlanClipboard(Previous);
        TRailwayTest::TearDown();
    }
    /** What the user sees: pieces with place and selection, figures with selection, the baseboard,
     *  the active free end. */
    QString Picture() const
    {
        QString text;
        for (int32_t i = 0; i < Plan->RailCount(); ++i) {
            const TRail &p = Plan->ReadRail(i);
            text += QStringLiteral("R%1,%2,%3;").arg(p.Joints[0].X).arg(p.Joints[0].Y).arg(int(p.Selected));
        }
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            text += QStringLiteral("F%1,%2;").arg(Plan->ReadFigure(i).GetPoint(0).X).arg(int(Plan->ReadFigure(i).Selected));
        for (const TPoint &p : Plan->Baseboard().GetPoints())
            text += QStringLiteral("B%1,%2;").arg(p.X).arg(p.Y);
        text += QStringLiteral("P%1").arg(Plan->CurrentFreePoint());
        return text;
    }
};

TEST_F(TPlanPasteTest, APasteIsOneUndoStepThatUndoTakesBackWhole)
{
    const QString before = Picture();
    const int32_t top = Plan->UndoTop();

    const TPasteResult result = PasteFromClipboard(*Plan, true, false);

    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_TRUE(result.ReadMessages.empty()) << result.ReadMessages[0].Text.toStdString();
    EXPECT_TRUE(Box.Shown.empty());
    EXPECT_EQ(Plan->RailCount(), 3);
    EXPECT_EQ(Plan->FigureCount(), 2);
    EXPECT_EQ(Plan->SelectedRailCount(), 1) << "only what was pasted is selected";
    EXPECT_TRUE(Plan->ReadRail(2).Selected);
    EXPECT_EQ(Plan->SelectedFigureCount(), 1);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    EXPECT_EQ(Watch.PlanEditedCount, 1);
    const QString after = Picture();
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Picture(), before);
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Picture(), after);
}

TEST_F(TPlanPasteTest, ARefusedPasteLeavesThePlanAndItsHistory)
{
    struct Case {
        const char *name;
        TClipboardRead answer;
        const char *message;
    } cases[] = {
        {"no plan text", TClipboardRead::NoPlanFormat, "Wrong clipboard format."},
        {"unreadable data", TClipboardRead::NoValidData, "No valid data in the clipboard."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clipboard.Answer = c.answer;
        Box.Shown.clear();
        const QString before = Picture();
        const int32_t top = Plan->UndoTop();
        const TPasteResult result = PasteFromClipboard(*Plan, true, false);
        EXPECT_FALSE(result.Ok);
        ASSERT_TRUE(result.Box);
        EXPECT_EQ(result.Box->Text, QString::fromLatin1(c.message));
        EXPECT_EQ(result.Box->Type, TMsgDlgType::mtError);
        EXPECT_TRUE(Box.Shown.empty()) << "the window shows it";
        EXPECT_EQ(Picture(), before);
        EXPECT_EQ(Plan->UndoTop(), top);
        EXPECT_EQ(Watch.PlanEditedCount, 0);
    }
}

// What the reader says about the clipboard's text comes back with the refusal, in order, for the window
// to show; nothing is shown while the paste runs.
TEST_F(TPlanPasteTest, TheReadersMessagesComeBackForTheWindowToShow)
{
    Clipboard.Text = "V=2.0.3\r\n" + Clipboard.Text;
    const QString before = Picture();
    const TPasteResult result = PasteFromClipboard(*Plan, true, false);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Box) << "the reader's message says it";
    ASSERT_EQ(result.ReadMessages.size(), 1u);
    EXPECT_EQ(result.ReadMessages[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(result.ReadMessages[0].Buttons, mbOKOnly);
    EXPECT_TRUE(result.ReadMessages[0].Text.endsWith(QStringLiteral("(2.0.3)")))
        << result.ReadMessages[0].Text.toStdString();
    EXPECT_TRUE(Box.Shown.empty());
    EXPECT_EQ(Picture(), before);
}

TEST_F(TPlanPasteTest, APasteInAnAbandonedEditPutsThePlanBack)
{
    const QString before = Picture();
    const int32_t top = Plan->UndoTop();
    {
        TPlanEdit edit(*Plan);
        ASSERT_TRUE(PasteFromClipboard(edit, true, false).Ok);
        EXPECT_EQ(Plan->RailCount(), 3);
        EXPECT_EQ(Plan->UndoTop(), top) << "the caller's edit commits, not the paste";
    }
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(Plan->UndoTop(), top);
    EXPECT_EQ(LinkOf(0, 1), 1) << "the links of the plan as it was";

    // Committed by the caller, the same paste is one step.
    {
        TPlanEdit edit(*Plan);
        ASSERT_TRUE(PasteFromClipboard(edit, true, false).Ok);
        edit.Commit(QStringLiteral("Paste"));
    }
    EXPECT_EQ(Plan->RailCount(), 3);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
}

} // namespace PlanPasteTest
