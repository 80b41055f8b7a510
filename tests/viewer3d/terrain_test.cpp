// Tests of the terrain: the height grid against heights worked out by hand on a small plan, the grid
// step by quality, the bounds on absurd plans, cancelling, and the mesh made from a grid.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "figures/fig_rect.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "tests/track/joint_record.h"
#include "tests/viewer3d/fake_scene_build_progress.h"
#include "track/straight_rail.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/terrain_grid.h"

namespace TerrainTest {

// Gives the plan's baseboard these corners (none: no outline), without an undo step.
void SetOutline(TRailway &plan, const TPoints &corners)
{
    if (corners.empty())
        plan.ClearBaseboard();
    else
        plan.SetBaseboardPoints(corners);
}

using TrackTest::J;

// Roughness moves a point by at most step / 16 either way.
constexpr float Rough = 10.0f / 16 + 1e-4f;

TRailMetrics Metrics(double gauge = 10)
{
    TRailMetrics m;
    m.Gauge = gauge;
    m.Scale = 100;
    m.SleeperWidth = 20;
    m.SleeperHeight = 2;
    m.SleeperDepth = 3;
    m.RailHeight = 2;
    return m;
}

class TTerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        ResetPlanPreferences();
        ResetRailwayGlobals();
        Plan = std::make_unique<TRailway>();
    }

    // A straight piece from (x, y) running 300 mm towards +X at height z with the given structure.
    TRail &AddStraight(double x, double y, double z, uint8_t structure, double gauge = 10)
    {
        auto piece = std::make_unique<TStraightRail>(QStringLiteral("G"), QStringLiteral("1"), Metrics(gauge),
                                                     J(x, y, 0, z), 300.0, false);
        piece->SetAllHeights(z);
        piece->SetBridgeTunnel(structure);
        TRail &ref = *piece;
        Plan->AddRail(std::move(piece));
        return ref;
    }

    // The grid point nearest a plan point.
    const TTerrainCell &At(double x, double y) const
    {
        const int i = int(std::lround(x / Terrain.TerrainStep)) - Terrain.TerrainOriginX;
        const int j = int(std::lround(y / Terrain.TerrainStep)) - Terrain.TerrainOriginY;
        return Terrain.TerrainGrid.at(size_t(i)).at(size_t(j));
    }

    std::unique_ptr<TRailway> Plan;
    TTerrain Terrain;
};

// A 400 × 300 baseboard with a ground track at 10 mm, a tunnel and a bridge 60 mm up on rows of their
// own, and a grounded box standing at 30 mm; step 10 (quality 3, gauge 10), base height 10 / 100 × 2.
TEST_F(TTerrainTest, GridFollowsGroundTunnelsBridgesAndGroundedFigures)
{
    SetOutline(*Plan, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    TRail &ground = AddStraight(50, 150, 10, 0);
    ASSERT_NEAR(ground.Joints[1].X, 350, 1e-9) << "the piece runs towards +X";
    AddStraight(50, 60, 0, 1);
    AddStraight(50, 240, 60, 2);
    auto box = std::make_unique<TFigRect>(380, 110, 30, clGray, 0, 10, 10, 20);
    box->Grounded = true;
    Plan->AddFigure(std::move(box), true);

    ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, 3, {}, nullptr));
    EXPECT_EQ(Terrain.TerrainStep, 10);
    EXPECT_FLOAT_EQ(Terrain.TerrainBaseHeight, 0.2f);
    // The area snapped outward: one step and the track width below, twice the width above.
    EXPECT_EQ(Terrain.TerrainOriginX, -3);
    EXPECT_EQ(Terrain.TerrainOriginY, -3);
    EXPECT_EQ(Terrain.Rows(), 48);
    EXPECT_EQ(Terrain.Cells(), 38);
    EXPECT_EQ(Terrain.Plan, Plan.get());

    struct Case {
        const char *Name;
        double X, Y;
        uint8_t Kind;
        float Low, High;
    };
    const Case cases[] = {
        {"on the ground track", 200, 150, 0, 10 - Rough, 10 + Rough},
        {"beside the ground track, within the stamp", 200, 170, 0, 10 - Rough, 10 + Rough},
        {"over the tunnel: five gauges above the (base-raised) track", 200, 60, 1, 50.2f - Rough, 50.2f + Rough},
        {"under the bridge: its ground floor", 200, 240, 2, 0.2f, Rough},
        {"the grounded box", 380, 110, 0, 30 - Rough, 30 + Rough},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TTerrainCell &cell = At(c.X, c.Y);
        EXPECT_TRUE(cell.Valid);
        EXPECT_EQ(cell.Kind, c.Kind);
        EXPECT_TRUE(cell.Fixed);
        EXPECT_GE(cell.Height, c.Low);
        EXPECT_LE(cell.Height, c.High);
    }
    EXPECT_FLOAT_EQ(At(200, 240).Ceiling, 40) << "two gauges below the deck";
    EXPECT_FLOAT_EQ(At(200, 60).Floor, 50.2f);

    // Outside the baseboard the points are invalid; the edge squares' inside corners are low and flat.
    EXPECT_FALSE(At(-20, 100).Valid);
    const TTerrainCell &edge = At(10, 100);
    EXPECT_TRUE(edge.Valid);
    EXPECT_TRUE(edge.Border);
    EXPECT_FLOAT_EQ(edge.Height, 0.01f);
    // A free point between the tunnel (50) and the ground track (10) lies between them.
    const TTerrainCell &free = At(200, 100);
    EXPECT_FALSE(free.Fixed);
    EXPECT_GT(free.Height, 10 - Rough);
    EXPECT_LT(free.Height, 50.2f + Rough);
}

