/** @file build_context_3d.cpp The scaled-material look-up of a 3D build. */
#include "track/build_context_3d.h"

#include <cmath>

#include "foundation/numbers.h"
#include "platform/scene3d/scene_material.h"

QString FindScaledMaterial(const TSceneMaterialLibrary &library, const QString &prefix, double scale)
{
    const long double tag = (long double)scale * 100;
    // A scale from a damaged record must not turn into the minimum integer and match by accident.
    if (!std::isfinite(double(tag)) || std::fabs(double(tag)) > 2.0e9)
        return QString();
    const int32_t wanted = DRound(tag);
    for (int i = 0; i < library.Count(); ++i) {
        const TSceneMaterial &m = library.At(i);
        if (m.Name.startsWith(prefix) && m.Tag == wanted)
            return m.Name;
    }
    return QString();
}
