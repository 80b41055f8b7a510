/** @file run_frame.cpp One frame of the run: every train moved and its contacts handled in list order. */
#include "simulation/train_run.h"

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/contact_grid.h"
#include "simulation/rolling_stock.h"

void TTrainRun::RunFrame()
{
    for (int32_t i = 0; i < Plan.RailCount(); ++i)
        Plan.GetRail(i)->Marked = 0;
    const TTrain *drivenTrain = GetDrivenTrain();
    const TTrainId driven = drivenTrain ? drivenTrain->Id : 0;
    for (int32_t n = 0; n < Stock.TrainCount(); ++n) {
        TFrameValues values;
        if (TrainStep(n, driven, values))
            ContactStep(n, values);
    }
    Sound.UpdateSources();
}
