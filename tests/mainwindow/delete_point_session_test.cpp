// Edit › Delete with a corner chosen, as the user does it: everything selected through the Edit menu, a
// click on a corner where its handle is drawn, then the Delete item. A polygon or a baseboard loses the
// corner only when the outline stays simple and keeps at least three corners; a polygon that keeps it adds
// no undo step. The corner is no longer chosen afterwards, and Undo brings a deleted corner back.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "session_fixture.h"
#include "figures/fig_polygon.h"
#include "foundation/plan_view.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace DeletePointSessionTest {

using namespace CommandsTest;

using TDeletePointSessionTest = TProgramSessionTest;

/** Corners of an outline, plan mm: a square with a notch at its top edge's middle (corner 3). Without
 *  the notch it is a square; without corner 1 the edge from the notch crosses the diagonal 0-2. */
const TCoords Notched = {{0, 0}, {400, 0}, {400, 400}, {200, 100}, {0, 400}};

TEST_F(TDeletePointSessionTest, ACornerGoesOnlyWhenTheOutlineStaysSimple)
{
    struct Case {
        const char *Name;
        bool Polygon;   ///< a polygon figure, else the baseboard
        TCoords Corners;
        int32_t Corner; ///< the corner clicked
        bool Removed;
    };
    const TCoords triangle = {{0, 0}, {400, 0}, {200, 300}};
    const Case cases[] = {
        {"polygon, the notch", true, Notched, 3, true},
        {"polygon, a corner whose edge would cross", true, Notched, 1, false},
        {"baseboard, the notch", false, Notched, 3, true},
        {"baseboard, a corner whose edge would cross", false, Notched, 1, false},
        {"baseboard of three corners", false, triangle, 2, false},
    };
    TForm_Main &main = StartProgram(QSize(1280, 900));
    TRailway &plan = main.Railway();
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TPlanEdit setUp(plan);
            while (plan.FigureCount() > 0)
                plan.RemoveFigure(0);
            setUp.Baseboard().Clear();
            if (c.Polygon) {
                auto polygon = std::make_unique<TFigPolygon>();
                polygon->SetPoints(c.Corners);
                plan.AddFigure(std::move(polygon), true);
            } else {
                TPoints points;
                for (const TCoord &p : c.Corners)
                    points.push_back(TPoint{int32_t(p.X), int32_t(p.Y)});
                setUp.Baseboard().SetPoints(points);
            }
            setUp.Touch(TPlanPart::Figures | TPlanPart::Baseboard);
            setUp.Commit(QStringLiteral("Set up"));
        }
        main.ZoomToFit1_dntr_Click();
        QApplication::processEvents();
        ChooseFromMenu(edit, main.Action(QString::fromLatin1(c.Polygon ? "SelectAllObjects1" : "SelectAll1")));
        const TCoord corner = c.Corners[size_t(c.Corner)];
        const TPoint at = main.View().PlanToScreen(corner.X, corner.Y);
        LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
        if (c.Polygon)
            ASSERT_EQ(plan.ReadFigure(0).ActivePoint, c.Corner) << "the click chose the corner";
        else
            ASSERT_EQ(plan.Baseboard().SelectedPoint, c.Corner) << "the click chose the corner";
        const int32_t top = plan.UndoTop();
        const auto corners = [&] {
            return c.Polygon ? int32_t(plan.ReadFigure(0).PointCount()) : plan.Baseboard().PointCount();
        };
        QAction *remove = main.Action(QStringLiteral("EditDelete"));
        ASSERT_TRUE(remove->isEnabled());
        ChooseFromMenu(edit, remove);
        EXPECT_EQ(corners(), int32_t(c.Corners.size()) - (c.Removed ? 1 : 0));
        // The baseboard's delete is a step even when its corner stays: the corner is no longer chosen.
        EXPECT_EQ(plan.UndoTop(), top + (c.Removed || !c.Polygon ? 1 : 0));
        if (c.Polygon) {
            ASSERT_EQ(plan.FigureCount(), 1) << "the figure stays";
            EXPECT_EQ(plan.ReadFigure(0).ActivePoint, -1) << "no corner is chosen afterwards";
            EXPECT_TRUE(plan.ReadFigure(0).Selected);
        } else {
            EXPECT_EQ(plan.Baseboard().SelectedPoint, -1) << "no corner is chosen afterwards";
            EXPECT_TRUE(plan.Baseboard().Selected);
        }
        if (c.Removed) {
            ChooseFromMenu(edit, main.Action(QStringLiteral("EditUndo")));
            EXPECT_EQ(corners(), int32_t(c.Corners.size())) << "undo brings the corner back";
        }
    }
}

} // namespace DeletePointSessionTest
