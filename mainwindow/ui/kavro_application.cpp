#include "mainwindow/ui/kavro_application.h"

#include <cerrno>
#include <exception>

#include "mainwindow/exception_report.h"

TKavroApplication::TKavroApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TKavroApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The system error code first, before the report's own calls change it.
        ReportCurrentException(errno);
        return false;
    }
}

void ReportCurrentException(int errorCode)
{
    QString message;
    try {
        throw;
    } catch (const std::exception &error) {
        message = ExceptionMessage(error);
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    AppException(message, errorCode);
}
