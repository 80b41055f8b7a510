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

// Refuses the paste of a text box whose clipboard data holds no text. A paste key reaches the box itself and
// is taken there. The middle button's release reaches the box's viewport, where the selection is pasted;
// refused, it goes on to the widgets beneath, as the press did (the box takes no middle press).
class TTextPasteGuard : public QObject {
public:
    explicit TTextPasteGuard(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("TextPasteGuard")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && EditableTextBox(watched))
                return !HoldsText(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton)
                return false;
            QClipboard *clipboard = QGuiApplication::clipboard();
            QAbstractScrollArea *box = watched->isWidgetType() ? EditableTextBox(watched->parent()) : nullptr;
            if (box && box->viewport() == watched && clipboard->supportsSelection() &&
                !HoldsText(clipboard->mimeData(QClipboard::Selection))) {
                event->ignore();
                return true;
            }
        }
        return false;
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