// With one ground piece every sample has the same height, so every free point interpolates to it.
TEST_F(TTerrainTest, InterpolationOfEqualSamplesGivesTheirHeightEverywhere)
{
    SetOutline(*Plan, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    AddStraight(50, 150, 10, 0);
    ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, 3, {}, nullptr));
    int freePoints = 0;
    for (const auto &row : Terrain.TerrainGrid) {
        for (const TTerrainCell &c : row) {
            if (!c.Valid || c.Border)
                continue;
            ++freePoints;
            EXPECT_NEAR(c.Height, 10, Rough);
        }
    }
    EXPECT_GT(freePoints, 500);

    // A bridge alone contributes only its floor (0): no point is above 0, so all get 0.1 before roughness.
    Plan = std::make_unique<TRailway>();
    SetOutline(*Plan, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    AddStraight(50, 150, 60, 2);
    ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, 3, {}, nullptr));
    const TTerrainCell &far = At(200, 40);
    EXPECT_FALSE(far.Fixed);
    EXPECT_GE(far.Height, Terrain.TerrainBaseHeight);
    EXPECT_LE(far.Height, 0.1f + Rough);
}

TEST_F(TTerrainTest, StepFollowsTheQualityAndAnEmptyPlanTheLibrary)
{
    struct Case {
        const char *Name;
        double Gauge; // 0: no pieces
        int32_t Quality;
        TTerrainLibrary Library;
        int32_t Step;
    };
    const TTerrainLibrary h0{true, QChar(), 16.5, 87};
    const TTerrainLibrary accessories{true, QLatin1Char('A'), 16.5, 87};
    const Case cases[] = {
        {"H0, quality 3: halves to even", 16.5, 3, {}, 16},
        {"H0, quality 2", 16.5, 2, {}, 21},
        {"H0, quality 4", 16.5, 4, {}, 13},
        {"H0, quality 1", 16.5, 1, {}, 33},
        {"H0, automatic on a small plan", 16.5, 0, {}, 13},
        {"no pieces: the library's gauge", 0, 3, h0, 21},
        {"no pieces, accessory library: standard gauge in its scale", 0, 3, accessories, 21},
        {"no pieces, no library: H0 standard gauge", 0, 3, {}, 21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan = std::make_unique<TRailway>();
        SetOutline(*Plan, {{0, 0}, {600, 0}, {600, 400}, {0, 400}});
        if (c.Gauge > 0)
            AddStraight(50, 150, 0, 0, c.Gauge);
        ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, c.Quality, c.Library, nullptr));
        EXPECT_EQ(Terrain.TerrainStep, c.Step);
    }
    // A quality above 4 keeps the step of the last build.
    AddStraight(50, 150, 0, 0);
    Terrain.TerrainStep = 17;
    ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, 7, {}, nullptr));
    EXPECT_EQ(Terrain.TerrainStep, 17);
}

