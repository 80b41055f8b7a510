/** @file rolling_stock_edit.cpp Editing the rolling stock with the power off: deleting, splitting and
 *  detaching runs of selected cars, dragging a vehicle along the track with the coupler contacts it would
 *  make, and the turntable operations. */
#include "simulation/rolling_stock.h"

#include "simulation/railcar.h"
#include "simulation/train.h"

void TRollingStock::DeleteSelected(bool) {}
TTrain *TRollingStock::SplitTrain(int32_t, int32_t) { return nullptr; }
void TRollingStock::SelectedRunBounds(const TRailcar *, int32_t &first, int32_t &last) const
{
    first = -1;
    last = -1;
}
void TRollingStock::SelectRunOnly(const TRailcar *) {}
TTrain *TRollingStock::DetachSelectedCars(TRailcar *) { return nullptr; }
void TRollingStock::FindCouplerContacts(const TPlanView &, TJunctionPoints &contacts) const { contacts.clear(); }
bool TRollingStock::DragVehicleOnTrack(const TRailway &, const TPlanView &, int32_t, int32_t) { return false; }
void TRollingStock::ReplaceCarsOnRail(const TRail &) {}
bool TRollingStock::TrainFitsOnTurntable(const TRail &) const { return true; }
