/*
 * Takes shortcuts away from menu actions and gives them back, and ties edit buttons to their
 * actions. The command table decides which actions and buttons are concerned; TShortcutSuspension
 * holds the saved keys by object name, and TActionComponents translates those names back into
 * actions. Restoring therefore needs the same suspension object and actions that still carry the
 * same names.
 */
#include "mainwindow/ui/shortcut_wiring.h"

#include <QAction>
#include <QToolButton>

#include "editing/shortcut_suspension.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"

namespace ShortcutWiringImpl {

// The actions a caller hands over; a menu's own item counts as a menu item. The suspension keeps what it
// saved under the component names, read from the actions themselves.
class TActionComponents : public TShortcutComponents {
public:
    // Only a reference to the list is kept, so the adapter must not outlive it; the functions
    // below use it within a single call.
    explicit TActionComponents(const QList<QAction *> &actions) : Actions(actions) {}
    std::optional<QList<QKeySequence>> ShortCutOf(const QString &name) const override
    {
        const QAction *action = Find(name);
        // No value means that no such action exists, which differs from an action without
        // shortcuts: that one gives an empty list.
        if (!action)
            return std::nullopt;
        return action->shortcuts();
    }
    void SetShortCut(const QString &name, const QList<QKeySequence> &keys) override
    {
        if (QAction *action = Find(name))
            action->setShortcuts(keys);
    }

private:
    QAction *Find(const QString &name) const
    {
        // The first match wins, so names must be unique in the list: of two actions with one name,
        // only the first is ever read or changed.
        for (QAction *action : Actions)
            if (action && action->objectName() == name)
                return action;
        return nullptr;
    }
    const QList<QAction *> &Actions;
};

QStringList NamesOf(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        if (action)
            names.append(action->objectName());
    return names;
}

} // namespace ShortcutWiringImpl

void SuspendShortcuts(TShortcutSuspension &suspension, const QList<QAction *> &actions)
{
    ShortcutWiringImpl::TActionComponents components(actions);
    suspension.SuspendShortcuts(ShortcutWiringImpl::NamesOf(actions), components);
}

void RestoreShortcuts(TShortcutSuspension &suspension, const QList<QAction *> &actions)
{
    ShortcutWiringImpl::TActionComponents components(actions);
    suspension.RestoreShortcuts(components);
}

QList<QAction *> TypingShortcutActions(const TForm_Main &window)
{
    QList<QAction *> actions;
    for (const TCommand &command : CommandTable())
        if (command.TypingTakesKeys)
            if (QAction *action = window.CommandAction(command))
                actions.append(action);
    return actions;
}

QList<TEditButton> EditButtonsOf(TForm_Main &window)
{
    QList<TEditButton> found;
    for (const TCommand &command : CommandTable()) {
        if (!command.TypingLoosesButton)
            continue;
        QToolButton *button = window.CommandButton(command);
        QAction *action = window.CommandAction(command);
        // A pair needs both halves; a command with only a button or only an action is passed over.
        if (button && action)
            found.append({button, action});
    }
    return found;
}

// A bound button runs its action and follows its enabled state; the binding is marked on the button so
// that binding twice does not run the action twice.
void BindEditButtons(const QList<TEditButton> &buttons, bool bind)
{
    static const char *const Bound = "kavroEditButtonBound";
    for (const TEditButton &pair : buttons) {
        QToolButton *button = pair.Button;
        QAction *action = pair.Action;
        if (!button || !action)
            continue;
        // Earlier links are removed first in either case, so binding twice still leaves one
        // trigger per click. A null slot matches whatever was connected between these two objects
        // for that signal.
        QObject::disconnect(button, &QToolButton::clicked, action, nullptr);
        QObject::disconnect(action, &QAction::enabledChanged, button, nullptr);
        button->setProperty(Bound, bind);
        // Unbinding stops here: the button keeps its present enabled state and no longer follows
        // the action.
        if (!bind)
            continue;
        button->setText(QString());
        QObject::connect(button, &QToolButton::clicked, action, [action] { action->trigger(); });
        QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        // enabledChanged reports only later changes, so the current state has to be copied once by
        // hand.
        button->setEnabled(action->isEnabled());
    }
}
