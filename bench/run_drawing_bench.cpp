// One frame of a run in the plan view, as the user waits for it: every train's step (RunFrame) and the
// plan view's own paint of a 1920 × 1080 view (the widget rendered into a picture of its size, which runs
// its paint handler as a repaint does: the kept picture of the plan, then the trains and the markers over
// it). 200 trains of ten cars run on the generated plan of 5,000 linked pieces, at the zoom that fits the
// plan and at zoom 1 centred on the first train; 20 trains are measured in the same run as the reference.
// Counters: the median ms of a frame, of its step and of its paint, the frames per second with the goal of
// 30, and for 200 trains the ratio of its frame to the one of 20 trains at the same zoom (goal ≤ 10);
// goal_met is 1 when the frame rate and, for 200 trains, the ratio hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>

#include "bench/bench_plans.h"
#include "bench/bench_trains.h"
#include "bench/bench_vehicles.h"
#include "editing/editor.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "tests/editing/fake_editor_host.h"

namespace RunDrawingBench {

constexpr int PlanPieces = 5000;
constexpr int CarsOfTrain = 10;
constexpr int SlotPieces = 10;  // pieces of a row between the lead cars of two trains
constexpr float RunSpeed = 100; // model mm per second: 2 mm a frame
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr double GoalFps = 30;

void MakeApplication()
{
    static int argc = 1;
    static char name[] = "kavro_run_drawing_bench";
    static char *argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// A wagon, or with a top speed a locomotive, of the benches' vehicles that the run can drive.
std::unique_ptr<TRailcar> Car(double length, float maxSpeed)
{
    std::unique_ptr<TRailcar> car = BenchVehicles::Wagon(length, maxSpeed);
    car->Params.ModelMaxSpeed = maxSpeed / 3.6f * 1000 / 87;
    car->Params.ReachRadius = 0.6 * car->TotalLength() * car->Params.Scale;
    return car;
}

// The plan view of the main window over the plan with its editor in the mode, the power on and the run of
// the trains: train t on row t % 50, a row's trains a slot apart from its 16th piece on.
struct TRunScene {
    TRunMode Mode;
    std::unique_ptr<TRailway> Plan = BenchPlans::MakeLinkedPlan(PlanPieces);
    TTrainRunning Running{*Plan, Mode};
    TPlanView View;
    TRecordingEditorHost Host;
    TEditor Editor{*Plan, View, Host, Mode};
    std::unique_ptr<TSoundManager> Sound = MakeNullSoundManager();
    BenchTrains::TNoWindowRunHooks Hooks;
    std::unique_ptr<TTrainRun> Run;
    std::unique_ptr<TPlanViewWidget> Widget;
    QImage Picture{ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied};

    bool Lay(int trains, bool fit)
    {
        Mode.Enter();
        Editor.SetTrains(&Running);
        const int rows = PlanPieces / BenchPlans::PiecesPerRow;
        for (int t = 0; t < trains; ++t) {
            const int row = t % rows, slot = t / rows;
            if (16 + slot * SlotPieces + SlotPieces > BenchPlans::PiecesPerRow)
                return false;
            auto train = std::make_unique<TTrain>(QString(), QString());
            for (int c = 0; c < CarsOfTrain; ++c)
                train->AddCar(Car(c % 2 ? 110 : 90, c == 0 ? 90 : 0), 1);
            train->TargetSpeed = RunSpeed;
            for (int32_t i = 0; i < Plan->RailCount(); ++i)
                Plan->GetRail(i)->Marked = 0;
            TRail *piece = Plan->GetRail(row * BenchPlans::PiecesPerRow + 16 + slot * SlotPieces);
            if (!train->GetCar(0)->PlaceOnRail(piece, 0, 20, false) || !train->Compute())
                return false;
            Running.Stock.AddTrain(std::move(train));
        }
        Running.Stock.RebuildLocoList();
        Run = std::make_unique<TTrainRun>(*Plan, Running.Stock, Settings, *Sound, Hooks);
        Run->FrameRate = 50;
        Running.Run = Run.get();

        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        Plan->GetExtents(minX, maxX, minY, maxY, true, false);
        View.LibrarySleeperWidth = 30;
        if (fit) {
            View.Zoom = std::min(ViewWidth / double(maxX - minX), ViewHeight / double(maxY - minY));
            View.OffsetX = -int32_t(std::floor(minX));
            View.OffsetY = -int32_t(std::floor(minY));
        } else {
            const TCoord centre = Running.Stock.GetTrain(0)->GetCar(0)->GetCentre();
            View.Zoom = 1;
            View.OffsetX = int32_t(ViewWidth / 2 - centre.X);
            View.OffsetY = int32_t(ViewHeight / 2 - centre.Y);
        }
        Widget = std::make_unique<TPlanViewWidget>(*Plan, View);
        Widget->resize(ViewWidth, ViewHeight);
        Widget->SetEditor(&Editor);
        Mode.SetPower(true);
        Run->PowerOn(false);
        return true;
    }

    void Paint() { Widget->render(&Picture); }

    // A train that met the end of its row runs back.
    void TurnStopped()
    {
        for (int32_t i = 0; i < Running.Stock.TrainCount(); ++i) {
            TTrain &train = *Running.Stock.GetTrain(i);
            if (train.TargetSpeed == 0) {
                train.SetDirection(-train.Direction);
                train.TargetSpeed = RunSpeed;
            }
        }
    }

    ~TRunScene()
    {
        if (Run && Run->Powered()) {
            Mode.SetPower(false);
            Run->PowerOff();
        }
        Widget.reset();
        Running.Run = nullptr;
        Mode.Leave();
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The median ms of a frame by (trains, fit zoom).
std::map<std::pair<int64_t, int64_t>, double> &FrameMs()
{
    static std::map<std::pair<int64_t, int64_t>, double> ms;
    return ms;
}

// Arguments: trains, fit zoom (1) or zoom 1 (0).
void BM_RunDrawingFrame(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
    MakeApplication();
    ResetSettings();
    ResetPlanPreferences();
    Settings.Gravity = false;
    const int64_t trains = state.range(0), fit = state.range(1);
    TRunScene scene;
    if (!scene.Lay(int(trains), fit != 0)) {
        state.SkipWithError("the trains could not be laid");
        return;
    }
    // The first paint draws the kept picture of the plan; the run's frames paint over it.
    scene.Paint();
    for (int i = 0; i < 3; ++i) {
        scene.Run->RunFrame();
        scene.Paint();
    }
    std::vector<double> frameMs, paintMs, stepMs;
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        scene.Run->RunFrame();
        const TClock::time_point stepped = TClock::now();
        scene.Paint();
        const TClock::time_point painted = TClock::now();
        const double seconds = std::chrono::duration<double>(painted - start).count();
        state.SetIterationTime(seconds);
        frameMs.push_back(seconds * 1e3);
        paintMs.push_back(std::chrono::duration<double, std::milli>(painted - stepped).count());
        stepMs.push_back(std::chrono::duration<double, std::milli>(stepped - start).count());
        scene.TurnStopped();
    }
    const double median = Median(frameMs);
    FrameMs()[{trains, fit}] = median;
    state.counters["trains"] = double(trains);
    state.counters["cars"] = double(trains * CarsOfTrain);
    state.counters["zoom"] = scene.View.Zoom;
    state.counters["ms_per_frame"] = median;
    state.counters["paint_ms"] = Median(paintMs);
    state.counters["step_ms"] = Median(stepMs);
    state.counters["fps"] = median > 0 ? 1000 / median : 0;
    state.counters["goal_fps"] = GoalFps;
    const auto reference = FrameMs().find({20, fit});
    bool met = median > 0 && 1000 / median >= GoalFps;
    if (trains != 20 && reference != FrameMs().end() && reference->second > 0) {
        state.counters["over_20_trains"] = median / reference->second;
        met = met && median / reference->second <= 10;
    }
    state.counters["goal_met"] = met ? 1 : 0;
    ResetSettings();
}
BENCHMARK(BM_RunDrawingFrame)
    ->Args({20, 1})
    ->Args({200, 1})
    ->Args({20, 0})
    ->Args({200, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A minute of the run on the run's own frame rate (50 frames a second, 3,000 frames), 20 trains at the
// zoom that fits the plan, moving or standing: every frame's step and paint timed, the median of the
// frames of the first two seconds and of two seconds from 20, 40 and 58 s on. A run's frame must cost no
// more late in the run than early: the ratio of the last to the first is the figure (goal ≤ 1.25).
// Argument: whether the trains move (1) or stand (0).
void BM_RunDrawingOverAMinute(benchmark::State &state)
{
    using TClock = std::chrono::steady_clock;
    MakeApplication();
    ResetSettings();
    ResetPlanPreferences();
    Settings.Gravity = false;
    const bool moving = state.range(0) != 0;
    constexpr int FramesPerSecond = 50;
    constexpr int Seconds = 60;
    std::vector<double> at[4];
    const int from[4] = {0, 20, 40, 58};
    for (auto _ : state) {
        TRunScene scene;
        if (!scene.Lay(20, true)) {
            state.SkipWithError("the trains could not be laid");
            return;
        }
        scene.Run->FrameRate = FramesPerSecond;
        if (!moving)
            for (int32_t i = 0; i < scene.Running.Stock.TrainCount(); ++i)
                scene.Running.Stock.GetTrain(i)->TargetSpeed = 0;
        scene.Paint();
        double total = 0;
        for (int frame = 0; frame < FramesPerSecond * Seconds; ++frame) {
            const TClock::time_point start = TClock::now();
            scene.Run->RunFrame();
            scene.Paint();
            const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
            total += ms;
            const int second = frame / FramesPerSecond;
            for (int w = 0; w < 4; ++w)
                if (second >= from[w] && second < from[w] + 2)
                    at[w].push_back(ms);
            if (moving)
                scene.TurnStopped();
        }
        state.SetIterationTime(total / 1e3);
    }
    const char *names[4] = {"ms_at_0s", "ms_at_20s", "ms_at_40s", "ms_at_58s"};
    for (int w = 0; w < 4; ++w)
        state.counters[names[w]] = Median(at[w]);
    const double first = Median(at[0]), last = Median(at[3]);
    state.counters["late_over_early"] = first > 0 ? last / first : 0;
    state.counters["goal_met"] = first > 0 && last / first <= 1.25 ? 1 : 0;
    ResetSettings();
}
BENCHMARK(BM_RunDrawingOverAMinute)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace RunDrawingBench
