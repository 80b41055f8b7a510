#include "icons/icon_drawing.h"

#include <QPainter>

#include "platform/check.h"
#include "icons/icon_painter.h"

namespace IconDrawingImpl {

// The points a kind reads; a shape with fewer is a programming error in the icon tables.
size_t PointsNeeded(uint8_t kind)
{
    switch (kind) {
    case IconRectangle:
    case IconEllipse: return 2;
    case IconArcInBox:
    case IconArcByCentre: return 3;
    case IconPolygon: return 1;
    default: return 0;
    }
}

// Turns offsets into positions: each point after the first is added to the one before it.
void Accumulate(TPointsArray &p)
{
    for (size_t i = 1; i < p.size(); ++i) {
        p[i].X += p[i - 1].X;
        p[i].Y += p[i - 1].Y;
    }
}

TIconPoint Transform(TIconPoint p, float scale, float dx, float dy)
{
    return {p.X * scale + dx, p.Y * scale + dy};
}

void ApplyPen(TIconPen &pen, const TIconShape &s, float scale)
{
    pen.Color = s.PenColor;
    pen.DashStyle = s.DashStyle;
    if (s.PenWidth > 0)
        pen.Width = s.ScalePenWidth ? s.PenWidth * scale : s.PenWidth;
    if (s.StartCap >= 0)
        pen.StartCap = s.StartCap;
    if (s.EndCap >= 0)
        pen.EndCap = s.EndCap;
    if (s.LineJoin >= 0)
        pen.LineJoin = s.LineJoin;
}

} // namespace IconDrawingImpl

// Every shape works on a copy of its points: offsets are resolved, then each point is multiplied by the
// scale, and the shift is added to positions only (all points of polylines and polygons, the first
// point of rectangles, ellipses and arcs). Sizes, radii and angles are never shifted.
void DrawIconShapeSetOn(TIconGraphics &graphics, const TIconShapeSet &icon, int32_t dx, float scale, int32_t dy)
{
    using namespace IconDrawingImpl;
    const float fdx = float(dx);
    const float fdy = float(dy);
    TIconPen pen;
    for (const TIconShape &s : icon) {
        if (s.Outline)
            ApplyPen(pen, s, scale);
        TIconBrush brush;
        brush.Color = s.FillColor;
        brush.Color2 = s.FillColor2;
        if (s.GradientFill) {
            brush.Gradient = true;
            brush.From = Transform(s.GradientFrom, scale, fdx, fdy);
            brush.To = Transform(s.GradientTo, scale, fdx, fdy);
        }
        KAVRO_CHECK(s.Points.size() >= PointsNeeded(s.Kind), "icon shape has too few points");
        TPointsArray p = s.Points;
        switch (s.Kind) {
        case IconPolyline:
            if (!s.Absolute)
                Accumulate(p);
            for (TIconPoint &q : p)
                q = Transform(q, scale, fdx, fdy);
            // Each segment is a line of its own: caps at both ends of every segment, no joins.
            for (size_t i = 1; i < p.size(); ++i)
                graphics.DrawLine(pen, p[i - 1], p[i]);
            break;
        case IconRectangle: {
            if (s.Absolute)
                p[1] = {p[1].X - p[0].X, p[1].Y - p[0].Y};
            const TIconBox box{p[0].X * scale + fdx, p[0].Y * scale + fdy, p[1].X * scale, p[1].Y * scale};
            if (s.Filled)
                graphics.FillRectangle(brush, box);
            if (s.Outline)
                graphics.DrawRectangle(pen, box);
            break;
        }
        case IconPolygon:
            if (!s.Absolute)
                Accumulate(p);
            for (TIconPoint &q : p)
                q = Transform(q, scale, fdx, fdy);
            if (s.Filled)
                graphics.FillPolygon(brush, p);
            if (s.Outline)
                graphics.DrawPolygon(pen, p);
            break;
        case IconEllipse: {
            const TIconBox box{p[0].X * scale + fdx, p[0].Y * scale + fdy, p[1].X * scale, p[1].Y * scale};
            if (s.Filled)
                graphics.FillEllipse(brush, box);
            if (s.Outline)
                graphics.DrawEllipse(pen, box);
            break;
        }
        case IconArcInBox:
        case IconArcByCentre: {
            TIconBox box;
            if (s.Kind == IconArcInBox)
                box = {p[0].X * scale + fdx, p[0].Y * scale + fdy, p[1].X * scale, p[1].Y * scale};
            else {
                const TIconPoint centre = Transform(p[0], scale, fdx, fdy);
                const TIconPoint radii{p[1].X * scale, p[1].Y * scale};
                box = {centre.X - radii.X, centre.Y - radii.Y, 2 * radii.X, 2 * radii.Y};
            }
            // An arc is never filled.
            if (s.Outline)
                graphics.DrawArc(pen, box, p[2].X, p[2].Y);
            break;
        }
        default:
            break;
        }
    }
}

int DrawIconShapeSet(QPainter &canvas, const TIconShapeSet &icon, int32_t dx, float scale, int32_t dy)
{
    if (!canvas.isActive())
        return IconStatusNoSurface;
    TPainterIconGraphics graphics(canvas);
    DrawIconShapeSetOn(graphics, icon, dx, scale, dy);
    return IconStatusOk;
}
