// The toolbox's numeric tools over a plan and the editor: start point, rectangular and point-by-point
// baseboard, moving the selection and shifting its height, with their refusals and undo steps.
#include "editing/toolbox_tools.h"

#include "editor_fixture.h"
#include "figures/fig_acc.h"
#include "figures/fig_rect.h"
#include "foundation/translation.h"
#include "tests/scripted_message_box.h"
#include "track/straight_rail.h"

namespace ToolboxToolsTest {

using namespace EditorTest;

// Plays the part of the toolbox window around TToolboxTools. The tools take their entries as text
// and mostly hand back an outcome instead of showing a message, so the helpers wrap a call in
// Shown(), which passes the outcome's box to the scripted message box where LastBox() can read it.
// Plan changes are checked through the outline, the pieces and the undo top, and the entry mode
// through Editor->State and Host. The base SetUp must run first, since the tools are bound to its
// editor and host.
class TToolboxToolsTest : public TEditorTest {
protected:
    // Catches the boxes of a whole test and gives the scripted answers. Its list keeps growing
    // within a test, so checks on its size count all boxes shown so far.
    KavroTest::TScriptedMessageBox Box;
    std::unique_ptr<TToolboxTools> Tools;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Tools = std::make_unique<TToolboxTools>(*Editor, Host);
        // Gives the undo list a starting state, so a test's first Undo has the untouched plan to
        // return to.
        Settle();
    }

    // Changing the setting has to be followed by ApplyUnitFactor(), or the entries would still be
    // converted by the former factor. Afterwards a typed 10 means 254 mm; the plan itself stays in
    // millimetres.
    void UseInches()
    {
        Settings.UnitsMm = false;
        ApplyUnitFactor();
    }
    // Returns the points by value, so an outline kept in a local variable can still be compared
    // after an undo or redo.
    TPoints Outline() const { return Plan->Baseboard().GetPoints(); }
    /** Returns the key-translated text of the last box, empty for none. */
    QString LastBox() const { return Box.LastMessage(); }
    /** Asks whether a tool may be chosen, showing the refusal as the toolbox window does. */
    bool MayChoose(int32_t tool)
    {
        std::optional<TCommandMessage> refusal;
        const bool may = Tools->MayChooseTool(tool, refusal);
        if (refusal)
            ShowMessageEx(refusal->Text, refusal->Type, mbOKOnly);
        return may;
    }
    /** The message box the window shows for an outcome first, as the toolbox window does. */
    TToolboxOutcome Shown(TToolboxOutcome out)
    {
        // Hands the outcome on unchanged, so a test can show the box and check Done or FocusBox in
        // one expression.
        if (out.Box)
            ShowMessageEx(out.Box->Text, out.Box->Type, mbOKOnly);
        return out;
    }
    // Drops the outcome: a refused point is noticed only through the box or through an outline
    // that did not change.
    void Add(const char *x, const char *y, bool relative = false)
    {
        Shown(Tools->AddBaseboardPoint(QString::fromLatin1(x), QString::fromLatin1(y), relative));
    }
};

// An empty or blank text counts as missing unless the rule is Optional, which reads it as 0.
// Positive refuses 0 as well as negative numbers, while Required accepts -2. Blanks around a
// number are ignored, and a comma works as the decimal sign, so "2,5" gives 2.5.
TEST_F(TToolboxToolsTest, NumberBoxesFollowTheirRule)
{
    struct Case {
        const char *text;
        TEntryRule rule;
        std::optional<double> value;
        const char *message; // the box shown, empty none
    };
    const QString invalid = Translate(QStringLiteral("$eInvalidValue"));
    const Case cases[] = {
        {"", TEntryRule::Required, std::nullopt, "$eMissingValues"},
        {"  ", TEntryRule::Positive, std::nullopt, "$eMissingValues"},
        {"", TEntryRule::Optional, 0.0, ""},
        {"abc", TEntryRule::Required, std::nullopt, "abc"},
        {"0", TEntryRule::Positive, std::nullopt, "0"},
        {"-2", TEntryRule::Positive, std::nullopt, "-2"},
        {"-2", TEntryRule::Required, -2.0, ""},
        {"2,5", TEntryRule::Optional, 2.5, ""},
        {" 12.5 ", TEntryRule::Positive, 12.5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Declared anew for each row, so a refusal from an earlier row cannot pass for one of this
        // row.
        std::optional<TCommandMessage> refusal;
        EXPECT_EQ(ReadEntryNumber(QString::fromLatin1(c.text), c.rule, refusal), c.value);
        // The message column is read in two ways: with a leading $ it is the key of a whole
        // message, otherwise it is the rejected text that gets filled into $eInvalidValue. The row
        // "abc" thus expects that message with abc in it.
        const QString expected = QString::fromLatin1(c.message);
        if (expected.isEmpty()) {
            EXPECT_FALSE(refusal.has_value());
        } else {
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->Type, TMsgDlgType::mtError);
            EXPECT_EQ(refusal->Text, expected.startsWith(QLatin1Char('$')) ? Translate(expected)
                                                                             : FormatDelphi(invalid, {expected}));
        }
        EXPECT_TRUE(Box.Shown.empty()) << "the command shows nothing itself";
    }
}

