#pragma once
/** @file supports_3d.h The structures at the end joints of a piece in 3D: the tunnel portal of a
 *  track piece, the tunnel portal of a path (road) piece, and the support under a raised joint, and
 *  the rules by which the piece builders call them. Every object goes straight into the parent (the
 *  layout root of the scene) in absolute scene coordinates. */
#include <cstdint>

#include "foundation/junction_point.h"

class TRail;
class TSceneObject;
struct TBuild3DContext;
class TSceneExtrusionSolid;

/** Adds the tunnel portal of a track piece at the joint: a wall with an arched opening, dark boxes
 *  behind it, sized from the owner's own metrics gauge and sleeper width. @return the portal
 *  @pre joint.Owner is set */
TSceneExtrusionSolid *BuildTunnelPortal3D(const TBuild3DContext &context, TSceneObject *parent, const TJunctionPoint &joint);

/** Adds the tunnel portal of a path piece at the joint: a chamfered wall with a flat-topped opening
 *  and a dark filler. @return the portal @pre joint.Owner is set */
TSceneExtrusionSolid *BuildPathTunnelPortal3D(TSceneObject *parent, const TJunctionPoint &joint);

/** Adds the support of the joint's Support kind: a wall, two pillars with a beam, a pile with a
 *  beam, or only an empty marker box (spFloat); nothing for spNone.
 *  @param width across the track, mm @param depth along the track, mm */
void BuildSupport3D(TSceneObject *parent, const TJunctionPoint &joint, float width, float depth);

/** Applies the calling rules of the straight, curved and path builders: supports (depth 5 mm) at
 *  joints 0 and 1 when `supports` is not 0 and either joint lies above 0; then, when the plan shows
 *  terrain in 3D, a portal (track or path kind) at each of joints 0 and 1 where a tunnel piece meets
 *  a linked piece whose joint is not a tunnel. @param supportWidth mm */
void BuildEndStructures3D(const TBuild3DContext &context, TRail &piece, TSceneObject *parent, uint8_t supports, float supportWidth, bool path);

/** Returns whether a portal stands at the joint: it is a tunnel joint with a neighbour whose joint
 *  linked back to this piece is not a tunnel joint. */
bool NeedsTunnelPortal(const TRail &piece, int32_t joint);
