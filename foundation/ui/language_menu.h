#pragma once
/** @file language_menu.h The language menu of the main window and the start-up language step: one item per
 *  language with a file, hidden when there is only one, and the switch made from an item. */
#include <cstdint>
#include <functional>

class QMenu;

/** Fills the menu with one radio item per language the menu offers, the selected one checked; the
 *  menu's item is shown only with more than one language. */
void BuildLanguageMenu(QMenu &menu, int32_t selected);

/** Installs what the main window refreshes after a switch from the menu (libraries menu and bar, ruler
 *  corner, edit commands, status text, toolbox selector); returns the previous routine. */
std::function<void()> SetLanguageMenuRefresher(std::function<void()> refresher);

/** Makes the language of a menu item current: switches, reports a failure, marks the menu for finding in
 *  any language, rebuilds it, lets the main window refresh and stores the choice. */
void LanguageMenuClick(QMenu &menu, int32_t index);

/** Runs the start-up language step: English first, then the chosen language; builds the menu (when
 *  given) on success, else reports the failure and hides and empties the menu.
 *  @return true when the chosen language was made current */
bool StartupLanguageStep(QMenu *languageMenu);
