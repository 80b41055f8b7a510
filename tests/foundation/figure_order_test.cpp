/*
 * Tests the routines that reorder a plan's figures against a small in-memory list. A moved figure
 * shows as a copy with an apostrophe after its name, so the order printed as text tells both where
 * a figure ended up and whether it was moved or left alone. The list keeps the track layer as an
 * index that shifts with insertions and deletions, and the routines have to leave it at the right
 * boundary. Commits and deselections are counted, and a global flag reports whether a raise did
 * its work.
 */
#include "foundation/figure_order.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/figure_interface.h"

namespace FigureOrderTest {

// A figure known by its name; copies keep name, class, sizes and selection.
class TFakeFigure : public TFigureInterface {
public:
    TFakeFigure(std::string name, TFigureClass figureClass, double elevation, double height)
        : Name(std::move(name)), Class(figureClass), Elevation(elevation), Height(height) {}
    double GetElevation() const override { return Elevation; }
    // The large height makes an accessory's own elevation decide its group: at 0 the top is 999,
    // above the limit of 1.5, while at -1000 it is -1 and below it.
    double GetHeight() const override { return Class == TFigureClass::Accessory ? 999 : Height; }
    void SetSelected(bool selected) override { Selected = selected; }
    std::unique_ptr<TFigureInterface> NewCopy() const override
    {
        auto copy = std::make_unique<TFakeFigure>(Name + "'", Class, Elevation, Height);
        copy->Selected = Selected;
        return copy;
    }
    TFigureClass FigureClass() const override { return Class; }

    std::string Name;
    TFigureClass Class;
    double Elevation;
    double Height;
};

// The plan's figure list with the track-layer rules the plan document keeps.
class TFakeFigureList : public TFigureListHost {
public:
    int FigureCount() const override { return int(Figures.size()); }
    TFigureInterface &GetFigure(int index) override { return *Figures.at(size_t(index)); }
    int AddFigure(std::unique_ptr<TFigureInterface> figure, bool append) override
    {
        EXPECT_TRUE(append);
        Figures.push_back(std::move(figure));
        return FigureCount() - 1;
    }
    // An index past the end means append. Inserting exactly at the layer index also raises the
    // layer, so the new figure lands below it: with the layer at 2, inserting at 2 makes it 3.
    void InsertFigure(std::unique_ptr<TFigureInterface> figure, int index) override
    {
        index = std::min(index, FigureCount());
        if (index <= Layer)
            ++Layer;
        Figures.insert(Figures.begin() + index, std::move(figure));
    }
    void DeleteSelectedFigures(bool groupsOnly) override
    {
        EXPECT_FALSE(groupsOnly);
        // Runs backwards so that erasing does not shift figures still to be visited. A figure at
        // the layer index itself is the first one above the layer, so removing it leaves the index
        // unchanged.
        for (int i = FigureCount() - 1; i >= 0; --i) {
            if (!Figures[size_t(i)]->Selected)
                continue;
            if (i < Layer)
                --Layer;
            Figures.erase(Figures.begin() + i);
        }
    }
    void DeselectAll() override
    {
        ++Deselects;
        for (auto &f : Figures)
            f->SetSelected(false);
    }
    int TrackLayerIndex() const override { return Layer; }
    void SetTrackLayerIndex(int index) override { Layer = index; }
    void CommitOrder() override { ++Undos; }

    void Add(const std::string &name, TFigureClass figureClass = TFigureClass::Other, double elevation = 0,
             double height = 0, bool selected = false)
    {
        // Appends directly and leaves the layer index alone, so the tests set the layer themselves
        // once the list is filled.
        Figures.push_back(std::make_unique<TFakeFigure>(name, figureClass, elevation, height));
        Figures.back()->Selected = selected;
    }
    // Names in drawing order with the track layer shown as "|".
    std::string Order() const
    {
        std::string text;
        // Runs one step past the last figure, since a layer above everything has an index equal to
        // the count.
        for (int i = 0; i <= FigureCount(); ++i) {
            if (i == Layer)
                text += "| ";
            if (i < FigureCount())
                text += static_cast<const TFakeFigure &>(*Figures[size_t(i)]).Name + " ";
        }
        return text;
    }
    std::string Selection() const
    {
        std::string text;
        for (const auto &f : Figures)
            text += f->Selected ? '1' : '0';
        return text;
    }

