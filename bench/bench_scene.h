#pragma once
/** @file bench_scene.h The plan the 3D benches build their scene from: the linked plan with a baseboard, boxes
 *  and standing accessories, and the reset of the settings a scene build reads. */
#include <memory>

#include "bench/bench_plans.h"
#include "figures/fig_acc.h"
#include "figures/fig_rect.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/rail_3d.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/viewer_materials.h"

namespace BenchScene {

/** Returns the linked plan with a baseboard round it, a grounded box and a standing accessory every 500 pieces. */
inline std::unique_ptr<TRailway> MakeScenePlan(int pieces)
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

/** Puts back the settings, plan preferences, 3D profiles and viewer materials a scene build reads. */
inline void Prepare()
{
    ResetSettings();
    ResetPlanPreferences();
    ResetRail3D();
    ResetViewerMaterials();
}

/** The scene plan with what the viewer builds its scene into: the fixed objects, the terrain and the
 *  build input with the viewer's materials. */
struct TSceneSetup {
    std::unique_ptr<TRailway> Plan;
    TScene3DObjects Scene;
    TTerrain Terrain;
    TBuild3DContext Context;
    TScene3DBuildInput Input;

    /** Puts back the settings the build reads and makes the plan of `pieces` pieces. */
    explicit TSceneSetup(int pieces)
    {
        Prepare();
        Plan = MakeScenePlan(pieces);
        CreateScene3DObjects(Scene);
        Context = ViewerBuildContext(false);
        Input.Context = &Context;
    }
    TSceneSetup(const TSceneSetup &) = delete;
    TSceneSetup &operator=(const TSceneSetup &) = delete;

    /** Builds the viewer's scene of the plan, as the viewer does when it opens. */
    TScene3DBuildResult Build() { return Build3DScene(*Plan, Scene, Terrain, Input); }
};

} // namespace BenchScene
