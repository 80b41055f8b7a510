#pragma once
/** @file menu_shortcuts.h Menus that show shortcuts as a desktop user reads them ("Keypad +", "Shift+Tab"),
 *  where the toolkit's own text reads "Num++" or "Shift+Backtab". */
#include <QString>

class QMenu;

/** Returns a menu item's text ("caption", a tab, the shortcut) with every keypad key of the shortcut named
 *  "Keypad" and the key ("Num++" becomes "Keypad +", "Ctrl+Num+/" becomes "Ctrl+Keypad /") and the
 *  back-tab key named as it is typed ("Shift+Backtab" becomes "Shift+Tab"); the caption before the tab is
 *  left as it is. */
QString ReadableShortcutText(const QString &itemText);

/** Makes the menu draw and measure its items with ReadableShortcutText; its submenus are not changed. */
void ShowReadableShortcuts(QMenu &menu);

/** Makes the menu and every submenu below it draw and measure their items with ReadableShortcutText. */
void ShowReadableShortcutsInTree(QMenu &menu);
