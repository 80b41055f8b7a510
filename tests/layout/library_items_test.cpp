// Library items on the plan: parts dropped, accessory groups placed and stacked, road parts rescaled.
#include "layout/library_items.h"

#include "figures/fig_acc.h"
#include "foundation/translation.h"
#include "layout/part_palette.h"
#include "layout/plan_edit.h"
#include "layout/used_part_marks.h"
#include "tests/layout/library_fixture.h"
#include "track/curved_path.h"
#include "track/flex_rail.h"
#include "track/straight_path.h"

using namespace LibraryTest;

namespace LibraryItemsTest {

// An accessory library: boxes that stack as platforms ("<PL>") or as road layers ("<RSroad>"), made for 1:87.
const QString AccessoryLibrary = QStringLiteral(
    "LIBNAME=Objects\r\nLIBTYPE=A\r\nLIBPRODUCER=*\r\nLIBSCALENAME=*\r\nLIBSCALE=87\r\n"
    "!ObjDefs:\r\n"
    "TRailAccessory|Platform|Box|1|CLGRAY|CLSILVER|0|0|0|[0;0][40;0][0;20][-40;0]||1|1|0|10|0|0|0||||0|0|0|0|[FREE]|87\r\n"
    "  TSubAccessory|<SSS>|<PL>|1|||0|0|0|[0;0]||0|0|10|0|0|0|0||||0|0|0|0||87\r\n"
    "TRailAccessory|Tall|Box|1|CLGRAY|CLSILVER|0|0|0|[0;0][40;0][0;20][-40;0]||1|1|0|25|0|0|0||||0|0|0|0|[FREE]|87\r\n"
    "  TSubAccessory|<SSS>|<PL>|1|||0|0|0|[0;0]||0|0|25|0|0|0|0||||0|0|0|0||87\r\n"
    "TRailAccessory|Layer|Box|1|CLGRAY|CLSILVER|0|0|0|[0;0][40;0][0;20][-40;0]||1|1|0|5|0|0|0||||0|0|0|0|[FREE]|87\r\n"
    "  TSubAccessory|<SSS>|<RSroad>|1|||0|0|0|[0;0]||0|0|5|0|0|0|0||||0|0|0|0||87\r\n"
    "TRailAccessory|Lamp|Cylinder|1|CLBLACK|CLBLACK|0|0|0|[0;0][2;2]||1|1|0|30|0|0|0||||0|0|0|0|[FREE]|160\r\n"
    "  TSubAccessory|<SSS>|<PL>|1|||0|0|0|[0;0]||0|0|0|0|0|0|0||||0|0|0|0||160\r\n");

// Brings library parts onto a plan by dropping them at a point or by clicking accessory buttons,
// and checks where they land, how accessories stack, which undo steps and used marks result and
// how sizes follow the scale. Most tests write a library text and select it, which fills the
// model's part list; the commands then take an index into that list. An accessory here consists of
// two records, the object and a marker that tells how others stack on it, so a stack grows by two
// records with each click.
class TLibraryItemsTest : public TLibraryTest {
protected:
    void SetUp() override
    {
        TLibraryTest::SetUp();
        // The plan is made after the base set-up has reset the railway globals, and TearDown
        // releases it before the base class takes the library sources and settings down.
        Plan = std::make_unique<TRailway>();
    }
    void TearDown() override
    {
        Plan.reset();
        TLibraryTest::TearDown();
    }
    void SelectLibrary(const QString &text, const QString &file = QStringLiteral("a.lib"))
    {
        const QString lib = Folder(QStringLiteral("prog/Lib"));
        WriteLibrary(lib, file, text);
        ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
        // Index 0 is the file just written, as the temporary folder is new for each test and holds
        // no other library.
        Model.SelectLibrary(0, false);
        ASSERT_FALSE(Model.LibraryParts.empty());
    }
    // The cast throws when the figure is of another kind, which fails the test. Tests call this
    // again after each edit instead of keeping the reference.
    const TFigAcc &FigureAt(int32_t index) const { return dynamic_cast<const TFigAcc &>(Plan->ReadFigure(index)); }
    std::unique_ptr<TRailway> Plan;
};

} // namespace LibraryItemsTest

using namespace LibraryItemsTest;

