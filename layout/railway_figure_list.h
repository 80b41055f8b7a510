#pragma once
/** @file railway_figure_list.h TRailwayFigureList: the plan document's figure list as the figure-order
 *  routines (RaiseTextAndAccessories, RestoreFigureOrder) use it. */
#include <memory>

#include "foundation/figure_order.h"

class TPlanEdit;
class TRailway;

/**
 * Hands the figure-order routines the figures of a plan document. Every call goes to the document's
 * own operation of the same name, so the track-layer index and the change tracking of undo snapshots
 * behave as for any other caller. Made over the caller's edit, a reordering is part of that edit and
 * the caller commits it; made over the document alone (the plan reader reordering a plan it reads,
 * before its history starts), a reordering that wants an undo step is a programming error. Figures
 * handed in must be TFigure kinds (copies of the plan's figures are).
 */
class TRailwayFigureList final : public TFigureListHost {
public:
    /** Wraps a plan document (not owned; it must outlive the wrapper). */
    explicit TRailwayFigureList(TRailway &plan) : Plan(plan) {}
    /** Works in the caller's edit (not owned; it must outlive the wrapper). */
    explicit TRailwayFigureList(TPlanEdit &edit);

    int FigureCount() const override;
    /** Returns the figure, taken for change (the next undo snapshot copies it). */
    TFigureInterface &GetFigure(int index) override;
    /** @pre the figure is a TFigure */
    int AddFigure(std::unique_ptr<TFigureInterface> figure, bool append) override;
    /** @pre the figure is a TFigure */
    void InsertFigure(std::unique_ptr<TFigureInterface> figure, int index) override;
    void DeleteSelectedFigures(bool groupsOnly) override;
    void DeselectAll() override;
    int TrackLayerIndex() const override;
    void SetTrackLayerIndex(int index) override;
    /** Nothing to do in the caller's edit, which the caller commits. @throws EInternalError (the check
     *  macro) without an edit */
    void CommitOrder() override;

private:
    TRailway &Plan;
    TPlanEdit *Edit = nullptr;
};
