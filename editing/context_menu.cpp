/*
 * Decides what a right click on the plan offers, and returns it as a list of plain entries instead
 * of a widget. OpenContextMenu stores the clicked pixel in the editor's state, and
 * BuildContextMenu reads it back from there, runs its hit tests and appends one block of entries
 * after another. The blocks add separators freely, and a last pass removes the superfluous ones.
 * Entries name main-menu items through a table of strings indexed by TContextSource, so table and
 * enum must keep the same order. FindContextEntry searches a finished list, sub-menus included.
 */
#include "editing/context_menu.h"

#include <iterator>

#include "editing/editor.h"
#include "figures/fig_polygon.h"
#include "figures/fig_text.h"
#include "foundation/numbers.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace ContextMenuImpl {

using TEntries = std::vector<TContextMenuEntry>;
using S = TContextSource;

// In the order of TContextSource.
constexpr const char *SourceNames[] = {
    "Roulette1", "NewStartPoint1", "ParallelStartPoint1_dntr_",
    "TrackSupports1", "SolidSupports1", "ArchSupports1", "PileSupports1", "RemoveSupports1",
    "Baseboard1_dntr_", "AddText1", "EditText1", "EditCut", "EditCopy", "EditPaste",
    "Group1", "UnGroup1", "UnGroupAll1", "Align1",
    "Order1", "BringToFront1", "PlaceAboveTracks1", "TracksZorderLevel", "PlaceUnderTracks1", "SendToBack1",
    "Rotate1", "Flip1", "Flip_Horizontal1", "Flip_Vertical1", "MoveToLayer1",
    "SelectTrackSection1", "PathLength1", "EditAccessories", "Properties1_dntr_",
};
// Catches a source added to the enum without a name, or the reverse. It compares only the counts,
// so two swapped names would still compile and run the wrong command.
static_assert(std::size(SourceNames) == std::size_t(TContextSource::Count));

// A cut in two needs at least this much track, mm.
constexpr double MinCutLength = 5;

TContextMenuEntry Separator()
{
    // A default entry is already a separator, because Kind starts as TContextEntryKind::Separator.
    return TContextMenuEntry{};
}

TContextMenuEntry Copy(TContextSource source, bool enabled = true)
{
    // Command stays None and CaptionKey stays empty: the entry is identified by Source alone.
    TContextMenuEntry entry;
    entry.Kind = TContextEntryKind::CopyOf;
    entry.Source = ContextSourceName(source);
    entry.Enabled = enabled;
    return entry;
}

TContextMenuEntry Bound(TContextSource action, bool enabled)
{
    TContextMenuEntry entry;
    entry.Kind = TContextEntryKind::BoundTo;
    entry.Source = ContextSourceName(action);
    entry.Enabled = enabled;
    return entry;
}

TContextMenuEntry Own(const char *captionKey, TContextCommand command, int32_t tag = 0, bool enabled = true)
{
    // Source stays empty, so FindContextEntry can find such an entry only by its command.
    TContextMenuEntry entry;
    entry.Kind = TContextEntryKind::Own;
    entry.CaptionKey = QString::fromLatin1(captionKey);
    entry.Command = command;
    entry.Tag = tag;
    entry.Enabled = enabled;
    return entry;
}

// Removes separators at the start and the end of a list and those that follow another separator.
void CollapseSeparators(TEntries &entries)
{
    // With A and B as entries and - as a separator, the list - A - - B - becomes A - B. Only the
    // list passed in is treated; the Children of its entries are left as they are.
    TEntries kept;
    for (TContextMenuEntry &entry : entries) {
        // Compares with the last entry kept, not the last one read, so a run of any length shrinks
        // to one separator.
        if (entry.IsSeparator() && (kept.empty() || kept.back().IsSeparator()))
            continue;
        kept.push_back(std::move(entry));
    }
    // The loop above lets a separator through before it knows whether anything follows, so one may
    // be left at the end.
    while (!kept.empty() && kept.back().IsSeparator())
        kept.pop_back();
    entries = std::move(kept);
}

// Whether deleting the selected corner leaves an outline that does not cross itself; tried on a copy.
bool BaseboardDeleteAllowed(const TBaseboard &board, int32_t corner)
{
    // A triangle would be left with two corners and enclose nothing, so at least four are needed
    // before a deletion.
    if (board.PointCount() < 4)
        return false;
    TBaseboard trial = board;
    trial.DeletePoint(corner, true);
    return !trial.IsSelfIntersecting();
}

