#include "track/plan_draw_context.h"

#include "platform/canvas.h"

TRect VisiblePlanRect{0, 0, -1, 0};
QString PerMilleSign = QString(QChar(0x2030));

QString WingdingsIndent(TCanvas &canvas)
{
    const int32_t blank = canvas.TextWidth(QStringLiteral(" "));
    const int32_t mark = canvas.TextWidth(ScissorsMark);
    // A font without a measurable blank still gets one blank of room.
    const int32_t count = blank > 0 ? mark / blank + 1 : 1;
    return QString(count, QLatin1Char(' '));
}

void ResetPlanDrawContext()
{
    VisiblePlanRect = TRect{0, 0, -1, 0};
    PerMilleSign = QString(QChar(0x2030));
}
