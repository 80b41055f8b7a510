/** @file editor_figures.cpp The plan editor's figure gestures beyond the rubber band: drawing a polygon
 *  vertex by vertex with its read-outs and Ctrl snapping, what follows a new figure (the properties
 *  dialog), and the polygon vertex commands of the plan context menu. */
#include "editing/editor.h"

#include <cmath>

#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/figure_tools.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

const TFigure *TEditor::PolygonInProgress() const
{
    if (!FigureInProgress() || FigureTool() != TFigureToolNo::Polygon || PlanRef.FigureCount() == 0)
        return nullptr;
    const TFigure &last = PlanRef.ReadFigure(PlanRef.FigureCount() - 1);
    return dynamic_cast<const TFigPolygon *>(&last) ? &last : nullptr;
}

// ---- the polygon vertex commands of the plan context menu ----------------------------------------------

TPolygonPointMenu TEditor::PolygonPointMenu(int32_t x, int32_t y)
{
    TPolygonPointMenu menu;
    const int32_t index = PlanRef.SingleSelectedFigureIndex();
    if (index < 0)
        return menu;
    const auto *polygon = dynamic_cast<const TFigPolygon *>(&PlanRef.ReadFigure(index));
    if (!polygon || !polygon->ShowPoints)
        return menu;
    menu.InsertEdge = polygon->EdgeAtScreen(View, x, y, 3);
    if (menu.InsertEdge >= 0)
        State.PolygonInsertPoint = ToPlan(x, y);
    const int32_t active = polygon->ActivePoint;
    if (active >= 0 && PlanRef.FigureHandleAt(View, index, x, y, 4) == active) {
        menu.DeleteShown = true;
        if (polygon->PointCount() >= 4) {
            // Tried on a copy: the item is offered only when the outline stays whole without the vertex.
            const std::unique_ptr<TFigure> trial = polygon->CreateCopy();
            auto &trialPolygon = static_cast<TFigPolygon &>(*trial);
            trialPolygon.DeletePoint(active, true);
            menu.DeleteEnabled = !trialPolygon.IsSelfIntersecting(false);
        }
    }
    return menu;
}

TEditorResult TEditor::InsertPolygonPointClick(int32_t edge)
{
    TEditorResult result;
    if (!InsertPolygonPoint(PlanRef, edge, State.PolygonInsertPoint))
        return result;
    const int32_t index = PlanRef.SingleSelectedFigureIndex();
    const TFigure &polygon = PlanRef.ReadFigure(index);
    const TCoord vertex = polygon.GetPoint(polygon.ActivePoint);
    result.PointText = PointText(vertex.X, vertex.Y);
    Host.ShowFigureInfo(index);
    Host.ShowCtrlPointsPanel(vertex);
    Host.UpdateEditCommands();
    result.Repaint = true;
    return result;
}
