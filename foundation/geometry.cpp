#include "foundation/geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <QString>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"

// Arithmetic runs in long double (the extended precision the routines are defined in); where a value is
// stored as a double or a single on the way, a `volatile` store or an explicit cast does that rounding.

namespace GeometryImpl {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

// Signed area of the triangle p, q, r: the 3 × 3 determinant with rows (x, y, 1), halved, as a single.
float TriangleArea(float px, float py, float qx, float qy, float rx, float ry)
{
    const long double det = (long double)px * qy + (long double)qx * ry + (long double)rx * py -
                            (long double)rx * qy - (long double)px * ry - (long double)qx * py;
    return float(det / 2);
}

TCoord SweepPoint(const TCoord &centre, float radius, float a)
{
    return TCoord{double(centre.X + (long double)radius * std::cos((long double)a)),
                  double(centre.Y + (long double)radius * std::sin((long double)a))};
}

// One sweep of ArcCoords: a0, a0 + 0.1, … below a1 (accumulated as a single), then exactly a1.
void AppendSweep(TCoords &out, const TCoord &centre, float radius, float a0, float a1)
{
    for (float a = a0; a < a1;) {
        out.push_back(SweepPoint(centre, radius, a));
        const float next = float(a + 0.1L);
        if (!(next > a))
            break;
        a = next;
    }
    out.push_back(SweepPoint(centre, radius, a1));
}

// Walks the text form "[x;y][x;y]…", converting each item as it is reached (so a bad number raises
// even when a later item is malformed); a malformed frame empties the result.
template <typename TList, typename TConvert>
TList ParsePointList(QString text, TConvert convert)
{
    TList out;
    while (!text.isEmpty()) {
        if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
            return {};
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        const QString item = text.mid(1, close - 1);
        const qsizetype semicolon = item.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            return {};
        const auto x = convert(item.left(semicolon));
        out.push_back({x, convert(item.mid(semicolon + 1))});
        text.remove(0, close + 1);
    }
    return out;
}

} // namespace GeometryImpl

// ---- numbers and angles -------------------------------------------------------------------------

long double RoundForUnits(long double x)
{
    return RoundToDigits(Settings.UnitsMm ? 1 : 2, x);
}

// The quotient, its fraction and the product are each stored as doubles: 725 gives 4.999999999999982,
// not 5. The fraction keeps the sign of the quotient (−360 gives −0), and a tiny negative angle gives
// exactly 360 because 360 − 1e−14 rounds to 360.
double NormalizeAngle(double a)
{
    if (a >= 0 && a < 360)
        return a;
    volatile double t = (long double)a / 360;
    double whole = std::trunc(t);
    volatile double fraction = t - whole;
    if (fraction == 0)
        fraction = std::copysign(0.0, t);
    t = (long double)fraction * 360;
    if (t < 0)
        t = (long double)t + 360;
    return t;
}

bool IsNearlyWhole(float v)
{
    return std::fabs((long double)v - std::nearbyint((long double)v)) < 0.0001L;
}

bool SameWithin(double a, double b, double tolerance)
{
    return std::fabs((long double)a - b) <= tolerance;
}

void CycleIndex(int32_t &index, int32_t maximum)
{
    // In 64 bits so that an index at the top of the range wraps to 0 instead of overflowing.
    const int64_t next = int64_t(index) + 1;
    index = next > maximum ? 0 : int32_t(next);
}

// ---- points, distances, directions --------------------------------------------------------------

TCoord MakeCoord(double x, double y)
{
    return TCoord{x, y};
}

namespace GeometryImpl {

// The cosines and sines of the last few angles a routine was given, keyed by the angle's bits (so that
// 0 and -0, whose sines differ in sign, are told apart). Runs of points placed along one heading (a
// piece's outline, a car's parts, the cars of a train on straight track) then take the long-double
// cosine and sine once, which is costly for any angle beyond a quarter turn; the results are those of
// taking them afresh every time. The oldest entry gives way to a new angle.
template <typename TValue, int Size, int Count>
struct TTrigMemoOf {
    uint64_t Keys[Size] = {};
    bool Valid[Size] = {};
    TValue Values[Size][Count] = {};
    int Next = 0;

    // Returns the values kept for `angle`, or null.
    const TValue *Find(double angle) const
    {
        const uint64_t key = std::bit_cast<uint64_t>(angle);
        for (int i = 0; i < Size; ++i)
            if (Valid[i] && Keys[i] == key)
                return Values[i];
        return nullptr;
    }
    // Takes the place of the oldest entry for `angle`; the caller fills in its values.
    TValue *Add(double angle)
    {
        const int i = Next;
        Next = (Next + 1) % Size;
        Keys[i] = std::bit_cast<uint64_t>(angle);
        Valid[i] = true;
        return Values[i];
    }
};
using TTrigMemo = TTrigMemoOf<long double, 4, 4>;
// The same in double precision for CosSinDouble.
using TDoubleTrigMemo = TTrigMemoOf<double, 8, 2>;

} // namespace GeometryImpl

