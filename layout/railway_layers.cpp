// The plan's layers and background picture. The layers window shows the document's list and changes it
// only through these operations; what lies on a layer is every piece and figure whose Layer field names
// it.
//
// A layer has two visibility fields. The check mark is what the window shows; the state is what drawing
// and hit tests obey. Applying the check marks makes a checked layer shown and an unchecked shown layer
// hidden, but leaves an unchecked unset layer unset, so that a layer nobody ever switched stays visible
// with its box unchecked (and is written back unset).
#include "layout/railway.h"

#include <algorithm>
#include <cmath>

#include "foundation/translation.h"

namespace RailwayLayersImpl {

// Applies the check marks to the states of every layer. @return whether any state changed
bool ApplyVisibilityChecks(TLayers &layers)
{
    bool changed = false;
    for (TLayerRec &layer : layers) {
        if (layer.Visible && layer.State < TLayerState::Shown) {
            layer.State = TLayerState::Shown;
            changed = true;
        } else if (!layer.Visible && layer.State > TLayerState::Hidden) {
            layer.State = TLayerState::Hidden;
            changed = true;
        }
    }
    return changed;
}

TLayerRec DefaultLayer(bool first)
{
    TLayerRec layer;
    layer.Visible = first;
    layer.State = first ? TLayerState::Shown : TLayerState::Unset;
    return layer;
}

} // namespace RailwayLayersImpl

QString AutomaticLayerCaption(int32_t layer)
{
    return Translate(QStringLiteral("$Layer")) + QLatin1Char(' ') + QString::number(layer);
}

// ---- queries ------------------------------------------------------------------------------------

QString TRailway::LayerCaption(int32_t layer) const
{
    if (layer < 0 || layer >= LayerCount())
        return QString();
    const QString &own = LayerList[size_t(layer)].Caption;
    return own.isEmpty() ? AutomaticLayerCaption(layer) : own;
}

bool TRailway::IsLayerVisible(int32_t layer) const
{
    if (layer < 0 || layer >= LayerCount())
        return true;
    return LayerList[size_t(layer)].State != TLayerState::Hidden;
}

bool TRailway::IsLayerUsed(int32_t layer) const
{
    for (const TRailSlot &s : Slots)
        if (s.Rail->Layer == layer)
            return true;
    for (const TFigureSlot &s : FigureSlots)
        if (s.Figure->Layer == layer)
            return true;
    return false;
}

// ---- restoring and resetting --------------------------------------------------------------------

void TRailway::SetLayers(const TLayers &layers, int32_t activeLayer)
{
    LayerList = layers.empty() ? TLayers{TLayerRec{}} : layers;
    // Layers nobody named take the automatic caption of their index again.
    for (TLayerRec &layer : LayerList)
        if (!layer.Named)
            layer.Caption.clear();
    ActiveLayerIndex = activeLayer >= 0 && activeLayer < LayerCount() ? activeLayer : 0;
    Observer().LayersChanged();
}

void TRailway::ResetLayers(int32_t count)
{
    const int32_t n = count > 0 ? count : DefaultLayerCount;
    LayerList.assign(size_t(n), RailwayLayersImpl::DefaultLayer(false));
    LayerList.front() = RailwayLayersImpl::DefaultLayer(true);
    ActiveLayerIndex = 0;
    Observer().LayersChanged();
}

void TRailway::RefreshLayerCaptions()
{
    for (TLayerRec &layer : LayerList)
        if (!layer.Named)
            layer.Caption.clear();
    Observer().LayersChanged();
}

// ---- the layers window's operations ---------------------------------------------------------------

