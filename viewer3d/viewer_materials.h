#pragma once
/** @file viewer_materials.h The 3D viewer's material libraries as the scene builders see them: the
 *  fixed library, the per-scale work library and the object library of accessory textures, and the
 *  build context that hands them to the scene builders. */
#include "platform/scene3d/scene_material.h"
#include "layout/track_libraries.h"
#include "track/build_context_3d.h"

/** The fixed materials, named by accessory texture texts that begin with "$". */
extern TSceneMaterialLibrary GLMatLib;
/** Per-scale copies of the fixed materials; each material's Tag holds Round(scale × 100). */
extern TSceneMaterialLibrary GLWorkMat;
/** Texture materials made from accessory records; they outlive a single scene build. */
extern TSceneMaterialLibrary ObjMatLib;

/** Returns the build context of a scene built for the viewer: its three libraries and the train flag. */
TBuild3DContext ViewerBuildContext(bool trainRunningMode);

/** Makes the viewer's fixed materials when there are none yet, and, once per run (while the work library is
 *  empty), one ballast work material per scale of the loaded libraries (each scale once, in library order),
 *  its grain sized for that scale on a screen of pixelsPerInch. */
void PrepareBallastMaterials(const TLibraries &libraries, double pixelsPerInch);

/** Empties the three libraries (tests, and a viewer that starts afresh). */
void ResetViewerMaterials();
