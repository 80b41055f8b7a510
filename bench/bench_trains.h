#pragma once
/** @file bench_trains.h What the run benchmarks do to their trains between frames, and the windows they
 *  run without. */
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_run.h"

namespace BenchTrains {

/** The run's hooks of a benchmark: no window shows the run, so no locomotive button is down and nothing
 *  is shown. */
class TNoWindowRunHooks : public TRunHooks {
public:
    int32_t DrivenLocoIndex() const override { return -1; }
    void ClickStop() override {}
    void SetLocoButtonImage(int32_t, int32_t, bool) override {}
    void ShowSpeed(float, float, double) override {}
    void SelectCurrentLocoButton() override {}
    void TrainMoved(TTrain &) override {}
    void RouteChanged(TRail &) override {}
};

/** Sends every train that stopped (it met the end of its row) back the other way at the speed. */
inline void TurnStopped(TRollingStock &stock, float speed)
{
    for (int32_t i = 0; i < stock.TrainCount(); ++i) {
        TTrain &train = *stock.GetTrain(i);
        if (train.TargetSpeed == 0) {
            train.SetDirection(-train.Direction);
            train.TargetSpeed = speed;
        }
    }
}

} // namespace BenchTrains
