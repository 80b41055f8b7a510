#include "mainwindow/ui/main_window.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDesktopServices>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "editing/editor.h"
#include "platform/file_reading.h"
#include "editing/text_editing.h"
#include "foundation/canvas_routines.h"
#include "layout/layer_commands.h"
#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/shared_routines.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/menu_shortcuts.h"
#include "foundation/ui/system_windows.h"
#include "foundation/ui/window_placement.h"
#include "foundation/window_routines.h"
#include "icons/icon_images.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "layout/library_collections.h"
#include "layout/library_favourites.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "layout/used_part_marks.h"
#include "mainwindow/ui/ruler_widgets.h"
#include "mainwindow/ui/splash_window.h"
#include "mainwindow/ui/extension_modules.h"
#include "mainwindow/ui/insert_wiring.h"
#include "mainwindow/ui/language_menu_refresh.h"
#include "mainwindow/ui/library_drop_wiring.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/baseboard_commands.h"
#include "mainwindow/button_icons.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/custom_colors.h"
#include "mainwindow/ui/figure_toolbar_wiring.h"
#include "mainwindow/ui/figure_menu_wiring.h"
#include "mainwindow/ui/main_window_heights.h"
#include "mainwindow/ui/selection_tools_wiring.h"
#include "mainwindow/ui/settings_wiring.h"
#include "mainwindow/ui/generator_wiring.h"
#include "mainwindow/ui/inplace_text_box.h"
#include "simulation/train_running.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_context_menu.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/rolling_stock_commands.h"
#include "mainwindow/ui/scroll_buttons.h"
#include "mainwindow/ui/train_mode.h"
#include "mainwindow/ui/vehicle_button_wiring.h"
#include "platform/file_writing.h"
#include "platform/paths.h"
#include "viewer3d/viewer_materials.h"

// The open dialog's own list names extension packages too (fields 3 and 4); a package is chosen through
// "All files", so both plan dialogs share the list without that entry.
const QString PlanFileDialogFilter = ExtractFieldRange(
    QStringLiteral("Kavroplan files (*.olph)|*.olph|Extension packages (*.drpem)|*.drpem|"
                   "DRELM project files (*.drelm)|*.drelm|All files (*.*)|*.*"),
    QLatin1Char('|'), 3, 2);

