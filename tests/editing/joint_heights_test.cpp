// Joint heights: the picked joint's height carried to its linked joint and spread along the selected
// runs, the run gradients and their read-outs, a run without length refused, undo merging, one height or
// height 0 for the selection, supports and bridge or tunnel marks.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "editing/joint_heights.h"
#include "foundation/translation.h"
#include "layout/plan_draw_state.h"
#include "platform/recording_canvas.h"
#include "tests/editing/editor_fixture.h"
#include "tests/scripted_message_box.h"

namespace JointHeightsTest {

using namespace EditorTest;

// Fixture for the height tools on short rows of straights. Heights is built on Plan and on the
// State of Editor, so a test that replaces these for each case has to create a new TJointHeights
// as well. Linked joints are stored once per piece, which is why the lists of heights and supports
// name a shared point twice.
class TJointHeightsTest : public TEditorTest {
protected:
    std::unique_ptr<TJointHeights> Heights;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Heights = std::make_unique<TJointHeights>(*Plan, Editor->State);
    }
    // Heights goes first because it was built on the plan and the editor state, which belong to
    // the base fixture.
    void TearDown() override
    {
        Heights.reset();
        TEditorTest::TearDown();
    }

    /** Straight pieces end to end along +X from the origin, linked, with the given lengths (mm). */
    void AddStraights(const std::vector<double> &lengths)
    {
        // Each piece starts where the one before ended: lengths 100, 200, 100 start at 0, 100 and
        // 300. A length of 0 is allowed and puts both ends of the piece on one point.
        double x = 0;
        for (double length : lengths) {
            Plan->AddRail(Straight(x, 0, 0, length));
            x += length;
        }
        // Heights spread from piece to piece through links, so the touching ends have to be linked
        // before a test picks a joint.
        Plan->ReconnectAll(false);
        Settle();
    }
    /** Picks joint k of piece i (as a press on its height label does). */
    void Pick(int32_t i, int32_t k) { Editor->State.HeightTarget = Plan->ReadRail(i).Joints.at(size_t(k)); }
    /** Returns the heights of every joint, piece after piece. */
    std::vector<double> Zs() const
    {
        std::vector<double> z;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            for (const TJunctionPoint &j : Plan->ReadRail(i).Joints)
                z.push_back(j.Z);
        return z;
    }
    /** Returns the support kinds of every joint, piece after piece. */
    std::vector<int> Supports() const
    {
        std::vector<int> s;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            for (const TJunctionPoint &j : Plan->ReadRail(i).Joints)
                s.push_back(j.Support);
        return s;
    }
    // The sizes are asserted first so that the loop does not read past the end of the expected
    // list. For straights entry k is joint k % 2 of piece k / 2. A failed assertion leaves only
    // this helper; the calling test goes on.
    void ExpectZs(const std::vector<double> &expected) const
    {
        const std::vector<double> z = Zs();
        ASSERT_EQ(z.size(), expected.size());
        for (size_t k = 0; k < z.size(); ++k)
            EXPECT_NEAR(z[k], expected[k], 1e-9) << "joint " << k;
    }
    /** Sets one joint's height directly (a fixture's starting state). */
    void SetZ(int32_t i, int32_t k, double z)
    {
        // The joint is read into a copy, changed and written back. Only this one joint changes: a
        // linked neighbour keeps its height, and no undo step is pushed here. The support is
        // adapted along with the height, so a raised joint does not stay without one.
        TJunctionPoint j;
        TRail *piece = Plan->GetRail(i);
        piece->GetJoint(k, j);
        j.Z = z;
        j.Support = TJointHeights::SupportForHeight(z, j.Support);
        piece->SetJoint(k, j);
    }
};

