/** @file run_traffic_test.cpp Random traffic on a lattice of crossing lines, run twice: once with the
 *  contact step taking its candidates from the cells, once visiting every train and vehicle. Both runs
 *  must give every train the same state in every frame. */
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "tests/simulation/run_contacts_fixture.h"
#include "track/straight_rail.h"

namespace RunTrafficTest {

using namespace StockTest;

constexpr int Lines = 4;         // across and along, each way
constexpr int PiecesPerLine = 9; // of 200 mm, a buffer stop at each end
constexpr int Frames = 2000;

/** One layout with its trains and run. The layouts are built alike, so their pieces and trains pair
 *  up by their order. */
struct TTrafficWorld {
    TTrack Track;
    TRunMode Mode;
    TRollingStock Stock{Mode};
    TRailway Plan;
    std::unique_ptr<TSoundManager> Sound = MakeNullSoundManager();
    TRecordingRunHooks Hooks;
    std::unique_ptr<TTrainRun> Run;
    std::map<const TRail *, int> PieceOrder;
    std::map<TTrainId, int> TrainOrder;

    explicit TTrafficWorld(uint32_t seed, bool allPairs)
    {
        Mode.Enter();
        std::mt19937 random(seed);
        std::vector<TStraightEndRail *> stops;
        std::vector<std::vector<TRail *>> lines;
        for (int across = 0; across < 2; ++across)
            for (int l = 0; l < Lines; ++l) {
                const double at = 200 + 400 * l;
                TJunctionPoint start = across ? J(at, -100, 90) : J(-100, at, 0);
                std::vector<TRail *> line{Track.Straight(start, 200)};
                for (int i = 1; i < PiecesPerLine; ++i)
                    line.push_back(Track.StraightAfter(line.back(), 200));
                stops.push_back(BufferStopAt(Track, line.front(), 0));
                stops.push_back(BufferStopAt(Track, line.back(), 1));
                lines.push_back(line);
            }
        // Three trains of one to three cars on every line, some with a locomotive at the front, each
        // between two crossings.
        std::uniform_int_distribution<int> cars(1, 3), length(50, 90), coin(0, 1);
        for (const std::vector<TRail *> &line : lines)
            for (const int piece : {1, 3, 5}) {
                auto train = std::make_unique<TTrain>(QString(), QString());
                const int count = cars(random);
                for (int c = 0; c < count; ++c) {
                    TCarSpec spec{.Length = double(length(random))};
                    if (c == 0 && coin(random))
                        spec.MaxSpeed = 100;
                    train->AddCar(RunCar(spec), coin(random) ? 1 : -1);
                }
                Track.ClearMarks();
                EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(line[size_t(piece)], 0, 120, false));
                EXPECT_TRUE(train->Compute());
                train->SetDirection(coin(random) ? 1 : -1);
                TrainOrder[train->Id] = int(TrainOrder.size());
                Stock.AddTrain(std::move(train));
            }
        Stock.RebuildLocoList();
        PieceOrder[nullptr] = -1;
        for (size_t i = 0; i < Track.Pieces.size(); ++i)
            PieceOrder[Track.Pieces[i].get()] = int(i);
        Plan.AppendRails(std::move(Track.Pieces));
        Run = std::make_unique<TTrainRun>(Plan, Stock, Settings, *Sound, Hooks);
        Run->FrameRate = 50;
        Run->AllPairContacts = allPairs;
        Run->BufferStops.assign(stops.begin(), stops.end());
    }
};

/** Returns the first difference between the two layouts' trains, empty when there is none. */
std::string Difference(const TTrafficWorld &a, const TTrafficWorld &b)
{
    if (a.Stock.TrainCount() != b.Stock.TrainCount())
        return "train count";
    for (int32_t i = 0; i < a.Stock.TrainCount(); ++i) {
        const TTrain &ta = *a.Stock.GetTrain(i);
        const TTrain &tb = *b.Stock.GetTrain(i);
        const std::string train = "train " + std::to_string(i) + ": ";
        if (a.TrainOrder.at(ta.Id) != b.TrainOrder.at(tb.Id))
            return train + "identity";
        if (ta.CarCount() != tb.CarCount() || ta.LeadCar != tb.LeadCar)
            return train + "cars";
        if (ta.Speed != tb.Speed || ta.TargetSpeed != tb.TargetSpeed || ta.Direction != tb.Direction)
            return train + "speed";
        if (ta.Crashed != tb.Crashed || ta.CrashDirection != tb.CrashDirection)
            return train + "crash mark";
        for (int32_t k = 0; k < ta.CarCount(); ++k) {
            const TRailcar &ca = *ta.GetCar(k);
            const TRailcar &cb = *tb.GetCar(k);
            const TCoord pa = ca.GetCentre(), pb = cb.GetCentre();
            if (a.PieceOrder.at(ca.Rail) != b.PieceOrder.at(cb.Rail) || ca.Distance != cb.Distance ||
                ca.Reversed != cb.Reversed || ca.Orientation != cb.Orientation || pa.X != pb.X || pa.Y != pb.Y)
                return train + "car " + std::to_string(k) + " position";
        }
    }
    return {};
}

class TRunTrafficTest : public TStockTest {};

TEST_F(TRunTrafficTest, TheCellsGiveTheSameRunAsVisitingEveryTrain)
{
    Settings.Gravity = false;
    TTrafficWorld cells(4711, false);
    TTrafficWorld all(4711, true);
    ASSERT_EQ(Difference(cells, all), "");

    std::mt19937 driver(815);
    std::uniform_int_distribution<int> percent(0, 99);
    const float speeds[] = {0, 40, 80, 120, 250, 400};
    int couplings = 0, crashes = 0;
    for (int frame = 0; frame < Frames; ++frame) {
        // The options change now and then, alike for both layouts.
        Settings.CrashAtHighSpeedCoupling = frame % 700 >= 350;
        Settings.CrashAtHighSpeedBumpering = frame % 500 >= 250;
        for (int32_t i = 0; i < cells.Stock.TrainCount(); ++i) {
            if (percent(driver) >= 3)
                continue;
            const float target = speeds[percent(driver) % 6];
            const bool reverse = percent(driver) < 40;
            for (TTrafficWorld *world : {&cells, &all}) {
                TTrain &train = *world->Stock.GetTrain(i);
                train.TargetSpeed = target;
                if (reverse)
                    train.SetDirection(-train.Direction);
            }
        }
        const int32_t trainsBefore = cells.Stock.TrainCount();
        int crashedBefore = 0;
        for (int32_t i = 0; i < trainsBefore; ++i)
            crashedBefore += cells.Stock.GetTrain(i)->Crashed ? 1 : 0;
        cells.Run->RunFrame();
        all.Run->RunFrame();
        const std::string difference = Difference(cells, all);
        ASSERT_EQ(difference, "") << "frame " << frame;
        couplings += trainsBefore - cells.Stock.TrainCount();
        int crashedAfter = 0;
        for (int32_t i = 0; i < cells.Stock.TrainCount(); ++i)
            crashedAfter += cells.Stock.GetTrain(i)->Crashed ? 1 : 0;
        crashes += std::max(0, crashedAfter - crashedBefore);
    }
    // The traffic met what the contact step handles: trains coupled and trains crashed.
    EXPECT_GT(couplings, 0);
    EXPECT_GT(crashes, 0);
}

} // namespace RunTrafficTest
