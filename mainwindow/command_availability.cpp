/*
 * Takes a snapshot of the plan's counts, selection, active free end, accessory piece and undo
 * state without changing the plan. Facts not read here, such as TrainMode, keep their defaults
 * until the caller sets them.
 */
#include "mainwindow/command_availability.h"

#include "editing/accessory_chooser.h"
#include "figures/figure.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "track/rail.h"

TCommandFacts PlanCommandFacts(const TRailway &plan)
{
    TCommandFacts f;
    f.Rails = plan.RailCount();
    f.Figures = plan.FigureCount();
    f.SelectedRails = plan.SelectedRailCount();
    f.SelectedFigures = plan.SelectedFigureCount();
    f.SelectedGroups = plan.SelectedGroupCount();
    const int32_t single = plan.SingleSelectedFigureIndex();
    // The index is negative without a single selected figure, so it is tested before the figure is
    // read.
    f.SingleFigureIsText = single >= 0 && plan.ReadFigure(single).FigureClass() == TFigureClass::Text2D;
    f.BaseboardPoints = plan.Baseboard().PointCount();
    f.BaseboardSelected = plan.Baseboard().Selected != 0;
    f.FreeEnds = plan.FreeEndCount();
    // A stale active index counts as the first end, as reading the active end resets it.
    int32_t active = plan.CurrentFreePoint();
    // With three free ends an index of 5 becomes 0; with none it becomes -1 and JointOnPiece stays
    // false.
    if (active >= f.FreeEnds)
        active = f.FreeEnds > 0 ? 0 : -1;
    TJunctionPoint end;
    f.JointOnPiece = active >= 0 && plan.FreeEndEntry(active, end) && end.Owner != nullptr;
    if (const int32_t piece = FindPieceForAccessoryEdit(plan); piece >= 0) {
        const TRail &rail = plan.ReadRail(piece);
        f.AccessoryPiece = true;
        f.AccessoryPieceIsRoad = rail.Metrics.IsPath != 0;
        f.AccessoryPieceName = SelectLanguageText(rail.Name);
    }
    f.UndoTop = plan.UndoTop();
    f.RedoCount = plan.RedoCount();
    return f;
}
