/** @file editor_text.cpp The plan editor's text-editing mode: arming the add-text tool, opening the
 *  in-place text box for a new or an existing label, and ending it with or without the text. While
 *  the box is open the main menu shows only its cancel text and the panels and tool windows rest. */
#include "editing/editor.h"

#include "editing/text_editing.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "layout/railway.h"

TEditorResult TEditor::AddText()
{
    TEditorResult result;
    if (Mode.On())
        return result;
    result = RaiseMeasuringTape();
    State.AreaCursor = TEditorCursor::IBeam;
    result.Message = Translate(QStringLiteral("$AddTextInfo"));
    return result;
}

void TEditor::EnterTextMode()
{
    State.TextEditing = true;
    State.MainMenuEnabled = false;
    State.CancelText = Translate(QStringLiteral("$CancelTextEditingMsg"));
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    Host.HideToolWindows();
    Host.TextBoxShown(true);
}

void TEditor::LeaveTextMode()
{
    State.TextEditing = false;
    Host.TextBoxShown(false);
    Host.RestoreToolWindows();
    EndMoveMode();
    Host.UpdateEditCommands();
}

TEditorResult TEditor::ShowTextBox(int32_t x, int32_t y)
{
    TEditorResult result;
    TextBox->ShowTextBox(x, y);
    EnterTextMode();
    // The label is placed: the hint to click where it goes is done.
    result.Message = QString();
    return result;
}

TEditorResult TEditor::EditText()
{
    TEditorResult result;
    if (State.TextEditing)
        return result;
    bool tooSmall = false;
    if (TextBox->EditSelectedLabel(tooSmall)) {
        EnterTextMode();
    } else if (tooSmall) {
        ShowMessageEx(Translate(QStringLiteral("$TooSmallText")), TMsgDlgType::mtInformation, mbOKOnly);
        Host.UpdateEditCommands();
    }
    return result;
}

TEditorResult TEditor::CommitText()
{
    TEditorResult result;
    if (!State.TextEditing)
        return result;
    TextBox->Commit();
    LeaveTextMode();
    result.Repaint = true;
    return result;
}

TEditorResult TEditor::CancelText()
{
    TEditorResult result;
    if (!State.TextEditing)
        return result;
    TextBox->Cancel();
    LeaveTextMode();
    result.Repaint = true;
    return result;
}
