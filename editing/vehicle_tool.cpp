/** @file vehicle_tool.cpp The select tool in the train-running mode with the power off: presses that make
 *  a free coupler end current, select vehicles or grab one; the drag of the grabbed vehicle's train along
 *  the track or freely with the coupler contacts it would make; the release that couples at the
 *  highlighted contact or puts everything back; the rubber band over vehicles. The plan takes no edits
 *  here: the rolling stock keeps its own undo history, and every finished change of it is one step there. */
#include "editing/vehicle_tool.h"

#include <vector>

#include "editing/editor.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "simulation/library_vehicle.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "track/rail.h"

namespace VehicleToolImpl {

// A piece suits a dragged vehicle when it is of the vehicle's scale (compared as the library stores
// scales, in single precision) and its gauge fits the vehicle's, also by the scales its first record
// names ("OO>>HO": a vehicle of 1:76 on track of 16.5 mm).
bool PieceSuits(const TRail &piece, const TRailcar &car)
{
    const TAccessories &groups = car.Body->Accessories;
    const QString scaleList = !groups.empty() && !groups.front().empty() ? groups.front()[0].ScaleList : QString();
    return float(piece.Metrics.Scale) == float(car.Params.Scale) && VehicleGaugeFits(car.Params, piece.Metrics, scaleList);
}

// The car whose body a coupler end names as its neighbour; none when no train holds it.
TRailcar *CarOfEnd(const TRollingStock &stock, const TJunctionPoint &end)
{
    for (int32_t t = 0; t < stock.TrainCount(); ++t) {
        const TTrain *train = stock.GetTrain(t);
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            if (car->Body.get() == end.Neighbour)
                return car.get();
    }
    return nullptr;
}

} // namespace VehicleToolImpl

TVehicleTool::TVehicleTool(TEditor &editor) : TSelectTool(editor) {}

bool TVehicleTool::StockEditable() const
{
    return Editor.StockEditable();
}

// A press with the power off: a free coupler end first, then a vehicle. @return false when the press
// hit neither, so that the pieces and the rubber band get it
bool TVehicleTool::VehiclePress(uint8_t shift, int32_t x, int32_t y, TEditorResult &result)
{
    TRollingStock &stock = Editor.Trains->Stock;
    const bool withShift = shift & TShift::Shift, withAlt = shift & TShift::Alt, withCtrl = shift & TShift::Ctrl;
    const int32_t end = stock.FreePointAt(View, x, y);
    if (end >= 0) {
        // A piece or vehicle left selected would take the next placement instead of the end.
        PlanRef.DeselectAll();
        stock.DeselectAll();
        stock.SetCurrentPoint(end);
        Host.UpdateEditCommands();
        result.Repaint = true;
        return true;
    }
    int32_t trainIndex = -1;
    const int32_t carIndex = stock.CarAtPoint(View, x, y, false, trainIndex);
    if (carIndex < 0) {
        if (!withShift)
            stock.DeselectAll();
        return false;
    }
    stock.CurrentPoint = -1;
    TRailcar *car = stock.GetTrain(trainIndex)->GetCar(carIndex);
    // A press without a modifier leaves no piece selected beside the vehicles.
    if (!withShift && !withCtrl && !withAlt)
        PlanRef.DeselectAll();
    if (car->IsSelected() && withShift) {
        car->SetSelected(false);
    } else if (car->IsSelected() && withCtrl) {
        // The grab, with Ctrl as figures are moved: the run of selected cars around the car becomes a
        // train of its own, which the pointer drags; the backup puts everything back when the drop fails
        // or is cancelled.
        GrabSelection.clear();
        for (int32_t t = 0; t < stock.TrainCount(); ++t) {
            GrabSelection.emplace_back();
            for (const std::unique_ptr<TRailcar> &each : stock.GetTrain(t)->Cars)
                GrabSelection.back().push_back(each->IsSelected());
        }
        stock.TakeBackup();
        stock.DetachSelectedCars(car);
        stock.GrabbedVehicle = car;
        Dragging = true;
        DragMoved = false;
        State.PlanPressPoint = TPoint{x, y};
        State.PrevDisplacement = TPoint{};
        State.SnapPairs.clear();
        State.SnapPairIndex = 0;
    } else if (car->IsSelected()) {
        // A plain press on a selected car keeps it alone.
        stock.DeselectAll();
        car->SetSelected(true);
    } else {
        PlanRef.DeselectAll();
        if (!withShift)
            stock.DeselectAll();
        car->SetSelected(true);
    }
    // The press emptied the message panel; the selected vehicles' read-out takes its place.
    result.Message.reset();
    Host.ShowWheelsetInfo();
    Host.UpdateEditCommands();
    result.Repaint = true;
    return true;
}

