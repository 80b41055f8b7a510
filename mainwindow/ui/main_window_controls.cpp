/** @file main_window_controls.cpp The main window's controls: menus and actions, the tool-bar panels with
 *  their glyphs, the side panels with the library panel and the plan view, the status bar, the timers and
 *  the shortcuts set in code. */
#include "mainwindow/ui/main_window.h"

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
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/ruler_widgets.h"

// The new action belongs to the window, not to the menu, so it also exists when menu is null. In
// that case it is reachable only through Actions, under its name, and as a child of the window.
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

// A null parentMenu puts the menu on the menu bar. The plain name goes to the menu's action and
// the menu itself gets the name with "Menu" added, so "X" gives an action "X" and a menu "XMenu".
// Actions holds the action, which is what carries the enabled, visible and shortcut state.
QMenu *TForm_Main::AddMenu(QMenu *parentMenu, const QString &name, const QString &caption)
{
    QMenu *menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name + QStringLiteral("Menu"));
    menu->menuAction()->setObjectName(name);
    Actions.insert(name, menu->menuAction());
    return menu;
}

namespace MainWindowControlsImpl {

// The place of a command table's entry in the table.
std::size_t TablePlace(const TCommand &command)
{
    // The place comes from the entry's address, so command must refer to an element of the table
    // itself. A copy of an entry has another address and gives no usable place. The assertion is
    // compiled out of release builds, which is why the two lookups below compare the place with
    // their list's size again.
    const std::span<const TCommand> table = CommandTable();
    const auto place = std::size_t(&command - table.data());
    Q_ASSERT(place < table.size());
    return place;
}

} // namespace MainWindowControlsImpl

// Gives null before BuildMenus has sized TableActions, and also for entries of kind Button, which
// get no action.
QAction *TForm_Main::CommandAction(const TCommand &command) const
{
    const std::size_t place = MainWindowControlsImpl::TablePlace(command);
    return place < TableActions.size() ? TableActions[place].data() : nullptr;
}

// Gives null until the first AddButton call has sized TableButtons, and for commands that no tool
// panel shows.
QToolButton *TForm_Main::CommandButton(const TCommand &command) const
{
    const std::size_t place = MainWindowControlsImpl::TablePlace(command);
    return place < TableButtons.size() ? TableButtons[place].data() : nullptr;
}

// Every menu and item comes from the command table, in its order; an entry's menu is made before it.
void TForm_Main::BuildMenus()
{
    // Maps the ids of the menus made so far, so that a later entry can find its parent by name.
    QHash<QString, QMenu *> menus;
    // One place for each table entry, those of kind Button included. Their places stay null, which
    // keeps the list in step with the table.
    TableActions.assign(CommandTable().size(), nullptr);
    for (const TCommand &command : CommandTable()) {
        if (command.Kind == TCommandKind::Button)
            continue;
        const QString id = QLatin1String(command.Id);
        // An entry without a known parent gets null here: a menu then goes on the menu bar, while
        // an item becomes an action in no menu.
        QMenu *parent = command.Menu ? menus.value(QLatin1String(command.Menu)) : nullptr;
        // The separator has to be added before the entry itself, since both are appended at the
        // parent's end.
        if (parent && command.GapBefore)
            parent->addSeparator();
        QAction *action = nullptr;
        if (command.Kind == TCommandKind::Menu) {
            QMenu *menu = AddMenu(parent, id, QString::fromUtf8(command.Caption));
            menus.insert(id, menu);
            // MenuSlot is a pointer to a member, so the table decides which field of Controls
            // receives the menu. The code after the loops relies on EditMenu having been filled
            // this way.
            if (command.MenuSlot)
                Controls.*command.MenuSlot = menu;
            action = menu->menuAction();
        } else {
            action = AddAction(parent, id, QString::fromUtf8(command.Caption), command.Checkable);
        }
        // Key_unknown in the table stands for a command without a shortcut.
        if (command.Keys.key() != Qt::Key_unknown)
            action->setShortcut(QKeySequence(command.Keys));
        // setChecked emits toggled but not triggered, so setting the starting state does not call
        // the command's Run.
        if (command.Checked)
            action->setChecked(true);
        // Zero is a valid value and is stored; a negative number means that the entry has no data.
        if (command.Data >= 0)
            action->setData(command.Data);
        if (command.Hidden)
            action->setVisible(false);
        if (command.Item)
            ItemRefs.*command.Item = action;
        // Submenus are stored too, through their menu action, so CommandAction works for both
        // kinds of entry.
        TableActions[MainWindowControlsImpl::TablePlace(command)] = action;
        if (command.Run)
            connect(action, &QAction::triggered, this, [this, run = command.Run] { run(*this); });
    }
    // An item that mirrors an action of no menu runs it and follows its enabled state.
    for (const TCommand &command : CommandTable()) {
        // This needs a second pass because the mirrored command may stand later in the table than
        // the item, and its action exists only once the first loop has finished.
        if (!command.Mirrors)
            continue;
        const TCommand *target = FindCommand(QLatin1String(command.Mirrors));
        QAction *itemAction = CommandAction(command);
        QAction *targetAction = target ? CommandAction(*target) : nullptr;
        if (!itemAction || !targetAction)
            continue;
        // The item holds no work of its own. trigger() does nothing on a disabled action, so the
        // target's state also decides whether the item has an effect.
        connect(itemAction, &QAction::triggered, targetAction, &QAction::trigger);
        connect(targetAction, &QAction::enabledChanged, itemAction, &QAction::setEnabled);
    }
    // Opening the Edit menu lists the layers as they are.
    if (QMenu *moveToLayer = Controls.MoveToLayerMenu)
        connect(Controls.EditMenu, &QMenu::aboutToShow, this,
                [this, moveToLayer] { FillMoveToLayerMenu(*moveToLayer); });

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ClipboardChanged(); });

    // The menu starts empty and is owned by the window.
    Controls.ContextMenu = new QMenu(this);
    Controls.ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
}

