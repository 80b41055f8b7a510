/*
 * Holds a prism as a list of plan vertices in millimetres plus a bottom elevation and a height,
 * and turns it into canvas drawing, scene geometry, terrain regions and a line of plan text.
 * Deleting by index, thinning duplicates and reversing the order also carry the active vertex's
 * index along. Thinning and orientation call each other: normalising thins first, and thinning
 * that ends at three vertices normalises. The 3D build does this on a private copy, so const
 * methods leave the stored outline alone. Terrain margins and edge picking share the same edge
 * band.
 */
#include "figures/fig_polygon.h"

#include <algorithm>

#include "figures/figure_lines.h"
#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "platform/canvas.h"
#include "platform/check.h"
#include "platform/scene3d/scene_solids.h"

namespace FigPolygonImpl {

double Radians(double degrees)
{
    return double((long double)degrees * DegToRadFactor);
}

TPoints OnScreen(const TPlanView &view, const TCoords &points)
{
    TPoints polygon;
    polygon.reserve(points.size());
    for (const TCoord &c : points)
        polygon.push_back(view.PlanToScreen(c));
    return polygon;
}

TPoints WholeMm(const TCoords &points)
{
    TPoints polygon;
    polygon.reserve(points.size());
    for (const TCoord &c : points)
        polygon.push_back(TPoint{FigureWholeMm(c.X), FigureWholeMm(c.Y)});
    return polygon;
}

} // namespace FigPolygonImpl

// Steps back from the start and on from the end by the margin, then sideways by 90° from both
// points. An edge from (0, 0) to (1000, 0) with margin 100 gives corners at x = −100 and 1100, y =
// −100 and 100. The corners go round the band in order, so they can be used directly as a polygon.
TCoords FigureEdgeBand(const TCoord &start, const TCoord &end, double margin)
{
    using FigPolygonImpl::Radians;
    const double d = DirectionAngle(start, end);
    const TCoord a = PolarPoint(start.X, start.Y, margin, Radians(d - 180));
    const TCoord b = PolarPoint(end.X, end.Y, margin, Radians(d));
    return {PolarPoint(a.X, a.Y, margin, Radians(d - 90)), PolarPoint(b.X, b.Y, margin, Radians(d - 90)),
            PolarPoint(b.X, b.Y, margin, Radians(d + 90)), PolarPoint(a.X, a.Y, margin, Radians(d + 90))};
}

double TFigPolygon::GetElevation() const
{
    return Elevation;
}

double TFigPolygon::GetHeight() const
{
    return Height;
}

void TFigPolygon::SetElevation(float elevation)
{
    Elevation = elevation;
}

void TFigPolygon::SetHeight(float height)
{
    Height = height;
}

TCoord TFigPolygon::GetCenter() const
{
    double minX, minY, maxX, maxY;
    GetBounds(minX, minY, maxX, maxY);
    return TCoord{minX + (maxX - minX) / 2, minY + (maxY - minY) / 2};
}

std::unique_ptr<TFigure> TFigPolygon::CreateCopy() const
{
    auto copy = std::make_unique<TFigPolygon>();
    copy->SetPoints(Points);
    copy->SetElevation(Elevation);
    copy->SetHeight(Height);
    CopyCommonInto(*copy);
    return copy;
}

void TFigPolygon::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    TKeptBrush kept(canvas);
    ApplyFigureBrush(canvas, Color);
    const TPoints polygon = FigPolygonImpl::OnScreen(dc.View, Points);
    if (Color < 0 || Color == clNone) {
        canvas.Polyline(polygon);
        // Polyline leaves the outline open, so the closing edge is drawn separately. The empty
        // test guards back() and front(), which need at least one vertex.
        if (!(dc.Flags & TFigureDrawFlag::InProgress) && !polygon.empty()) {
            canvas.MoveTo(polygon.back().X, polygon.back().Y);
            canvas.LineTo(polygon.front().X, polygon.front().Y);
        }
    } else {
        canvas.Polygon(polygon);
    }
    if (ShowPoints)
        DrawHandles(dc, 3);
}

