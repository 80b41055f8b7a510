/** @file select_tool_keys.cpp The keys every mode shares, at the bottom of the editor's tool stack:
 *  scrolling, the picked joint's height (steps, typed digits, Enter), the display toggles and the zoom
 *  characters. */
#include "editing/select_tool.h"

#include "editing/editor.h"
#include "editing/editor_keys.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"

// A step of the picked joint's height: negative results become 0, others whole millimetres (halves to
// even).
void TSelectTool::StepJointHeight(uint8_t shift, int32_t step)
{
    // A height of 12.5 stepped by 1 gives 13.5 and is set to 14; a height of 4 stepped by −10
    // stops at 0.
    double z = State.HeightTarget.Z + step;
    z = z < 0 ? 0 : DRound(z);
    Host.SetJointHeight(shift, z);
}

// The first branch that matches takes the key and returns, so the order decides: scrolling, Home,
// the height keys, Ctrl+0, then the letters. A key that nothing matches leaves with `Handled` not
// set here.
TEditorResult TSelectTool::KeyDown(uint16_t key, uint8_t shift)
{
    TEditorResult result;
    const bool withShift = shift & TShift::Shift, withCtrl = shift & TShift::Ctrl, withAlt = shift & TShift::Alt;
    if (ArrowScroll(key, shift)) {
        result.Handled = true;
        return result;
    }
    if (key == TVirtualKey::Home) {
        View.OffsetX = View.OffsetY = 0;
        State.ViewChanged = true;
        // The snap markers are kept in screen pixels, so they no longer fit once the offset
        // changes.
        Editor.SnapIndex.Invalidate();
        Host.ShowCursorPosition();
        result.ViewMoved = result.Repaint = result.Handled = true;
        return result;
    }
    const bool heightKey = key == TVirtualKey::OemComma || key == TVirtualKey::OemPeriod;
    // With typed heights on, these keys are left alone here, because KeyPress takes the period as
    // the decimal separator.
    if (heightKey && !State.NumericHeights && State.HeightTarget.Owner && !Mode.On()) {
        // Comma lowers and period raises by 1, or by 10 with Shift; Alt sends the step to the
        // selected track instead of the picked joint alone.
        int32_t step = key == TVirtualKey::OemComma ? -1 : 1;
        if (withShift)
            step *= 10;
        State.RunGradients[0] = State.RunGradients[1] = 0;
        if (withAlt)
            Host.ChangeSelectedTrackHeights(step);
        else
            StepJointHeight(shift, step);
        result.Repaint = result.Handled = true;
        return result;
    }
    if (key == TVirtualKey::Digit0 && withCtrl && State.ShowTrackHeights && !Mode.On() &&
        PlanRef.SelectedRailCount() > 0) {
        // Set before the question is asked, so the key counts as taken even when the answer is No
        // or Cancel; only Yes changes heights and repaints.
        result.Handled = true;
        if (ShowMessageEx(Translate(QStringLiteral("$wResetHeights")), TMsgDlgType::mtWarning, mbYesNoCancel) ==
            ModalResultOf(TMsgDlgBtn::mbYes)) {
            State.HeightTarget.Owner = nullptr;
            Host.ResetHeightsOfSelected();
            result.Repaint = true;
        }
        return result;
    }
    // This has to stay below the height keys, which use Alt themselves.
    if (withAlt)
        return result;

    // The letter toggles.
    bool drawFlags = true, settings = true;
    // A case that clears `settings` has already made its own host calls, so the shared
    // SettingsChanged below must not run for it. The grid clears only `drawFlags`, which is passed
    // on as false.
    switch (key) {
    case 'T': CycleTrackDrawing(Settings); break;
    case 'S': Settings.ShowSeparators = !Settings.ShowSeparators; break;
    case 'A': Settings.ShowAccessories = !Settings.ShowAccessories; break;
    case 'L':
        // From hidden, the presses show content 0, 1 and 2, then hide the labels and reset the
        // content to 0 for the next round.
        if (!Settings.ShowLabels) {
            Settings.ShowLabels = true;
        } else if (Settings.LabelContent >= 2) {
            Settings.ShowLabels = false;
            Settings.LabelContent = 0;
        } else {
            ++Settings.LabelContent;
        }
        break;
    case 'G':
        // The cycle runs from off to dots, to the grid without dots, and back to off.
        if (!Settings.ShowGrid) {
            Settings.ShowGrid = true;
            Settings.GridDots = true;
        } else if (Settings.GridDots) {
            Settings.GridDots = false;
        } else {
            Settings.ShowGrid = false;
        }
        drawFlags = false;
        break;
    case 'R':
        Settings.ShowRulers = !Settings.ShowRulers;
        Host.SettingsChanged(false);
        Host.RulersToggled();
        settings = false;
        break;
    case 'U':
        Settings.UnitsMm = !Settings.UnitsMm;
        // The grid step and the unit factor change before the host is told, so its follow-up
        // already works with the new unit.
        Settings.GridStep = Settings.UnitsMm ? 100 : 6;
        ApplyUnitFactor();
        Host.SettingsChanged(false);
        // The window's follow-up of a new unit lets the flexible pieces label themselves again.
        Host.UnitsToggled();
        settings = false;
        break;
    case 'I':
        Host.TogglePaintState(true);
        settings = false;
        break;
    case 'B': Settings.ShowRoadbed = !Settings.ShowRoadbed; break;
    case 'C':
        Host.TogglePaintState(false);
        settings = false;
        break;
    case 'H':
        if (withShift)
            return result;
        // Dropping the picked joint ends height stepping and typing, both of which need an owner.
        State.HeightTarget.Owner = nullptr;
        Host.RunCommand(TEditorCommand::ShowTrackHeights);
        settings = false;
        break;
    default: return result;
    }
    if (settings)
        Host.SettingsChanged(drawFlags);
    result.Repaint = result.Handled = true;
    return result;
}

