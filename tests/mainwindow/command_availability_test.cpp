// Which commands the main window offers for a plan and selection, and the captions that follow them.
#include "mainwindow/command_availability.h"
#include "mainwindow/ui/command_table.h"

#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

namespace CommandAvailabilityTest {

// One expected entry of TCommandStates::Enabled: a command's name and whether it is on. The tests
// fill a TCommandFacts by hand, pass it to ComputeCommandStates and look names up in the result,
// so no window is needed; only the last test has PlanCommandFacts gather the facts from a real
// plan. A name can also be absent from Enabled, which is a different answer from being off.
struct Expect {
    const char *name;
    bool enabled;
};

} // namespace CommandAvailabilityTest

using CommandAvailabilityTest::Expect;

TEST(TCommandStates, AvailabilityFollowsThePlanAndTheSelection)
{
    struct Case {
        const char *what;
        TCommandFacts facts;
        std::vector<Expect> expected;
    };
    // Left at its defaults, which must therefore describe a plan with nothing in it.
    TCommandFacts empty;
    TCommandFacts baseboardOnly;
    baseboardOnly.BaseboardPoints = 4;
    // Each set of facts starts as a copy of an earlier one, so a changed answer between two rows
    // comes from the few fields set after the copy. Changing an earlier set also changes those
    // copied from it.
    TCommandFacts figureAndBaseboard = baseboardOnly;
    figureAndBaseboard.Figures = 1;
    figureAndBaseboard.SelectedFigures = 1;
    // Adds one selected piece to the selected figure, which is enough to turn Align1 from on to
    // off.
    TCommandFacts figurePieceAndBaseboard = figureAndBaseboard;
    figurePieceAndBaseboard.Rails = 1;
    figurePieceAndBaseboard.SelectedRails = 1;
    TCommandFacts textLabel;
    textLabel.Figures = 1;
    textLabel.SelectedFigures = 1;
    textLabel.SingleFigureIsText = true;
    // SingleFigureIsText stays true in this copy, so EditText1 can only go off because of the
    // piece.
    TCommandFacts textAndPiece = textLabel;
    textAndPiece.Rails = 1;
    textAndPiece.SelectedRails = 1;
    // Nothing is selected here: EditDelete is still expected on, while EditCut is off.
    TCommandFacts freeEnds;
    freeEnds.Rails = 1;
    freeEnds.FreeEnds = 2;
    freeEnds.JointOnPiece = true;
    freeEnds.UndoTop = 1;
    // Stepping between free ends needs a second one to go to, so one end turns both directions
    // off.
    TCommandFacts oneFreeEnd = freeEnds;
    oneFreeEnd.FreeEnds = 1;
    // Two selected figures, one of them a group, allow both grouping and ungrouping; the single
    // figure above allows neither Group1 nor Order1.
    TCommandFacts groups;
    groups.Figures = 3;
    groups.SelectedFigures = 2;
    groups.SelectedGroups = 1;
    TCommandFacts heights;
    heights.Rails = 2;
    heights.SelectedRails = 1;
    heights.TrackHeightsShown = true;
    heights.HeightJoint = true;
    // Differs from the row before in this flag alone, with the joint and the selected piece kept.
    TCommandFacts heightsHidden = heights;
    heightsHidden.TrackHeightsShown = false;

    const Case cases[] = {
        {"an empty plan", empty,
         {{"Export1", false}, {"SelectAll1", false}, {"EditUndo", false}, {"EditDelete", false}, {"Align1", false},
          {"Properties1_dntr_", false}, {"ParallelStartPoint1_dntr_", false}}},
        {"only a baseboard outline", baseboardOnly,
         {{"Export1", true}, {"SelectAll1", true}, {"SelectAllTracks1", false}, {"Align1", false}, {"Rotate1", false}}},
        {"one selected figure and a baseboard", figureAndBaseboard,
         {{"Align1", true}, {"Properties1_dntr_", true}, {"Group1", false}, {"Order1", false}, {"MoveToLayer1", true}}},
        {"a selected piece as well", figurePieceAndBaseboard,
         {{"Align1", false}, {"Order1", false}, {"EditCut", true}, {"SelectTrackSection1", true}}},
        {"a selected text label", textLabel, {{"EditText1", true}}},
        {"a text label and a piece", textAndPiece, {{"EditText1", false}}},
        {"two free ends, one step to undo", freeEnds,
         {{"EditNextFreePoint", true}, {"EditPrevFreePoint", true}, {"EditUndo", true}, {"EditRedo", false},
          {"EditDelete", true}, {"ParallelStartPoint1_dntr_", true}, {"EditCut", false}}},
        {"a single free end", oneFreeEnd, {{"EditNextFreePoint", false}, {"EditPrevFreePoint", false}}},
        {"a selected group", groups,
         {{"Group1", true}, {"UnGroup1", true}, {"UnGroupAll1", true}, {"Order1", true}, {"Align1", true}}},
        {"track heights shown", heights,
         {{"TrackSupports1", true}, {"SB_HeightUp", true}, {"SB_HeightDown", true}, {"ParallelStartPoint1_dntr_", true}}},
        {"track heights hidden", heightsHidden, {{"TrackSupports1", false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TCommandStates states = ComputeCommandStates(c.facts);
        for (const Expect &e : c.expected) {
            SCOPED_TRACE(e.name);
            // value() gives false for a missing name, so without this check a misspelt command
            // would pass wherever false is expected. A failure here ends the whole test, not just
            // the row.
            ASSERT_TRUE(states.Enabled.contains(QString::fromLatin1(e.name)));
            EXPECT_EQ(states.Enabled.value(QString::fromLatin1(e.name)), e.enabled);
        }
    }
}

TEST(TCommandStates, TrainModeLeavesTheEditActionsToTheSimulation)
{
    // Outside train mode a selected piece and a step to undo would turn on EditCut and EditUndo,
    // so their absence below is due to TrainMode.
    TCommandFacts facts;
    facts.Rails = 3;
    facts.SelectedRails = 1;
    facts.UndoTop = 2;
    facts.TrainMode = true;
    const TCommandStates states = ComputeCommandStates(facts);
    // These names must be absent, not false: an entry of either value would be a ruling on a
    // command that the simulation decides.
    for (const char *name : {"EditUndo", "EditRedo", "EditCut", "EditCopy", "EditDelete", "EditRepeatLastRail",
                             "EditNextFreePoint", "EditPrevFreePoint", "Group1", "Align1", "SB_HeightUp"})
        EXPECT_FALSE(states.Enabled.contains(QString::fromLatin1(name))) << name;
    // A missing name would read as false, so true proves both that the entry is there and that it
    // is on.
    EXPECT_TRUE(states.Enabled.value(QStringLiteral("Rotate1")));
    // Checks only that the entry exists; its value is left open.
    EXPECT_TRUE(states.Enabled.contains(QStringLiteral("Properties1_dntr_")));
}

TEST(TCommandStates, CaptionsFollowTheBaseboardAndTheAccessoryPiece)
{
    // The translation tables are shared by the whole program, so they are cleared before the test
    // sets its own lines and again at the end, for the tests that follow.
    ResetTranslation();
    TranslationTables().SetMessageLines(
        {QStringLiteral("$CreateBaseboard=Create baseboard"), QStringLiteral("$RecreateBaseboard=Redraw baseboard"),
         QStringLiteral("$RoadMarking=Road marking"), QStringLiteral("$AccessoriesFor=Accessories for"),
         QStringLiteral("$Accessories=Accessories")});
    struct Case {
        const char *what;
        int32_t points;
        bool piece, pieceIsRoad, singleRoad;
        int32_t selectedRails;
        const char *baseboard, *accessories;
    };
    // A road piece gives the road marking caption with or without accessories to edit. A track
    // piece adds its name, and with neither the plain caption is used.
    const Case cases[] = {
        {"nothing", 0, false, false, false, 0, "Create baseboard", "Accessories..."},
        {"an outline and a track piece", 4, true, false, false, 1, "Redraw baseboard", "Accessories for Turnout 15..."},
        {"a road piece to edit", 0, true, true, false, 1, "Create baseboard", "Road marking..."},
        {"one selected road piece without accessories", 0, false, false, true, 1, "Create baseboard", "Road marking..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TCommandFacts facts;
        facts.BaseboardPoints = c.points;
        facts.AccessoryPiece = c.piece;
        facts.AccessoryPieceIsRoad = c.pieceIsRoad;
        // Set in every row, so the road rows also show that the name stays out of their caption.
        facts.AccessoryPieceName = QStringLiteral("Turnout 15");
        facts.SingleSelectedIsRoad = c.singleRoad;
        facts.SelectedRails = c.selectedRails;
        // Keeps the facts possible: a plan can't have more selected pieces than pieces.
        facts.Rails = c.selectedRails;
        const TCommandStates states = ComputeCommandStates(facts);
        EXPECT_EQ(states.BaseboardCaption, QString::fromUtf8(c.baseboard));
        EXPECT_EQ(states.AccessoriesCaption, QString::fromUtf8(c.accessories));
        // Follows AccessoryPiece alone: the last row reads "Road marking..." and is still off.
        EXPECT_EQ(states.Enabled.value(QStringLiteral("EditAccessories")), c.piece);
    }
    ResetTranslation();
}

TEST(TCommandStates, PlanFactsOfAnEmptyAndAnOutlinedPlan)
{
    TRailway plan;
    TCommandFacts facts = PlanCommandFacts(plan);
    EXPECT_EQ(facts.Rails, 0);
    EXPECT_EQ(facts.FreeEnds, 0);
    EXPECT_FALSE(facts.JointOnPiece);
    {
        // The inner block ends the edit's life before the plan is selected and read again.
        TPlanEdit edit(plan);
        edit.Baseboard().SetPoints({{0, 0}, {1000, 0}, {1000, 500}});
        edit.Keep();
    }
    plan.SelectBaseboard(true);
    // The facts are a snapshot, so they have to be gathered again after the plan changes.
    facts = PlanCommandFacts(plan);
    // Counts the corners as given, three, with no extra point for closing the outline.
    EXPECT_EQ(facts.BaseboardPoints, 3);
    EXPECT_TRUE(facts.BaseboardSelected);
}
