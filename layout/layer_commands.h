#pragma once
/** @file layer_commands.h The layer commands of the layers window and the Move-to-layer menu, and the
 *  figure grouping commands: each opens one edit of the plan and decides how it ends. */
#include <cstdint>

#include <QString>

class TRailway;
class TRunMode;

/**
 * The layer commands the layers window runs. Each is one edit of the plan: an undo step when the
 * document reports a change and the train-running mode is off; in the mode, or when nothing changed,
 * the plan keeps the edit without a step (the mode stores no plan changes of its own).
 * @return whether the document reported a change
 */
namespace TLayerCommands {
/** Names a layer and sets its check mark as the window's row shows them ("Layer"). */
bool SetCaptionAndCheck(TRailway &plan, const TRunMode &mode, int32_t layer, const QString &caption, bool checked);
/** Makes a layer active ("Active layer"). */
bool MakeActive(TRailway &plan, const TRunMode &mode, int32_t layer);
/** Appends a layer and makes it active ("Add layer"). */
bool Add(TRailway &plan, const TRunMode &mode);
/** Deletes a layer with what lies on it ("Delete layer"); the caller has asked the user first. */
bool Delete(TRailway &plan, const TRunMode &mode, int32_t layer);
/** Exchanges a layer with another ("Move layer"). */
bool Swap(TRailway &plan, const TRunMode &mode, int32_t layer, int32_t other);
/** Shows only the active layer or every used one ("Layers shown"). */
bool ToggleUsed(TRailway &plan, const TRunMode &mode);
/** Selects what lies on the active layer; a selection is no undo step. @return false, with nothing
 *  selected, in the train-running mode (the mode selects vehicles, not layers) */
bool SelectActiveLayerObjects(TRailway &plan, const TRunMode &mode);
} // namespace TLayerCommands

/** Puts the selected pieces and figures on a layer as one undo step "Move to layer".
 *  @return false, with no step, for a layer outside the list */
bool MoveSelectionToLayerStep(TRailway &plan, int32_t layer);

/** Makes one group of the selected figures as one undo step "Group".
 *  @return false, with nothing changed, when fewer than two figures are selected */
bool GroupFiguresStep(TRailway &plan);
/** Replaces the selected groups by their members as one undo step "Ungroup".
 *  @return false, with nothing changed, when no selected figure is a group */
bool UngroupFiguresStep(TRailway &plan);

/** Empties the undo history; the plan as it is becomes the first snapshot of the new history (a step
 *  captioned "Settings"). */
void RestartUndoHistory(TRailway &plan);
