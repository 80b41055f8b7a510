#include "track/rail_services.h"

#include "foundation/plan_preferences.h"

TBallastBrushes BallastBrushes;

TJoinLimits CurrentJoinLimits()
{
    return TJoinLimits{PlanPreferences.JoinDistanceTolerance, PlanPreferences.JoinAngleTolerance};
}

void ResetRailServices()
{
    BallastBrushes = TBallastBrushes();
}
