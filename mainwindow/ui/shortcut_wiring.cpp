#include "mainwindow/ui/shortcut_wiring.h"

#include <QAction>
#include <QToolButton>

#include "editing/shortcut_suspension.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"

namespace ShortcutWiringImpl {

// The window's menu items and actions by the command table's ids; a menu's own item counts as a menu item.
// The suspension names them: the names come with its callers' lists.
class TWindowComponents : public TShortcutComponents {
public:
    explicit TWindowComponents(TForm_Main &window) : Window(window) {}
    std::optional<QList<QKeySequence>> ShortCutOf(const QString &name) const override
    {
        const QAction *action = Window.Action(name);
        if (!action)
            return std::nullopt;
        return action->shortcuts();
    }
    void SetShortCut(const QString &name, const QList<QKeySequence> &keys) override
    {
        if (QAction *action = Window.Action(name))
            action->setShortcuts(keys);
    }

private:
    TForm_Main &Window;
};

} // namespace ShortcutWiringImpl

void SuspendShortcuts(TForm_Main &window, TShortcutSuspension &suspension, const QStringList &names)
{
    ShortcutWiringImpl::TWindowComponents components(window);
    suspension.SuspendShortcuts(names, components);
}

void RestoreShortcuts(TForm_Main &window, TShortcutSuspension &suspension)
{
    ShortcutWiringImpl::TWindowComponents components(window);
    suspension.RestoreShortcuts(components);
}

QList<TEditButton> EditButtonsOf(TForm_Main &window)
{
    QList<TEditButton> found;
    for (const TCommand &command : CommandTable()) {
        if (!command.TypingLoosesButton)
            continue;
        QToolButton *button = window.CommandButton(QLatin1String(command.Button.Name));
        QAction *action = window.Action(QLatin1String(command.Id));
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
        QObject::disconnect(button, &QToolButton::clicked, action, nullptr);
        QObject::disconnect(action, &QAction::enabledChanged, button, nullptr);
        button->setProperty(Bound, bind);
        if (!bind)
            continue;
        button->setText(QString());
        QObject::connect(button, &QToolButton::clicked, action, [action] { action->trigger(); });
        QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        button->setEnabled(action->isEnabled());
    }
}
