/** @file train_mode.cpp The train-running mode on the main window: setting it up when a train-running
 *  module opens, the check of the plan's tracks, taking it down again, and its close button,
 *  change-direction item and arrow keys. */
#include "mainwindow/ui/train_mode.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "editing/editor.h"
#include "foundation/geometry.h"
#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/kept_trains.h"
#include "layout/library_model.h"
#include "layout/library_notices.h"
#include "layout/library_queries.h"
#include "layout/plan_file_state.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/plan_commands.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/extension_modules.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/rolling_stock_commands.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/shell_wiring.h"
#include "simulation/connected_scales.h"
#include "simulation/module_file.h"
#include "simulation/run_plan_edits.h"
#include "simulation/train_running.h"
#include "simulation/trains_file.h"
#include "simulation/ui/scale_dialog.h"
#include "simulation/ui/train_control_frame.h"
#include "track/joint_compat.h"
#include "track/rail_file_lines.h"
#include "track/straight_rail.h"


namespace TrainModeImpl {

// The glyph pictures the train-running module brings, in its "Pyxo/" sub-folder.
const QString InverseGlyphFile = QStringLiteral("Pyxo/inv_dir.bmp");
const QString StartPointGlyphFile = QStringLiteral("Pyxo/nsp.bmp");

// Finds a module picture in the user's modules folder, else among the shipped modules.
QString ModulePicturePath(const QString &relative)
{
    for (const QString &folder : {ModulesFolder(), ShippedModulesFolder()})
        if (!folder.isEmpty() && QFileInfo::exists(folder + relative))
            return folder + relative;
    return ShippedModulesFolder() + relative;
}

// Gives the button the glyph of a picture holding `count` images side by side: the first for the normal
// state, the second (when there is one) for the disabled state, the fourth for the held-down state. A
// picture that cannot be read is reported with the reader's message and the button keeps its glyph.
void LoadButtonGlyph(QToolButton &button, const QString &relative, int count)
{
    QImageReader reader(ModulePicturePath(relative));
    reader.setAllocationLimit(64);
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() < count) {
        const QString reason = picture.isNull() ? reader.errorString() : QStringLiteral("Invalid bitmap");
        ShowMessageEx(reason + QStringLiteral(":\n") + ShownFileText(reader.fileName(), MaxShownPathLength),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    const int w = picture.width() / count;
    const auto image = [&](int i) { return QPixmap::fromImage(picture.copy(i * w, 0, w, picture.height())); };
    QIcon icon;
    icon.addPixmap(image(0), QIcon::Normal, QIcon::Off);
    if (count >= 2)
        icon.addPixmap(image(1), QIcon::Disabled);
    if (count >= 4) {
        icon.addPixmap(image(3), QIcon::Normal, QIcon::On);
        icon.addPixmap(image(3), QIcon::Active, QIcon::On);
    }
    button.setIcon(icon);
}

// Returns the tool bar's place (its action) of a panel on it, or none.
QAction *ToolbarSlotOf(QToolBar *bar, QWidget *panel)
{
    if (!bar || !panel)
        return nullptr;
    for (QAction *action : bar->actions())
        if (bar->widgetForAction(action) == panel)
            return action;
    return nullptr;
}

// Returns the help page about tracks trains cannot run on, empty when no maker site is configured.
QString IncompatibleTracksHelpAddress()
{
    return MakerWebAddress(QStringLiteral("index.php?l=") + LanguageCodeOf(CurrentLanguage).toLower() +
                           QStringLiteral("&page=help&ext=pyxo&topic=15"));
}

bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Runs a key on the plan view's key handling (the key-down handler alone: no character is typed).
void RunPlanKey(TForm_Main &window, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    window.PlanKeyPress(&press);
}

} // namespace TrainModeImpl

TTrainMode::TTrainMode(TForm_Main &window) : QObject(&window), Window(window) {}

TTrainMode::~TTrainMode()
{
    qApp->removeEventFilter(this);
}

// ---- entering ------------------------------------------------------------------------------------

void TTrainMode::EnterTrainRunningMode()
{
    using namespace TrainModeImpl;
    TRunMode &mode = ProgramRunMode();
    if (mode.On())
        return;
    // The caption names the module from the moment the mode opens.
    if (TCommandWiring *commands = Window.Wired().Commands) {
        commands->PlanCommands().ModuleName = OpenModuleName;
        commands->PlanCommands().ModuleCaption = OpenModuleCaption;
    }
    mode.Enter();
    MakeModeControls();
    CloseButtonSlot->setVisible(true);
    const QScreen *screen = Window.screen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    if (TLibraryPanel *panel = Window.LibraryPanel())
        panel->setMaximumWidth(DRound(screenWidth / 6.0L));

    // The rolling-stock libraries take the library panel's place of the track libraries.
    LoadRollingStockLibrariesIntoWindow(Window);
    if (TrackLibraries().CurrentLibrary < 0)
        if (TLibraryPanel *panel = Window.LibraryPanel()) {
            if (QToolButton *chooser = panel->LibrariesButton())
                chooser->setEnabled(false);
            panel->NameLabel()->setContextMenuPolicy(Qt::PreventContextMenu);
        }

    AddModeItems();
    // The parts-list item the editing menus built (its kinds, or the chosen kind in its caption) becomes
    // the mode's plain command.
    if (TShellWiring *shell = Window.Wired().Shell)
        shell->PlainPartsListItem();
    SetToolbarForMode(true);
    SetStartPointButton(true);
    Window.RunControl().AttachMainFrame();
    ShowPanelRight(true);
    SetSettingsWindow(true);
    Window.RunControl().Driving().ApplyControllerDisplay();
    Window.RunControl().MainFrame().setFocus();

    CheckSimulationTracks();
    ModeEntered = true;
    LoadTrainsOfPlan();
    TRollingStock &stock = Window.TrainRunning().Stock;
    stock.ClearUndo();
    stock.SaveUndo();
    qApp->installEventFilter(this);
    Window.UpdateEditCommands();
    if (TPlanViewWidget *view = Window.PaintBox())
        view->PlanChanged();
}

void TTrainMode::MakeModeControls()
{
    if (CloseItem)
        return;
    QToolBar *bar = Window.OwnControls().TopRow;
    auto *button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("SB_CloseExtension"));
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    button->setToolTip(HasTranslation(QStringLiteral("Form_Main.SB_CloseExtension.Hint"))
                           ? Translate(QStringLiteral("Form_Main.SB_CloseExtension.Hint"))
                           : QStringLiteral("Close train running"));
    button->setIcon(Window.style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(button, &QToolButton::clicked, this, [this] { SB_CloseExtensionClick(); });
    CloseButton = button;
    CloseButtonSlot = bar->addWidget(button);

    const auto makeItem = [this](const QString &name, const QString &caption, const QKeySequence &keys) {
        auto *item = new QAction(caption, this);
        item->setObjectName(name);
        item->setShortcut(keys);
        Window.RegisterAction(item);
        return item;
    };
    EditSeparator = new QAction(this);
    EditSeparator->setSeparator(true);
    EditSeparator->setObjectName(QStringLiteral("N_ExtRTS"));
    ChangeDirectionItem = makeItem(QStringLiteral("ExtRTS_ChangeDirection1"),
                                   Translate(QStringLiteral("$RTS_ChangeDirection")), QKeySequence(Qt::Key_D));
    connect(ChangeDirectionItem, &QAction::triggered, this, [this] { ChangeDirectionClick(); });
    TurnItem = makeItem(QStringLiteral("ExtRTS_Turn1"), Translate(QStringLiteral("$RTS_EditTurn")),
                        QKeySequence(Qt::SHIFT | Qt::Key_D));
    connect(TurnItem, &QAction::triggered, this, [this] {
        const TEditorResult result = Window.PlanEditor().TurnVehicles();
        if (TPlanViewWidget *view = Window.PaintBox())
            view->ApplyEditorResult(result);
        Window.UpdateEditCommands();
    });
    CloseItem = makeItem(QStringLiteral("ExtRTS_Close1"), button->toolTip(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(CloseItem, &QAction::triggered, this, [this] { SB_CloseExtensionClick(); });
}

void TTrainMode::AddModeItems()
{
    // Right after Delete in the Edit menu; the rolling-stock commands enable them.
    QAction *del = Window.OwnItems().Delete;
    if (QMenu *menu = Window.OwnControls().EditMenu) {
        const QList<QAction *> items = menu->actions();
        const qsizetype at = items.indexOf(del);
        QAction *before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
        menu->insertActions(before, {EditSeparator.data(), ChangeDirectionItem.data(), TurnItem.data()});
    }
    ChangeDirectionItem->setEnabled(false);
    TurnItem->setEnabled(false);
    if (QMenu *file = Window.OwnControls().FileMenu)
        file->addAction(CloseItem);
    // The shortcuts work wherever the focus is in the window, as those of the window's own items do.
    Window.addActions({ChangeDirectionItem.data(), TurnItem.data(), CloseItem.data()});
}

void TTrainMode::RemoveModeItems()
{
    for (QAction *item : {EditSeparator.data(), ChangeDirectionItem.data(), TurnItem.data(), CloseItem.data()}) {
        if (!item)
            continue;
        for (QObject *holder : item->associatedObjects())
            if (auto *widget = qobject_cast<QWidget *>(holder))
                widget->removeAction(item);
    }
}

void TTrainMode::SetToolbarForMode(bool on)
{
    using namespace TrainModeImpl;
    const TForm_Main::TControls &controls = Window.OwnControls();
    if (QAction *tracks = ToolbarSlotOf(controls.TopRow, controls.TracksPanel))
        tracks->setVisible(!on);
    if (QToolButton *toolbox = controls.Toolbox)
        toolbox->setVisible(!on);
}

void TTrainMode::SetStartPointButton(bool inversePlacement)
{
    using namespace TrainModeImpl;
    QToolButton *button = Window.OwnControls().NewStartPoint;
    QAction *command = Window.OwnItems().NewStartPoint;
    if (!button)
        return;
    button->setChecked(false);
    if (inversePlacement) {
        // A toggle that vehicle placement reads; its click no longer sets a start point.
        if (command)
            disconnect(button, &QToolButton::clicked, command, nullptr);
        button->setToolTip(Translate(QStringLiteral("$RTS_InversedPlacement")));
        button->setCheckable(true);
        LoadButtonGlyph(*button, InverseGlyphFile, 4);
        return;
    }
    button->setCheckable(false);
    if (command) {
        button->setToolTip(command->text().remove(QLatin1Char('&')));
        connect(button, &QToolButton::clicked, command, [command] { command->trigger(); });
    }
    LoadButtonGlyph(*button, StartPointGlyphFile, 1);
}

void TTrainMode::ShowPanelRight(bool shown)
{
    QWidget *panel = Window.OwnControls().RightPanel;
    QSplitter *splitter = Window.OwnControls().Splitter;
    if (!panel)
        return;
    panel->setVisible(shown);
    if (!shown || !splitter)
        return;
    // The panel takes its width from the plan view's side of the splitter.
    const int index = splitter->indexOf(panel);
    QList<int> sizes = splitter->sizes();
    if (index > 0 && index < sizes.size() && sizes[index] < panel->minimumSizeHint().width()) {
        const int width = std::max(panel->sizeHint().width(), std::min(panel->maximumWidth(), 200));
        sizes[index - 1] = std::max(1, sizes[index - 1] - width);
        sizes[index] = width;
        splitter->setSizes(sizes);
    }
}

void TTrainMode::SetSettingsWindow(bool on)
{
    TForm_Settings *form = SettingsWindow();
    if (!form)
        return;
    if (on) {
        if (QWidget *page = form->Section(QStringLiteral("TS_RTS_dntr_")))
            page->setToolTip(OpenModuleCaption);
        SettingsHeight = form->height();
        form->resize(form->width(), 600);
    } else if (SettingsHeight > 0) {
        form->resize(form->width(), SettingsHeight);
        SettingsHeight = 0;
    }
    if (const QScreen *screen = form->screen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

void TTrainMode::LoadTrainsOfPlan()
{
    TRailway &plan = Window.Railway();
    TTrainRunning &running = Window.TrainRunning();
    // The kept trains follow the track as it is now: the pieces' numbers and the check value are made
    // again, and a train whose piece was deleted is named by the reader and left out.
    if (TKeptTrainsForTrack now = KeptTrainsForTrack(plan, true); now.Followed && !(now.Lines == plan.KeptTrainLines()))
        ReplaceKeptTrainLines(plan, std::move(now.Lines));
    const QStringList lines = plan.KeptTrainLines().Lines();
    LinesAtEntry = lines;
    running.LeftOut.clear();
    if (lines.size() <= 1)
        return;
    const TTrainsRead read =
        LoadTrains(lines, TTrainsReadContext{plan, TrackLibraries().LibraryParts, running.Vehicles, running.Stock});
    // The trains now live in the rolling stock, and those that could not be read stay with the mode as the
    // plan kept them; a save in the mode writes both, and leaving gives both back to the plan.
    running.LeftOut = KeptTrainsOnly(plan.KeptTrainLines(), read.TrainsLeftOut);
    ReplaceKeptTrainLines(plan, TKeptTrainLines());
    if (running.Stock.TrainCount() == 0)
        return;
    UpdateVehicleButtons(Window);
    running.Stock.RebuildLocoList();
    Window.RunControl().Driving().RebuildLocoButtons();
}

// ---- the tracks --------------------------------------------------------------------------------------

void TTrainMode::CheckSimulationTracks()
{
    using namespace TrainModeImpl;
    TRailway &plan = Window.Railway();
    TTrainRunning &running = Window.TrainRunning();
    // The simulation runs from joint 0.
    PlaceFromStartJoints(plan);
    // The layout is kept before the pieces found below are selected.
    running.Stock.StoreLayout(plan);

    running.ScalesEqualised = false;
    if (Settings.HandleMixedScaleTracks) {
        // The dialog start-up made asks; a window of its own when there is none.
        if (auto *shared = qobject_cast<TForm_EqualizeScales *>(
                FindLiveComponentByPath(QStringLiteral("Form_EqualizeScales")))) {
            running.ScalesEqualised = EqualizeScalesForRun(plan, *shared);
        } else {
            TForm_EqualizeScales own(&Window);
            running.ScalesEqualised = EqualizeScalesForRun(plan, own);
        }
    }

    std::vector<TRail *> &bufferStops = Window.RunControl().Run().BufferStops;
    bufferStops.clear();
    if (Settings.WarnForBadTracks) {
        if (MarkTracksForRun(plan) > 0) {
            QString text = TranslateFormat(QStringLiteral("$RTS_IncompatibleTracks"), {QStringLiteral("^CR^")});
            text.replace(text.indexOf(QStringLiteral(" ^CR^ ")), 6, QStringLiteral("\n"));
            const QString address = IncompatibleTracksHelpAddress();
            bool checked = false;
            MessageDlgWithCheckBox(QString(), text,
                                   address.isEmpty() ? QString() : Translate(QStringLiteral("$HelpQuestionLink")),
                                   address, QString(), TMsgDlgType::mtWarning, mbOKOnly, checked, -1);
            if (!Settings.FitToScreenAtStart)
                if (QAction *fit = Window.OwnItems().ZoomToFit)
                    fit->trigger();
        }
    }
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        if (dynamic_cast<const TStraightEndRail *>(&plan.ReadRail(i)))
            bufferStops.push_back(plan.GetRail(i));
}

// ---- leaving -----------------------------------------------------------------------------------------

void TTrainMode::LeaveTrainRunningMode()
{
    TRunMode &mode = ProgramRunMode();
    if (!mode.On())
        return;
    // The run loop ends first.
    Window.RunControl().SwitchPowerOff();
    qApp->removeEventFilter(this);

    OpenModuleName.clear();
    OpenModuleCaption.clear();
    ModuleSettingsList.clear();
    if (TCommandWiring *commands = Window.Wired().Commands) {
        commands->PlanCommands().ModuleName.clear();
        commands->PlanCommands().ModuleCaption.clear();
    }
    mode.Leave();

    TRailway &plan = Window.Railway();
    TRollingStock &stock = Window.TrainRunning().Stock;
    // The trains stay with the plan as its kept train lines, so that a save after leaving still holds them
    // and entering again finds them: behind the check value of the tracks they stand on, as a file has them.
    const TTrainsSection section = TrainsSectionLines(stock, plan);
    ReportTrainsNotWritten(section.NotWritten);
    QStringList trainLines;
    if (!section.Lines.isEmpty())
        trainLines = QStringList{QStringLiteral("# CS=") + FloatToStrG(WritableNumber(TrackCheckValue(plan)))} +
                     section.Lines;
    plan.DeselectAll();
    stock.FreeSpareTrains();
    stock.FreeBackup();
    stock.ClearUndo();
    stock.Clear();
    Window.RunControl().Run().BufferStops.clear();

    Window.SetStatusText(QString(), -1);
    TLibraryModel &libraries = TrackLibraries();
    libraries.CurrentLibrary = -1;
    libraries.Listener().LibraryNameChanged(QString());
    libraries.Listener().ShowLibraryTooltip(-1);
    if (TLibraryPanel *panel = Window.LibraryPanel())
        panel->ClearPaletteButtons();
    libraries.FreeLibraryParts();

    RemoveModeItems();
    RestoreModuleHiddenItems(Window);
    const TForm_Main::TItems &items = Window.OwnItems();
    for (QAction *item : {items.SelectTrackSection.data(), items.RepeatLastRail.data(), items.NextFreeEnd.data(),
                          items.PrevFreeEnd.data()}) {
        if (!item)
            continue;
        const QString key = QStringLiteral("Form_Main.") + item->objectName() + QStringLiteral(".Caption");
        if (HasTranslation(key))
            item->setText(Translate(key));
    }
    if (TShellWiring *shell = Window.Wired().Shell)
        shell->PlainPartsListItem();
    SetSettingsWindow(false);

    RestoreTrackLibraries();
    SetToolbarForMode(false);
    SetStartPointButton(false);
    if (QAction *toolbox = Window.OwnItems().Toolbox; toolbox && toolbox->property("Tag").toInt() == 1) {
        toolbox->trigger();
        toolbox->setProperty("Tag", 0);
    }
    ShowPanelRight(false);
    if (CloseButtonSlot)
        CloseButtonSlot->setVisible(false);

    // The layout as it was when the mode opened, relinked as an undo step relinks it.
    TCommandWiring *wiring = Window.Wired().Commands;
    const bool saved = wiring && wiring->PlanCommands().Saved;
    const bool layoutStep = stock.RestoreLayout(plan, Settings.RestoreLayers);
    plan.PairChecksOff = true;
    plan.ReconnectAll(false);
    plan.PairChecksOff = false;
    // The trains as the run left them, and after them those the mode could not place, as the plan kept
    // them; lines the mode never read (a plan without trains keeps its check line) stay when no train
    // replaces them.
    TKeptTrainLines kept = plan.KeptTrainLines();
    if (!trainLines.isEmpty()) {
        kept.clear();
        for (const QString &line : trainLines)
            kept.Append(line.toUtf8());
        TieKeptTrains(kept, plan); // so that they follow the track's edits until the mode opens again
    }
    AppendKeptTrains(kept, Window.TrainRunning().LeftOut);
    Window.TrainRunning().LeftOut.clear();
    // Undo returns to the run's end; a plan saved in the mode holds it already and stays saved.
    if (StoreRunEnd(plan, std::move(kept), LinesAtEntry, layoutStep) && saved && !layoutStep)
        wiring->PlanCommands().Saved = true;
    LinesAtEntry.clear();
    TEditorState &state = Window.PlanEditor().State;
    state.SnapPairs.clear();
    state.SnapPairIndex = 0;
    if (Settings.RestoreLayers) {
        Window.MarkUsedLayers();
        Window.ShowFreePointInStatus();
    }
    if (Settings.RestorePosZoom && ModeEntered) {
        TPlanView &view = Window.ScrollableView();
        view.OffsetX = DRound(ModeStartView.OffsetX);
        view.OffsetY = DRound(ModeStartView.OffsetY);
        view.Zoom = ModeStartView.Zoom;
        Window.ViewChanged();
    }
    ModeEntered = false;

    const QScreen *screen = Window.screen();
    if (TLibraryPanel *panel = Window.LibraryPanel())
        panel->setMaximumWidth(DRound((screen ? screen->geometry().width() : 1024) / 3.0L));
    if (TCommandWiring *commands = Window.Wired().Commands)
        commands->PlanCommands().UpdateCaption();
    Window.UpdateEditCommands();
    if (TPlanViewWidget *view = Window.PaintBox())
        view->PlanChanged();
}

void TTrainMode::RestoreTrackLibraries()
{
    const bool found = DiscoverTrackLibraries(Window);
    if (TLibraryPanel *panel = Window.LibraryPanel()) {
        if (QToolButton *chooser = panel->LibrariesButton())
            chooser->show();
        panel->NameLabel()->setContextMenuPolicy(found ? Qt::DefaultContextMenu : Qt::PreventContextMenu);
    }
}

bool DiscoverTrackLibraries(TForm_Main &window)
{
    TLibraryModel &libraries = TrackLibraries();
    libraries.DiscoverLibraries(window.LibraryFolder, QStringLiteral("lib"));
    if (libraries.SelectStartLibrary()) {
        if (TLibraryPanel *panel = window.LibraryPanel())
            if (QToolButton *chooser = panel->LibrariesButton())
                chooser->setEnabled(true);
        return true;
    }
    // No library: the figures are shown and the chooser says why it is off.
    Settings.FavSlots = 0;
    if (TLibraryPanel *panel = window.LibraryPanel())
        if (QToolButton *chooser = panel->LibrariesButton()) {
            chooser->setEnabled(false);
            chooser->setToolTip(QStringLiteral("Libraries not found"));
        }
    return false;
}

void TTrainMode::PlanReplaced(bool opened)
{
    if (!ProgramRunMode().On())
        return;
    TRollingStock &stock = Window.TrainRunning().Stock;
    stock.FreeSpareTrains();
    stock.FreeBackup();
    stock.Clear();
    stock.ClearUndo();
    Window.TrainRunning().LeftOut.clear();
    if (opened) {
        CheckSimulationTracks();
        LoadTrainsOfPlan();
    } else {
        stock.ClearLayoutRecord();
        Window.RunControl().Run().BufferStops.clear();
        LinesAtEntry.clear();
    }
    // The view of the plan the mode was opened on means nothing for this one.
    ModeEntered = false;
    stock.SaveUndo();
    Window.RunControl().Driving().RebuildLocoButtons();
    Window.UpdateEditCommands();
}

// ---- the mode's handlers -----------------------------------------------------------------------------

void TTrainMode::SB_CloseExtensionClick()
{
    if (!ProgramRunMode().On())
        return;
    LeaveTrainRunningMode();
}

void TTrainMode::ChangeDirectionClick()
{
    TrainModeImpl::RunPlanKey(Window, Qt::Key_D, Qt::NoModifier);
}

QString TTrainMode::CaptionPart() const
{
    if (!ProgramRunMode().On() || OpenModuleName.isEmpty())
        return {};
    return OpenModuleCaption.isEmpty() ? OpenModuleName : OpenModuleName + QStringLiteral(" - ") + OpenModuleCaption;
}

void TTrainMode::ShowModuleCaption(const QString &caption)
{
    if (!ProgramRunMode().On())
        return;
    OpenModuleCaption = caption;
    if (TForm_Settings *form = BuiltSettingsWindow())
        if (QWidget *page = form->Section(QStringLiteral("TS_RTS_dntr_"))) {
            // The section's caption and hint both: the list shows it either way.
            page->setWindowTitle(OpenModuleCaption);
            form->CaptionsToHints();
        }
    if (TCommandWiring *commands = Window.Wired().Commands) {
        commands->PlanCommands().ModuleCaption = OpenModuleCaption;
        commands->PlanCommands().UpdateCaption();
    }
}

bool TTrainMode::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !ProgramRunMode().On())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Text boxes keep their cursor keys.
    if (!TrainModeImpl::IsArrowKey(key->key()) || !widget || qobject_cast<QLineEdit *>(widget) ||
        qobject_cast<QAbstractSpinBox *>(widget))
        return QObject::eventFilter(watched, event);
    QWidget *form = widget->window();
    // A key sent to the form itself is its own key handling: it passes.
    if (form == widget || (QApplication::focusWidget() && widget != QApplication::focusWidget()))
        return QObject::eventFilter(watched, event);
    if (form == &Window) {
        if (type == QEvent::KeyPress)
            Window.PlanKeyPress(key);
        return true;
    }
    if (form->objectName() == QLatin1String("Form_3DViewer")) {
        QKeyEvent copy(type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QApplication::sendEvent(form, &copy);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