TEST_F(TLibraryItemsTest, DroppingATrackPartPlacesASelectedCopyAtThePoint)
{
    SelectLibrary(TrackHeader(QStringLiteral("H0"), QStringLiteral("H0"), 87) +
                  QStringLiteral("TStraightRail|Long|L1|230.93\r\n  RP|[-TS]\r\nTFlexRail|Flex|F1|900|300|0\r\n"));
    // A selected piece is already on the plan, so that the drop has a selection to replace.
    Plan->AddRail(std::make_unique<TStraightPath>("Other", "", TRailMetrics(), TJunctionPoint(), 10, false));
    Plan->SetRailSelected(0, true);

    // The position is divided by the factor 2 and the last two values are subtracted: 250 / 2 - 10
    // = 115 and 100 / 2 + 20 = 70.
    const TPoint at = LibraryDropPoint(250, 100, 2.0, 10, -20);
    EXPECT_EQ(at, (TPoint{115, 70}));
    TLibraryItemResult result = PlaceDraggedLibraryItem(*Plan, Model, 0, at, clRed);
    ASSERT_TRUE(result.Done);
    const TRail &piece = Plan->ReadRail(result.RailIndex);
    TJunctionPoint start;
    piece.GetJoint(0, start);
    EXPECT_DOUBLE_EQ(start.X, 115);
    EXPECT_DOUBLE_EQ(start.Y, 70);
    EXPECT_EQ(piece.Color, clRed);
    // The flag comes from the RP line below the straight in the library text, so the copy carries
    // the part's own properties.
    EXPECT_EQ(piece.PropFlags, TRailProp::NoSleepers);
    EXPECT_TRUE(piece.Selected);
    EXPECT_FALSE(Plan->ReadRail(0).Selected) << "the drop replaces the selection";
    EXPECT_EQ(Plan->CurrentFreePoint(), -1);

    result = PlaceDraggedLibraryItem(*Plan, Model, 1, at, clNone);
    // A flex part arrives as a finished piece of one section, with the 900 from its library line
    // as its length.
    const auto &flex = dynamic_cast<const TFlexRail &>(Plan->ReadRail(result.RailIndex));
    EXPECT_TRUE(flex.Finished);
    EXPECT_EQ(flex.SectionCount(), 1);
    EXPECT_NEAR(flex.GetLength(), 900, 1e-9);
    // The library has two parts, so index 5 must be refused without placing anything.
    EXPECT_FALSE(PlaceDraggedLibraryItem(*Plan, Model, 5, at, clNone).Done);
}

TEST_F(TLibraryItemsTest, DroppedAccessoriesAreFreeAndTurnLeftOfTheOrigin)
{
    SelectLibrary(AccessoryLibrary);
    // This is the scale the dropped object is made for, so its size plays no part in the checks.
    Model.WorkingScale = 87;
    // The plan is not reset in between: the second drop happens with the first figure selected,
    // yet it gets a figure at its own point. Dropping places an object; it does not stack it as a
    // button click would.
    for (const int32_t x : {50, -50}) {
        SCOPED_TRACE(x);
        const TLibraryItemResult result = PlaceDraggedLibraryItem(*Plan, Model, 0, TPoint{x, 10}, clNone);
        ASSERT_TRUE(result.Done);
        const TFigAcc &figure = FigureAt(result.FigureIndex);
        EXPECT_NEAR(figure.PlacementPoint().X, x, 1e-9);
        EXPECT_NEAR(figure.PlacementPoint().Y, 10, 1e-9);
        EXPECT_EQ(figure.Layer, Plan->ActiveLayer());
        const TRailAccessory &first = figure.Records().front();
        EXPECT_EQ(first.Movable, 1);
        EXPECT_EQ(first.Free, 1);
        // Left of the origin the group crosses the holder's axis, and placing it turns it round; the
        // turn the drop gives it first undoes that: the object keeps the library's heading on both sides.
        EXPECT_DOUBLE_EQ(first.Yaw, 0);
        EXPECT_TRUE(figure.Selected);
    }
}

