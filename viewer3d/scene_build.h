#pragma once
/** @file scene_build.h The 3D scene of the plan: the viewer's fixed scene objects, the baseboard slab
 *  with its grid markers, and the build that lets every piece, the terrain and every figure add its
 *  objects under the layout root. The viewer window owns one TScene3DObjects and one TTerrain and
 *  calls Build3DScene when the plan is to be shown in 3D. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QChar>
#include <QString>

#include "platform/scene3d/scene_object.h"
#include "platform/types.h"
#include "layout/track_libraries.h"
#include "viewer3d/terrain_grid.h"

class TFigure;
class TRail;
class TRailway;
class TSceneCube;
class TSceneCylinder;
class TSceneExtrusionSolid;
class TSceneMesh;
struct TBuild3DContext;

/** The TagObject of the objects of a piece that does not tag its objects itself: it names the piece
 *  and its index in the plan as they were when the scene was built. */
struct TScenePieceTag : TSceneTagObject {
    TRail *Piece = nullptr;  ///< not owned; the plan's piece
    int32_t Index = -1;      ///< index in the plan's piece list
};

/** The TagObject of the objects of a top-level figure. */
struct TSceneFigureTag : TSceneTagObject {
    const TFigure *Figure = nullptr; ///< not owned; the plan's figure
    int32_t Index = -1;              ///< index in the plan's figure list
};

/** Returns the piece an object's TagObject names: the piece itself when it tags its own objects, or
 *  the piece of a TScenePieceTag; nullptr for anything else (figures, trains, none). */
TRail *PieceOfTag(TSceneTagObject *tag);
/** Returns the figure an object's TagObject names; nullptr for anything else. */
const TFigure *FigureOfTag(TSceneTagObject *tag);

/** The viewer's fixed scene objects, named as the window's components. Root owns the tree; every
 *  other member points into it. */
struct TScene3DObjects {
    std::unique_ptr<TSceneDummyCube> Root;     ///< owner of the tree; GLCenter is its only child
    TSceneDummyCube *GLCenter = nullptr;       ///< root of everything below; axes by the view option
    TSceneExtrusionSolid *GLBaseboard = nullptr; ///< the baseboard slab
    TSceneDummyCube *GLGrid = nullptr;         ///< parent of the grid marker cubes, child of GLBaseboard
    TSceneDummyCube *GLBase = nullptr;         ///< layout root: pieces, terrain mesh, figures, trains
    TSceneDummyCube *GLTarget = nullptr;       ///< camera target
    TSceneCylinder *TargetCone = nullptr;      ///< hidden cone in the target
    TSceneCylinder *CamCone = nullptr;         ///< always hidden
    TSceneCube *TestCube = nullptr;            ///< always hidden
    TSceneDummyCube *GLGrid_Old = nullptr;     ///< always hidden
    TSceneMesh *TerrainMesh = nullptr;         ///< the terrain mesh inside GLBase, or none
    bool ShowAxes = false;                     ///< GLCenter shows its axes (the renderer draws them)
    std::vector<std::unique_ptr<TSceneTagObject>> Tags; ///< piece and figure tags of the last build
};

/** Creates the fixed scene objects with their start values (slab height 0.05, green slab colour, the
 *  hidden helpers). */
void CreateScene3DObjects(TScene3DObjects &scene);

/** What the scene and terrain builds show while they run: the wait window, seen from the model. A build
 *  without a window (the bench, the 3D picture export) passes none. */
class TSceneBuildProgress {
public:
    virtual ~TSceneBuildProgress() = default;
    /** Returns whether the wait window is shown. */
    virtual bool IsVisible() const = 0;
    /** Shows the wait window. */
    virtual void Show() = 0;
    /** Closes the wait window. */
    virtual void Close() = 0;
    /** Returns the text of the wait window's panel. */
    virtual QString Caption() const = 0;
    /** Shows a text in the wait window's panel. */
    virtual void SetCaption(const QString &text) = 0;
    /** Sets the progress bar to 0 with the given maximum and shows it (maximum 0: hides it). */
    virtual void StartProgress(int maximum) = 0;
    /** Advances the progress bar by one step. */
    virtual void StepProgress() = 0;
    /** Widens the window for the terrain build (a quarter of its width further left, 1.51 times as
     *  wide); RestoreGeometry puts it back. */
    virtual void WidenForTerrain() = 0;
    /** Puts the window back where and as wide as it was before WidenForTerrain. */
    virtual void RestoreGeometry() = 0;
    /** Lets the window paint and take the Esc key. */
    virtual void ProcessMessages() = 0;
    /** Returns whether the user cancelled (Esc) since the window was last shown. */
    virtual bool Cancelled() const = 0;
};

