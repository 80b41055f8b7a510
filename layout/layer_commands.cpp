/*
 * Changes layers, figure groups and the layer of the selection, each change inside a TPlanEdit.
 * The layer commands share one helper that lets the plan's own method do the work and picks the
 * ending from its result and the run mode. The grouping and move steps commit once their own
 * checks have passed. Selecting the active layer's objects goes to the plan directly, without an
 * edit.
 */
#include "layout/layer_commands.h"

#include "figures/figure.h"
#include "foundation/run_mode.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

namespace LayerCommandsImpl {

// Runs one layer operation as one edit of the plan, ending it as the layer commands' rule says.
template <class TOperation>
bool EditLayers(TRailway &plan, const TRunMode &mode, const QString &caption, TOperation operation)
{
    TPlanEdit edit(plan);
    // The operation has to work on the edit's plan and return whether it changed anything, since
    // that answer decides between Commit and Keep below.
    const bool changed = operation(edit.Plan());
    edit.Touch(TPlanPart::Layers);
    if (changed && !mode.On())
        edit.Commit(caption);
    else
        edit.Keep();
    return changed;
}

// Groups or ungroups the selected figures as one undo step.
bool FigureGroupingStep(TRailway &plan, void (TRailway::*operation)(), const QString &caption)
{
    // Commits without asking whether anything changed, so callers check first that there is
    // something to group or ungroup.
    TPlanEdit edit(plan);
    (edit.Plan().*operation)();
    edit.Touch(TPlanPart::Figures | TPlanPart::Selection);
    edit.Commit(caption);
    return true;
}

} // namespace LayerCommandsImpl

bool TLayerCommands::SetCaptionAndCheck(TRailway &plan, const TRunMode &mode, int32_t layer, const QString &caption,
                                        bool checked)
{
    // Layers() is indexed with this number below. With 3 layers, 0 to 2 pass and 3 is turned away
    // before an edit is opened.
    if (layer < 0 || layer >= plan.LayerCount())
        return false;
    return LayerCommandsImpl::EditLayers(plan, mode, QStringLiteral("Layer"), [&](TRailway &p) {
        bool changed = false;
        if (caption != p.LayerCaption(layer))
            changed = p.RenameLayer(layer, caption);
        // The call stands left of || so that it runs even after a rename that reported a change;
        // the other way round, a row with both a new name and a new check mark would lose the
        // mark.
        if (checked != p.Layers()[size_t(layer)].Visible)
            changed = p.SetLayerVisible(layer, checked) || changed;
        return changed;
    });
}

bool TLayerCommands::MakeActive(TRailway &plan, const TRunMode &mode, int32_t layer)
{
    return LayerCommandsImpl::EditLayers(plan, mode, QStringLiteral("Active layer"),
                                         [layer](TRailway &p) { return p.SetActiveLayer(layer); });
}

bool TLayerCommands::Add(TRailway &plan, const TRunMode &mode)
{
    return LayerCommandsImpl::EditLayers(plan, mode, QStringLiteral("Add layer"), [](TRailway &p) {
        // Reports a change unconditionally, so each call with the mode off makes an undo step.
        p.AddLayer();
        return true;
    });
}

bool TLayerCommands::Delete(TRailway &plan, const TRunMode &mode, int32_t layer)
{
    return LayerCommandsImpl::EditLayers(plan, mode, QStringLiteral("Delete layer"),
                                         [layer](TRailway &p) { return p.DeleteLayer(layer); });
}

bool TLayerCommands::Swap(TRailway &plan, const TRunMode &mode, int32_t layer, int32_t other)
{
    return LayerCommandsImpl::EditLayers(plan, mode, QStringLiteral("Move layer"),
                                         [layer, other](TRailway &p) { return p.SwapLayers(layer, other); });
}

bool TLayerCommands::ToggleUsed(TRailway &plan, const TRunMode &mode)
{
    return LayerCommandsImpl::EditLayers(plan, mode, QStringLiteral("Layers shown"),
                                         [](TRailway &p) { return p.ToggleUsedLayers(); });
}

bool TLayerCommands::SelectActiveLayerObjects(TRailway &plan, const TRunMode &mode)
{
    if (mode.On())
        return false;
    plan.SelectLayer(plan.ActiveLayer());
    return true;
}

bool MoveSelectionToLayerStep(TRailway &plan, int32_t layer)
{
    TPlanEdit edit(plan);
    if (!edit.Plan().MoveSelectionToLayer(layer))
        return false; // the edit, destroyed open, has nothing to put back
    edit.Touch(TPlanPart::Layers);
    edit.Commit(QStringLiteral("Move to layer"));
    return true;
}

bool GroupFiguresStep(TRailway &plan)
{
    return plan.SelectedFigureCount() >= 2 &&
           LayerCommandsImpl::FigureGroupingStep(plan, &TRailway::GroupSelectedFigures, QStringLiteral("Group"));
}

bool UngroupFiguresStep(TRailway &plan)
{
    bool groupSelected = false;
    // One selected group is enough, so the search stops there; plain selected figures alone open
    // no edit.
    for (int32_t i = 0; i < plan.FigureCount() && !groupSelected; ++i)
        groupSelected = plan.ReadFigure(i).Selected && plan.ReadFigure(i).IsGroup();
    return groupSelected &&
           LayerCommandsImpl::FigureGroupingStep(plan, &TRailway::UngroupSelectedFigures, QStringLiteral("Ungroup"));
}

void RestartUndoHistory(TRailway &plan)
{
    plan.ClearUndo();
    // Clearing has to come first, or the new snapshot would go with the old steps.
    TPlanEdit(plan).Commit(QStringLiteral("Settings"));
}