TEST_F(TToolboxToolsTest, TheStartPointIsPlacedByCoordinatesInDisplayUnits)
{
    // A selected piece is there so that the deselection can be seen: placing a start point leaves
    // no piece selected.
    Plan->AddRail(Straight(0, 0, 0));
    SelectPieces("A");
    UseInches();
    const TToolboxOutcome out = Shown(Tools->PlaceNewStartPoint("10", "2", ""));
    EXPECT_TRUE(out.Done && out.FocusMain && out.ClearStatus);
    TJunctionPoint point;
    Plan->GetCurrentFreePoint(point);
    // 10 and 2 inches are 254 and 50.8 mm. The angle left empty counts as 0.
    EXPECT_NEAR(point.X, 254, 1e-3);
    EXPECT_NEAR(point.Y, 50.8, 1e-3);
    EXPECT_EQ(point.Direction, 0);
    EXPECT_EQ(SelectedPieces(), "");
    EXPECT_EQ(Host.FreePointShown, 1);

    // An angle is optional; X and Y are not, and the refused box takes the focus.
    EXPECT_EQ(Shown(Tools->PlaceNewStartPoint("1", "", "")).FocusBox, 1);
    // FocusBox counts the entries from 0 in the order of the arguments: the empty Y above is 1,
    // the unreadable angle is 2.
    EXPECT_EQ(Shown(Tools->PlaceNewStartPoint("1", "1", "x")).FocusBox, 2);
    EXPECT_EQ(Box.Shown.size(), 2u);
}

