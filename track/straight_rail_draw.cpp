/** @file straight_rail_draw.cpp The plan-view drawing of the straight piece and the buffer stop:
 *  bed, colour fill, accessories, sleepers, rails, outline, tunnel portals, separators, route mark,
 *  label and start tick, each under its drawing flag. */
#include "track/straight_rail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail_draw_common.h"
#include "track/joint_compat.h"

namespace StraightRailDrawImpl {

// The point `distance` mm from `from` along the heading (degrees).
TCoord Along(const TCoord &from, double heading, double distance)
{
    return PolarPoint(from.X, from.Y, distance, double((long double)heading * DegToRadFactor));
}

TCoord At(const TJunctionPoint &joint)
{
    return TCoord{joint.X, joint.Y};
}

// The band of half width h along the piece on the screen: the two corners on one side, then the
// two on the other (joint 0's side offset and joint 1's opposite one lie on the same side).
TPoints Band(const TPlanView &view, const TJunctionPoint &j0, const TJunctionPoint &j1, double h)
{
    return {DrawingPixel(view, DrawingPointBeside(view, j0, h)), DrawingPixel(view, DrawingPointBeside(view, j1, -h)),
            DrawingPixel(view, DrawingPointBeside(view, j1, h)), DrawingPixel(view, DrawingPointBeside(view, j0, -h))};
}

// A line between two plan points with the current pen.
void PlanLine(const TDrawContext &dc, const TCoord &from, const TCoord &to)
{
    const TPoint a = DrawingPixel(dc.View, from);
    const TPoint b = DrawingPixel(dc.View, to);
    dc.Canvas.MoveTo(a.X, a.Y);
    dc.Canvas.LineTo(b.X, b.Y);
}

// Room a vehicle label has on its body: (y − x / 2) / scale × zoom pixels from the first outline point
// of the first "<RCM>" record of the first group; none without such a record.
bool VehicleRoom(const TRail &piece, double zoom, double &room)
{
    if (piece.Accessories.empty())
        return false;
    for (const TRailAccessory &r : piece.Accessories.front()) {
        if (r.Name != QLatin1String("<RCM>"))
            continue;
        if (r.Points.empty())
            return false;
        const TCoord &p = r.Points.front();
        room = (p.Y - p.X / 2) / piece.Metrics.Scale * zoom;
        return true;
    }
    return false;
}

// The piece label (name, part number or grade; a vehicle's name on its body), centred on the middle of
// the piece and turned along it.
void DrawStraightLabel(const TStraightRail &piece, const TDrawContext &dc)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const int32_t drawFlags = dc.Flags;
    const TJunctionPoint &j0 = piece.Joints.at(0);
    const TRailMetrics &m = piece.Metrics;
    const bool vehicle = piece.PropFlags & TRailProp::VehiclePart;
    // Sections of a flexible piece that must stay unlabelled carry the name "\0".
    if (piece.Name == QString(QChar(0)))
        return;
    // The cheap tests first: at a zoom that fits a large plan the font is too small on every piece.
    if ((drawFlags & TDrawFlag::NoLabel) && !vehicle)
        return;
    if (std::abs(canvas.Font.Height) <= 4)
        return;
    const TCoord middle = Along(At(j0), j0.Direction - 180, piece.Length / 2);
    if (!PointNearRect(view, DRound(middle.X), DRound(middle.Y), view.VisiblePlan, DRound(m.Gauge)))
        return;

    QString text;
    if (vehicle) {
        if (Settings.VehicleLabels2D)
            text = SelectLanguageText(piece.Name);
        // A vehicle's name must fit on its body.
        double room = 0;
        if (VehicleRoom(piece, view.Zoom, room) && !(room > canvas.TextWidth(text)))
            text.clear();
    } else {
        text = PieceLabelText(piece, canvas);
    }
    if (text.isEmpty())
        return;
    if (!(canvas.TextWidth(text) < piece.GetLength() * view.Zoom || Settings.LabelsOverlappingAllowed || vehicle
          || (piece.PropFlags & TRailProp::Easement)))
        return;

    canvas.Brush.SetStyle(bsClear);
    const int32_t savedHeight = canvas.Font.Height;
    if (vehicle)
        canvas.Font.Height = -DRound((m.Gauge + 1) * view.Zoom);
    // Centred on the middle of the piece and always running with increasing X, never upside down.
    const double d = j0.Direction;
    const double flip = d > 270 ? 180 : (d >= 90 ? 0 : 180);
    const TSize extent = canvas.TextExtent(text);
    const double sx = ((long double)view.OffsetX + middle.X) * view.Zoom;
    const double sy = ((long double)view.OffsetY + middle.Y) * view.Zoom;
    const TCoord corner = Along(Along({sx, sy}, d + flip, extent.cx / 2.0), d + 90 + flip, extent.cy / 2.0);
    const int32_t angle = DRound(-(d + 180 + flip));
    DrawPieceLabel(canvas, TPoint{DRound(corner.X), DRound(corner.Y)}, angle, text,
                   LabelHasScissors(piece) && !vehicle);
    canvas.Font.Height = savedHeight;
    canvas.Brush.SetStyle(bsSolid);
}

} // namespace StraightRailDrawImpl

