/*
 * Makes new figures from the two corners of a rubber band without sorting them first:
 * BoxFigureFromBand takes the midpoint and absolute extents, and CircleFigureFromBand steps from
 * the press point by its radius, so a drag in any direction gives sizes of 0 or more.
 */
#include "figures/figure_creation.h"

#include <algorithm>
#include <cmath>

#include "platform/check.h"

bool IsRubberBandTool(TFigureTool tool)
{
    return tool == TFigureTool::Rectangle || tool == TFigureTool::Circle || tool == TFigureTool::HCylinder ||
           tool == TFigureTool::Ramp;
}

std::unique_ptr<TFigRect> BoxFigureFromBand(TFigureTool tool, const TCoord &press, const TCoord &corner)
{
    const double x = press.X + (corner.X - press.X) / 2;
    const double y = press.Y + (corner.Y - press.Y) / 2;
    const double length = std::fabs(corner.X - press.X);
    const double width = std::fabs(corner.Y - press.Y);
    switch (tool) {
    case TFigureTool::Rectangle: return std::make_unique<TFigRect>(x, y, 0, clWhite, 0, length, width, 0);
    case TFigureTool::HCylinder: return std::make_unique<TFigHCylinder>(x, y, 0, clWhite, 0, length, width, 0);
    case TFigureTool::Ramp: return std::make_unique<TFigRamp>(x, y, 0, clWhite, 0, length, width, 0);
    default: break;
    }
    // Circle passes IsRubberBandTool but still ends here, so callers must send it to
    // CircleFigureFromBand.
    KAVRO_CHECK(false, "a box figure asked of a tool that makes none");
    return nullptr;
}

std::unique_ptr<TFigVCylinder> CircleFigureFromBand(const TCoord &press, const TCoord &corner)
{
    const double radius = std::min(std::fabs(corner.X - press.X), std::fabs(corner.Y - press.Y)) / 2;
    // A press at (100, 50) dragged to (40, 150) gives radius 30 and centre (70, 80).
    const double x = press.X < corner.X ? press.X + radius : press.X - radius;
    const double y = press.Y < corner.Y ? press.Y + radius : press.Y - radius;
    return std::make_unique<TFigVCylinder>(x, y, clWhite, float(radius));
}
