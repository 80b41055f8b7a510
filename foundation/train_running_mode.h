#pragma once
/** @file train_running_mode.h Whether the train-running mode is open: the 3D builders read it to add
 *  tunnel tubes and to show only the front of a portal's dark inner boxes; the window texts and the 3D
 *  viewer's windows read it too, so it lives below them all. */

/** True from the start of the mode's set-up until leaving it begins. */
extern bool TrainRunningMode;

/** Closes the flag again (tests). */
void ResetTrainRunningMode();
