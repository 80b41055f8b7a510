/*
 * Turns a plan into the tree of 3D objects that the viewer draws. CreateScene3DObjects must run
 * first, because both Build3DScene and Build3DBaseboardAndGrid write through the pointers it fills
 * in. A build then empties the layout root GLBase, shapes the slab and its markers, adds the
 * pieces, adds the terrain if the plan asks for it, and adds the figures last, since their lift
 * comes from the finished terrain. Plan lengths are in mm and one scene unit is 100 mm, hence the
 * many factors of 0.01. The tags kept in the scene lead from an object back to its piece or
 * figure.
 */
#include "viewer3d/scene_build.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "figures/fig_acc.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "switchwork/rail_container.h"
#include "track/build_context_3d.h"
#include "track/rail_3d.h"
#include "track/track_profiles.h"
#include "viewer3d/terrain_fitting.h"

namespace SceneBuildImpl {

// Default colour and height of the baseboard slab before the first build.
const QVector4D SlabColour(0.137255f, 0.656863f, 0.137255f, 1.0f);
constexpr float SlabStartHeight = 0.05f;

// Thresholds of the wait window and its progress bar.
constexpr int32_t WaitWindowItems = 1000;
constexpr int32_t WaitWindowOldObjects = 500;
constexpr int32_t ProgressPieces = 1500;
constexpr int32_t ObjectsMessageFigures = 250;
// Baseboards larger than this (square mm) get no grid markers.
constexpr double MaxMarkedArea = 100000000.0;

// Gives every object of a subtree without an owner the tag.
void TagUntagged(TSceneObject &object, TSceneTagObject *tag)
{
    if (!object.TagObject)
        object.TagObject = tag;
    for (const auto &child : object.Children())
        TagUntagged(*child, tag);
}

// Side of a grid marker cube (plan mm) from the plan's smallest gauge and the length unit.
double MarkerSide(const TRailway &plan)
{
    // Gauge 12 gives (12 + 18) / 30 = 1, so the side is 2.5 mm with metric units and 3 mm
    // otherwise. The lower limit takes over below gauge 6 in metric and below gauge 7 otherwise.
    const double k = Settings.UnitsMm ? 2.5 : 3.0;
    const double least = Settings.UnitsMm ? 2.0 : 2.5;
    return std::max((plan.MinGauge() + 18) / 30 * k, least);
}

void AddMarker(TSceneObject &parent, double x, double y, double side, const QVector4D &colour)
{
    auto *cube = parent.AddNewChild<TSceneCube>();
    // The side arrives in plan mm and is scaled here, while x and y are scene units already.
    cube->CubeWidth = float(side * 0.01);
    cube->CubeHeight = float(side * 0.01);
    cube->CubeDepth = float(3 * side * 0.01);
    cube->Parts = uint8_t(cpAll & ~cpFront);
    cube->Mat().Front.Diffuse = colour;
    cube->Position = QVector3D(float(x), float(y), 0);
}

// The grid step doubled until the grid over a box of the given size (scene units) has at most
// MaxGridMarkers points.
double BoundedStep(double step, double width, double height)
{
    // A zero step would stay zero however often it is doubled, so the loop below would not end.
    // The callers take the 0 returned here as "no grid".
    if (!(step > 0) || !std::isfinite(step))
        return 0;
    // Over a 40 by 40 box a step of 0.1 would give 401 · 401 points, and 0.2 still gives 201 · 201
    // = 40401. So the step ends at 0.4 with 101 · 101 = 10201.
    while ((width / step + 1) * (height / step + 1) > double(MaxGridMarkers))
        step *= 2;
    return step;
}

// Which objects of the plan a layer-aware build leaves out.
bool LayerShown(const TRailway &plan, int32_t layer)
{
    return !Settings.LayersIn3D || plan.IsLayerVisible(layer);
}

} // namespace SceneBuildImpl

using namespace SceneBuildImpl;

TRail *PieceOfTag(TSceneTagObject *tag)
{
    if (!tag)
        return nullptr;
    // The tag is either a record that points to the piece or the piece itself, so both casts are
    // needed.
    if (auto *pieceTag = dynamic_cast<TScenePieceTag *>(tag))
        return pieceTag->Piece;
    return dynamic_cast<TRail *>(tag);
}

