#include "track/rail_draw_common.h"

#include <algorithm>
#include <cmath>

#include "foundation/canvas_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/window_routines.h"
#include "mainwindow/view_state.h"
#include "platform/canvas.h"
#include "track/plan_draw_context.h"
#include "track/rail.h"

bool IsUndrawnMetrics(const TRailMetrics &metrics)
{
    return metrics.Gauge == 0 && metrics.Scale == 1 && metrics.Producer == QLatin1String("^");
}

int32_t RailPenWidth(const TRailMetrics &metrics)
{
    return std::max(1, DRound((long double)metrics.RailWidth * ViewZoom));
}

int32_t RouteMarkPenWidth(const TRailMetrics &metrics)
{
    return std::max(2, DRound((long double)metrics.Gauge / 2 * ViewZoom));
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

QString PieceLabelText(const TRail &piece, TCanvas &canvas)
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
        // The grade in per mille, in single precision as the status bar shows it.
        const float g = std::fabs(float((j1.Z - j0.Z) / piece.GetLength() * 1000));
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
