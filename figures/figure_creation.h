#pragma once
/** @file figure_creation.h The figure tools and the figures they make from a rubber band: a box,
 *  lying cylinder or ramp filling the band, an upright cylinder in the largest square that starts at
 *  the press point. */
#include <cstdint>
#include <memory>

#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"

/** The figure tools of the tool bar, by their numbers. */
enum class TFigureTool : uint8_t {
    Cursor = 0,    ///< no figure tool: the editor selects
    Rectangle = 1, ///< box, by a rubber band
    Polygon = 2,   ///< polygon, vertex by vertex
    Circle = 3,    ///< upright cylinder, by a rubber band
    HCylinder = 4, ///< lying cylinder, by a rubber band
    Ramp = 5,      ///< ramp, by a rubber band
    Roof = 6       ///< roof: the button only opens the roof chooser; the band draws nothing
};

/** Returns whether the tool makes its figure from a rubber band (rectangle, circle, lying cylinder,
 *  ramp). */
bool IsRubberBandTool(TFigureTool tool);

/** Makes the box kind of the tool (Rectangle, HCylinder or Ramp) filling the band from the press
 *  point to the moving corner (plan mm): centred in it, Length its width along X, Width its extent
 *  along Y, white, angle 0, elevation and height 0 (a lying cylinder's height is its width).
 *  @pre the tool is Rectangle, HCylinder or Ramp */
std::unique_ptr<TFigRect> BoxFigureFromBand(TFigureTool tool, const TCoord &press, const TCoord &corner);
/** Makes the white upright cylinder filling the largest square that starts at the press point and
 *  extends towards the corner (plan mm): diameter the smaller side of the band, elevation and height 0. */
std::unique_ptr<TFigVCylinder> CircleFigureFromBand(const TCoord &press, const TCoord &corner);
