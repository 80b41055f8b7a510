// The rolling stock's undo history on 200 trains of ten cars, each train on a straight of its own: the
// time of an undo step after one train changed against copying every train (what a step without
// sharing costs), and the heap that 50 steps after 50 one-train changes hold against the present trains.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_plans.h"
#include "foundation/plan_view.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "track/straight_rail.h"

namespace RollingStockBench {

constexpr int TrainCount = 200;
constexpr int CarsOfTrain = 10;

int64_t HeapHeld()
{
    return int64_t(mallinfo2().uordblks);
}

// A rectangle `width` wide and `length` long from the part's start, as the body and frame outlines.
TRailAccessory Box(const QString &name, double width, double length, double height)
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
std::unique_ptr<TRailcar> Wagon(double length, float maxSpeed)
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

// The track (one straight of 2,000 mm per train, 100 mm apart) and the collection holding the trains,
// each laid from its first car 300 mm along its straight.
struct TBenchStock {
    TRunMode Mode;
    std::vector<std::unique_ptr<TStraightRail>> Track;
    std::unique_ptr<TRollingStock> Stock = std::make_unique<TRollingStock>(Mode);

    bool Lay(int trains = TrainCount)
    {
        Mode.Enter();
        for (int t = 0; t < trains; ++t) {
            TJunctionPoint start;
            start.Y = 100.0 * t;
            Track.push_back(std::make_unique<TStraightRail>(QStringLiteral("G"), QStringLiteral("1"),
                                                            BenchPlans::Metrics(), start, 2000, false));
            auto train = std::make_unique<TTrain>(QString(), QString());
            for (int c = 0; c < CarsOfTrain; ++c)
                train->AddCar(Wagon(c % 2 ? 120 : 100, c == 0 ? 90 : 0), c % 4 == 3 ? -1 : 1);
            if (!train->GetCar(0)->PlaceOnRail(Track.back().get(), 0, 300, false) || !train->Compute())
                return false;
            Stock->AddTrain(std::move(train));
        }
        Stock->RebuildLocoList();
        return true;
    }

