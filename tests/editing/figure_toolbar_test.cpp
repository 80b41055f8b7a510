// Tests of the figure tool bar's model: the buttons' layout, choosing each tool (the editor's tool, the
// status text, the menu, the tool windows, the roof's need of a single plain box) and the status-bar
// description of each figure kind in millimetres and inches.
#include "editing/figure_toolbar.h"

#include <functional>

#include <gtest/gtest.h>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_text.h"
#include "figures/fig_vcylinder.h"
#include "layout/figure_tools.h"
#include "foundation/translation.h"
#include "tests/editing/editor_fixture.h"

namespace FigureToolbarTest {

using namespace EditorTest;

// Texts of their own for the keys, so that each part of a status text can be told apart.
void UseTestTexts()
{
    // Clears the translation first, so that texts set by an earlier test do not mix with these.
    // Each line is a key, an equals sign and the text shown for it.
    ResetTranslation();
    TranslationTables().SetMessageLines(
        {QStringLiteral("$Cursor=Cursor"), QStringLiteral("$Rectangle=Rect"), QStringLiteral("$Polygon=Poly"),
         QStringLiteral("$Circle=Circ"), QStringLiteral("$HCylinder=HCyl"), QStringLiteral("$Ramp=Ramp"),
         QStringLiteral("$Roof=Roof"), QStringLiteral("$Text=Label"), QStringLiteral("$GroupOfObjects=Group"),
         QStringLiteral("$RectangleCreationInfo=drag"), QStringLiteral("$PolygonCreationInfo=click"),
         QStringLiteral("$CancelFigureMenuMsg=Cancel figure"), QStringLiteral("$InLayer=in layer")});
}

// Checks the layout at two resolutions and three widths. Height follows the resolution: 96 ×
// 0.46875 = 45. Each button starts one height below the one before, with the first at 1, so button
// 2 is at 2 × 45 + 1 = 91.
TEST(FigureToolButtons, StackSevenButtonsInTheirGroups)
{
    // The texts must be in place before the buttons are built, because the captions are compared
    // with them.
    UseTestTexts();
    const std::vector<TFigureToolButton> buttons = FigureToolButtons(96, 150);
    ASSERT_EQ(buttons.size(), 7u);
    const char *const captions[] = {"Cursor", "Rect", "Poly", "Circ", "HCyl", "Ramp", "Roof"};
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        // A button's tool number equals its place in the list: 0 is the cursor, 1 to 5 are the
        // drawing tools and 6 is the roof. The click tests below use the same numbers.
        EXPECT_EQ(buttons[i].Tool, i);
        EXPECT_EQ(buttons[i].Caption, QString::fromLatin1(captions[i]));
        EXPECT_EQ(buttons[i].Height, 45) << "45 pixels at 96 PPI";
        EXPECT_EQ(buttons[i].Top, int32_t(i) * 45 + 1) << "tops 1, 46, 91 …";
        EXPECT_EQ(buttons[i].Width, 150);
        // (250 + 150) / 45 is 8.9, which rounds to 9.
        EXPECT_EQ(buttons[i].FontSize, 9) << "round((250 + 150) / 45)";
        EXPECT_FALSE(buttons[i].GlyphAbove);
        EXPECT_EQ(buttons[i].Spacing, i == 0 || i == 3 ? -1 : 9);
        EXPECT_EQ(buttons[i].GroupIndex, i == 6 ? 0 : 1) << "the roof button is in no radio group";
    }
    const std::vector<TFigureToolButton> narrow = FigureToolButtons(144, 120);
    EXPECT_EQ(narrow[1].Height, 68) << "round(144 × 0.46875) = round(67.5), halves to even";
    EXPECT_EQ(narrow[1].Top, 69);
    EXPECT_TRUE(narrow[1].GlyphAbove) << "narrower than 187.5 pixels";
    EXPECT_EQ(narrow[1].FontSize, 7);
    // By the same formula a width of 1000 would give (250 + 1000) / 45, about 28, so this checks
    // the upper limit.
    EXPECT_EQ(FigureToolButtons(96, 1000)[0].FontSize, 14) << "at most 14";
}

// Adds the test texts to the editor fixture. This SetUp replaces the inherited one, so it has to
// call it explicitly.
class TFigureToolClickTest : public TEditorTest {
protected:
    void SetUp() override
    {
        TEditorTest::SetUp();
        UseTestTexts();
    }
};

