/** @file viewer_window.cpp The 3D viewer window: controls, camera input, light, settings and menus. */
#include "viewer3d/ui/viewer_window.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QToolButton>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/menu_shortcuts.h"
#include "icons/icon_images.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "foundation/ui/window_texts.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"
#include "track/rail.h"
#include "viewer3d/scene_tree.h"
#include "viewer3d/viewer_lighting.h"
#include "viewer3d/ui/scene_renderer.h"

namespace ViewerWindowImpl {

QVector4D ColourVector(TColor colour)
{
    // TColor keeps red in the low byte.
    return QVector4D((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, 1);
}

// The caption of a main-window action or menu without its hot-key mark; empty when it does not exist.
QString MainWindowCaption(const char *name)
{
    QObject *object = FindComponentByPath(QStringLiteral("Form_Main.") + QLatin1String(name));
    auto *action = qobject_cast<QAction *>(object);
    if (!action)
        return QString();
    QString text = action->text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// The glyph size of the tool bar's buttons, in pixels: the main window's tool buttons show the same.
constexpr int ToolGlyphSize = 22;

// Three thin bars from the origin along +X (red), +Y (green) and +Z (blue), one unit long.
std::unique_ptr<TSceneObject> MakeAxes()
{
    auto axes = std::make_unique<TSceneDummyCube>();
    axes->Hint = QStringLiteral("Axes");
    const QVector3D directions[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        auto *bar = axes->AddNewChild<TSceneCube>();
        bar->CubeWidth = i == 0 ? 1 : 0.02f;
        bar->CubeHeight = i == 1 ? 1 : 0.02f;
        bar->CubeDepth = i == 2 ? 1 : 0.02f;
        bar->Position = directions[i] * 0.5f;
        TSceneFaceProperties &face = bar->Mat().Front;
        face.Diffuse = QVector4D(0, 0, 0, 1);
        face.Emission = QVector4D(directions[i], 1);
    }
    return axes;
}

// Gives every route arrow below a piece's model, at any depth, the colour (the arrows of switchwork sit
// in the models of its sections).
void ColourRouteArrows(TSceneObject &model, const QVector4D &colour)
{
    for (const auto &mark : model.Children()) {
        if (mark->Hint != QLatin1String("R3D")) {
            ColourRouteArrows(*mark, colour);
            continue;
        }
        if (TSceneObjectMaterial *m = mark->Material()) {
            m->Front.Diffuse = colour;
            m->Front.Emission = colour;
        }
    }
}

} // namespace ViewerWindowImpl

/** The settings the viewer's settings command compares before and after. */
struct TViewerSettingsMemo {
    bool Separators = false;
    bool Sleepers = false;
    bool Grid = false;
    int LightPosition = 0;
    TColor TurnoutRoutes = 0;
};

// ---------------------------------------------------------------------------------------------------------
// The scene view

TViewerSceneView::TViewerSceneView(TForm_3DViewer &form, QWidget *parent)
    : QOpenGLWidget(parent), FForm(form), FRenderer(std::make_unique<TSceneRenderer>())
{
    setObjectName(QStringLiteral("GLSceneViewer"));
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setSamples(4);
    setFormat(format);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
}

TViewerSceneView::~TViewerSceneView()
{
    makeCurrent();
    FRenderer.reset();
    doneCurrent();
}

TRenderView TViewerSceneView::CurrentView(const QSize &size) const
{
    TRenderView view;
    const TRenderCamera camera = FForm.CurrentCamera().RenderCamera();
    view.ViewMatrix = camera.ViewMatrix();
    view.ProjectionMatrix = camera.ProjectionMatrix(size.height() > 0 ? float(size.width()) / size.height() : 1.0f);
    view.Background = FForm.Background;
    view.Lights = {FForm.GLLightSource};
    return view;
}

void TViewerSceneView::initializeGL()
{
    FRenderer->Initialize();
}

void TViewerSceneView::paintGL()
{
    // Frozen, the framebuffer keeps the last frame's picture (partial updates) and shows it again.
    if (!FFrozen)
        RenderScene();
}

void TViewerSceneView::RenderScene()
{
    ++FRenders;
    if (TSceneObject *base = FForm.LayoutRoot())
        BeforeRenderDetail(FDetail, *base, FForm.CurrentCamera().Position);
    const QSize size(int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
    FLastView = CurrentView(size);
    FRenderer->Render(FLastView, size);
}

// The frame is rendered into the view's framebuffer at once, whether or not the window system asks for
// a paint now; the paint that follows only shows it.
void TViewerSceneView::RenderFrame()
{
    if (!isValid())
        return;
    if (!FFrozen) {
        // The picture must survive the repaints that do not render.
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
        FFrozen = true;
    }
    makeCurrent();
    RenderScene();
    update();
}

void TViewerSceneView::Melt()
{
    if (!FFrozen)
        return;
    FFrozen = false;
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
    update();
}

void TViewerSceneView::mousePressEvent(QMouseEvent *event)
{
    FForm.GLSceneViewerMouseDown(event->button(), int(event->position().x()), int(event->position().y()));
}

void TViewerSceneView::mouseMoveEvent(QMouseEvent *event)
{
    FForm.GLSceneViewerMouseMove(event->buttons(), int(event->position().x()), int(event->position().y()));
}

void TViewerSceneView::mouseReleaseEvent(QMouseEvent *)
{
    FForm.GLSceneViewerMouseUp();
}

void TViewerSceneView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        FForm.FormMouseWheel(delta > 0 ? 1 : -1, true);
    event->accept();
}

void TViewerSceneView::keyPressEvent(QKeyEvent *event)
{
    if (!FForm.FormKeyDown(event->key(), event->modifiers(), event->text()))
        QOpenGLWidget::keyPressEvent(event);
}

void TViewerSceneView::contextMenuEvent(QContextMenuEvent *event)
{
    // GLSceneViewerContextPopup: the pop-up menu at the mouse cursor.
    if (FForm.ContextMenu)
        FForm.ContextMenu->popup(event->globalPos());
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------
// Creation

TForm_3DViewer::TForm_3DViewer(const TRunMode &mode, QWidget *parent) : QMainWindow(parent), Mode(mode)
{
    setObjectName(QStringLiteral("Form_3DViewer"));
    setWindowTitle(QStringLiteral("3D Viewer"));
    GLSimCam.FocalLength = CabCameraFocalLength;
    GLSimCam.DepthOfView = 100;
    GLLightSource.Position = QVector3D(25, 50, 25);
    GLLightSource.ConstantAttenuation = 1;
    GLLightSource.Specular = QVector4D(1, 1, 1, 1);
    GLLightSource.SpotCutOff = 180;
    FAxes = ViewerWindowImpl::MakeAxes();
    CreateScene3DObjects(Scene);
    Hooks.ChangeTerrainVisibility = [this](int mode) {
        ::ChangeTerrainVisibility(Scene, TTerrainMode(mode));
    };
    BuildControls();
    SetScene(Scene.GLCenter, Scene.GLBase, Scene.GLGrid);
    UpdateTerrainControls();
    // The scene view stays hidden until the window is activated.
    GLSceneViewer->hide();
    FirstShow = true;
}

TForm_3DViewer::~TForm_3DViewer()
{
    SetScene(nullptr, nullptr);
}

QAction *TForm_3DViewer::AddAction(QMenu *menu, const QString &name, const QString &caption, bool checkable)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setCheckable(checkable);
    if (menu)
        menu->addAction(action);
    Actions.insert(name, action);
    return action;
}

QToolButton *TForm_3DViewer::AddButton(const QString &name, const QString &hint, bool checkable)
{
    auto *button = new QToolButton(Panel_Top);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Each button shows the tool-bar icon of its name; the icons are drawn once for the whole program.
    if (ToolbarIcons.Names.isEmpty())
        BuildToolbarIcons();
    button->setIconSize(QSize(ViewerWindowImpl::ToolGlyphSize, ViewerWindowImpl::ToolGlyphSize));
    button->setIcon(ToolbarButtonIcon(name, ViewerWindowImpl::ToolGlyphSize));
    Panel_Top->layout()->addWidget(button);
    Buttons.insert(name, button);
    return button;
}

void TForm_3DViewer::BuildControls()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    Panel_Top = new QWidget(central);
    Panel_Top->setObjectName(QStringLiteral("Panel_Top"));
    auto *row = new QHBoxLayout(Panel_Top);
    row->setContentsMargins(2, 2, 2, 2);
    column->addWidget(Panel_Top);

    connect(AddButton(QStringLiteral("SB_Snapshot_dntr_"), QString()), &QToolButton::clicked, this,
            &TForm_3DViewer::SB_Snapshot_dntr_Click);
    QToolButton *axes = AddButton(QStringLiteral("SB_Axes"), QString(), true);
    axes->setChecked(true);
    connect(axes, &QToolButton::clicked, this, &TForm_3DViewer::SB_AxesClick);
    connect(AddButton(QStringLiteral("SB_ZoomIn_dntr_"), QString()), &QToolButton::clicked, this,
            &TForm_3DViewer::ZoomIn1Click);
    connect(AddButton(QStringLiteral("SB_ZoomOut_dntr_"), QString()), &QToolButton::clicked, this,
            &TForm_3DViewer::ZoomOut1Click);
    const char *terrainButtons[3] = {"SB_ShowTerrain_dntr_", "SB_ShowWireframe_dntr_", "SB_HideTerrain_dntr_"};
    for (int mode = 0; mode < 3; ++mode) {
        QToolButton *b = AddButton(QString::fromLatin1(terrainButtons[mode]), QString(), true);
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, mode] { ChangeTerrainMode(mode); });
    }
    connect(AddButton(QStringLiteral("SB_Center"), QStringLiteral("Center")), &QToolButton::clicked, this,
            &TForm_3DViewer::SB_CenterClick);
    connect(AddButton(QStringLiteral("SB_Close_dntr_"), QString()), &QToolButton::clicked, this, &QWidget::close);
    CameraModeButton = AddButton(QStringLiteral("SB_CameraMode"),
                                         QStringLiteral("Cab camera: the view from the driven locomotive's cab; "
                                                        "click again for the free camera"));
    CameraModeButton->hide();
    connect(CameraModeButton, &QToolButton::clicked, this, &TForm_3DViewer::SB_CameraModeClick);
    row->addStretch(1);
    L_Lighting_dntr_ = new QLabel(QStringLiteral("Light"), Panel_Top);
    L_Lighting_dntr_->setObjectName(QStringLiteral("L_Lighting_dntr_"));
    L_Lighting_dntr_->setTextFormat(Qt::PlainText);
    row->addWidget(L_Lighting_dntr_);
    TB_LightSrc1 = new QSlider(Qt::Horizontal, Panel_Top);
    TB_LightSrc1->setObjectName(QStringLiteral("TB_LightSrc1"));
    TB_LightSrc1->setRange(-1000, 1000);
    TB_LightSrc1->setValue(0);
    TB_LightSrc1->setTickPosition(QSlider::NoTicks);
    TB_LightSrc1->setFocusPolicy(Qt::NoFocus);
    TB_LightSrc1->setFixedWidth(160);
    TB_LightSrc1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the slider puts it back to the middle.
    connect(TB_LightSrc1, &QWidget::customContextMenuRequested, this, [this] { TB_LightSrc1->setValue(0); });
    connect(TB_LightSrc1, &QSlider::valueChanged, this, &TForm_3DViewer::TB_LightSrc1Change);
    row->addWidget(TB_LightSrc1);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    column->addLayout(middle, 1);
    Panel_Workspace_dntr_ = new QWidget(central);
    Panel_Workspace_dntr_->setObjectName(QStringLiteral("Panel_Workspace_dntr_"));
    auto *workspace = new QVBoxLayout(Panel_Workspace_dntr_);
    workspace->setContentsMargins(0, 0, 0, 0);
    Panel_Workspace_Caption = new QLabel(Panel_Workspace_dntr_);
    Panel_Workspace_Caption->setAlignment(Qt::AlignCenter);
    Panel_Workspace_Caption->setTextFormat(Qt::PlainText);
    workspace->addWidget(Panel_Workspace_Caption);
    GLSceneViewer = new TViewerSceneView(*this, Panel_Workspace_dntr_);
    workspace->addWidget(GLSceneViewer, 1);
    middle->addWidget(Panel_Workspace_dntr_, 1);
    Panel_Right = new QWidget(central);
    Panel_Right->setObjectName(QStringLiteral("Panel_Right"));
    Panel_Right->setMaximumWidth(260);
    Panel_Right->hide();
    middle->addWidget(Panel_Right);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);

    // Main menu.
    FMenuBar = menuBar();
    const auto menu = [this](QMenu *parentMenu, const char *name, const char *caption) {
        QMenu *m = parentMenu ? parentMenu->addMenu(QString::fromUtf8(caption))
                              : FMenuBar->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        Actions.insert(QString::fromLatin1(name), m->menuAction());
        return m;
    };
    QMenu *file = menu(nullptr, "File1", "&File");
    QAction *snapshot = AddAction(file, QStringLiteral("Snapshot1"), QStringLiteral("Snapshot..."));
    snapshot->setShortcut(QKeySequence(Qt::Key_F9));
    connect(snapshot, &QAction::triggered, this, &TForm_3DViewer::SB_Snapshot_dntr_Click);
    file->addSeparator();
    PreferencesItem = AddAction(file, QStringLiteral("Preferences1_dntr_"), QStringLiteral("Plan preferences..."));
    connect(PreferencesItem, &QAction::triggered, this, &TForm_3DViewer::Preferences1_dntr_Click);
    file->addSeparator();
    connect(AddAction(file, QStringLiteral("Close1"), QStringLiteral("&Close")), &QAction::triggered, this,
            &QWidget::close);

    QMenu *view = menu(nullptr, "View1", "&View");
    QAction *showAxes = AddAction(view, QStringLiteral("ShowAxes1"), QStringLiteral("Show axes"), true);
    showAxes->setChecked(true);
    connect(showAxes, &QAction::triggered, this, &TForm_3DViewer::ShowAxes1Click);
    view->addSeparator();
    Zoom1_dntr_ = menu(view, "Zoom1_dntr_", "Zoom");
    view->addSeparator();
    QMenu *terrain = menu(view, "Terrain1", "Terrain");
    auto *terrainGroup = new QActionGroup(this);
    const char *terrainNames[3] = {"VisibleTerrain1", "WireframedTerrain1", "InvisibleTerrain1"};
    const char *terrainCaptions[3] = {"Visible", "Wire frame", "Invisible"};
    for (int mode = 0; mode < 3; ++mode) {
        QAction *a = AddAction(terrain, QString::fromLatin1(terrainNames[mode]), QString::fromLatin1(terrainCaptions[mode]),
                               true);
        a->setData(mode);
        terrainGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode] { ChangeTerrainMode(mode); });
    }
    view->addSeparator();
    QAction *center = AddAction(view, QStringLiteral("Center1"), QStringLiteral("Center"));
    center->setShortcut(QKeySequence(Qt::Key_Home));
    connect(center, &QAction::triggered, this, &TForm_3DViewer::SB_CenterClick);
    QAction *fullscreen = AddAction(view, QStringLiteral("Fullscreen1"), QStringLiteral("Full screen"));
    fullscreen->setShortcut(QKeySequence(Qt::Key_F11));
    connect(fullscreen, &QAction::triggered, this, &TForm_3DViewer::Fullscreen1Click);

    QMenu *tools = menu(nullptr, "Tools1", "&Tools");
    connect(AddAction(tools, QStringLiteral("Settings1_dntr_"), QStringLiteral("Settings...")), &QAction::triggered,
            this, &TForm_3DViewer::Settings1_dntr_Click);
    MsgMenuItem_dntr_ = AddAction(nullptr, QStringLiteral("MsgMenuItem_dntr_"), QString());
    FMenuBar->addAction(MsgMenuItem_dntr_);
    MsgMenuItem_dntr_->setVisible(false);
    connect(MsgMenuItem_dntr_, &QAction::triggered, this, &TForm_3DViewer::MsgMenuItem_dntr_Click);
    // The shortcuts work while the menu bar is hidden in full screen.
    for (QAction *a : {snapshot, center, fullscreen})
        addAction(a);

    ContextMenu = new QMenu(this);
    ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    BuildZoomMenu();
    BuildContextMenu();
    for (const QAction *item : FMenuBar->actions())
        if (QMenu *m = item->menu())
            ShowReadableShortcutsInTree(*m);
    ShowReadableShortcutsInTree(*ContextMenu);
}

