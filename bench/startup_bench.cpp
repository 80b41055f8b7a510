// Start-up and opening, each against its floor in the same run:
//   - the program's empty start (bin/kavroplan with no plan) from the moment it is started to its first
//     idle moment after the main window was painted, and its peak resident memory then, against a minimal
//     Qt program with one main window started the same way (bin/startup_floor);
//   - the program started with a plan of 1,000 linked pieces named on its command line, to the same
//     moment (the plan read and the view zoomed to it), against its empty start;
//   - opening the scenery plan (BenchPlans::MakeSceneryPlan: 642 pieces under 6,641 figures) as the open
//     command does, against the program's own empty start.
// Both programs run on the platform QT_QPA_PLATFORM names (offscreen when unset) with a data folder of
// their own and a runtime folder of their own in memory (/dev/shm where it exists), as a session's
// XDG_RUNTIME_DIR is, so that the instance lock costs what it costs a user rather than a disk sync, and end themselves at idle through the start-up probe (app/startup_probe.cpp); one start of
// each goes first unmeasured, so the file cache and the data folder are warm for all. Times are wall
// times (a start waits for the disk and the loader, not only for the processor), medians over the rounds.
// A start that ends without its report is tried once more and counted (retried_starts); a second failure
// stops the benchmark with the reason the start gave.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/bench_plans.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"

extern char **environ;

namespace StartupBench {

double WallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The folder of this benchmark program, where the build puts the program and the floor beside it.
std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    path[n] = 0;
    std::string folder(path);
    return folder.substr(0, folder.rfind('/') + 1);
}

/** Where the started programs keep their files: the data folder (on disk, as a user's is) and the runtime
 *  folder (XDG_RUNTIME_DIR; the caller's own when empty). */
struct TStartFolders {
    std::string Data;
    std::string Runtime;
};

struct TStart {
    bool Ok = false;
    double Seconds = 0;  ///< from the spawn to the first idle moment after the first paint
    double PeakMb = 0;   ///< peak resident memory then
    std::string Failure; ///< why a start that is not Ok gave no report
};

// How long one start may take before it counts as failed: far beyond any start on a loaded machine
// (a start takes well under a second; pinned beside a full build, a few), short of a hung benchmark.
constexpr double StartTimeoutSeconds = 180;

// What the program's error output says about its end: the first line from Qt's platform layer (where it
// says that it could not reach the display, the cause seen on a loaded machine), else the last line.
std::string ErrorReason(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return std::string();
    std::string last, platform;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        if (line[0] == '\n')
            continue;
        last = line;
        if (platform.empty() && std::strstr(line, "qt.qpa"))
            platform = line;
    }
    std::fclose(file);
    std::string reason = platform.empty() ? last : platform;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    return reason;
}

// Starts the program with the probe on and reads its report. A start that does not report within
// StartTimeoutSeconds is killed; one that ends without a report says how it ended (and the last line of
// its error output), so that a failed run tells why.
TStart StartToIdle(const std::string &program, const TStartFolders &folders, const std::string &planFile = {})
{
    TStart start;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        start.Failure = "no pipe";
        return start;
    }
    std::vector<std::string> env;
    bool platformSet = false;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "KAVROPLAN_", 10) == 0 ||
            (!folders.Runtime.empty() && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) == 0))
            continue;
        platformSet = platformSet || std::strncmp(*e, "QT_QPA_PLATFORM=", 16) == 0;
        env.emplace_back(*e);
    }
    if (!platformSet)
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("KAVROPLAN_STARTUP_PROBE=1");
    env.emplace_back("KAVROPLAN_DATA_DIR=" + folders.Data);
    if (!folders.Runtime.empty())
        env.emplace_back("XDG_RUNTIME_DIR=" + folders.Runtime);
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program, plan = planFile;
    char *argv[] = {path.data(), plan.empty() ? nullptr : plan.data(), nullptr};
    const std::string errors = folders.Data + "/startup-errors.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const double begin = WallSeconds();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        start.Failure = std::string("not started: ") + std::strerror(spawned);
        return start;
    }
    std::string text;
    char buffer[512];
    pollfd fd{out[0], POLLIN, 0};
    const auto reported = [&text] {
        const size_t at = text.find("startup-probe");
        return at != std::string::npos && text.find('\n', at) != std::string::npos;
    };
    bool timedOut = false;
    while (!reported()) {
        const double left = StartTimeoutSeconds - (WallSeconds() - begin);
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // A signal to the benchmark (a debugger, a profiler) interrupts the wait, not the start.
        const int ready = poll(&fd, 1, int(std::min(left, 1.0) * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the program closed its output: it ended
        text.append(buffer, size_t(n));
    }
    close(out[0]);
    const size_t at = text.find("startup-probe");
    if (!reported())
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!reported()) {
        char how[128];
        if (timedOut)
            std::snprintf(how, sizeof how, "no report within %.0f s", StartTimeoutSeconds);
        else if (WIFSIGNALED(status))
            std::snprintf(how, sizeof how, "ended by signal %d before its report", WTERMSIG(status));
        else
            std::snprintf(how, sizeof how, "ended with status %d before its report", WEXITSTATUS(status));
        start.Failure = how;
        const std::string reason = ErrorReason(errors);
        if (!reason.empty())
            start.Failure += " (" + reason + ")";
        return start;
    }
    long long idleNs = 0;
    long peakKb = 0, rssKb = 0;
    if (std::sscanf(text.c_str() + at, "startup-probe idle_ns=%lld peak_rss_kb=%ld rss_kb=%ld", &idleNs, &peakKb,
                    &rssKb) != 3) {
        start.Failure = "an unreadable report";
        return start;
    }
    start.Ok = true;
    start.Seconds = 1e-9 * double(idleNs) - begin;
    start.PeakMb = double(peakKb) / 1024;
    return start;
}

