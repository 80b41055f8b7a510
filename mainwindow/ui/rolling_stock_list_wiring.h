#pragma once
/** @file rolling_stock_list_wiring.h The main window's side of the rolling-stock list and the selected
 *  vehicles' read-out in the train-running mode: the parts-list command's page of the vehicles, opened in
 *  the browser, and the message panel's texts for one or several selected vehicles. */
class TForm_Main;

/** Writes the rolling-stock list of the window's trains into the private temporary folder and opens it in
 *  the browser; without trains says the list is empty. Does nothing outside the train-running mode. */
void ShowRollingStockList(TForm_Main &window);

/** In the train-running mode with vehicles selected, writes their read-out into the message panel (one
 *  vehicle: the information panel). @return false, writing nothing, outside the mode or with none selected */
bool ShowSelectedVehiclesInfo(TForm_Main &window);

/** In the train-running mode with exactly one vehicle selected, writes its description into the message
 *  panel. @return false, writing nothing, otherwise */
bool ShowSingleVehicleInfo(TForm_Main &window);
