#include "mainwindow/ui/kavro_application.h"

#include <cerrno>
#include <exception>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "mainwindow/exception_report.h"

namespace KavroApplicationImpl {

// Returns the plain-text or rich-text box when the object is one the user can type into.
QAbstractScrollArea *EditableTextBox(QObject *object)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(object))
        return plain->isReadOnly() ? nullptr : plain;
    if (auto *rich = qobject_cast<QTextEdit *>(object))
        return rich->isReadOnly() ? nullptr : rich;
    return nullptr;
}

// Whether clipboard data gives a text box something to insert.
bool HoldsText(const QMimeData *data)
{
    return data && (data->hasText() || data->hasHtml());
}

// Whether the object is the viewport of a box the user can type into, which takes the box's mouse events.
bool IsEditableBoxViewport(QObject *object)
{
    if (!object->isWidgetType())
        return false;
    QAbstractScrollArea *box = EditableTextBox(object->parent());
    return box && box->viewport() == object;
}

// Refuses the paste of a text box whose clipboard data holds no text. A paste key reaches the box itself and
// is taken there. A middle or right click on the box is the box's alone: the text control takes only the
// left press and leaves the others (and a double click's second press) to the widgets beneath, where the
// plan view under the label box would begin a pan that no release ever ends, or end the label before the
// box's own menu opens. So those presses stop at the box here (the window system still sends the box its
// context-menu event); the middle release pastes there, or, with no text in the selection, stops here too.
class TTextPasteGuard : public QObject {
public:
    explicit TTextPasteGuard(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("TextPasteGuard")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && EditableTextBox(watched))
                return !HoldsText(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
            if ((button != Qt::MiddleButton && button != Qt::RightButton) || !IsEditableBoxViewport(watched))
                return false;
            event->accept();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton || !IsEditableBoxViewport(watched))
                return false;
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (clipboard->supportsSelection() && !HoldsText(clipboard->mimeData(QClipboard::Selection))) {
                event->accept();
                return true;
            }
            return false;
        }
        default: return false;
        }
    }
};

} // namespace KavroApplicationImpl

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

void GuardTextPastes()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(QStringLiteral("TextPasteGuard"), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new KavroApplicationImpl::TTextPasteGuard(app));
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
