/** @file viewer_menus.cpp The 3D viewer's commands: the table its menus, tool-bar buttons and their tips are
 *  made from, the zoom and pop-up menus built anew as the window shows, and the menu bar a run locks. */
#include <algorithm>
#include <cstring>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolButton>

#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "icons/icon_images.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "viewer3d/ui/viewer_window.h"

namespace ViewerMenusImpl {

// The glyph size of the tool bar's buttons, in pixels: the main window's tool buttons show the same.
constexpr int ToolGlyphSize = 22;

} // namespace ViewerMenusImpl

// The caption of a main-window action or menu without its hot-key mark; empty when it does not exist.
QString TForm_3DViewer::MainWindowCaption(const QString &name)
{
    QObject *object = FindComponentByPath(QStringLiteral("Form_Main.") + name);
    auto *action = qobject_cast<QAction *>(object);
    if (!action)
        return QString();
    QString text = action->text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

/** One command of the viewer: its menu item and its tool-bar twin, with the twin's tip, come from one entry. */
struct TViewerCommand {
    enum TKind : uint8_t {
        Item,     ///< a menu item (of the menu bar itself when it names no menu)
        Menu,     ///< a menu of the menu bar, or a submenu
        ZoomItem, ///< an item of the zoom menu, made at every showing with the main window's caption
        Button,   ///< a tool-bar button of no menu item
    };
    /** What the tool-bar twin's tip says once the window shows. */
    enum TTip : uint8_t {
        FixedTip,        ///< its own hint, never changed
        CaptionTip,      ///< the item's caption
        PlainCaptionTip, ///< the item's caption without its accelerator marks
        TerrainTip,      ///< the terrain menu's caption, a colon and the item's caption
    };
    using TMenuSlot = QPointer<QMenu> TViewerControls::*;
    using TItemSlot = QPointer<QAction> TViewerControls::*;
    using TButtonSlot = QPointer<QToolButton> TViewerControls::*;
    using THandler = void (*)(TForm_3DViewer &);

    const char *Id = nullptr;      ///< component name; the language files address it
    const char *Caption = nullptr; ///< English caption; a zoom item's when the main window has none
    TMenuSlot In = nullptr;        ///< the menu it sits in; none: the menu bar
    TKind Kind = Item;
    QKeyCombination Keys = {};
    bool Checkable = false;
    bool Checked = false;          ///< checked when made (its twin too)
    bool GapBefore = false;        ///< a separator goes before it in its menu
    bool KeysInFullScreen = false; ///< its keys work while the menu bar is hidden in full screen
    bool Hidden = false;           ///< made invisible (shown by the code that offers it)
    int Terrain = -1;              ///< the terrain mode it chooses; -1: none
    TItemSlot Slot = nullptr;      ///< where the window keeps its item
    TMenuSlot MenuSlot = nullptr;  ///< where the window keeps its menu
    THandler Run = nullptr;        ///< what its item runs
    /** The tool-bar twin: a button that runs the same command. */
    struct TTwin {
        const char *Name = nullptr; ///< component name, also the key of its glyph; none: no twin
        const char *Hint = nullptr; ///< the English tip it is made with
        TTip Tip = FixedTip;
        TButtonSlot Slot = nullptr;
        THandler Run = nullptr;     ///< what a click runs; none: what the item runs
    };
    TTwin Twin = {};
};

std::span<const TViewerCommand> TForm_3DViewer::Commands()
{
    using C = TViewerCommand;
    using V = TViewerControls;
    using W = TForm_3DViewer;
    // The order is the menus' and, for the tool-bar twins, the button row's.
    static const TViewerCommand commands[] = {
        {.Id = "File1", .Caption = "&File", .Kind = C::Menu, .MenuSlot = &V::FileMenu},
        {.Id = "View1", .Caption = "&View", .Kind = C::Menu, .MenuSlot = &V::ViewMenu},
        {.Id = "Tools1", .Caption = "&Tools", .Kind = C::Menu, .MenuSlot = &V::ToolsMenu},
        {.Id = "Snapshot1", .Caption = "Snapshot...", .In = &V::FileMenu, .Keys = QKeyCombination(Qt::Key_F9),
         .KeysInFullScreen = true, .Slot = &V::Snapshot, .Run = [](W &w) { w.SB_Snapshot_dntr_Click(); },
         .Twin = {"SB_Snapshot_dntr_", "", C::CaptionTip, &V::SnapshotButton}},
        {.Id = "Preferences1_dntr_", .Caption = "Plan preferences...", .In = &V::FileMenu, .GapBefore = true,
         .Slot = &V::Preferences, .Run = [](W &w) { w.Preferences1_dntr_Click(); }},
        {.Id = "ShowAxes1", .Caption = "Show axes", .In = &V::ViewMenu, .Checkable = true, .Checked = true,
         .Slot = &V::ShowAxes, .Run = [](W &w) { w.ShowAxes1Click(); },
         .Twin = {"SB_Axes", "", C::CaptionTip, &V::AxesButton, [](W &w) { w.SB_AxesClick(); }}},
        {.Id = "Zoom1_dntr_", .Caption = "Zoom", .In = &V::ViewMenu, .Kind = C::Menu, .GapBefore = true,
         .MenuSlot = &V::ZoomMenu},
        {.Id = "ZoomIn1_dntr_", .Caption = "Zoom in", .In = &V::ZoomMenu, .Kind = C::ZoomItem,
         .Keys = Qt::KeypadModifier | Qt::Key_Plus, .Slot = &V::ZoomIn, .Run = [](W &w) { w.ZoomIn1Click(); },
         .Twin = {"SB_ZoomIn_dntr_", "", C::CaptionTip, &V::ZoomInButton}},
        {.Id = "ZoomOut1_dntr_", .Caption = "Zoom out", .In = &V::ZoomMenu, .Kind = C::ZoomItem,
         .Keys = Qt::KeypadModifier | Qt::Key_Minus, .Slot = &V::ZoomOut, .Run = [](W &w) { w.ZoomOut1Click(); },
         .Twin = {"SB_ZoomOut_dntr_", "", C::CaptionTip, &V::ZoomOutButton}},
        {.Id = "Terrain1", .Caption = "Terrain", .In = &V::ViewMenu, .Kind = C::Menu, .GapBefore = true,
         .MenuSlot = &V::TerrainMenu},
        {.Id = "VisibleTerrain1", .Caption = "Visible", .In = &V::TerrainMenu, .Checkable = true, .Terrain = 0,
         .Slot = &V::VisibleTerrain, .Run = [](W &w) { w.ChangeTerrainMode(0); },
         .Twin = {"SB_ShowTerrain_dntr_", "", C::TerrainTip, &V::ShowTerrainButton}},
        {.Id = "WireframedTerrain1", .Caption = "Wire frame", .In = &V::TerrainMenu, .Checkable = true, .Terrain = 1,
         .Slot = &V::WireframedTerrain, .Run = [](W &w) { w.ChangeTerrainMode(1); },
         .Twin = {"SB_ShowWireframe_dntr_", "", C::TerrainTip, &V::WireframeButton}},
        {.Id = "InvisibleTerrain1", .Caption = "Invisible", .In = &V::TerrainMenu, .Checkable = true, .Terrain = 2,
         .Slot = &V::InvisibleTerrain, .Run = [](W &w) { w.ChangeTerrainMode(2); },
         .Twin = {"SB_HideTerrain_dntr_", "", C::TerrainTip, &V::HideTerrainButton}},
        {.Id = "Center1", .Caption = "Center", .In = &V::ViewMenu, .Keys = QKeyCombination(Qt::Key_Home),
         .GapBefore = true, .KeysInFullScreen = true, .Slot = &V::Center, .Run = [](W &w) { w.SB_CenterClick(); },
         .Twin = {"SB_Center", "Center", C::PlainCaptionTip, &V::CenterButton}},
        {.Id = "Close1", .Caption = "&Close", .In = &V::FileMenu, .GapBefore = true, .Slot = &V::Close,
         .Run = [](W &w) { w.Close1Click(); }, .Twin = {"SB_Close_dntr_", "", C::PlainCaptionTip, &V::CloseButton}},
        {.Id = "Fullscreen1", .Caption = "Full screen", .In = &V::ViewMenu, .Keys = QKeyCombination(Qt::Key_F11),
         .KeysInFullScreen = true, .Slot = &V::Fullscreen, .Run = [](W &w) { w.Fullscreen1Click(); }},
        {.Id = "Settings1_dntr_", .Caption = "Settings...", .In = &V::ToolsMenu, .Slot = &V::Settings,
         .Run = [](W &w) { w.Settings1_dntr_Click(); }},
        {.Id = "SB_CameraMode", .Kind = C::Button, .Hidden = true,
         .Twin = {"SB_CameraMode",
                  "Cab camera: the view from the driven locomotive's cab; click again for the free camera", C::FixedTip,
                  &V::CameraModeButton, [](W &w) { w.SB_CameraModeClick(); }}},
        // The menu bar's last item: the message of a run that locks the menus.
        {.Id = "MsgMenuItem_dntr_", .Caption = "", .Hidden = true, .Slot = &V::Message,
         .Run = [](W &w) { w.MsgMenuItem_dntr_Click(); }},
    };
    return commands;
}

QString TForm_3DViewer::CloseCaption(const TForm_3DViewer *made)
{
    if (made && made->Controls.Close)
        return made->Controls.Close->text();
    for (const TViewerCommand &command : Commands()) {
        if (command.Slot != &TViewerControls::Close)
            continue;
        // A made viewer would show the language's line for its item, or its English caption where the line is
        // empty; the language files address the item by the window's name and its own.
        const QString key = QStringLiteral("Form_3DViewer.") + QLatin1String(command.Id) + QStringLiteral(".Caption=");
        for (const QString &line : TranslationTables().ApplyTextsLines())
            if (line.startsWith(key, Qt::CaseInsensitive) && line.size() > key.size())
                return line.mid(key.size());
        return QString::fromUtf8(command.Caption);
    }
    return QString();
}

QAction *TForm_3DViewer::ItemOf(const TViewerCommand &command) const
{
    if (command.MenuSlot) {
        const QMenu *menu = Controls.*command.MenuSlot;
        return menu ? menu->menuAction() : nullptr;
    }
    return command.Slot ? (Controls.*command.Slot).data() : nullptr;
}

QAction *TForm_3DViewer::AddItem(QMenu *menu, const TViewerCommand &command)
{
    auto *action = new QAction(QString::fromUtf8(command.Caption), this);
    action->setObjectName(QLatin1String(command.Id));
    action->setCheckable(command.Checkable);
    action->setChecked(command.Checked);
    if (command.Keys.key() != Qt::Key_unknown)
        action->setShortcut(QKeySequence(command.Keys));
    if (menu)
        menu->addAction(action);
    if (command.Slot)
        Controls.*command.Slot = action;
    if (command.Run)
        connect(action, &QAction::triggered, this, [this, run = command.Run] { run(*this); });
    return action;
}

QToolButton *TForm_3DViewer::AddButton(const TViewerCommand &command)
{
    const QString name = QLatin1String(command.Twin.Name);
    auto *button = new QToolButton(Panel_Top);
    button->setObjectName(name);
    button->setToolTip(QString::fromUtf8(command.Twin.Hint));
    button->setCheckable(command.Checkable);
    button->setChecked(command.Checked);
    button->setAutoExclusive(command.Terrain >= 0);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Each button shows the tool-bar icon of its name; the icons are drawn once for the whole program.
    if (ToolbarIcons.Names.isEmpty())
        BuildToolbarIcons();
    button->setIconSize(QSize(ViewerMenusImpl::ToolGlyphSize, ViewerMenusImpl::ToolGlyphSize));
    button->setIcon(ToolbarButtonIcon(name, ViewerMenusImpl::ToolGlyphSize));
    Panel_Top->layout()->addWidget(button);
    if (command.Hidden)
        button->hide();
    if (const auto run = command.Twin.Run ? command.Twin.Run : command.Run)
        connect(button, &QToolButton::clicked, this, [this, run] { run(*this); });
    if (command.Twin.Slot)
        Controls.*command.Twin.Slot = button;
    return button;
}

QAction *TForm_3DViewer::Action(const QString &name) const
{
    for (const TViewerCommand &command : Commands())
        if (name == QLatin1String(command.Id))
            return ItemOf(command);
    return nullptr;
}

QToolButton *TForm_3DViewer::Button(const QString &name) const
{
    for (const TViewerCommand &command : Commands())
        if (command.Twin.Name && name == QLatin1String(command.Twin.Name))
            return Controls.*command.Twin.Slot;
    return nullptr;
}

// Every menu and item of the menu bar comes from the command table, in its order; the zoom menu's items
// are made as the window shows.
void TForm_3DViewer::BuildMenus()
{
    FMenuBar = menuBar();
    auto *terrainGroup = new QActionGroup(this);
    for (const TViewerCommand &command : Commands()) {
        if (command.Kind == TViewerCommand::Button || command.Kind == TViewerCommand::ZoomItem)
            continue;
        QMenu *parent = command.In ? (Controls.*command.In).data() : nullptr;
        if (parent && command.GapBefore)
            parent->addSeparator();
        QAction *item = nullptr;
        if (command.Kind == TViewerCommand::Menu) {
            const QString caption = QString::fromUtf8(command.Caption);
            QMenu *menu = parent ? parent->addMenu(caption) : FMenuBar->addMenu(caption);
            menu->setObjectName(QLatin1String(command.Id) + QStringLiteral("Menu"));
            item = menu->menuAction();
            item->setObjectName(QLatin1String(command.Id));
            Controls.*command.MenuSlot = menu;
        } else {
            item = AddItem(parent, command);
            if (!parent)
                FMenuBar->addAction(item);
        }
        if (command.Terrain >= 0) {
            item->setData(command.Terrain);
            terrainGroup->addAction(item);
        }
        if (command.Hidden)
            item->setVisible(false);
        // The shortcuts work while the menu bar is hidden in full screen.
        if (command.KeysInFullScreen)
            addAction(item);
    }
}

QAction *TForm_3DViewer::TerrainItem(int mode) const
{
    static constexpr QPointer<QAction> TViewerControls::*items[3] = {
        &TViewerControls::VisibleTerrain, &TViewerControls::WireframedTerrain, &TViewerControls::InvisibleTerrain};
    return Controls.*items[std::clamp(mode, 0, 2)];
}

QToolButton *TForm_3DViewer::TerrainButton(int mode) const
{
    static constexpr QPointer<QToolButton> TViewerControls::*buttons[3] = {
        &TViewerControls::ShowTerrainButton, &TViewerControls::WireframeButton, &TViewerControls::HideTerrainButton};
    return Controls.*buttons[std::clamp(mode, 0, 2)];
}

// The last terrain item that is checked; the first mode when none is.
int TForm_3DViewer::CheckedTerrainMode() const
{
    int checked = 0;
    for (int m = 0; m < 3; ++m)
        if (TerrainItem(m)->isChecked())
            checked = m;
    return checked;
}

// The tool-bar twins take their items' captions, in the language shown; the zoom buttons take those of the
// zoom menu's items, which are the main window's captions where it has them.
void TForm_3DViewer::RefreshButtonTips()
{
    const QString terrain = Controls.TerrainMenu->menuAction()->text().remove(QLatin1Char('&'));
    for (const TViewerCommand &command : Commands()) {
        const QAction *item = ItemOf(command);
        if (!command.Twin.Name || command.Twin.Tip == TViewerCommand::FixedTip || !item)
            continue;
        QString tip = item->text();
        if (command.Twin.Tip == TViewerCommand::PlainCaptionTip)
            tip.remove(QLatin1Char('&'));
        else if (command.Twin.Tip == TViewerCommand::TerrainTip)
            tip = terrain + QStringLiteral(": ") + tip;
        (Controls.*command.Twin.Slot)->setToolTip(tip);
    }
}

void TForm_3DViewer::BuildZoomMenu()
{
    // Items of an earlier build go with the menu's clear; the names stay unique.
    QMenu *zoom = Controls.ZoomMenu;
    zoom->clear();
    for (const TViewerCommand &command : Commands()) {
        if (command.Kind != TViewerCommand::ZoomItem)
            continue;
        delete (Controls.*command.Slot).data();
        QAction *a = AddItem(zoom, command);
        // The item's name is the main window's zoom item's with the viewer's mark: it takes that caption.
        const QString caption =
            MainWindowCaption(QString(QLatin1String(command.Id).chopped(int(std::strlen("_dntr_")))));
        if (!caption.isEmpty())
            a->setText(caption);
        a->setShortcutContext(Qt::WindowShortcut);
    }
}

void TForm_3DViewer::BuildContextMenu()
{
    ContextMenu->clear();
    // The copies and the terrain submenu of the last build go (the clear deletes only what the menu owns).
    for (const QPointer<QObject> &old : ContextMenuParts)
        delete old.data();
    ContextMenuParts.clear();
    // A copy shares the caption and the click of the item it copies.
    const auto copy = [this](QMenu *menu, QAction *original) {
        auto *a = new QAction(original->text(), ContextMenu);
        a->setObjectName(original->objectName() + QStringLiteral("_dntr_"));
        a->setCheckable(original->isCheckable());
        a->setChecked(original->isChecked());
        connect(a, &QAction::triggered, original, [original] { original->trigger(); });
        menu->addAction(a);
        ContextMenuParts.append(a);
        return a;
    };
    copy(ContextMenu, Controls.Snapshot);
    ContextMenu->addSeparator();
    copy(ContextMenu, Controls.ShowAxes);
    ContextMenu->addSeparator();
    if (const QAction *terrainItem = Controls.TerrainMenu->menuAction(); terrainItem->isEnabled()) {
        QMenu *terrain = ContextMenu->addMenu(terrainItem->text());
        terrain->menuAction()->setObjectName(terrainItem->objectName() + QStringLiteral("_dntr_"));
        ContextMenuParts.append(terrain);
        auto *group = new QActionGroup(terrain);
        for (int mode = 0; mode < 3; ++mode) {
            QAction *original = TerrainItem(mode);
            auto *a = new QAction(original->text(), terrain);
            a->setObjectName(original->objectName() + QStringLiteral("_dntr_"));
            a->setCheckable(true);
            a->setChecked(original->isChecked());
            a->setData(mode);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, mode] { ChangeTerrainMode(mode); });
            terrain->addAction(a);
        }
        ContextMenu->addSeparator();
    }
    copy(ContextMenu, Controls.Center);
    QAction *fullscreen = copy(ContextMenu, Controls.Fullscreen);
    const bool borderless = windowFlags() & Qt::FramelessWindowHint;
    fullscreen->setCheckable(true);
    fullscreen->setChecked(borderless);
    if (borderless) {
        QFont bold = fullscreen->font();
        bold.setBold(true);
        fullscreen->setFont(bold);
    }
    ContextMenu->addSeparator();
    copy(ContextMenu, Controls.Close);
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
