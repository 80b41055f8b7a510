#pragma once
/** @file run_clicks.h What a click on the layout does while the power is on, the same in the plan view and
 *  in the 3D viewer: a coupling uncouples its train, a locomotive becomes the driven one, a turntable turns
 *  one position, any other piece no train stands on is thrown to its next route. Each view finds what lies
 *  under the pointer by its own hit test; the rules are here once. */
#include <cstdint>

class TRail;
class TRailcar;
class TTrainRunning;

/** What lies under a click with the power on, as the view's hit test found it. */
struct TRunClickTarget {
    int32_t Train = -1;            ///< the train of the coupling under the pointer, −1 none
    int32_t Coupling = -1;         ///< that coupling, behind this car of the train; −1 none
    const TRailcar *Loco = nullptr; ///< a locomotive under the pointer, none
    TRail *Piece = nullptr;        ///< the piece under the pointer, none
};

/** What the click did. */
enum class TRunClickAction : uint8_t {
    None,            ///< nothing under the pointer took the click
    Uncoupled,       ///< the train was split at the coupling (one step of the rolling stock's history)
    LocoTaken,       ///< the locomotive is to become the driven one (the view presses its button)
    TurntableTurned, ///< the turntable turned one position, the cars on it with it
    TurnoutThrown,   ///< the piece went to its next route
};

/** The outcome of a click with the power on. */
struct TRunClickResult {
    TRunClickAction Action = TRunClickAction::None;
    bool Handled = false;  ///< the click was used, also when the rules refused the change (a train too long for the turntable)
    int32_t Loco = -1;     ///< LocoTaken: the locomotive's index in the rolling stock's locomotive list
    int32_t Turn = 0;      ///< TurntableTurned: +1 one position on, −1 one back
    bool CarsMoved = false; ///< TurntableTurned: cars stood on the table and were placed again
};

/**
 * Applies a click with the power on to the trains and the plan, in this order: a coupling under the pointer
 * splits its train there (each part's target speed then at most what its locomotives reach); with
 * locomotives taken by a click (the settings) a locomotive under the pointer is named for the view to take;
 * a turntable turns one position (`forward`: on, else back) when every train on it fits; any other piece
 * is thrown to its next route when no train stands on it. Pieces need the run (`running.Run`).
 */
TRunClickResult RunPowerClick(TTrainRunning &running, const TRunClickTarget &target, bool forward);
