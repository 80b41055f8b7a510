#pragma once
/** @file rail_services.h What a piece needs of the plan document, as small interfaces and globals: the
 *  joint tolerances of the open plan and the list of texture names a plan save collects. Their owners
 *  set them; tests reset them. */
#include <QStringList>

#include "track/rail.h"

/** Returns the open plan's joint tolerances (JoinDistanceTolerance, JoinAngleTolerance). */
TJoinLimits CurrentJoinLimits();

/** Texture names (the part before the first ">") written by TRail::WriteAccessories since the plan
 *  writer last cleared the list; each name once. */
extern QStringList UsedTextureNames;

/** Puts the services back to their start state (tests). */
void ResetRailServices();