TCoord PolarPoint(double cx, double cy, double r, double a)
{
    thread_local GeometryImpl::TTrigMemo memo;
    const long double *v = memo.Find(a);
    if (!v) {
        long double *w = memo.Add(a);
        w[0] = std::cos((long double)a);
        w[1] = std::sin((long double)a);
        v = w;
    }
    return TCoord{double(cx + (long double)r * v[0]), double(cy + (long double)r * v[1])};
}

void CosSinDouble(double a, double &c, double &s)
{
    thread_local GeometryImpl::TDoubleTrigMemo memo;
    const double *v = memo.Find(a);
    if (!v) {
        double *w = memo.Add(a);
        w[0] = std::cos(a);
        w[1] = std::sin(a);
        v = w;
    }
    c = v[0];
    s = v[1];
}

TCoord PolarPointDouble(double cx, double cy, double r, double a)
{
    double c = 0, s = 0;
    CosSinDouble(a, c, s);
    return TCoord{cx + r * c, cy + r * s};
}

TCoord OffsetPoint(double x0, double y0, double side, double back, double heading)
{
    thread_local GeometryImpl::TTrigMemo memo;
    const long double *v = memo.Find(heading);
    if (!v) {
        const long double h1 = NormalizeAngle(double((long double)heading + 90)) * DegToRadFactor;
        const long double h2 = NormalizeAngle(double((long double)heading + 180)) * DegToRadFactor;
        long double *w = memo.Add(heading);
        w[0] = std::cos(h1);
        w[1] = std::sin(h1);
        w[2] = std::cos(h2);
        w[3] = std::sin(h2);
        v = w;
    }
    return TCoord{double(x0 + side * v[0] + back * v[2]), double(y0 + side * v[1] + back * v[3])};
}

double PointDistance(double x1, double y1, double x2, double y2)
{
    const long double dx = (long double)x2 - x1;
    const long double dy = (long double)y2 - y1;
    return double(std::sqrt(dx * dx + dy * dy));
}

double CoordDistance(const TCoord &p1, const TCoord &p2)
{
    return PointDistance(p1.X, p1.Y, p2.X, p2.Y);
}

double JointDistance(const TJunctionPoint &j1, const TJunctionPoint &j2)
{
    return PointDistance(j1.X, j1.Y, j2.X, j2.Y);
}

double DirectionAngle(const TCoord &p1, const TCoord &p2)
{
    const long double dx = (long double)p2.X - p1.X;
    const long double dy = (long double)p2.Y - p1.Y;
    const volatile double len = std::hypot(dx, dy);
    if (len == 0)
        return 0;
    // Rounding can put the ratio just outside [−1, 1], where the arc cosine has no value.
    const long double ratio = std::clamp(dx / len, -1.0L, 1.0L);
    volatile double d = std::acos(ratio) * (180 / GeometryImpl::Pi);
    if (p2.Y < p1.Y)
        d = -d;
    return d;
}

double DirectionAngleDouble(const TCoord &p1, const TCoord &p2)
{
    const double dx = p2.X - p1.X;
    const double dy = p2.Y - p1.Y;
    if (dx == 0 && dy == 0)
        return 0;
    // The arc tangent gives (−180, 180] as DirectionAngle does: +180 for a direction straight back.
    return std::atan2(dy, dx) * (180 / std::numbers::pi);
}

bool SameJoint(const TJunctionPoint &j1, const TJunctionPoint &j2)
{
    return j1.X == j2.X && j1.Y == j2.Y && j1.Z == j2.Z && j1.Direction == j2.Direction &&
           j1.Owner == j2.Owner && j1.Neighbour == j2.Neighbour && j1.Structure == j2.Structure;
}

// ---- lines and polygons -------------------------------------------------------------------------

void LineThroughPoints(const TCoord &p1, const TCoord &p2, double &a, double &b, double &c)
{
    a = double((long double)p1.Y - p2.Y);
    b = double((long double)p2.X - p1.X);
    c = double((long double)p1.X * p2.Y - (long double)p2.X * p1.Y);
}

bool IntersectLines(double a1, double b1, double c1, double a2, double b2, double c2, double &x, double &y)
{
    const long double det = (long double)a1 * b2 - (long double)a2 * b1;
    if (det > -1e-6L && det < 1e-6L)
        return false;
    x = double(((long double)b1 * c2 - (long double)c1 * b2) / det);
    y = double(((long double)c1 * a2 - (long double)a1 * c2) / det);
    return true;
}

