#pragma once
/** @file command_table.h The main window's commands in one table: each entry is the whole definition of
 *  one command (its component name, English caption, menu place, keys, tool-bar twin, enabled rule and, where
 *  the window itself runs it, its handler). The menus, the tool-bar buttons, the keys and the enabled states
 *  are made from it; the wiring reaches a command's action through its entry. */
#include <cstdint>
#include <optional>
#include <span>

#include <QKeyCombination>
#include <QPointer>
#include <QString>

#include "mainwindow/command_availability.h"
#include "mainwindow/ui/main_window.h"

/** When the window's facts enable a command. */
struct TEnabledRule {
    enum TScope : uint8_t {
        Unset,   ///< no rule given: a fault the table test reports
        Own,     ///< the facts do not decide: the command's own code (the clipboard, a mode) does, else enabled
        AnyMode, ///< the test decides, in train mode too
        Editing, ///< the test decides outside train mode; in train mode the simulation does
    };
    bool (*Test)(const TCommandFacts &facts) = nullptr;
    TScope Scope = Unset;
    /** Returns whether the facts enable the command; none when they do not decide it. */
    std::optional<bool> Evaluate(const TCommandFacts &facts) const;
};
/** The rule of a command whose own code decides when it is enabled. */
inline constexpr TEnabledRule OwnRule{nullptr, TEnabledRule::Own};
/** The rule of a command the facts enable in every mode. */
constexpr TEnabledRule When(bool (*test)(const TCommandFacts &)) { return {test, TEnabledRule::AnyMode}; }
/** The rule of a command the facts enable while the plan is edited, not while trains run. */
constexpr TEnabledRule WhenEditing(bool (*test)(const TCommandFacts &)) { return {test, TEnabledRule::Editing}; }

/** What an entry makes. */
enum class TCommandKind : uint8_t {
    Item,   ///< a menu item, or an action of no menu that its button or keys run
    Menu,   ///< a menu of the menu bar, or a submenu
    Button, ///< a tool-bar button of its own, with no menu item
};

/** The tool-bar twin of a command: a button that runs the same action and follows its states. */
struct TCommandButton {
    const char *Name = nullptr; ///< component name, also the key of its glyph
    const char *Hint = nullptr; ///< English tool tip
    QPointer<QToolButton> TForm_Main::TControls::*Slot = nullptr; ///< where the window keeps it, if it does
};

/** One command of the main window. */
struct TCommand {
    const char *Id = nullptr;      ///< component name; the language files and modules address it, byte for byte
    const char *Caption = nullptr; ///< English caption, with its accelerator mark; none for a button
    const char *Menu = nullptr;    ///< id of the menu it sits in; none: a menu of the bar, or an item of no menu
    TEnabledRule Enabled = {};
    TCommandKind Kind = TCommandKind::Item;
    QKeyCombination Keys = {};     ///< Qt::Key_unknown: none
    TCommandButton Button = {};
    bool Checkable = false;
    bool Checked = false;          ///< checked when made
    bool Hidden = false;           ///< made invisible (shown by code that offers it)
    bool GapBefore = false;        ///< a separator goes before it in its menu
    bool FollowsZoomLock = false;  ///< its keys are taken away while the zoom is locked
    bool TypingTakesKeys = false;  ///< its keys rest while a layer caption or a label is typed
    bool TypingLoosesButton = false; ///< its tool-bar twin lets go of it while a caption or a label is typed
    bool PointPanelTakesKeys = false; ///< its keys rest while the control-point panel is shown
    int Data = -1;                 ///< the action's data; -1: none
    const char *Mirrors = nullptr; ///< id of the action this item runs and whose enabled state it follows
    QPointer<QAction> TForm_Main::TItems::*Item = nullptr; ///< where the window keeps the action, if it does
    QPointer<QMenu> TForm_Main::TControls::*MenuSlot = nullptr; ///< where the window keeps the menu, if it does
    void (*Run)(TForm_Main &window) = nullptr; ///< the handler the window runs; none: a wiring binds it
};

/** Returns every command in menu order. */
std::span<const TCommand> CommandTable();
/** Returns the command of a component name (an item's id or a button's name), or none. */
const TCommand *FindCommand(const QString &name);

/** One group of buttons of the tool-bar row, in order. */
struct TToolPanel {
    const char *Name;                          ///< component name of the panel
    std::span<const char *const> Buttons;      ///< button names of table entries
    QPointer<QWidget> TForm_Main::TControls::*Slot = nullptr;
};
/** Returns the tool-bar row's panels in order. */
std::span<const TToolPanel> ToolPanelTable();

/** Computes availability and captions from the table's rules. In train mode the edit actions (undo, redo,
 *  cut, copy, delete, repeat, free-end stepping) and the commands after the properties item are left out:
 *  the simulation sets those itself. */
TCommandStates ComputeCommandStates(const TCommandFacts &facts);