const TFigure *FigureOfTag(TSceneTagObject *tag)
{
    // A null tag needs no check of its own, as dynamic_cast turns it into a null pointer.
    if (auto *figureTag = dynamic_cast<TSceneFigureTag *>(tag))
        return figureTag->Figure;
    return nullptr;
}

void CreateScene3DObjects(TScene3DObjects &scene)
{
    // Assigning the new root destroys an earlier tree while its tags still exist; the tags are
    // cleared at the end, when no object points to them any more.
    scene.Root = std::make_unique<TSceneDummyCube>();
    scene.GLCenter = scene.Root->AddNewChild<TSceneDummyCube>();
    scene.GLBaseboard = scene.GLCenter->AddNewChild<TSceneExtrusionSolid>();
    scene.GLBaseboard->SetPitchAngle(-90);
    scene.GLBaseboard->Parts = espOutside | espStartPolygon | espStopPolygon;
    scene.GLBaseboard->MinSmoothAngle = 5;
    scene.GLBaseboard->Height = SlabStartHeight;
    scene.GLBaseboard->Mat().Front.Diffuse = SlabColour;
    // As a child of the slab the grid inherits its turn and position, so markers use the same flat
    // x and y coordinates as the slab's contour.
    scene.GLGrid = scene.GLBaseboard->AddNewChild<TSceneDummyCube>();
    scene.GLBase = scene.GLCenter->AddNewChild<TSceneDummyCube>();
    scene.GLTarget = scene.GLCenter->AddNewChild<TSceneDummyCube>();
    scene.TargetCone = scene.GLTarget->AddNewChild<TSceneCylinder>();
    scene.TargetCone->Height = 3;
    scene.TargetCone->BottomRadius = 0.25f;
    scene.TargetCone->TopRadius = 0;
    scene.TargetCone->Visible = false;
    scene.CamCone = scene.GLCenter->AddNewChild<TSceneCylinder>();
    scene.CamCone->TopRadius = 0;
    scene.CamCone->Visible = false;
    scene.TestCube = scene.GLCenter->AddNewChild<TSceneCube>();
    scene.TestCube->Visible = false;
    scene.GLGrid_Old = scene.GLCenter->AddNewChild<TSceneDummyCube>();
    scene.GLGrid_Old->Visible = false;
    scene.TerrainMesh = nullptr;
    scene.Tags.clear();
}

void AddGridMarkers(TSceneObject &parent, double start, double end, double step, double minX, double minY,
                    double maxX, double maxY, double markerSize, const QVector4D &colour)
{
    // The walk covers a square from start to end that is cut by the bounds, so the smaller extent
    // on each axis is what limits the number of markers.
    step = BoundedStep(step, std::min(end - start, maxX - minX), std::min(end - start, maxY - minY));
    if (!(step > 0) || !std::isfinite(start) || !std::isfinite(end))
        return;
    // Whole-number counters keep the walk from drifting and from running forever on a tiny step.
    const int64_t count = int64_t(std::ceil((end - start) / step));
    int32_t made = 0;
    for (int64_t i = 0; i < count; ++i) {
        const double x = start + double(i) * step;
        if (!(minX < x && x < maxX))
            continue;
        // The end itself is not reached: from −100 to 100 in steps of 1 there are 200 values, the
        // last being 99. Once the limit is met, the remaining columns add nothing.
        for (int64_t j = 0; j < count && made < MaxGridMarkers; ++j) {
            const double y = start + double(j) * step;
            if (minY < y && y < maxY) {
                AddMarker(parent, x, y, markerSize, colour);
                ++made;
            }
        }
    }
}

