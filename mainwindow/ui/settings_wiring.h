#pragma once
/** @file settings_wiring.h The main window's settings commands on the settings window: the settings
 *  command (menu item or ruler corner), the plan preferences command and the bridge and tunnel order
 *  items, and what the main window gives the settings window (the plan's undo history, the libraries). */
#include <functional>

class QObject;
class TForm_Main;
class TForm_Settings;

/** Shows the settings window modally and returns its result; tests replace it to script the window. */
using TSettingsModalRunner = std::function<int(TForm_Settings &form)>;
/** Installs the runner (empty: exec); returns the previous one. */
TSettingsModalRunner SetSettingsModalRunner(TSettingsModalRunner runner);

/** Gives the settings window what it needs of the main window and its plan, hands it the undo depth and
 *  takes the drawing flags of its check boxes into the plan. */
void ConnectSettingsWindow(TForm_Main &window, TForm_Settings &form);

/** Connects a click on the ruler corner "P_Ruler_Corner" when the window has one; the command table runs
 *  the settings, plan preferences and bridge and tunnel order items. */
void WireSettingsCommands(TForm_Main &window);

/** The settings command: opens the settings window on its sections (the dimensions section when the
 *  ruler corner asked) and applies what was accepted. @return true when accepted */
bool Settings1Click(TForm_Main &window, bool fromRulerCorner);
/** The plan preferences command; `sender` becomes the window's preferences caller. @return true when accepted */
bool Preferences1Click(TForm_Main &window, QObject *sender);
/** The bridge and tunnel order items: the plan preferences follow the check marks. */
void BridgesTunnelsOrderClick(TForm_Main &window);
