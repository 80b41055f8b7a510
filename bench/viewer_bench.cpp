/** @file viewer_bench.cpp The 3D view of a generated plan drawn offscreen: the first frame the viewer shows
 *  after its scene is built, and a steady frame of a camera circling the plan. Needs an OpenGL 3.3
 *  context: run under xvfb-run with QT_QPA_PLATFORM=xcb.
 *
 *  The first frame (batches built, uploaded and drawn) is drawn from the scene the viewer builds (slab,
 *  grid, pieces, terrain, figures), with the layout root's children as units, by a fresh renderer each
 *  time; its wall time is the median of a few. first_frame_over_1k is the 20,000-piece first frame over
 *  the 1,000-piece one of the same run; goal_met is 1 when that ratio is 20 at most (linear) and the
 *  20,000-piece first frame takes under a second. scene_build_ms is the scene build before it: both
 *  together are what a user waits for when the viewer opens.
 *
 *  The steady frame's CPU time is the drawing thread's own time for the detail update, the unit
 *  placements and the draw calls, also split into the detail update and the renderer's part; the
 *  software rasteriser's worker threads are left out, and the wall time with the GPU's finish is given
 *  beside it. With Mesa's no-op driver (GALLIUM_NOOP=1) the draws are issued but not rasterised, which
 *  leaves the CPU time of our own code and of the driver's front end. */
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include "bench/bench_gl.h"
#include "bench/bench_plans.h"
#include "bench/bench_scene.h"
#include "platform/scene3d/scene_object.h"
#include "track/rail_3d.h"
#include "track/track_profiles.h"
#include "viewer3d/camera.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/scene_tree.h"
#include "viewer3d/ui/scene_renderer.h"
#include "viewer3d/viewer_materials.h"

