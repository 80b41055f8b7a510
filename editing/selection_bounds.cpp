/*
 * Joins the extents of the selected pieces and figures with the box of a selected baseboard, or
 * takes whichever of the two is selected alone.
 */
#include "editing/selection_bounds.h"

#include <algorithm>

#include "layout/railway.h"

bool SelectionBounds(const TRailway &plan, float &minX, float &maxX, float &minY, float &maxY)
{
    const bool anyItem = plan.SelectedRailCount() > 0 || plan.SelectedFigureCount() > 0;
    const bool board = plan.Baseboard().Selected != 0;
    minX = maxX = minY = maxY = 0;
    if (anyItem)
        plan.GetExtents(minX, maxX, minY, maxY, true, true);
    if (board) {
        float bMinX, bMaxX, bMinY, bMaxY;
        plan.Baseboard().GetBounds(bMinX, bMaxX, bMinY, bMaxY);
        // The zeros set above are no real extents; merging them would stretch a lone board's box
        // to the origin.
        if (anyItem) {
            minX = std::min(minX, bMinX);
            maxX = std::max(maxX, bMaxX);
            minY = std::min(minY, bMinY);
            maxY = std::max(maxY, bMaxY);
        } else {
            minX = bMinX, maxX = bMaxX, minY = bMinY, maxY = bMaxY;
        }
    }
    return anyItem || board;
}
