/** @file viewer_bench.cpp The 3D view of a generated plan drawn offscreen: the first frame (batches built,
 *  uploaded and drawn) and a steady frame of a camera circling the plan. The steady frame's CPU time is
 *  the drawing thread's own time for the detail update, the unit placements and the draw calls, also
 *  split into the detail update and the renderer's part; the software rasteriser's worker threads are
 *  left out, and the wall time with the GPU's finish is given beside it. With Mesa's no-op driver
 *  (GALLIUM_NOOP=1) the draws are issued but not rasterised, which leaves the CPU time of our own
 *  code and of the driver's front end. Needs an OpenGL 3.3 context: run under xvfb-run with QT_QPA_PLATFORM=xcb. */
#include <ctime>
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
#include "platform/scene3d/scene_object.h"
#include "track/rail_3d.h"
#include "track/track_profiles.h"
#include "viewer3d/camera.h"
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

    double firstCpu = ThreadCpuMs(), firstWall = WallMs();
    renderer.Initialize();
    frame();
    context.functions()->glFinish();
    firstCpu = ThreadCpuMs() - firstCpu;
    firstWall = WallMs() - firstWall;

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
    state.counters["first_frame_ms"] = firstWall;
    state.counters["first_frame_cpu_ms"] = firstCpu;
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

} // namespace ViewerBench

BENCHMARK(ViewerBench::BM_ViewerFrames)
    ->ArgNames({"pieces"})
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
