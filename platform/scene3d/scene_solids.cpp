/** @file scene_solids.cpp Meshes and bounds of the extrusion and revolution solids. */
#include "platform/scene3d/scene_solids.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SceneSolidsImpl {

constexpr double DegToRad = std::numbers::pi / 180.0;

// The cosine and sine of a sweep angle, computed once for every point at that angle.
struct TSweepTurn {
    double Cos;
    double Sin;
    explicit TSweepTurn(double a) : Cos(std::cos(a)), Sin(std::sin(a)) {}
};

QVector3D SweepPoint(double r, double y, const TSweepTurn &turn)
{
    return QVector3D(float(r * turn.Cos), float(y), float(-r * turn.Sin));
}

QVector3D SweepPoint(double r, double y, double a)
{
    return SweepPoint(r, y, TSweepTurn(a));
}

// A (radius, height) direction turned to a sweep angle.
QVector3D SweepVector(const QPointF &v, const TSweepTurn &turn)
{
    return QVector3D(float(v.x() * turn.Cos), float(v.y()), float(-v.x() * turn.Sin));
}

QPointF Normalized(const QPointF &v)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF();
}

double Dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Normals at the two ends of each segment of a line (closed or open), given each segment's own
// normal: where two segments meet at less than the smoothing angle both take their mean.
void EndNormals(const std::vector<QPointF> &segmentNormals, bool closed, bool smooth, double smoothAngle,
                std::vector<QPointF> &atStart, std::vector<QPointF> &atEnd)
{
    const std::size_t count = segmentNormals.size();
    const double cosLimit = std::cos(smoothAngle * DegToRad);
    atStart = segmentNormals;
    atEnd = segmentNormals;
    if (!smooth)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        if (!closed && i + 1 == count)
            break;
        const std::size_t next = (i + 1) % count;
        if (Dot(segmentNormals[i], segmentNormals[next]) >= cosLimit) {
            const QPointF mean = Normalized(segmentNormals[i] + segmentNormals[next]);
            atEnd[i] = mean;
            atStart[next] = mean;
        }
    }
}

void AddQuad(TMeshData &mesh, const QVector3D p[4], const QVector3D n[4], const QVector2D t[4],
             const QVector3D &facing)
{
    mesh.AddFacingTriangle(p[0], p[1], p[2], n[0], n[1], n[2], t[0], t[1], t[2], facing);
    mesh.AddFacingTriangle(p[0], p[2], p[3], n[0], n[2], n[3], t[0], t[2], t[3], facing);
}

std::vector<QPointF> FiniteNodes(const std::vector<QPointF> &nodes)
{
    std::vector<QPointF> result;
    result.reserve(nodes.size());
    for (const QPointF &p : nodes)
        if (std::isfinite(p.x()) && std::isfinite(p.y()) && (result.empty() || result.back() != p))
            result.push_back(p);
    return result;
}

} // namespace SceneSolidsImpl

// ---- extrusion solid --------------------------------------------------------------------------

TContour2D &TSceneExtrusionSolid::AddContour()
{
    Contours.emplace_back();
    return Contours.back();
}

