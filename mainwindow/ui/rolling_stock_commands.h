#pragma once
/** @file rolling_stock_commands.h The main window's controls in the train-running mode: the edit commands'
 *  availability for the rolling stock, the vehicle buttons and favourites bar following the power, and
 *  the libraries menu of the rolling stock in its five groupings. */
#include <QString>

#include "simulation/rolling_stock_libraries.h"

class QAction;
class TForm_Main;

/** Sets the availability of the edit, selection and free-point commands from the rolling stock and the
 *  power (the edit commands' refresh hands its whole job to this while the mode is on). */
void UpdateRollingStockActions(TForm_Main &window);
/** Enables the palette and the first favourite button exactly while the power is off; with the power off
 *  disables the buttons of parts that cannot be placed as vehicles. Nothing outside the mode. */
void UpdateVehicleButtons(TForm_Main &window);
/** Loads the rolling-stock libraries of both folders into the library panel (entering the mode): table,
 *  vehicle palette and libraries menu, the first entry chosen. */
void LoadRollingStockLibrariesIntoWindow(TForm_Main &window, const QString &userFolder = RollingStockFolder(),
                                         const QString &shippedFolder = ShippedRollingStockFolder());
/** Rebuilds the libraries menu for the current grouping (the settings' VehicleGrouping). */
void BuildRollingStockLibMenu(TForm_Main &window);
/** Shows the vehicles of a libraries-menu entry (none: grouping "all together"). */
void SelectRollingStockLibrary(TForm_Main &window, QAction *item);
/** The grouping was changed in the settings: the menu is built again and its first entry chosen (all
 *  vehicles shown when the grouping has no entries). Nothing outside the mode. */
void RollingStockGroupingChanged(TForm_Main &window);
/** Makes the window follow the rolling stock and the mode: the vehicle buttons and edit commands after
 *  each stored, undone or redone step and each change of the power, the palette after it is built, the
 *  libraries menu after the library panel is resized. Called once when the window is made. */
void ConnectRollingStockCommands(TForm_Main &window);
