#pragma once
/** @file selection_tools_wiring.h Connects the commands that work on the selection through dialogs: the
 *  rotation ("Rotate1"), the alignment ("Align1") and ungroup-all ("UnGroupAll1"), the selection by
 *  list ("SelectionByList1_dntr_") and the parallel route ("ParallelRoute_dntr_", added to the Tools
 *  menu). Each kept result is one undo step; a cancelled dialog leaves the plan as it was. */

class TForm_Main;

/** Connects the commands of the window, where it has them. */
void ConnectSelectionTools(TForm_Main &window);
