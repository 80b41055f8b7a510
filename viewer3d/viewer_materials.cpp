/** @file viewer_materials.cpp The 3D viewer's material libraries and the build context of a viewer scene. */
#include "viewer3d/viewer_materials.h"

TSceneMaterialLibrary GLMatLib;
TSceneMaterialLibrary GLWorkMat;
TSceneMaterialLibrary ObjMatLib;

TBuild3DContext ViewerBuildContext(bool trainRunningMode)
{
    TBuild3DContext context;
    context.TrainRunningMode = trainRunningMode;
    context.FixedMaterials = &GLMatLib;
    context.ScaledMaterials = &GLWorkMat;
    context.ObjectMaterials = &ObjMatLib;
    return context;
}

void ResetViewerMaterials()
{
    GLMatLib.Clear();
    GLWorkMat.Clear();
    ObjMatLib.Clear();
}
