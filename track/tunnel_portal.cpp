/*
 * Paints a striped band around a joint as a chain of filled four-cornered polygons. Each radial
 * yields an inner and an outer point in screen coordinates, joined to the pair kept from the
 * radial before.
 */
#include "track/tunnel_portal.h"

#include "foundation/geometry.h"
#include "platform/canvas.h"

void DrawTunnelPortal(TCanvas &canvas, const TJunctionPoint &joint, TColor color, int32_t bandWidth,
                      TColor secondColor, double radius)
{
    const TColor savedPenColor = canvas.Pen.Color;
    const int32_t savedPenWidth = canvas.Pen.Width;
    const TBrush savedBrush = canvas.Brush;
    canvas.Pen.Color = color;
    canvas.Brush.SetColor(color);
    canvas.Pen.Width = 1;

    // Dividing by 2.0 keeps the half of an odd width: radius 10 and width 5 give 7.5 and 12.5.
    const double inner = radius - bandWidth / 2.0;
    const double outer = radius + bandWidth / 2.0;
    TPoint previousInner;
    TPoint previousOuter;
    // Twelve radials 20° apart; the brush toggles at each, so the segment between two radials takes
    // the colour switched to at the second one.
    for (int32_t k = 0; k < 12; ++k) {
        const double a = double((joint.Direction - 110 + 20 * k) * DegToRadFactor);
        const TPoint pi = PlanToScreen(PolarPoint(joint.X, joint.Y, inner, a));
        const TPoint po = PlanToScreen(PolarPoint(joint.X, joint.Y, outer, a));
        // Starting from color, k = 0 switches to secondColor and k = 1 back.
        canvas.Brush.SetColor(canvas.Brush.Color() == secondColor ? color : secondColor);
        if (k > 0)
            canvas.Polygon({previousInner, previousOuter, po, pi});
        previousInner = pi;
        previousOuter = po;
    }

    canvas.Brush = savedBrush;
    canvas.Pen.Width = savedPenWidth;
    canvas.Pen.Color = savedPenColor;
}
