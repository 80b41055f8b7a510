/*
 * Moves shortcuts between the window's components and one saved list, whose being filled also
 * marks the suspension.
 */
#include "editing/shortcut_suspension.h"

void TShortcutSuspension::SuspendShortcuts(const QStringList &names, TShortcutComponents &components)
{
    // When no name was found the list stays empty, so a later call tries again.
    if (!Saved.empty())
        return;
    for (const QString &name : names) {
        const std::optional<QList<QKeySequence>> keys = components.ShortCutOf(name);
        if (!keys)
            continue;
        Saved.push_back(CompShortCut{name, *keys});
        components.SetShortCut(name, {});
    }
}

void TShortcutSuspension::RestoreShortcuts(TShortcutComponents &components)
{
    for (const CompShortCut &record : Saved) {
        if (components.ShortCutOf(record.Name))
            components.SetShortCut(record.Name, record.ShortCut);
    }
    Saved.clear();
}
