// Scenario tests of the figure gestures through the editor: pixels of a zoomed and scrolled view in,
// figures in plan millimetres and undo steps out; the polygon's read-outs and Ctrl snapping, the
// properties dialog after a new figure, handle drags and the polygon vertex commands.
#include <functional>
#include <typeinfo>

#include "editor_fixture.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "foundation/translation.h"
#include "layout/plan_draw_state.h"
#include "platform/recording_canvas.h"

namespace EditorFiguresTest {

using namespace EditorTest;

/** A host whose properties dialog is scripted: it records the figure it was opened for and, when set,
 *  writes into the figure and closes with OK. It also records the control-point panel's points. */
class TPropertiesHost : public TRecordingEditorHost {
public:
    TRailway *Plan = nullptr;
    std::vector<int32_t> OpenedFor;
    std::function<void(TFigure &)> Dialog; ///< none: the dialog is cancelled

    std::vector<TCoord> CtrlPanel; ///< the points the control-point panel was shown with

    void ShowCtrlPointsPanel(const TCoord &point) override { CtrlPanel.push_back(point); }
    bool ShowFigureProperties(int32_t figure) override
    {
        OpenedFor.push_back(figure);
        if (!Dialog)
            return false;
        Dialog(*Plan->GetFigure(figure));
        return true;
    }
};

/** A figure's bounding box, plan mm. */
struct TBoundsMm {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TEditorFiguresTest : public TEditorTest {
protected:
    TPropertiesHost Properties;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Properties.Plan = Plan.get();
        Editor = std::make_unique<TEditor>(*Plan, Screen, Properties);
        Settle();
    }

    /** Returns the figure's bounding box, plan mm. */
    static TBoundsMm Bounds(const TFigure &figure)
    {
        TBoundsMm r;
        figure.GetBounds(r.Left, r.Top, r.Right, r.Bottom);
        return r;
    }

    /** Expects the figure's bounding box within a nanometre: the corners come from sines and cosines. */
    static void ExpectBounds(const TFigure &figure, const TBoundsMm &expected)
    {
        const TBoundsMm b = Bounds(figure);
        EXPECT_NEAR(b.Left, expected.Left, 1e-9);
        EXPECT_NEAR(b.Top, expected.Top, 1e-9);
        EXPECT_NEAR(b.Right, expected.Right, 1e-9);
        EXPECT_NEAR(b.Bottom, expected.Bottom, 1e-9);
    }

