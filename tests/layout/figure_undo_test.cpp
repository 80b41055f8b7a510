// Undo of every figure kind in a plan document: a change made through the document is one step that
// undo takes back and redo brings again; a change made past the document is caught by the snapshot
// check, which only works when every kind tells a changed figure from its copy.
#include <functional>
#include <memory>

#include "figures/fig_acc.h"
#include "tests/pushed_undo.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "railway_fixture.h"

namespace FigureUndoTest {

using namespace RailwayTest;

using TMake = std::function<std::unique_ptr<TFigure>()>;
using TChange = std::function<void(TFigure &)>;

std::unique_ptr<TFigure> Polygon()
{
    auto p = std::make_unique<TFigPolygon>();
    p->SetPoints({{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    p->SetColor(clGreen);
    return p;
}

std::unique_ptr<TFigure> Accessory()
{
    TRailAccessory r;
    r.Name = QStringLiteral("Shed");
    r.Enabled = 1;
    r.Points = {{10, 10}, {20, 0}, {0, 10}, {-20, 0}};
    return std::make_unique<TFigAcc>(TRailAccessories{r}, 10, 10, false);
}

// The group outlives both leaves, which are locals of this function, so the pointers are good only
// while the constructor runs.
std::unique_ptr<TFigure> Group()
{
    const TFigRect box(0, 0, 0, clRed, 0, 20, 10, 5);
    const TFigVCylinder cylinder(50, 0, clBlue, 5);
    return std::make_unique<TFigGroup>(std::vector<const TFigure *>{&box, &cylinder});
}

// Holds a factory and not a finished figure, because the plan takes ownership of what it is given
// and each round needs a new one.
struct TKind {
    const char *name;
    TMake make;
};

// Both loops below run over this table, so a new figure kind is covered as soon as it has a row
// here.
const TKind Kinds[] = {
    {"box", [] { return std::make_unique<TFigRect>(0, 0, 0, clRed, 10, 20, 10, 5); }},
    {"lying cylinder", [] { return std::make_unique<TFigHCylinder>(0, 0, 0, clRed, 10, 20, 10, 10); }},
    {"ramp", [] { return std::make_unique<TFigRamp>(0, 0, 0, clRed, 10, 20, 10, 5); }},
    {"upright cylinder", [] { return std::make_unique<TFigVCylinder>(0, 0, clRed, 8); }},
    {"polygon", Polygon},
    {"group", Group},
    {"accessory figure", Accessory},
};

struct TEdit {
    const char *name;
    TChange change;
};

// Each change must alter each kind in a way SameAs can see. The turn is therefore about (100, 100)
// and not the figure's own centre, where a round cylinder could come out the same.
const TEdit Edits[] = {
    {"moved", [](TFigure &f) { f.Move(5, -3); }},
    {"turned", [](TFigure &f) { f.RotateAround(TCoord{100, 100}, 30); }},
    {"mirrored", [](TFigure &f) { f.Mirror(true, 70); }},
    {"raised", [](TFigure &f) { f.SetElevation(12); }},
    {"coloured", [](TFigure &f) { f.SetColor(clYellow); }},
    {"grounded", [](TFigure &f) { f.SetGrounded(true); }},
};

TEST_F(TRailwayTest, EveryFigureKindUndoesAndRedoesItsChanges)
{
    for (const TKind &kind : Kinds) {
        for (const TEdit &edit : Edits) {
            SCOPED_TRACE(std::string(kind.name) + " " + edit.name);
            // One plan serves all the pairs of kind and change, so both its contents and its
            // history are emptied first; figure 0 is then the one under test.
            Plan->Clear();
            Plan->ClearUndo();
            Plan->AddFigure(kind.make(), true);
            Plan->PushUndo();
            const std::unique_ptr<TFigure> before = Plan->ReadFigure(0).CreateCopy();
            // GetFigure is the document's way to a figure that is about to change, and it is what
            // lets the next PushUndo accept the difference.
            edit.change(*Plan->GetFigure(0));
            const std::unique_ptr<TFigure> after = Plan->ReadFigure(0).CreateCopy();
            // Without this the checks after Undo and Redo would prove nothing, as both copies
            // would match either state.
            EXPECT_FALSE(after->SameAs(*before));
            Plan->PushUndo();
            ASSERT_TRUE(Plan->Undo());
            EXPECT_TRUE(Plan->ReadFigure(0).SameAs(*before));
            ASSERT_TRUE(Plan->Redo());
            EXPECT_TRUE(Plan->ReadFigure(0).SameAs(*after));
        }
    }
}

TEST_F(TRailwayTest, AChangePastTheDocumentIsCaughtForEveryFigureKind)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        Plan->Clear();
        Plan->ClearUndo();
        Plan->AddFigure(kind.make(), true);
        Plan->PushUndo();
        const int32_t top = Plan->UndoTop();
        EXPECT_NO_THROW(Plan->PushUndo()) << "an unchanged figure equals its copy";
        // Casting the const away goes round GetFigure, so the plan does not learn of the move and
        // the figure no longer agrees with the snapshot.
        const_cast<TFigure &>(Plan->ReadFigure(0)).Move(1, 0);
        EXPECT_THROW(Plan->PushUndo(), EInternalError);
        // Two pushes were tried since `top` was read, and together they add one step, not two.
        EXPECT_EQ(Plan->UndoTop(), top + 1);
    }
}

// The plan's own figure commands, each one step, with real figures.
TEST_F(TRailwayTest, TurningGroupingAndUngroupingRealFiguresAreSteps)
{
    Plan->AddFigure(std::make_unique<TFigRect>(0, 0, 0, clRed, 0, 20, 10, 5), true);
    Plan->AddFigure(Polygon(), true);
    Plan->AddFigure(Accessory(), true);
    Plan->PushUndo();
    Plan->SelectAll(TSelectWhat::Figures);
    const int32_t top = Plan->UndoTop();
    Plan->RotateSelection(TCoord{0, 0}, 90);
    // These plan commands leave the step to the caller, so each is followed by its own PushUndo;
    // that makes the three steps counted below.
    Plan->PushUndo();
    EXPECT_EQ(static_cast<const TFigRect &>(Plan->ReadFigure(0)).Angle, 90);
    // An accessory figure keeps its turn in its record's Yaw, where the box uses Angle.
    EXPECT_EQ(static_cast<const TFigAcc &>(Plan->ReadFigure(2)).Records().front().Yaw, 90);
    Plan->GroupSelectedFigures();
    Plan->PushUndo();
    ASSERT_EQ(Plan->FigureCount(), 1);
    // The group is one figure in the plan but still counts its three members as leaves.
    EXPECT_EQ(Plan->ReadFigure(0).LeafCount(), 3);
    EXPECT_TRUE(Plan->ReadFigure(0).Selected);
    Plan->UngroupSelectedFigures();
    Plan->PushUndo();
    EXPECT_EQ(Plan->FigureCount(), 3);
    EXPECT_EQ(Plan->UndoTop(), top + 3);
    // The steps come off in reverse: first the ungrouping, which leaves one figure again, then the
    // grouping, then the turn, which brings the angle back to 0.
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->FigureCount(), 1);
    ASSERT_TRUE(Plan->Undo());
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(static_cast<const TFigRect &>(Plan->ReadFigure(0)).Angle, 0);
}

} // namespace FigureUndoTest
