// Scenario tests of creating figures with the mouse: each scenario is the editor's sequence of events
// in plan millimetres, run against a plan document, and what the plan and its undo history hold after.
#include "layout/figure_tools.h"

#include <functional>
#include <sstream>
#include <string>

#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "layout/plan_edit.h"
#include "platform/check.h"
#include "railway_fixture.h"

namespace FigureToolsTest {

using namespace RailwayTest;

// Plays written mouse scripts into a TFigureCreation. The drawing state lives in that object and
// not here, so a test may split one drawing over several Run calls and look at the plan in
// between.
class TFigureToolsTest : public TRailwayTest {
protected:
    /** Runs events: "T n" chooses tool n, "P x y" a left press, "Q x y" a right press, "M x y" a move,
     *  "R x y" a release, "X" Esc. Returns the result of the last event. */
    TFigureToolResult Run(TFigureCreation &tools, const std::string &events)
    {
        std::istringstream in(events);
        // Stays default-constructed if the script holds nothing but tool choices, since SelectTool
        // gives no result to keep.
        TFigureToolResult last;
        std::string step;
        while (in >> step) {
            double x = 0, y = 0;
            if (step == "T") {
                int tool = 0;
                in >> tool;
                // The scripts carry the enum's numeric values, so renumbering TFigureTool would
                // silently change which tool they choose.
                tools.SelectTool(TFigureTool(tool));
                continue;
            }
            // Esc has no coordinates; it must be dealt with before the two numbers are read, or it
            // would swallow the next event.
            if (step == "X") {
                last = tools.Cancel();
                continue;
            }
            in >> x >> y;
            const TCoord p{x, y};
            if (step == "P")
                last = tools.Press(p, false);
            else if (step == "Q")
                last = tools.Press(p, true);
            else if (step == "M")
                last = tools.Move(p);
            else if (step == "R")
                last = tools.Release(p);
            else
                ADD_FAILURE() << "unknown event " << step;
        }
        return last;
    }
};

// The plan starts with one figure and a piece, on active layer 2, with one undo step.
TEST_F(TFigureToolsTest, RubberBandToolsMakeTheirFigureOnRelease)
{
    using TCheck = std::function<void(const TFigure &)>;
    // Rows without a kind also have no check. The loop leaves them before check is called, as
    // calling an empty std::function throws.
    struct Case {
        const char *name;
        const char *events;
        const std::type_info *kind; // none: no figure is made
        TCheck check;
        // The tool falls back to the cursor after a figure, and also after an empty press or Esc.
        // The roof button stays chosen because its events start nothing.
        TFigureTool toolAfter = TFigureTool::Cursor;
    } cases[] = {
        {"rectangle", "T 1 P 150 100 M 120 60 M 50 25 R 50 25", &typeid(TFigRect),
         [](const TFigure &f) {
             // The drag runs from (150, 100) to (50, 25), towards smaller x and y. The centre is
             // the midpoint, (150 + 50) / 2 = 100 and (100 + 25) / 2 = 62.5, and the sides are the
             // absolute differences 100 and 75. The move through (120, 60) leaves no trace.
             const auto &r = static_cast<const TFigRect &>(f);
             EXPECT_EQ(r.GetCenter(), (TCoord{100, 62.5}));
             EXPECT_EQ(r.Length, 100);
             EXPECT_EQ(r.Width, 75);
             EXPECT_EQ(r.Height, 0);
             EXPECT_EQ(r.Angle, 0);
         }},
        {"ramp", "T 5 P 0 0 M 60 20 R 60 20", &typeid(TFigRamp),
         [](const TFigure &f) { EXPECT_EQ(static_cast<const TFigRect &>(f).Length, 60); }},
        {"lying cylinder: height is its width", "T 4 P 0 0 M 80 -16 R 80 -16", &typeid(TFigHCylinder),
         [](const TFigure &f) {
             // The drag is 80 by −16: the height comes from the absolute width, 16, and the centre
             // lies halfway, at (40, −8).
             EXPECT_EQ(f.GetHeight(), 16);
             EXPECT_EQ(f.GetCenter(), (TCoord{40, -8}));
         }},
        {"circle in the square from the press point", "T 3 P 100 100 M 40 130 R 40 130", &typeid(TFigVCylinder),
         [](const TFigure &f) {
             // The drag is −60 by 30. Its shorter side gives a square of 30, hence the radius 15,
             // laid from the press point in the drag's direction: the centre is (100 − 15, 100 +
             // 15) = (85, 115).
             const auto &c = static_cast<const TFigVCylinder &>(f);
             EXPECT_EQ(c.Radius, 15);
             EXPECT_EQ(c.GetCenter(), (TCoord{85, 115}));
             EXPECT_EQ(c.GetElevation(), 0);
             EXPECT_EQ(c.GetHeight(), 0);
         }},
        {"a press without a drag", "T 1 P 10 10 R 10 10", nullptr, nullptr},
        {"Esc during the drag", "T 1 P 10 10 M 50 50 X", nullptr, nullptr},
        {"the roof button draws nothing", "T 6 P 10 10 M 50 50 R 50 50", nullptr, nullptr, TFigureTool::Roof},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        // Three layers with the last one active, so a figure left on layer 0 would fail the layer
        // check.
        Plan->SetLayers(TLayers(3), 2);
        Plan->AddRail(Straight(0, 0, 0));
        // This box goes under the pieces, which puts the track layer at index 1. The index must
        // still be 1 after the new figure is made; a figure added under the tracks would raise it
        // to 2.
        Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), false);
        Plan->PushUndo();
        const int32_t undoTop = Plan->UndoTop();
        TFigureCreation tools(*Plan);
        const TFigureToolResult result = Run(tools, c.events);
        EXPECT_EQ(tools.Tool, c.toolAfter);
        EXPECT_FALSE(tools.InProgress);
        // A gesture that makes nothing must leave no undo step either, and reports −1 as the new
        // figure.
        if (!c.kind) {
            EXPECT_EQ(Plan->FigureCount(), 1);
            EXPECT_EQ(Plan->UndoTop(), undoTop);
            EXPECT_EQ(result.NewFigure, -1);
            continue;
        }
        // Fatal on a wrong count, since figure 1 is read just below.
        ASSERT_EQ(Plan->FigureCount(), 2);
        EXPECT_EQ(result.NewFigure, 1) << "on top of every other figure";
        const TFigure &made = Plan->ReadFigure(1);
        // typeid on the reference gives the exact dynamic type, so a ramp is told from a plain
        // rectangle even though both can be read as TFigRect.
        EXPECT_EQ(typeid(made), *c.kind);
        EXPECT_EQ(made.Color, clWhite);
        EXPECT_EQ(made.Layer, 2) << "the active layer";
        EXPECT_EQ(Plan->TrackLayerIndex(), 1) << "above the pieces";
        c.check(made);
        EXPECT_EQ(Plan->UndoTop(), undoTop + 1) << "one undo step";
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Plan->FigureCount(), 1);
    }
}

