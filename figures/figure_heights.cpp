#include "figures/figure_heights.h"

#include <algorithm>
#include <optional>

#include "figures/figure.h"

namespace FigureHeightsImpl {

// The highest top (elevation + height) among the figure's leaves with a real height; none when it has no
// such leaf.
std::optional<double> HighestTop(const TFigure &figure)
{
    if (figure.IsGroup()) {
        std::optional<double> top;
        for (int32_t i = 0; i < figure.ChildCount(); ++i)
            if (const std::optional<double> member = HighestTop(figure.GetChild(i)))
                top = top ? std::max(*top, *member) : *member;
        return top;
    }
    if (!HasSummableHeight(figure))
        return std::nullopt;
    return figure.GetElevation() + figure.GetHeight();
}

} // namespace FigureHeightsImpl

bool HasSummableHeight(const TFigure &figure)
{
    return figure.FigureClass() != TFigureClass::Accessory;
}

double FigureHeightForSumming(const TFigure &figure)
{
    if (!figure.IsGroup())
        return HasSummableHeight(figure) ? figure.GetHeight() : 0.0;
    const std::optional<double> top = FigureHeightsImpl::HighestTop(figure);
    return top ? std::max(0.0, *top - figure.GetElevation()) : 0.0;
}
