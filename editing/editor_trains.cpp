/** @file editor_trains.cpp The plan editor's vehicle commands in the train-running mode with the power
 *  off: delete, undo and redo in the rolling stock's own history, select all, invert, turn round, and the
 *  question whether the vehicle under the pointer is selected. The presses and drags are the vehicle
 *  tool's (vehicle_tool.cpp), the power-on clicks the run tool's. */
#include "editing/editor.h"

#include <algorithm>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "simulation/library_vehicle.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "track/rail.h"

bool TEditor::StockEditable() const
{
    return Trains && Mode.On() && !Mode.PowerOn();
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
}

void TEditor::SelectAllVehicles()
{
    if (!Trains || !Mode.On())
        return;
    Trains->Stock.DeselectAll();
    Trains->Stock.SelectAll();
}

void TEditor::InvertVehicleSelection()
{
    if (!Trains || !Mode.On())
        return;
    Trains->Stock.InvertSelection();
}

void TEditor::SelectVehicleTrains()
{
    if (!Trains || !Mode.On())
        return;
    Trains->Stock.SelectWholeTrains();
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
