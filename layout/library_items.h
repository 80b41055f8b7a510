#pragma once
/** @file library_items.h What happens to a library item between the part palette and the plan: a part
 *  dropped onto the plan, an accessory group placed as an accessory figure or stacked on the selected
 *  one, and road parts and library accessories rescaled to the scale in force. */
#include <cstdint>
#include <optional>

#include <QString>

#include "foundation/message_box.h"
#include "platform/types.h"
#include "track/rail.h"
#include "track/rail_accessory.h"

class TLibraryModel;
class TRailway;

/** The name of the stacking marker: the last record of a group that can be stacked. */
inline const QString StackingMarkerName = QStringLiteral("<SSS>");

/** Multiplies the points of every record by `factor` (for a record that is not a box only its first
 *  two points), and with `sizes` also Elevation, Height and VehicleValue. */
void ScaleAccessoryGroup(TRailAccessories &group, double factor, bool sizes);
/** Sizes a library accessory group for the library scale: when its first record's Scale differs, every
 *  record is scaled by that Scale / the library scale and takes the library scale. Scales that are not
 *  above 0 leave the group alone. */
void AdaptAccessoryGroupToScale(TRailAccessories &group, double libraryScale);
/** Marks a group free-standing and movable: its first record gets Movable and Free, not FixedX/FixedY. */
void SetFreeAccessoryFlags(TRailAccessories &group);

/** Rescales one road piece by `factor` to `workingScale`: a straight's length, a curve's radius or a
 *  flexible road's minimum radius, and the metrics (gauge to 2 decimals, sizes to 4, scale and the
 *  scale name "1/" + scale). Other pieces are left alone. */
void RescalePathPiece(TRail &piece, double factor, double workingScale);
/** Rescales the current library's parts whose scale differs from the working scale: road pieces by
 *  RescalePathPiece, and every accessory of every part (points, Elevation, Height, VehicleValue; a 2D
 *  profile keeps its first point) to the working scale. */
void RescaleLibraryPieces(TLibraryModel &model);

/** Returns the plan point under a pixel of a view: round(x / zoom − offsetX), round(y / zoom − offsetY). */
TPoint LibraryDropPoint(int32_t x, int32_t y, double zoom, int32_t offsetX, int32_t offsetY);

/** What a drop or a placement did. */
struct TLibraryItemResult {
    bool Done = false;          ///< something was added or stacked
    int32_t RailIndex = -1;     ///< the piece added
    int32_t FigureIndex = -1;   ///< the figure added or stacked onto
    bool StraightAdded = false; ///< a flexible part without sections was given one straight of its length
    std::optional<TCommandMessage> Box; ///< why nothing was stacked, for the window to show
};

/**
 * Drops the palette item `tag` of the current library at the plan point: a copy of the part (a flexible
 * piece without sections gets one straight section of its length and is finished) with its start joint
 * there, of the given colour, on the plan's active layer; or, from an accessory library, its group sized
 * for the library scale as a free, movable accessory figure (turned by 180° left of the origin). The
 * plan's selection is replaced by the item, no free end is active and no undo step is pushed: the editor
 * takes the item into its move mode.
 */
TLibraryItemResult PlaceDraggedLibraryItem(TRailway &plan, const TLibraryModel &model, int32_t tag, TPoint at,
                                           TColor color);

/**
 * An accessory button's click: the group `tag` of the current accessory library, sized for the library
 * scale and free, is stacked on the one selected accessory figure when both groups end in a stacking
 * marker ("Type mismatch." or "Scale mismatch." refuse it), else placed as a new accessory figure at
 * the plan point `viewCentre`. On success the part is marked used and the change is one undo step; a
 * refused or failed click leaves the plan as it was.
 */
TLibraryItemResult AccessoryButtonClick(TRailway &plan, TLibraryModel &model, int32_t tag, TCoord viewCentre);
