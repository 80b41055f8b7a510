// Scenario tests of drawing flexible track with the mouse: a straight piece ending at (100, 0) heading
// +X, a flexible piece started on its end, a script of moves, presses, releases and keys, and what the
// plan, the drawing state, the undo history and the status texts hold after it.
#include "editing/flex_drawing.h"

#include <cmath>

#include "editing/editor.h"
#include "editor_fixture.h"
#include "foundation/geometry.h"
#include "foundation/plan_preferences.h"
#include "foundation/translation.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace FlexDrawingTest {

using namespace EditorTest;

const TFlexRail &FlexAt(const TRailway &plan, int32_t index)
{
    return dynamic_cast<const TFlexRail &>(plan.ReadRail(index));
}

// The kinds of a flexible piece's sections: "S" straight, "C" curved.
std::string Shapes(const TFlexRail &piece)
{
    std::string s;
    for (const auto &section : piece.Sections)
        s += dynamic_cast<const TCurvedRail *>(section.get()) ? 'C' : 'S';
    return s;
}

class TFlexDrawingTest : public TEditorTest {
protected:
    void SetUp() override
    {
        TEditorTest::SetUp();
        Settings.FlexMinAngle = 2;
        Settings.GlobalValueTakesPrecedence = false;
        Settings.FlexMinRadiusMode = 0;
        Plan->AddRail(Straight(0, 0, 0));
        Settle();
    }

    /** Adds a free end at (x, y) whose outward heading is `direction`: a straight leaving the other way. */
    void AddTarget(double x, double y, double direction)
    {
        Plan->AddRail(Straight(x, y, NormalizeAngle(direction + 180)));
        Plan->SetCurrentFreePointIndex(-1);
        Settle();
    }

    /** Starts a flexible piece of `length` mm (smallest radius `minRadius`) on the straight's end. */
    void StartFlex(double length, double minRadius = 100, bool extendable = false)
    {
        TJunctionPoint j = Plan->ReadRail(0).Joints.at(1);
        j.Direction = 0; // direction of travel
        j.Owner = Plan->GetRail(0);
        std::unique_ptr<TFlexRail> flex;
        if (extendable) {
            auto stretch = std::make_unique<TStretchRail>("E1", "9", H0Metrics(), j, 50, length, true);
            flex = std::move(stretch);
        } else {
            flex = std::make_unique<TFlexRail>("F1", "8", H0Metrics(), j, length, minRadius, true);
        }
        Plan->AddRail(std::move(flex));
        Last = Editor->BeginFlexDrawing();
    }

    /** Runs a script as Run does, with "RR x y" a right release, "MS x y" a move with Shift and "BS"
     *  Backspace (one step back). */
    void Script(const std::string &events)
    {
        std::istringstream in(events);
        std::string step;
        while (in >> step) {
            if (step == "BS") {
                Last = Editor->StepBackFlexSection(false);
                continue;
            }
            if (step == "RR" || step == "MS") {
                int x = 0, y = 0;
                in >> x >> y;
                Last = step == "RR" ? Editor->MouseUp(TMouseButton::Right, 0, x, y)
                                    : Editor->MouseMove(TShift::Shift, x, y);
                continue;
            }
            std::string rest = step;
            if (step != "X" && step != "D" && step != "G" && step != "T" && step != "ST") {
                std::string x, y;
                in >> x >> y;
                rest += " " + x + " " + y;
            }
            Run(rest);
        }
    }
};

TEST_F(TFlexDrawingTest, StartingDisablesTheMenuAndShowsTheFlexText)
{
    StartFlex(500);
    EXPECT_TRUE(Editor->State.FlexDrawing);
    EXPECT_FALSE(Host.MenuEnabled);
    EXPECT_EQ(Host.CancelText, Translate("$CancelFlexRailMenuMsg"));
    EXPECT_FALSE(Host.PanelsEnabled);
    EXPECT_EQ(Last.Message, Translate("$FlexRail"));
    EXPECT_EQ(Editor->FlexState().FlexSectionStart, (TPoint{100, 0}));
    EXPECT_TRUE(Editor->IsBusy(0));
    EXPECT_FALSE(Editor->IsBusy(TBusyFlags::IgnoreFlexDrawing));
}

