/*
 * Supplies the state and behaviour that figures share: colour, transparency, selection, ground
 * flags and a list of points. Bounds, handles and memory size are worked out from Points, so a
 * derived figure either keeps Points in step with its geometry, as the cylinder does, or overrides
 * those methods, as the text label does. Operations that suit only some kinds of figure end in a
 * failing check here. CopyCommonInto and SameFigure cover shared fields alone and leave geometry
 * to the derived class.
 */
#include "figures/figure.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/numbers.h"
#include "platform/canvas.h"
#include "platform/check.h"

namespace FigureImpl {

[[noreturn]] void RangeCheckError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

} // namespace FigureImpl

TFigure::TFigure()
{
    TFigure::ResetDefaults();
}

QString TFigure::GetName() const
{
    KAVRO_CHECK(false, "GetName asked of a figure that is not an accessory figure");
    return QString();
}

QString TFigure::GetDescription() const
{
    KAVRO_CHECK(false, "GetDescription asked of a figure that is not an accessory figure");
    return QString();
}

void TFigure::SetColor(TColor color)
{
    Color = color;
}

// The stored value is a signed byte: above 100 means fully transparent; a negative value would make
// the 3D colour's alpha larger than 1, so it is taken as opaque.
void TFigure::SetTransparency(int32_t transparency)
{
    // The clamp must come before the narrowing: 200 cast straight to a signed byte would turn into
    // −56 instead of 100.
    Transparency = int8_t(std::clamp(transparency, 0, 100));
}

void TFigure::SetSelected(bool value)
{
    Selected = value;
    // Deselecting also drops the active handle and hides the handles, while selecting leaves both
    // as they were.
    if (!value) {
        ActivePoint = -1;
        ShowPoints = false;
    }
}

void TFigure::SetShowPoints(bool value)
{
    ShowPoints = value;
}

TCoord TFigure::GetPoint(int32_t index) const
{
    // With no points, every index is refused. The figure's own count is the limit, so the valid
    // range changes with Points.
    if (index < 0 || index >= int32_t(Points.size()))
        FigureImpl::RangeCheckError();
    return Points[size_t(index)];
}

void TFigure::SetPoint(int32_t index, const TCoord &point)
{
    if (index < 0 || index >= int32_t(Points.size()))
        FigureImpl::RangeCheckError();
    Points[size_t(index)] = point;
}

float TFigure::GetPerimeter() const
{
    KAVRO_CHECK(false, "GetPerimeter asked of a figure kind that has none");
    return 0;
}

void TFigure::SetGroundInside(bool value)
{
    GroundInside = value;
}

void TFigure::SetGrounded(bool value)
{
    Grounded = value;
}

void TFigure::SetLayer(int32_t layer)
{
    Layer = layer;
}

// Clears the points along with the flags, so a derived figure that needs an outline must build it
// afterwards. Layer is left as it is.
void TFigure::ResetDefaults()
{
    Points.clear();
    Color = clNone;
    Transparency = 0;
    Selected = false;
    ActivePoint = -1;
    ShowPoints = false;
    GroupMark = false;
    Grounded = false;
    GroundInside = false;
    GroundShapeTerrain = false;
}

// The half size follows the main window's resolution: (ppi + 48) × size / 144 gives `size` at 96 ppi.
void TFigure::DrawHandles(const TDrawContext &dc, int32_t size) const
{
    TCanvas &canvas = dc.Canvas;
    const TColor keptColor = canvas.Brush.Color();
    const TBrushStyle keptStyle = canvas.Brush.Style();
    canvas.Brush.SetStyle(bsSolid);
    // Size 3 gives 144 × 3 / 144 = 3 pixels at 96 ppi and 240 × 3 / 144 = 5 at 192 ppi.
    const int32_t h = DRound((long double)(dc.View.PixelsPerInch + 48) * size / 144);
    for (int32_t i = 0; i < int32_t(Points.size()); ++i) {
        const TPoint p = dc.View.PlanToScreen(Points[size_t(i)]);
        if (i == ActivePoint) {
            canvas.Brush.SetColor(clWhite);
            // The active handle gets a white frame one pixel outside its square and is then filled
            // with the pen colour, so it stands out from the white ones. The frame takes the brush
            // colour, which is why white is set first.
            canvas.FrameRect(TRect{p.X - h - 1, p.Y - h - 1, p.X + h + 2, p.Y + h + 2});
            canvas.Brush.SetColor(canvas.Pen.Color);
        } else {
            canvas.Brush.SetColor(clWhite);
        }
        // The extra 1 on the right and bottom makes the square 2h + 1 pixels wide, centred on the
        // point: 7 pixels for h = 3.
        canvas.Rectangle(p.X - h, p.Y - h, p.X + h + 1, p.Y + h + 1);
    }
    canvas.Brush.SetColor(keptColor);
    canvas.Brush.SetStyle(keptStyle);
}

