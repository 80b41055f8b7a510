/** @file viewer_window.cpp The 3D viewer window: controls, camera input, light, settings and menus. */
#include "viewer3d/ui/viewer_window.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QToolButton>

#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/menu_shortcuts.h"
#include "foundation/ui/window_texts.h"
#include "platform/file_writing.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_tree.h"
#include "track/rail.h"
#include "viewer3d/scene_tree.h"
#include "viewer3d/snapshot_format.h"
#include "viewer3d/viewer_lighting.h"
#include "viewer3d/ui/scene_renderer.h"

namespace ViewerWindowImpl {

QVector4D ColourVector(TColor colour)
{
    // TColor keeps red in the low byte.
    return QVector4D((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, 1);
}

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

// The scene view whose rendering context the system report reads the renderer from: the one that opened
// its context last.
TViewerSceneView *ReportingView = nullptr;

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

// The caption of the settings window's light group: what the window shows when it is made, else what the
// language gives it when it will be made; empty when neither says anything.
QString LightGroupCaption()
{
    const QString path = QStringLiteral("Form_Settings.GB_LightSrc");
    if (auto *group = qobject_cast<QLabel *>(FindLiveComponentByPath(path)))
        return group->text().trimmed();
    return TranslationTables().LineText(path + QStringLiteral(".Caption")).trimmed();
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
    if (ViewerWindowImpl::ReportingView == this) {
        ViewerWindowImpl::ReportingView = nullptr;
        SetOpenGLRendererNameSource({});
    }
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
    // From now on the system report names the renderer of this view's context.
    ViewerWindowImpl::ReportingView = this;
    SetOpenGLRendererNameSource([this] { return RendererName(); });
}

QString TViewerSceneView::RendererName()
{
    if (!isValid())
        return QString();
    makeCurrent();
    const QString name = CurrentContextRendererName();
    doneCurrent();
    return name;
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
    RecentreOnShow = true;
}

TForm_3DViewer::~TForm_3DViewer()
{
    SetScene(nullptr, nullptr);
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

    for (const TViewerCommand &command : Commands())
        if (command.Twin.Name)
            AddButton(command);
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

    // The right panel (the train control frame in the train-running mode) is dragged wider or narrower
    // at the splitter's handle, between its minimum and maximum width; hidden, it takes its handle along.
    Splitter_R = new QSplitter(Qt::Horizontal, central);
    Splitter_R->setObjectName(QStringLiteral("Splitter_R"));
    Splitter_R->setHandleWidth(std::min(Splitter_R->handleWidth(), 5));
    Splitter_R->setChildrenCollapsible(false);
    column->addWidget(Splitter_R, 1);
    Panel_Workspace_dntr_ = new QWidget(Splitter_R);
    Panel_Workspace_dntr_->setObjectName(QStringLiteral("Panel_Workspace_dntr_"));
    auto *workspace = new QVBoxLayout(Panel_Workspace_dntr_);
    workspace->setContentsMargins(0, 0, 0, 0);
    Panel_Workspace_Caption = new QLabel(Panel_Workspace_dntr_);
    Panel_Workspace_Caption->setAlignment(Qt::AlignCenter);
    Panel_Workspace_Caption->setTextFormat(Qt::PlainText);
    workspace->addWidget(Panel_Workspace_Caption);
    GLSceneViewer = new TViewerSceneView(*this, Panel_Workspace_dntr_);
    workspace->addWidget(GLSceneViewer, 1);
    Splitter_R->addWidget(Panel_Workspace_dntr_);
    Panel_Right = new QWidget(Splitter_R);
    Panel_Right->setObjectName(QStringLiteral("Panel_Right"));
    Panel_Right->setMinimumWidth(101);
    Panel_Right->setMaximumWidth(260);
    Panel_Right->hide();
    Splitter_R->addWidget(Panel_Right);
    Splitter_R->setStretchFactor(0, 1);
    Splitter_R->setStretchFactor(1, 0);
    connect(Splitter_R, &QSplitter::splitterMoved, this, [this] {
        GLSceneViewer->update();
        Panel_Right->update();
    });

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);

    BuildMenus();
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
        // still opens at a size to work in: three quarters of the screen, centred, when it lays itself out.
        if (RecentreOnShow) {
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
    // A run in the viewer ends with its closing, as switching the power off ends it; no frame comes after.
    if (RollingStockMode() && PowerOn() && Hooks.SwitchPowerOff)
        Hooks.SwitchPowerOff();
    if (FModalLoop)
        FModalLoop->quit();
}

void TForm_3DViewer::UpdateTerrainControls()
{
    const TTerrainButtonStates states =
        UpdateTerrainButtons(GLCenter == Scene.GLCenter && Scene.TerrainMesh, TTerrainMode(CheckedTerrainMode()));
    Controls.TerrainMenu->menuAction()->setEnabled(states.MenuEnabled);
    // An exclusive button refuses to be unchecked: the three let go of each other while they are set, and
    // hold each other again only when one of them must stay down.
    for (int m = 0; m < 3; ++m) {
        QToolButton *b = TerrainButton(m);
        b->setEnabled(states.ButtonsEnabled);
        b->setAutoExclusive(false);
        b->setChecked(states.DownButton == m);
    }
    for (int m = 0; m < 3; ++m)
        TerrainButton(m)->setAutoExclusive(!states.AllowAllUp);
}

void TForm_3DViewer::SceneChanged()
{
    GLSceneViewer->Renderer().SceneChanged();
    GLSceneViewer->update();
}

void TForm_3DViewer::UpdateAxes()
{
    const bool on = Controls.AxesButton->isChecked();
    if (FAxesShown)
        FAxesShown->Visible = on;
    else if (FAxes)
        FAxes->Visible = on;
    GLSceneViewer->update();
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
        // Both buttons operate a piece (a turntable turns back or on); only the left one uncouples at a
        // coupler or takes a locomotive for driving.
        TSceneObject *picked = PickAt(QPoint(x, y), true);
        if (TRail *piece = PickedPiece(picked); piece && Hooks.OperatePiece)
            consumed = Hooks.OperatePiece(*piece, button == Qt::LeftButton);
        else if (picked && !piece && button == Qt::LeftButton && Hooks.OperateObject)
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
    // The run's sounds rest while the picture is taken and saved, whichever way this ends.
    struct TMuted {
        const std::function<void(bool)> &Mute;
        explicit TMuted(const std::function<void(bool)> &mute) : Mute(mute)
        {
            if (Mute)
                Mute(true);
        }
        ~TMuted()
        {
            if (Mute)
                Mute(false);
        }
    } muted(Hooks.MuteSound);
    // The snapshot leaves the axes out.
    const bool axes = FAxesShown && FAxesShown->Visible;
    if (FAxesShown)
        FAxesShown->Visible = false;
    const QImage picture = GLSceneViewer->grabFramebuffer();
    UpdateAxes();
    Q_UNUSED(axes);
    std::pair<QString, int> chosen;
    if (SnapshotFileNameProvider) {
        chosen = SnapshotFileNameProvider(QStringLiteral("snapshot.bmp"));
    } else {
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(QStringLiteral("snapshot.bmp"));
        const QStringList filters{QStringLiteral("Bitmap files (*.bmp)"), QStringLiteral("JPEG files (*.jpg)"),
                                  QStringLiteral("PNG pictures (*.png)")};
        dialog.setNameFilters(filters);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        chosen = {dialog.selectedFiles().constFirst(), int(filters.indexOf(dialog.selectedNameFilter())) + 1};
    }
    if (chosen.first.isEmpty())
        return;
    // The typed extension names the picture; the type list only completes a name typed without one.
    const TSnapshotChoice choice = ChooseSnapshotFormat(chosen.first, TSnapshotFormat(std::clamp(chosen.second, 1, 3)));
    if (!choice.Refusal.isEmpty()) {
        ShowMessageEx(choice.Refusal, TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    // Written as every file of the program is: whole or not at all, through a link to the file it names.
    const TFileWriteResult written = WriteImageAtomically(choice.FileName, picture, SnapshotWriterFormat(choice.Format),
                                                          choice.Format == TSnapshotFormat::Jpeg ? 85 : -1);
    if (!written.Ok())
        ShowMessageEx(written.Message, TMsgDlgType::mtError, mbOKOnly);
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
        // FormActivate: while trains run here, the keys go to the train control frame.
        if (RollingStockMode())
            FocusTrainControl();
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
    take(MainWindowCaption(QStringLiteral("Scale1")), [this](const QString &t) { Controls.ZoomMenu->setTitle(t); });
    BuildZoomMenu();
    RefreshButtonTips();
    UpdateTerrainControls();
    // The new mesh takes the current mode.
    if (Controls.TerrainMenu->menuAction()->isEnabled())
        ChangeTerrainMode(CheckedTerrainMode());
    BuildContextMenu();
    PlaceLightSource();
    Background = ViewerWindowImpl::ColourVector(ShownPlanPreferences().BackgroundColor3D);
    if (RollingStockMode() && GLBase) {
        RefreshRunVisibility();
        Controls.CameraModeButton->setEnabled(Hooks.LocoCount && Hooks.LocoCount() > 0);
    }
    if (RecentreOnShow) {
        FormResize();
        TB_LightSrc1->setValue(0);
        SB_CenterClick();
        RecentreOnShow = false;
    }
    // The slider's label says what the settings window's light group says, in the language shown.
    if (const QString caption = ViewerWindowImpl::LightGroupCaption(); !caption.isEmpty())
        L_Lighting_dntr_->setText(caption);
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
    if (!(RollingStockMode() && Panel_Right->isVisible() && FocusTrainControl()))
        GLSceneViewer->setFocus();
    GLSceneViewer->update();
}

bool TForm_3DViewer::FocusTrainControl()
{
    // The frame is the simulation's; it is found on the right panel by its name.
    QWidget *frame = Panel_Right->findChild<QWidget *>(QStringLiteral("F_TrainCtrl2"), Qt::FindDirectChildrenOnly);
    if (!frame)
        return false;
    frame->setFocus(Qt::ActiveWindowFocusReason);
    return true;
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
        if (Controls.WireframeButton->isChecked())
            mode = 1;
        else if (Controls.HideTerrainButton->isChecked())
            mode = 2;
        ChangeTerrainMode(mode);
    }
    if (now.BackgroundColor3D != before.BackgroundColor3D)
        Background = ViewerWindowImpl::ColourVector(now.BackgroundColor3D);
    GLSceneViewer->update();
}

void TForm_3DViewer::ChangeTerrainMode(int mode)
{
    TerrainButton(mode)->setChecked(true);
    TerrainItem(mode)->setChecked(true);
    if (Hooks.ChangeTerrainVisibility)
        Hooks.ChangeTerrainVisibility(mode);
    BuildContextMenu();
    SceneChanged();
}

void TForm_3DViewer::SB_AxesClick()
{
    Controls.ShowAxes->setChecked(Controls.AxesButton->isChecked());
    UpdateAxes();
    BuildContextMenu();
}

void TForm_3DViewer::ShowAxes1Click()
{
    QToolButton *axes = Controls.AxesButton;
    axes->setChecked(!axes->isChecked());
    SB_AxesClick();
}

