#pragma once
/** @file vehicle_button_wiring.h The main window's side of placing vehicles: the library panel's vehicle
 *  buttons and the repeat command in the train-running mode. */

class TForm_Main;

/** Connects the library panel's vehicle buttons: in the train-running mode with the power off, a click
 *  places the button's vehicle of the loaded rolling-stock library. */
void ConnectVehicleButtons(TForm_Main &window);

/** The repeat command in the train-running mode: places the last vehicle again, unless the vehicle
 *  button of that vehicle is disabled; nothing without a last vehicle or with the power on. */
void RepeatLastVehicle(TForm_Main &window);
