#pragma once
/** @file build_context_3d.h What one 3D build of the plan reads beyond the pieces: whether trains are
 *  running, whether the plan builds terrain, and the material libraries its objects refer to. The viewer makes one per build; tests make
 *  their own. */
#include <QString>

class TSceneMaterialLibrary;

/** The state a 3D build of pieces passes down to every builder (not owned). */
struct TBuild3DContext {
    bool TrainRunningMode = false;                  ///< tunnel tubes are built and portals show only their fronts
    bool Terrain3D = true;                          ///< the plan's preference: terrain is built, so tunnel portals are
    TSceneMaterialLibrary *FixedMaterials = nullptr; ///< materials named "$name" by accessory textures
    TSceneMaterialLibrary *ScaledMaterials = nullptr;///< per-scale copies ("%name"); each Tag = Round(scale × 100)
    TSceneMaterialLibrary *ObjectMaterials = nullptr;      ///< texture materials made from accessory records
};

/** Returns the name of the first material of the library whose name starts with the prefix and whose Tag
 *  equals Round(scale × 100); empty when none, or when the scale is not a usable number. */
QString FindScaledMaterial(const TSceneMaterialLibrary &library, const QString &prefix, double scale);