// The system colour dialog holds a picture of the colour field and some forty controls; it is built when first
// asked for, not at start-up. The custom colours live in the dialog class, so they are the same either way.
QColorDialog *TForm_Main::ColorDialog()
{
    // Built once and then reused, so each later call returns the same dialog.
    if (!ColorDlg) {
        ColorDlg = new QColorDialog(this);
        ColorDlg->setObjectName(QStringLiteral("ColorDlg"));
        ColorDlg->hide();
    }
    return ColorDlg;
}

// The panel must already have a layout, as the button is appended to it without a test. The name
// serves both as the object name and as the key for the icon.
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

// A button of a menu command runs its action and follows its enabled and checked states.
QToolButton *TForm_Main::AddButton(QWidget *panel, const TCommand &command)
{
    // For a menu command BuildMenus must have run first; otherwise CommandAction gives null and
    // the button is returned with nothing connected to it.
    const QString name = QLatin1String(command.Button.Name);
    QToolButton *button = AddToolButton(panel, name, QString::fromUtf8(command.Button.Hint));
    // The first button sizes the list to the table; later calls find the sizes equal and keep the
    // buttons already stored.
    if (TableButtons.size() != CommandTable().size())
        TableButtons.assign(CommandTable().size(), nullptr);
    TableButtons[MainWindowControlsImpl::TablePlace(command)] = button;
    // An entry of kind Button has no action, so the button itself carries the checkable flag and
    // calls Run.
    if (command.Kind == TCommandKind::Button) {
        button->setCheckable(command.Checkable);
        if (command.Run)
            connect(button, &QToolButton::clicked, this, [this, run = command.Run] { run(*this); });
        return button;
    }
    if (QAction *action = CommandAction(command)) {
        button->setCheckable(action->isCheckable());
        // A click has already flipped a checkable button, so its new state is copied to the action
        // instead of being toggled again. The action reports this through toggled, while the other
        // branch goes through triggered.
        connect(button, &QToolButton::clicked, action, [action, button] {
            if (action->isCheckable())
                action->setChecked(button->isChecked());
            else
                action->trigger();
        });
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        // The two connections do not chase each other: setChecked with the state already held
        // emits nothing.
        if (action->isCheckable())
            connect(action, &QAction::toggled, button, &QToolButton::setChecked);
    }
    return button;
}

