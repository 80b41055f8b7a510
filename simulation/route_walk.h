#pragma once
/** @file route_walk.h How vehicles pass from piece to piece along the routes: the joint-passing rule
 *  shared by moving a vehicle and by finding the rear point of its body, the occupied mark of a piece,
 *  throwing a turnout that lies against a vehicle, and the switchwork classes the walks treat apart. */
#include <cstdint>

#include "track/rail.h"

class TRailway;

/** Returns whether vehicles have marked the piece as occupied in this frame (the piece's Marked byte). */
inline bool IsOccupied(const TRail &piece) { return piece.Marked != 0; }
/** Marks the piece as occupied. */
inline void SetOccupied(TRail &piece) { piece.Marked = 1; }

/** Class tests for the switchwork pieces the walks treat apart. Unset, the walks know turntables by
 *  the plan document's class test (layout/) and double crossovers by their class; tests install their
 *  own pieces here. */
struct TSwitchworkClassTests {
    bool (*IsTurntable)(const TRail &piece) = nullptr;       ///< a turntable: never thrown by a vehicle
    bool (*IsDoubleCrossover)(const TRail &piece) = nullptr; ///< a double crossover: never thrown
};
/** Installs the class tests and returns the previous ones. */
TSwitchworkClassTests SetSwitchworkClassTests(const TSwitchworkClassTests &tests);
/** Returns whether the walks treat the piece as a turntable. */
bool WalkTurntable(const TRail &piece);
/** Returns whether the walks treat the piece as a double crossover. */
bool WalkDoubleCrossover(const TRail &piece);
/** Returns whether the piece is plain track that is never thrown: a straight, curved or flexible piece
 *  or one derived from them. */
bool IsPlainRouteTrack(const TRail &piece);

/** Learns what follows throwing a turnout (its sound, the 3D route arrows); the run loop installs one. */
class ITurnoutListener {
public:
    virtual ~ITurnoutListener() = default;
    /** Called after the piece was set to its new route. */
    virtual void TurnoutThrown(TRail &piece, bool withSound) = 0;
};
/** Installs the listener (not owned; none for no listener) and returns the previous one. */
ITurnoutListener *SetTurnoutListener(ITurnoutListener *listener);

/** Installs the plan the vehicles run on (not owned; none: no plan) and returns the previous one. A
 *  thrown turnout is reported to it, so that the next undo snapshot copies the piece with its new route
 *  and undo brings the old route back. */
TRailway *SetRouteWalkPlan(TRailway *plan);

/** Sets the piece to the route (TRail::SetRoute), reports the piece to the plan the vehicles run on and
 *  tells the listener; plain track is left alone. */
void ThrowTurnout(TRail &piece, int32_t route, bool withSound);

/** Where a walk goes on after passing a joint. */
struct TJointPass {
    TRail *Piece = nullptr; ///< the piece entered
    int32_t Route = 0;      ///< its route that the walk follows
    int32_t EntryEnd = 0;   ///< 0 when entered at the route's start end, 1 at its far end
    double Base = 0;        ///< distance of the entry end along the route, mm
};

/**
 * Passes from `piece` into `next` across the joint named by the route record (Z below 0, Y the joint
 * number): finds the matching joint of `next` (at the plan's tolerances `limits`), the route it offers there and the end of that route it
 * enters by. A turnout set against the walk is thrown when automatic throwing is on (and stays thrown);
 * with it off, or at a joint that matches nothing or cannot be entered, the pass fails.
 * @return false when the walk cannot go on
 */
bool PassJoint(TRail &piece, const TJunctionPoint &record, TRail &next, const TJoinLimits &limits, TJointPass &pass);

/** Puts the class tests, the listener and the plan back (tests). */
void ResetRouteWalk();
