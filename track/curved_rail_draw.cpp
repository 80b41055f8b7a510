/** @file curved_rail_draw.cpp The plan-view drawing of the curved piece: bridge deck or roadbed band,
 *  colour fill, accessories, sleepers, rails or centre line, outlines, tunnel portals, separators,
 *  route highlight, label and start tick, each under its drawing flag. Arcs are drawn as chords
 *  0.02 radians apart, ending exactly at the piece's end. */
#include "track/curved_rail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/plain_piece_draw.h"
#include "track/rail_draw_common.h"
#include "track/joint_compat.h"

namespace CurvedRailDrawImpl {

// Angle between two chord points of a drawn arc, radians.
constexpr float ArcStep = 0.02f;
// No arc spans a full turn, so this many steps always pass its end; the bound only stops a piece with
// broken (NaN) geometry from looping for ever.
constexpr int MaxArcSteps = int(6.283185307179586 / 0.02) + 2;

TCoord OnCircle(const TCurvedRail &piece, double radius, double angle)
{
    return TCoord{piece.CenterX + radius * std::cos(angle), piece.CenterY + radius * std::sin(angle)};
}

// The chord points of an arc at the radius: from joint 0's radial in steps of 0.02 radians while the
// running angle has not passed the end radial, at least one. The running angle and joint 0's
// direction are single precision; the exact end point is each caller's. A drawing under the detail
// rule turns the radial from point to point (`turned`) instead of taking a cosine and sine per point.
TCoords ArcPoints(const TCurvedRail &piece, double radius, float arcStep = ArcStep, bool turned = false)
{
    const float direction = float(piece.Joints.at(0).Direction);
    const double end = double((piece.TurnSign * (long double)piece.Angle + direction) * DegToRadFactor)
                       - piece.PhaseOffset;
    const float step = float(piece.TurnSign) * arcStep;
    float theta = float(direction * DegToRadFactor - piece.PhaseOffset);
    TCoords points;
    if (turned) {
        const double span = std::abs(end - double(theta)) / arcStep;
        points.reserve((span < MaxArcSteps ? size_t(span) : size_t(MaxArcSteps)) + 2); // NaN: the bound
        TTurningHeading radial(theta);
        for (int k = 0; k < MaxArcSteps; ++k) {
            points.push_back(radial.At(piece.CenterX, piece.CenterY, radius));
            const float next = theta + step;
            if (piece.TurnSign < 0 ? end >= next : next >= end)
                break;
            // The running angle's own single-precision steps, so that the points follow it exactly.
            radial.Turn(double(next) - double(theta));
            theta = next;
        }
        return points;
    }
    for (int k = 0; k < MaxArcSteps; ++k) {
        points.push_back(OnCircle(piece, radius, theta));
        theta += step;
        if (piece.TurnSign < 0 ? end >= theta : theta >= end)
            break;
    }
    return points;
}

// The chord step of arcs on the view. Under the detail rule, chords shorter than a pixel grow to a pixel and a
// quarter as long as they stray at most a quarter pixel from the arc (sagitta r·step²/8).
float ViewArcStep(const TPlanView &view, double radius)
{
    const double pixelsPerRadian = view.Zoom * radius;
    if (!view.DetailRule || !(pixelsPerRadian * ArcStep < 1))
        return ArcStep;
    const double step = std::min(1.25 / pixelsPerRadian, std::sqrt(8 * 0.25 / pixelsPerRadian));
    return float(std::clamp(step, double(ArcStep), 0.5));
}

// The filled band of half width h along the arc: the inner chord points and the inner end corner,
// then the outer end corner and the outer chord points back to joint 0.
TPoints ArcBand(const TPlanView &view, const TCurvedRail &piece, double h)
{
    const TJunctionPoint &j1 = piece.Joints.at(1);
    const float step = ViewArcStep(view, piece.Radius + h);
    TCoords inner = ArcPoints(piece, piece.Radius - h, step, view.DetailRule);
    TCoords outer = ArcPoints(piece, piece.Radius + h, step, view.DetailRule);
    inner.push_back(DrawingPointBeside(view, j1, piece.TurnSign * h));
    outer.push_back(DrawingPointBeside(view, j1, -piece.TurnSign * h));
    TPoints polygon;
    polygon.reserve(inner.size() + outer.size());
    for (const TCoord &c : inner)
        polygon.push_back(DrawingPixel(view, c));
    for (auto c = outer.rbegin(); c != outer.rend(); ++c)
        polygon.push_back(DrawingPixel(view, *c));
    return polygon;
}

// Draws the arc at the radius as connected lines, ending with a line to `end`; the pen stays at `end`.
void ArcLine(const TDrawContext &dc, const TCurvedRail &piece, double radius, const TCoord &end)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TCoords points = ArcPoints(piece, radius, ViewArcStep(view, radius), view.DetailRule);
    TPoints line;
    line.reserve(points.size() + 1);
    for (const TCoord &c : points)
        line.push_back(DrawingPixel(view, c));
    line.push_back(DrawingPixel(view, end));
    DrawConnectedLines(canvas, line);
}