TEST_F(TTerrainTest, BuildIsBoundedCancellableAndOwnedByItsPlan)
{
    // A stray piece 50 km away: a coarser grid, never one that cannot be allocated.
    SetOutline(*Plan, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    AddStraight(50, 150, 10, 0);
    ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, 3, {}, nullptr));
    SetOutline(*Plan, {});
    AddStraight(50000000, 150, 10, 0);
    ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, 3, {}, nullptr));
    EXPECT_LE(int64_t(Terrain.Rows()) * Terrain.Cells(), MaxTerrainPoints);
    EXPECT_GT(Terrain.TerrainStep, 10);

    // Esc during the interpolation ends the build with false; the window was widened and showed rows.
    Plan = std::make_unique<TRailway>();
    SetOutline(*Plan, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    AddStraight(50, 150, 10, 0);
    TRecordingSceneProgress wait;
    wait.Visible = true;
    wait.CancelAfterFirstStep = true;
    EXPECT_FALSE(BuildTerrainGrid(*Plan, Terrain, 3, {}, &wait));
    EXPECT_EQ(wait.Steps, 1);
    EXPECT_EQ(wait.Maximum, 48);
    EXPECT_EQ(wait.Widened, 1);

    // Plan symbols (gauge 1) get no terrain, and the grid of the earlier build is not kept for them.
    ASSERT_TRUE(BuildTerrainGrid(*Plan, Terrain, 3, {}, nullptr));
    ASSERT_FALSE(Terrain.TerrainGrid.empty());
    auto symbols = std::make_unique<TRailway>();
    std::swap(Plan, symbols);
    AddStraight(50, 150, 0, 0, 1);
    EXPECT_TRUE(BuildTerrainGrid(*Plan, Terrain, 3, {}, nullptr));
    EXPECT_TRUE(Terrain.TerrainGrid.empty());

}

// A grid of rows × cells points of the given heights (row-major), all valid unless listed.
TTerrain SmallGrid(int rows, int cells, const std::vector<float> &heights, std::vector<std::pair<int, int>> invalid = {})
{
    TTerrain t;
    t.TerrainStep = 100;
    t.TerrainOriginX = 1;
    t.TerrainOriginY = -1;
    t.TerrainGrid.assign(size_t(rows), std::vector<TTerrainCell>(size_t(cells)));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cells; ++j)
            t.TerrainGrid[size_t(i)][size_t(j)].Height = heights[size_t(i * cells + j)];
    for (const auto &[i, j] : invalid)
        t.TerrainGrid[size_t(i)][size_t(j)].Valid = false;
    return t;
}

