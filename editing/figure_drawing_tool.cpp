/** @file figure_drawing_tool.cpp The figure tool: a rubber rectangle, circle, horizontal cylinder or ramp drawn
 *  from press to release with its size read-out, a polygon drawn vertex by vertex with its read-outs and
 *  Ctrl snapping, and what follows a new figure (the properties dialog). */
#include "editing/figure_drawing_tool.h"

#include <cmath>

#include "editing/editor.h"
#include "editing/editor_keys.h"
#include "editing/select_tool.h"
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

namespace FigureDrawingToolImpl {

// The read-out of a rubber figure right after its press: the figure's name and empty sizes.
QString EmptyFigureReadout(uint8_t tool)
{
    switch (tool) {
    case TFigureToolNo::Rectangle: return Translate(QStringLiteral("$Rectangle")) + QStringLiteral(" (A=0; B=0)");
    case TFigureToolNo::Circle: return Translate(QStringLiteral("$Circle")) + QStringLiteral(" (D=0)");
    case TFigureToolNo::HCylinder: return Translate(QStringLiteral("$HCylinder")) + QStringLiteral(" (L=0; D=0)");
    case TFigureToolNo::Ramp: return Translate(QStringLiteral("$Ramp")) + QStringLiteral(" (A=0; B=0)");
    default: return QString();
    }
}

bool IsRubberTool(uint8_t tool)
{
    return tool == TFigureToolNo::Rectangle || tool == TFigureToolNo::Circle || tool == TFigureToolNo::HCylinder ||
           tool == TFigureToolNo::Ramp;
}

// A rubber figure's size read-out value: |pixels| in the display unit, 1 decimal in millimetres, 2 in
// inches, written with "%g".
QString FigureSize(int32_t pixels, double zoom)
{
    const int digits = Settings.UnitsMm ? 1 : 2;
    const double value = double(RoundToDigits(digits, std::fabs(pixels) / zoom / UnitFactor));
    return FormatDelphi(QStringLiteral("%g"), {value});
}

// The heading of an edge in degrees, as the arc cosine of dx / length, negated when the edge points up
// the screen (towards smaller Y); 0 for an edge shorter than a millionth of a millimetre.
double EdgeAngle(double dx, double dy, double length)
{
    if (std::fabs(length) < 1e-6)
        return 0;
    const double a = std::acos(dx / length) * 180.0 / M_PI;
    return dy < 0 ? -a : a;
}

} // namespace FigureDrawingToolImpl

TFigureDrawingTool::TFigureDrawingTool(TEditor &editor) : TEditorTool(editor) {}

// A left press with the arrow starts a rubber figure or a polygon's vertex; a polygon in progress also
// takes a right press (which closes it). Any other press is the select tool's.
TEditorResult TFigureDrawingTool::Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    using namespace FigureDrawingToolImpl;
    TEditorResult result;
    if (Editor.BottomTool().SharedPress(button, result))
        return result;
    const bool left = button == TMouseButton::Left;
    const bool arrow = State.ScreenCursor == TEditorCursor::Default;
    if (left && arrow && IsRubberTool(Editor.FigureTool())) {
        Editor.Figures->Press(Editor.ToPlan(x, y), false);
        State.PlanPressPoint = State.MovingCorner = TPoint{x, y};
        result.Message = EmptyFigureReadout(Editor.FigureTool());
        return result;
    }
    if (Editor.FigureTool() == TFigureToolNo::Polygon && ((left && arrow) || Editor.FigureInProgress()))
        return PolygonPress(left, x, y);
    return Below()->Press(button, shift, x, y);
}

TEditorResult TFigureDrawingTool::Move(uint8_t shift, int32_t x, int32_t y)
{
    if (!Editor.FigureInProgress())
        return Below()->Move(shift, x, y);
    TEditorResult result;
    if (Editor.BottomTool().SharedMove(shift, x, y, result))
        return result;
    if (Editor.FigureTool() == TFigureToolNo::Polygon)
        MovePolygonVertex(shift, x, y, result);
    else
        MoveRubberFigure(x, y, result);
    return result;
}