// The new height falls evenly to the far end of the selected run, by distance and not by piece.
// With lengths 100, 200, 100 and height 40 the gradient is 40 / 400 = 100 ‰, leaving 30 after 100
// mm and 10 after 300 mm. A joint between pieces starts two runs: 20 over the 100 mm of its own
// piece is 200 ‰, 20 over the 200 mm beyond is 100 ‰.
TEST_F(TJointHeightsTest, SettingAHeightSpreadsItAlongTheSelectedRunsOnBothSides)
{
    struct Case {
        const char *Name;
        std::vector<double> Lengths;
        const char *Selected;
        int32_t Piece, Joint; // the picked joint
        uint8_t Shift;
        double Height;
        std::vector<double> Zs; // every joint afterwards, piece after piece
        float OwnerGrade, FarGrade;
    };
    const Case cases[] = {
        {"free end of three equal pieces", {100, 100, 100}, "ABC", 0, 0, 0, 30, {30, 20, 20, 10, 10, 0}, 100, 0},
        {"by the distance along the run", {100, 200, 100}, "ABC", 0, 0, 0, 40, {40, 30, 30, 10, 10, 0}, 100, 0},
        {"a joint between two pieces", {100, 100, 100}, "ABC", 0, 1, 0, 20, {0, 20, 20, 10, 10, 0}, 200, 100},
        {"the run ends at the selection", {100, 100, 100}, "AB", 0, 0, 0, 30, {30, 15, 15, 0, 0, 0}, 150, 0},
        {"an unselected neighbour takes only the height", {100, 100}, "A", 0, 1, 0, 20, {0, 20, 20, 0}, 200, 0},
        {"Ctrl keeps the neighbour's height", {100, 100, 100}, "ABC", 0, 1, TShift::Ctrl, 20,
         {0, 20, 0, 0, 0, 0}, 200, 0},
        {"an unselected piece has no run", {100, 100}, "", 0, 0, 0, 30, {30, 0, 0, 0}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty plan. The observer has to be set again because it was
        // attached to the plan being replaced, and the editor and the height tool are rebuilt on
        // the new one.
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host);
        Heights = std::make_unique<TJointHeights>(*Plan, Editor->State);
        AddStraights(c.Lengths);
        SelectPieces(c.Selected);
        // Picking copies the joint as it is now, so it has to come after the pieces are placed and
        // linked.
        Pick(c.Piece, c.Joint);
        const int32_t undoBefore = Plan->UndoTop();
        Heights->SetJointHeight(c.Shift, c.Height);
        ExpectZs(c.Zs);
        // Index 0 is the run on the side of the picked joint's own piece, index 1 the run beyond
        // its link. A side that takes no slope, such as an unselected neighbour or one detached
        // with Ctrl, reads 0.
        EXPECT_NEAR(Editor->State.RunGradients[0], c.OwnerGrade, 1e-4);
        EXPECT_NEAR(Editor->State.RunGradients[1], c.FarGrade, 1e-4);
        // HeightTarget is a copy of the joint, not a reference, so the tool has to write the new
        // height into it as well. Otherwise the next step would start from the old value.
        EXPECT_EQ(Editor->State.HeightTarget.Z, c.Height) << "the target follows its joint";
        EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
    }
}

TEST_F(TJointHeightsTest, CtrlDetachesTheNeighbourWhileTheRestRelinks)
{
    AddStraights({100, 100, 100});
    SelectPieces("ABC");
    Pick(0, 1);
    // With Ctrl joint 1 of piece 0 rises to 20 while the joint it was linked to stays at 0. Ends
    // at different heights cannot stay linked, so both sides give -1.
    Heights->SetJointHeight(TShift::Ctrl, 20);
    EXPECT_EQ(LinkOf(0, 1), -1) << "the raised end stays apart from the neighbour";
    EXPECT_EQ(LinkOf(1, 0), -1);
    EXPECT_EQ(LinkOf(1, 1), 2) << "joints at one height link again";

    // The joint is picked anew because its link has changed since the first pick.
    Pick(0, 1);
    Heights->SetJointHeight(0, 0);
    EXPECT_EQ(LinkOf(0, 1), 1) << "back at the neighbour's height the two link again";
}

TEST_F(TJointHeightsTest, TheRunsFarEndKeepsItsHeight)
{
    AddStraights({100, 100, 100});
    SetZ(2, 1, 10);
    Settle();
    SelectPieces("ABC");
    Pick(0, 0);
    // The slope runs to the height that the far end already has: (40 - 10) / 300 is 100 ‰, so each
    // piece drops 10 mm. Measuring down to 0 would give 133 ‰ and pull the far end down.
    Heights->SetJointHeight(0, 40);
    ExpectZs({40, 30, 30, 20, 20, 10});
    EXPECT_NEAR(Editor->State.RunGradients[0], 100, 1e-4);
}

