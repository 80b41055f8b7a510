// Tests of the figure properties model: the common values of the selected figures with their
// "differ" states, which boxes are enabled, the rules of the transparency box and the colour, and
// applying the values to the selection (one undo step) or to a figure just made.
#include "editing/figure_properties.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_rect.h"
#include "figures/fig_text.h"
#include "figures/fig_vcylinder.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"

namespace FigurePropertiesTest {

// Makes a plain 100 by 50 box at the origin. Only elevation, height and colour can be set, since
// these are the values the tests compare between figures. The caller owns the result until it is
// moved into a plan or a group.
std::unique_ptr<TFigure> Box(double elevation, double height = 50, TColor color = clWhite)
{
    return std::make_unique<TFigRect>(0, 0, elevation, color, 0, 100, 50, height);
}

// Makes an accessory figure of one part. The part's Height of 12 is not the height the figure
// reports: GetHeight gives a fixed 999, which the tests below rely on to show that accessories
// stay out of height values.
std::unique_ptr<TFigure> Accessory(double x = 0)
{
    TRailAccessory r0;
    r0.Name = QStringLiteral("House");
    r0.Enabled = 1;
    r0.Points = {{x, 0}, {20, 0}, {0, 10}, {-20, 0}};
    r0.Height = 12;
    return std::make_unique<TFigAcc>(TRailAccessories{r0}, x, 0, false);
}

// Gives each test a plan of its own and known settings. Settings is global, so it is reset both
// before and after a test.
class TFigurePropertiesTest : public ::testing::Test {
protected:
    TRailway Plan;

    void SetUp() override
    {
        ResetSettings();
        // The expected lengths are in millimetres. The flag is set first and ApplyUnitFactor
        // called after it, the same order the inch test uses when it switches units.
        Settings.UnitsMm = true;
        ApplyUnitFactor();
    }
    // Without this reset, the inch setting made by the units test would carry over into whatever
    // test runs next in the same program.
    void TearDown() override { ResetSettings(); }
    /** Adds the figure, selected or not; returns its index. */
    int32_t Add(std::unique_ptr<TFigure> figure, bool selected = true)
    {
        // The index is needed to set the selection, and it follows the order of adding: the third
        // figure added is read back as figure 2.
        const int32_t index = Plan.AddFigure(std::move(figure), true);
        Plan.SetFigureSelected(index, selected);
        return index;
    }
};

// Follows two boxes that agree in height and colour but differ in elevation, transparency and
// grounding through reading, two OKs and two undos. A value the figures share is shown; one that
// differs gets a "differs" state, which applying must take as "leave each figure's own".
TEST_F(TFigurePropertiesTest, DifferingValuesStayEmptyAndKeepEachFiguresOwn)
{
    const int32_t a = Add(Box(0, 50, clRed));
    const int32_t b = Add(Box(10, 50, clRed));
    Plan.GetFigure(b)->SetGrounded(true);
    Plan.GetFigure(b)->SetTransparency(40);
    Add(Box(99, 7), false); // not selected: takes no part
    // Saves the plan once the boxes are fully set up, so that the last undo below has this state
    // to return to. The undo top is noted afterwards, so the later comparison counts only what
    // applying adds.
    Plan.PushUndo();
    const int32_t undoTop = Plan.UndoTop();

    TFigurePropertyValues values = SelectedFigurePropertyValues(Plan);
    // Elevation is an optional, so this checks that it holds no value at all. That is not the same
    // as an elevation of 0, which would be applied to both figures.
    EXPECT_FALSE(values.Elevation) << "0 and 10 differ";
    ASSERT_TRUE(values.Height);
    EXPECT_DOUBLE_EQ(*values.Height, 50);
    EXPECT_EQ(values.Color, clRed);
    EXPECT_EQ(values.Transparency, FigureTransparencyDiffers);
    EXPECT_EQ(values.Grounded, TCheckState::Differ);
    EXPECT_EQ(values.GroundInside, TCheckState::Unchecked);
    EXPECT_TRUE(values.HeightEnabled && values.TransparencyEnabled && values.GroundedEnabled);
    EXPECT_TRUE(GroundOptionsEnabled(values)) << "a grayed terrain box leaves its options open";
    EXPECT_EQ(FigureLengthText(values.Elevation), QString());

    // OK with the differing boxes untouched: each figure keeps its own; the changed height reaches both.
    values.Height = 30;
    // Elevation, transparency and grounding still hold their "differs" states here; only the
    // height was set. Box a therefore keeps 0, 0 and ungrounded, box b keeps 10, 40 and grounded,
    // and both heights go from 50 to 30.
    ASSERT_TRUE(ApplyFigurePropertiesToSelection(Plan, values));
    EXPECT_EQ(Plan.UndoTop(), undoTop + 1) << "one undo step";
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(a).GetElevation(), 0);
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(b).GetElevation(), 10);
    EXPECT_FALSE(Plan.ReadFigure(a).Grounded);
    EXPECT_TRUE(Plan.ReadFigure(b).Grounded);
    EXPECT_EQ(Plan.ReadFigure(a).Transparency, 0);
    EXPECT_EQ(Plan.ReadFigure(b).Transparency, 40);
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(a).GetHeight(), 30);
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(b).GetHeight(), 30);
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(2).GetHeight(), 7) << "the unselected figure is left alone";

    // Typing 5 sets both; the grayed box, once decided, sets both too.
    values.Elevation = 5;
    values.Grounded = TCheckState::Unchecked;
    ASSERT_TRUE(ApplyFigurePropertiesToSelection(Plan, values));
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(a).GetElevation(), 5);
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(b).GetElevation(), 5);
    EXPECT_FALSE(Plan.ReadFigure(b).Grounded);
    // Reading the selection again now gives one elevation, because both boxes stand at 5 and no
    // longer differ.
    EXPECT_EQ(SelectedFigurePropertyValues(Plan).Elevation, 5.0);

    // Undo takes each OK back as a whole.
    ASSERT_TRUE(Plan.Undo());
    // The first undo takes back only the second OK: box b returns from 5 to 10 and is grounded
    // again. The height of 30 from the first OK goes with the second undo, which brings back 50.
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(b).GetElevation(), 10);
    EXPECT_TRUE(Plan.ReadFigure(b).Grounded);
    ASSERT_TRUE(Plan.Undo());
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(a).GetHeight(), 50);
}

