#pragma once
/** @file selection_bounds.h The box round what is selected: the selected pieces and figures and a selected
 *  baseboard outline, in single precision as the plan's extents are. */
class TRailway;

/** Fills the box round the selection. @return false when nothing is selected (the box is then all 0) */
bool SelectionBounds(const TRailway &plan, float &minX, float &maxX, float &minY, float &maxY);