// ---------------------------------------------------------------------------------------------------------
// Scene

void TForm_3DViewer::SetScene(TSceneObject *center, TSceneObject *base, TSceneObject *grid)
{
    if (GLCenter && FAxesShown)
        FAxes = GLCenter->TakeChild(FAxesShown);
    FAxesShown = nullptr;
    GLCenter = center;
    GLBase = base;
    GLGrid = grid;
    if (GLCenter && FAxes) {
        FAxesShown = GLCenter->AddChild(std::move(FAxes));
        if (Panel_Top)
            UpdateAxes();
    }
    if (GLSceneViewer)
        GLSceneViewer->Renderer().SetScene(GLCenter, GLBase);
}

void TForm_3DViewer::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    FClosing = false;
    if (!isVisible()) {
        // Maximised, as the window system allows; where it does not (or before it does), the window
        // still opens at a size to work in: three quarters of the screen, centred, the first time.
        if (FirstShow) {
            if (const QScreen *screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                resize(area.width() * 3 / 4, area.height() * 3 / 4);
                move(area.center() - rect().center());
            }
        }
        showMaximized();
    }
    QEventLoop loop;
    FModalLoop = &loop;
    loop.exec();
    FModalLoop = nullptr;
}

void TForm_3DViewer::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    FClosing = true;
    if (FModalLoop)
        FModalLoop->quit();
}

