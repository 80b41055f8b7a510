/*
 * Holds the baseboard as a closed ring of whole-number corners in plan units, and edits, tests,
 * draws and converts it to and from text. Corners enter singly and untouched through AddPoint, or
 * all together through SetPoints, which drops repeated neighbours. NormalizeOrientation and
 * RemoveDuplicatePoints call each other; between them the order is settled so that the corners run
 * clockwise on the screen, and DrawDimensions counts on that order to put the lengths outside the
 * outline. Edge i runs from corner i to the next one, the last closing the ring, and both the hit
 * test and InsertPoint use this numbering.
 */
#include "figures/baseboard.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "foundation/settings_rec.h"
#include "platform/canvas.h"
#include "platform/check.h"

namespace BaseboardImpl {

// Length (single precision) and direction in degrees of the edge a → b: the arc cosine of DX / L,
// negated when b has the smaller Y. A zero-length edge gives length 0.
void EdgeGeometry(const TPoint &a, const TPoint &b, float &length, double &angle)
{
    const float dx = float(b.X - a.X), dy = float(b.Y - a.Y);
    length = std::hypot(dx, dy);
    angle = 0;
    if (length == 0)
        return;
    // The clamp keeps a quotient that rounding pushed just past 1 from making the arc cosine NaN.
    // Together with the sign the angle stays within −180 to 180: from (0, 0) to (0, 10) it is 90,
    // to (0, −10) it is −90.
    angle = std::acos(std::clamp(double(dx / length), -1.0, 1.0)) * 180 / 3.14159265358979323846;
    if (b.Y < a.Y)
        angle = -angle;
}

TCoord Polar(const TCoord &c, double r, double degrees)
{
    return PolarPoint(c.X, c.Y, r, double((long double)degrees * DegToRadFactor));
}

TCoord CoordOf(const TPoint &p)
{
    return MakeCoord(p.X, p.Y);
}

// Twice the signed area with Y down the screen: positive when the outline runs clockwise there.
double ScreenWinding(const TPoints &points)
{
    // For the corners (0, 0), (10, 0), (10, 10), (0, 10) the terms are 0, 100, 100 and 0: twice
    // the area, and positive. Multiplying in double keeps large coordinates from overflowing.
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint &a = points[i], &b = points[(i + 1) % points.size()];
        sum += double(a.X) * b.Y - double(b.X) * a.Y;
    }
    return sum;
}

} // namespace BaseboardImpl

using namespace BaseboardImpl;

void TBaseboard::Clear()
{
    Points.clear();
    Selected = 0;
    SelectedPoint = -1;
    ShowPoints = 0;
}

void TBaseboard::AddPoint(const TPoint &point)
{
    Points.push_back(point);
}

// The stored outline can differ from the one given: repeated corners go, and when that leaves
// three of a longer list their order may be reversed as well.
void TBaseboard::SetPoints(const TPoints &points)
{
    Points = points;
    RemoveDuplicatePoints();
}

// Unlike the editing methods, which ignore a wrong index, this one throws.
TPoint TBaseboard::GetPoint(int32_t index) const
{
    if (index < 0 || index >= PointCount())
        throw EKavroError(QStringLiteral("Range check error"));
    return Points[size_t(index)];
}

void TBaseboard::DeleteLastPoint()
{
    if (!Points.empty())
        Points.pop_back();
}

// An outline of exactly three corners is left alone, so a deletion cannot flatten a triangle to a
// line.
void TBaseboard::DeletePoint(int32_t index, bool removeDuplicates)
{
    if (index < 0 || index >= PointCount())
        return;
    if (removeDuplicates)
        RemoveDuplicatePoints();
    // The removal may have shortened the outline under the index.
    if (PointCount() == 3 || index >= PointCount())
        return;
    Points.erase(Points.begin() + index);
    if (PointCount() == 3)
        NormalizeOrientation();
}

