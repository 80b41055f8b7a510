#pragma once
/** @file terrain_fitting.h Fitting accessory figures that stand at elevation 0 to the terrain: each is
 *  lifted to the terrain height at its placement point (and half a road's surface thickness on a road
 *  piece), and a road vehicle is pitched to follow the slope between its front and its rear. */
#include <unordered_map>

class TFigAcc;
class TRailway;
struct TTerrain;

/** What the fitting decided for one accessory figure. The lift goes into the 3D objects only; a road
 *  vehicle's pitch belongs to its first accessory record and is stored there (StoreFittedPitches), so that
 *  it is saved, copied and undone with the figure. */
struct TFittedAccessory {
    float ExtraHeight = 0;  ///< lift above the figure's elevation, mm
    bool HasPitch = false;  ///< a road vehicle: Pitch is its first record's pitch
    float Pitch = 0;        ///< degrees, positive when the rear lies higher
};

/** The fitted values of the plan's top-level accessory figures. */
using TFittedAccessories = std::unordered_map<const TFigAcc *, TFittedAccessory>;

/** Fits every top-level accessory figure of the plan to the terrain grid, which must have been built
 *  for this plan (otherwise every figure gets no lift). */
TFittedAccessories FitAccessoryFiguresToTerrain(const TRailway &plan, const TTerrain &terrain);

/** Stores the fitted pitch of every road vehicle in its first accessory record, as one edit of the plan
 *  with one undo step; a plan whose pitches are all as fitted already is left alone (no edit, no step).
 *  @return whether a pitch changed */
bool StoreFittedPitches(TRailway &plan, const TFittedAccessories &fitted);
