#pragma once
/** @file roof_chooser_command.h The roof chooser's command: the roof of a chosen type over the one
 *  selected plain box, added to the plan as one undo step. */
#include <cstdint>

#include "figures/roof_chooser.h"

class TRailway;

/** Returns the index of the plan's one selected figure when it is a plain box (not a lying cylinder or a
 *  ramp); −1 otherwise. The figure tool bar asks it before it opens the roof chooser. */
int32_t GetSingleSelectedRect(const TRailway &plan);

/**
 * Builds the roof of the type over the plan's single selected figure when it is a plain box: the box is
 * deselected, the roof (not selected) goes onto the active layer at the end of the figure list, above
 * every other figure whatever the track layer, and one undo step is recorded.
 * @return false, with nothing changed, when the single selected figure is no plain box or not exactly
 *         one figure is selected
 */
bool BuildRoofOnSelectedBox(TRailway &plan, TRoofType type, const TRoofDefaults &defaults);
