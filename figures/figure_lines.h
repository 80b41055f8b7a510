#pragma once
/** @file figure_lines.h The number forms of the figure lines in plan text: lengths and angles rounded to
 *  four decimals, single-precision values written as they are stored, vertex lists, flags, indents. */
#include <cstdint>

#include <QString>

#include "platform/types.h"

/** Returns the line end of plan text. */
inline const QString FigureLineEnd = QStringLiteral("\r\n");

/** Returns a value rounded to 4 decimals (halves away from zero) in the general format: "12.5", "0",
 *  "-3.1416". A value that is not finite is written 0, so that the line stays readable. */
QString FigureReal(double value);
/** Returns a single-precision value unrounded in the general format, as its double value reads
 *  (12.3 is written 12.3000001907349). */
QString FigureSingle(float value);
/** Returns "[x;y]" per vertex with x and y as FigureReal, no separator between the pairs. */
QString FigureVertices(const TCoords &points);
/** Returns the transparency a figure line carries: 100 for a figure without a colour, which the reader
 *  makes fully transparent whatever the line says. */
int32_t FigureTransparency(TColor color, int32_t transparency);
/** Returns "1" or "0". */
inline QString FigureFlag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
/** Returns `indent` blanks (none for a negative indent). */
QString FigureIndent(int32_t indent);
