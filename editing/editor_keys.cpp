/** @file editor_keys.cpp The editor's keyboard entry points: the checks every tool shares, then the top
 *  tool of the stack (the keys of each mode live in its tool); and the track-drawing cycle of the T key. */
#include "editing/editor_keys.h"

#include "editing/editor.h"
#include "foundation/settings_rec.h"

void CycleTrackDrawing(TSettingsRec &s)
{
    if (s.ShowRails) {
        if (!s.ShowBorders && !s.ShowSleepers)
            s.ShowSleepers = true;
        else if (!s.ShowBorders)
            s.ShowBorders = true;
        else if (s.ShowSleepers)
            s.ShowSleepers = false;
        else
            s.ShowRails = false;
    } else if (!s.ShowCenters) {
        s.ShowCenters = true;
        s.ShowBorders = false;
    } else {
        s.ShowRails = true;
        s.ShowBorders = false;
        s.ShowCenters = false;
    }
}

bool IsZoomKey(uint16_t key)
{
    return key == TVirtualKey::OemPlus || key == TVirtualKey::OemMinus || key == TVirtualKey::Add ||
           key == TVirtualKey::Subtract;
}

bool IsZoomChar(QChar ch)
{
    return ch == QLatin1Char('/') || ch == QLatin1Char('+') || ch == QLatin1Char('-');
}

// No key command runs while a gesture owns the pointer, a cursor other than the arrow is up, a font box
// of the text tool bar has the keyboard or the text box is open. Delete deletes the selection while
// the control-point panel is shown, whatever tool is on top.
TEditorResult TEditor::FormKeyDown(uint16_t key, uint8_t shift)
{
    TEditorResult result;
    if (State.ScreenCursor != TEditorCursor::Default || Host.FontBoxHasFocus() || State.MeasuringTapeMode ||
        State.RubberBandSelect || State.StartPointPlacing || State.BaseboardDrawing || State.TextEditing)
        return result;
    if (key == TVirtualKey::Delete && Host.IsCtrlPointsPanelVisible()) {
        Host.RunCommand(TEditorCommand::EditDelete);
        result.Handled = true;
        return result;
    }
    return TopTool().KeyDown(key, shift);
}

// The wheel over the plan, in this order: nothing during a gesture that owns the pointer; the picked
// joint's height (only outside the train-running mode); the throttle (power on, the wheel set to drive it
// over the layout too); else the window zooms.
TEditorResult TEditor::MouseWheel(int32_t delta, uint8_t shift)
{
    if (State.MeasuringTapeMode || State.StartPointPlacing || State.MoveMode || State.PanMode) {
        TEditorResult result;
        result.Handled = true;
        return result;
    }
    return TopTool().Wheel(delta, shift);
}

// ---- characters -----------------------------------------------------------------------------------

// Nothing while busy or with Alt; Esc cancels whatever runs; the text box keeps its own characters;
// Backspace without a picked joint first takes back a drawing's last step.
TEditorResult TEditor::FormKeyPress(QChar ch, uint8_t shift)
{
    TEditorResult result;
    if (State.ScreenCursor == TEditorCursor::HourGlass || (shift & TShift::Alt))
        return result;
    if (ch == QChar(27))
        return Escape();
    if (State.TextEditing)
        return result;
    if (ch == QChar(8) && !State.HeightTarget.Owner && TopTool().Backspace(result))
        return result;
    return TopTool().KeyPress(ch, shift);
}
