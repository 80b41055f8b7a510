#pragma once
/** @file figure_menu_wiring.h The figure commands of the main window's Edit menu, which the command table
 *  runs: the four stacking-order items of the order menu, group and ungroup. Each runs one document
 *  operation of one undo step and refreshes the window. */

#include "layout/figure_stacking.h"

class TForm_Main;

/** Moves the selected figures in the drawing order, as one undo step. */
void RunFigureStacking(TForm_Main &window, TFigureStacking how);
/** Groups the selected figures, as one undo step; nothing with fewer than two selected. */
void Group1Click(TForm_Main &window);
/** Dissolves the selected groups, as one undo step; nothing without a selected group. */
void UnGroup1Click(TForm_Main &window);

/** Repaints the plan view, clears the status bar's message panel and recomputes the available commands
 *  (after a stacking-order change or a paste). */
void RefreshAfterEdit(TForm_Main &window);
