// Tests of the scene build: the fixture plans of every piece class and figure kind built under the
// layout root with their tags, the baseboard slab and grid markers, layers, the wait window, and that
// viewing leaves the plan as it was.
#include <functional>
#include <map>
#include <typeinfo>

#include "figures/fig_acc.h"
#include "figures/fig_rect.h"
#include "foundation/settings_rec.h"
#include "layout/library_collections.h"
#include "layout/plan_edit.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "platform/scene3d/scene_tree.h"
#include "switchwork/rail_container.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "tests/layout/plan_file_fixture.h"
#include "tests/track/joint_record.h"
#include "tests/viewer3d/fake_scene_build_progress.h"
#include "track/rail_3d.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/terrain_fitting.h"
#include "viewer3d/viewer_materials.h"

namespace SceneBuildTest {

/** Sets the plan's terrain preference, as the preferences window's OK does. */
void SetTerrain3D(TRailway &plan, bool terrain)
{
    TDefPrefsRec prefs = plan.Preferences();
    prefs.Terrain3D = terrain;
    plan.SetPreferences(prefs);
}
// Gives the plan's baseboard these corners (none: no outline), without an undo step.
void SetOutline(TRailway &plan, const TPoints &corners)
{
    if (corners.empty())
        plan.ClearBaseboard();
    else
        plan.SetBaseboardPoints(corners);
}

void ForEachBelow(TSceneObject &root, const std::function<void(TSceneObject &)> &visit)
{
    for (const auto &child : root.Children()) {
        visit(*child);
        ForEachBelow(*child, visit);
    }
}

// The plan's text as a save would write it.
QByteArray PlanText(const TRailway &plan)
{
    return BuildPlanPayload(GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, false));
}

class TSceneBuildTest : public PlanFileTest::TPlanFileTest {
protected:
    void SetUp() override
    {
        TPlanFileTest::SetUp();
        ResetSettings();
        ResetRail3D();
        ResetViewerMaterials();
        CreateScene3DObjects(Scene);
    }
    void TearDown() override
    {
        Scene = {};
        ResetSettings();
        TPlanFileTest::TearDown();
    }

    void Load(const char *fixture)
    {
        const TPlanReadResult read = LoadPlanFromFile(*Plan, KavroTest::FixturePath(QString::fromLatin1(fixture)), false);
        ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    }

    TScene3DBuildResult Build(TSceneBuildProgress *progress = nullptr)
    {
        TScene3DBuildInput input;
        const TBuild3DContext context = ViewerBuildContext(false);
        input.Context = &context;
        input.Progress = progress;
        return Build3DScene(*Plan, Scene, Terrain, input);
    }

    TScene3DObjects Scene;
    TTerrain Terrain;
};

