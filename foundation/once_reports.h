#pragma once
/** @file once_reports.h Consistency errors that may be raised very often (a route asked of a piece that
 *  does not have it, once per car and frame while trains run): each distinct text is shown once in an
 *  error box, later reports of the same text only go to the log. */
#include <cstdint>

#include <QString>

#include "foundation/message_box.h"

/** Shows the text in a message box of the type (OK button, with its beep) the first time it is
 *  reported; a repeat is only counted and logged, at the 2nd, 4th, 8th … report, so that a report
 *  made in every frame neither stops the program with boxes nor floods the log. Main thread only. */
void ReportOnce(const QString &text, TMsgDlgType type = TMsgDlgType::mtError);

/** Returns how many times the text has been reported since the last reset. */
int64_t ReportCount(const QString &text);

/** Forgets every report, so that each text is shown again (tests; a new plan may reset it). */
void ResetOnceReports();