void TForm_3DViewer::UpdateTerrainControls()
{
    int checked = 0;
    const char *items[3] = {"VisibleTerrain1", "WireframedTerrain1", "InvisibleTerrain1"};
    for (int m = 0; m < 3; ++m)
        if (Action(QString::fromLatin1(items[m]))->isChecked())
            checked = m;
    const TTerrainButtonStates states =
        UpdateTerrainButtons(GLCenter == Scene.GLCenter && Scene.TerrainMesh, TTerrainMode(checked));
    Action(QStringLiteral("Terrain1"))->setEnabled(states.MenuEnabled);
    const char *buttons[3] = {"SB_ShowTerrain_dntr_", "SB_ShowWireframe_dntr_", "SB_HideTerrain_dntr_"};
    for (int m = 0; m < 3; ++m) {
        QToolButton *b = Button(QString::fromLatin1(buttons[m]));
        b->setEnabled(states.ButtonsEnabled);
        b->setChecked(states.DownButton == m);
    }
}

void TForm_3DViewer::SceneChanged()
{
    GLSceneViewer->Renderer().SceneChanged();
    GLSceneViewer->update();
}

void TForm_3DViewer::UpdateAxes()
{
    const bool on = Button(QStringLiteral("SB_Axes"))->isChecked();
    if (FAxesShown)
        FAxesShown->Visible = on;
    else if (FAxes)
        FAxes->Visible = on;
    GLSceneViewer->update();
}