// Clicks the five drawing tools one after another without going back to the cursor, so switching
// straight from tool to tool is covered too. The cursor click at the end must undo what they did
// to the panels, the menu and the tool windows.
TEST_F(TFigureToolClickTest, DrawingToolsTakeTheMenuAndTheCursorGivesItBack)
{
    struct Case {
        uint8_t tool;
        const char *status;
    };
    const Case cases[] = {{1, "Rect: drag"}, {2, "Poly: click"}, {3, "Circ: drag"}, {4, "HCyl: drag"}, {5, "Ramp: drag"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tool));
        // The host's counters keep growing through the loop, so each click is measured against the
        // count just before it.
        const int hidden = Host.ToolWindowsHidden;
        const TFigureToolClick click = FigureToolButtonClick(*Editor, Host, c.tool);
        EXPECT_EQ(click.Tool, c.tool);
        EXPECT_EQ(Editor->FigureTool(), c.tool);
        EXPECT_EQ(int(Editor->FigureCreation().Tool), int(c.tool));
        // Choosing a tool only prepares the editor for drawing; no figure is begun by the click.
        EXPECT_FALSE(Editor->FigureInProgress());
        // The status is the tool's caption, a colon and its instruction. The polygon has an
        // instruction of its own, \"click\"; the other four share the rectangle's \"drag\".
        EXPECT_EQ(click.Status, QString::fromUtf8(c.status));
        EXPECT_FALSE(Host.PanelsEnabled);
        // The host clears this flag only in EnablePanels, not in EnableTopPanels, so it shows that
        // the click disabled just the top panels.
        EXPECT_TRUE(Host.PartButtonsEnabled) << "the tool buttons stay there to choose another tool";
        EXPECT_FALSE(Host.MenuEnabled);
        EXPECT_EQ(Host.CancelText, QStringLiteral("Cancel figure"));
        EXPECT_EQ(Host.ToolWindowsHidden, hidden + 1);
        EXPECT_FALSE(click.RoofNeedsRect || click.ShowRoofChooser);
    }
    const int restored = Host.ToolWindowsRestored;
    const TFigureToolClick cursor = FigureToolButtonClick(*Editor, Host, 0);
    EXPECT_EQ(Editor->FigureTool(), 0);
    EXPECT_EQ(cursor.Status, QString()) << "cleared";
    EXPECT_TRUE(Host.PanelsEnabled);
    EXPECT_TRUE(Host.MenuEnabled);
    EXPECT_EQ(Host.ToolWindowsRestored, restored + 1);
}

// With the measuring tape on, choosing a tool must run the tape's command exactly once. With the
// flag cleared, the next click must add no command, so the count stays at 1.
TEST_F(TFigureToolClickTest, ChoosingAToolSwitchesTheTapeOffByItsCommand)
{
    Editor->State.MeasuringTapeOn = true;
    FigureToolButtonClick(*Editor, Host, 1);
    EXPECT_EQ(Host.Commands, QStringList{QStringLiteral("Roulette1")});
    Editor->State.MeasuringTapeOn = false;
    FigureToolButtonClick(*Editor, Host, 0);
    EXPECT_EQ(Host.Commands.size(), 1);
}

