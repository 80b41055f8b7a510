/** @file editor_keys.cpp The editor's keyboard commands: the key-down handler (flex zoom, scrolling,
 *  height steps, display toggles, train keys) and the character handler (Esc, Backspace, numeric height
 *  entry, Enter, Space and the zoom characters). */
#include "editing/editor_keys.h"

#include <cmath>

#include "editing/editor.h"
#include "figures/fig_polygon.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/flex_rail.h"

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

namespace EditorKeysImpl {

bool IsZoomKey(uint16_t key)
{
    return key == TVirtualKey::OemPlus || key == TVirtualKey::OemMinus || key == TVirtualKey::Add ||
           key == TVirtualKey::Subtract;
}

} // namespace EditorKeysImpl

// The zoom about the centre of the drawing area while flex track is drawn: the plan point under the
// centre stays put, and the section start follows the drawn end.
TEditorResult TEditor::FlexZoom(bool zoomIn)
{
    TEditorResult result;
    result.Handled = true;
    if ((zoomIn && View.Zoom >= FlexZoomMax) || (!zoomIn && View.Zoom <= FlexZoomMin))
        return result;
    const TPoint size = Host.DrawingAreaSize();
    const int32_t cx = DRound(size.X / 2.0), cy = DRound(size.Y / 2.0);
    const double px = DRound(cx / View.Zoom) - View.OffsetX, py = DRound(cy / View.Zoom) - View.OffsetY;
    View.Zoom = zoomIn ? std::min(View.Zoom * FlexZoomStep, FlexZoomMax) : std::max(View.Zoom / FlexZoomStep, FlexZoomMin);
    const double qx = DRound(cx / View.Zoom) - View.OffsetX, qy = DRound(cy / View.Zoom) - View.OffsetY;
    View.OffsetX += DRound(qx - px);
    View.OffsetY += DRound(qy - py);
    if (PlanRef.RailCount() > 0) {
        if (const auto *piece = dynamic_cast<const TFlexRail *>(&PlanRef.ReadRail(PlanRef.RailCount() - 1))) {
            TJunctionPoint end;
            piece->GetEndJoint(false, end);
            State.Flex.FlexSectionStart = View.PlanToScreen(end.X, end.Y);
        }
    }
    State.ViewChanged = true;
    SnapIndex.Invalidate();
    Host.ShowZoomFactor();
    result.ViewMoved = result.Repaint = true;
    return result;
}

// A step of the picked joint's height: negative results become 0, others whole millimetres (halves to
// even).
void TEditor::StepJointHeight(uint8_t shift, int32_t step)
{
    double z = State.HeightTarget.Z + step;
    z = z < 0 ? 0 : DRound(z);
    Host.SetJointHeight(shift, z);
}