TEST_F(TToolboxToolsTest, TheRectangularBaseboardIsOneUndoStep)
{
    struct Case {
        bool mm;
        const char *a, *b;
        TPoints corners;
    };
    // The first side runs along X and the second along Y, starting at the origin. In inches, 10 by
    // 5 becomes 254 by 127 mm.
    const Case cases[] = {
        {true, "1000", "600", {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}}},
        {false, "10", "5", {{0, 0}, {254, 0}, {254, 127}, {0, 127}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        Settings.UnitsMm = c.mm;
        ApplyUnitFactor();
        const int32_t top = Plan->UndoTop();
        EXPECT_TRUE(Shown(Tools->MakeRectangularBaseboard(c.a, c.b)).Done);
        EXPECT_EQ(Outline(), c.corners);
        EXPECT_EQ(Plan->UndoTop(), top + 1);
        // Takes the rectangle back, which also lets the next case start from an empty outline.
        ASSERT_TRUE(Plan->Undo());
        EXPECT_TRUE(Outline().empty());
    }
    // Both sides must be positive.
    EXPECT_EQ(Shown(Tools->MakeRectangularBaseboard("100", "0")).FocusBox, 1);
    EXPECT_EQ(Shown(Tools->MakeRectangularBaseboard("", "10")).FocusBox, 0);
    EXPECT_TRUE(Outline().empty());
}

TEST_F(TToolboxToolsTest, PointsEnteredByCoordinatesBuildTheOutlineUntilItIsFinished)
{
    const int32_t top = Plan->UndoTop();
    // The first point is enough to start the entry mode, which locks the menu and the panels until
    // the outline is finished, cleared away or cancelled.
    Add("0", "0");
    EXPECT_TRUE(Editor->State.ToolboxBaseboardEntry);
    EXPECT_FALSE(Host.MenuEnabled);
    EXPECT_EQ(Host.CancelText, Translate(QStringLiteral("$CancelBaseboardMenuMsg")));
    EXPECT_FALSE(Host.PanelsEnabled);
    Add("100", "0");
    // The last point again is ignored without a message.
    EXPECT_FALSE(Shown(Tools->AddBaseboardPoint("100", "0", false)).Done);
    EXPECT_TRUE(Box.Shown.empty());
    EXPECT_EQ(Tools->LastBaseboardPointText(), "X = 100; Y = 0");

    // Too few points to finish.
    EXPECT_FALSE(Shown(Tools->FinishBaseboard()).Done);
    EXPECT_EQ(LastBox(), Translate(QStringLiteral("$wNotEnoughBBpoints")));

    Add("100", "100");
    Add("0", "100");
    // A point whose edge crosses an earlier one is refused and taken back.
    EXPECT_TRUE(Shown(Tools->AddBaseboardPoint("50", "-50", false)).Done);
    // The edge from (0, 100) to (50, -50) would cut the first edge, on Y = 0, at about X = 33.
    // Done is true although the point is not kept, so the refusal shows only in the box and the
    // point count.
    EXPECT_EQ(LastBox(), Translate(QStringLiteral("$eCannotPlaceBBpoint")));
    EXPECT_EQ(Outline().size(), 4u);

    EXPECT_TRUE(Shown(Tools->FinishBaseboard()).Done);
    EXPECT_FALSE(Editor->State.ToolboxBaseboardEntry);
    EXPECT_TRUE(Host.MenuEnabled);
    EXPECT_TRUE(Host.PanelsEnabled);
    // The points entered one by one push no steps of their own; finishing stores them together, so
    // a single Undo removes the whole outline.
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    const TPoints finished = Outline();
    EXPECT_EQ(finished.size(), 4u);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_TRUE(Outline().empty());
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(Outline(), finished);
}

TEST_F(TToolboxToolsTest, OffsetsCountFromTheLastPoint)
{
    Add("10", "20");
    // An offset left empty counts as 0 as long as the other one is given: (10, 20) becomes (10,
    // 120), and the next entry moves X alone to 15.
    Add("", "100", true);
    EXPECT_EQ(Outline().back(), (TPoint{10, 120}));
    Add("5", "", true);
    EXPECT_EQ(Outline().back(), (TPoint{15, 120}));
    // With points, both offsets empty is a missing value.
    EXPECT_EQ(Shown(Tools->AddBaseboardPoint("", "", true)).FocusBox, 0);
    EXPECT_EQ(LastBox(), Translate(QStringLiteral("$eMissingValues")));
    UseInches();
    Add("1", "0", true);
    // One inch is 25.4 mm, so X goes from 15 to 40.4 and is stored as the whole number 40.
    EXPECT_EQ(Outline().back(), (TPoint{40, 120}));
}

TEST_F(TToolboxToolsTest, DeletingTheLastPoint)
{
    Add("0", "0");
    Add("100", "0");
    Add("100", "100");
    EXPECT_TRUE(Shown(Tools->DeleteBaseboardPoint()).Done);
    EXPECT_EQ(Outline(), (TPoints{{0, 0}, {100, 0}}));
    // The text follows the outline: it names the point that is last after the deletion.
    EXPECT_EQ(Tools->LastBaseboardPointText(), "X = 100; Y = 0");
    EXPECT_TRUE(Editor->State.ToolboxBaseboardEntry);

    // Deleting the only point clears the outline and ends the entry.
    Shown(Tools->DeleteBaseboardPoint());
    EXPECT_TRUE(Shown(Tools->DeleteBaseboardPoint()).Done);
    EXPECT_TRUE(Outline().empty());
    EXPECT_FALSE(Editor->State.ToolboxBaseboardEntry);
    EXPECT_TRUE(Host.MenuEnabled);
    // With no point left there is nothing to delete, and the call reports that nothing was done.
    EXPECT_FALSE(Shown(Tools->DeleteBaseboardPoint()).Done);
}

TEST_F(TToolboxToolsTest, ADeletionThatLeavesACrossingOutlineIsRefused)
{
    // An outline read from a file may cross itself already; the deletion would leave the crossing open.
    Plan->SetBaseboardPoints({{0, 0}, {100, 100}, {100, 0}, {0, 100}, {50, 200}});
    // Makes the crossing outline the newest step. The edges (0, 0)-(100, 100) and (100, 0)-(0,
    // 100) meet at (50, 50), and both would remain after the last point is removed.
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();
    EXPECT_FALSE(Shown(Tools->DeleteBaseboardPoint()).Done);
    EXPECT_EQ(LastBox(), Translate(QStringLiteral("$eCannotDeleteBBpoint")));
    EXPECT_EQ(Outline().size(), 5u);
    EXPECT_EQ(Outline().back(), (TPoint{50, 200}));
    EXPECT_EQ(Plan->UndoTop(), top);
    // A refused deletion must not start the entry mode either, or the menu would stay locked with
    // nothing entered.
    EXPECT_FALSE(Editor->State.ToolboxBaseboardEntry);
}

TEST_F(TToolboxToolsTest, EscDuringTheEntryPutsTheOutlineBackWithoutAStep)
{
    Plan->SetBaseboardPoints({{0, 0}, {500, 0}, {500, 500}});
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();
    // Offsets may continue a stored outline: from its last point (500, 500) these two entries add
    // (500, 600) and (400, 600), which makes five points.
    Add("", "100", true);
    Add("-100", "", true);
    EXPECT_EQ(Outline().size(), 5u);
    // Only the two point-by-point tools may be chosen while entering.
    EXPECT_FALSE(MayChoose(0));
    EXPECT_EQ(LastBox(), Translate(QStringLiteral("$iBBCreatingMode")));
    EXPECT_TRUE(MayChoose(3));
    Run("X");
    EXPECT_FALSE(Editor->State.ToolboxBaseboardEntry);
    EXPECT_EQ(Outline(), (TPoints{{0, 0}, {500, 0}, {500, 500}}));
    // Entering pushed no step, so Esc has none to remove; it puts back the three points from
    // before the entry.
    EXPECT_EQ(Plan->UndoTop(), top);
    EXPECT_TRUE(MayChoose(0));
}

TEST_F(TToolboxToolsTest, ClearingEmptiesTheOutlineAsOneStep)
{
    Plan->SetBaseboardPoints({{0, 0}, {500, 0}, {500, 500}});
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();
    // Starts an entry, so the clearing happens in the middle of one. The fourth point was never a
    // step of its own, which is why the Undo below returns to three points and not four.
    Add("0", "500");
    Shown(Tools->ClearBaseboard());
    EXPECT_TRUE(Outline().empty());
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Outline().size(), 3u);
}

