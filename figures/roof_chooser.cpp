/*
 * Derives a roof's footprint, ridge and height from a box. The footprint l by w is fixed first,
 * and each type then works out its ridge and height from it or from the box itself;
 * defaults.Height counts for the gable only.
 */
#include "figures/roof_chooser.h"

#include <algorithm>
#include <typeinfo>

TRoofDefaults RoofDefaultsForScale(double scale)
{
    TRoofDefaults defaults;
    // NaN fails this test as well and keeps the struct's defaults. A scale of 100 gives 9.65 and
    // 30.
    if (scale > 0) {
        defaults.Overhang = float(965 / scale);
        defaults.Height = float(3000 / scale);
    }
    return defaults;
}

bool IsPlainBox(const TFigure &figure)
{
    // The exact type is compared because the lying cylinder and the ramp derive from TFigRect and
    // would pass a dynamic_cast.
    return typeid(figure) == typeid(TFigRect);
}

std::unique_ptr<TRoof> MakeRoofOnBox(TRoofType type, const TFigRect &box, const TRoofDefaults &defaults)
{
    const float length = float(box.Length);
    const float width = float(box.Width);
    const float boxHeight = float(box.Height);
    const float oh = defaults.Overhang;
    const float l = length + 2 * oh;
    const float w = width + 2 * oh;
    float ridgeLength = 0;
    float ridgeWidth = 0;
    float height = 0;
    switch (type) {
    case TRoofType::Gable:
        ridgeLength = l;
        height = defaults.Height;
        break;
    case TRoofType::HalfHip:
        // A 100 by 60 box with overhang 8 has l 116 and w 76, so the ridge is about 90.7 and the
        // height 38; the clamp stops a short, wide box from getting a negative ridge.
        ridgeLength = std::max(0.0f, l - w / 3);
        height = w / 2;
        break;
    case TRoofType::Hip:
        // A box wider than long gets a pyramid instead.
        ridgeLength = l >= w ? l - w : 0;
        height = l >= w ? w / 2 : boxHeight / 1.25f;
        break;
    case TRoofType::Pyramid:
        height = boxHeight / 1.25f;
        break;
    case TRoofType::MansardGable:
        // The mansard strips are measured on the box's own width, not the eaves'.
        ridgeLength = l;
        ridgeWidth = width / 1.75f;
        height = boxHeight / 1.5f;
        break;
    case TRoofType::MansardHip:
        ridgeLength = std::max(0.0f, l - width / 4);
        ridgeWidth = std::max(0.0f, w - width / 4);
        height = boxHeight / 1.5f;
        break;
    }
    const TCoord centre = box.GetCenter();
    return std::make_unique<TRoof>(centre, centre, l, w, float(box.Z + box.Height), ridgeLength, ridgeWidth, height,
                                   oh, box.Angle, ChooserRoofColor, box.Color);
}
