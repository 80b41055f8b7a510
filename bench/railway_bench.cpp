// Plan document on generated plans of 1,000, 5,000 and 20,000 pieces: appending the pieces of a loaded
// plan, relinking, one undo push after a one-piece move (time and added heap), the same push after the
// plan was saved, and hit tests; the growth of the hit tests and of adding pieces one at a time from
// 1,000 to 20,000 pieces.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <QTemporaryDir>

#include "foundation/plan_preferences.h"
#include "layout/plan_edit.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/joint_compat.h"
#include "track/straight_rail.h"

namespace RailwayBench {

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

// Rows of track 200 mm apart, each a run of straights and S-bends of two curves, every piece placed on
// the free end of the one before, so that all pieces of a row link end to end.
std::vector<std::unique_ptr<TRail>> MakePieces(int pieces)
{
    std::vector<std::unique_ptr<TRail>> result;
    result.reserve(size_t(pieces));
    const TRailMetrics metrics = BenchMetrics();
    const int perRow = 100;
    for (int row = 0; row * perRow < pieces; ++row) {
        TJunctionPoint at;
        at.X = 0;
        at.Y = row * 200.0;
        at.Direction = 0;
        for (int i = 0; i < perRow && row * perRow + i < pieces; ++i) {
            std::unique_ptr<TRail> piece;
            switch (i % 4) {
            case 1:
                piece = std::make_unique<TCurvedRail>("R1", "2", metrics, at, 360, 15, 0, false);
                break;
            case 2:
                piece = std::make_unique<TCurvedRail>("R1", "3", metrics, at, 360, 15, 1, false);
                break;
            default:
                piece = std::make_unique<TStraightRail>("G1", "1", metrics, at, 100, false);
            }
            at = piece->Joints.back();
            at.Owner = nullptr;
            at.Neighbour = nullptr;
            result.push_back(std::move(piece));
        }
    }
    return result;
}

std::unique_ptr<TRailway> MakePlan(int pieces)
{
    auto plan = std::make_unique<TRailway>();
    plan->AppendRails(MakePieces(pieces));
    plan->ReconnectAll(false);
    return plan;
}

int64_t HeapInUse()
{
    return int64_t(mallinfo2().uordblks);
}

// The heap one committed edit adds. Freed small blocks wait in the allocator's per-thread cache, which
// mallinfo counts as in use, so a commit right after a save (which frees thousands of copies) would seem
// to add nothing: the cache is taken empty first and given back after the measurement.
int64_t HeapAddedByCommit(TPlanEdit &edit)
{
    std::vector<void *> held;
    for (size_t size = 8; size <= 1040; size += 8)
        for (int k = 0; k < 8; ++k)
            held.push_back(malloc(size));
    const int64_t before = HeapInUse();
    edit.Commit(QStringLiteral("Move"));
    const int64_t added = HeapInUse() - before;
    for (void *block : held)
        free(block);
    return added;
}

int64_t JointCount(const TRailway &plan)
{
    int64_t joints = 0;
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        joints += plan.ReadRail(i).JointCount();
    return joints;
}

// The pieces of a loaded plan handed to the document, one AddRail each (bulk = 0) or in one AppendRails
// (bulk = 1); making the pieces is not timed.
void BM_AppendLoadedPieces(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool bulk = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        TRailway plan;
        std::vector<std::unique_ptr<TRail>> pieces = MakePieces(count);
        state.ResumeTiming();
        if (bulk) {
            plan.AppendRails(std::move(pieces));
        } else {
            for (auto &piece : pieces)
                plan.AddRail(std::move(piece));
        }
        benchmark::DoNotOptimize(plan.CurrentFreePoint());
        state.PauseTiming();
        plan.Clear();
        pieces.clear();
        state.ResumeTiming();
    }
}

