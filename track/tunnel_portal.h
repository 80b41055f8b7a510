#pragma once
/** @file tunnel_portal.h The tunnel-portal mark drawn where a tunnel piece meets a piece outside the
 *  tunnel. */
#include <cstdint>

#include "foundation/types.h"
#include "track/junction_point.h"

class TCanvas;

/** Draws a striped half ring around the joint, opening along its Direction ±110°: eleven segments
 *  alternating between `color` and `secondColor`, the first and last in `color`. Pen colour, brush
 *  and pen width are restored.
 *  @param bandWidth ring width, plan mm @param radius ring radius at its middle, plan mm */
void DrawTunnelPortal(TCanvas &canvas, const TJunctionPoint &joint, TColor color, int32_t bandWidth,
                      TColor secondColor, double radius);