// A start that failed is tried once more: on a loaded machine a start now and then cannot reach the X
// server and ends at once ("could not connect to display", SIGABRT), which says nothing of the program;
// `retried` counts the second tries, and a start failing twice stops the benchmark with its reason.
TStart StartWithRetry(benchmark::State &state, int &retried, const std::string &program, const TStartFolders &folders,
                      const std::string &planFile = {})
{
    const std::string name = program.substr(program.rfind('/') + 1) + (planFile.empty() ? "" : " with a plan");
    TStart start = StartToIdle(program, folders, planFile);
    if (!start.Ok) {
        ++retried;
        std::fprintf(stderr, "a start of %s is tried again: %s\n", name.c_str(), start.Failure.c_str());
        start = StartToIdle(program, folders, planFile);
    }
    if (!start.Ok)
        state.SkipWithError(("a start did not reach idle: " + name + ", " + start.Failure).c_str());
    return start;
}

// Saves the scenery plan as `path`; the benchmark fails when it is not saved.
bool SaveSceneryPlan(benchmark::State &state, const QString &path)
{
    auto plan = BenchPlans::MakeSceneryPlan();
    plan->SetSaveStamp(QStringLiteral("#@bench"));
    if (SavePlanToFile(*plan, path, false).Size > 0)
        return true;
    state.SkipWithError("the scenery plan was not saved");
    return false;
}

// Saves the benchmarks' linked plan of `pieces` as `path`; the benchmark fails when it is not saved.
bool SaveLinkedPlan(benchmark::State &state, const QString &path, int pieces)
{
    auto plan = BenchPlans::MakeLinkedPlan(pieces);
    plan->SetSaveStamp(QStringLiteral("#@bench"));
    if (SavePlanToFile(*plan, path, false).Size > 0)
        return true;
    state.SkipWithError("the linked plan was not saved");
    return false;
}

