#pragma once
/** @file scene_solids.h Swept solids: the extrusion solid (outlines pushed along Z) and the
 *  revolution solid (a profile swept about Y, optionally climbing as a helix). */
#include <cstdint>
#include <vector>

#include <QPointF>

#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/tessellator.h"

/** Outlines in the local XY plane extruded along local +Z from z = 0 to z = Height (a negative
 *  Height runs towards −Z). Every contour is closed (last node back to the first). Contours fill
 *  by the odd rule: one inside another is a hole, whichever way it runs. The start cap lies at
 *  z = 0, the stop cap at z = Height. Walls face away from the filled area (ndInside turns walls
 *  and caps round). With nsSmooth (and nsNone) walls meeting at less than MinSmoothAngle share
 *  their normal. Wall texture coordinates: (length along the contour, z); caps: (x, y); scene
 *  units. Contour nodes are given in scene units (plan millimetres × 0.01). */
class TSceneExtrusionSolid : public TSceneSolid {
public:
    TSceneExtrusionSolid() : TSceneSolid(TSceneKind::ExtrusionSolid) {}
    std::vector<TContour2D> Contours;
    float Height = 1;
    uint8_t Parts = espOutside; ///< TExtrusionSolidPart flags; caps are added by the builder
    TNormalSmoothing Normals = nsSmooth;
    TNormalDirection NormalDirection = ndOutside;
    float MinSmoothAngle = 30;  ///< degrees

    /** Appends an empty contour and returns it. */
    TContour2D &AddContour();
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;
};

/** A profile in the (radius, height) half plane swept about local Y from StartAngle to StopAngle
 *  (degrees; a profile point (r, y) at angle a lies at (r cos a, y + a / 360 × YOffsetPerTurn,
 *  −r sin a): the helix offset counts from angle 0, not from StartAngle). The profile is an open
 *  line through its nodes; its outside faces lie to the LEFT of the line's run with radius to the
 *  right and height up (run a closed profile clockwise for faces outward). The caps at the start
 *  and stop angles are the profile closed back to its first node and filled. Smooth normals join
 *  the sweep's segments, and profile segments meeting at less than MinSmoothAngle.
 *
 *  Slices is a count per full turn as data gives it. The mesh does not follow it when it asks for
 *  more: the segment count comes from RevolutionChordTolerance (see SegmentCount), so the mesh has
 *  the same shape within 0.05 mm at plan scale. A coarser slice count (a hexagonal nut of 6 slices)
 *  is kept as given. SplineMode is held for the builders; the profile is drawn with straight
 *  segments. */
class TSceneRevolutionSolid : public TSceneSolid {
public:
    TSceneRevolutionSolid() : TSceneSolid(TSceneKind::RevolutionSolid) {}
    std::vector<QPointF> Nodes;   ///< (radius, height), scene units
    float StartAngle = 0;
    float StopAngle = 360;
    float YOffsetPerTurn = 0;     ///< scene units of climb per 360 degrees
    uint8_t Parts = rspOutside;   ///< TRevolutionSolidPart flags
    TNormalSmoothing Normals = nsSmooth;
    float MinSmoothAngle = 30;    ///< degrees
    int SplineMode = 0;
    int Slices() const { return FSlices; }
    /** Sets the slices per full turn, clamped to MinRevolutionSlices..MaxRevolutionSlices. */
    void SetSlices(int value);
    /** Returns the number of segments the mesh divides the sweep into: the fewest for which no
     *  point of the mesh lies farther than RevolutionChordTolerance from the true surface (chord
     *  sag at the largest radius, and the twist of each quad on a helix), but not more than the
     *  slice count gives for the sweep; 1..MaxRevolutionSegments; 0 for a sweep of 0. */
    int SegmentCount() const;
    void BuildMesh(TMeshData &mesh) const override;
    TSceneBounds LocalBounds() const override;

private:
    int FSlices = 16;
};