void AddGridMarkersInPolygon(TSceneObject &parent, const TPoints &outline, double step, double markerSize,
                             const QVector4D &colour)
{
    if (outline.empty())
        return;
    const TRect box = PointsBounds(outline);
    const double minX = box.Left * 0.01, maxX = box.Right * 0.01;
    const double minY = box.Top * 0.01, maxY = box.Bottom * 0.01;
    // The estimate uses the bounding box, so a narrow or L-shaped outline may get a coarser grid
    // than its own area would need.
    step = BoundedStep(step, maxX - minX, maxY - minY);
    if (!(step > 0))
        return;
    // Markers sit on multiples of the step counted from the plan's origin, not from the outline's
    // corner. With a step of 1, bounds of −3.2 and 4.7 give the indices −3 to 4.
    const int64_t i0 = int64_t(std::ceil(minX / step)), i1 = int64_t(std::floor(maxX / step));
    const int64_t j0 = int64_t(std::ceil(minY / step)), j1 = int64_t(std::floor(maxY / step));
    int32_t made = 0;
    for (int64_t i = i0; i <= i1; ++i) {
        for (int64_t j = j0; j <= j1 && made < MaxGridMarkers; ++j) {
            const double x = double(i) * step, y = double(j) * step;
            // The outline is in whole mm, so the point is converted back and rounded before the
            // test.
            const TPoint plan{DRound(x * 100), DRound(y * 100)};
            if (PointInPolygon(outline, plan)) {
                AddMarker(parent, x, y, markerSize, colour);
                ++made;
            }
        }
    }
}

void Build3DBaseboardAndGrid(TRailway &plan, TScene3DObjects &scene)
{
    TSceneExtrusionSolid &slab = *scene.GLBaseboard;
    TSceneObject &grid = *scene.GLGrid;
    // Markers and contour of the previous build go first; otherwise each rebuild would add to
    // them.
    grid.DeleteChildren();
    slab.Contours.clear();
    const double w = plan.MaxRailWidth();
    // The setting counts mm or inches: 4 in inches becomes 101.6 mm.
    const double step = double(Settings.GridStep) * (Settings.UnitsMm ? 1.0 : 25.4);
    const double side = MarkerSide(plan);
    const QVector4D colour = WinColorToVector(Settings.GridColor3D);

    if (std::as_const(plan).Baseboard().PointCount() > 0) {
        // The slab follows the outline without its repeated corners; the plan's own outline is left
        // as it is (viewing never changes the plan).
        TBaseboard board;
        board.SetPoints(std::as_const(plan).Baseboard().GetPoints());
        board.RemoveDuplicatePoints();
        const TPoints outline = board.GetPoints();
        float minX, maxX, minY, maxY;
        board.GetBounds(minX, maxX, minY, maxY);
        const float cx = float(-(double(minX) + maxX) / 2 * 0.01), cz = float(-(double(minY) + maxY) / 2 * 0.01);
        // Moves the middle of the outline to the centre of the scene. An outline from X 0 to 2000
        // mm has its middle at 1000, so the slab shifts by −10. Plan Y goes to scene z because the
        // slab lies flat.
        slab.Position.setX(cx);
        slab.Position.setZ(cz);
        TContour2D &contour = slab.AddContour();
        for (const TPoint &p : outline)
            contour.emplace_back(p.X * 0.01, p.Y * 0.01);
        // The layout root gets the same shift as the slab, so pieces built at their plan
        // coordinates stay in the right place on it.
        scene.GLBase->Position.setX(cx);
        scene.GLBase->Position.setZ(cz);
        // The area is that of the bounding box: 10 m by 10 m just gets markers, 12 m by 10 m gets
        // none.
        if (std::abs((double(maxX) - minX) * (double(maxY) - minY)) <= MaxMarkedArea)
            AddGridMarkersInPolygon(grid, outline, step / 100, side, colour);
    } else {
        float minX, maxX, minY, maxY;
        plan.GetExtents(minX, maxX, minY, maxY, true, false);
        slab.Position.setX(0);
        slab.Position.setZ(0);
        grid.Position = QVector3D(0, 0, 0);
        // Half the extent plus one rail width as a margin: 2000 mm of track and a width of 30 give
        // (1000 + 30) · 0.01 = 10.3. This contour is centred on the origin already, so the slab
        // stays there and just the layout root is shifted below.
        const double hx = ((double(maxX) - minX) / 2 + w) * 0.01;
        const double hy = ((double(maxY) - minY) / 2 + w) * 0.01;
        TContour2D &contour = slab.AddContour();
        contour = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        scene.GLBase->Position.setX(float(-(double(minX) + maxX) / 2 * 0.01));
        scene.GLBase->Position.setZ(float(-(double(minY) + maxY) / 2 * 0.01));
        // The step setting in mm read as scene units: markers over 100 steps each side of the centre.
        AddGridMarkers(grid, -step, step, step / 100, -hx, -hy, hx, hy, side, colour);
    }
    // A third of the rail width, but at least 0.05: a width of 30 mm gives 0.1, and widths up to
    // 15 mm give the minimum.
    slab.Height = float(std::max(w / 3 * 0.01, 0.05));
}