TEST_F(TJointHeightsTest, ARunAroundALoopStopsAtItsFirstJoint)
{
    // Four quarter circles make a closed loop.
    TJunctionPoint start = At(0, 0, 0);
    // Each quarter circle starts at the exit of the one before, so the fourth ends where the first
    // began. The copied exit still names its piece as Owner; this is cleared because it serves
    // only as a starting position for the next piece.
    for (int k = 0; k < 4; ++k) {
        const int32_t i = Plan->AddRail(std::make_unique<TCurvedRail>("R", "2", H0Metrics(), start, 100, 90, 0, false));
        start = Plan->ReadRail(i).Joints[1];
        start.Owner = nullptr;
    }
    Plan->ReconnectAll(false);
    Settle();
    // If the loop were not closed by a link, the run would end at a free end and the test would
    // not reach the case it is about.
    ASSERT_EQ(LinkOf(0, 0), 3);
    SelectPieces("ABCD");
    // Only joint 0 of the first piece rises. The last joint of piece 3 lies at the same place but
    // stays at 0, so the run goes from 40 to 0 and each quarter drops 10 mm.
    SetZ(0, 0, 40);
    const TRunMeasure run = Heights->MeasureRun(Plan->ReadRail(0).Joints[0]);
    EXPECT_EQ(run.Pieces, 4);
    EXPECT_NEAR(run.Length, 4 * 100 * std::numbers::pi / 2, 1e-6);
    const double quarter = 100 * std::numbers::pi / 2;
    // RunGradient does more than measure: it also writes the heights in between, as the list of
    // heights after it shows. The value is 40 / 628.3 × 1000, about 63.7 ‰.
    EXPECT_NEAR(Heights->RunGradient(Plan->ReadRail(0).Joints[0]), 40 / (4 * quarter) * 1000, 1e-9);
    ExpectZs({40, 30, 30, 20, 20, 10, 10, 0});
}

TEST_F(TJointHeightsTest, ARunWithoutLengthIsRefusedAndNothingChanges)
{
    // The scripted boxes record any message box that appears. The refusal has to come back in the
    // result instead, so the list must still be empty at the end.
    KavroTest::TScriptedMessageBox boxes;
    struct Case {
        const char *Name;
        std::vector<double> Lengths;
        const char *Selected;
        int32_t Piece, Joint;
    };
    // A gradient divides by the length of the run, which is 0 here. In the second case the picked
    // joint's own side is 100 mm long and could take the slope, yet the whole edit is refused
    // because the side beyond the link has no length.
    const Case cases[] = {
        {"the picked piece has no length", {0, 100}, "A", 0, 0},
        {"the linked side has no length", {100, 0}, "AB", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host);
        Heights = std::make_unique<TJointHeights>(*Plan, Editor->State);
        AddStraights(c.Lengths);
        SelectPieces(c.Selected);
        Settle();
        Pick(c.Piece, c.Joint);
        const int32_t undoBefore = Plan->UndoTop();
        const TEditorResult result = Heights->SetJointHeight(0, 30);
        ExpectZs({0, 0, 0, 0});
        EXPECT_EQ(Plan->UndoTop(), undoBefore);
        ASSERT_TRUE(result.Message.has_value());
        EXPECT_EQ(*result.Message, Translate(QStringLiteral("$ZeroLengthRun")));
        EXPECT_EQ(Editor->State.RunGradients[0], 0);
        EXPECT_EQ(Heights->RunGradient(Plan->ReadRail(c.Piece).Joints[size_t(c.Joint)]), 0)
            << "spreading it directly gives no gradient either";
        ExpectZs({0, 0, 0, 0});
    }
    EXPECT_TRUE(boxes.Shown.empty());
}