// A selected accessory has no editable height, transparency or grounding, so those boxes are
// disabled for the whole selection, even though the box selected with it has all three. Colour and
// transparency read as differing, and an OK with nothing changed must leave both figures as they
// were.
TEST_F(TFigurePropertiesTest, AnAccessoryFirstLeavesHeightColourAndTransparencyUndecided)
{
    const int32_t accessory = Add(Accessory());
    const int32_t box = Add(Box(0, 50, clRed));
    Plan.GetFigure(box)->SetTransparency(30);
    Plan.PushUndo();
    // Noted before applying, so that the accessory's colour can be compared with itself and the
    // test needs no fixed value for it.
    const TColor accessoryColor = Plan.ReadFigure(accessory).Color;

    TFigurePropertyValues values = SelectedFigurePropertyValues(Plan);
    EXPECT_FALSE(values.HeightEnabled);
    EXPECT_FALSE(values.Height);
    EXPECT_FALSE(values.TransparencyEnabled);
    EXPECT_FALSE(values.GroundedEnabled);
    EXPECT_FALSE(GroundOptionsEnabled(values));
    EXPECT_EQ(values.Color, FigureColorDiffers);
    EXPECT_EQ(values.Transparency, FigureTransparencyDiffers);
    EXPECT_EQ(TransparencyText(values.Transparency), QString());

    ASSERT_TRUE(ApplyFigurePropertiesToSelection(Plan, values));
    EXPECT_EQ(Plan.ReadFigure(box).Color, clRed) << "OK changes neither colour nor transparency";
    EXPECT_EQ(Plan.ReadFigure(box).Transparency, 30);
    EXPECT_EQ(Plan.ReadFigure(accessory).Color, accessoryColor);
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(accessory).GetHeight(), 999) << "the fixed height stays";
}