bool IsStretchPiece(const TRail &piece)
{
    return dynamic_cast<const TStretchRail *>(&piece) || dynamic_cast<const TStretchPath *>(&piece);
}

// A piece that can be cut in two: straight or curved, without accessories or with the one group of a
// library part whose first accessory is a single point.
bool CanBeCut(const TRail &piece)
{
    if (!dynamic_cast<const TStraightRail *>(&piece) && !dynamic_cast<const TCurvedRail *>(&piece))
        return false;
    if (piece.AccessoryGroupCount() == 0)
        return true;
    // Past this point the piece has accessories, so it must come from a library and have exactly
    // one group.
    if (piece.AccessoryGroupCount() != 1 || piece.LibraryRef.isEmpty())
        return false;
    const TRailAccessories &group = piece.GetAccessoryGroup(0);
    // The empty test must come first, because front() on an empty group is undefined.
    return !group.empty() && group.front().Points.size() == 1;
}

} // namespace ContextMenuImpl

std::span<const char *const> ContextSourceNames()
{
    return ContextMenuImpl::SourceNames;
}

QString ContextSourceName(TContextSource source)
{
    // The source is used as an index without a check, so Count must not be passed: it lies one
    // past the last name.
    return QLatin1String(ContextMenuImpl::SourceNames[std::size_t(source)]);
}

TContextMenu OpenContextMenu(TEditor &editor, const TPlanView &view, int32_t x, int32_t y,
                             const TContextMenuFacts &facts)
{
    // Returns before the editor's state is touched, with Popup false and no entries.
    if (editor.State.TextEditing)
        return TContextMenu{};
    editor.State.PrevDisplacement = TPoint{0, 0};
    // Must be set before BuildContextMenu, which takes the clicked pixel from the state and not as
    // a parameter.
    editor.State.PlanPressPoint = TPoint{x, y};
    TContextMenu menu = BuildContextMenu(editor, view, facts);
    // The entries are built even when the menu is not to pop up; Popup alone tells the caller
    // whether to show them.
    menu.Popup = editor.State.ContextMenuAutoPopup && !editor.RunMode().On();
    return menu;
}