QAction *TForm_3DViewer::Action(const QString &name) const
{
    return Actions.value(name);
}

QToolButton *TForm_3DViewer::Button(const QString &name) const
{
    return Buttons.value(name);
}

// ---------------------------------------------------------------------------------------------------------
// Camera and input

void TForm_3DViewer::CameraMoved()
{
    GLSceneViewer->update();
}

void TForm_3DViewer::MoveCamera(double dx, double dy, bool shift, bool ctrl)
{
    ::MoveCamera(GLCam, dx, dy, shift, ctrl, Settings.InverseMovement3D);
    CameraMoved();
}

TSceneObject *TForm_3DViewer::PickAt(const QPoint &point, bool simulationRules) const
{
    if (!GLCenter)
        return nullptr;
    const QSize size = GLSceneViewer->size().isEmpty() ? QSize(1, 1) : GLSceneViewer->size();
    const TRenderView view = GLSceneViewer->CurrentView(size);
    const TPickRay ray = PickRayAt(view.ViewMatrix, view.ProjectionMatrix, size, QPointF(point) + QPointF(0.5, 0.5));
    if (simulationRules && GLBase) {
        // Only the layout is looked at, with the simulation's rules; the scene stays as it is.
        return PickObject(*GLBase, ray.Origin, ray.Direction, ViewerPickFilter(*GLBase, Settings.ShowSleepers3D)).Object;
    }
    const TSceneObject *axes = FAxesShown;
    return PickObject(*GLCenter, ray.Origin, ray.Direction,
                      [axes](const TSceneObject &o) { return &o == axes ? TPickRule::Skip : TPickRule::Default; })
        .Object;
}

void TForm_3DViewer::GLSceneViewerMouseDown(Qt::MouseButton button, int x, int y)
{
    bool consumed = false;
    if (RollingStockMode() && PowerOn() && (button == Qt::LeftButton || button == Qt::RightButton)) {
        TSceneObject *picked = PickAt(QPoint(x, y), true);
        if (TRail *piece = PickedPiece(picked); piece && Hooks.OperatePiece)
            consumed = Hooks.OperatePiece(*piece, button == Qt::LeftButton);
        else if (picked && !piece && Hooks.OperateObject)
            consumed = Hooks.OperateObject(*picked);
    }
    Mouse.Down(x, y, consumed, !SimCamShown);
}

