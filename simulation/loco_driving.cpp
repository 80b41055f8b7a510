/*
 * Carries a change on one locomotive over to its train and supplies two engine sound formulas. A
 * driving direction is first made relative to the train by multiplying it with Orientation, then
 * handed to the other locomotives through their own Orientation. Switching and reading markers
 * both go through one lookup of the marker group.
 */
#include "simulation/loco_driving.h"

#include <cmath>
#include <utility>

#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"

void AlignLocoDirections(const TRailcar &loco)
{
    if (!loco.Train)
        return;
    // With DriveDirection 1 and Orientation -1 facing is -1, so a locomotive with Orientation 1
    // gets -1.
    const int32_t facing = loco.DriveDirection * loco.Orientation;
    for (int32_t i = 0; i < loco.Train->CarCount(); ++i) {
        TRailcar *car = loco.Train->GetCar(i);
        if (car->GetMaxSpeed(false) > 0)
            car->SetDriveDirection(facing * car->Orientation);
    }
}

void SetLocoDrivingDirection(TRailcar &loco, int32_t direction)
{
    if (direction != 1 && direction != -1)
        return;
    loco.SetDriveDirection(direction);
    if (loco.Train)
        loco.Train->SetDirection(loco.DriveDirection * loco.Orientation);
    AlignLocoDirections(loco);
}

namespace LocoDriving {

// The first record of the vehicle's marker group, none when the vehicle has none.
TRailAccessories *MarkerGroup(const TRailcar &loco)
{
    const int32_t g = loco.Params.MrkGroup;
    if (g < 0 || g >= loco.Body->AccessoryGroupCount() || loco.Body->GetAccessoryGroup(g).empty())
        return nullptr;
    return &loco.Body->GetAccessoryGroup(g);
}

} // namespace LocoDriving

void SetLocoMarkers(const TRollingStock &stock, int32_t index, bool value)
{
    // The whole stock is set first, so that the marker at index stays shown when value is false.
    for (int32_t i = 0; i < stock.LocoCount(); ++i)
        if (TRailAccessories *group = LocoDriving::MarkerGroup(*stock.GetLoco(i)))
            (*group)[0].Enabled = value ? 1 : 0;
    if (index >= 0 && index < stock.LocoCount())
        if (TRailAccessories *group = LocoDriving::MarkerGroup(*stock.GetLoco(index)))
            (*group)[0].Enabled = 1;
}

bool LocoMarkerShown(const TRailcar &loco)
{
    const TRailAccessories *group = LocoDriving::MarkerGroup(loco);
    return group && std::as_const(*group)[0].Enabled != 0;
}

float EngineFrequency(float maxSpeedKmh, int32_t percent)
{
    // 80 km/h at 50 % gives (400 + 50) × 50 + 22050 = 44550.
    return float((std::lround(maxSpeedKmh) * 5 + percent) * percent + 22050);
}

float EngineVolume(int32_t percent)
{
    return float(percent) / 110.0f + 0.1f;
}
