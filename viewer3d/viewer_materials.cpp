/** @file viewer_materials.cpp The 3D viewer's material libraries and the scaled-material look-up. */
#include "viewer3d/viewer_materials.h"

#include <cmath>

#include "foundation/numbers.h"

TSceneMaterialLibrary GLMatLib;
TSceneMaterialLibrary GLWorkMat;
TSceneMaterialLibrary ObjMatLib;

QString FindScaledMaterial(const QString &prefix, double scale)
{
    const long double tag = (long double)scale * 100;
    // A scale from a damaged record must not turn into the minimum integer and match by accident.
    if (!std::isfinite(double(tag)) || std::fabs(double(tag)) > 2.0e9)
        return QString();
    const int32_t wanted = DRound(tag);
    for (int i = 0; i < GLWorkMat.Count(); ++i) {
        const TSceneMaterial &m = GLWorkMat.At(i);
        if (m.Name.startsWith(prefix) && m.Tag == wanted)
            return m.Name;
    }
    return QString();
}

void ResetViewerMaterials()
{
    GLMatLib.Clear();
    GLWorkMat.Clear();
    ObjMatLib.Clear();
}
