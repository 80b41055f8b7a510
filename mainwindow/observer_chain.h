#pragma once
/** @file observer_chain.h A plan-document listener that passes every notice on to the next one, so that
 *  the commands and the layers window can listen beside the main window. */
#include "layout/railway_observer.h"

/** Passes every notice to the next listener; subclasses override the notices they act on and call the
 *  base to pass them on. */
class TForwardingObserver : public TRailwayObserver {
public:
    /** Sets the listener the notices go on to (not owned; none: nobody). */
    void SetNextObserver(TRailwayObserver *next) { Next = next; }
    /** Returns the listener the notices go on to, or none. */
    TRailwayObserver *NextObserver() const { return Next; }

    void ClearHeightTarget() override { if (Next) Next->ClearHeightTarget(); }
    void HideCtrlPointsPanel() override { if (Next) Next->HideCtrlPointsPanel(); }
    void ClearAngleFontCache() override { if (Next) Next->ClearAngleFontCache(); }
    void PlanEdited(uint32_t parts) override { if (Next) Next->PlanEdited(parts); }
    void PlanChanged() override { if (Next) Next->PlanChanged(); }
    void MarkUsedLayers() override { if (Next) Next->MarkUsedLayers(); }
    void ShowFreePointInStatus() override { if (Next) Next->ShowFreePointInStatus(); }
    void LayersChanged() override { if (Next) Next->LayersChanged(); }
    void BackgroundChanged(bool searchPlanFolder) override { if (Next) Next->BackgroundChanged(searchPlanFolder); }
    void UndoStepRestored() override { if (Next) Next->UndoStepRestored(); }

private:
    TRailwayObserver *Next = nullptr;
};
