/** @file plan_trains.cpp The trains over a printed or exported plan picture. */
#include "mainwindow/plan_trains.h"

#include "layout/plan_draw_state.h"
#include "platform/canvas.h"
#include "simulation/rolling_stock.h"
#include "foundation/plan_view.h"

void DrawTrainsOver(TCanvas &canvas, const TPlanView &view, const TRailway &plan, const TPlanDrawState &state,
                    const TRollingStock *trains)
{
    if (!state.TrainMode || !trains)
        return;
    canvas.Pen.Color = clBlack;
    trains->Draw(TDrawContext{canvas, view}, plan, state);
}