// The new corner goes after `index`, so the number of an edge splits that edge: 1 puts it between
// corners 1 and 2. An index of −1 puts it in front of the first corner and is the one value an
// empty outline accepts.
void TBaseboard::InsertPoint(int32_t index, const TPoint &point)
{
    if (index < -1 || index >= PointCount())
        return;
    Points.insert(Points.begin() + (index + 1), point);
}

void TBaseboard::SelectPoint(int32_t index)
{
    SelectedPoint = (index >= 0 && index < PointCount()) ? index : -1;
}

void TBaseboard::Offset(int32_t dx, int32_t dy)
{
    for (TPoint &p : Points) {
        p.X += dx;
        p.Y += dy;
    }
}

// `aboutX` changes the X coordinates, about the vertical line X = `axis`: with the axis at 50 a
// corner at 20 goes to 80. The axis is rounded once beforehand, so mirroring twice gives the same
// corners back. The order is kept, which turns the winding over.
void TBaseboard::Mirror(bool aboutX, double axis)
{
    const int32_t a = DRound(axis);
    for (TPoint &p : Points) {
        if (aboutX)
            p.X = 2 * a - p.X;
        else
            p.Y = 2 * a - p.Y;
    }
}

void TBaseboard::RotateAround(const TCoord &centre, float angle)
{
    // Leaving here spares the corners the trip through polar coordinates and the rounding at its
    // end.
    if (angle == 0)
        return;
    for (TPoint &p : Points) {
        const double r = std::hypot(std::abs(centre.X - p.X), std::abs(centre.Y - p.Y));
        const double e = DirectionAngle(centre, CoordOf(p));
        const TCoord q = Polar(centre, r, e + angle);
        p = TPoint{DRound(q.X), DRound(q.Y)};
    }
}

void TBaseboard::GetBounds(float &minX, float &maxX, float &minY, float &maxY) const
{
    minX = maxX = minY = maxY = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        const float x = float(Points[i].X), y = float(Points[i].Y);
        // The first corner seeds all four limits; otherwise the zeros that stand for an empty
        // outline would stretch the bounds to the origin.
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
}

bool TBaseboard::IsSelfIntersecting(bool drawing) const
{
    const int32_t n = PointCount();
    // Three corners have only edges that share a corner, so nothing can cross.
    if (n < 4)
        return false;
    const auto at = [this](int32_t i) { return CoordOf(Points[size_t(i)]); };
    // These are the edges without the closing one. Neighbours meet in their common corner and
    // would count as crossing, hence the distance of at least 2.
    for (int32_t i = 0; i <= n - 2; ++i)
        for (int32_t j = 0; j <= n - 2; ++j)
            if (std::abs(i - j) >= 2 && SegmentsCross(at(i), at(i + 1), at(j), at(j + 1)))
                return true;
    if (drawing)
        return false;
    // The closing edge touches edges 0 and n − 2 at its ends, so only those between are tested:
    // with five corners, edges 1 and 2.
    for (int32_t j = 1; j <= n - 3; ++j)
        if (SegmentsCross(at(n - 1), at(0), at(j), at(j + 1)))
            return true;
    return false;
}

void TBaseboard::NormalizeOrientation()
{
    if (PointCount() <= 2)
        return;
    // Removal stops at three corners, so the first two exist below; `n` must be taken after it.
    RemoveDuplicatePoints();
    const int32_t n = PointCount();
    float length = 0;
    double angle = 0;
    EdgeGeometry(Points[0], Points[1], length, angle);
    bool keep;
    if (length == 0) {
        // No first edge to test beside: the winding of the whole outline decides (an outline
        // without area keeps its order).
        keep = ScreenWinding(Points) >= 0;
    } else {
        // Probes a point beside the middle of the first edge, on the side that is inside when the
        // order is clockwise. For (0, 0), (100, 0), (100, 100), (0, 100) it is (50, 1), inside, so
        // the order stays; starting (0, 0), (0, 100) it falls left of the outline and the order is
        // reversed. Rounding shifts the point by less than 1.25, so it cannot land on the edge.
        const TCoord m = Polar(CoordOf(Points[0]), length / 2, angle);
        const TCoord t = Polar(m, 1.25, angle + 90);
        keep = PointInPolygon(Points, TPoint{DRound(t.X), DRound(t.Y)});
    }
    if (keep)
        return;
    TPoints reversed(Points.rbegin(), Points.rend());
    const int32_t selected = SelectedPoint;
    SetPoints(reversed);
    // Reversing sends corner k to n − 1 − k, so the selection stays on its corner: 1 of four
    // becomes 2.
    if (selected >= 0 && selected < n)
        SelectedPoint = n - 1 - selected;
}

