/*
 * Gathers small helpers for window placement, dates, colours, fonts, temporary folders and plan
 * outlines. Nearly all of them work only from their arguments and the system; the exception is the
 * bridge/tunnel mode, which is read through a button pointer that must be installed first. Window
 * fitting runs one axis routine twice, horizontally and vertically. Outline building settles
 * centre, radii, angles and step before one arc routine walks the outer and then the inner edge.
 */
#include "foundation/window_routines.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QDir>
#include <QFontDatabase>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "platform/paths.h"
#include "foundation/system_routines.h"

namespace WindowRoutinesImpl {

// Borrowed, null until installed. Whoever installs buttons must replace or clear them before
// destroying the object, because GetBridgeTunnelMode calls through this pointer.
const TBridgeTunnelButtons *Buttons = nullptr;

// One arc walk from start to end (radians) at the given radius, the end point always included.
void WalkArc(const TPlanView &view, TPoints &points, double cx, double cy, float radius, double start, double end,
             double step)
{
    // The strict comparison leaves the end angle to the push after the loop, so the last step may
    // be shorter and equal angles give one point.
    for (double a = start; a < end; a += step)
        points.push_back(view.PlanToScreen(std::cos(a) * radius + cx, std::sin(a) * radius + cy));
    points.push_back(view.PlanToScreen(std::cos(end) * radius + cx, std::sin(end) * radius + cy));
}

} // namespace WindowRoutinesImpl

bool IsRunningUnderWine()
{
    return false;
}

bool PointNearRect(const TPlanView &view, int x, int y, const TRect &rect, double tolerance)
{
    if (rect.Left > rect.Right)
        return true;
    // A 64-bit margin keeps the sums below from overflowing int. With tolerance 2 and zoom 1.5 it
    // is 3, so edges 10 and 20 accept x from 7 to 23.
    const int64_t h = DRound(tolerance * view.Zoom);
    return !(x < rect.Left - h || x > rect.Right + h || y < rect.Top - h || y > rect.Bottom + h);
}

double ParseCompactDate(const QString &text)
{
    if (text.size() != 8)
        return -1;
    // Needed because toInt would also accept signs and surrounding spaces.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    const QDate date(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    if (!date.isValid())
        return -1;
    // "18991230" gives 0 and "19000101" gives 2.
    return double(QDate(1899, 12, 30).daysTo(date));
}

TColor ShiftColor(TColor color, int amount)
{
    // Clamping each byte before shifting it back stops a carry into its neighbour: 0x0010F0 plus
    // 32 becomes 0x2030FF.
    const auto shifted = [amount](int byte) { return std::clamp(byte + amount, 0, 255); };
    return shifted(color & 0xFF) | (shifted((color >> 8) & 0xFF) << 8) | (shifted((color >> 16) & 0xFF) << 16);
}

void SetBridgeTunnelButtons(const TBridgeTunnelButtons *buttons)
{
    WindowRoutinesImpl::Buttons = buttons;
}

int GetBridgeTunnelMode()
{
    const TBridgeTunnelButtons *buttons = WindowRoutinesImpl::Buttons;
    if (!buttons)
        return 0;
    if (buttons->BridgeDown())
        return 2;
    return buttons->TunnelDown() ? 1 : 0;
}

void ListFontFamilies(QStringList &list)
{
    list.clear();
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isScalable(family) && !list.contains(family))
            list << family;
}

void ListTrueTypeFonts(QStringList &list)
{
    list.clear();
    // Stricter than ListFontFamilies: isSmoothlyScalable rejects bitmap fonts that can only be
    // scaled coarsely.
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family) && !list.contains(family))
            list << family;
}

