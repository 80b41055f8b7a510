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

/** Learns what follows throwing a turnout (its sound, the 3D route arrows); the run is one while the
 *  power is on. */
class ITurnoutListener {
public:
    virtual ~ITurnoutListener() = default;
    /** Called after the piece was set to its new route. */
    virtual void TurnoutThrown(TRail &piece, bool withSound) = 0;
};

/** Whom a thrown turnout is reported to. The rolling stock holds one for the walks of its trains (its
 *  plan always, the run as the listener while the power is on); a throw of its own names its own. */
struct TRouteWalkReport {
    /** The plan the vehicles run on (not owned; none: not reported). It learns of the piece before the
     *  route changes, so that the next undo snapshot copies the piece with its new route and undo brings
     *  the old route back, and afterwards that the plan changed. */
    TRailway *Plan = nullptr;
    /** The listener (not owned; none: nobody hears of it). */
    ITurnoutListener *Listener = nullptr;
};

/** Sets the piece to the route (TRail::SetRoute), reports the piece to the report's plan and tells its
 *  listener; plain track is left alone. */
void ThrowTurnout(TRail &piece, int32_t route, bool withSound, const TRouteWalkReport &report);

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
 * enters by. A turnout set against the walk is thrown when automatic throwing is on (and stays thrown,
 * told to `report`, none: to nobody); with it off, or at a joint that matches nothing or cannot be
 * entered, the pass fails.
 * @return false when the walk cannot go on
 */
bool PassJoint(TRail &piece, const TJunctionPoint &record, TRail &next, const TJoinLimits &limits, TJointPass &pass,
               const TRouteWalkReport *report = nullptr);

/** Puts the class tests back (tests). */
void ResetRouteWalk();