    /** Adds the selected square polygon (0, 0)–(100, 100) with its handles shown. */
    void AddSelectedSquare()
    {
        auto polygon = std::make_unique<TFigPolygon>();
        polygon->SetPoints(TCoords{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        Plan->AddFigure(std::move(polygon), true);
        Plan->SetFigureSelected(0, true);
        Plan->ShowPointsOfSelectedFigure(Editor->State.HeightTarget);
        Settle();
    }
};

// Every kind is made with the mouse through a view at zoom 2 scrolled by (−10, 20) mm, on the active
// layer, white, as one undo step that Undo takes away and Redo brings back.
TEST_F(TEditorFiguresTest, EachKindIsMadeWithTheMouseAsOneUndoStep)
{
    struct Case {
        const char *name;
        uint8_t tool;
        const char *events;
        const std::type_info &kind;
        TBoundsMm bounds; // plan mm
    } cases[] = {
        // The band from (300, 200) to (100, 50) pixels is (60, 5)–(160, 80) mm.
        {"box", TFigureToolNo::Rectangle, "P 300 200 M 200 100 M 100 50 R 100 50", typeid(TFigRect), {60, 5, 160, 80}},
        {"ramp", TFigureToolNo::Ramp, "P 300 200 M 100 50 R 100 50", typeid(TFigRamp), {60, 5, 160, 80}},
        {"lying cylinder", TFigureToolNo::HCylinder, "P 300 200 M 100 50 R 100 50", typeid(TFigHCylinder),
         {60, 5, 160, 80}},
        // The largest square from the press towards the pointer: 60 pixels, a radius of 15 mm.
        {"upright cylinder", TFigureToolNo::Circle, "P 200 200 M 80 260 R 80 260", typeid(TFigVCylinder),
         {80, 80, 110, 110}},
        {"polygon", TFigureToolNo::Polygon, "P 20 0 M 220 0 P 220 0 M 220 200 P 220 200 M 20 200 Q 20 200",
         typeid(TFigPolygon), {20, -20, 120, 80}},
    };
    Screen.Zoom = 2;
    Screen.OffsetX = -10;
    Screen.OffsetY = 20;
    Plan->SetLayers(TLayers(3), 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        while (Plan->FigureCount() > 0)
            Plan->RemoveFigure(0);
        Settle();
        const int32_t undo = Plan->UndoTop();
        Editor->SelectFigureTool(c.tool);
        Run(c.events);
        ASSERT_EQ(Plan->FigureCount(), 1);
        const TFigure &made = Plan->ReadFigure(0);
        EXPECT_EQ(typeid(made), c.kind);
        ExpectBounds(made, c.bounds);
        EXPECT_EQ(made.Color, clWhite);
        EXPECT_EQ(made.Layer, 2);
        EXPECT_EQ(made.GetElevation(), 0);
        EXPECT_EQ(Editor->FigureTool(), TFigureToolNo::Cursor);
        EXPECT_FALSE(Editor->FigureInProgress());
        EXPECT_TRUE(Properties.MenuEnabled);
        EXPECT_EQ(Plan->UndoTop(), undo + 1);
        EXPECT_EQ(Properties.OpenedFor.back(), 0) << "the properties dialog opens for the new figure";
        ASSERT_TRUE(Plan->Undo());
        EXPECT_EQ(Plan->FigureCount(), 0);
        ASSERT_TRUE(Plan->Redo());
        ASSERT_EQ(Plan->FigureCount(), 1);
        EXPECT_EQ(typeid(Plan->ReadFigure(0)), c.kind);
    }
}

// What the properties dialog writes on OK goes into the figure's undo step, with the outline rebuilt;
// a cancelled dialog leaves the figure as it was made.
TEST_F(TEditorFiguresTest, ThePropertiesDialogAfterANewFigureReplacesItsUndoStep)
{
    struct Case {
        const char *name;
        uint8_t tool;
        const char *events;
        std::function<void(TFigure &)> dialog;
        double elevation, right; // after the dialog; right edge of the outline, mm
    } cases[] = {
        {"box, cancelled", TFigureToolNo::Rectangle, "P 0 0 M 40 20 R 40 20", nullptr, 0, 40},
        {"box, longer", TFigureToolNo::Rectangle, "P 0 0 M 40 20 R 40 20",
         [](TFigure &f) {
             auto &box = static_cast<TFigRect &>(f);
             box.Length = 60; // the dialog writes the field; the editor rebuilds the corners
             box.SetElevation(5);
         },
         5, 50},
        {"circle, wider", TFigureToolNo::Circle, "P 0 0 M 20 20 R 20 20",
         [](TFigure &f) {
             static_cast<TFigVCylinder &>(f).SetRadius(20);
             f.SetElevation(3);
         },
         3, 30},
        {"polygon, raised", TFigureToolNo::Polygon, "P 0 0 M 50 0 P 50 0 M 50 50 P 50 50 M 0 50 Q 0 50",
         [](TFigure &f) { f.SetElevation(7); }, 7, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        while (Plan->FigureCount() > 0)
            Plan->RemoveFigure(0);
        Settle();
        const int32_t undo = Plan->UndoTop();
        Properties.Dialog = c.dialog;
        Editor->SelectFigureTool(c.tool);
        Run(c.events);
        ASSERT_EQ(Plan->FigureCount(), 1);
        EXPECT_EQ(Plan->UndoTop(), undo + 1);
        // Undo and redo bring back exactly what the dialog left.
        ASSERT_TRUE(Plan->Undo());
        ASSERT_TRUE(Plan->Redo());
        const TFigure &made = Plan->ReadFigure(0);
        EXPECT_EQ(made.GetElevation(), c.elevation);
        EXPECT_NEAR(Bounds(made).Right, c.right, 1e-9);
    }
}

// The press names the newest vertex in whole units, each move adds the floating edge's length and
// angle; Ctrl keeps the edge horizontal, vertical or diagonal from the last fixed vertex.
TEST_F(TEditorFiguresTest, PolygonReadOutsAndCtrlSnapping)
{
    const QString polygon = Translate(QStringLiteral("$Polygon"));
    Screen.Zoom = 2;
    Editor->SelectFigureTool(TFigureToolNo::Polygon);
    Run("P 20 40");
    EXPECT_EQ(*Last.Message, polygon + QStringLiteral(" P1: X = 10 mm, Y = 20 mm"));
    Run("M 20 40");
    EXPECT_EQ(*Last.Message, polygon + QStringLiteral(" P1: X = 10 mm, Y = 20 mm; L = 0.0 mm @ 0.0°"));
    Run("M 20 0");
    EXPECT_EQ(*Last.Message, polygon + QStringLiteral(" P1: X = 10 mm, Y = 20 mm; L = 20.0 mm @ -90.0°"));

    struct Case {
        const char *name;
        uint8_t shift;
        int32_t x, y;  // pointer, pixels
        TCoord vertex; // the floating vertex, plan mm
    } cases[] = {
        {"free", 0, 220, 70, {110, 35}},
        {"Ctrl, nearly horizontal", TShift::Ctrl, 220, 70, {110, 20}},
        {"Ctrl, nearly vertical", TShift::Ctrl, 30, 240, {10, 120}},
        {"Ctrl, nearly diagonal", TShift::Ctrl, 120, 150, {65, 75}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Last = Editor->MouseMove(c.shift, c.x, c.y);
        const TFigure *drawn = Editor->PolygonInProgress();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->Points.back(), c.vertex);
    }
    Last = Editor->MouseMove(TShift::Ctrl, 220, 70);
    EXPECT_EQ(*Last.Message, polygon + QStringLiteral(" P1: X = 10 mm, Y = 20 mm; L = 100.0 mm @ 0.0°"));
    Run("P 220 40");
    EXPECT_EQ(*Last.Message, polygon + QStringLiteral(" P2: X = 110 mm, Y = 20 mm"));

    // Inches: the press in tenths, the moves in hundredths.
    Run("X");
    Settings.UnitsMm = false;
    ApplyUnitFactor();
    Screen.Zoom = 1;
    Editor->SelectFigureTool(TFigureToolNo::Polygon);
    Run("P 254 0");
    EXPECT_EQ(*Last.Message, polygon + QStringLiteral(" P1: X = 10.0 in, Y = 0.0 in"));
    Run("M 254 127");
    EXPECT_EQ(*Last.Message, polygon + QStringLiteral(" P1: X = 10.0 in, Y = 0.0 in; L = 5.00 in @ 90.0°"));
}

// While the polygon is drawn the pointer shows where a vertex would make it cross itself; a press there
// adds nothing, and Esc takes the polygon and its undo step away.
TEST_F(TEditorFiguresTest, APolygonThatWouldCrossItselfShowsTheNoEntryCursor)
{
    const int32_t undo = Plan->UndoTop();
    Editor->SelectFigureTool(TFigureToolNo::Polygon);
    Run("P 0 0 M 100 0 P 100 0 M 100 100 P 100 100 M 50 -50");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::No);
    const int32_t vertices = Editor->PolygonInProgress()->PointCount();
    Run("P 50 -50");
    EXPECT_EQ(Editor->PolygonInProgress()->PointCount(), vertices);
    Run("M 0 100");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
    Run("X");
    EXPECT_EQ(Plan->FigureCount(), 0);
    EXPECT_EQ(Plan->UndoTop(), undo);
    EXPECT_TRUE(Properties.MenuEnabled);
}

// The plan view draws the polygon in progress as an open line: the draw state names it, and only it
// gets the in-progress flag.
TEST_F(TEditorFiguresTest, ThePolygonInProgressIsDrawnOpen)
{
    Editor->SelectFigureTool(TFigureToolNo::Polygon);
    Run("P 0 0 M 100 0 P 100 0 M 100 100");
    TPlanDrawState state;
    state.FigureInProgress = Editor->PolygonInProgress();
    ASSERT_EQ(state.FigureInProgress, &Plan->ReadFigure(0));
    const auto closingLines = [&](const TPlanDrawState &s) {
        TRecordingCanvas canvas(400, 400);
        Plan->Draw(canvas, Screen, false, false, s);
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Polyline).size(), 1u);
        return canvas.CallsOf(TCanvasPrimitive::Line).size();
    };
    EXPECT_EQ(closingLines(state), 0u);
    EXPECT_EQ(closingLines(TPlanDrawState{}), 1u);
    Run("Q 0 0");
    EXPECT_EQ(Editor->PolygonInProgress(), nullptr);
}

// A handle drag of each kind moves the handle with the pointer and is one undo step at the release;
// a polygon dragged inside out is turned back the right way round.
TEST_F(TEditorFiguresTest, HandleDragsAreOneUndoStepEach)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TFigure>()> make;
        const char *events;
        TBoundsMm bounds; // after the drag
        TCoord handle;    // the dropped handle, shown in the control-point panel
    } cases[] = {
        {"box corner", [] { return std::make_unique<TFigRect>(50, 25, 0, clWhite, 0, 100, 50, 0); },
         "P 0 0 M -20 -10 R -20 -10", {-20, -10, 100, 50}, {-20, -10}},
        {"cylinder square", [] { return std::make_unique<TFigVCylinder>(50, 50, clWhite, 50); },
         "P 0 0 M 20 20 R 20 20", {20, 20, 100, 100}, {20, 20}},
        {"polygon vertex", [] {
             auto p = std::make_unique<TFigPolygon>();
             p->SetPoints(TCoords{{100, 0}, {100, 100}, {0, 100}, {0, 0}});
             return p;
         },
         "P 0 0 M -50 -50 R -50 -50", {-50, -50, 100, 100}, {-50, -50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        while (Plan->FigureCount() > 0)
            Plan->RemoveFigure(0);
        Plan->AddFigure(c.make(), true);
        Plan->SetFigureSelected(0, true);
        Settle();
        const int32_t undo = Plan->UndoTop();
        const TBoundsMm before = Bounds(Plan->ReadFigure(0));
        Run(c.events);
        EXPECT_EQ(Plan->UndoTop(), undo + 1);
        ExpectBounds(Plan->ReadFigure(0), c.bounds);
        ASSERT_FALSE(Properties.CtrlPanel.empty());
        EXPECT_NEAR(Properties.CtrlPanel.back().X, c.handle.X, 1e-9);
        EXPECT_NEAR(Properties.CtrlPanel.back().Y, c.handle.Y, 1e-9);
        ASSERT_TRUE(Plan->Undo());
        ExpectBounds(Plan->ReadFigure(0), before);
    }

    // The square's vertex 3 dragged past the far side turns the outline round without crossing it; it is
    // stored in the normal order again.
    while (Plan->FigureCount() > 0)
        Plan->RemoveFigure(0);
    AddSelectedSquare();
    const int32_t undo = Plan->UndoTop();
    Run("P 0 100 M 0 -50");
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::No) << "crossing while dragged";
    Run("M 300 -200 R 300 -200");
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    const auto &polygon = static_cast<const TFigPolygon &>(Plan->ReadFigure(0));
    EXPECT_FALSE(polygon.IsSelfIntersecting(false));
    TFigPolygon check;
    check.SetPoints(polygon.Points);
    EXPECT_FALSE(check.NormalizeOrientation()) << "already in the normal order";
}