void TFigure::GetBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    // A figure without points reports all zeros. Otherwise the first point replaces them below, so
    // that zero does not enter the minimum or maximum.
    minX = minY = maxX = maxY = 0;
    if (Points.empty())
        return;
    minX = maxX = Points[0].X;
    minY = maxY = Points[0].Y;
    for (const TCoord &p : Points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
}

int32_t TFigure::PointCount() const
{
    return int32_t(Points.size());
}

int32_t TFigure::MemorySize() const
{
    // InstanceSize comes from the derived class. A cylinder, with four corners in Points, adds 64
    // to it.
    return InstanceSize() + 16 * PointCount();
}

bool TFigure::IntersectsRect(const TRect &rect) const
{
    double minX, minY, maxX, maxY;
    GetBounds(minX, minY, maxX, maxY);
    // The comparisons include equality, so a figure whose right edge is 100 meets a rectangle
    // starting at 100. This tests bounds only: a circle can count as meeting a rectangle that
    // touches just a corner of its square.
    return minX <= rect.Right && maxX >= rect.Left && minY <= rect.Bottom && maxY >= rect.Top;
}

const TFigure &TFigure::GetChild(int32_t) const
{
    KAVRO_CHECK(false, "GetChild of a figure that is not a group");
    return *this;
}

bool TFigure::SameFigure(const TFigure &other) const
{
    // The types must match exactly, which lets a derived SameAs cast the other figure after this
    // returns true. ActivePoint, ShowPoints and Points are not compared.
    return typeid(*this) == typeid(other) && Layer == other.Layer && Selected == other.Selected &&
           Color == other.Color && Transparency == other.Transparency && Grounded == other.Grounded &&
           GroundInside == other.GroundInside && GroundShapeTerrain == other.GroundShapeTerrain;
}

void TFigure::Reserved1() const
{
    KAVRO_CHECK(false, "a reserved figure operation was called");
}

void TFigure::Reserved3() const
{
    KAVRO_CHECK(false, "a reserved figure operation was called");
}

void TFigure::Reserved4() const
{
    KAVRO_CHECK(false, "a reserved figure operation was called");
}

void TFigure::Reserved5() const
{
    KAVRO_CHECK(false, "a reserved figure operation was called");
}

void TFigure::Reserved34() const
{
    KAVRO_CHECK(false, "a reserved figure operation was called");
}

void TFigure::CopyCommonInto(TFigure &target) const
{
    target.SetSelected(Selected);
    // A copy of a selected figure stays selected but starts with no active handle and its handles
    // hidden.
    target.ActivePoint = -1;
    target.SetShowPoints(false);
    target.Color = Color;
    target.Transparency = Transparency;
    target.Layer = Layer;
    target.SetGrounded(Grounded);
    target.SetGroundInside(GroundInside);
    target.GroundShapeTerrain = GroundShapeTerrain;
}

int32_t FigureWholeMm(double value)
{
    return DRound(value);
}

void ApplyFigureBrush(TCanvas &canvas, TColor color)
{
    // No colour means a hollow figure. A brush that is already clear is left alone, so a caller
    // that set it to draw outlines only keeps that effect.
    if (color == clNone)
        canvas.Brush.SetStyle(bsClear);
    else if (canvas.Brush.Style() != bsClear)
        canvas.Brush.SetColor(color);
}

TKeptBrush::TKeptBrush(TCanvas &canvas)
    : Canvas(canvas), Color(canvas.Brush.Color()), Style(uint8_t(canvas.Brush.Style()))
{
}

void TKeptBrush::Restore()
{
    // The style is written last, so the kept style stands whatever setting the colour does to it.
    Canvas.Brush.SetColor(Color);
    Canvas.Brush.SetStyle(TBrushStyle(Style));
}
