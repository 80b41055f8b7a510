#include "track/rail_services.h"

#include "foundation/plan_preferences.h"

TJoinLimits CurrentJoinLimits()
{
    return TJoinLimits{PlanPreferences.JoinDistanceTolerance, PlanPreferences.JoinAngleTolerance};
}

void ResetRailServices()
{
    // The services keep no state of their own: the joint tolerances are the plan preferences'.
}
