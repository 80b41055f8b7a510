#pragma once
/** @file rail_services.h What a piece needs of the plan document, as small interfaces: the joint
 *  tolerances of the open plan. */
#include "track/rail.h"

/** Returns the open plan's joint tolerances (JoinDistanceTolerance, JoinAngleTolerance). */
TJoinLimits CurrentJoinLimits();

/** Puts the services back to their start state (tests); they keep none today. */
void ResetRailServices();
