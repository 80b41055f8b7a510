#pragma once
/** @file rail_services.h What a piece needs of the plan document and the main window, as small
 *  interfaces and globals: the joint tolerances of the open plan and the ballast brush bitmaps. Their
 *  owners set them; tests reset them. */
#include <QStringList>

#include "track/rail.h"

class QImage;

/** Returns the open plan's joint tolerances (JoinDistanceTolerance, JoinAngleTolerance). */
TJoinLimits CurrentJoinLimits();

/** The two 32 × 32 roadbed brushes the main window makes at start; not owned, none until made. */
struct TBallastBrushes {
    const QImage *Noise = nullptr;        ///< grey noise: the ballast brush
    const QImage *CheckerNoise = nullptr; ///< checkerboard noise: the ballast brush inside tunnels
};
/** The ballast brushes used by the accessory drawing; the main window fills them. */
extern TBallastBrushes BallastBrushes;

/** Puts the services back to their start state (tests). */
void ResetRailServices();
