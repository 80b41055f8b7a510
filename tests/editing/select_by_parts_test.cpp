/** @file select_by_parts_test.cpp The parts list of the selection tool: distinct parts on shown layers,
 *  its order and lines, and selecting by ticked parts. */
#include "editing/select_by_parts.h"

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "tests/editing/editor_fixture.h"

using namespace EditorTest;

namespace SelectByPartsTestImpl {

class TSelectByPartsTest : public TEditorTest {
protected:
    void AddPiece(const char *name, const char *number, const char *producer, int32_t layer = 0)
    {
        auto piece = Straight(Plan->RailCount() * 200.0, 0, 0, 100);
        piece->Name = QString::fromLatin1(name);
        piece->PartNumber = QString::fromLatin1(number);
        piece->Metrics.Producer = QString::fromLatin1(producer);
        piece->Metrics.ScaleName = QStringLiteral("H0");
        piece->SetLayer(layer);
        Plan->AddRail(std::move(piece));
    }
    static std::unique_ptr<TFigAcc> Tree(double x)
    {
        TRailAccessory r;
        r.Name = QStringLiteral("Oak");
        r.Kind = QStringLiteral("T-7");
        r.Enabled = 1;
        r.Points = {{x, 0}, {5, 0}, {0, 5}, {-5, 0}};
        return std::make_unique<TFigAcc>(TRailAccessories{r}, x, 300, false);
    }
};

} // namespace SelectByPartsTestImpl

using namespace SelectByPartsTestImpl;

// Distinct parts in the order met, then sorted by the bytes of the part number: "05" comes first,
// "10" stays before "9", and the row without a number keeps its place. Hidden layers are not listed;
// an accessory inside a group is.
TEST_F(TSelectByPartsTest, ListsDistinctPartsOfShownLayersSortedByNumber)
{
    HideLayers({2});
    AddPiece("C2", "9", "Alpha");
    AddPiece("G1", "10", "Alpha");
    AddPiece("G1", "10", "Beta");
    AddPiece("G1", "10", "Alpha");
    AddPiece("Buffer", "", "");
    AddPiece("Y", "05", "Alpha");
    AddPiece("Hidden", "01", "Alpha", 2);
    auto grouped = Tree(50);
    Plan->AddFigure(std::make_unique<TFigGroup>(std::vector<const TFigure *>{grouped.get()}), true);
    Plan->AddFigure(Tree(80), true);

    const QStringList lines = PartsListLines(FillPartsList(*Plan));
    const QStringList expected = {QStringLiteral("05 - Y (Alpha H0)"), QStringLiteral("10 - G1 (Alpha H0)"),
                                  QStringLiteral("10 - G1 (Beta H0)"), QStringLiteral("Buffer (H0)"),
                                  QStringLiteral("9 - C2 (Alpha H0)"), QStringLiteral("T-7 - Oak")};
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('|')).toStdString();
}

// Part numbers met as 10, 9 and empty stay in that order.
TEST_F(TSelectByPartsTest, AnEmptyNumberIsNeverDisplaced)
{
    AddPiece("A", "10", "P");
    AddPiece("B", "9", "P");
    AddPiece("C", "", "P");
    const TListSelectorRows rows = FillPartsList(*Plan);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].PartNumber, QStringLiteral("10"));
    EXPECT_EQ(rows[1].PartNumber, QStringLiteral("9"));
    EXPECT_EQ(rows[2].PartNumber, QString());
}

// Ticking a part selects its pieces of every producer and on every layer, and the accessory figures
// standing alone, not those inside groups; everything else is deselected and no free end stays current.
TEST_F(TSelectByPartsTest, SelectsEveryPieceAndLoneAccessoryOfTheTickedParts)
{
    HideLayers({2});
    AddPiece("G1", "10", "Alpha");
    AddPiece("G1", "10", "Beta");
    AddPiece("C2", "9", "Alpha");
    AddPiece("G1", "10", "Alpha", 2);
    auto grouped = Tree(50);
    Plan->AddFigure(std::make_unique<TFigGroup>(std::vector<const TFigure *>{grouped.get()}), true);
    Plan->AddFigure(Tree(80), true);
    Plan->SetRailSelected(2, true);
    Plan->SetCurrentFreePointIndex(1);

    const TListSelectorRows rows = FillPartsList(*Plan);
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rows[0].PartNumber, QStringLiteral("10"));
    ASSERT_EQ(rows[0].Producer, QStringLiteral("Alpha"));
    const int32_t undoTop = Plan->UndoTop();
    SelectListedParts(*Plan, rows, {true});
    EXPECT_EQ(SelectedPieces(), "ABD");
    EXPECT_EQ(Plan->CurrentFreePoint(), -1);
    EXPECT_EQ(Plan->SelectedFigureCount(), 0);

    SelectListedParts(*Plan, rows, {false, false, false, true});
    EXPECT_EQ(SelectedPieces(), "");
    EXPECT_FALSE(Plan->ReadFigure(0).Selected) << "the tree inside the group stays unselected";
    EXPECT_TRUE(Plan->ReadFigure(1).Selected);
    EXPECT_EQ(Plan->UndoTop(), undoTop) << "selecting is no undo step";
}

TEST_F(TSelectByPartsTest, AnEmptyPlanHasNoList)
{
    EXPECT_TRUE(IsPlanEmptyForList(*Plan));
    Plan->AddFigure(Tree(0), true);
    EXPECT_FALSE(IsPlanEmptyForList(*Plan));
    EXPECT_EQ(PartsListLines(FillPartsList(*Plan)), QStringList{QStringLiteral("T-7 - Oak")});
}
