#pragma once
/** @file plain_piece_3d.h The one 3D model of the plain track pieces (straight and curve): the parts,
 *  their order, colours and roles are shared; the piece's course gives the solids that run along it
 *  from joint 0 to joint 1 (boxes along a straight, solids swept about the centre of a curve). */
#include <cstdint>
#include <vector>

#include <QPointF>

#include "platform/types.h"

class TRail;
class TSceneObject;
class TSceneSolid;
class TSceneCube;
struct TBuild3DContext;
struct TRailAccessory;

/** The course of a plain piece as its 3D model needs it. Made for one build: MakeHolder comes first,
 *  every other call adds under the holder it made. Sizes come from the piece's metrics. */
class TPieceCourse3D {
public:
    TPieceCourse3D() = default;
    virtual ~TPieceCourse3D() = default;
    TPieceCourse3D(const TPieceCourse3D &) = delete;
    TPieceCourse3D &operator=(const TPieceCourse3D &) = delete;

    /** Adds the object every long part, separator and sleeper hangs under to the parent, placed on the
     *  piece and following its grade. @return the holder */
    virtual TSceneObject *MakeHolder(TSceneObject *parent) = 0;
    /** Adds a roadbed solid: the record's profile (mm across, mm up), or without a record the built-in
     *  trapezoid `topHalf` wide each side at its top and `bottomHalf` at its bottom. */
    virtual TSceneSolid *AddRoadbed(const TRailAccessory *record, double topHalf, double bottomHalf) = 0;
    /** Adds the tunnel tube of the closed profile (mm across, mm up, running across the track from one
     *  foot over the top to the other), seen from inside. */
    virtual TSceneSolid *AddTunnelTube(const std::vector<QPointF> &profile) = 0;
    /** Adds the body of rail `side` (0 the first, 1 the second across the track). */
    virtual TSceneSolid *AddRailBody(int side) = 0;
    /** Adds the thin head strip on top of rail `side`. */
    virtual TSceneSolid *AddRailHead(int side) = 0;
    /** Adds the body of the centre rail, beside the axis by the track offset. */
    virtual TSceneSolid *AddCentreRailBody() = 0;
    /** Adds the head strip of the centre rail. */
    virtual TSceneSolid *AddCentreRailHead() = 0;
    /** Adds the route mark, a low bar a third of the gauge wide on the axis. */
    virtual TSceneSolid *AddRouteMark() = 0;
    /** Places the separator box of end joint `end` (0 or 1) across the track there. */
    virtual void PlaceSeparator(int end, TSceneCube &separator) const = 0;
    /** Builds the sleepers; colour −1 means the defaults. */
    virtual void BuildSleepers(TColor colour) = 0;
    /** Returns the height of the rail foot in the parent's frame, scene units (where the accessories stand). */
    virtual float FootHeight() const = 0;

    /** The centre rail's head has the highlight of the running rails' heads. */
    bool CentreHeadShines = true;
};

/**
 * Builds a plain piece in 3D: roadbed profiles (or the ballast or bridge deck), the tunnel tube while
 * trains run, the rails, the centre rail, the hidden route mark, the joint separators and the sleepers
 * under one holder, each under the piece's property flags and the 3D settings; then the supports and
 * portals at its ends and its accessories. @return the holder
 */
TSceneObject *BuildPlainPiece3D(const TBuild3DContext &context, TRail &piece, TPieceCourse3D &course, TSceneObject *parent,
                                uint8_t supports, int32_t ownerTag);
