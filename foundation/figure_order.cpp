#include "foundation/figure_order.h"

#include <algorithm>
#include <vector>

#include "foundation/figure_interface.h"
#include "platform/check.h"

bool FiguresReordered = false;

namespace FigureOrderImpl {

// Copies the figures at the given ascending indexes, which are exactly the selected figures, then
// deletes the selection.
std::vector<std::unique_ptr<TFigureInterface>> TakeFigures(TFigureListHost &plan, const std::vector<int> &indexes)
{
    std::vector<std::unique_ptr<TFigureInterface>> copies;
    copies.reserve(indexes.size());
    for (const int i : indexes) {
        std::unique_ptr<TFigureInterface> copy = plan.GetFigure(i).CreateCopy();
        KAVRO_CHECK(copy != nullptr, "a figure returned no copy");
        copies.push_back(std::move(copy));
    }
    plan.DeleteSelectedFigures(false);
    return copies;
}

} // namespace FigureOrderImpl

void RaiseTextAndAccessories(TFigureListHost &plan)
{
    FiguresReordered = false;
    const int count = plan.FigureCount();
    if (count == 0)
        return;

    plan.DeselectAll();
    std::vector<bool> taken(size_t(count), false);
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        TFigureInterface &figure = plan.GetFigure(i);
        if (figure.FigureClass() == TFigureClass::Text2D || figure.GetElevation() + figure.GetHeight() > 1.5) {
            taken[size_t(i)] = true;
            order.push_back(i);
        }
    }
    // Accessory figures answer a height of 999, so nearly all of them are in the first group already.
    for (int i = 0; i < count; ++i)
        if (!taken[size_t(i)] && plan.GetFigure(i).FigureClass() == TFigureClass::Accessory)
            order.push_back(i);
    for (const int i : order)
        plan.GetFigure(i).SetSelected(true);

    // The copies are added in the order taken, which is not the list order when accessory figures of
    // the second group lie between figures of the first.
    std::vector<int> ascending = order;
    std::sort(ascending.begin(), ascending.end());
    std::vector<std::unique_ptr<TFigureInterface>> copies = FigureOrderImpl::TakeFigures(plan, ascending);
    std::vector<std::unique_ptr<TFigureInterface>> inOrder(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t pos = size_t(std::lower_bound(ascending.begin(), ascending.end(), order[k]) - ascending.begin());
        inOrder[k] = std::move(copies[pos]);
    }

    plan.SetTrackLayerIndex(plan.FigureCount());
    for (auto &copy : inOrder)
        plan.AddFigure(std::move(copy), true);
    plan.DeselectAll();
    FiguresReordered = true;
}

void RestoreFigureOrder(TFigureListHost &plan, bool aboveTracks)
{
    std::vector<int> selected;
    for (int i = 0; i < plan.FigureCount(); ++i)
        if (plan.GetFigure(i).Selected)
            selected.push_back(i);
    // Only the selected figures move: selected pieces, accessories and baseboard points stay where
    // they are.
    std::vector<std::unique_ptr<TFigureInterface>> copies = FigureOrderImpl::TakeFigures(plan, selected);

    const int moved = int(copies.size());
    const int start = aboveTracks ? plan.TrackLayerIndex() : 0;
    for (int k = 0; k < moved; ++k)
        plan.InsertFigure(std::move(copies[size_t(k)]), start + k);
    if (aboveTracks)
        plan.SetTrackLayerIndex(plan.TrackLayerIndex() - moved);
    plan.CommitOrder();
}
