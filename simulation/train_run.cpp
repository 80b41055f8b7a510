/** @file train_run.cpp The run's power steps, the frame and the driven train. */
#include "simulation/train_run.h"

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/contact_grid.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"

TTrainRun::TTrainRun(TRailway &plan, TRollingStock &stock, const TSettingsRec &settings, TSoundManager &sound,
                     TRunHooks &hooks)
    : Plan(plan), Stock(stock), Settings(settings), Sound(sound), Hooks(hooks)
{
}

TTrainRun::~TTrainRun() = default;

void TTrainRun::PowerOn() {}

void TTrainRun::PowerOff() {}

TTrain *TTrainRun::GetDrivenTrain() const
{
    const int32_t loco = Hooks.DrivenLocoIndex();
    if (loco < 0 || loco >= Stock.LocoCount())
        return nullptr;
    return Stock.GetLoco(loco)->Train;
}
