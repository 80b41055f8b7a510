#pragma once
/** @file window_placement.h Placing the main window on its screen, fitting it to the desktop, preparing a
 *  form once, taller drop-down items on dense screens and menu separators. */
#include "foundation/window_routines.h"

class QAction;
class QComboBox;
class QObject;
class QWidget;

/** Returns true when the window system lets a program place its windows (not so under Wayland). */
bool WindowPositioningAllowed();

/** Puts the main window on the primary screen in the normal state, two thirds of the screen, centred
 *  (only the size where positioning is not allowed). */
void ResetMainWindowPlacement(QWidget &window);
/** Keeps the window inside bounds (left, top, width, height); acts only when forced or when the window
 *  is in the normal state. */
void FitWindowToWorkArea(QWidget &window, const TWindowBox &bounds, bool force);
/** Shows and hides the form once per run (by its objectName), so that it first opens on the main
 *  window's screen. */
void PrepareFormOnce(QWidget &form);
/** Forgets which forms were prepared, as at the start of a run (tests). */
void ForgetPreparedForms();
/** On screens above 96 pixels per inch makes the items of a non-editable drop-down list at least
 *  height pixels tall (0: the list's own height). dpi −1 takes the list's screen. */
void FitComboItemHeight(QComboBox &list, int height, int dpi = -1);
/** Gives a panel of a splitter a width (kept within its minimum and maximum), taking the room from or
 *  giving it to the splitter's part before it; a panel outside a splitter or hidden is left alone.
 *  Returns the width the panel then has in the splitter. */
int SetSplitterPanelWidth(QWidget &panel, int width);
/** Returns a new menu separator item owned by parent. */
QAction *NewMenuSeparator(QObject *parent);
