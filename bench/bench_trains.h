#pragma once
/** @file bench_trains.h What the run benchmarks do to their trains between frames. */
#include "simulation/rolling_stock.h"
#include "simulation/train.h"

namespace BenchTrains {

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