// Every piece of the fixture plans (plain, flexible, extendable, ramp and road pieces, turnouts,
// crossings, slips, a turntable, a container) and every figure kind adds objects tagged with itself,
// placed where the piece lies on the plan; with terrain the mesh joins them and hides tunnels with it.
TEST_F(TSceneBuildTest, EveryPieceAndFigureAddsTaggedObjectsWhereItLies)
{
    ASSERT_TRUE(StoreNamedJpeg(QStringLiteral("brick"), PlanFileTest::JpegBytes()));
    const QString tree = QStringLiteral(
        "TRailAccessory|Tree|<TREE>|1|||0|0|0|[70;80][4;0][0;4][-4;0]|1|1|1|0|9|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0");
    PutLibraryCollection(QStringLiteral("objects"),
                         {QStringLiteral("Tree=") + QString::fromLatin1(tree.toUtf8().toBase64())});
    const char *fixtures[] = {
        "layout/round_trip_plan.olph",           "layout/round_trip_roads_plan.olph",
        "layout/round_trip_turnouts_plan.olph",  "layout/round_trip_switchwork_plan.olph",
        "layout/round_trip_turntable_plan.olph", "layout/round_trip_rail_container_plan.olph",
        "layout/round_trip_figures_plan.olph",
    };
    for (const char *fixture : fixtures) {
        for (const bool terrain : {false, true}) {
            SCOPED_TRACE(testing::Message() << fixture << (terrain ? " with terrain" : ""));
            Plan = std::make_unique<TRailway>();
            Load(fixture);
            SetTerrain3D(*Plan, terrain);
            const TScene3DBuildResult result = Build();
            EXPECT_TRUE(result.TerrainFlag);
            EXPECT_EQ(result.Pieces, Plan->RailCount());
            int32_t figures = 0;
            for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
                const TFigure &f = Plan->ReadFigure(i);
                figures += (f.GetHeight() != 0 || dynamic_cast<const TFigAcc *>(&f)) ? 1 : 0;
            }
            EXPECT_EQ(result.Figures, figures);
            EXPECT_EQ(Scene.TerrainMesh != nullptr, terrain);

            // Objects per owner, and the box round each piece's objects in the scene frame.
            std::map<const void *, TSceneBounds> boxes;
            int untagged = 0;
            ForEachBelow(*Scene.GLBase, [&](TSceneObject &o) {
                if (&o == Scene.TerrainMesh)
                    return;
                const void *owner = PieceOfTag(o.TagObject);
                if (!owner)
                    owner = FigureOfTag(o.TagObject);
                if (!owner) {
                    ++untagged;
                    return;
                }
                boxes[owner].Include(AbsoluteBounds(o));
            });
            EXPECT_EQ(untagged, 0);
            const QVector3D shift = Scene.GLBase->Position;
            for (int32_t i = 0; i < Plan->RailCount(); ++i) {
                SCOPED_TRACE(testing::Message() << "piece " << i << " " << typeid(Plan->ReadRail(i)).name());
                const TRail &piece = Plan->ReadRail(i);
                const auto box = boxes.find(&piece);
                ASSERT_NE(box, boxes.end()) << "no objects tagged with the piece";
                const QVector3D joint(float(piece.Joints[0].X * 0.01) + shift.x(), 0,
                                      float(piece.Joints[0].Y * 0.01) + shift.z());
                constexpr float slack = 0.05f; // half a sleeper and the rounding of the builders
                EXPECT_GE(joint.x(), box->second.Min.x() - slack);
                EXPECT_LE(joint.x(), box->second.Max.x() + slack);
                EXPECT_GE(joint.z(), box->second.Min.z() - slack);
                EXPECT_LE(joint.z(), box->second.Max.z() + slack);
            }
            for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
                const TFigure &f = Plan->ReadFigure(i);
                if (f.GetHeight() != 0 || dynamic_cast<const TFigAcc *>(&f)) {
                    EXPECT_TRUE(boxes.count(&f)) << "figure " << i << " has no tagged objects";
                }
            }
            if (terrain) {
                ChangeTerrainVisibility(Scene, TTerrainMode::Hidden);
                ForEachBelow(*Scene.GLBase, [](TSceneObject &o) {
                    if (o.Hint == QStringLiteral("Tnl3D")) {
                        EXPECT_FALSE(o.Visible);
                    }
                });
            }
        }
    }
}

