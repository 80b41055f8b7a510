#pragma once
/** @file viewer_materials.h The 3D viewer's material libraries as the scene builders see them: the
 *  fixed library, the per-scale work library and the object library of accessory textures, and the
 *  look-up of a work material by name prefix and scale. */
#include <QString>

#include "platform/scene3d/scene_material.h"

/** The fixed materials, named by accessory texture texts that begin with "$". */
extern TSceneMaterialLibrary GLMatLib;
/** Per-scale copies of the fixed materials; each material's Tag holds Round(scale × 100). */
extern TSceneMaterialLibrary GLWorkMat;
/** Texture materials made from accessory records; they outlive a single scene build. */
extern TSceneMaterialLibrary ObjMatLib;

/** Returns the name of the first material of GLWorkMat whose name starts with the prefix and whose
 *  Tag equals Round(scale × 100); empty when none (or when the scale is not a usable number). */
QString FindScaledMaterial(const QString &prefix, double scale);

/** Empties the three libraries (tests, and a viewer that starts afresh). */
void ResetViewerMaterials();
