#include "track/rail_draw_common.h"

#include <algorithm>
#include <cmath>

#include "foundation/canvas_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail.h"

bool IsUndrawnMetrics(const TRailMetrics &metrics)
{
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
    if (j0.Structure == 2 && j1.Structure == 2 && !(drawFlags & TDrawFlag::NoBed)) {
        const TBrush savedBrush = canvas.Brush;
        canvas.Brush.SetColor(clSilver);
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
    canvas.Brush.SetBitmap(nullptr);
    canvas.Brush.SetColor(inTunnel ? ShiftColor(piece.Color, 96) : piece.Color);
    FillWithoutOutline(canvas, band((drawFlags & TDrawFlag::NoOutline) ? piece.Metrics.Gauge / 2
                                                                       : piece.Metrics.SleeperWidth / 2.0));
    canvas.Brush = savedBrush;
}

bool SleepersAsBand(const TPlanView &view, double pitch)
{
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

void AddSleeperOutline(TPoints &line, const TPoints &corners)
{
    line.insert(line.end(), corners.begin(), corners.end());
    line.push_back(corners.front());
}

TPolarHeading::TPolarHeading(long double radians)
    : Cos(std::cos(radians)), Sin(std::sin(radians))
{
}

int32_t RailPenWidth(const TPlanView &view, const TRailMetrics &metrics)
{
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
        if (pieceColor == clNone || ShiftColor(pieceColor, 96) == clWhite)
            return clSilver;
        return ShiftColor(pieceColor, 128);
    }
    return penColor;
}

QString PieceLabelText(const TRail &piece, TCanvas &canvas, double gradeLength)
{
    QString text;
    switch (Settings.LabelContent) {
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
        const float g = length > 0 ? std::fabs(float((j1.Z - j0.Z) / length * 1000)) : 0.0f;
        if (Settings.GradientsInPercent)
            return g == 0 ? QStringLiteral("0%") : FormatDelphi(QStringLiteral("%.1f%%"), {double(g / 10)});
        return FormatDelphi(QStringLiteral("%d%s"), {int64_t(DRound(g)), PerMilleSign});
    }
    default:
        return QString();
    }
    if (piece.PropFlags & TRailProp::Cut)
        text = (UnderWine ? QStringLiteral("8><") : WingdingsIndent(canvas)) + text;
    return text;
}

bool LabelHasScissors(const TRail &piece)
{
    return (piece.PropFlags & TRailProp::Cut) && Settings.LabelContent < 2 && !UnderWine;
}

void DrawPieceLabel(TCanvas &canvas, TPoint at, int32_t angle, const QString &text, bool scissors)
{
    const TColor savedColor = canvas.Font.Color;
    if (std::abs(canvas.Font.Height) > 7) {
        static constexpr TPoint HaloOffsets[] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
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