TScene3DBuildResult Build3DScene(TRailway &plan, TScene3DObjects &scene, TTerrain &terrain,
                                 const TScene3DBuildInput &input)
{
    TScene3DBuildResult result;
    TNoSceneBuildProgress none;
    TSceneBuildProgress &wait = input.Progress ? *input.Progress : none;
    // The pieces read the plan's terrain preference from the context (their tunnel portals).
    TBuild3DContext context = input.Context ? *input.Context : TBuild3DContext();
    // The context is a copy, so the plan's preference replaces the caller's value without changing
    // the caller's object.
    context.Terrain3D = plan.Preferences().Terrain3D;
    // ProcessMessages lets events in during a build, so this function may be called again before
    // it has finished. A window that is already shown turns such a call away before the scene is
    // touched.
    if (wait.IsVisible())
        return {false, 0, 0};

    const int32_t pieces = plan.RailCount();
    // The second test counts the objects left from the last build, which are about to be deleted.
    if (pieces + plan.FigureCount() > WaitWindowItems || scene.GLBase->ChildCount() > WaitWindowOldObjects) {
        wait.Show();
        wait.ProcessMessages();
    }
    // Objects hold plain pointers to their tags, so they are deleted before the tags. The terrain
    // mesh goes with them, which is why its pointer is reset too.
    scene.GLBase->DeleteChildren();
    scene.TerrainMesh = nullptr;
    scene.Tags.clear();
    ResetRail3D();
    if (wait.IsVisible() && pieces > ProgressPieces) {
        wait.StartProgress(pieces);
        wait.ProcessMessages();
    }
    // The markers are built even when hidden.
    scene.GLGrid->Visible = Settings.ShowGrid3D;
    Build3DBaseboardAndGrid(plan, scene);

    std::vector<TRail *> all;
    all.reserve(size_t(pieces));
    for (int32_t i = 0; i < pieces; ++i)
        all.push_back(plan.GetRail(i));
    // Compound pieces give their parts a profile each: a part of another track system keeps its own,
    // and the track parts of a road get theirs.
    PrepareTrackProfiles(all, RailContainerParts);
    const bool progress = wait.IsVisible() && pieces > ProgressPieces;
    for (int32_t i = 0; i < pieces; ++i) {
        TRail *piece = all[size_t(i)];
        if (LayerShown(plan, piece->Layer)) {
            // Whatever Build3D appends from this index on belongs to the piece: if the count goes
            // from 12 to 15, children 12 to 14 are tagged. Objects that the piece tagged itself
            // keep their tag.
            const int first = scene.GLBase->ChildCount();
            piece->Build3D(context, scene.GLBase, 1, -1);
            auto tag = std::make_unique<TScenePieceTag>();
            tag->Piece = piece;
            tag->Index = i;
            for (int c = first; c < scene.GLBase->ChildCount(); ++c)
                TagUntagged(*scene.GLBase->Child(c), tag.get());
            // Moving the unique_ptr leaves the tag at its address, so the pointers just handed out
            // stay valid.
            scene.Tags.push_back(std::move(tag));
            ++result.Pieces;
        }
        // Pieces on hidden layers count as well, because the bar's maximum is the number of all
        // pieces.
        if (progress)
            wait.StepProgress();
    }

    TFittedAccessories fitted;
    const bool manyFigures = plan.FigureCount() > ObjectsMessageFigures;
    const TDefPrefsRec &prefs = plan.Preferences();
    if (prefs.Terrain3D) {
        const QString caption = wait.Caption();
        try {
            result.TerrainFlag = BuildTerrainGrid(plan, terrain, prefs.RenderingQuality, input.Library, &wait);
            if (result.TerrainFlag) {
                BuildTerrainMesh(scene, terrain, prefs.BaseboardColor3D);
                if (manyFigures && wait.IsVisible()) {
                    wait.SetCaption(Translate(QStringLiteral("$ObjectsSetupMsg")));
                    wait.ProcessMessages();
                }
                fitted = FitAccessoryFiguresToTerrain(plan, terrain);
                StoreFittedPitches(plan, fitted);
            } else {
                scene.TerrainMesh = nullptr;
            }
        } catch (...) {
            // A window left open here would make the next call return at the visibility test near
            // the top.
            wait.Close();
            wait.SetCaption(caption);
            wait.RestoreGeometry();
            throw;
        }
        wait.Close();
        wait.SetCaption(caption);
        wait.RestoreGeometry();
    } else {
        scene.TerrainMesh = nullptr;
        const QString caption = wait.Caption();
        if (manyFigures && wait.IsVisible()) {
            wait.SetCaption(Translate(QStringLiteral("$ObjectsSetupMsg")));
            wait.ProcessMessages();
        }
        // Without terrain every accessory figure stands at its own elevation: fitted is left empty.
        wait.Close();
        wait.SetCaption(caption);
    }

    // The flag starts as true, so a plan without terrain gets its figures too; a false result from
    // the terrain build leaves them out.
    if (result.TerrainFlag) {
        for (int32_t i = 0; i < plan.FigureCount(); ++i) {
            const TFigure &figure = plan.ReadFigure(i);
            const auto *acc = dynamic_cast<const TFigAcc *>(&figure);
            // Figures without height have nothing to show in 3D, except accessories, which are
            // built whatever their height.
            if ((figure.GetHeight() == 0 && !acc) || !LayerShown(plan, figure.Layer))
                continue;
            const int first = scene.GLBase->ChildCount();
            // The fits are keyed by the address of the plan's own figure, so the lookup has to
            // come before the copy is made.
            const auto fit = acc ? fitted.find(acc) : fitted.end();
            if (fit != fitted.end()) {
                // The lift, which is not saved with the plan, goes into a throw-away copy that builds the
                // objects, which are then tagged with the plan's figure; the pitch is the plan's own.
                std::unique_ptr<TFigure> copy = acc->CreateCopy();
                auto *accCopy = static_cast<TFigAcc *>(copy.get());
                accCopy->ExtraHeight = fit->second.ExtraHeight;
                accCopy->Build3D(context, scene.GLBase);
            } else {
                figure.Build3D(context, scene.GLBase);
            }
            auto tag = std::make_unique<TSceneFigureTag>();
            tag->Figure = &figure;
            tag->Index = i;
            for (int c = first; c < scene.GLBase->ChildCount(); ++c)
                TagUntagged(*scene.GLBase->Child(c), tag.get());
            scene.Tags.push_back(std::move(tag));
            ++result.Figures;
        }
    }
    wait.Close();
    return result;
}

TTerrainButtonStates UpdateTerrainButtons(bool hasMesh, TTerrainMode checkedMode)
{
    TTerrainButtonStates s;
    // The defaults already describe the state without a mesh: everything disabled and no button
    // down.
    if (!hasMesh)
        return s;
    s.MenuEnabled = true;
    s.AllowAllUp = false;
    s.ButtonsEnabled = true;
    s.DownButton = int32_t(checkedMode);
    return s;
}

std::vector<double> CollectBallastScales(const TLibraries &libraries)
{
    // Scales 87, 160, 87 and 0 give 87 and 160. The order matters where CreateScaledMaterials
    // numbers its copies by position in the list.
    std::vector<double> scales;
    for (const TLibrary &library : libraries)
        if (library.Scale > 0 && std::find(scales.begin(), scales.end(), library.Scale) == scales.end())
            scales.push_back(library.Scale);
    return scales;
}