// The roof button works only with exactly one figure selected, and that figure must be a plain
// box. Otherwise the click reports that a box is needed and falls back to the cursor.
TEST_F(TFigureToolClickTest, TheRoofNeedsOneSelectedPlainBox)
{
    struct Case {
        const char *name;
        std::function<void(TRailway &)> fill;
        bool chooser;
    };
    // Adds a box and returns its index, so that a case can select it in the same statement.
    const auto box = [](TRailway &plan) {
        return plan.AddFigure(std::make_unique<TFigRect>(0, 0, 0, clWhite, 0, 100, 50, 20), true);
    };
    const Case cases[] = {
        {"nothing selected", [](TRailway &) {}, false},
        {"one box", [&](TRailway &plan) { plan.SetFigureSelected(box(plan), true); }, true},
        {"two boxes",
         [&](TRailway &plan) {
             plan.SetFigureSelected(box(plan), true);
             plan.SetFigureSelected(box(plan), true);
         },
         false},
        {"a lying cylinder",
         [](TRailway &plan) {
             plan.SetFigureSelected(
                 plan.AddFigure(std::make_unique<TFigHCylinder>(0, 0, 0, clWhite, 0, 100, 20, 20), true), true);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the figures of the case before, which would otherwise still be selected and
        // counted.
        Plan->Clear();
        c.fill(*Plan);
        // The rectangle tool is chosen first so that panels and menu are already disabled. The
        // roof click then shows its effect: with a box they stay disabled, and without one the
        // return to the cursor enables them again.
        FigureToolButtonClick(*Editor, Host, 1);
        const TFigureToolClick click = FigureToolButtonClick(*Editor, Host, 6);
        EXPECT_EQ(click.ShowRoofChooser, c.chooser);
        EXPECT_EQ(click.RoofNeedsRect, !c.chooser);
        EXPECT_EQ(click.Tool, c.chooser ? 6 : 0) << "without a box the cursor is chosen again";
        EXPECT_EQ(Editor->FigureTool(), click.Tool);
        EXPECT_EQ(click.Status, QString());
        EXPECT_EQ(Host.PanelsEnabled, !c.chooser);
        EXPECT_EQ(Host.MenuEnabled, !c.chooser) << "the roof leaves the menu as the tool before left it";
    }
}

// Describes each kind in both units. Millimetres are rounded to one decimal and inches to two,
// without trailing zeros: 12.34 gives 12.3, and 12.34 / 25.4 = 0.486 gives 0.49.
TEST_F(TFigureToolClickTest, DescribesEachKindInDisplayUnits)
{
    TRailAccessory house;
    house.Enabled = 1;
    house.Points = {{0, 0}, {20, 0}, {0, 10}, {-20, 0}};
    house.Height = 12;
    TFigures members;
    // This box reaches from 5 to 25 and the accessory beside it stands at 0, so the group is
    // expected to show VP=0 and H=25. The accessory adds nothing to the height but does set the
    // bottom.
    members.push_back(std::make_unique<TFigRect>(0, 0, 5, clWhite, 0, 10, 10, 20));
    members.push_back(std::make_unique<TFigAcc>(TRailAccessories{house}, 50, 0, false));
    auto polygon = std::make_unique<TFigPolygon>();
    polygon->Points = {{0, 0}, {10, 0}, {10, 10}};
    // 7.25 lies halfway between two one-decimal values and is expected as 7.3; in inches it is
    // 0.285, shown as 0.29.
    polygon->SetHeight(7.25f);
    struct Case {
        const char *name;
        std::shared_ptr<TFigure> figure;
        const char *mm;
        const char *inch;
    };
    const Case cases[] = {
        {"box", std::make_shared<TFigRect>(0, 0, 0, clWhite, 0, 1200, 600, 50), "Rect (A=1200; B=600; VP=0; H=50)",
         "Rect (A=47.24; B=23.62; VP=0; H=1.97)"},
        {"lying cylinder", std::make_shared<TFigHCylinder>(0, 0, 10, clWhite, 0, 300, 40, 40),
         "HCyl (L=300; D=40; VP=10; H=40)", "HCyl (L=11.81; D=1.57; VP=0.39; H=1.57)"},
        {"ramp", std::make_shared<TFigRamp>(0, 0, 0, clWhite, 0, 100, 30, 12.34), "Ramp (L=100; D=30; VP=0; H=12.3)",
         "Ramp (L=3.94; D=1.18; VP=0; H=0.49)"},
        {"circle", std::make_shared<TFigVCylinder>(0, 0, clWhite, 12.5f), "Circ (D=25; VP=0; H=0)",
         "Circ (D=0.98; VP=0; H=0)"},
        {"polygon", std::shared_ptr<TFigure>(std::move(polygon)), "Poly (Pn=3; VP=0; H=7.3)", "Poly (Pn=3; VP=0; H=0.29)"},
        {"group without its accessory's height", std::shared_ptr<TFigure>(TFigGroup::FromMembers(std::move(members))),
         "Group (VP=0; H=25)", "Group (VP=0; H=0.98)"},
        {"text label", std::make_shared<TFigText2D>(nullptr, 0, 0, QStringLiteral("x"), QString(), 10), "Label", "Label"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The units are set for each description, since the case before leaves inches switched on.
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        EXPECT_EQ(FigureDescription(*c.figure), QString::fromUtf8(c.mm));
        Settings.UnitsMm = false;
        ApplyUnitFactor();
        EXPECT_EQ(FigureDescription(*c.figure), QString::fromUtf8(c.inch));
    }
    // The loop ends in inches, so millimetres are set again before the layer check. A layer name
    // given as the second argument is added after the description.
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    EXPECT_EQ(FigureDescription(*cases[0].figure, QStringLiteral("Hills")),
              QStringLiteral("Rect (A=1200; B=600; VP=0; H=50) in layer Hills"));
}

} // namespace FigureToolbarTest
