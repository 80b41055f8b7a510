#pragma once
/** @file plan_draw_state.h What the plan drawing needs of the main window and the editor besides the plan
 *  and the view: train mode, the snap pairs of a drag, the free-end fill, the track-heights display with
 *  its edited joint and grades. A value the caller fills; printing and export pass their own. */
#include <cstdint>
#include <vector>

#include <QString>

#include "foundation/junction_point.h"

class TFigure;
class TRail;

/** Which part of the plan picture a drawing makes. What the user drags (the selection) and the markers
 *  and overlays are drawn after everything else, so the rest can be kept as a settled picture and only
 *  the moving part drawn over it at each mouse move. */
enum class TPlanDrawLayer : uint8_t {
    Whole,   ///< everything, in order
    Settled, ///< everything before the selected pieces
    Moving,  ///< the selected pieces and everything after them
};

/** The editor and window state one plan drawing reads. */
struct TPlanDrawState {
    TPlanDrawLayer Layer = TPlanDrawLayer::Whole; ///< the part of the picture to draw
    bool ShowSelection = true;           ///< the selection is drawn (red); a printout or picture leaves it out
    bool TrainMode = false;              ///< the train-running mode is open (filled from it): free ends are drawn grey
    bool PowerOn = false;                ///< the train control panel's power is on (train mode only)
    const TJunctionPoints *SnapPairs = nullptr; ///< snap candidates of a drag, in pairs; none: no pairs
    int32_t SnapPairIndex = 0;           ///< the pair the drag would snap to
    bool FlexEndMark = false;            ///< the editor marks a flexible piece's end in the chosen pair
    bool FreeEndFill = false;            ///< free-end markers are filled grey
    bool ShowTrackHeights = false;       ///< the track-heights display is on
    TJunctionPoint HeightTarget;         ///< the joint whose height is edited; Owner none: no joint
    float OwnerGrade = 0;                ///< grade on the owner's side of the target, per mille
    float FarGrade = 0;                  ///< grade on the far side of the target, per mille
    QString TypedHeight;                 ///< what the user typed so far for the target's new height
    const TFigure *FigureInProgress = nullptr; ///< the polygon the polygon tool is drawing; none: none
};

/** The per-drawing lists of what is drawn in which pass, in plan order. */
struct TPlanDrawLists {
    std::vector<const TRail *> GroundRails;   ///< unselected pieces on visible layers, joint 0 on the ground
    std::vector<const TRail *> TunnelRails;   ///< unselected pieces on visible layers, joint 0 in a tunnel
    std::vector<const TRail *> BridgeRails;   ///< unselected pieces on visible layers, joint 0 on a bridge
    std::vector<const TRail *> SelectedRails; ///< selected pieces on visible layers
    std::vector<const TFigure *> TopFigures;  ///< figures on visible layers that are selected or text labels
    bool AllSameGauge = true;                 ///< every piece has the gauge of the piece before it
};
