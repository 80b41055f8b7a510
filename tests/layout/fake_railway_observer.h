#pragma once
/** @file fake_railway_observer.h The one recording listener of the plan document for tests: it counts
 *  every notice and keeps a height target the way the editor does, so a test sees what the document
 *  told and what it let go of. */
#include <cstdint>

#include "foundation/junction_point.h"
#include "layout/railway_observer.h"

class TFakeRailwayObserver : public TRailwayObserver {
public:
    TJunctionPoint Target; ///< the editor's height target as a test sets it; the notice clears its owner
    int HeightTargetClears = 0;
    int CtrlPointsPanelHidden = 0;
    int AngleFontCacheClears = 0;
    int PlanEditedCount = 0;
    uint32_t LastEditedParts = 0;
    int PlanChangedCount = 0;
    int MarkUsedLayersCount = 0;
    int FreePointShown = 0;
    int LayersChangedCount = 0;
    int BackgroundChangedCount = 0;
    bool LastSearchPlanFolder = false;
    int UndoStepCount = 0;

    void ClearHeightTarget() override
    {
        Target.Owner = nullptr;
        ++HeightTargetClears;
    }
    void HideCtrlPointsPanel() override { ++CtrlPointsPanelHidden; }
    void ClearAngleFontCache() override { ++AngleFontCacheClears; }
    void PlanEdited(uint32_t parts) override
    {
        ++PlanEditedCount;
        LastEditedParts = parts;
    }
    void PlanChanged() override { ++PlanChangedCount; }
    void MarkUsedLayers() override { ++MarkUsedLayersCount; }
    void ShowFreePointInStatus() override { ++FreePointShown; }
    void LayersChanged() override { ++LayersChangedCount; }
    void BackgroundChanged(bool searchPlanFolder) override
    {
        ++BackgroundChangedCount;
        LastSearchPlanFolder = searchPlanFolder;
    }
    void UndoStepRestored() override { ++UndoStepCount; }
};
