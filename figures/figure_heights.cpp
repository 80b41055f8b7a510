/** @file figure_heights.cpp Figure heights for sums and alignments. */
#include "figures/figure_heights.h"

#include <algorithm>

#include "figures/figure.h"

double FigureHeightForSums(const TFigure &figure)
{
    if (figure.FigureClass() == TFigureClass::Accessory)
        return 0;
    if (!figure.IsGroup())
        return figure.GetHeight();
    const int32_t count = figure.ChildCount();
    if (count == 0)
        return 0;
    double top = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TFigure &member = figure.GetChild(i);
        const double memberTop = member.GetElevation() + FigureHeightForSums(member);
        // The first member sets the top outright, so a group lying wholly below zero keeps its
        // negative top.
        top = i == 0 ? memberTop : std::max(top, memberTop);
    }
    // Members with tops at 12 and 9 in a group at elevation 2 give 10.
    return top - figure.GetElevation();
}