double DistancePointToLine(const TCoord &p, const TCoord &l1, const TCoord &l2)
{
    const long double ey = (long double)l2.Y - l1.Y;
    const long double ex = (long double)l1.X - l2.X;
    const long double num = ey * p.X + ex * p.Y + (long double)l1.Y * l2.X - (long double)l1.X * l2.Y;
    return double(std::fabs(num) / std::sqrt(ey * ey + ex * ex));
}

bool SegmentsCross(const TCoord &a1, const TCoord &a2, const TCoord &b1, const TCoord &b2)
{
    const float a1x = float(a1.X), a1y = float(a1.Y), a2x = float(a2.X), a2y = float(a2.Y);
    const float b1x = float(b1.X), b1y = float(b1.Y), b2x = float(b2.X), b2y = float(b2.Y);
    const float t1 = GeometryImpl::TriangleArea(a1x, a1y, a2x, a2y, b1x, b1y);
    const float t2 = GeometryImpl::TriangleArea(a1x, a1y, a2x, a2y, b2x, b2y);
    const long double p12 = (long double)t1 * t2;
    if (p12 > 0)
        return false;
    const float t3 = GeometryImpl::TriangleArea(b1x, b1y, b2x, b2y, a1x, a1y);
    const float t4 = GeometryImpl::TriangleArea(b1x, b1y, b2x, b2y, a2x, a2y);
    const long double p34 = (long double)t3 * t4;
    if (p34 > 0)
        return false;
    return p12 != 0 || p34 != 0;
}

double PolygonArea(const TCoords &points)
{
    const size_t n = points.size();
    if (n < 3)
        return 0;
    volatile double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const TCoord &pi = points[i];
        const TCoord &pj = points[i == 0 ? n - 1 : i - 1];
        sum = sum + ((long double)pj.X * pi.Y - (long double)pi.X * pj.Y);
    }
    return double(sum * 0.5L);
}

// Counts the crossings of the row through q on each side; q is inside only when both counts are odd.
// The counters are full integers: a row of a complex outline may cross it hundreds of times.
bool PointInPolygon(const TPoints &polygon, TPoint q)
{
    if (polygon.empty())
        return false;
    int64_t left = 0;
    int64_t right = 0;
    auto countEdge = [&](const TPoint &a, const TPoint &b) {
        if (!((a.Y <= q.Y && q.Y < b.Y) || (b.Y <= q.Y && q.Y < a.Y)))
            return;
        // Differences in 64 bits: screen points far apart must not overflow.
        const volatile double xc = (long double)(int64_t(b.X) - a.X) / (int64_t(b.Y) - a.Y) *
                                       (int64_t(q.Y) - a.Y) + a.X;
        if (q.X > xc)
            ++left;
        else if (q.X < xc)
            ++right;
    };
    for (size_t i = 1; i < polygon.size(); ++i)
        countEdge(polygon[i - 1], polygon[i]);
    if (!(polygon.back() == polygon.front()))
        countEdge(polygon.back(), polygon.front());
    return (left % 2 == 1) && (right % 2 == 1);
}

