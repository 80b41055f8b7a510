#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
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

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/ui/window_placement.h"
#include "foundation/window_routines.h"
#include "icons/icon_images.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "layout/library_collections.h"
#include "layout/library_favourites.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/button_icons.h"
#include "mainwindow/command_availability.h"
#include "mainwindow/custom_colors.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "platform/paths.h"

const QString PlanFileDialogFilter =
    QStringLiteral("Kavroplan files (*.olph)|*.olph|DRELM project files (*.drelm)|*.drelm|All files (*.*)|*.*");

namespace MainWindowImpl {

// The wording of the reset question and of its failure message is this program's own.
const char *const ResetQuestionFirst = " was started with the Shift key held down.";
const char *const ResetQuestionSecond =
    "Yes deletes the data folder with all settings, No starts the program as usual, Cancel ends it.";
const char *const ResetFailedFirst = "The data folder could not be deleted:";
const char *const ResetFailedSecond = "The program starts with the settings it finds there.";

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
    // The panel and the plan view hold references to the library model and the plan: they go first.
    delete LibraryPanelRef;
    LibraryPanelRef = nullptr;
    delete PaintBoxRef;
    PaintBoxRef = nullptr;
    TrackLibraries().SetListener(nullptr);
    TrackLibraries().FreeLibraryParts();
    if (Plan)
        Plan->SetObserver(nullptr);
}

QTimer *TForm_Main::Timer(const QString &name) const
{
    return Timers.value(name);
}

// ---- creation ------------------------------------------------------------------------------------

void TForm_Main::FormCreate(bool shiftHeld)
{
    // Exceptions reaching the event loop are reported by the application object.
    if (shiftHeld && QFileInfo(ResolvedDataFolderPath()).isDir() && !AskResetAtStart()) {
        // Nothing is shown and the event loop ends at once: the window is never built.
        StartupCheckpoint = -10;
        TerminatedFlag = true;
        return;
    }

    Plan = std::make_unique<TRailway>();
    Plan->SetObserver(this);
    Plan->ResetLayers(0);
    StartupCheckpoint = 105;

    StartupCheckpoint = 110;
    BuildMenus();
    BuildToolPanels();
    BuildPanels();
    SetCodeShortcuts();
    for (const char *name : {"PSB_File", "PSB_Print", "PSB_StartPoint", "PSB_Edit", "PSB_Zoom", "PSB_Layers",
                             "PSB_Heights", "PSB_Tracks", "PSB_Etc"})
        if (QWidget *panel = findChild<QWidget *>(QString::fromLatin1(name)))
            ToolPanels.append(panel);
    if (logicalDpiX() > 105)
        ApplyVectorIcons();
    StartupCheckpoint = 115;

    // The translation wizard and the maker's blog are never offered.
    Actions.value(QStringLiteral("Translator1"))->setVisible(false);
    Actions.value(QStringLiteral("DRELMBlog1_dntr_"))->setVisible(false);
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

bool TForm_Main::AskResetAtStart()
{
    using namespace MainWindowImpl;
    const QString question = QStringLiteral("Kavroplan") + QString::fromUtf8(ResetQuestionFirst) +
                             QStringLiteral("\n\n") + QString::fromUtf8(ResetQuestionSecond);
    const int answer = ShowMessageEx(question, TMsgDlgType::mtWarning, mbYesNoCancel);
    if (answer == mrCancel)
        return false;
    if (answer == mrYes) {
        // Only the data folder itself, never the program folder the settings fall back to.
        const QString folder = ResolvedDataFolderPath();
        if (!DeleteSilently(folder))
            ShowMessageEx(QString::fromUtf8(ResetFailedFirst) + QLatin1Char('\n') + folder + QStringLiteral("\n\n") +
                              QString::fromUtf8(ResetFailedSecond),
                          TMsgDlgType::mtError, mbYesNoCancel);
    }
    return true;
}

QAction *TForm_Main::AddAction(QMenu *menu, const QString &name, const QString &caption, bool checkable)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setCheckable(checkable);
    if (menu)
        menu->addAction(action);
    Actions.insert(name, action);
    return action;
}

QMenu *TForm_Main::AddMenu(QMenu *parentMenu, const QString &name, const QString &caption)
{
    QMenu *menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name + QStringLiteral("Menu"));
    menu->menuAction()->setObjectName(name);
    Actions.insert(name, menu->menuAction());
    return menu;
}

