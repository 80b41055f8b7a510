/*
 * Turns an exception into text and shows it. ExceptionMessage gets the wording from an exception
 * object, while AppException takes a message already in text form, adds the system's wording for
 * the error code and the current StartupCheckpoint, and shows the result.
 */
#include "mainwindow/exception_report.h"

#include <cstring>

#include "foundation/message_box.h"
#include "foundation/startup_state.h"
#include "platform/check.h"

QString ExceptionReportText(const QString &message, int errorCode, const QString &errorText, int32_t checkpoint)
{
    QString text = message + QStringLiteral(".\n\n");
    if (errorCode != 0)
        text += QStringLiteral("Win32Err code: %1 - %2.\n\n").arg(errorCode).arg(errorText);
    text += QStringLiteral("DRELM SU code: %1").arg(checkpoint);
    return text;
}

QString ExceptionMessage(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const EKavroError *>(&error))
        return own->Message;
    return QString::fromLocal8Bit(error.what());
}

void AppException(const QString &message, int errorCode)
{
    // Set before the box opens, so the flag already holds while the user reads the report.
    KeepRecoveryFile = true;
    const QString errorText = errorCode != 0 ? QString::fromLocal8Bit(std::strerror(errorCode)) : QString();
    ShowMessageEx(ExceptionReportText(message, errorCode, errorText, StartupCheckpoint), TMsgDlgType::mtError,
                  mbOKOnly);
}
