/*
 * Turns pointer events into figures at the end of the plan's figure list. For the rubber band
 * tools, a press and the moves only record two corners, and the release builds the figure inside a
 * short-lived edit. For a polygon, the first press opens an edit that stays open in PolygonEdit
 * while the growing polygon already stands in the plan as its last figure, where each later event
 * looks it up again. Closing commits that edit, cancelling drops it, and both end by putting the
 * tool back to the cursor.
 */
#include "layout/figure_tools.h"

#include <memory>

#include "figures/fig_polygon.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

namespace FigureToolsImpl {

int32_t AddOnActiveLayer(TRailway &plan, std::unique_ptr<TFigure> figure)
{
    // The layer is set first because the next line gives the figure away. The true passed to
    // AddFigure puts it above the tracks.
    figure->SetLayer(plan.ActiveLayer());
    return plan.AddFigure(std::move(figure), true);
}

// The polygon the tool is drawing: the last figure of the plan; none when the list changed under it.
TFigPolygon *PolygonInProgress(TRailway &plan)
{
    // The type is checked through read access first, so that the cast below is sound and write
    // access is asked for only when the last figure is a polygon. Callers must handle a null
    // result.
    if (plan.FigureCount() == 0 || !dynamic_cast<const TFigPolygon *>(&plan.ReadFigure(plan.FigureCount() - 1)))
        return nullptr;
    return static_cast<TFigPolygon *>(plan.GetFigure(plan.FigureCount() - 1));
}

} // namespace FigureToolsImpl

int32_t CreateRectFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner)
{
    // No edit is opened here; Release wraps this call in one of its own.
    return FigureToolsImpl::AddOnActiveLayer(plan, BoxFigureFromBand(TFigureTool::Rectangle, press, corner));
}

int32_t CreateRampFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner)
{
    return FigureToolsImpl::AddOnActiveLayer(plan, BoxFigureFromBand(TFigureTool::Ramp, press, corner));
}

int32_t CreateHCylinderFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner)
{
    return FigureToolsImpl::AddOnActiveLayer(plan, BoxFigureFromBand(TFigureTool::HCylinder, press, corner));
}

int32_t CreateCircleFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner)
{
    return FigureToolsImpl::AddOnActiveLayer(plan, CircleFigureFromBand(press, corner));
}

bool InsertPolygonPoint(TPlanEdit &edit, int32_t edge, const TCoord &point)
{
    TRailway &plan = edit.Plan();
    const int32_t index = plan.SingleSelectedFigureIndex();
    if (index < 0)
        return false;
    const auto *polygon = dynamic_cast<const TFigPolygon *>(&plan.ReadFigure(index));
    // The last vertex also has an edge, the one back to vertex 0, so edge may go up to
    // PointCount() - 1. The edit's writable figure is fetched only after these checks, which keeps
    // a refused call from changing anything.
    if (!polygon || edge < 0 || edge >= polygon->PointCount())
        return false;
    auto *changed = static_cast<TFigPolygon *>(edit.Figure(index));
    changed->InsertPoint(edge, point);
    // The new vertex follows vertex edge: in a polygon of 4 vertices, edge 1 makes it vertex 2,
    // and the closing edge 3 makes it vertex 4.
    changed->ActivePoint = edge + 1;
    return true;
}

bool InsertPolygonPoint(TRailway &plan, int32_t edge, const TCoord &point)
{
    TPlanEdit edit(plan);
    if (!InsertPolygonPoint(edit, edge, point))
        return false;
    edit.Commit(QStringLiteral("Insert point"));
    return true;
}

TFigureCreation::TFigureCreation(TRailway &plan) : Plan(plan)
{
}

// Defined here, where TPlanEdit is a complete type, because the unique_ptr member needs that to
// destroy its edit; the header only declares the class.
TFigureCreation::~TFigureCreation() = default;

void TFigureCreation::SelectTool(TFigureTool tool)
{
    if (InProgress)
        Cancel();
    // Must follow Cancel, which sets the tool to the cursor and would undo the choice.
    Tool = tool;
    InProgress = false;
}

// Result stays unhandled for a right press with nothing to close and for the cursor tool, so the
// caller can use the event otherwise.
TFigureToolResult TFigureCreation::Press(const TCoord &point, bool rightButton)
{
    TFigureToolResult result;
    if (IsRubberBandTool(Tool)) {
        if (rightButton)
            return result;
        PressPoint = point;
        MovingCorner = point;
        InProgress = true;
        result.Handled = true;
        return result;
    }
    if (Tool != TFigureTool::Polygon)
        return result;
    if (rightButton)
        return InProgress ? ClosePolygon() : result;

    // The first press adds its point twice, once here and once below: a press at A gives [A, A],
    // and the second A is the floating vertex. A move to B makes it [A, B], and a press at B gives
    // [A, B, B].
    if (!InProgress) {
        InProgress = true;
        // Committed when the polygon closes, abandoned by Cancel.
        PolygonEdit = std::make_unique<TPlanEdit>(Plan);
        PolygonEdit->Touch(TPlanPart::Figures);
        auto polygon = std::make_unique<TFigPolygon>();
        polygon->AddPoint(point);
        // Drawn on the active layer from the first vertex on, so that it is seen while it grows.
        polygon->SetLayer(Plan.ActiveLayer());
        Plan.AddFigure(std::move(polygon), true);
    }
    TFigPolygon *polygon = FigureToolsImpl::PolygonInProgress(Plan);
    // The list changed under the tool, so the edit is dropped without a commit and the press is
    // reported as unhandled.
    if (!polygon) {
        InProgress = false;
        PolygonEdit.reset();
        return result;
    }
    // The press fixes the floating vertex where it is and adds the next one.
    polygon->AddPoint(point);
    PressPoint = point;
    result.Handled = true;
    result.Repaint = true;
    return result;
}

