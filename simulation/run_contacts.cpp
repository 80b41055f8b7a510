/** @file run_contacts.cpp The contact step: what the leading end of a moved train touches. */
#include "simulation/train_run.h"

#include "simulation/rolling_stock.h"

void TTrainRun::ContactStep(int32_t &, TFrameValues &) {}

void TRollingStock::SaveTrainPair(int32_t, int32_t) {}

void TRollingStock::RestoreTrainPair(int32_t, int32_t) {}