TContextMenu BuildContextMenu(TEditor &editor, const TPlanView &view, const TContextMenuFacts &facts)
{
    using namespace ContextMenuImpl;
    TContextMenu menu;
    const TEditorState &state = editor.State;
    if (editor.RunMode().On())
        return menu;
    // An empty IsEnabled counts as everything disabled; calling an empty std::function would
    // throw.
    const auto enabled = [&facts](TContextSource source) {
        return facts.IsEnabled && facts.IsEnabled(ContextSourceName(source));
    };
    const TRailway &plan = editor.Plan();
    const int32_t x = state.PlanPressPoint.X, y = state.PlanPressPoint.Y;
    // J, R and F are the free end, piece and figure under the pointer, negative when there is
    // none. They depend on the click, while the selected counts below do not.
    const int32_t J = plan.FreeEndAt(view, x, y);
    int32_t group = -1;
    const int32_t R = plan.RailAt(view, x, y, group);
    const int32_t F = plan.FigureAt(view, x, y);
    // The index test guards ReadRail, which must not be asked for a negative index. The figure
    // test below works the same way.
    const bool railSelected = R >= 0 && plan.ReadRail(R).Selected;
    const bool figureSelected = F >= 0 && plan.ReadFigure(F).Selected;
    const bool heightTarget = state.HeightTarget.Owner != nullptr;
    const TBaseboard &board = plan.Baseboard();
    const bool boardSelected = board.Selected != 0;
    const int32_t selectedRails = plan.SelectedRailCount();
    const int32_t selectedFigures = plan.SelectedFigureCount();
    TEntries &out = menu.Entries;

    // Measuring tape and zoom lock.
    if (facts.TapeButtonDown || facts.ZoomLocked) {
        if (facts.TapeButtonDown) {
            TContextMenuEntry tape = Copy(S::Roulette);
            tape.Checked = tape.Default = true;
            out.push_back(tape);
        }
        if (facts.ZoomLocked) {
            TContextMenuEntry unlock = Own("$UnlockZooming", TContextCommand::UnlockZooming);
            // Keeps a single default entry: with the tape button down the tape entry has that role
            // already.
            unlock.Default = !facts.TapeButtonDown;
            out.push_back(unlock);
        }
        out.push_back(Separator());
    }
    // Start points.
    if (!boardSelected && (R < 0 || !railSelected || heightTarget) && (F < 0 || !figureSelected)) {
        // A new start point is offered only away from free ends and height targets; the parallel
        // one depends only on its own command being enabled.
        if (J < 0 && !heightTarget)
            out.push_back(Copy(S::NewStartPoint));
        if (enabled(S::ParallelStartPoint))
            out.push_back(Copy(S::ParallelStartPoint));
        out.push_back(Separator());
    }
    // Track supports.
    if (enabled(S::TrackSupports) && (R >= 0 || heightTarget)) {
        TContextMenuEntry supports = Copy(S::TrackSupports);
        // The children are added as enabled without asking for each kind, since the parent appears
        // only when its command is enabled.
        for (const TContextSource kind : {S::SolidSupports, S::ArchSupports, S::PileSupports, S::RemoveSupports})
            supports.Children.push_back(Copy(kind));
        out.push_back(supports);
        out.push_back(Separator());
    }
    // Baseboard.
    if (!railSelected && !figureSelected && (board.PointCount() == 0 || boardSelected) && J < 0) {
        // This block is reached with no outline at all or with the outline selected, never for an
        // existing outline that is not selected.
        out.push_back(Copy(S::Baseboard));
        if (boardSelected) {
            // The edge found here travels in Tag, and the insert point in the menu itself, rounded
            // to whole plan mm like the outline's corners.
            const int32_t edge = board.EdgeAtScreen(view, x, y, 3);
            if (edge >= 0) {
                out.push_back(Own("$InsertNewPoint", TContextCommand::InsertBaseboardPoint, edge));
                menu.BaseboardInsertPoint = TPoint{DRound(view.ScreenToPlanX(x)), DRound(view.ScreenToPlanY(y))};
            }
        }
        const int32_t corner = board.SelectedPoint;
        // The selected corner must also be the one under the pointer. If deleting it would spoil
        // the outline, the entry still shows but is greyed.
        if (corner >= 0 && board.PointAtScreen(view, x, y, 4) == corner)
            out.push_back(Own("$DeleteSelectedPoint", TContextCommand::DeleteBaseboardPoint, corner,
                              BaseboardDeleteAllowed(board, corner)));
        out.push_back(Separator());
    }
    // Text labels.
    if (!railSelected && (F < 0 || !enabled(S::EditText)) && J < 0 && !boardSelected)
        out.push_back(Copy(S::AddText));
    // The entry shows for a text figure under the pointer even when it is not selected; the
    // command's state only greys it.
    if (F >= 0 && dynamic_cast<const TFigText2D *>(&plan.ReadFigure(F)))
        out.push_back(Copy(S::EditText, enabled(S::EditText)));
    // Clipboard.
    out.push_back(Separator());
    // Bound rather than copied, so these entries carry the action's own shortcut and state.
    for (const TContextSource action : {S::EditCut, S::EditCopy, S::EditPaste})
        out.push_back(Bound(action, enabled(action)));
    // Move.
    if (railSelected || figureSelected || (board.EdgeAtScreen(view, x, y, 5) >= 0 && boardSelected))
        out.push_back(Own("$ContextMove", TContextCommand::ContextMove));
    // The single selected piece under the pointer: flexible-track commands or the cut in two.
    const int32_t S = plan.SingleSelectedRailIndex();
    // The selection must be exactly one piece and the click must hit that same piece, since the
    // split and the cut use the clicked point.
    if (S >= 0 && R >= 0 && S == R) {
        const TRail &piece = plan.ReadRail(S);
        // Ramps are left out even where they also count as flexible rails.
        if (dynamic_cast<const TFlexRail *>(&piece) && !dynamic_cast<const TRampRail *>(&piece)) {
            // An easement piece keeps its entries, but greyed.
            const bool easement = (piece.PropFlags & TRailProp::Easement) != 0;
            out.push_back(Separator());
            const bool stretch = IsStretchPiece(piece);
            out.push_back(Own(stretch ? "$EditExtendableRail" : "$EditFlexRail", TContextCommand::EditFlexRail, 0,
                              !easement));
            if (!stretch)
                out.push_back(Own("$SplitFexRail", TContextCommand::SplitFlexRail, 0, !easement));
        }
        if (CanBeCut(piece)) {
            out.push_back(Separator());
            // A piece of exactly 5 mm can still be cut; a shorter one shows the entry greyed.
            out.push_back(Own("$MakeCutout", TContextCommand::MakeCutout, 0, piece.GetLength() >= MinCutLength));
        }
    }
    // Polygon vertices.
    const int32_t G = plan.SingleSelectedFigureIndex();
    // Unlike the track commands above, this needs no hit on the figure: PolygonPointMenu gets the
    // pixel and decides which point entries apply.
    if (G >= 0) {
        const auto *polygon = dynamic_cast<const TFigPolygon *>(&plan.ReadFigure(G));
        if (polygon && polygon->ShowPoints) {
            out.push_back(Separator());
            const TPolygonPointMenu points = editor.PolygonPointMenu(x, y);
            if (points.InsertEdge >= 0)
                out.push_back(Own("$InsertNewPoint", TContextCommand::InsertPolygonPoint, points.InsertEdge));
            if (points.DeleteShown)
                out.push_back(Own("$DeleteSelectedPoint", TContextCommand::DeletePolygonPoint, 0,
                                  points.DeleteEnabled));
        }
    }
    // Figures.
    const auto withState = [&enabled](TContextSource source) { return Copy(source, enabled(source)); };
    if (selectedFigures > 0) {
        out.push_back(Separator());
        // The local variable S does not get in the way here: before :: the compiler looks only for
        // types and namespaces, so S::Group still means TContextSource.
        for (const TContextSource source : {S::Group, S::UnGroup, S::UnGroupAll})
            out.push_back(withState(source));
        out.push_back(Separator());
        out.push_back(withState(S::Align));
        TContextMenuEntry order = withState(S::Order);
        for (const TContextSource source : {S::BringToFront, S::PlaceAboveTracks})
            order.Children.push_back(withState(source));
        // Filled in by hand because no helper makes a Label. It stands between the entries above
        // the tracks and those below them, so the order of these pushes is what the user sees.
        TContextMenuEntry level;
        level.Kind = TContextEntryKind::Label;
        level.Source = ContextSourceName(S::TracksLevel);
        level.Enabled = enabled(S::TracksLevel);
        order.Children.push_back(level);
        for (const TContextSource source : {S::PlaceUnderTracks, S::SendToBack})
            order.Children.push_back(withState(source));
        out.push_back(order);
        out.push_back(Separator());
    }
    // Turning and flipping.
    if (selectedRails > 0 || selectedFigures > 0 || boardSelected) {
        out.push_back(Separator());
        out.push_back(withState(S::Rotate));
        TContextMenuEntry flip = withState(S::Flip);
        TContextMenuEntry horizontal = Copy(S::FlipHorizontal);
        // The tag tells the two flips apart: 1 for horizontal, 0 for vertical.
        horizontal.Tag = 1;
        TContextMenuEntry vertical = Copy(S::FlipVertical);
        vertical.Tag = 0;
        flip.Children = {horizontal, vertical};
        out.push_back(flip);
    }
    // Layers.
    if (selectedRails > 0 || selectedFigures > 0) {
        out.push_back(Separator());
        TContextMenuEntry layers = withState(S::MoveToLayer);
        // Children stays empty here. The command marks the entry as a sub-menu to be filled with
        // the layers when it is shown.
        layers.Command = TContextCommand::FillLayers;
        out.push_back(layers);
    }
    // Track section.
    if (enabled(S::SelectTrackSection)) {
        out.push_back(Separator());
        TContextMenuEntry section = Copy(S::SelectTrackSection);
        section.TakesShortcut = true;
        out.push_back(section);
        // Nested under the section command: with that disabled, the path length is not offered
        // even if track is selected.
        if (selectedRails > 0)
            out.push_back(Copy(S::PathLength));
    }
    if (enabled(S::EditAccessories)) {
        out.push_back(Separator());
        out.push_back(Bound(S::EditAccessories, true));
    }
    if (enabled(S::Properties)) {
        out.push_back(Separator());
        out.push_back(Copy(S::Properties));
    }
    // Must run last, since the blocks above put separators before and after themselves without
    // knowing which neighbours appear.
    CollapseSeparators(out);
    return menu;
}

const TContextMenuEntry *FindContextEntry(const std::vector<TContextMenuEntry> &entries, const QString &source,
                                          TContextCommand command)
{
    // Depth first: an entry is tested before its children, and its children before the next entry.
    // The pointer returned points into the list and is valid only while that list lives unchanged.
    for (const TContextMenuEntry &entry : entries) {
        if (!entry.IsSeparator() && (source.isEmpty() ? entry.Command == command : entry.Source == source))
            return &entry;
        if (const TContextMenuEntry *inner = FindContextEntry(entry.Children, source, command))
            return inner;
    }
    return nullptr;
}