// Several heights set at one joint in a row share one undo step, so an undo goes back to the state
// before the first of them. With 30 over 200 mm the middle lies at 15.
TEST_F(TJointHeightsTest, RepeatedEditsOfOneJointMakeOneUndoStep)
{
    AddStraights({100, 100});
    SelectPieces("AB");
    Settle();
    const int32_t undoBefore = Plan->UndoTop();
    Pick(0, 0);
    for (double z : {10.0, 20.0, 30.0})
        Heights->SetJointHeight(0, z);
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
    ExpectZs({30, 15, 15, 0});

    // A press of the select tool starts a new step.
    Run("P 1000 1000 R 1000 1000");
    // The selection and the picked joint are set again after the click, so that the height below
    // applies to the same run as before.
    SelectPieces("AB");
    Pick(0, 0);
    Heights->SetJointHeight(0, 50);
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 2);

    // The first undo takes back only the 50 and returns to 30, the last of the three merged
    // heights. The second takes back all three at once.
    ASSERT_TRUE(Plan->Undo());
    ExpectZs({30, 15, 15, 0});
    ASSERT_TRUE(Plan->Undo());
    ExpectZs({0, 0, 0, 0});
}

// A step is 1 mm, or 10 mm with Shift, and the tag gives its direction. With Alt the step goes to
// all joints of the selection without a slope: +10 and then -1 leave both joints of A at 9. If the
// picked joint is outside the selection, its value stays at 0 while B rises to 2.
TEST_F(TJointHeightsTest, HeightStepsRaiseThePickedJointOrWithAltTheSelection)
{
    struct Case {
        const char *Name;
        const char *Selected;
        std::vector<std::pair<int32_t, uint8_t>> Steps; // button tag and modifiers, clicked in turn
        std::vector<double> Zs;
        double EditorValue; // the value the next step starts from
    };
    const Case cases[] = {
        {"three Shift-clicks", "AB", {{1, TShift::Shift}, {1, TShift::Shift}, {1, TShift::Shift}}, {30, 15, 15, 0}, 30},
        {"down from 0 stays at 0", "AB", {{-1, 0}}, {0, 0, 0, 0}, 0},
        {"Alt raises every joint of the selection", "A", {{1, TShift::Alt | TShift::Shift}, {-1, TShift::Alt}},
         {9, 9, 0, 0}, 9},
        {"Alt never goes below 0", "A", {{-1, TShift::Alt}}, {0, 0, 0, 0}, 0},
        {"Alt on a joint outside the selection keeps the value", "B", {{1, TShift::Alt}, {1, TShift::Alt}},
         {0, 0, 2, 2}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host);
        Heights = std::make_unique<TJointHeights>(*Plan, Editor->State);
        AddStraights({100, 100});
        SelectPieces(c.Selected);
        Pick(0, 0);
        const int32_t undoBefore = Plan->UndoTop();
        for (const auto &[tag, shift] : c.Steps)
            EXPECT_TRUE(Heights->HeightStep(tag, shift).Repaint);
        ExpectZs(c.Zs);
        EXPECT_EQ(Editor->State.HeightTarget.Z, c.EditorValue);
        // This also holds for the cases that stay at 0: a step down from 0 changes no height but
        // still makes its undo step.
        EXPECT_EQ(Plan->UndoTop(), undoBefore + 1) << "steps at one joint are one undo step";
        ASSERT_TRUE(Plan->Undo());
        ExpectZs({0, 0, 0, 0});
    }
    Editor->State.HeightTarget.Owner = nullptr;
    EXPECT_FALSE(Heights->HeightStep(1, 0).Repaint) << "no picked joint: nothing";
}

TEST_F(TJointHeightsTest, AStaleTargetIsDroppedSilently)
{
    AddStraights({100});
    SelectPieces("A");
    Pick(0, 0);
    // The piece has joints at X = 0 and X = 100, so a target at 50 matches neither. The tool then
    // clears the Owner, which means that nothing is picked, and leaves heights and undo steps
    // alone.
    Editor->State.HeightTarget.X += 50; // no joint there any more
    const int32_t undoBefore = Plan->UndoTop();
    Heights->SetJointHeight(0, 30);
    EXPECT_EQ(Editor->State.HeightTarget.Owner, nullptr);
    EXPECT_EQ(Plan->UndoTop(), undoBefore);
    ExpectZs({0, 0});
}

