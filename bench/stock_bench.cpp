// Rolling stock on a generated plan of 5,000 linked pieces, its cars built from two library items as
// placing a vehicle builds them: moving and placing every car of 20 or 200 trains of ten cars once (one
// frame of the run), the per-car time of 2,000 cars against 200, the heap a car takes once it runs, and
// copying all trains as an undo step does.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QImage>

#include "bench/gui_application.h"
#include "bench/heap_count.h"
#include "foundation/plan_preferences.h"
#include "foundation/plan_view.h"
#include "foundation/settings_rec.h"
#include "platform/painter_canvas.h"
#include "simulation/library_vehicle.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "track/curved_rail.h"
#include "track/rail_accessory.h"
#include "track/straight_rail.h"

namespace StockBench {

constexpr int PlanPieces = 5000;
constexpr int CarsPerTrain = 10;

TRailMetrics BenchMetrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.RailHeight = 2.5f;
    m.SleeperWidth = 30;
    m.SleeperDepth = 2.5;
    m.ScaleName = QStringLiteral("H0");
    return m;
}

int64_t HeapInUse()
{
    return int64_t(mallinfo2().uordblks);
}

// Fifty rows of 100 pieces, each a run of straights and S-bends of two curves placed on the free end of
// the piece before and linked to it. Returns the pieces and the first piece of every row.
struct TBenchPlan {
    std::vector<std::unique_ptr<TRail>> Pieces;
    std::vector<size_t> RowStarts;
};

TBenchPlan MakePlan()
{
    TBenchPlan plan;
    const TRailMetrics metrics = BenchMetrics();
    const int perRow = 100;
    for (int row = 0; row * perRow < PlanPieces; ++row) {
        plan.RowStarts.push_back(plan.Pieces.size());
        TJunctionPoint at;
        at.Y = row * 2000.0;
        TRail *previous = nullptr;
        for (int i = 0; i < perRow && row * perRow + i < PlanPieces; ++i) {
            at.Owner = previous;
            std::unique_ptr<TRail> piece;
            switch (i % 4) {
            case 1: piece = std::make_unique<TCurvedRail>("R1", "2", metrics, at, 600, 10, 0, previous != nullptr); break;
            case 2: piece = std::make_unique<TCurvedRail>("R1", "3", metrics, at, 600, 10, 1, previous != nullptr); break;
            default: piece = std::make_unique<TStraightRail>("G1", "1", metrics, at, 100, previous != nullptr);
            }
            at = piece->Joints.back();
            at.Neighbour = nullptr;
            previous = piece.get();
            plan.Pieces.push_back(std::move(piece));
        }
    }
    return plan;
}

// A record of a vehicle's outline at full size: an eight-sided polygon, mm.
TRailAccessory Outline(const QString &name, double width, double length, double elevation, double height)
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = name;
    r.Enabled = 1;
    r.Colour2D = clDefault;
    r.FillColour = 0x4080C0;
    r.Colour3D = QStringLiteral("$4080C0");
    r.Elevation = elevation;
    r.Height = height;
    const double c = 170;
    r.Points = {{-width / 2 + c, 0}, {width - 2 * c, 0}, {c, -c}, {0, -(length - 2 * c)},
                {-c, -c}, {-(width - 2 * c), 0}, {-c, c}, {0, length - 2 * c}};
    return r;
}

// A four-axle locomotive as a rolling-stock library holds it, at full size: a body of eight groups of
// three records (the first with the frame and the parameter record, one a wheel turning with the
// distance), two bogies of two groups with two wheelsets each. `length` is the model length at 1:87.
std::unique_ptr<TStraightRail> MakeLibraryItem(double length)
{
    const double full = length * 87;
    TRailMetrics metrics;
    metrics.Gauge = 1435;
    metrics.Scale = 1;
    auto item = std::make_unique<TStraightRail>(QStringLiteral("Bench car"), QStringLiteral("4711"), metrics,
                                                TJunctionPoint(), full, false);
    TRailAccessory parameters;
    InitRailAccessory(parameters);
    parameters.Name = QStringLiteral("<RCM>");
    parameters.Points = {{1, 30000}, {130, 130}, {100, 4}};
    TRailAccessories body = {Outline(QStringLiteral("Body"), 2800, full, 700, 2400),
                             Outline(QStringLiteral("<FRM>"), 2800, full, 0, 0),
                             Outline(QStringLiteral("Stripe"), 2870, full - 870, 1740, 170), parameters};
    item->Accessories.push_back(body);
    for (int g = 1; g < 8; ++g) {
        TRailAccessory first = Outline(g == 2 ? QStringLiteral("<LBD>") : g == 3 ? QStringLiteral("<MRK>")
                                                                             : QStringLiteral("Part %1").arg(g),
                                       870, 870, 2600, 350);
        if (g == 1) {
            first.Motion = {130, 0};
            first.MotionKind = 0;
        }
        item->Accessories.push_back({first, Outline(QString(), 700, 700, 2960, 170), Outline(QString(), 520, 520, 3130, 170)});
    }
    for (const char *kind : {"<FB>", "<RB>"}) {
        TRailAccessory frame = Outline(QStringLiteral("<PRT>"), 1900, 2100, 90, 600);
        frame.Kind = QLatin1String(kind);
        item->Accessories.push_back({frame, Outline(QStringLiteral("Wheelset 1"), 1740, 1000, 90, 260),
                                     Outline(QStringLiteral("Wheelset 2"), 1740, 1000, 90, 260)});
        item->Accessories.push_back({Outline(QStringLiteral("Axles"), 1740, 1740, 90, 260)});
    }
    return item;
}

