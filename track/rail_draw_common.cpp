/*
 * These helpers sit between a piece's own geometry and the canvas: the caller supplies the piece,
 * its shape as a band function and the drawing context, and the helpers decide which fills, lines
 * and colours appear. Those that change the pen, brush or font put it back, so calls can follow
 * one another without carrying state over. Where the view's detail rule is on, small distances
 * measured in pixels select cheaper drawings, and side points come from a small per-thread cache.
 */
#include "track/rail_draw_common.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/canvas_routines.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail.h"

bool IsUndrawnMetrics(const TRailMetrics &metrics)
{
    // All three values must match exactly; gauge 0 alone does not make a piece undrawn.
    return metrics.Gauge == 0 && metrics.Scale == 1 && metrics.Producer == QLatin1String("^");
}

void FillWithoutOutline(TCanvas &canvas, const TPoints &polygon)
{
    const TPenStyle savedStyle = canvas.Pen.Style;
    canvas.Pen.Style = psClear;
    canvas.Polygon(polygon);
    canvas.Pen.Style = savedStyle;
}

void DrawTrackBed(const TDrawContext &dc, const TRail &piece, const TPieceBand &band)
{
    TCanvas &canvas = dc.Canvas;
    const int32_t drawFlags = dc.Flags;
    if (piece.PropFlags & TRailProp::NoRoadbed)
        return;
    const TJunctionPoint &j0 = piece.Joints.at(0);
    const TJunctionPoint &j1 = piece.Joints.at(1);
    const TRailMetrics &m = piece.Metrics;
    // Both ends must be on a bridge. A piece with a bridge at one end only goes on to the roadbed
    // test, while a full bridge never gets ballast, because its deck takes this branch first.
    if (j0.Structure == 2 && j1.Structure == 2 && !(drawFlags & TDrawFlag::NoBed)) {
        const TBrush savedBrush = canvas.Brush;
        canvas.Brush.SetColor(clSilver);
        // The band takes a half width: gauge 16.5 gives 24.75 to each side, a deck 49.5 wide.
        FillWithoutOutline(canvas, band(1.5 * m.Gauge));
        canvas.Brush = savedBrush;
    } else if ((drawFlags & TDrawFlag::Roadbed) && !(drawFlags & TDrawFlag::NoBed)
               && !(piece.PropFlags & TRailProp::NoRoadbed2D)) {
        const bool inTunnel = j0.Structure == 1 && j1.Structure == 1;
        const TBrush savedBrush = canvas.Brush;
        canvas.Brush.SetBitmap(inTunnel ? dc.View.Brushes.CheckerNoise : dc.View.Brushes.Noise);
        FillWithoutOutline(canvas, band(m.SleeperWidth / 1.25));
        canvas.Brush = savedBrush;
    }
}

void DrawColorFill(const TDrawContext &dc, const TRail &piece, const TPieceBand &band)
{
    TCanvas &canvas = dc.Canvas;
    const int32_t drawFlags = dc.Flags;
    if (!(drawFlags & TDrawFlag::ColorFill) || piece.Color == clNone)
        return;
    const bool inTunnel = piece.Joints.at(0).Structure == 1 && piece.Joints.at(1).Structure == 1;
    const TBrush savedBrush = canvas.Brush;
    // Drops a pattern the brush may still carry, so that the plain colour fills the band.
    canvas.Brush.SetBitmap(nullptr);
    canvas.Brush.SetColor(inTunnel ? ShiftColor(piece.Color, 96) : piece.Color);
    FillWithoutOutline(canvas, band((drawFlags & TDrawFlag::NoOutline) ? piece.Metrics.Gauge / 2
                                                                       : piece.Metrics.SleeperWidth / 2.0));
    canvas.Brush = savedBrush;
}

bool SleepersAsBand(const TPlanView &view, double pitch)
{
    // A pitch of 5 mm at zoom 0.3 is 1.5 pixels and becomes a band; at zoom 0.5 it is 2.5 pixels
    // and the sleepers stay single. The sign of the pitch does not matter.
    return view.DetailRule && std::abs(pitch) * view.Zoom < 2;
}

bool LinesMerge(const TPlanView &view, double distance)
{
    return view.DetailRule && std::abs(distance) * view.Zoom < 0.5;
}

void DrawSleeperBand(TCanvas &canvas, const TPoints &band, TColor color)
{
    const TColor savedPen = canvas.Pen.Color;
    const TBrush savedBrush = canvas.Brush;
    // Pen and brush get the same colour so that edge and fill form one surface. The pen's width
    // and style stay as the caller set them.
    canvas.Pen.Color = color;
    canvas.Brush.SetColor(color);
    canvas.Brush.SetStyle(bsSolid);
    canvas.Polygon(band);
    canvas.Pen.Color = savedPen;
    canvas.Brush = savedBrush;
}

bool SleepersAsOutlines(const TPlanView &view, double depth)
{
    return view.DetailRule && std::abs(depth) * view.Zoom < 1;
}

