#include "track/rail_services.h"

#include "foundation/plan_preferences.h"

TJoinLimits DefaultJoinLimits()
{
    const TDefPrefsRec defaults;
    return TJoinLimits{defaults.JoinDistanceTolerance, defaults.JoinAngleTolerance};
}

void ResetRailServices()
{
    // The services keep no state of their own: the joint tolerances are the plan preferences'.
}
