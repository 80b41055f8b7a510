/*
 * Defines two shared drawing globals and repeats their start values for resetting.
 */
#include "track/plan_draw_context.h"

TRect VisiblePlanRect{0, 0, -1, 0};
QString PerMilleSign = QString(QChar(0x2030));

void ResetPlanDrawContext()
{
    VisiblePlanRect = TRect{0, 0, -1, 0};
    PerMilleSign = QString(QChar(0x2030));
}