// The library the bench's cars come from: two items, 90 and 110 mm long at 1:87, built as placing a
// vehicle builds them, so that the cars of one item share what does not change while they run.
struct TBenchLibrary {
    TBenchLibrary() : Short(MakeLibraryItem(90)), Long(MakeLibraryItem(110)), Vehicles(std::make_unique<TLibraryVehicles>()) {}
    std::unique_ptr<TRailcar> MakeCar(bool longCar)
    {
        TVehicleBuild built = Vehicles->BuildVehicleFromItem(longCar ? *Long : *Short, BenchMetrics(),
                                                             TLibraryVehicles::TItemUse::VehicleButton);
        return std::move(built.Car);
    }
    /** Forgets the finished parts of the items, as a program that has not placed a vehicle yet. */
    void Forget() { Vehicles = std::make_unique<TLibraryVehicles>(); }
    std::unique_ptr<TStraightRail> Short, Long;
    std::unique_ptr<TLibraryVehicles> Vehicles;
};

TBenchLibrary &Library()
{
    static TBenchLibrary library;
    return library;
}

// `trains` trains of ten cars, spread over the rows, each placed from its lead car at the row's start
// and laid out.
std::vector<std::unique_ptr<TTrain>> MakeTrains(const TBenchPlan &plan, int trains)
{
    std::vector<std::unique_ptr<TTrain>> result;
    const int rows = int(plan.RowStarts.size());
    const int perRow = (trains + rows - 1) / rows;
    for (int t = 0; t < trains; ++t) {
        const int row = t / perRow;
        const int slot = t % perRow;
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (int c = 0; c < CarsPerTrain; ++c)
            train->AddCar(Library().MakeCar(c % 2 != 0), c % 3 == 1 ? -1 : 1);
        // Every train gets 1,500 mm of the row (about 1,300 mm long), 24 pieces.
        TRail *piece = plan.Pieces[plan.RowStarts[size_t(row)] + size_t(slot * 24)].get();
        train->GetCar(0)->PlaceOnRail(piece, 0, 20, false);
        if (!train->Compute())
            return {};
        result.push_back(std::move(train));
    }
    return result;
}

void ClearMarks(const TBenchPlan &plan)
{
    for (const std::unique_ptr<TRail> &p : plan.Pieces)
        p->Marked = 0;
}

