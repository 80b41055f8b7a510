#pragma once
/** @file baseboard.h TBaseboard: the baseboard outline of a plan, a closed polygon of whole plan
 *  millimetres, with its selection state. */
#include <cstdint>

#include "platform/types.h"

/** The baseboard outline; one per plan document, created with it and never replaced. */
class TBaseboard {
public:
    uint8_t Selected = 0;        ///< the outline is selected (drawn red)
    int32_t SelectedPoint = -1;  ///< selected corner; −1 with Selected set = the whole outline
    uint8_t ShowPoints = 0;      ///< corner handles drawn

    /** Removes every point; not selected, no selected point, handles off. */
    void Clear();
    /** Replaces the outline by a copy without repeated neighbouring points. */
    void SetPoints(const TPoints &points);
    /** Returns a copy of the outline. */
    TPoints GetPoints() const { return Points; }
    /** Returns the number of points. */
    int32_t PointCount() const { return int32_t(Points.size()); }
    /** Returns point `index`. @throws EKavroError for an index outside the outline */
    TPoint GetPoint(int32_t index) const;
    /** Sets the selected point; an index outside the outline gives −1. */
    void SelectPoint(int32_t index);
    /** Gives the bounding box; all 0 for an empty outline. */
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const;

private:
    TPoints Points;
};
