#pragma once
/** @file selection_tools_wiring.h The commands that work on the selection through dialogs: the rotation,
 *  the alignment and ungroup-all, the selection by list and the parallel route. The command table runs
 *  them. Each kept result is one undo step; a cancelled dialog leaves the plan as it was. */

class TForm_Main;

/** Rotates the selection by the angle the rotation dialog asks for. */
void RunRotate(TForm_Main &window);
/** Aligns the selected figures as the alignment dialog says. */
void RunAlign(TForm_Main &window);
/** Dissolves every selected group, nested ones too. */
void RunUngroupAll(TForm_Main &window);
/** Selects the pieces and figures chosen from a list. */
void RunSelectionByList(TForm_Main &window);
/** Builds a route parallel to the selected pieces through its dialog. */
void RunParallelRoute(TForm_Main &window);
