/** @file main_window_controls.cpp The main window's controls: menus and actions, the tool-bar panels with
 *  their glyphs, the side panels with the library panel and the plan view, the status bar, the timers and
 *  the shortcuts set in code. */
#include "mainwindow/ui/main_window.h"

#include <algorithm>
#include <string_view>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "icons/icon_images.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/button_icons.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/ruler_widgets.h"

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
    Controls.FileMenu = file;
    ItemRefs.New = AddAction(file, tr("New1"), tr("&New"));
    AddAction(file, tr("Open1"), tr("&Open..."));
    AddMenu(file, tr("Recent"), tr("Recent files"));
    AddAction(file, tr("Save1"), tr("&Save"));
    AddAction(file, tr("SaveAs1"), tr("Save &as..."));
    file->addSeparator();
    AddAction(file, tr("Export1"), tr("&Export..."));
    AddAction(file, tr("PartsList1_dntr_"), tr("Parts list..."));
    file->addSeparator();
    ItemRefs.Print = AddAction(file, tr("Print1_dntr_"), tr("&Print..."));
    ItemRefs.ShowPrintPreview = AddAction(file, tr("ShowPrintPreview1"), tr("Print preview"), true);
    file->addSeparator();
    connect(AddAction(file, tr("Exit1"), tr("E&xit")), &QAction::triggered, this, &QWidget::close);

    // Edit
    QMenu *edit = AddMenu(nullptr, tr("Edit1"), tr("&Edit"));
    AddAction(edit, tr("EditUndo"), tr("&Undo"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    AddAction(edit, tr("EditRedo"), tr("&Redo"));
    edit->addSeparator();
    AddAction(edit, tr("EditCut"), tr("Cu&t"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    AddAction(edit, tr("EditCopy"), tr("&Copy"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    ItemRefs.EditPaste = AddAction(edit, tr("EditPaste"), tr("&Paste"));
    ItemRefs.EditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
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
    AddAction(edit, tr("AddText1"), tr("Add text"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    AddAction(edit, tr("EditText1"), tr("Edit text"));
    ItemRefs.EditAccessories = AddAction(edit, tr("EditAccessories"), tr("Accessories..."));
    QMenu *supports = AddMenu(edit, tr("TrackSupports1"), tr("Track supports"));
    AddAction(supports, tr("SolidSupports1"), tr("Solid"));
    AddAction(supports, tr("ArchSupports1"), tr("Arches"));
    AddAction(supports, tr("PileSupports1"), tr("Piles"));
    AddAction(supports, tr("RemoveSupports1"), tr("Remove"));
    ItemRefs.Baseboard = AddAction(edit, tr("Baseboard1_dntr_"), tr("Create baseboard"));
    AddAction(edit, tr("Properties1_dntr_"), tr("Properties..."));

    // View
    QMenu *view = AddMenu(nullptr, tr("View1"), tr("&View"));
    AddAction(view, tr("ZoomIn1"), tr("Zoom in"));
    AddAction(view, tr("ZoomOut1"), tr("Zoom out"));
    ItemRefs.ZoomToFit = AddAction(view, tr("ZoomToFit1_dntr_"), tr("Zoom to fit"));
    AddAction(view, tr("ZoomDefault1"), tr("Default zoom"));
    AddAction(view, tr("Zoom1to1forPrintout1"), tr("Zoom 1:1 for printout"));
    ItemRefs.ZoomLock = AddAction(view, tr("ZoomLock1"), tr("Lock zoom"), true);
    view->addSeparator();
    ItemRefs.ShowArea = AddAction(view, tr("ShowArea1"), tr("Show plan size and area"), true);
    AddAction(view, tr("ShowAccessories1"), tr("Show accessories"), true)->setChecked(true);
    ItemRefs.ShowProperties = AddAction(view, tr("ShowProperties1"), tr("Show properties of new figures"), true);
    ItemRefs.ShowProperties->setChecked(true);
    ItemRefs.ShowTrackHeights = AddAction(view, tr("ShowTrackHeights1"), tr("Show track heights"), true);
    ItemRefs.BridgesOnTop = AddAction(view, tr("BridgesAlwaysOnTop1_dntr_"), tr("Bridges always on top"), true);
    ItemRefs.TunnelsAtBottom = AddAction(view, tr("TunnelsAlwaysAtBottom1_dntr_"), tr("Tunnels always at bottom"), true);
    view->addSeparator();
    ItemRefs.Layers = AddAction(view, tr("Layers1_dntr_"), tr("Layers"), true);
    ItemRefs.Toolbox = AddAction(view, tr("Toolbox1_dntr_"), tr("Toolbox"), true);
    ItemRefs.Background = AddAction(view, tr("BackgndImage1_dntr_"), tr("Background picture..."));
    ItemRefs.Roulette = AddAction(view, tr("Roulette1"), tr("Measuring tape"), true);
    ItemRefs.ViewIn3D = AddAction(view, tr("ViewIn3D"), tr("View in 3D"));
    AddAction(view, tr("Fullscreen1"), tr("Full screen"), true);

    // Tools
    QMenu *tools = AddMenu(nullptr, tr("Tools1"), tr("&Tools"));
    Controls.ToolsMenu = tools;
    ItemRefs.OpenSettings = AddAction(tools, tr("Settings1_dntr_"), tr("Settings..."));
    AddAction(tools, tr("Preferences1_dntr_"), tr("Plan preferences..."));
    AddAction(tools, tr("Translator1"), tr("Translation wizard..."));
    tools->addSeparator();
    AddAction(tools, tr("Easement_dntr_"), tr("Easement..."));
    AddAction(tools, tr("Helix_dntr_"), tr("Helix..."));
    // Shown once languages are offered.
    ItemRefs.Language = AddMenu(nullptr, tr("Language1"), tr("&Language"))->menuAction();
    ItemRefs.Language->setVisible(false);

    // Help
    QMenu *help = AddMenu(nullptr, tr("Help1"), tr("&Help"));
    Controls.HelpMenu = help;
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

    Controls.ContextMenu = new QMenu(this);
    Controls.ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    ColorDlg = new QColorDialog(this);
    ColorDlg->setObjectName(QStringLiteral("ColorDlg"));
    ColorDlg->hide();
}

QToolButton *TForm_Main::AddToolButton(QWidget *panel, const QString &name, const QString &hint)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setFixedSize(26, 26);
    button->setIconSize(QSize(MinButtonGlyphSize, MinButtonGlyphSize));
    button->setIcon(ToolbarButtonIcon(name, MinButtonGlyphSize));
    panel->layout()->addWidget(button);
    return button;
}

QToolButton *TForm_Main::AddButton(QWidget *panel, const QString &name, const QString &actionName, const QString &hint)
{
    QToolButton *button = AddToolButton(panel, name, hint);
    button->setProperty("ActionName", actionName); // what locks the button locks its action's keys too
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
    Controls.TopRow = bar;
    bar->setMovable(false);
    using TSlot = QPointer<QToolButton> TControls::*;
    struct TButtonDef {
        const char *Name;
        const char *Action;
        const char *Hint;
        TSlot Slot = nullptr; ///< where the window keeps the button, when its own code works on it
    };
    struct TPanelDef {
        const char *Name;
        std::vector<TButtonDef> Buttons;
        QPointer<QWidget> TControls::*Slot = nullptr;
    };
    const TPanelDef panels[] = {
        {"PSB_File",
         {{"SB_New", "New1", "New plan", &TControls::NewButton}, {"SB_Open", "Open1", "Open a plan"},
          {"SB_Save", "Save1", "Save the plan"}},
         &TControls::FilePanel},
        {"PSB_Print",
         {{"SB_Print_dntr_", "Print1_dntr_", "Print", &TControls::Print},
          {"SB_PrintPreview", "ShowPrintPreview1", "Print preview", &TControls::PrintPreview}},
         &TControls::PrintPanel},
        {"PSB_StartPoint",
         {{"SB_NewStartPoint_dntr_", "NewStartPoint1", "New start point", &TControls::NewStartPoint},
          {"SB_PrevFreeJP", "EditPrevFreePoint", "Previous free end"},
          {"SB_NextFreeJP", "EditNextFreePoint", "Next free end"}},
         &TControls::StartPointPanel},
        {"PSB_Edit",
         {{"SB_Cut", "EditCut", "Cut"}, {"SB_Copy", "EditCopy", "Copy"}, {"SB_Paste", "EditPaste", "Paste"},
          {"SB_Delete", "EditDelete", "Delete"}, {"SB_Repeat", "EditRepeatLastRail", "Repeat last piece"},
          {"SB_Undo", "EditUndo", "Undo"}, {"SB_Redo", "EditRedo", "Redo"}},
         &TControls::EditPanel},
        {"PSB_Zoom",
         {{"SB_ZoomIn", "ZoomIn1", "Zoom in", &TControls::ZoomIn},
          {"SB_ZoomOut", "ZoomOut1", "Zoom out", &TControls::ZoomOut},
          {"SB_ZoomToFit_dntr_", "ZoomToFit1_dntr_", "Zoom to fit", &TControls::ZoomToFit},
          {"SB_Zoom1to1forPrintout_dntr_", "Zoom1to1forPrintout1", "Zoom 1:1 for printout", &TControls::PrintoutZoom}}},
        {"PSB_Layers", {{"SB_Layers", "Layers1_dntr_", "Layers"}}, &TControls::LayersPanel},
        {"PSB_Heights",
         {{"SB_ShowTrackHeights", "ShowTrackHeights1", "Track heights"},
          {"SB_HeightUp", "", "Higher", &TControls::HeightUp},
          {"SB_HeightDown", "", "Lower", &TControls::HeightDown},
          {"SB_NumericHeights", "", "Heights as numbers", &TControls::NumericHeights}}},
        {"PSB_Tracks",
         {{"SB_Bridge", "", "Bridge", &TControls::Bridge}, {"SB_Tunnel", "", "Tunnel", &TControls::Tunnel},
          {"PJSB_TrackColor_dntr_", "", "Track colour", &TControls::TrackColor}},
         &TControls::TracksPanel},
        {"PSB_Etc",
         {{"SB_Roulette", "Roulette1", "Measuring tape", &TControls::Roulette}, {"SB_3D", "", "3D view", &TControls::View3D},
          {"SB_Toolbox_dntr_", "Toolbox1_dntr_", "Toolbox", &TControls::Toolbox},
          {"SB_BackgndImage_dntr_", "BackgndImage1_dntr_", "Background picture", &TControls::Background}}},
    };
    // The buttons that stay on/off; the others act once per click.
    const std::string_view checkable[] = {"SB_Bridge", "SB_Tunnel", "SB_ShowTrackHeights", "SB_NumericHeights"};
    ToolPanels.clear();
    for (const TPanelDef &def : panels) {
        auto *panel = new QWidget(bar);
        panel->setObjectName(QLatin1String(def.Name));
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(0);
        for (const TButtonDef &b : def.Buttons) {
            QToolButton *button =
                AddButton(panel, QLatin1String(b.Name), QString::fromLatin1(b.Action), QString::fromUtf8(b.Hint));
            if (std::find(std::begin(checkable), std::end(checkable), std::string_view(b.Name)) != std::end(checkable))
                button->setCheckable(true);
            if (b.Slot)
                Controls.*b.Slot = button;
        }
        if (def.Slot)
            Controls.*def.Slot = panel;
        ToolPanels.append(panel);
        bar->addWidget(panel);
        bar->addSeparator();
    }
    // The track colour button's drop-down part, a narrow arrow beside its main part.
    QWidget *tracks = Controls.TracksPanel;
    QToolButton *colorMain = Controls.TrackColor;
    auto *colorDrop = new QToolButton(tracks);
    colorDrop->setObjectName(QStringLiteral("PJSB_TrackColor_DD_dntr_"));
    Controls.TrackColorDrop = colorDrop;
    colorDrop->setAutoRaise(true);
    colorDrop->setArrowType(Qt::DownArrow);
    colorDrop->setFixedSize(13, 26);
    tracks->layout()->addWidget(colorDrop);
    connect(colorMain, &QToolButton::clicked, this, [this] { PJSB_TrackColor_dntr_Click(); });
    connect(colorDrop, &QToolButton::clicked, this, [this] { PJSB_TrackColor_DD_dntr_Click(); });
}

void TForm_Main::BuildPanels()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter_L"));
    Controls.Splitter = splitter;
    splitter->setHandleWidth(5);
    splitter->setChildrenCollapsible(false);

    LibraryPanelRef = new TLibraryPanel(TrackLibraries(), splitter);
    LibraryPanelRef->setObjectName(QStringLiteral("Panel_Left"));
    LibraryPanelRef->setMinimumWidth(Controls.FilePanel->sizeHint().width());
    // The start point's marker takes the chosen library's sleeper width.
    connect(LibraryPanelRef, &TLibraryPanel::LibrarySleeperWidthShown, this,
            [this](double width) { Plan->SetLibrarySleeperWidth(width); });

    auto *mainPanel = new QWidget(splitter);
    mainPanel->setObjectName(QStringLiteral("Panel_Main"));
    auto *grid = new QGridLayout(mainPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *scrollBox = new QWidget(mainPanel);
    scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    Controls.ScrollBox = scrollBox;
    auto *scrollLayout = new QGridLayout(scrollBox);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    scrollLayout->setSpacing(0);
    PaintBoxRef = new TPlanViewWidget(*Plan, ScreenView, scrollBox);
    PaintBoxRef->installEventFilter(this);
    PaintBoxRef->setContextMenuPolicy(Qt::NoContextMenu);
    scrollLayout->addWidget(PaintBoxRef, 0, 0);
    // The scroll bars move the view over the plan's extent; they only change the view's offsets.
    auto *horizontal = new QScrollBar(Qt::Horizontal, scrollBox);
    horizontal->setObjectName(QStringLiteral("HorzScrollBar"));
    auto *vertical = new QScrollBar(Qt::Vertical, scrollBox);
    vertical->setObjectName(QStringLiteral("VertScrollBar"));
    scrollLayout->addWidget(vertical, 0, 1);
    scrollLayout->addWidget(horizontal, 1, 0);
    ViewBars.HorzBar = horizontal;
    ViewBars.VertBar = vertical;
    // The rulers: white panels along the top and left of the plan view, the unit in the corner.
    auto *topPanel = new QWidget(mainPanel);
    topPanel->setObjectName(QStringLiteral("P_Ruler_Top"));
    auto *leftPanel = new QWidget(mainPanel);
    leftPanel->setObjectName(QStringLiteral("P_Ruler_Left"));
    ViewBars.RulerTopPanel = topPanel;
    ViewBars.RulerLeftPanel = leftPanel;
    auto *topRuler = new TRulerBox(false, ScreenView, [this] { return PaintBoxRef->width(); },
                                   [this] { return PlanMouse.x(); }, topPanel);
    auto *leftRuler = new TRulerBox(true, ScreenView, [this] { return PaintBoxRef->height(); },
                                    [this] { return PlanMouse.y(); }, leftPanel);
    for (auto [panel, ruler] : {std::pair<QWidget *, QWidget *>{topPanel, topRuler}, {leftPanel, leftRuler}}) {
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ruler);
    }
    auto *corner = new TRulerCorner(mainPanel);
    corner->setFixedSize(leftRuler->Depth(), topRuler->Depth());
    connect(corner, &TRulerCorner::Clicked, this, [this] { P_Ruler_CornerClick(); });
    ViewBars.RulerTop = topRuler;
    ViewBars.RulerLeft = leftRuler;
    ViewBars.Corner = corner;
    for (const auto &[name, ruler] : {std::pair{"Img_X", topRuler}, std::pair{"Img_Y", leftRuler}}) {
        auto *image = new QLabel(mainPanel);
        image->setObjectName(QString::fromLatin1(name));
        image->setPixmap(QPixmap::fromImage(ruler->Marker));
        image->hide();
    }
    grid->addWidget(corner, 0, 0);
    grid->addWidget(topPanel, 0, 1);
    grid->addWidget(leftPanel, 1, 0);
    grid->addWidget(scrollBox, 1, 1);

    auto *rightPanel = new QWidget(splitter);
    rightPanel->setObjectName(QStringLiteral("Panel_Right"));
    Controls.RightPanel = rightPanel;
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

    TimerRefs.Open = AddTimer(QStringLiteral("OpenTimer"), 1);
    TimerRefs.HideSplash = AddTimer(QStringLiteral("HideSplashTimer"), 250);
    TimerRefs.LibMsg = AddTimer(QStringLiteral("LibMsgTimer"), 1);
    TimerRefs.Move = AddTimer(QStringLiteral("MoveTimer"), 25);
    TimerRefs.AutoSave = AddTimer(QStringLiteral("AutoSaveTimer"), 60000);
    TimerRefs.ShowHiddenLibItems = AddTimer(QStringLiteral("ShowHiddenLibItemsTimer"), 10);
    connect(TimerRefs.Open, &QTimer::timeout, this, [this] { OpenTimerTimer(); });
    connect(TimerRefs.HideSplash, &QTimer::timeout, this, [this] { HideSplashTimerTimer(); });
    connect(TimerRefs.LibMsg, &QTimer::timeout, this, [this] { LibMsgTimerTimer(); });
}

QTimer *TForm_Main::AddTimer(const QString &name, int intervalMs)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    timer->setProperty("Tag", 0);
    return timer;
}

void TForm_Main::SetCodeShortcuts()
{
    const auto set = [this](const char *name, const QKeySequence &keys) {
        Actions.value(QString::fromLatin1(name))->setShortcut(keys);
    };
    set("Save1", QKeySequence(Qt::CTRL | Qt::Key_S));
    set("NextFreePoint1", QKeySequence(Qt::Key_Tab));
    set("PrevFreePoint1", QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    set("EditRepeatLastRail", QKeySequence(Qt::Key_Space));
    set("Rotate1", QKeySequence(Qt::CTRL | Qt::Key_R));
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

    // The layers window follows its menu item and button.
    connect(ItemRefs.Layers, &QAction::toggled, this, [](bool shown) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("Form_Layers")) {
                window->setVisible(shown);
                if (shown)
                    window->raise();
            }
    });
}

void TForm_Main::ApplyVectorIcons()
{
    BtnFaceARGB = palette().color(QPalette::Button).rgba() | 0xFF000000u;
    BuildToolbarIcons();
    const QWidget *newButton = Controls.NewButton;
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
