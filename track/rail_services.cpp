#include "track/rail_services.h"

TBallastBrushes BallastBrushes;
QStringList UsedTextureNames;

// STAND-IN until foundation/plan_preferences.h reaches this branch: the built-in default tolerances.
// Replace the body with PlanPreferences.JoinDistanceTolerance / JoinAngleTolerance.
TJoinLimits CurrentJoinLimits()
{
    return TJoinLimits{2.0f, 2.0f};
}

void ResetRailServices()
{
    BallastBrushes = TBallastBrushes();
    UsedTextureNames.clear();
}
