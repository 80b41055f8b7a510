#include "track/road_markings.h"

#include <cmath>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "platform/canvas.h"
#include "track/joint_compat.h"
#include "track/curved_rail.h"
#include "track/rail.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace RoadMarkingsImpl {

// Samples of one arc strip: a sweep below 360 degrees needs at most 315 at 0.02 radians; the bound
// only stops a damaged direction or radius from sampling forever.
constexpr int32_t MaxStripSamples = 4096;
// Samples of one dash on an arc before it is closed by a chord.
constexpr int32_t MaxDashSamples = 100;

// Screen point of the arc's circle of radius r at radial angle theta (radians).
TPoint OnArc(const TPlanView &view, const TCurvedRail &piece, double r, double theta)
{
    return view.PlanToScreen(piece.CenterX + r * std::cos(theta), piece.CenterY + r * std::sin(theta));
}

// Whether an angle sampled from joint 0 has passed the end angle, in the sense the arc runs.
bool Passed(const TCurvedRail &piece, double end, double theta)
{
    return piece.Hand != 0 ? end >= theta : end <= theta;
}

// Colour of the tunnel-portal marks of roads, and of a selected road's marks.
constexpr TColor PortalColor = 0x404040;
constexpr TColor SelectedPortalColor = 0x0000FF;

} // namespace RoadMarkingsImpl

bool IsRoadMarking(const TRailAccessory &record)
{
    return record.Shape == asProfile2D && record.Points.size() >= 3 && record.Points[0].X == 1.0;
}

TRoadMarking ReadRoadMarking(const TRailAccessory &record)
{
    TRoadMarking m;
    m.Dash = record.Points.at(1).X;
    m.Gap = record.Points.at(1).Y;
    m.Offset = record.Points.at(2).X;
    m.Width = record.Points.at(2).Y;
    return m;
}

TColor RoadColor(const TRail &piece)
{
    return piece.Color == clNone ? DefaultRoadColor : piece.Color;
}

TColor MarkingColor(const QString &text)
{
    try {
        return ParseColorName(text);
    } catch (const EConvertError &) {
        return clNone;
    }
}

int32_t RoadDashCount(double length, double period)
{
    const int32_t n = DRound((long double)length / period);
    return n > MaxRoadDashes ? MaxRoadDashes : n;
}

void ForEachRoadMarking2D(const TDrawContext &dc, const TRail &piece, TColor selectionColor,
                          const std::function<void(const TRailAccessory &)> &draw)
{
    TCanvas &canvas = dc.Canvas;
    const bool selected = DrawnSelected(piece.Selected, dc.Flags);
    for (const TRailAccessories &group : piece.Accessories) {
        if (group.empty() || !group.front().Enabled || !group.front().Show2D)
            continue;
        for (const TRailAccessory &record : group) {
            if (!IsRoadMarking(record))
                continue;
            const TColor own = MarkingColor(record.FillColourText);
            TColor c = !selected ? own : own == clDefault ? piece.Color : selectionColor;
            if (c == clDefault)
                c = piece.Color;
            if (c == clNone)
                c = DefaultRoadColor;
            canvas.Pen.Color = c;
            canvas.Brush.SetColor(c);
            draw(record);
        }
    }
}

void ForEachRoadMarking3D(const TRail &piece, const std::function<void(const TRailAccessory &)> &build)
{
    for (const TRailAccessories &group : piece.Accessories) {
        if (group.empty() || !group.front().Enabled)
            continue;
        for (const TRailAccessory &record : group) {
            if (IsRoadMarking(record))
                build(record);
        }
    }
}

