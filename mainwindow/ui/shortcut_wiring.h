#pragma once
/** @file shortcut_wiring.h The main window's side of shortcut suspension: its menu items and actions by the
 *  command table's ids, and the edit tool bar's buttons bound to and loosed from their actions while a tool
 *  window has the keyboard. */
#include <QList>
#include <QPointer>
#include <QStringList>

class QAction;
class TForm_Main;
class QToolButton;
class TShortcutSuspension;

/** Takes the shortcuts of the named menu items and actions of the window away, saving them in the
 *  suspension; nothing while shortcuts are already saved there. */
void SuspendShortcuts(TForm_Main &window, TShortcutSuspension &suspension, const QStringList &names);
/** Gives the window's shortcuts saved in the suspension back and forgets them. */
void RestoreShortcuts(TForm_Main &window, TShortcutSuspension &suspension);

/** An edit tool bar button and the action it runs. */
struct TEditButton {
    QPointer<QToolButton> Button;
    QPointer<QAction> Action;
};
/** Returns the window's edit tool bar buttons (the command table's buttons that typing looses: cut, copy,
 *  paste, delete, repeat, free ends, undo, redo) with their actions; one the window lacks is left out. */
QList<TEditButton> EditButtonsOf(TForm_Main &window);
/** Binds the edit tool bar's buttons to their actions, without captions, or looses them: loosed buttons
 *  neither run nor follow their actions. */
void BindEditButtons(const QList<TEditButton> &buttons, bool bind);
