/** @file main_window_keys.cpp The main window's key preview: the keys that reach the window or one of
 *  its controls run the command table's keypad keys, then go to the plan editor's key commands (the
 *  key-down handler, then the character handler); and what those commands ask of the window. */
#include "mainwindow/ui/main_window.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

#include "editing/editor.h"
#include "editing/editor_keys.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window_heights.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/settings_wiring.h"
#include "simulation/ui/train_control_frame.h"

namespace MainWindowKeysImpl {

// The virtual key number of a Qt key; 0 for keys the editor does not tell apart.
uint16_t VirtualKeyOf(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint16_t('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !keypad)
        return uint16_t('0' + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Backspace: return TVirtualKey::Back;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TVirtualKey::Return;
    case Qt::Key_Escape: return TVirtualKey::Escape;
    case Qt::Key_Space: return TVirtualKey::Space;
    case Qt::Key_Home: return TVirtualKey::Home;
    case Qt::Key_Left: return TVirtualKey::Left;
    case Qt::Key_Up: return TVirtualKey::Up;
    case Qt::Key_Right: return TVirtualKey::Right;
    case Qt::Key_Down: return TVirtualKey::Down;
    case Qt::Key_Delete: return TVirtualKey::Delete;
    case Qt::Key_Comma:
    case Qt::Key_Less: return TVirtualKey::OemComma;
    case Qt::Key_Period:
    case Qt::Key_Greater: return TVirtualKey::OemPeriod;
    // The main keyboard's plus key is "=" unshifted on many layouts.
    case Qt::Key_Plus: return keypad ? TVirtualKey::Add : TVirtualKey::OemPlus;
    case Qt::Key_Equal: return TVirtualKey::OemPlus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return keypad ? TVirtualKey::Subtract : TVirtualKey::OemMinus;
    default: return 0;
    }
}

// The character the key types, as the character handler takes it: Esc 27, Backspace 8, Enter 13.
QChar CharOf(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    default: break;
    }
    const QString text = event.text();
    return text.size() == 1 && text[0].isPrint() ? text[0] : QChar();
}

// Text boxes keep their typing: a letter typed into one is text, not a display toggle.
bool TakesText(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

// While flex track is drawn, the zoom keys belong to the flex zoom rather than to the zoom commands'
// shortcuts.
bool FlexZoomKey(const TEditor &editor, uint16_t key)
{
    return editor.State.FlexDrawing && IsZoomKey(key);
}

// Whether the key, with its modifiers, is the shortcut of one of the window's commands. Such a key reaches
// the key handlers only when its command did not take it (it rests).
bool IsCommandShortcut(const TForm_Main &window, const QKeyEvent &event)
{
    const QKeySequence keys(event.keyCombination());
    for (const QAction *action : window.findChildren<QAction *>())
        if (action->shortcuts().contains(keys))
            return true;
    return false;
}

// The keys of the command table a key stands for: the keypad's Enter is the Return key, as on the keyboard
// the commands were made for; every other key is itself.
QKeyCombination CommandTableKeys(const QKeyEvent &event)
{
    if (event.key() == Qt::Key_Enter)
        return QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key_Return);
    return event.keyCombination();
}

// The toolkit's shortcuts on X11 compare a key without its keypad mark, so a command whose key lies on the
// keypad (the zoom keys) would never run from it there, nor one whose key is Return from the keypad's Enter.
// The window runs those commands itself, on every platform alike: the command table's entry whose action
// holds that key now (the zoom lock, a disabled main menu and the print pages take keys away), while its
// action may run.
QAction *KeypadCommand(const TForm_Main &window, const QKeyEvent &event)
{
    if (!(event.modifiers() & Qt::KeypadModifier))
        return nullptr;
    const QKeySequence keys(CommandTableKeys(event));
    for (const TCommand &command : CommandTable()) {
        QAction *action = window.CommandAction(command);
        if (action && action->isEnabled() && action->isVisible() && action->shortcuts().contains(keys))
            return action;
    }
    return nullptr;
}

class TKeyPreview : public QObject {
public:
    explicit TKeyPreview(TForm_Main &window) : QObject(&window), Window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // Each key event is offered once, to the widget that has the focus in this window.
        if (!widget || widget->window() != &Window ||
            (QApplication::focusWidget() && widget != QApplication::focusWidget()))
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        // A text box keeps what is typed into it, the keypad's keys too, except the keypad's Enter where a
        // command takes Return with its modifiers: no text box keeps Return from the toolkit's shortcuts, so
        // Return runs that command in a text box as well.
        const bool typing = TakesText(widget);
        if (typing && key->key() != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        // While flex track is drawn its zoom keys are the editor's; otherwise a command's keypad key is kept
        // from the toolkit's shortcuts, so that it runs its command once, here.
        const bool flexZoom = FlexZoomKey(Window.PlanEditor(), VirtualKeyOf(*key));
        QAction *keypadCommand = flexZoom ? nullptr : KeypadCommand(Window, *key);
        if (typing && !keypadCommand)
            return QObject::eventFilter(watched, event);
        if (type == QEvent::ShortcutOverride) {
            if (flexZoom || keypadCommand)
                key->accept();
            return QObject::eventFilter(watched, event);
        }
        if (keypadCommand) {
            keypadCommand->trigger();
            return true;
        }
        if (Window.PlanKeyPress(key))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    TForm_Main &Window;
};

} // namespace MainWindowKeysImpl

void TForm_Main::ConnectKeyPreview()
{
    qApp->installEventFilter(new MainWindowKeysImpl::TKeyPreview(*this));
}

bool TForm_Main::PlanKeyPress(QKeyEvent *event)
{
    using namespace MainWindowKeysImpl;
    // While sheets are chosen for printing the plan is not edited; Escape leaves that mode instead.
    if (!Editor || !PaintBoxRef || PrintPreviewRef->PrintPagesModeOn())
        return false;
    // While the trains run, Esc switches the power off instead of reaching the editor.
    if (event->key() == Qt::Key_Escape && TrackLibraries().RunMode().PowerOn() && RunControllerRef) {
        RunControllerRef->SwitchPowerOff();
        return true;
    }
    // While the trains run, the shortcut of a command that rests does nothing: Ctrl+V is not the V that
    // switches the speed read-out, nor Ctrl+R the rulers' R.
    if (TrackLibraries().RunMode().PowerOn() && IsCommandShortcut(*this, *event))
        return true;
    const uint8_t shift = ShiftOf(event->modifiers());
    bool handled = false;
    if (const uint16_t key = VirtualKeyOf(*event)) {
        const TEditorResult down = Editor->FormKeyDown(key, shift);
        if (down.ViewMoved)
            ViewChanged();
        PaintBoxRef->ApplyEditorResult(down);
        handled = down.Handled;
    }
    const QChar ch = CharOf(*event);
    if (!ch.isNull()) {
        const TEditorResult press = Editor->FormKeyPress(ch, shift);
        PaintBoxRef->ApplyEditorResult(press);
        // Esc always ends at the editor, as the cancel item of the menu bar does.
        handled = handled || press.Handled || ch == QChar(27);
        if (ch == QChar(27) || press.Handled)
            UpdateEditCommands();
    }
    return handled;
}

// The keys change the settings record; a settings window not built yet shows it once it is.
void TForm_Main::KeySettingsChanged(bool drawFlags)
{
    TForm_Settings *form = BuiltSettingsWindow();
    if (form)
        form->SettingsToControls();
    if (drawFlags)
        Plan->SetDrawFlags(GetDrawFlags(form ? form->DrawSettings() : Settings));
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
}

void TForm_Main::KeyUnitsToggled()
{
    // The ruler corner follows below.
    if (TForm_Settings *form = BuiltSettingsWindow())
        form->ApplyLengthUnit();
    else
        ApplyUnitFactor();
    FollowLengthUnitChange(*this);
}

void TForm_Main::KeyTogglePaintState(bool backgroundPicture)
{
    UpdatePaintState([backgroundPicture](TPlanPaintState &state) {
        if (backgroundPicture)
            state.BackgroundVisible = !state.BackgroundVisible;
        else
            state.Draw.FreeEndFill = !state.Draw.FreeEndFill;
    });
}

// ---- the editor host's key side ------------------------------------------------------------------

bool TPlanEditorHost::FontBoxHasFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus->objectName() == QLatin1String("CB_FontName") ||
                     focus->objectName() == QLatin1String("CB_FontSize"));
}