TEST_F(TJointHeightsTest, RunGradientsReadInPerMilleOrPercent)
{
    AddStraights({100, 100, 100});
    SelectPieces("ABC");
    Pick(0, 1);
    // Joint 1 of the first piece rises to 20: over its own 100 mm that is 200 ‰, over the 200 mm
    // beyond it 100 ‰.
    Heights->SetJointHeight(0, 20);
    TPlanDrawState state;
    state.ShowTrackHeights = true;
    state.HeightTarget = Editor->State.HeightTarget;
    state.OwnerGrade = Editor->State.RunGradients[0];
    state.FarGrade = Editor->State.RunGradients[1];
    // The gradients are stored per mille in both rounds. Only the setting changes, and the drawing
    // divides by 10 for percent: 200 ‰ reads as 20.0%.
    for (const bool percent : {false, true}) {
        SCOPED_TRACE(percent);
        Settings.GradientsInPercent = percent;
        TRecordingCanvas canvas(3000, 1000);
        Plan->DrawJointHeights(TDrawContext{canvas, TPlanView{}, 0}, state);
        std::vector<QString> texts;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Text))
            texts.push_back(call.Text);
        ASSERT_GE(texts.size(), 2u);
        // The two gradients are the last texts drawn, after the height labels. The size is
        // asserted before because stepping back two from the end needs at least two entries.
        const std::vector<QString> grades(texts.end() - 2, texts.end());
        if (percent)
            EXPECT_EQ(grades, (std::vector<QString>{QStringLiteral(" 20.0% "), QStringLiteral(" 10.0% ")}));
        else
            EXPECT_EQ(grades, (std::vector<QString>{QStringLiteral(" 200") + PerMilleSign + " ",
                                                    QStringLiteral(" 100") + PerMilleSign + " "}));
    }
}

TEST_F(TJointHeightsTest, SelectionTakesOneHeightOrHeightZero)
{
    AddStraights({100, 100, 100});
    SetZ(0, 0, 30);
    Settle();
    Pick(0, 0);
    SelectPieces("BC");
    const int32_t undoBefore = Plan->UndoTop();
    // The selected pieces take the height of the picked joint, although its piece A is not
    // selected. A's other end stays at 0 while B goes to 30, so their link is broken; B and C are
    // level and stay linked. With true the links are renewed and an undo step is pushed.
    Heights->SetHeightOfSelected(true);
    ExpectZs({30, 0, 30, 30, 30, 30});
    EXPECT_EQ(Supports(), (std::vector<int>{spSolid, spNone, spSolid, spSolid, spSolid, spSolid}));
    EXPECT_EQ(LinkOf(0, 1), -1) << "pieces at other heights are no longer linked";
    EXPECT_EQ(LinkOf(1, 1), 2);
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);

    // The drop of a moved selection: no relinking and no undo step.
    SetZ(0, 0, 50);
    Pick(0, 0);
    Heights->SetHeightOfSelected(false);
    ExpectZs({50, 0, 50, 50, 50, 50});
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
    // The call with false pushed no step, so it is done by hand here. That makes two steps since
    // the start, and the reset below adds the third.
    Plan->PushUndo();

    // Any value other than 0 will do; it shows that the reset also clears the gradient of an
    // earlier run.
    Editor->State.RunGradients[0] = 7;
    Heights->ResetHeightsOfSelected();
    ExpectZs({50, 0, 0, 0, 0, 0});
    EXPECT_EQ(Supports(), (std::vector<int>{spSolid, spNone, spNone, spNone, spNone, spNone}));
    EXPECT_EQ(LinkOf(0, 1), 1) << "at one height again the pieces link";
    EXPECT_EQ(Editor->State.RunGradients[0], 0);
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 3);
    ASSERT_TRUE(Plan->Undo());
    ExpectZs({50, 0, 50, 50, 50, 50});
}

