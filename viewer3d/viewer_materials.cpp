/** @file viewer_materials.cpp The 3D viewer's material libraries and the build context of a viewer scene. */
#include "viewer3d/viewer_materials.h"

#include "viewer3d/scene_build.h"
#include "viewer3d/scene_tree.h"

// Three global libraries are filled on demand and handed out by address, so clearing or refilling
// one also changes what existing build contexts see.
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

void PrepareBallastMaterials(const TLibraries &libraries, double pixelsPerInch)
{
    // Filled before the scaling step below, which takes this library as its source.
    if (GLMatLib.Count() == 0)
        MakeViewerLibraryMaterials(GLMatLib);
    // Even one work material ends the call here, so scales from libraries loaded later are not
    // added until GLWorkMat is cleared.
    if (GLWorkMat.Count() > 0)
        return;
    const std::vector<double> scales = CollectBallastScales(libraries);
    CreateScaledMaterials(GLMatLib, GLWorkMat, BallastMaterialName, QList<double>(scales.begin(), scales.end()),
                          pixelsPerInch);
}