// The angles run in single precision from joint 0's direction (itself first rounded to single), as
// the curved track's own drawing samples its arc, so band and track outline meet.
void ArcStripPoints(const TPlanView &view, const TCurvedRail &piece, double first, double second, TPoints &firstList, TPoints &secondList)
{
    using RoadMarkingsImpl::OnArc;
    const TJunctionPoint &j0 = piece.Joints.at(0);
    const TJunctionPoint &j1 = piece.Joints.at(1);
    const double s = piece.TurnSign;
    const double end = (s * piece.Angle + j0.Direction) * double(DegToRadFactor) - piece.PhaseOffset;
    float theta = float(double(float(j0.Direction)) * double(DegToRadFactor) - piece.PhaseOffset);
    firstList.clear();
    secondList.clear();
    int32_t samples = 0;
    do {
        firstList.push_back(OnArc(view, piece, piece.Radius + first, theta));
        secondList.push_back(OnArc(view, piece, piece.Radius + second, theta));
        theta = float(double(theta) + s * 0.02);
    } while (!RoadMarkingsImpl::Passed(piece, end, theta) && ++samples < RoadMarkingsImpl::MaxStripSamples);
    firstList.push_back(view.PlanToScreen(TRail::PointBeside(j1, -first * s)));
    secondList.push_back(view.PlanToScreen(TRail::PointBeside(j1, -second * s)));
}

TPoints StripPolygon(const TPoints &firstList, const TPoints &secondList)
{
    TPoints polygon = firstList;
    polygon.insert(polygon.end(), secondList.rbegin(), secondList.rend());
    return polygon;
}

// Each dash is a rectangle D long and M wide centred on the marking's centre line; the centres run
// from half a period after the start joint to half a period before the far one.
void DrawDashedMarking(const TDrawContext &dc, const TStraightRail &piece, const TRoadMarking &marking)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const double period = marking.Dash + marking.Gap;
    const int32_t n = RoadDashCount(piece.Length, period);
    if (n <= 0)
        return;
    const TJunctionPoint &start = piece.Joints.at(size_t(piece.StartJoint == 1 ? 1 : 0));
    const double s = start.Direction;
    const double rad = double(DegToRadFactor);
    const double h = period / 2;
    const double e = n >= 2 ? (piece.Length - 2 * h) / (n - 1) : 0;
    const double halfDash = marking.Dash / 2;
    double a = h;
    for (int32_t i = 0; i < n; ++i) {
        const TCoord c = PolarPoint(start.X, start.Y, a, (s + 180) * rad);
        const TCoord p = PolarPoint(c.X, c.Y, -marking.Offset + marking.Width / 2, (s + 90) * rad);
        const TCoord q = PolarPoint(c.X, c.Y, -marking.Offset - marking.Width / 2, (s + 90) * rad);
        canvas.Polygon({view.PlanToScreen(PolarPoint(p.X, p.Y, halfDash, s * rad)),
                        view.PlanToScreen(PolarPoint(p.X, p.Y, halfDash, (s + 180) * rad)),
                        view.PlanToScreen(PolarPoint(q.X, q.Y, halfDash, (s + 180) * rad)),
                        view.PlanToScreen(PolarPoint(q.X, q.Y, halfDash, s * rad))});
        a += e;
    }
}

// The corners beside the joints: B(joint, d) lies towards the joint's direction + 90, so the signs
// differ between the joints and with the start joint, which decides the side a positive offset means.
void DrawSolidMarking(const TDrawContext &dc, const TStraightRail &piece, const TRoadMarking &marking)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TJunctionPoint &j0 = piece.Joints.at(0);
    const TJunctionPoint &j1 = piece.Joints.at(1);
    const double o = marking.Offset;
    const double m = marking.Width / 2;
    TCoord corners[4];
    if (piece.StartJoint == 1) {
        corners[0] = TRail::PointBeside(j0, o + m);
        corners[1] = TRail::PointBeside(j1, -o - m);
        corners[2] = TRail::PointBeside(j1, m - o);
        corners[3] = TRail::PointBeside(j0, o - m);
    } else {
        corners[0] = TRail::PointBeside(j0, m - o);
        corners[1] = TRail::PointBeside(j1, o - m);
        corners[2] = TRail::PointBeside(j1, m + o);
        corners[3] = TRail::PointBeside(j0, -o - m);
    }
    canvas.Polygon({view.PlanToScreen(corners[0]), view.PlanToScreen(corners[1]), view.PlanToScreen(corners[2]),
                    view.PlanToScreen(corners[3])});
}