TEST_F(TLibraryItemsTest, StackingAddsTheHeightsOfTheStack)
{
    SelectLibrary(AccessoryLibrary);
    // The later counts are relative to this value, because no first snapshot was pushed here.
    const int32_t undo = Plan->UndoTop();
    // Nothing is selected yet, so the click places a new figure at the given point. The figure is
    // then selected, which is what makes the next clicks stack.
    TLibraryItemResult base = AccessoryButtonClick(*Plan, Model, 0, TCoord{100, 200});
    ASSERT_TRUE(base.Done);
    EXPECT_NEAR(FigureAt(base.FigureIndex).PlacementPoint().X, 100, 1e-9);
    EXPECT_NEAR(FigureAt(base.FigureIndex).PlacementPoint().Y, 200, 1e-9);
    EXPECT_EQ(Plan->UndoTop(), undo + 1);
    EXPECT_EQ(Model.UsedParts, QStringList{QStringLiteral("Platform")});

    // Two more platforms stack on the selected one, each where the first stands.
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 1, TCoord{0, 0}).Done);
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 0, TCoord{0, 0}).Done);
    EXPECT_EQ(Plan->FigureCount(), 1);
    // Records 0 and 1 are the first platform and its marker, 2 and 3 the tall one and its marker,
    // 4 and 5 the second platform and its marker.
    const TRailAccessories &stack = FigureAt(0).Records();
    EXPECT_EQ(stack[2].Points.front(), stack[0].Points.front());
    EXPECT_EQ(stack[4].Points.front(), stack[0].Points.front());
    ASSERT_EQ(stack.size(), 6u);
    // An object is raised by the sum of the markers below it: 10 for the tall platform, then 10 +
    // 25 = 35 for the last one.
    EXPECT_DOUBLE_EQ(stack[2].Elevation, 10) << "the tall platform stands on the first";
    EXPECT_DOUBLE_EQ(stack[3].Elevation, 25) << "markers keep their own height";
    EXPECT_DOUBLE_EQ(stack[4].Elevation, 35) << "the second platform stands on both markers";
    // The first record carries the name of the whole stack, with the newest object in front.
    EXPECT_EQ(stack[0].Name, QStringLiteral("Platform + Tall + Platform"));
    EXPECT_EQ(stack[0].Kind, QStringLiteral("Box"));
    EXPECT_EQ(Plan->UndoTop(), undo + 3);
}

// Placing and stacking are one step each: Undo takes back the stacked group alone, then the placed
// figure, and Redo brings both back.
TEST_F(TLibraryItemsTest, EachAccessoryClickIsOneStepThatUndoTakesBackWhole)
{
    SelectLibrary(AccessoryLibrary);
    // This snapshot of the empty plan is what the second Undo returns to; the two clicks then
    // bring the top from 0 to 2.
    Plan->PushUndo();
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 0, TCoord{100, 200}).Done);
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 1, TCoord{0, 0}).Done);
    ASSERT_EQ(FigureAt(0).Records().size(), 4u);
    EXPECT_EQ(Plan->UndoTop(), 2);

    ASSERT_TRUE(Plan->Undo());
    ASSERT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(FigureAt(0).Records().size(), 2u) << "the group before the stacking";
    EXPECT_EQ(FigureAt(0).Records()[0].Name, QStringLiteral("Platform"));
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->FigureCount(), 0);
    ASSERT_TRUE(Plan->Redo());
    ASSERT_TRUE(Plan->Redo());
    EXPECT_EQ(FigureAt(0).Records().size(), 4u);
}

// An accessory keeps its button's used mark while the plan holds it, stacked under another's name too; the
// figure deleted, both buttons lose it, and an undo that brings the figure back gives it back.
TEST_F(TLibraryItemsTest, AnAccessorysUsedMarkLastsWhileThePlanHoldsIt)
{
    SelectLibrary(AccessoryLibrary);
    Plan->PushUndo();
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 0, TCoord{100, 200}).Done);
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 1, TCoord{0, 0}).Done);
    ASSERT_EQ(FigureAt(0).Records()[0].Name, QStringLiteral("Tall + Platform")) << "the stack's name";
    // The keys stand in the order in which the objects were placed, not in the order of the
    // stack's name, and the comparisons below depend on it.
    const QStringList both{QStringLiteral("Platform"), QStringLiteral("Tall")};
    // Both objects are still held, so this first call must report nothing.
    FollowUsedPartMarks(Model, *Plan);
    EXPECT_TRUE(Model.UnheldParts.isEmpty());
    EXPECT_TRUE(Listener.UnusedKeys.isEmpty());

    {
        // The deletion is committed as one step, so that a single Undo below brings the whole
        // stack back.
        TPlanEdit edit(*Plan);
        Plan->SelectAll(TSelectWhat::Figures);
        Plan->DeleteSelection();
        edit.Commit(QStringLiteral("Delete"));
    }
    ASSERT_EQ(Plan->FigureCount(), 0);
    FollowUsedPartMarks(Model, *Plan);
    EXPECT_EQ(Listener.UnusedKeys, both);
    for (const QString &key : both)
        EXPECT_FALSE(ShowsUsedMark(Model, key)) << key.toStdString();

    ASSERT_TRUE(Plan->Undo());
    // Clears what was recorded before, so that the list compared below holds only the marks given
    // back after the undo.
    Listener.UsedKeys.clear();
    FollowUsedPartMarks(Model, *Plan);
    EXPECT_EQ(Listener.UsedKeys, both);
    for (const QString &key : both)
        EXPECT_TRUE(ShowsUsedMark(Model, key)) << key.toStdString();
}

