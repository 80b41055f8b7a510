// Plan file on generated linked plans of 1,000, 5,000 and 20,000 pieces: saving (text, cipher, atomic
// write; wall and CPU time, and the two syncs on their own), the envelope step alone (read the bytes,
// Base64, cipher: with Qt's and Botan's calls, and as the reader takes it), reading into a piece list,
// and loading into a fresh plan (decipher, read, relink), each with the size of the file; and the
// ratios between them measured side by side.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/bench_plans.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "platform/crypto.h"

namespace PlanFileBench {

// The plan of the benchmark saved in a folder of its own; the set-up fails the benchmark when the
// generated plan is not linked as made.
struct TSavedPlan {
    QTemporaryDir Dir;
    QString Path;
    bool Ok = false;

    explicit TSavedPlan(benchmark::State &state, int pieces)
    {
        Path = Dir.filePath(QStringLiteral("bench.olph"));
        auto plan = BenchPlans::MakeLinkedPlan(pieces);
        if (!BenchPlans::IsLinkedAsMade(*plan, pieces)) {
            state.SkipWithError("the generated plan is not linked");
            return;
        }
        plan->SetSaveStamp(QStringLiteral("#@bench"));
        Ok = SavePlanToFile(*plan, Path, false).Size > 0;
        if (!Ok)
            state.SkipWithError("the plan was not saved");
    }
    double FileBytes() const { return double(QFileInfo(Path).size()); }
};

// Wall time and CPU time: the two syncs of the atomic save are a fixed wall-time cost that hides how
// the rest grows, so compare the CPU column across sizes.
void BM_SavePlan(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    auto plan = BenchPlans::MakeLinkedPlan(pieces);
    if (!BenchPlans::IsLinkedAsMade(*plan, pieces)) {
        state.SkipWithError("the generated plan is not linked");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.olph"));
    plan->SetSaveStamp(QStringLiteral("#@bench"));
    for (auto _ : state)
        benchmark::DoNotOptimize(SavePlanToFile(*plan, path, false).Size);
    state.counters["pieces"] = pieces;
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

// The syncs of a save on their own: a file of the plan file's size is written untimed, then the file
// and its folder are synced as the atomic save does.
void BM_SavePlanSyncs(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    TSavedPlan saved(state, pieces);
    if (!saved.Ok)
        return;
    QFile source(saved.Path);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    const QByteArray target = QFile::encodeName(saved.Dir.filePath(QStringLiteral("sync.olph")));
    const QByteArray folder = QFile::encodeName(saved.Dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        state.ResumeTiming();
        const bool synced = written && ::fsync(fd) == 0 && dirFd >= 0 && ::fsync(dirFd) == 0;
        state.PauseTiming();
        if (fd >= 0)
            ::close(fd);
        if (dirFd >= 0)
            ::close(dirFd);
        if (!synced)
            state.SkipWithError("the file could not be written and synced");
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(bytes.size());
}

// The envelope step alone on the plan file: read the file's bytes, decode the Base64 body and decipher
// it. The full load below does this and everything else; their ratio is what reading the text costs.
void BM_PlanEnvelope(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    TSavedPlan saved(state, pieces);
    if (!saved.Ok)
        return;
    const QByteArray marker = PlanBodyMarker.toLatin1() + "\r\n";
    int64_t plainBytes = 0;
    for (auto _ : state) {
        QFile file(saved.Path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf(marker);
        const QByteArray cipher = QByteArray::fromBase64(bytes.mid(at + marker.size()));
        const QByteArray plain = DecryptText(cipher, PlanBodyIvText(), QString());
        plainBytes = plain.size();
        benchmark::DoNotOptimize(plain.constData());
    }
    state.counters["file_bytes"] = saved.FileBytes();
    state.counters["plain_bytes"] = double(plainBytes);
}

// The envelope step as the reader takes it: the file's bytes read unbuffered, the body decoded in one
// pass into the buffer the lines are read from, deciphered there and checked for UTF-8.
void BM_PlanEnvelopeAsRead(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    TSavedPlan saved(state, pieces);
    if (!saved.Ok)
        return;
    int64_t plainBytes = 0;
    for (auto _ : state) {
        QFile file(saved.Path);
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QByteArray text = file.readAll();
        qsizetype start = 0;
        if (!DecipherPlanText(text, start, true))
            state.SkipWithError("the file did not decipher");
        plainBytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["file_bytes"] = saved.FileBytes();
    state.counters["plain_bytes"] = double(plainBytes);
}

// The reader alone: decipher and read into a piece list, without handing the pieces to a plan.
void BM_ReadPlanFile(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    TSavedPlan saved(state, pieces);
    if (!saved.Ok)
        return;
    for (auto _ : state) {
        TPlanReadTarget target;
        ReadPlanFile(saved.Path, TPlanReadOptions(), target);
        if (int(target.Pieces.size()) != pieces)
            state.SkipWithError("the plan did not read whole");
        state.PauseTiming();
        target = TPlanReadTarget();
        state.ResumeTiming();
    }
    state.counters["pieces"] = pieces;
    state.counters["file_bytes"] = saved.FileBytes();
}

// Opening the file into a fresh plan, as a user opens a plan: read, hand over, relink. Making the empty
// plan and destroying the loaded one (and its undo history) are not timed.
void BM_LoadPlan(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    TSavedPlan saved(state, pieces);
    if (!saved.Ok)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = std::make_unique<TRailway>();
        state.ResumeTiming();
        LoadPlanFromFile(*plan, saved.Path, false);
        state.PauseTiming();
        if (!BenchPlans::IsLinkedAsMade(*plan, pieces))
            state.SkipWithError("the plan did not load whole and linked");
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["pieces"] = pieces;
    state.counters["file_bytes"] = saved.FileBytes();
}

// Opening the file over a plan that holds the same plan: the load above plus clearing the previous
// plan and its undo history.
void BM_LoadPlanReplacing(benchmark::State &state)
{
    const int pieces = int(state.range(0));
    TSavedPlan saved(state, pieces);
    if (!saved.Ok)
        return;
    TRailway plan;
    LoadPlanFromFile(plan, saved.Path, false);
    for (auto _ : state)
        LoadPlanFromFile(plan, saved.Path, false);
    if (!BenchPlans::IsLinkedAsMade(plan, pieces))
        state.SkipWithError("the plan did not load whole and linked");
    state.counters["pieces"] = pieces;
}

// The CPU time of this thread, in seconds.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

template <class TStep>
double Timed(TStep &&step)
{
    const double start = ThreadSeconds();
    step();
    return ThreadSeconds() - start;
}

// The fastest of a few tries of a timed step: other work on the machine only ever adds to a try, so
// the fastest is the one it disturbed least.
template <class TTry>
double Fastest(TTry &&timedTry)
{
    constexpr int Tries = 3;
    double fastest = timedTry();
    for (int k = 1; k < Tries; ++k)
        fastest = std::min(fastest, timedTry());
    return fastest;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The ratios the plan file is judged by, each measured within one round on the same files (CPU time of
// this thread), so that a busy machine slows both sides of a ratio alike; within a round each warm side
// is the fastest of three tries (the cold ones are measured once), and the counters are the medians
// over the rounds. Opening and saving are measured by benchmarks of their own, so that what one leaves
// in the heap does not weigh on the other:
//   load_growth           opening 20,000 pieces ÷ opening 1,000 pieces, each into a fresh plan after the
//                         previous one was freed; the allocator is set up as the program sets it up, so
//                         an opening reuses the pages the plan before it freed
//   load_growth_cold      the same with the freed heap given back to the system before every opening of
//                         either size, so that each pays for the pages it takes, as a first opening does
//   load_per_envelope     opening ÷ the reader's own envelope step (read the bytes, Base64, decipher in
//                         place: BM_PlanEnvelopeAsRead), 20,000 pieces
//   load_per_envelope_cold  the same with the freed heap given back to the system before each of the two,
//                         as in the first opening of a plan after the program started
//   load_per_qt_envelope  opening ÷ the same step with Qt's and Botan's calls (BM_PlanEnvelope)
//   save_growth           saving 20,000 pieces ÷ saving 1,000 pieces (CPU time: the syncs' waits are left out)
// Goals, each with a goal_met counter that is 1 only when the goal holds in every round (run the
// benchmark with repetitions to see that it holds in every one): load_growth ≤ 20, load_per_envelope ≤ 2.5.
// The largest round of each is printed beside its median (load_growth_max, load_per_envelope_max).
constexpr int SmallPlan = 1000, LargePlan = 20000;

void BM_PlanLoadRatios(benchmark::State &state)
{
    TSavedPlan small(state, SmallPlan), large(state, LargePlan);
    if (!small.Ok || !large.Ok)
        return;
    const QByteArray marker = PlanBodyMarker.toLatin1() + "\r\n";
    auto load = [&state](const QString &path, int pieces, bool cold = false) {
        auto plan = std::make_unique<TRailway>();
        if (cold)
            malloc_trim(0);
        const double seconds = Timed([&] { LoadPlanFromFile(*plan, path, false); });
        if (!BenchPlans::IsLinkedAsMade(*plan, pieces))
            state.SkipWithError("the plan did not load whole and linked");
        return seconds;
    };
    std::vector<double> loadGrowth, coldGrowth, perEnvelope, perColdEnvelope, perQtEnvelope, largeTimes, envelopeTimes;
    for (auto _ : state) {
        // The small plan is opened 20 times a round so that both sides take about as long.
        const double loadSmall = Fastest([&] {
            double seconds = 0;
            for (int k = 0; k < LargePlan / SmallPlan; ++k)
                seconds += load(small.Path, SmallPlan);
            return seconds;
        });
        const double loadLarge = Fastest([&] { return load(large.Path, LargePlan); });
        auto envelopeStep = [&] {
            QFile file(large.Path);
            file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            QByteArray text = file.readAll();
            qsizetype start = 0;
            DecipherPlanText(text, start, true);
            benchmark::DoNotOptimize(text.constData());
        };
        const double envelope = Fastest([&] { return Timed(envelopeStep); });
        malloc_trim(0);
        const double coldEnvelope = Timed(envelopeStep);
        const double qtEnvelope = Timed([&] {
            QFile file(large.Path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const qsizetype at = bytes.indexOf(marker);
            const QByteArray plain =
                DecryptText(QByteArray::fromBase64(bytes.mid(at + marker.size())), PlanBodyIvText(), QString());
            benchmark::DoNotOptimize(plain.constData());
        });
        double coldSmall = 0;
        for (int k = 0; k < LargePlan / SmallPlan; ++k)
            coldSmall += load(small.Path, SmallPlan, true);
        const double coldLarge = load(large.Path, LargePlan, true);
        loadGrowth.push_back(loadLarge / (loadSmall / (LargePlan / SmallPlan)));
        coldGrowth.push_back(coldLarge / (coldSmall / (LargePlan / SmallPlan)));
        perEnvelope.push_back(loadLarge / envelope);
        perColdEnvelope.push_back(coldLarge / coldEnvelope);
        perQtEnvelope.push_back(loadLarge / qtEnvelope);
        largeTimes.push_back(loadLarge);
        envelopeTimes.push_back(envelope);
    }
    auto largest = [](const std::vector<double> &rounds) {
        return rounds.empty() ? 0 : *std::max_element(rounds.begin(), rounds.end());
    };
    const double worstGrowth = largest(loadGrowth), worstPerEnvelope = largest(perEnvelope);
    state.counters["load_growth"] = Median(loadGrowth);
    state.counters["load_growth_max"] = worstGrowth;
    state.counters["load_growth_goal_met"] = !loadGrowth.empty() && worstGrowth <= 20 ? 1 : 0;
    state.counters["load_per_envelope_max"] = worstPerEnvelope;
    state.counters["load_per_envelope_goal_met"] = !perEnvelope.empty() && worstPerEnvelope <= 2.5 ? 1 : 0;
    state.counters["load_growth_cold"] = Median(coldGrowth);
    state.counters["load_per_envelope"] = Median(perEnvelope);
    state.counters["load_per_envelope_cold"] = Median(perColdEnvelope);
    state.counters["load_per_qt_envelope"] = Median(perQtEnvelope);
    state.counters["load_20000_ms"] = 1e3 * Median(largeTimes);
    state.counters["envelope_20000_ms"] = 1e3 * Median(envelopeTimes);
}

void BM_PlanSaveRatios(benchmark::State &state)
{
    auto small = BenchPlans::MakeLinkedPlan(SmallPlan);
    auto large = BenchPlans::MakeLinkedPlan(LargePlan);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.olph"));
    small->SetSaveStamp(QStringLiteral("#@bench"));
    large->SetSaveStamp(QStringLiteral("#@bench"));
    std::vector<double> saveGrowth, largeTimes;
    for (auto _ : state) {
        double saveSmall = 0;
        for (int k = 0; k < LargePlan / SmallPlan; ++k)
            saveSmall += Timed([&] { SavePlanToFile(*small, path, false); });
        const double saveLarge = Timed([&] { SavePlanToFile(*large, path, false); });
        saveGrowth.push_back(saveLarge / (saveSmall / (LargePlan / SmallPlan)));
        largeTimes.push_back(saveLarge);
    }
    state.counters["save_growth"] = Median(saveGrowth);
    state.counters["save_20000_ms"] = 1e3 * Median(largeTimes);
}

BENCHMARK(BM_SavePlan)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlanSyncs)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanEnvelope)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanEnvelopeAsRead)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlanFile)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlan)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlanReplacing)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanLoadRatios)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanSaveRatios)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace PlanFileBench
