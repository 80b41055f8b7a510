#pragma once
/** @file railway_observer.h What the plan document tells the windows and the editor. The document owns
 *  everything it saves and undoes; windows only listen. The main window implements it; tests record. */
#include <cstdint>

/**
 * The notices of the plan document. Every listener acts on each notice or says in its own override why
 * it need not; a document without windows has a listener of its own that hears nothing. The document
 * never asks a listener for data: what an operation needs of the editor (the height target, the bridge
 * or tunnel mode) is passed to it as an argument.
 */
class TRailwayObserver {
public:
    virtual ~TRailwayObserver() = default;

    /** Clears the owner of the editor's height target. */
    virtual void ClearHeightTarget() = 0;
    /** Hides the figure-point input panel and gives its shortcuts back. */
    virtual void HideCtrlPointsPanel() = 0;
    /** Frees the cached rotated fonts. */
    virtual void ClearAngleFontCache() = 0;
    /** An edit of the plan ended (committed, kept or abandoned) or an undo or redo step replaced the plan;
     *  `parts` are its TPlanPart bits. Whoever keeps a name of a piece, joint, start point or figure lets go
     *  of those the plan no longer holds here. */
    virtual void PlanEdited(uint32_t parts) = 0;
    /** Clears the main window's saved mark: the plan has changed. */
    virtual void PlanChanged() = 0;
    /** Refreshes the layers window's used-layer marks (after every snapshot, undo and redo). */
    virtual void MarkUsedLayers() = 0;
    /** Shows the active free end in the status bar. */
    virtual void ShowFreePointInStatus() = 0;
    /** The layer list, the active layer, a caption, a check mark or a visibility state changed: the
     *  layers window shows the document's list again and the plan view is repainted. */
    virtual void LayersChanged() = 0;
    /** The background picture's file or size changed: the main window loads the document's picture
     *  (frees it when the name is empty); with searchPlanFolder a file missing at its place is looked
     *  for in the plan file's folder. A picture that cannot be loaded is taken out of the plan with
     *  TRailway::SetBackground. */
    virtual void BackgroundChanged(bool searchPlanFolder) = 0;
    /** Tells the editor that an undo or redo step replaced the plan: snap pairs, the last height edit
     *  and the shown gradients are forgotten. */
    virtual void UndoStepRestored() = 0;
};
