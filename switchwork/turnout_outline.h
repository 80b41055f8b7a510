#pragma once
/** @file turnout_outline.h The outline polygon of a turnout: one closed band around its lead and the two
 *  ways out of its points, as the plan view fills and hit-tests it. */
#include <cstdint>

#include "platform/types.h"
#include "foundation/junction_point.h"

struct TPlanView;
struct TRailMetrics;

/** One way out of a turnout's points: a straight or a curve, then a straight (ExtLength 0: none). */
struct TOutlineBranch {
    bool Curved = false; ///< a curve; else a straight of Length
    double Length = 0;   ///< mm
    double Radius = 0;   ///< mm
    double Angle = 0;    ///< degrees
    uint8_t Hand = 0;    ///< 0 turns clockwise on the plan, 1 counter-clockwise
    double ExtLength = 0;///< straight after the branch, mm
};

/**
 * Gives the outline of a turnout laid from `start` (the placement record at the lead's outer end, or
 * at the points without a lead): along the outer side of the branch that turns most to the right,
 * across the far ends of both branches, back along the outer side of the other branch, and round the
 * lead's outer end. Points are pixels of the view `toScreen` points to, or with none plan mm rounded.
 * @param halfWidth mm
 */
void TurnoutOutline(const TRailMetrics &metrics, const TJunctionPoint &start, double leadLength,
                    const TOutlineBranch &a, const TOutlineBranch &b, const TPlanView *toScreen, double halfWidth,
                    TPoints &points);
