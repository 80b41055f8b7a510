#pragma once
/** @file railway_observer.h What the plan document tells the windows and the editor. The document owns
 *  everything it saves and undoes; windows only listen. The main window implements it; tests record. */
#include <cstdint>

/**
 * The notices of the plan document. Every notice has an empty default, so a document without windows
 * works on its own. The document never asks a listener for data: what an operation needs of the editor
 * (the height target, the bridge or tunnel mode) is passed to it as an argument.
 */
class TRailwayObserver {
public:
    virtual ~TRailwayObserver() = default;

    /** Clears the owner of the editor's height target. */
    virtual void ClearHeightTarget() {}
    /** Hides the figure-point input panel and gives its shortcuts back. */
    virtual void HideCtrlPointsPanel() {}
    /** Frees the cached rotated fonts. */
    virtual void ClearAngleFontCache() {}
    /** An edit of the plan ended (committed, kept or abandoned); `parts` are its TPlanPart bits. */
    virtual void PlanEdited(uint32_t /*parts*/) {}
    /** Clears the main window's saved mark: the plan has changed. */
    virtual void PlanChanged() {}
    /** Refreshes the layers window's used-layer marks (after every snapshot, undo and redo). */
    virtual void MarkUsedLayers() {}
    /** Shows the active free end in the status bar. */
    virtual void ShowFreePointInStatus() {}
    /** The layer list, the active layer, a caption, a check mark or a visibility state changed: the
     *  layers window shows the document's list again and the plan view is repainted. */
    virtual void LayersChanged() {}
    /** The background picture's file or size changed: the main window loads the document's picture
     *  (frees it when the name is empty); with searchPlanFolder a file missing at its place is looked
     *  for in the plan file's folder. A picture that cannot be loaded is taken out of the plan with
     *  TRailway::SetBackground. */
    virtual void BackgroundChanged(bool /*searchPlanFolder*/) {}
    /** Tells the editor that an undo or redo step replaced the plan: snap pairs, the last height edit
     *  and the shown gradients are forgotten. */
    virtual void UndoStepRestored() {}
};
