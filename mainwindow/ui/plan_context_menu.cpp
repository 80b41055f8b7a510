/*
 * Turns a right click on the plan view into a menu and carries out what is chosen there. The click
 * leads through PaintBoxContextPopup to BuildContextMenu, which gathers facts about the window,
 * lets OpenContextMenu decide on the entries and has Fill make them into actions. A chosen item
 * either triggers an action of the window or goes to Run. The value of the last opening stays in
 * Built, because Run needs its baseboard point after the menu has been built. Flips, cuts and
 * baseboard edits made here end in Finish, which brings the view and the edit commands up to date.
 */
#include "mainwindow/ui/plan_context_menu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "editing/editor.h"
#include "editing/flip_cut.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/baseboard_commands.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/main_window_heights.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/web_links.h"

namespace PlanContextMenuImpl {

// The window's action of the command a context entry names; none when the table has no such command.
QAction *SourceAction(const TForm_Main &window, const QString &source)
{
    const TCommand *command = source.isEmpty() ? nullptr : FindCommand(source);
    return command ? window.CommandAction(*command) : nullptr;
}

} // namespace PlanContextMenuImpl

// Being a child of the window, the object is deleted with it, which keeps the Window reference
// valid. A menu the window already has is reused; otherwise one is made.
TPlanContextMenu::TPlanContextMenu(TForm_Main &window) : QObject(&window), Window(window)
{
    setObjectName(QStringLiteral("PlanContextMenu"));
    ContextMenu = window.OwnControls().ContextMenu;
    if (!ContextMenu) {
        ContextMenu = new QMenu(&window);
        ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    }
    // The window's mouse press runs first; the menu opens only when the editor left the click free for it.
    TPlanViewWidget *paintBox = window.PaintBox();
    paintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(paintBox, &QWidget::customContextMenuRequested, this, [this] { PaintBoxContextPopup(); });
    // Either flip item may be missing. Its data holds the tag and is read at the click, not at
    // connection time.
    for (QAction *flip : {window.OwnItems().FlipHorizontal.data(), window.OwnItems().FlipVertical.data()}) {
        if (flip)
            connect(flip, &QAction::triggered, this, [this, flip] { Flip_GeneralClick(flip->data().toInt()); });
    }
}

void TPlanContextMenu::PaintBoxContextPopup()
{
    TEditor &editor = Window.PlanEditor();
    if (editor.State.TextEditing)
        return;
    // BuildContextMenu expects pixels of the plan view, so the pointer's screen position is
    // converted.
    const QPoint pixel = Window.PaintBox()->mapFromGlobal(QCursor::pos());
    BuildContextMenu(pixel.x(), pixel.y());
    if (!Built.Popup || ContextMenu->isEmpty())
        return;
    // A cross or I-beam cursor of the drawing area is put back to the arrow when the menu opens.
    if (editor.State.AreaCursor == TEditorCursor::Cross || editor.State.AreaCursor == TEditorCursor::IBeam) {
        editor.State.AreaCursor = TEditorCursor::Default;
        Window.PaintBox()->setCursor(Qt::ArrowCursor);
    }
    // popup() returns at once; the choice arrives later through the actions' signals, so nothing
    // they need may live in local variables here.
    ContextMenu->popup(QCursor::pos());
}

// Takes the old menu apart before filling it anew. Built has to be replaced before Fill runs,
// since its entries are what Fill reads.
void TPlanContextMenu::BuildContextMenu(int x, int y)
{
    ContextMenu->clear();
    // QMenu::clear() deletes the menu's own actions but not the sub-menus, which would otherwise
    // pile up with each opening. deleteLater keeps a sub-menu alive until control is back in the
    // event loop, and the QPointer turns null if one has already gone with its parent menu.
    for (const QPointer<QMenu> &menu : SubMenus) {
        if (menu)
            menu->deleteLater();
    }
    SubMenus.clear();
    TContextMenuFacts facts;
    facts.IsEnabled = [this](const QString &name) {
        const QAction *action = PlanContextMenuImpl::SourceAction(Window, name);
        // A name without a command or action counts as disabled.
        return action && action->isEnabled();
    };
    const QAction *tape = Window.OwnItems().Roulette;
    facts.TapeButtonDown = tape && tape->isChecked();
    facts.ZoomLocked = Window.PlanEditor().State.ZoomLocked;
    Built = OpenContextMenu(Window.PlanEditor(), Window.View(), x, y, facts);
    Fill(*ContextMenu, Built.Entries);
}

