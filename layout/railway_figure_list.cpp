/*
 * Adapts the plan document to the list interface that the figure-order routines work on. Counting,
 * adding, deleting and the track-layer index go straight to the plan, while taking a figure for
 * change and committing an order depend on whether an edit was given. Incoming figures are first
 * narrowed to the plan's own figure type, and ownership travels with them.
 */
#include "layout/railway_figure_list.h"

#include "platform/check.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

namespace RailwayFigureListImpl {

// The routines only hand back copies of the plan's own figures, so anything else is a programming
// error.
std::unique_ptr<TFigure> AsFigure(std::unique_ptr<TFigureInterface> figure)
{
    KAVRO_CHECK(figure != nullptr, "no figure handed to the plan");
    auto *planFigure = dynamic_cast<TFigure *>(figure.get());
    KAVRO_CHECK(planFigure != nullptr, "a figure handed to the plan is not a plan figure");
    // Released only after both checks, so a refused figure is still owned, and freed, by the
    // parameter.
    figure.release();
    return std::unique_ptr<TFigure>(planFigure);
}

} // namespace RailwayFigureListImpl

TRailwayFigureList::TRailwayFigureList(TPlanEdit &edit) : Plan(edit.Plan()), Edit(&edit)
{
}

int TRailwayFigureList::FigureCount() const
{
    return Plan.FigureCount();
}

TFigureInterface &TRailwayFigureList::GetFigure(int index)
{
    // TRailway::GetFigure touches the slot, so even a mere look at a figure through here counts as
    // a change.
    return Edit ? *Edit->Figure(index) : *Plan.GetFigure(index);
}

int TRailwayFigureList::AddFigure(std::unique_ptr<TFigureInterface> figure, bool append)
{
    return Plan.AddFigure(RailwayFigureListImpl::AsFigure(std::move(figure)), append);
}

void TRailwayFigureList::InsertFigure(std::unique_ptr<TFigureInterface> figure, int index)
{
    Plan.InsertFigure(RailwayFigureListImpl::AsFigure(std::move(figure)), index);
}

void TRailwayFigureList::DeleteSelectedFigures(bool groupsOnly)
{
    Plan.DeleteSelectedFigures(groupsOnly);
}

void TRailwayFigureList::DeselectAll()
{
    Plan.DeselectAll();
}

int TRailwayFigureList::TrackLayerIndex() const
{
    return Plan.TrackLayerIndex();
}

void TRailwayFigureList::SetTrackLayerIndex(int index)
{
    Plan.SetTrackLayerIndex(index);
}

void TRailwayFigureList::CommitOrder()
{
    KAVRO_CHECK(Edit != nullptr, "figures were reordered as an undo step outside an edit of the plan");
    // Marks the figure part of the plan as touched; no undo step is closed here.
    Edit->Touch(TPlanPart::Figures);
}
