#pragma once
/** @file railway_figure_list.h TRailwayFigureList: the plan document's figure list as the figure-order
 *  routines (RaiseTextAndAccessories, RestoreFigureOrder) use it. */
#include <memory>

#include "foundation/figure_order.h"

class TRailway;

/**
 * Hands the figure-order routines the figures of a plan document. Every call goes to the document's
 * own operation of the same name, so the track-layer index, the undo history and the change tracking
 * of undo snapshots behave as for any other caller. Figures handed in must be TFigure kinds (copies of
 * the plan's figures are).
 */
class TRailwayFigureList final : public TFigureListHost {
public:
    /** Wraps a plan document (not owned; it must outlive the wrapper). */
    explicit TRailwayFigureList(TRailway &plan) : Plan(plan) {}

    int FigureCount() const override;
    /** Returns the figure, taken for change (the next undo snapshot copies it). */
    TFigureInterface &GetFigure(int index) override;
    /** @pre the figure is a TFigure */
    int AddFigure(std::unique_ptr<TFigureInterface> figure, bool pushUndo, bool append) override;
    /** @pre the figure is a TFigure */
    void InsertFigure(std::unique_ptr<TFigureInterface> figure, int index, bool pushUndo) override;
    void DeleteSelectedFigures(bool groupsOnly) override;
    void DeselectAll() override;
    int TrackLayerIndex() const override;
    void SetTrackLayerIndex(int index) override;
    void PushUndo() override;

private:
    TRailway &Plan;
};
