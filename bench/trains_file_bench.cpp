// Reading the trains of a plan file, as opening a plan in train-running mode does: 20 and 200 trains of
// ten cars (the four-axle locomotive of the stock bench, built as placing builds it) read from their
// lines onto a plan of 200 parallel straights. The sizes take turns so that a changing machine load
// slows both alike. Counters: microseconds per car of each and their ratio (200 trains over 20; the goal
// is 1.2 at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"
#include "simulation/stock_messages.h"
#include "simulation/trains_file.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"

namespace StockBench {
// The stock bench's track metrics (H0) and library item, a four-axle locomotive at full size
// (bench/stock_bench.cpp).
TRailMetrics BenchMetrics();
std::unique_ptr<TStraightRail> MakeLibraryItem(double length);
} // namespace StockBench

namespace TrainsFileBench {

constexpr int Rows = 200;
constexpr int CarsPerTrain = 10;

// Collects the messages, so that a bench run shows none and a fault is counted.
struct TCountingSink : IStockMessageSink {
    int Count = 0;
    void Show(const QString &, TMsgDlgType) override { ++Count; }
};

void MakePlan(TRailway &plan)
{
    for (int row = 0; row < Rows; ++row) {
        TJunctionPoint at;
        at.Y = row * 100.0;
        plan.AddRail(std::make_unique<TStraightRail>(QStringLiteral("G"), QStringLiteral("1"), StockBench::BenchMetrics(), at, 1500, false));
    }
}

// The kept lines of `trains` trains, one on each of the first rows.
QStringList TrainLines(const TRailway &plan, int trains, const QString &name, const QString &partNumber)
{
    QStringList lines{QStringLiteral("# CS=") + FloatToStrG(WritableNumber(TrackCheckValue(plan)))};
    for (int t = 0; t < trains; ++t) {
        lines.append(QStringLiteral("TTrain||||%1|1|%2|0|100").arg(CarsPerTrain).arg(t));
        for (int c = 0; c < CarsPerTrain; ++c)
            lines.append(QStringLiteral("  TRailcar|%1|%2|87|0|1|1").arg(name, partNumber));
    }
    return lines;
}

void BM_ReadTrainsPerCar(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
    ResetSettings();
    ResetPlanPreferences();
    TCountingSink sink;
    IStockMessageSink *previous = SetStockMessageSink(&sink);
    TRailway plan;
    MakePlan(plan);
    std::vector<std::unique_ptr<TRail>> vehicles;
    vehicles.push_back(StockBench::MakeLibraryItem(110));
    const QStringList small = TrainLines(plan, Rows / 10, vehicles[0]->Name, vehicles[0]->PartNumber);
    const QStringList large = TrainLines(plan, Rows, vehicles[0]->Name, vehicles[0]->PartNumber);
    TLibraryVehicles builder;
    TRunMode mode;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::vector<double> smallPerCar, largePerCar;
    int loaded = 0;
    bool largeTurn = false;
    for (auto _ : state) {
        const QStringList &lines = largeTurn ? large : small;
        const int cars = (largeTurn ? Rows : Rows / 10) * CarsPerTrain;
        auto stock = std::make_unique<TRollingStock>(mode);
        const TClock::time_point start = TClock::now();
        const TTrainsRead read = LoadTrains(lines, TTrainsReadContext{plan, vehicles, builder, *stock});
        const double us = std::chrono::duration<double, std::micro>(TClock::now() - start).count();
        state.SetIterationTime(us / 1e6);
        loaded += read.TrainsAdded;
        (largeTurn ? largePerCar : smallPerCar).push_back(us / cars);
        state.PauseTiming();
        stock.reset();
        state.ResumeTiming();
        largeTurn = !largeTurn;
    }
    SetStockMessageSink(previous);
    const double s = median(smallPerCar), l = median(largePerCar);
    state.counters["us_per_car_20_trains"] = s;
    state.counters["us_per_car_200_trains"] = l;
    state.counters["ratio"] = s > 0 ? l / s : 0;
    state.counters["messages"] = sink.Count;
    state.counters["trains_read"] = loaded;
}

BENCHMARK(BM_ReadTrainsPerCar)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace TrainsFileBench
