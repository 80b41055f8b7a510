/** @file train_running_mode.cpp The train-running mode flag. */
#include "foundation/train_running_mode.h"

bool TrainRunningMode = false;

void ResetTrainRunningMode()
{
    TrainRunningMode = false;
}