void TSceneExtrusionSolid::BuildMesh(TMeshData &mesh) const
{
    using namespace SceneSolidsImpl;
    std::vector<TContour2D> contours;
    for (const TContour2D &contour : Contours) {
        TContour2D c = CleanContour(contour);
        if (c.size() >= 3)
            contours.push_back(std::move(c));
    }
    if (contours.empty() || !std::isfinite(Height))
        return;
    const double h = Height;
    const float out = NormalDirection == ndInside ? -1.0f : 1.0f;

    if (Parts & espOutside) {
        for (std::size_t ci = 0; ci < contours.size(); ++ci) {
            const TContour2D &c = contours[ci];
            // A contour inside an odd number of others bounds a hole: its walls face into it.
            int depth = 0;
            for (std::size_t other = 0; other < contours.size(); ++other)
                if (other != ci && ContourContains(contours[other], c.front()))
                    ++depth;
            const double side = (ContourArea(c) > 0 ? 1 : -1) * (depth % 2 == 0 ? 1 : -1) * out;
            const std::size_t n = c.size();
            std::vector<QPointF> edgeNormals(n);
            for (std::size_t j = 0; j < n; ++j) {
                const QPointF d = c[(j + 1) % n] - c[j];
                edgeNormals[j] = Normalized(QPointF(d.y(), -d.x())) * side;
            }
            std::vector<QPointF> atStart, atEnd;
            EndNormals(edgeNormals, true, Normals != nsFlat, MinSmoothAngle, atStart, atEnd);
            double along = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const QPointF &a = c[j];
                const QPointF &b = c[(j + 1) % n];
                const double next = along + std::hypot(b.x() - a.x(), b.y() - a.y());
                const QVector3D p[4] = {QVector3D(float(a.x()), float(a.y()), 0),
                                        QVector3D(float(b.x()), float(b.y()), 0),
                                        QVector3D(float(b.x()), float(b.y()), float(h)),
                                        QVector3D(float(a.x()), float(a.y()), float(h))};
                const QVector3D na(float(atStart[j].x()), float(atStart[j].y()), 0);
                const QVector3D nb(float(atEnd[j].x()), float(atEnd[j].y()), 0);
                const QVector3D nv[4] = {na, nb, nb, na};
                const QVector2D t[4] = {{float(along), 0}, {float(next), 0}, {float(next), float(h)},
                                        {float(along), float(h)}};
                AddQuad(mesh, p, nv, t, QVector3D(float(edgeNormals[j].x()), float(edgeNormals[j].y()), 0));
                along = next;
            }
        }
    }

    if (Parts & (espStartPolygon | espStopPolygon)) {
        const std::vector<QPointF> triangles = TessellateContours(contours);
        const float up = (h >= 0 ? 1.0f : -1.0f) * out;
        for (const bool stop : {false, true}) {
            if (!(Parts & (stop ? espStopPolygon : espStartPolygon)))
                continue;
            const QVector3D facing(0, 0, stop ? up : -up);
            const float z = stop ? float(h) : 0.0f;
            for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
                QVector3D p[3];
                QVector2D t[3];
                for (std::size_t k = 0; k < 3; ++k) {
                    p[k] = QVector3D(float(triangles[i + k].x()), float(triangles[i + k].y()), z);
                    t[k] = QVector2D(p[k].x(), p[k].y());
                }
                mesh.AddFacingTriangle(p[0], p[1], p[2], facing, facing, facing, t[0], t[1], t[2], facing);
            }
        }
    }
}

TSceneBounds TSceneExtrusionSolid::LocalBounds() const
{
    TSceneBounds bounds;
    if (!std::isfinite(Height))
        return bounds;
    for (const TContour2D &contour : Contours) {
        const TContour2D c = CleanContour(contour);
        if (c.size() < 3)
            continue;
        for (const QPointF &p : c) {
            bounds.Include(QVector3D(float(p.x()), float(p.y()), 0));
            bounds.Include(QVector3D(float(p.x()), float(p.y()), Height));
        }
    }
    return bounds;
}

// ---- revolution solid -------------------------------------------------------------------------

void TSceneRevolutionSolid::SetSlices(int value)
{
    FSlices = ClampCount(value, MinRevolutionSlices, MaxRevolutionSlices);
}