namespace RailDrawCommonImpl {

// The way a line walks its pixels: along its longer axis (the horizontal one when both are as long),
// 0 rightwards, 1 downwards, 2 leftwards, 3 upwards; −1 for a line shorter than two pixels.
int LineWay(const TPoint &from, const TPoint &to)
{
    // Widened first, since the difference of two 32-bit coordinates can overflow 32 bits.
    const int64_t dx = int64_t(to.X) - from.X;
    const int64_t dy = int64_t(to.Y) - from.Y;
    if (std::max(std::abs(dx), std::abs(dy)) < 2)
        return -1;
    // From (0,0), a line to (5,-3) gives 0 and one to (2,-6) gives 3. The longer difference is at
    // least 2 here, so its sign is always defined.
    return std::abs(dx) < std::abs(dy) ? (dy > 0 ? 1 : 3) : (dx > 0 ? 0 : 2);
}

} // namespace RailDrawCommonImpl

void DrawConnectedLines(TCanvas &canvas, const TPoints &points)
{
    using RailDrawCommonImpl::LineWay;
    if (points.empty())
        return;
    const TPen &pen = canvas.Pen;
    // In a mode that combines with what is already there, a corner pixel drawn twice could differ
    // from one drawn once, so only copying pens qualify.
    const bool polylines = pen.Width <= 1 && pen.Mode == pmCopy && (pen.Style == psSolid || pen.Style == psInsideFrame);
    // A polyline covers the pixels of its lines drawn one by one while they all walk the same way and are
    // at least two pixels long; where the way changes it fills a pixel at the corner that the lines leave
    // out. So the points go in stretches of one way, and a lone line on its own.
    size_t k = 0;
    // Neighbouring stretches share a point: k starts one and end closes it. For (0,0), (10,1),
    // (20,3), (20,12) the ways are 0, 0, 1, so the first three points go as a polyline and the
    // last line is drawn alone.
    while (k + 1 < points.size()) {
        size_t end = k + 1;
        const int way = polylines ? LineWay(points[k], points[k + 1]) : -1;
        if (way >= 0)
            while (end + 1 < points.size() && LineWay(points[end], points[end + 1]) == way)
                ++end;
        if (end - k >= 2) {
            canvas.Polyline(TPoints(points.begin() + ptrdiff_t(k), points.begin() + ptrdiff_t(end) + 1));
        } else {
            canvas.MoveTo(points[k].X, points[k].Y);
            canvas.LineTo(points[end].X, points[end].Y);
        }
        k = end;
    }
    // Sets the final pen position whichever call drew the last stretch; for a single point this is
    // all that happens.
    canvas.MoveTo(points.back().X, points.back().Y);
}

void AddSleeperOutline(TPoints &line, const std::array<TPoint, 4> &corners)
{
    // Enter at the end nearer to where the line stands, so that the stretch runs along that end's side.
    const auto distance = [](const TPoint &a, const TPoint &b) {
        return std::abs(int64_t(a.X) - b.X) + std::abs(int64_t(a.Y) - b.Y);
    };
    // The empty test must come first, because back() needs a point. A tie goes to the first end.
    const bool fromFirstEnd = line.empty() || distance(line.back(), corners[0]) <= distance(line.back(), corners[3]);
    const TPoint &in = fromFirstEnd ? corners[0] : corners[3];
    const TPoint &across = fromFirstEnd ? corners[3] : corners[0];
    const TPoint &back = fromFirstEnd ? corners[2] : corners[1];
    const TPoint &out = fromFirstEnd ? corners[1] : corners[2];
    line.push_back(in);
    line.push_back(across);
    // With corners (0,0), (1,0), (1,9), (0,9) and an empty line, the points added are (0,0),
    // (0,9), (1,9), (1,0), so the line leaves at the end it entered. If both ends collapse to one
    // pixel each, it stops after crossing and leaves at the far end.
    if (!(corners[0] == corners[1] && corners[2] == corners[3])) {
        line.push_back(back);
        line.push_back(out);
    }
}

TPolarHeading::TPolarHeading(long double radians)
    : Cos(std::cos(radians)), Sin(std::sin(radians))
{
}

TTurningHeading::TTurningHeading(double radians)
    : CosValue(std::cos(radians)), SinValue(std::sin(radians))
{
}

void TTurningHeading::Turn(double step)
{
    // The initial step 0 already matches cosine 1 and sine 0, so turning by 0 at the start needs
    // no calculation.
    if (step != Step) {
        Step = step;
        StepCos = std::cos(step);
        StepSin = std::sin(step);
    }
    // This is the angle addition rule. The new cosine waits in a local because the sine still
    // needs the old one; rounding errors add up over many turns.
    const double c = CosValue * StepCos - SinValue * StepSin;
    SinValue = SinValue * StepCos + CosValue * StepSin;
    CosValue = c;
}

