#pragma once
/** @file rail_services.h What a piece needs of the plan document, as small interfaces. The joint
 *  tolerances are the plan's preferences: the plan's code hands them to the joint matching
 *  (TRailway::JoinLimits); a piece on its own matches at the built-in tolerances. */
#include "track/rail.h"

/** Returns the built-in joint tolerances (JoinDistanceTolerance, JoinAngleTolerance of a new
 *  preference record): what joint matching uses where no plan hands its own. */
TJoinLimits DefaultJoinLimits();

/** Puts the services back to their start state (tests); they keep none today. */
void ResetRailServices();
