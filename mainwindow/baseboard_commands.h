#pragma once
/** @file baseboard_commands.h The main window's commands on the baseboard outline: the rectangle round
 *  the whole plan (the baseboard command with Shift held) and the plan context menu's deleting and
 *  inserting of a corner. Each changes the plan's outline in one edit of the plan: one undo step, after
 *  which the window refreshes its commands and repaints. */
#include <cstdint>
#include <optional>

#include <QString>

#include "platform/types.h"

class TRailway;

/** Replaces the outline by the rectangle round every piece and figure (hidden layers included), grown
 *  by the widest track rounded; an empty plan only clears it. Pushes an undo step. */
void MakeBaseboardRectangle(TRailway &plan);

/** Deletes the corner (duplicates removed first; three corners stay), keeps the outline selected without
 *  a selected corner and pushes an undo step. */
void DeleteBaseboardPoint(TRailway &plan, int32_t corner);

/** Inserts a corner at the plan point after the edge's first corner, selects the outline and the new
 *  corner and pushes an undo step. @return the selected corner, none when the edge did not exist */
std::optional<TPoint> InsertBaseboardPoint(TRailway &plan, int32_t edge, const TPoint &at);

/** Returns the status text of a corner: X and Y in display units joined by "; ", one decimal in
 *  millimetres, two in inches. */
QString BaseboardCornerStatus(const TPoint &corner);
