/** @file rolling_stock_layout.cpp The layout the train-running mode keeps: taken when the mode opens,
 *  put back into the plan when it closes. */
#include "simulation/rolling_stock.h"

#include "figures/figure.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/rail.h"

namespace RollingStockLayoutImpl {

// The caption a layer keeps in the record: only a name the user gave it.
QString KeptCaption(const TLayerRec &layer)
{
    return layer.Named ? layer.Caption : QString();
}

// Returns whether the plan's layer list differs from the kept one in a tick or a caption.
bool LayersDiffer(const TLayers &now, const TLayers &kept)
{
    if (now.size() != kept.size())
        return true;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].Visible != kept[i].Visible || KeptCaption(now[i]) != KeptCaption(kept[i]))
            return true;
    return false;
}

} // namespace RollingStockLayoutImpl

TLayoutRecord::TLayoutRecord() = default;
TLayoutRecord::~TLayoutRecord() = default;
TLayoutRecord::TLayoutRecord(TLayoutRecord &&) noexcept = default;
TLayoutRecord &TLayoutRecord::operator=(TLayoutRecord &&) noexcept = default;

void TRollingStock::StoreLayout(const TRailway &plan)
{
    ClearLayoutRecord();
    Layout.BaseboardPoints = plan.Baseboard().GetPoints();
    Layout.BaseboardSelected = plan.Baseboard().Selected;
    Layout.Background = plan.Background();
    Layout.Rails.reserve(size_t(plan.RailCount()));
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        Layout.Rails.push_back(plan.ReadRail(i).CreateCopy());
    Layout.Figures.reserve(size_t(plan.FigureCount()));
    for (int32_t i = 0; i < plan.FigureCount(); ++i)
        Layout.Figures.push_back(plan.ReadFigure(i).CreateCopy());
    Layout.Layers = plan.Layers();
    for (TLayerRec &layer : Layout.Layers)
        layer.Caption = RollingStockLayoutImpl::KeptCaption(layer);
    Layout.FreePoint = plan.CurrentFreePoint();
    Layout.ActiveLayer = plan.ActiveLayer();
    Layout.TrackLayer = plan.TrackLayerIndex();
}

bool TRollingStock::RestoreLayout(TRailway &plan, bool restoreLayers)
{
    using namespace RollingStockLayoutImpl;
    const bool heldObjects = !Layout.Rails.empty() || !Layout.Figures.empty();
    // The plan counts as unchanged when no undo step was stored after the one its reading or making took.
    const bool planUnchanged = plan.UndoLast() <= 0;

    TPlanEdit edit(plan);
    edit.Touch(TPlanPart::Pieces | TPlanPart::Figures | TPlanPart::Baseboard | TPlanPart::FreePoint |
               TPlanPart::Selection);
    // The kept copies stay with the record until it is cleared: the plan takes copies of its own. The
    // turnouts and turntables stay as the trains and the clicks of the mode set them: each throw was told
    // to the plan as a change when it happened, and the plan is saved with them, in the mode and after it.
    // The mode adds and removes no piece, so a piece is the kept one at its place.
    const bool samePieces = int32_t(Layout.Rails.size()) == plan.RailCount();
    std::vector<std::unique_ptr<TRail>> pieces;
    pieces.reserve(Layout.Rails.size());
    for (size_t i = 0; i < Layout.Rails.size(); ++i) {
        pieces.push_back(Layout.Rails[i]->CreateCopy());
        TRail &copy = *pieces.back();
        const int32_t route = samePieces ? plan.ReadRail(int32_t(i)).ActiveRoute : -1;
        if (route >= 0 && copy.ActiveRoute >= 0 && route != copy.ActiveRoute)
            copy.SetRoute(route);
    }
    plan.Clear();
    plan.AppendRails(std::move(pieces));
    for (const std::unique_ptr<TFigure> &figure : Layout.Figures)
        plan.AddFigure(figure->CreateCopy(), true);

    bool layersChanged = false;
    if (heldObjects) {
        if (restoreLayers) {
            plan.SetLayers(Layout.Layers, Layout.ActiveLayer);
            edit.Touch(TPlanPart::Layers);
        } else {
            layersChanged = LayersDiffer(plan.Layers(), Layout.Layers);
        }
    }
    plan.SetCurrentFreePointIndex(-1);
    if (!Layout.BaseboardPoints.empty()) {
        plan.SetBaseboardPoints(Layout.BaseboardPoints);
        plan.SelectBaseboard(Layout.BaseboardSelected != 0);
    }
    plan.SetTrackLayerIndex(Layout.TrackLayer);
    // The mode never changes the picture itself; one that differs goes back with the rest.
    if (!(plan.Background() == Layout.Background)) {
        plan.SetBackground(Layout.Background);
        edit.Touch(TPlanPart::Background);
    }

    ClearLayoutRecord();
    if (layersChanged && !planUnchanged) {
        edit.Commit(QStringLiteral("Train running"));
        return true;
    }
    edit.Keep();
    return false;
}

void TRollingStock::ClearLayoutRecord()
{
    Layout.Rails.clear();
    Layout.Figures.clear();
    Layout.BaseboardPoints.clear();
}
