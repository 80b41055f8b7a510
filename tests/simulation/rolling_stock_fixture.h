#pragma once
/** @file rolling_stock_fixture.h The rolling-stock collection on test track: trains laid on straights of
 *  their own, a run mode of the test's own, and a listener that counts the collection's notices. */
#include <memory>
#include <vector>

#include "foundation/run_mode.h"
#include "simulation/rolling_stock.h"
#include "tests/simulation/stock_fixture.h"

namespace StockTest {

/** Counts the notices of the collection. */
struct TCountingStockObserver : TRollingStockObserver {
    int Changed = 0;
    int Stored = 0;
    int Buttons = 0;
    int Restored = 0;
    void StockChanged() override { ++Changed; }
    void UndoStepStored() override { ++Stored; }
    void VehicleButtonsChanged() override { ++Buttons; }
    void StockStepRestored() override { ++Restored; }
};

/** A collection with its own mode (open, power off) and listener, and trains laid on test track. */
class TRollingStockTest : public TStockTest {
protected:
    void SetUp() override
    {
        TStockTest::SetUp();
        Mode.Enter();
        Stock.SetObserver(&Notices);
    }

    /** Lays a train of the cars (all of Orientation +1) with its first car's front `distance` mm along a
     *  straight of 2,000 mm that runs along +X from (0, y), and adds it to the collection. The straight
     *  rises by `grade` along +X; `reversed` turns the first car's front towards +X. */
    TTrain *LayTrain(double y, const std::vector<TCarSpec> &cars, double distance = 300, double grade = 0,
                     bool reversed = false)
    {
        TStraightRail *s = Track.Straight(J(0, y, 0), 2000);
        s->Joints[1].Z = 2000 * grade;
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const TCarSpec &spec : cars)
            train->AddCar(MakeCar(spec), 1);
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, distance, reversed));
        EXPECT_TRUE(train->Compute());
        TTrain *raw = train.get();
        Stock.AddTrain(std::move(train));
        return raw;
    }

    /** Moves train `index` by `dist` mm along its track. */
    void MoveTrain(int32_t index, double dist)
    {
        Track.ClearMarks();
        ASSERT_TRUE(Stock.GetTrain(index)->Move(dist));
    }

    /** Returns where train `index`'s first car stands along its track, mm. */
    double Where(int32_t index) const { return Stock.GetTrain(index)->GetCar(0)->Distance; }

    TRunMode Mode;
    TRollingStock Stock{Mode};
    TCountingStockObserver Notices;
};

} // namespace StockTest