int32_t TRailway::AddLayer()
{
    const int32_t index = LayerCount();
    // The first "$Layer n" from the layer count on that no layer shows yet.
    QString caption;
    for (int32_t number = index;; ++number) {
        caption = AutomaticLayerCaption(number);
        bool taken = false;
        for (int32_t i = 0; i < index && !taken; ++i)
            taken = LayerCaption(i).compare(caption, Qt::CaseInsensitive) == 0;
        if (!taken)
            break;
    }
    // The new layer is selected, which checks it; its state stays unset until the checks are applied.
    TLayerRec layer = RailwayLayersImpl::DefaultLayer(false);
    layer.Visible = true;
    if (caption != AutomaticLayerCaption(index))
        layer.Caption = caption;
    LayerList.push_back(layer);
    ActiveLayerIndex = index;
    Observer().LayersChanged();
    return index;
}

bool TRailway::RenameLayer(int32_t layer, const QString &caption)
{
    if (layer < 0 || layer >= LayerCount() || caption.trimmed().isEmpty() || caption == LayerCaption(layer))
        return false;
    TLayerRec &rec = LayerList[size_t(layer)];
    rec.Caption = caption;
    rec.Named = true;
    Observer().LayersChanged();
    return true;
}

void TRailway::SelectObjectsOfLayer(int32_t layer)
{
    DeselectAll();
    for (int32_t i = 0; i < RailCount(); ++i)
        if (Slots[size_t(i)].Rail->Layer == layer)
            SetRailSelected(i, true);
    for (int32_t i = 0; i < FigureCount(); ++i)
        if (FigureSlots[size_t(i)].Figure->Layer == layer)
            SetFigureSelected(i, true);
}

// Puts every piece and figure on layer `from` onto layer `to`, taking for change only those that move.
void TRailway::SetLayerOfObjects(int32_t from, int32_t to)
{
    for (int32_t i = 0; i < RailCount(); ++i)
        if (Slots[size_t(i)].Rail->Layer == from)
            GetRail(i)->SetLayer(to);
    for (int32_t i = 0; i < FigureCount(); ++i)
        if (FigureSlots[size_t(i)].Figure->Layer == from)
            GetFigure(i)->SetLayer(to);
}

bool TRailway::DeleteLayer(int32_t layer)
{
    if (layer < 0 || layer >= LayerCount() || LayerCount() < 2)
        return false;
    if (IsLayerUsed(layer)) {
        SelectObjectsOfLayer(layer);
        DeleteSelection();
    }
    // From now on every caption keeps the text it shows: indexes no longer follow the captions.
    for (int32_t i = 0; i < LayerCount(); ++i) {
        TLayerRec &rec = LayerList[size_t(i)];
        if (!rec.Named)
            rec.Caption = LayerCaption(i);
        rec.Named = true;
    }
    LayerList.erase(LayerList.begin() + layer);
    for (int32_t from = layer + 1; from <= LayerCount(); ++from)
        SetLayerOfObjects(from, from - 1);
    if (ActiveLayerIndex == layer)
        ActiveLayerIndex = std::min(layer, LayerCount() - 1);
    else if (ActiveLayerIndex > layer)
        --ActiveLayerIndex;
    LayerList[size_t(ActiveLayerIndex)].Visible = true;
    RailwayLayersImpl::ApplyVisibilityChecks(LayerList);
    Observer().LayersChanged();
    return true;
}

bool TRailway::SwapLayers(int32_t layer, int32_t other)
{
    if (layer < 0 || layer >= LayerCount() || other < 0 || other >= LayerCount() || layer == other)
        return false;
    for (int32_t i : {layer, other}) {
        TLayerRec &rec = LayerList[size_t(i)];
        if (!rec.Named)
            rec.Caption = LayerCaption(i);
        rec.Named = true;
    }
    std::swap(LayerList[size_t(layer)], LayerList[size_t(other)]);
    // What lies on the two layers changes places; objects on no layer of the list stay where they are.
    for (int32_t i = 0; i < RailCount(); ++i) {
        const int32_t on = Slots[size_t(i)].Rail->Layer;
        if (on == layer || on == other)
            GetRail(i)->SetLayer(on == layer ? other : layer);
    }
    for (int32_t i = 0; i < FigureCount(); ++i) {
        const int32_t on = FigureSlots[size_t(i)].Figure->Layer;
        if (on == layer || on == other)
            GetFigure(i)->SetLayer(on == layer ? other : layer);
    }
    ActiveLayerIndex = other;
    LayerList[size_t(other)].Visible = true;
    Observer().LayersChanged();
    return true;
}

