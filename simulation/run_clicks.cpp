/** @file run_clicks.cpp What a click on the layout does while the power is on. */
#include "simulation/run_clicks.h"

#include "foundation/settings_rec.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "track/rail.h"

namespace RunClicksImpl {

// A train never aims above what its locomotives can reach (a train left without one aims at 0).
void LimitClickedTrainSpeed(TTrain &train)
{
    const float top = train.AverageMaxSpeed(true);
    if (train.TargetSpeed > top)
        train.TargetSpeed = top;
}

// Finds the car by pointer identity in the stock's loco list; −1 when it is not in that list.
int32_t ClickedLocoIndex(const TRollingStock &stock, const TRailcar *car)
{
    for (int32_t i = 0; i < stock.LocoCount(); ++i)
        if (stock.GetLoco(i) == car)
            return i;
    return -1;
}

} // namespace RunClicksImpl

// Tries coupling, then loco, then track piece; the first that applies ends the click, and Handled
// can be set while Action stays unchanged because nothing came of it.
TRunClickResult RunPowerClick(TTrainRunning &running, const TRunClickTarget &target, bool forward)
{
    using namespace RunClicksImpl;
    TRunClickResult result;
    TRollingStock &stock = running.Stock;
    // Coupling j joins cars j and j + 1, so a train of 3 cars has couplings 0 and 1. For a lone
    // car CouplingAtObject gives 0 or −1, and both fail here.
    if (target.Train >= 0 && target.Train < stock.TrainCount() && target.Coupling >= 0 &&
        target.Coupling < stock.GetTrain(target.Train)->CarCount() - 1) {
        result.Handled = true;
        TTrain *front = stock.GetTrain(target.Train);
        if (TTrain *rear = stock.SplitTrain(target.Train, target.Coupling)) {
            // The split may leave either part with fewer locomotives, so both targets are limited
            // again.
            LimitClickedTrainSpeed(*front);
            LimitClickedTrainSpeed(*rear);
            stock.SaveUndo();
            result.Action = TRunClickAction::Uncoupled;
        }
        return result;
    }
    if (target.Loco && Settings.MouseActivatedLocos) {
        result.Handled = true;
        result.Loco = ClickedLocoIndex(stock, target.Loco);
        if (result.Loco >= 0)
            result.Action = TRunClickAction::LocoTaken;
        return result;
    }
    if (!target.Piece || !running.Run)
        return result;
    TRail &piece = *target.Piece;
    // Tested before the occupied check below, because a turntable may turn with a train on it,
    // provided the train fits.
    if (WalkTurntable(piece)) {
        result.Handled = true;
        if (!stock.TrainFitsOnTurntable(piece))
            return result;
        const int32_t before = piece.ActiveRoute;
        running.Run->ThrowTurnout(piece, piece.ActiveRoute + (forward ? 1 : -1), true);
        // An unchanged route means the table did not turn, so no cars need placing again.
        if (piece.ActiveRoute == before)
            return result;
        result.Action = TRunClickAction::TurntableTurned;
        result.Turn = forward ? 1 : -1;
        // Vehicles standing on the piece must follow its new route.
        if (IsOccupied(piece)) {
            stock.ReplaceCarsOnRail(piece);
            result.CarsMoved = true;
        }
        return result;
    }
    // A turnout is not thrown under vehicles; the click stays unhandled.
    if (IsOccupied(piece))
        return result;
    running.Run->ToggleTurnoutAt(piece);
    result.Handled = true;
    result.Action = TRunClickAction::TurnoutThrown;
    return result;
}
