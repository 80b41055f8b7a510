#include "mainwindow/ui/command_wiring.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

#include "editing/editor.h"
#include "foundation/library_routines.h"
#include "foundation/settings_rec.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/part_palette.h"
#include "layout/layer_commands.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/main_window_heights.h"
#include "mainwindow/ui/train_mode.h"
#include "simulation/train_running.h"
#include "mainwindow/ui/settings_wiring.h"
#include "simulation/ui/package_install.h"
#include "viewer3d/ui/viewer_window.h"
#include "mainwindow/ui/shortcut_wiring.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "simulation/train_running.h"
#include "mainwindow/ui/qt_plan_clipboard.h"
#include "mainwindow/ui/roof_chooser_window.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/unlisted_files_panel.h"
#include "mainwindow/ui/rolling_stock_commands.h"

namespace CommandWiringImpl {

QMenu *MenuHolding(QAction *action)
{
    for (QObject *object : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(object))
            return menu;
    }
    return nullptr;
}

} // namespace CommandWiringImpl

TCommandWiring::TCommandWiring(TForm_Main &window, TRailway &plan, const TRunMode &mode)
    : QObject(&window), Window(window), Plan(plan), Mode(mode)
{
    setObjectName(QStringLiteral("CommandWiring"));
    EditButtons = EditButtonsOf(window);
    Files = std::make_unique<TPlanCommands>(plan, *this);
    Edits = std::make_unique<TEditCommands>(plan, *this);
    Clipboard = new TQtPlanClipboard(this);
    Layers = new TForm_Layers(plan, mode, &window);
    Layers->PlanViewChanged = [this] {
        Repaint();
        UpdateEditCommands();
    };

    Roof = std::make_unique<TForm_Roof>(plan);
    Roof->PlanViewChanged = [this] {
        Repaint();
        UpdateEditCommands();
    };
    Roof->LibraryScale = [] {
        const std::optional<TLibraryTrackSystem> library = CurrentLibraryTrackSystem();
        return library ? library->Scale : 0.0;
    };
    Roof->SetStatusText = [&window](const QString &text, int index) { window.SetStatusText(text, index); };
    Roof->StatusText = [&window](int index) { return window.StatusText(index); };

    // The plan's notices reach the commands first, then the layers window, then the main window.
    LayersListener = std::make_unique<TLayersWindowListener>(*Layers);
    LayersListener->SetNextObserver(&plan.Observer());
    Files->SetNextObserver(LayersListener.get());
    plan.SetObserver(Files.get());

    // The File and Edit items run their commands through the command table. Opening the Edit menu
    // rebuilds the move-to-layer submenu, so that it lists the layers as they are.
    if (QMenu *moveToLayer = Window.OwnControls().MoveToLayerMenu) {
        if (QMenu *edit = CommandWiringImpl::MenuHolding(moveToLayer->menuAction()))
            connect(edit, &QMenu::aboutToShow, this, &TCommandWiring::FillMoveToLayerMenu);
        FillMoveToLayerMenu();
    }
    connect(Layers, &TForm_Layers::Closed, this, [this] { ShowLayersWindow(false); });
    connect(Layers, &TForm_Layers::CaptionEditing, this, &TCommandWiring::SuspendShortcuts);

    AutoSaveTimer = window.OwnTimers().AutoSave;
    if (!AutoSaveTimer) {
        AutoSaveTimer = new QTimer(this);
        AutoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
    }
    AutoSaveTimer->setInterval(std::clamp(Settings.AutoSaveTime, 1, 180) * 60000);
    connect(AutoSaveTimer, &QTimer::timeout, this, [this] { Files->AutoSave(); });
    SetAutoSaveTimer(Settings.AutoSave);

    connect(Clipboard, &TQtPlanClipboard::PlanTextAvailable, this, [this] { UpdatePasteCommand(); });
    window.installEventFilter(this);
    Files->LoadRecentFiles();
    Files->UpdateCaption();
    UpdatePasteCommand();
    // Paste and the caption's module name follow the train-running mode.
    ModeListener = Mode.Listen([this] {
        UpdatePasteCommand();
        Files->UpdateCaption();
    });
}

// The plan is not touched here: a main window that owns its plan frees it before its children go. The
// window sets the plan's listener to none before that, as it must for its own listening.
TCommandWiring::~TCommandWiring()
{
    Mode.Forget(ModeListener);
}

TForm_Layers &TCommandWiring::LayersWindow()
{
    return *Layers;
}

TForm_Roof &TCommandWiring::RoofChooser()
{
    return *Roof;
}