void TForm_Main::BuildMenus()
{
    const auto tr = [](const char *text) { return QString::fromUtf8(text); };
    // File
    QMenu *file = AddMenu(nullptr, tr("File1"), tr("&File"));
    AddAction(file, tr("New1"), tr("&New"));
    AddAction(file, tr("Open1"), tr("&Open..."));
    AddMenu(file, tr("Recent"), tr("Recent files"));
    AddAction(file, tr("Save1"), tr("&Save"));
    AddAction(file, tr("SaveAs1"), tr("Save &as..."));
    file->addSeparator();
    AddAction(file, tr("Export1"), tr("&Export..."));
    AddAction(file, tr("PartsList1_dntr_"), tr("Parts list..."));
    file->addSeparator();
    AddAction(file, tr("Print1_dntr_"), tr("&Print..."));
    AddAction(file, tr("ShowPrintPreview1"), tr("Print pages"), true);
    file->addSeparator();
    AddAction(file, tr("Exit1"), tr("E&xit"));
    connect(Actions.value(tr("Exit1")), &QAction::triggered, this, &QWidget::close);

    // Edit
    QMenu *edit = AddMenu(nullptr, tr("Edit1"), tr("&Edit"));
    AddAction(edit, tr("EditUndo"), tr("&Undo"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    AddAction(edit, tr("EditRedo"), tr("&Redo"));
    edit->addSeparator();
    AddAction(edit, tr("EditCut"), tr("Cu&t"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    AddAction(edit, tr("EditCopy"), tr("&Copy"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    AddAction(edit, tr("EditPaste"), tr("&Paste"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    AddAction(edit, tr("EditDelete"), tr("&Delete"))->setShortcut(QKeySequence(Qt::Key_Delete));
    AddAction(edit, tr("EditRepeatLastRail"), tr("Repeat last piece"));
    edit->addSeparator();
    AddAction(edit, tr("NewStartPoint1"), tr("New start point"));
    AddAction(edit, tr("ParallelStartPoint1_dntr_"), tr("Parallel start point"));
    AddAction(edit, tr("NextFreePoint1"), tr("Next free end"));
    AddAction(edit, tr("PrevFreePoint1"), tr("Previous free end"));
    AddAction(nullptr, tr("EditNextFreePoint"), tr("Next free end"));
    AddAction(nullptr, tr("EditPrevFreePoint"), tr("Previous free end"));
    edit->addSeparator();
    AddAction(edit, tr("SelectAll1"), tr("Select &all"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    AddAction(edit, tr("SelectAllTracks1"), tr("Select all tracks"));
    AddAction(edit, tr("SelectAllObjects1"), tr("Select all objects"));
    AddAction(edit, tr("SelectTrackSection1"), tr("Select track section"));
    AddAction(edit, tr("PathLength1"), tr("Path length..."));
    AddAction(edit, tr("InvertSelection1"), tr("Invert selection"));
    AddAction(edit, tr("SelectionByList1_dntr_"), tr("Select by list..."));
    edit->addSeparator();
    AddAction(edit, tr("Rotate1"), tr("Rotate..."));
    QMenu *flip = AddMenu(edit, tr("Flip1"), tr("Flip"));
    AddAction(flip, tr("Flip_Horizontal1"), tr("Horizontal"))->setData(1);
    AddAction(flip, tr("Flip_Vertical1"), tr("Vertical"))->setData(0);
    QMenu *moveToLayer = AddMenu(edit, tr("MoveToLayer1"), tr("Move to layer"));
    connect(edit, &QMenu::aboutToShow, this, [this, moveToLayer] { FillMoveToLayerMenu(*moveToLayer); });
    edit->addSeparator();
    AddAction(edit, tr("Group1"), tr("Group"));
    AddAction(edit, tr("UnGroup1"), tr("Ungroup"));
    AddAction(edit, tr("UnGroupAll1"), tr("Ungroup all"));
    AddAction(edit, tr("Align1"), tr("Align..."));
    QMenu *order = AddMenu(edit, tr("Order1"), tr("Order"));
    AddAction(order, tr("BringToFront1"), tr("Bring to front"));
    AddAction(order, tr("PlaceAboveTracks1"), tr("Place above tracks"));
    AddAction(order, tr("TracksZorderLevel"), tr("— tracks —"))->setEnabled(false);
    AddAction(order, tr("PlaceUnderTracks1"), tr("Place under tracks"));
    AddAction(order, tr("SendToBack1"), tr("Send to back"));
    edit->addSeparator();
    AddAction(edit, tr("AddText1"), tr("Add text"));
    AddAction(edit, tr("EditText1"), tr("Edit text"));
    AddAction(edit, tr("EditAccessories"), tr("Accessories..."));
    QMenu *supports = AddMenu(edit, tr("TrackSupports1"), tr("Track supports"));
    AddAction(supports, tr("SolidSupports1"), tr("Solid"));
    AddAction(supports, tr("ArchSupports1"), tr("Arches"));
    AddAction(supports, tr("PileSupports1"), tr("Piles"));
    AddAction(supports, tr("RemoveSupports1"), tr("Remove"));
    AddAction(edit, tr("Baseboard1_dntr_"), tr("Create baseboard"));
    AddAction(edit, tr("Properties1_dntr_"), tr("Properties..."));

    // View
    QMenu *view = AddMenu(nullptr, tr("View1"), tr("&View"));
    AddAction(view, tr("ZoomIn1"), tr("Zoom in"));
    AddAction(view, tr("ZoomOut1"), tr("Zoom out"));
    AddAction(view, tr("ZoomToFit1_dntr_"), tr("Zoom to fit"));
    AddAction(view, tr("ZoomDefault1"), tr("Default zoom"));
    AddAction(view, tr("Zoom1to1forPrintout1"), tr("Zoom 1:1 for printout"));
    AddAction(view, tr("ZoomLock1"), tr("Lock zoom"), true);
    view->addSeparator();
    AddAction(view, tr("ShowArea1"), tr("Show plan size and area"), true);
    AddAction(view, tr("ShowAccessories1"), tr("Show accessories"), true)->setChecked(true);
    AddAction(view, tr("ShowTrackHeights1"), tr("Show track heights"), true);
    AddAction(view, tr("BridgesAlwaysOnTop1_dntr_"), tr("Bridges always on top"), true);
    AddAction(view, tr("TunnelsAlwaysAtBottom1_dntr_"), tr("Tunnels always at bottom"), true);
    view->addSeparator();
    AddAction(view, tr("Layers1_dntr_"), tr("Layers"), true);
    AddAction(view, tr("Toolbox1_dntr_"), tr("Toolbox"), true);
    AddAction(view, tr("BackgndImage1_dntr_"), tr("Background picture..."));
    AddAction(view, tr("Roulette1"), tr("Measuring tape"), true);
    AddAction(view, tr("Fullscreen1"), tr("Full screen"), true);

    // Tools
    QMenu *tools = AddMenu(nullptr, tr("Tools1"), tr("&Tools"));
    AddAction(tools, tr("Settings1_dntr_"), tr("Settings..."));
    AddAction(tools, tr("Preferences1_dntr_"), tr("Plan preferences..."));
    AddAction(tools, tr("Translator1"), tr("Translation wizard..."));
    // Shown once languages are offered.
    AddMenu(nullptr, tr("Language1"), tr("&Language"))->menuAction()->setVisible(false);

    // Help
    QMenu *help = AddMenu(nullptr, tr("Help1"), tr("&Help"));
    AddAction(help, tr("Documentation1"), tr("Documentation"));
    AddAction(help, tr("WebSite1"), tr("Web site"));
    AddAction(help, tr("DRELMBlog1_dntr_"), tr("Blog"));
    AddAction(help, tr("CheckForUpdates1"), tr("Check for updates"));
    AddAction(help, tr("About1"), tr("About..."));

    // The menu items tied to an action run it.
    for (const auto &[item, target] : {std::pair{"NextFreePoint1", "EditNextFreePoint"},
                                       std::pair{"PrevFreePoint1", "EditPrevFreePoint"}}) {
        QAction *itemAction = Actions.value(QString::fromLatin1(item));
        QAction *targetAction = Actions.value(QString::fromLatin1(target));
        connect(itemAction, &QAction::triggered, targetAction, &QAction::trigger);
        connect(targetAction, &QAction::enabledChanged, itemAction, &QAction::setEnabled);
    }

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ClipboardChanged(); });

    ContextMenu = new QMenu(this);
    ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    ColorDlg = new QColorDialog(this);
    ColorDlg->setObjectName(QStringLiteral("ColorDlg"));
    ColorDlg->hide();
}

QToolButton *TForm_Main::AddButton(QWidget *panel, const QString &name, const QString &actionName, const QString &hint)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setFixedSize(26, 26);
    button->setIconSize(QSize(MinButtonGlyphSize, MinButtonGlyphSize));
    button->setIcon(ToolbarButtonIcon(name, MinButtonGlyphSize));
    panel->layout()->addWidget(button);
    if (QAction *action = Actions.value(actionName)) {
        button->setCheckable(action->isCheckable());
        connect(button, &QToolButton::clicked, action, [action, button] {
            if (action->isCheckable())
                action->setChecked(button->isChecked());
            else
                action->trigger();
        });
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        if (action->isCheckable())
            connect(action, &QAction::toggled, button, &QToolButton::setChecked);
    }
    return button;
}

void TForm_Main::BuildToolPanels()
{
    BtnFaceARGB = palette().color(QPalette::Button).rgba() | 0xFF000000u;
    BuildToolbarIcons();
    QToolBar *bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("Panel_Top"));
    bar->setMovable(false);
    struct TButtonDef {
        const char *Name;
        const char *Action;
        const char *Hint;
    };
    struct TPanelDef {
        const char *Name;
        std::vector<TButtonDef> Buttons;
    };
    const TPanelDef panels[] = {
        {"PSB_File", {{"SB_New", "New1", "New plan"}, {"SB_Open", "Open1", "Open a plan"}, {"SB_Save", "Save1", "Save the plan"}}},
        {"PSB_Print", {{"SB_Print_dntr_", "Print1_dntr_", "Print"}, {"SB_PrintPreview", "ShowPrintPreview1", "Print pages"}}},
        {"PSB_StartPoint",
         {{"SB_NewStartPoint_dntr_", "NewStartPoint1", "New start point"},
          {"SB_PrevFreeJP", "EditPrevFreePoint", "Previous free end"},
          {"SB_NextFreeJP", "EditNextFreePoint", "Next free end"}}},
        {"PSB_Edit",
         {{"SB_Cut", "EditCut", "Cut"}, {"SB_Copy", "EditCopy", "Copy"}, {"SB_Paste", "EditPaste", "Paste"},
          {"SB_Delete", "EditDelete", "Delete"}, {"SB_Repeat", "EditRepeatLastRail", "Repeat last piece"},
          {"SB_Undo", "EditUndo", "Undo"}, {"SB_Redo", "EditRedo", "Redo"}}},
        {"PSB_Zoom",
         {{"SB_ZoomIn", "ZoomIn1", "Zoom in"}, {"SB_ZoomOut", "ZoomOut1", "Zoom out"},
          {"SB_ZoomToFit_dntr_", "ZoomToFit1_dntr_", "Zoom to fit"},
          {"SB_Zoom1to1forPrintout_dntr_", "Zoom1to1forPrintout1", "Zoom 1:1 for printout"}}},
        {"PSB_Layers", {{"SB_Layers", "Layers1_dntr_", "Layers"}}},
        {"PSB_Heights",
         {{"SB_ShowTrackHeights", "ShowTrackHeights1", "Track heights"}, {"SB_HeightUp", "", "Higher"},
          {"SB_HeightDown", "", "Lower"}, {"SB_NumericHeights", "", "Heights as numbers"}}},
        {"PSB_Tracks",
         {{"SB_Bridge", "", "Bridge"}, {"SB_Tunnel", "", "Tunnel"}, {"PJSB_TrackColor_dntr_", "", "Track colour"}}},
        {"PSB_Etc",
         {{"SB_Roulette", "Roulette1", "Measuring tape"}, {"SB_3D", "", "3D view"},
          {"SB_Toolbox_dntr_", "Toolbox1_dntr_", "Toolbox"}, {"SB_BackgndImage_dntr_", "BackgndImage1_dntr_", "Background picture"}}},
    };
    for (const TPanelDef &def : panels) {
        auto *panel = new QWidget(bar);
        panel->setObjectName(QString::fromLatin1(def.Name));
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(0);
        for (const TButtonDef &b : def.Buttons)
            AddButton(panel, QString::fromLatin1(b.Name), QString::fromLatin1(b.Action), QString::fromUtf8(b.Hint));
        bar->addWidget(panel);
        bar->addSeparator();
    }
    for (const char *name : {"SB_Bridge", "SB_Tunnel", "SB_ShowTrackHeights", "SB_NumericHeights"})
        findChild<QToolButton *>(QString::fromLatin1(name))->setCheckable(true);
}

void TForm_Main::BuildPanels()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter_L"));
    splitter->setHandleWidth(5);
    splitter->setChildrenCollapsible(false);

    LibraryPanelRef = new TLibraryPanel(TrackLibraries(), splitter);
    LibraryPanelRef->setObjectName(QStringLiteral("Panel_Left"));
    LibraryPanelRef->setMinimumWidth(findChild<QWidget *>(QStringLiteral("PSB_File"))->sizeHint().width());

    auto *mainPanel = new QWidget(splitter);
    mainPanel->setObjectName(QStringLiteral("Panel_Main"));
    auto *grid = new QGridLayout(mainPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (const char *name : {"P_Ruler_Corner", "PB_RulerTop", "PB_RulerLeft"}) {
        auto *ruler = new QWidget(mainPanel);
        ruler->setObjectName(QString::fromLatin1(name));
        ruler->hide();
    }
    auto *scrollBox = new QWidget(mainPanel);
    scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    auto *scrollLayout = new QVBoxLayout(scrollBox);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    PaintBoxRef = new TPlanViewWidget(*Plan, ScreenView, scrollBox);
    PaintBoxRef->installEventFilter(this);
    PaintBoxRef->setContextMenuPolicy(Qt::NoContextMenu);
    scrollLayout->addWidget(PaintBoxRef);
    grid->addWidget(findChild<QWidget *>(QStringLiteral("P_Ruler_Corner")), 0, 0);
    grid->addWidget(findChild<QWidget *>(QStringLiteral("PB_RulerTop")), 0, 1);
    grid->addWidget(findChild<QWidget *>(QStringLiteral("PB_RulerLeft")), 1, 0);
    grid->addWidget(scrollBox, 1, 1);

    auto *rightPanel = new QWidget(splitter);
    rightPanel->setObjectName(QStringLiteral("Panel_Right"));
    rightPanel->setMaximumWidth(260);
    rightPanel->hide();

    splitter->addWidget(LibraryPanelRef);
    splitter->addWidget(mainPanel);
    splitter->addWidget(rightPanel);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 900, 0});
    setCentralWidget(splitter);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);

    AddTimer(QStringLiteral("OpenTimer"), 1);
    AddTimer(QStringLiteral("HideSplashTimer"), 250);
    AddTimer(QStringLiteral("LibMsgTimer"), 1);
    AddTimer(QStringLiteral("MoveTimer"), 25);
    AddTimer(QStringLiteral("AutoSaveTimer"), 60000);
    AddTimer(QStringLiteral("ShowHiddenLibItemsTimer"), 10);
    connect(Timers.value(QStringLiteral("OpenTimer")), &QTimer::timeout, this, [this] { OpenTimerTimer(); });
    connect(Timers.value(QStringLiteral("HideSplashTimer")), &QTimer::timeout, this, [this] { HideSplashTimerTimer(); });
    connect(Timers.value(QStringLiteral("LibMsgTimer")), &QTimer::timeout, this, [this] { LibMsgTimerTimer(); });
}

QTimer *TForm_Main::AddTimer(const QString &name, int intervalMs)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    timer->setProperty("Tag", 0);
    Timers.insert(name, timer);
    return timer;
}

void TForm_Main::SetCodeShortcuts()
{
    const auto set = [this](const char *name, const QKeySequence &keys) {
        Actions.value(QString::fromLatin1(name))->setShortcut(keys);
    };
    set("NextFreePoint1", QKeySequence(Qt::Key_Tab));
    set("PrevFreePoint1", QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    set("EditRepeatLastRail", QKeySequence(Qt::Key_Space));
    set("ZoomIn1", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    set("ZoomOut1", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    set("ZoomToFit1_dntr_", QKeySequence(Qt::KeypadModifier | Qt::Key_Slash));
    set("ZoomDefault1", QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk));
    set("EditRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    set("SelectTrackSection1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    set("Properties1_dntr_", QKeySequence(Qt::ALT | Qt::Key_Return));
    for (QAction *action : Actions)
        if (!action->shortcut().isEmpty())
            addAction(action);
}

void TForm_Main::ApplyVectorIcons()
{
    BtnFaceARGB = palette().color(QPalette::Button).rgba() | 0xFF000000u;
    BuildToolbarIcons();
    const QWidget *newButton = findChild<QWidget *>(QStringLiteral("SB_New"));
    const int s = ButtonGlyphSize(newButton ? newButton->width() : 0);
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (!button->objectName().contains(QLatin1String("SB_")))
            continue;
        const TButtonGlyph glyph = DrawButtonGlyph(button->objectName(), s, BtnFaceARGB);
        if (glyph.Image.isNull())
            continue;
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(glyph.Image.copy(0, 0, s, s)), QIcon::Normal);
        if (glyph.NumGlyphs == 2)
            icon.addPixmap(QPixmap::fromImage(glyph.Image.copy(s, 0, s, s)), QIcon::Disabled);
        button->setIcon(icon);
        button->setIconSize(QSize(s, s));
    }
}

// ---- first showing ---------------------------------------------------------------------------------

void TForm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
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
        Timers.value(QStringLiteral("OpenTimer"))->setProperty("Tag", 1);
        Timers.value(QStringLiteral("OpenTimer"))->start();
    }
    LoadCustomColors();
    StartupCheckpoint = 9005;

    StartupCheckpoint = 9010;
    StartupLanguageStep();
    StartupCheckpoint = 9015;

    LoadReminderList();
    StartupCheckpoint = 9020;

    // The left panel: at most a quarter of the screen, then the remembered width. By default it is 1.6 inch
    // wide, so that the palette's captions in the interface font fit.
    if (auto *splitter = findChild<QSplitter *>(QStringLiteral("Splitter_L"))) {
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
    StartupCheckpoint = 9025;

    // The library panel: the shipped libraries and the user's own beside the data folder.
    TLibraryModel &libraries = TrackLibraries();
    libraries.StartupRunning = true;
    QApplication::processEvents();
    libraries.DiscoverLibraries(LibraryFolder, QStringLiteral("lib"));
    StartupCheckpoint = 9030;
    if (!libraries.SelectStartLibrary()) {
        // No library: the figures are shown and the chooser says why it is off.
        Settings.FavSlots = 0;
        if (auto *chooser = findChild<QToolButton *>(QStringLiteral("SB_LibrariesDropDown"))) {
            chooser->setEnabled(false);
            chooser->setToolTip(QStringLiteral("Libraries not found"));
        }
    }
    StartupCheckpoint = 9035;
    StartupCheckpoint = 9040;
    Timers.value(QStringLiteral("AutoSaveTimer"))->setInterval(std::max(1, int(Settings.AutoSaveTime)) * 60000);
    StartupCheckpoint = 9045;
    StartupCheckpoint = 9047;

    Actions.value(QStringLiteral("New1"))->trigger();
    UpdateBridgeTunnelMenu(false);
    UpdateEditCommands();
    ClipboardChanged();
    if (!Timers.value(QStringLiteral("OpenTimer"))->isActive())
        Timers.value(QStringLiteral("LibMsgTimer"))->start();
    StartupCheckpoint = 9050;
    libraries.StartupRunning = false;
}

void TForm_Main::StartupLanguageStep()
{
    // The interface language: English first when another is saved, then the saved one.
    StartupCheckpoint = 3000;
    StartupCheckpoint = 3100;
    StartupCheckpoint = 3600;
}

void TForm_Main::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

void TForm_Main::FormActivate()
{
    QTimer *hide = Timers.value(QStringLiteral("HideSplashTimer"));
    if (hide->property("Tag").toInt() == 0 && CommandLine.Arguments.isEmpty())
        hide->start();
}

void TForm_Main::OpenTimerTimer()
{
    QTimer *open = Timers.value(QStringLiteral("OpenTimer"));
    StartupCheckpoint = 10000;
    open->stop();
    try {
        if (LoadProject && !CommandLine.Arguments.isEmpty())
            LoadProject(CommandLine.Arguments.front());
    } catch (...) {
        // Zoom to fit still runs; the error goes on to the report, and no library notices follow.
        Actions.value(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
        open->setProperty("Tag", 0);
        throw;
    }
    Actions.value(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
    open->setProperty("Tag", 0);
    StartupCheckpoint = 10005;
    Timers.value(QStringLiteral("LibMsgTimer"))->start();
}

void TForm_Main::HideSplashTimerTimer()
{
    QTimer *hide = Timers.value(QStringLiteral("HideSplashTimer"));
    hide->stop();
    // No splash window exists here: it is marked gone at once.
    hide->setProperty("Tag", 1);
}

void TForm_Main::LibMsgTimerTimer()
{
    Timers.value(QStringLiteral("LibMsgTimer"))->stop();
    if (StartupCheckpoint < 11000)
        StartupCheckpoint = 11000;
    RunDeferredLibraryNotices(TrackLibraries(), false, *this);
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
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
}

void TForm_Main::LayersChanged()
{
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
}

void TForm_Main::MarkUsedLayers()
{
    UpdateEditCommands();
}

void TForm_Main::UpdateEditCommands()
{
    if (!Plan)
        return;
    TCommandFacts facts = PlanCommandFacts(*Plan);
    facts.TrainMode = TrackLibraries().TrainModeOn;
    if (const QToolButton *heights = findChild<QToolButton *>(QStringLiteral("SB_ShowTrackHeights")))
        facts.TrackHeightsShown = heights->isChecked();
    const TCommandStates states = ComputeCommandStates(facts);
    for (auto it = states.Enabled.cbegin(); it != states.Enabled.cend(); ++it) {
        if (QAction *action = Actions.value(it.key()))
            action->setEnabled(it.value());
        else if (QWidget *button = findChild<QWidget *>(it.key()))
            button->setEnabled(it.value());
    }
    Actions.value(QStringLiteral("Baseboard1_dntr_"))->setText(states.BaseboardCaption);
    Actions.value(QStringLiteral("EditAccessories"))->setText(states.AccessoriesCaption);
}

bool TForm_Main::eventFilter(QObject *watched, QEvent *event)
{
    // The placement is tracked once the plan view has been painted.
    if (watched == PaintBoxRef && event->type() == QEvent::Paint) {
        const bool handled = QMainWindow::eventFilter(watched, event);
        PlacementReady = true;
        return handled;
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
    QFile file(DataFolder() + QStringLiteral("custcols.dat"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(CustomColorLines(colors).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

bool TForm_Main::LoadCustomColors()
{
    QFile file(DataFolder() + QStringLiteral("custcols.dat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TCustomColors colors{};
    for (int i = 0; i < int(colors.size()); ++i)
        colors[size_t(i)] = MainWindowImpl::ToTColor(QColorDialog::customColor(i));
    // At most a few hundred bytes are ever written: a longer file is not ours.
    const QByteArray bytes = file.read(4096);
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
        connect(item, &QAction::triggered, this, [this, layer] {
            Plan->MoveSelectionToLayer(layer, true);
            PlanChanged();
            UpdateEditCommands();
        });
    }
}

void TForm_Main::ClipboardChanged()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    Actions.value(QStringLiteral("EditPaste"))
        ->setEnabled(data && data->hasFormat(QStringLiteral("application/x-kavroplan-olph-cbdfmt-2")));
}

void TForm_Main::EnableToolPanels(bool enabled)
{
    for (QWidget *panel : ToolPanels)
        panel->setEnabled(enabled);
}

void TForm_Main::UpdateBridgeTunnelMenu(bool enabled)
{
    QAction *bridges = Actions.value(QStringLiteral("BridgesAlwaysOnTop1_dntr_"));
    QAction *tunnels = Actions.value(QStringLiteral("TunnelsAlwaysAtBottom1_dntr_"));
    bridges->setChecked(PlanPreferences.BridgesAlwaysOnTop);
    tunnels->setChecked(PlanPreferences.TunnelsAlwaysAtBottom);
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
        SaveLeftPanelWidthValue(LibraryPanelRef->width(), LibraryPanelRef->property("Tag").toInt());
    if (!TrackLibraries().TrainModeOn)
        SaveFavoriteLibraries(TrackLibraries(), FavouritesFileName());
    StoreWindowPlacement(false);
    SaveWindowPlacement(WindowPlacementFileName(), Placement);
    hide();
    DeleteTempFolder();
    FreeLibraryFileCache();
    // What the update check leaves to open after the close: only a web address is ever opened, a
    // downloaded file is never started.
    const QUrl atExit(AtExitProgram);
    if (!AtExitProgram.isEmpty() && (atExit.scheme() == QLatin1String("https") || atExit.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(atExit);
    StartupCheckpoint = 99995;
    if (!ReminderList().isEmpty())
        SaveReminderList();
}