void TForm_Main::BuildToolPanels()
{
    // The mask forces full opacity and leaves the colour alone: 0x00F0F0F0 would become
    // 0xFFF0F0F0.
    BtnFaceARGB = palette().color(QPalette::Button).rgba() | 0xFF000000u;
    // Done ahead of the panel loop, in which AddToolButton fetches an icon for each button.
    BuildToolbarIcons();
    QToolBar *bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("Panel_Top"));
    Controls.TopRow = bar;
    bar->setMovable(false);
    ToolPanels.clear();
    for (const TToolPanel &def : ToolPanelTable()) {
        auto *panel = new QWidget(bar);
        panel->setObjectName(QLatin1String(def.Name));
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(0);
        for (const char *name : def.Buttons) {
            // The result is used without a test, so each button name in the panel table must also
            // be found in the command table.
            const TCommand *command = FindCommand(QLatin1String(name));
            QToolButton *button = AddButton(panel, *command);
            if (command->Button.Slot)
                Controls.*command->Button.Slot = button;
        }
        // The named panels are stored for later use: the code below the loop needs TracksPanel,
        // and BuildPanels needs FilePanel.
        if (def.Slot)
            Controls.*def.Slot = panel;
        ToolPanels.append(panel);
        bar->addWidget(panel);
        bar->addSeparator();
    }
    // The track colour button's drop-down part, a narrow arrow beside its main part.
    QWidget *tracks = Controls.TracksPanel;
    // Made directly, not from the command table, and appended after the loop so that it ends up
    // last in its panel.
    auto *colorDrop = new QToolButton(tracks);
    colorDrop->setObjectName(QStringLiteral("PJSB_TrackColor_DD_dntr_"));
    Controls.TrackColorDrop = colorDrop;
    colorDrop->setAutoRaise(true);
    colorDrop->setArrowType(Qt::DownArrow);
    // Half the width of an ordinary tool button and the same height, so the two line up.
    colorDrop->setFixedSize(13, 26);
    tracks->layout()->addWidget(colorDrop);
    connect(colorDrop, &QToolButton::clicked, this, [this] { PJSB_TrackColor_DD_dntr_Click(); });
}

// Needs BuildToolPanels to have run, because the width of the file panel is read here, and needs
// Plan to exist, because the plan view is built on it.
void TForm_Main::BuildPanels()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter_L"));
    Controls.Splitter = splitter;
    splitter->setHandleWidth(5);
    splitter->setChildrenCollapsible(false);

    LibraryPanelRef = new TLibraryPanel(TrackLibraries(), splitter);
    LibraryPanelRef->setObjectName(QStringLiteral("Panel_Left"));
    // The library panel cannot be dragged narrower than the file tools' preferred width.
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
    // The plan view and both rulers are given the same ScreenView.
    PaintBoxRef = new TPlanViewWidget(*Plan, ScreenView, scrollBox);
    // The window sees the plan view's events before the widget does, through its own eventFilter.
    PaintBoxRef->installEventFilter(this);
    // With this policy Qt delivers right-button presses to the widget as ordinary mouse events
    // instead of handling a context menu for it.
    PaintBoxRef->setContextMenuPolicy(Qt::NoContextMenu);
    scrollLayout->addWidget(PaintBoxRef, 0, 0);
    // The scroll bars move the view over the plan's extent; they only change the view's offsets.
    auto *horizontal = new QScrollBar(Qt::Horizontal, scrollBox);
    horizontal->setObjectName(QStringLiteral("HorzScrollBar"));
    auto *vertical = new QScrollBar(Qt::Vertical, scrollBox);
    vertical->setObjectName(QStringLiteral("VertScrollBar"));
    // The bars lie to the right of and below the plan view; the cell where they would meet stays
    // empty.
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
    // The ruler gets functions instead of values, because the plan view has no final size yet and
    // the mouse position keeps changing.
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
    // The corner is as wide as the left ruler is deep and as high as the top ruler is deep, so it
    // fits the cell where they meet.
    corner->setFixedSize(leftRuler->Depth(), topRuler->Depth());
    connect(corner, &TRulerCorner::Clicked, this, [this] { P_Ruler_CornerClick(); });
    ViewBars.RulerTop = topRuler;
    ViewBars.RulerLeft = leftRuler;
    ViewBars.Corner = corner;
    // Each ruler's marker picture is also kept in a hidden label. The labels are in no layout, so
    // they do not disturb the grid.
    for (const auto &[name, ruler] : {std::pair{"Img_X", topRuler}, std::pair{"Img_Y", leftRuler}}) {
        auto *image = new QLabel(mainPanel);
        image->setObjectName(QString::fromLatin1(name));
        image->setPixmap(QPixmap::fromImage(ruler->Marker));
        image->hide();
    }
    // A grid of two by two: the corner and top ruler above, the left ruler and the scrolled plan
    // view below.
    grid->addWidget(corner, 0, 0);
    grid->addWidget(topPanel, 0, 1);
    grid->addWidget(leftPanel, 1, 0);
    grid->addWidget(scrollBox, 1, 1);

    auto *rightPanel = new QWidget(splitter);
    rightPanel->setObjectName(QStringLiteral("Panel_Right"));
    Controls.RightPanel = rightPanel;
    rightPanel->setMaximumWidth(260);
    rightPanel->hide();

    // This fixes the order from left to right, on which the index and the sizes below depend: 0 is
    // the library, 1 the plan, 2 the right panel.
    splitter->addWidget(LibraryPanelRef);
    splitter->addWidget(mainPanel);
    splitter->addWidget(rightPanel);
    // Only the plan has a stretch factor, so it takes up the change when the window is resized.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 900, 0});
    setCentralWidget(splitter);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);

    // The timers are only created here, not started.
    TimerRefs.Open = AddTimer(QStringLiteral("OpenTimer"), 1);
    TimerRefs.HideSplash = AddTimer(QStringLiteral("HideSplashTimer"), 250);
    TimerRefs.LibMsg = AddTimer(QStringLiteral("LibMsgTimer"), 1);
    TimerRefs.Move = AddTimer(QStringLiteral("MoveTimer"), 25);
    // 60000 milliseconds, so one minute.
    TimerRefs.AutoSave = AddTimer(QStringLiteral("AutoSaveTimer"), 60000);
    TimerRefs.ShowHiddenLibItems = AddTimer(QStringLiteral("ShowHiddenLibItemsTimer"), 10);
    connect(TimerRefs.Open, &QTimer::timeout, this, [this] { OpenTimerTimer(); });
    connect(TimerRefs.HideSplash, &QTimer::timeout, this, [this] { HideSplashTimerTimer(); });
    connect(TimerRefs.LibMsg, &QTimer::timeout, this, [this] { LibMsgTimerTimer(); });
}