TEditorResult TEditor::FormKeyDown(uint16_t key, uint8_t shift)
{
    using namespace EditorKeysImpl;
    TEditorResult result;
    if (State.ScreenCursor != TEditorCursor::Default || Host.FontBoxHasFocus() || State.MeasuringTapeMode ||
        State.RubberBandSelect || State.StartPointPlacing || State.BaseboardDrawing || State.TextEditing)
        return result;
    const bool withShift = shift & TShift::Shift, withCtrl = shift & TShift::Ctrl, withAlt = shift & TShift::Alt;
    if (key == TVirtualKey::Delete && Host.IsCtrlPointsPanelVisible()) {
        Host.RunCommand(QStringLiteral("EditDelete"));
        result.Handled = true;
        return result;
    }
    if (State.FlexDrawing && !State.ZoomLocked && IsZoomKey(key))
        return FlexZoom(key == TVirtualKey::OemPlus || key == TVirtualKey::Add);
    if (key >= TVirtualKey::Left && key <= TVirtualKey::Down) {
        static const int32_t dx[] = {-1, 0, 1, 0}, dy[] = {0, -1, 0, 1};
        Host.ScrollView(dx[key - TVirtualKey::Left], dy[key - TVirtualKey::Left], shift);
        result.Handled = true;
    }
    if (State.FlexDrawing)
        return result;
    if (key == TVirtualKey::Home) {
        View.OffsetX = View.OffsetY = 0;
        State.ViewChanged = true;
        SnapIndex.Invalidate();
        Host.ShowCursorPosition();
        result.ViewMoved = result.Repaint = result.Handled = true;
        return result;
    }
    const bool heightKey = key == TVirtualKey::OemComma || key == TVirtualKey::OemPeriod;
    if (heightKey && !State.NumericHeights && State.HeightTarget.Owner && !Mode.On()) {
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
    if (heightKey && Mode.On() && Mode.PowerOn() && Settings.KeysAsThrottle) {
        Host.StepThrottle(key == TVirtualKey::OemComma ? -5 : 5);
        result.Handled = true;
        return result;
    }
    if (key == TVirtualKey::Digit0 && withCtrl && State.ShowTrackHeights && !Mode.On() &&
        PlanRef.SelectedRailCount() > 0) {
        result.Handled = true;
        if (ShowMessageEx(Translate(QStringLiteral("$wResetHeights")), TMsgDlgType::mtWarning, mbYesNoCancel) ==
            ModalResultOf(TMsgDlgBtn::mbYes)) {
            State.HeightTarget.Owner = nullptr;
            Host.ResetHeightsOfSelected();
            result.Repaint = true;
        }
        return result;
    }
    if (withAlt)
        return result;

    // The letter toggles.
    bool drawFlags = true, settings = true;
    switch (key) {
    case 'T': CycleTrackDrawing(Settings); break;
    case 'S': Settings.ShowSeparators = !Settings.ShowSeparators; break;
    case 'A': Settings.ShowAccessories = !Settings.ShowAccessories; break;
    case 'L':
        if (withShift && Mode.On()) {
            Settings.VehicleLabels2D = !Settings.VehicleLabels2D;
            drawFlags = false;
        } else if (!Settings.ShowLabels) {
            Settings.ShowLabels = true;
        } else if (Settings.LabelContent >= 2) {
            Settings.ShowLabels = false;
            Settings.LabelContent = 0;
        } else {
            ++Settings.LabelContent;
        }
        break;
    case 'G':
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
        drawFlags = false;
        Host.SettingsChanged(false);
        Host.RulersToggled();
        settings = false;
        break;
    case 'U':
        Settings.UnitsMm = !Settings.UnitsMm;
        Settings.GridStep = Settings.UnitsMm ? 100 : 6;
        ApplyUnitFactor();
        Host.SettingsChanged(false);
        PlanRef.RefreshFlexRails();
        Host.UnitsToggled();
        settings = false;
        break;
    case 'I':
        Host.ToggleBackgroundPicture();
        settings = false;
        break;
    case 'B': Settings.ShowRoadbed = !Settings.ShowRoadbed; break;
    case 'C':
        Host.ToggleFilledFreeEndMarkers();
        settings = false;
        break;
    case 'H':
        if (withShift)
            return result;
        State.HeightTarget.Owner = nullptr;
        Host.RunCommand(QStringLiteral("ShowTrackHeights1"));
        settings = false;
        break;
    case 'P':
        if (!Mode.On())
            return result;
        Host.RunCommand(QStringLiteral("SB_Power"));
        settings = false;
        break;
    case 'D':
        if (!Mode.On())
            return result;
        if (Mode.PowerOn())
            Host.SetDrivingDirection();
        else if (Trains)
            TurnVehicles();
        else
            Host.TurnCarsRound();
        settings = false;
        break;
    case 'V':
        if (!Mode.On() || !Mode.PowerOn())
            return result;
        Settings.ShowSpeedInRealScale = !Settings.ShowSpeedInRealScale;
        Host.SettingsChanged(false);
        Host.ShowSpeed();
        settings = false;
        break;
    default: return result;
    }
    if (settings)
        Host.SettingsChanged(drawFlags);
    result.Repaint = result.Handled = true;
    return result;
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

// The typed height of the picked joint: digits and the decimal separator extend its height as text in
// the display unit (one decimal in millimetres, two in inches), Backspace takes the last character.
void TEditor::NumericHeightEntry(QChar ch)
{
    const QChar separator = QLatin1Char('.');
    const bool back = ch == QChar(8);
    QString t = FloatToStrG(double(RoundToDigits(2, State.HeightTarget.Z / UnitFactor)));
    const int32_t p = int32_t(t.indexOf(separator));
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
        if (ch != QLatin1Char('0') && !back)
            PendingSeparator.clear();
    }
    if (back) {
        if (t.size() > 1 || t != QLatin1String("0"))
            t = t.size() > 1 ? t.left(t.size() - 1) : QStringLiteral("0");
    } else {
        t += ch;
    }
    State.RunGradients[0] = State.RunGradients[1] = 0;
    double z = TryStrToFloat(t).value_or(0) * UnitFactor;
    if (z < 0)
        z = 0;
    Host.SetJointHeight(0, z);
}

TEditorResult TEditor::FormKeyPress(QChar ch, uint8_t shift)
{
    TEditorResult result;
    if (State.ScreenCursor == TEditorCursor::HourGlass || (shift & TShift::Alt))
        return result;
    if (ch == QChar(27))
        return Escape();
    if (State.TextEditing)
        return result;
    const bool back = ch == QChar(8);
    if (back && !State.HeightTarget.Owner && TopTool().Backspace(result))
        return result;
    const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if ((back || digit || ch == QLatin1Char('.')) && State.NumericHeights && State.HeightTarget.Owner &&
        !Mode.On()) {
        NumericHeightEntry(ch);
        result.Repaint = result.Handled = true;
        return result;
    }
    if (ch == QChar(13) && State.ShowTrackHeights && !Mode.On() && State.HeightTarget.Owner) {
        Host.SetHeightOfSelected();
        result.Repaint = result.Handled = true;
        return result;
    }
    if (ch == QLatin1Char(' ') && Mode.On()) {
        Host.RunCommand(QStringLiteral("SB_Stop"));
        result.Handled = true;
        return result;
    }
    if (!State.BaseboardDrawing && FigureTool() == TFigureToolNo::Cursor && !State.ZoomLocked) {
        const char *command = ch == QLatin1Char('/')   ? "ZoomToFit1_dntr_"
                              : ch == QLatin1Char('+') ? "ZoomIn1"
                              : ch == QLatin1Char('-') ? "ZoomOut1"
                                                       : nullptr;
        if (command) {
            Host.RunCommand(QString::fromLatin1(command));
            result.Handled = true;
        }
    }
    return result;
}
