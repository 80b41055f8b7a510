#pragma once
/** @file shortcut_wiring.h The main window's side of shortcut suspension: the menu items and actions whose
 *  keys are taken away, and the edit tool bar's buttons bound to and loosed from their actions while a tool
 *  window has the keyboard. */
#include <QList>
#include <QPointer>
#include <QStringList>

class QAction;
class TForm_Main;
class QToolButton;
class TShortcutSuspension;

/** Takes the shortcuts of the menu items and actions away, in order, saving them in the suspension under
 *  their component names; nothing while shortcuts are already saved there. Null entries are skipped. */
void SuspendShortcuts(TShortcutSuspension &suspension, const QList<QAction *> &actions);
/** Gives the shortcuts saved in the suspension back to those of the actions they were taken from, and
 *  forgets them. */
void RestoreShortcuts(TShortcutSuspension &suspension, const QList<QAction *> &actions);
/** Returns the actions of the command table's commands whose keys rest while a layer caption or a label is
 *  typed, in table order. */
QList<QAction *> TypingShortcutActions(const TForm_Main &window);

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
