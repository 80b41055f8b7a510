/*
 * Keeps a circle as centre and radius and turns it into an ellipse on the canvas, polygons for
 * screen and terrain regions, a scene cylinder and a saved line. X, Y and Radius are the source;
 * Points is a square derived from them by UpdateOutline, and the base class reads it for bounds
 * and handles. Methods that change the circle therefore end with UpdateOutline, except the two
 * plain setters. Dragging runs the other way: SetPoint takes a corner and solves for centre and
 * radius.
 */
#include "figures/fig_vcylinder.h"

#include <cmath>
#include <numbers>

#include "figures/figure_lines.h"
#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "platform/canvas.h"
#include "platform/check.h"
#include "platform/scene3d/scene_shapes.h"

namespace FigVCylinderImpl {

// The circle of the given radius as points 0.1 radians apart, the angle stepped in single precision
// as the outline has always been made (63 points), each mapped by `place`.
template <class TPlace>
TPoints CirclePolygon(double x, double y, double radius, TPlace place)
{
    TPoints polygon;
    const float fullTurn = float(2 * std::numbers::pi);
    // The last angle is about 6.2, because 6.3 already exceeds a full turn of about 6.283. The
    // first point is not repeated at the end, so the polygon is left open for its user to close.
    for (float a = 0; a < fullTurn; a += 0.1f)
        polygon.push_back(place(x + radius * std::cos(double(a)), y + radius * std::sin(double(a))));
    return polygon;
}

TPoints PlanCircle(double x, double y, double radius)
{
    return CirclePolygon(x, y, radius, [](double px, double py) {
        return TPoint{FigureWholeMm(px), FigureWholeMm(py)};
    });
}

} // namespace FigVCylinderImpl

TFigVCylinder::TFigVCylinder(double x, double y, TColor color, float radius) : X(x), Y(y), Radius(radius)
{
    // The base constructor has already set the colour to clNone, so the colour must be assigned
    // here, after it.
    Color = color;
    UpdateOutline();
}

double TFigVCylinder::GetElevation() const
{
    return Elevation;
}

double TFigVCylinder::GetHeight() const
{
    return Height;
}

void TFigVCylinder::SetElevation(float elevation)
{
    Elevation = elevation;
}

void TFigVCylinder::SetHeight(float height)
{
    Height = height;
}

// The signed differences of the centre and the point choose which coordinate of the point sets the
// radius; the corner diagonally opposite the dragged one stays. A point dragged past that corner gives
// a negative radius: the circle then lies on the corner's other side and the dragged handle becomes
// the opposite one.
void TFigVCylinder::SetPoint(int32_t index, const TCoord &point)
{
    // The limit is the fixed four corners. The check comes before any field is written, so a bad
    // index leaves the cylinder unchanged.
    if (index < 0 || index > 3)
        throw EKavroError(QStringLiteral("Range check error"));
    const double left = X - Radius;
    const double right = X + Radius;
    const double top = Y - Radius;
    const double bottom = Y + Radius;
    double r;
    // With centre (100, 100), radius 50 and corner 0 dragged to (30, 40), the differences are 60
    // down and 70 across, so X decides: r = (150 − 30) / 2 = 60. The centre becomes (90, 90), and
    // the corner at (150, 150) has not moved.
    if (Y - point.Y > X - point.X)
        r = index <= 1 ? (bottom - point.Y) / 2 : (point.Y - top) / 2;
    else
        r = index == 0 || index == 3 ? (right - point.X) / 2 : (point.X - left) / 2;
    TCoord centre;
    // Each case measures from the two edges that meet in the fixed corner, using the signed r.
    // Taking the magnitude earlier would put a circle dragged past that corner on the wrong side
    // of it.
    switch (index) {
    case 0: centre = TCoord{right - r, bottom - r}; break;
    case 1: centre = TCoord{left + r, bottom - r}; break;
    case 2: centre = TCoord{left + r, top + r}; break;
    default: centre = TCoord{right - r, top + r}; break;
    }
    // Opposite corners are two apart in Points, so 0 swaps with 2 and 1 with 3. Dragging corner 0
    // of the square 50 to 150 to (170, 180) gives r = −10 and centre (160, 160), and the active
    // handle becomes corner 2. The value −1 means no active handle and must stay as it is.
    if (r < 0 && ActivePoint != -1)
        ActivePoint = (ActivePoint + 2) % 4;
    X = centre.X;
    Y = centre.Y;
    // A radius is a length: also without an active handle it is kept positive.
    Radius = float(std::fabs(r));
    UpdateOutline();
}

TCoord TFigVCylinder::GetCenter() const
{
    return TCoord{X, Y};
}

std::unique_ptr<TFigure> TFigVCylinder::CreateCopy() const
{
    // The constructor rebuilds Points from the centre and radius, so the outline needs no copying.
    // CopyCommonInto brings the remaining shared fields.
    auto copy = std::make_unique<TFigVCylinder>(X, Y, Color, Radius);
    copy->SetElevation(Elevation);
    copy->SetHeight(Height);
    CopyCommonInto(*copy);
    return copy;
}

