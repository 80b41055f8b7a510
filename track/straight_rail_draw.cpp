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
#include "track/plain_piece_draw.h"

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

    const TDrawOptions options = view.DrawOptions();
    QString text;
    if (vehicle) {
        if (options.VehicleLabels2D)
            text = SelectLanguageText(piece.Name);
        // A vehicle's name must fit on its body.
        double room = 0;
        if (VehicleRoom(piece, view.Zoom, room) && !(room > canvas.TextWidth(text)))
            text.clear();
    } else {
        text = PieceLabelText(piece, canvas, options);
    }
    if (text.isEmpty())
        return;
    if (!(canvas.TextWidth(text) < piece.GetLength() * view.Zoom || options.LabelsOverlappingAllowed || vehicle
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
                   LabelHasScissors(piece, options) && !vehicle);
    canvas.Font.Height = savedHeight;
    canvas.Brush.SetStyle(bsSolid);
}

// The straight from joint 0 to joint 1 for the shared drawing.
class TStraightCourse : public TPieceCourse {
public:
    TStraightCourse(const TDrawContext &dc, const TStraightRail &piece)
        : TPieceCourse(dc), Piece(piece), J0(piece.Joints.at(0)), J1(piece.Joints.at(1))
    {
        // The offsets are measured on the defined start's side, so a turned piece mirrors them.
        OffsetSign = piece.StartJoint != 0 ? -1 : 1;
        AccessoriesWithTaO = true;
    }
    TPoints Band(double h) const override { return StraightRailDrawImpl::Band(Dc.View, J0, J1, h); }
    void AxisLine() const override { PlanLine(Dc, At(J0), At(J1)); }
    void CentreLineWithoutRails() const override { AxisLine(); }
    void Line(double offset, TCourseLineKind kind, double extra) const override
    {
        const double o = offset + extra;
        if (kind == TCourseLineKind::Rail)
            PlanLine(Dc, DrawingPointBeside(Dc.View, J0, o), DrawingPointBeside(Dc.View, J1, -o));
        else
            PlanLine(Dc, TRail::PointBeside(J0, o), TRail::PointBeside(J1, -o));
    }
    void Sleepers(TColor outlineColor, TColor fillColor) const override
    {
        Piece.DrawSleepers(Dc, outlineColor, fillColor);
    }
    void Label() const override { DrawStraightLabel(Piece, Dc); }
    void StartTick() const override
    {
        const double travel = J0.Direction - 180;
        const double width = Dc.View.LibrarySleeperWidth;
        PlanLine(Dc, Along(At(J0), travel, width / 20), Along(At(J0), travel, width / 4));
    }

private:
    const TStraightRail &Piece;
    const TJunctionPoint &J0;
    const TJunctionPoint &J1;
};

} // namespace StraightRailDrawImpl

void TStraightRail::Draw(const TDrawContext &dc) const
{
    DrawPlainPiece(dc, *this, StraightRailDrawImpl::TStraightCourse(dc, *this));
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