TEST(TTerrainMesh, VertexCountsPositionsAndSmoothedNormals)
{
    TScene3DObjects scene;
    CreateScene3DObjects(scene);
    struct Case {
        const char *Name;
        TTerrain Grid;
        size_t Triangles;
    };
    const std::vector<float> flat(9, 50.0f);
    const Case cases[] = {
        {"3 × 3 all valid", SmallGrid(3, 3, flat), 8},
        {"the middle point cut out", SmallGrid(3, 3, flat, {{1, 1}}), 2},
        {"a corner cut out", SmallGrid(3, 3, flat, {{0, 0}}), 7},
        {"empty grid", TTerrain{}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSceneMesh *mesh = BuildTerrainMesh(scene, c.Grid, 0x00FF00);
        ASSERT_NE(mesh, nullptr) << "an empty grid still makes a mesh";
        EXPECT_EQ(scene.TerrainMesh, mesh);
        EXPECT_EQ(mesh->Data.Positions.size(), 3 * c.Triangles);
        EXPECT_EQ(mesh->Data.Normals.size(), 3 * c.Triangles);
        for (const QVector3D &n : mesh->Data.Normals)
            EXPECT_NEAR((n - QVector3D(0, 1, 0)).length(), 0, 1e-6) << "flat ground faces up";
    }
    int meshes = 0;
    for (const auto &child : scene.GLBase->Children())
        meshes += child.get() == scene.TerrainMesh ? 1 : (child->Kind() == TSceneKind::Mesh ? 100 : 0);
    EXPECT_EQ(meshes, 1) << "a new mesh replaces the old one";

    // Positions in scene units: point (0, 0) at plan ((1 + 0) × 100, (−1 + 0) × 100), height 50 mm.
    TSceneMesh *mesh = BuildTerrainMesh(scene, SmallGrid(3, 3, flat), 0x00FF00);
    EXPECT_EQ(mesh->Data.Positions[0], QVector3D(1.0f, 0.5f, -1.0f));
    EXPECT_EQ(mesh->Data.Colors[0], QVector4D(0, 1, 0, 1));
    // The slab is a sixth lighter than the terrain.
    EXPECT_NEAR(scene.GLBaseboard->Mat().Front.Diffuse.y(), 1 + 1 / 6.25f, 1e-6);
}

TEST(TTerrainMesh, CornerPointsKeepTheirFaceNormalAndInnerPointsAverage)
{
    TScene3DObjects scene;
    CreateScene3DObjects(scene);
    // A ridge along the middle row: heights 0, 100, 0 mm across the rows.
    const TTerrain t = SmallGrid(3, 3, {0, 0, 0, 100, 100, 100, 0, 0, 0});
    TSceneMesh *mesh = BuildTerrainMesh(scene, t, clGreen);
    const auto &pos = mesh->Data.Positions;
    const auto &nrm = mesh->Data.Normals;
    // Vertex 0 is point (0, 0), used only by the first triangle: its own face normal.
    const QVector3D face = QVector3D::normal(pos[0], pos[1], pos[2]);
    EXPECT_NEAR((nrm[0] - face).length(), 0, 1e-6);
    EXPECT_GT(face.y(), 0);
    EXPECT_LT(face.x(), 0) << "the slope up towards the ridge faces back along X";
    // The ridge points mix faces sloping both ways: their mean leans neither way and is not
    // renormalised, so it is shorter than one.
    for (size_t k = 0; k < pos.size(); ++k) {
        if (std::abs(pos[k].y() - 1.0f) < 1e-6f && std::abs(pos[k].z() - 0.0f) < 1e-6f) {
            EXPECT_NEAR(nrm[k].x(), 0, 1e-6);
            EXPECT_LT(nrm[k].length(), 1.0f);
        }
    }
}

TEST(TTerrainMesh, ModesShowFillLinesOrHideAndTakeTunnelsAlong)
{
    TScene3DObjects scene;
    CreateScene3DObjects(scene);
    auto *tunnel = scene.GLBase->AddNewChild<TSceneCube>();
    tunnel->Hint = QStringLiteral("Tnl3D");
    EXPECT_FALSE(ChangeTerrainVisibility(scene, TTerrainMode::Hidden)) << "no mesh: nothing happens";
    EXPECT_TRUE(tunnel->Visible);

    BuildTerrainMesh(scene, SmallGrid(3, 3, std::vector<float>(9, 1.0f)), clGreen);
    struct Case {
        TTerrainMode Mode;
        bool Visible;
        TPolygonMode Polygons;
    };
    for (const Case &c : {Case{TTerrainMode::Wireframe, true, pmLines}, Case{TTerrainMode::Hidden, false, pmLines},
                          Case{TTerrainMode::Visible, true, pmFill}}) {
        SCOPED_TRACE(int(c.Mode));
        EXPECT_TRUE(ChangeTerrainVisibility(scene, c.Mode));
        EXPECT_EQ(scene.TerrainMesh->Visible, c.Visible);
        EXPECT_EQ(tunnel->Visible, c.Visible);
        EXPECT_EQ(scene.TerrainMesh->Mat().PolygonMode, c.Polygons);
    }

    const TTerrainButtonStates none = UpdateTerrainButtons(false, TTerrainMode::Wireframe);
    EXPECT_FALSE(none.MenuEnabled || none.ButtonsEnabled);
    EXPECT_TRUE(none.AllowAllUp);
    EXPECT_EQ(none.DownButton, -1);
    const TTerrainButtonStates some = UpdateTerrainButtons(true, TTerrainMode::Wireframe);
    EXPECT_TRUE(some.MenuEnabled && some.ButtonsEnabled);
    EXPECT_FALSE(some.AllowAllUp);
    EXPECT_EQ(some.DownButton, 1);
}

} // namespace TerrainTest
