// Tests of the heights that add up in a group: an accessory figure's fixed height never counts.
#include "figures/figure_heights.h"

#include <gtest/gtest.h>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_rect.h"

namespace FigureHeightsTest {

std::unique_ptr<TFigure> House(double x)
{
    TRailAccessory r0;
    r0.Enabled = 1;
    r0.Points = {{x, 0}, {20, 0}, {0, 10}, {-20, 0}};
    r0.Height = 12;
    return std::make_unique<TFigAcc>(TRailAccessories{r0}, x, 0, false);
}

std::unique_ptr<TFigure> Box(double elevation, double height)
{
    return std::make_unique<TFigRect>(0, 0, elevation, clWhite, 0, 10, 10, height);
}

std::unique_ptr<TFigure> GroupOf(std::unique_ptr<TFigure> a, std::unique_ptr<TFigure> b)
{
    TFigures members;
    members.push_back(std::move(a));
    members.push_back(std::move(b));
    return TFigGroup::FromMembers(std::move(members));
}

TEST(FigureHeights, AccessoriesNeverCountTowardsATop)
{
    struct Case {
        const char *name;
        std::unique_ptr<TFigure> figure;
        bool summable;
        double height;
    };
    Case cases[] = {
        {"a box", Box(5, 20), true, 20},
        {"an accessory", House(0), false, 0},
        {"a group of boxes", GroupOf(Box(5, 20), Box(10, 30)), true, 35},
        {"a group with an accessory", GroupOf(Box(5, 20), House(50)), true, 25},
        {"a group of accessories", GroupOf(House(0), House(50)), true, 0},
        {"a nested group", GroupOf(GroupOf(House(0), Box(0, 10)), Box(2, 3)), true, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasSummableHeight(*c.figure), c.summable);
        EXPECT_DOUBLE_EQ(FigureHeightForSumming(*c.figure), c.height);
    }
}

} // namespace FigureHeightsTest
