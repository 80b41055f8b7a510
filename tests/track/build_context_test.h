#pragma once
// The 3D build context of the track tests: the viewer's libraries and the train-running flag as the
// test set it.
#include "foundation/train_running_mode.h"
#include "track/build_context_3d.h"
#include "viewer3d/viewer_materials.h"

inline TBuild3DContext Ctx3D()
{
    return ViewerBuildContext(TrainRunningMode);
}