// Calls itself for entries with children. Separators and bound actions skip the common settings
// after the switch; the other kinds create an item that takes its state from the entry.
void TPlanContextMenu::Fill(QMenu &menu, const std::vector<TContextMenuEntry> &entries)
{
    for (const TContextMenuEntry &entry : entries) {
        QAction *source = PlanContextMenuImpl::SourceAction(Window, entry.Source);
        QAction *item = nullptr;
        switch (entry.Kind) {
        case TContextEntryKind::Separator: menu.addSeparator(); continue;
        case TContextEntryKind::BoundTo:
            // The window's own action is placed in the menu, so its text and state are shared. The
            // entry's state is not applied, as that would change the action wherever else it
            // appears.
            if (source)
                menu.addAction(source);
            continue;
        case TContextEntryKind::Own:
            item = menu.addAction(Translate(entry.CaptionKey));
            // The entry is captured by value, because the vector it comes from is replaced at the
            // next opening.
            connect(item, &QAction::triggered, this, [this, entry] { Run(entry); });
            break;
        case TContextEntryKind::Label:
            // A label gets no handler; without a source action the source name itself is the text.
            item = menu.addAction(source ? source->text() : entry.Source);
            break;
        case TContextEntryKind::CopyOf: {
            if (!source)
                continue;
            // The layer menu has no children in its entry: the window fills it, so the command
            // alone calls for a sub-menu.
            if (!entry.Children.empty() || entry.Command == TContextCommand::FillLayers) {
                auto *sub = new QMenu(source->text(), &menu);
                sub->setObjectName(entry.Source + QStringLiteral("Context"));
                SubMenus.append(sub);
                if (entry.Command == TContextCommand::FillLayers)
                    Window.FillMoveToLayerMenu(*sub);
                else
                    Fill(*sub, entry.Children);
                item = menu.addMenu(sub);
                break;
            }
            item = menu.addAction(source->text());
            item->setData(source->data());
            if (entry.TakesShortcut)
                item->setShortcut(source->shortcut());
            // The copy passes its click on to the window's action, so the command runs by its
            // usual way. The QPointer makes the click do nothing if that action has been deleted
            // meanwhile.
            QPointer<QAction> target(source);
            connect(item, &QAction::triggered, this, [target] {
                if (target)
                    target->trigger();
            });
            break;
        }
        }
        // For own entries the first character of the caption key is dropped: "$Abc" would give the
        // object name "Abc".
        item->setObjectName(entry.Kind == TContextEntryKind::Own ? entry.CaptionKey.mid(1) : entry.Source);
        item->setEnabled(entry.Enabled);
        // Only a checked entry becomes checkable, so an unchecked one looks like a plain item.
        if (entry.Checked) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        if (entry.Default) {
            menu.setDefaultAction(item);
            // Bold is also set on the font, so the emphasis does not depend on how the style draws
            // a default action.
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
}

// Cases that break go on to Finish; those that return leave the updating to the action, editor
// result or method they call.
void TPlanContextMenu::Run(const TContextMenuEntry &entry)
{
    TEditor &editor = Window.PlanEditor();
    TRailway &plan = Window.Railway();
    TPlanViewWidget *paintBox = Window.PaintBox();
    switch (entry.Command) {
    case TContextCommand::UnlockZooming:
        if (QAction *lock = Window.OwnItems().ZoomLock)
            lock->trigger();
        return;
    case TContextCommand::InsertBaseboardPoint:
        // The corner goes to the point stored when the menu was built, as the mouse has since
        // moved to the menu item.
        if (const std::optional<TPoint> corner = InsertBaseboardPoint(plan, entry.Tag, Built.BaseboardInsertPoint)) {
            // The new corner is selected: its coordinates show and can be typed, as after dragging it.
            Window.SetStatusText(BaseboardCornerStatus(*corner), 1);
            ShowCtrlPointsPanel(Window, TCoord{double(corner->X), double(corner->Y)});
        }
        break;
    case TContextCommand::DeleteBaseboardPoint:
        if (!entry.Enabled)
            return;
        DeleteBaseboardPoint(plan, entry.Tag);
        break;
    case TContextCommand::ContextMove: paintBox->ApplyEditorResult(editor.StartMoveMode()); return;
    case TContextCommand::EditFlexRail: paintBox->ApplyEditorResult(editor.EditFlexRailClick()); return;
    case TContextCommand::SplitFlexRail: paintBox->ApplyEditorResult(editor.SplitFlexRailClick()); return;
    case TContextCommand::MakeCutout: MakeCutoutClick(); return;
    case TContextCommand::InsertPolygonPoint:
        paintBox->ApplyEditorResult(editor.InsertPolygonPointClick(entry.Tag));
        return;
    case TContextCommand::DeletePolygonPoint:
        // Goes through the window's Delete item, so the menu and that item share one way of
        // deleting.
        if (QAction *remove = Window.OwnItems().Delete)
            remove->trigger();
        return;
    case TContextCommand::None:
    case TContextCommand::FillLayers: return;
    }
    Finish();
}

void TPlanContextMenu::Finish()
{
    Window.PaintBox()->PlanChanged();
    Window.UpdateEditCommands();
}

void TPlanContextMenu::Flip_GeneralClick(int tag)
{
    // The flip items can also be triggered outside this menu, so the busy check is made here and
    // not at the menu's opening.
    if (Window.IsBusy())
        return;
    TEditor &editor = Window.PlanEditor();
    const TFlipOutcome outcome = FlipSelection(Window.Railway(), editor.State.HeightTarget, tag == 1);
    if (!outcome.Refused.isEmpty()) {
        // The help link shows only when a safe https address of the maker's site is configured.
        const QString address = FlipHelpAddress(ConfiguredAddress(MakerSiteKey), LanguageCodeOf(CurrentLanguage));
        bool checked = false;
        MessageDlgWithCheckBox(Translate(QStringLiteral("$m_Info")), FlipRefusalText(outcome.Refused),
                               address.isEmpty() ? QString() : Translate(QStringLiteral("$hWhyCannotFlip")),
                               address, QString(), TMsgDlgType::mtInformation, mbOKOnly, checked, -1,
                               TTextOrigin::Outside);
        // A refusal skips Finish, so it counts as having left the plan unchanged.
        return;
    }
    if (outcome.Changed)
        Finish();
}

void TPlanContextMenu::MakeCutoutClick()
{
    TEditor &editor = Window.PlanEditor();
    // The place of the mouse press is used, not the pointer's present position, which is over the
    // menu by now. It is in pixels and is converted to plan coordinates with the view as it stands
    // at this moment.
    const TPoint press = editor.State.PlanPressPoint;
    const TCoord point{Window.View().ScreenToPlanX(press.X), Window.View().ScreenToPlanY(press.Y)};
    const TCutOutcome outcome = CutSelectedRail(Window.Railway(), editor.State.HeightTarget, point);
    if (!outcome.Message.isEmpty())
        Window.SetStatusText(outcome.Message, -1);
    if (outcome.Changed)
        Finish();
}

void ConnectPlanContextMenu(TForm_Main &window)
{
    // The constructor hands the object to the window, so no pointer needs keeping. Call this once
    // per window: a second object would connect the flip items again, and one click would flip
    // twice.
    new TPlanContextMenu(window);
}
