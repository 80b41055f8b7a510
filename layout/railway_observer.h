#pragma once
/** @file railway_observer.h What the plan document asks of and tells the windows and the editor:
 *  layer visibility and the layer list, the status bar, the control-point panel, the unsaved mark,
 *  the background picture and the editor's height target. The main window implements it; tests record. */
#include <cstdint>
#include <vector>

#include <QString>

#include "foundation/junction_point.h"

/** One layer of the layers window as an undo snapshot keeps it. */
struct TLayerRec {
    QString Caption;     ///< kept only for a layer the user named
    bool Named = false;  ///< the user named the layer
    bool Visible = true; ///< the layer's check mark
    bool operator==(const TLayerRec &) const = default;
};
using TLayers = std::vector<TLayerRec>;

/** The background picture as an undo snapshot keeps it: file and size on the plan (mm). */
struct TBackgroundRec {
    QString FileName; ///< empty when no picture is loaded
    double Width = 0;  ///< mm
    double Height = 0; ///< mm
    bool operator==(const TBackgroundRec &) const = default;
};

/**
 * The plan document's view of the windows and the editor. Every operation has a neutral default (all
 * layers visible, layer 0 active, nothing shown), so a document without windows works on its own.
 */
class TRailwayObserver {
public:
    virtual ~TRailwayObserver() = default;

    // ---- questions ----
    /** Returns whether the layer is visible (an unset layer counts as visible). */
    virtual bool IsLayerVisible(int32_t) const { return true; }
    /** Returns the active layer of the layers window. */
    virtual int32_t ActiveLayer() const { return 0; }
    /** Returns the layers window's list, in order. */
    virtual TLayers GetLayers() const { return {}; }
    /** Returns the background picture's file and size. */
    virtual TBackgroundRec GetBackground() const { return {}; }
    /** Returns the bridge or tunnel mode of the main window: 0 plain, 1 tunnel, 2 bridge. */
    virtual uint8_t BridgeTunnelMode() const { return 0; }
    /** Returns whether a plan file is being opened (no incompatible-pair warnings then). */
    virtual bool OpenInProgress() const { return false; }
    /** Returns the editor's height target; none when its Owner is none. */
    virtual TJunctionPoint HeightTarget() const { return {}; }

    // ---- notices ----
    /** Clears the owner of the editor's height target. */
    virtual void ClearHeightTarget() {}
    /** Hides the figure-point input panel and gives its shortcuts back. */
    virtual void HideCtrlPointsPanel() {}
    /** Frees the cached rotated fonts. */
    virtual void ClearAngleFontCache() {}
    /** Clears the main window's saved mark: the plan has changed. */
    virtual void PlanChanged() {}
    /** Refreshes the layers window's used-layer marks. */
    virtual void MarkUsedLayers() {}
    /** Shows the active free end in the status bar. */
    virtual void ShowFreePointInStatus() {}
    /** Rebuilds the layers window from a snapshot: its list, the active layer and the visibility. */
    virtual void RestoreLayers(const TLayers &, int32_t /*activeLayer*/) {}
    /** Loads the snapshot's background picture, or frees the picture when the name is empty; with
     *  searchPlanFolder a file missing at its place is looked for in the plan file's folder. */
    virtual void RestoreBackground(const TBackgroundRec &, bool /*searchPlanFolder*/) {}
    /** Tells the editor that an undo or redo step replaced the plan: snap pairs, the last height edit
     *  and the shown gradients are forgotten. */
    virtual void UndoStepRestored() {}
};