TEST_F(TFigurePropertiesTest, KindsDisableTheBoxesTheyHaveNoValueFor)
{
    // One figure kind with the boxes expected to be enabled for it. The transparency flag also
    // serves for the grounded box, as the two are enabled together in each of these cases.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TFigure>()> make;
        bool height, transparency;
    };
    const Case cases[] = {
        {"box", [] { return Box(0); }, true, true},
        {"circle", [] { return std::make_unique<TFigVCylinder>(0, 0, clWhite, 10.0f); }, true, true},
        {"text label", [] { return std::make_unique<TFigText2D>(nullptr, 0, 0, QStringLiteral("x"), QString(), 10); },
         false, false},
        {"group", [] {
             // A group disables the height box, although its members have heights, but keeps
             // transparency and grounding.
             TFigures members;
             members.push_back(Box(0));
             members.push_back(Box(5));
             return std::unique_ptr<TFigure>(TFigGroup::FromMembers(std::move(members)));
         },
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new plan for each case hides the fixture's own, so the figure under test is the only
        // one selected and earlier kinds cannot affect the enabled boxes.
        TRailway plan;
        plan.SetFigureSelected(plan.AddFigure(c.make(), true), true);
        const TFigurePropertyValues values = SelectedFigurePropertyValues(plan);
        EXPECT_EQ(values.HeightEnabled, c.height);
        EXPECT_EQ(values.TransparencyEnabled, c.transparency);
        EXPECT_EQ(values.GroundedEnabled, c.transparency);
    }
}

// Mixes a box and an accessory in one group to show how the group's height is worked out: from the
// group's bottom to the highest top among members that are not accessories.
TEST_F(TFigurePropertiesTest, AGroupsHeightLeavesItsAccessoriesOut)
{
    TFigures members;
    members.push_back(Box(10, 40));
    members.push_back(Accessory(200));
    const int32_t group = Add(TFigGroup::FromMembers(std::move(members)));
    const TFigurePropertyValues values = SelectedFigurePropertyValues(Plan);
    ASSERT_TRUE(values.Height);
    // The box's top (10 + 40) above the group's bottom (the accessory stands at 0), never 999.
    EXPECT_DOUBLE_EQ(*values.Height, 50) << "the accessory's fixed height is not summed";
    EXPECT_DOUBLE_EQ(*values.Elevation, Plan.ReadFigure(group).GetElevation());
}

// Covers the path for a figure just made, which works on a given figure or index and not on the
// selection; both figures are therefore added unselected. The start values come first, then
// applying a full set of values.
TEST_F(TFigurePropertiesTest, ANewFigureStartsBlankAndTakesEveryValue)
{
    const int32_t cylinder = Add(std::make_unique<TFigHCylinder>(0, 0, 0, clWhite, 0, 100, 30, 30), false);
    TFigurePropertyValues values = NewFigurePropertyValues(Plan.ReadFigure(cylinder));
    EXPECT_EQ(FigureLengthText(values.Elevation), QStringLiteral("0"));
    EXPECT_EQ(FigureLengthText(values.Height), QStringLiteral("30")) << "a lying cylinder starts with its diameter";
    EXPECT_EQ(values.Color, clWhite);
    EXPECT_EQ(values.Transparency, 0);
    // A box starts with height 0 whatever height it was made with, here 20. The lying cylinder
    // above differs, as its diameter of 30 already fixes a height.
    EXPECT_EQ(NewFigurePropertyValues(*Box(5, 20)).Height, 0.0);

    const int32_t box = Add(Box(0, 1), false);
    values = NewFigurePropertyValues(Plan.ReadFigure(box));
    values.Elevation = 12;
    values.Height = 25;
    values.Color = clRed;
    values.Transparency = 20;
    values.Grounded = values.GroundInside = values.GroundShapeTerrain = TCheckState::Checked;
    ASSERT_TRUE(ApplyFigurePropertiesToNewFigure(Plan, box, values));
    const TFigure &f = Plan.ReadFigure(box);
    EXPECT_DOUBLE_EQ(f.GetElevation(), 12);
    EXPECT_DOUBLE_EQ(f.GetHeight(), 25);
    EXPECT_EQ(f.Color, clRed);
    EXPECT_EQ(f.Transparency, 20);
    EXPECT_TRUE(f.Grounded && f.GroundInside && f.GroundShapeTerrain);
    // The plan holds only figures 0 and 1, so index 7 names none and applying reports false.
    EXPECT_FALSE(ApplyFigurePropertiesToNewFigure(Plan, 7, values));
}

