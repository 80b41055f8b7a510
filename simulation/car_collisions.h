#pragma once
/** @file car_collisions.h Whether two vehicles overlap, whether a free coupler of one has reached a free
 *  coupler of another, and whether a vehicle has run into the buffer of a buffer stop. All tests work in
 *  plan mm on the parts' joints and outlines, with a height test on top so that vehicles on tracks that
 *  cross at different levels do not touch. They only answer; they change nothing. */
#include <cstdint>
#include <vector>

#include "foundation/junction_point.h"

class TRail;
class TRailcar;

/** A polygon of single-precision corners, closed from the last corner back to the first. */
struct TPolygonF {
    std::vector<float> X;
    std::vector<float> Y;
};

/** Even-odd test on single-precision values; arrays of different lengths give false. */
bool PointInPolygonF(const TPolygonF &polygon, float x, float y);

/** Returns the vehicle's frame polygon: the steps of its "<FRM>" record from the body's joint 0; empty
 *  when the vehicle has no frame record. */
TPolygonF CarFramePolygon(const TRailcar &car);

/** Returns the zone in front of a free coupler: a rectangle `width` wide on the coupler's axis, from
 *  0.75 to 0.75 + length mm behind the tip. @param zoneLength mm; 0 or less gives 4.5 × width */
TPolygonF CouplingZone(const TJunctionPoint &tip, float width, int32_t zoneLength);

/** Returns whether the bodies stand on one level: heights at their middles within 1 mm, or the higher
 *  within three gauges of the lower vehicle's track above it. */
bool BodiesOnSameLevel(const TRailcar &a, const TRailcar &b);
/** Returns whether two coupler tips lie within a sixth of a's model gauge in height. */
bool CouplerTipsOnSameLevel(const TJunctionPoint &tipA, const TJunctionPoint &tipB, const TRailcar &a);
/** Returns whether the buffer of the buffer stop and the vehicle's body stand on one level. */
bool BufferOnSameLevel(const TRail &bufferStop, const TRailcar &car);

/** Returns whether the vehicles overlap: a coupler tip or frame corner of one inside the other's frame
 *  on one level, or without frames their coupler-base axes crossing on one level. */
bool CarsOverlap(const TRailcar &a, const TRailcar &b);

/** How many places apart two vehicles of one train may stand and still reach into each other: on a
 *  curve coupled vehicles swing their inner corners into their neighbours', and a short vehicle between
 *  two long ones lets those touch as well. */
constexpr int32_t CoupledReach = 2;

/** Returns whether the vehicles overlap as a collision: as `CarsOverlap`, except that two vehicles of one
 *  train at most `CoupledReach` places apart never collide. */
bool CarsCollide(const TRailcar &a, const TRailcar &b);

/** Returns whether a free coupler of a reaches a free coupler of b (same scale, model gauge and front
 *  coupler height required). `couplerA` and `couplerB` receive 0 for the front coupler, 1 for the rear
 *  one, −1 when false. @param zoneLength mm; 0 or less selects the default */
bool CouplersMeet(const TRailcar &a, const TRailcar &b, int32_t zoneLength, int32_t &couplerA, int32_t &couplerB);

/** Returns whether the vehicle's coupler-base axis crosses the buffer face of a buffer stop on one
 *  level; any other piece, and a buffer stop without a "<BUF>" group, gives false. */
bool CarHitsBufferStop(const TRailcar &car, const TRail &piece);
