// One frame of the run (every train's step and, for the trains that moved, the contact step) for 200 and
// for 400 trains of ten cars running on the generated plan of 5,000 linked pieces: the time of a frame
// and the ratio 400 ÷ 200 with its goal. Then the heap over 100,000
// frames of a lattice of crossing lines whose trains run into each other, into buffer stops and over a
// turnout a person keeps clicking.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_gl.h"
#include "bench/bench_plans.h"
#include "bench/bench_trains.h"
#include "bench/bench_vehicles.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/route_walk.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/straight_rail.h"

namespace RunBench {

constexpr int PlanPieces = 5000;
constexpr int CarsOfTrain = 10;
constexpr int SlotPieces = 10; // pieces of a row between the lead cars of two trains (about 1,600 mm)
constexpr float RunSpeed = 100;  // model mm per second: 2 mm a frame

int64_t HeapHeld()
{
    return int64_t(mallinfo2().uordblks);
}

// A car of the benches' wagons with a collision radius of 60 % of its length, as the library gives it in
// prototype mm; a top speed makes it a locomotive.
std::unique_ptr<TRailcar> Car(double length, float maxSpeed)
{
    std::unique_ptr<TRailcar> car = BenchVehicles::Wagon(length, maxSpeed);
    car->Params.ModelMaxSpeed = maxSpeed / 3.6f * 1000 / 87;
    car->Params.ReachRadius = 0.6 * car->TotalLength() * car->Params.Scale;
    return car;
}

// The vehicle at place `c` of a bench train: a locomotive first, then long and short wagons in turn.
std::unique_ptr<TRailcar> BuildCar(int c)
{
    return Car(c % 2 ? 110 : 90, c == 0 ? 90 : 0);
}

// The library hands out copies of one model vehicle per item, which share the model's accessory records,
// each a vehicle of its own: one model for each kind of place (the first, the odd and the even ones).
struct TModels {
    std::array<std::unique_ptr<TRailcar>, 3> Kinds{BuildCar(0), BuildCar(1), BuildCar(2)};

    std::unique_ptr<TRailcar> At(int c) const
    {
        std::unique_ptr<TRailcar> car = Kinds[size_t(c == 0 ? 0 : 2 - c % 2)]->CreateCopy();
        car->TakeNewIdentity();
        return car;
    }
};

// A train of `cars` vehicles: copies of the models as the library gives them, or without models each
// built on its own with records of its own (the heap over a long run then shows only what the run
// itself keeps, not the copies its crashes give shared records).
std::unique_ptr<TTrain> Train(int cars, const TModels *models)
{
    auto train = std::make_unique<TTrain>(QString(), QString());
    for (int c = 0; c < cars; ++c)
        train->AddCar(models ? models->At(c) : BuildCar(c), 1);
    return train;
}

// The run of `trains` trains on the 5,000-piece plan: train t on row t % 50, the rows' trains a slot
// apart from the row's 16th piece on, all running towards the rows' starts.
struct TPlanRun {
    TRunMode Mode;
    std::unique_ptr<TRailway> Plan = BenchPlans::MakeLinkedPlan(PlanPieces);
    TRollingStock Stock{Mode};
    std::unique_ptr<TSoundManager> Sound = MakeNullSoundManager();
    BenchTrains::TNoWindowRunHooks Hooks;
    std::unique_ptr<TTrainRun> Run;

    bool Lay(int trains)
    {
        Mode.Enter();
        const TModels models;
        const int rows = PlanPieces / BenchPlans::PiecesPerRow;
        for (int t = 0; t < trains; ++t) {
            const int row = t % rows, slot = t / rows;
            const int piece = row * BenchPlans::PiecesPerRow + 16 + slot * SlotPieces;
            if (16 + slot * SlotPieces + SlotPieces > BenchPlans::PiecesPerRow)
                return false;
            std::unique_ptr<TTrain> train = Train(CarsOfTrain, &models);
            train->TargetSpeed = RunSpeed;
            for (int32_t i = 0; i < Plan->RailCount(); ++i)
                Plan->GetRail(i)->Marked = 0;
            if (!train->GetCar(0)->PlaceOnRail(Plan->GetRail(piece), 0, 20, false) || !train->Compute())
                return false;
            Stock.AddTrain(std::move(train));
        }
        Stock.RebuildLocoList();
        Run = std::make_unique<TTrainRun>(*Plan, Stock, Settings, *Sound, Hooks);
        Run->FrameRate = 50;
        return true;
    }

