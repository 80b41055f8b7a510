/** @file alignment_test.cpp Lining up figures by each edge, centre and height, to the reference figure
 *  or the baseboard; starting again from the start positions; ungrouping every selected group. */
#include "editing/alignment.h"

#include "tests/editing/editor_fixture.h"

using namespace EditorTest;

namespace AlignmentTestImpl {

class TAlignmentTest : public TEditorTest {
protected:
    const TFigure *Reference = nullptr; ///< stands for the editor's last clicked figure

    // A: 20 × 10 at the origin, base 0, 10 high; B: 10 × 20 at (50, 30), base 5, 20 high; C, the
    // reference: 40 × 20 at (100, 100), base 10, 30 high. A baseboard of 1000 × 500.
    void SetUp() override
    {
        TEditorTest::SetUp();
        AddBox(0, 0, 20, 10, 0, 10, 'A');
        AddBox(50, 30, 60, 50, 5, 20, 'B');
        AddBox(100, 100, 140, 120, 10, 30, 'C');
        Plan->SetBaseboardPoints({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            Plan->SetFigureSelected(i, true);
        Reference = &Plan->ReadFigure(2);
        Settle();
    }
    TBoxFigure &AddBox(double x1, double y1, double x2, double y2, double z, double h, char tag)
    {
        auto box = std::make_unique<TBoxFigure>(x1, y1, x2, y2);
        box->Elevation = z;
        box->Height = h;
        box->Tag = tag;
        TBoxFigure &ref = *box;
        Plan->AddFigure(std::move(box), true);
        return ref;
    }
    // Left, top and base of figure i.
    TCoord3D At3D(int32_t i) const
    {
        double l, t, r, b;
        Plan->ReadFigure(i).GetBounds(l, t, r, b);
        return TCoord3D{l, t, Plan->ReadFigure(i).GetElevation()};
    }
};

} // namespace AlignmentTestImpl

using namespace AlignmentTestImpl;

// Each button, to the reference figure: the other two figures line up, the reference stays.
TEST_F(TAlignmentTest, EveryEdgeCentreAndHeightToTheReferenceFigure)
{
    struct Case {
        const char *Name;
        TAlignChoice Choice;
        TCoord3D A, B;
    };
    const Case cases[] = {
        {"left", {TAlignX::Left}, {100, 0, 0}, {100, 30, 5}},
        {"centre", {TAlignX::Centre}, {110, 0, 0}, {115, 30, 5}},
        {"right", {TAlignX::Right}, {120, 0, 0}, {130, 30, 5}},
        {"top", {TAlignX::None, TAlignY::Top}, {0, 100, 0}, {50, 100, 5}},
        {"middle", {TAlignX::None, TAlignY::Centre}, {0, 105, 0}, {50, 100, 5}},
        {"bottom", {TAlignX::None, TAlignY::Bottom}, {0, 110, 0}, {50, 100, 5}},
        {"tops", {TAlignX::None, TAlignY::None, TAlignHeight::Top}, {0, 0, 30}, {50, 30, 20}},
        {"middles", {TAlignX::None, TAlignY::None, TAlignHeight::Middle}, {0, 0, 20}, {50, 30, 15}},
        {"bases", {TAlignX::None, TAlignY::None, TAlignHeight::Base}, {0, 0, 10}, {50, 30, 10}},
        {"left, bottom and bases", {TAlignX::Left, TAlignY::Bottom, TAlignHeight::Base}, {100, 110, 10}, {100, 100, 10}},
    };
    TFigureAlignment alignment(*Plan, Reference);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        alignment.Apply(c.Choice);
        EXPECT_EQ(At3D(0), c.A);
        EXPECT_EQ(At3D(1), c.B);
        EXPECT_EQ(At3D(2), (TCoord3D{100, 100, 10})) << "the reference never moves";
    }
    alignment.RestorePositions();
    EXPECT_EQ(At3D(0), (TCoord3D{0, 0, 0}));
    EXPECT_EQ(At3D(1), (TCoord3D{50, 30, 5}));
}

// Every apply starts from the start positions: left, then right gives right edges only. A figure moved
// towards the baseboard is measured at its start when it becomes the reference again.
TEST_F(TAlignmentTest, EachChoiceStartsFromTheStartPositions)
{
    TFigureAlignment alignment(*Plan, Reference);
    alignment.Apply({TAlignX::Left});
    alignment.Apply({TAlignX::Right});
    EXPECT_EQ(At3D(0).X, 120);
    EXPECT_EQ(At3D(1).X, 130);

    alignment.Apply({TAlignX::Right, TAlignY::None, TAlignHeight::None, true});
    EXPECT_EQ(At3D(2).X, 960) << "to the baseboard the reference moves too";
    alignment.Apply({TAlignX::Right});
    EXPECT_EQ(At3D(2).X, 100);
    EXPECT_EQ(At3D(0).X, 120) << "aligned to where the reference stands, not where it was moved";
}

// To the baseboard: its box, and base height 0 for every figure. One figure alone offers only the
// baseboard; a plan without an outline has an all-zero box.
TEST_F(TAlignmentTest, ToTheBaseboard)
{
    {
        TFigureAlignment alignment(*Plan, Reference);
        EXPECT_TRUE(alignment.ReferenceFigureEnabled());
        EXPECT_FALSE(alignment.StartsOnBaseboard());
        alignment.Apply({TAlignX::Centre, TAlignY::Bottom, TAlignHeight::Base, true});
        EXPECT_EQ(At3D(0), (TCoord3D{490, 490, 0}));
        EXPECT_EQ(At3D(2), (TCoord3D{480, 480, 0}));
        alignment.RestorePositions();
    }
    Plan->DeselectAll();
    Plan->SetFigureSelected(1, true);
    Plan->SetBaseboardPoints({});
    TFigureAlignment single(*Plan, Reference);
    EXPECT_FALSE(single.ReferenceFigureEnabled());
    EXPECT_FALSE(single.BaseboardEnabled());
    EXPECT_TRUE(single.StartsOnBaseboard());
    single.Apply({TAlignX::Right, TAlignY::None, TAlignHeight::Base, true});
    EXPECT_EQ(At3D(1), (TCoord3D{-10, 30, 0}));
}

// An accessory figure's fixed height never stands for its top: as the reference its top is its base,
// and aligned by tops it stands with its base on the reference's top.
TEST_F(TAlignmentTest, AccessoryFiguresAlignByTheirBase)
{
    TBoxFigure &tree = AddBox(300, 300, 310, 310, 50, 999, 'T');
    tree.Class = TFigureClass::Accessory;
    Plan->SetFigureSelected(3, true);
    const TFigure *treeRef = &Plan->ReadFigure(3);
    {
        TFigureAlignment alignment(*Plan, treeRef);
        alignment.Apply({TAlignX::None, TAlignY::None, TAlignHeight::Top});
        EXPECT_EQ(At3D(0).Z, 40) << "the box's top meets the tree's base at 50";
        EXPECT_EQ(At3D(2).Z, 20);
        alignment.RestorePositions();
    }
    TFigureAlignment alignment(*Plan, Reference);
    alignment.Apply({TAlignX::None, TAlignY::None, TAlignHeight::Top});
    EXPECT_EQ(At3D(3).Z, 40) << "the tree stands on the box's top at 40";
    alignment.Apply({TAlignX::None, TAlignY::None, TAlignHeight::Middle});
    EXPECT_EQ(At3D(3).Z, 25);
}

// With no reference the last selected figure becomes it; a reference that left the plan counts as none.
TEST_F(TAlignmentTest, TheLastSelectedFigureBecomesTheReference)
{
    const TFigure *stale = reinterpret_cast<const TFigure *>(&Reference); // never a figure of the plan
    for (const TFigure *start : {static_cast<const TFigure *>(nullptr), stale}) {
        Reference = start;
        TFigureAlignment alignment(*Plan, Reference);
        alignment.Apply({TAlignX::Left});
        EXPECT_EQ(Reference, &Plan->ReadFigure(2));
        EXPECT_EQ(At3D(0).X, 100);
        alignment.RestorePositions();
    }
}

// The kept result is one undo step; undo brings the start back.
TEST_F(TAlignmentTest, KeptAlignmentIsOneUndoStep)
{
    TFigureAlignment alignment(*Plan, Reference);
    alignment.Apply({TAlignX::Left, TAlignY::Top, TAlignHeight::Top});
    alignment.Apply({TAlignX::Right, TAlignY::Top, TAlignHeight::Top});
    Plan->PushUndo();
    EXPECT_EQ(Plan->UndoTop(), 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(At3D(0), (TCoord3D{0, 0, 0}));
    EXPECT_EQ(At3D(1), (TCoord3D{50, 30, 5}));
}

// The alignment command keeps what the dialog moved as one undo step on OK and puts it back on cancel.
TEST_F(TAlignmentTest, TheCommandStepsOnOkAndPutsBackOnCancel)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        const int32_t top = Plan->UndoTop();
        EXPECT_EQ(AlignFiguresByDialog(*Plan, [&] {
                      TFigureAlignment alignment(*Plan, Reference);
                      alignment.Apply({TAlignX::Right, TAlignY::Top, TAlignHeight::Top});
                      return ok;
                  }),
                  ok);
        EXPECT_EQ(Plan->UndoTop(), top + (ok ? 1 : 0));
        EXPECT_EQ(At3D(0) == (TCoord3D{0, 0, 0}), !ok);
    }
    EXPECT_EQ(Plan->UndoRecord(Plan->UndoTop()).Caption, QStringLiteral("Align"));
}

// One ungroup-all dissolves nested groups completely as one undo step; with no group it adds none.
TEST_F(TAlignmentTest, UngroupAllDissolvesNestedGroupsInOneStep)
{
    Plan->DeselectAll();
    Plan->SetFigureSelected(0, true);
    Plan->SetFigureSelected(1, true);
    Plan->GroupSelectedFigures();
    Plan->DeselectAll();
    for (int32_t i = 0; i < Plan->FigureCount(); ++i)
        Plan->SetFigureSelected(i, true);
    Plan->GroupSelectedFigures();
    ASSERT_EQ(Plan->FigureCount(), 1);
    Plan->SetFigureSelected(0, true);
    Settle();
    const int32_t before = Plan->UndoTop();
    EXPECT_TRUE(UngroupAllSelected(*Plan));
    EXPECT_EQ(Plan->FigureCount(), 3);
    EXPECT_EQ(Plan->SelectedFigureCount(), 3);
    EXPECT_EQ(Plan->UndoTop(), before + 1);
    EXPECT_FALSE(UngroupAllSelected(*Plan));
    EXPECT_EQ(Plan->UndoTop(), before + 1);
}