TRect PointsBounds(const TPoints &points)
{
    if (points.empty())
        return TRect{};
    TRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPoint &p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

// ---- 45-degree snapping -------------------------------------------------------------------------

// The switch between axis and diagonal lies where one offset is exactly twice the other; that exact
// ratio still snaps to the diagonal. Equal offsets take the vertical/diagonal branch.
void SnapPoint45(double &x, double &y, double ax, double ay)
{
    const long double dx = std::fabs((long double)x - ax);
    const long double dy = std::fabs((long double)y - ay);
    if (dx > dy) {
        if (dx > 2 * dy)
            y = ay;
        else
            y = double(y > ay ? ay + dx : ay - dx);
    } else {
        if (dy > 2 * dx)
            x = ax;
        else
            x = double(x > ax ? ax + dy : ax - dy);
    }
}

void SnapScreenPoint45(int32_t ax, int32_t ay, int32_t &x, int32_t &y)
{
    const int64_t dx = std::abs(int64_t(x) - ax);
    const int64_t dy = std::abs(int64_t(y) - ay);
    if (dx > dy) {
        if (2 * dy < dx)
            y = ay;
        else
            y = int32_t(y > ay ? ay + dx : ay - dx);
    } else {
        if (2 * dx < dy)
            x = ax;
        else
            x = int32_t(x > ax ? ax + dy : ax - dy);
    }
}

// ---- coordinate lists ---------------------------------------------------------------------------

TPoints ReversePoints(const TPoints &points)
{
    return TPoints(points.rbegin(), points.rend());
}

TCoords ReverseCoords(const TCoords &coords)
{
    return TCoords(coords.rbegin(), coords.rend());
}

void RotatePointOrder(TPoints &points, bool lastToFirst)
{
    if (points.empty())
        return;
    if (lastToFirst)
        std::rotate(points.rbegin(), points.rbegin() + 1, points.rend());
    else
        std::rotate(points.begin(), points.begin() + 1, points.end());
}

TPoints ConcatPoints(const std::vector<TPoints> &lists)
{
    TPoints out;
    for (const TPoints &list : lists)
        out.insert(out.end(), list.begin(), list.end());
    return out;
}

TCoords ConcatCoords(const std::vector<TCoords> &lists)
{
    TCoords out;
    for (const TCoords &list : lists)
        out.insert(out.end(), list.begin(), list.end());
    return out;
}

void InsertPoint(TPoints &points, const TPoint &point, int32_t index)
{
    if (index < 0 || size_t(index) > points.size())
        return;
    points.insert(points.begin() + index, point);
}

// Each element is a step from the point placed before it (the first from (x0, y0)): X runs along
// heading + 90°, Y along heading + 180°.
TCoords TransformCoords(const TCoords &coords, double x0, double y0, double heading)
{
    TCoords out;
    out.reserve(coords.size());
    TCoord o{x0, y0};
    for (const TCoord &e : coords) {
        o = OffsetPoint(o.X, o.Y, e.X, e.Y, heading);
        out.push_back(o);
    }
    return out;
}

TPoints CoordsToScreenPoints(const TPlanView &view, const TCoords &coords, double x0, double y0, double heading)
{
    TPoints out;
    out.reserve(coords.size());
    for (const TCoord &c : TransformCoords(coords, x0, y0, heading))
        out.push_back(view.PlanToScreen(c));
    return out;
}

TPoints TrianglePoints(const TPlanView &view, const TJunctionPoint &joint, double size)
{
    TPoints out;
    for (const long double turn : {0.0L, -120.0L, 120.0L}) {
        const long double a = ((long double)joint.Direction + turn) * DegToRadFactor;
        out.push_back(view.PlanToScreen(PolarPoint(joint.X, joint.Y, size, double(a))));
    }
    return out;
}

TCoords CircleCoords(int32_t cx, int32_t cy, double r, double step)
{
    TCoords out;
    for (float a = 0; a < 2 * GeometryImpl::Pi;) {
        out.push_back(TCoord{double(cx + r * std::cos((long double)a)), double(cy + r * std::sin((long double)a))});
        // Stops on a step that does not advance a (not positive, NaN, or lost in single precision),
        // which would otherwise loop for ever.
        const float next = float(a + (long double)step);
        if (!(next > a))
            break;
        a = next;
    }
    return out;
}

// The outer sweep (after the centre, for a pie) followed by the inner sweep backwards makes one closed
// outline. Only angle switch 1 with a third spec element makes a sector; an inner radius not below the
// outer one is dropped, and a ring is never a pie.
TCoords ArcCoords(const TJunctionPoint &joint, uint8_t angleSwitch, const TCoords &spec)
{
    if (spec.size() < 2)
        return {};
    const TCoord centre = OffsetPoint(joint.X, joint.Y, spec[0].X, spec[0].Y, joint.Direction);
    const float outer = float(std::fabs(spec[1].X));
    float inner = float(std::fabs(spec[1].Y));
    float a0 = 0;
    float a1 = float(2 * GeometryImpl::Pi);
    bool pie = false;
    if (spec.size() >= 3 && angleSwitch == 1) {
        a0 = float(((long double)joint.Direction + spec[2].X) * DegToRadFactor);
        a1 = float(((long double)joint.Direction + spec[2].Y) * DegToRadFactor);
        if (a1 < a0)
            std::swap(a0, a1);
        pie = true;
    }
    if (inner >= outer)
        inner = 0;
    else if (inner != 0)
        pie = false;

    TCoords out;
    if (pie)
        out.push_back(centre);
    GeometryImpl::AppendSweep(out, centre, outer, a0, a1);
    if (inner != 0) {
        TCoords innerList;
        GeometryImpl::AppendSweep(innerList, centre, inner, a0, a1);
        out.insert(out.end(), innerList.rbegin(), innerList.rend());
    }
    return out;
}

// ---- text form ----------------------------------------------------------------------------------

TCoords StrToCoords(const QString &text)
{
    return GeometryImpl::ParsePointList<TCoords>(text, [](const QString &t) { return StrToFloatDot(t); });
}

TPoints StrToPoints(const QString &text)
{
    return GeometryImpl::ParsePointList<TPoints>(text, [](const QString &t) { return StrToIntDelphi(t); });
}