// The outline lies in the plan at the top of the prism and is extruded downwards: pitched by −90°, the
// solid's local Y runs along the plan's Y and its extrusion points down.
void TFigPolygon::Build3D(const TBuild3DContext &, TSceneObject *parent) const
{
    KAVRO_CHECK(parent != nullptr, "a figure built without a parent");
    // Normalising may drop repeated vertices as well as reverse the order, so it runs on a
    // temporary that needs only the points.
    TFigPolygon normalised;
    normalised.Points = Points;
    normalised.NormalizeOrientation();
    auto prism = std::make_unique<TSceneExtrusionSolid>();
    TContour2D &contour = prism->AddContour();
    contour.reserve(normalised.Points.size());
    for (const TCoord &v : normalised.Points)
        contour.push_back(QPointF(v.X * 0.01, v.Y * 0.01));
    prism->Height = float(double(Height) * 0.01);
    prism->Parts = espOutside | espStartPolygon | espStopPolygon;
    prism->Normals = nsSmooth;
    // The contour already carries absolute plan coordinates, so only the height is set here. One
    // scene unit is 100 mm: elevation 300 and height 2500 put the top at 28, and the extrusion of
    // 25 ends at 3.
    prism->Position = QVector3D(0, float((double(Elevation) + double(Height)) * 0.01), 0);
    prism->SetPitchAngle(-90);
    SetSceneObjectColor(prism.get(), Color, uint8_t(Transparency));
    parent->AddChild(std::move(prism));
}

void TFigPolygon::Move(float dx, float dy)
{
    for (TCoord &v : Points) {
        v.X += dx;
        v.Y += dy;
    }
}

// The centre is taken once, before any vertex moves. It is a bounding box centre, which may shift
// as the shape turns, so several small turns need not equal one large turn.
void TFigPolygon::Rotate(float angle)
{
    RotateAround(GetCenter(), angle);
}

void TFigPolygon::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0)
        return;
    for (TCoord &v : Points) {
        const double d = DirectionAngle(centre, v);
        // A NaN direction fails both comparisons, so such a vertex stays where it is instead of
        // spreading NaN into the outline.
        if (d > -360 && d < 360)
            v = PolarPoint(centre.X, centre.Y, CoordDistance(centre, v), FigPolygonImpl::Radians(d + angle));
    }
}

void TFigPolygon::Mirror(bool flipX, double axis)
{
    // Reflection about the axis: with axis 1000, a coordinate of 300 becomes 1700.
    for (TCoord &v : Points) {
        if (flipX)
            v.X = 2 * axis - v.X;
        else
            v.Y = 2 * axis - v.Y;
    }
}

void TFigPolygon::GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const
{
    regions.clear();
    regions.push_back(toScreen ? FigPolygonImpl::OnScreen(*toScreen, Points) : FigPolygonImpl::WholeMm(Points));
}

void TFigPolygon::GetTerrainRegion(TRegions &regions, float margin) const
{
    // This call also clears the list, so the outline is always the first region and the edge bands
    // follow it.
    GetScreenRegion(nullptr, regions);
    if (GroundInside)
        return;
    const size_t n = Points.size();
    // The modulo joins the last vertex to the first; with no vertices the loop body, and so the
    // division by zero, is not reached.
    for (size_t i = 0; i < n; ++i)
        regions.push_back(FigPolygonImpl::WholeMm(FigureEdgeBand(Points[i], Points[(i + 1) % n], margin)));
}

QString TFigPolygon::SaveToStream(int32_t indent, TPlanWriteState &) const
{
    const QChar bar = QLatin1Char('|');
    return FigureIndent(indent) + QStringLiteral("TFigPolygon||||") + FigureSingle(Elevation) + bar +
           FigureSingle(Height) + bar + FigureVertices(Points) + bar + QString::number(Color) + bar +
           FigureFlag(Grounded) + bar + FigureFlag(GroundInside) + bar + FigureFlag(GroundShapeTerrain) + bar +
           QString::number(FigureTransparency(Color, Transparency)) + FigureLineEnd;
}

void TFigPolygon::AddPoint(const TCoord &point)
{
    Points.push_back(point);
}

void TFigPolygon::SetPoints(const TCoords &points)
{
    Points = points;
}

void TFigPolygon::InsertPoint(int32_t index, const TCoord &point)
{
    // The size is cast to signed before subtracting, so an empty outline gives −1 and still
    // accepts index −1 as its first insertion.
    if (index < -1 || index > int32_t(Points.size()) - 1)
        return;
    Points.insert(Points.begin() + (index + 1), point);
}

void TFigPolygon::DeleteLastPoint()
{
    if (!Points.empty())
        Points.pop_back();
}

void TFigPolygon::DeletePoint(int32_t index, bool removeDuplicates)
{
    if (index < 0 || index >= int32_t(Points.size()))
        return;
    if (removeDuplicates)
        RemoveDuplicatePoints();
    // Removing the duplicates may have taken the vertex's place away.
    if (Points.size() == 3 || index >= int32_t(Points.size()))
        return;
    Points.erase(Points.begin() + index);
    // Vertices behind the deleted one move down a place: with vertex 2 deleted, active 4 becomes
    // 3.
    if (ActivePoint == index)
        ActivePoint = -1;
    else if (ActivePoint > index)
        --ActivePoint;
    if (Points.size() == 3)
        NormalizeOrientation();
}