TEST_F(TToolboxToolsTest, MovingShiftsTheSelectionAndLinksWhatMeets)
{
    EXPECT_FALSE(Shown(Tools->MoveSelection("10", "")).Done);
    EXPECT_EQ(LastBox(), Translate(QStringLiteral("$NoItemsSelected")));

    Plan->AddRail(Straight(0, 0, 0));
    // This piece begins 10 short of the far end of the first one. Moving the first by -10 brings
    // the two ends together at X = 90, and the move links them.
    Plan->AddRail(Straight(90, 0, 0));
    Plan->AddFigure(std::make_unique<TFigRect>(50, 50, 0, clRed, 0, 20, 10, 5), true);
    Plan->SetBaseboardPoints({{0, 0}, {500, 0}, {500, 500}});
    Settle();
    SelectPieces("A");
    Plan->SetFigureSelected(0, true);
    Plan->SelectBaseboard(1);
    // Something is selected now, so the refusal is about the missing numbers: at least one offset
    // has to be given, and the focus goes to the first box.
    EXPECT_EQ(Shown(Tools->MoveSelection("", "")).FocusBox, 0);
    const int32_t top = Plan->UndoTop();
    EXPECT_TRUE(Shown(Tools->MoveSelection("-10", "")).Done);
    EXPECT_DOUBLE_EQ(Plan->ReadRail(0).Joints.at(0).X, -10);
    // The second piece is not selected and stays in place, although it gains a link.
    EXPECT_DOUBLE_EQ(Plan->ReadRail(1).Joints.at(0).X, 90);
    EXPECT_EQ(LinkOf(0, 1), 1);
    EXPECT_DOUBLE_EQ(Plan->ReadFigure(0).GetCenter().X, 40);
    EXPECT_EQ(Outline().front(), (TPoint{-10, 0}));
    // Piece, figure, baseboard point and the new link share one step, so the single Undo below
    // reverses them together; -1 then means no link.
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_DOUBLE_EQ(Plan->ReadRail(0).Joints.at(0).X, 0);
    EXPECT_EQ(LinkOf(0, 1), -1);
    EXPECT_EQ(Outline().front(), (TPoint{0, 0}));
}

