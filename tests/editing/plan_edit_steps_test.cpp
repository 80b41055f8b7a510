/** @file plan_edit_steps_test.cpp One user action of the editing commands is exactly one undo step, and an
 *  action cancelled or refused leaves the plan as it was, with no step. */
#include <functional>
#include <vector>

#include "editing/flip_cut.h"
#include "editing/joint_heights.h"
#include "editing/text_editing.h"
#include "editing/toolbox_tools.h"
#include "editor_fixture.h"
#include "figures/fig_rect.h"
#include "foundation/translation.h"
#include "tests/scripted_message_box.h"

namespace PlanEditStepsTest {

using namespace EditorTest;

/** Everything a user sees of the plan: the pieces' joints, the figures' points and the outline. */
struct TPlanPrint {
    std::vector<double> Values;
    bool operator==(const TPlanPrint &) const = default;
};

/** Two straights A (0, 0)–(100, 0) and B (300, 0)–(400, 0), a box figure and a square outline, settled as
 *  one stored step. */
class TPlanEditStepsTest : public TEditorTest {
protected:
    KavroTest::TScriptedMessageBox Box;
    std::unique_ptr<TToolboxTools> Tools;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Plan->AddRail(Straight(0, 0, 0));
        Plan->AddRail(Straight(300, 0, 0));
        Plan->AddFigure(std::make_unique<TFigRect>(600, 300, 0, clWhite, 0, 100, 50, 0), true);
        Plan->SetBaseboardPoints({{-50, -50}, {800, -50}, {800, 500}, {-50, 500}});
        Plan->SetCurrentFreePointIndex(-1);
        Tools = std::make_unique<TToolboxTools>(*Editor, Host);
        Settle();
    }
    void TearDown() override
    {
        Tools.reset();
        TEditorTest::TearDown();
    }

    TPlanPrint Print() const
    {
        TPlanPrint p;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            for (const TJunctionPoint &j : Plan->ReadRail(i).Joints)
                p.Values.insert(p.Values.end(), {j.X, j.Y, j.Z, j.Direction});
        for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
            const TFigure &f = Plan->ReadFigure(i);
            for (int32_t k = 0; k < f.PointCount(); ++k)
                p.Values.insert(p.Values.end(), {f.GetPoint(k).X, f.GetPoint(k).Y});
        }
        for (const TPoint &corner : std::as_const(*Plan).Baseboard().GetPoints())
            p.Values.insert(p.Values.end(), {double(corner.X), double(corner.Y)});
        p.Values.push_back(Plan->RailCount());
        p.Values.push_back(Plan->FigureCount());
        return p;
    }
};

