/*
 * Draws plan symbols, pixel outlines, arcs and text on a TCanvas; routines given a view convert
 * plan coordinates to pixels just before drawing. The canvas's pen, brush and font are shared
 * state: several routines put back what they change, but DrawJointArrowUnscaled leaves its brush
 * colour set, and FitFontToWidth and DrawCenteredCaption leave their font set. Rotated text has
 * two paths: TextOutAngle alters the canvas font for one call, while DrawRotatedText goes through
 * TextOutCachedFont to fonts kept in a TAngleFontCache.
 */
#include "foundation/canvas_routines.h"
#include "foundation/window_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"

namespace CanvasRoutinesImpl {

constexpr double DegToRad = double(DegToRadFactor);

// The dart of a joint arrow: tip, wing at −120°, notch behind the joint, wing at +120°.
std::vector<TCoord> DartCoords(double x, double y, double direction, double length)
{
    const double d = direction * DegToRad;
    // The points run in order round the outline. With direction 0 and length 12 the tip lies 12
    // ahead of the joint, the wings 6 behind it and the notch only 3 behind, which makes the back
    // edge concave.
    return {PolarPoint(x, y, length, d), PolarPoint(x, y, length, (direction - 120) * DegToRad),
            {x - length / 4 * std::cos(d), y - length / 4 * std::sin(d)}, PolarPoint(x, y, length, (direction + 120) * DegToRad)};
}

} // namespace CanvasRoutinesImpl

TAngleFontCache AngleFontCache;

// ---- plan coordinates -------------------------------------------------------------------------

void DrawJointArrow(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, double length)
{
    using namespace CanvasRoutinesImpl;
    TCanvas &canvas = dc.Canvas;
    const TBrushStyle savedStyle = canvas.Brush.Style();
    const TColor savedColor = canvas.Brush.Color();
    if (color == clNone)
        canvas.Brush.SetStyle(bsClear);
    else
        canvas.Brush.SetColor(color);
    TPoints points;
    for (const TCoord &p : DartCoords(joint.X, joint.Y, joint.Direction, length))
        points.push_back(dc.View.PlanToScreen(p));
    canvas.Polygon(points);
    // Style first, then colour: a brush that was clear comes back solid (setting a colour does that).
    canvas.Brush.SetStyle(savedStyle);
    canvas.Brush.SetColor(savedColor);
}

void DrawJointArrowUnscaled(TCanvas &canvas, const TJunctionPoint &joint, TColor color, double length)
{
    using namespace CanvasRoutinesImpl;
    // The coordinates are taken as pixels already, with no view applied. The brush colour is not
    // put back, so a caller that needs its old one must keep it.
    canvas.Brush.SetColor(color);
    TPoints points;
    for (const TCoord &p : DartCoords(joint.X, joint.Y, joint.Direction, length))
        points.push_back({DRound(p.X), DRound(p.Y)});
    canvas.Polygon(points);
}

void DrawTrackEndMarks(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, double size,
                       double penWidth)
{
    using namespace CanvasRoutinesImpl;
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TColor savedColor = canvas.Pen.Color;
    const int32_t savedWidth = canvas.Pen.Width;
    canvas.Pen.Color = color;
    // The width follows the zoom but never falls below 2 pixels, so the marks stay visible when
    // zoomed far out.
    canvas.Pen.Width = std::max(2, DRound(float(penWidth * view.Zoom)));

    const TCoord p1 = PolarPoint(joint.X, joint.Y, size / 2, (joint.Direction + 90) * DegToRad);
    const TCoord p2 = PolarPoint(joint.X, joint.Y, size / 2, (joint.Direction + 270) * DegToRad);
    // The offset u along the track turns the two strokes into a cross through the joint. With size
    // 10 and direction 0, p1 and p2 lie 5 to either side and u is 2 long, so each stroke runs from
    // one side to the other while shifting 4 along the track.
    const TCoord u = PolarPoint(0, 0, size / 5, joint.Direction * DegToRad);
    canvas.MoveTo(view.PlanToScreenX(p1.X + u.X), view.PlanToScreenY(p1.Y + u.Y));
    canvas.LineTo(view.PlanToScreenX(p2.X - u.X), view.PlanToScreenY(p2.Y - u.Y));
    canvas.MoveTo(view.PlanToScreenX(p1.X - u.X), view.PlanToScreenY(p1.Y - u.Y));
    canvas.LineTo(view.PlanToScreenX(p2.X + u.X), view.PlanToScreenY(p2.Y + u.Y));

    canvas.Pen.Color = savedColor;
    canvas.Pen.Width = savedWidth;
}

void DrawTransformedPolygon(const TDrawContext &dc, const TJunctionPoint &joint, const TCoords &steps)
{
    // Each step is taken from the point placed before it.
    const TPoints points = CoordsToScreenPoints(dc.View, steps, joint.X, joint.Y, joint.Direction);
    dc.Canvas.Polygon(points);
}

