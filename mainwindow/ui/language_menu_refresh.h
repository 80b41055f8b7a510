#pragma once
/** @file language_menu_refresh.h What the main window shows again after a switch from the language menu:
 *  the libraries menu and favourites bar, the part palette or the figure tool buttons, the ruler corner,
 *  the edit commands, the status text and the toolbox's tool. */

class TForm_Main;

/** Makes the language menu refresh this window after each switch (the latest window installed is the one
 *  refreshed; none once it is gone). */
void InstallLanguageMenuRefresher(TForm_Main &window);

/** Shows the window's language-dependent lists and read-outs again in the current language. */
void RefreshAfterLanguageMenuSwitch(TForm_Main &window);
