#pragma once
/** @file stock_scene.h The picture scene of the rolling-stock tests: a straight, a curve and a straight,
 *  a lone locomotive (selected) on the first straight and a train of a locomotive and two wagons (the
 *  middle one turned about and selected) on the curve. Shared by the 2D golden and the 3D snapshot. */
#include <memory>

#include "tests/simulation/stock_fixture.h"

namespace StockTest {

/** Returns a vehicle outline whose line takes the pen the vehicle is drawn with (red when selected). */
inline TRailAccessory LookRecord(const QString &name, double width, double length, TColor fill, double elevation,
                                 double height, double forward = 0)
{
    TRailAccessory r = OutlineRecord(name, width, length);
    r.Colour2D = clDefault;
    r.FillColour = fill;
    r.Colour3D = QStringLiteral("$%1").arg(uint32_t(fill), 6, 16, QLatin1Char('0'));
    r.Points[0].Y = forward;
    r.Elevation = elevation;
    r.Height = height;
    return r;
}

/** Builds a picture vehicle: a body of two parts (frame and roof), two bogies, the couplers. */
inline std::unique_ptr<TRailcar> PictureCar(const QString &name, double length, TColor colour, float maxSpeed)
{
    auto car = std::make_unique<TRailcar>(name, QStringLiteral("1"), length);
    TRailcarParams &p = car->Params;
    p.Scale = 87;
    p.ModelLength = length;
    p.ModelGauge = 16.5;
    p.FrontGapParam = 1.5f;
    p.RearGapParam = 1.5f;
    p.MaxSpeed = maxSpeed;
    p.FrameIndex = 1;
    car->Body->AddAccessoryGroup(LookRecord(name, 32, length, colour, 8, 28), false);
    car->Body->AppendAccessory(LookRecord(QStringLiteral("<FRM>"), 32, length, colour, 8, 28), false);
    // A roof a little narrower than the body, lying on it.
    car->Body->AddAccessoryGroup(LookRecord(QStringLiteral("Roof"), 16, length - 20, 0x404040, 36, 3, -10), false);
    auto bogie = [&](double at) {
        TBogieRec rec;
        rec.Piece = std::make_unique<TStraightRail>(QString(), QString(), car->Body->Metrics, TJunctionPoint(), 24, false);
        rec.Piece->SetPropFlags(TRailProp::VehiclePart);
        rec.Piece->AddAccessoryGroup(LookRecord(QStringLiteral("Bogie"), 22, 24, 0x202020, 1, 7, at), false);
        return rec;
    };
    // The front bogie runs back from the front point, the rear one forward from the rear end.
    car->SetBogie(bogie(-6), 1);
    car->SetBogie(bogie(30), 2);
    car->CreateCoupler(false);
    car->CreateCoupler(true);
    car->ClearAccessoryTexts();
    return car;
}

/** The scene's pieces and trains. */
struct TStockScene {
    TTrack Track;
    std::unique_ptr<TTrain> Lone;
    std::unique_ptr<TTrain> Train;

    TStockScene()
    {
        TStraightRail *lead = Track.Straight(J(20, 60, 0), 190);
        TCurvedRail *curve = Track.CurveAfter(lead, 450, 60, 0);
        Track.StraightAfter(curve, 150);

        Lone = std::make_unique<TTrain>(QString(), QString());
        Lone->AddCar(PictureCar(QStringLiteral("Loco"), 110, 0xC04020, 120), 1);
        Lone->GetCar(0)->PlaceOnRail(lead, 0, 130, true);
        Lone->Compute();
        Lone->GetCar(0)->SetSelected(true);

        Train = std::make_unique<TTrain>(QString(), QString());
        Train->AddCar(PictureCar(QStringLiteral("Loco"), 110, 0x208020, 100), 1);
        Train->AddCar(PictureCar(QStringLiteral("Wagon"), 90, 0x1060B0, 0), -1);
        Train->AddCar(PictureCar(QStringLiteral("Wagon"), 90, 0x7090A0, 0), 1);
        Train->GetCar(0)->PlaceOnRail(curve, 0, 120, false);
        Track.ClearMarks();
        Train->Compute();
        Train->GetCar(1)->SetSelected(true);
    }
};

} // namespace StockTest