void TForm_3DViewer::GLSceneViewerMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    const TCameraDrag drag = Mouse.Move(x, y, buttons & Qt::LeftButton, buttons & Qt::MiddleButton);
    if (drag.Kind == TCameraDrag::Orbit) {
        GLCam.MoveAroundTarget(drag.Dy, drag.Dx);
        CameraMoved();
    } else if (drag.Kind == TCameraDrag::Pan) {
        GLCam.Pan(drag.Dx, drag.Dy, Settings.InverseMovement3D);
        CameraMoved();
    }
}

void TForm_3DViewer::GLSceneViewerMouseUp()
{
    Mouse.Up();
}

void TForm_3DViewer::FormMouseWheel(int steps, bool overSceneView)
{
    TWheelState state;
    state.OverSceneView = overSceneView;
    state.RollingStockMode = RollingStockMode();
    state.PowerOn = PowerOn();
    state.WheelAsThrottle = Settings.MouseWheelAsThrottle;
    state.WheelOnlyOverController = Settings.MouseWheelInControllerOnly;
    state.CabCameraShown = SimCamShown;
    switch (WheelAction(state)) {
    case TWheelAction::Throttle:
        if (Hooks.ChangeThrottle)
            Hooks.ChangeThrottle(steps > 0 ? 10 : -10);
        break;
    case TWheelAction::Zoom:
        GLCam.AdjustDistanceToTarget(steps > 0 ? WheelUpFactor : WheelDownFactor);
        CameraMoved();
        break;
    case TWheelAction::None:
        break;
    }
}

bool TForm_3DViewer::FormKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool rolling = RollingStockMode();
    const auto call = [](const auto &hook) {
        if (hook)
            hook();
    };
    switch (key) {
    case Qt::Key_Up:
        MoveCamera(0, 5, shift, ctrl);
        return true;
    case Qt::Key_Down:
        MoveCamera(0, -5, shift, ctrl);
        return true;
    case Qt::Key_Left:
        MoveCamera(5, 0, shift, ctrl);
        return true;
    case Qt::Key_Right:
        MoveCamera(-5, 0, shift, ctrl);
        return true;
    case Qt::Key_Comma:
    case Qt::Key_Period:
        if (rolling && PowerOn() && Settings.KeysAsThrottle && Hooks.ChangeThrottle) {
            Hooks.ChangeThrottle(key == Qt::Key_Comma ? -5 : 5);
            return true;
        }
        break;
    case Qt::Key_F12:
        if (rolling && ctrl && shift) {
            // A fixed picture for the program's own illustrations.
            SetViewportSize(1200, 600);
            GLLightSource.Position.setX(-GLLightSource.Position.x());
            GLCam.Target.setX(1.3883f);
            GLCam.Target.setZ(-2.4421f);
            GLCam.Position = QVector3D(-1.06077f, 0.35106f, 0.47658f);
            CameraMoved();
            return true;
        }
        break;
    case Qt::Key_Escape:
        if (rolling && PowerOn())
            call(Hooks.SwitchPowerOff);
        else if (windowFlags() & Qt::FramelessWindowHint)
            SetFullScreen(false);
        else
            close();
        return true;
    case Qt::Key_Plus:
        if (modifiers & Qt::KeypadModifier) {
            ZoomIn1Click();
            return true;
        }
        break;
    case Qt::Key_Minus:
        if (modifiers & Qt::KeypadModifier) {
            ZoomOut1Click();
            return true;
        }
        break;
    default:
        break;
    }
    if (ctrl || text.size() != 1)
        return false;
    switch (text.at(0).toUpper().unicode()) {
    case 'S':
        Settings.ShowSeparators3D = !Settings.ShowSeparators3D;
        if (GLBase)
            SetVisibleByHint(*GLBase, QStringLiteral("Sep3D"), Settings.ShowSeparators3D);
        CameraMoved();
        return true;
    case 'T':
        Settings.ShowSleepers3D = !Settings.ShowSleepers3D;
        if (GLBase)
            SetVisibleByHint(*GLBase, QStringLiteral("Tie3D"), Settings.ShowSleepers3D);
        CameraMoved();
        return true;
    case 'G':
        Settings.ShowGrid3D = !Settings.ShowGrid3D;
        if (GLGrid)
            GLGrid->Visible = Settings.ShowGrid3D;
        call(Hooks.RebuildBaseboardAndGrid);
        SceneChanged();
        return true;
    case 'V':
        if (rolling && PowerOn())
            call(Hooks.ToggleRealScaleSpeed);
        return rolling;
    case 'P':
        if (rolling)
            call(Hooks.TogglePower);
        return rolling;
    case 'D':
        if (rolling && PowerOn())
            call(Hooks.Reverse);
        return rolling;
    case ' ':
        if (rolling)
            call(Hooks.Stop);
        return rolling;
    default:
        return false;
    }
}

void TForm_3DViewer::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event->key(), event->modifiers(), event->text()))
        QMainWindow::keyPressEvent(event);
}

void TForm_3DViewer::SB_CenterClick()
{
    CenterCamera(GLCam, ExtentW, ExtentD, Settings.CameraPosition);
    CameraMoved();
}

void TForm_3DViewer::ZoomIn1Click()
{
    GLCam.AdjustDistanceToTarget(ZoomInFactor);
    CameraMoved();
}

void TForm_3DViewer::ZoomOut1Click()
{
    GLCam.AdjustDistanceToTarget(ZoomOutFactor);
    CameraMoved();
}

