/** @file run_frame.cpp One frame of the run: every train moved and its contacts handled in list order. */
#include "simulation/train_run.h"

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/contact_grid.h"
#include "simulation/rolling_stock.h"

// The number of trains is read afresh for every train, since a coupling removes one; the contact step
// lowers n when the train it removed stood before train n. Each train is moved and has its contacts
// handled before the next one is touched, so the cells hold every train where it stands now.
void TTrainRun::RunFrame()
{
    Plan.ClearMarks();
    const TTrain *drivenTrain = GetDrivenTrain();
    const TTrainId driven = drivenTrain ? drivenTrain->Id : 0;
    TContactGrid &cells = ContactCells();
    if (!AllPairContacts)
        cells.Sync(Stock);
    InFrame = true;
    try {
        for (int32_t n = 0; n < Stock.TrainCount(); ++n) {
            TFrameValues values;
            // A train that could not move stands where the cells hold it; a moved one is filed again at
            // the end of its contact step.
            if (TrainStep(n, driven, values))
                ContactStep(n, values);
        }
    } catch (...) {
        InFrame = false;
        throw;
    }
    InFrame = false;
    Sound.UpdateSources();
}