// While a layer caption or a label is typed, the keys of these commands belong to the editor that has the
// keyboard, and the edit tool bar's buttons let go of their actions.
void TCommandWiring::SuspendShortcuts(bool suspend)
{
    const QList<QAction *> typed = TypingShortcutActions(Window);
    if (suspend) {
        ::SuspendShortcuts(Suspension, typed);
        BindEditButtons(EditButtons, false);
        return;
    }
    ::RestoreShortcuts(Suspension, typed);
    BindEditButtons(EditButtons, true);
    UpdateEditCommands();
}

void TCommandWiring::UpdatePasteCommand()
{
    const bool available = Clipboard->HasPlanText() && !TrainMode();
    if (QAction *paste = Window.OwnItems().EditPaste)
        paste->setEnabled(available);
}

// The recent files are the items of the File menu's submenu "Recent", which is offered while it has any.
void TCommandWiring::BuildRecentMenu()
{
    QMenu *menu = Window.OwnControls().RecentMenu;
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        if (action->menu() == nullptr) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const QStringList &files = Files->RecentFiles;
    for (int i = 0; i < files.size(); ++i) {
        // A name is shown as a box shows a file's text (nothing in it moves, hides or stretches the
        // entry), and an "&" in it stays a letter rather than marking a key.
        const QString shown = ShownFileText(QFileInfo(files.at(i)).fileName()).replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto *item = new QAction(QString::number(i + 1) + QLatin1Char(' ') + shown, menu);
        item->setObjectName(QStringLiteral("Recent_") + QString::number(i + 1));
        item->setData(i + 1);
        connect(item, &QAction::triggered, this, [this, i] { Files->Open(i + 1); });
        menu->addAction(item);
    }
    menu->setEnabled(!files.isEmpty());
}

void TCommandWiring::FillMoveToLayerMenu()
{
    QMenu *menu = Window.OwnControls().MoveToLayerMenu;
    if (!menu)
        return;
    menu->clear();
    for (int layer = 0; layer < Plan.LayerCount(); ++layer) {
        QAction *item = menu->addAction(Plan.LayerCaption(layer));
        item->setData(layer);
        connect(item, &QAction::triggered, this, [this, layer] {
            MoveSelectionToLayerStep(Plan, layer);
            Repaint();
            UpdateEditCommands();
        });
    }
}

bool TCommandWiring::IsBusy() const
{
    return Window.IsBusy();
}