void TForm_3DViewer::Fullscreen1Click()
{
    if (RollingStockMode() && PowerOn())
        return;
    SetFullScreen(!(windowFlags() & Qt::FramelessWindowHint));
}

void TForm_3DViewer::SetFullScreen(bool on)
{
    GLSceneViewer->hide();
    FMenuBar->setVisible(!on);
    Panel_Top->setVisible(!on);
    if (on) {
        if (windowState() == Qt::WindowNoState)
            SavedBounds = geometry();
        SavedWindowState = windowState();
        setWindowFlag(Qt::FramelessWindowHint, true);
        StatusBar->hide();
        showFullScreen();
    } else {
        setWindowFlag(Qt::FramelessWindowHint, false);
        setWindowState(SavedWindowState);
        if (SavedWindowState == Qt::WindowNoState && SavedBounds.isValid())
            setGeometry(SavedBounds);
        StatusBar->show();
        show();
    }
    QApplication::processEvents();
    BuildContextMenu();
    GLSceneViewer->show();
}

void TForm_3DViewer::SetViewportSize(int width, int height)
{
    setWindowState(Qt::WindowNoState);
    move(0, 0);
    // The window's frame around the view is fixed, so one step reaches the wanted size where the
    // window system allows it; a window that cannot grow further is left as it is.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QSize now = GLSceneViewer->size();
        if (now == QSize(width, height))
            break;
        resize(this->width() + width - now.width(), this->height() + height - now.height());
        QApplication::processEvents();
    }
    StatusBar->showMessage(QString::number(GLSceneViewer->width()) + QStringLiteral(" x ") +
                           QString::number(GLSceneViewer->height()));
}

void TForm_3DViewer::SB_Snapshot_dntr_Click()
{
    // The snapshot leaves the axes out.
    const bool axes = FAxesShown && FAxesShown->Visible;
    if (FAxesShown)
        FAxesShown->Visible = false;
    const QImage picture = GLSceneViewer->grabFramebuffer();
    UpdateAxes();
    Q_UNUSED(axes);
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.selectFile(QStringLiteral("snapshot.bmp"));
    const QStringList filters{QStringLiteral("Bitmap files (*.bmp)"), QStringLiteral("JPEG files (*.jpg)")};
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    if (dialog.selectedNameFilter() == filters.at(1))
        picture.save(file, "JPG", 85);
    else
        picture.save(file, "BMP");
}

void TForm_3DViewer::SB_CameraModeClick()
{
    if (SimCamShown) {
        SimCamShown = false;
    } else if (Hooks.LocoCount && Hooks.LocoCount() > 0) {
        SimCamShown = true;
        if (Hooks.PlaceCabCamera)
            Hooks.PlaceCabCamera(GLSimCam);
    }
    CameraMoved();
}

void TForm_3DViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // FormActivate
        Mouse.MouseHandled = false;
        GLSceneViewer->show();
    }
    QMainWindow::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------------------
// Set-up, light, settings, menus

void TForm_3DViewer::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm_3DViewer::FormShow()
{
    using ViewerWindowImpl::MainWindowCaption;
    // While the scene view is hidden, the workspace says what the wait window says; the line goes
    // when the scene shows (below), so that no earlier wait's text stays above the scene.
    if (QObject *wait = FindComponentByPath(QStringLiteral("Form_Wait.Panel")))
        if (auto *label = qobject_cast<QLabel *>(wait))
            Panel_Workspace_Caption->setText(label->text());
    Panel_Workspace_Caption->setVisible(!GLSceneViewer->isVisible());
    const auto take = [](const QString &text, const std::function<void(const QString &)> &set) {
        if (!text.isEmpty())
            set(text);
    };
    take(MainWindowCaption("Scale1"), [this](const QString &t) { Zoom1_dntr_->setTitle(t); });
    Button(QStringLiteral("SB_Close_dntr_"))->setToolTip(Action(QStringLiteral("Close1"))->text().remove(QLatin1Char('&')));
    BuildZoomMenu();
    // The zoom buttons are named like the zoom menu's items, which take the main window's captions and
    // have texts of their own without it.
    Button(QStringLiteral("SB_ZoomIn_dntr_"))->setToolTip(Action(QStringLiteral("ZoomIn1_dntr_"))->text());
    Button(QStringLiteral("SB_ZoomOut_dntr_"))->setToolTip(Action(QStringLiteral("ZoomOut1_dntr_"))->text());
    Button(QStringLiteral("SB_Snapshot_dntr_"))->setToolTip(Action(QStringLiteral("Snapshot1"))->text());
    Button(QStringLiteral("SB_Axes"))->setToolTip(Action(QStringLiteral("ShowAxes1"))->text());
    Button(QStringLiteral("SB_Center"))->setToolTip(Action(QStringLiteral("Center1"))->text().remove(QLatin1Char('&')));
    const QString terrain = Action(QStringLiteral("Terrain1"))->text().remove(QLatin1Char('&'));
    const char *pairs[3][2] = {{"SB_ShowTerrain_dntr_", "VisibleTerrain1"},
                               {"SB_ShowWireframe_dntr_", "WireframedTerrain1"},
                               {"SB_HideTerrain_dntr_", "InvisibleTerrain1"}};
    for (const auto &pair : pairs)
        Button(QString::fromLatin1(pair[0]))
            ->setToolTip(terrain + QStringLiteral(": ") + Action(QString::fromLatin1(pair[1]))->text());
    UpdateTerrainControls();
    if (Action(QStringLiteral("Terrain1"))->isEnabled()) {
        // The new mesh takes the current mode.
        int mode = 0;
        for (int m = 0; m < 3; ++m)
            if (Action(QString::fromLatin1(pairs[m][1]))->isChecked())
                mode = m;
        ChangeTerrainMode(mode);
    }
    BuildContextMenu();
    PlaceLightSource();
    Background = ViewerWindowImpl::ColourVector(ShownPlanPreferences().BackgroundColor3D);
    if (RollingStockMode() && GLBase) {
        RefreshRunVisibility();
        CameraModeButton->setEnabled(Hooks.LocoCount && Hooks.LocoCount() > 0);
    }
    if (FirstShow) {
        FormResize();
        TB_LightSrc1->setValue(0);
        SB_CenterClick();
        FirstShow = false;
    }
    SimCamShown = false;
    L_Lighting_dntr_->show();
    TB_LightSrc1->show();
    GLSceneViewer->show();
    Panel_Workspace_Caption->clear();
    Panel_Workspace_Caption->hide();
}

