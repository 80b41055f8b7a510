// Tests of the roof chooser's command on a plan: the roof over the one selected plain box, on the
// active layer above every figure, the box deselected, as one undo step; and the selections it refuses.
#include "editing/roof_chooser_command.h"

#include <functional>

#include <gtest/gtest.h>

#include "figures/fig_polygon.h"
#include "layout/railway.h"
#include "track/straight_rail.h"

namespace RoofChooserCommandTest {

// A straight piece 100 long, starting at a default joint. It is never selected here, so it takes
// no part in which figure the command picks.
std::unique_ptr<TRail> Piece()
{
    TRailMetrics metrics;
    metrics.Scale = 87;
    TJunctionPoint start;
    return std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), metrics, start, 100.0, false);
}

// A plan with a piece, a figure under the track, the box above it and another box, three layers of
// which the third is active; the box selected. Returns the box's index.
int32_t FillPlan(TRailway &plan)
{
    // The active layer is given by index, so 2 is the last of the three; the roof is expected to
    // carry the same 2.
    plan.SetLayers(TLayers(3), 2);
    plan.AddRail(Piece());
    plan.AddFigure(std::make_unique<TFigRect>(0, 0, 0, clWhite, 0, 10, 10, 10), false);
    // Elevation 10, angle 30, length 80, width 40 and height 25: the roof's expected values are
    // worked out from these.
    const int32_t box = plan.AddFigure(std::make_unique<TFigRect>(100, 50, 10, 0x00FF00, 30, 80, 40, 25), true);
    plan.AddFigure(std::make_unique<TFigRect>(300, 50, 0, clWhite, 0, 10, 10, 10), true);
    plan.SetFigureSelected(box, true);
    // The step is stored after the box is selected, so undoing the roof brings back the selection
    // too.
    plan.PushUndo();
    return box;
}

TEST(RoofChooserCommand, BuildsTheRoofAboveEverythingAsOneUndoStep)
{
    TRailway plan;
    const int32_t box = FillPlan(plan);
    const int32_t count = plan.FigureCount();
    const int32_t undoTop = plan.UndoTop();
    EXPECT_EQ(GetSingleSelectedRect(plan), box);
    // The index of a new last figure equals the old count: with three figures here the roof must
    // stand at index 3. The assertion on the count stops the test before that index is read if
    // nothing was added.
    ASSERT_TRUE(BuildRoofOnSelectedBox(plan, TRoofType::Hip, TRoofDefaults{5, 20}));
    ASSERT_EQ(plan.FigureCount(), count + 1);
    const auto *roof = dynamic_cast<const TRoof *>(&plan.ReadFigure(count));
    ASSERT_NE(roof, nullptr) << "appended last, above every figure";
    EXPECT_EQ(roof->Layer, 2);
    EXPECT_FALSE(roof->Selected);
    EXPECT_FALSE(plan.ReadFigure(box).Selected) << "the box is deselected";
    EXPECT_EQ(plan.SelectedFigureCount(), 0);
    // The box's length plus the 5 at both ends: 80 + 2 * 5 = 90.
    EXPECT_FLOAT_EQ(roof->Length, 90);
    // The box's elevation plus its height: 10 + 25 = 35.
    EXPECT_FLOAT_EQ(roof->WallTop, 35);
    EXPECT_EQ(roof->Angle, 30);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);

    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.FigureCount(), count) << "undo removes the roof";
    EXPECT_TRUE(plan.ReadFigure(box).Selected);
    ASSERT_TRUE(plan.Redo());
    ASSERT_EQ(plan.FigureCount(), count + 1);
    EXPECT_EQ(plan.ReadFigure(count).FigureClass(), TFigureClass::Roof);
    EXPECT_FALSE(plan.ReadFigure(box).Selected);
}

TEST(RoofChooserCommand, RefusesAnythingButOneSelectedPlainBox)
{
    struct Case {
        const char *name;
        std::function<void(TRailway &)> select;
    } cases[] = {
        {"nothing selected", [](TRailway &p) { p.DeselectAll(); }},
        {"two boxes", [](TRailway &p) { p.SetFigureSelected(p.FigureCount() - 1, true); }},
        {"a ramp",
         [](TRailway &p) {
             // Without this the box would stay selected and the refusal could come from the count
             // of two, not from the kind of figure. The cases below clear the selection for the
             // same reason.
             p.DeselectAll();
             p.SetFigureSelected(
                 p.AddFigure(std::make_unique<TFigRamp>(0, 0, 0, clWhite, 0, 9, 9, 9), true), true);
         }},
        {"a lying cylinder",
         [](TRailway &p) {
             p.DeselectAll();
             p.SetFigureSelected(
                 p.AddFigure(std::make_unique<TFigHCylinder>(0, 0, 0, clWhite, 0, 9, 9, 9), true), true);
         }},
        {"a polygon",
         [](TRailway &p) {
             p.DeselectAll();
             auto polygon = std::make_unique<TFigPolygon>();
             polygon->SetPoints({{0, 0}, {10, 0}, {10, 10}});
             p.SetFigureSelected(p.AddFigure(std::move(polygon), true), true);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRailway plan;
        FillPlan(plan);
        c.select(plan);
        // Taken after the selection step, because some cases add a figure of their own; only a
        // change made by the command may show.
        const int32_t count = plan.FigureCount();
        const int32_t undoTop = plan.UndoTop();
        EXPECT_EQ(GetSingleSelectedRect(plan), -1);
        EXPECT_FALSE(BuildRoofOnSelectedBox(plan, TRoofType::Gable, TRoofDefaults{}));
        EXPECT_EQ(plan.FigureCount(), count);
        EXPECT_EQ(plan.UndoTop(), undoTop);
    }
}

} // namespace RoofChooserCommandTest
