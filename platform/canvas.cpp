/*
 * Turns GDI-style drawing calls into resolved TCanvasCall records and hands them to the backend. A
 * drawing method takes a snapshot of the current pen and brush through MakeCall, adds its own
 * geometry, text or image and passes the record to the virtual Execute. Text also goes through
 * font and symbol substitution, and the measuring methods apply the same substitution, so measured
 * and drawn text agree. Pen, Brush, Font and PenPos are read at the moment of the call, so they
 * must be set before it. Pixel reads and clip changes bypass the record and go straight to the
 * backend.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <tuple>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRect>
#include <QStringList>

#include "platform/font_substitution.h"

namespace CanvasImpl {

// The window system's standard colours, indexed by the low byte of a system colour (as COLORREFs:
// red in the low byte). Indexes past the table read as black, as the window system answers them.
const TColor SystemColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

// a × b / c rounded half away from zero, as the window system's MulDiv.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    // A zero divisor gives −1 instead of a division fault; TFont::Size and SetSize then answer 1
    // when they negate it.
    if (c == 0)
        return -1;
    // The product is taken in 64 bits because two 32-bit factors can exceed 32 bits before the
    // division brings the value back down.
    const int64_t product = int64_t(a) * b;
    const int64_t half = std::abs(int64_t(c)) / 2;
    // The sign is set aside so that adding half the divisor rounds magnitudes: 5 × 1 / 2 gives (5
    // + 1) / 2 = 3, and −5 × 1 / 2 gives −3, not −2.
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::abs(product) + half) / std::abs(int64_t(c));
    return int32_t(negative ? -magnitude : magnitude);
}

// The clear and inside-frame styles don't count as dashed, so ResolvePen keeps a clear pen clear
// at any width.
bool IsDashed(TPenStyle style)
{
    return style == psDash || style == psDot || style == psDashDot || style == psDashDotDot;
}

const char *PrimitiveName(TCanvasPrimitive primitive)
{
    // There is no default case, so a compiler that checks enum switches can report a primitive
    // added without a name; a value outside the enum falls through to "?".
    switch (primitive) {
    case TCanvasPrimitive::Line: return "Line";
    case TCanvasPrimitive::Polyline: return "Polyline";
    case TCanvasPrimitive::Polygon: return "Polygon";
    case TCanvasPrimitive::Rectangle: return "Rectangle";
    case TCanvasPrimitive::RoundRect: return "RoundRect";
    case TCanvasPrimitive::Ellipse: return "Ellipse";
    case TCanvasPrimitive::Arc: return "Arc";
    case TCanvasPrimitive::Pie: return "Pie";
    case TCanvasPrimitive::Chord: return "Chord";
    case TCanvasPrimitive::FillRect: return "FillRect";
    case TCanvasPrimitive::FrameRect: return "FrameRect";
    case TCanvasPrimitive::Text: return "Text";
    case TCanvasPrimitive::TextBox: return "TextBox";
    case TCanvasPrimitive::Pixel: return "Pixel";
    case TCanvasPrimitive::Image: return "Image";
    case TCanvasPrimitive::StretchImage: return "StretchImage";
    }
    return "?";
}

const char *PenStyleName(TPenStyle style)
{
    // The names stand in the order of TPenStyle, which indexes them. A new style needs its name at
    // the same position, and the bound below must move to the new last style.
    static const char *const names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "insideframe"};
    return style <= psInsideFrame ? names[style] : "?";
}

const char *BrushStyleName(TBrushStyle style)
{
    // Indexed by TBrushStyle in the same way, with bsDiagCross as the last valid index.
    static const char *const names[] = {"solid", "clear", "horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
    return style <= bsDiagCross ? names[style] : "?";
}

QString ColorText(TColor color)
{
    // Pads to six hexadecimal digits with red in the last two, so pure red prints as $0000FF.
    return QStringLiteral("$%1").arg(uint32_t(color), 6, 16, QLatin1Char('0')).toUpper();
}

QString PointsText(const TPoints &points)
{
    // Gives "(1,2) (3,4)" for two points and an empty string for none.
    QStringList parts;
    for (const TPoint &p : points)
        parts << QStringLiteral("(%1,%2)").arg(p.X).arg(p.Y);
    return parts.join(QLatin1Char(' '));
}

QString RectText(const TRect &r)
{
    return QStringLiteral("[%1,%2,%3,%4]").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// The angle of a radial as the ellipse parameter: the direction to (dx, dy) stretched onto the unit
// circle by the half axes, counter-clockwise on the screen (whose Y grows downwards).
double RadialParameter(double dx, double dy, double halfWidth, double halfHeight)
{
    // Half axes are held at 0.5 or more, because a figure one pixel wide has a half width of 0 and
    // an empty one a negative value; either would spoil the divisions below.
    const double a = std::max(halfWidth, 0.5);
    const double b = std::max(halfHeight, 0.5);
    // A radial point exactly on the centre has no direction and counts as 3 o'clock.
    if (dx == 0 && dy == 0)
        return 0;
    // Dividing by the half axes makes the result an ellipse parameter, not the visible angle. With
    // half axes 50 and 25, the point 50 right and 25 up gives atan2(1, 1) = 45°, though it is seen
    // at about 27°.
    double degrees = std::atan2(-dy / b, dx / a) * 180.0 / std::numbers::pi;
    // atan2 answers from −180 to 180; negative values are shifted so that start and end share one
    // 0 to 360 scale before ArcAngles subtracts them.
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}

} // namespace CanvasImpl

// ---- records ----------------------------------------------------------------------------------

int32_t TFont::Size() const
{
    // At 96 pixels per inch Height −11 gives 11 × 72 / 96 = 8.25, so 8 points. A positive cell
    // height comes out as a negative size.
    return -CanvasImpl::MulDiv(Height, 72, PixelsPerInch);
}

void TFont::SetSize(int32_t points)
{
    // 8 points at 96 pixels per inch are 10.67 pixels, so Height becomes −11, which Size turns
    // back into 8. PixelsPerInch must be set first, as a later change does not recompute Height.
    Height = -CanvasImpl::MulDiv(points, PixelsPerInch, 72);
}

QString TCanvasCall::ToString() const
{
    using namespace CanvasImpl;
    QString line = QString::fromLatin1(PrimitiveName(Primitive));
    const auto penText = [this] {
        return QStringLiteral(" pen(%1 w%2 %3 mode%4)").arg(ColorText(Pen.Color)).arg(Pen.Width)
            .arg(QLatin1String(PenStyleName(Pen.Style))).arg(int(Pen.Mode));
    };
    const auto brushText = [this] {
        return QStringLiteral(" brush(%1 %2%3)").arg(ColorText(Brush.Color()))
            .arg(QLatin1String(BrushStyleName(Brush.Style())))
            .arg(Brush.Bitmap() ? QStringLiteral(" bitmap") : QString());
    };
    // Prints only the fields the primitive uses, so two calls that differ in an unused field, such
    // as the pen of a FillRect, give the same line.
    switch (Primitive) {
    case TCanvasPrimitive::Line:
    case TCanvasPrimitive::Polyline:
        line += QLatin1Char(' ') + PointsText(Points) + penText();
        break;
    case TCanvasPrimitive::Polygon:
        line += QLatin1Char(' ') + PointsText(Points) + penText() + brushText();
        break;
    case TCanvasPrimitive::Rectangle:
    case TCanvasPrimitive::Ellipse:
        line += QLatin1Char(' ') + RectText(Rect) + penText() + brushText();
        break;
    case TCanvasPrimitive::RoundRect:
        line += QLatin1Char(' ') + RectText(Rect) + QStringLiteral(" corner %1x%2").arg(Corner.cx).arg(Corner.cy)
            + penText() + brushText();
        break;
    case TCanvasPrimitive::Arc:
    case TCanvasPrimitive::Pie:
    case TCanvasPrimitive::Chord:
        line += QLatin1Char(' ') + RectText(Rect) + QStringLiteral(" from %1 over %2")
            .arg(StartAngle, 0, 'f', 2).arg(SweepAngle, 0, 'f', 2) + penText();
        if (Primitive != TCanvasPrimitive::Arc)
            line += brushText();
        break;
    case TCanvasPrimitive::FillRect:
    case TCanvasPrimitive::FrameRect:
        line += QLatin1Char(' ') + RectText(Rect) + brushText();
        break;
    case TCanvasPrimitive::Text:
    case TCanvasPrimitive::TextBox:
        line += QLatin1Char(' ') + (Primitive == TCanvasPrimitive::Text ? PointsText(Points) : RectText(Rect))
            + QStringLiteral(" \"%1\" font(%2 h%3 %4 style%5 angle%6)%7")
                  .arg(Text, Family).arg(Font.Height).arg(ColorText(Font.Color)).arg(int(Font.Style))
                  .arg(Font.Orientation).arg(OpaqueText ? QStringLiteral(" opaque ") + ColorText(Brush.Color()) : QString());
        if (Primitive == TCanvasPrimitive::TextBox)
            line += QStringLiteral(" flags $%1").arg(TextFlags, 0, 16);
        break;
    case TCanvasPrimitive::Pixel:
        line += QLatin1Char(' ') + PointsText(Points) + QLatin1Char(' ') + ColorText(Pen.Color);
        break;
    case TCanvasPrimitive::Image:
        line += QLatin1Char(' ') + PointsText(Points) + QStringLiteral(" %1x%2").arg(Image.width()).arg(Image.height());
        break;
    case TCanvasPrimitive::StretchImage:
        line += QLatin1Char(' ') + RectText(Rect) + QStringLiteral(" %1x%2").arg(Image.width()).arg(Image.height());
        break;
    }
    return line;
}

TColor ColorToRGB(TColor color)
{
    // Only the low byte of a system colour selects the table entry: a negative value ending in $0D
    // reads entry 13, $D77800.
    if (color < 0) {
        const int index = color & 0xFF;
        return index < int(std::size(CanvasImpl::SystemColors)) ? CanvasImpl::SystemColors[index] : clBlack;
    }
    // Drops the top byte, so $02FF8040 becomes $FF8040.
    return color & 0xFFFFFF;
}

// Carries family, size, style bits and smoothing. Colour and Orientation are not part of the
// result, so whoever draws with it must apply them separately.
QFont CanvasQFont(const TFont &font)
{
    QFont result(SubstituteFontFamily(font.Name));
    // Height 0 asks for the default height.
    const int32_t height = font.Height == 0 ? TFont().Height : font.Height;
    // Qt takes a pixel size above zero, hence the lower limit of 1 in both branches.
    if (height < 0) {
        result.setPixelSize(std::max(1, -height)); // character height = the em size
    } else {
        // A positive height is the whole cell (ascent + descent): scale the em size to fit it.
        result.setPixelSize(std::max(1, height));
        // Measures the font at an em size equal to the wanted cell, then scales by wanted over
        // measured. If height 20 measures a cell of 24, the em size becomes 20 × 20 / 24 = 16.67,
        // rounded to 17.
        const QFontMetricsF metrics(result);
        const double cell = metrics.ascent() + metrics.descent();
        if (cell > 0)
            result.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
    }
    result.setBold((font.Style & fsBold) != 0);
    result.setItalic((font.Style & fsItalic) != 0);
    result.setUnderline((font.Style & fsUnderline) != 0);
    result.setStrikeOut((font.Style & fsStrikeOut) != 0);
    // The window system's text output does not kern: widths must add up character by character.
    result.setKerning(false);
    // The default and proof qualities match neither test and keep Qt's own style strategy.
    if (font.Quality == fqNonAntialiased || font.Quality == fqDraft)
        result.setStyleStrategy(QFont::NoAntialias);
    else if (font.Quality == fqAntialiased || font.Quality == fqClearType || font.Quality == fqClearTypeNatural)
        result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

// ---- rules ------------------------------------------------------------------------------------

TPen TCanvas::ResolvePen(const TPen &pen, bool shapeOutline)
{
    // The width is raised to 1 before the style tests, which rely on it: a dashed pen of width 0
    // stays dashed, and an inside-frame pen of width 0 becomes solid.
    TPen result = pen;
    result.Color = ColorToRGB(pen.Color);
    if (result.Width < 1)
        result.Width = 1;
    // Wide pens draw solid, as the window system's styled pens exist only one pixel wide.
    if (result.Width > 1 && CanvasImpl::IsDashed(result.Style))
        result.Style = psSolid;
    // Inside-frame only matters for wide outlines of closed shapes; elsewhere it is a solid pen.
    if (result.Style == psInsideFrame && (!shapeOutline || result.Width == 1))
        result.Style = psSolid;
    return result;
}

TRect TCanvas::NormalizedRect(const TRect &rect)
{
    // Sorts each axis on its own: {10, 5, 2, 8} becomes {2, 5, 10, 8}.
    return {std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
            std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
}

std::pair<double, double> TCanvas::ArcAngles(const TRect &rect, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    // The figure covers the pixels Left..Right−1, so its centre lies half a pixel left of the
    // rectangle's arithmetic middle.
    const double cx = (rect.Left + rect.Right - 1) / 2.0;
    // For the rectangle 0, 0, 101, 51 the centre is (50, 25) and the half axes are 50 and 25. The
    // rectangle must already be normalised, or the half axes turn negative.
    const double cy = (rect.Top + rect.Bottom - 1) / 2.0;
    const double a = (rect.Right - 1 - rect.Left) / 2.0;
    const double b = (rect.Bottom - 1 - rect.Top) / 2.0;
    const double start = CanvasImpl::RadialParameter(x3 - cx, y3 - cy, a, b);
    const double end = CanvasImpl::RadialParameter(x4 - cx, y4 - cy, a, b);
    // The end may lie before the start on the 0 to 360 scale: from 90° to 0° the difference is
    // −90, and adding 360 gives the counter-clockwise sweep of 270.
    double sweep = end - start;
    if (sweep <= 1e-9)
        sweep += 360.0; // equal radials: the whole ellipse
    if (x3 == x4 && y3 == y4)
        sweep = 360.0;
    return {start, sweep};
}

// shapeOutline is true for closed figures and lets a wide inside-frame pen keep its style.
TCanvasCall TCanvas::MakeCall(TCanvasPrimitive primitive, bool shapeOutline) const
{
    TCanvasCall call;
    call.Primitive = primitive;
    call.Pen = ResolvePen(Pen, shapeOutline);
    // Built with the constructor because SetColor would turn a clear brush solid and fill figures
    // meant to stay hollow. The bitmap is passed on as a bare pointer, so the image must live as
    // long as the record is used.
    call.Brush = TBrush(ColorToRGB(Brush.Color()), Brush.Style(), Brush.Bitmap());
    return call;
}

void TCanvas::MoveTo(int32_t x, int32_t y)
{
    PenPos = {x, y};
}

void TCanvas::LineTo(int32_t x, int32_t y)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::Line, false);
    // The old position must be read before PenPos is overwritten. As the end pixel is left out,
    // the next LineTo starts on it and no pixel of a joined line is drawn twice.
    call.Points = {PenPos, {x, y}};
    PenPos = {x, y};
    Execute(call);
}

void TCanvas::Polyline(const TPoints &points)
{
    if (points.size() < 2)
        return; // the window system refuses fewer than two points
    TCanvasCall call = MakeCall(TCanvasPrimitive::Polyline, false);
    call.Points = points;
    Execute(call);
}

void TCanvas::Polygon(const TPoints &points)
{
    // Two points are accepted here as well, although they enclose no area.
    if (points.size() < 2)
        return;
    TCanvasCall call = MakeCall(TCanvasPrimitive::Polygon, true);
    call.Points = points;
    Execute(call);
}

// Common path of Rectangle and Ellipse, whose corners may come in any order.
void TCanvas::ShapeCall(TCanvasPrimitive primitive, const TRect &rect)
{
    TCanvasCall call = MakeCall(primitive, true);
    call.Rect = NormalizedRect(rect);
    Execute(call);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ShapeCall(TCanvasPrimitive::Rectangle, {x1, y1, x2, y2});
}

void TCanvas::Rectangle(const TRect &rect)
{
    ShapeCall(TCanvasPrimitive::Rectangle, rect);
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::RoundRect, true);
    call.Rect = NormalizedRect({x1, y1, x2, y2});
    // Negative corner sizes count by their magnitude.
    call.Corner = {std::abs(w), std::abs(h)};
    Execute(call);
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ShapeCall(TCanvasPrimitive::Ellipse, {x1, y1, x2, y2});
}

void TCanvas::Ellipse(const TRect &rect)
{
    ShapeCall(TCanvasPrimitive::Ellipse, rect);
}

void TCanvas::ArcCall(TCanvasPrimitive primitive, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                      int32_t y3, int32_t x4, int32_t y4)
{
    // An arc is an open line, so an inside-frame pen becomes solid for it; pie and chord are
    // closed outlines and may keep it.
    TCanvasCall call = MakeCall(primitive, primitive != TCanvasPrimitive::Arc);
    call.Rect = NormalizedRect({x1, y1, x2, y2});
    call.Points = {{x3, y3}, {x4, y4}};
    // The angles come from the normalised rectangle, while the radial points stay as given:
    // swapping the corners does not change the direction of the sweep.
    std::tie(call.StartAngle, call.SweepAngle) = ArcAngles(call.Rect, x3, y3, x4, y4);
    Execute(call);
}

void TCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    ArcCall(TCanvasPrimitive::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    ArcCall(TCanvasPrimitive::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    ArcCall(TCanvasPrimitive::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::FillRect(const TRect &rect)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::FillRect, false);
    call.Rect = rect; // not normalised: an inverted rectangle fills nothing
    Execute(call);
}

void TCanvas::FrameRect(const TRect &rect)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::FrameRect, false);
    // Passed on as given, like the rectangle of FillRect.
    call.Rect = rect;
    Execute(call);
}

// ---- text -------------------------------------------------------------------------------------

void TCanvas::TextCall(int32_t x, int32_t y, const QString &text, const TFont &font, const std::vector<int32_t> &advances)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::Text, false);
    call.Points = {{x, y}};
    call.Font = font;
    call.Font.Color = ColorToRGB(font.Color);
    call.Family = SubstituteFontFamily(font.Name);
    // Callers hand in the raw text and the symbol translation happens here; text translated
    // beforehand would go through it twice.
    call.Text = SubstituteSymbolText(font.Name, text);
    call.Advances = advances;
    // A solid brush makes the text opaque: its cell is filled with the brush colour.
    call.OpaqueText = Brush.Style() == bsSolid;
    Execute(call);
}

void TCanvas::TextOut(int32_t x, int32_t y, const QString &text)
{
    TextCall(x, y, text, Font, {});
    // The width is measured in the canvas font, the one just drawn with. The pen moves
    // horizontally even when Font.Orientation turns the text.
    MoveTo(x + TextWidth(text), y);
}

void TCanvas::TextOutSpaced(int32_t x, int32_t y, const QString &text, const std::vector<int32_t> &advances)
{
    TextCall(x, y, text, Font, advances);
    int32_t width = 0;
    for (int32_t advance : advances)
        width += advance;
    // Advances of 7, 5 and 6 put the third character at x + 12 and leave the pen at x + 18;
    // without advances the natural width is used.
    MoveTo(x + (advances.empty() ? TextWidth(text) : width), y);
}

void TCanvas::TextOutWithFont(int32_t x, int32_t y, const QString &text, const TFont &font)
{
    // Works on a copy because the colour is replaced and the caller's font must stay as it is.
    TFont drawn = font;
    drawn.Color = Font.Color;
    TextCall(x, y, text, drawn, {});
}

int32_t TCanvas::DrawText(TRect &rect, const QString &text, uint32_t flags)
{
    const QString drawnText = SubstituteSymbolText(Font.Name, text);
    // The current width of the rectangle is an input even with dtCalcRect, since it limits word
    // wrapping and the ellipsis; the caller must set Right beforehand.
    const TSize size = MeasureTextBox(Font, rect.Right - rect.Left, drawnText, flags);
    if (flags & dtCalcRect) {
        // Left and top stay fixed: a rectangle starting at (10, 10) with text of 80 × 26 ends at
        // 90 and 36. Nothing is drawn on this path.
        rect.Right = rect.Left + size.cx;
        rect.Bottom = rect.Top + size.cy;
        return size.cy;
    }
    TCanvasCall call = MakeCall(TCanvasPrimitive::TextBox, false);
    call.Rect = rect;
    call.Font = Font;
    call.Font.Color = ColorToRGB(Font.Color);
    call.Family = SubstituteFontFamily(Font.Name);
    call.Text = drawnText;
    call.TextFlags = flags;
    call.OpaqueText = Brush.Style() == bsSolid;
    Execute(call);
    // This is the measured height of the text, which can differ from the height of the rectangle.
    return size.cy;
}

TSize TCanvas::TextExtent(const QString &text)
{
    // MeasureText expects translated text, so the substitution is done here, on the path TextWidth
    // and TextHeight share.
    return MeasureText(Font, SubstituteSymbolText(Font.Name, text));
}

int32_t TCanvas::TextWidth(const QString &text)
{
    return TextExtent(text).cx;
}

int32_t TCanvas::TextHeight(const QString &text)
{
    return TextExtent(text).cy;
}

TSize TCanvas::MeasureText(const TFont &font, const QString &text) const
{
    // The height is that of the font's cell and does not depend on the text, so an empty text has
    // width 0 but full height. Line spacing beyond ascent and descent is not included.
    const QFontMetrics metrics(CanvasQFont(font));
    return {int32_t(metrics.horizontalAdvance(text)), int32_t(metrics.ascent() + metrics.descent())};
}

TSize TCanvas::MeasureTextBox(const TFont &font, int32_t width, const QString &text, uint32_t flags) const
{
    const QFontMetrics metrics(CanvasQFont(font));
    const int32_t lineHeight = metrics.ascent() + metrics.descent();
    // dtSingleLine wins over dtWordBreak; wrapping needs dtWordBreak alone.
    if ((flags & dtSingleLine) || !(flags & dtWordBreak)) {
        int32_t textWidth = metrics.horizontalAdvance(text);
        // Text that is too wide is measured as shortened with its ellipsis. The limit of 0 covers
        // an inverted rectangle, whose width is negative.
        if ((flags & dtEndEllipsis) && textWidth > width)
            textWidth = metrics.horizontalAdvance(metrics.elidedText(text, Qt::ElideRight, std::max(0, width)));
        return {textWidth, lineHeight};
    }
    // The height of 1 << 20 pixels leaves room for the wrapped lines, so in practice only the
    // width shapes the layout; the width is kept at 1 or more.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text);
    return {int32_t(bounds.width()), int32_t(bounds.height())};
}

// ---- pixels, pictures, clipping ---------------------------------------------------------------

TColor TCanvas::Pixel(int32_t x, int32_t y)
{
    return ReadPixel(x, y);
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::Pixel, false);
    call.Points = {{x, y}};
    // The given colour and copy mode replace the pen's values in the record only; the canvas pen
    // is unchanged.
    call.Pen.Color = ColorToRGB(color);
    call.Pen.Mode = pmCopy;
    Execute(call);
}

void TCanvas::Draw(int32_t x, int32_t y, const QImage &image)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::Image, false);
    call.Points = {{x, y}};
    // QImage shares its data until one side changes it, so the record keeps this picture even if
    // the caller edits its own image later.
    call.Image = image;
    Execute(call);
}

void TCanvas::StretchDraw(const TRect &rect, const QImage &image)
{
    TCanvasCall call = MakeCall(TCanvasPrimitive::StretchImage, false);
    // Not normalised, so a rectangle with swapped edges reaches the backend as given.
    call.Rect = rect;
    call.Image = image;
    Execute(call);
}

TRect TCanvas::ClipRect() const
{
    const TRect device = DeviceRect();
    if (!Clip)
        return device;
    // Intersects clip and surface. A clip wholly outside the surface gives left beyond right or
    // top beyond bottom, so callers should treat such a result as empty.
    return {std::max(device.Left, Clip->Left), std::max(device.Top, Clip->Top),
            std::min(device.Right, Clip->Right), std::min(device.Bottom, Clip->Bottom)};
}

void TCanvas::SetClipRect(const TRect &rect)
{
    // Replaces the earlier clip rather than narrowing it. The rectangle is stored without being
    // cut to the surface; ClipRect does that on each request.
    Clip = NormalizedRect(rect);
    ApplyClip(Clip);
}

void TCanvas::ResetClipRect()
{
    // Cleared before ApplyClip, which takes the empty value as the request to stop clipping.
    Clip.reset();
    ApplyClip(Clip);
}
