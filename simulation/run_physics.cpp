/** @file run_physics.cpp The train step: the speed of a train in this frame and its move. */
#include "simulation/train_run.h"

#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"

bool TTrainRun::TrainStep(int32_t n, TTrainId, TFrameValues &values)
{
    TTrain &train = *Stock.GetTrain(n);
    TRailcar &lead = *train.GetCar(train.LeadCar);
    values.LeadRail = lead.Rail;
    values.LeadRoute = lead.Route;
    values.LeadDistance = lead.Distance;
    values.LeadReversed = lead.Reversed;
    if (train.Crashed && train.CrashDirection == train.Direction)
        HaltTrain(train, -1);
    values.CrashedThisFrame = false;
    values.PreviousSpeed = train.Speed;
    train.Speed = train.TargetSpeed;
    values.Distance = double(train.Speed) / FrameRate * train.Direction * lead.Orientation;
    if (train.Move(values.Distance))
        return true;
    lead.PlaceOnRail(values.LeadRail, values.LeadRoute, values.LeadDistance, values.LeadReversed);
    HaltTrain(train, train.Compute() ? -1 : 3);
    return false;
}
