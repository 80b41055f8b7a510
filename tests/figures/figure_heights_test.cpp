/** @file figure_heights_test.cpp The height of a figure as sums and alignments count it. */
#include "figures/figure_heights.h"

#include <memory>

#include <gtest/gtest.h>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_rect.h"

namespace {

std::unique_ptr<TFigRect> HeightsBox(double z, double height)
{
    return std::make_unique<TFigRect>(0, 0, z, clRed, 0, 20, 10, height);
}

std::unique_ptr<TFigAcc> HeightsTree(double z)
{
    TRailAccessory r;
    r.Name = QStringLiteral("Tree");
    r.Kind = QStringLiteral("<TREE>");
    r.Enabled = 1;
    r.Points = {{50, 50}, {5, 0}, {0, 5}, {-5, 0}};
    r.Height = 30;
    auto tree = std::make_unique<TFigAcc>(TRailAccessories{r}, 50, 50, false);
    tree->SetElevation(float(z));
    return tree;
}

} // namespace

// The accessory's fixed 999 never reaches a sum: alone it counts nothing above its base, in a group
// only its base takes part.
TEST(FigureHeightForSums, AccessoriesCountTheirBaseOnly)
{
    auto box = HeightsBox(10, 20);
    auto tree = HeightsTree(5);
    auto highTree = HeightsTree(60);
    ASSERT_EQ(tree->GetHeight(), 999);
    EXPECT_EQ(FigureHeightForSums(*box), 20);
    EXPECT_EQ(FigureHeightForSums(*tree), 0);

    TFigGroup group({box.get(), tree.get()});
    EXPECT_EQ(group.GetElevation(), 5);
    EXPECT_EQ(FigureHeightForSums(group), 25) << "from the tree's base at 5 to the box's top at 30";

    TFigGroup withHighTree({box.get(), highTree.get()});
    EXPECT_EQ(FigureHeightForSums(withHighTree), 50) << "the tree's base at 60 is the highest top";

    TFigGroup nested({&group, highTree.get()});
    EXPECT_EQ(FigureHeightForSums(nested), 55) << "nested groups count their members the same way";

    TFigGroup treesOnly({tree.get()});
    EXPECT_EQ(FigureHeightForSums(treesOnly), 0);
}
