#pragma once
/** @file curved_path.h TCurvedPath, the curved road piece: a curved piece of a path library drawn as
 *  a road band along its arc with bridge deck, markings, edges and tunnel marks, and built in 3D as a
 *  flat solid of revolution with its markings on top. */
#include <cstdint>
#include <memory>

#include "track/curved_rail.h"

/**
 * The curved road piece. Arc geometry, joints, routes, transforms, mirroring and the definition line
 * are the curved piece's. A marking's offset is radial: positive away from the centre, whichever the
 * start joint. Also the curved section of flexible roads and the curved part of compound roads.
 */
class TCurvedPath : public TCurvedRail {
public:
    using TCurvedRail::TCurvedRail;

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Draws the road; the flags mean what they mean for the straight road. */
    void Draw(const TDrawContext &dc) const override;                                 // 14
    /** Builds the road's outer solid (band, deck, markings as its children) under the parent and
     *  returns it; supports and portals go into the parent. The owner tag is not used. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag) override; // 15
    /** Draws the base marker; a width of 0 means the road width. */
    void DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const override; // 16

protected:
    QString DefinitionClassName() const override;
};
