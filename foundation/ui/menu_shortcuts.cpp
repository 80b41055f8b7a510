/** @file menu_shortcuts.cpp The menu style that names keypad keys readably. */
#include "foundation/ui/menu_shortcuts.h"

#include <algorithm>

#include <QApplication>
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace MenuShortcutsImpl {

// The toolkit's keypad mark, written in front of the key with its "+" separator.
const QString KeypadMark = QStringLiteral("Num+");

// Wraps the application's style; only the text of menu items changes.
class TReadableShortcutStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuItem)
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem readable(*item);
                readable.text = ReadableShortcutText(item->text);
                // The shortcut column was measured on the toolkit's text; ours may be wider.
                const qsizetype tab = readable.text.indexOf(QLatin1Char('\t'));
                if (tab >= 0)
                    readable.reservedShortcutWidth = std::max(readable.reservedShortcutWidth,
                                                 QFontMetrics(item->font).horizontalAdvance(readable.text.mid(tab + 1)));
                QProxyStyle::drawControl(element, &readable, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_MenuItem)
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem readable(*item);
                readable.text = ReadableShortcutText(item->text);
                // The menu measured the item's text with the toolkit's shortcut; the width follows ours.
                const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
                QSize adjusted = size;
                if (tab >= 0) {
                    const QFontMetrics metrics(item->font);
                    adjusted.rwidth() += metrics.horizontalAdvance(readable.text.mid(tab + 1)) -
                                         metrics.horizontalAdvance(item->text.mid(tab + 1));
                }
                return QProxyStyle::sizeFromContents(type, &readable, adjusted, widget);
            }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

QStyle *SharedStyle()
{
    static QPointer<TReadableShortcutStyle> style;
    if (!style) {
        style = new TReadableShortcutStyle;
        // The application keeps the style for its lifetime; menus only borrow it.
        style->setParent(qApp);
    }
    return style;
}

} // namespace MenuShortcutsImpl

QString ReadableShortcutText(const QString &itemText)
{
    const qsizetype tab = itemText.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return itemText;
    QString shortcut = itemText.mid(tab + 1);
    shortcut.replace(MenuShortcutsImpl::KeypadMark, QStringLiteral("Keypad "));
    // The toolkit names the key that Shift+Tab gives "Backtab", a word no keyboard carries.
    shortcut.replace(QStringLiteral("Shift+Backtab"), QStringLiteral("Shift+Tab"));
    shortcut.replace(QStringLiteral("Backtab"), QStringLiteral("Shift+Tab"));
    return itemText.left(tab + 1) + shortcut;
}

void ShowReadableShortcuts(QMenu &menu)
{
    menu.setStyle(MenuShortcutsImpl::SharedStyle());
}

void ShowReadableShortcutsInTree(QMenu &menu)
{
    ShowReadableShortcuts(menu);
    for (const QAction *item : menu.actions())
        if (QMenu *submenu = item->menu())
            ShowReadableShortcutsInTree(*submenu);
}