// The context menu's polygon entries: insert where the pointer is on an edge, delete on the active
// vertex, disabled where the polygon would lose too much; the plan is not touched by asking.
TEST_F(TEditorFiguresTest, PolygonPointMenuOffersInsertAndDelete)
{
    AddSelectedSquare();
    Plan->GetFigure(0)->ActivePoint = 2; // (100, 100)
    struct Case {
        const char *name;
        int32_t x, y;
        int32_t insertEdge;
        bool deleteShown, deleteEnabled;
    } cases[] = {
        {"on the top edge", 50, 1, 0, false, false},
        {"on the closing edge", 0, 40, 3, false, false},
        {"inside", 50, 50, -1, false, false},
        {"on the active vertex", 101, 99, 1, true, true},
        {"on another vertex", 0, 0, 0, false, false},
    };
    const TCoords before = Plan->ReadFigure(0).Points;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPolygonPointMenu menu = Editor->PolygonPointMenu(c.x, c.y);
        EXPECT_EQ(menu.InsertEdge, c.insertEdge);
        EXPECT_EQ(menu.DeleteShown, c.deleteShown);
        EXPECT_EQ(menu.DeleteEnabled, c.deleteEnabled);
    }
    EXPECT_EQ(Plan->ReadFigure(0).Points, before);
    EXPECT_EQ(Plan->ReadFigure(0).ActivePoint, 2);

    // A triangle keeps its vertices: the delete item is shown but disabled.
    auto triangle = std::make_unique<TFigPolygon>();
    triangle->SetPoints(TCoords{{0, 0}, {100, 0}, {100, 100}});
    Plan->RemoveFigure(0);
    Plan->AddFigure(std::move(triangle), true);
    Plan->SetFigureSelected(0, true);
    Plan->ShowPointsOfSelectedFigure(Editor->State.HeightTarget);
    Plan->GetFigure(0)->ActivePoint = 1;
    const TPolygonPointMenu menu = Editor->PolygonPointMenu(100, 0);
    EXPECT_TRUE(menu.DeleteShown);
    EXPECT_FALSE(menu.DeleteEnabled);

    // Nothing for a polygon without its handles.
    Plan->SetFigureSelected(0, false);
    EXPECT_EQ(Editor->PolygonPointMenu(50, 0).InsertEdge, -1);
}