// One pass with the result of deleting, again and again, the first vertex equal to the one before it:
// that search always finds the leftmost repeat inside the outline before the closing edge, so runs
// are thinned from the front until three vertices remain, and only then is vertex 0 dropped when it
// equals the last. Linear, so an outline of many repeated corners from a file opens at once.
void TFigPolygon::RemoveDuplicatePoints()
{
    const size_t n = Points.size();
    if (n <= 3)
        return;
    // `count` is how many vertices would remain, `kept` the next slot to write and `read` the next
    // vertex to look at. For A A B C D the second A lowers count to 4 and B, C, D move down one
    // place.
    size_t count = n, kept = 1, read = 1;
    int32_t active = ActivePoint;
    for (; read < n && count > 3; ++read) {
        if (Points[read] == Points[kept - 1]) {
            --count;
            if (active == int32_t(read))
                active = -1;
        } else {
            // `kept` never exceeds `read`, so a remapped index cannot match a later `read` and be
            // moved twice.
            if (active == int32_t(read))
                active = int32_t(kept);
            Points[kept++] = Points[read];
        }
    }
    // Three vertices remain once count reaches 3, so the tail is copied without comparing: A A A B
    // C stops after the third A and becomes A B C.
    for (; read < n; ++read) {
        if (active == int32_t(read))
            active = int32_t(kept);
        Points[kept++] = Points[read];
    }
    Points.resize(kept);
    // One removal is enough. With count above 3 the whole list was compared, so the new first
    // vertex differs from the old first, which equals the last. A B C D A becomes B C D A.
    if (count > 3 && Points.back() == Points.front()) {
        Points.erase(Points.begin());
        --count;
        active = active == 0 ? -1 : (active > 0 ? active - 1 : active);
    }
    ActivePoint = active;
    // The recursion ends here, because the nested thinning returns at once for three vertices.
    if (count == 3)
        NormalizeOrientation();
}

bool TFigPolygon::NormalizeOrientation()
{
    if (Points.size() <= 2)
        return false;
    RemoveDuplicatePoints();
    if (!(PolygonArea(Points) <= 0))
        return false;
    std::reverse(Points.begin(), Points.end());
    // Reversal sends index i to size − 1 − i: of five vertices, active 1 becomes 3.
    if (ActivePoint >= 0)
        ActivePoint = int32_t(Points.size()) - 1 - ActivePoint;
    return true;
}

bool TFigPolygon::IsSelfIntersecting(bool inProgress) const
{
    const int32_t n = int32_t(Points.size());
    if (n < 4)
        return false;
    const auto &v = Points;
    for (int32_t i = 0; i <= n - 2; ++i)
        for (int32_t j = 0; j <= n - 2; ++j)
            if ((j < i - 1 || j > i + 1) && SegmentsCross(v[size_t(i)], v[size_t(i + 1)], v[size_t(j)], v[size_t(j + 1)]))
                return true;
    if (!inProgress)
        for (int32_t j = 1; j <= n - 3; ++j)
            if (SegmentsCross(v[size_t(n - 1)], v[0], v[size_t(j)], v[size_t(j + 1)]))
                return true;
    return false;
}

int32_t TFigPolygon::EdgeAtScreen(const TPlanView &view, int32_t x, int32_t y, int32_t tolerance) const
{
    // Dividing by the zoom turns pixels into plan millimetres, since the band is built in the plan
    // and only then projected.
    const double margin = tolerance / view.Zoom;
    const size_t n = Points.size();
    for (size_t i = 0; i < n; ++i) {
        const TPoints band = FigPolygonImpl::OnScreen(view, FigureEdgeBand(Points[i], Points[(i + 1) % n], margin));
        // Bands overlap around shared vertices, and the lowest edge index wins there.
        if (PointInPolygon(band, TPoint{x, y}))
            return int32_t(i);
    }
    return -1;
}

void TFigPolygon::DrawLastEdge(const TDrawContext &dc) const
{
    // This also keeps the unsigned size − 2 below from wrapping round.
    if (Points.size() < 2)
        return;
    const TPoint a = dc.View.PlanToScreen(Points[Points.size() - 2]);
    const TPoint b = dc.View.PlanToScreen(Points.back());
    dc.Canvas.MoveTo(a.X, a.Y);
    dc.Canvas.LineTo(b.X, b.Y);
}

bool TFigPolygon::SameAs(const TFigure &other) const
{
    // This must come before the cast, which is valid only for another TFigPolygon.
    if (!SameFigure(other))
        return false;
    const auto &o = static_cast<const TFigPolygon &>(other);
    // The points are compared in order, so the same outline listed from another starting vertex
    // counts as different.
    return Elevation == o.Elevation && Height == o.Height && Points == o.Points;
}
