// Tests of the stacking-order commands on a plan document: where the selected figures go, what they
// keep, the one undo step, the clipboard left alone, and the cases the commands refuse.
#include "layout/figure_stacking.h"

#include <algorithm>
#include <string>

#include "figures/fig_rect.h"
#include "layout/plan_edit.h"
#include "layout/plan_file_state.h"
#include "railway_fixture.h"
#include "tests/layout/fake_plan_clipboard.h"

namespace FigureStackingTest {

using namespace RailwayTest;

// Swaps a recording clipboard into the program for the length of each test, and gives the tests a
// one-line notation for a plan: Build writes it, Order reads it back, so that a whole stacking
// order is compared as one string.
class TFigureStackingTest : public TRailwayTest {
protected:
    TRecordingPlanClipboard Clipboard;
    // The clipboard that SetPlanClipboard handed back in SetUp; TearDown puts it in place again.
    TPlanClipboard *Previous = nullptr;

    void SetUp() override
    {
        TRailwayTest::SetUp();
        Previous = SetPlanClipboard(&Clipboard);
    }
    void TearDown() override
    {
        // Clipboard is a member of the fixture and dies with it, so leaving it installed would
        // leave a dangling pointer for the next test.
        SetPlanClipboard(Previous);
        TRailwayTest::TearDown();
    }

    /** Builds the figures of `order` ("ab|cd": the letters are boxes, "|" the track layer); the letter
     *  is the box's X, so that it survives the plan text. With pieces a straight piece is added first. */
    void Build(const std::string &order, bool pieces = true)
    {
        if (pieces)
            Plan->AddRail(Straight(0, 0, 0));
        // Turns true at "|" and stays so: the boxes before the bar go under the track layer, those
        // after it above. Without pieces the flag passed to AddFigure is true for each box.
        bool above = false;
        for (char c : order) {
            if (c == '|') {
                above = true;
                continue;
            }
            // 'a' is stored as X = 97, which Letter casts back to the character.
            auto box = std::make_unique<TFigRect>(double(c), 0, 0, clWhite, 0, 10, 10, 1);
            // A layer of its own for each letter, 'a' on 0 up to 'd' on 3, so that a figure whose
            // layer was changed by a move shows up.
            box->SetLayer(c - 'a');
            Plan->AddFigure(std::move(box), above || !pieces);
        }
        // The starting state becomes an undo step; without it the Undo in the tests would have no
        // built plan to return to.
        Plan->PushUndo();
    }
    // Selects in stacking order whatever the order of `letters`, so "ca" and "ac" mean the same.
    // An empty string leaves nothing selected.
    void Select(const std::string &letters)
    {
        Plan->DeselectAll();
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            if (letters.find(Letter(i)) != std::string::npos)
                Plan->SetFigureSelected(i, true);
    }
    // The cast is unchecked, so this works only on plans whose figures are all TFigRect, as Build
    // makes them.
    char Letter(int32_t i) const { return char(static_cast<const TFigRect &>(Plan->ReadFigure(i)).X); }
    std::string Order() const
    {
        std::string text;
        // Runs one past the last figure, because the track layer may lie above them all: then
        // TrackLayerIndex equals FigureCount and the bar ends the text, as in "bca|".
        for (int32_t i = 0; i <= Plan->FigureCount(); ++i) {
            if (i == Plan->TrackLayerIndex())
                text += '|';
            if (i < Plan->FigureCount())
                text += Letter(i);
        }
        return text;
    }
    // The letters come out in stacking order, so after a move they must be sorted before they are
    // compared.
    std::string Selected() const
    {
        std::string text;
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            if (Plan->ReadFigure(i).Selected)
                text += Letter(i);
        return text;
    }
};

TEST_F(TFigureStackingTest, SelectedFiguresMoveAsOneStepKeepingTheirOrderLayersAndSelection)
{
    // Moved figures keep their order among themselves: "ca" brought to front gives "b|dac", a
    // before c. The bar shifts when a figure changes sides. Placing above or under the tracks
    // means right next to them, not at the end: "ad" gives "b|adc".
    struct Case {
        const char *name;
        TFigureStacking how;
        const char *selected;
        const char *after;
    } cases[] = {
        {"bring one to front", TFigureStacking::BringToFront, "a", "b|cda"},
        {"bring two to front", TFigureStacking::BringToFront, "ca", "b|dac"},
        {"place under the tracks", TFigureStacking::PlaceUnderTracks, "c", "abc|d"},
        {"place two under the tracks", TFigureStacking::PlaceUnderTracks, "da", "bad|c"},
        {"send to back", TFigureStacking::SendToBack, "bd", "bda|c"},
        {"place above the tracks", TFigureStacking::PlaceAboveTracks, "ad", "b|adc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new plan for each case, so the observer has to be attached to it again.
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Build("ab|cd");
        Select(c.selected);
        const int32_t undoTop = Plan->UndoTop();
        ASSERT_TRUE(ChangeFigureStacking(*Plan, c.how));
        EXPECT_EQ(Order(), c.after);
        std::string selected = c.selected;
        // `selected` is written in free order and Selected follows the new stacking, so both are
        // sorted and only the set is compared.
        std::sort(selected.begin(), selected.end());
        std::string now = Selected();
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, selected) << "the moved figures stay selected";
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            EXPECT_EQ(Plan->ReadFigure(i).Layer, Letter(i) - 'a') << "every figure keeps its layer";
        EXPECT_EQ(Plan->UndoTop(), undoTop + 1);
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Order(), "ab|cd");
    }
    EXPECT_EQ(Clipboard.Puts, 0) << "the clipboard is never touched";
    EXPECT_TRUE(Plan->PlanText.isEmpty());
}