// One pass with the result of deleting, again and again, the corner after the first corner that
// equals its successor: each deletion joins the kept corner to the one after the deleted one, and the
// first pair always lies at the kept end, so the corners are taken in order and a run of equal
// corners keeps its first. Only when no pair inside the outline is left does the last corner meet the
// first, and then corner 0 goes. The deletion that leaves three corners ends it and turns the outline
// as deleting a corner does. One or two corners that are all equal are each other's successor until
// none is left.
void TBaseboard::RemoveDuplicatePoints()
{
    const size_t n = Points.size();
    if (n == 3)
        return;
    if (n < 3) {
        if (n == 1 || (n == 2 && Points[0] == Points[1]))
            Points.clear();
        return;
    }
    // `kept` is the next place to write, `read` the corner examined, `count` what the outline
    // would have if the rest stayed. A A B B C drops to three at the second B, and C is then
    // copied unexamined, giving A B C.
    size_t count = n, kept = 1, read = 1;
    for (; read < n && count > 3; ++read) {
        if (Points[read] == Points[kept - 1])
            --count;
        else
            Points[kept++] = Points[read];
    }
    for (; read < n; ++read)
        Points[kept++] = Points[read];
    Points.resize(kept);
    // One test is enough: more than three left means the whole outline was examined, so corner 1
    // differs from corner 0 and hence from the last one too.
    if (count > 3 && Points.back() == Points.front()) {
        Points.erase(Points.begin());
        --count;
    }
    // The calls do not go round endlessly, since with three corners this method returns at once.
    if (count == 3)
        NormalizeOrientation();
}

int32_t TBaseboard::PointAtScreen(const TPlanView &view, int32_t x, int32_t y, int32_t tolerance) const
{
    for (int32_t i = 0; i < PointCount(); ++i) {
        const TPoint s = view.PlanToScreen(Points[size_t(i)].X, Points[size_t(i)].Y);
        // The difference is taken in 64 bits because a corner far off the screen could overflow
        // 32. The lowest index wins where corners lie together.
        if (std::abs(int64_t(s.X) - x) <= tolerance && std::abs(int64_t(s.Y) - y) <= tolerance)
            return i;
    }
    return -1;
}

int32_t TBaseboard::EdgeAtScreen(const TPlanView &view, int32_t x, int32_t y, int32_t tolerance) const
{
    const int32_t n = PointCount();
    // The tolerance is in pixels and the band is built in plan units: 5 pixels at zoom 0.5 are 10
    // units.
    const double d = tolerance / view.Zoom;
    for (int32_t i = 0; i < n; ++i) {
        const TPoint &a = Points[size_t(i)], &b = Points[size_t((i + 1) % n)];
        float length = 0;
        double angle = 0;
        EdgeGeometry(a, b, length, angle);
        if (length == 0)
            continue;
        // The edge is lengthened by `d` at both ends and widened by `d` to each side. With d = 10
        // the edge (0, 0)–(100, 0) gets a band from −10 to 110 in X and −10 to 10 in Y.
        const TCoord s = Polar(CoordOf(a), d, angle - 180);
        const TCoord e = Polar(CoordOf(b), d, angle);
        const TPoints band = {view.PlanToScreen(Polar(s, d, angle - 90)), view.PlanToScreen(Polar(e, d, angle - 90)),
                              view.PlanToScreen(Polar(e, d, angle + 90)), view.PlanToScreen(Polar(s, d, angle + 90))};
        if (PointInPolygon(band, TPoint{x, y}))
            return i;
    }
    return -1;
}