void TFigVCylinder::Draw(const TDrawContext &dc) const
{
    // The brush is recorded before ApplyFigureBrush changes its colour or style.
    TKeptBrush kept(dc.Canvas);
    ApplyFigureBrush(dc.Canvas, Color);
    const TPoint a = dc.View.PlanToScreen(X - Radius, Y - Radius);
    const TPoint b = dc.View.PlanToScreen(X + Radius, Y + Radius);
    dc.Canvas.Ellipse(a.X, a.Y, b.X, b.Y);
    if (ShowPoints)
        DrawHandles(dc, 3);
}

void TFigVCylinder::Build3D(const TBuild3DContext &, TSceneObject *parent) const
{
    KAVRO_CHECK(parent != nullptr, "a figure built without a parent");
    auto cylinder = std::make_unique<TSceneCylinder>();
    cylinder->Height = float(Height * 0.01);
    cylinder->TopRadius = float(Radius * 0.01);
    cylinder->BottomRadius = float(Radius * 0.01);
    cylinder->SetSlices(32);
    // The scene's Y axis is the vertical one, so plan Y goes to scene Z. The position is the
    // middle of the body, hence half the height: elevation 200 and height 300 give (200 + 150) ×
    // 0.01 = 3.5.
    cylinder->Position =
        QVector3D(float(X * 0.01), float((double(Elevation) + double(Height) / 2) * 0.01), float(Y * 0.01));
    SetSceneObjectColor(cylinder.get(), Color, uint8_t(Transparency));
    parent->AddChild(std::move(cylinder));
}

void TFigVCylinder::Move(float dx, float dy)
{
    X += dx;
    Y += dy;
    UpdateOutline();
}

void TFigVCylinder::Rotate(float)
{
}

void TFigVCylinder::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0)
        return;
    const TCoord m = GetCenter();
    const double d = DirectionAngle(centre, m);
    // The centre moves only when the direction lies strictly between −360 and 360 degrees;
    // otherwise it stays where it is. The distance to the pivot is kept, and no angle is stored
    // for the circle itself.
    if (d > -360 && d < 360) {
        const TCoord moved = PolarPoint(centre.X, centre.Y, CoordDistance(centre, m),
                                        double((long double)(d + angle) * DegToRadFactor));
        X = moved.X;
        Y = moved.Y;
    }
    UpdateOutline();
}

void TFigVCylinder::Mirror(bool flipX, double axis)
{
    // Reflection keeps the distance to the axis: with the axis at 100, X = 30 becomes 170. The
    // radius is unaffected.
    if (flipX)
        X = 2 * axis - X;
    else
        Y = 2 * axis - Y;
    UpdateOutline();
}

void TFigVCylinder::GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const
{
    regions.clear();
    if (toScreen)
        regions.push_back(FigVCylinderImpl::CirclePolygon(
            X, Y, Radius, [toScreen](double px, double py) { return toScreen->PlanToScreen(px, py); }));
    else
        regions.push_back(FigVCylinderImpl::PlanCircle(X, Y, Radius));
}

void TFigVCylinder::GetTerrainRegion(TRegions &regions, float margin) const
{
    regions.clear();
    // The margin widens the radius, so radius 50 with margin 20 gives a circle of 70. Points are
    // whole plan millimetres, not screen pixels.
    regions.push_back(FigVCylinderImpl::PlanCircle(X, Y, GroundInside ? double(Radius) : double(Radius) + margin));
}

QString TFigVCylinder::SaveToStream(int32_t indent, TPlanWriteState &) const
{
    const QChar bar = QLatin1Char('|');
    return FigureIndent(indent) + QStringLiteral("TFigVCylinder||||") + FigureReal(X) + QLatin1Char(';') +
           FigureReal(Y) + bar + FigureReal(Radius) + bar + FigureReal(Elevation) + bar + FigureReal(Height) + bar +
           QString::number(Color) + bar + FigureFlag(Grounded) + bar + FigureFlag(GroundInside) + bar +
           FigureFlag(GroundShapeTerrain) + bar + QString::number(FigureTransparency(Color, Transparency)) + FigureLineEnd;
}

void TFigVCylinder::UpdateOutline()
{
    // The order is a contract with SetPoint: indices 0 and 1 share the top edge, 0 and 3 the left
    // edge, and opposite corners differ by two.
    Points = {TCoord{X - Radius, Y - Radius}, TCoord{X + Radius, Y - Radius}, TCoord{X + Radius, Y + Radius},
              TCoord{X - Radius, Y + Radius}};
}

void TFigVCylinder::SetCenter(const TCoord &centre)
{
    X = centre.X;
    Y = centre.Y;
}

void TFigVCylinder::SetRadius(float radius)
{
    Radius = std::fabs(radius);
}

bool TFigVCylinder::SameAs(const TFigure &other) const
{
    if (!SameFigure(other))
        return false;
    // SameFigure has already compared the exact types, so the cast matches the object. Points is
    // left out because it is derived from the values compared here.
    const auto &o = static_cast<const TFigVCylinder &>(other);
    return X == o.X && Y == o.Y && Radius == o.Radius && Elevation == o.Elevation && Height == o.Height;
}
