#pragma once
/** @file plan_draw_context.h What the 2D piece drawings read of the plan view besides its offsets and
 *  zoom: the visible plan rectangle the labels are tested against, the per-mille sign of grade labels,
 *  and the scissors mark of cut pieces. The plan view sets them; tests reset them. */
#include <QString>

#include "platform/types.h"

/** The part of the plan being painted, plan mm (right and bottom outside). The painter sets it before
 *  the pieces are drawn, for the screen as for printing and export. A rectangle whose left lies right
 *  of its right (the start value) lets every label through. */
extern TRect VisiblePlanRect;

/** The per-mille sign written after a grade in per mille ("‰"). */
extern QString PerMilleSign;

/** The mark drawn in front of a cut piece's label: the scissors U+2702 in the label font (the font
 *  substitution falls back to DejaVu Sans, which has it). WingdingsIndent leaves room for it. */
inline const QString ScissorsMark = QString(QChar(0x2702));

/** Puts the globals above back to their start values (tests). */
void ResetPlanDrawContext();
