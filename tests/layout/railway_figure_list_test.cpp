// Tests of the figure-order routines on a real plan document, through its figure-list adapter.
#include "layout/railway_figure_list.h"

#include <string>

#include "layout/kept_figure_record.h"
#include "layout/plan_edit.h"
#include "railway_fixture.h"

namespace RailwayFigureListTest {

using namespace RailwayTest;

class TFigureOrderOnPlanTest : public TRailwayTest {
protected:
    /** Appends a box figure named `tag` over the tracks (under them while the plan has no pieces). */
    void AddBox(char tag, TFigureClass figureClass = TFigureClass::Other, double elevation = 0, double height = 0,
                bool selected = false)
    {
        auto figure = std::make_unique<TBoxFigure>(0, 0, 10, 10);
        figure->Tag = tag;
        figure->Class = figureClass;
        figure->Elevation = elevation;
        figure->Height = height;
        figure->Selected = selected;
        Plan->AddFigure(std::move(figure), true);
    }
    /** Returns the figures' tags in drawing order, "|" standing for the track layer. */
    std::string Order() const
    {
        std::string text;
        for (int32_t i = 0; i <= Plan->FigureCount(); ++i) {
            if (i == Plan->TrackLayerIndex())
                text += '|';
            if (i < Plan->FigureCount())
                text += static_cast<const TBoxFigure &>(Plan->ReadFigure(i)).Tag;
        }
        return text;
    }
    std::string Selection() const
    {
        std::string text;
        for (int32_t i = 0; i < Plan->FigureCount(); ++i)
            text += Plan->ReadFigure(i).Selected ? '1' : '0';
        return text;
    }
};

TEST_F(TFigureOrderOnPlanTest, RaiseTextAndAccessoriesPutsThemOverTheTracks)
{
    struct Case {
        const char *name;
        bool pieces;
        const char *before;
        const char *after;
    } cases[] = {
        // With pieces the raised figures lie over the tracks, the others under them.
        {"plan with pieces", true, "|abcdef", "ad|bcfe"},
        // Without pieces every figure appended lies under the empty track layer, as AddFigure keeps it.
        {"plan without pieces", false, "abcdef|", "adbcfe|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        if (c.pieces) {
            Plan->AddRail(Straight(0, 0, 0));
            Plan->SetRailSelected(0, true);
        }
        AddBox('a');                                   // flat: stays
        AddBox('b', TFigureClass::Text2D);             // label: first group
        AddBox('c', TFigureClass::Other, 1, 0.6);      // 1.6 mm > 1.5: first group
        AddBox('d', TFigureClass::Other, 1, 0.5);      // exactly 1.5: stays
        AddBox('e', TFigureClass::Accessory, -1000, 999); // accessory below 1.5: second group
        AddBox('f', TFigureClass::Accessory, 0, 999, true);
        ASSERT_EQ(Order(), c.before);
        FiguresReordered = false;

        TRailwayFigureList list(*Plan);
        RaiseTextAndAccessories(list);

        EXPECT_EQ(Order(), c.after);
        EXPECT_EQ(Selection(), "000000");
        EXPECT_EQ(Plan->SelectedRailCount(), 0);
        EXPECT_EQ(Plan->RailCount(), c.pieces ? 1 : 0);
        EXPECT_TRUE(FiguresReordered);
        EXPECT_EQ(Plan->UndoTop(), -1);
    }
    // The moved figures are copies; the originals are freed.
    Plan->Clear();
    EXPECT_EQ(TBoxFigure::Alive, 0);
}

TEST_F(TFigureOrderOnPlanTest, RestoreFigureOrderMovesTheSelectionAndIsOneUndoStep)
{
    struct Case {
        bool aboveTracks;
        const char *selected; ///< which of a b c d e are selected
        int32_t trackLayer;
        const char *after;
    } cases[] = {
        {false, "01010", 2, "bda|ce"},
        {false, "00001", 5, "eabcd|"},
        {true, "00011", 2, "ab|dec"}, // from above the layer
        {true, "10000", 2, "b|acde"}, // from below the layer
        {true, "01010", 3, "ac|bde"}, // from both sides
        {true, "00000", 2, "ab|cde"}, // nothing selected
        {true, "00001", 0, "|eabcd"}, // layer at the bottom
        {true, "10000", 5, "bcde|a"}, // layer at the top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.selected) + (c.aboveTracks ? " above" : " back"));
        Plan->Clear();
        Plan->ClearUndo();
        Plan->AddRail(Straight(0, 0, 0));
        for (int i = 0; i < 5; ++i)
            AddBox(char('a' + i), TFigureClass::Other, 0, 0, c.selected[i] == '1');
        Plan->SetTrackLayerIndex(c.trackLayer);
        Plan->SetRailSelected(0, true);
        Plan->PushUndo();
        const std::string before = Order();

        {
            TPlanEdit edit(*Plan);
            TRailwayFigureList list(edit);
            RestoreFigureOrder(list, c.aboveTracks);
            edit.Commit(QStringLiteral("Figure order"));
        }

        EXPECT_EQ(Order(), c.after);
        EXPECT_EQ(Plan->FigureCount(), 5);
        // The moved figures stay selected; the selected piece is neither moved nor deleted.
        int selected = 0;
        for (const char *s = c.selected; *s; ++s)
            selected += *s == '1';
        EXPECT_EQ(Plan->SelectedFigureCount(), selected);
        EXPECT_EQ(Plan->RailCount(), 1);
        EXPECT_EQ(Plan->SelectedRailCount(), 1);
        EXPECT_EQ(Plan->UndoTop(), 1);

        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Order(), before);
    }
}

TEST(TKeptFigureRecord, AnswersTheClassItsKeyNames)
{
    struct Case {
        const char *line;
        TFigureClass figureClass;
        double height;
    } cases[] = {
        {"TFigText2D||||10;20;0|0|Arial|12|0", TFigureClass::Text2D, 0},
        {"  TFigAcc|2|0|1", TFigureClass::Accessory, 999}, // indented, as inside a group
        {"TFigRect||||1;2;0|3;4;5|0|0|0|0|0", TFigureClass::Other, 0},
        {"TFigText2", TFigureClass::Other, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TKeptFigureRecord record(QStringList{QString::fromLatin1(c.line), QStringLiteral("  0=x")});
        EXPECT_EQ(record.FigureClass(), c.figureClass);
        EXPECT_EQ(record.GetHeight(), c.height);
        // The copy the order routines take through the interface is a plan figure of the same class.
        const std::unique_ptr<TFigureInterface> copy = static_cast<const TFigureInterface &>(record).CreateCopy();
        ASSERT_NE(dynamic_cast<TKeptFigureRecord *>(copy.get()), nullptr);
        EXPECT_EQ(copy->FigureClass(), c.figureClass);
    }
}

} // namespace RailwayFigureListTest
