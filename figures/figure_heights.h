#pragma once
/** @file figure_heights.h The height of a figure as sums and alignments count it: an accessory figure's
 *  fixed height only says that it is tall, so it never stands for a top. */

class TFigure;

/** Returns the height a figure adds above its base when heights are summed or tops aligned, mm. An
 *  accessory figure counts 0 (its base stands for its top: its real height is not known); a group spans
 *  from its lowest member's base to the highest member's top, each member counted the same way; any
 *  other figure gives its own height. */
double FigureHeightForSums(const TFigure &figure);
