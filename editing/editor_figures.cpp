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

namespace EditorFiguresImpl {

// The heading of an edge in degrees, as the arc cosine of dx / length, negated when the edge points up
// the screen (towards smaller Y); 0 for an edge shorter than a millionth of a millimetre.
double EdgeAngle(double dx, double dy, double length)
{
    if (std::fabs(length) < 1e-6)
        return 0;
    const double a = std::acos(dx / length) * 180.0 / M_PI;
    return dy < 0 ? -a : a;
}

} // namespace EditorFiguresImpl

const TFigure *TEditor::PolygonInProgress() const
{
    if (!FigureInProgress() || FigureTool() != TFigureToolNo::Polygon || PlanRef.FigureCount() == 0)
        return nullptr;
    const TFigure &last = PlanRef.ReadFigure(PlanRef.FigureCount() - 1);
    return dynamic_cast<const TFigPolygon *>(&last) ? &last : nullptr;
}

// A left press fixes the floating vertex and adds a new one at the press; the first press starts the
// polygon and disables the menu. A right press closes it when it can be closed. A left press where the
// vertex would make the outline cross itself does nothing: the polygon in progress keeps the press.
TEditorResult TEditor::PolygonPress(bool left, int32_t x, int32_t y)
{
    TEditorResult result;
    if (left && State.ScreenCursor != TEditorCursor::Default)
        return result;
    const bool first = !FigureInProgress();
    State.PlanPressPoint = State.MovingCorner = TPoint{x, y};
    const TFigureToolResult r = Figures->Press(ToPlan(x, y), !left);
    if (left && first && FigureInProgress()) {
        State.MainMenuEnabled = false;
        State.CancelText = Translate(QStringLiteral("$CancelFigureMenuMsg"));
        Host.EnableMainMenu(false, State.CancelText);
        Host.EnablePanels(false);
    }
    if (r.NoGo)
        State.ScreenCursor = TEditorCursor::No;
    if (r.NewFigure >= 0) {
        FinishNewFigure(r.NewFigure);
        EndFigureTool();
        result.Message = QString();
    } else if (const TFigure *polygon = left ? PolygonInProgress() : nullptr) {
        // The newest vertex in whole display units, which the moves extend by the edge's length and angle.
        const TCoord last = polygon->Points.back();
        const QString f = Settings.UnitsMm ? QStringLiteral("%.0f ") : QStringLiteral("%.1f ");
        const QString unit = UnitCaption();
        State.FigureVertexText =
            Translate(QStringLiteral("$Polygon")) +
            FormatDelphi(QStringLiteral(" P%d: X = ") + f + unit + QStringLiteral(", Y = ") + f + unit,
                         {int64_t(polygon->PointCount() - 1), last.X / UnitFactor, last.Y / UnitFactor});
        result.Message = State.FigureVertexText;
    }
    result.Repaint = true;
    return result;
}

// The floating vertex follows the pointer; with Ctrl it keeps to the horizontal, vertical or diagonal
// through the last fixed vertex. Nothing moves while the view is panned.
void TEditor::MovePolygonVertex(uint8_t shift, int32_t x, int32_t y, TEditorResult &result)
{
    if (State.PanMode)
        return;
    const TFigure *polygon = PolygonInProgress();
    if (!polygon)
        return;
    double px = x, py = y;
    const size_t n = polygon->Points.size();
    if ((shift & TShift::Ctrl) && n >= 2) {
        // The fixed vertex's place on the screen, unrounded.
        const TCoord &fixed = polygon->Points[n - 2];
        SnapPoint45(px, py, (fixed.X + View.OffsetX) * View.Zoom, (fixed.Y + View.OffsetY) * View.Zoom);
    }
    const TFigureToolResult r = Figures->Move(TCoord{View.ScreenToPlanX(px), View.ScreenToPlanY(py)});
    State.ScreenCursor = r.NoGo ? TEditorCursor::No : TEditorCursor::Default;
    const TCoords &points = polygon->Points;
    if (points.size() >= 2) {
        const TCoord &a = points[points.size() - 2], &b = points.back();
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double length = std::sqrt(dx * dx + dy * dy);
        const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");
        result.Message = State.FigureVertexText +
                         FormatDelphi(QStringLiteral("; L = ") + f + UnitCaption() + QStringLiteral(" @ %.1f°"),
                                      {length / UnitFactor, EditorFiguresImpl::EdgeAngle(dx, dy, length)});
    }
    result.Repaint = true;
}

// A figure the tools have just made (its undo step already pushed) goes through the properties dialog
// while that switch is on and the window shows it; what the dialog wrote replaces that undo step, with the outline rebuilt from
// the values it set.
void TEditor::FinishNewFigure(int32_t figure)
{
    if (figure < 0 || figure >= PlanRef.FigureCount())
        return;
    if (!State.ShowNewFigureProperties || !Host.ShowFigureProperties(figure) || figure >= PlanRef.FigureCount())
        return;
    TFigure *changed = GestureEdit().Figure(figure);
    if (auto *circle = dynamic_cast<TFigVCylinder *>(changed))
        circle->UpdateOutline();
    else if (auto *box = dynamic_cast<TFigRect *>(changed))
        box->UpdateCorners();
    CommitGesture(QStringLiteral("New figure"), true);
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
