#pragma once
/** @file geometry.h Plan geometry: angles, points, distances and directions, lines and polygons, coordinate
 *  lists and their placement, 45-degree snapping, placing lists on the picture through a view and the text form of point lists.
 *  Plan coordinates are millimetres; angles are degrees unless a routine says radians. The intermediate
 *  roundings (to double or to single) stated below are part of each routine's result: pieces join, snap and
 *  draw through them. */
#include <cstdint>
#include <vector>

#include "foundation/plan_view.h"
#include "platform/types.h"
#include "foundation/junction_point.h"

class QString;

/** Degrees to radians. */
constexpr long double DegToRadFactor = 0.017453292519943295L;

// ---- numbers and angles -----------------------------------------------------------------------

/** Returns x rounded for display in the current length unit: 1 decimal in millimetres, 2 in inches
 *  (halves away from zero, as RoundToDigits). Reads Settings.UnitsMm. */
long double RoundForUnits(long double x);
/** Returns the angle a (degrees) reduced into [0, 360). */
double NormalizeAngle(double a);
/** Returns true when v lies within 0.0001 of its nearest whole number. */
bool IsNearlyWhole(float v);
/** Returns true when abs(a − b) ≤ tolerance. */
bool SameWithin(double a, double b, double tolerance);
/** Advances index by one, wrapping to 0 when it passes maximum. */
void CycleIndex(int32_t &index, int32_t maximum);

// ---- points, distances, directions ------------------------------------------------------------

/** Returns the point (x, y). */
TCoord MakeCoord(double x, double y);
/** Returns the point at distance r from (cx, cy) in direction a (radians). */
TCoord PolarPoint(double cx, double cy, double r, double a);
/** Gives the cosine and sine of a (radians) exactly as std::cos and std::sin give them. The last few
 *  angles asked for are kept (per thread): the parts of a running car and the cars on one piece are
 *  placed along the same few headings many times in every frame. */
void CosSinDouble(double a, double &c, double &s);
/** PolarPoint worked out in double precision throughout: within far less than a micrometre of it and
 *  several times faster. For places worked out afresh in every frame of a run and never saved. */
TCoord PolarPointDouble(double cx, double cy, double r, double a);
/** Returns (x0, y0) moved by `side` along heading + 90° and by `back` along heading + 180°. */
TCoord OffsetPoint(double x0, double y0, double side, double back, double heading);
/** Returns the distance between (x1, y1) and (x2, y2). */
double PointDistance(double x1, double y1, double x2, double y2);
/** Returns the distance between two points. */
double CoordDistance(const TCoord &p1, const TCoord &p2);
/** Returns the plan distance between two joints; heights are ignored. */
double JointDistance(const TJunctionPoint &j1, const TJunctionPoint &j2);
/** Returns the direction of p1 → p2 in degrees, in (−180, 180]; 0 when the points coincide. */
double DirectionAngle(const TCoord &p1, const TCoord &p2);
/** DirectionAngle from the double-precision arc tangent: the same range, 0 for coinciding points, within
 *  a few billionths of a degree of it and several times faster. For headings worked out afresh in every
 *  frame of a run and never saved. */
double DirectionAngleDouble(const TCoord &p1, const TCoord &p2);
/** Returns true when X, Y, Z, Direction, Owner, Neighbour and Structure are equal (not Support, not GapCode). */
bool SameJoint(const TJunctionPoint &j1, const TJunctionPoint &j2);

// ---- lines and polygons -----------------------------------------------------------------------

/** Gives the line a·x + b·y + c = 0 through p1 and p2. */
void LineThroughPoints(const TCoord &p1, const TCoord &p2, double &a, double &b, double &c);
/** Intersects two lines of that form; false (x, y untouched) when |determinant| < 1e−6. */
bool IntersectLines(double a1, double b1, double c1, double a2, double b2, double c2, double &x, double &y);
/** Returns the distance from p to the infinite line through l1 and l2. @pre l1 ≠ l2 (else NaN or infinity). */
double DistancePointToLine(const TCoord &p, const TCoord &l1, const TCoord &l2);
/** Returns whether segment a1–a2 crosses b1–b2: a proper crossing or an end lying on the other segment
 *  counts; collinear segments and segments sharing only an end point do not. Computed in single precision. */
