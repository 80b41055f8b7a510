#pragma once
/** @file road_piece_3d.h The one 3D model of the plain road pieces (straight and curve): the parts,
 *  their order, colours and the markings' reading are shared; the road's course gives the solids that
 *  run along it from joint 0 to joint 1 (boxes along a straight, solids swept about a curve's centre). */
#include <cstdint>
#include <vector>

#include "track/course_3d.h"

class TRail;
class TSceneObject;
class TSceneSolid;
struct TBuild3DContext;
struct TRailAccessory;
struct TRoadMarking;

/** The course of a plain road piece as its 3D model needs it; the holder takes the band, the deck and
 *  the markings. Sizes come from the piece's metrics. */
class TRoadCourse3D : public TCourse3D {
public:
    explicit TRoadCourse3D(const TRail &piece);

    /** Adds the road band, as wide as the road and as thick as its metrics' rail height. */
    virtual TSceneSolid *AddBand() = 0;
    /** Adds the bridge deck under the band. */
    virtual TSceneSolid *AddDeck() = 0;
    /** Adds the continuous marking of the record on the band; nullptr when it shows nothing.
     *  @param thickness mm */
    virtual TSceneSolid *AddStripe(const TRailAccessory &record, const TRoadMarking &marking, double thickness) = 0;
    /** Adds the dashes of the dashed marking of the record on the band. @param thickness mm */
    virtual std::vector<TSceneSolid *> AddDashes(const TRailAccessory &record, const TRoadMarking &marking,
                                                 double thickness) = 0;

protected:
    const double w; ///< road width, mm
    const double h; ///< road thickness, mm
    const double g; ///< gauge, mm (sizes the bridge deck)
};

/**
 * Builds a plain road piece in 3D: the band in the road colour, the grey bridge deck under it, the
 * markings the scene shows (dashes in their fill colour, continuous ones also in the road colour when
 * they ask for it) under one holder; then the supports and portals at its ends and its accessories.
 * @return the holder
 */
TSceneObject *BuildRoadPiece3D(const TBuild3DContext &context, TRail &piece, TRoadCourse3D &course, TSceneObject *parent,
                               uint8_t supports);
