// Tests of the accessory chooser: which piece it edits, the check list of optional groups, option groups
// with exclusive items, and applying the choice (an undo step only after a click).
#include "editing/accessory_chooser.h"

#include <memory>

#include <gtest/gtest.h>

#include "layout/railway.h"
#include "track/straight_rail.h"

namespace AccessoryChooserTest {

// One accessory group: record 0 with the fields the chooser reads, and a second record.
TRailAccessories Group(const char *name, const char *kind, bool fixed, bool enabled, bool exclusive = false,
                       uint16_t optionGroup = 0)
{
    TRailAccessory r0;
    r0.Name = QString::fromUtf8(name);
    r0.Kind = QString::fromUtf8(kind);
    r0.Fixed = fixed;
    r0.Enabled = enabled;
    r0.Exclusive = exclusive;
    r0.OptionGroup = optionGroup;
    // Only the enabled state is repeated here, so a switch that reached record 0 alone would leave
    // the two records different and be reported by Enabled().
    TRailAccessory r1;
    r1.Enabled = enabled;
    return {r0, r1};
}

std::unique_ptr<TRail> Piece(double x, TAccessories groups)
{
    TRailMetrics metrics;
    metrics.Scale = 87;
    TJunctionPoint start;
    // The tests place pieces at 0 and 500 with 100.0 passed as the length, so no end of one lies
    // on an end of the other and each free end has a single owner.
    start.X = x;
    auto piece = std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), metrics, start, 100.0, false);
    piece->Accessories = std::move(groups);
    return piece;
}

// A piece with a fixed group, a signal with two heads of which one is exclusive in option group 1, a
// marking of option group 1 too, and an unnamed exclusive group of option group 0; and a second piece with fixed groups only.
class TAccessoryChooserTest : public ::testing::Test {
protected:
    TRailway Plan;
    int32_t Signals = -1, Plain = -1;

    void SetUp() override
    {
        // Group indices follow this order: Base 0, Home 1, Distant 2, Marking 3 and the unnamed
        // one 4. The chooser leaves out the fixed Base, so item n of its list is group n + 1; the
        // item numbers in the tests rely on this.
        Signals = Plan.AddRail(Piece(0, {Group("Base", "", true, true), Group("Home", "<SIG>", false, true, true, 1),
                                         Group("Distant", "head", false, false, true, 1),
                                         Group("Marking", "", false, true, false, 1), Group("", "", false, true, true, 0)}));
        Plain = Plan.AddRail(Piece(500, {Group("Base", "", true, true)}));
        // With -1 no free end is active, so the selection decides until a test sets an end.
        Plan.SetCurrentFreePointIndex(-1);
        // Records the built plan as the state that Undo returns to after one applied choice.
        Plan.PushUndo();
    }
    // Takes the state from record 0 and adds a failure for each record that differs from it, so a
    // group switched only in part can't pass as on or off.
    bool Enabled(int32_t group) const
    {
        const TRailAccessories &records = Plan.ReadRail(Signals).GetAccessoryGroup(group);
        for (size_t r = 0; r < records.size(); ++r)
            if (records[r].Enabled != records[0].Enabled)
                ADD_FAILURE() << "record " << r << " of group " << group << " disagrees with record 0";
        return records[0].Enabled != 0;
    }
};

// Each expected row holds the text, the group index, the checked state, the exclusive flag and the
// option group. The kind is added in parentheses for "head" but not for "<SIG>", and a group with
// neither name nor kind is shown as "?".
TEST_F(TAccessoryChooserTest, ListsTheOptionalGroupsWithTheirStates)
{
    const TAccessoryChooser chooser = BuildAccessoryChooser(Plan.ReadRail(Signals));
    const std::vector<TAccessoryChoice> expected = {
        {QStringLiteral("Home"), 1, true, true, 1},
        {QStringLiteral("Distant (head)"), 2, false, true, 1},
        {QStringLiteral("Marking"), 3, true, false, 1},
        {QStringLiteral("?"), 4, true, true, 0},
    };
    EXPECT_EQ(chooser.Items, expected);
    EXPECT_FALSE(chooser.RoadMarking);
    EXPECT_FALSE(chooser.Changed);

    auto road = Piece(0, {Group("", "lines", false, true)});
    // The same kind of piece counts as road marking once its metrics say it is a path.
    road->Metrics.IsPath = 1;
    const TAccessoryChooser marking = BuildAccessoryChooser(*road);
    EXPECT_TRUE(marking.RoadMarking);
    ASSERT_EQ(marking.Items.size(), 1u);
    EXPECT_EQ(marking.Items[0].Text, QStringLiteral("lines")) << "the kind alone, without parentheses";
}

