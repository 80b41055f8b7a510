#pragma once
/** @file straight_path.h TStraightPath, the straight road piece: a straight piece of a path library
 *  drawn as a road band with bridge deck, markings, edges and tunnel marks, and built in 3D as a flat
 *  box with its markings on top. */
#include <cstdint>
#include <memory>

#include "track/straight_rail.h"

/**
 * The straight road piece. Geometry, joints, routes, transforms, mirroring and the definition line are
 * the straight piece's. The road width is Metrics.RailWidth, its 3D thickness Metrics.RailHeight.
 * Also the straight section of flexible and extendable roads and the straight part of compound roads.
 */
class TStraightPath : public TStraightRail {
public:
    using TStraightRail::TStraightRail;

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Draws the road. Flags: $2 no bridge deck, $4 no joint markers, $100 no accessories, $1000 the
     *  two road edges, $2000 no band, $4000 no markings ($4 with $4000: joint lines in band colour). */
    void Draw(const TDrawContext &dc) const override;                                 // 14
    /** Builds the road's group (band, deck, markings) under the parent and returns it; supports and
     *  portals go beside it into the parent. The owner tag is not used. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag) override; // 15
    /** Draws the base marker; a width of 0 means the road width. */
    void DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const override; // 16

protected:
    QString DefinitionClassName() const override;
};
