#include "layout/figure_stacking.h"

#include <QStringList>

#include "foundation/figure_order.h"
#include "layout/plan_edit.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "layout/railway_figure_list.h"

namespace FigureStackingImpl {

// Writes the selected figures as plan text with the track-layer marker before all of them (they come
// back above the pieces) or after all of them (under the pieces), reads the text back in paste mode
// with their own layers, and only when every figure came back replaces the selection by what was read.
bool RoundTrip(TPlanEdit &edit, bool front)
{
    TRailway &plan = edit.Plan();
    TPlanWriteInput input =
        GatherPlanWriteInput(plan, false, front ? TMarkerMode::BeforeAll : TMarkerMode::AfterAll, false);
    // Only figures move: a selected baseboard stays where it is.
    input.Baseboard.clear();
    input.Pieces.clear();
    const QByteArray text = BuildPlanPayload(input);

    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Paste;
    options.KeepLayers = true;
    options.ActiveLayer = plan.ActiveLayer();
    options.StartLayers = plan.Layers();
    TPlanReadTarget target;
    const TPlanReadResult result = ReadPlanLines(PlanTextLines(text), options, target);
    // The text is the program's own and reads back without a word; should it not, what the reader
    // found is still said.
    ShowCommandMessages(result.Messages);
    if (!result.Ok || result.EndedEarly || target.Figures.size() != input.Figures.size() || !target.Pieces.empty())
        return false;

    edit.Touch(TPlanPart::Figures);
    plan.DeleteSelectedFigures(false);
    for (TReadFigure &figure : target.Figures)
        plan.AddFigure(std::move(figure.Figure), figure.AboveTracks);
    return true;
}

} // namespace FigureStackingImpl

bool CanChangeFigureStacking(const TRailway &plan, TFigureStacking how)
{
    if (plan.SelectedFigureCount() == 0 || plan.SelectedRailCount() != 0)
        return false;
    if ((how == TFigureStacking::PlaceAboveTracks || how == TFigureStacking::PlaceUnderTracks) && plan.RailCount() == 0)
        return false;
    return true;
}

bool ChangeFigureStacking(TPlanEdit &edit, TFigureStacking how)
{
    if (!CanChangeFigureStacking(edit.Plan(), how))
        return false;
    switch (how) {
    case TFigureStacking::BringToFront:
        return FigureStackingImpl::RoundTrip(edit, true);
    case TFigureStacking::PlaceUnderTracks:
        return FigureStackingImpl::RoundTrip(edit, false);
    case TFigureStacking::SendToBack:
    case TFigureStacking::PlaceAboveTracks: {
        TRailwayFigureList figures(edit);
        RestoreFigureOrder(figures, how == TFigureStacking::PlaceAboveTracks);
        return true;
    }
    }
    return false;
}

bool ChangeFigureStacking(TRailway &plan, TFigureStacking how)
{
    if (!CanChangeFigureStacking(plan, how))
        return false;
    TPlanEdit edit(plan);
    if (!ChangeFigureStacking(edit, how))
        return false;
    edit.Commit(QStringLiteral("Figure order"));
    return true;
}
