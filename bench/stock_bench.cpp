// Rolling stock on a generated plan of 5,000 linked pieces: moving and placing every car of 20 or 200
// trains of ten cars once (one frame of the run), copying all trains as an undo step does, and the heap
// a car takes when built and when copied.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "track/curved_rail.h"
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

// A record of a vehicle's outline: an eight-sided polygon.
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
    const double c = 2;
    r.Points = {{-width / 2 + c, 0}, {width - 2 * c, 0}, {c, -c}, {0, -(length - 2 * c)},
                {-c, -c}, {-(width - 2 * c), 0}, {-c, c}, {0, length - 2 * c}};
    return r;
}

// A car as a library builds it: a body of eight groups of three records (one a wheel set turning with the
// distance), a frame record, two bogies of two groups, the couplers.
std::unique_ptr<TRailcar> MakeCar(double length)
{
    auto car = std::make_unique<TRailcar>(QStringLiteral("Bench car"), QStringLiteral("4711"), length);
    TRailcarParams &p = car->Params;
    p.Scale = 87;
    p.ModelLength = length;
    p.ModelGauge = 16.5;
    p.FrontGapParam = 1.5f;
    p.RearGapParam = 1.5f;
    p.MaxSpeed = 100;
    p.FrameIndex = 1;
    p.WheelsetCount = 4;
    car->Body->AddAccessoryGroup(Outline(QStringLiteral("Body"), 32, length, 8, 28), false);
    car->Body->AppendAccessory(Outline(QStringLiteral("<FRM>"), 32, length, 0, 0), false);
    car->Body->AppendAccessory(Outline(QStringLiteral("Stripe"), 33, length - 10, 20, 2), false);
    for (int g = 1; g < 8; ++g) {
        TRailAccessory first = Outline(QStringLiteral("Part %1").arg(g), 10, 10, 30, 4);
        if (g == 1) {
            first.Motion = {1.5, 0};
            first.MotionKind = 0;
        }
        car->Body->AddAccessoryGroup(first, false);
        car->Body->AppendAccessory(Outline(QString(), 8, 8, 34, 2), false);
        car->Body->AppendAccessory(Outline(QString(), 6, 6, 36, 2), false);
    }
    for (int which : {1, 2}) {
        TBogieRec rec;
        rec.Piece = std::make_unique<TStraightRail>(QString(), QString(), car->Body->Metrics, TJunctionPoint(), 24, false);
        rec.Piece->SetPropFlags(TRailProp::VehiclePart);
        rec.Piece->AddAccessoryGroup(Outline(QStringLiteral("Bogie"), 22, 24, 1, 7), false);
        rec.Piece->AddAccessoryGroup(Outline(QStringLiteral("Axles"), 20, 20, 1, 3), false);
        car->SetBogie(std::move(rec), which);
    }
    car->CreateCoupler(false);
    car->CreateCoupler(true);
    car->ClearAccessoryTexts();
    return car;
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
            train->AddCar(MakeCar(c % 2 ? 110 : 90), c % 3 == 1 ? -1 : 1);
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

// The per-car time of a frame with 200 cars and with 2,000 cars, measured frame by frame in turn on two
// plans of their own, so that a machine whose load changes slows both alike. Counters: the median
// microseconds per car of each and their ratio (2,000 over 200).
void BM_PerCarTimeLinearity(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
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
    auto frame = [](const TBenchPlan &plan, const std::vector<std::unique_ptr<TTrain>> &trains, double step) {
        ClearMarks(plan);
        const TClock::time_point start = TClock::now();
        for (const std::unique_ptr<TTrain> &train : trains)
            train->Move(step);
        return std::chrono::duration<double, std::micro>(TClock::now() - start).count();
    };
    std::vector<double> smallPerCar, largePerCar;
    double step = 2;
    for (auto _ : state) {
        step = -step;
        const double s = frame(smallPlan, small, step);
        const double l = frame(largePlan, large, step);
        smallPerCar.push_back(s / 200);
        largePerCar.push_back(l / 2000);
        state.SetIterationTime((s + l) / 1e6);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double s = median(smallPerCar), l = median(largePerCar);
    state.counters["us_per_car_200"] = s;
    state.counters["us_per_car_2000"] = l;
    state.counters["ratio"] = s > 0 ? l / s : 0;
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
BENCHMARK(BM_PerCarTimeLinearity)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAllTrains)->Arg(2000)->ArgName("cars")->Unit(benchmark::kMillisecond);

} // namespace StockBench