QStringList PlanFileDialogNameFilters()
{
    QStringList filters;
    const QStringList fields = PlanFileDialogFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QString caption = fields[i];
        if (const qsizetype open = caption.lastIndexOf(QLatin1Char('(')); open > 0)
            caption = caption.left(open).trimmed();
        QStringList patterns = fields[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

namespace MainWindowImpl {

TColor ToTColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace MainWindowImpl

TForm_Main::TForm_Main(const TCommandLine &commandLine, bool shiftHeld, QWidget *parent)
    : QMainWindow(parent), LibraryFolder(ProgramFolder() + QStringLiteral("Lib/")), CommandLine(commandLine)
{
    setObjectName(QStringLiteral("Form_Main"));
    setWindowTitle(QStringLiteral("Kavroplan"));
    setMinimumSize(MainWindowMinWidth, MainWindowMinHeight);
    FormCreate(shiftHeld);
}

TForm_Main::~TForm_Main()
{
    StartupCheckpoint = 100000;
    SetBeforeMessageBox({});
    // The language switch must not reach a window that is gone.
    TDerivedTextHooks hooks = SetDerivedTextHooks({});
    hooks.UpdateTrackColorHint = nullptr;
    hooks.ShowRulerUnit = nullptr;
    hooks.UpdatePrintButtonHint = nullptr;
    hooks.FillFontList = nullptr;
    SetDerivedTextHooks(hooks);
    if (std::exchange(OpenWaitCursor, false))
        QApplication::restoreOverrideCursor();
    ReleaseSplashWindow();
    // The control-point panel reacts to its boxes losing the keyboard by reaching into the window: closing
    // the window takes the keyboard from a box that holds it, so the panel goes while the window is whole.
    delete CtrlPointsPanel.data();
    // The panel and the plan view hold references to the library model and the plan: they go first.
    // Each is forgotten before it is deleted: its deletion sends events (a repaint of the plan view, say)
    // whose handlers must not reach it half destroyed.
    delete std::exchange(LibraryPanelRef, nullptr);
    if (PaintBoxRef)
        PaintBoxRef->SetEditor(nullptr);
    delete std::exchange(PaintBoxRef, nullptr);
    TrackLibraries().SetListener(nullptr);
    TrackLibraries().FreeLibraryParts();
    if (Plan)
        Plan->SetObserver(nullptr);
}

QList<QWidget *> TForm_Main::RulerWidgets(bool withCorner) const
{
    QList<QWidget *> widgets;
    for (QWidget *widget : {ViewBars.RulerTopPanel.data(), ViewBars.RulerLeftPanel.data(), ViewBars.RulerTop.data(),
                            ViewBars.RulerLeft.data(), RulerCorner()})
        if (widget && (withCorner || widget != RulerCorner()))
            widgets.append(widget);
    return widgets;
}

QWidget *TForm_Main::RulerCorner() const
{
    return ViewBars.Corner.data();
}

QTimer *TForm_Main::Timer(const QString &name) const
{
    for (QTimer *timer : {TimerRefs.Open, TimerRefs.HideSplash, TimerRefs.LibMsg, TimerRefs.Move, TimerRefs.AutoSave,
                          TimerRefs.ShowHiddenLibItems})
        if (timer && timer->objectName() == name)
            return timer;
    return nullptr;
}

// ---- creation ------------------------------------------------------------------------------------

void TForm_Main::FormCreate(bool shiftHeld)
{
    // Exceptions reaching the event loop are reported by the application object.
    const bool resetAsked = shiftHeld || CommandLine.ResetSettings;
    if (resetAsked && QFileInfo(ResolvedDataFolderPath()).isDir() && !AskResetAtStart(!CommandLine.ResetSettings)) {
        // Nothing is shown and the event loop ends at once: the window is never built.
        StartupCheckpoint = -10;
        TerminatedFlag = true;
        return;
    }

    Plan = std::make_unique<TRailway>();
    Plan->SetObserver(this);
    Plan->ResetLayers(0);
    StartupCheckpoint = 105;
    ShowSplashWindow(*this);
    // The splash stays on top of other windows: a box of the start (a plan that cannot be read, a language
    // that cannot be loaded, a recovery file) would lie under it, and the program would look frozen.
    // The splash goes before the first box, as it goes once the start is over.
    if (SplashForm)
        SetBeforeMessageBox([this] { HideSplashTimerTimer(); });

    StartupCheckpoint = 110;
    BuildMenus();
    for (const QAction *item : menuBar()->actions())
        if (QMenu *menu = item->menu())
            ShowReadableShortcutsInTree(*menu);
    ShowReadableShortcutsInTree(*Controls.ContextMenu);
    BuildToolPanels();
    BuildPanels();
    SetCodeShortcuts();
    ConnectViewCommands();
    ConnectZoomCommands();
    ApplyRulerSettings();
    RebuildStatusPanels();
    ConnectPlanEditor();
    ConnectPrintCommands();
    if (logicalDpiX() > 105)
        ApplyVectorIcons();
    SaveTrackColorGlyph();
    UpdateTrackColorGlyph();
    UpdateTrackColorHint();
    // A language switch rewrites the button's hints in the new language, and the ruler corner's hint,
    // which the settings read before the language showed.
    SetDerivedTextHooks([this, hooks = SetDerivedTextHooks({})]() mutable {
        hooks.UpdateTrackColorHint = [this] { UpdateTrackColorHint(); };
        hooks.ShowRulerUnit = [this] {
            if (TRulerCorner *corner = ViewBars.Corner)
                corner->ShowUnit();
        };
        return hooks;
    }());
    StartupCheckpoint = 115;
    StartupCheckpoint = 120;

    // Placement: the designed one first, then the stored one when it loads; else maximised.
    resize(1024, 720);
    StoreWindowPlacement(false);
    if (QFile::exists(WindowPlacementFileName()) && LoadWindowPlacement(WindowPlacementFileName(), Placement)) {
        RestoreWindowPlacement();
    } else {
        ResetMainWindowPlacement(*this);
        setWindowState(Qt::WindowMaximized);
    }
    StartupCheckpoint = 125;

    StartupCheckpoint = 150;
    PlacementReady = false;
}

bool TForm_Main::AskResetAtStart(bool byShiftKey)
{
    // Nothing is translated yet: the question and its buttons take the user's language from the data
    // folder before it may be deleted.
    LoadStoredLanguageForMessages();
    const QString program = QStringLiteral("Kavroplan");
    const QString reason = TranslateFormat(byShiftKey ? QStringLiteral("$ResetSettingsShift")
                                                      : QStringLiteral("$ResetSettingsArgument"),
                                           {program});
    const QString question = reason + QStringLiteral("\n\n") + Translate(QStringLiteral("$ResetSettingsQuestion"));
    const int answer = ShowMessageEx(question, TMsgDlgType::mtWarning, mbYesNoCancel);
    if (answer == mrCancel)
        return false;
    if (answer == mrYes) {
        // Only the data folder itself, never the program folder the settings fall back to.
        const QString folder = ResolvedDataFolderPath();
        if (!DeleteSilently(folder))
            ShowMessageEx(Translate(QStringLiteral("$ResetSettingsFailed1")) + QLatin1Char('\n') + folder +
                              QStringLiteral("\n\n") + Translate(QStringLiteral("$ResetSettingsFailed2")),
                          TMsgDlgType::mtError, mbOKOnly);
    }
    return true;
}

// ---- first showing ---------------------------------------------------------------------------------

void TForm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The screen the window is shown on sizes the figure handles.
    ScreenView.PixelsPerInch = logicalDpiX();
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

void TForm_Main::FormShow()
{
    StartupCheckpoint = 9000;
    const TCommandLineKind kind = CommandLineKind(CommandLine);
    if (kind == TCommandLineKind::Switch) {
        HideSplashTimerTimer();
    } else if (kind == TCommandLineKind::PlanFile) {
        // The plan opens once the loop runs, after the libraries and the language are ready: a box of
        // this show (a language that cannot be loaded) runs the loop too, and the open timer must not fire
        // inside it. Its timer starts at the end of the show.
        SetOpenMark(true);
    } else {
        // The splash goes once the window is up, also where nothing activates the window (no window
        // manager) and where several arguments open nothing.
        TimerRefs.HideSplash->start();
    }
    LoadCustomColors();
    StartupCheckpoint = 9005;

    StartupCheckpoint = 9010;
    StartupLanguageStep();
    StartupCheckpoint = 9015;

    LoadReminderList();
    StartLoadPrnThread();
    StartupCheckpoint = 9020;

    // The left panel: at most a quarter of the screen, then the remembered width. By default it is 1.6 inch
    // wide, so that the palette's captions in the interface font fit.
    if (QSplitter *splitter = Controls.Splitter) {
        const QScreen *shown = screen();
        LibraryPanelRef->setMaximumWidth(DRound((shown ? shown->geometry().width() : 1024) / 4.0L));
        const int defaultWidth = DRound(logicalDpiX() * 1.6L);
        LibraryPanelRef->setProperty("Tag", defaultWidth);
        const int width = RestoredLeftPanelWidth(defaultWidth, LibraryPanelRef->minimumWidth());
        QList<int> sizes = splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        sizes[0] = width;
        sizes[1] = std::max(total - width, 1);
        splitter->setSizes(sizes);
    }
    // The palette's pictures follow this screen and the interface language the start chose.
    ApplyPaletteStyle();
    StartupCheckpoint = 9025;

    // The library panel: the shipped libraries and the user's own beside the data folder.
    TLibraryModel &libraries = TrackLibraries();
    // Nothing started so far hands results over from another thread, so no queued calls wait here.
    libraries.StartupRunning = true;
    StartupCheckpoint = 9030;
    DiscoverTrackLibraries(*this);
    StartupCheckpoint = 9035;
    // The ballast of the 3D view gets the same grain in every scale the libraries have.
    PrepareBallastMaterials(libraries.Libraries, logicalDpiX());
    StartupCheckpoint = 9040;
    TimerRefs.AutoSave->setInterval(std::max(1, int(Settings.AutoSaveTime)) * 60000);
    StartupCheckpoint = 9045;
    StartupCheckpoint = 9047;

    // The start makes its empty plan as File > New does; a plan named on the command line then opens as
    // File > Open opens one.
    ItemRefs.New->trigger();
    UpdateEditCommands();
    ClipboardChanged();
    if (kind == TCommandLineKind::PlanFile)
        TimerRefs.Open->start();
    else
        TimerRefs.LibMsg->start();
    StartupCheckpoint = 9050;
    libraries.StartupRunning = false;
    // The module files are read on worker tasks: the first show does not wait for them.
    LoadExtensionModules(*this);
}

void TForm_Main::ApplyPaletteStyle()
{
    if (!LibraryPanelRef)
        return;
    constexpr int32_t JapaneseLanguage = 25;
    if (LayersListIcon.isNull())
        LayersListIcon = LayerIconImage();
    TPaletteStyle style;
    style.Preview.PixelsPerInch = logicalDpiX();
    style.Preview.FontName = CurrentLanguage == JapaneseLanguage ? font().family() : QStringLiteral("Arial");
    style.InterfaceFontName = font().family();
    style.LayerIcon = &LayersListIcon;
    LibraryPanelRef->SetPaletteStyle(style);
}

void TForm_Main::StartupLanguageStep()
{
    // The interface language: English first when another is saved, then the saved one.
    // "Language1" names the menu's item; the menu hangs under it.
    const QAction *item = ItemRefs.Language;
    ::StartupLanguageStep(item ? item->menu() : nullptr);
}

void TForm_Main::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

void TForm_Main::FormActivate()
{
    QTimer *hide = TimerRefs.HideSplash;
    if (hide->property("Tag").toInt() == 0 && CommandLine.Arguments.isEmpty())
        hide->start();
}

void TForm_Main::OpenTimerTimer()
{
    QTimer *open = TimerRefs.Open;
    StartupCheckpoint = 10000;
    open->stop();
    bool opened = true;
    try {
        if (LoadProject && !CommandLine.Arguments.isEmpty())
            opened = LoadProject(CommandLine.Arguments.front());
    } catch (...) {
        // Zoom to fit still runs; the error goes on to the report, and no library notices follow.
        HideSplashTimerTimer();
        ItemRefs.ZoomToFit->trigger();
        SetOpenMark(false);
        throw;
    }
    // With a plan named on the command line the activation leaves the splash alone: it goes once the
    // plan is read or reading failed.
    HideSplashTimerTimer();
    if (CommandLine.Arguments.isEmpty())
        ItemRefs.ZoomToFit->trigger();
    else
        ZoomToFitWhileSettling();
    SetOpenMark(false);
    // A plan that did not open ends the start as an error while opening does: the loader has said why,
    // and neither the library notices nor the update check follow in this run.
    if (!opened)
        return;
    StartupCheckpoint = 10005;
    TimerRefs.LibMsg->start();
}

void TForm_Main::HideSplashTimerTimer()
{
    QTimer *hide = TimerRefs.HideSplash;
    hide->stop();
    if (hide->property("Tag").toInt() != 0 || !SplashForm || !SplashForm->isVisible())
        return;
    hide->setProperty("Tag", 1);
    SetBeforeMessageBox({});
    ReleaseSplashWindow();
}

void TForm_Main::LibMsgTimerTimer()
{
    QTimer *timer = TimerRefs.LibMsg;
    timer->stop();
    if (StartupCheckpoint < 11000)
        StartupCheckpoint = 11000;
    // Tag 1: a plan was opened; the notices that follow an opening run once, then those of the library.
    const bool afterPlanOpen = timer->property("Tag").toInt() == 1;
    if (afterPlanOpen)
        timer->setProperty("Tag", 0);
    RunDeferredLibraryNotices(TrackLibraries(), afterPlanOpen, *this);
}

void TForm_Main::EnsureBridgesOnTop()
{
    QAction *bridges = ItemRefs.BridgesOnTop;
    if (!bridges || bridges->isChecked())
        return;
    // What a click on the item does: its mark, the plan's drawing order and a repaint.
    bridges->setChecked(true);
    BridgesTunnelsOrderClick(*this);
}

void TForm_Main::MarkPlanUnsaved()
{
    // The plan commands keep the saved mark; the notice reaches them first along the listeners.
    if (Plan)
        Plan->Observer().PlanChanged();
}

void TForm_Main::StartUpdateCheck()
{
    // Nothing here: the shell's daily update check listens to this timer's firing itself and starts
    // after these notices.
}

void TForm_Main::RegisterAction(QAction *action)
{
    Actions.insert(action->objectName(), action);
}

bool TForm_Main::ClickMenuItem(const QString &name)
{
    QAction *action = Actions.value(name);
    if (!action)
        return false;
    action->trigger();
    return true;
}

// ---- the plan ----------------------------------------------------------------------------------------

void TForm_Main::PlanChanged()
{
    KeptScrollExtent.reset();
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
}

void TForm_Main::PlanEdited(uint32_t /*parts*/)
{
    KeptScrollExtent.reset();
    FollowPlan();
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
    UpdateEditCommands();
}

void TForm_Main::FollowPlan()
{
    if (!Plan)
        return;
    if (Editor)
        Editor->FollowPlan();
    if (InsertWiringRef)
        InsertWiringRef->Insertion().FollowPlan();
    FollowUsedPartMarks(TrackLibraries(), *Plan);
    // In the train-running mode the status bar shows the vehicles; before the panels exist there is none.
    if (TrackLibraries().RunMode().On() || StatusPanels.isEmpty())
        return;
    if (!(Editor && Editor->State.HeightTarget.Owner) && StatusText(-1) == Translate(QStringLiteral("$SetHeight")))
        SetStatusText(QString(), -1);
    // The picked joint, a corner or a figure's point is shown again with the selection (UpdateEditCommands).
    if (StatusPanels.size() != StatusPanelCount())
        RebuildStatusPanels();
    if (Plan->CurrentFreePoint() >= 0)
        ShowFreePointInStatus();
}

void TForm_Main::LayersChanged()
{
    KeptScrollExtent.reset();
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
}

void TForm_Main::MarkUsedLayers()
{
    UpdateEditCommands();
}

void TForm_Main::ClearHeightTarget()
{
    if (Editor)
        Editor->State.HeightTarget.Owner = nullptr;
}

void TForm_Main::ClearAngleFontCache()
{
    AngleFontCache.Clear();
}

void TForm_Main::UndoStepRestored()
{
    if (!Editor)
        return;
    Editor->State.SnapPairs.clear();
    Editor->State.SnapPairIndex = 0;
    ForgetHeightEditing();
}

void TForm_Main::ForgetHeightEditing()
{
    if (!Editor)
        return;
    TEditorState &state = Editor->State;
    state.HeightTarget.Owner = nullptr;
    state.LastHeightEdit = TLastHeightEdit{};
    state.RunGradients[0] = state.RunGradients[1] = 0;
}

void TForm_Main::UpdateEditCommands()
{
    RefreshEditCommands();
    ShowSelectionInStatus();
}

void TForm_Main::RefreshEditCommands()
{
    if (!Plan)
        return;
    TCommandFacts facts = PlanCommandFacts(*Plan);
    facts.TrainMode = TrackLibraries().RunMode().On();
    facts.RepeatCopyExists = InsertWiringRef && InsertWiringRef->Insertion().LastInsertedPiece;
    facts.HeightJoint = Editor && Editor->State.HeightTarget.Owner;
    facts.TrackHeightsShown = Editor && Editor->State.ShowTrackHeights;
    const TCommandStates states = ComputeCommandStates(facts);
    for (const TCommand &command : CommandTable()) {
        const auto state = states.Enabled.constFind(QLatin1String(command.Id));
        if (state == states.Enabled.cend())
            continue;
        if (QAction *action = CommandAction(command))
            action->setEnabled(*state);
        else if (QToolButton *button = CommandButton(command))
            button->setEnabled(*state);
    }
    // In the train-running mode the edit, selection and free-point commands act on the rolling stock.
    if (facts.TrainMode && Trains)
        UpdateRollingStockActions(*this);
    QAction *board = ItemRefs.Baseboard;
    board->setText(states.BaseboardCaption);
    board->setChecked(Editor && Editor->State.BaseboardDrawing && Editor->BaseboardItemChecked());
    ItemRefs.EditAccessories->setText(states.AccessoriesCaption);
    if (Controls.TextBar && Editor)
        Controls.TextBar->Update(Editor->TextEditing());
}

bool TForm_Main::eventFilter(QObject *watched, QEvent *event)
{
    if (PrintPagesEvent(watched, event))
        return true;
    // The placement is tracked once the plan view has been painted.
    if (watched == PaintBoxRef && event->type() == QEvent::Paint) {
        const bool handled = QMainWindow::eventFilter(watched, event);
        PlacementReady = true;
        return handled;
    }
    if (watched == PaintBoxRef && event->type() == QEvent::ToolTip) {
        // The plan view's hint is the measuring tape's: placed beside the mouse, or not shown at all.
        const auto *help = static_cast<QHelpEvent *>(event);
        PlanMouse = help->pos();
        ShowPaintBoxHint();
        return true;
    }
    if (watched == PaintBoxRef && event->type() == QEvent::MouseButtonPress)
        LastMouseDown = static_cast<QMouseEvent *>(event)->pos();
    // Once the user works on the plan view, its size no longer refits the plan opened at start.
    if (watched == PaintBoxRef && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel ||
                                   event->type() == QEvent::KeyPress))
        SettlingFitView.reset();
    if (watched == PaintBoxRef && event->type() == QEvent::MouseMove) {
        // The rulers mark the mouse and the status bar shows where it is on the plan; a pan moves the
        // plan under a resting mouse and the running trains own the bar, so the read-out rests then.
        PlanMouse = static_cast<QMouseEvent *>(event)->pos();
        if (!(Editor && Editor->State.PanMode) && !TrackLibraries().RunMode().PowerOn())
            ShowCursorPosition();
        for (QWidget *ruler : {ViewBars.RulerTop.data(), ViewBars.RulerLeft.data()})
            if (ruler)
                ruler->update();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- frame -------------------------------------------------------------------------------------------

TWindowFacts TForm_Main::CurrentWindowFacts() const
{
    TWindowFacts facts;
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    facts.NormalBox = {normal.left(), normal.top(), normal.width(), normal.height()};
    facts.State = isMinimized()   ? TStoredWindowState::Minimized
                  : isMaximized() ? TStoredWindowState::Maximized
                                  : TStoredWindowState::Normal;
    const QList<QScreen *> screens = QGuiApplication::screens();
    QRect desktop;
    for (QScreen *screen : screens)
        desktop = desktop.united(screen->geometry());
    facts.Desktop = {desktop.left(), desktop.top(), desktop.width(), desktop.height()};
    facts.MonitorCount = int32_t(screens.size());
    facts.MonitorNum = std::max<int32_t>(0, int32_t(screens.indexOf(screen())));
    return facts;
}

void TForm_Main::StoreWindowPlacement(bool force)
{
    ::StoreWindowPlacement(Placement, CurrentWindowFacts(), force);
}

bool TForm_Main::RestoreWindowPlacement()
{
    const TWindowFacts now = CurrentWindowFacts();
    const QRect stored(Placement.Left, Placement.Top, Placement.Width, Placement.Height);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *holder = QGuiApplication::screenAt(stored.center());
    const int32_t monitorOfBox = holder ? int32_t(screens.indexOf(holder)) : -1;
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect primaryBox = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const TRestoredPlacement placed =
        ::RestoreWindowPlacement(Placement, now.Desktop, now.MonitorCount, monitorOfBox,
                                 {primaryBox.left(), primaryBox.top(), primaryBox.width(), primaryBox.height()});
    if (WindowPositioningAllowed())
        setGeometry(placed.Box.Left, placed.Box.Top, placed.Box.Width, placed.Box.Height);
    else
        resize(placed.Box.Width, placed.Box.Height);
    setWindowState(placed.State == TStoredWindowState::Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    return placed.Applied;
}

void TForm_Main::MonitorCheck()
{
    const bool changed = int32_t(QGuiApplication::screens().size()) != Placement.MonitorCount;
    if ((windowState() == Qt::WindowNoState || changed) && PlacementReady)
        StoreWindowPlacement(changed);
}

void TForm_Main::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    MonitorCheck();
}

void TForm_Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    MonitorCheck();
}

void TForm_Main::SaveCustomColors()
{
    TCustomColors colors{};
    for (int i = 0; i < int(colors.size()); ++i)
        colors[size_t(i)] = MainWindowImpl::ToTColor(QColorDialog::customColor(i));
    WriteFileAtomically(DataFolder() + QStringLiteral("custcols.dat"),
                        CustomColorLines(colors).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

bool TForm_Main::LoadCustomColors()
{
    // At most a few hundred bytes are ever written: a longer file is not ours.
    const TFileReadResult read = ReadRegularFileStart(DataFolder() + QStringLiteral("custcols.dat"), 4096);
    if (!read.Ok())
        return false;
    TCustomColors colors{};
    for (int i = 0; i < int(colors.size()); ++i)
        colors[size_t(i)] = MainWindowImpl::ToTColor(QColorDialog::customColor(i));
    const QByteArray &bytes = read.Bytes;
    const bool ok = ReadCustomColorLines(QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n"))), colors);
    for (int i = 0; i < int(colors.size()); ++i)
        QColorDialog::setCustomColor(i, MainWindowImpl::ToQColor(colors[size_t(i)]));
    return ok;
}

void TForm_Main::FillMoveToLayerMenu(QMenu &menu)
{
    menu.clear();
    for (int32_t layer = 0; layer < Plan->LayerCount(); ++layer) {
        QAction *item = menu.addAction(Plan->LayerCaption(layer));
        item->setData(layer);
        connect(item, &QAction::triggered, this, [this, layer] { MoveSelectionToLayerStep(*Plan, layer); });
    }
}

void TForm_Main::ClipboardChanged()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ItemRefs.EditPaste
        ->setEnabled(data && data->hasFormat(QStringLiteral("application/x-kavroplan-olph-cbdfmt-2")));
}

void TForm_Main::EnableToolPanels(bool enabled)
{
    for (QWidget *panel : ToolPanels)
        panel->setEnabled(enabled);
}

void TForm_Main::UpdateBridgeTunnelMenu(bool enabled)
{
    QAction *bridges = ItemRefs.BridgesOnTop;
    QAction *tunnels = ItemRefs.TunnelsAtBottom;
    bridges->setChecked(Plan->Preferences().BridgesAlwaysOnTop);
    tunnels->setChecked(Plan->Preferences().TunnelsAlwaysAtBottom);
    bridges->setEnabled(enabled);
    tunnels->setEnabled(enabled);
}

// ---- shutdown ------------------------------------------------------------------------------------------

void TForm_Main::closeEvent(QCloseEvent *event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm_Main::FormClose()
{
    StartupCheckpoint = 99990;
    for (const char *name : {"Form_Toolbox", "Form_Layers"})
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String(name) && window->isVisible())
                window->hide();
    SaveCustomColors();
    if (LibraryPanelRef)
        SaveLeftPanelWidth(*LibraryPanelRef, LibraryPanelRef->property("Tag").toInt());
    if (!TrackLibraries().RunMode().On())
        SaveFavoriteLibraries(TrackLibraries(), FavouritesFileName());
    StoreWindowPlacement(false);
    SaveWindowPlacement(WindowPlacementFileName(), Placement);
    hide();
    DeleteTempFolder();
    FreeLibraryFileCache();
    // What the update check leaves to open after the close: only a web address is ever opened, a
    // downloaded file is never started.
    const QUrl atExit(AtExitProgram);
    QWidget *exitDialog = nullptr;
    bool showExitDialog = false;
    if (!AtExitProgram.isEmpty()) {
        if (atExit.scheme() == QLatin1String("https") || atExit.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(atExit);
    } else if (ExitMessageStep) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("Form_Bye"))
                exitDialog = window;
        try {
            showExitDialog = exitDialog && ExitMessageStep(exitDialog);
        } catch (...) {
            showExitDialog = false;
        }
    }
    StartupCheckpoint = 99995;
    if (showExitDialog && !KeepRecoveryFile) {
        if (auto *dialog = qobject_cast<QDialog *>(exitDialog))
            dialog->exec();
    }
    if (!ReminderList().isEmpty())
        SaveReminderList();
}

// The editor's commands of the menus show what they did and repaint the plan.
void TForm_Main::RunEditorCommand(const std::function<TEditorResult()> &command)
{
    EditorHost->ShowResult(command());
    PaintBoxRef->PlanChanged();
}

void TForm_Main::AddText1Click()
{
    RunEditorCommand([this] {
        // The measuring tape goes off through its own menu item, so that its button follows.
        if (QAction *tape = ItemRefs.Roulette; tape && tape->isChecked() && !Editor->RunMode().On())
            tape->setChecked(false);
        const TEditorResult result = Editor->AddText();
        if (Editor->State.AreaCursor == TEditorCursor::IBeam)
            PaintBoxRef->setCursor(Qt::IBeamCursor);
        return result;
    });
}

// ---- the plan editor -----------------------------------------------------------------------------------

// The plan view hands its mouse and key events to the editor; the editor's commands hang on their actions.
void TForm_Main::ConnectPlanEditor()
{
    EditorHost = std::make_unique<TPlanEditorHost>(*this);
    ScreenView.PixelsPerInch = logicalDpiX();
    Trains = std::make_unique<TTrainRunning>(*Plan, TrackLibraries().RunMode());
    Editor = std::make_unique<TEditor>(*Plan, ScreenView, *EditorHost, TrackLibraries().RunMode());
    Editor->SetTrains(Trains.get());
    RunControllerRef = std::make_unique<TRunController>(*this, *Trains);
    TrainModeRef = new TTrainMode(*this);
    PaintBoxRef->SetEditor(Editor.get());
    PaintBoxRef->ShowEditorResult = [this](const TEditorResult &result) {
        EditorHost->ShowResult(result);
        ShowPaintBoxHint();
    };
    ConnectKeyPreview();
    ConnectPlanContextMenu(*this);
    ConnectScrollButtons(*this);
    new TFigureToolbarWiring(*this);
    ConnectHeightCommands(*this);
    ConnectGenerators(*this);
    // Part buttons, the direction chooser, repeat and the start-point commands.
    InsertWiringRef = std::make_unique<TInsertWiring>(*this, *Editor, *EditorHost);
    // Vehicle buttons place vehicles in the train-running mode.
    ConnectVehicleButtons(*this);
    // The vehicle buttons, the edit commands and the libraries menu follow the rolling stock and the mode.
    ConnectRollingStockCommands(*this);
    // A palette button dragged onto the plan drops its item there.
    new TLibraryDropWiring(*this);
    // A switch from the language menu shows the libraries, the palette and the read-outs again.
    InstallLanguageMenuRefresher(*this);
    // The baseboard command: with Shift the rectangle round the whole plan at once, else a new outline
    // drawn corner by corner.
    if (QAction *board = ItemRefs.Baseboard)
        connect(board, &QAction::triggered, this, [this, board] {
            board->setCheckable(true);
            if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
                EditorHost->HideCtrlPointsPanel();
                MakeBaseboardRectangle(*Plan);
                board->setChecked(false);
                return;
            }
            if (QAction *tape = ItemRefs.Roulette; tape && tape->isChecked())
                tape->setChecked(false);
            PaintBoxRef->setCursor(Qt::ArrowCursor);
            EditorHost->ShowResult(Editor->StartBaseboardDrawing());
            board->setChecked(true);
            PaintBoxRef->PlanChanged();
        });

    // The text tool bar sits at the end of the tool-bar row; its own widget shows and hides inside a
    // holder that stays, as a tool bar's widgets are shown through their actions.
    if (QToolBar *row = Controls.TopRow) {
        auto *holder = new QWidget(row);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *textBar = new TTextToolbar(holder);
        Controls.TextBar = textBar;
        layout->addWidget(textBar);
        row->addWidget(holder);
        // A font chosen for the text box gives the keys back to it (its sync focuses it); one chosen for
        // the selected labels gives them back to the plan, so that the next keys work there.
        const auto after = [this] {
            if (Editor->State.TextEditing) {
                PaintBoxRef->SyncTextBox();
            } else {
                PaintBoxRef->PlanChanged();
                if (EditorHost->FontBoxHasFocus())
                    PaintBoxRef->setFocus(Qt::OtherFocusReason);
            }
            UpdateEditCommands();
        };
        connect(textBar, &TTextToolbar::FontNameChosen, this, [this, after](const QString &name) {
            Editor->TextEditing().ApplyFontName(name, false);
            after();
        });
        connect(textBar, &TTextToolbar::FontSizeChosen, this, [this, after](int size) {
            Editor->TextEditing().ApplyFontSize(size);
            after();
        });
        // A language switch lists the fonts again and gives new labels the language's default font.
        SetDerivedTextHooks([this, hooks = SetDerivedTextHooks({})]() mutable {
            hooks.FillFontList = [this] {
                if (TTextToolbar *bar = Controls.TextBar)
                    bar->RefillLists();
                if (Editor && !Editor->State.TextEditing)
                    Editor->TextEditing().BoxFontName = DefaultLabelFont(CurrentLanguage == 25);
            };
            return hooks;
        }());
    }
    if (QAction *tape = ItemRefs.Roulette)
        connect(tape, &QAction::toggled, this, [this](bool on) {
            EditorHost->ShowResult(Editor->SetMeasuringTape(on));
            if (on)
                PaintBoxRef->setCursor(PaintBoxRef->MeasuringCursor());
            else
                PaintBoxRef->setCursor(Qt::ArrowCursor);
        });
    // The editor owns the switch that sends new figures through the properties dialog; the item shows it.
    if (QAction *always = ItemRefs.ShowProperties) {
        Editor->State.ShowNewFigureProperties = always->isChecked();
        connect(always, &QAction::toggled, this, [this](bool on) { Editor->State.ShowNewFigureProperties = on; });
    }
}

bool TForm_Main::IsBusy() const
{
    return Editor && Editor->IsBusy(0);
}
