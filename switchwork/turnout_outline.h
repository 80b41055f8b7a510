#pragma once
/** @file turnout_outline.h The outline polygon of a turnout: one closed band around its lead and the two
 *  ways out of its points, as the plan view fills and hit-tests it. */
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "foundation/junction_point.h"

struct TPlanView;
struct TRailMetrics;

/** One way out of a turnout's points: a straight or a curve, then a straight (ExtLength 0: none). A
 *  curve may follow a straight of its own (PreLength 0: none), as where one turnout follows another. */
struct TOutlineBranch {
    bool Curved = false; ///< a curve; else a straight of Length
    double Length = 0;   ///< mm
    double Radius = 0;   ///< mm
    double Angle = 0;    ///< degrees
    uint8_t Hand = 0;    ///< 0 turns clockwise on the plan, 1 counter-clockwise
    double ExtLength = 0;///< straight after the branch, mm
    double PreLength = 0;///< straight before the curve, mm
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

/**
 * Gives the outline of a junction whose ways out all leave one points end: along the outer side of the
 * branch that turns most to the right, across the far ends of every branch from right to left, back
 * along the outer side of the branch that turns most to the left, and round the lead's outer end. A
 * branch that runs straight first counts as turning less than one that curves at once.
 */
void TurnoutOutline(const TRailMetrics &metrics, const TJunctionPoint &start, double leadLength,
                    std::vector<TOutlineBranch> branches, const TPlanView *toScreen, double halfWidth,
                    TPoints &points);