TCoord At(const TJunctionPoint &joint)
{
    return TCoord{joint.X, joint.Y};
}

// The piece label (name, part number or grade) centred on the middle of the arc and turned along the
// chord there.
void DrawCurvedLabel(const TCurvedRail &piece, const TDrawContext &dc)
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const int32_t drawFlags = dc.Flags;
    // The cheap tests first: at a zoom that fits a large plan the font is too small on every piece.
    if ((drawFlags & TDrawFlag::NoLabel) || std::abs(canvas.Font.Height) <= 4)
        return;
    const TJunctionPoint &j0 = piece.Joints.at(0);
    const double halfTurn = piece.TurnSign * piece.Angle / 2;
    const double phi = double((halfTurn + j0.Direction) * DegToRadFactor) - piece.PhaseOffset;
    const TCoord middle = OnCircle(piece, piece.Radius, phi);
    if (!PointNearRect(view, DRound(middle.X), DRound(middle.Y), view.VisiblePlan, DRound(piece.Metrics.Gauge)))
        return;
    const TDrawOptions options = view.DrawOptions();
    const QString text = PieceLabelText(piece, canvas, options);
    if (text.isEmpty())
        return;
    if (!(canvas.TextWidth(text) < piece.GetLength() * view.Zoom) && !options.LabelsOverlappingAllowed)
        return;

    canvas.Brush.SetStyle(bsClear);
    // The heading at the middle decides whether the text turns half round so that it never reads upside
    // down; it is reduced first, so that arcs past a full turn of heading decide like any other.
    const double d = j0.Direction + halfTurn;
    const double reduced = NormalizeAngle(d);
    const double add = (reduced > 270 || reduced < 90) ? 180 : 0;
    const TSize extent = canvas.TextExtent(text);
    const TPoint anchor = view.PlanToScreen(middle);
    TCoord corner = PolarPoint(anchor.X, anchor.Y, extent.cx / 2.0, double((d + add) * DegToRadFactor));
    corner = PolarPoint(corner.X, corner.Y, extent.cy / 1.7, double((d + 90 + add) * DegToRadFactor));
    const int32_t angle = DRound(-(j0.Direction + 180 + halfTurn + add));
    DrawPieceLabel(canvas, TPoint{DRound(corner.X), DRound(corner.Y)}, angle, text, LabelHasScissors(piece, options));
    canvas.Brush.SetStyle(bsSolid);
}

// The arc from joint 0 to joint 1 for the shared drawing; its lines are arcs about the centre.
class TArcCourse : public TPieceCourse {
public:
    TArcCourse(const TDrawContext &dc, const TCurvedRail &piece)
        : TPieceCourse(dc), Piece(piece), J1(piece.Joints.at(1))
    {
        OuterOutlineOptional = true;
        RouteMarkOnTrack = true;
    }
    TPoints Band(double h) const override { return ArcBand(Dc.View, Piece, h); }
    void AxisLine() const override { ArcLine(Dc, Piece, Piece.Radius, At(J1)); }
    // Along the drawn track, which may lie TrackOffset beside the axis, ending at joint 1.
    void CentreLineWithoutRails() const override
    {
        const TPlanView &view = Dc.View;
        TPoints line{view.PlanToScreen(At(Piece.Joints.at(0)))};
        for (const TCoord &c : ArcPoints(Piece, Piece.Radius - Piece.Metrics.TrackOffset))
            line.push_back(view.PlanToScreen(c));
        line.push_back(view.PlanToScreen(At(J1)));
        DrawConnectedLines(Dc.Canvas, line);
    }
    // The side of joint 0's PointBeside is the outside of the arc for TurnSign 1.
    void Line(double offset, TCourseLineKind kind, double extra) const override
    {
        const double beside = -Piece.TurnSign * (offset + extra);
        const TCoord end = kind == TCourseLineKind::Offset ? TRail::PointBeside(J1, beside)
                                                           : DrawingPointBeside(Dc.View, J1, beside);
        ArcLine(Dc, Piece, Piece.Radius + offset + extra, end);
    }
    void Sleepers(TColor outlineColor, TColor fillColor) const override
    {
        Piece.DrawSleepers(Dc, outlineColor, fillColor);
    }
    void Label() const override { DrawCurvedLabel(Piece, Dc); }
    void StartTick() const override
    {
        const TJunctionPoint &j0 = Piece.Joints.at(0);
        const TPlanView &view = Dc.View;
        const double into = double((j0.Direction - 180) * DegToRadFactor);
        const TPoint a = view.PlanToScreen(PolarPoint(j0.X, j0.Y, view.LibrarySleeperWidth / 4, into));
        const TPoint b = view.PlanToScreen(PolarPoint(j0.X, j0.Y, view.LibrarySleeperWidth / 2, into));
        Dc.Canvas.MoveTo(a.X, a.Y);
        Dc.Canvas.LineTo(b.X, b.Y);
    }

private:
    const TCurvedRail &Piece;
    const TJunctionPoint &J1;
};

} // namespace CurvedRailDrawImpl