bool TRailway::SetLayerVisible(int32_t layer, bool visible)
{
    if (layer < 0 || layer >= LayerCount())
        return false;
    // The active layer is always checked.
    if (!visible && layer == ActiveLayerIndex)
        return false;
    TLayerRec &rec = LayerList[size_t(layer)];
    const bool markChanged = rec.Visible != visible;
    rec.Visible = visible;
    const bool changed = RailwayLayersImpl::ApplyVisibilityChecks(LayerList);
    if (markChanged || changed)
        Observer().LayersChanged();
    return changed;
}

bool TRailway::SetActiveLayer(int32_t layer)
{
    if (layer < 0 || layer >= LayerCount() || layer == ActiveLayerIndex)
        return false;
    ActiveLayerIndex = layer;
    LayerList[size_t(layer)].Visible = true;
    RailwayLayersImpl::ApplyVisibilityChecks(LayerList);
    Observer().LayersChanged();
    return true;
}

bool TRailway::ToggleUsedLayers()
{
    std::vector<bool> used(LayerList.size(), false);
    for (const TRailSlot &s : Slots)
        if (s.Rail->Layer >= 0 && s.Rail->Layer < LayerCount())
            used[size_t(s.Rail->Layer)] = true;
    for (const TFigureSlot &s : FigureSlots)
        if (s.Figure->Layer >= 0 && s.Figure->Layer < LayerCount())
            used[size_t(s.Figure->Layer)] = true;
    bool allUsedChecked = true;
    for (int32_t i = 0; i < LayerCount(); ++i)
        allUsedChecked = allUsedChecked && (!used[size_t(i)] || LayerList[size_t(i)].Visible);
    for (int32_t i = 0; i < LayerCount(); ++i) {
        if (i == ActiveLayerIndex)
            continue;
        if (allUsedChecked)
            LayerList[size_t(i)].Visible = false;
        else if (used[size_t(i)])
            LayerList[size_t(i)].Visible = true;
    }
    const bool changed = RailwayLayersImpl::ApplyVisibilityChecks(LayerList);
    Observer().LayersChanged();
    return changed;
}

bool TRailway::MoveSelectionToLayer(int32_t layer)
{
    if (layer < 0 || layer >= LayerCount())
        return false;
    for (int32_t i = 0; i < RailCount(); ++i) {
        const TRail &piece = *Slots[size_t(i)].Rail;
        if (piece.Selected && piece.Layer != layer)
            GetRail(i)->SetLayer(layer);
    }
    for (int32_t i = 0; i < FigureCount(); ++i) {
        const TFigure &figure = *FigureSlots[size_t(i)].Figure;
        if (figure.Selected && figure.Layer != layer)
            GetFigure(i)->SetLayer(layer);
    }
    // An unset layer takes the state its check mark shows: objects moved onto an unchecked layer are
    // hidden, onto a checked one (a layer just added) shown.
    TLayerRec &rec = LayerList[size_t(layer)];
    if (rec.State == TLayerState::Unset) {
        rec.State = rec.Visible ? TLayerState::Shown : TLayerState::Hidden;
        Observer().LayersChanged();
    }
    return true;
}

// ---- background picture -------------------------------------------------------------------------

bool TRailway::SetBackground(const TBackgroundRec &background, bool searchPlanFolder)
{
    if (!std::isfinite(background.Width) || !std::isfinite(background.Height))
        return false;
    BackgroundRec = background;
    Observer().BackgroundChanged(searchPlanFolder);
    return true;
}