// Goals, each with a goal_met counter (1 when it holds): start_per_floor ≤ 2, peak_per_floor ≤ 2 and
// open_per_start ≤ 1/8 judged on the medians (the largest round of the last is printed as
// open_per_start_max); plan_start_per_start ≤ 1.2 in every round, so its goal is judged on its largest
// round (plan_start_per_start_max) beside the median. Run with repetitions to see that a goal holds in
// every one.
void BM_StartupRatios(benchmark::State &state)
{
    const std::string folder = ProgramFolder();
    const std::string program = folder + "kavroplan", floor = folder + "startup_floor";
    if (!QFileInfo(QString::fromStdString(program)).isExecutable() ||
        !QFileInfo(QString::fromStdString(floor)).isExecutable()) {
        state.SkipWithError("bin/kavroplan or bin/startup_floor is missing");
        return;
    }
    QTemporaryDir data, plans;
    // The runtime folder in memory, made private as a session's is; the caller's own where there is none.
    std::unique_ptr<QTemporaryDir> runtime;
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
        runtime = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/kavro-bench-runtime-XXXXXX"));
    const TStartFolders folders{data.path().toStdString(),
                                runtime && runtime->isValid() ? runtime->path().toStdString() : std::string()};
    const QString planPath = plans.filePath(QStringLiteral("scenery.olph"));
    const QString linkedPath = plans.filePath(QStringLiteral("linked1000.olph"));
    if (!SaveSceneryPlan(state, planPath) || !SaveLinkedPlan(state, linkedPath, 1000))
        return;
    const std::string linkedFile = linkedPath.toStdString();
    int retried = 0;
    // Warm-up: the data folder is made and the files are read once.
    if (!StartWithRetry(state, retried, program, folders).Ok || !StartWithRetry(state, retried, floor, folders).Ok ||
        !StartWithRetry(state, retried, program, folders, linkedFile).Ok)
        return;
    std::vector<double> starts, floors, startMb, floorMb, opens, planStarts, planStartRatios, openRatios;
    int32_t figures = 0, pieces = 0;
    for (auto _ : state) {
        const TStart own = StartWithRetry(state, retried, program, folders);
        if (!own.Ok)
            return;
        const TStart base = StartWithRetry(state, retried, floor, folders);
        if (!base.Ok)
            return;
        const TStart withPlan = StartWithRetry(state, retried, program, folders, linkedFile);
        if (!withPlan.Ok)
            return;
        starts.push_back(own.Seconds);
        floors.push_back(base.Seconds);
        startMb.push_back(own.PeakMb);
        floorMb.push_back(base.PeakMb);
        planStarts.push_back(withPlan.Seconds);
        planStartRatios.push_back(withPlan.Seconds / own.Seconds);
        auto plan = std::make_unique<TRailway>();
        const double begin = WallSeconds();
        const TPlanReadResult result = LoadPlanFromFile(*plan, planPath, false);
        opens.push_back(WallSeconds() - begin);
        openRatios.push_back(opens.back() / own.Seconds);
        if (!result.Ok || plan->FigureCount() != BenchPlans::SceneryPlanFigures)
            state.SkipWithError("the scenery plan did not open whole");
        pieces = plan->RailCount();
        figures = plan->FigureCount();
    }
    const double start = Median(starts), base = Median(floors), open = Median(opens);
    state.counters["retried_starts"] = retried;
    state.counters["start_ms"] = 1e3 * start;
    state.counters["floor_ms"] = 1e3 * base;
    const double startPerFloor = base > 0 ? start / base : 0;
    const double peakPerFloor = Median(floorMb) > 0 ? Median(startMb) / Median(floorMb) : 0;
    state.counters["start_per_floor"] = startPerFloor;
    state.counters["start_goal_met"] = startPerFloor <= 2 ? 1 : 0;
    state.counters["start_peak_mb"] = Median(startMb);
    state.counters["floor_peak_mb"] = Median(floorMb);
    state.counters["peak_per_floor"] = peakPerFloor;
    state.counters["peak_goal_met"] = peakPerFloor <= 2 ? 1 : 0;
    const double planStartPerStart = Median(planStartRatios);
    const double worstPlanStart =
        planStartRatios.empty() ? 0 : *std::max_element(planStartRatios.begin(), planStartRatios.end());
    state.counters["plan_start_ms"] = 1e3 * Median(planStarts);
    state.counters["plan_start_per_start"] = planStartPerStart;
    state.counters["plan_start_per_start_max"] = worstPlanStart;
    state.counters["plan_start_goal_met"] = !planStartRatios.empty() && worstPlanStart <= 1.2 ? 1 : 0;
    state.counters["scenery_pieces"] = pieces;
    state.counters["scenery_figures"] = figures;
    state.counters["scenery_open_ms"] = 1e3 * open;
    state.counters["open_per_start"] = start > 0 ? open / start : 0;
    const double worstOpen = openRatios.empty() ? 0 : *std::max_element(openRatios.begin(), openRatios.end());
    state.counters["open_per_start_max"] = worstOpen;
    state.counters["open_goal_met"] = (start > 0 && open / start <= 1.0 / 8) ? 1 : 0;
}

// Opening the scenery plan alone, for a profiler: wall time of LoadPlanFromFile into a fresh plan.
void BM_OpenSceneryPlan(benchmark::State &state)
{
    QTemporaryDir plans;
    const QString planPath = plans.filePath(QStringLiteral("scenery.olph"));
    if (!SaveSceneryPlan(state, planPath))
        return;
    for (auto _ : state) {
        auto plan = std::make_unique<TRailway>();
        if (!LoadPlanFromFile(*plan, planPath, false).Ok || plan->FigureCount() != BenchPlans::SceneryPlanFigures ||
            plan->RailCount() != BenchPlans::SceneryPlanPieces)
            state.SkipWithError("the scenery plan did not open whole");
    }
}

BENCHMARK(BM_OpenSceneryPlan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupRatios)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace StartupBench
