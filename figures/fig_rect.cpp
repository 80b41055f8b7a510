#include "figures/fig_rect.h"

#include <array>
#include <cmath>

#include "figures/figure_lines.h"
#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "platform/canvas.h"
#include "platform/check.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"

namespace FigRectImpl {

using TCorners = std::array<TCoord, 4>;

double Radians(double degrees)
{
    return double((long double)degrees * DegToRadFactor);
}

// The point r mm from `from` along the direction (dx, dy), in the precision PolarPoint works in.
TCoord Along(const TCoord &from, double r, long double dx, long double dy)
{
    return TCoord{double(from.X + (long double)r * dx), double(from.Y + (long double)r * dy)};
}

// The four corners of a box with this centre, length, width and angle, in handle order. One cosine and
// sine pair serves all four directions: back along the length is (−cos, −sin), the sides at −90° and
// +90° are (sin, −cos) and (−sin, cos). The corners lie within a few units of the last place of where
// a cosine and sine per direction would put them.
TCorners BoxCorners(double x, double y, double length, double width, double angle, TCoord *end1 = nullptr,
                    TCoord *end2 = nullptr)
{
    const long double radians = Radians(angle);
    const long double c = std::cos(radians), s = std::sin(radians);
    const TCoord e1 = Along(TCoord{x, y}, length / 2, -c, -s);
    const TCoord e2 = Along(TCoord{x, y}, length / 2, c, s);
    if (end1)
        *end1 = e1;
    if (end2)
        *end2 = e2;
    return {Along(e1, width / 2, s, -c), Along(e1, width / 2, -s, c), Along(e2, width / 2, -s, c),
            Along(e2, width / 2, s, -c)};
}

TPoints WholeMm(const TCorners &corners)
{
    TPoints polygon;
    for (const TCoord &c : corners)
        polygon.push_back(TPoint{FigureWholeMm(c.X), FigureWholeMm(c.Y)});
    return polygon;
}

TPoints OnScreen(const TPlanView &view, const TCoords &points)
{
    TPoints polygon;
    for (const TCoord &c : points)
        polygon.push_back(view.PlanToScreen(c));
    return polygon;
}

// A line between two plan points with the pen dotted for this line only.
void DottedLine(const TDrawContext &dc, const TCoord &from, const TCoord &to)
{
    TCanvas &canvas = dc.Canvas;
    const TPenStyle kept = canvas.Pen.Style;
    canvas.Pen.Style = psDot;
    const TPoint a = dc.View.PlanToScreen(from);
    const TPoint b = dc.View.PlanToScreen(to);
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
    canvas.Pen.Style = kept;
}

} // namespace FigRectImpl

// ---- TFigRect -----------------------------------------------------------------------------------

TFigRect::TFigRect(double x, double y, double z, TColor color, double angle, double length, double width, double height)
    : X(x), Y(y), Z(z), Length(length), Width(width), Height(height), Angle(angle)
{
    Color = color;
    UpdateCorners();
}

double TFigRect::GetElevation() const
{
    return float(Z);
}

double TFigRect::GetHeight() const
{
    return float(Height);
}

void TFigRect::SetElevation(float elevation)
{
    Z = elevation;
}

void TFigRect::SetHeight(float height)
{
    Height = height;
}

// The dragged corner P and the opposite corner F become opposite corners of the new box; the angle
// stays. Length and width are P's distances from the end and the side that hold F.
void TFigRect::SetPoint(int32_t index, const TCoord &point)
{
    if (index < 0 || index > 3)
        throw EKavroError(QStringLiteral("Range check error"));
    if (point == Corner0 || point == Corner1 || point == Corner2 || point == Corner3)
        return;
    const TCoord corners[4] = {Corner0, Corner1, Corner2, Corner3};
    const TCoord far = corners[(index + 2) % 4];
    const TCoord &first = index < 2 ? point : far;
    const TCoord &second = index < 2 ? far : point;
    const double direction = DirectionAngle(first, second);
    if (std::isnan(direction))
        return;
    const TCoord centre =
        PolarPoint(first.X, first.Y, CoordDistance(first, second) / 2, FigRectImpl::Radians(direction));
    const double length =
        index < 2 ? DistancePointToLine(point, Corner2, Corner3) : DistancePointToLine(point, Corner0, Corner1);
    const double width = index == 0 || index == 3 ? DistancePointToLine(point, Corner1, Corner2)
                                                  : DistancePointToLine(point, Corner0, Corner3);
    // A box that would be thinner than a quarter millimetre (or not a number at all) is refused.
    if (!(length >= 0.25) || !(width >= 0.25))
        return;
    X = centre.X;
    Y = centre.Y;
    Length = length;
    Width = width;
    UpdateCorners();
}

float TFigRect::GetPerimeter() const
{
    return float(2 * (Length + Width));
}

TCoord TFigRect::GetCenter() const
{
    return TCoord{X, Y};
}

std::unique_ptr<TFigure> TFigRect::CreateCopy() const
{
    std::unique_ptr<TFigRect> copy = NewOfKind();
    CopyCommonInto(*copy);
    return copy;
}

