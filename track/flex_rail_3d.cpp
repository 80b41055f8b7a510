// 3D model of flexible track: the sections build their own models; the piece adds supports and tunnel
// portals at its two joints.
#include "track/flex_rail.h"

TSceneObject *TFlexRail::Build3D(TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    return nullptr;
}

void TFlexRail::Build3DSections(TSceneObject *parent, uint8_t supports, std::vector<TSceneObject *> &objects,
                                int32_t ownerTag)
{
    objects.assign(Sections.size(), nullptr);
}