// Mode 0 draws the closed outline, 2 only the last edge, any other value the open line. Selection
// red goes before `colour`, and clNone keeps the canvas pen's own colour.
void TBaseboard::Draw(const TDrawContext &dc, int32_t mode, TColor colour, int32_t width) const
{
    const int32_t n = PointCount();
    if (n < 2)
        return;
    TCanvas &canvas = dc.Canvas;
    const TPen saved = canvas.Pen;
    canvas.Pen.Width = width;
    if (Selected)
        canvas.Pen.Color = clRed;
    else if (colour != clNone)
        canvas.Pen.Color = colour;
    const auto screen = [&](int32_t i) { return dc.View.PlanToScreen(Points[size_t(i)].X, Points[size_t(i)].Y); };
    if (mode == 2) {
        const TPoint a = screen(n - 2), b = screen(n - 1);
        canvas.MoveTo(a.X, a.Y);
        canvas.LineTo(b.X, b.Y);
    } else {
        const TPoint first = screen(0);
        canvas.MoveTo(first.X, first.Y);
        for (int32_t i = 1; i < n; ++i) {
            const TPoint p = screen(i);
            canvas.LineTo(p.X, p.Y);
        }
        if (mode == 0)
            canvas.LineTo(first.X, first.Y);
    }
    canvas.Pen.Width = 1;
    // The handles must come before the pen is restored, as DrawHandles fills the selected corner
    // with the pen's colour.
    if (mode == 0 && Selected && ShowPoints)
        DrawHandles(dc, 3);
    canvas.Pen = saved;
}

void TBaseboard::DrawHandles(const TDrawContext &dc, int32_t size) const
{
    TCanvas &canvas = dc.Canvas;
    // Half the handle's side, growing more slowly than the resolution: size 3 gives 3 at 96 pixels
    // per inch and 5 at 192.
    const int32_t h = DRound((long double)(dc.View.PixelsPerInch + 48) * size / 144);
    const TColor entry = canvas.Brush.Color();
    for (int32_t i = 0; i < PointCount(); ++i) {
        const TPoint s = dc.View.PlanToScreen(Points[size_t(i)].X, Points[size_t(i)].Y);
        const bool selected = i == SelectedPoint;
        if (selected) {
            canvas.Brush.SetColor(entry);
            // A frame one pixel outside the square, in the brush colour found on entry, sets the
            // selected handle off.
            canvas.FrameRect(TRect{s.X - h - 1, s.Y - h - 1, s.X + h + 2, s.Y + h + 2});
        }
        canvas.Brush.SetColor(selected ? canvas.Pen.Color : entry);
        canvas.FillRect(TRect{s.X - h, s.Y - h, s.X + h + 1, s.Y + h + 1});
    }
    canvas.Brush.SetColor(entry);
}

