#pragma once
/** @file tessellator.h Triangulation of planar outlines (concave, with holes) through the GLU
 *  tessellator, which needs no rendering context. */
#include <vector>

#include <QPointF>

using TContour2D = std::vector<QPointF>;

/** Returns the triangles (three corners each, counter-clockwise, i.e. positive area) that fill the
 *  contours under the odd winding rule: a contour inside another is a hole whatever its direction.
 *  Corners that are not finite numbers and repeated corners are dropped; a contour left with fewer
 *  than three corners is ignored. Self-intersections are resolved (new corners where edges cross). */
std::vector<QPointF> TessellateContours(const std::vector<TContour2D> &contours);

/** Returns the cleaned copy of a contour: finite corners only, no corner repeating the one before,
 *  and no last corner repeating the first. */
TContour2D CleanContour(const TContour2D &contour);

/** Returns the signed area of a closed contour (positive when it runs counter-clockwise). */
double ContourArea(const TContour2D &contour);

/** Returns whether p lies inside the closed contour (even-odd rule). */
bool ContourContains(const TContour2D &contour, const QPointF &p);