// The release of a rubber figure makes it (one undo step) and ends the tool; the select tool then ends
// the gesture as every release does.
TEditorResult TFigureDrawingTool::Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    const bool rubber = Editor.FigureInProgress() && FigureDrawingToolImpl::IsRubberTool(Editor.FigureTool());
    if (rubber) {
        const TFigureToolResult r = Editor.Figures->Release(Editor.ToPlan(x, y));
        FinishNewFigure(r.NewFigure);
        Editor.EndFigureTool();
    }
    TEditorResult result = Below()->Release(button, shift, x, y);
    if (rubber) {
        result.Message = QString();
        result.Repaint = true;
    }
    return result;
}

TEditorResult TFigureDrawingTool::KeyPress(QChar ch, uint8_t shift)
{
    if (IsZoomChar(ch))
        return TEditorResult{};
    return Below()->KeyPress(ch, shift);
}

// Backspace takes back a polygon's last fixed vertex (the floating one stays); a polygon in progress
// keeps the key even when it has no vertex to give back.
bool TFigureDrawingTool::Backspace(TEditorResult &result)
{
    if (!Editor.FigureInProgress() || Editor.FigureTool() != TFigureToolNo::Polygon)
        return Below()->Backspace(result);
    if (!State.PanMode && PlanRef.FigureCount() > 0) {
        auto *polygon = dynamic_cast<TFigPolygon *>(PlanRef.GetFigure(PlanRef.FigureCount() - 1));
        if (polygon && polygon->PointCount() > 2) {
            const TCoord floating = polygon->GetPoint(polygon->PointCount() - 1);
            polygon->DeleteLastPoint();
            polygon->DeleteLastPoint();
            polygon->AddPoint(floating);
            State.ScreenCursor = polygon->IsSelfIntersecting(true) ? TEditorCursor::No : TEditorCursor::Default;
            result.Repaint = true;
        }
    }
    result.Handled = true;
    return true;
}

// Esc ends the tool, a figure in progress with it; a move or a drawing under way takes it first.
TEditorResult TFigureDrawingTool::Escape()
{
    if (State.MoveMode || State.FlexDrawing || State.BaseboardDrawing || State.ToolboxBaseboardEntry)
        return Below()->Escape();
    // Dropping a polygon in progress is what Esc does; ending a tool that only drew a rubber figure
    // leaves the key to what else it ends (a picked joint, the selection).
    const bool polygon = Editor.PolygonInProgress() != nullptr;
    State.ScreenCursor = TEditorCursor::Default;
    Editor.EndFigureTool();
    Host.UpdateEditCommands();
    TEditorResult result;
    if (!polygon && Below())
        result = Below()->Escape();
    result.Message = QString();
    result.Repaint = result.Handled = true;
    return result;
}

// A left press fixes the floating vertex and adds a new one at the press; the first press starts the
// polygon and disables the menu. A right press closes it when it can be closed. A left press where the
// vertex would make the outline cross itself does nothing: the polygon in progress keeps the press.
TEditorResult TFigureDrawingTool::PolygonPress(bool left, int32_t x, int32_t y)
{
    TEditorResult result;
    if (left && State.ScreenCursor != TEditorCursor::Default)
        return result;
    const bool first = !Editor.FigureInProgress();
    State.PlanPressPoint = State.MovingCorner = TPoint{x, y};
    const TFigureToolResult r = Editor.Figures->Press(Editor.ToPlan(x, y), !left);
    if (left && first && Editor.FigureInProgress()) {
        State.MainMenuEnabled = false;
        State.CancelText = Translate(QStringLiteral("$CancelFigureMenuMsg"));
        Host.EnableMainMenu(false, State.CancelText);
        Host.EnablePanels(false);
    }
    if (r.NoGo)
        State.ScreenCursor = TEditorCursor::No;
    if (r.NewFigure >= 0) {
        FinishNewFigure(r.NewFigure);
        Editor.EndFigureTool();
        result.Message = QString();
    } else if (const TFigure *polygon = left ? Editor.PolygonInProgress() : nullptr) {
        // The newest vertex in whole display units, which the moves extend by the edge's length and angle.
        const TCoord last = polygon->Points.back();
        const QString f = Settings.UnitsMm ? QStringLiteral("%.0f ") : QStringLiteral("%.1f ");
        const QString unit = Editor.UnitCaption();
        VertexText =
            Translate(QStringLiteral("$Polygon")) +
            FormatDelphi(QStringLiteral(" P%d: X = ") + f + unit + QStringLiteral(", Y = ") + f + unit,
                         {int64_t(polygon->PointCount() - 1), last.X / UnitFactor, last.Y / UnitFactor});
        result.Message = VertexText;
    }
    result.Repaint = true;
    return result;
}

