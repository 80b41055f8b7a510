#pragma once
/** @file shortcut_suspension.h Taking the main window's menu and action shortcuts away while a tool window
 *  or the in-place text box needs their keys, and giving exactly those back afterwards. */
#include <optional>
#include <vector>

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

/** A component name and the shortcuts it had when they were taken away. */
struct CompShortCut {
    QString Name;                    ///< component name of a menu item or action
    QList<QKeySequence> ShortCut;    ///< its shortcuts, empty for none
};

/** The window's menu items and actions, found by component name. */
class TShortcutComponents {
public:
    virtual ~TShortcutComponents() = default;
    /** Returns the shortcuts of the menu item or action of that name; none when there is no such menu item or
     *  action (another kind of component, or no component). */
    virtual std::optional<QList<QKeySequence>> ShortCutOf(const QString &name) const = 0;
    /** Sets the shortcuts of the menu item or action of that name; others are left alone. */
    virtual void SetShortCut(const QString &name, const QList<QKeySequence> &keys) = 0;
};

/**
 * The suspended shortcuts. The first suspension after a restoration saves and clears them; further ones
 * before the next restoration do nothing, so nested users never overwrite what was saved.
 */
class TShortcutSuspension {
public:
    /** Saves and clears the shortcuts of the named menu items and actions, in order; names of other
     *  components are skipped. Nothing happens while shortcuts are already saved. */
    void SuspendShortcuts(const QStringList &names, TShortcutComponents &components);
    /** Gives every saved shortcut back to the component of that name (names not found are skipped) and
     *  empties the list. */
    void RestoreShortcuts(TShortcutComponents &components);
    /** Returns whether shortcuts are saved. */
    bool Suspended() const { return !Saved.empty(); }
    /** Returns the saved records. */
    const std::vector<CompShortCut> &SavedShortcuts() const { return Saved; }

private:
    std::vector<CompShortCut> Saved;
};