/** The progress of a build that runs without a wait window: nothing is shown and nothing cancels. */
class TNoSceneBuildProgress final : public TSceneBuildProgress {
public:
    // No window: the builds then skip every step that shows progress.
    bool IsVisible() const override { return false; }
    // No window to show, close, caption, widen or fill: the build's result is all there is.
    void Show() override {}
    void Close() override {}
    QString Caption() const override { return {}; }
    void SetCaption(const QString &) override {}
    void StartProgress(int) override {}
    void StepProgress() override {}
    void WidenForTerrain() override {}
    void RestoreGeometry() override {}
    // The build runs to its end: no window means no events to let through during it.
    void ProcessMessages() override {}
    // No Esc can reach a build that shows no window.
    bool Cancelled() const override { return false; }
};

/** What a scene build reads beside the plan. */
struct TScene3DBuildInput {
    const TBuild3DContext *Context = nullptr; ///< materials and the train flag; none: a plain context
    TSceneBuildProgress *Progress = nullptr;  ///< the wait window; none: nothing is shown
    TTerrainLibrary Library;                  ///< the current library (terrain step of an empty plan)
};

/** Rebuilds the baseboard slab, its grid markers and the position of the layout root from the plan's
 *  outline (or, without one, a slab round the plan's extents) and the 3D grid settings. */
void Build3DBaseboardAndGrid(TRailway &plan, TScene3DObjects &scene);

/** Adds marker cubes to parent at (x, y) for x and y from start while below end in steps of step,
 *  strictly inside the bounds; every value in scene units. At most MaxGridMarkers are made. */
void AddGridMarkers(TSceneObject &parent, double start, double end, double step, double minX, double minY,
                    double maxX, double maxY, double markerSize, const QVector4D &colour);

/** Adds marker cubes to parent at every grid point (multiples of step, scene units) inside the outline
 *  (whole plan mm). At most MaxGridMarkers are made. */
void AddGridMarkersInPolygon(TSceneObject &parent, const TPoints &outline, double step, double markerSize,
                             const QVector4D &colour);

/** The most grid marker cubes one build makes; a finer grid is thinned by doubling its step. */
constexpr int32_t MaxGridMarkers = 40000;

/** Result of Build3DScene. */
struct TScene3DBuildResult {
    bool TerrainFlag = true;  ///< false: the terrain build was cancelled; the viewer is not shown
    int32_t Pieces = 0;       ///< pieces built
    int32_t Figures = 0;      ///< figures built
};

/** Builds the scene of the plan: clears the layout root, builds the slab and grid, every piece (on a
 *  visible layer when layer visibility applies in 3D) with its objects tagged, the terrain grid and
 *  mesh when the plan's terrain preference is on, fits accessory figures, then builds the figures.
 *  The plan is only read: fitted heights and pitches go into the 3D objects, not into the figures. */
TScene3DBuildResult Build3DScene(TRailway &plan, TScene3DObjects &scene, TTerrain &terrain,
                                 const TScene3DBuildInput &input);

/** Builds the terrain mesh from the grid under GLBase, coloured with the plan's 3D baseboard colour,
 *  and brightens the slab; replaces any previous mesh. @return the mesh (also in scene.TerrainMesh) */
TSceneMesh *BuildTerrainMesh(TScene3DObjects &scene, const TTerrain &terrain, TColor baseboardColour);

/** Returns the scales of the loaded libraries that need a ballast work material: every scale above 0,
 *  once (compared exactly), in library order. The viewer makes one "Gravel_Light_Grey" material per
 *  scale from them. */
std::vector<double> CollectBallastScales(const TLibraries &libraries);

/** The terrain display modes (the tags of the terrain buttons and menu items). */
enum class TTerrainMode : int32_t { Visible = 0, Wireframe = 1, Hidden = 2 };

/** Shows the terrain mesh filled, as lines or hidden, and tunnel parts ("Tnl3D") with it. Without a
 *  mesh nothing happens. @return whether anything changed */
bool ChangeTerrainVisibility(TScene3DObjects &scene, TTerrainMode mode);

/** The state of the terrain controls. */
struct TTerrainButtonStates {
    bool MenuEnabled = false;     ///< "Terrain1"
    bool AllowAllUp = true;       ///< of "SB_ShowTerrain_dntr_"
    bool ButtonsEnabled = false;  ///< the three speed buttons
    int32_t DownButton = -1;      ///< the tag of the button shown down; −1 none
};

/** Returns the terrain controls' state: enabled with a mesh, the checked mode's button down. */
TTerrainButtonStates UpdateTerrainButtons(bool hasMesh, TTerrainMode checkedMode);