namespace ViewerBench {

using BenchGl::ThreadCpuMs;

double WallMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The plan's pieces built under a layout root the way the viewer's scene holds them.
struct TBenchScene {
    std::unique_ptr<TRailway> Plan;
    TSceneDummyCube Center;
    TSceneObject *Base = nullptr;
};

std::unique_ptr<TBenchScene> BuildScene(int pieces)
{
    auto scene = std::make_unique<TBenchScene>();
    scene->Plan = BenchPlans::MakeLinkedPlan(pieces);
    scene->Base = scene->Center.AddNewChild<TSceneDummyCube>();
    ResetRail3D();
    std::vector<TRail *> list;
    for (int32_t i = 0; i < scene->Plan->RailCount(); ++i)
        list.push_back(scene->Plan->GetRail(i));
    PrepareTrackProfiles(list);
    const TBuild3DContext context = ViewerBuildContext(false);
    for (TRail *piece : list)
        piece->Build3D(context, scene->Base, 1, -1);
    // Centre the plan as the viewer does: rows 200 mm apart, 100 pieces of about 250 mm per row.
    const double width = BenchPlans::PiecesPerRow * 250.0, depth = (pieces / BenchPlans::PiecesPerRow) * 200.0;
    scene->Base->Position = QVector3D(float(-width / 2 * 0.01), 0, float(-depth / 2 * 0.01));
    return scene;
}

void BM_ViewerFrames(benchmark::State &state)
{
    BenchGl::TContext gl;
    if (!gl.Open()) {
        state.SkipWithError(BenchGl::NoContext);
        return;
    }
    QOpenGLContext &context = *gl.Context;
    const int pieces = int(state.range(0));
    std::unique_ptr<TBenchScene> scene = BuildScene(pieces);
    const QSize size(1280, 800);
    const std::unique_ptr<QOpenGLFramebufferObject> fbo = BenchGl::BoundFramebuffer(size);

    TOrbitCamera camera;
    CenterCamera(camera, BenchPlans::PiecesPerRow * 250.0, (pieces / BenchPlans::PiecesPerRow) * 200.0, 8);
    TSceneRenderer renderer;
    renderer.SetScene(&scene->Center);
    TSceneDetailVisibility detail;
    double detailCpu = 0; // the drawing thread's time in the detail update, summed over the steady frames
    const auto frame = [&] {
        const double d0 = ThreadCpuMs();
        BeforeRenderDetail(detail, *scene->Base, camera.Position);
        detailCpu += ThreadCpuMs() - d0;
        renderer.Render(BenchGl::ViewOf(camera, size), size);
    };

    // The first frame (batches built and uploaded) is BM_ViewerFirstFrame's measure, on the viewer's own scene.
    renderer.Initialize();
    frame();
    context.functions()->glFinish();

    double cpu = 0, wall = 0;
    int64_t frames = 0;
    detailCpu = 0;
    for (auto _ : state) {
        camera.MoveAroundTarget(0, 1);
        const double c0 = ThreadCpuMs(), w0 = WallMs();
        frame();
        cpu += ThreadCpuMs() - c0;
        context.functions()->glFinish();
        wall += WallMs() - w0;
        ++frames;
    }
    state.counters["steady_cpu_ms"] = frames ? cpu / frames : 0;
    state.counters["steady_wall_ms"] = frames ? wall / frames : 0;
    state.counters["steady_detail_cpu_ms"] = frames ? detailCpu / frames : 0;
    state.counters["steady_render_cpu_ms"] = frames ? (cpu - detailCpu) / frames : 0;
    state.counters["triangles"] = double(renderer.Batches().TriangleCount());
    state.counters["draw_calls"] = renderer.Stats().DrawCalls;
    state.counters["collections"] = renderer.Stats().Collections;
    state.counters["detail_objects"] = detail.Count();
    fbo->release();
    renderer.SetScene(nullptr);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The median first frame (wall ms) per piece count, for the ratio of 20,000 to 1,000 pieces in one run.
std::map<int64_t, double> &FirstFrameMs()
{
    static std::map<int64_t, double> ms;
    return ms;
}

void BM_ViewerFirstFrame(benchmark::State &state)
{
    BenchGl::TContext gl;
    if (!gl.Open()) {
        state.SkipWithError(BenchGl::NoContext);
        return;
    }
    const int64_t pieces = state.range(0);
    BenchScene::TSceneSetup setup{int(pieces)};
    const TScene3DObjects &scene = setup.Scene;
    const double buildStart = WallMs();
    setup.Build();
    const double buildMs = WallMs() - buildStart;

    const QSize size(1280, 800);
    const std::unique_ptr<QOpenGLFramebufferObject> fbo = BenchGl::BoundFramebuffer(size);
    TOrbitCamera camera;
    CenterCamera(camera, BenchPlans::PiecesPerRow * 250.0, (pieces / BenchPlans::PiecesPerRow) * 200.0, 8);
    std::vector<double> wallMs, cpuMs;
    int64_t triangles = 0, drawCalls = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuMs(), w0 = WallMs();
        TSceneRenderer renderer;
        renderer.SetScene(scene.GLCenter, scene.GLBase);
        renderer.Initialize();
        TSceneDetailVisibility detail;
        BeforeRenderDetail(detail, *scene.GLBase, camera.Position);
        renderer.Render(BenchGl::ViewOf(camera, size), size);
        gl.Context->functions()->glFinish();
        const double wall = WallMs() - w0;
        cpuMs.push_back(ThreadCpuMs() - c0);
        wallMs.push_back(wall);
        state.SetIterationTime(wall / 1e3);
        triangles = int64_t(renderer.Batches().TriangleCount());
        drawCalls = renderer.Stats().DrawCalls;
        renderer.SetScene(nullptr);
    }
    const double median = Median(wallMs);
    FirstFrameMs()[pieces] = median;
    state.counters["first_frame_ms"] = median;
    state.counters["first_frame_cpu_ms"] = Median(cpuMs);
    state.counters["scene_build_ms"] = buildMs;
    state.counters["triangles"] = double(triangles);
    state.counters["draw_calls"] = double(drawCalls);
    const auto small = FirstFrameMs().find(1000);
    if (pieces == 20000 && small != FirstFrameMs().end() && small->second > 0) {
        const double ratio = median / small->second;
        state.counters["first_frame_over_1k"] = ratio;
        state.counters["goal_met"] = ratio <= 20 && median < 1000 ? 1 : 0;
    }
    fbo->release();
}

} // namespace ViewerBench

BENCHMARK(ViewerBench::BM_ViewerFirstFrame)
    ->ArgNames({"pieces"})
    ->Arg(1000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(ViewerBench::BM_ViewerFrames)
    ->ArgNames({"pieces"})
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