void TBaseboard::DrawDimensions(const TDrawContext &dc, bool forPaper) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    int32_t g5 = 5, g3 = 3;
    if (forPaper) {
        g5 = DRound((long double)5 * view.Zoom * 2);
        g3 = DRound((long double)3 * view.Zoom * 2);
    }
    const TBrushStyle savedStyle = canvas.Brush.Style();
    const TFont savedFont = canvas.Font;
    canvas.Brush.SetStyle(bsClear);
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.SetSize(9);
    canvas.Font.Color = Selected ? clRed : clBlue;
    const bool unitsMm = view.DrawOptions().UnitsMm;
    const QString unit = unitsMm ? QStringLiteral("mm") : QStringLiteral("in");
    const QString pattern = unitsMm ? QStringLiteral("%.0f ") : QStringLiteral("%.1f ");
    const int32_t n = PointCount();
    for (int32_t i = 0; i < n; ++i) {
        const TPoint &a = Points[size_t(i)];
        const TPoint &b = Points[size_t(i + 1 < n ? i + 1 : 0)];
        if (i + 1 == n && a == b)
            continue;
        float length = 0;
        double angle = 0;
        EdgeGeometry(a, b, length, angle);
        if (length == 0)
            continue;
        const TCoord m = Polar(CoordOf(a), length / 2, angle);
        const QString text = FormatDelphi(pattern, {double(length / UnitFactor)}) + unit;
        const double w = canvas.TextWidth(text), h = canvas.TextHeight(text);
        const double mx = (m.X + view.OffsetX) * view.Zoom, my = (m.Y + view.OffsetY) * view.Zoom;
        // Rounding to whole degrees lets an almost level or upright edge, say 89.7, take the
        // centred placement.
        const int32_t ra = DRound(angle), rabs = DRound(std::abs(angle));
        double x, y;
        // Each case moves the text away from the inside of a clockwise outline: the top edge (0)
        // has it above, the right one (90) to the right, the bottom one (180) below, the left one
        // (−90) to the left. Slanting edges push it off both ways by the smaller gap.
        if (ra == 0 || rabs == 180 || rabs == 360) {
            x = mx - w / 2;
            y = rabs == 180 ? my + g5 : my - h - g5;
        } else if (rabs == 90 || rabs == 270) {
            y = my - h / 2;
            x = (ra == 90 || ra == -270) ? mx + g5 : mx - w - g5;
        } else if (angle > 0 && angle < 90) {
            x = mx + g3;
            y = my - h - g3;
        } else if (angle > 90 && angle < 180) {
            x = mx + g3;
            y = my + g3;
        } else if (angle > -180 && angle < -90) {
            x = mx - w - g3;
            y = my + g3;
        } else {
            x = mx - w - g3;
            y = my - h - g3;
        }
        canvas.TextOut(DRound(x), DRound(y), text);
    }
    canvas.Brush.SetStyle(savedStyle);
    canvas.Font = savedFont;
}

QString TBaseboard::ToText() const
{
    return BaseboardText(Points);
}

QString BaseboardText(const TPoints &points)
{
    // Two corners give "BB|[0;0][1200;0]", an empty outline just "BB|".
    QString line = QStringLiteral("BB|");
    for (const TPoint &p : points)
        line += QStringLiteral("[%1;%2]").arg(p.X).arg(p.Y);
    return line;
}

TPoints BaseboardPointsFromText(const QString &field)
{
    // The array must be a named local: the view passed on only points into it.
    const QByteArray bytes = field.toUtf8();
    return BaseboardPointsFromText(QByteArrayView(bytes));
}

// The frame characters and the digits are ASCII: a byte of a longer character is none of them, so the
// bytes are cut and read where the text would be.
TPoints BaseboardPointsFromText(QByteArrayView field)
{
    // The field is what follows "BB|", since anything but "[" at the start of an item is refused.
    // One bad item discards the whole outline, so a damaged field and an empty one both give no
    // corners.
    TPoints points;
    QByteArrayView rest = field;
    while (!rest.isEmpty()) {
        if (!rest.startsWith('['))
            return {};
        const qsizetype close = rest.indexOf(']');
        if (close < 0)
            return {};
        // In "[12;-5]" the bracket closes at 6, leaving the five characters "12;-5", split at 2
        // into 12 and −5.
        const QByteArrayView item = rest.sliced(1, close - 1);
        const qsizetype semicolon = item.indexOf(';');
        if (semicolon < 0)
            return {};
        const std::optional<int32_t> x = TryStrToInt(item.first(semicolon));
        const std::optional<int32_t> y = TryStrToInt(item.sliced(semicolon + 1));
        if (!x || !y)
            return {};
        points.push_back({*x, *y});
        rest = rest.sliced(close + 1);
    }
    return points;
}
