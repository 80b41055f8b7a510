// The 3D scene of generated plans of 1,000, 5,000 and 20,000 pieces: the whole scene build (slab, grid
// markers, every piece, terrain grid and mesh, fitting, figures) and the terrain grid and mesh alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_scene.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_shapes.h"
#include "viewer3d/scene_build.h"

namespace SceneBench {

void BM_BuildScene(benchmark::State &state)
{
    BenchScene::TSceneSetup setup(int(state.range(0)));
    for (auto _ : state) {
        const TScene3DBuildResult result = setup.Build();
        benchmark::DoNotOptimize(result);
    }
    state.counters["objects"] = double(setup.Scene.GLBase->ChildCount());
    state.counters["terrain_points"] = double(setup.Terrain.Rows()) * setup.Terrain.Cells();
    state.counters["terrain_step_mm"] = setup.Terrain.TerrainStep;
}

void BM_BuildTerrain(benchmark::State &state)
{
    BenchScene::TSceneSetup setup(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildTerrainGrid(*setup.Plan, setup.Terrain, 0, {}, nullptr));
        benchmark::DoNotOptimize(
            BuildTerrainMesh(setup.Scene, setup.Terrain, setup.Plan->Preferences().BaseboardColor3D));
    }
    state.counters["terrain_points"] = double(setup.Terrain.Rows()) * setup.Terrain.Cells();
    state.counters["triangles"] = double(setup.Scene.TerrainMesh->Data.TriangleCount());
}

} // namespace SceneBench

BENCHMARK(SceneBench::BM_BuildScene)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneBench::BM_BuildTerrain)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