void TStraightRail::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const int32_t drawFlags = dc.Flags;
    using namespace StraightRailDrawImpl;
    const TRailMetrics &m = Metrics;
    if (IsUndrawnMetrics(m))
        return;
    const TJunctionPoint j0 = Joints.at(0);
    const TJunctionPoint j1 = Joints.at(1);
    const bool inTunnel = j0.Structure == 1 && j1.Structure == 1;

    // Bed: the silver bridge deck three gauges wide, or else the ballast band under the sleepers.
    const TPieceBand band = [&](double h) { return Band(view, j0, j1, h); };
    DrawTrackBed(dc, *this, band);
    if (drawFlags & TDrawFlag::Roadbed)
        DrawAccessories(dc, true);

    // A piece inside a tunnel is drawn grey when the painter gave the ordinary black pen.
    const bool greyPen = inTunnel && canvas.Pen.Color == clBlack;
    if (greyPen)
        canvas.Pen.Color = clGray;

    DrawColorFill(dc, *this, band);

    const bool accessoriesShown = !(drawFlags & TDrawFlag::NoAccessories) || (PropFlags & TRailProp::TaO);
    if (accessoriesShown)
        DrawAccessories(dc, false);

    if ((drawFlags & TDrawFlag::Sleepers) && m.SleeperOption >= 0 && !(PropFlags & TRailProp::NoSleepers))
        DrawSleepers(dc, SleeperOutlineColor(canvas.Pen.Color, Color), clSilver);

    const int32_t savedWidth = canvas.Pen.Width;
    if (drawFlags & TDrawFlag::NoRails) {
        if (drawFlags & TDrawFlag::CenterLine) {
            canvas.Pen.Width = RailPenWidth(view, m);
            PlanLine(dc, {j0.X, j0.Y}, {j1.X, j1.Y});
            canvas.Pen.Width = savedWidth;
        }
    } else {
        canvas.Pen.Width = RailPenWidth(view, m);
        const double half = m.Gauge / 2;
        if (LinesMerge(view, m.Gauge)) {
            PlanLine(dc, {j0.X, j0.Y}, {j1.X, j1.Y});
        } else {
            PlanLine(dc, DrawingPointBeside(view, j0, half), DrawingPointBeside(view, j1, -half));
            PlanLine(dc, DrawingPointBeside(view, j0, -half), DrawingPointBeside(view, j1, half));
        }
        if ((drawFlags & TDrawFlag::CenterRail) && m.HasCenterRail) {
            if (m.TrackOffset == 0) {
                PlanLine(dc, {j0.X, j0.Y}, {j1.X, j1.Y});
            } else {
                // The offset is measured on the defined start's side, so a turned piece mirrors it.
                const double p = StartJoint != 0 ? -1 : 1;
                PlanLine(dc, PointBeside(j0, -m.TrackOffset * p), PointBeside(j1, m.TrackOffset * p));
            }
        }
        canvas.Pen.Width = savedWidth;
    }

    if (!(drawFlags & TDrawFlag::NoOutline)) {
        const double half = m.SleeperWidth / 2.0;
        PlanLine(dc, PointBeside(j0, half), PointBeside(j1, -half));
        PlanLine(dc, PointBeside(j0, -half), PointBeside(j1, half));
        if (m.SecondTrackOffset != 0 && m.SecondTrackWidth > 0) {
            const double p = StartJoint != 0 ? -1 : 1;
            const double o = m.SecondTrackOffset;
            const double w = m.SecondTrackWidth / 2.0;
            PlanLine(dc, PointBeside(j0, -o * p + w), PointBeside(j1, p * o - w));
            PlanLine(dc, PointBeside(j0, -o * p - w), PointBeside(j1, p * o + w));
        }
    }

    DrawNeighbourTunnelPortal(dc, *this, j0);
    DrawNeighbourTunnelPortal(dc, *this, j1);

    if (!(drawFlags & TDrawFlag::NoJoints)) {
        DrawJointMarker(dc, j0, 0);
        DrawJointMarker(dc, j1, 0);
    }
    if (accessoriesShown)
        DrawAccessoriesOnTop(dc);

    if (drawFlags & TDrawFlag::RouteMark) {
        const TColor savedColor = canvas.Pen.Color;
        canvas.Pen.Color = Settings.TurnoutRoutes2DColor;
        canvas.Pen.Width = RouteMarkPenWidth(view, m);
        PlanLine(dc, {j0.X, j0.Y}, {j1.X, j1.Y});
        canvas.Pen.Color = savedColor;
        canvas.Pen.Width = savedWidth;
    }

    DrawStraightLabel(*this, dc);

    if (!(drawFlags & TDrawFlag::NoStartTick)) {
        const double travel = j0.Direction - 180;
        const double width = view.LibrarySleeperWidth;
        PlanLine(dc, Along(At(j0), travel, width / 20), Along(At(j0), travel, width / 4));
    }

    if (greyPen)
        canvas.Pen.Color = clBlack;
}

