/*
 * Builds the text pieces of a figure's plan line; vertex lists go through FigureReal, so
 * coordinates share its rounding and its handling of non-finite values and negative zero.
 */
#include "figures/figure_lines.h"

#include <cmath>

#include "foundation/numbers.h"
#include "track/rail_file_lines.h"

QString FigureReal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double rounded = WritableNumber(double(RoundToDigits(4, value)));
    // −0 would be written "-0".
    return FloatToStrG(rounded == 0 ? 0.0 : rounded);
}

QString FigureSingle(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The comparison holds for −0 too, so that zero is written without its sign.
    return FloatToStrG(value == 0 ? 0.0 : double(value));
}

int32_t FigureTransparency(TColor color, int32_t transparency)
{
    return color == clNone ? 100 : transparency;
}

QString FigureVertices(const TCoords &points)
{
    QString text;
    // Points (1.5, 0) and (2, −3) give "[1.5;0][2;-3]"; an empty list gives an empty text.
    for (const TCoord &p : points)
        text += QLatin1Char('[') + FigureReal(p.X) + QLatin1Char(';') + FigureReal(p.Y) + QLatin1Char(']');
    return text;
}

QString FigureIndent(int32_t indent)
{
    return QString(indent > 0 ? indent : 0, QLatin1Char(' '));
}
