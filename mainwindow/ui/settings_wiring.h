#pragma once
/** @file settings_wiring.h The main window's settings commands on the settings window: the settings
 *  command (menu item or ruler corner), the plan preferences command and the bridge and tunnel order
 *  items, and what the main window gives the settings window (the plan's undo history, the libraries). */
#include <functional>

#include <QString>

class QObject;
class TForm_Main;
class TForm_Settings;

/** Shows the settings window modally and returns its result; tests replace it to script the window. */
using TSettingsModalRunner = std::function<int(TForm_Settings &form)>;
/** Installs the runner (empty: exec); returns the previous one. */
TSettingsModalRunner SetSettingsModalRunner(TSettingsModalRunner runner);

/** Reads the settings at their place in the start ("settings.dat" in the data folder, defaults,
 *  repairs), before any later window reads one, and gives them to the main window when there is one:
 *  the plan's undo depth and drawing flags, the rulers and their corner's unit. A settings window that
 *  exists already shows them. */
void ReadSettingsAtStart(TForm_Main *window);

/** Gives the settings window what it needs of the main window and its plan and shows the settings in
 *  it. */
void ConnectSettingsWindow(TForm_Main &window, TForm_Settings &form);

/** Prepares the settings window once per run and shows it modally (through the installed runner), as
 *  every command that opens it does. @return the window's result */
int ShowSettingsModal(TForm_Settings &form);
/** The settings command: opens the settings window on its sections (the dimensions section when the
 *  ruler corner asked) and applies what was accepted. @return true when accepted */
bool Settings1Click(TForm_Main &window, bool fromRulerCorner);
/** What every change of the length unit (the U key, the settings window, the 3D viewer's settings) brings
 *  to the main window once the unit factor follows it: the parallel start point's distance box is emptied
 *  (its number was in the old unit), the control-point boxes show their point in the new unit, the
 *  flexible pieces' labels, the rulers, the status panels with the free point and the selection are
 *  redone, the part buttons are made again (in the train-running mode the train control panel takes the
 *  factor instead) and the plan is drawn anew, grid included. */
void FollowLengthUnitChange(TForm_Main &window);
/** The plan preferences command; `sender` becomes the window's preferences caller. The window offers
 *  its three preference sections and opens on the 2D one, or offers `onlySection` alone (the 3D viewer's
 *  "PR_3DView_dntr_"). @return true when accepted */
bool Preferences1Click(TForm_Main &window, QObject *sender, const QString &onlySection = QString());
/** The bridge and tunnel order items: the plan preferences follow the check marks. */
void BridgesTunnelsOrderClick(TForm_Main &window);