// The slab follows the outline, centred with the layout root on the outline's middle; without an
// outline it is a rectangle round the extents grown by the widest track, centred on the origin.
TEST_F(TSceneBuildTest, BaseboardSlabAndGridMarkers)
{
    Settings.UnitsMm = true;
    Settings.GridStep = 100;
    DefaultTrackWidth = 30;
    struct Case {
        const char *Name;
        TPoints Outline;
        QVector3D Position;
        size_t Nodes;
        int Markers;
    };
    const Case cases[] = {
        // Markers at whole metres... of the 100 mm step strictly inside: x 100..900 (the vertical edges
        // are outside), y 0..500 (the top edge counts, the bottom does not).
        {"outline", {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}}, QVector3D(-5, 0, -3), 4, 9 * 6},
        {"outline with a repeated corner", {{0, 0}, {1000, 0}, {1000, 0}, {1000, 600}, {0, 600}}, QVector3D(-5, 0, -3), 4, 9 * 6},
        {"over 100 square metres: no markers", {{0, 0}, {20000, 0}, {20000, 6000}, {0, 6000}}, QVector3D(-100, 0, -30), 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TPlanEdit edit(*Plan);
            edit.Baseboard().Clear();
            for (const TPoint &p : c.Outline)
                edit.Baseboard().AddPoint(p);
            edit.Keep();
        }
        const TPoints before = Plan->Baseboard().GetPoints();
        Build3DBaseboardAndGrid(*Plan, Scene);
        EXPECT_EQ(Scene.GLBaseboard->Position, c.Position);
        EXPECT_EQ(Scene.GLBase->Position, c.Position);
        ASSERT_EQ(Scene.GLBaseboard->Contours.size(), 1u);
        EXPECT_EQ(Scene.GLBaseboard->Contours[0].size(), c.Nodes);
        EXPECT_EQ(Scene.GLGrid->ChildCount(), c.Markers);
        EXPECT_FLOAT_EQ(Scene.GLBaseboard->Height, 0.1f) << "a third of the widest track";
        EXPECT_EQ(Plan->Baseboard().GetPoints(), before) << "viewing leaves the outline alone";
    }
    // The slab lies under the ground: its top at height 0, its outline in the ground plane.
    const TSceneBounds slab = AbsoluteBounds(*Scene.GLBaseboard);
    EXPECT_NEAR(slab.Max.y(), 0, 1e-5);
    EXPECT_NEAR(slab.Min.y(), -0.1, 1e-5);
    EXPECT_NEAR(slab.Size().x(), 200, 1e-3);
    EXPECT_NEAR(slab.Size().z(), 60, 1e-3);

    // A marker is a cube s × s × 3s at a grid point, s = (smallest gauge + 18) / 30 × 2.5, at least 2.
    SetOutline(*Plan, {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}});
    Build3DBaseboardAndGrid(*Plan, Scene);
    const auto *marker = dynamic_cast<const TSceneCube *>(Scene.GLGrid->Child(0));
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->CubeWidth, 0.02f);
    EXPECT_FLOAT_EQ(marker->CubeDepth, 0.06f);
    EXPECT_EQ(marker->Parts & cpFront, 0);

    // A tiny step over a large board is thinned to a bounded count.
    Settings.GridStep = 1;
    SetOutline(*Plan, {{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}});
    Build3DBaseboardAndGrid(*Plan, Scene);
    EXPECT_GT(Scene.GLGrid->ChildCount(), 0);
    EXPECT_LE(Scene.GLGrid->ChildCount(), MaxGridMarkers);

    // Without an outline: a rectangle round the extents grown by the track width, markers strictly inside.
    Settings.GridStep = 100;
    SetOutline(*Plan, {});
    Plan->AddRail(PlanFileTest::Straight(100, 200, 0, 400));
    float minX, maxX, minY, maxY;
    Plan->GetExtents(minX, maxX, minY, maxY, true, false);
    Build3DBaseboardAndGrid(*Plan, Scene);
    EXPECT_EQ(Scene.GLBaseboard->Position, QVector3D(0, 0, 0));
    EXPECT_NEAR(Scene.GLBase->Position.x(), -(minX + maxX) / 2 * 0.01, 1e-5);
    EXPECT_NEAR(Scene.GLBase->Position.z(), -(minY + maxY) / 2 * 0.01, 1e-5);
    const double hx = ((maxX - minX) / 2 + 30) * 0.01, hy = ((maxY - minY) / 2 + 30) * 0.01;
    ASSERT_EQ(Scene.GLBaseboard->Contours[0].size(), 4u);
    EXPECT_NEAR(Scene.GLBaseboard->Contours[0][2].x(), hx, 1e-9);
    EXPECT_NEAR(Scene.GLBaseboard->Contours[0][2].y(), hy, 1e-9);
    ASSERT_GT(Scene.GLGrid->ChildCount(), 0);
    for (const auto &m : Scene.GLGrid->Children()) {
        EXPECT_LT(std::abs(m->Position.x()), hx);
        EXPECT_LT(std::abs(m->Position.y()), hy);
    }
    EXPECT_EQ(Scene.GLGrid->ChildCount(), (2 * int(std::ceil(hx)) - 1) * (2 * int(std::ceil(hy)) - 1));
}

TEST_F(TSceneBuildTest, LargePlansShowProgressAndABuildRunsOnlyOnce)
{
    std::vector<std::unique_ptr<TRail>> pieces;
    for (int i = 0; i < 1600; ++i)
        pieces.push_back(PlanFileTest::Straight((i % 40) * 250.0, (i / 40) * 100.0, 0, 230));
    Plan->AppendRails(std::move(pieces));
    SetTerrain3D(*Plan, true);
    TRecordingSceneProgress wait;
    const TScene3DBuildResult result = Build(&wait);
    EXPECT_TRUE(result.TerrainFlag);
    EXPECT_EQ(wait.Shown, 1);
    EXPECT_FALSE(wait.Visible) << "closed at the end";
    EXPECT_EQ(wait.Steps >= 1600, true);
    EXPECT_EQ(wait.Text, QStringLiteral("ready")) << "the caption is given back";
    EXPECT_EQ(wait.Restored, 1) << "the window is put back where it was";

    // While a wait window shows, a second request does nothing.
    const int objects = Scene.GLBase->ChildCount();
    wait.Visible = true;
    const TScene3DBuildResult again = Build(&wait);
    EXPECT_FALSE(again.TerrainFlag);
    EXPECT_EQ(Scene.GLBase->ChildCount(), objects);
}

