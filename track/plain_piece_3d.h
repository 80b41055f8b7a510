#pragma once
/** @file plain_piece_3d.h The one 3D model of the plain track pieces (straight and curve): the parts,
 *  their order, colours and roles are shared; the piece's course gives the solids that run along it
 *  from joint 0 to joint 1 (boxes along a straight, solids swept about the centre of a curve). */
#include <cstdint>
#include <vector>

#include <QPointF>

#include "platform/types.h"
#include "track/course_3d.h"

class TRail;
class TSceneObject;
class TSceneSolid;
class TSceneCube;
struct TBuild3DContext;
struct TRailAccessory;

/** The course of a plain track piece as its 3D model needs it; the holder takes the long parts, the
 *  separators and the sleepers. Sizes come from the piece's metrics. */
class TPieceCourse3D : public TCourse3D {
public:
    explicit TPieceCourse3D(const TRail &piece);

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
    /** Builds the sleeper boxes; colour −1 means the defaults. @pre HasSleeperBoxes3D(metrics) */
    virtual void BuildSleepers(TColor colour) = 0;

    /** The centre rail's head has the highlight of the running rails' heads. */
    bool CentreHeadShines = true;

protected:
    const double g;  ///< gauge, mm
    const double rw; ///< rail width, mm
    const double rh; ///< rail height, mm
    const double sh; ///< sleeper height, mm
    const double pg; ///< the piece's profile gauge, mm
};

/**
 * Builds a plain piece in 3D: roadbed profiles (or the ballast or bridge deck), the tunnel tube while
 * trains run, the rails, the centre rail, the hidden route mark, the joint separators and the sleepers
 * under one holder, each under the piece's property flags and the 3D settings; then the supports and
 * portals at its ends and its accessories. @return the holder
 */
TSceneObject *BuildPlainPiece3D(const TBuild3DContext &context, TRail &piece, TPieceCourse3D &course, TSceneObject *parent,
                                uint8_t supports, int32_t ownerTag);
