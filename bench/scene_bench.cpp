// The 3D scene of generated plans of 1,000, 5,000 and 20,000 pieces: the whole scene build (slab, grid
// markers, every piece, terrain grid and mesh, fitting, figures) and the terrain grid and mesh alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_scene.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_shapes.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/viewer_materials.h"

namespace SceneBench {

void BM_BuildScene(benchmark::State &state)
{
    BenchScene::Prepare();
    const std::unique_ptr<TRailway> plan = BenchScene::MakeScenePlan(int(state.range(0)));
    TScene3DObjects scene;
    CreateScene3DObjects(scene);
    TTerrain terrain;
    const TBuild3DContext context = ViewerBuildContext(false);
    TScene3DBuildInput input;
    input.Context = &context;
    for (auto _ : state) {
        const TScene3DBuildResult result = Build3DScene(*plan, scene, terrain, input);
        benchmark::DoNotOptimize(result);
    }
    state.counters["objects"] = double(scene.GLBase->ChildCount());
    state.counters["terrain_points"] = double(terrain.Rows()) * terrain.Cells();
    state.counters["terrain_step_mm"] = terrain.TerrainStep;
}

void BM_BuildTerrain(benchmark::State &state)
{
    BenchScene::Prepare();
    const std::unique_ptr<TRailway> plan = BenchScene::MakeScenePlan(int(state.range(0)));
    TScene3DObjects scene;
    CreateScene3DObjects(scene);
    TTerrain terrain;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildTerrainGrid(*plan, terrain, 0, {}, nullptr));
        benchmark::DoNotOptimize(BuildTerrainMesh(scene, terrain, plan->Preferences().BaseboardColor3D));
    }
    state.counters["terrain_points"] = double(terrain.Rows()) * terrain.Cells();
    state.counters["triangles"] = double(scene.TerrainMesh->Data.TriangleCount());
}

} // namespace SceneBench

BENCHMARK(SceneBench::BM_BuildScene)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneBench::BM_BuildTerrain)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
