#pragma once
/** @file roof_chooser.h What the roof chooser makes: the six roof types it offers, the overhang and roof
 *  height it takes from the library's scale, and the roof of a type that covers a box. */
#include <cstdint>
#include <memory>

#include "figures/fig_rect.h"
#include "figures/fig_roof.h"

/** The roof types of the chooser, in the order of its buttons. */
enum class TRoofType : uint8_t {
    Gable = 0,        ///< two slopes with gable ends
    HalfHip = 1,      ///< gable ends with short hips at the top
    Hip = 2,          ///< four slopes with hips to the corners (a pyramid on a box wider than long)
    Pyramid = 3,      ///< four triangles meeting at the centre
    MansardGable = 4, ///< a flat ridge strip the full length, gable ends
    MansardHip = 5,   ///< a flat ridge strip set in from every eave, four slopes
};

/** The number of roof types. */
constexpr int32_t RoofTypeCount = 6;

/** The colour of the roof faces the chooser gives, a dark red. */
constexpr TColor ChooserRoofColor = 0x000080;

/** The overhang and roof height the chooser builds with, plan mm. */
struct TRoofDefaults {
    float Overhang = 8; ///< how far the eaves stand out beyond the box
    float Height = 25;  ///< the gable roof's height
};

/** Returns the defaults for a library of the scale ratio: 965 / scale and 3000 / scale mm (a real
 *  overhang of 0.965 m and roof of 3 m), or 8 and 25 without a scale (0 or less, or not a number). */
TRoofDefaults RoofDefaultsForScale(double scale);

/** Returns whether the figure is a plain box: a box, not a lying cylinder or a ramp. */
bool IsPlainBox(const TFigure &figure);

/**
 * Returns the roof of the type that covers the box: centred on it, its footprint the box grown by the
 * overhang on every side, its eaves on the box's top, at the box's angle, faces dark red and the gable
 * walls in the box's colour; ridge and height as the type asks.
 */
std::unique_ptr<TRoof> MakeRoofOnBox(TRoofType type, const TFigRect &box, const TRoofDefaults &defaults);