// One frame of the run for every train: the lead car moves 2 mm (forth and back in turn) and every car
// of the train is placed again. Clearing the pieces' occupied marks, done once per frame for the whole
// plan, is not timed.
void BM_MoveAndPlaceAllTrains(benchmark::State &state)
{
    ResetSettings();
    ResetPlanPreferences();
    const TBenchPlan plan = MakePlan();
    const int trains = int(state.range(0)) / CarsPerTrain;
    std::vector<std::unique_ptr<TTrain>> all = MakeTrains(plan, trains);
    if (all.empty()) {
        state.SkipWithError("the trains could not be laid out");
        return;
    }
    double step = 2;
    int64_t failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearMarks(plan);
        step = -step;
        state.ResumeTiming();
        for (const std::unique_ptr<TTrain> &train : all)
            failed += train->Move(step) ? 0 : 1;
    }
    const double cars = double(trains * CarsPerTrain);
    state.counters["cars"] = cars;
    state.counters["failed_moves"] = double(failed);
    state.counters["s_per_car"] =
        benchmark::Counter(cars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The per-car time of a frame with 200 cars and with 2,000 cars, each on a plan of its own. A repetition
// runs one size alone: frames to reach the steady state, then timed frames; the sizes take turns from one
// repetition to the next, so that a machine whose load changes slows both alike, while neither is
// measured cold after the other. Counters: the median microseconds per car of each over the
// repetitions' medians, and their ratio (2,000 over 200; the goal is 1.2 at most).
void BM_PerCarTimeLinearity(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
    constexpr int WarmFrames = 6;
    constexpr int TimedFrames = 12;
    ResetSettings();
    ResetPlanPreferences();
    const TBenchPlan smallPlan = MakePlan();
    const TBenchPlan largePlan = MakePlan();
    std::vector<std::unique_ptr<TTrain>> small = MakeTrains(smallPlan, 200 / CarsPerTrain);
    std::vector<std::unique_ptr<TTrain>> large = MakeTrains(largePlan, 2000 / CarsPerTrain);
    if (small.empty() || large.empty()) {
        state.SkipWithError("the trains could not be laid out");
        return;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double step = 2;
    // One repetition of a size: the median microseconds per car of its timed frames, and their sum.
    auto repetition = [&](const TBenchPlan &plan, const std::vector<std::unique_ptr<TTrain>> &trains, int cars,
                          double &timed) {
        std::vector<double> perCar;
        timed = 0;
        for (int f = 0; f < WarmFrames + TimedFrames; ++f) {
            step = -step;
            ClearMarks(plan);
            const TClock::time_point start = TClock::now();
            for (const std::unique_ptr<TTrain> &train : trains)
                train->Move(step);
            const double us = std::chrono::duration<double, std::micro>(TClock::now() - start).count();
            if (f >= WarmFrames) {
                perCar.push_back(us / cars);
                timed += us;
            }
        }
        return median(perCar);
    };
    std::vector<double> smallPerCar, largePerCar;
    bool largeTurn = false;
    for (auto _ : state) {
        double timed = 0;
        if (largeTurn)
            largePerCar.push_back(repetition(largePlan, large, 2000, timed));
        else
            smallPerCar.push_back(repetition(smallPlan, small, 200, timed));
        largeTurn = !largeTurn;
        state.SetIterationTime(timed / 1e6);
    }
    const double s = median(smallPerCar), l = median(largePerCar);
    state.counters["us_per_car_200"] = s;
    state.counters["us_per_car_2000"] = l;
    state.counters["ratio"] = s > 0 ? l / s : 0;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// The heap 2,000 cars of the library's four-axle locomotives take in their trains once they have run and
// been painted a few frames (their wheels turned, their couplers coupled, their drawing caches made), the
// finished parts of both items included.
// Counters: kilobytes per car (the goal is 8 at most) and the same for one train of ten cars, which
// bears the finished parts alone.
void BM_MemoryPerCar(benchmark::State &state)
{
    ResetSettings();
    ResetPlanPreferences();
    const TBenchPlan plan = MakePlan();
    const int trains = int(state.range(0)) / CarsPerTrain;
    BenchGui::MakeGuiApplication();
    QImage picture(64, 64, QImage::Format_RGB32);
    TPainterCanvas canvas(&picture);
    const TPlanView view;
    auto measure = [&](int count) {
        Library().Forget();
        HeapCount::HeapBytes = 0;
        HeapCount::Counting = true;
        std::vector<std::unique_ptr<TTrain>> all = MakeTrains(plan, count);
        for (int f = 0; f < 4; ++f) {
            ClearMarks(plan);
            for (const std::unique_ptr<TTrain> &train : all) {
                train->Move(f % 2 ? 2 : -2);
                // Painted as the plan view paints them every frame of the run.
                for (int32_t c = 0; c < train->CarCount(); ++c)
                    train->GetCar(c)->Draw(TDrawContext{canvas, view, 0});
            }
        }
        const int64_t bytes = HeapCount::HeapBytes.load();
        HeapCount::Counting = false;
        return all.empty() ? -1.0 : double(bytes) / (count * CarsPerTrain);
    };
    double perCar = 0;
    for (auto _ : state)
        perCar = measure(trains);
    if (perCar < 0) {
        state.SkipWithError("the trains could not be laid out");
        return;
    }
    state.counters["cars"] = double(trains * CarsPerTrain);
    state.counters["kb_per_car"] = perCar / 1024;
    state.counters["kb_per_car_of_10"] = measure(1) / 1024;
}

// Copies of every train, as an undo step takes them; the heap the copies add, per car.
void BM_CopyAllTrains(benchmark::State &state)
{
    ResetSettings();
    ResetPlanPreferences();
    const TBenchPlan plan = MakePlan();
    const int trains = int(state.range(0)) / CarsPerTrain;
    const int64_t beforeTrains = HeapInUse();
    std::vector<std::unique_ptr<TTrain>> all = MakeTrains(plan, trains);
    const int64_t built = HeapInUse() - beforeTrains;
    if (all.empty()) {
        state.SkipWithError("the trains could not be laid out");
        return;
    }
    int64_t copied = 0;
    {
        const int64_t before = HeapInUse();
        std::vector<std::unique_ptr<TTrain>> copies;
        for (const std::unique_ptr<TTrain> &train : all)
            copies.push_back(train->CreateCopy());
        copied = HeapInUse() - before;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<TTrain>> copies;
        copies.reserve(all.size());
        for (const std::unique_ptr<TTrain> &train : all)
            copies.push_back(train->CreateCopy());
        benchmark::DoNotOptimize(copies.data());
        state.PauseTiming();
        copies.clear();
        state.ResumeTiming();
    }
    const double cars = double(trains * CarsPerTrain);
    state.counters["cars"] = cars;
    state.counters["built_bytes_per_car"] = double(built) / cars;
    state.counters["copy_bytes_per_car"] = double(copied) / cars;
}

BENCHMARK(BM_MoveAndPlaceAllTrains)->Arg(200)->Arg(2000)->ArgName("cars")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerCarTimeLinearity)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerCar)->Arg(2000)->ArgName("cars")->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAllTrains)->Arg(2000)->ArgName("cars")->Unit(benchmark::kMillisecond);

} // namespace StockBench
