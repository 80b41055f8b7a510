#pragma once
/** @file plan_layers.h The plan's layer list and background picture as the plan document keeps them,
 *  saves them and stores them in undo snapshots. */
#include <cstdint>
#include <vector>

#include <QString>

/** Visibility states of a layer. A state read from a plan file is kept as read; any state but Hidden
 *  counts as shown. */
namespace TLayerState {
constexpr int32_t Unset = -1; ///< never shown or hidden by the user: counts as shown
constexpr int32_t Hidden = 0;
constexpr int32_t Shown = 1;
} // namespace TLayerState

/** One layer of the plan. */
struct TLayerRec {
    QString Caption;                    ///< the user's name; empty: the automatic caption of the layer's index
    bool Named = false;                 ///< the user named the layer: its caption is saved and kept
    bool Visible = true;                ///< the layer's check mark
    int32_t State = TLayerState::Shown; ///< the visibility state the plan's drawing and hit tests obey
    bool operator==(const TLayerRec &) const = default;
};
using TLayers = std::vector<TLayerRec>;

/** The number of layers a new plan starts with. */
constexpr int32_t DefaultLayerCount = 5;

/** Returns the automatic caption of a layer: the translated "$Layer", a blank and the index from 0. */
QString AutomaticLayerCaption(int32_t layer);

/** The background picture of the plan: its file and its size on the plan. Its top-left corner lies at
 *  the plan origin. */
struct TBackgroundRec {
    QString FileName; ///< empty when the plan has no background picture
    double Width = 0;  ///< mm; kept when the picture is removed
    double Height = 0; ///< mm
    bool operator==(const TBackgroundRec &) const = default;
};
