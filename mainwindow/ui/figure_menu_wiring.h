#pragma once
/** @file figure_menu_wiring.h Connects the figure commands of the main window's Edit menu to the plan: the
 *  four stacking-order items of the order menu, group and ungroup. Each runs one document operation of one
 *  undo step and refreshes the window. */

class TForm_Main;

/** Connects "BringToFront1", "SendToBack1", "PlaceAboveTracks1", "PlaceUnderTracks1", "Group1" and
 *  "UnGroup1" of the window, where it has them. */
void ConnectFigureMenu(TForm_Main &window);

/** Repaints the plan view, clears the status bar's message panel and recomputes the available commands
 *  (after a stacking-order change or a paste). */
void RefreshAfterEdit(TForm_Main &window);
