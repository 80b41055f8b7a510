// Scenario tests of the plan editor: a fixture plan, a script of presses, moves, releases and keys, and
// what the plan, the mode flags, the undo history and the read-outs hold after it.
#include "editing/editor.h"

#include "editor_fixture.h"
#include "foundation/translation.h"
#include "layout/figure_tools.h"

namespace EditorScenarioTest {

using namespace EditorTest;

// Two unlinked straights along the X axis: A from (0, 0) to (100, 0), B from (300, 0) to (400, 0).
class TSelectTest : public TEditorTest {
protected:
    // The two pieces get the indices 0 and 1 and, in the scripts' helpers, the letters A and B.
    // The current free end is set to -1 so that a test which later reads an index from 0 to 3
    // knows that the press or key put it there.
    void SetUp() override
    {
        TEditorTest::SetUp();
        Plan->AddRail(Straight(0, 0, 0));
        Plan->AddRail(Straight(300, 0, 0));
        Plan->SetCurrentFreePointIndex(-1);
        Settle();
    }
};

TEST_F(TSelectTest, PressesSelectDragAndRubberBand)
{
    // One row is one full run on a fresh fixture. B's joint 0 stands for the position of the whole
    // piece, so a row in which nothing may move expects it at (300, 0).
    struct Case {
        const char *name;
        std::string before;   ///< pieces selected before the script
        std::string script;
        std::string after;    ///< pieces selected after it
        TCoord bStart;        ///< where B's joint 0 lies after it
        int undoSteps;        ///< undo steps the script pushed
        bool rubberBand;      ///< RubberBandSelect after the script
    };
    // A drag moves the selection by pointer minus press point: from (350, 0) to (351, 40) is (1,
    // 40), so B's joint goes from (300, 0) to (301, 40). The context move has no press to start
    // from and counts from where the pointer stood: (0, 0) to (7, 40) gives (307, 40).
    const Case cases[] = {
        {"a press on an unselected piece selects it; the same drag moves nothing", "", "P 350 0 M 380 30 R 380 30", "B",
         {300, 0}, 0, false},
        {"a press on a selected piece drags the whole selection", "AB", "P 350 0 M 351 40 R 351 40", "AB", {301, 40}, 1,
         false},
        {"Shift + press on empty ground keeps the selection, starts no band", "A", "PS 200 200", "A", {300, 0}, 0,
         false},
        {"a press on empty ground clears the selection and starts a band", "A", "P 200 200", "", {300, 0}, 0, true},
        {"the band selects what lies inside it", "", "P -10 -20 M 120 20 R 120 20", "A", {300, 0}, 0, false},
        {"Alt + press on a selected piece selects it alone", "AB", "PA 50 0 R 50 0", "A", {300, 0}, 0, false},
        {"Ctrl + press on an unselected piece adds it", "A", "PC 350 0 R 350 0", "AB", {300, 0}, 0, false},
        {"Shift + press on a selected piece takes it out", "AB", "PS 350 0 R 350 0", "A", {300, 0}, 0, false},
        {"the press sent with a double click does nothing", "", "D P 350 0 R 350 0", "", {300, 0}, 0, false},
        {"a press during the context move ends it; its release drops there", "B", "M 0 0 G M 7 40 P 7 40 R 7 40", "B",
         {307, 40}, 1, false},
        {"a press on a free end clears the selection", "AB", "P 402 0 R 402 0", "", {300, 0}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp before the body and runs TearDown after it, so the
        // first case sets up twice and the last tears down twice. Both must bear that, and SetUp
        // must start from an empty plan, or the indices and letters would no longer name A and B.
        SetUp();
        SelectPieces(c.before);
        // Read after the selection is made, so that the difference below counts what the script
        // pushed and nothing from the preparation.
        const int32_t undoBefore = Plan->UndoTop();
        Run(c.script);
        EXPECT_EQ(SelectedPieces(), c.after);
        // Exact comparison works here because the start positions and the drags are whole numbers,
        // which doubles hold without rounding.
        EXPECT_EQ(Plan->ReadRail(1).Joints[0].X, c.bStart.X);
        EXPECT_EQ(Plan->ReadRail(1).Joints[0].Y, c.bStart.Y);
        EXPECT_EQ(Plan->UndoTop() - undoBefore, c.undoSteps);
        EXPECT_EQ(Editor->State.RubberBandSelect, c.rubberBand);
        // Scripts without a release stop in the middle of a gesture, such as the press that leaves
        // the rubber band running, so the idle state is checked just for those that let the button
        // go.
        if (c.script.find('R') != std::string::npos) {
            EXPECT_FALSE(Editor->State.MoveMode);
            EXPECT_TRUE(Host.MenuEnabled);
        }
        TearDown();
    }
}

TEST_F(TSelectTest, PressOnAFreeEndMakesItCurrent)
{
    // The press lies 2 mm beyond B's end at (400, 0), so it also shows that an end is picked from
    // a small distance.
    Run("P 402 0 R 402 0");
    // The free-end list: A's two ends, then B's.
    EXPECT_EQ(Plan->CurrentFreePoint(), 3);
    EXPECT_EQ(Host.FreePointShown, 1);
}

TEST_F(TSelectTest, DraggingBackToThePressPointLeavesEverythingExact)
{
    // A piece whose coordinates lose their last bits when whole millimetres are added and taken away.
    Plan->AddRail(Straight(0.1, 0.3, 33.3));
    // The new piece has index 2 and letter C. It is dragged along with B, which is the one under
    // the press point.
    Settle();
    SelectPieces("BC");
    // A copy by value, since the drag changes the joints in the plan and a reference would compare
    // them with themselves.
    const TJunctionPoints before = Plan->ReadRail(2).Joints;
    // The offsets from the press point are (1000, -700), (1650, 900) and then (0, 0). Adding up
    // the step from one move to the next would round C's fractional coordinates each time and miss
    // the start by the last bits, which the exact comparison below would catch.
    Run("P 350 0 M 1350 -700 M 2000 900 M 350 0 R 350 0");
    const TJunctionPoints after = Plan->ReadRail(2).Joints;
    // An assertion that stops the test, because the loop indexes both lists with the same j.
    ASSERT_EQ(after.size(), before.size());
    for (size_t j = 0; j < after.size(); ++j) {
        EXPECT_EQ(after[j].X, before[j].X);
        EXPECT_EQ(after[j].Y, before[j].Y);
    }
}

TEST_F(TSelectTest, EveryGestureIsOneUndoStep)
{
    SelectPieces("B");
    // The joint passes through 310, (320, 10) and (330, 20). One undo must lead back to (300, 0),
    // not to one of the positions between.
    Run("P 350 0 M 360 0 M 370 10 M 380 20 R 380 20");
    EXPECT_EQ(Plan->ReadRail(1).Joints[0].X, 330);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->ReadRail(1).Joints[0].X, 300);
    EXPECT_EQ(Plan->ReadRail(1).Joints[0].Y, 0);
}

// ---- move mode and snapping -----------------------------------------------------------------------

// A: the stationary straight from (0, 0) to (100, 0); its free end at (100, 0) faces +X. The snap
// marker radius of these pieces is 30 / 1.75 mm.
class TSnapTest : public TEditorTest {
protected:
    // Settle is left to the tests, which first add their own pieces to A.
    void SetUp() override
    {
        TEditorTest::SetUp();
        Plan->AddRail(Straight(0, 0, 0));
    }
    // Gives a reference to the piece in the plan, not a copy: the link checks compare its address
    // with a joint's Neighbour.
    const TRail &Piece(int32_t i) const { return Plan->ReadRail(i); }
};

TEST_F(TSnapTest, DropPutsTheSnappedEndOnTheStationaryEnd)
{
    struct Case {
        const char *name;
        double height;          ///< A's height
        bool second;            ///< B has a linked neighbour C in the selection
        int dx, dy;             ///< the drag, pixels
        bool snaps;
        bool linked;            ///< B's joint 0 is linked to A after the release
    };
    // B's joint 0 starts at x = 300 and A's end lies at 100. A drag of -180 leaves it 20 mm in
    // front of that end, -175 and 3 put it at (125, 3), -200 puts it right on the end, and -100
    // leaves it 100 mm away.
    const Case cases[] = {
        {"a single piece s in front of the end", 0, false, -180, 0, true, true},
        {"a piece a little off the axis", 0, false, -175, 3, true, true},
        {"two linked pieces take the stationary height", 12.5, true, -180, 4, true, true},
        {"a piece on the end is no pair, the release links the ends", 0, false, -200, 0, false, true},
        {"a piece far away", 0, false, -100, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Plan->GetRail(0)->SetAllHeights(c.height);
        Plan->AddRail(Straight(300, 0, 0));
        if (c.second) {
            Plan->AddRail(Straight(400, 0, 0));
            // C starts at (400, 0), where B ends, so this links the two and they move as one
            // chain.
            Plan->ReconnectAll(false);
        }
        Settle();
        SelectPieces(c.second ? "BC" : "B");
        const int32_t undoBefore = Plan->UndoTop();
        Run("P 350 0 M " + std::to_string(350 + c.dx) + " " + std::to_string(c.dy));
        // A pair takes two entries in SnapPairs, so 2 means one pair. It is read between move and
        // release because the release empties the list.
        EXPECT_EQ(Editor->State.SnapPairs.size(), c.snaps ? 2u : 0u);
        Run("R " + std::to_string(350 + c.dx) + " " + std::to_string(c.dy));
        // Snapping, taking over the height and linking all belong to the one step of the drag.
        EXPECT_EQ(Plan->UndoTop() - undoBefore, 1);
        EXPECT_TRUE(Editor->State.SnapPairs.empty());
        EXPECT_FALSE(Editor->State.MoveMode);
        const TJunctionPoint &b0 = Piece(1).Joints[0];
        EXPECT_EQ(b0.Neighbour, c.linked ? &Piece(0) : nullptr);
        if (c.snaps) {
            EXPECT_NEAR(b0.X, 100, 1e-9);
            EXPECT_NEAR(b0.Y, 0, 1e-9);
            EXPECT_EQ(b0.Neighbour, &Piece(0));
            EXPECT_EQ(Piece(0).Joints[1].Neighbour, &Piece(1));
            EXPECT_EQ(b0.Z, c.height);
            if (c.second) {
                // C must follow B's correction from 120 to 100: B is 100 mm long, so C now starts
                // at 200, still linked and at the same height.
                EXPECT_NEAR(Piece(2).Joints[0].X, 200, 1e-6);
                EXPECT_NEAR(Piece(2).Joints[1].Y, 0, 1e-6);
                EXPECT_EQ(Piece(2).Joints[1].Z, c.height);
                EXPECT_EQ(Piece(2).Joints[0].Neighbour, &Piece(1));
            }
        } else {
            EXPECT_EQ(b0.X, 300 + c.dx);
        }
        TearDown();
    }
}

TEST_F(TSnapTest, DropOntoTheStartPointHidesItAndKeepsHeights)
{
    // With A gone, the start point at (100, 0) is the one thing left to snap to, and the straight
    // added next takes index 0 and the letter A.
    Plan->RemoveRail(0);
    Plan->SetLibrarySleeperWidth(30);
    Plan->SetFreePoint(100, 0, 0, 0);
    Plan->AddRail(Straight(300, 0, 0));
    Plan->GetRail(0)->SetAllHeights(4);
    Settle();
    SelectPieces("A");
    Run("P 350 0 M 170 0");
    ASSERT_EQ(Editor->State.SnapPairs.size(), 2u);
    // The stationary side comes first in a pair. The start point belongs to no piece, hence the
    // null owner.
    EXPECT_EQ(Editor->State.SnapPairs[0].Owner, nullptr);
    Run("R 170 0");
    EXPECT_EQ(Plan->StartPointShown(), 0);
    EXPECT_NEAR(Piece(0).Joints[0].X, 100, 1e-9);
    // Unlike a drop on a stationary piece, this one leaves the selection at its own height of 4.
    EXPECT_EQ(Piece(0).Joints[0].Z, 4);
}

// Three stationary straights end side by side at x = 100 (y = 0, 4, −4); one selection end snaps to all.
TEST_F(TSnapTest, TabStepsThroughThePairsAndTheDropTakesTheHighlightedOne)
{
    Plan->AddRail(Straight(0, 4, 0));
    Plan->AddRail(Straight(0, -4, 0));
    Plan->AddRail(Straight(300, 0, 0));
    Settle();
    struct Case {
        const char *name;
        std::string keys;
        int32_t highlighted;
        double endY; ///< where the dropped end lands
    };
    // The pairs follow the order of the pieces, so indices 0, 1 and 2 mean y = 0, 4 and -4. Two
    // steps from 0 give 2, a third wraps to 0, and one step back from 0 wraps to 2. The third case
    // follows one that ended on 2, so it also shows that a new drag starts at the first pair.
    const Case cases[] = {
        {"no key: the first pair", "", 0, 0},
        {"Tab twice: the third pair", "T T", 2, -4},
        {"Tab three times wraps to the first", "T T T", 0, 0},
        {"Shift+Tab from the first: the last", "ST", 2, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Plan->RailCount() == 4);
        // The plan is kept from case to case here, so the last drop is undone by hand: D is
        // selected alone, put back at x = 300 and freed from the link the release made.
        Plan->DeselectAll();
        SelectPieces("D");
        Plan->GetRail(3)->PlaceAt(At(300, 0, 0));
        Plan->UnlinkRails(false);
        // The keys come after the move, since Tab steps through pairs just while there are some.
        Run("P 350 0 M 170 0 " + c.keys);
        ASSERT_EQ(Editor->State.SnapPairs.size(), 6u);
        EXPECT_EQ(Editor->State.SnapPairIndex, c.highlighted);
        Run("R 170 0");
        EXPECT_NEAR(Piece(3).Joints[0].X, 100, 1e-9);
        EXPECT_NEAR(Piece(3).Joints[0].Y, c.endY, 1e-9);
    }
}

TEST_F(TSnapTest, HighlightStaysWithinTheListWhenItShrinks)
{
    Plan->AddRail(Straight(0, 4, 0));
    Plan->AddRail(Straight(0, -4, 0));
    Plan->AddRail(Straight(300, 0, 0));
    Settle();
    SelectPieces("D");
    // Three pairs, the third highlighted; then the selection moves up so that only A's and B's ends stay.
    Run("P 350 0 M 170 0 T T M 170 8");
    const size_t pairs = Editor->State.SnapPairs.size() / 2;
    ASSERT_GE(pairs, 1u);
    ASSERT_LT(pairs, 3u);
    // The cast turns a negative index into a huge number, so this check fails for -1 as well as
    // for an index past the end.
    EXPECT_LT(size_t(Editor->State.SnapPairIndex), pairs);
    Run("R 170 8");
    // Y is left open, because it depends on which of the remaining pairs is highlighted.
    EXPECT_NEAR(Piece(3).Joints[0].X, 100, 1e-9);
}

TEST_F(TSnapTest, TabWithoutPairsStepsTheCurrentFreeEnd)
{
    Plan->AddRail(Straight(300, 0, 0));
    Settle();
    Plan->SetCurrentFreePointIndex(0);
    SelectPieces("B");
    Run("T");
    EXPECT_EQ(Plan->CurrentFreePoint(), 1);
    EXPECT_EQ(SelectedPieces(), "");
    // There are four free ends, A's 0 and 1 and B's 2 and 3. Two steps back from 1 go to 0 and
    // then wrap to 3.
    Run("ST ST");
    EXPECT_EQ(Plan->CurrentFreePoint(), 3);
}

TEST_F(TSnapTest, ContextMoveFollowsThePointerAndRestoresTheMenu)
{
    Plan->AddRail(Straight(300, 0, 0));
    Settle();
    SelectPieces("B");
    Run("M 500 500 G");
    EXPECT_TRUE(Editor->State.MoveMode);
    EXPECT_FALSE(Host.MenuEnabled);
    EXPECT_EQ(Host.CancelText, Translate(QStringLiteral("$CancelMoveMenuMsg")));
    EXPECT_TRUE(Editor->IsBusy(0));
    // The pointer went from x = 500 to 320, which is -180 again, so the joint stands at 120 and
    // snaps. The press gives the menu back but leaves move mode on; the drop waits for the
    // release.
    Run("M 320 500 P 320 500");
    EXPECT_TRUE(Host.MenuEnabled);
    EXPECT_TRUE(Editor->State.MoveMode);
    Run("R 320 500");
    EXPECT_FALSE(Editor->State.MoveMode);
    EXPECT_NEAR(Piece(1).Joints[0].X, 100, 1e-9);
    EXPECT_EQ(Piece(1).Joints[0].Neighbour, &Piece(0));
}

// ---- Esc ------------------------------------------------------------------------------------------

TEST_F(TSelectTest, EscEndsWhatRuns)
{
    struct Case {
        const char *name;
        std::string before; ///< selected pieces
        std::string script; ///< ends with Esc
        std::string after;
        TCoord bStart;
        int undoSteps;
    };
    // Esc keeps what the moves have done so far: (10, 20) in the first row and 360 - 350 = 10 in
    // the second. Neither pushes an undo step, not even when the button is released afterwards.
    const Case cases[] = {
        {"the context move: the selection stays where the pointer put it, no undo step", "B", "M 0 0 G M 10 20 X",
         "B", {310, 20}, 0},
        {"a drag: Esc ends move mode; the release then drops nothing", "B", "P 350 0 M 360 0 X R 360 0", "B",
         {310, 0}, 0},
        {"nothing runs: the selection is cleared", "AB", "X", "", {300, 0}, 0},
        {"the rubber band ends", "", "P 200 200 M 250 250 X", "", {300, 0}, 0},
        // Ending a rubber figure's tool does not count as handling the key: what follows runs too.
        {"a figure tool: the tool goes back to the cursor and the selection is cleared", "A", "F 1 X", "", {300, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SelectPieces(c.before);
        const int32_t undoBefore = Plan->UndoTop();
        Run(c.script);
        EXPECT_EQ(SelectedPieces(), c.after);
        EXPECT_EQ(Plan->ReadRail(1).Joints[0].X, c.bStart.X);
        EXPECT_EQ(Plan->ReadRail(1).Joints[0].Y, c.bStart.Y);
        EXPECT_EQ(Plan->UndoTop() - undoBefore, c.undoSteps);
        // Checked for every row, whatever was running: after Esc the editor must be idle, with the
        // cursor tool and the menu back.
        EXPECT_FALSE(Editor->State.MoveMode);
        EXPECT_FALSE(Editor->State.RubberBandSelect);
        EXPECT_EQ(Editor->FigureTool(), TFigureToolNo::Cursor);
        EXPECT_TRUE(Host.MenuEnabled);
        TearDown();
    }
}

TEST_F(TSelectTest, EscDuringTheTapeEndsOnlyTheTape)
{
    SelectPieces("A");
    Editor->SetMeasuringTape(true);
    Run("P 10 10 M 40 50");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::None);
    Run("X");
    EXPECT_TRUE(Last.Handled);
    EXPECT_FALSE(Editor->State.MeasuringTapeOn);
    EXPECT_EQ(Editor->State.AreaCursor, TEditorCursor::Default);
    // Esc with nothing running would clear the selection. That A stays selected shows that the
    // tape used up the key.
    EXPECT_EQ(SelectedPieces(), "A");
}

TEST_F(TSelectTest, WithHeightsShownAPressOnAJointsLabelPicksIt)
{
    SelectPieces("A");
    Editor->State.ShowTrackHeights = true;
    // A's joint and its free end share the point (100, 0), so ShowTrackHeights alone decides which
    // of them the press picks.
    Run("P 100 0");
    EXPECT_EQ(Editor->State.HeightTarget.Owner, &Plan->ReadRail(0));
    EXPECT_EQ(Editor->State.HeightTarget.X, 100);
    EXPECT_EQ(*Last.Message, Translate(QStringLiteral("$SetHeight")));
    EXPECT_EQ(*Last.PointText, QStringLiteral("100.0; 0.0; 0.0°"));
    EXPECT_EQ(SelectedPieces(), "A");
    // Ends the first gesture before the flag changes, so that the next press starts a new one.
    Run("R 100 0");
    // Without the heights shown the same press clears the target and makes the free end current.
    Editor->State.ShowTrackHeights = false;
    Run("P 100 0 R 100 0");
    EXPECT_EQ(Editor->State.HeightTarget.Owner, nullptr);
    EXPECT_EQ(Plan->CurrentFreePoint(), 1);
}

TEST_F(TSelectTest, EscClearsTheHeightTargetFirst)
{
    SelectPieces("A");
    // Set directly in the state, without a press, so that the test depends on nothing but the Esc
    // key. One Esc ends one thing: the target goes and the selection stays.
    Editor->State.HeightTarget = Plan->ReadRail(0).Joints[1];
    Run("X");
    EXPECT_EQ(Editor->State.HeightTarget.Owner, nullptr);
    EXPECT_EQ(SelectedPieces(), "A");
}

} // namespace EditorScenarioTest
