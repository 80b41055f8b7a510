/** @file train_running_mode.cpp The train-running mode flag. */
#include "simulation/train_running_mode.h"

bool TrainRunningMode = false;

void ResetTrainRunningMode()
{
    TrainRunningMode = false;
}
