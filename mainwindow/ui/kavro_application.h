#pragma once
/** @file kavro_application.h The application object: every exception that reaches the event loop is caught,
 *  reported with the start-up checkpoint code and the last system error, and the program goes on. */
#include <cerrno>

#include <QApplication>

class TKavroApplication : public QApplication {
    Q_OBJECT
public:
    TKavroApplication(int &argc, char **argv);

    /** Delivers an event; an exception thrown while it is handled is reported instead of ending the
     *  program. @return false for an event whose handler failed */
    bool notify(QObject *receiver, QEvent *event) override;
};

/** Runs a step of start-up, reporting an exception it throws as the event loop would; start-up then goes
 *  on with the next step. @return false when the step failed */
template <typename Step>
bool RunReported(Step &&step);

/** Reports the exception being handled (call inside a catch block, first thing). */
void ReportCurrentException(int errorCode);

template <typename Step>
bool RunReported(Step &&step)
{
    try {
        step();
        return true;
    } catch (...) {
        ReportCurrentException(errno);
        return false;
    }
}