TEST_F(TSceneBuildTest, HiddenLayersAndFlatFiguresStayOutAndViewingLeavesThePlanAlone)
{
    using TrackTest::J;
    Plan->AddRail(PlanFileTest::Straight(0, 0, 0, 230));
    Plan->AddRail(PlanFileTest::Straight(0, 100, 0, 230));
    Plan->GetRail(1)->Layer = 1;
    TLayers layers = Plan->Layers();
    layers.resize(2);
    layers[1].Visible = false;
    layers[1].State = TLayerState::Hidden;
    Plan->SetLayers(layers, 0);
    Plan->AddFigure(std::make_unique<TFigRect>(100, 300, 0, clGray, 0, 50, 20, 0), true);  // flat
    Plan->AddFigure(std::make_unique<TFigRect>(200, 300, 0, clGray, 0, 50, 20, 15), true); // a box
    TRailAccessory record;
    record.Name = QStringLiteral("Hut");
    record.Enabled = 1;
    record.Points = {{150, 150}, {20, 0}, {0, 10}, {-20, 0}};
    record.Height = 12;
    Plan->AddFigure(std::make_unique<TFigAcc>(TRailAccessories{record}, 150, 150, false), true);
    Plan->PushUndo();
    const QByteArray before = PlanText(*Plan);

    struct Case {
        bool LayersIn3D;
        int32_t Pieces;
    };
    for (const Case &c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.LayersIn3D);
        Settings.LayersIn3D = c.LayersIn3D;
        SetTerrain3D(*Plan, true);
        const TScene3DBuildResult result = Build();
        EXPECT_EQ(result.Pieces, c.Pieces);
        EXPECT_EQ(result.Figures, 2) << "the flat box is left out, the accessory figure is built";
    }
    // The accessory stands on the terrain (at least its base height), yet its figure is unchanged.
    const auto &hut = static_cast<const TFigAcc &>(Plan->ReadFigure(2));
    EXPECT_EQ(hut.ExtraHeight, 0);
    EXPECT_EQ(PlanText(*Plan), before);
    Plan->PushUndo(); // with the snapshot check on, a changed unmarked figure or piece would throw here
}

// A road vehicle standing on the terrain takes the slope's pitch into its first accessory record when
// the scene is built: one undo step that brings its former pitch back, saved with the plan; a build that
// finds every pitch as it was stores nothing.
TEST_F(TSceneBuildTest, AVehiclesFittedPitchIsStoredInThePlanAsOneUndoStep)
{
    auto road = PlanFileTest::Straight(0, 100, 0, 400);
    road->Metrics.IsPath = 1;
    road->Metrics.RailHeight = 4;
    Plan->AddRail(std::move(road));
    TRailAccessory body;
    body.Name = QStringLiteral("Van");
    body.Enabled = 1;
    body.Points = {{255, 100}, {20, 0}, {0, 10}, {-20, 0}};
    body.Height = 8;
    body.TiltB = 7;
    TRailAccessory car = body;
    car.Name = QStringLiteral("<CAR>");
    car.Height = 100;
    Plan->AddFigure(std::make_unique<TFigAcc>(TRailAccessories{body, car}, 255, 100, false), true);
    Plan->PushUndo();
    SetTerrain3D(*Plan, true);
    const auto pitch = [this] { return static_cast<const TFigAcc &>(Plan->ReadFigure(0)).Records().front().TiltB; };

    const int32_t undoBefore = Plan->UndoTop();
    const QByteArray textBefore = PlanText(*Plan);
    ASSERT_TRUE(Build().TerrainFlag);
    const TFittedAccessories fitted = FitAccessoryFiguresToTerrain(*Plan, Terrain);
    const TFittedAccessory &fit = fitted.at(&static_cast<const TFigAcc &>(Plan->ReadFigure(0)));
    ASSERT_TRUE(fit.HasPitch) << "the van stands on the road";
    ASSERT_NE(fit.Pitch, 7);
    EXPECT_EQ(pitch(), double(fit.Pitch));
    EXPECT_EQ(Plan->UndoTop(), undoBefore + 1);
    EXPECT_NE(PlanText(*Plan), textBefore) << "the pitch is saved with the plan";

    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(pitch(), 7);
    EXPECT_EQ(PlanText(*Plan), textBefore);

    Build();
    EXPECT_EQ(pitch(), double(fit.Pitch));
    const int32_t fittedTop = Plan->UndoTop();
    Build();
    EXPECT_EQ(Plan->UndoTop(), fittedTop) << "nothing to store: no step";
}