    std::vector<std::unique_ptr<TFigureInterface>> Figures;
    // Figures with a smaller index lie below the track layer, so the index ranges from 0 to the
    // figure count.
    int Layer = 0;
    int Undos = 0;
    int Deselects = 0;
};

} // namespace FigureOrderTest

using FigureOrderTest::TFakeFigureList;

TEST(FigureOrder, RaiseTextAndAccessoriesMovesThemAboveTheTrackLayer)
{
    TFakeFigureList plan;
    plan.Add("low");                                // flat, stays
    plan.Add("acc", TFigureClass::Accessory, -1000); // accessory figure: second group (999 − 1000 ≤ 1.5)
    plan.Add("text", TFigureClass::Text2D);          // label: first group
    plan.Add("house", TFigureClass::Other, 1, 0.6);  // 1.6 > 1.5: first group
    plan.Add("edge", TFigureClass::Other, 1, 0.5);   // exactly 1.5: stays
    plan.Add("tree", TFigureClass::Accessory, 0, 0, true);
    plan.Layer = 5;
    FiguresReordered = false;

    RaiseTextAndAccessories(plan);
    // The moved figures keep their list order within each group, and the second group follows the
    // first. Two figures stay, so the layer drops from 5 to 2.
    EXPECT_EQ(plan.Order(), "low edge | text' house' tree' acc' ");
    EXPECT_EQ(plan.Selection(), "000000");
    EXPECT_TRUE(FiguresReordered);
    EXPECT_EQ(plan.Undos, 0);
}

TEST(FigureOrder, RaiseTextAndAccessoriesEdgeCases)
{
    TFakeFigureList empty;
    // Set beforehand to show that an empty plan resets the flag and does not merely leave it
    // alone.
    FiguresReordered = true;
    RaiseTextAndAccessories(empty);
    EXPECT_FALSE(FiguresReordered);
    EXPECT_EQ(empty.Deselects, 0);

    // Nothing to move: the track layer still ends above every figure.
    TFakeFigureList flat;
    flat.Add("a");
    flat.Add("b");
    RaiseTextAndAccessories(flat);
    EXPECT_EQ(flat.Order(), "a b | ");
    EXPECT_TRUE(FiguresReordered);

    TFakeFigureList tall;
    tall.Add("x", TFigureClass::Text2D);
    tall.Add("y", TFigureClass::Accessory);
    RaiseTextAndAccessories(tall);
    EXPECT_EQ(tall.Order(), "| x' y' ");
}

TEST(FigureOrder, SendToBackMovesTheSelectionToTheStart)
{
    TFakeFigureList plan;
    plan.Add("a");
    plan.Add("b", TFigureClass::Other, 0, 0, true);
    plan.Add("c");
    plan.Add("d", TFigureClass::Other, 0, 0, true);
    plan.Add("e");
    plan.Layer = 2; // a b | c d e

    RestoreFigureOrder(plan, false);
    // Both copies keep their relative order and their selection. b was below the layer already and
    // d crosses it, so the layer rises from 2 to 3.
    EXPECT_EQ(plan.Order(), "b' d' a | c e ");
    EXPECT_EQ(plan.Selection(), "11000");
    EXPECT_EQ(plan.Undos, 1);
    EXPECT_EQ(plan.FigureCount(), 5);
}

TEST(FigureOrder, PlaceAboveTracksPutsTheSelectionJustAboveTheTrackLayer)
{
    struct Case {
        const char *Selected; ///< which of a b c d e are selected
        int Layer;
        const char *Order;
    } cases[] = {
        {"00011", 2, "a b | d' e' c "},   // from above the layer
        {"10000", 2, "b | a' c d e "},    // from below the layer
        {"01010", 3, "a c | b' d' e "},   // from both sides
        {"00000", 2, "a b | c d e "},     // nothing selected
        {"00001", 0, "| e' a b c d "},    // layer at the bottom
        {"10000", 5, "b c d e | a' "},    // layer at the top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Order);
        TFakeFigureList plan;
        for (int i = 0; i < 5; ++i)
            plan.Add(std::string(1, char('a' + i)), TFigureClass::Other, 0, 0, c.Selected[i] == '1');
        plan.Layer = c.Layer;
        RestoreFigureOrder(plan, true);
        EXPECT_EQ(plan.Order(), c.Order);
        EXPECT_EQ(plan.FigureCount(), 5);
        // One commit is expected in every case, even where nothing is selected and the order stays
        // as it was.
        EXPECT_EQ(plan.Undos, 1);
    }
}
