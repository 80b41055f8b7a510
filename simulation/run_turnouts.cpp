/** @file run_turnouts.cpp Throwing turnouts during the run, their route arrows in 3D, and stopping and
 *  crashing trains. */
#include "simulation/train_run.h"

void TTrainRun::ThrowTurnout(TRail &, int32_t, bool) {}

void TTrainRun::ToggleTurnoutAt(TRail &) {}

void TTrainRun::HaltTrain(TTrain &train, int32_t state)
{
    train.TargetSpeed = 0;
    if (state == 3 && !train.Crashed && train.CrashDirection == 0) {
        train.Crashed = true;
        train.CrashDirection = train.Direction;
    }
}

void TTrainRun::UpdateTurnoutArrows3D(const TRail &, TSceneObject &) {}

void TTrainRun::HideTurnoutArrows3D(TSceneObject &) {}

void TTrainRun::TurnoutThrown(TRail &, bool) {}
