#pragma once
/** @file snap_index.h The snap candidates of a dragged selection, found through a grid of the stationary
 *  free ends' markers, so that a mouse move looks only at the markers near the selection's ends. It
 *  gives exactly the pairs TRailway::FindSnapPairs gives, in the same order. */
#include <cstdint>
#include <vector>

#include "foundation/junction_point.h"
#include "foundation/plan_view.h"
#include "platform/types.h"

class TRailway;

/**
 * The markers of the free ends that stay where they are while the selection moves (the start point and
 * the free ends of unselected pieces), in screen pixels of one view, sorted into square cells. Built
 * once per drag, after the links between the selection and the rest are cut; built again when the view
 * changes.
 */
class TSnapIndex {
public:
    /** Forgets the markers: the next FindPairs builds them again. */
    void Invalidate() { Valid = false; }
    /** Returns whether the markers are kept for the view. */
    bool IsValidFor(const TPlanView &view) const;
    /** Takes the stationary free ends of the plan and their marker triangles in the view. */
    void Build(const TRailway &plan, const TPlanView &view);
    /**
     * Gives the snap pairs of the selection ends (joints of selected pieces that are free, pieces in
     * plan order, joints in joint order): per stationary end, in free-end order, the first selection end
     * whose probe point (its marker size in front of it) lies in the stationary end's marker and that
     * fits it; other end first, then the selection's end. Builds the markers when they are stale.
     */
    void FindPairs(const TRailway &plan, const TPlanView &view, const TJunctionPoints &selectionEnds,
                   TJunctionPoints &pairs);

private:
    struct TMarker {
        TJunctionPoint End; ///< the stationary free end
        TPoints Triangle;   ///< its marker, pixels
        TRect Box;          ///< the triangle's bounds
    };
    std::vector<TMarker> Markers;          ///< in free-end order
    std::vector<int32_t> CellStart;        ///< per cell: first entry in CellEntries; one more at the end
    std::vector<int32_t> CellEntries;      ///< marker indexes, cell by cell
    int64_t Left = 0, Top = 0;             ///< pixel of the first cell's corner
    int64_t Columns = 0, Rows = 0;
    int64_t CellSize = 64;                 ///< pixels
    TPlanView Key;
    bool Valid = false;

    int64_t CellOf(int64_t column, int64_t row) const { return row * Columns + column; }
};