void TForm_3DViewer::RefreshRunVisibility()
{
    if (!GLBase)
        return;
    for (const auto &child : GLBase->Children())
        if (child->Hint.startsWith(QLatin1String("<LBD>")))
            child->Visible = false;
}

void TForm_3DViewer::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm_3DViewer::FormResize()
{
    // The slider sits at the right end of the tool bar with its label left of it: the stretch before
    // the label keeps them there.
}

void TForm_3DViewer::PlaceLightSource()
{
    GLLightSource.Position = LightSourcePosition(ExtentW, ExtentD, Settings.LightPosition);
    GLSceneViewer->update();
}

void TForm_3DViewer::TB_LightSrc1Change(int position)
{
    GLLightSource.ConstantAttenuation = LightAttenuationAt(position);
    if (Panel_Right->isVisible() && RollingStockMode())
        Panel_Right->setFocus();
    else
        GLSceneViewer->setFocus();
    GLSceneViewer->update();
}

void TForm_3DViewer::Settings1_dntr_Click()
{
    TViewerSettingsMemo before{Settings.ShowSeparators3D, Settings.ShowSleepers3D, Settings.ShowGrid3D,
                               Settings.LightPosition, Settings.TurnoutRoutes3DColor};
    const bool rolling = RollingStockMode();
    QStringList sections{QStringLiteral("TS_3DView"), QStringLiteral("TS_Dimensions")};
    if (rolling)
        sections << QStringLiteral("TS_RTS_dntr_");
    const QString page = rolling ? QStringLiteral("TS_RTS_dntr_") : QStringLiteral("TS_3DView");
    // The settings window shows only the viewer's sections; it disables the controls that do not
    // apply while the viewer is open and gives them back afterwards.
    if (!Hooks.RunSettings || !Hooks.RunSettings(sections, page))
        return;
    ApplyChangedSettings(before);
}

void TForm_3DViewer::ApplyChangedSettings(const TViewerSettingsMemo &before)
{
    if (GLGrid)
        GLGrid->Visible = Settings.ShowGrid3D;
    if (Hooks.RebuildBaseboardAndGrid)
        Hooks.RebuildBaseboardAndGrid();
    if (GLBase && before.Separators != Settings.ShowSeparators3D)
        SetVisibleByHint(*GLBase, QStringLiteral("Sep3D"), Settings.ShowSeparators3D);
    if (GLBase && before.Sleepers != Settings.ShowSleepers3D)
        SetVisibleByHint(*GLBase, QStringLiteral("Tie3D"), Settings.ShowSleepers3D);
    if (before.LightPosition != Settings.LightPosition)
        PlaceLightSource();
    if (RollingStockMode() && GLBase && before.TurnoutRoutes != Settings.TurnoutRoutes3DColor) {
        const QVector4D colour = ViewerWindowImpl::ColourVector(Settings.TurnoutRoutes3DColor);
        for (const auto &child : GLBase->Children())
            if (PieceOfTag(child->TagObject))
                ViewerWindowImpl::ColourRouteArrows(*child, colour);
        NoteSceneStateChanged();
    }
    SceneChanged();
}

TDefPrefsRec TForm_3DViewer::ShownPlanPreferences() const
{
    return Hooks.PlanPreferences ? Hooks.PlanPreferences() : TDefPrefsRec();
}

void TForm_3DViewer::Preferences1_dntr_Click()
{
    const TDefPrefsRec before = ShownPlanPreferences();
    if (!Hooks.RunPreferences || !Hooks.RunPreferences())
        return;
    const TDefPrefsRec now = ShownPlanPreferences();
    if (now.BaseboardColor3D != before.BaseboardColor3D && GLCenter == Scene.GLCenter &&
        Scene.TerrainMesh) {
        // The terrain mesh carries the baseboard colour: it is built again in the current mode.
        BuildTerrainMesh(Scene, Terrain, now.BaseboardColor3D);
        int mode = 0;
        if (Button(QStringLiteral("SB_ShowWireframe_dntr_"))->isChecked())
            mode = 1;
        else if (Button(QStringLiteral("SB_HideTerrain_dntr_"))->isChecked())
            mode = 2;
        ChangeTerrainMode(mode);
    }
    if (now.BackgroundColor3D != before.BackgroundColor3D)
        Background = ViewerWindowImpl::ColourVector(now.BackgroundColor3D);
    GLSceneViewer->update();
}

