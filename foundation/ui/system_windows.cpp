/*
 * Answers small questions about screen, keyboard and menus, and adjusts windows and the left
 * panel. The routines do not depend on one another and keep no state here: each asks Qt at the
 * moment of the call. The left panel's width is passed as a plain number to routines that need no
 * widget.
 */
#include "foundation/ui/system_windows.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include "foundation/numbers.h"
#include "foundation/system_routines.h"

int GetScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? DRound(screen->logicalDotsPerInchY()) : 96;
}

TWindowBox GetDesktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return TWindowBox{};
    // The virtual desktop spans several screens, so left and top can be negative when one stands
    // left of or above the primary.
    const QRect r = screen->virtualGeometry();
    return TWindowBox{r.left(), r.top(), r.width(), r.height()};
}

Qt::WindowFlags MainToolWindowFlags()
{
    return Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void KeepOnTop(QWidget &form)
{
    if (!form.isVisible() || !(form.windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    // raise() restacks without giving the window the focus.
    form.raise();
}

void SetFormsFont(const QString &fontName)
{
    for (QWidget *form : QApplication::topLevelWidgets()) {
        if (form->objectName() == QLatin1String("DMS"))
            continue;
        QFont font = form->font();
        font.setFamily(fontName);
        form->setFont(font);
    }
}

QAction *FindMenuItem(const QString &name, const QMenu &menu)
{
    for (QAction *item : menu.actions())
        if (item->objectName() == name)
            return item;
    return nullptr;
}

bool IsCtrlDown()
{
    // Asks for the keys held right now; keyboardModifiers() would give the state at the last event
    // received.
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

bool IsShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

bool IsAltDown()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

void SaveLeftPanelWidth(const QWidget &panel, int defaultWidth)
{
    SaveLeftPanelWidthValue(panel.width(), defaultWidth);
}

void RestoreLeftPanelWidth(QWidget &panel, int minimumWidth)
{
    const int width = RestoredLeftPanelWidth(panel.width(), minimumWidth);
    if (width != panel.width())
        panel.resize(width, panel.height());
}