void TFigRect::DrawBox(const TDrawContext &dc) const
{
    TKeptBrush kept(dc.Canvas);
    ApplyFigureBrush(dc.Canvas, Color);
    dc.Canvas.Polygon(FigRectImpl::OnScreen(dc.View, Points));
    if (ShowPoints)
        DrawHandles(dc, 3);
}

void TFigRect::Draw(const TDrawContext &dc) const
{
    DrawBox(dc);
}

// A cube standing on Z, its length along the figure's angle in the plan.
void TFigRect::Build3D(const TBuild3DContext &, TSceneObject *parent) const
{
    KAVRO_CHECK(parent != nullptr, "a figure built without a parent");
    auto cube = std::make_unique<TSceneCube>();
    cube->CubeWidth = float(Length * 0.01);
    cube->CubeDepth = float(Width * 0.01);
    cube->CubeHeight = float(Height * 0.01);
    cube->Position = QVector3D(float(X * 0.01), float((Z + Height / 2) * 0.01), float(Y * 0.01));
    cube->SetTurnAngle(float(-Angle));
    SetSceneObjectColor(cube.get(), Color, uint8_t(Transparency));
    parent->AddChild(std::move(cube));
}

void TFigRect::Move(float dx, float dy)
{
    X += dx;
    Y += dy;
    UpdateCorners();
}

void TFigRect::Rotate(float angle)
{
    if (angle == 0)
        return;
    Angle += angle;
    UpdateCorners();
}

// The centre goes round the point on its circle, then the box turns about its new centre.
void TFigRect::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0)
        return;
    const TCoord m = GetCenter();
    const double d = DirectionAngle(centre, m);
    if (d > -360 && d < 360)
        SetCenter(PolarPoint(centre.X, centre.Y, CoordDistance(centre, m), FigRectImpl::Radians(d + angle)));
    Rotate(angle);
}

void TFigRect::Mirror(bool flipX, double axis)
{
    if (flipX) {
        X = 2 * axis - X;
        Angle = 360 - Angle;
    } else {
        Y = 2 * axis - Y;
        Angle = 180 - Angle;
    }
    UpdateCorners();
}

void TFigRect::GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const
{
    regions.clear();
    if (toScreen)
        regions.push_back(FigRectImpl::OnScreen(*toScreen, Points));
    else
        regions.push_back(FigRectImpl::WholeMm({Corner0, Corner1, Corner2, Corner3}));
}

// The rectangle grown by the margin on every side, unless the terrain meets the figure's own outline.
void TFigRect::GetTerrainRegion(TRegions &regions, float margin) const
{
    regions.clear();
    if (margin > 0 && !GroundInside)
        regions.push_back(FigRectImpl::WholeMm(
            FigRectImpl::BoxCorners(X, Y, Length + 2.0 * margin, Width + 2.0 * margin, Angle)));
    else
        regions.push_back(FigRectImpl::WholeMm({Corner0, Corner1, Corner2, Corner3}));
}

QString TFigRect::SaveToStream(int32_t indent, TPlanWriteState &) const
{
    const QChar bar = QLatin1Char('|');
    const QChar semi = QLatin1Char(';');
    return FigureIndent(indent) + LineToken() + QStringLiteral("||||") + FigureReal(X) + semi + FigureReal(Y) + semi +
           FigureReal(Z) + bar + FigureReal(Length) + semi + FigureReal(Width) + semi + FigureReal(Height) + bar +
           FigureReal(Angle) + bar + QString::number(Color) + bar + FigureFlag(Grounded) + bar +
           FigureFlag(GroundInside) + bar + FigureFlag(GroundShapeTerrain) + bar + QString::number(FigureTransparency(Color, Transparency)) +
           FigureLineEnd;
}

float TFigRect::GetWidth() const
{
    return float(Width);
}

float TFigRect::GetLength() const
{
    return float(Length);
}

void TFigRect::SetWidth(float width)
{
    Width = width;
    UpdateCorners();
}

void TFigRect::SetLength(float length)
{
    Length = length;
    UpdateCorners();
}

void TFigRect::UpdateCorners()
{
    const FigRectImpl::TCorners c = FigRectImpl::BoxCorners(X, Y, Length, Width, Angle, &End1, &End2);
    Corner0 = c[0];
    Corner1 = c[1];
    Corner2 = c[2];
    Corner3 = c[3];
    Points.assign(c.begin(), c.end());
}

void TFigRect::SetAngle(double angle)
{
    Angle = angle;
    UpdateCorners();
}

void TFigRect::SetCenter(const TCoord &centre)
{
    X = centre.X;
    Y = centre.Y;
    UpdateCorners();
}

bool TFigRect::SameAs(const TFigure &other) const
{
    if (!SameFigure(other))
        return false;
    const auto &o = static_cast<const TFigRect &>(other);
    return X == o.X && Y == o.Y && Z == o.Z && Length == o.Length && Width == o.Width && Height == o.Height &&
           Angle == o.Angle;
}