TEST_F(TLibraryItemsTest, StackingRefusesOtherTypesAndScales)
{
    SelectLibrary(AccessoryLibrary);
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 0, TCoord{0, 0}).Done);
    const int32_t undo = Plan->UndoTop();
    struct Case {
        int32_t Tag;
        const char *Message;
    };
    // Part 2 has a road marker where the platform on the plan has a platform marker. Part 3 has
    // the matching marker but is made for 1:160 instead of 1:87, so it gets past the type check
    // and fails on scale.
    const Case cases[] = {{2, "Type mismatch."}, {3, "Scale mismatch."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message);
        // The placed platform stays selected through both rows, so each click is an attempt to
        // stack.
        const TLibraryItemResult result = AccessoryButtonClick(*Plan, Model, c.Tag, TCoord{0, 0});
        EXPECT_FALSE(result.Done);
        ASSERT_TRUE(result.Box);
        EXPECT_EQ(result.Box->Text, QString::fromLatin1(c.Message));
        EXPECT_EQ(result.Box->Type, TMsgDlgType::mtInformation);
        // A refusal leaves no trace: no record added to the group, no undo step and no separate
        // figure.
        EXPECT_EQ(FigureAt(0).Records().size(), 2u);
        EXPECT_EQ(Plan->UndoTop(), undo);
        EXPECT_EQ(Plan->FigureCount(), 1);
    }
}

TEST_F(TLibraryItemsTest, RoadLayersStackAlongTheRoad)
{
    SelectLibrary(AccessoryLibrary);
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 2, TCoord{0, 0}).Done);
    ASSERT_TRUE(AccessoryButtonClick(*Plan, Model, 2, TCoord{0, 0}).Done);
    // Road layers lie flat: the marker's value of 5 moves the second layer from y to y - 5, where
    // a platform's marker would have raised it, and the elevation stays 0.
    const TRailAccessories &stack = FigureAt(0).Records();
    ASSERT_EQ(stack.size(), 4u);
    EXPECT_DOUBLE_EQ(stack[2].Points.front().X, stack[0].Points.front().X);
    EXPECT_DOUBLE_EQ(stack[2].Points.front().Y, stack[0].Points.front().Y - 5) << "one layer further along";
    EXPECT_DOUBLE_EQ(stack[2].Elevation, 0);
    EXPECT_EQ(stack[2].OnTop, 0);
    EXPECT_EQ(stack[0].Kind, QStringLiteral("Box"));
}

TEST_F(TLibraryItemsTest, AccessoriesAreSizedForTheLibraryScale)
{
    TRailAccessories group(2);
    InitRailAccessory(group[0]);
    // This record keeps the scale it is initialised with. Its Y going from 4 to 2 shows that it
    // shrinks by the same factor as the first.
    InitRailAccessory(group[1]);
    group[0].Scale = 87;
    group[0].Points = {TCoord{10, 20}, TCoord{30, 40}, TCoord{50, 60}};
    group[0].Elevation = 8.7;
    group[1].Shape = asCircle;
    group[1].Points = {TCoord{1, 2}, TCoord{3, 4}, TCoord{5, 6}};
    // The factor is 87 / 174 = 0.5, so 50 becomes 25 and 8.7 becomes 4.35.
    AdaptAccessoryGroupToScale(group, 174);
    EXPECT_DOUBLE_EQ(group[0].Points[2].X, 25);
    EXPECT_DOUBLE_EQ(group[0].Elevation, 4.35);
    EXPECT_DOUBLE_EQ(group[1].Points[1].Y, 2);
    EXPECT_DOUBLE_EQ(group[1].Points[2].Y, 6) << "a circle's further values are no lengths";
    EXPECT_DOUBLE_EQ(group[1].Scale, 174);
    // The new scale is the divisor of that factor, so zero cannot be used and the group must stay
    // as it was.
    AdaptAccessoryGroupToScale(group, 0);
    EXPECT_DOUBLE_EQ(group[1].Scale, 174) << "no usable scale: left alone";
}