// ---- pixels -----------------------------------------------------------------------------------

void DrawRectOutline(TCanvas &canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Separate lines use the pen alone, so the brush does not fill the inside.
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y1);
    canvas.LineTo(x2, y2);
    canvas.LineTo(x1, y2);
    canvas.LineTo(x1, y1);
}

void DrawDottedMidline(TCanvas &canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TColor savedColor = canvas.Pen.Color;
    const TPenStyle savedStyle = canvas.Pen.Style;
    // Black mixed in by XOR changes no pixel: the inverting line is drawn in the pen's own colour.
    if (canvas.Pen.Mode != pmXor)
        canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psDot;
    // Dividing by 2.0 keeps the half of an odd height for DRound instead of cutting it off in
    // integer division.
    const int32_t y = DRound(float(y1 + (y2 - y1) / 2.0));
    canvas.MoveTo(x1, y);
    canvas.LineTo(x2, y);
    canvas.Pen.Color = savedColor;
    canvas.Pen.Style = savedStyle;
}

void DrawCircleOutline(TCanvas &canvas, int32_t cx, int32_t cy, double r, double step)
{
    KAVRO_CHECK(step > 0, "circle outline step must be positive");
    const auto point = [&](double a) { return TPoint{DRound(cx + r * std::cos(a)), DRound(cy + r * std::sin(a))}; };
    float a = 0;
    const TPoint first = point(a);
    canvas.MoveTo(first.X, first.Y);
    for (;;) {
        // The angle is kept in single precision, where a tiny step can vanish in the addition;
        // without the test below the loop would never end.
        const float next = float(a + step);
        if (!(next > a))
            break; // a step too small to advance a single
        a = next;
        if (!(double(a) < 2 * std::numbers::pi))
            break;
        const TPoint p = point(a);
        canvas.LineTo(p.X, p.Y);
    }
    // The last chord goes back to the point at angle 0, so the outline closes even when the step
    // does not divide the circle. With step 1 the vertices stop at 6 radians and this line covers
    // the rest.
    canvas.LineTo(DRound(cx + r), cy);
}

void DrawDragCircle(TCanvas &canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The differences are taken in 64 bits so that far-apart corners cannot overflow. The circle
    // fills the same square as in CircleFigureFromBand: corners (10, 10) and (50, 30) give radius
    // 10 and centre (20, 20).
    const float r = float(std::min(std::abs(int64_t(x2) - x1), std::abs(int64_t(y2) - y1))) / 2;
    const float cx = x2 > x1 ? x1 + r : x1 - r;
    const float cy = y2 > y1 ? y1 + r : y1 - r;
    const TBrushStyle savedStyle = canvas.Brush.Style();
    canvas.Brush.SetStyle(bsClear);
    canvas.Ellipse(DRound(float(cx - r)), DRound(float(cy - r)), DRound(float(cx + r)), DRound(float(cy + r)));
    canvas.Brush.SetStyle(savedStyle);
}

// ---- text and fonts ---------------------------------------------------------------------------

const TFont *TAngleFontCache::GetFont(const TFont &font, int32_t angle, int32_t height)
{
    // The key holds angle and height only. The other attributes come from the font that first made
    // the entry, and they stay until Clear.
    const QString key = QString::number(angle) + QLatin1Char('_') + QString::number(height);
    if (key == LastKey && LastFont)
        return LastFont;
    auto found = Fonts.find(key);
    if (found == Fonts.end()) {
        auto made = std::make_unique<TFont>(font);
        made->Height = height;
        // Orientation counts tenths of a degree; the product is formed in 64 bits and clamped, so
        // a huge angle cannot overflow.
        made->Orientation = int32_t(std::clamp<int64_t>(int64_t(angle) * 10, INT32_MIN, INT32_MAX));
        found = Fonts.emplace(key, std::move(made)).first;
    }
    LastKey = key;
    LastFont = found->second.get();
    return LastFont;
}

void TAngleFontCache::Clear()
{
    // This destroys the fonts, so pointers handed out by GetFont end here; LastFont must be reset
    // with them or the shortcut in GetFont could return a dead one.
    Fonts.clear();
    LastKey.clear();
    LastFont = nullptr;
}

void TextOutAngle(TCanvas &canvas, int32_t x, int32_t y, int32_t angle, const QString &text)
{
    const TFont saved = canvas.Font;
    canvas.Font.Orientation = int32_t(std::clamp<int64_t>(int64_t(angle) * 10, INT32_MIN, INT32_MAX));
    canvas.Font.Pitch = fpFixed;
    canvas.TextOut(x, y, text);
    canvas.Font = saved;
}

