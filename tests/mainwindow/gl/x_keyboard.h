#pragma once
/** @file x_keyboard.h Keys pressed on the X server's keyboard, as a user presses them: xdotool sends them
 *  through the server's test extension, so they pass through the server's key map and the toolkit's
 *  reading of it. The display is shared with other test programs, which may take the keyboard at any time:
 *  the window is made active and holds the keyboard (a grab) while the key is pressed, so that no key meant
 *  for it reaches another program's window, and the key is pressed again when the window was not active
 *  as it came. */
#include <functional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyCombination>
#include <QKeyEvent>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace XKeyboard {

/** Returns why keys cannot be pressed on the X keyboard here; empty when they can. */
inline QString MissingKeyboard()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("the keys go through an X server (run under Xvfb with QT_QPA_PLATFORM=xcb)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("xdotool is not installed (scripts/kavro.sh installs it)");
    return QString();
}

/** Returns the name xdotool presses a key combination by ("ctrl+shift+z", "KP_Multiply"); empty for a key
 *  it is not told here. */
inline QString XKeyName(QKeyCombination keys)
{
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    const Qt::Key key = keys.key();
    QString name;
    if (modifiers & Qt::KeypadModifier) {
        switch (key) {
        case Qt::Key_Plus: name = QStringLiteral("KP_Add"); break;
        case Qt::Key_Minus: name = QStringLiteral("KP_Subtract"); break;
        case Qt::Key_Slash: name = QStringLiteral("KP_Divide"); break;
        case Qt::Key_Asterisk: name = QStringLiteral("KP_Multiply"); break;
        case Qt::Key_Enter: name = QStringLiteral("KP_Enter"); break;
        default: break;
        }
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        name = QChar(QLatin1Char('a').unicode() + (key - Qt::Key_A));
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        name = QChar(QLatin1Char('0').unicode() + (key - Qt::Key_0));
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    } else {
        switch (key) {
        case Qt::Key_Delete: name = QStringLiteral("Delete"); break;
        case Qt::Key_Space: name = QStringLiteral("space"); break;
        case Qt::Key_Tab: name = QStringLiteral("Tab"); break;
        case Qt::Key_Return: name = QStringLiteral("Return"); break;
        case Qt::Key_Home: name = QStringLiteral("Home"); break;
        case Qt::Key_Escape: name = QStringLiteral("Escape"); break;
        case Qt::Key_Period: name = QStringLiteral("period"); break;
        case Qt::Key_Minus: name = QStringLiteral("minus"); break;
        default: break;
        }
    }
    if (name.isEmpty())
        return name;
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("ctrl");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("shift");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("alt");
    parts << name;
    return parts.join(QLatin1Char('+'));
}

/** Clicks the left mouse button `count` times at a point of the screen through the X server, as a user
 *  does: the window manager sees the click (a click on a window that is not active makes it active). */
inline bool ClickOnScreen(QPoint at, int count = 1)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
                              QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}) == 0;
}

/** Makes `window` the active window itself, asking again each second while another window (another
 *  program's, or a tool window of its own, which Qt counts as active with it) holds the keyboard; returns
 *  whether it became active within `ms` milliseconds. A window manager may refuse a program's own request
 *  (it keeps the keyboard where the user last worked): the window's title bar is then clicked, as a user
 *  does. */
inline bool MakeActive(QWidget &window, int ms = 30000)
{
    const QDeadlineTimer limit(ms);
    while (QApplication::activeWindow() != &window) {
        if (limit.hasExpired())
            return false;
        window.raise();
        window.activateWindow();
        QDeadlineTimer again(1000);
        while (QApplication::activeWindow() != &window && !again.hasExpired())
            QTest::qWait(10);
        const QRect frame = window.frameGeometry();
        const QRect inner = window.geometry();
        if (QApplication::activeWindow() != &window && inner.top() - frame.top() > 4) {
            ClickOnScreen(QPoint(frame.center().x(), (frame.top() + inner.top()) / 2));
            again = QDeadlineTimer(1000);
            while (QApplication::activeWindow() != &window && !again.hasExpired())
                QTest::qWait(10);
        }
    }
    return true;
}

/** Notes whether a key other than a modifier was pressed and released in one window, and whether the
 *  window was the active one as it was pressed. A key a shortcut takes is never delivered as pressed: the
 *  shortcut's look-up, which every press starts with, counts. */
class TKeyArrival : public QObject {
public:
    explicit TKeyArrival(QWidget &window) : Window(window) { qApp->installEventFilter(this); }
    ~TKeyArrival() override { qApp->removeEventFilter(this); }
    bool Pressed = false;
    bool Released = false;
    bool ActiveWhenPressed = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
            return false;
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != &Window)
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr: return false;
        default: break;
        }
        if (type == QEvent::KeyRelease) {
            Released = Released || Pressed;
        } else {
            Pressed = true;
            ActiveWhenPressed = ActiveWhenPressed && QGuiApplication::focusWindow() == Window.windowHandle();
        }
        return false;
    }

private:
    QWidget &Window;
};

/**
 * Presses and releases a key combination on the X keyboard with `window` active and `focus` (when given)
 * holding its keys, and lets the window handle what the key did. `prepare` runs before each try: a try
 * whose key came while the window was not active is made again from the start.
 * @return whether the window got the key while active; false when other programs kept the keyboard or
 *  the window through every try
 */
inline bool PressOnKeyboard(QWidget &window, QWidget *focus, QKeyCombination keys,
                            const std::function<void()> &prepare = {})
{
    const QString name = XKeyName(keys);
    if (name.isEmpty())
        return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (prepare)
            prepare();
        // Every activation takes the keyboard from whichever program had it: only when another took it.
        if (!window.isActiveWindow()) {
            window.raise();
            window.activateWindow();
            if (!QTest::qWaitForWindowActive(&window, 30000))
                continue;
        }
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // Another program's menu may hold the keyboard for a moment.
        QWindow *handle = window.windowHandle();
        if (!handle->setKeyboardGrabEnabled(true)) {
            QTest::qWait(50);
            continue;
        }
        TKeyArrival arrival(window);
        const int pressed = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
        // The server has the key once xdotool ends; the grab sends it to this window. A key that closes the
        // window (Esc on a dialog) has arrived once it was pressed there: its release goes elsewhere. A key
        // that came after the limit would come twice with the next attempt's: the limit is far beyond a
        // busy machine.
        const auto arrived = [&] { return arrival.Released || (arrival.Pressed && !window.isVisible()); };
        const QDeadlineTimer limit(30000);
        while (pressed == 0 && !arrived() && !limit.hasExpired())
            QTest::qWait(5);
        handle->setKeyboardGrabEnabled(false);
        if (pressed != 0)
            return false;
        if (arrived() && arrival.ActiveWhenPressed) {
            QApplication::processEvents();
            return true;
        }
    }
    return false;
}

} // namespace XKeyboard