void TStraightRail::DrawSleepers(const TDrawContext &dc, TColor outlineColor, TColor fillColor) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    using StraightRailDrawImpl::At;
    const TRailMetrics &m = Metrics;
    if (!(m.SleeperHeight > 0) || !(m.SleeperDepth > 0))
        return;
    int32_t count = 0;
    double first = 0;
    double spacing = 0;
    if (SleeperLayout.size() == 3) {
        count = DRound(SleeperLayout[0]);
        first = SleeperLayout[1];
        spacing = SleeperLayout[2];
    } else {
        count = DRound(Length / (2.6 * m.SleeperDepth));
        first = 1.3 * m.SleeperDepth;
        if (count < 2) {
            first = Length / 2;
            spacing = 0;
        } else {
            spacing = (Length - 2 * first) / (count - 1);
        }
    }

    if (count >= 2 && SleepersAsBand(view, spacing)) {
        DrawSleeperBand(canvas, StraightRailDrawImpl::Band(view, Joints.at(0), Joints.at(1), m.SleeperWidth / 2.0),
                        outlineColor);
        return;
    }
    const TColor savedPen = canvas.Pen.Color;
    const TColor savedBrush = canvas.Brush.Color();
    canvas.Pen.Color = outlineColor;
    canvas.Brush.SetColor(fillColor);
    const TBrushStyle savedStyle = canvas.Brush.Style();
    const bool outlinesOnly = SleepersAsOutlines(view, m.SleeperDepth);
    if (outlinesOnly)
        canvas.Brush.SetStyle(bsClear);
    const TJunctionPoint &start = Joints.at(size_t(StartJoint == 0 ? 0 : 1));
    const double travel = start.Direction + 180;
    const double halfWidth = m.SleeperWidth / 2.0;
    const double halfDepth = m.SleeperDepth / 2.0;
    // Every sleeper lies across the same heading: its sine and cosine are taken once per piece.
    const auto radians = [](double degrees) { return double((long double)degrees * DegToRadFactor); };
    TPoints outlines;
    if (outlinesOnly) {
        // Sleepers thinner than a pixel: double precision places their corners on the same pixels. The
        // side headings are the travel heading turned by a quarter: (sin, −cos) to the left, (−sin, cos)
        // to the right.
        const double heading = radians(travel);
        const double fc = std::cos(heading);
        const double fs = std::sin(heading);
        const double dx = halfDepth * fc;
        const double dy = halfDepth * fs;
        outlines.reserve(size_t(std::clamp(count, 0, 4096)) * 4); // bounded: a piece read from a file may ask for any count
        for (int32_t k = 0; k < count; ++k) {
            const double along = first + k * spacing;
            const double cx = start.X + along * fc;
            const double cy = start.Y + along * fs;
            const double ax = cx + halfWidth * fs;
            const double ay = cy - halfWidth * fc;
            const double bx = cx - halfWidth * fs;
            const double by = cy + halfWidth * fc;
            AddSleeperOutline(outlines, {DrawingPixel(view, ax - dx, ay - dy), DrawingPixel(view, ax + dx, ay + dy),
                                         DrawingPixel(view, bx + dx, by + dy), DrawingPixel(view, bx - dx, by - dy)});
        }
    } else {
        const TPolarHeading forward(radians(travel));
        const TPolarHeading left(radians(travel - 90));
        const TPolarHeading right(radians(travel + 90));
        for (int32_t k = 0; k < count; ++k) {
            const TCoord c = forward.At(At(start), first + k * spacing);
            const TCoord a = left.At(c, halfWidth);
            const TCoord b = right.At(c, halfWidth);
            canvas.Polygon({view.PlanToScreen(forward.At(a, -halfDepth)), view.PlanToScreen(forward.At(a, halfDepth)),
                            view.PlanToScreen(forward.At(b, halfDepth)), view.PlanToScreen(forward.At(b, -halfDepth))});
        }
    }
    canvas.Polyline(outlines);
    canvas.Pen.Color = savedPen;
    canvas.Brush.SetColor(savedBrush);
    canvas.Brush.SetStyle(savedStyle);
}