// The segment count is chosen here. Track data asks for 512 slices per turn, and on a grade for
// 512 × (10 × grade in percent): tens of thousands of segments per piece, far finer than anything
// visible. Instead every segment is made as long as it can be while the mesh stays within
// RevolutionChordTolerance (0.05 mm at plan scale) of the true swept surface:
//  - chord sag: a chord over angle s at radius r lies r (1 − cos(s / 2)) inside its arc;
//  - helix twist: with a climb of p per radian, a quad whose profile segment spans the radii
//    r1..r2 is not flat; splitting it into two triangles leaves the diagonal's middle
//    about |r2 − r1| s p / (4 √(r² + p²)) off the helicoid (r the smaller radius, to be safe).
// The shape is therefore the same within the tolerance as with the data's slice count.
int TSceneRevolutionSolid::SegmentCount() const
{
    using SceneSolidsImpl::DegToRad;
    if (!std::isfinite(StartAngle) || !std::isfinite(StopAngle))
        return 0;
    const double sweepDeg = std::abs(double(StopAngle) - double(StartAngle));
    if (!(sweepDeg > 1e-6))
        return 0;
    const std::vector<QPointF> nodes = SceneSolidsImpl::FiniteNodes(Nodes);
    const double tol = RevolutionChordTolerance;
    double rMax = 0;
    for (const QPointF &p : nodes)
        rMax = std::max(rMax, std::abs(p.x()));
    double step = std::numbers::pi / 2; // never more than a quarter turn per segment
    if (rMax > tol)
        step = std::min(step, 2 * std::acos(1 - tol / rMax));
    const double climb = std::isfinite(YOffsetPerTurn) ? std::abs(double(YOffsetPerTurn)) / (2 * std::numbers::pi) : 0;
    if (climb > 0) {
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            const double r1 = nodes[i].x(), r2 = nodes[i + 1].x();
            const double dr = std::abs(r2 - r1);
            if (dr == 0)
                continue;
            const double r = r1 * r2 <= 0 ? 0 : std::min(std::abs(r1), std::abs(r2));
            step = std::min(step, 4 * tol * std::sqrt(r * r + climb * climb) / (dr * climb));
        }
    }
    const double byTolerance = std::ceil(sweepDeg * DegToRad / step - 1e-9);
    const double bySlices = std::max(1.0, std::ceil(double(FSlices) * sweepDeg / 360.0 - 1e-9));
    const double count = std::clamp(std::min(byTolerance, bySlices), 1.0, double(MaxRevolutionSegments));
    return int(count); // whole and within 1..MaxRevolutionSegments: an exact conversion
}

void TSceneRevolutionSolid::BuildMesh(TMeshData &mesh) const
{
    using namespace SceneSolidsImpl;
    const int segments = SegmentCount();
    const std::vector<QPointF> nodes = FiniteNodes(Nodes);
    if (segments == 0 || nodes.size() < 2 || !std::isfinite(YOffsetPerTurn))
        return;
    const double start = StartAngle;
    const double sweep = double(StopAngle) - start;
    const double sign = sweep > 0 ? 1 : -1;
    std::vector<double> angles(std::size_t(segments) + 1), offsets(angles.size());
    std::vector<TSweepTurn> turns, middles; // at each angle, and half way to the next
    turns.reserve(angles.size());
    middles.reserve(angles.size());
    for (std::size_t k = 0; k < angles.size(); ++k) {
        const double deg = start + sweep * double(k) / segments;
        angles[k] = deg * DegToRad;
        offsets[k] = deg / 360.0 * YOffsetPerTurn;
        turns.emplace_back(angles[k]);
        if (k > 0)
            middles.emplace_back((angles[k - 1] + angles[k]) / 2);
    }

    if (Parts & rspOutside) {
        const std::size_t count = nodes.size() - 1;
        std::vector<QPointF> segmentNormals(count);
        std::vector<double> along(nodes.size(), 0);
        for (std::size_t i = 0; i < count; ++i) {
            const QPointF d = nodes[i + 1] - nodes[i];
            segmentNormals[i] = Normalized(QPointF(-d.y(), d.x())); // left of the run
            along[i + 1] = along[i] + std::hypot(d.x(), d.y());
        }
        std::vector<QPointF> atStart, atEnd;
        EndNormals(segmentNormals, false, Normals != nsFlat, MinSmoothAngle, atStart, atEnd);
        for (std::size_t i = 0; i < count; ++i) {
            const QPointF &a = nodes[i];
            const QPointF &b = nodes[i + 1];
            for (std::size_t k = 0; k < std::size_t(segments); ++k) {
                const TSweepTurn &a0 = turns[k], &a1 = turns[k + 1];
                const QVector3D p[4] = {SweepPoint(a.x(), a.y() + offsets[k], a0),
                                        SweepPoint(b.x(), b.y() + offsets[k], a0),
                                        SweepPoint(b.x(), b.y() + offsets[k + 1], a1),
                                        SweepPoint(a.x(), a.y() + offsets[k + 1], a1)};
                const QVector3D facing = SweepVector(segmentNormals[i], middles[k]);
                QVector3D n[4];
                if (Normals == nsFlat) {
                    n[0] = n[1] = n[2] = n[3] = facing;
                } else {
                    n[0] = SweepVector(atStart[i], a0);
                    n[1] = SweepVector(atEnd[i], a0);
                    n[2] = SweepVector(atEnd[i], a1);
                    n[3] = SweepVector(atStart[i], a1);
                }
                const float u0 = float(k) / float(segments), u1 = float(k + 1) / float(segments);
                const QVector2D t[4] = {{u0, float(along[i])}, {u0, float(along[i + 1])},
                                        {u1, float(along[i + 1])}, {u1, float(along[i])}};
                AddQuad(mesh, p, n, t, facing);
            }
        }
    }

    if ((Parts & (rspStartPolygon | rspStopPolygon)) && nodes.size() >= 3) {
        const std::vector<QPointF> triangles = TessellateContours({nodes});
        for (const bool stop : {false, true}) {
            if (!(Parts & (stop ? rspStopPolygon : rspStartPolygon)))
                continue;
            const std::size_t k = stop ? std::size_t(segments) : 0;
            // Caps face away from the solid: back along the sweep at the start, on at the stop.
            const QVector3D facing = QVector3D(float(turns[k].Sin), 0, float(turns[k].Cos)) *
                                     float(stop ? -sign : sign);
            for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
                QVector3D p[3];
                QVector2D t[3];
                for (std::size_t j = 0; j < 3; ++j) {
                    const QPointF &q = triangles[i + j];
                    p[j] = SweepPoint(q.x(), q.y() + offsets[k], turns[k]);
                    t[j] = QVector2D(float(q.x()), float(q.y()));
                }
                mesh.AddFacingTriangle(p[0], p[1], p[2], facing, facing, facing, t[0], t[1], t[2], facing);
            }
        }
    }
}