TEST_F(TLibraryItemsTest, RoadLibraryForAllScalesShrinksToTheWorkingScale)
{
    const QString roads = QStringLiteral(
        "LIBNAME=Roads\r\nLIBPRODUCER=*\r\nLIBSCALENAME=*\r\nLIBSCALE=87\r\nLIBISPATH=1\r\nLIBGAUGE=60\r\n"
        "LIBRAILWIDTH=70\r\nLIBSLEEPERWIDTH=80\r\n"
        "TStraightPath|Road|RS|200\r\n"
        "  TRailAccessoryPro2D|<CL>|Mark|1|CLWHITE|CLWHITE|0|0|0|[1;0][5;5][0;1]||1|1|0|0|0|0|0||||0|0|0|0||87\r\n"
        "TCurvedPath|Bend|RC|300|45|0\r\n"
        "  TRailAccessoryCircle|Lamp|Post|1|CLBLACK|CLBLACK|0|0|0|[10;-20][2;1][45;90]||1|1|0|30|0|0|0||||0|0|0|0||87\r\n");
    const QString lib = Folder(QStringLiteral("prog/Lib"));
    // This library only supplies the working scale of 160. The road library names no scale of its
    // own, and the tests rely on n.lib coming first, as index 0.
    WriteLibrary(lib, QStringLiteral("n.lib"), TrackHeader(QStringLiteral("N"), QStringLiteral("N"), 160));
    WriteLibrary(lib, QStringLiteral("roads.lib"), roads);
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    // The second pass guards against shrinking twice: the road must again measure 200 * 87 / 160 =
    // 108.75, not the 59.13 that scaling the shrunk part once more would give.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Model.SelectLibrary(0, false);
        Model.SelectLibrary(1, false);
        ASSERT_EQ(Model.LibraryParts.size(), 2u);
        const auto &road = dynamic_cast<const TStraightPath &>(*Model.LibraryParts[0]);
        EXPECT_NEAR(road.GetLength(), 200 * 87 / 160.0, 1e-9);
        EXPECT_DOUBLE_EQ(road.Metrics.Scale, 160);
        EXPECT_EQ(road.Metrics.ScaleName, QStringLiteral("1/160"));
        // The gauge is rounded to two decimals, 60 * 87 / 160 = 32.625 giving 32.63, while the
        // rail width below keeps its exact 70 * 87 / 160 = 38.0625.
        EXPECT_DOUBLE_EQ(road.Metrics.Gauge, 32.63);
        EXPECT_FLOAT_EQ(road.Metrics.RailWidth, 38.0625f);
        const TRailAccessory &mark = road.GetAccessoryGroup(0).front();
        EXPECT_DOUBLE_EQ(mark.Points[0].X, 1) << "a 2D profile keeps its first point";
        // From the second point on the profile shrinks, here from 5 to 2.71875.
        EXPECT_DOUBLE_EQ(mark.Points[1].X, 5 * 87 / 160.0);
        EXPECT_DOUBLE_EQ(mark.Points[2].Y, 87 / 160.0) << "a profile's further points are lengths too";
        const auto &bend = dynamic_cast<const TCurvedPath &>(*Model.LibraryParts[1]);
        EXPECT_NEAR(bend.Radius, 300 * 87 / 160.0, 1e-9);
        const TRailAccessory &lamp = bend.GetAccessoryGroup(0).front();
        // For the circle the first point shrinks too, from 10 to 5.4375, unlike the first point of
        // the 2D profile above.
        EXPECT_DOUBLE_EQ(lamp.Points[0].X, 10 * 87 / 160.0);
        EXPECT_DOUBLE_EQ(lamp.Points[1].X, 2 * 87 / 160.0);
        EXPECT_DOUBLE_EQ(lamp.Points[2].X, 45) << "a circle's third point is a sector, no length";
        EXPECT_DOUBLE_EQ(lamp.Height, 30 * 87 / 160.0);
    }
}
