#pragma once
/** @file shipped_stock_scene.h The rolling stock the program ships, built for H0 track as placing a vehicle
 *  builds it, and laid out for pictures: every vehicle alone on an inner half circle, every vehicle again
 *  (selected) on an outer one, and two trains made of them on a curve of their own. Shared by the 2D
 *  pictures and the 3D snapshot. */
#include <memory>
#include <vector>

#include <QTemporaryDir>

#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock_libraries.h"
#include "tests/simulation/stock_fixture.h"

namespace StockTest {

/** Returns the folder the build puts the shipped rolling stock in. */
inline QString ShippedStockFolder()
{
    return QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/Pyxo/");
}

/** The shipped vehicles as the library reader gives them (an empty user folder beside). */
struct TShippedStock {
    QTemporaryDir UserFolder;
    TRollingStockRead Read;

    TShippedStock()
    {
        TLibraryScanNotes notes;
        Read = ReadRollingStockLibraries(DiscoverRollingStockLibraries(UserFolder.path(), ShippedStockFolder(), notes));
    }

    /** Returns the item at the index as the straight part the vehicle builder takes. */
    const TStraightRail &Item(size_t index) const { return dynamic_cast<const TStraightRail &>(*Read.Vehicles.at(index)); }
    /** Returns the index of the item with the part number, −1 none. */
    int32_t IndexOf(const QString &partNumber) const
    {
        for (size_t i = 0; i < Read.Vehicles.size(); ++i)
            if (Read.Vehicles[i]->PartNumber == partNumber)
                return int32_t(i);
        return -1;
    }
};

/** The pictures' layout of the shipped vehicles on H0 track. */
struct TShippedStockScene {
    static constexpr double InnerRadius = 480;
    static constexpr double OuterRadius = 560;
    static constexpr double TrainRadius = 600;
    static constexpr double Spacing = 45; ///< mm left between two lone vehicles

    TShippedStock Stock;
    TLibraryVehicles Builder;
    TTrack Track;
    std::vector<std::unique_ptr<TTrain>> Lone;   ///< every vehicle once unselected, then once selected
    std::vector<std::unique_ptr<TTrain>> Trains; ///< two trains of shipped vehicles

    TShippedStockScene()
    {
        // Two half circles about one centre, run clockwise on the picture from their left ends.
        TStraightRail *innerLead = Track.Straight(J(80, 120, 90), 20);
        TCurvedRail *inner = Track.CurveAfter(innerLead, InnerRadius, 180, 1);
        TStraightRail *outerLead = Track.Straight(J(0, 120, 90), 20);
        TCurvedRail *outer = Track.CurveAfter(outerLead, OuterRadius, 180, 1);
        // The selected copy stands beside the other, its front at the same angle.
        for (const bool selected : {false, true}) {
            double at = 30;
            for (size_t i = 0; i < Stock.Read.Vehicles.size(); ++i) {
                auto train = std::make_unique<TTrain>(QString(), QString());
                std::unique_ptr<TRailcar> car = Build(i);
                const double length = car->TotalLength();
                train->AddCar(std::move(car), 1);
                const double front = selected ? at * OuterRadius / InnerRadius : at;
                Track.ClearMarks();
                EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(selected ? outer : inner, 0, front, false));
                Track.ClearMarks();
                EXPECT_TRUE(train->Compute());
                train->GetCar(0)->SetSelected(selected);
                at += length + Spacing;
                Lone.push_back(std::move(train));
            }
        }
        // A curve of its own for the trains: a goods train led by the diesel, and the tank locomotive
        // with a coach turned about.
        TStraightRail *trainLead = Track.Straight(J(1250, 60, 90), 40);
        TCurvedRail *trainCurve = Track.CurveAfter(trainLead, TrainRadius, 90, 1);
        TStraightRail *trainTail = Track.StraightAfter(trainCurve, 600);
        struct TCarOf {
            const char *PartNumber;
            int32_t Orientation;
        };
        const std::vector<std::vector<TCarOf>> trains = {
            {{"KV-D120", 1}, {"KV-Z40", 1}, {"KV-G10", -1}, {"KV-P9", 1}},
            {{"KV-T60", 1}, {"KV-A26", -1}},
        };
        // A train runs forward from where its first car is put: the goods train on the curve, the other
        // on the straight after it.
        const std::pair<TRail *, double> fronts[] = {{trainCurve, 40}, {trainTail, 60}};
        for (size_t t = 0; t < trains.size(); ++t) {
            const std::vector<TCarOf> &cars = trains[t];
            auto train = std::make_unique<TTrain>(QString(), QString());
            for (const TCarOf &c : cars)
                train->AddCar(Build(size_t(Stock.IndexOf(QString::fromLatin1(c.PartNumber)))), c.Orientation);
            Track.ClearMarks();
            EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(fronts[t].first, 0, fronts[t].second, false));
            Track.ClearMarks();
            EXPECT_TRUE(train->Compute());
            Trains.push_back(std::move(train));
        }
    }

    /** Builds the vehicle of item `index` for the scene's H0 track. */
    std::unique_ptr<TRailcar> Build(size_t index)
    {
        TVehicleBuild built =
            Builder.BuildVehicleFromItem(Stock.Item(index), H0(), TLibraryVehicles::TItemUse::PlanFile);
        EXPECT_TRUE(built.DataComplete && built.GaugeFits) << Stock.Item(index).Name.toStdString();
        return std::move(built.Car);
    }
};

} // namespace StockTest
