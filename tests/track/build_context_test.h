#pragma once
// The 3D build context of the track tests: the viewer's libraries, inside or outside the train-running mode.
#include "track/build_context_3d.h"
#include "viewer3d/viewer_materials.h"

inline TBuild3DContext Ctx3D(bool trainRunning = false)
{
    return ViewerBuildContext(trainRunning);
}