// A road laid on the ground shows its surface in 3D: the ground the road shapes stays below the top of the
// road's band at every point of the road, along its middle and its two edges, whatever the lowest height of
// the terrain (set by the smallest gauge of the plan) and on a grade. The roads are those of the shipped
// road library: 75 mm wide, 0.5 mm thick, gauge 40 in 1:87.
TEST_F(TSceneBuildTest, ARoadsSurfaceShowsAboveTheGroundItShapes)
{
    TRailMetrics roadMetrics = KavroTest::H0TrackMetrics(75, 0.5f, 80, 0.5f, 10);
    roadMetrics.Gauge = 40;
    roadMetrics.IsPath = 1;
    struct Case {
        const char *Name;
        double StartHeight, EndHeight;
        bool TrackToo; // an H0 track elsewhere lowers the terrain's base height
    };
    const Case cases[] = {
        {"a road alone", 0, 0, false},
        {"a road beside H0 track", 0, 0, true},
        {"a road on a grade", 0, 12, false},
        {"a road up on the ground", 30, 30, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan->Clear();
        SetTerrain3D(*Plan, true);
        auto owned = std::make_unique<TStraightPath>(QStringLiteral("Road"), QStringLiteral("RD-400"), roadMetrics,
                                                     TrackTest::J(100, 200, 0), 400.0, false);
        owned->SetHeights({{c.StartHeight, spNone}, {c.EndHeight, spNone}});
        const TRail &road = *owned;
        Plan->AddRail(std::move(owned));
        if (c.TrackToo)
            Plan->AddRail(PlanFileTest::Straight(100, 600, 0, 400));
        ASSERT_TRUE(Build().TerrainFlag);
        ASSERT_FALSE(Terrain.TerrainGrid.empty());

        // The band: the box as wide and as thick as the road.
        const TSceneCube *band = nullptr;
        ForEachBelow(*Scene.GLBase, [&](TSceneObject &o) {
            const auto *cube = dynamic_cast<const TSceneCube *>(&o);
            if (cube && PieceOfTag(cube->TagObject) == &road && std::abs(cube->CubeWidth - 0.75f) < 1e-6f &&
                std::abs(cube->CubeHeight - 0.005f) < 1e-6f)
                band = cube;
        });
        ASSERT_NE(band, nullptr);
        // Points of the band's top face, in the layout root's frame (scene units: plan mm × 0.01). Within a
        // grid step of the road's open ends the ground is also that beyond them, which the road leaves alone.
        const QMatrix4x4 toPlan = Scene.GLBase->AbsoluteMatrix().inverted() * band->AbsoluteMatrix();
        const float end = float(Terrain.TerrainStep) / 400;
        int checked = 0;
        for (int k = 0; k <= 20; ++k) {
            for (const float side : {-0.5f, 0.0f, 0.5f}) {
                const float along = end + k / 20.0f * (1 - 2 * end);
                const QVector3D top = toPlan.map(QVector3D(side * band->CubeWidth, band->CubeHeight / 2,
                                                           (along - 0.5f) * band->CubeDepth));
                float ground = 0;
                ASSERT_TRUE(TerrainHeightAt(Terrain, top.x() * 100, top.z() * 100, ground));
                EXPECT_GT(top.y() * 100, ground) << "covered at " << top.x() * 100 << ", " << top.z() * 100;
                ++checked;
            }
        }
        EXPECT_EQ(checked, 63);
    }
}

TEST(CollectBallastScales, EachScaleOnceInLibraryOrder)
{
    TLibraries libraries(5);
    const double scales[] = {87, 0, 160, 87, -1};
    for (size_t i = 0; i < libraries.size(); ++i)
        libraries[i].Scale = scales[i];
    EXPECT_EQ(CollectBallastScales(libraries), (std::vector<double>{87, 160}));
    EXPECT_TRUE(CollectBallastScales({}).empty());
}

// The parts of compound pieces get their roadbed profiles part by part: a part of another scale keeps
// its own gauge however wide the piece's own track is, and the track part of a compound road gets its
// gauge (a road piece itself takes none), so its roadbed has a thickness.
TEST_F(TSceneBuildTest, CompoundPartsGetTheirOwnTrackProfiles)
{
    using TrackTest::J;
    const TRailMetrics h0 = KavroTest::H0TrackMetrics(1, 2, 28, 2, 2.6f);
    TRailMetrics n = KavroTest::H0TrackMetrics(0.6f, 1.2f, 15, 1, 1.5f, QStringLiteral("^"));
    n.Gauge = 9;
    n.Scale = 160;
    TRailMetrics road = KavroTest::H0TrackMetrics(40, 2, 30, 6, 0);
    road.IsPath = 1;
    TRailMetrics tram = h0;
    tram.Gauge = 12;
    tram.Producer = QStringLiteral("^");

    const auto straight = [](const TRailMetrics &m, double length) {
        return std::make_unique<TStraightRail>(QString(), QString(), m, J(0, 0, 0), length, false);
    };
    auto mixed = std::make_unique<TRailContainer>(QStringLiteral("M"), QString(), QString(), h0, J(37.4, 211.9, 0),
                                                  straight(h0, 143.7), TJPList{1, 2}, 0.0f, 0.0f, false);
    mixed->AddPart(straight(n, 88.3), TJPList{3, 4}, 90, 53.1, 0);
    auto lane = std::make_unique<TStraightPath>(QString(), QString(), road, J(0, 0, 0), 164.9, false);
    auto street = std::make_unique<TRailContainer>(QStringLiteral("S"), QString(), QString(), road, J(412.6, 97.2, 31.7),
                                                   std::move(lane), TJPList{1, 2}, 0.0f, 0.0f, false);
    street->AddPart(straight(tram, 164.9), TJPList{3, 4}, 0, 0, 0);
    TRailAccessory hut;
    hut.Name = QStringLiteral("Hut");
    hut.Enabled = 1;
    hut.Points = {{23.7, 41.3}, {11, 0}, {0, 7}, {-11, 0}};
    hut.Height = 3;
    mixed->Accessories.push_back({hut});
    const TRailContainer *piece = mixed.get();
    const TRail *narrowPart = &mixed->GetPart(1);
    const TRail *tramPart = &street->GetPart(1);
    Plan->AddRail(std::move(mixed));
    Plan->AddRail(std::move(street));

    Build();
    EXPECT_EQ(piece->GetPart(0).ProfileGauge, 16.5) << "the piece's own track keeps its gauge";
    EXPECT_EQ(narrowPart->ProfileGauge, 9) << "a part of another scale is not sized by the piece's track";
    EXPECT_EQ(tramPart->ProfileGauge, 12) << "the track part of a road gets its own gauge";

    // The piece's accessories stand level with its own track, on the profile of its reference part.
    const TSceneObject *hutCube = nullptr;
    ForEachBelow(*Scene.GLBase, [&](TSceneObject &object) {
        const auto *prism = dynamic_cast<const TSceneExtrusionSolid *>(&object);
        if (prism && std::abs(prism->Height - 0.03f) < 1e-6f)
            hutCube = prism->Parent();
    });
    ASSERT_NE(hutCube, nullptr);
    EXPECT_NEAR(hutCube->Position.y(), (16.5 / 4 + 1) * 0.01, 1e-6);

    // The tram part's roadbed is as thick as its gauge gives: a third of it, top to bottom.
    int32_t beds = 0;
    ForEachBelow(*Scene.GLBase, [&](TSceneObject &object) {
        const auto *bed = dynamic_cast<const TSceneExtrusionSolid *>(&object);
        if (!bed || bed == Scene.GLBaseboard || bed->Parent() == hutCube || bed->Contours.empty() ||
            bed->Contours[0].size() != 4)
            return;
        float low = 1e9f, high = -1e9f;
        for (const auto &node : bed->Contours[0]) {
            low = std::min(low, float(node.y()));
            high = std::max(high, float(node.y()));
        }
        EXPECT_GT(high - low, 0.02f) << "a roadbed of some thickness";
        ++beds;
    });
    EXPECT_EQ(beds, 3) << "one roadbed per track part";
}

} // namespace SceneBuildTest
