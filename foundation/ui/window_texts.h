#pragma once
/** @file window_texts.h Window texts by component path: resolving "Form_X.Control" paths among the
 *  live windows, setting and collecting the text properties (Caption, Hint, Items, Lines, Text, Title)
 *  through their Qt counterparts, applying language lines and listing every translatable text.
 *
 *  Ownership follows the window model of the program: the application owns the windows (named top-level
 *  widgets); a window owns every named object below it down to the next owner; a widget with the
 *  dynamic property "kavroOwner" set (a frame placed in a window) owns its own controls. */
#include <functional>
#include <optional>

#include <QList>
#include <QStringList>

class QObject;
class QWidget;

/** What the program does for windows it builds when they are first used: `Make` builds the window of
 *  a name that is still waiting (none when no window of that name waits), `MakeAll` builds every
 *  waiting window, `Waits` tells whether the window of a name is still waiting. */
struct TFirstUseWindowHooks {
    std::function<QWidget *(const QString &name)> Make;
    std::function<void()> MakeAll;
    std::function<bool(const QString &name)> Waits;
};

/** Installs the first-use window hooks; returns the previous ones. */
TFirstUseWindowHooks SetFirstUseWindowHooks(TFirstUseWindowHooks hooks);

/** Returns the components a component owns, in child order; for no component (the application) the
 *  named top-level windows sorted by name. Menus are no owners: their items belong to the window. */
QList<QObject *> OwnedComponents(QObject *owner);

/** Resolves a dotted owner path ("Form_Main.B_OK") from `start` (none: the application); names compare
 *  without regard to case; a first part that is not found lets the rest resolve from the application.
 *  A window that waits to be built on first use is built when the path names it.
 *  @return the component, or none */
QObject *FindComponentByPath(const QString &path, QObject *start = nullptr);
/** Resolves a path as FindComponentByPath does among the windows that exist, building none. */
QObject *FindLiveComponentByPath(const QString &path, QObject *start = nullptr);

/** While one lives, FindLiveComponentByPath remembers each owner's component names, so that many
 *  lookups in a row walk each owner's components once instead of once per lookup. Only for a stretch
 *  in which no component is made, renamed or deleted (setting texts is fine); `Forget` after a step
 *  that may. Scopes do not nest: an inner one is the one used until it ends. */
class TLiveComponentScope {
public:
    TLiveComponentScope();
    ~TLiveComponentScope();
    TLiveComponentScope(const TLiveComponentScope &) = delete;
    TLiveComponentScope &operator=(const TLiveComponentScope &) = delete;
    /** Forgets the remembered names: the components may have changed. */
    void Forget();

private:
    void *Resolver = nullptr;      // this scope's remembering resolver
    void *OuterResolver = nullptr; // the one in use before this scope
};

/** Returns a text property (Caption, Hint, Text, Title) of the component at `path` as it shows; where
 *  the path's window waits to be built on first use, the text the current language's line gives that
 *  component, which it shows once built; nullopt when neither exists or the line is empty. Builds no
 *  window. */
std::optional<QString> ShownComponentText(const QString &path, const QString &property);

/** Returns true when the component has the text property `name` (Caption, Hint, Text, Title). */
bool HasTextProperty(QObject *object, const QString &name);
/** Returns a text property (Caption, Hint, Text, Title) of a component, or nullopt when it has none. */
std::optional<QString> TextProperty(QObject *object, const QString &name);
/** Sets a text property by its component name; does nothing for a missing object or property. Labels
 *  show the value as plain text. */
void SetTextProperty(QObject *object, const QString &name, const QString &value);
/** Returns the text list (Items, Lines) of a component, or nullopt when it has none of that name. */
std::optional<QStringList> TextListProperty(QObject *object, const QString &name);
/** Replaces line `index` of a text list; out-of-range indexes change nothing. */
void SetTextListLine(QObject *object, const QString &name, int index, const QString &value);

/** Appends the window-text lines ("prefix" + name + "." + property + "=" + value) of a component and
 *  of everything it owns; `excluded` names properties to leave out. Controls tied to an action give
 *  no texts of their own. */
void CollectComponentTexts(QObject *component, QStringList &lines, const QString &prefix,
                           const QStringList &excluded);

/** Returns a tooltip that shows `text` as it stands: a text that Qt would take for markup (a name or a
 *  part number from a library, say "<b>") is escaped, any other text comes back unchanged. */
QString PlainToolTip(const QString &text);

/** Applies window-text lines to the live windows. Lines that do not split, paths that do not resolve,
 *  missing properties and bad list indexes are skipped; controls named with "_dntr_" are never changed.
 *  @return false when a list line names a component without that text list (the rest is not applied) */
bool ApplyTextLines(const QStringList &lines);

/** Returns every translatable text of the application (every window waiting for its first use is
 *  built first) as lines "key=text", with the built-in message
 *  table inserted before the translator window's texts (or at the end), leaving out the controls and
 *  windows that are never translated. */
QStringList BuildUITextList();

/** Gives every window but the data-module form ("DMS") the font family, the main window's library-name
 *  label its font for the current language (the family without style for Japanese, else bold "Arial")
 *  and the translation wizard's pages the family. */
void ApplyInterfaceFontToWindows(const QString &fontName);

/** Installs ApplyTextLines and ApplyInterfaceFontToWindows as the translation engine's appliers. */
void InstallWindowTextAppliers();
