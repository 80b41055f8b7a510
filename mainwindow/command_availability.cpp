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
    f.SingleFigureIsText = single >= 0 && plan.ReadFigure(single).FigureClass() == TFigureClass::Text2D;
    f.BaseboardPoints = plan.Baseboard().PointCount();
    f.BaseboardSelected = plan.Baseboard().Selected != 0;
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    f.FreeEnds = int32_t(ends.size());
    // A stale active index counts as the first end, as reading the active end resets it.
    int32_t active = plan.CurrentFreePoint();
    if (active >= f.FreeEnds)
        active = f.FreeEnds > 0 ? 0 : -1;
    f.JointOnPiece = active >= 0 && ends[size_t(active)].Owner != nullptr;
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

TCommandStates ComputeCommandStates(const TCommandFacts &f)
{
    TCommandStates s;
    auto set = [&s](const char *name, bool enabled) { s.Enabled.insert(QString::fromLatin1(name), enabled); };
    const bool any = f.SelectedRails > 0 || f.SelectedFigures > 0;

    set("Export1", f.Rails > 0 || f.Figures > 0 || f.BaseboardPoints > 0);
    set("ParallelStartPoint1_dntr_", f.JointOnPiece || f.HeightJoint);
    if (!f.TrainMode) {
        set("EditNextFreePoint", f.FreeEnds > 1);
        set("EditPrevFreePoint", f.FreeEnds > 1);
        set("EditUndo", f.UndoTop > 0);
        set("EditRedo", f.RedoCount > 0);
        set("EditCut", any);
        set("EditCopy", any);
        set("EditDelete", any || (f.Rails > 0 && f.JointOnPiece) || (f.BaseboardPoints > 0 && f.BaseboardSelected));
        set("EditRepeatLastRail", f.RepeatCopyExists);
    }
    set("Rotate1", any || f.BaseboardSelected);
    set("Flip1", any || f.BaseboardSelected);
    set("MoveToLayer1", any);
    set("InvertSelection1", any);
    set("SelectTrackSection1", f.Rails > 0 && (f.SelectedRails > 0 || f.JointOnPiece));
    set("SelectAllTracks1", f.Rails > 0);
    set("SelectAllObjects1", f.Figures > 0);
    set("SelectAll1", f.Rails > 0 || f.Figures > 0 || f.BaseboardPoints > 0);
    set("TrackSupports1", f.SelectedRails > 0 && f.TrackHeightsShown);
    set("EditText1", f.SelectedRails == 0 && f.SelectedFigures == 1 && f.SingleFigureIsText);
    set("EditAccessories", f.AccessoryPiece);

    s.BaseboardCaption = Translate(f.BaseboardPoints > 0 ? QStringLiteral("$RecreateBaseboard")
                                                         : QStringLiteral("$CreateBaseboard"));
    const QString dots = QStringLiteral("...");
    if (f.AccessoryPiece && f.AccessoryPieceIsRoad)
        s.AccessoriesCaption = Translate(QStringLiteral("$RoadMarking")) + dots;
    else if (f.AccessoryPiece)
        s.AccessoriesCaption = Translate(QStringLiteral("$AccessoriesFor")) + QLatin1Char(' ') + f.AccessoryPieceName + dots;
    else if (f.SelectedRails == 1 && f.SingleSelectedIsRoad)
        s.AccessoriesCaption = Translate(QStringLiteral("$RoadMarking")) + dots;
    else
        s.AccessoriesCaption = Translate(QStringLiteral("$Accessories")) + dots;

    set("Properties1_dntr_", f.SelectedFigures > 0);
    if (f.TrainMode)
        return s;
    set("Group1", f.SelectedFigures > 1);
    set("UnGroup1", f.SelectedGroups > 0);
    set("UnGroupAll1", f.SelectedGroups > 0);
    set("Align1", f.SelectedRails == 0 && (f.SelectedFigures > 1 || (f.SelectedFigures > 0 && f.BaseboardPoints > 0)));
    set("Order1", f.SelectedFigures > 0 && f.SelectedRails == 0 && (f.Rails > 0 || f.Figures > 1));
    set("PlaceAboveTracks1", f.Rails > 0);
    set("PlaceUnderTracks1", f.Rails > 0);
    set("SB_HeightUp", f.HeightJoint);
    set("SB_HeightDown", f.HeightJoint);
    return s;
}