// The typed height of the picked joint: digits and the decimal separator extend its height as text in
// the display unit (one decimal in millimetres, two in inches), Backspace takes the last character.
void TSelectTool::NumericHeightEntry(QChar ch)
{
    const QChar separator = QLatin1Char('.');
    const bool back = ch == QChar(8);
    // The text is rebuilt from the stored height at every key, so a separator typed last would be
    // lost: 12 reads back the same with or without it. PendingSeparator carries it to the next
    // key.
    QString t = FloatToStrG(double(RoundToDigits(2, State.HeightTarget.Z / UnitFactor)));
    const int32_t p = int32_t(t.indexOf(separator));
    // At 12.5 mm a further digit is ignored, while Backspace still passes.
    if (p >= 0 && !back) {
        const int32_t decimals = int32_t(t.size()) - p - 1;
        if ((Settings.UnitsMm && decimals == 1) || (!Settings.UnitsMm && decimals == 2))
            return;
    }
    if (ch == separator) {
        if (p < 0)
            PendingSeparator = separator;
        return;
    }
    if (!PendingSeparator.isEmpty()) {
        if (!Settings.UnitsMm && PendingSeparator.size() < 2)
            PendingSeparator += QLatin1Char('0');
        if (!back)
            t += PendingSeparator;
        // A typed 0 keeps the separator pending, because 2.0 reads back as "2". In inches 2,
        // period, 0, 5 therefore ends as 2.05.
        if (ch != QLatin1Char('0') && !back)
            PendingSeparator.clear();
    }
    if (back) {
        // The text never becomes empty: Backspace turns "12" into "1", then "0", and leaves "0" as
        // it is.
        if (t.size() > 1 || t != QLatin1String("0"))
            t = t.size() > 1 ? t.left(t.size() - 1) : QStringLiteral("0");
    } else {
        t += ch;
    }
    State.RunGradients[0] = State.RunGradients[1] = 0;
    // A digit typed at height 0 gives text such as "05", which parses as 5; text that does not
    // parse counts as 0.
    double z = TryStrToFloat(t).value_or(0) * UnitFactor;
    if (z < 0)
        z = 0;
    Host.SetJointHeight(0, z);
}

// The picked joint's typed height and Enter (outside the train-running mode); the zoom characters unless
// the zoom is locked (the drawing tools keep them while they run).
TEditorResult TSelectTool::KeyPress(QChar ch, uint8_t shift)
{
    TEditorResult result;
    const bool back = ch == QChar(8);
    const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if ((back || digit || ch == QLatin1Char('.')) && State.NumericHeights && State.HeightTarget.Owner &&
        !Mode.On()) {
        NumericHeightEntry(ch);
        result.Repaint = result.Handled = true;
        return result;
    }
    // Enter depends on the heights being shown, not on typed entry being on, so it also works
    // after stepping.
    if (ch == QChar(13) && State.ShowTrackHeights && !Mode.On() && State.HeightTarget.Owner) {
        Host.SetHeightOfSelected();
        result.Repaint = result.Handled = true;
        return result;
    }
    if (IsZoomChar(ch) && !State.ZoomLocked) {
        // Any zoom character other than / and + zooms out.
        Host.RunCommand(ch == QLatin1Char('/')   ? TEditorCommand::ZoomToFit
                        : ch == QLatin1Char('+') ? TEditorCommand::ZoomIn
                                                 : TEditorCommand::ZoomOut);
        result.Handled = true;
    }
    return result;
}