// The timer comes back stopped and is not single-shot: once started it fires at each interval
// until something stops it.
QTimer *TForm_Main::AddTimer(const QString &name, int intervalMs)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    timer->setProperty("Tag", 0);
    return timer;
}

// The keys of the table's commands work anywhere in the window, also with no menu open.
void TForm_Main::SetCodeShortcuts()
{
    // Runs after the menus are built, since it walks the actions gathered in Actions. Those
    // without a key are left out.
    for (QAction *action : Actions)
        if (!action->shortcut().isEmpty())
            addAction(action);

    // The layers window follows its menu item and button.
    connect(ItemRefs.Layers, &QAction::toggled, this, [](bool shown) {
        // The window is looked up by object name at each toggle, so it may be created after this
        // connection is made. If there is none, the toggle changes nothing here.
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
    // Read from the palette again, so that the glyphs are drawn for the current button colour.
    BtnFaceARGB = palette().color(QPalette::Button).rgba() | 0xFF000000u;
    BuildToolbarIcons();
    const QWidget *newButton = Controls.NewButton;
    // One size serves all the buttons, derived from the width of the New button, or from 0 if
    // there is no such button.
    const int s = ButtonGlyphSize(newButton ? newButton->width() : 0);
    for (QToolButton *button : findChildren<QToolButton *>()) {
        // Only buttons with "SB_" somewhere in their name take part. The track colour arrow passes
        // this test too, as its name begins with "PJSB_".
        if (!button->objectName().contains(QLatin1String("SB_")))
            continue;
        const TButtonGlyph glyph = DrawButtonGlyph(button->objectName(), s, BtnFaceARGB);
        // A button for which no glyph is drawn keeps the icon and size it has.
        if (glyph.Image.isNull())
            continue;
        QIcon icon;
        // The image is a strip of squares with side s. For s = 16 the normal glyph is taken from x
        // = 0 to 15 and the disabled one from x = 16 to 31.
        icon.addPixmap(QPixmap::fromImage(glyph.Image.copy(0, 0, s, s)), QIcon::Normal);
        // With a single glyph no disabled picture is set, and Qt derives one from the normal
        // picture.
        if (glyph.NumGlyphs == 2)
            icon.addPixmap(QPixmap::fromImage(glyph.Image.copy(s, 0, s, s)), QIcon::Disabled);
        button->setIcon(icon);
        button->setIconSize(QSize(s, s));
    }
}
