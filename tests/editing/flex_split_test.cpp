// Flexible track after it was laid: one piece cut in two where the context menu was opened, selected
// straights and curves converted to flexible pieces of the same shape; each one undo step.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "editing/flex_split.h"
#include "foundation/geometry.h"
#include "foundation/translation.h"
#include "tests/editing/editor_fixture.h"
#include "tests/scripted_message_box.h"
#include "track/flex_rail.h"

namespace FlexSplitTest {

using namespace EditorTest;

/** A finished flexible piece from the origin along +X: a straight of 200, a 45 degree curve of radius 300
 *  of the hand, a straight of 150; its ends at heights 0 and 60. */
std::unique_ptr<TFlexRail> LaidFlex(uint8_t hand)
{
    // Sections join end to end in the order they are added, so the laid piece is 200 + 235.6 + 150
    // = 585.6 mm long and its curve covers 200 to 435.6.
    auto flex = std::make_unique<TFlexRail>("Flex", "9", H0Metrics(), At(0, 0, 0), 2000, 0, false);
    flex->AddStraightSection(200);
    flex->AddCurvedSection(hand, false, 300, 45);
    flex->AddStraightSection(150);
    flex->SetFinished(true);
    TJunctionPoint end;
    // The joint is a copy: the new Z takes effect when SetJoint writes it back. It is read after
    // the last section is in, when joint 1 is the far end of the finished piece.
    flex->GetJoint(1, end);
    end.Z = 60;
    flex->SetJoint(1, end);
    return flex;
}

class TFlexSplitTest : public TEditorTest {
protected:
    // The reference cast throws std::bad_cast when piece i is not flexible, so a wrong kind ends
    // the test instead of being read as a TFlexRail.
    const TFlexRail &FlexAt(int32_t i) const { return dynamic_cast<const TFlexRail &>(Plan->ReadRail(i)); }
    /** Returns the pixel of the point `distance` mm along piece i (the view shows plan mm 1:1). */
    TPoint PixelAlong(int32_t i, double distance) const
    {
        // The distance counts from joint 0. The plan point then goes through Screen, so the view's
        // offsets have to be set before this is called.
        TJunctionPoint at;
        Plan->ReadRail(i).GetDataAt(0, at, distance);
        return Screen.PlanToScreen(at.X, at.Y);
    }
};

TEST_F(TFlexSplitTest, ThePiecesMeetAtTheCutWithItsHeightAndKeepTheLength)
{
    const double curve = 300 * std::numbers::pi / 4;
    struct Case {
        const char *Name;
        uint8_t Hand;
        double Distance;            // where the context menu opened, mm along the piece
        int32_t FirstSections, SecondSections;
    };
    // The section that is cut counts in both pieces, so three sections become four. At 200 + 235.6
    // / 3 = 278.5 the first piece keeps the straight and 15 degrees of the curve, and the second
    // gets the other 30 degrees and the last straight: 2 and 2. At 535.6 the cut leaves 100 mm of
    // the last straight in the first piece and 50 mm as the second.
    const Case cases[] = {
        {"inside the first section", 0, 120, 1, 3},
        {"inside the curve", 0, 200 + curve / 3, 2, 2},
        {"inside a curve of the other hand", 1, 200 + curve / 2, 2, 2},
        {"inside the last section", 0, 200 + curve + 100, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a plan of its own, because it expects its piece at index 0 and exactly
        // two pieces after the cut. The editor is constructed on *Plan, so it has to be rebuilt
        // whenever the plan is replaced.
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host);
        Screen.OffsetX = 100;
        Screen.OffsetY = 400;
        Plan->AddRail(LaidFlex(c.Hand));
        Settle();
        SelectPieces("A");
        // A deep copy owned by the test: the split changes the piece in the plan, and the old
        // ends, heights and length are still needed for the checks afterwards.
        const auto before = std::unique_ptr<TRail>(Plan->ReadRail(0).CreateCopy());
        const double length = before->GetLength();
        Editor->State.PlanPressPoint = PixelAlong(0, c.Distance);
        // Puts a height target in place before the split, which is expected to leave its Owner
        // null.
        Editor->State.HeightTarget = before->Joints[0];
        const int32_t undoBefore = Plan->UndoTop();

        EXPECT_TRUE(Editor->SplitFlexRailClick().Repaint);
        // Asserted rather than expected, since FlexAt(1) below needs the second piece to exist.
        ASSERT_EQ(Plan->RailCount(), 2);
        const TFlexRail &first = FlexAt(0), &second = FlexAt(1);
        EXPECT_EQ(first.SectionCount(), c.FirstSections);
        EXPECT_EQ(second.SectionCount(), c.SecondSections);
        EXPECT_TRUE(first.Finished && second.Finished);
        EXPECT_TRUE(first.Selected);
        EXPECT_FALSE(second.Selected);
        // The sum is held to 1e-6 because no track may be lost at the cut. The place of the cut is
        // held to 1 mm only, because it comes from a pixel.
        EXPECT_NEAR(first.GetLength() + second.GetLength(), length, 1e-6);
        EXPECT_NEAR(first.GetLength(), c.Distance, 1.0) << "the cut lies at the pixel";
        // Both pieces have their joint 1 at the cut: the second one runs backwards, from the old
        // far end (its joint 0) to the cut.
        EXPECT_NEAR(first.Joints[1].X, second.Joints[1].X, 1e-6);
        EXPECT_NEAR(first.Joints[1].Y, second.Joints[1].Y, 1e-6);
        // The height is taken at the length really cut, not at c.Distance. The two may differ by
        // up to 1 mm, and on a climbing piece that alone would exceed the tolerance of 1e-6.
        const double cutHeight = before->HeightAt(first.GetLength());
        EXPECT_NEAR(first.Joints[1].Z, cutHeight, 1e-6);
        EXPECT_NEAR(second.Joints[1].Z, cutHeight, 1e-6);
        EXPECT_NEAR(second.Joints[0].X, before->Joints[1].X, 1e-6) << "the second piece starts at the old end";
        EXPECT_NEAR(second.Joints[0].Y, before->Joints[1].Y, 1e-6);
        EXPECT_NEAR(second.Joints[0].Z, 60, 1e-6);
        EXPECT_EQ(LinkOf(0, 1), 1) << "the halves link at the cut";
        EXPECT_EQ(Editor->State.HeightTarget.Owner, nullptr);
        EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
        // A single undo has to bring back the one uncut piece, which shows that shortening the
        // first piece and adding the second belong to the same step.
        ASSERT_TRUE(Plan->Undo());
        ASSERT_EQ(Plan->RailCount(), 1);
        EXPECT_NEAR(Plan->ReadRail(0).GetLength(), length, 1e-9);
    }
}

TEST_F(TFlexSplitTest, ALinkAtTheOldEndMovesToTheSecondPiece)
{
    Plan->AddRail(LaidFlex(0));
    TJunctionPoint end = Plan->ReadRail(0).Joints[1];
    // The copied joint still carries the pointers of the flexible piece. They are cleared before
    // it serves as the start of a new piece, which takes over its position and direction.
    end.Owner = end.Neighbour = nullptr;
    auto straight = std::make_unique<TStraightRail>("G1", "1", H0Metrics(), end, 100, false);
    // The flexible piece ends at height 60, so the straight is laid level at 60 and the two joints
    // meet in height as well as in place.
    straight->SetAllHeights(60);
    Plan->AddRail(std::move(straight));
    Plan->ReconnectAll(false);
    Settle();
    ASSERT_EQ(LinkOf(0, 1), 1);
    SelectPieces("A");
    Editor->State.PlanPressPoint = PixelAlong(0, 100);
    ASSERT_TRUE(Editor->SplitFlexRailClick().Repaint);
    ASSERT_EQ(Plan->RailCount(), 3);
    // The second piece is appended, so the order is 0 first half, 1 straight, 2 second half. The
    // straight's joint 0 used to link to piece 0 and must now name piece 2.
    EXPECT_EQ(LinkOf(2, 0), 1) << "the old end, now the second piece's start";
    EXPECT_EQ(LinkOf(1, 0), 2);
    EXPECT_EQ(LinkOf(0, 1), 2) << "the halves link at the cut";
}

TEST_F(TFlexSplitTest, NothingIsCutOffThePieceOrOnAnotherKind)
{
    Plan->AddRail(LaidFlex(0));
    Plan->AddRail(Straight(0, 500, 0, 100));
    Settle();
    const int32_t undoBefore = Plan->UndoTop();
    struct Case {
        const char *Name;
        const char *Selected;
        TPoint Press;
    };
    // Each press isolates one reason to refuse. {50, 500} is the middle of the straight piece, so
    // its kind decides. {100, 0} lies on the first section of A, where a cut works when A is
    // selected alone, so the second selected piece decides. At {0, 0} the first half would have no
    // length.
    const Case cases[] = {
        {"beside the piece", "A", {100, 100}},
        {"a straight piece", "B", {50, 500}},
        {"two pieces selected", "AB", {100, 0}},
        {"at the very start", "A", {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the selection of one case could carry over, and "B" after "A" would test
        // two selected pieces instead of a straight one.
        Plan->DeselectAll();
        SelectPieces(c.Selected);
        Editor->State.PlanPressPoint = c.Press;
        EXPECT_FALSE(Editor->SplitFlexRailClick().Repaint);
        EXPECT_EQ(Plan->RailCount(), 2);
        EXPECT_EQ(Plan->UndoTop(), undoBefore);
    }
}

class TFlexConversionTest : public TEditorTest {
protected:
    std::unique_ptr<TFlexRail> Prototype =
        std::make_unique<TFlexRail>("Flex", "9", H0Metrics(), At(0, 0, 0), 900, 250, false);

    /** A chain along the plan: straight, curve R 300, curve R 200 (too tight), buffer stop, a straight
     *  of another gauge, a straight with accessories and a flexible piece. */
    void LayPieces()
    {
        TJunctionPoint at = At(0, 0, 0);
        // Adds a piece and moves `at` to its far end, so the next piece made from `at` continues
        // the chain. Owner and Neighbour are cleared because they belong to the piece just added.
        const auto next = [&](std::unique_ptr<TRail> piece) {
            const int32_t i = Plan->AddRail(std::move(piece));
            at = Plan->ReadRail(i).Joints[1];
            at.Owner = at.Neighbour = nullptr;
        };
        auto first = std::make_unique<TStraightRail>("G1", "1", H0Metrics(), at, 230, false);
        first->SetAllHeights(10);
        // Height, structure, support, colour and layer get distinct values, so a conversion that
        // drops one of them shows up in the comparison of the joints, colour and layer.
        TJunctionPoint j1;
        first->GetJoint(1, j1);
        j1.Z = 20;
        j1.Structure = 2;
        j1.Support = spPile;
        first->SetJoint(1, j1);
        first->SetColor(clBlue);
        first->SetLayer(2);
        next(std::move(first));
        at.Z = 20;
        next(std::make_unique<TCurvedRail>("R1", "2", H0Metrics(), at, 300, 30, 1, false));
        next(std::make_unique<TCurvedRail>("R0", "3", H0Metrics(), at, 200, 30, 0, false));
        // From here on the pieces do not continue the chain. The indices matter to the tests: 0
        // and 1 can be converted, 2 to 5 are refused, 6 is flexible already.
        Plan->AddRail(std::make_unique<TStraightEndRail>("E", "4", H0Metrics(), At(0, 500, 0), 50, false));
        Plan->AddRail(Straight(0, 600, 0, 100, 9));
        auto dressed = Straight(0, 700, 0, 100);
        dressed->AddAccessoryGroup(TRailAccessory{}, false);
        Plan->AddRail(std::move(dressed));
        Plan->AddRail(LaidFlex(0));
        Plan->ReconnectAll(false);
        Settle();
    }
};

TEST_F(TFlexConversionTest, StraightsAndCurvesBecomeFlexibleTrackOfTheSameShape)
{
    LayPieces();
    ASSERT_EQ(LinkOf(0, 1), 1);
    SelectPieces("ABCDEFG");
    // Converted pieces keep their index, so before[i] can be compared directly with piece i
    // afterwards.
    std::vector<std::unique_ptr<TRail>> before;
    for (int32_t i = 0; i < Plan->RailCount(); ++i)
        before.push_back(Plan->ReadRail(i).CreateCopy());
    const int32_t undoBefore = Plan->UndoTop();

    const TFlexConversionCounts counts = ConvertSectionalToFlex(*Plan, *Prototype);
    // Seven pieces are selected: A and B are converted, C to F are refused and G was flexible
    // before, which gives 2, 4 and 1.
    EXPECT_EQ(counts, (TFlexConversionCounts{2, 4, 1}));
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
    for (int32_t i : {0, 1}) {
        SCOPED_TRACE(i);
        const auto *flex = dynamic_cast<const TFlexRail *>(&Plan->ReadRail(i));
        ASSERT_NE(flex, nullptr);
        EXPECT_TRUE(flex->Finished);
        EXPECT_TRUE(flex->Selected);
        EXPECT_EQ(flex->Name, QStringLiteral("Flex"));
        EXPECT_NEAR(flex->RouteLength(-1), before[size_t(i)]->RouteLength(-1), 1e-6);
        for (int32_t k : {0, 1}) {
            const TJunctionPoint &now = flex->Joints[size_t(k)], &was = before[size_t(i)]->Joints[size_t(k)];
            EXPECT_NEAR(now.X, was.X, 1e-6);
            EXPECT_NEAR(now.Y, was.Y, 1e-6);
            // The added 1e-9 keeps a rounding error just below zero, such as -1e-12, from being
            // wrapped to almost a full turn, which would fail the comparison with 0.
            EXPECT_NEAR(NormalizeAngle(now.Direction - was.Direction + 1e-9), 0, 1e-6);
            // Compared exactly, unlike the positions: the heights are expected to be carried over,
            // not calculated again from the shape.
            EXPECT_EQ(now.Z, was.Z);
            EXPECT_EQ(now.Structure, was.Structure);
            EXPECT_EQ(now.Support, was.Support);
        }
    }
    EXPECT_EQ(Plan->ReadRail(0).Color, clBlue);
    EXPECT_EQ(Plan->ReadRail(0).Layer, 2);
    EXPECT_EQ(LinkOf(0, 1), 1) << "the new pieces link again";
    EXPECT_EQ(LinkOf(1, 1), 2);
    // typeid on a reference to a polymorphic object gives its dynamic type, so this sees whether a
    // refused piece was replaced by a TFlexRail.
    for (int32_t i = 2; i < 6; ++i)
        EXPECT_EQ(typeid(Plan->ReadRail(i)), typeid(*before[size_t(i)])) << "refused piece " << i << " stays";

    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(typeid(Plan->ReadRail(0)), typeid(TStraightRail));
    EXPECT_EQ(typeid(Plan->ReadRail(1)), typeid(TCurvedRail));
}

TEST_F(TFlexConversionTest, TheCommandAsksFirstAndReportsTheCounts)
{
    LayPieces();
    TLibraryParts parts;
    parts.push_back(Straight(0, 0, 0));
    parts.push_back(Prototype->CreateCopy());
    KavroTest::TScriptedMessageBox boxes;

    // The command returns its refusals and its report; only its question is put while it runs.
    const auto run = [&](const TLibraryParts &library, int32_t tag) {
        return ConvertSectionalToFlexTracksClick(*Plan, library, tag, ShowCommandMessage);
    };
    TFlexConversionOutcome outcome = run(parts, 1);
    EXPECT_FALSE(outcome.Changed);
    ASSERT_TRUE(outcome.Box);
    EXPECT_EQ(outcome.Box->Text, Translate(QStringLiteral("$NoSelectedTracksToCompute")));
    EXPECT_EQ(outcome.Box->Type, TMsgDlgType::mtInformation);

    // One straight and the flexible piece: enough to pass the selection check, so the next refusal
    // is due to the library without a flexible part.
    SelectPieces("AG");
    TLibraryParts noFlex;
    noFlex.push_back(Straight(0, 0, 0));
    outcome = run(noFlex, 0);
    EXPECT_FALSE(outcome.Changed);
    ASSERT_TRUE(outcome.Box);
    EXPECT_EQ(outcome.Box->Text, Translate(QStringLiteral("$NoFlexesInSelectedLibrary")));
    // Neither refusal may have put the question, as there was nothing to confirm.
    EXPECT_TRUE(boxes.Shown.empty());

    const int32_t undoBefore = Plan->UndoTop();
    // The answer is queued before the run because the question is put, and answered, inside the
    // command.
    boxes.Answer(mrNo);
    outcome = run(parts, 1);
    EXPECT_FALSE(outcome.Changed);
    EXPECT_FALSE(outcome.Box);
    EXPECT_TRUE(boxes.LastMessage().contains(QStringLiteral("[] Flex (#9)"))) << boxes.LastMessage().toStdString();
    EXPECT_EQ(typeid(Plan->ReadRail(0)), typeid(TStraightRail));

    boxes.Answer(mrYes);
    outcome = run(parts, 1);
    EXPECT_TRUE(outcome.Changed);
    ASSERT_TRUE(outcome.Box);
    // A is converted, none is refused and G was flexible already: 1, 0, 1.
    EXPECT_EQ(outcome.Box->Text, FlexConversionReport({1, 0, 1}));
    EXPECT_TRUE(outcome.Box->Text.endsWith(QStringLiteral(" 1")));
    // undoBefore was taken before the run answered with No, so one step in total also proves that
    // declining recorded none.
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
}

} // namespace FlexSplitTest