void DrawRotatedText(TCanvas &canvas, int32_t x, int32_t y, int32_t angle, const QString &text)
{
    TextOutCachedFont(canvas, x, y, angle, canvas.Font.Height, text, AngleFontCache);
}

void TextOutCachedFont(TCanvas &canvas, int32_t x, int32_t y, int32_t angle, int32_t height, const QString &text,
                       TAngleFontCache &cache)
{
    canvas.TextOutWithFont(x, y, text, *cache.GetFont(canvas.Font, angle, height));
}

void FitFontToWidth(TCanvas &canvas, int32_t width, const QString &text)
{
    // A font of size 9 may still shrink once, so 8 is the smallest size reached and a long text
    // can remain wider than asked. The smaller font stays on the canvas for the caller to draw
    // with.
    while (canvas.TextWidth(text) > width && canvas.Font.Size() >= 9) {
        const int32_t size = canvas.Font.Size();
        canvas.Font.SetSize(size - 1);
        // Below 72 pixels per inch two sizes can share one pixel height; never loop on it.
        if (canvas.Font.Size() >= size)
            break;
    }
}

void DrawCenteredCaption(TCanvas &canvas, int32_t width, int32_t height, const QString &caption, TPoint &size,
                         const TCaptionResources &resources)
{
    constexpr int32_t JapaneseLanguage = 25;
    canvas.Font.Name = resources.InterfaceLanguage == JapaneseLanguage ? resources.InterfaceFontName : QStringLiteral("Arial");
    // A negative height gives the character height without the internal leading. A caption height
    // of 80 gives 150 / 7.5, so −20.
    canvas.Font.Height = -DRound(float((height + 70) / 7.5));

    TRect rect{12, 0, width, height};
    // The incoming size selects the mode: (1, 1) only measures the wrapped text, stores the right
    // and bottom edges and draws nothing, icon included. (−1, 1) draws one line with an ellipsis
    // and stores its height; other values draw wrapped text and use size.Y as the known text
    // height.
    if (size == TPoint{1, 1}) {
        canvas.DrawText(rect, caption, dtCalcRect | dtWordBreak | dtCenter);
        size = {rect.Right, rect.Bottom};
        return;
    }
    if (size == TPoint{-1, 1})
        size.Y = canvas.DrawText(rect, caption, dtSingleLine | dtCenter | dtEndEllipsis);
    else
        canvas.DrawText(rect, caption, dtWordBreak | dtCenter);
    // The 16 is taken off to centre the icon on the text: a text height of 30 puts it at 7.
    // Captions lower than 18 pixels use −1 instead.
    if (resources.LayerIcon)
        canvas.Draw(0, height >= 18 ? DRound((size.Y - 16) / 2.0L) : -1, *resources.LayerIcon);
}

void DrawEllipseArc(TCanvas *canvas, const TPlanView &view, const TJunctionPoint &joint, const TCoords &coords,
                    int arcFlag, TPoints &points)
{
    TPoints outer, inner;
    // The points are worked out before the canvas is tested, so a caller can pass null to get the
    // polygon without drawing it.
    if (!EllipseArcPoints(view, joint, coords, arcFlag, points, &outer, &inner) || !canvas)
        return;
    bool full = true;
    if (coords.size() >= 3 && arcFlag == 1) {
        // The third entry holds the start and end angles in degrees. Rounding to three decimals
        // absorbs small errors: 360° gives 6.283 and counts as full, while 359.9° gives 6.281 and
        // is drawn as an open arc's polygon.
        const long double sweep = std::fabs(coords[2].Y - coords[2].X) * DegToRadFactor;
        full = RoundToDigits(3, sweep) == RoundToDigits(3, 6.283L);
    }
    if (!full) {
        canvas->Polygon(points);
        return;
    }
    // A full circle or ring: fill with the pen in the brush colour so no seam runs across the ring,
    // then outline the outer and inner rings with the real pen.
    const TPen pen = canvas->Pen;
    canvas->Pen.Color = canvas->Brush.Color();
    canvas->Polygon(points);
    canvas->Pen = pen;
    canvas->Polyline(outer);
    if (!inner.empty())
        canvas->Polyline(inner);
}

QString WingdingsIndent(TCanvas &canvas)
{
    // The blank is measured before the font name changes, because the indent is written in the
    // caller's font.
    const int32_t blank = canvas.TextWidth(QStringLiteral(" "));
    const QString keptName = canvas.Font.Name;
    canvas.Font.Name = QStringLiteral("Wingdings");
    const int32_t bullet = canvas.TextWidth(QStringLiteral("\""));
    canvas.Font.Name = keptName;
    // The extra blank makes the indent wider than the bullet: widths 10 and 4 give 10 / 4 + 1 = 3
    // blanks, 12 pixels. A blank width of 0 would divide by zero, so it gives one blank.
    return QString(blank > 0 ? bullet / blank + 1 : 1, QLatin1Char(' '));
}
