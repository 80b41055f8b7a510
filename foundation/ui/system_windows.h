#pragma once
/** @file system_windows.h Window-system routines: screen facts, keeping a window on top, the forms' font,
 *  menu look-up, modifier keys and the left panel's remembered width. */
#include <QString>
#include <Qt>

#include "foundation/window_routines.h"

class QAction;
class QMenu;
class QWidget;

/** Returns the primary screen's vertical pixels per inch (96 when there is no screen). */
int GetScreenDpi();
/** Returns left, top, width and height of the whole virtual desktop. */
TWindowBox GetDesktopRect();

/** Returns the flags of a tool window that belongs to the main window (made with it as its parent): it
 *  stays above the main window, while the program's dialogs and message boxes come above it. Staying on
 *  top of every window would hide the dialogs the user must answer. */
Qt::WindowFlags MainToolWindowFlags();
/** Raises a visible stay-on-top window again at its place without activating it. */
void KeepOnTop(QWidget &form);
/** Gives every open top-level window except the one named "DMS" the font family. */
void SetFormsFont(const QString &fontName);
/** Returns the first direct item of the menu whose objectName is exactly name, or none. */
QAction *FindMenuItem(const QString &name, const QMenu &menu);

/** Return whether Ctrl, Shift or Alt is held down now. */
bool IsCtrlDown();
bool IsShiftDown();
bool IsAltDown();

/** Remembers the left panel's width when it differs from defaultWidth (forgets it otherwise). */
void SaveLeftPanelWidth(const QWidget &panel, int defaultWidth);
/** Gives the left panel its remembered width, at least minimumWidth (the splitter's minimum). */
void RestoreLeftPanelWidth(QWidget &panel, int minimumWidth);