// Each script runs on the straight with a flexible piece of 500 mm (smallest radius 100) started on it.
TEST_F(TFlexDrawingTest, SectionsFollowThePointerAndTheFinishMakesOneUndoStep)
{
    struct Case {
        const char *name;
        std::string script;
        std::string shapes;     ///< the sections of the flexible piece
        double length;          ///< its length, mm
        bool drawing;           ///< FlexDrawing after the script
        int undoSteps;          ///< undo steps the script pushed
        TCoord end;             ///< the end of the last section
    };
    const Case cases[] = {
        {"a move bends a straight live section", "M 200 0", "S", 100, true, 0, {200, 0}},
        {"a move replaces the live section of the move before", "M 200 0 M 250 0", "S", 150, true, 0, {250, 0}},
        {"a release fixes the section; the next move adds one", "M 200 0 P 200 0 R 200 0 M 300 0", "SS", 200, true, 0,
         {300, 0}},
        {"a right release finishes: the live section stays", "M 200 0 P 200 0 R 200 0 M 300 0 RR 300 0", "SS", 200,
         false, 1, {300, 0}},
        {"a right release without length finishes nothing", "RR 100 0", "", 0, true, 0, {100, 0}},
        {"a release using the whole length finishes", "M 700 0 P 700 0 R 700 0", "S", 500, false, 1, {600, 0}},
        {"under 1 degree off the track (under 2 turned) is straight", "M 200 0 M 300 3", "S", 200.02, true, 0,
         {300.02, 0}},
        {"Backspace takes the live and the last fixed section; the pointer bends a new live one",
         "M 200 0 P 200 0 R 200 0 M 300 0 P 300 0 R 300 0 M 350 0 BS", "SS", 250, true, 0, {350, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StartFlex(500);
        const int32_t undoBefore = Plan->UndoTop();
        Script(c.script);
        ASSERT_EQ(Plan->RailCount(), 2);
        const TFlexRail &flex = FlexAt(*Plan, 1);
        EXPECT_EQ(Shapes(flex), c.shapes);
        EXPECT_NEAR(flex.GetLength(), c.length, 0.01);
        EXPECT_EQ(Editor->State.FlexDrawing, c.drawing);
        EXPECT_EQ(Host.MenuEnabled, !c.drawing);
        EXPECT_EQ(Plan->UndoTop() - undoBefore, c.undoSteps);
        TJunctionPoint end;
        flex.GetEndJoint(false, end);
        EXPECT_NEAR(end.X, c.end.X, 0.05);
        EXPECT_NEAR(end.Y, c.end.Y, 0.05);
        EXPECT_EQ(flex.Finished, !c.drawing);
        // The piece stays linked to the track it starts from.
        EXPECT_EQ(LinkOf(1, 0), 0);
        TearDown();
    }
}

TEST_F(TFlexDrawingTest, TheFinishedDrawingIsUndoneInOneStep)
{
    StartFlex(500);
    Script("M 200 0 P 200 0 R 200 0 M 300 50 P 300 50 R 300 50 M 400 100 RR 400 100");
    ASSERT_FALSE(Editor->State.FlexDrawing);
    ASSERT_EQ(Plan->RailCount(), 2);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->RailCount(), 1);
}

TEST_F(TFlexDrawingTest, CurvesTurnTowardThePointer)
{
    struct Case {
        const char *name;
        std::string script;
        double minAngle;   ///< the settings' minimum flex angle, degrees
        std::string shapes;
        double turn;       ///< the end's direction of travel, degrees (negative: toward −Y)
    };
    const Case cases[] = {
        {"below the pointer the curve turns toward +Y", "M 200 50", 2, "C", 2 * std::atan2(50.0, 100.0) * 180 / M_PI},
        {"above it toward −Y", "M 200 -50", 2, "C", -2 * std::atan2(50.0, 100.0) * 180 / M_PI},
        {"1 degree off under a 3 degree minimum stays straight", "M 300 3", 3, "S", 0},
        {"with Shift the same pointer gives a curve of 2 degrees", "MS 300 3", 3, "C", 2 * std::atan2(3.0, 200.0) * 180 / M_PI},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Settings.FlexMinAngle = float(c.minAngle);
        StartFlex(500, 10);
        Script(c.script);
        const TFlexRail &flex = FlexAt(*Plan, 1);
        EXPECT_EQ(Shapes(flex), c.shapes);
        TJunctionPoint end;
        flex.GetEndJoint(false, end);
        double direction = NormalizeAngle(end.Direction);
        if (direction > 180)
            direction -= 360;
        EXPECT_NEAR(direction, c.turn, 0.01);
        TearDown();
    }
}

TEST_F(TFlexDrawingTest, TheStatusTextNamesTheLiveSection)
{
    StartFlex(500, 10);
    Script("M 200 0");
    EXPECT_EQ(Last.Message, FormatDelphi(Translate("$FlexRight"), {int64_t(1), 100.0}));
    Script("M 200 50");
    const TFlexRail &flex = FlexAt(*Plan, 1);
    const auto &curve = dynamic_cast<const TCurvedRail &>(*flex.Sections.back());
    TJunctionPoint end;
    flex.GetEndJoint(false, end);
    EXPECT_EQ(Last.Message, FormatDelphi(Translate("$FlexCurve"), {int64_t(1), curve.Radius,
                                                                   2 * std::atan2(50.0, 100.0) * 180 / M_PI, end.Direction}));
}

TEST_F(TFlexDrawingTest, AnArcBelowTheSmallestRadiusIsClampedToIt)
{
    StartFlex(500, 400);
    Script("M 200 50");
    const auto &curve = dynamic_cast<const TCurvedRail &>(*FlexAt(*Plan, 1).Sections.back());
    EXPECT_EQ(curve.Radius, 400);
}

// A free end at (400, 0) facing back along the track, or elsewhere; the pointer rests on it.
TEST_F(TFlexDrawingTest, APointerOnAFreeEndConnectsTheDrawingToIt)
{
    struct Case {
        const char *name;
        TJunctionPoint target;  ///< X, Y, outward direction of the free end
        double length;          ///< nominal length of the flexible piece, mm
        double minRadius;
        std::string shapes;     ///< sections of the first flexible piece
        int flexPieces;         ///< flexible pieces the connection needs
        bool overlap;           ///< the end meets the free end: the next release finishes
    };
    const Case cases[] = {
        {"straight ahead and facing: one straight", At(400, 0, 180), 500, 100, "S", 1, true},
        {"ahead, to the side, parallel: two arcs", At(400, 100, 180), 500, 100, "CC", 1, true},
        {"crossing tangents nearer the end: arc, then straight", At(300, 300, 270), 500, 100, "CS", 1, true},
        {"crossing tangents nearer the target: straight, then arc", At(400, 100, 270), 500, 50, "SC", 1, true},
        {"a radius under the smallest one is not built", At(400, 100, 270), 500, 150, "C", 1, false},
        {"too far for one piece: pieces of the same kind follow", At(1300, 0, 180), 500, 100, "S", 3, true},
        {"behind the end: no connection", At(50, 100, 0), 500, 100, "C", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddTarget(c.target.X, c.target.Y, c.target.Direction);
        StartFlex(c.length, c.minRadius);
        Script("M " + std::to_string(int(c.target.X)) + " " + std::to_string(int(c.target.Y)));
        ASSERT_EQ(Plan->RailCount(), 2 + c.flexPieces);
        EXPECT_EQ(Shapes(FlexAt(*Plan, 2)), c.shapes);
        EXPECT_EQ(Editor->FlexState().FlexJointsOverlap, c.overlap);
        EXPECT_EQ(Editor->FlexState().FlexAutoConnected, c.shapes != "C" || c.overlap);
        if (c.overlap) {
            const TFlexRail &last = FlexAt(*Plan, Plan->RailCount() - 1);
            TJunctionPoint end;
            last.GetEndJoint(false, end);
            EXPECT_NEAR(end.X, c.target.X, 0.5);
            EXPECT_NEAR(end.Y, c.target.Y, 0.5);
            EXPECT_EQ(Last.Message, Translate("$FlexAutoShape") + " " + Translate("$FlexRailJPsOverlap"));
            ASSERT_EQ(Editor->State.SnapPairs.size(), 2u);
            EXPECT_EQ(Editor->State.SnapPairs[0].Owner, &Plan->ReadRail(1));
            // The release on the free end finishes the drawing, joins it and records one undo step.
            const int32_t undoBefore = Plan->UndoTop();
            Script("P 0 0 R 0 0");
            EXPECT_FALSE(Editor->State.FlexDrawing);
            EXPECT_EQ(Plan->UndoTop() - undoBefore, 1);
            EXPECT_EQ(LinkOf(Plan->RailCount() - 1, 1), 1);
            EXPECT_TRUE(Editor->State.SnapPairs.empty());
        }
        TearDown();
    }
}

TEST_F(TFlexDrawingTest, MovingOnRemovesTheContinuationPiecesOfTheLastConnection)
{
    AddTarget(1300, 0, 180);
    StartFlex(500);
    Script("M 1300 0");
    ASSERT_EQ(Plan->RailCount(), 5);
    Script("M 200 0");
    EXPECT_EQ(Plan->RailCount(), 3);
    EXPECT_EQ(Shapes(FlexAt(*Plan, 2)), "S");
    EXPECT_NEAR(FlexAt(*Plan, 2).GetLength(), 100, 0.01);
    EXPECT_FALSE(Editor->FlexState().FlexAutoConnected);
}

TEST_F(TFlexDrawingTest, AReleaseConnectedOutOfToleranceFinishesUnlinked)
{
    AddTarget(400, 0, 180);
    StartFlex(500);
    Script("M 400 0");
    ASSERT_TRUE(Editor->FlexState().FlexAutoConnected);
    // The connection as a chain that stopped short of the free end leaves it: the last section ends
    // 3 mm before it.
    TFlexRail *flex = static_cast<TFlexRail *>(Plan->GetRail(2));
    flex->RemoveLastSection();
    flex->AddStraightSection(297);
    Editor->FlexState().FlexJointsOverlap = false;
    Editor->State.SnapPairs.clear();
    const int32_t undoBefore = Plan->UndoTop();
    Script("P 397 0 R 397 0");
    EXPECT_FALSE(Editor->State.FlexDrawing);
    EXPECT_EQ(Plan->UndoTop() - undoBefore, 1);
    EXPECT_EQ(LinkOf(2, 1), -1);
    EXPECT_EQ(Last.Message, Translate("$FlexEndNotJoined"));
    EXPECT_TRUE(FlexAt(*Plan, 2).Finished);
}

TEST_F(TFlexDrawingTest, EscRemovesThePieceBeingDrawnAndItsContinuations)
{
    AddTarget(1300, 0, 180);
    const int32_t undoBefore = Plan->UndoTop();
    StartFlex(500);
    Script("M 200 0 P 200 0 R 200 0 M 1300 0");
    ASSERT_EQ(Plan->RailCount(), 5);
    Script("X");
    EXPECT_TRUE(Last.Handled);
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_FALSE(Editor->State.FlexDrawing);
    EXPECT_TRUE(Editor->State.SnapPairs.empty());
    EXPECT_TRUE(Host.MenuEnabled);
    EXPECT_TRUE(Host.PanelsEnabled);
    EXPECT_EQ(Plan->UndoTop(), undoBefore);
    EXPECT_EQ(Plan->CurrentFreePoint(), Plan->UndoRecord(Plan->UndoTop()).FreePoint);
}

TEST_F(TFlexDrawingTest, BackspaceStepsBackAndGuardsTheFirstSection)
{
    StartFlex(500);
    Script("M 200 0 P 200 0 R 200 0 M 300 0");
    // With the toolbox hidden the last length written stays 0: the live section and the fixed one go,
    // but one section alone is never taken.
    Script("BS");
    EXPECT_EQ(FlexAt(*Plan, 1).SectionCount(), 1);
    EXPECT_NEAR(FlexAt(*Plan, 1).GetLength(), 200, 0.01);
    EXPECT_EQ(Editor->FlexState().FlexSectionStart, (TPoint{100, 0}));
    EXPECT_TRUE(Last.Handled);
    Script("M 250 0");
    EXPECT_EQ(FlexAt(*Plan, 1).SectionCount(), 1);
    Script("BS");
    EXPECT_EQ(FlexAt(*Plan, 1).SectionCount(), 1);
}

// Backspace right after a release: with the toolbox shown the length it last showed is the piece's, so
// only the section that release fixed goes; with the toolbox hidden that length stays 0 and one more
// fixed section goes. Either way the pointer then bends a new live section.
TEST_F(TFlexDrawingTest, BackspaceAfterAReleaseFollowsTheToolboxsLastLength)
{
    struct Case {
        const char *name;
        bool toolboxVisible;
        double lastLength; ///< after the three releases, mm
        int32_t sections;  ///< after Backspace, the new live section included
        const char *remaining;
    };
    const Case cases[] = {
        {"toolbox shown", true, 300, 3, "400.0 mm"},
        {"toolbox hidden", false, 0, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Host.ToolboxVisible = c.toolboxVisible;
        Host.FlexRemaining.clear();
        StartFlex(600);
        Script("M 200 0 P 200 0 R 200 0 M 300 0 P 300 0 R 300 0 M 400 0 P 400 0 R 400 0");
        ASSERT_EQ(FlexAt(*Plan, 1).SectionCount(), 3);
        EXPECT_NEAR(Editor->FlexState().FlexLastLength, c.lastLength, 0.01);
        Script("BS");
        EXPECT_EQ(FlexAt(*Plan, 1).SectionCount(), c.sections);
        EXPECT_NEAR(FlexAt(*Plan, 1).GetLength(), 300, 0.01) << "the live section reaches the pointer again";
        EXPECT_EQ(Host.FlexRemaining, QString::fromLatin1(c.remaining));
        Script("X");
        ASSERT_EQ(Plan->RailCount(), 1);
    }
}

TEST_F(TFlexDrawingTest, AnExtendablePieceIsStretchedStraightAndFinishedByTheClick)
{
    StartFlex(300, 0, true);
    EXPECT_EQ(Host.CancelText, Translate("$CancelExtendableRailMenuMsg"));
    EXPECT_EQ(Last.Message, Translate("$ExtendableRail") + ": " + Translate("$ExtendableRailInfo"));
    Script("M 250 80");
    EXPECT_EQ(Shapes(FlexAt(*Plan, 1)), "S");
    Script("P 250 80 R 250 80");
    EXPECT_FALSE(Editor->State.FlexDrawing);
    EXPECT_TRUE(FlexAt(*Plan, 1).Finished);
}

TEST_F(TFlexDrawingTest, APanCarriesTheSectionStartAlong)
{
    StartFlex(500);
    Script("M 200 0 P 200 0 R 200 0 W 10 10 M 30 10 RW 30 10");
    EXPECT_FALSE(Editor->State.PanMode);
    EXPECT_EQ(Screen.OffsetX, 20);
    EXPECT_EQ(Editor->FlexState().FlexSectionStart, (TPoint{220, 0}));
    Script("M 320 0");
    EXPECT_NEAR(FlexAt(*Plan, 1).GetLength(), 200, 0.01);
}

TEST_F(TFlexDrawingTest, ReshapingReopensAPieceAndEscPutsItBack)
{
    StartFlex(500);
    Script("M 200 0 P 200 0 R 200 0 M 300 0 RR 300 0");
    ASSERT_FALSE(Editor->State.FlexDrawing);
    const int32_t undoBefore = Plan->UndoTop();
    Plan->DeselectAll();
    Plan->SetRailSelected(1, true);
    Editor->State.PlanPressPoint = TPoint{290, 0};
    Editor->EditFlexRailClick();
    EXPECT_TRUE(Editor->State.FlexDrawing);
    EXPECT_TRUE(Editor->State.FlexReshaping);
    EXPECT_EQ(FlexAt(*Plan, 1).SectionCount(), 1);
    EXPECT_EQ(Editor->FlexState().FlexSectionStart, (TPoint{200, 0}));
    Script("M 250 60");
    Script("X");
    EXPECT_FALSE(Editor->State.FlexDrawing);
    ASSERT_EQ(Plan->RailCount(), 2);
    const TFlexRail &back = FlexAt(*Plan, 1);
    EXPECT_EQ(Shapes(back), "SS");
    EXPECT_TRUE(back.Finished);
    EXPECT_EQ(LinkOf(1, 0), 0);
    EXPECT_EQ(Plan->UndoTop(), undoBefore);
}

// Another command may enter the mode by its flag alone: the first section still starts at joint 0.
TEST_F(TFlexDrawingTest, TheFirstSectionStartsAtJointZeroWhateverTheStateHeld)
{
    StartFlex(500);
    Editor->FlexState().FlexSectionStart = TPoint{-40, 70};
    Script("M 200 0");
    EXPECT_NEAR(FlexAt(*Plan, 1).GetLength(), 100, 0.01);
    EXPECT_EQ(Shapes(FlexAt(*Plan, 1)), "S");
}

// A piece that comes with sections (as one dropped from the palette may) and meets the straight a
// little askew is drawn on exactly along the straight: its sections turn with its start, so the piece
// equals its own copy (the undo snapshot and the saved line re-lay it from joint 0).
TEST_F(TFlexDrawingTest, APieceWithSectionsMeetingItsTrackAskewTurnsWhole)
{
    TJunctionPoint j = Plan->ReadRail(0).Joints.at(1);
    j.Direction = 0.3804; // direction of travel, within the plan's angle tolerance of the straight's end
    j.Owner = Plan->GetRail(0);
    auto flex = std::make_unique<TFlexRail>("F1", "8", H0Metrics(), j, 500, 100, true);
    flex->AddStraightSection(120.37);
    flex->AddCurvedSection(1, false, 400, 7.25);
    Plan->AddRail(std::move(flex));
    ASSERT_EQ(LinkOf(1, 0), 0);
    Last = Editor->BeginFlexDrawing();
    Script("M 330 40 P 330 40 R 330 40 M 420 60 RR 420 60");
    ASSERT_FALSE(Editor->State.FlexDrawing);
    const TFlexRail &piece = FlexAt(*Plan, 1);
    ASSERT_GE(piece.SectionCount(), 3);
    EXPECT_TRUE(piece.SameAs(*piece.CreateCopy()));
    const TJunctionPoint &first = piece.GetSection(0)->Joints.at(0);
    EXPECT_NEAR(piece.Joints.at(0).Direction, 180, 1e-9);
    EXPECT_NEAR(first.Direction, 180, 1e-9);
    EXPECT_NEAR(first.X, 100, 1e-9);
    EXPECT_NEAR(first.Y, 0, 1e-9);
    EXPECT_EQ(LinkOf(1, 0), 0);
    // The next undo step checks every piece left unmarked against its copy.
    Plan->DeselectAll();
    Plan->SetRailSelected(0, true);
    EXPECT_NO_THROW(Plan->PushUndo());
}

TEST_F(TFlexDrawingTest, AReleaseWhenTheNewestPieceIsNotFlexibleDoesNothing)
{
    StartFlex(500);
    Script("M 200 0");
    Plan->AddRail(Straight(0, 300, 0));
    const int32_t undoBefore = Plan->UndoTop();
    Script("RR 200 0");
    EXPECT_TRUE(Editor->State.FlexDrawing);
    EXPECT_EQ(Plan->UndoTop(), undoBefore);
}

} // namespace FlexDrawingTest
