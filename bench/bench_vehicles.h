#pragma once
/** @file bench_vehicles.h The vehicles the rolling-stock benchmarks build in code: wagons and locomotives
 *  of a body with its frame, a roof, two bogies and the couplers. */
#include <memory>

#include <QString>

#include "simulation/railcar.h"
#include "track/rail_accessory.h"
#include "track/straight_rail.h"

namespace BenchVehicles {

// A rectangle `width` wide and `length` long from the part's start, as the body and frame outlines.
inline TRailAccessory Box(const QString &name, double width, double length, double height)
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = name;
    r.Enabled = 1;
    r.FillColour = 0x306090;
    r.Colour3D = QStringLiteral("$306090");
    r.Height = height;
    r.Points = {{-width / 2, 0}, {0, -length}, {width, 0}, {0, length}};
    return r;
}

// A wagon of the given length: a body group with its frame, a roof group, two bogies and the couplers.
inline std::unique_ptr<TRailcar> Wagon(double length, float maxSpeed)
{
    auto car = std::make_unique<TRailcar>(QStringLiteral("Wagon"), QStringLiteral("0815"), length);
    TRailcarParams &p = car->Params;
    p.Scale = 87;
    p.ModelLength = length;
    p.ModelGauge = 16.5;
    p.FrontGapParam = 1;
    p.RearGapParam = 1;
    p.MaxSpeed = maxSpeed;
    p.FrameIndex = 1;
    p.WheelsetCount = 4;
    car->Body->AddAccessoryGroup(Box(QStringLiteral("Body"), 30, length, 30), false);
    car->Body->AppendAccessory(Box(QStringLiteral("<FRM>"), 30, length, 0), false);
    car->Body->AddAccessoryGroup(Box(QStringLiteral("Roof"), 28, length - 4, 3), false);
    for (int which = 1; which <= 2; ++which) {
        TBogieRec rec;
        rec.Piece =
            std::make_unique<TStraightRail>(QString(), QString(), car->Body->Metrics, TJunctionPoint(), 22, false);
        rec.Piece->SetPropFlags(TRailProp::VehiclePart);
        rec.Piece->AddAccessoryGroup(Box(QStringLiteral("Bogie"), 24, 22, 6), false);
        car->SetBogie(std::move(rec), which);
    }
    car->CreateCoupler(false);
    car->CreateCoupler(true);
    car->ClearAccessoryTexts();
    return car;
}

} // namespace BenchVehicles
