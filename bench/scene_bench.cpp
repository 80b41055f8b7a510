// The 3D scene of generated plans of 1,000, 5,000 and 20,000 pieces: the whole scene build (slab, grid
// markers, every piece, terrain grid and mesh, fitting, figures) and the terrain grid and mesh alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_plans.h"
#include "figures/fig_acc.h"
#include "figures/fig_rect.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_shapes.h"
#include "track/rail_3d.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/viewer_materials.h"

namespace SceneBench {

// The linked plan with a baseboard round it, a grounded box and a standing accessory every 500 pieces.
std::unique_ptr<TRailway> MakeScenePlan(int pieces)
{
    std::unique_ptr<TRailway> plan = BenchPlans::MakeLinkedPlan(pieces);
    float minX, maxX, minY, maxY;
    plan->GetExtents(minX, maxX, minY, maxY, true, false);
    const int32_t m = 100;
    TPlanEdit edit(*plan);
    edit.Baseboard().SetPoints({{int32_t(minX) - m, int32_t(minY) - m}, {int32_t(maxX) + m, int32_t(minY) - m},
                               {int32_t(maxX) + m, int32_t(maxY) + m}, {int32_t(minX) - m, int32_t(maxY) + m}});
    TRailAccessory tree;
    tree.Name = QStringLiteral("Tree");
    tree.Enabled = 1;
    tree.Height = 40;
    for (int i = 0; i < pieces / 500; ++i) {
        const double x = minX + (i * 997) % int(maxX - minX + 1), y = minY + 100 + (i % 20) * 200;
        auto box = std::make_unique<TFigRect>(x, y, 0, clGray, 0, 60, 40, 30);
        box->Grounded = true;
        plan->AddFigure(std::move(box), true);
        tree.Points = {{x + 80, y}, {8, 0}, {0, 8}, {-8, 0}};
        plan->AddFigure(std::make_unique<TFigAcc>(TRailAccessories{tree}, x + 80, y, false), true);
    }
    edit.Keep();
    return plan;
}

void Prepare()
{
    ResetSettings();
    ResetPlanPreferences();
    ResetRail3D();
    ResetViewerMaterials();
}

void BM_BuildScene(benchmark::State &state)
{
    Prepare();
    const std::unique_ptr<TRailway> plan = MakeScenePlan(int(state.range(0)));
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
    Prepare();
    const std::unique_ptr<TRailway> plan = MakeScenePlan(int(state.range(0)));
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
