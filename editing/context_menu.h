#pragma once
/** @file context_menu.h The plan's context menu as a value: which entries a right click on the plan view
 *  offers, in which order, enabled or not, computed from the selection, what lies under the pointer and the
 *  editor's state. The window turns the value into a menu; the entries run the main menu's commands or the
 *  few context commands that need the clicked position. */
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QString>

#include "platform/types.h"

class TEditor;
struct TPlanView;

/** What one entry of the context menu is. */
enum class TContextEntryKind : uint8_t {
    Separator, ///< a separator line
    CopyOf,    ///< a copy of the main-menu item `Source`: its caption and its command
    BoundTo,   ///< the action `Source` itself: caption, shortcut, enabled state and command are the action's
    Own,       ///< an item of the context menu's own: caption `CaptionKey`, command `Command`
    Label,     ///< caption and enabled state of `Source`, no command
};

/** The main-window commands the menu copies, binds or labels, or whose enabled state it asks: their
 *  component names, the window's command ids, are written only in ContextSourceNames. */
enum class TContextSource : uint8_t {
    Roulette, NewStartPoint, ParallelStartPoint,
    TrackSupports, SolidSupports, ArchSupports, PileSupports, RemoveSupports,
    Baseboard, AddText, EditText, EditCut, EditCopy, EditPaste,
    Group, UnGroup, UnGroupAll, Align,
    Order, BringToFront, PlaceAboveTracks, TracksLevel, PlaceUnderTracks, SendToBack,
    Rotate, Flip, FlipHorizontal, FlipVertical, MoveToLayer,
    SelectTrackSection, PathLength, EditAccessories, Properties,
    Count ///< not a source: how many there are
};

/** Returns the component names of every source, in the order of TContextSource. */
std::span<const char *const> ContextSourceNames();
/** Returns the component name of a source. */
QString ContextSourceName(TContextSource source);

/** The context commands that need the clicked position or the menu's tag. */
enum class TContextCommand : uint8_t {
    None,
    UnlockZooming,        ///< the zoom lock's command
    InsertBaseboardPoint, ///< inserts an outline corner after edge `Tag` at BaseboardInsertPoint
    DeleteBaseboardPoint, ///< deletes the selected outline corner `Tag`
    ContextMove,          ///< starts move mode
    EditFlexRail,         ///< re-opens the single selected flexible piece for drawing
    SplitFlexRail,        ///< splits the single selected flexible piece at the clicked point
    MakeCutout,           ///< cuts the single selected piece in two at the clicked point
    InsertPolygonPoint,   ///< inserts a polygon vertex after edge `Tag` at PolygonInsertPoint
    DeletePolygonPoint,   ///< deletes the polygon's active vertex (the Delete command)
    FillLayers,           ///< a sub-menu filled with one entry per layer when shown
};

/** One entry of the context menu; a sub-menu holds its entries in `Children`. */
struct TContextMenuEntry {
    TContextEntryKind Kind = TContextEntryKind::Separator;
    QString Source;              ///< component name of the copied or bound item; empty for own items
    QString CaptionKey;          ///< "$" key of an own item's caption
    TContextCommand Command = TContextCommand::None;
    int32_t Tag = 0;             ///< edge or point index of the point commands
    bool Enabled = true;
    bool Checked = false;
    bool Default = false;        ///< shown as the default (bold) item
    bool TakesShortcut = false;  ///< a copy that also shows its source's shortcut
    std::vector<TContextMenuEntry> Children;

    bool IsSeparator() const { return Kind == TContextEntryKind::Separator; }
};

/** What the window knows that the menu depends on. */
struct TContextMenuFacts {
    /** Returns whether the main-menu item or action of a component name is enabled. */
    std::function<bool(const QString &name)> IsEnabled;
    bool TapeButtonDown = false; ///< the measuring-tape button is down
    bool ZoomLocked = false;     ///< the zoom lock is checked
};

/** The menu built for one opening. */
struct TContextMenu {
    std::vector<TContextMenuEntry> Entries;
    bool Popup = false;              ///< the menu opens (the editor left the right click free for it)
    TPoint BaseboardInsertPoint;     ///< where an inserted outline corner goes, whole plan mm
};

/**
 * Opens the context menu at a pixel of the plan view: does nothing while the in-place text box is shown
 * (nothing pops up), else resets the previous displacement, makes the pixel the editor's press point and
 * builds the menu. The plan is not changed.
 */
TContextMenu OpenContextMenu(TEditor &editor, const TPlanView &view, int32_t x, int32_t y,
                             const TContextMenuFacts &facts);

/** Builds the context menu's entries for the editor's press point; empty in rolling-stock mode. Trial
 *  deletions run on copies: the plan is not changed. Separators never start or end the menu and never
 *  follow each other. */
TContextMenu BuildContextMenu(TEditor &editor, const TPlanView &view, const TContextMenuFacts &facts);

/** Returns the entry of the menu (sub-menus included) that copies, binds or labels `source`, or that runs
 *  `command` when `source` is empty; none when there is none. */
const TContextMenuEntry *FindContextEntry(const std::vector<TContextMenuEntry> &entries, const QString &source,
                                          TContextCommand command = TContextCommand::None);
