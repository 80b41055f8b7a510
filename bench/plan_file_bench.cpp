// Plan file on generated plans of 1,000, 5,000 and 20,000 pieces: saving (text, cipher, atomic write)
// and loading (decipher, read, relink), each with the size of the file.
#include <benchmark/benchmark.h>

#include <memory>

#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/plan_preferences.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace PlanFileBench {

TRailMetrics BenchMetrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.SleeperWidth = 30;
    m.SleeperDepth = 2.5;
    m.ScaleName = QStringLiteral("H0");
    m.Producer = QStringLiteral("Bench");
    return m;
}

// Rows of track 200 mm apart, straights and S-bends linked end to end; every eighth piece is raised
// and carries a signal accessory.
std::unique_ptr<TRailway> MakePlan(int pieces)
{
    auto plan = std::make_unique<TRailway>();
    const TRailMetrics metrics = BenchMetrics();
    const int perRow = 100;
    TRailAccessory signal;
    signal.Name = QStringLiteral("Signal");
    signal.Kind = QStringLiteral("<SIG>");
    signal.Points = {{5, -10}, {6, -12}};
    std::vector<std::unique_ptr<TRail>> list;
    list.reserve(size_t(pieces));
    for (int row = 0; row * perRow < pieces; ++row) {
        TJunctionPoint at;
        at.Y = row * 200.0;
        for (int i = 0; i < perRow && row * perRow + i < pieces; ++i) {
            std::unique_ptr<TRail> piece;
            if (i % 4 == 1 || i % 4 == 2)
                piece = std::make_unique<TCurvedRail>("R1", "2", metrics, at, 360, 15, uint8_t(i % 4 == 2), false);
            else
                piece = std::make_unique<TStraightRail>("G1", "1", metrics, at, 230, false);
            if (i % 8 == 0) {
                piece->SetAllHeights(12.5);
                piece->AddAccessoryGroup(signal, false);
            }
            piece->GetJoint(1, at);
            at.Direction += 180;
            list.push_back(std::move(piece));
        }
    }
    plan->AppendRails(std::move(list));
    plan->ReconnectAll(false);
    return plan;
}

void BM_SavePlan(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    auto plan = MakePlan(pieces);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.olph"));
    PlanStamp = QStringLiteral("#@bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(SavePlanToFile(*plan, path, false).Size);
    state.counters["pieces"] = pieces;
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

void BM_LoadPlan(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.olph"));
    SavePlanToFile(*MakePlan(pieces), path, false);
    TRailway plan;
    for (auto _ : state) {
        LoadPlanFromFile(plan, path, false);
        if (plan.RailCount() != pieces)
            state.SkipWithError("the plan did not load whole");
    }
    state.counters["pieces"] = pieces;
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

// The reader alone: decipher and read into a piece list, without handing the pieces to a plan.
void BM_ReadPlanFile(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.olph"));
    SavePlanToFile(*MakePlan(pieces), path, false);
    for (auto _ : state) {
        TPlanReadTarget target;
        ReadPlanFile(path, TPlanReadOptions(), target);
        if (int(target.Pieces.size()) != pieces)
            state.SkipWithError("the plan did not read whole");
    }
    state.counters["pieces"] = pieces;
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

BENCHMARK(BM_SavePlan)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlanFile)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlan)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace PlanFileBench
