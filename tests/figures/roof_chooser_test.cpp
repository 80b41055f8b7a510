// Tests of what the roof chooser builds: the overhang and height from the library's scale, and the roof
// each type makes over a box, with the boxes that change the rule (square, wider than long, narrow).
#include "figures/roof_chooser.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "figures/fig_polygon.h"

namespace RoofChooserTest {

TEST(RoofChooser, DefaultsFollowTheLibrarysScale)
{
    // Both values are divided by the scale: at 87 the overhang is about 11.09 and the height about
    // 34.48. Zero, a negative scale and NaN fall back to 8 and 25; NaN compares false with every
    // number, so the rule has to catch it as well.
    struct Case {
        double scale;
        float overhang, height;
    } cases[] = {
        {87, float(965 / 87.0), float(3000 / 87.0)},
        {160, float(965 / 160.0), float(3000 / 160.0)},
        {0, 8, 25},
        {-1, 8, 25},
        {std::numeric_limits<double>::quiet_NaN(), 8, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        const TRoofDefaults d = RoofDefaultsForScale(c.scale);
        EXPECT_EQ(d.Overhang, c.overhang);
        EXPECT_EQ(d.Height, c.height);
    }
}

TEST(RoofChooser, TheBoxDecidesRidgeAndHeight)
{
    // Some expected numbers can be worked out from the footprint, which is the box plus 16. The
    // square hip rises half its width, 116 / 2 = 58. The mansard hip's ridge is the footprint less
    // 20, so 216 - 20 = 196 by 96 - 20 = 76, and a box 4 long leaves 20 - 20 = 0.
    struct Case {
        const char *name;
        TRoofType type;
        double length, width, height;
        float ridgeLength, ridgeWidth, roofHeight;
    } cases[] = {
        {"square hip: the first rule", TRoofType::Hip, 100, 100, 40, 0, 0, 58},
        {"hip on a box wider than long: a pyramid", TRoofType::Hip, 60, 100, 40, 0, 0, 32},
        {"narrow half hip", TRoofType::HalfHip, 10, 100, 40, 0, 0, 58},
        {"gable", TRoofType::Gable, 200, 80, 40, 216, 0, 25},
        {"pyramid", TRoofType::Pyramid, 200, 80, 40, 0, 0, 32},
        {"mansard gable: the strip on the box's own width", TRoofType::MansardGable, 200, 70, 30, 216, 40, 20},
        {"mansard hip", TRoofType::MansardHip, 200, 80, 30, 196, 76, 20},
        {"mansard hip on a tiny box", TRoofType::MansardHip, 4, 80, 30, 0, 76, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Position, elevation, angle and colour all differ, so a value copied into the wrong field
        // shows up in the checks below.
        const TFigRect box(10, 20, 5, 0x123456, 30, c.length, c.width, c.height);
        const std::unique_ptr<TRoof> roof = MakeRoofOnBox(c.type, box, TRoofDefaults{});
        // The overhang of 8 is added at both ends, hence 16.
        EXPECT_FLOAT_EQ(roof->Length, float(c.length + 16));
        EXPECT_FLOAT_EQ(roof->Width, float(c.width + 16));
        EXPECT_FLOAT_EQ(roof->RidgeLength, c.ridgeLength);
        EXPECT_FLOAT_EQ(roof->RidgeWidth, c.ridgeWidth);
        EXPECT_FLOAT_EQ(float(roof->GetHeight()), c.roofHeight);
        EXPECT_FLOAT_EQ(roof->WallTop, float(5 + c.height)) << "the eaves on the box's top";
        EXPECT_EQ(roof->Angle, 30);
        EXPECT_EQ(roof->Center, (TCoord{10, 20}));
        EXPECT_EQ(roof->RidgeCenter, roof->Center);
        EXPECT_EQ(roof->GableColor, 0x123456);
        EXPECT_EQ(roof->Color, ChooserRoofColor);
        EXPECT_FLOAT_EQ(roof->Overhang, 8);
    }
}

TEST(RoofChooser, OnlyAPlainBoxTakesARoof)
{
    EXPECT_TRUE(IsPlainBox(TFigRect(0, 0, 0, clWhite, 0, 10, 10, 10)));
    // The arguments are those of the plain box above, so the figure's class decides the answer and
    // not its measurements.
    EXPECT_FALSE(IsPlainBox(TFigHCylinder(0, 0, 0, clWhite, 0, 10, 10, 10)));
    EXPECT_FALSE(IsPlainBox(TFigRamp(0, 0, 0, clWhite, 0, 10, 10, 10)));
    EXPECT_FALSE(IsPlainBox(TFigPolygon()));
}

} // namespace RoofChooserTest
