#pragma once
/** @file plan_trains.h The trains over a printed or exported plan picture. */

class TCanvas;
class TRailway;
class TRollingStock;
struct TPlanDrawState;
struct TPlanView;

/** Draws the trains over a plan drawn on the canvas through the view, with a black pen, while the state
 *  says the train-running mode is on; nothing outside the mode or without trains. */
void DrawTrainsOver(TCanvas &canvas, const TPlanView &view, const TRailway &plan, const TPlanDrawState &state,
                    const TRollingStock *trains);
