#pragma once
/** @file figure_order.h Moving figures in the plan's drawing order: tall figures, labels and accessory
 *  figures over the track layer after loading an old plan, and the send-to-back and place-above-tracks
 *  commands. */
#include <memory>

class TFigureInterface;

/** Set when RaiseTextAndAccessories moved figures; the plan reader clears it before reading and the
 *  project loader reads it to show a notice. */
extern bool FiguresReordered;

/** The plan document's figure list as the order routines use it; TRailwayFigureList (layout/) gives
 *  the plan document's.
 *  Figures are kept in drawing order; those below the track-layer index are drawn under the track. */
class TFigureListHost {
public:
    virtual ~TFigureListHost() = default;
    /** Returns the number of top-level figures. */
    virtual int FigureCount() const = 0;
    /** Returns figure index (0 to FigureCount − 1). */
    virtual TFigureInterface &GetFigure(int index) = 0;
    /** Appends a figure (append set), or inserts it at the track-layer index; the list owns it.
     *  @return its index. */
    virtual int AddFigure(std::unique_ptr<TFigureInterface> figure, bool append) = 0;
    /** Inserts a figure at an index (appends past the end) and moves the track-layer index up when the
     *  figure lands at or below it. */
    virtual void InsertFigure(std::unique_ptr<TFigureInterface> figure, int index) = 0;
    /** Frees the selected figures (only the selected groups with groupsOnly), lowering the track-layer
     *  index by each one that lay below it; selected pieces stay. */
    virtual void DeleteSelectedFigures(bool groupsOnly) = 0;
    /** Clears the selection of pieces, figures and baseboard points. */
    virtual void DeselectAll() = 0;
    /** Returns the track-layer index: the number of figures drawn under the track. */
    virtual int TrackLayerIndex() const = 0;
    /** Sets the track-layer index (0 to FigureCount). */
    virtual void SetTrackLayerIndex(int index) = 0;
    /** Ends a reordering as one step of the owner's undo history (the plan document's list commits its
     *  edit, or leaves that to the caller whose edit it works in). */
    virtual void CommitOrder() = 0;
};

/** Moves every text label and every figure whose elevation plus height exceeds 1.5 mm, then every other
 *  accessory figure, in list order, to the end of the list above the track layer; sets the track-layer
 *  index under them and FiguresReordered. The number of figures never changes. */
void RaiseTextAndAccessories(TFigureListHost &plan);

/** Moves the selected figures, in list order, to the start of the list (drawn first) or, with aboveTracks,
 *  to just above the track layer, and ends with CommitOrder: one undo step. Selected pieces are left
 *  alone. */
void RestoreFigureOrder(TFigureListHost &plan, bool aboveTracks);