void ReconnectAll(benchmark::State &state, bool pairChecks)
{
    ResetPlanPreferences();
    auto plan = MakePlan(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        plan->UnlinkRails(false);
        // Opening a plan file turns the pair warnings off for its relink; the relink ends the silence.
        if (!pairChecks)
            plan->PairChecksOff = true;
        state.ResumeTiming();
        plan->ReconnectAll(false);
    }
    const double joints = double(JointCount(*plan));
    state.counters["joints"] = joints;
    state.counters["s_per_joint"] =
        benchmark::Counter(joints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReconnectAll(benchmark::State &state) { ReconnectAll(state, true); }

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// ReconnectAll's time per joint at 20,000 pieces ÷ at 1,000 pieces, both relinked in each round (CPU
// time of this thread) so that a busy machine slows both alike; the counter is the median over rounds.
void BM_ReconnectAllGrowth(benchmark::State &state)
{
    ResetPlanPreferences();
    auto small = MakePlan(1000);
    auto large = MakePlan(20000);
    auto perJoint = [](TRailway &plan) {
        plan.UnlinkRails(false);
        const double start = ThreadSeconds();
        plan.ReconnectAll(false);
        return (ThreadSeconds() - start) / double(JointCount(plan));
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        double smallTime = 0;
        for (int k = 0; k < 20; ++k)
            smallTime += perJoint(*small);
        ratios.push_back(perJoint(*large) / (smallTime / 20));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["per_joint_growth"] = ratios[ratios.size() / 2];
    // Goal: ≤ 1.5 (median).
    state.counters["per_joint_goal_met"] = ratios[ratios.size() / 2] <= 1.5 ? 1 : 0;
}
void BM_ReconnectAllWhileOpening(benchmark::State &state) { ReconnectAll(state, false); }

// The heap a full copy of the plan's pieces takes, as a snapshot without sharing would.
int64_t FullCopyBytes(const TRailway &plan)
{
    const int64_t before = HeapInUse();
    std::vector<std::unique_ptr<TRail>> copies;
    copies.reserve(size_t(plan.RailCount()));
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        copies.push_back(plan.ReadRail(i).CreateCopy());
    return HeapInUse() - before;
}

// Timed: the commit of an edit that moved one piece; opening the edit and the move are not.
void BM_CommitAfterOneMove(benchmark::State &state)
{
    ResetPlanPreferences();
    auto plan = MakePlan(int(state.range(0)));
    TPlanEdit(*plan).Commit(QStringLiteral("Plan"));

    const int64_t fullCopy = FullCopyBytes(*plan);
    // The heap one commit adds after one piece was moved.
    const int32_t middle = plan->RailCount() / 2;
    int64_t added = 0;
    {
        TPlanEdit edit(*plan);
        edit.Rail(middle)->MoveBy(1, 0);
        added = HeapAddedByCommit(edit);
    }

    float step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        step = -step;
        TPlanEdit edit(*plan);
        edit.Rail(middle)->MoveBy(step, 0);
        state.ResumeTiming();
        edit.Commit(QStringLiteral("Move"));
    }
    state.counters["push_added_bytes"] = double(added);
    state.counters["full_copy_bytes"] = double(fullCopy);
    state.counters["push_pct_of_copy"] = 100.0 * double(added) / double(fullCopy);
}

// Saving reads the plan and marks no piece, so the commit that follows a save and a one-piece move
// copies that one piece, as without the save. Timed: the commit; the save and the move are not.
void BM_CommitAfterSave(benchmark::State &state)
{
    ResetPlanPreferences();
    auto plan = MakePlan(int(state.range(0)));
    TPlanEdit(*plan).Commit(QStringLiteral("Plan"));
    const int64_t fullCopy = FullCopyBytes(*plan);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.olph"));
    const int32_t middle = plan->RailCount() / 2;

    const auto saveAndMove = [&](TPlanEdit &edit, float dx) {
        if (SavePlanToFile(*plan, file, false).Size <= 0)
            state.SkipWithError("the plan was not saved");
        edit.Rail(middle)->MoveBy(dx, 0);
    };
    int64_t added = 0;
    {
        TPlanEdit edit(*plan);
        saveAndMove(edit, 1);
        added = HeapAddedByCommit(edit);
    }

    float step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        step = -step;
        TPlanEdit edit(*plan);
        saveAndMove(edit, step);
        state.ResumeTiming();
        edit.Commit(QStringLiteral("Move"));
    }
    state.counters["push_added_bytes"] = double(added);
    state.counters["full_copy_bytes"] = double(fullCopy);
    state.counters["push_pct_of_copy"] = 100.0 * double(added) / double(fullCopy);
}

// A plan as the window holds it once opened: the reading ends with the plan's first undo snapshot.
std::unique_ptr<TRailway> MakeOpenedPlan(int pieces)
{
    auto plan = MakePlan(pieces);
    TPlanEdit(*plan).Commit(QStringLiteral("Plan"));
    return plan;
}

// A point on the middle piece of the middle row: most pieces lie far from it.
TPoint MiddlePiecePoint(const TRailway &plan)
{
    const TRail &target = plan.ReadRail(plan.RailCount() / 2);
    return TPoint{int32_t((target.Joints[0].X + target.Joints[1].X) / 2),
                  int32_t((target.Joints[0].Y + target.Joints[1].Y) / 2)};
}

// Just before the free start of the middle row: half of the free-end list lies before it.
TPoint MiddleRowEndPoint(const TRailway &plan)
{
    const TRail &first = plan.ReadRail(plan.RailCount() / 2 / 100 * 100);
    return TPoint{int32_t(first.Joints[0].X) - 5, int32_t(first.Joints[0].Y)};
}

void BM_RailAt(benchmark::State &state)
{
    ResetPlanPreferences();
    const TPlanView view;
    auto plan = MakeOpenedPlan(int(state.range(0)));
    const TPoint p = MiddlePiecePoint(*plan);
    int32_t hit = -1;
    for (auto _ : state) {
        int32_t group;
        hit = plan->RailAt(view, p.X, p.Y, group);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hit;
}

void BM_FreeEndAt(benchmark::State &state)
{
    ResetPlanPreferences();
    const TPlanView view;
    auto plan = MakeOpenedPlan(int(state.range(0)));
    const TPoint p = MiddleRowEndPoint(*plan);
    int32_t hit = -1;
    for (auto _ : state) {
        hit = plan->FreeEndAt(view, p.X, p.Y);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hit;
}

// The first RailAt after an edit: after a committed one-piece move (the index places that piece
// again) and after an undo step (the plan is rebuilt, so the index places every piece again). Timed:
// the hit test; the edit is not.
void BM_RailAtAfterEdit(benchmark::State &state)
{
    ResetPlanPreferences();
    const TPlanView view;
    auto plan = MakeOpenedPlan(int(state.range(0)));
    const bool undo = state.range(1) != 0;
    const TPoint p = MiddlePiecePoint(*plan);
    const int32_t moved = plan->RailCount() / 3;
    float step = 1;
    {
        TPlanEdit edit(*plan);
        edit.Rail(moved)->MoveBy(step, 0);
        edit.Commit(QStringLiteral("Move"));
    }
    int32_t hit = -1;
    for (auto _ : state) {
        state.PauseTiming();
        if (undo) {
            if (!plan->Undo() || !plan->Redo())
                state.SkipWithError("no undo step");
        } else {
            step = -step;
            TPlanEdit edit(*plan);
            edit.Rail(moved)->MoveBy(step, 0);
            edit.Commit(QStringLiteral("Move"));
        }
        state.ResumeTiming();
        int32_t group;
        hit = plan->RailAt(view, p.X, p.Y, group);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hit;
}

// Seconds per call of `query`, CPU time of this thread, over enough calls to take a millisecond or two.
template <class TQuery>
double SecondsPerCall(TQuery &&query)
{
    int calls = 64;
    for (;;) {
        const double start = ThreadSeconds();
        for (int k = 0; k < calls; ++k)
            query();
        const double spent = ThreadSeconds() - start;
        if (spent > 2e-3 || calls >= (1 << 22))
            return spent / calls;
        calls *= 4;
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// RailAt and FreeEndAt on the opened plan of 20,000 pieces ÷ the same on 1,000 pieces, the two sizes
// measured in turn in each round; the counters are medians over the rounds (goal: each ≤ 3).
void BM_HitTestGrowth(benchmark::State &state)
{
    ResetPlanPreferences();
    const TPlanView view;
    auto small = MakeOpenedPlan(1000);
    auto large = MakeOpenedPlan(20000);
    const auto railAt = [&](const TRailway &plan) {
        const TPoint p = MiddlePiecePoint(plan);
        return SecondsPerCall([&] {
            int32_t group;
            benchmark::DoNotOptimize(plan.RailAt(view, p.X, p.Y, group));
        });
    };
    const auto freeEndAt = [&](const TRailway &plan) {
        const TPoint p = MiddleRowEndPoint(plan);
        return SecondsPerCall([&] { benchmark::DoNotOptimize(plan.FreeEndAt(view, p.X, p.Y)); });
    };
    std::vector<double> railSmall, railLarge, railRatio, endSmall, endLarge, endRatio;
    for (auto _ : state) {
        railSmall.push_back(railAt(*small));
        railLarge.push_back(railAt(*large));
        railRatio.push_back(railLarge.back() / railSmall.back());
        endSmall.push_back(freeEndAt(*small));
        endLarge.push_back(freeEndAt(*large));
        endRatio.push_back(endLarge.back() / endSmall.back());
    }
    state.counters["railat_1k_us"] = 1e6 * Median(railSmall);
    state.counters["railat_20k_us"] = 1e6 * Median(railLarge);
    state.counters["railat_growth"] = Median(railRatio);
    state.counters["freeendat_1k_us"] = 1e6 * Median(endSmall);
    state.counters["freeendat_20k_us"] = 1e6 * Median(endLarge);
    state.counters["freeendat_growth"] = Median(endRatio);
    state.counters["goal_growth"] = 3;
}

// 20,000 AddRail calls one at a time into one plan ÷ 20 × the time of 1,000 calls into a plan (goal:
// ≤ 3), CPU time of this thread; making the pieces is not timed. The 1,000-piece plans are twenty, made
// from the same kind of 20,000 pieces made up front, so that both sizes read pieces that have left the
// caches and the ratio shows how the time grows with the plan, not how far the pieces made last fit in
// a cache; "add_1k_warm_ms" is one plan of 1,000 pieces made just before. Both sizes run in each round;
// the counters are medians over the rounds.
void BM_AddRailGrowth(benchmark::State &state)
{
    const auto addOneByOne = [](std::vector<std::unique_ptr<TRail>> &pieces, size_t first, size_t count,
                                TRailway &plan) {
        const double start = ThreadSeconds();
        for (size_t i = first; i < first + count; ++i)
            plan.AddRail(std::move(pieces[i]));
        const double spent = ThreadSeconds() - start;
        benchmark::DoNotOptimize(plan.CurrentFreePoint());
        return spent;
    };
    std::vector<double> warm, small, large, ratios;
    for (auto _ : state) {
        {
            std::vector<std::unique_ptr<TRail>> pieces = MakePieces(1000);
            TRailway plan;
            warm.push_back(addOneByOne(pieces, 0, pieces.size(), plan));
        }
        double smallTime = 0;
        {
            std::vector<std::unique_ptr<TRail>> pieces = MakePieces(20000);
            std::vector<TRailway> plans(20);
            for (size_t k = 0; k < plans.size(); ++k)
                smallTime += addOneByOne(pieces, 1000 * k, 1000, plans[k]);
        }
        small.push_back(smallTime / 20);
        {
            std::vector<std::unique_ptr<TRail>> pieces = MakePieces(20000);
            TRailway plan;
            large.push_back(addOneByOne(pieces, 0, pieces.size(), plan));
        }
        ratios.push_back(large.back() / (20 * small.back()));
    }
    state.counters["add_1k_warm_ms"] = 1e3 * Median(warm);
    state.counters["add_1k_ms"] = 1e3 * Median(small);
    state.counters["add_20k_ms"] = 1e3 * Median(large);
    state.counters["add_growth_vs_20x"] = Median(ratios);
    state.counters["goal_growth"] = 3;
}

BENCHMARK(BM_AppendLoadedPieces)
    ->ArgsProduct({{1000, 5000, 20000}, {0, 1}})
    ->ArgNames({"pieces", "bulk"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconnectAll)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconnectAllGrowth)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconnectAllWhileOpening)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitAfterOneMove)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
// Each timed push needs an untimed save first: a fixed count of rounds keeps the run short.
BENCHMARK(BM_CommitAfterSave)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RailAt)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeEndAt)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RailAtAfterEdit)
    ->ArgsProduct({{1000, 20000}, {0, 1}})
    ->ArgNames({"pieces", "undo"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestGrowth)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRailGrowth)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace RailwayBench
