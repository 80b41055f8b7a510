/** @file run_3d_bench.cpp A frame of the run in the 3D view: 50 trains of ten cars running on the generated
 *  plan of 1,000 pieces, each frame the trains' step (every moved train's objects placed again, as the 3D
 *  view does when the run reports a move) and one render of the scene offscreen. Counters: the drawing
 *  thread's CPU per frame, its run and render parts, the batch rebuilds per frame (the goal is 0), and the
 *  ratio of the frame to a frame of the same scene with the trains standing, measured in the same run.
 *  Needs an OpenGL 3.3 context: run under xvfb-run with QT_QPA_PLATFORM=xcb. */
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include "bench/bench_gl.h"
#include "bench/bench_plans.h"
#include "bench/bench_trains.h"
#include "bench/bench_vehicles.h"
#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_object.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "track/rail_3d.h"
#include "track/track_profiles.h"
#include "viewer3d/camera.h"
#include "viewer3d/scene_tree.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/viewer_materials.h"

namespace Run3DBench {

constexpr int PlanPieces = 1000;
constexpr int Trains = 50;
constexpr int CarsOfTrain = 10;
constexpr int SlotPieces = 10;  // pieces of a row between the lead cars of two trains
constexpr float RunSpeed = 100; // model mm per second

using BenchGl::ThreadCpuMs;

// The run reports every moved train; the 3D view places the train's objects again, nothing else.
class TPlacingHooks final : public BenchTrains::TNoWindowRunHooks {
public:
    void TrainMoved(TTrain &train) override { train.Update3D(); }
};

// The plan's pieces and the trains built under a layout root as the viewer's scene holds them, and the run.
struct TScene {
    TRunMode Mode;
    std::unique_ptr<TRailway> Plan = BenchPlans::MakeLinkedPlan(PlanPieces);
    TRollingStock Stock{Mode};
    std::unique_ptr<TSoundManager> Sound = MakeNullSoundManager();
    TPlacingHooks Hooks;
    std::unique_ptr<TTrainRun> Run;
    TSceneDummyCube Center;
    TSceneObject *Base = nullptr;

    bool Lay()
    {
        Mode.Enter();
        const int rows = PlanPieces / BenchPlans::PiecesPerRow;
        for (int t = 0; t < Trains; ++t) {
            const int row = t % rows, slot = t / rows;
            if (16 + slot * SlotPieces + SlotPieces > BenchPlans::PiecesPerRow)
                return false;
            auto train = std::make_unique<TTrain>(QString(), QString());
            for (int c = 0; c < CarsOfTrain; ++c)
                train->AddCar(BenchVehicles::Wagon(c % 2 ? 110 : 90, c == 0 ? 90 : 0), 1);
            TRailcar &lead = *train->GetCar(0);
            lead.Params.ModelMaxSpeed = 90 / 3.6f * 1000 / 87;
            for (int32_t i = 0; i < Plan->RailCount(); ++i)
                Plan->GetRail(i)->Marked = 0;
            const int piece = row * BenchPlans::PiecesPerRow + 16 + slot * SlotPieces;
            if (!lead.PlaceOnRail(Plan->GetRail(piece), 0, 20, false) || !train->Compute())
                return false;
            Stock.AddTrain(std::move(train));
        }
        Stock.RebuildLocoList();
        Run = std::make_unique<TTrainRun>(*Plan, Stock, Settings, *Sound, Hooks);
        Run->FrameRate = 50;
        Run->View3D = true;

        Base = Center.AddNewChild<TSceneDummyCube>();
        ResetRail3D();
        std::vector<TRail *> pieces;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            pieces.push_back(Plan->GetRail(i));
        PrepareTrackProfiles(pieces);
        const TBuild3DContext context = ViewerBuildContext(true);
        for (TRail *piece : pieces)
            piece->Build3D(context, Base, 1, -1);
        Stock.Build3D(context, Base);
        const double width = BenchPlans::PiecesPerRow * 250.0, depth = rows * 200.0;
        Base->Position = QVector3D(float(-width / 2 * 0.01), 0, float(-depth / 2 * 0.01));
        return true;
    }

    void SetSpeeds(float speed)
    {
        for (int32_t i = 0; i < Stock.TrainCount(); ++i)
            Stock.GetTrain(i)->TargetSpeed = speed;
    }

    // A train that met the end of its row runs back.
    void TurnStopped()
    {
        BenchTrains::TurnStopped(Stock, RunSpeed);
    }
};

void BM_Run3DFrame(benchmark::State &state)
{
    BenchGl::TContext gl;
    if (!gl.Open()) {
        state.SkipWithError(BenchGl::NoContext);
        return;
    }
    ResetSettings();
    ResetPlanPreferences();
    ResetViewerMaterials();
    Settings.Gravity = false;
    TScene scene;
    if (!scene.Lay()) {
        state.SkipWithError("the trains could not be laid");
        return;
    }
    const QSize size(1280, 800);
    const std::unique_ptr<QOpenGLFramebufferObject> fbo = BenchGl::BoundFramebuffer(size);
    TOrbitCamera camera;
    CenterCamera(camera, BenchPlans::PiecesPerRow * 250.0, (PlanPieces / BenchPlans::PiecesPerRow) * 200.0, 8);
    TSceneRenderer renderer;
    renderer.SetScene(&scene.Center, scene.Base);
    renderer.Initialize();
    TSceneDetailVisibility detail;
    double runCpu = 0;
    const auto frame = [&] {
        const double r0 = ThreadCpuMs();
        scene.Run->RunFrame();
        scene.TurnStopped();
        runCpu += ThreadCpuMs() - r0;
        BeforeRenderDetail(detail, *scene.Base, camera.Position);
        renderer.Render(BenchGl::ViewOf(camera, size), size);
        gl.Context->functions()->glFinish();
    };
    // The reference: the same frames with every train standing.
    scene.SetSpeeds(0);
    for (int i = 0; i < 5; ++i)
        frame();
    double standingCpu = 0;
    constexpr int ReferenceFrames = 20;
    for (int i = 0; i < ReferenceFrames; ++i) {
        const double c0 = ThreadCpuMs();
        frame();
        standingCpu += ThreadCpuMs() - c0;
    }
    standingCpu /= ReferenceFrames;

    scene.SetSpeeds(RunSpeed);
    for (int i = 0; i < 5; ++i)
        frame();
    const int rebuildsBefore = renderer.Stats().Rebuilds;
    double cpu = 0;
    int64_t frames = 0;
    runCpu = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuMs();
        frame();
        cpu += ThreadCpuMs() - c0;
        ++frames;
    }
    const double perFrame = frames ? cpu / frames : 0;
    state.counters["trains"] = Trains;
    state.counters["cars"] = Trains * CarsOfTrain;
    state.counters["cpu_ms_per_frame"] = perFrame;
    state.counters["run_cpu_ms"] = frames ? runCpu / frames : 0;
    state.counters["render_cpu_ms"] = frames ? (cpu - runCpu) / frames : 0;
    state.counters["standing_cpu_ms"] = standingCpu;
    state.counters["over_standing"] = standingCpu > 0 ? perFrame / standingCpu : 0;
    state.counters["rebuilds_per_frame"] = frames ? double(renderer.Stats().Rebuilds - rebuildsBefore) / frames : 0;
    state.counters["units"] = double(renderer.Batches().Units.size());
    fbo->release();
    renderer.SetScene(nullptr);
    ResetViewerMaterials();
    ResetSettings();
}

} // namespace Run3DBench

BENCHMARK(Run3DBench::BM_Run3DFrame)->Unit(benchmark::kMillisecond)->Iterations(100);
