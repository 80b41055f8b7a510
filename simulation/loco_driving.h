#pragma once
/** @file loco_driving.h What driving a locomotive changes on the rolling stock: the driving direction of
 *  every locomotive of its train, the plan markers of the locomotives, and the engine sound's pitch and
 *  loudness for a throttle position. */
#include <cstdint>

class TRailcar;
class TRollingStock;
class TTrain;

/** Gives every locomotive of loco's train the driving direction that matches the train's: the driven
 *  DriveDirection × its Orientation × the other's own Orientation. A vehicle without a train changes
 *  nothing. */
void AlignLocoDirections(const TRailcar &loco);

/** Makes `direction` (+1 forward, −1 back; other values change nothing) the driving direction of loco,
 *  sets its train's Direction from it and aligns the train's other locomotives. */
void SetLocoDrivingDirection(TRailcar &loco, int32_t direction);


/** Sets the shown flag of every locomotive's marker group to value, then shows the marker of the
 *  locomotive at index when index is a valid locomotive index. Vehicles without a marker group are
 *  left alone. */
void SetLocoMarkers(const TRollingStock &stock, int32_t index, bool value);
/** Returns whether the marker group of the vehicle is shown (false without a marker group). */
bool LocoMarkerShown(const TRailcar &loco);

/** Returns the engine frequency in Hz of a locomotive with the top speed (km/h) at a throttle of
 *  percent: (round(top speed) × 5 + percent) × percent + 22050. */
float EngineFrequency(float maxSpeedKmh, int32_t percent);
/** Returns the engine volume at a throttle of percent (above 0): percent / 110 + 0.1. */
float EngineVolume(int32_t percent);