TEST_F(TAccessoryChooserTest, FindsThePieceByTheActiveEndOrTheSelection)
{
    EXPECT_EQ(FindPieceForAccessoryEdit(Plan), -1) << "no active end and nothing selected";
    Plan.SetRailSelected(Signals, true);
    EXPECT_EQ(FindPieceForAccessoryEdit(Plan), Signals);
    Plan.SetRailSelected(Plain, true);
    EXPECT_EQ(FindPieceForAccessoryEdit(Plan), -1) << "two selected pieces";
    Plan.SetRailSelected(Signals, false);
    EXPECT_EQ(FindPieceForAccessoryEdit(Plan), -1) << "a piece with fixed groups only is never edited";
    Plan.SetRailSelected(Plain, false);

    // The active free end wins over the selection; its owner is the candidate.
    TJunctionPoints ends;
    Plan.GetFreeEnds(TFreeEndFilter::All, ends);
    for (size_t i = 0; i < ends.size(); ++i) {
        Plan.SetCurrentFreePointIndex(int32_t(i));
        // Plain stays selected throughout, and it has no optional groups. A result of Signals can
        // therefore come only from the active end, and an end owned by Plain gives -1.
        Plan.SetRailSelected(Plain, true);
        const int32_t owner = Plan.IndexOfJointOwner(ends[i]);
        EXPECT_EQ(FindPieceForAccessoryEdit(Plan), owner == Signals ? Signals : -1) << "end " << i;
    }
}

// Each case starts from a fresh chooser. Checking item 1 (Distant, exclusive, option group 1)
// clears items 0 and 2 of the same group, while item 3 of option group 0 stays on.
TEST_F(TAccessoryChooserTest, AnExclusiveItemUnchecksTheOthersOfItsOptionGroup)
{
    struct Case {
        const char *name;
        int32_t item;
        bool checked;
        std::vector<bool> after;
    };
    // Start: Home on, Distant off, Marking on, the unnamed item on.
    const Case cases[] = {
        {"checking an exclusive item unchecks its option group, non-exclusive items too", 1, true,
         {false, true, false, true}},
        {"checking a non-exclusive item unchecks nothing", 2, true, {true, false, true, true}},
        {"unchecking never checks another", 0, false, {false, false, true, true}},
        {"an exclusive item of another option group leaves group 1 alone", 3, true, {true, false, true, true}},
        {"an item outside the list changes nothing", 9, true, {true, false, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAccessoryChooser chooser = BuildAccessoryChooser(Plan.ReadRail(Signals));
        chooser.ClickCheck(c.item, c.checked);
        std::vector<bool> after;
        for (const TAccessoryChoice &item : chooser.Items)
            after.push_back(item.Checked);
        EXPECT_EQ(after, c.after);
        // The list has items 0 to 3, so only the click on item 9 leaves the chooser unchanged.
        // Clicking an item that is already on, as with items 2 and 3, still counts as a change.
        EXPECT_EQ(chooser.Changed, c.item < 4);
    }
}

TEST_F(TAccessoryChooserTest, OkSwitchesEveryRecordAndRecordsOneStepAfterAClick)
{
    // The undo position is kept as a base value, so the checks count steps added by the choice and
    // not those of the set-up.
    const int32_t undoTop = Plan.UndoTop();
    TAccessoryChooser chooser = BuildAccessoryChooser(Plan.ReadRail(Signals));
    ASSERT_TRUE(ApplyAccessoryChoices(Plan, Signals, chooser));
    EXPECT_EQ(Plan.UndoTop(), undoTop) << "OK without a click applies the states but records no step";
    EXPECT_TRUE(Enabled(1));
    EXPECT_FALSE(Enabled(2));

    // Item 1 is Distant, group 2. Its click also clears Home and Marking, so applying it must
    // switch groups 1 and 3 off and group 2 on in one step.
    chooser.ClickCheck(1, true);
    ASSERT_TRUE(ApplyAccessoryChoices(Plan, Signals, chooser));
    EXPECT_EQ(Plan.UndoTop(), undoTop + 1);
    EXPECT_TRUE(Enabled(0)) << "a fixed group is not listed and stays as it is";
    EXPECT_FALSE(Enabled(1));
    EXPECT_TRUE(Enabled(2));
    EXPECT_FALSE(Enabled(3));
    EXPECT_TRUE(Enabled(4));

    // The first apply left the states as they were built, so one undo brings back Home and Marking
    // on and Distant off.
    ASSERT_TRUE(Plan.Undo());
    EXPECT_TRUE(Enabled(1));
    EXPECT_FALSE(Enabled(2));
    EXPECT_TRUE(Enabled(3));
    // The plan holds two pieces, so index 7 names none and the call reports failure.
    EXPECT_FALSE(ApplyAccessoryChoices(Plan, 7, chooser));
}

} // namespace AccessoryChooserTest
