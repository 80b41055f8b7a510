#pragma once
/** @file figure_heights.h Heights of figures as they add up in a group: an accessory figure answers a
 *  fixed height (999) that stands for "no height of its own", so it never counts towards a top. */

class TFigure;

/** Returns whether the figure's height is a real height: false for an accessory figure, whose fixed
 *  height only marks it as such. */
bool HasSummableHeight(const TFigure &figure);

/** Returns the height a figure shows and adds to a group's: its own height for a plain figure, 0 for an
 *  accessory figure, and for a group the highest top of its members with a real height (groups within it
 *  counted likewise) above the group's bottom; 0 when no member has a real height. mm */
double FigureHeightForSumming(const TFigure &figure);