// A pointer move of the drag: on a piece that suits the grabbed vehicle its train is placed from the
// pointer along the track, elsewhere the train follows the pointer off the track. The coupler contacts
// are searched again and the cursor says whether a drop here would stand.
void TVehicleTool::DragVehicles(int32_t x, int32_t y, TEditorResult &result)
{
    TRollingStock &stock = Editor.Trains->Stock;
    TRailcar *grabbed = stock.GrabbedVehicle;
    // Only the trains and their markers move: the kept picture of the plan stays.
    result.SelectionMoved = true;
    if (!grabbed || !grabbed->Train)
        return;
    DragMoved = true;
    const TPoint d{DRound((x - State.PlanPressPoint.X) / View.Zoom), DRound((y - State.PlanPressPoint.Y) / View.Zoom)};
    int32_t group = -1;
    const int32_t rail = PlanRef.RailAt(View, x, y, group);
    const bool suits = rail >= 0 && VehicleToolImpl::PieceSuits(PlanRef.ReadRail(rail), *grabbed);
    // On a piece of its scale and gauge the train is laid along the track; elsewhere it follows the
    // pointer.
    const bool placed = suits && stock.DragVehicleOnTrack(PlanRef, View, x, y);
    if (!suits && !(d == State.PrevDisplacement)) {
        const int32_t dx = d.X - State.PrevDisplacement.X, dy = d.Y - State.PrevDisplacement.Y;
        for (const std::unique_ptr<TRailcar> &car : grabbed->Train->Cars)
            car->MoveBy(dx, dy);
    }
    State.PrevDisplacement = d;
    stock.FindCouplerContacts(View, State.SnapPairs);
    Editor.ClampSnapPairIndex();
    // Beside the track a coupler contact is what makes the drop stand; over a piece the piece must carry
    // the train, and without a contact the train must stand free of the other vehicles.
    bool refused;
    if (rail < 0)
        refused = State.SnapPairs.empty();
    else
        refused = !suits || (State.SnapPairs.empty() && (!placed || stock.SelectionOverlaps()));
    State.ScreenCursor = refused ? TEditorCursor::No : TEditorCursor::Default;
}

// Puts the trains back as they were at the grab (unselected), without a step.
void TVehicleTool::PutVehiclesBack()
{
    TRollingStock &stock = Editor.Trains->Stock;
    stock.RestoreBackup();
    stock.GrabbedVehicle = nullptr;
}

// The release of a drag: with contacts the trains of the highlighted pair are coupled; the result must
// stand on the track without overlapping another vehicle, else everything goes back. A drop that stands
// is one step of the rolling stock's history.
void TVehicleTool::DropVehicles(TEditorResult &result)
{
    using namespace VehicleToolImpl;
    TRollingStock &stock = Editor.Trains->Stock;
    TRailcar *grabbed = stock.GrabbedVehicle;
    Dragging = false;
    result.Repaint = true;
    if (!grabbed || !grabbed->Train) {
        stock.GrabbedVehicle = nullptr;
        return;
    }
    // A press and release without a move leaves the trains as they were, their selection included: the
    // grab's split is taken back.
    if (!DragMoved) {
        PutVehiclesBack();
        for (int32_t t = 0; t < stock.TrainCount() && size_t(t) < GrabSelection.size(); ++t) {
            const TTrain *train = stock.GetTrain(t);
            for (int32_t c = 0; c < train->CarCount() && size_t(c) < GrabSelection[size_t(t)].size(); ++c)
                train->GetCar(c)->SetSelected(GrabSelection[size_t(t)][size_t(c)]);
        }
        return;
    }
    if (!State.SnapPairs.empty()) {
        Editor.ClampSnapPairIndex();
        const size_t k = size_t(State.SnapPairIndex) * 2;
        const TJunctionPoint standingEnd = State.SnapPairs[k];
        const TJunctionPoint movingEnd = State.SnapPairs[k + 1];
        TTrain *moving = grabbed->Train;
        TRailcar *standingCar = CarOfEnd(stock, standingEnd);
        TTrain *standing = standingCar ? standingCar->Train : nullptr;
        if (standing && standing != moving && moving->CarCount() > 0) {
            standing->Couple(*moving, standingEnd.Z == 1, movingEnd.Z == 1, false);
            if (!standing->Compute()) {
                PutVehiclesBack();
                return;
            }
            stock.DeleteTrain(stock.IndexOfTrain(moving));
        }
    }
    TTrain *train = grabbed->Train;
    if (stock.SelectionOverlaps() || !train || !train->Compute()) {
        PutVehiclesBack();
        return;
    }
    train->Crashed = false;
    train->CrashDirection = 0;
    stock.GrabbedVehicle = nullptr;
    stock.CurrentPoint = -1;
    stock.RebuildLocoList();
    stock.SaveUndo();
}