QString GetTempFolder()
{
    QString folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString GetProgramTempFolder()
{
    return PrivateTempFolder();
}

void DeleteTempFolder()
{
    DeletePrivateTempFolder();
}

TWindowBox DefaultMainWindowBox(int screenWidth, int screenHeight)
{
    // A 1920 × 1080 screen gives a 1280 × 720 box at left 320, top 180.
    TWindowBox box;
    box.Height = DRound(screenHeight / 1.5);
    box.Width = DRound(screenWidth / 1.5);
    box.Top = (screenHeight - box.Height) / 2;
    box.Left = (screenWidth - box.Width) / 2;
    return box;
}

namespace WindowRoutinesImpl {

// One axis of FitBoxToWorkArea: position and size of the window, edge and extent of the bounds.
void FitAxis(int &pos, int &size, int boundsPos, int boundsSize, int minSize)
{
    if (pos < boundsPos)
        pos = boundsPos;
    // The far edge of the bounds; for the virtual desktop (origin 0 or negative) this is
    // extent − |origin|, its right or bottom edge.
    const int limit = boundsPos + boundsSize;
    if (pos + size > limit) {
        // The minimum counts only once the box crosses the far edge. Position 1500, size 800,
        // limit 1920 and minimum 600 give size 600, then position 1320.
        size = std::max(limit - pos, minSize);
        if (pos + size > limit)
            pos -= pos + size - limit;
    }
}

} // namespace WindowRoutinesImpl

TWindowBox FitBoxToWorkArea(const TWindowBox &window, const TWindowBox &bounds, int minWidth, int minHeight)
{
    TWindowBox box = window;
    WindowRoutinesImpl::FitAxis(box.Left, box.Width, bounds.Left, bounds.Width, minWidth);
    WindowRoutinesImpl::FitAxis(box.Top, box.Height, bounds.Top, bounds.Height, minHeight);
    return box;
}

bool EllipseArcPoints(const TPlanView &view, const TJunctionPoint &joint, const TCoords &coords, int arcFlag,
                      TPoints &points, TPoints *outer, TPoints *inner)
{
    points.clear();
    if (coords.size() < 2)
        return false;
    // Centre: coords[0] along the joint direction + 90° (side) and + 180° (back).
    const TCoord centre = OffsetPoint(joint.X, joint.Y, coords[0].X, coords[0].Y, joint.Direction);
    const double cx = centre.X;
    const double cy = centre.Y;
    const float outerRadius = float(std::fabs(coords[1].X));
    float innerRadius = float(std::fabs(coords[1].Y));

    double start = 0;
    double end = 6.2831855;
    bool sector = false;
    if (coords.size() >= 3 && arcFlag == 1) {
        start = (joint.Direction + coords[2].X) * M_PI / 180;
        end = (joint.Direction + coords[2].Y) * M_PI / 180;
        // WalkArc only counts upwards; unswapped angles would yield just the end point.
        if (end < start)
            std::swap(start, end);
        sector = true;
    }
    // Must precede the ring test below, so that a sector with such an inner radius stays a pie
    // with its centre point.
    if (innerRadius >= outerRadius)
        innerRadius = 0;
    // A ring or ring sector has no centre point.
    if (innerRadius != 0)
        sector = false;

    // About 1.5 points per screen pixel of diameter, between 0.1 and 0.2 radians apart.
    double step = 6.2832 / (double(outerRadius) * 2 * view.Zoom * 1.5);
    // The negated test also catches NaN, and a zero radius, whose step is infinite. Together with
    // the lower limit it guarantees a positive step, without which WalkArc would not end. Radius
    // 10 at zoom 2 gives about 0.105, which stays.
    if (!(step <= 0.2))
        step = 0.2;
    if (step < 0.1)
        step = 0.1;

    TPoints outerPoints;
    if (sector)
        outerPoints.push_back(view.PlanToScreen(cx, cy));
    WindowRoutinesImpl::WalkArc(view, outerPoints, cx, cy, outerRadius, start, end, step);
    TPoints innerPoints;
    if (innerRadius != 0)
        WindowRoutinesImpl::WalkArc(view, innerPoints, cx, cy, innerRadius, start, end, step);

    points = outerPoints;
    // The inner arc is appended backwards so both arcs form one contour: out from start to end,
    // back from end to start. This must happen before the arcs are moved out below.
    points.insert(points.end(), innerPoints.rbegin(), innerPoints.rend());
    if (outer)
        *outer = std::move(outerPoints);
    if (inner)
        *inner = std::move(innerPoints);
    return true;
}
