/** @file editor_mouse_move.cpp The plan editor's pointer moves per mode: the read-out of the pointer,
 *  the background picture's resize, the measuring tape, aiming a start point, panning, the rubber figures,
 *  dragging a figure handle, dragging the selection with its snap search, and the rubber band. Nothing
 *  here pushes an undo step; the release commits every drag. */
#include "editing/editor.h"

#include <cmath>

#include "figures/fig_polygon.h"
#include "figures/figure.h"
#include "foundation/canvas_routines.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/figure_tools.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "platform/canvas.h"

TEditorResult TEditor::MouseMove(uint8_t shift, int32_t x, int32_t y)
{
    State.PlanMousePos = TPoint{x, y};
    std::optional<QString> pointer;
    const bool mm = Settings.UnitsMm;
    const QString format = mm ? (View.Zoom > 1.0 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"))
                              : (View.Zoom > 0.4 ? QStringLiteral("%.2f") : QStringLiteral("%.1f"));
    TEditorTool &tool = TopTool();
    if (!State.PanMode && tool.ShowsPointer())
        pointer = FormatDelphi(format + QStringLiteral("; ") + format,
                               {View.ScreenToPlanX(x) / UnitFactor, View.ScreenToPlanY(y) / UnitFactor});
    TEditorResult result = tool.Move(shift, x, y);
    result.PointerText = pointer;
    return result;
}

// The selected corner of the outline follows the pointer in whole plan mm. A position on a neighbouring
// corner is skipped: the outline would lose a corner.
void TEditor::DragBaseboardPoint(int32_t x, int32_t y, TEditorResult &result)
{
    TBaseboard &board = GestureEdit().Baseboard();
    const int32_t corner = board.SelectedPoint;
    if (corner < 0 || corner >= board.PointCount())
        return;
    const TPoint to{DRound(View.ScreenToPlanX(x)), DRound(View.ScreenToPlanY(y))};
    TPoints corners = board.GetPoints();
    const size_t n = corners.size();
    if (!(corners[(size_t(corner) + 1) % n] == to) && !(corners[(size_t(corner) + n - 1) % n] == to)) {
        corners[size_t(corner)] = to;
        board.SetPoints(corners);
        board.SelectPoint(corner);
    }
    State.ScreenCursor = board.IsSelfIntersecting(false) ? TEditorCursor::No : TEditorCursor::Default;
    const TPoint now = board.GetPoint(corner);
    result.PointText = PointText(now.X, now.Y);
    result.Repaint = true;
}

// ---- overlays ----------------------------------------------------------------------------------------

void TEditor::DrawOverlays(TCanvas &canvas) const
{
    const TPenMode mode = canvas.Pen.Mode;
    const TColor colour = canvas.Pen.Color;
    const TBrushStyle brush = canvas.Brush.Style();
    canvas.Pen.Mode = pmXor;
    canvas.Pen.Color = clWhite;
    canvas.Brush.SetStyle(bsClear);
    const TPoint &p = State.PlanPressPoint;
    const TPoint &c = State.MovingCorner;
    if (State.RubberBandSelect && !(c == p))
        DrawRectOutline(canvas, p.X, p.Y, c.X, c.Y);
    if (State.MeasuringTapeMode && !(c == p)) {
        DrawCircleOutline(canvas, p.X, p.Y, State.DragRadius, 0.1);
        canvas.MoveTo(p.X, p.Y);
        canvas.LineTo(c.X, c.Y);
    }
    if (State.StartPointPlacing) {
        DrawCircleOutline(canvas, p.X, p.Y, 40, 0.1);
        canvas.MoveTo(p.X, p.Y);
        canvas.LineTo(DRound(State.AimEnd.X), DRound(State.AimEnd.Y));
    }
    if (FigureInProgress() && FigureTool() != TFigureToolNo::Polygon && !(c == p)) {
        if (FigureTool() == TFigureToolNo::Circle) {
            DrawDragCircle(canvas, p.X, p.Y, c.X, c.Y);
        } else {
            DrawRectOutline(canvas, p.X, p.Y, c.X, c.Y);
            if (FigureTool() == TFigureToolNo::HCylinder)
                DrawDottedMidline(canvas, p.X, p.Y, c.X, c.Y);
        }
    }
    canvas.Pen.Mode = mode;
    canvas.Pen.Color = colour;
    canvas.Brush.SetStyle(brush);
}