// Without a picked joint the kind goes to the raised joints of the selection, and joints at 0 stay
// without support. With a picked joint only this joint and its linked one change, even though they
// lie at 0 here, and the raised end of A keeps the solid support it got from SetZ.
TEST_F(TJointHeightsTest, SupportsAtThePickedJointOrAcrossTheSelection)
{
    struct Case {
        const char *Name;
        TSupport Kind;
        bool Picked; // joint 1 of A, linked to B, is picked
        std::vector<int> Supports;
    };
    // A runs from 30 down to 0, B and C lie at 0; A and B are selected.
    const Case cases[] = {
        {"removing writes float where raised", spFloat, false, {spFloat, spNone, spNone, spNone, spNone, spNone}},
        {"solid where raised", spSolid, false, {spSolid, spNone, spNone, spNone, spNone, spNone}},
        {"arches at the picked joint and its linked joint", spArch, true, {spSolid, spArch, spArch, spNone, spNone, spNone}},
        {"piles likewise", spPile, true, {spSolid, spPile, spPile, spNone, spNone, spNone}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host);
        Heights = std::make_unique<TJointHeights>(*Plan, Editor->State);
        AddStraights({100, 100, 100});
        SetZ(0, 0, 30);
        Settle();
        SelectPieces("AB");
        // Otherwise the new editor has no picked joint, and SetSupports works on the selection.
        if (c.Picked)
            Pick(0, 1);
        const int32_t undoBefore = Plan->UndoTop();
        Heights->SetSupports(c.Kind);
        EXPECT_EQ(Supports(), c.Supports);
        EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
    }
}

TEST_F(TJointHeightsTest, RemovedSupportsStayRemovedThroughLaterHeightChanges)
{
    AddStraights({100, 100});
    SelectPieces("AB");
    Pick(0, 0);
    Heights->SetJointHeight(0, 30);
    // Without this the supports would be changed only at the picked joint and its linked joint,
    // not across the selection.
    Editor->State.HeightTarget.Owner = nullptr;
    Heights->SetSupports(spFloat);
    // The slope from 30 runs to 0 over two pieces, so three of the four entries are raised and
    // take float. The last joint lies at 0 and has no support.
    EXPECT_EQ(Supports(), (std::vector<int>{spFloat, spFloat, spFloat, spNone}));
    Pick(0, 0);
    Heights->SetJointHeight(0, 40);
    EXPECT_EQ(Supports(), (std::vector<int>{spFloat, spFloat, spFloat, spNone}))
        << "a raised joint keeps float; only a joint without support turns solid";
}

TEST_F(TJointHeightsTest, BridgeAndTunnelMarksOnTheSelection)
{
    AddStraights({100, 100, 100});
    // Reads the marks in the same order as Zs, joint after joint, so the first four entries are A
    // and B and the last two are C, which is not selected.
    const auto structures = [this] {
        std::vector<int> s;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            for (const TJunctionPoint &j : Plan->ReadRail(i).Joints)
                s.push_back(j.Structure);
        return s;
    };
    const int32_t undoBefore = Plan->UndoTop();
    EXPECT_FALSE(Heights->SetBridgeTunnel(1).Repaint) << "nothing selected: nothing happens";
    EXPECT_EQ(Plan->UndoTop(), undoBefore);

    SelectPieces("AB");
    struct Step {
        uint8_t Kind;
        std::vector<int> Structures;
    };
    const Step steps[] = {
        {1, {1, 1, 1, 1, 0, 0}},
        {2, {2, 2, 2, 2, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0}},
    };
    // Unlike repeated height changes at one joint, each mark set here is an undo step of its own.
    // The undo after the loop therefore brings back the marks of the second step, not the unmarked
    // start.
    int32_t expectedTop = undoBefore;
    for (const Step &s : steps) {
        SCOPED_TRACE(int(s.Kind));
        EXPECT_TRUE(Heights->SetBridgeTunnel(s.Kind).Repaint);
        EXPECT_EQ(structures(), s.Structures);
        EXPECT_EQ(Plan->UndoTop(), ++expectedTop);
    }
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(structures(), (std::vector<int>{2, 2, 2, 2, 0, 0}));
}

} // namespace JointHeightsTest
