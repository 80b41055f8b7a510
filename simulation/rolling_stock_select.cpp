/** @file rolling_stock_select.cpp Hit tests of the rolling stock in the plan and in 3D, the selection
 *  operations, the rubber band and stepping the current free coupler end. */
#include "simulation/rolling_stock.h"

#include "simulation/railcar.h"
#include "simulation/train.h"

void TRollingStock::InvertSelection() {}
void TRollingStock::SelectInRect(const TPlanView &, int32_t, int32_t, bool, int32_t, int32_t) {}
int32_t TRollingStock::SelectedCarCount() const { return 0; }
TRailcar *TRollingStock::SingleSelectedCar() const { return nullptr; }
int32_t TRollingStock::CarAtPoint(const TPlanView &, int32_t, int32_t, bool, int32_t &trainIndex) const
{
    trainIndex = -1;
    return -1;
}
int32_t TRollingStock::CouplingAtPoint(const TPlanView &, int32_t, int32_t, int32_t &trainIndex) const
{
    trainIndex = -1;
    return -1;
}
int32_t TRollingStock::CarAtObject(const TSceneObject *, int32_t &trainIndex, bool) const
{
    trainIndex = -1;
    return -1;
}
int32_t TRollingStock::CouplingAtObject(const TSceneObject *, int32_t &trainIndex) const
{
    trainIndex = -1;
    return -1;
}
void TRollingStock::NextPoint() {}
void TRollingStock::PrevPoint() {}
TCoords TRollingStock::CarFrameOutline(const TRailcar &) { return {}; }