TEST_F(TToolboxToolsTest, AHeightShiftBelowZeroAsksAndStopsAtZero)
{
    Plan->AddRail(Straight(0, 0, 0));
    TRail *piece = Plan->GetRail(0);
    TJunctionPoint j0 = piece->Joints.at(0), j1 = piece->Joints.at(1);
    // The heights lie on both sides of the shift of 5. Each joint is limited by itself: 3 - 5
    // stops at 0, while 8 - 5 gives 3, so the slope of the piece changes.
    j0.Z = 3;
    j1.Z = 8;
    piece->SetJoint(0, j0);
    piece->SetJoint(1, j1);
    Settle();
    SelectPieces("A");
    const int32_t top = Plan->UndoTop();

    // The answer has to be set before the call, because ShiftHeight asks its question while it
    // runs, through the function passed to it. With No, neither the heights nor the undo list
    // change.
    Box.Answer(mrNo);
    EXPECT_FALSE(Shown(Tools->ShiftHeight("5", -1, true, ShowCommandMessage)).Done);
    EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Box.Shown.back().Buttons, mbYesNoCancel);
    EXPECT_EQ(Plan->ReadRail(0).Joints.at(0).Z, 3);
    EXPECT_EQ(Plan->UndoTop(), top);

    Box.Answer(mrYes);
    const TToolboxOutcome out = Shown(Tools->ShiftHeight("5", -1, true, ShowCommandMessage));
    EXPECT_TRUE(out.Done);
    EXPECT_EQ(Plan->ReadRail(0).Joints.at(0).Z, 0);
    EXPECT_EQ(Plan->ReadRail(0).Joints.at(1).Z, 3);
    EXPECT_TRUE(out.ShowTrackHeights);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->ReadRail(0).Joints.at(1).Z, 8);

    // dh must be positive; a sender other than up or down does nothing.
    SelectPieces("A");
    EXPECT_EQ(Shown(Tools->ShiftHeight("0", 1, true, ShowCommandMessage)).FocusBox, 0);
    EXPECT_FALSE(Shown(Tools->ShiftHeight("5", 0, true, ShowCommandMessage)).Done);
}

TEST_F(TToolboxToolsTest, FiguresRiseExceptAccessoriesOnTheGroundWhenSkipped)
{
    Plan->AddFigure(std::make_unique<TFigRect>(50, 50, 0, clRed, 0, 20, 10, 5), true);
    TRailAccessory r;
    r.Name = QStringLiteral("Shed");
    r.Enabled = 1;
    r.Points = {{10, 10}, {20, 0}, {0, 10}, {-20, 0}};
    Plan->AddFigure(std::make_unique<TFigAcc>(TRailAccessories{r}, 10, 10, false), true);
    Settle();
    struct Case {
        bool skip;
        double accessory;
    };
    // With skipping on, the accessory at height 0 stays there while the rectangle rises to 20;
    // with it off, both rise.
    for (const Case c : {Case{true, 0}, Case{false, 20}}) {
        SCOPED_TRACE(c.skip);
        // The undo below restores the plan as it was before the selection.
        Plan->SetFigureSelected(0, true);
        Plan->SetFigureSelected(1, true);
        EXPECT_TRUE(Shown(Tools->ShiftHeight("20", 1, c.skip, ShowCommandMessage)).Done);
        EXPECT_DOUBLE_EQ(Plan->ReadFigure(0).GetElevation(), 20);
        EXPECT_DOUBLE_EQ(Plan->ReadFigure(1).GetElevation(), c.accessory);
        // Brings both figures back to 0 for the next case. Otherwise the rectangle would start at
        // 20 and end at 40, and the accessory would be tested from the wrong height.
        ASSERT_TRUE(Plan->Undo());
        EXPECT_DOUBLE_EQ(Plan->ReadFigure(0).GetElevation(), 0);
    }
    // Figures may go below the baseboard without a question.
    Plan->SetFigureSelected(0, true);
    EXPECT_TRUE(Shown(Tools->ShiftHeight("5", -1, false, ShowCommandMessage)).Done);
    // Unlike track joints, a figure is not stopped at zero: 0 - 5 gives -5, and no box appears.
    EXPECT_DOUBLE_EQ(Plan->ReadFigure(0).GetElevation(), -5);
    EXPECT_TRUE(Box.Shown.empty());
}

} // namespace ToolboxToolsTest