QString TFigRect::LineToken() const
{
    return QStringLiteral("TFigRect");
}

std::unique_ptr<TFigRect> TFigRect::NewOfKind() const
{
    return std::make_unique<TFigRect>(X, Y, Z, Color, Angle, Length, Width, Height);
}

// ---- TFigHCylinder ------------------------------------------------------------------------------

TFigHCylinder::TFigHCylinder(double x, double y, double z, TColor color, double angle, double length, double width,
                             double height)
    : TFigRect(x, y, z, color, angle, length, width, height)
{
    Height = Width;
}

void TFigHCylinder::SetHeight(float height)
{
    Width = height;
    Height = height;
    UpdateCorners();
}

void TFigHCylinder::SetPoint(int32_t index, const TCoord &point)
{
    TFigRect::SetPoint(index, point);
    Height = Width;
}

// The box, then its axis dotted from end to end.
void TFigHCylinder::Draw(const TDrawContext &dc) const
{
    DrawBox(dc);
    FigRectImpl::DottedLine(dc, End1, End2);
}

// A cylinder of Width's diameter lying on Z, its axis from End1 to End2.
void TFigHCylinder::Build3D(const TBuild3DContext &, TSceneObject *parent) const
{
    KAVRO_CHECK(parent != nullptr, "a figure built without a parent");
    auto cylinder = std::make_unique<TSceneCylinder>();
    cylinder->Height = float(Length * 0.01);
    cylinder->TopRadius = float(Width / 2 * 0.01);
    cylinder->BottomRadius = float(Width / 2 * 0.01);
    cylinder->SetSlices(32);
    cylinder->Position = QVector3D(float(X * 0.01), float((Z + Width / 2) * 0.01), float(Y * 0.01));
    cylinder->SetRollAngle(90);
    cylinder->SetPitchAngle(float(Angle));
    SetSceneObjectColor(cylinder.get(), Color, uint8_t(Transparency));
    parent->AddChild(std::move(cylinder));
}

void TFigHCylinder::SetWidth(float width)
{
    Width = width;
    Height = width;
    UpdateCorners();
}

QString TFigHCylinder::LineToken() const
{
    return QStringLiteral("TFigHCylinder");
}

std::unique_ptr<TFigRect> TFigHCylinder::NewOfKind() const
{
    return std::make_unique<TFigHCylinder>(X, Y, Z, Color, Angle, Length, Width, Height);
}

// ---- TFigRamp -----------------------------------------------------------------------------------

TFigRamp::TFigRamp(double x, double y, double z, TColor color, double angle, double length, double width, double height)
    : TFigRect(x, y, z, color, angle, length, width, height)
{
}

// The rectangle, its high edge dotted, then the handles.
void TFigRamp::Draw(const TDrawContext &dc) const
{
    TKeptBrush kept(dc.Canvas);
    ApplyFigureBrush(dc.Canvas, Color);
    dc.Canvas.Polygon(FigRectImpl::OnScreen(dc.View, Points));
    FigRectImpl::DottedLine(dc, Corner0, Corner3);
    if (ShowPoints)
        DrawHandles(dc, 3);
}

// A wedge: the triangle (0, 0), (Height, 0), (0, Width) extruded by Length from Corner0. Rolled by 90°
// its first axis points up and its second across the box towards Corner1; pitched by Angle − 90° the
// extrusion runs along the length axis to Corner3.
void TFigRamp::Build3D(const TBuild3DContext &, TSceneObject *parent) const
{
    KAVRO_CHECK(parent != nullptr, "a figure built without a parent");
    auto wedge = std::make_unique<TSceneExtrusionSolid>();
    TContour2D &contour = wedge->AddContour();
    const double h = Height * 0.01;
    const double w = Width * 0.01;
    // The nodes keep one turning sense whether the wedge stands up or hangs down.
    if (Height >= 0)
        contour = {QPointF(0, 0), QPointF(h, 0), QPointF(0, w)};
    else
        contour = {QPointF(0, 0), QPointF(0, w), QPointF(h, 0)};
    wedge->Height = float(Length * 0.01);
    wedge->Parts = espOutside | espStartPolygon | espStopPolygon;
    wedge->Normals = nsSmooth;
    const TCoord corner = OffsetPoint(X, Y, -Length / 2, -Width / 2, Angle - 90);
    wedge->Position = QVector3D(float(corner.X * 0.01), float(Z * 0.01), float(corner.Y * 0.01));
    wedge->SetRollAngle(90);
    wedge->SetPitchAngle(float(Angle - 90));
    SetSceneObjectColor(wedge.get(), Color, uint8_t(Transparency));
    parent->AddChild(std::move(wedge));
}

QString TFigRamp::LineToken() const
{
    return QStringLiteral("TFigRamp");
}

std::unique_ptr<TFigRect> TFigRamp::NewOfKind() const
{
    return std::make_unique<TFigRamp>(X, Y, Z, Color, Angle, Length, Width, Height);
}
