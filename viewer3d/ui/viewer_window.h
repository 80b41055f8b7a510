#pragma once
/** @file viewer_window.h The 3D viewer window ("Form_3DViewer"): the scene view with its orbit camera,
 *  mouse, wheel and key handling, the light and its slider, full screen, snapshots, the menus it
 *  builds itself, and the settings and plan preferences opened on the viewer's own pages.
 *
 *  The window owns the plan's scene objects (Scene) and terrain grid (Terrain) and shows them from
 *  the start; SetScene shows another tree instead (tests). The simulation's parts (train control frame, cab camera,
 *  throttle, turnouts clicked in the scene) are reached through TViewerHooks; a hook that is not set
 *  does nothing. */
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <QMainWindow>
#include <QOpenGLWidget>
#include <QList>
#include <QPointer>
#include <span>

#include "foundation/plan_preferences.h"
#include "foundation/run_mode.h"
#include "viewer3d/camera.h"
#include "viewer3d/render_view.h"
#include "viewer3d/scene_build.h"
#include "viewer3d/scene_tree.h"
#include "viewer3d/terrain_grid.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSlider;
class QSplitter;
class QStatusBar;
class QToolButton;
class TForm_3DViewer;
struct TViewerCommand;
class TRail;
class TSceneDummyCube;
class TSceneObject;
class TSceneRenderer;
struct TRenderStats;

/** The scene view ("GLSceneViewer"): draws the window's scene through the renderer and hands its
 *  mouse, wheel and key events to the window. */
class TViewerSceneView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TViewerSceneView(TForm_3DViewer &form, QWidget *parent = nullptr);
    ~TViewerSceneView() override;

    /** Returns the renderer (statistics, scene changes). */
    TSceneRenderer &Renderer() { return *FRenderer; }
    /** Returns the view of the last frame (matrices used for picking). */
    const TRenderView &LastView() const { return FLastView; }
    /** Returns the view a frame of the current camera and light would be drawn with for a size. */
    TRenderView CurrentView(const QSize &size) const;
    /** Renders the scene once, at once, and freezes the view: until Melt, the view's own repaints show
     *  that picture again instead of rendering (a run renders exactly once per frame). */
    void RenderFrame();
    /** Ends the freeze: repaints render again. */
    void Melt();
    /** Returns whether the view is frozen. */
    bool Frozen() const { return FFrozen; }
    /** Returns how many times the scene was rendered since the view was made. */
    int64_t Renders() const { return FRenders; }
    /** Returns the renderer and version of the view's rendering context as "renderer (version)",
     *  "(unknown)" without a vendor string, or empty before the context was made. The system report reads
     *  it from the view that made its context last. */
    QString RendererName();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TForm_3DViewer &FForm;
    std::unique_ptr<TSceneRenderer> FRenderer;
    TSceneDetailVisibility FDetail; ///< the detail objects of the layout root, kept between frames
    TRenderView FLastView;
    bool FFrozen = false;      ///< repaints keep the last picture
    int64_t FRenders = 0;

    void RenderScene();
};

/** What the viewer asks of the simulation and the main window; unset hooks do nothing. */
struct TViewerHooks {
    std::function<void()> SwitchPowerOff;           ///< releases the power button and stops the run
    std::function<void()> TogglePower;              ///< P: toggles and clicks the power button
    std::function<void()> Reverse;                  ///< D: reverses the driving direction
    std::function<void()> Stop;                     ///< space: the stop button
    std::function<void(int)> ChangeThrottle;        ///< throttle by a step (±10 wheel, ±5 keys)
    std::function<void()> ToggleRealScaleSpeed;     ///< V: speedometer in real scale
    std::function<void(bool muted)> MuteSound;      ///< silences the run's sounds during a snapshot, or not
    std::function<bool(TRail &, bool leftButton)> OperatePiece; ///< a click on a piece; true when used
    /** A left click on an object of no piece with the power on (a vehicle's coupler or body); true when used. */
    std::function<bool(const TSceneObject &)> OperateObject;
    std::function<int()> LocoCount;                 ///< locomotives of the layout
    std::function<void(TOrbitCamera &)> PlaceCabCamera; ///< puts the cab camera on the first locomotive
    std::function<void()> RebuildBaseboardAndGrid;  ///< rebuilds the baseboard slab and grid markers
    std::function<void(int)> ChangeTerrainVisibility; ///< 0 shown, 1 wire frame, 2 hidden
    /** Runs the settings window limited to sections, opened on page; true when confirmed (OK). */
    std::function<bool(const QStringList &sections, const QString &page)> RunSettings;
    /** Runs the plan's 3D preferences; true when confirmed (OK). */
    std::function<bool()> RunPreferences;
    /** Returns the preferences of the plan the viewer shows (unset: the built-in defaults). */
    std::function<TDefPrefsRec()> PlanPreferences;
};