void TForm_3DViewer::ChangeTerrainMode(int mode)
{
    const char *buttons[3] = {"SB_ShowTerrain_dntr_", "SB_ShowWireframe_dntr_", "SB_HideTerrain_dntr_"};
    const char *items[3] = {"VisibleTerrain1", "WireframedTerrain1", "InvisibleTerrain1"};
    Button(QString::fromLatin1(buttons[mode]))->setChecked(true);
    Action(QString::fromLatin1(items[mode]))->setChecked(true);
    if (Hooks.ChangeTerrainVisibility)
        Hooks.ChangeTerrainVisibility(mode);
    BuildContextMenu();
    SceneChanged();
}

void TForm_3DViewer::SB_AxesClick()
{
    Action(QStringLiteral("ShowAxes1"))->setChecked(Button(QStringLiteral("SB_Axes"))->isChecked());
    UpdateAxes();
    BuildContextMenu();
}

void TForm_3DViewer::ShowAxes1Click()
{
    QToolButton *axes = Button(QStringLiteral("SB_Axes"));
    axes->setChecked(!axes->isChecked());
    SB_AxesClick();
}

void TForm_3DViewer::BuildZoomMenu()
{
    // Items of an earlier build go with the menu's clear; the names stay unique.
    Zoom1_dntr_->clear();
    qDeleteAll(ZoomItems);
    ZoomItems.clear();
    const auto item = [this](const char *mainName, const char *fallback, const QKeySequence &key,
                             void (TForm_3DViewer::*handler)()) {
        QString caption = ViewerWindowImpl::MainWindowCaption(mainName);
        if (caption.isEmpty())
            caption = QString::fromLatin1(fallback);
        QAction *a = AddAction(Zoom1_dntr_, QString::fromLatin1(mainName) + QStringLiteral("_dntr_"), caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        ZoomItems.append(a);
    };
    item("ZoomIn1", "Zoom in", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), &TForm_3DViewer::ZoomIn1Click);
    item("ZoomOut1", "Zoom out", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), &TForm_3DViewer::ZoomOut1Click);
}

void TForm_3DViewer::BuildContextMenu()
{
    ContextMenu->clear();
    // The copies and the terrain submenu of the last build go (the clear deletes only what the menu owns).
    for (const QPointer<QObject> &old : ContextMenuParts)
        delete old.data();
    ContextMenuParts.clear();
    // A copy shares the caption and the click of the item it copies.
    const auto copy = [this](QMenu *menu, const char *name) {
        QAction *original = Action(QString::fromLatin1(name));
        auto *a = new QAction(original->text(), ContextMenu);
        a->setObjectName(QString::fromLatin1(name) + QStringLiteral("_dntr_"));
        a->setCheckable(original->isCheckable());
        a->setChecked(original->isChecked());
        connect(a, &QAction::triggered, original, [original] { original->trigger(); });
        menu->addAction(a);
        ContextMenuParts.append(a);
        return a;
    };
    copy(ContextMenu, "Snapshot1");
    ContextMenu->addSeparator();
    copy(ContextMenu, "ShowAxes1");
    ContextMenu->addSeparator();
    if (Action(QStringLiteral("Terrain1"))->isEnabled()) {
        QMenu *terrain = ContextMenu->addMenu(Action(QStringLiteral("Terrain1"))->text());
        terrain->menuAction()->setObjectName(QStringLiteral("Terrain1_dntr_"));
        ContextMenuParts.append(terrain);
        auto *group = new QActionGroup(terrain);
        const char *items[3] = {"VisibleTerrain1", "WireframedTerrain1", "InvisibleTerrain1"};
        for (int mode = 0; mode < 3; ++mode) {
            QAction *original = Action(QString::fromLatin1(items[mode]));
            auto *a = new QAction(original->text(), terrain);
            a->setObjectName(QString::fromLatin1(items[mode]) + QStringLiteral("_dntr_"));
            a->setCheckable(true);
            a->setChecked(original->isChecked());
            a->setData(mode);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, mode] { ChangeTerrainMode(mode); });
            terrain->addAction(a);
        }
        ContextMenu->addSeparator();
    }
    copy(ContextMenu, "Center1");
    QAction *fullscreen = copy(ContextMenu, "Fullscreen1");
    const bool borderless = windowFlags() & Qt::FramelessWindowHint;
    fullscreen->setCheckable(true);
    fullscreen->setChecked(borderless);
    if (borderless) {
        QFont bold = fullscreen->font();
        bold.setBold(true);
        fullscreen->setFont(bold);
    }
    ContextMenu->addSeparator();
    copy(ContextMenu, "Close1");
}

void TForm_3DViewer::SetMenuEnabled(bool enabled, const QString &message)
{
    if (windowFlags() & Qt::FramelessWindowHint)
        return;
    const QList<QAction *> items = FMenuBar->actions();
    if (items.isEmpty())
        return;
    QAction *last = items.last();
    last->setText(QString());
    if (!enabled && !message.isEmpty())
        last->setVisible(true);
    const auto apply = [&](QAction *item) {
        item->setEnabled(enabled);
        item->setVisible(enabled || message.isEmpty());
    };
    if (enabled) {
        for (int i = 0; i + 1 < items.size(); ++i)
            apply(items.at(i));
    } else {
        for (int i = items.size() - 2; i >= 0; --i)
            apply(items.at(i));
    }
    if (enabled || message.isEmpty()) {
        last->setVisible(false);
    } else {
        last->setText(message);
        last->setEnabled(true);
    }
}

void TForm_3DViewer::MsgMenuItem_dntr_Click()
{
    // Clicking the message acts as Esc: the power goes off.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(this, &release);
}