// In the caller's edit a command is part of that edit: given up, the edit puts back the order, the
// layers and the selection; nothing reaches the undo history until the caller commits.
TEST_F(TFigureStackingTest, ACommandInAnAbandonedEditPutsTheFiguresBack)
{
    const TFigureStacking commands[] = {TFigureStacking::BringToFront, TFigureStacking::SendToBack,
                                        TFigureStacking::PlaceAboveTracks, TFigureStacking::PlaceUnderTracks};
    Build("ab|cd");
    for (const TFigureStacking how : commands) {
        SCOPED_TRACE(int(how));
        // One figure from each side of the tracks, so that each of the four commands really alters
        // the order, for instance to "b|cad" or "adb|c".
        Select("ad");
        const int32_t undoTop = Plan->UndoTop();
        const int notices = Watch.PlanEditedCount;
        {
            // The edit is never committed; leaving this block destroys it, and that is what gives
            // it up.
            TPlanEdit edit(*Plan);
            ASSERT_TRUE(ChangeFigureStacking(edit, how));
            EXPECT_NE(Order(), "ab|cd");
            EXPECT_EQ(Plan->UndoTop(), undoTop);
        }
        EXPECT_EQ(Order(), "ab|cd");
        EXPECT_EQ(Selected(), "ad");
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            EXPECT_EQ(Plan->ReadFigure(i).Layer, Letter(i) - 'a');
        EXPECT_EQ(Plan->UndoTop(), undoTop);

        // The plan's own command: one step and one notice.
        ASSERT_TRUE(ChangeFigureStacking(*Plan, how));
        EXPECT_EQ(Plan->UndoTop(), undoTop + 1);
        EXPECT_EQ(Watch.PlanEditedCount, notices + 2) << "the abandoned edit's notice and the command's";
        // Also readies the next round, which runs on the same plan and expects to start from
        // "ab|cd".
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Order(), "ab|cd");
    }
}

TEST_F(TFigureStackingTest, WithoutPiecesBringingToFrontAppends)
{
    Build("abc", false);
    Select("a");
    ASSERT_TRUE(ChangeFigureStacking(*Plan, TFigureStacking::BringToFront));
    EXPECT_EQ(Order(), "bca|");
}

TEST_F(TFigureStackingTest, CommandsThatCannotRunChangeNothing)
{
    struct Case {
        const char *name;
        bool pieces;
        const char *selected;
        bool pieceSelected;
        TFigureStacking how;
    } cases[] = {
        {"nothing selected", true, "", false, TFigureStacking::BringToFront},
        {"a piece selected", true, "a", true, TFigureStacking::SendToBack},
        {"above the tracks without pieces", false, "a", false, TFigureStacking::PlaceAboveTracks},
        {"under the tracks without pieces", false, "a", false, TFigureStacking::PlaceUnderTracks},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Build(c.pieces ? "ab|c" : "abc", c.pieces);
        Select(c.selected);
        // Piece 0 is the straight one that Build adds, so this needs a case with pieces.
        if (c.pieceSelected)
            Plan->SetRailSelected(0, true);
        const std::string before = Order();
        const int32_t undoTop = Plan->UndoTop();
        // The query and the command must agree: what the first denies, the second refuses.
        EXPECT_FALSE(CanChangeFigureStacking(*Plan, c.how));
        EXPECT_FALSE(ChangeFigureStacking(*Plan, c.how));
        EXPECT_EQ(Order(), before);
        EXPECT_EQ(Plan->UndoTop(), undoTop);
        EXPECT_EQ(Plan->RailCount(), c.pieces ? 1 : 0);
    }
}

} // namespace FigureStackingTest