    // A train that met the end of its row runs back.
    void TurnStopped()
    {
        BenchTrains::TurnStopped(Stock, RunSpeed);
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

constexpr int WarmFrames = 5;
constexpr int Rounds = 20;
constexpr int BlockFrames = 5; // timed frames of one run in a round, after one frame that is not timed
constexpr double RatioGoal = 2.1;

/** One run's timed frames: the step's own processor time and the wall time, ms. */
struct TFrameTimes {
    std::vector<double> Cpu;
    std::vector<double> Wall;
};

// Runs a block of frames one after the other, as the run window steps them, and times all but the first
// (which brings the run's own data back after the other run's block).
void TimeBlock(TPlanRun &bench, TFrameTimes &times)
{
    using TClock = std::chrono::steady_clock;
    bench.Run->RunFrame();
    bench.TurnStopped();
    for (int i = 0; i < BlockFrames; ++i) {
        const TClock::time_point start = TClock::now();
        const double cpu0 = BenchGl::ThreadCpuMs();
        bench.Run->RunFrame();
        times.Cpu.push_back(BenchGl::ThreadCpuMs() - cpu0);
        times.Wall.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
        bench.TurnStopped();
    }
}

// The ratio 400 ÷ 200 of the median frames of the last block of each run.
double LastBlocksRatio(const TFrameTimes &small, const TFrameTimes &large)
{
    const auto lastBlock = [](const std::vector<double> &cpu) {
        return Median(std::vector<double>(cpu.end() - BlockFrames, cpu.end()));
    };
    const double smallMs = lastBlock(small.Cpu);
    return smallMs > 0 ? lastBlock(large.Cpu) / smallMs : 0;
}

// Each iteration lays 200 and 400 trains on two fresh plans and runs them in turns, a block of frames
// each per round, so that whatever else the machine does slows both alike (the 125 frames of a run take
// its trains 250 mm: none reaches the end of its row). Counters: the median ms of a frame for both, the
// ratio 400 ÷ 200 (a visit of all pairs would give four times; the goal is 2.1 at most) and goal_met.
// The ratio is the median of the rounds' ratios, each the two blocks' median frames next to each other
// in time: a machine that changes its pace during the run then shifts the rounds it falls in, not the
// medians of a whole side (the largest round's ratio is printed beside it). The figures are the step's
// own processor time, so that other programs on a shared core do not count; the wall times are shown
// beside them. Run with --benchmark_repetitions to see every repetition's ratio.
void BM_RunStep(benchmark::State &state)
{
    ResetSettings();
    ResetPlanPreferences();
    Settings.Gravity = false;
    TFrameTimes small, large;
    std::vector<double> roundRatios;
    for (auto _ : state) {
        TPlanRun smallRun, largeRun;
        if (!smallRun.Lay(200) || !largeRun.Lay(400)) {
            state.SkipWithError("the trains could not be laid");
            return;
        }
        for (int i = 0; i < WarmFrames; ++i) {
            smallRun.Run->RunFrame();
            largeRun.Run->RunFrame();
        }
        small = {};
        large = {};
        roundRatios.clear();
        for (int round = 0; round < Rounds; ++round) {
            TimeBlock(smallRun, small);
            TimeBlock(largeRun, large);
            roundRatios.push_back(LastBlocksRatio(small, large));
        }
        state.SetIterationTime((Median(small.Wall) + Median(large.Wall)) / 1e3);
    }
    const double ratio = Median(roundRatios);
    state.counters["ms_per_frame_200"] = Median(small.Cpu);
    state.counters["ms_per_frame_400"] = Median(large.Cpu);
    state.counters["wall_ms_200"] = Median(small.Wall);
    state.counters["wall_ms_400"] = Median(large.Wall);
    state.counters["over_200_trains"] = ratio;
    state.counters["over_200_trains_max_round"] =
        roundRatios.empty() ? 0 : *std::max_element(roundRatios.begin(), roundRatios.end());
    state.counters["goal_met"] = ratio > 0 && ratio <= RatioGoal ? 1 : 0;
    ResetSettings();
}
BENCHMARK(BM_RunStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the heap over a long run ----

constexpr int LatticeLines = 4;    // across and along
constexpr int LinePieces = 9;      // of 200 mm, a buffer stop at each end
constexpr int LongRunFrames = 100000;
constexpr int SettleFrames = 2000; // before the first heap reading
constexpr int RestartFrames = 2000; // between two restarts of the trains from where they were laid

// Lines of straights across and along, crossing on one level, each with a buffer stop at both ends; the
// first line along ends in a turnout whose straight way leads to its buffer stop and whose branch ends in
// the open. Three trains of three cars on every line, clear of the crossings.
struct TLatticeRun {
    TRunMode Mode;
    TRailway Plan;
    TRollingStock Stock{Mode};
    std::unique_ptr<TSoundManager> Sound = MakeNullSoundManager();
    BenchTrains::TNoWindowRunHooks Hooks;
    std::unique_ptr<TTrainRun> Run;
    TRail *Turnout = nullptr;

    TStraightEndRail *Stop(std::vector<std::unique_ptr<TRail>> &pieces, TRail *after, int32_t joint)
    {
        TJunctionPoint at = after->Joints.at(size_t(joint));
        at.Owner = after;
        at.Neighbour = nullptr;
        auto stop = std::make_unique<TStraightEndRail>(QStringLiteral("B"), QString(), BenchPlans::Metrics(), at, 40, true);
        TRailAccessory buffer = BenchVehicles::Box(QStringLiteral("<BUF>"), 16.5, 38, 10);
        buffer.Points = TCoords{TCoord{-8.25, -38}, TCoord{16.5, 0}};
        stop->AddAccessoryGroup(buffer, false);
        TStraightEndRail *raw = stop.get();
        pieces.push_back(std::move(stop));
        return raw;
    }

    // Returns what went wrong, empty when the lattice and its trains are laid.
    std::string Lay()
    {
        Mode.Enter();
        std::vector<std::unique_ptr<TRail>> pieces;
        std::vector<TRail *> stops;
        std::vector<std::vector<TRail *>> lines;
        auto after = [&](TRail *previous, int32_t joint) {
            TJunctionPoint at = previous->Joints.at(size_t(joint));
            at.Owner = previous;
            at.Neighbour = nullptr;
            pieces.push_back(std::make_unique<TStraightRail>(QStringLiteral("G"), QString(), BenchPlans::Metrics(), at,
                                                             200, true));
            return pieces.back().get();
        };
        for (int across = 0; across < 2; ++across)
            for (int l = 0; l < LatticeLines; ++l) {
                TJunctionPoint start;
                const double at = 200 + 400 * l;
                start.X = across ? at : -100;
                start.Y = across ? -100 : at;
                start.Direction = across ? 90 : 0;
                pieces.push_back(std::make_unique<TStraightRail>(QStringLiteral("G"), QString(), BenchPlans::Metrics(),
                                                                 start, 200, false));
                std::vector<TRail *> line{pieces.back().get()};
                stops.push_back(Stop(pieces, line.front(), 0));
                while (int(line.size()) < LinePieces)
                    line.push_back(after(line.back(), 1));
                if (!across && l == 0) {
                    // The turnout's points face the line; its straight way ends at the buffer stop.
                    TJunctionPoint at = line.back()->Joints.at(1);
                    at.Owner = line.back();
                    at.Neighbour = nullptr;
                    auto turnout = std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QString(), BenchPlans::Metrics(),
                                                                        at, 2, 200, 600, 15, 0, 0, 0, true);
                    Turnout = turnout.get();
                    pieces.push_back(std::move(turnout));
                    stops.push_back(Stop(pieces, Turnout, static_cast<TStraightArrowRail *>(Turnout)->StraightEndJoint()));
                    after(Turnout, static_cast<TStraightArrowRail *>(Turnout)->DivergingEndJoint());
                } else {
                    stops.push_back(Stop(pieces, line.back(), 1));
                }
                lines.push_back(line);
            }
        for (const std::vector<TRail *> &line : lines)
            for (const int piece : {1, 3, 5}) {
                std::unique_ptr<TTrain> train = Train(3, nullptr);
                for (std::unique_ptr<TRail> &p : pieces)
                    p->Marked = 0;
                if (!train->GetCar(0)->PlaceOnRail(line[size_t(piece)], 0, 120, false))
                    return "a lead car could not be placed";
                if (!train->Compute())
                    return "a train could not be laid out";
                Stock.AddTrain(std::move(train));
            }
        Stock.RebuildLocoList();
        Plan.AppendRails(std::move(pieces));
        Run = std::make_unique<TTrainRun>(Plan, Stock, Settings, *Sound, Hooks);
        Run->FrameRate = 50;
        Run->BufferStops = stops;
        return {};
    }
};

// Trains are driven at random above the coupling limit with both crash options on, so that every
// coupling is undone from the kept pair and trains crash into each other and into buffer stops; every
// 100th frame a person clicks the turnout. Counters: the heap held after settling and at the end, the
// growth per 1,000 frames and over the second half and the last quarter of the run (the goal is none:
// what grows early are the high-water marks of the cells and scratch lists), and the crashes and clicks
// of the run.
void BM_RunHeapOverLongRun(benchmark::State &state)
{
    ResetSettings();
    ResetPlanPreferences();
    Settings.Gravity = false;
    Settings.CrashAtHighSpeedCoupling = true;
    Settings.CrashAtHighSpeedBumpering = true;
    for (auto _ : state) {
        TLatticeRun bench;
        if (const std::string error = bench.Lay(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        bench.Stock.TakeBackup();
        std::mt19937 driver(4711);
        std::uniform_int_distribution<int> percent(0, 99);
        const float speeds[] = {300, 400};
        int64_t crashes = 0, clicks = 0, settled = 0, half = 0, threeQuarters = 0;
        for (int frame = 0; frame < LongRunFrames; ++frame) {
            if (frame == SettleFrames)
                settled = HeapHeld();
            if (frame == LongRunFrames / 2)
                half = HeapHeld();
            if (frame == LongRunFrames / 4 * 3)
                threeQuarters = HeapHeld();
            for (int32_t i = 0; i < bench.Stock.TrainCount(); ++i) {
                TTrain &train = *bench.Stock.GetTrain(i);
                if (percent(driver) >= 3)
                    continue;
                train.TargetSpeed = speeds[percent(driver) % 2];
                if (percent(driver) < 30)
                    train.SetDirection(-train.Direction);
            }
            // Every 2,000 frames the trains are put back where they started, unmarked, so that they meet
            // and crash again instead of standing locked in their crashes.
            if (frame % RestartFrames == RestartFrames - 1)
                bench.Stock.RestoreBackup();
            if (frame % 100 == 50) {
                bench.Run->ToggleTurnoutAt(*bench.Turnout);
                ++clicks;
            }
            int before = 0, after = 0;
            for (int32_t i = 0; i < bench.Stock.TrainCount(); ++i)
                before += bench.Stock.GetTrain(i)->Crashed ? 1 : 0;
            bench.Run->RunFrame();
            for (int32_t i = 0; i < bench.Stock.TrainCount(); ++i)
                after += bench.Stock.GetTrain(i)->Crashed ? 1 : 0;
            crashes += std::max(0, after - before);
        }
        const int64_t end = HeapHeld();
        state.counters["frames"] = LongRunFrames;
        state.counters["trains_at_end"] = bench.Stock.TrainCount();
        state.counters["crashes"] = double(crashes);
        state.counters["turnout_clicks"] = double(clicks);
        state.counters["heap_kb_settled"] = double(settled) / 1024;
        state.counters["heap_kb_end"] = double(end) / 1024;
        state.counters["growth_bytes_per_1000_frames"] =
            double(end - settled) / ((LongRunFrames - SettleFrames) / 1000.0);
        state.counters["growth_bytes_second_half"] = double(end - half);
        state.counters["growth_bytes_last_quarter"] = double(end - threeQuarters);
    }
    ResetSettings();
}
BENCHMARK(BM_RunHeapOverLongRun)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace RunBench
