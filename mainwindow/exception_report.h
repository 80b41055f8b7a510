#pragma once
/** @file exception_report.h The report of an exception that reached the event loop: its message, the last
 *  system error and the start-up checkpoint code, shown in the standard message box; the program goes on. */
#include <cstdint>
#include <exception>

#include <QString>

/** Returns the report text: the message, "." and a blank line; when the error code is not 0,
 *  "Win32Err code: " with the code, " - ", the system's text for it, "." and a blank line; then
 *  "DRELM SU code: " with the checkpoint. */
QString ExceptionReportText(const QString &message, int errorCode, const QString &errorText, int32_t checkpoint);

/** Returns the message an exception carries (the program's own text for its error types). */
QString ExceptionMessage(const std::exception &error);

/** Reports an exception that reached the event loop: keeps the recovery file, builds the report with the
 *  given system error code (read by the caller before anything else could change it) and the current
 *  checkpoint, and shows it as an error with an OK button. */
void AppException(const QString &message, int errorCode);