TEST_F(TFigureToolsTest, PolygonToolAddsVerticesAndClosesOnARightPress)
{
    // While the polygon is drawn, its last vertex follows the pointer. A left press fixes it and
    // starts another at the same spot, and a right press tries to close with it as the final
    // corner. Hence pressing and closing at (100, 100) leaves that point twice, an edge of no
    // length, and the polygon stays open.
    struct Case {
        const char *name;
        const char *events;
        bool closed;
        bool inProgress;
        // Set only for a crossing. The other refusals, too few vertices or an edge without length,
        // keep the polygon in progress with this flag false.
        bool noGo;
        // Closing stores one direction of travel: the square drawn (0, 0), (0, 100), (100, 100),
        // (100, 0) comes back reversed, beginning at (100, 0). In the crossing case the closing
        // edge from (100, 100) to (0, 0) meets the edge from (100, 0) to (0, 100) at (50, 50).
        TCoords vertices; // of the closed polygon, or of the one still drawn
    } cases[] = {
        {"a square", "T 2 P 0 0 M 100 0 P 100 0 M 100 100 P 100 100 M 0 100 Q 0 100", true, false, false,
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"drawn the other way, normalised", "T 2 P 0 0 M 0 100 P 0 100 M 100 100 P 100 100 M 100 0 Q 100 0", true, false,
         false, {{100, 0}, {100, 100}, {0, 100}, {0, 0}}},
        {"two vertices cannot close", "T 2 P 0 0 M 100 0 Q 100 0", false, true, false, {{0, 0}, {100, 0}}},
        {"crossing only by its closing edge", "T 2 P 0 0 M 100 0 P 100 0 M 0 100 P 0 100 M 100 100 Q 100 100", false,
         true, true, {{0, 0}, {100, 0}, {0, 100}, {100, 100}}},
        {"a last edge of no length", "T 2 P 0 0 M 100 0 P 100 0 M 100 100 P 100 100 Q 100 100", false, true, false,
         {{0, 0}, {100, 0}, {100, 100}, {100, 100}}},
        {"a triangle folded back onto its first vertex", "T 2 P 0 0 M 100 0 P 100 0 M 0 0 Q 0 0", false, true, false,
         {{0, 0}, {100, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        Plan->SetLayers(TLayers(2), 1);
        Plan->AddRail(Straight(0, 0, 0));
        Plan->PushUndo();
        const int32_t undoTop = Plan->UndoTop();
        TFigureCreation tools(*Plan);
        const TFigureToolResult result = Run(tools, c.events);
        EXPECT_EQ(tools.InProgress, c.inProgress);
        EXPECT_EQ(result.NoGo, c.noGo);
        ASSERT_EQ(Plan->FigureCount(), 1) << "the polygon is the plan's last figure while it is drawn";
        // A cast to a reference throws when the figure is of another kind, so the test fails here
        // instead of reading wrong memory.
        const auto &polygon = dynamic_cast<const TFigPolygon &>(Plan->ReadFigure(0));
        EXPECT_EQ(polygon.Points, c.vertices);
        EXPECT_EQ(polygon.Layer, 1);
        if (c.closed) {
            EXPECT_EQ(result.NewFigure, 0);
            EXPECT_EQ(tools.Tool, TFigureTool::Cursor);
            EXPECT_EQ(polygon.Color, clWhite);
            EXPECT_EQ(Plan->UndoTop(), undoTop + 1) << "one undo step for the whole polygon";
            // Copied before Undo, which takes the figure out of the plan; `polygon` must not be
            // used after that.
            const std::unique_ptr<TFigure> finished = polygon.CreateCopy();
            ASSERT_TRUE(Plan->Undo());
            EXPECT_EQ(Plan->FigureCount(), 0);
            // Redo brings back what the step stored. Equality with the copy shows that the closing
            // corner and the colour were in place before the step was pushed.
            ASSERT_TRUE(Plan->Redo());
            EXPECT_TRUE(Plan->ReadFigure(0).SameAs(*finished)) << "the step holds the finished polygon";
        } else {
            EXPECT_EQ(polygon.Color, clNone) << "coloured only when finished";
            // Esc drops the unfinished polygon and its undo step.
            const TFigureToolResult cancelled = Run(tools, "X");
            // The same tools object carries on from the refused closing, so this cancels a polygon
            // that is still open.
            EXPECT_TRUE(cancelled.Handled);
            EXPECT_EQ(Plan->FigureCount(), 0);
            EXPECT_EQ(Plan->UndoTop(), undoTop);
            EXPECT_EQ(tools.Tool, TFigureTool::Cursor);
        }
    }
}

TEST_F(TFigureToolsTest, MovesReportACrossingAndChoosingAToolCancelsThePolygon)
{
    Plan->PushUndo();
    const int32_t undoTop = Plan->UndoTop();
    TFigureCreation tools(*Plan);
    EXPECT_FALSE(Run(tools, "T 2 P 0 0 M 100 0 P 100 0 M 100 100 P 100 100 M 0 100").NoGo);
    // The edge now runs from (100, 100) to (50, −50) and cuts y = 0 at about x = 66.7, inside the
    // first edge, which spans 0 to 100.
    EXPECT_TRUE(Run(tools, "M 50 -50").NoGo) << "the new edge crosses the first";
    // At (0, 0) the new edge meets the first edge only in their shared end point, and that is not
    // reported as a crossing.
    EXPECT_FALSE(tools.Press(TCoord{}, false).NoGo);
    // Choosing a tool must give up the open polygon before the new tool takes effect: the figure
    // goes, and no undo step is left behind.
    tools.SelectTool(TFigureTool::Rectangle);
    EXPECT_EQ(Plan->FigureCount(), 0);
    EXPECT_EQ(Plan->UndoTop(), undoTop);
    EXPECT_EQ(tools.Tool, TFigureTool::Rectangle);
    EXPECT_FALSE(tools.InProgress);
    EXPECT_FALSE(tools.Press(TCoord{}, true).Handled) << "a right press means nothing to a rubber band tool";
    // Nothing has been started with the rectangle tool, so cancelling has nothing to wipe from the
    // screen.
    EXPECT_FALSE(tools.Cancel().Repaint);
}

// A polygon being drawn holds the plan's one edit: nothing else edits the plan meanwhile, closing it
// stores one step with one notice, and a polygon given up in any way leaves the plan as it was.
TEST_F(TFigureToolsTest, APolygonHoldsOneEditFromTheFirstPressToItsEnd)
{
    Plan->AddRail(Straight(0, 0, 0));
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), true);
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();
    // A copy to compare with after each abandoned drawing, since the plan's own figure may be
    // replaced when the edit is rolled back.
    const std::unique_ptr<TFigure> box = Plan->ReadFigure(0).CreateCopy();
    // Three fixed vertices and a fourth on the pointer at (0, 100): enough to close, but still
    // open.
    const char *drawing = "T 2 P 0 0 M 100 0 P 100 0 M 100 100 P 100 100 M 0 100";

    struct Case {
        const char *name;
        // Takes the owning pointer by reference so that a case can destroy the tools object
        // itself, not just call it.
        std::function<void(std::unique_ptr<TFigureCreation> &)> end;
    } given_up[] = {
        {"Esc", [](std::unique_ptr<TFigureCreation> &t) { t->Cancel(); }},
        {"another tool chosen", [](std::unique_ptr<TFigureCreation> &t) { t->SelectTool(TFigureTool::Ramp); }},
        {"the tools state destroyed", [](std::unique_ptr<TFigureCreation> &t) { t.reset(); }},
    };
    for (const Case &c : given_up) {
        SCOPED_TRACE(c.name);
        auto tools = std::make_unique<TFigureCreation>(*Plan);
        Run(*tools, drawing);
        ASSERT_EQ(Plan->FigureCount(), 2);
        // A plan allows one open edit at a time, so a second TPlanEdit throwing proves that the
        // polygon holds it.
        EXPECT_THROW(TPlanEdit other(*Plan), EInternalError) << "the polygon's edit is open";
        c.end(tools);
        ASSERT_EQ(Plan->FigureCount(), 1);
        EXPECT_TRUE(Plan->ReadFigure(0).SameAs(*box));
        EXPECT_EQ(Plan->RailCount(), 1);
        EXPECT_EQ(Plan->UndoTop(), top);
        // This edit lives just for the statement. Constructing it succeeds only if the polygon's
        // edit has been released.
        EXPECT_NO_THROW(TPlanEdit after(*Plan)) << "the edit ended with the polygon";
    }

    TFigureCreation tools(*Plan);
    // Read after the three abandoned rounds, so that none of their notices are counted here.
    const int notices = Watch.PlanEditedCount;
    Run(tools, drawing);
    EXPECT_EQ(Watch.PlanEditedCount, notices) << "no notice while the polygon grows";
    // The right press closes the polygon that the previous Run left open; it lands at index 1,
    // above the box.
    EXPECT_EQ(Run(tools, "Q 0 100").NewFigure, 1);
    EXPECT_EQ(Watch.PlanEditedCount, notices + 1);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    EXPECT_NO_THROW(TPlanEdit after(*Plan));
    // The finished polygon is the plan's: choosing a tool afterwards leaves it.
    Run(tools, "T 0");
    EXPECT_EQ(Plan->FigureCount(), 2);
}

TEST_F(TFigureToolsTest, InsertingAPolygonVertexIsOneStep)
{
    auto polygon = std::make_unique<TFigPolygon>();
    // Edge i starts at point i, so this triangle has edges 0 to 2, and edge 2 leads from (100,
    // 100) back to (0, 0).
    polygon->SetPoints({{0, 0}, {100, 0}, {100, 100}});
    Plan->AddFigure(std::move(polygon), true);
    Plan->AddFigure(std::make_unique<TBoxFigure>(0, 0, 5, 5), true);
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();

    struct Case {
        const char *name;
        int32_t selected; // the figure selected alone; −1 both
        // The values 3 and −1 lie just outside the triangle's edges on either side and must be
        // refused, not wrapped round or clamped.
        int32_t edge;
        bool done;
    } cases[] = {
        {"two figures selected", -1, 0, false},
        {"not a polygon", 1, 0, false},
        {"no such edge", 0, 3, false},
        {"no edge", 0, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->DeselectAll();
        for (int32_t i = 0; i < 2; ++i)
            if (c.selected < 0 || c.selected == i)
                Plan->SetFigureSelected(i, true);
        EXPECT_FALSE(InsertPolygonPoint(*Plan, c.edge, TCoord{50, 0}));
        // Figure 0 is the polygon in each case, even where the box is the selected one.
        EXPECT_EQ(Plan->ReadFigure(0).PointCount(), 3);
        EXPECT_EQ(Plan->UndoTop(), top);
    }
    Plan->DeselectAll();
    Plan->SetFigureSelected(0, true);
    // A point on edge 2, the closing edge, goes after point 2 and so becomes the last, index 3; it
    // is also made the active point.
    ASSERT_TRUE(InsertPolygonPoint(*Plan, 2, TCoord{50, 60}));
    EXPECT_EQ(Plan->ReadFigure(0).Points, (TCoords{{0, 0}, {100, 0}, {100, 100}, {50, 60}}));
    EXPECT_EQ(Plan->ReadFigure(0).ActivePoint, 3);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->ReadFigure(0).PointCount(), 3);
}

TEST_F(TFigureToolsTest, AVertexInsertedInTheCallersEditGoesWithIt)
{
    auto polygon = std::make_unique<TFigPolygon>();
    polygon->SetPoints({{0, 0}, {100, 0}, {100, 100}});
    Plan->AddFigure(std::move(polygon), true);
    Plan->SetFigureSelected(0, true);
    Plan->PushUndo();
    const int32_t top = Plan->UndoTop();
    {
        TPlanEdit edit(*Plan);
        // Given the caller's edit instead of the plan, the function changes the polygon at once
        // but pushes no step. As the edit is not committed, the vertex goes when the block ends.
        ASSERT_TRUE(InsertPolygonPoint(edit, 0, TCoord{50, -10}));
        EXPECT_EQ(Plan->ReadFigure(0).PointCount(), 4);
        EXPECT_EQ(Plan->UndoTop(), top) << "the caller commits";
    }
    EXPECT_EQ(Plan->ReadFigure(0).Points, (TCoords{{0, 0}, {100, 0}, {100, 100}}));
    EXPECT_EQ(Plan->UndoTop(), top);
}

} // namespace FigureToolsTest