// Each family of commands, done and cancelled (or refused): done is one step and changes the plan;
// cancelled is no step and the plan exactly as before. The undo of a done action gives the plan back.
TEST_F(TPlanEditStepsTest, OneActionIsOneStepAndACancelledOneLeavesNothing)
{
    struct Case {
        const char *name;
        std::function<void()> action;
        int steps; ///< 1: done; 0: cancelled or refused, the plan as before
    };
    const Case cases[] = {
        {"drag of a selected piece", [this] { SelectPieces("B"); Run("P 350 0 M 360 40 M 380 60 R 380 60"); }, 1},
        {"baseboard outline drawn and closed",
         [this] {
             Editor->StartBaseboardDrawing();
             Run("P 0 0 M 200 0 P 200 0 M 200 200 P 200 200 M 0 200 Q 0 200");
         },
         1},
        {"baseboard outline drawn, then Esc",
         [this] {
             Editor->StartBaseboardDrawing();
             Run("P 0 0 M 200 0 P 200 0 M 200 200 X");
         },
         0},
        {"baseboard corner dragged",
         [this] {
             Plan->SelectBaseboard(true);
             Run("P 800 500 M 850 520 R 850 520");
         },
         1},
        {"baseboard corner dragged, then Esc",
         [this] {
             Plan->SelectBaseboard(true);
             Run("P 800 500 M 850 520 M 870 530 X R 870 530");
         },
         0},
        {"figure handle dragged",
         [this] {
             Plan->SetFigureSelected(0, true);
             Run("P 550 275 M 520 260 R 520 260");
         },
         1},
        {"figure handle dragged, then Esc",
         [this] {
             Plan->SetFigureSelected(0, true);
             Run("P 550 275 M 520 260 X R 520 260");
         },
         0},
        {"toolbox move of the selection",
         [this] {
             SelectPieces("A");
             EXPECT_TRUE(Tools->MoveSelection(QStringLiteral("10"), QStringLiteral("5")).Done);
         },
         1},
        {"toolbox move refused: not a number",
         [this] {
             SelectPieces("A");
             EXPECT_FALSE(Tools->MoveSelection(QStringLiteral("1x"), QStringLiteral("5")).Done);
         },
         0},
        {"toolbox height shift",
         [this] {
             SelectPieces("AB");
             EXPECT_TRUE(Tools->ShiftHeight(QStringLiteral("12"), 1, false, ShowCommandMessage).Done);
         },
         1},
        {"toolbox outline entered point by point and finished",
         [this] {
             // The outline goes on from its last corner.
             for (const auto &[x, y] : {std::pair{"-100", "200"}, {"-120", "100"}})
                 EXPECT_TRUE(Tools->AddBaseboardPoint(QString::fromLatin1(x), QString::fromLatin1(y), false).Done);
             EXPECT_TRUE(Tools->FinishBaseboard().Done);
         },
         1},
        {"toolbox outline entered, then Esc",
         [this] {
             for (const auto &[x, y] : {std::pair{"-100", "200"}, {"-120", "100"}})
                 EXPECT_TRUE(Tools->AddBaseboardPoint(QString::fromLatin1(x), QString::fromLatin1(y), false).Done);
             Run("X");
         },
         0},
        {"flip of the selection",
         [this] {
             SelectPieces("AB");
             TJunctionPoint target;
             EXPECT_TRUE(FlipSelection(*Plan, target, true).Changed);
         },
         1},
        {"flip with nothing selected is refused",
         [this] {
             TJunctionPoint target;
             EXPECT_FALSE(FlipSelection(*Plan, target, true).Changed);
         },
         0},
        {"heights of the selection reset",
         [this] {
             SelectPieces("A");
             TJointHeights(*Plan, Editor->State).ChangeSelectedTrackHeights(5);
             Editor->State.HeightTarget.Owner = nullptr;
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const TPlanPrint before = Print();
        const int32_t top = Plan->UndoTop();
        c.action();
        EXPECT_EQ(Plan->UndoTop() - top, c.steps);
        if (c.steps == 0) {
            EXPECT_EQ(Print(), before) << "the plan as it was";
        } else {
            EXPECT_NE(Print(), before);
            ASSERT_TRUE(Plan->Undo());
            EXPECT_EQ(Print(), before) << "one undo takes the whole action back";
        }
        EXPECT_FALSE(Editor->GestureEditOpen()) << "no edit is left open";
        TearDown();
    }
}

// Repeated height steps on the same joint join one step; a step on another joint is a step of its own.
TEST_F(TPlanEditStepsTest, RepeatedHeightStepsOnOneJointAreOneStep)
{
    SelectPieces("AB");
    const int32_t top = Plan->UndoTop();
    TJointHeights heights(*Plan, Editor->State);
    Editor->State.HeightTarget = Plan->ReadRail(0).Joints[0];
    heights.HeightStep(1, 0);
    heights.HeightStep(1, 0);
    heights.HeightStep(1, 0);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    EXPECT_EQ(Plan->ReadRail(0).Joints[0].Z, 3);
    Editor->State.HeightTarget = Plan->ReadRail(1).Joints[1];
    heights.HeightStep(1, 0);
    EXPECT_EQ(Plan->UndoTop(), top + 2);
    ASSERT_TRUE(Plan->Undo());
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->ReadRail(0).Joints[0].Z, 0) << "the three steps went back at once";
}

// Text labels: a label typed and committed is one step; a box cancelled adds nothing.
TEST_F(TPlanEditStepsTest, ATextLabelIsOneStepAndACancelledBoxNone)
{
    const int32_t figures = Plan->FigureCount();
    const int32_t top = Plan->UndoTop();
    Editor->AddText();
    Run("P 100 200");
    Editor->TextEditing().SetText(QStringLiteral("Yard"));
    Editor->CancelText();
    EXPECT_EQ(Plan->FigureCount(), figures);
    EXPECT_EQ(Plan->UndoTop(), top);

    Editor->AddText();
    Run("P 100 200");
    Editor->TextEditing().SetText(QStringLiteral("Yard"));
    Editor->CommitText();
    EXPECT_EQ(Plan->FigureCount(), figures + 1);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
}

} // namespace PlanEditStepsTest