// The floating vertex follows the pointer; with Ctrl it keeps to the horizontal, vertical or diagonal
// through the last fixed vertex. Nothing moves while the view is panned.
void TFigureDrawingTool::MovePolygonVertex(uint8_t shift, int32_t x, int32_t y, TEditorResult &result)
{
    if (State.PanMode)
        return;
    const TFigure *polygon = Editor.PolygonInProgress();
    if (!polygon)
        return;
    double px = x, py = y;
    const size_t n = polygon->Points.size();
    if ((shift & TShift::Ctrl) && n >= 2) {
        // The fixed vertex's place on the screen, unrounded.
        const TCoord &fixed = polygon->Points[n - 2];
        SnapPoint45(px, py, (fixed.X + View.OffsetX) * View.Zoom, (fixed.Y + View.OffsetY) * View.Zoom);
    }
    const TFigureToolResult r = Editor.Figures->Move(TCoord{View.ScreenToPlanX(px), View.ScreenToPlanY(py)});
    State.ScreenCursor = r.NoGo ? TEditorCursor::No : TEditorCursor::Default;
    const TCoords &points = polygon->Points;
    if (points.size() >= 2) {
        const TCoord &a = points[points.size() - 2], &b = points.back();
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double length = std::sqrt(dx * dx + dy * dy);
        const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");
        result.Message = VertexText +
                         FormatDelphi(QStringLiteral("; L = ") + f + Editor.UnitCaption() + QStringLiteral(" @ %.1f°"),
                                      {length / UnitFactor, FigureDrawingToolImpl::EdgeAngle(dx, dy, length)});
    }
    result.Repaint = true;
}

void TFigureDrawingTool::MoveRubberFigure(int32_t x, int32_t y, TEditorResult &result)
{
    using namespace FigureDrawingToolImpl;
    if (State.PanMode)
        return;
    TCoord point{View.ScreenToPlanX(x), View.ScreenToPlanY(y)};
    State.MovingCorner = TPoint{x, y};
    Editor.Figures->Move(point);
    const int32_t dx = x - State.PlanPressPoint.X, dy = y - State.PlanPressPoint.Y;
    const QString a = FigureSize(dx, View.Zoom), b = FigureSize(dy, View.Zoom);
    switch (Editor.FigureTool()) {
    case TFigureToolNo::Rectangle:
        result.Message = Translate(QStringLiteral("$Rectangle")) + QStringLiteral(" (A=") + a +
                         QStringLiteral("; B=") + b + QStringLiteral(")");
        break;
    case TFigureToolNo::HCylinder:
        result.Message = Translate(QStringLiteral("$HCylinder")) + QStringLiteral(" (L=") + a +
                         QStringLiteral("; D=") + b + QStringLiteral(")");
        break;
    case TFigureToolNo::Circle:
        result.Message = Translate(QStringLiteral("$Circle")) + QStringLiteral(" (D=") + a + QStringLiteral(")");
        break;
    default:
        result.Message = Translate(QStringLiteral("$Ramp")) + QStringLiteral(" (A=") + a + QStringLiteral("; B=") +
                         b + QStringLiteral(")");
        break;
    }
    result.Repaint = true;
}

// A figure the tools have just made (its undo step already pushed) goes through the properties dialog
// while that switch is on and the window shows it; what the dialog wrote replaces that undo step, with the outline rebuilt from
// the values it set.
void TFigureDrawingTool::FinishNewFigure(int32_t figure)
{
    if (figure < 0 || figure >= PlanRef.FigureCount())
        return;
    if (!State.ShowNewFigureProperties || !Host.ShowFigureProperties(figure) || figure >= PlanRef.FigureCount())
        return;
    TFigure *changed = Editor.GestureEdit().Figure(figure);
    if (auto *circle = dynamic_cast<TFigVCylinder *>(changed))
        circle->UpdateOutline();
    else if (auto *box = dynamic_cast<TFigRect *>(changed))
        box->UpdateCorners();
    Editor.CommitGesture(QStringLiteral("New figure"), true);
}