QString TCommandWiring::AskOpenFileName()
{
    if (OpenFileNameProvider)
        return OpenFileNameProvider();
    QFileDialog dialog(&Window);
    dialog.setObjectName(QStringLiteral("OpenDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("olph"));
    dialog.setNameFilters(PlanFileDialogNameFilters());
    const TUnlistedFilesPanel *unlisted = TUnlistedFilesPanel::AddTo(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (unlisted && !unlisted->ChosenName().isEmpty())
        return unlisted->ChosenName();
    return dialog.selectedFiles().isEmpty() ? QString() : dialog.selectedFiles().constFirst();
}

// A package chosen in the open dialog is installed; the plan stays as it was.
void TCommandWiring::InstallExtensionPackage(const QString &fileName)
{
    ::InstallExtensionPackage(fileName);
}

QString TCommandWiring::AskSaveFileName(const QString &initial)
{
    if (SaveFileNameProvider)
        return SaveFileNameProvider(initial);
    QFileDialog dialog(&Window);
    dialog.setObjectName(QStringLiteral("SaveDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("olph"));
    dialog.setNameFilters(PlanFileDialogNameFilters());
    dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TCommandWiring::RecentFilesChanged(const QStringList &)
{
    BuildRecentMenu();
}

void TCommandWiring::SetCaption(const QString &caption, const QString &)
{
    Window.setWindowTitle(caption);
}

void TCommandWiring::ShowBridgeTunnelOrder()
{
    if (QAction *bridges = Window.OwnItems().BridgesOnTop)
        bridges->setChecked(Plan.Preferences().BridgesAlwaysOnTop);
    if (QAction *tunnels = Window.OwnItems().TunnelsAtBottom)
        tunnels->setChecked(Plan.Preferences().TunnelsAlwaysAtBottom);
}

void TCommandWiring::PlanReplaced(TPlanReplacement replacement)
{
    // The view is reset and fitted before the new plan is drawn: drawn once, at the view it opens with.
    struct THold {
        TForm_Main &Window;
        const bool Held = Window.HoldStatusRepaint(true);
        ~THold() { Window.HoldStatusRepaint(Held); }
    } hold{Window};
    Window.ResetView();
    // Nothing of the height editing outlives the plan it was made on; the track heights are hidden (an
    // opened plan with heights shows them again).
    Window.ForgetHeightEditing();
    if (QAction *heights = Window.OwnItems().ShowTrackHeights; heights && heights->isChecked())
        heights->setChecked(false);
    Window.ResetTrackColor();
    // A new or opened plan is laid in plain track until the user chooses a bridge or a tunnel again.
    EndBridgeTunnelMode(Window);
    // The 3D viewer shows the new plan from the first, centred view.
    if (TForm_3DViewer *viewer = Window.Wired().Viewer)
        viewer->RecentreOnShow = true;
    // A new or opened plan starts with no part of the palette marked as used.
    ClearUsedPartMarks(TrackLibraries());
    if (replacement != TPlanReplacement::New) {
        if (QAction *fit = Window.OwnItems().ZoomToFit)
            fit->trigger();
    }
    Layers->ShowPlanLayers();
    // The drawing order of bridges and tunnels is offered for a plan that was read, not for a new one
    // (also not for a new one that read the untitled recovery file); the marks show the plan's.
    Window.UpdateBridgeTunnelMenu(replacement == TPlanReplacement::Opened);
    // In the train-running mode the trains and the kept layout follow the plan, and the vehicle buttons
    // follow the trains.
    if (Mode.On())
        Window.TrainMode().PlanReplaced(!Files->FileName.isEmpty() || Files->FromRecoveryFile);
    UpdateVehicleButtons(Window);
    Repaint();
}

void TCommandWiring::ShowLayersWindow(bool show)
{
    Layers->setVisible(show);
    // The item's tool-bar twin follows its checked state.
    if (QAction *item = Window.OwnItems().Layers) {
        item->setCheckable(true);
        item->setChecked(show);
    }
}

// The main window's deferred notice timer shows the notices; tag 1 says a plan was opened.
void TCommandWiring::StartPostOpenNotices()
{
    if (QTimer *timer = Window.OwnTimers().LibMsg) {
        timer->setProperty("Tag", 1);
        timer->start();
    }
}

// Checking the view menu's item runs its handler, which the tool button follows.
void TCommandWiring::ShowTrackHeights()
{
    // Checking an item that is checked already changes nothing.
    QAction *heights = Window.OwnItems().ShowTrackHeights;
    if (heights && heights->isCheckable())
        heights->setChecked(true);
}

void TCommandWiring::UpdateEditCommands()
{
    Window.UpdateEditCommands();
    UpdatePasteCommand();
}

// The window system answers activations later: the layers window the open has just shown is not yet the
// active window, so asking whether the main window is active would say yes and leave the keyboard to the
// layers window a moment later. The request is made whatever the state says; for the active window it
// changes nothing. A minimised or hidden window is left as it is.
void TCommandWiring::ActivateMainWindow()
{
    if (Window.isVisible() && !Window.isMinimized())
        Window.activateWindow();
}

void TCommandWiring::ShowWheelsetInfo()
{
    Window.ShowWheelsetInfo();
}

void TCommandWiring::SetStatusText(const QString &text)
{
    Window.SetStatusText(text, -1);
}

QString TCommandWiring::StatusText() const
{
    return Window.StatusText(-1);
}

void TCommandWiring::ShowWaitCursor(bool waiting)
{
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TCommandWiring::SetAutoSaveTimer(bool running)
{
    if (running)
        AutoSaveTimer->start();
    else
        AutoSaveTimer->stop();
}

void TCommandWiring::SetOpenMark(bool opening)
{
    Window.SetOpenMark(opening);
}

bool TCommandWiring::OpenInProgress() const
{
    return Window.OpenInProgress();
}

void TCommandWiring::ProcessEvents()
{
    QCoreApplication::processEvents();
}

bool TCommandWiring::IsAltDown() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

// The plan view paints opaquely over its parents: a repaint of the window or of the splitter holding it
// leaves the view's picture as it was, so the view itself is told, with its kept picture forgotten. The
// File and Edit commands, the layers window and the move-to-layer items repaint through here, whether a
// key, a menu item, a button or the plan's context menu started them.
void TCommandWiring::Repaint()
{
    if (TPlanViewWidget *view = Window.PaintBox())
        view->PlanChanged();
}

bool TCommandWiring::HasHeightTarget() const
{
    return Window.PlanEditor().State.HeightTarget.Owner != nullptr;
}

bool TCommandWiring::DeleteHeightAtTarget()
{
    const TEditorState &state = Window.PlanEditor().State;
    if (!state.HeightTarget.Owner || !state.NumericHeights || !(state.HeightTarget.Z > 0))
        return false;
    Window.EditorHostRef().SetJointHeight(0, 0.0);
    return true;
}

void TCommandWiring::ClearHeightTarget()
{
    Window.PlanEditor().State.HeightTarget.Owner = nullptr;
}

void TCommandWiring::ShowFigureInfo(int32_t figure)
{
    Window.EditorHostRef().ShowFigureInfo(figure);
}

bool TCommandWiring::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &Window) {
        if (event->type() == QEvent::Close) {
            // A run ends first, as switching the power off ends it: a 3D viewer still shown closes (its
            // own close ends a run in it), the run's end is stored and counts as a change, and then the
            // question comes as always.
            if (QWidget *viewer = Window.Wired().Viewer; viewer && viewer->isVisible())
                viewer->close();
            Window.RunControl().SwitchPowerOff();
            if (!Files->CloseQuery()) {
                event->ignore();
                return true;
            }
        }
        if (event->type() == QEvent::WindowActivate)
            UpdatePasteCommand();
    }
    return QObject::eventFilter(watched, event);
}

TCommandWiring *WireCommands(TForm_Main &window, TRailway &plan, const TRunMode &mode)
{
    return new TCommandWiring(window, plan, mode);
}

TCommandWiring *WireMainWindow(TForm_Main &window)
{
    TCommandWiring *wiring = WireCommands(window, window.Railway(), TrackLibraries().RunMode());
    window.Wired().Commands = wiring;
    // In the train-running mode Delete, Undo, Redo and the selection commands act on the vehicles.
    wiring->TrainEdits = [&window](TTrainEdit command) {
        TEditor &editor = window.PlanEditor();
        switch (command) {
        case TTrainEdit::Delete: editor.DeleteSelectedVehicles(); break;
        case TTrainEdit::Undo: editor.UndoVehicles(false); break;
        case TTrainEdit::Redo: editor.UndoVehicles(true); break;
        case TTrainEdit::SelectAll: editor.SelectAllVehicles(); break;
        case TTrainEdit::InvertSelection: editor.InvertVehicleSelection(); break;
        case TTrainEdit::SelectTrackSection: editor.SelectVehicleTrains(); break;
        }
    };
    // In the train-running mode a save writes the trains as they stand, and names those it cannot write.
    wiring->PlanCommands().Trains = &window.TrainRunning();
    // A plan named on the command line opens as a plan chosen in the open dialog would.
    window.LoadProject = [wiring](const QString &fileName) {
        if (!wiring->PlanCommands().LoadProject(fileName))
            return false;
        wiring->PlanCommands().AddRecentFile(fileName);
        return true;
    };
    // Printing and export draw as the screen does (its editor state, textures and background picture)
    // through views of their own.
    TOutputHost host;
    host.PlanFileName = [wiring] { return wiring->PlanCommands().FileName; };
    host.DrawOptions = [&window] {
        TPrintPlanOptions options;
        if (TPlanViewWidget *view = window.PaintBox()) {
            options.Draw = view->PaintState().Draw;
            options.Draw.ShowTrackHeights = view->DrawState().ShowTrackHeights;
            options.Brushes = view->NoiseBitmaps().Brushes();
            options.ShowArea = view->PaintState().ShowArea;
            if (!view->BackgroundPicture().isNull() && view->PaintState().BackgroundVisible)
                options.Background = &view->BackgroundPicture();
        }
        options.Draw.Layer = TPlanDrawLayer::Whole;
        options.LibrarySleeperWidth = window.Railway().LibrarySleeperWidth();
        // In the train-running mode the trains are printed and exported as the plan view shows them.
        if (TPlanViewWidget *view = window.PaintBox()) {
            const TPlanDrawState screen = view->DrawState();
            options.Draw.TrainMode = screen.TrainMode;
            options.Draw.PowerOn = screen.PowerOn;
            if (screen.TrainMode)
                options.Trains = &window.TrainRunning().Stock;
        }
        return options;
    };
    TPrintPreviewController &preview = window.PrintPreview();
    host.Repaint = [&window, &preview] {
        preview.RefreshPrintOverlay();
        if (TPlanViewWidget *view = window.PaintBox())
            view->PlanChanged();
    };
    host.PreviewSheet = [&preview](TPlanView &view, int32_t &sheetWidth) { return preview.PreviewSheet(view, sheetWidth); };
    host.EnterPrintPages = [&preview] { preview.TogglePrintPagesMode(); };
    host.OrientationChanged = [&preview](bool currentPage) { preview.PageOrientationChanged(currentPage); };
    host.PrintSettingsChanged = [&preview] {
        preview.UpdatePrintButtonHint();
        if (preview.PrintPreviewOn()) {
            preview.ChoosePageOrientation();
            preview.ReadPrinterMetrics();
        }
    };
    window.Wired().Output = WireOutputCommands(window, window.Railway(), std::move(host));
    return wiring;
}
