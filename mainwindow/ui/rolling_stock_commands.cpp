/** @file rolling_stock_commands.cpp The main window's controls in the train-running mode. */
#include "mainwindow/ui/rolling_stock_commands.h"

#include "mainwindow/ui/main_window.h"

void UpdateRollingStockActions(TForm_Main &) {}
void UpdateVehicleButtons(TForm_Main &) {}
void LoadRollingStockLibrariesIntoWindow(TForm_Main &) {}
void BuildRollingStockLibMenu(TForm_Main &) {}
void SelectRollingStockLibrary(TForm_Main &, QAction *) {}