// The period is a share of the sweep (t), so the dashes fill the arc evenly whatever its length; each
// dash covers |D| of the marking's own circle, from a quarter of a period into its period.
void DrawDashedMarking(const TDrawContext &dc, const TCurvedRail &piece, const TRoadMarking &marking)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    using RoadMarkingsImpl::OnArc;
    const double r = piece.Radius + marking.Offset;
    const double rad = double(DegToRadFactor);
    const int32_t n = RoadDashCount(r * piece.Angle * rad, std::fabs(marking.Dash) + marking.Gap);
    if (n <= 0)
        return;
    const double s = piece.TurnSign;
    const double delta = std::fabs(marking.Dash) / r * s;
    const float t = float(piece.Angle / n * rad * s);
    float a = float(piece.Joints.at(0).Direction * rad + double(t) / 4 - piece.PhaseOffset);
    const double outer = r + marking.Width / 2;
    const double inner = r - marking.Width / 2;
    TPoints first, second;
    for (int32_t i = 0; i < n; ++i) {
        first.clear();
        second.clear();
        const double end = double(a) + delta;
        float theta = a;
        int32_t samples = 0;
        do {
            first.push_back(OnArc(view, piece, outer, theta));
            second.push_back(OnArc(view, piece, inner, theta));
            theta = float(double(theta) + s * 0.01);
            ++samples;
        } while (!RoadMarkingsImpl::Passed(piece, end, theta) && samples <= RoadMarkingsImpl::MaxDashSamples);
        first.push_back(OnArc(view, piece, outer, end));
        second.push_back(OnArc(view, piece, inner, end));
        canvas.Polygon(StripPolygon(first, second));
        a = float(double(a) + double(t));
    }
}

void DrawSolidMarking(const TDrawContext &dc, const TCurvedRail &piece, const TRoadMarking &marking)
{
    TPoints first, second;
    ArcStripPoints(dc.View, piece, marking.Offset + marking.Width / 2, marking.Offset - marking.Width / 2, first, second);
    dc.Canvas.Polygon(StripPolygon(first, second));
}

// The mark is drawn at the neighbour's joint where the road leaves a tunnel for a piece that is not in
// it. A neighbour that does not link back has no joint to mark.
void DrawRoadTunnelMarks(const TDrawContext &dc, const TRail &piece, double roadWidth)
{
    for (int32_t i = 0; i < 2 && i < piece.JointCount(); ++i) {
        TJunctionPoint other;
        if (!TunnelPortalJoint(piece, piece.Joints[size_t(i)], other))
            continue;
        DrawPathTunnelPortal(dc, other,
                             DrawnSelected(piece.Selected, dc.Flags) ? RoadMarkingsImpl::SelectedPortalColor
                                                                     : RoadMarkingsImpl::PortalColor,
                             roadWidth, piece.Metrics.SleeperHeight);
    }
}

double RoadMarkingThickness(const TRailAccessory &record, double scale)
{
    if (record.Height != 0)
        return record.Height;
    // A scale of 0 (or a damaged one) would make an endless film.
    return 120 / (scale > 0 ? scale : 120) * 0.15;
}

TColor RoadMarkingColor3D(const TRailAccessory &record, TColor roadColor, bool pathKeyword)
{
    if (pathKeyword && record.Colour3D.toUpper() == QLatin1String("CLPATH"))
        return roadColor;
    const TColor c = MarkingColor(record.FillColourText);
    return c == clNone ? DefaultRoadColor : c;
}