TCoord DrawingPointBeside(const TPlanView &view, const TJunctionPoint &joint, double distance)
{
    if (!view.DetailRule)
        return TRail::PointBeside(joint, distance);
    // A drawing asks for several points beside the same joint in a row.
    struct TSide {
        // NaN equals nothing, so an unused slot can never be taken for a match.
        double Direction = std::numeric_limits<double>::quiet_NaN();
        double Cos = 1;
        double Sin = 0;
    };
    // Two slots let a drawing alternate between two joint directions without recalculating; a
    // third direction replaces the slots in turn. Being per thread, they need no lock.
    static thread_local TSide sides[2];
    static thread_local int next = 0;
    TSide *side = joint.Direction == sides[0].Direction ? &sides[0] : joint.Direction == sides[1].Direction ? &sides[1] : nullptr;
    if (!side) {
        side = &sides[next];
        next = 1 - next;
        // The side direction is the heading plus 90 degrees: for direction 0, a distance of 10
        // adds about 10 to Y and nothing noticeable to X.
        const double a = double(((long double)joint.Direction + 90) * DegToRadFactor);
        *side = TSide{joint.Direction, std::cos(a), std::sin(a)};
    }
    return TCoord{joint.X + distance * side->Cos, joint.Y + distance * side->Sin};
}

int32_t RailPenWidth(const TPlanView &view, const TRailMetrics &metrics)
{
    // A rail width of 1 at zoom 0.3 would round to 0, so the minimum keeps the line at one pixel.
    return std::max(1, DRound((long double)metrics.RailWidth * view.Zoom));
}

int32_t RouteMarkPenWidth(const TPlanView &view, const TRailMetrics &metrics)
{
    return std::max(2, DRound((long double)metrics.Gauge / 2 * view.Zoom));
}

TColor SleeperOutlineColor(TColor penColor, TColor pieceColor)
{
    if (penColor == clBlack)
        return pieceColor == clNone ? clGray : ShiftColor(pieceColor, -64);
    if (penColor == clGray) {
        // 96 is also the shift DrawColorFill applies in a tunnel, so a piece whose fill turns
        // white there gets silver, like one without a colour.
        if (pieceColor == clNone || ShiftColor(pieceColor, 96) == clWhite)
            return clSilver;
        return ShiftColor(pieceColor, 128);
    }
    return penColor;
}

QString PieceLabelText(const TRail &piece, TCanvas &canvas, const TDrawOptions &options, double gradeLength)
{
    QString text;
    switch (options.LabelContent) {
    case 0:
        text = SelectLanguageText(piece.Name);
        break;
    case 1:
        text = piece.PartNumber;
        break;
    case 2: {
        const TJunctionPoint &j0 = piece.Joints.at(0);
        const TJunctionPoint &j1 = piece.Joints.at(1);
        // The grade in per mille, in single precision as the status bar shows it; a piece without
        // length has no grade (and must not print a NaN).
        const double length = gradeLength < 0 ? piece.GetLength() : gradeLength;
        // The sign is dropped, so the label does not tell up from down. A rise of 15 over 500
        // gives 30, shown as 30 per mille or 3.0%.
        const float g = length > 0 ? std::fabs(float((j1.Z - j0.Z) / length * 1000)) : 0.0f;
        if (options.GradientsInPercent)
            return g == 0 ? QStringLiteral("0%") : FormatDelphi(QStringLiteral("%.1f%%"), {double(g / 10)});
        return FormatDelphi(QStringLiteral("%d%s"), {int64_t(DRound(g)), PerMilleSign});
    }
    default:
        return QString();
    }
    // Only name and part number get here, as the other cases have returned. The room left must
    // agree with LabelHasScissors, which decides whether the mark is drawn into it.
    if (piece.PropFlags & TRailProp::Cut)
        text = (UnderWine ? QStringLiteral("8><") : WingdingsIndent(canvas)) + text;
    return text;
}

bool LabelHasScissors(const TRail &piece, const TDrawOptions &options)
{
    // Under Wine the text itself already starts with the "8><" sign, so no separate mark is
    // wanted.
    return (piece.PropFlags & TRailProp::Cut) && options.LabelContent < 2 && !UnderWine;
}

void DrawPieceLabel(TCanvas &canvas, TPoint at, int32_t angle, const QString &text, bool scissors)
{
    const TColor savedColor = canvas.Font.Color;
    // Font heights can be negative, hence the absolute value.
    if (std::abs(canvas.Font.Height) > 7) {
        static constexpr TPoint HaloOffsets[] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
        // The whole halo is drawn before the label, so that none of its shifted copies covers the
        // final text or mark.
        canvas.Font.Color = canvas.Brush.Color();
        if (scissors)
            for (const TPoint &o : HaloOffsets)
                TextOutAngle(canvas, at.X + o.X, at.Y + o.Y, angle, ScissorsMark);
        for (const TPoint &o : HaloOffsets)
            DrawRotatedText(canvas, at.X + o.X, at.Y + o.Y, angle, text);
    }
    canvas.Font.Color = canvas.Pen.Color;
    if (scissors)
        TextOutAngle(canvas, at.X, at.Y, angle, ScissorsMark);
    DrawRotatedText(canvas, at.X, at.Y, angle, text);
    canvas.Font.Color = savedColor;
}