// With no figure selected, applying must return false and add no undo step. The elevation of 9 is
// there so that a wrong write to the unselected box, which stands at 3, would show.
TEST_F(TFigurePropertiesTest, NothingSelectedAppliesNothing)
{
    Add(Box(3), false);
    Plan.PushUndo();
    const int32_t undoTop = Plan.UndoTop();
    TFigurePropertyValues values;
    values.Elevation = 9;
    EXPECT_FALSE(ApplyFigurePropertiesToSelection(Plan, values));
    EXPECT_EQ(Plan.UndoTop(), undoTop);
    EXPECT_DOUBLE_EQ(Plan.ReadFigure(0).GetElevation(), 3);
}

// The lengths passed in are millimetres in both halves of the test; only the text and the unit
// label follow the setting. So 25.4 shows as 1 once inches are on.
TEST_F(TFigurePropertiesTest, LengthsShowInDisplayUnits)
{
    EXPECT_EQ(FigureUnitLabel(), QStringLiteral("mm"));
    EXPECT_EQ(FigureLengthText(12.34567), QStringLiteral("12.3457"));
    Settings.UnitsMm = false;
    ApplyUnitFactor();
    EXPECT_EQ(FigureLengthText(25.4), QStringLiteral("1"));
    EXPECT_EQ(FigureUnitLabel(), QStringLiteral("\""));
}

TEST_F(TFigurePropertiesTest, TheTransparencyBoxKeepsToZeroToHundred)
{
    // What is typed, the text the box keeps, whether that text had to be replaced, and the
    // resulting value. Empty text is valid and stands for "differs", so it is kept. Numbers above
    // 100 become 100; negative numbers and text that is no number become 0.
    struct Case {
        const char *typed;
        const char *kept;
        bool replaced;
        int32_t value;
    };
    const Case cases[] = {
        {"", "", false, FigureTransparencyDiffers},
        {"40", "40", false, 40},
        {"150", "100", true, 100},
        {"x", "0", true, 0},
        {"-5", "0", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const TTransparencyEdit edit = TransparencyAfterChange(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.Text, QString::fromLatin1(c.kept));
        EXPECT_EQ(edit.Replaced, c.replaced);
        EXPECT_EQ(edit.Value, c.value);
    }
    EXPECT_TRUE(IsTransparencyKey(QLatin1Char('7')));
    // Character 8 is the backspace, which must pass the key filter or typed digits could not be
    // deleted. The minus sign is refused as a key, while the "-5" case above covers text that
    // already contains one.
    EXPECT_TRUE(IsTransparencyKey(QChar(8)));
    EXPECT_FALSE(IsTransparencyKey(QLatin1Char('a')));
    EXPECT_FALSE(IsTransparencyKey(QLatin1Char('-')));
}

// Colour and transparency are tied together: no colour means 100, and choosing a colour then gives
// 0. The earlier 30 is not restored.
TEST_F(TFigurePropertiesTest, ColourlessMakesTransparentAndAColourMakesOpaqueAgain)
{
    TFigurePropertyValues values;
    values.Transparency = 30;
    MakeFigureColourless(values);
    EXPECT_EQ(values.Color, clNone);
    EXPECT_EQ(values.Transparency, 100);
    ChooseFigureColor(values, clRed);
    EXPECT_EQ(values.Color, clRed);
    EXPECT_EQ(values.Transparency, 0);

    // Without the transparency box (a roof), only the colour changes.
    values.TransparencyEnabled = false;
    // Set to 30 again because the steps above left 0. Neither call may then touch it while the
    // transparency box is disabled.
    values.Transparency = 30;
    MakeFigureColourless(values);
    EXPECT_EQ(values.Transparency, 30);
    ChooseFigureColor(values, clBlue);
    EXPECT_EQ(values.Transparency, 30);
    EXPECT_EQ(values.Color, clBlue);
}

} // namespace FigurePropertiesTest