// The rubber band over vehicles: those wholly inside are selected, with Shift added to the selection.
void TVehicleTool::SelectVehiclesInBand(uint8_t shift, int32_t x, int32_t y)
{
    TRollingStock &stock = Editor.Trains->Stock;
    stock.SelectInRect(View, State.PlanPressPoint.X, State.PlanPressPoint.Y, shift & TShift::Shift, y, x);
    stock.CurrentPoint = -1;
    Host.ShowWheelsetInfo();
}

void TVehicleTool::ReleaseVehicles(TEditorResult &result)
{
    if (!Dragging)
        return;
    if (StockEditable()) {
        DropVehicles(result);
    } else {
        // The power went on (or the mode closed) during the drag: the run owns the trains now.
        Dragging = false;
        if (Editor.Trains)
            Editor.Trains->Stock.GrabbedVehicle = nullptr;
    }
}

bool TVehicleTool::MoveVehicles(int32_t x, int32_t y, TEditorResult &result)
{
    if (!Dragging)
        return false;
    if (StockEditable())
        DragVehicles(x, y, result);
    return true;
}

void TVehicleTool::EscapeVehicles(TEditorResult &result)
{
    if (!Dragging)
        return;
    // The dragged vehicles go back where they stood at the grab; the release then does nothing.
    Dragging = false;
    if (Editor.Trains)
        PutVehiclesBack();
    State.SnapPairs.clear();
    State.ScreenCursor = TEditorCursor::Default;
    result.Repaint = result.Handled = true;
}

// The mode's keys need the mode: a drag that outlives it keeps this tool until its release, and then
// only the select tool's keys run.
TEditorResult TVehicleTool::KeyDown(uint16_t key, uint8_t shift)
{
    if (!Mode.On() || (shift & TShift::Alt))
        return TSelectTool::KeyDown(key, shift);
    TEditorResult result;
    switch (key) {
    case 'L':
        if (!(shift & TShift::Shift))
            return TSelectTool::KeyDown(key, shift);
        Settings.VehicleLabels2D = !Settings.VehicleLabels2D;
        Host.SettingsChanged(false);
        break;
    case 'P':
        // Ctrl+P is the print command's key, and the mode leaves printing out: it rests like the other
        // commands' Ctrl keys instead of switching the power.
        if (!(shift & TShift::Ctrl))
            Host.RunCommand(TEditorCommand::Power);
        break;
    case 'D':
        if (Editor.TrainRunning())
            Editor.TurnVehicles();
        else
            Host.TurnCarsRound();
        break;
    default: return TSelectTool::KeyDown(key, shift);
    }
    result.Repaint = result.Handled = true;
    return result;
}

TEditorResult TVehicleTool::KeyPress(QChar ch, uint8_t shift)
{
    if (ch != QLatin1Char(' ') || !Mode.On())
        return TSelectTool::KeyPress(ch, shift);
    Host.RunCommand(TEditorCommand::Stop);
    TEditorResult result;
    result.Handled = true;
    return result;
}
