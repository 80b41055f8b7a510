#include "track/rail_services.h"

#include "foundation/plan_preferences.h"

QStringList UsedTextureNames;

TJoinLimits CurrentJoinLimits()
{
    return TJoinLimits{PlanPreferences.JoinDistanceTolerance, PlanPreferences.JoinAngleTolerance};
}

void ResetRailServices()
{
    UsedTextureNames.clear();
}
