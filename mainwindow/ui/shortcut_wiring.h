#pragma once
/** @file shortcut_wiring.h The main window's side of shortcut suspension: its menu items and actions found
 *  by component name, the saved shortcuts kept on the window, and the edit tool bar's buttons bound to and
 *  loosed from their actions while a tool window has the keyboard. */
#include <QStringList>

class QMainWindow;

/** Takes the shortcuts of the named menu items and actions of the window away, saving them; nothing while
 *  shortcuts are already saved. */
void SuspendShortcuts(QMainWindow &window, const QStringList &names);
/** Gives the window's saved shortcuts back and forgets them. */
void RestoreShortcuts(QMainWindow &window);
/** Returns whether the window's shortcuts are suspended. */
bool ShortcutsSuspended(const QMainWindow &window);

/** Binds the edit tool bar's buttons (cut, copy, paste, delete, repeat, free ends, undo, redo) to their
 *  actions, without captions, or looses them: loosed buttons neither run nor follow their actions. */
void BindEditButtons(QMainWindow &window, bool bind);
