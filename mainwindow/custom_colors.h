#pragma once
/** @file custom_colors.h The colour dialogs' sixteen custom colours as "custcols.dat" holds them: lines
 *  "ColorA=" to "ColorP=" with the colour as six hexadecimal digits (red in the low byte). */
#include <array>

#include <QStringList>

#include "platform/types.h"

using TCustomColors = std::array<TColor, 16>;

/** Returns the lines of the custom colours, "ColorA=…" to "ColorP=…". */
QStringList CustomColorLines(const TCustomColors &colors);
/** Reads lines into the custom colours, in order; a line that names no slot or has no colour value stops
 *  the reading. @return false when a line was refused (the colours read before it stay) */
bool ReadCustomColorLines(const QStringList &lines, TCustomColors &colors);
