#pragma once
/** @file kavro_application.h The application object: every exception that reaches the event loop is caught,
 *  reported with the start-up checkpoint code and the last system error, and the program goes on. The
 *  guard every text box of the program pastes through. */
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

/** Makes every editable plain-text and rich-text box of the application refuse a paste whose clipboard data
 *  holds no text: Ctrl+V, Shift+Insert and the other paste keys, and the middle button's paste of the
 *  selection. The toolkit's text control reads past the end of data without any format, which a desktop
 *  clipboard without an owner gives; such a paste would end the program. Line edits paste only text and
 *  need no guard. A middle or right click on such a box, press and release alike, goes to the box alone: it
 *  pastes (or nothing), or opens the box's menu, and never reaches the widget beneath, the plan view under
 *  the label box. Installed once on
 *  the application; later calls do nothing. */
void GuardTextPastes();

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
