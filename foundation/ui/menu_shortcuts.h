#pragma once
/** @file menu_shortcuts.h Menus that show keypad shortcuts as a desktop user reads them ("Keypad +"),
 *  where the toolkit's own text reads "Num++". */
#include <QString>

class QMenu;

/** Returns a menu item's text ("caption", a tab, the shortcut) with every keypad key of the shortcut named
 *  "Keypad" and the key ("Num++" becomes "Keypad +", "Ctrl+Num+/" becomes "Ctrl+Keypad /"); the caption
 *  before the tab is left as it is. */
QString ReadableShortcutText(const QString &itemText);

/** Makes the menu draw and measure its items with ReadableShortcutText; its submenus are not changed. */
void ShowReadableShortcuts(QMenu &menu);