bool TPlanEditorHost::IsCtrlPointsPanelVisible() const
{
    const QWidget *panel = Window.CtrlPointsPanel;
    return panel && panel->isVisible();
}

TPoint TPlanEditorHost::DrawingAreaSize() const
{
    const QWidget *area = Window.PaintBox();
    return area ? TPoint{area->width(), area->height()} : TPoint{};
}

void TPlanEditorHost::RunCommand(TEditorCommand command)
{
    // The run's keys press the buttons of the main window's train control frame.
    if (command == TEditorCommand::Power || command == TEditorCommand::Stop) {
        TF_TrainCtrl &frame = Window.RunControl().MainFrame();
        if (QAbstractButton *button = command == TEditorCommand::Power ? frame.SB_Power : frame.SB_Stop)
            button->click();
        return;
    }
    if (const TCommand *entry = FindCommand(QString::fromLatin1(EditorCommandId(command))))
        if (QAction *action = Window.CommandAction(*entry))
            action->trigger();
}

void TPlanEditorHost::ShowZoomFactor()
{
    Window.ShowZoomInStatus(true);
}

void TPlanEditorHost::ShowCursorPosition()
{
    Window.ShowCursorPosition();
}

void TPlanEditorHost::SettingsChanged(bool drawFlags)
{
    Window.KeySettingsChanged(drawFlags);
}

void TPlanEditorHost::RulersToggled()
{
    Window.ApplyRulerSettings();
}

void TPlanEditorHost::UnitsToggled()
{
    Window.KeyUnitsToggled();
}

void TPlanEditorHost::TogglePaintState(bool backgroundPicture)
{
    Window.KeyTogglePaintState(backgroundPicture);
}