/** The viewer's own menus, items and tool-bar buttons, kept where the window made them. */
struct TViewerControls {
    QPointer<QMenu> FileMenu, ViewMenu, ToolsMenu;
    QPointer<QMenu> ZoomMenu;    ///< "Zoom1_dntr_", rebuilt at every showing with the main window's captions
    QPointer<QMenu> TerrainMenu; ///< "Terrain1"
    QPointer<QAction> Snapshot, Preferences, Close, ShowAxes, Center, Fullscreen, Settings;
    QPointer<QAction> VisibleTerrain, WireframedTerrain, InvisibleTerrain;
    QPointer<QAction> ZoomIn, ZoomOut; ///< the zoom menu's items of the last build
    QPointer<QAction> Message;         ///< the menu bar's message item while a run locks the menus
    QPointer<QToolButton> SnapshotButton, AxesButton, ZoomInButton, ZoomOutButton, CenterButton, CloseButton;
    QPointer<QToolButton> ShowTerrainButton, WireframeButton, HideTerrainButton;
    /** Switches between the orbit and the cab camera while trains run ("SB_CameraMode"). */
    QPointer<QToolButton> CameraModeButton;
};

/** The 3D viewer window. */
class TForm_3DViewer : public QMainWindow {
    Q_OBJECT
public:
    /** Follows the train-running mode and its power (not owned; it must outlive the window). */
    explicit TForm_3DViewer(const TRunMode &mode = ProgramRunMode(), QWidget *parent = nullptr);
    ~TForm_3DViewer() override;

    /** Returns the train-running mode the viewer follows (the 3D build reads it too). */
    const TRunMode &RunMode() const { return Mode; }

    /** Shows a scene: center is the root drawn (GLCenter), base the layout root below it (GLBase);
     *  neither is owned, both must outlive the window's use of them. Marks the scene changed. */
    void SetScene(TSceneObject *center, TSceneObject *base, TSceneObject *grid = nullptr);
    /** Tells the renderer that the scene's objects were rebuilt (added, removed, reshaped). */
    void SceneChanged();
    /** Shows the window modally and returns when it is closed. */
    void ShowModal();
    /** Returns whether the window was closed since ShowModal showed it (a run in it then ends). */
    bool Closing() const { return FClosing; }
    /** Gives the scene's vehicle objects their look in the train-running mode: the locomotive bodies'
     *  pick proxies ("<LBD>") hidden. */
    void RefreshRunVisibility();
    /** Sets the plan's extent (mm) the camera centring and the light use. */
    void SetExtent(double width, double depth) { ExtentW = width, ExtentD = depth; }

    TViewerHooks Hooks;
    /** Asks for the snapshot's file name given the proposed one: the name (empty: cancelled) and the
     *  chosen entry of the type list (1 bitmap, 2 JPEG, 3 PNG). Unset, the save dialog asks. */
    std::function<std::pair<QString, int>(const QString &proposed)> SnapshotFileNameProvider;
    TScene3DObjects Scene;   ///< the plan's scene objects, built by the 3D command
    TTerrain Terrain;        ///< the terrain grid of the last build

    /** Puts the terrain controls in the state the current terrain mesh allows. */
    void UpdateTerrainControls();

    // ---- camera and input ----
    void MoveCamera(double dx, double dy, bool shift, bool ctrl);
    void SetFullScreen(bool on);
    void SetViewportSize(int width, int height);
    /** Called after every camera change; repaints the view. */
    void CameraMoved();
    void GLSceneViewerMouseDown(Qt::MouseButton button, int x, int y);
    void GLSceneViewerMouseMove(Qt::MouseButtons buttons, int x, int y);
    void GLSceneViewerMouseUp();
    /** Handles one wheel step (+1 up, −1 down); overSceneView says where the mouse is. */
    void FormMouseWheel(int steps, bool overSceneView);
    /** Handles a key press; returns whether it was used. */
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void SB_CenterClick();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void Fullscreen1Click();
    void SB_Snapshot_dntr_Click();
    void SB_CameraModeClick();
    /** Returns the object under a point of the scene view (pixels), with the simulation's pick rules
     *  when simulationRules, else everything visible; nullptr for none. */
    TSceneObject *PickAt(const QPoint &point, bool simulationRules) const;

