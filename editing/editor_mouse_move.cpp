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

namespace EditorMouseMoveImpl {

// The angle of (dx, dy) in degrees as the arc cosine of dx / r, negated when dy points up; 0 when the
// pointer lies on the reference point.
double PointerAngle(double dx, double dy)
{
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r == 0)
        return 0;
    double a = std::acos(dx / r) * 180.0 / M_PI;
    return dy < 0 ? -a : a;
}

// A rubber figure's size read-out value: |pixels| in the display unit, 1 decimal in millimetres, 2 in
// inches, written with "%g".
QString FigureSize(int32_t pixels, double zoom)
{
    const int digits = Settings.UnitsMm ? 1 : 2;
    const double value = double(RoundToDigits(digits, std::fabs(pixels) / zoom / UnitFactor));
    return FormatDelphi(QStringLiteral("%g"), {value});
}

} // namespace EditorMouseMoveImpl

TEditorResult TEditor::MouseMove(uint8_t shift, int32_t x, int32_t y)
{
    using namespace EditorMouseMoveImpl;
    TEditorResult result;
    State.PlanMousePos = TPoint{x, y};
    const bool mm = Settings.UnitsMm;
    const QString format = mm ? (View.Zoom > 1.0 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"))
                              : (View.Zoom > 0.4 ? QStringLiteral("%.2f") : QStringLiteral("%.1f"));
    if (!State.PanMode && !Mode.PowerOn() && !State.PrintPagesMode)
        result.PointerText = FormatDelphi(format + QStringLiteral("; ") + format,
                                          {View.ScreenToPlanX(x) / UnitFactor, View.ScreenToPlanY(y) / UnitFactor});
    const QString f = mm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");

    if (State.BackgroundImageResize) {
        int32_t pw = 0, ph = 0;
        if (Host.BackgroundPictureSize(pw, ph) && pw > 0 && ph > 0) {
            TBackgroundRec background = PlanRef.Background();
            const double ratio = double(pw) / ph;
            if (background.Width > background.Height) {
                background.Width = std::max(1.0, View.ScreenToPlanX(x));
                background.Height = background.Width / ratio;
            } else {
                background.Height = std::max(1.0, View.ScreenToPlanY(y));
                background.Width = background.Height * ratio;
            }
            GestureEdit().Touch(TPlanPart::Background);
            PlanRef.SetBackground(background);
            result.Message = BackgroundReadout();
        }
        result.Repaint = true;
        return result;
    }
    if (!IsBusy(TBusyFlags::IgnoreCursor) && !State.MeasuringTapeOn) {
        int32_t pw = 0, ph = 0;
        if (Host.BackgroundPictureSize(pw, ph))
            State.ScreenCursor = Host.IsOnBackgroundGrip(x, y) ? TEditorCursor::SizeNWSE : TEditorCursor::Default;
    }
    if (State.MeasuringTapeMode) {
        const double dx = x - State.PlanPressPoint.X, dy = y - State.PlanPressPoint.Y;
        State.DragRadius = std::sqrt(dx * dx + dy * dy);
        State.MovingCorner = TPoint{x, y};
        double a = NormalizeAngle(PointerAngle(dx, dy));
        if (a > 180)
            a -= 360;
        const QString unit = UnitCaption();
        const QString hint = FormatDelphi(f + unit, {State.DragRadius / UnitFactor / View.Zoom});
        result.Hint = hint;
        result.Message = hint + FormatDelphi(QStringLiteral(" >> dX = ") + f + unit + QStringLiteral("; dY = ") + f +
                                                 unit + QStringLiteral("; A = %.1f°"),
                                             {dx / UnitFactor / View.Zoom, dy / UnitFactor / View.Zoom, a});
        result.Repaint = true;
        return result;
    }
    if (State.StartPointPlacing) {
        const double dx = x - State.PlanPressPoint.X, dy = y - State.PlanPressPoint.Y;
        State.DragRadius = std::sqrt(dx * dx + dy * dy);
        const double a = PointerAngle(dx, dy);
        const TCoord end = PolarPoint(State.PlanPressPoint.X, State.PlanPressPoint.Y, 80, a * M_PI / 180.0);
        State.AimEnd = end;
        State.PrevPointer = TCoord{double(x), double(y)};
        result.Message = (a < -180 || a > 180) ? QStringLiteral("0°") : FormatDelphi(QStringLiteral("%.1f°"), {a});
        result.Repaint = true;
        return result;
    }
    // A pan while the outline is drawn moves the view as any pan does, below.
    if (State.BaseboardDrawing && !State.PanMode) {
        if (std::as_const(PlanRef).Baseboard().PointCount() >= 2 && !State.BaseboardItemChecked)
            MoveBaseboardCorner(shift, x, y, result);
        return result;
    }
    if (State.BaseboardPointDrag) {
        DragBaseboardPoint(x, y, result);
        return result;
    }
    if (State.FigurePointDrag >= 0) {
        if (State.FigurePointDrag < PlanRef.FigureCount()) {
            TFigure *figure = GestureEdit().Figure(State.FigurePointDrag);
            if (figure->ActivePoint >= 0) {
                figure->SetPoint(figure->ActivePoint, TCoord{View.ScreenToPlanX(x), View.ScreenToPlanY(y)});
                const TCoord p = figure->GetPoint(figure->ActivePoint);
                result.PointText = PointText(p.X, p.Y);
                Host.ShowFigureInfo(State.FigurePointDrag);
                const auto *polygon = dynamic_cast<const TFigPolygon *>(figure);
                State.ScreenCursor = polygon && polygon->IsSelfIntersecting(false) ? TEditorCursor::No
                                                                                    : TEditorCursor::Default;
            }
        }
        result.Repaint = true;
        return result;
    }
    if (State.PanMode) {
        View.OffsetX = DRound((x - State.PlanPressPoint.X) / View.Zoom) + State.PanStartOffset.X;
        View.OffsetY = DRound((y - State.PlanPressPoint.Y) / View.Zoom) + State.PanStartOffset.Y;
        State.ViewChanged = true;
        SnapIndex.Invalidate();
        result.ViewMoved = true;
        result.Repaint = true;
        return result;
    }
    if (FigureInProgress() && FigureTool() == TFigureToolNo::Polygon) {
        MovePolygonVertex(shift, x, y, result);
        return result;
    }
    if (FigureInProgress()) {
        MoveRubberFigure(x, y, result);
        return result;
    }
    if (State.FlexDrawing) {
        TEditorResult flex = FlexMove(shift, x, y);
        flex.PointerText = result.PointerText;
        return flex;
    }
    if (State.VehicleDrag) {
        if (StockEditable())
            DragVehicles(x, y, result);
        return result;
    }
    if (State.MoveMode) {
        // Dragging vehicles belongs to the simulation, accessories along their piece to the accessories.
        if (!Mode.On() && !State.AccessoryDrag.Active)
            MoveSelection(x, y, result);
        return result;
    }
    if (State.RubberBandSelect) {
        State.MovingCorner = TPoint{x, y};
        result.Repaint = true;
    }
    return result;
}

void TEditor::MoveRubberFigure(int32_t x, int32_t y, TEditorResult &result)
{
    using namespace EditorMouseMoveImpl;
    if (State.PanMode)
        return;
    TCoord point{View.ScreenToPlanX(x), View.ScreenToPlanY(y)};
    State.MovingCorner = TPoint{x, y};
    Figures->Move(point);
    const int32_t dx = x - State.PlanPressPoint.X, dy = y - State.PlanPressPoint.Y;
    const QString a = FigureSize(dx, View.Zoom), b = FigureSize(dy, View.Zoom);
    switch (FigureTool()) {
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

// The floating corner of the outline being drawn follows the pointer in whole plan mm; with Ctrl it
// keeps to the row or column of the first corner when near it, else to the horizontal, vertical or
// diagonal from the last fixed corner.
void TEditor::MoveBaseboardCorner(uint8_t shift, int32_t x, int32_t y, TEditorResult &result)
{
    using namespace EditorMouseMoveImpl;
    TBaseboard &board = GestureEdit().Baseboard();
    board.DeleteLastPoint();
    const bool ctrl = shift & TShift::Ctrl;
    TPoint r{x, y};
    if (ctrl && board.PointCount() >= 1)
        r = View.PlanToScreen(board.GetPoint(board.PointCount() - 1).X, board.GetPoint(board.PointCount() - 1).Y);
    const int32_t planX = DRound(View.ScreenToPlanX(x)), planY = DRound(View.ScreenToPlanY(y));
    bool added = false;
    if (ctrl && board.PointCount() >= 2) {
        const TPoint first = board.GetPoint(0);
        if (std::abs(x - r.X) < std::abs(y - r.Y)) {
            if (std::abs(planY - first.Y) < 10 / View.Zoom) {
                board.AddPoint(TPoint{DRound(View.ScreenToPlanX(r.X)), first.Y});
                added = true;
            }
        } else if (std::abs(planX - first.X) < 10 / View.Zoom) {
            board.AddPoint(TPoint{first.X, DRound(View.ScreenToPlanY(r.Y))});
            added = true;
        }
    }
    if (!added && ctrl) {
        int32_t sx = x, sy = y;
        SnapScreenPoint45(r.X, r.Y, sx, sy);
        board.AddPoint(TPoint{DRound(View.ScreenToPlanX(sx)), DRound(View.ScreenToPlanY(sy))});
    } else if (!added) {
        board.AddPoint(TPoint{planX, planY});
    }
    const int32_t n = board.PointCount();
    const TPoint a = board.GetPoint(n >= 2 ? n - 2 : 0), b = board.GetPoint(n - 1);
    const double length = std::sqrt(double(b.X - a.X) * (b.X - a.X) + double(b.Y - a.Y) * (b.Y - a.Y));
    const double angle = std::fabs(length) < 1e-6 ? 0 : PointerAngle(b.X - a.X, b.Y - a.Y);
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");
    result.Message = State.BaseboardCornerText +
                     FormatDelphi(QStringLiteral("; L = ") + f + UnitCaption() + QStringLiteral(" @ %.1f°"),
                                  {length / UnitFactor, angle});
    State.ScreenCursor = board.IsSelfIntersecting(true) ? TEditorCursor::No : TEditorCursor::Default;
    result.Repaint = true;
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

// The first move of a drag cuts the links between the selection and the rest (nothing links them again
// until the release), notes what is dragged and where its joints started, and builds the markers of the
// ends that stay.
void TEditor::PrepareDrag()
{
    TJunctionPoints ends;
    PlanRef.GetSelectionEnds(false, ends);
    if (!ends.empty())
        PlanRef.UnlinkJoints(ends, int32_t(ends.size()) - 1);
    DragRails.clear();
    DragFigures.clear();
    DragHome.clear();
    for (int32_t i = 0; i < PlanRef.RailCount(); ++i) {
        if (PlanRef.ReadRail(i).Selected) {
            DragRails.push_back(i);
            DragHome.push_back(PlanRef.ReadRail(i).Joints);
        }
    }
    for (int32_t i = 0; i < PlanRef.FigureCount(); ++i)
        if (PlanRef.ReadFigure(i).Selected)
            DragFigures.push_back(i);
    SnapIndex.Invalidate();
    DragPrepared = true;
}

void TEditor::MoveSelection(int32_t x, int32_t y, TEditorResult &result)
{
    // The drag is one edit from its first move (the rolling stock's moves record none).
    if (!Mode.On())
        GestureEdit();
    if (!DragPrepared)
        PrepareDrag();
    if (DragRails.size() == 1)
        Host.UpdateInfoPanel();
    const TPoint d{DRound((x - State.PlanPressPoint.X) / View.Zoom), DRound((y - State.PlanPressPoint.Y) / View.Zoom)};
    const TPoint prev = State.PrevDisplacement;
    if (!(d == prev)) {
        if (std::as_const(PlanRef).Baseboard().Selected)
            GestureEdit().Baseboard().Offset(d.X - prev.X, d.Y - prev.Y);
        for (size_t k = 0; k < DragRails.size(); ++k) {
            TRail *piece = PlanRef.GetRail(DragRails[k]);
            piece->MoveBy(float(-prev.X), float(-prev.Y));
            piece->MoveBy(float(d.X), float(d.Y));
            // Back at the press point every joint is where it started, to the last bit: adding and
            // taking away whole millimetres can round where a coordinate crosses a power of two.
            if (d.X == 0 && d.Y == 0) {
                for (size_t j = 0; j < piece->Joints.size() && j < DragHome[k].size(); ++j) {
                    piece->Joints[j].X = DragHome[k][j].X;
                    piece->Joints[j].Y = DragHome[k][j].Y;
                }
            }
        }
        for (int32_t i : DragFigures) {
            TFigure *figure = PlanRef.GetFigure(i);
            figure->Move(float(-prev.X), float(-prev.Y));
            figure->Move(float(d.X), float(d.Y));
        }
        State.PrevDisplacement = d;
    }
    // The selection's ends: its pieces' free joints (no link to the rest is left), in plan order.
    TJunctionPoints ends;
    for (int32_t i : DragRails)
        for (const TJunctionPoint &j : PlanRef.ReadRail(i).Joints)
            if (!j.Neighbour)
                ends.push_back(j);
    SnapIndex.FindPairs(PlanRef, View, ends, State.SnapPairs);
    ClampSnapPairIndex();
    result.SelectionMoved = true;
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