void TCurvedRail::Draw(const TDrawContext &dc) const
{
    DrawPlainPiece(dc, *this, CurvedRailDrawImpl::TArcCourse(dc, *this));
}

void TCurvedRail::DrawSleepers(const TDrawContext &dc, TColor outlineColor, TColor fillColor) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TRailMetrics &m = Metrics;
    if (!(m.SleeperHeight > 0) || !(m.SleeperDepth > 0))
        return;
    // One sleeper every 2.6 sleeper depths, the first half a pitch from joint 0.
    const int32_t count = DRound(Radius * (long double)Angle * DegToRadFactor / (m.SleeperDepth * 2.6));
    if (count <= 0)
        return;
    const double direction = double(Joints.at(0).Direction * DegToRadFactor);
    const float delta = float(Angle / count * DegToRadFactor * TurnSign);
    double theta = direction + delta / 2.0 - PhaseOffset;
    const double halfWidth = m.SleeperWidth / 2.0;
    const double halfDepth = m.SleeperDepth / 2.0;
    constexpr double Pi = 3.14159265358979323846;

    if (count >= 2 && SleepersAsBand(view, Radius * Angle * DegToRadFactor / count)) {
        DrawSleeperBand(canvas, CurvedRailDrawImpl::ArcBand(view, *this, halfWidth), outlineColor);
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
    TPoints outlines;
    if (outlinesOnly) {
        // Sleepers thinner than a pixel: double precision places their corners on the same pixels, and
        // the radial of each sleeper and its heading turn from sleeper to sleeper.
        TTurningHeading radial(theta);
        TTurningHeading heading(direction + 0.5 * delta);
        outlines.reserve(size_t(std::min(count, 4096)) * 4); // bounded: a piece read from a file may ask for any count
        for (int32_t i = 1; i <= count; ++i) {
            const TCoord o = radial.At(CenterX, CenterY, Radius + halfWidth);
            const TCoord in = radial.At(CenterX, CenterY, Radius - halfWidth);
            const double dx = halfDepth * heading.Cos();
            const double dy = halfDepth * heading.Sin();
            AddSleeperOutline(outlines, {DrawingPixel(view, o.X + dx, o.Y + dy), DrawingPixel(view, o.X - dx, o.Y - dy),
                                         DrawingPixel(view, in.X - dx, in.Y - dy), DrawingPixel(view, in.X + dx, in.Y + dy)});
            radial.Turn(delta);
            heading.Turn(delta);
        }
    } else {
        for (int32_t i = 1; i <= count; ++i) {
            const TCoord o = CurvedRailDrawImpl::OnCircle(*this, Radius + halfWidth, theta);
            const TCoord in = CurvedRailDrawImpl::OnCircle(*this, Radius - halfWidth, theta);
            theta += delta;
            const double alpha = direction + (i - 0.5) * delta;
            const TPolarHeading ahead(alpha);
            const TPolarHeading back(alpha + Pi);
            canvas.Polygon({view.PlanToScreen(ahead.At(o, halfDepth)), view.PlanToScreen(back.At(o, halfDepth)),
                            view.PlanToScreen(back.At(in, halfDepth)), view.PlanToScreen(ahead.At(in, halfDepth))});
        }
    }
    canvas.Polyline(outlines);
    canvas.Pen.Color = savedPen;
    canvas.Brush.SetColor(savedBrush);
    canvas.Brush.SetStyle(savedStyle);
}