    // ---- set-up, light, settings, menus ----
    void FormShow();
    void PlaceLightSource();
    void TB_LightSrc1Change(int position);
    void Settings1_dntr_Click();
    void Preferences1_dntr_Click();
    /** Returns the preferences of the plan shown (TViewerHooks::PlanPreferences). */
    TDefPrefsRec ShownPlanPreferences() const;
    void SB_AxesClick();
    void ShowAxes1Click();
    void BuildZoomMenu();
    void BuildContextMenu();
    void SetMenuEnabled(bool enabled, const QString &message);
    void MsgMenuItem_dntr_Click();

    /** Returns the window's own menus, items and buttons; the window's code works on these. */
    const TViewerControls &OwnControls() const { return Controls; }
    /** Returns the caption of the close item in the language shown, for other windows that name their close
     *  commands alike: the item of `made` when a viewer is made, else the language's text for the item, else
     *  "&Close". Builds no viewer: it is made only when the user first opens it. */
    static QString CloseCaption(const TForm_3DViewer *made);
    /** Returns the window's own action or menu item of a component name (not the context menu's copies),
     *  or null: for tests and for what addresses a component by its name. */
    QAction *Action(const QString &name) const;
    /** Returns the tool button of a component name, or null (as Action). */
    QToolButton *Button(const QString &name) const;
    /** Returns the camera the view shows now. */
    const TOrbitCamera &CurrentCamera() const { return SimCamShown ? GLSimCam : GLCam; }
    /** Returns the layout root, or null before SetScene. */
    TSceneObject *LayoutRoot() const { return GLBase; }
    TSceneObject *SceneRoot() const { return GLCenter; }

    TOrbitCamera GLCam;
    TOrbitCamera GLSimCam;
    bool SimCamShown = false;         ///< the view shows the cab camera
    TRenderLight GLLightSource;
    QVector4D Background{1, 1, 1, 1};
    TViewerMouse Mouse;
    double ExtentW = 0;               ///< plan mm
    double ExtentD = 0;               ///< plan mm
    /** Set when the window is made and when another plan replaces the shown one: the next showing lays
     *  the window out, puts the light slider to 0 and centres the camera on the plan, and clears it. */
    bool RecentreOnShow = true;
    Qt::WindowStates SavedWindowState;
    QRect SavedBounds;

    QWidget *Panel_Top = nullptr;
    QWidget *Panel_Workspace_dntr_ = nullptr;
    QLabel *Panel_Workspace_Caption = nullptr;
    TViewerSceneView *GLSceneViewer = nullptr;
    QSplitter *Splitter_R = nullptr;   ///< between the workspace and the right panel
    QWidget *Panel_Right = nullptr;
    QLabel *L_Lighting_dntr_ = nullptr;
    QSlider *TB_LightSrc1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QMenu *ContextMenu = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /** The viewer's commands in menu order; each entry makes an item, a menu or a tool-bar button, or an
     *  item and its button twin. */
    static std::span<const TViewerCommand> Commands();
    QAction *ItemOf(const TViewerCommand &command) const;
    QAction *AddItem(QMenu *menu, const TViewerCommand &command);
    QToolButton *AddButton(const TViewerCommand &command);
    void BuildControls();
    void BuildMenus();
    void RefreshButtonTips();
    QAction *TerrainItem(int mode) const;
    QToolButton *TerrainButton(int mode) const;
    int CheckedTerrainMode() const;
    void Close1Click() { close(); }
    /** Returns the main window's caption of a component name without its accelerator mark; empty when the
     *  main window has no such item. */
    static QString MainWindowCaption(const QString &name);
    void FormResize();
    void UpdateAxes();
    void ChangeTerrainMode(int mode);
    void ApplyChangedSettings(const struct TViewerSettingsMemo &before);
    bool RollingStockMode() const { return Mode.On(); }
    /** Gives the keyboard focus to the train control frame ("F_TrainCtrl2") on the right panel; false
     *  when the panel holds none. */
    bool FocusTrainControl();
    bool PowerOn() const { return Mode.PowerOn(); }

    const TRunMode &Mode;

    TSceneObject *GLCenter = nullptr;
    TSceneObject *GLBase = nullptr;
    TSceneObject *GLGrid = nullptr;
    std::unique_ptr<TSceneObject> FAxes;    ///< the axes while no scene holds them
    TSceneObject *FAxesShown = nullptr;     ///< the axes as a child of GLCenter
    QMenuBar *FMenuBar = nullptr;
    TViewerControls Controls;
    QList<QPointer<QObject>> ContextMenuParts;  ///< the context menu's copies and submenu of the last build
    class QEventLoop *FModalLoop = nullptr;
    bool FClosing = false;
};
