#pragma once
/** @file train_running.h What the train-running mode keeps for the whole program run: the rolling stock,
 *  the vehicles built from the rolling-stock libraries, and whether the scales of connected tracks have
 *  been equalised. The main window owns one and hands it to the editor and the commands. */
#include "layout/plan_file_state.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"

class TRailway;
class TRunMode;
class TTrainDriving;
class TTrainRun;

/** The rolling stock of the program with the plan it stands on and the mode that says whether the mode is
 *  open and the power on. */
class TTrainRunning {
public:
    /** Both references are not owned and outlive the object. */
    TTrainRunning(TRailway &plan, const TRunMode &mode) : Plan(plan), Mode(mode), Stock(mode, &plan) {}
    TTrainRunning(const TTrainRunning &) = delete;
    TTrainRunning &operator=(const TTrainRunning &) = delete;

    TRailway &Plan;            ///< the plan the trains stand on
    const TRunMode &Mode;      ///< the mode and the power
    TRollingStock Stock;       ///< every train
    /** The plan's trains the mode could not place (their piece is missing or moved, their check value does
     *  not fit the track, none of their vehicles is installed): their lines as the plan kept them, which
     *  every save in the mode writes, until leaving the mode gives them back to the plan. */
    TKeptTrainLines LeftOut;
    TLibraryVehicles Vehicles; ///< builds vehicles from library items; holds the last vehicle item
    bool ScalesEqualised = false; ///< the scales of connected tracks were checked in this run of the mode
    /** The run of the trains, for what the plan view's clicks do with the power on (turnouts, turntables);
     *  set by its owner on the main window, none without one. Not owned. */
    TTrainRun *Run = nullptr;
    /** The driving from the train control frame (a locomotive clicked with the power on); set by its owner
     *  on the main window, none without one. Not owned. */
    TTrainDriving *Driving = nullptr;
};
