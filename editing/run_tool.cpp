/** @file run_tool.cpp The run's presses in the plan view and the click service the 3D viewer shares. */
#include "editing/run_tool.h"

#include "editing/editor.h"
#include "editing/editor_keys.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "track/rail.h"

bool TakeRunClick(TTrainRunning &running, const TRunClickTarget &target, bool forward, TRunClickView &view)
{
    const TRunClickResult done = RunPowerClick(running, target, forward);
    switch (done.Action) {
    case TRunClickAction::Uncoupled:
        // The driven locomotive's train may have changed.
        view.SelectCurrentLocoButton();
        break;
    case TRunClickAction::LocoTaken: view.TakeLocoForControl(done.Loco); break;
    case TRunClickAction::TurntableTurned:
        if (target.Piece)
            view.TurntableTurned(*target.Piece, done.Turn, done.CarsMoved);
        break;
    case TRunClickAction::TurnoutThrown:
    case TRunClickAction::None: break;
    }
    return done.Handled;
}

TRunTool::TRunTool(TEditor &editor) : TEditorTool(editor) {}

// What lies under the pointer (a coupling, a locomotive when locomotives are taken by a click, a piece)
// goes to the run's click rules; the right button turns a turntable forwards, the left one back. Only the
// trains and the thrown piece change: the kept picture of the plan stays.
TEditorResult TRunTool::Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    TTrainRunning *trains = Editor.TrainRunning();
    if (!trains)
        return result;
    const TRollingStock &stock = trains->Stock;
    TRunClickTarget target;
    target.Coupling = stock.CouplingAtPoint(View, x, y, target.Train);
    if (Settings.MouseActivatedLocos) {
        int32_t trainIndex = -1;
        if (const int32_t car = stock.CarAtPoint(View, x, y, true, trainIndex); car >= 0)
            target.Loco = stock.GetTrain(trainIndex)->GetCar(car);
    }
    int32_t group = -1;
    if (const int32_t rail = PlanRef.RailAt(View, x, y, group); rail >= 0)
        target.Piece = PlanRef.GetRail(rail);
    result.SelectionMoved = TakeRunClick(*trains, target, button == TMouseButton::Right, Host);
    return result;
}

// A double click on the background picture's grip still fits the picture; any other lets the next press
// through, as the run takes every press.
TEditorResult TRunTool::DblClick(uint8_t shift)
{
    if (State.ScreenCursor == TEditorCursor::SizeNWSE)
        return Below()->DblClick(shift);
    State.SwallowNextPress = false;
    return TEditorResult{};
}

TEditorResult TRunTool::Wheel(int32_t delta, uint8_t shift)
{
    TEditorResult result;
    if (Settings.MouseWheelAsThrottle && !Settings.MouseWheelInControllerOnly) {
        Host.StepThrottle(delta > 0 ? 5 : -5);
        result.Handled = true;
    }
    return result;
}

TEditorResult TRunTool::KeyDown(uint16_t key, uint8_t shift)
{
    TEditorResult result;
    if ((key == TVirtualKey::OemComma || key == TVirtualKey::OemPeriod) && Settings.KeysAsThrottle) {
        Host.StepThrottle(key == TVirtualKey::OemComma ? -5 : 5);
        result.Handled = true;
        return result;
    }
    if (shift & TShift::Alt)
        return Below()->KeyDown(key, shift);
    if (key == 'D') {
        Host.SetDrivingDirection();
    } else if (key == 'V') {
        Settings.ShowSpeedInRealScale = !Settings.ShowSpeedInRealScale;
        Host.SettingsChanged(false);
        Host.ShowSpeed();
    } else {
        return Below()->KeyDown(key, shift);
    }
    result.Repaint = result.Handled = true;
    return result;
}