TFigureToolResult TFigureCreation::Move(const TCoord &point)
{
    TFigureToolResult result;
    if (!InProgress)
        return result;
    result.Handled = true;
    result.Repaint = true;
    if (IsRubberBandTool(Tool)) {
        MovingCorner = point;
        return result;
    }
    TFigPolygon *polygon = FigureToolsImpl::PolygonInProgress(Plan);
    if (!polygon)
        return result;
    // The floating vertex is always the last one, so it is moved by taking it off and adding it at
    // the new point.
    polygon->DeleteLastPoint();
    polygon->AddPoint(point);
    // Only a hint for the cursor: a crossing vertex is still accepted here, and ClosePolygon is
    // what refuses the outline.
    result.NoGo = polygon->IsSelfIntersecting(true);
    return result;
}

TFigureToolResult TFigureCreation::Release(const TCoord &point)
{
    TFigureToolResult result;
    // Polygon vertices are set by presses, so releases of that tool are ignored.
    if (!InProgress || !IsRubberBandTool(Tool))
        return result;
    MovingCorner = point;
    result.Handled = true;
    result.Repaint = true;
    // A press without a drag makes no figure.
    if (!(PressPoint == MovingCorner)) {
        TPlanEdit edit(Plan);
        edit.Touch(TPlanPart::Figures);
        switch (Tool) {
        case TFigureTool::Rectangle: result.NewFigure = CreateRectFigureFromDrag(Plan, PressPoint, MovingCorner); break;
        case TFigureTool::Ramp: result.NewFigure = CreateRampFigureFromDrag(Plan, PressPoint, MovingCorner); break;
        case TFigureTool::HCylinder:
            result.NewFigure = CreateHCylinderFigureFromDrag(Plan, PressPoint, MovingCorner);
            break;
        default: result.NewFigure = CreateCircleFigureFromDrag(Plan, PressPoint, MovingCorner); break;
        }
        edit.Commit(QStringLiteral("New figure"));
    }
    // Also reached without a drag, so a mere click ends the tool too, with NewFigure left at -1.
    Finish();
    return result;
}

// Closing needs three vertices, a last edge of some length, not a triangle folded back onto its first
// vertex, and an outline that does not cross itself, its closing edge included.
TFigureToolResult TFigureCreation::ClosePolygon()
{
    // The floating vertex counts as a vertex here. [A, B, C] closes with C under the pointer,
    // while [A, B, B], a right press straight after pressing at B, is refused. A refusal leaves
    // the polygon in progress, so that drawing can go on.
    TFigureToolResult result;
    result.Handled = true;
    TFigPolygon *polygon = FigureToolsImpl::PolygonInProgress(Plan);
    if (!polygon) {
        InProgress = false;
        PolygonEdit.reset();
        return result;
    }
    const TCoords &v = polygon->Points;
    const size_t n = v.size();
    if (n < 3)
        return result;
    if (polygon->IsSelfIntersecting(false)) {
        result.NoGo = true;
        return result;
    }
    if (v[n - 1] == v[n - 2] || (n == 3 && v[n - 1] == v[0]))
        return result;
    polygon->NormalizeOrientation();
    polygon->SetColor(clWhite);
    polygon->SetLayer(Plan.ActiveLayer());
    if (PolygonEdit)
        PolygonEdit->Commit(QStringLiteral("New figure"));
    PolygonEdit.reset();
    // Holds because the polygon in progress is by definition the last figure.
    result.NewFigure = Plan.FigureCount() - 1;
    result.Repaint = true;
    Finish();
    return result;
}

TFigureToolResult TFigureCreation::Cancel()
{
    TFigureToolResult result;
    // Worked out before Finish, which clears both values it depends on.
    result.Handled = Tool != TFigureTool::Cursor || InProgress;
    if (InProgress && Tool == TFigureTool::Polygon) {
        // The unfinished polygon goes with the edit that added it.
        PolygonEdit.reset();
        result.Repaint = true;
    }
    Finish();
    return result;
}

// Leaves PolygonEdit alone: callers commit or reset it beforehand.
void TFigureCreation::Finish()
{
    InProgress = false;
    Tool = TFigureTool::Cursor;
}
