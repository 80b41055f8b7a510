/** @file editor_trains.cpp The plan editor in the train-running mode. With the power off: presses that
 *  make a free coupler end current, select vehicles or grab one; the drag of the grabbed vehicle's train
 *  along the track or freely with the coupler contacts it would make; the release that couples at the
 *  highlighted contact or puts everything back; the rubber band over vehicles; the vehicle commands of
 *  the Edit menu and the turn key. With the power on a press only uncouples a train, takes a locomotive
 *  for control, or throws a turnout or turns a turntable. The plan takes no edits here: the rolling
 *  stock keeps its own undo history, and every finished change of it is one step there. The power-on
 *  click's rules are the run's (simulation/run_clicks), shared with the 3D viewer. */
#include "editing/editor.h"

#include <algorithm>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "simulation/library_vehicle.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/run_clicks.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "track/rail.h"

namespace EditorTrainsImpl {

// A piece suits a dragged vehicle when it is of the vehicle's scale (compared as the library stores
// scales, in single precision) and its gauge fits the vehicle's.
bool PieceSuits(const TRail &piece, const TRailcar &car)
{
    return float(piece.Metrics.Scale) == float(car.Params.Scale) &&
           VehicleGaugeFits(car.Params, piece.Metrics, QString());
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

} // namespace EditorTrainsImpl

bool TEditor::StockEditable() const
{
    return Trains && Mode.On() && !Mode.PowerOn();
}

// A press with the power on: what lies under the pointer (a coupling, a locomotive when locomotives are
// taken by a click, a piece) goes to the run's click rules; the right button turns a turntable forwards,
// the left one back. Only the trains and the thrown piece change: the kept picture of the plan stays.
TEditorResult TEditor::PowerPress(TMouseButton button, int32_t x, int32_t y)
{
    TEditorResult result;
    if (!Trains)
        return result;
    const TRollingStock &stock = Trains->Stock;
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
    const TRunClickResult done = RunPowerClick(*Trains, target, button == TMouseButton::Right);
    if (done.Action == TRunClickAction::Uncoupled)
        Host.SelectCurrentLocoButton(); // the driven locomotive's train may have changed
    else if (done.Action == TRunClickAction::LocoTaken)
        Host.TakeLocoForControl(done.Loco);
    result.SelectionMoved = done.Handled;
    return result;
}

// A press with the power off: a free coupler end first, then a vehicle. @return false when the press
// hit neither, so that the pieces and the rubber band get it
bool TEditor::VehiclePress(uint8_t shift, int32_t x, int32_t y, TEditorResult &result)
{
    TRollingStock &stock = Trains->Stock;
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
    if (car->IsSelected() && withShift) {
        car->SetSelected(false);
    } else if (car->IsSelected() && withAlt) {
        stock.DeselectAll();
        car->SetSelected(true);
    } else if (car->IsSelected()) {
        // The grab: the run of selected cars around the car becomes a train of its own, which the
        // pointer drags; the backup puts everything back when the drop fails or is cancelled.
        GrabSelection.clear();
        for (int32_t t = 0; t < stock.TrainCount(); ++t) {
            GrabSelection.emplace_back();
            for (const std::unique_ptr<TRailcar> &each : stock.GetTrain(t)->Cars)
                GrabSelection.back().push_back(each->IsSelected());
        }
        stock.TakeBackup();
        stock.DetachSelectedCars(car);
        stock.GrabbedVehicle = car;
        State.VehicleDrag = true;
        State.VehicleDragMoved = false;
        State.PlanPressPoint = TPoint{x, y};
        State.PrevDisplacement = TPoint{};
        State.SnapPairs.clear();
        State.SnapPairIndex = 0;
    } else {
        if (!withShift && !withCtrl)
            stock.DeselectAll();
        car->SetSelected(true);
    }
    // The press emptied the message panel; the selected vehicles' read-out takes its place.
    result.Message.reset();
    Host.ShowWheelsetInfo();
    Host.UpdateInfoPanel();
    Host.UpdateEditCommands();
    result.Repaint = true;
    return true;
}

// A pointer move of the drag: on a piece that suits the grabbed vehicle its train is placed from the
// pointer along the track, elsewhere the train follows the pointer off the track. The coupler contacts
// are searched again and the cursor says whether a drop here would stand.
void TEditor::DragVehicles(int32_t x, int32_t y, TEditorResult &result)
{
    TRollingStock &stock = Trains->Stock;
    TRailcar *grabbed = stock.GrabbedVehicle;
    // Only the trains and their markers move: the kept picture of the plan stays.
    result.SelectionMoved = true;
    if (!grabbed || !grabbed->Train)
        return;
    State.VehicleDragMoved = true;
    const TPoint d{DRound((x - State.PlanPressPoint.X) / View.Zoom), DRound((y - State.PlanPressPoint.Y) / View.Zoom)};
    int32_t group = -1;
    const int32_t rail = PlanRef.RailAt(View, x, y, group);
    const bool suits = rail >= 0 && EditorTrainsImpl::PieceSuits(PlanRef.ReadRail(rail), *grabbed);
    // On a piece of its scale and gauge the train is laid along the track; elsewhere it follows the
    // pointer. A drop stands only where the train could be laid.
    const bool placed = suits && stock.DragVehicleOnTrack(PlanRef, View, x, y);
    if (!suits && !(d == State.PrevDisplacement)) {
        const int32_t dx = d.X - State.PrevDisplacement.X, dy = d.Y - State.PrevDisplacement.Y;
        for (const std::unique_ptr<TRailcar> &car : grabbed->Train->Cars)
            car->MoveBy(dx, dy);
    }
    State.PrevDisplacement = d;
    stock.FindCouplerContacts(View, State.SnapPairs);
    ClampSnapPairIndex();
    const bool refused = !placed || (State.SnapPairs.empty() && stock.SelectionOverlaps());
    State.ScreenCursor = refused ? TEditorCursor::No : TEditorCursor::Default;
}

// Puts the trains back as they were at the grab (unselected), without a step.
void TEditor::PutVehiclesBack()
{
    TRollingStock &stock = Trains->Stock;
    stock.RestoreBackup();
    stock.GrabbedVehicle = nullptr;
}

// The release of a drag: with contacts the trains of the highlighted pair are coupled; the result must
// stand on the track without overlapping another vehicle, else everything goes back. A drop that stands
// is one step of the rolling stock's history.
void TEditor::DropVehicles(TEditorResult &result)
{
    using namespace EditorTrainsImpl;
    TRollingStock &stock = Trains->Stock;
    TRailcar *grabbed = stock.GrabbedVehicle;
    State.VehicleDrag = false;
    result.Repaint = true;
    if (!grabbed || !grabbed->Train) {
        stock.GrabbedVehicle = nullptr;
        return;
    }
    // A press and release without a move leaves the trains as they were, their selection included: the
    // grab's split is taken back.
    if (!State.VehicleDragMoved) {
        PutVehiclesBack();
        for (int32_t t = 0; t < stock.TrainCount() && size_t(t) < GrabSelection.size(); ++t) {
            const TTrain *train = stock.GetTrain(t);
            for (int32_t c = 0; c < train->CarCount() && size_t(c) < GrabSelection[size_t(t)].size(); ++c)
                train->GetCar(c)->SetSelected(GrabSelection[size_t(t)][size_t(c)]);
        }
        return;
    }
    if (!State.SnapPairs.empty()) {
        ClampSnapPairIndex();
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
void TEditor::SelectVehiclesInBand(uint8_t shift, int32_t x, int32_t y)
{
    TRollingStock &stock = Trains->Stock;
    stock.SelectInRect(View, State.PlanPressPoint.X, State.PlanPressPoint.Y, shift & TShift::Shift, y, x);
    stock.CurrentPoint = -1;
    Host.ShowWheelsetInfo();
    Host.UpdateInfoPanel();
}

// ---- commands ------------------------------------------------------------------------------------------

void TEditor::DeleteSelectedVehicles()
{
    if (!StockEditable())
        return;
    TRollingStock &stock = Trains->Stock;
    if (stock.SelectedCarCount() == 0)
        return;
    stock.DeleteSelected(true);
    Host.ShowWheelsetInfo();
    Host.UpdateInfoPanel();
}

void TEditor::UndoVehicles(bool redo)
{
    if (!StockEditable())
        return;
    if (redo)
        Trains->Stock.Redo();
    else
        Trains->Stock.Undo();
    State.SnapPairs.clear();
    State.SnapPairIndex = 0;
    Host.ShowWheelsetInfo();
    Host.UpdateInfoPanel();
}

void TEditor::SelectAllVehicles()
{
    if (!Trains || !Mode.On())
        return;
    Trains->Stock.DeselectAll();
    Trains->Stock.SelectAll();
    Host.UpdateInfoPanel();
}

void TEditor::InvertVehicleSelection()
{
    if (!Trains || !Mode.On())
        return;
    Trains->Stock.InvertSelection();
    Host.UpdateInfoPanel();
}

// Every selected vehicle (none selected: the vehicle placed last) takes the other orientation in its
// train; a lead car is also turned end for end on its stretch of track, since its train is placed from
// it. Each train that had a vehicle turned is placed again.
TEditorResult TEditor::TurnVehicles()
{
    TEditorResult result;
    result.Handled = true;
    if (!StockEditable())
        return result;
    TRollingStock &stock = Trains->Stock;
    std::vector<TTrain *> turned;
    auto turn = [&turned](TRailcar *car) {
        car->SetOrientation(-car->Orientation);
        TTrain *train = car->Train;
        if (!train)
            return;
        if (train->LeadCar >= 0 && train->LeadCar < train->CarCount() && train->GetCar(train->LeadCar) == car)
            car->TurnAround();
        if (std::find(turned.begin(), turned.end(), train) == turned.end())
            turned.push_back(train);
    };
    if (stock.SelectedCarCount() > 0) {
        for (int32_t t = 0; t < stock.TrainCount(); ++t)
            for (const std::unique_ptr<TRailcar> &car : stock.GetTrain(t)->Cars)
                if (car->IsSelected())
                    turn(car.get());
    } else if (stock.LastPlacedVehicle) {
        turn(stock.LastPlacedVehicle);
    }
    if (turned.empty())
        return result;
    for (TTrain *train : turned)
        train->Compute();
    stock.SaveUndo();
    Host.UpdateEditCommands();
    result.Repaint = true;
    return result;
}

bool TEditor::IsCarUnderPointerSelected() const
{
    if (!Trains)
        return false;
    int32_t trainIndex = -1;
    const int32_t carIndex =
        Trains->Stock.CarAtPoint(View, State.PlanMousePos.X, State.PlanMousePos.Y, false, trainIndex);
    return carIndex >= 0 && Trains->Stock.GetTrain(trainIndex)->GetCar(carIndex)->IsSelected();
}