    // The user's edit of one train: it is moved a millimetre along its track (forth and back in turn).
    void Change(int index)
    {
        for (const std::unique_ptr<TStraightRail> &piece : Track)
            piece->Marked = 0;
        Stock->GetTrain(index % TrainCount)->Move(index % 2 ? -1 : 1);
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Each iteration changes one train and stores an undo step, then copies every train as a step that
// shares nothing would, both timed. Counters: the median microseconds of each and how many times faster
// the step is.
void BM_SaveUndoAfterOneTrainChanged(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
    ResetSettings();
    ResetPlanPreferences();
    TBenchStock bench;
    if (!bench.Lay()) {
        state.SkipWithError("the trains could not be laid");
        return;
    }
    bench.Stock->ClearUndo();
    bench.Stock->SaveUndo();
    std::vector<double> stepTimes, copyTimes;
    int change = 0;
    for (auto _ : state) {
        bench.Change(change++);
        TClock::time_point start = TClock::now();
        bench.Stock->SaveUndo();
        const double step = std::chrono::duration<double, std::micro>(TClock::now() - start).count();
        start = TClock::now();
        std::vector<std::unique_ptr<TTrain>> copies;
        copies.reserve(TrainCount);
        for (int t = 0; t < TrainCount; ++t)
            copies.push_back(bench.Stock->GetTrain(t)->CreateCopy());
        const double copy = std::chrono::duration<double, std::micro>(TClock::now() - start).count();
        benchmark::DoNotOptimize(copies.data());
        stepTimes.push_back(step);
        copyTimes.push_back(copy);
        state.SetIterationTime((step + copy) / 1e6);
    }
    const double step = Median(stepTimes), copy = Median(copyTimes);
    state.counters["trains"] = TrainCount;
    state.counters["us_save_undo"] = step;
    state.counters["us_copy_all"] = copy;
    state.counters["copy_all_over_save_undo"] = step > 0 ? copy / step : 0;
}

// The heap the present 2,000 cars take, then the heap of the base step and 50 steps each after one train
// moved (the base step dropped, 50 held). Counters: both per car, their ratio (the goal is at most 2) and
// the ratio 50 full copies of all trains would give.
void BM_UndoMemoryOfFiftySteps(benchmark::State &state)
{
    ResetSettings();
    ResetPlanPreferences();
    for (auto _ : state) {
        TBenchStock bench;
        const int64_t beforeTrains = HeapHeld();
        if (!bench.Lay()) {
            state.SkipWithError("the trains could not be laid");
            return;
        }
        const int64_t present = HeapHeld() - beforeTrains;
        int64_t oneCopy = 0;
        {
            const int64_t before = HeapHeld();
            std::vector<std::unique_ptr<TTrain>> copies;
            for (int t = 0; t < TrainCount; ++t)
                copies.push_back(bench.Stock->GetTrain(t)->CreateCopy());
            oneCopy = HeapHeld() - before;
        }
        const int64_t beforeSteps = HeapHeld();
        bench.Stock->ClearUndo();
        bench.Stock->SaveUndo();
        for (int k = 0; k < TRollingStock::UndoDepth; ++k) {
            bench.Change(k * 7);
            bench.Stock->SaveUndo();
        }
        const int64_t steps = HeapHeld() - beforeSteps;
        const double cars = double(TrainCount * CarsOfTrain);
        state.counters["cars"] = cars;
        state.counters["steps_held"] = bench.Stock->UndoCount() + 1;
        state.counters["present_bytes_per_car"] = double(present) / cars;
        state.counters["steps_bytes_per_car"] = double(steps) / cars;
        state.counters["steps_over_present"] = present > 0 ? double(steps) / double(present) : 0;
        state.counters["full_copies_over_present"] =
            present > 0 ? double(oneCopy) * TRollingStock::UndoDepth / double(present) : 0;
    }
}

BENCHMARK(BM_SaveUndoAfterOneTrainChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoMemoryOfFiftySteps)->Iterations(1)->Unit(benchmark::kMillisecond);

// A click on the plan while trains stand on it: the vehicle under the pointer among the 2,000 cars of
// TBenchStock (rows of trains 100 mm apart over 20 m), against the same clicks among 200 cars (its first
// 20 trains) and among the 2,000 cars with their boxes forgotten (every car looked at, as without boxes).
// The clicks fall on cars of the first train, which the search reaches last, and between the rows.
// Counters: the median microseconds of one click in each, and the ratios of 2,000 to 200 cars (the goal
// is that the click costs about the same) and of no boxes to boxes.
void BM_CarAtPointAmongTwoThousandCars(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
    ResetSettings();
    ResetPlanPreferences();
    TBenchStock large, small, unboxed;
    if (!large.Lay() || !small.Lay(TrainCount / 10) || !unboxed.Lay()) {
        state.SkipWithError("the trains could not be laid");
        return;
    }
    for (int t = 0; t < unboxed.Stock->TrainCount(); ++t)
        for (const std::unique_ptr<TRailcar> &car : unboxed.Stock->GetTrain(t)->Cars)
            car->Bounds = TPlanBox{};
    TPlanView view;
    view.Zoom = 1.5;
    view.OffsetX = 20;
    view.OffsetY = 40;
    std::vector<TPoint> clicks;
    const TTrain &first = *large.Stock->GetTrain(0);
    for (int c = 0; c < first.CarCount(); ++c) {
        const TCoord centre = first.GetCar(c)->GetCentre();
        clicks.push_back(view.PlanToScreen(centre.X, centre.Y));
        clicks.push_back(view.PlanToScreen(centre.X, 100.0 * (c + 1) + 50)); // between two rows
    }
    auto hitsIn = [&](const TRollingStock &stock) {
        int found = 0;
        for (const TPoint &p : clicks) {
            int32_t train = -1;
            found += stock.CarAtPoint(view, p.X, p.Y, false, train) >= 0;
        }
        return found;
    };
    if (hitsIn(*large.Stock) != first.CarCount() || hitsIn(*small.Stock) != first.CarCount() ||
        hitsIn(*unboxed.Stock) != first.CarCount()) {
        state.SkipWithError("the clicks do not find the first train's cars alone");
        return;
    }
    int hits = 0;
    auto time = [&](const TRollingStock &stock) {
        const TClock::time_point start = TClock::now();
        for (const TPoint &p : clicks) {
            int32_t train = -1;
            hits += stock.CarAtPoint(view, p.X, p.Y, false, train) >= 0;
        }
        return std::chrono::duration<double, std::micro>(TClock::now() - start).count() / double(clicks.size());
    };
    std::vector<double> largeTimes, smallTimes, unboxedTimes;
    for (auto _ : state) {
        const double l = time(*large.Stock), s = time(*small.Stock), u = time(*unboxed.Stock);
        largeTimes.push_back(l);
        smallTimes.push_back(s);
        unboxedTimes.push_back(u);
        state.SetIterationTime((l + s + u) * double(clicks.size()) / 1e6);
    }
    benchmark::DoNotOptimize(hits);
    const double l = Median(largeTimes), s = Median(smallTimes), u = Median(unboxedTimes);
    state.counters["cars"] = TrainCount * CarsOfTrain;
    state.counters["us_click_2000_cars"] = l;
    state.counters["us_click_200_cars"] = s;
    state.counters["us_click_2000_cars_unboxed"] = u;
    state.counters["cars2000_over_cars200"] = s > 0 ? l / s : 0;
    state.counters["unboxed_over_boxed"] = l > 0 ? u / l : 0;
}

BENCHMARK(BM_CarAtPointAmongTwoThousandCars)->UseManualTime()->MinTime(2)->Unit(benchmark::kMicrosecond);

} // namespace RollingStockBench