bool SegmentsCross(const TCoord &a1, const TCoord &a2, const TCoord &b1, const TCoord &b2);
/** Returns the signed area: positive counter-clockwise with Y up; 0 for fewer than 3 points. */
double PolygonArea(const TCoords &points);
/** Even-odd test with a fixed boundary rule: a point on a sloping or vertical edge is outside; on a
 *  horizontal edge it is inside only when the polygon lies on the side of greater Y. The first point may
 *  or may not be repeated at the end. */
bool PointInPolygon(const TPoints &polygon, TPoint q);
/** Returns (smallest X, smallest Y, largest X, largest Y); an empty array gives the empty rectangle. */
TRect PointsBounds(const TPoints &points);

// ---- 45-degree snapping -----------------------------------------------------------------------

/** Constrains (x, y) to the horizontal, vertical or a diagonal through the anchor (ax, ay). */
void SnapPoint45(double &x, double &y, double ax, double ay);
/** The same rule on integer screen points. */
void SnapScreenPoint45(int32_t ax, int32_t ay, int32_t &x, int32_t &y);

// ---- coordinate lists -------------------------------------------------------------------------

/** Returns the points in reverse order. */
TPoints ReversePoints(const TPoints &points);
/** Returns the coordinates in reverse order. */
TCoords ReverseCoords(const TCoords &coords);
/** Shifts the points cyclically by one: with lastToFirst the last becomes the first, else the first
 *  becomes the last. An empty array stays empty. */
void RotatePointOrder(TPoints &points, bool lastToFirst);
/** Returns all lists one after another. */
TPoints ConcatPoints(const std::vector<TPoints> &lists);
/** Returns all lists one after another. */
TCoords ConcatCoords(const std::vector<TCoords> &lists);
/** Inserts the point before element index (index = size appends); other indexes change nothing. */
void InsertPoint(TPoints &points, const TPoint &point, int32_t index);
/** Places a list of relative steps from (x0, y0): each step is an OffsetPoint (X sideways, Y backwards
 *  along heading) from the point placed before it. */
TCoords TransformCoords(const TCoords &coords, double x0, double y0, double heading);
/** The same placement, each placed point mapped to the picture through the view. */
TPoints CoordsToScreenPoints(const TPlanView &view, const TCoords &coords, double x0, double y0, double heading);
/** Returns three picture points (through the view) at `size` mm from the joint in the directions Direction, Direction − 120
 *  and Direction + 120: a triangle pointing along the joint. */
TPoints TrianglePoints(const TPlanView &view, const TJunctionPoint &joint, double size);
/** Returns the points (cx + r·cos a, cy + r·sin a) for a = 0, step, 2·step, … below 2π, a accumulated in
 *  single precision; no closing point. A step that is not positive (or too small to advance a) gives
 *  the points made so far. */
TCoords CircleCoords(int32_t cx, int32_t cy, double r, double step);
/** Returns the closed outline of a circle, ring, pie or ring sector at a joint. spec[0]: centre offset
 *  (side, back); spec[1]: outer and inner radius; spec[2]: start and end angle in degrees from the joint's
 *  direction, used only when angleSwitch is 1. Fewer than 2 spec elements give an empty outline. */
TCoords ArcCoords(const TJunctionPoint &joint, uint8_t angleSwitch, const TCoords &spec);

// ---- text form --------------------------------------------------------------------------------

/** Parses "[x;y][x;y]…" (real numbers, "."); a malformed frame gives an empty list.
 *  @throws EConvertError for a number that does not convert. */
TCoords StrToCoords(const QString &text);
/** The same text form with integers. @throws EConvertError for a number that does not convert. */
TPoints StrToPoints(const QString &text);
