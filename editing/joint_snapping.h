#pragma once
/** @file joint_snapping.h The searches that find a free end for a joint being placed: the flex search
 *  for the free end in front of a piece being drawn, its tolerance test, and placing the start point
 *  from a position on the screen. */
#include <cstdint>

#include "foundation/junction_point.h"
#include "foundation/plan_view.h"

class TRailway;

/** Returns whether free end `f` lies within `distance` mm of the infinite line through p and q and faces
 *  back along it (its inward heading within `angle` degrees of the line's heading from p to q). Headings
 *  are compared by their circular difference, so 359.5° and 0.5° differ by 1°. When p and q coincide the
 *  line has no heading: true only when f lies exactly on p. */
bool JointWithinTolerance(const TJunctionPoint &f, const TJunctionPoint &p, double angle, double distance,
                          const TJunctionPoint &q);

/** Returns the free end of the plan (the shown, unlinked start point first, then the free ends of all
 *  pieces) that the straight remainder from `dragged` to `other` runs into within the plan's joint
 *  tolerances (their square roots with the reduced flex tolerances on): the one nearest to `dragged`,
 *  the first of equal ones. None: X = Y = 0, Z = −1, Direction = 360, Owner none. */
TJunctionPoint FindSnapJoint(const TRailway &plan, const TJunctionPoint &dragged, const TJunctionPoint &other);

/** Sets and shows the plan's start point at a pixel of the view (plan mm, unrounded) with the heading in
 *  degrees, height 0, and makes it the current free end. @param structure 2 bridge, 1 tunnel, 0 plain */
void SetFreePointFromScreen(TRailway &plan, const TPlanView &view, double x, double y, double heading,
                            uint8_t structure);