TSceneBounds TSceneRevolutionSolid::LocalBounds() const
{
    using SceneSolidsImpl::DegToRad;
    TSceneBounds bounds;
    const std::vector<QPointF> nodes = SceneSolidsImpl::FiniteNodes(Nodes);
    if (nodes.empty() || SegmentCount() == 0 || !std::isfinite(YOffsetPerTurn))
        return bounds;
    double rLo = nodes.front().x(), rHi = rLo, yLo = nodes.front().y(), yHi = yLo;
    for (const QPointF &p : nodes) {
        rLo = std::min(rLo, p.x());
        rHi = std::max(rHi, p.x());
        yLo = std::min(yLo, p.y());
        yHi = std::max(yHi, p.y());
    }
    const double lo = std::min(StartAngle, StopAngle), hi = std::max(StartAngle, StopAngle);
    const double offLo = lo / 360.0 * YOffsetPerTurn, offHi = hi / 360.0 * YOffsetPerTurn;
    const float yMin = float(yLo + std::min(offLo, offHi)), yMax = float(yHi + std::max(offLo, offHi));
    if (hi - lo >= 360 || rLo < 0) {
        const float r = float(std::max(std::abs(rLo), std::abs(rHi)));
        bounds.Include(QVector3D(-r, yMin, -r));
        bounds.Include(QVector3D(r, yMax, r));
        return bounds;
    }
    // An annulus sector: its corners, plus the outer radius wherever the sweep crosses an axis.
    for (const double a : {lo, hi})
        for (const double r : {rLo, rHi}) {
            const QVector3D p = SceneSolidsImpl::SweepPoint(r, 0, a * DegToRad);
            bounds.Include(QVector3D(p.x(), yMin, p.z()));
            bounds.Include(QVector3D(p.x(), yMax, p.z()));
        }
    for (double quarter = std::ceil(lo / 90); quarter * 90 <= hi; quarter += 1) {
        const QVector3D p = SceneSolidsImpl::SweepPoint(rHi, 0, quarter * 90 * DegToRad);
        bounds.Include(QVector3D(p.x(), yMin, p.z()));
    }
    return bounds;
}