TEST_F(TEditorFiguresTest, InsertingAVertexFromTheMenuIsOneUndoStep)
{
    AddSelectedSquare();
    const int32_t undo = Plan->UndoTop();
    const TPolygonPointMenu menu = Editor->PolygonPointMenu(100, 30);
    ASSERT_EQ(menu.InsertEdge, 1);
    Last = Editor->InsertPolygonPointClick(menu.InsertEdge);
    const TFigure &polygon = Plan->ReadFigure(0);
    ASSERT_EQ(polygon.PointCount(), 5);
    EXPECT_EQ(polygon.GetPoint(2), (TCoord{100, 30}));
    EXPECT_EQ(polygon.ActivePoint, 2);
    EXPECT_EQ(*Last.PointText, QStringLiteral("100.0; 30.0"));
    ASSERT_EQ(Properties.CtrlPanel.size(), 1u);
    EXPECT_EQ(Properties.CtrlPanel.back(), (TCoord{100, 30}));
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->ReadFigure(0).PointCount(), 4);

    // An edge the polygon does not have changes nothing.
    const int32_t top = Plan->UndoTop();
    Last = Editor->InsertPolygonPointClick(7);
    EXPECT_FALSE(Last.PointText.has_value());
    EXPECT_EQ(Plan->UndoTop(), top);
}

} // namespace EditorFiguresTest
