// Tests of the plan writers: the round trip through a file, the empty plan, the track-layer marker,
// the check value, the envelopes of file and clipboard text, and the atomic save.
#include "tests/layout/plan_file_fixture.h"

#include <numbers>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_roof.h"
#include "figures/fig_text.h"
#include "figures/fig_vcylinder.h"
#include "platform/paths.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "track/accessory_materials.h"
#include "track/curved_path.h"
#include "track/flex_path.h"
#include "track/ramp_rail.h"
#include "track/straight_path.h"
#include "track/stretch_rail.h"
#include "tests/layout/fake_plan_clipboard.h"

namespace PlanFileWriterTest {

using namespace PlanFileTest;

// The body lines (after the header, the version lines and the save stamp) up to the check value line.
QStringList BodyUpToCheckValue(const QStringList &lines)
{
    // Both indexes start at -1 so that a text without a body or without a check value line is told
    // apart from a match at index 0.
    qsizetype from = -1, to = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The first match wins. The save stamp starts with '#' too, so it is passed over like the
        // comment lines, and so is the second version line after it. The body therefore starts at
        // the first line of real content, such as a layer line.
        if (from < 0 && !line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1String("V=")))
            from = i;
        // The last match wins here, and the "# CS=" line itself stays outside the result. Picture
        // and train lines that follow the check value are left out as well.
        if (line.startsWith(QLatin1String("# CS=")))
            to = i;
    }
    // These have to be EXPECT checks: the ASSERT macros return without a value, which a function
    // returning a list can't do.
    EXPECT_GE(from, 0);
    EXPECT_GT(to, from);
    return lines.mid(from, to - from);
}

// The round-trip tests share one course: load a fixture into Plan, check what the reader made of
// it, then call ExpectSavedAsFixture. That call comes last because it puts another plan into Plan.
class TPlanRoundTripTest : public TPlanFileTest {
protected:
    // Saves the plan read from the fixture: the body must be the fixture's own text; read back into a
    // fresh plan and saved again, the file must be the same to the byte. Train-running mode reads and
    // writes the active routes.
    void ExpectSavedAsFixture(const QString &fixture, bool trainRunningMode = false)
    {
        // Plan must already hold the fixture, read in the same mode as given here. The two files,
        // a.olph and b.olph, stay in the test's folder, so a test can look into them afterwards. A
        // failing ASSERT leaves only this helper; the calling test runs on.
        const QString a = PathOf(QStringLiteral("a.olph"));
        Save(a, trainRunningMode);
        // Compared as one text, so that a failure shows the differing lines.
        EXPECT_EQ(BodyUpToCheckValue(PlainLines(a)).join(QLatin1Char('\n')).toStdString(),
                  BodyUpToCheckValue(PlanTextLines(ReadBytes(fixture))).join(QLatin1Char('\n')).toStdString());
        // Named pictures live outside the plan. Without this call the pictures of the first load
        // would still be there, and a file that had lost its own would go unnoticed.
        ClearNamedPictures();
        // This destroys the plan the caller has inspected. References and pointers to its pieces
        // and figures, taken before the call, dangle from here on.
        Plan = std::make_unique<TRailway>();
        const TPlanReadResult again = Shown(LoadPlanFromFile(*Plan, a, trainRunningMode));
        ASSERT_TRUE(again.Ok) << again.Error.toStdString();
        const QString b = PathOf(QStringLiteral("b.olph"));
        Save(b, trainRunningMode);
        // Comparing bytes covers what the body comparison leaves out: the header, the stamp, the
        // check value and the lines after it. It holds only as long as equal content is always
        // written as equal bytes.
        EXPECT_EQ(ReadBytes(a), ReadBytes(b));
        // A message shown by any load or save so far, the caller's included, fails the test here,
        // even when the texts agree.
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    }
};

// Heights read with pieces turn the track-heights display on, for a plan being opened and for pasted text
// alike; a text without heights leaves it as it is.
TEST_F(TPlanRoundTripTest, HeightsReadTurnTheTrackHeightsOnWhateverIsRead)
{
    ASSERT_TRUE(StoreNamedJpeg(QStringLiteral("brick"), JpegBytes()));
    // The fixture is taken as plain lines, so the same text can be fed to the reader with and
    // without its height lines, with no second fixture to keep in step.
    const QStringList lines = PlanTextLines(ReadBytes(KavroTest::FixturePath(QStringLiteral("layout/round_trip_plan.olph"))));
    QStringList withoutHeights;
    // Height lines are indented under their piece, hence the trim before the comparison.
    for (const QString &line : lines)
        if (!line.trimmed().startsWith(QLatin1String("RH|")))
            withoutHeights.append(line);
    // If the fixture ever lost its RH lines, both texts would be equal and the cases without
    // heights would no longer differ from those with them.
    ASSERT_LT(withoutHeights.size(), lines.size()) << "the fixture has heights";
    // Two modes times two texts give four cases. HeightsRead has to follow the text and not the
    // mode.
    for (const TPlanReadMode mode : {TPlanReadMode::Plan, TPlanReadMode::Paste}) {
        for (const bool heights : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(mode) << (heights ? " with heights" : " without heights"));
            TPlanReadOptions options;
            options.Mode = mode;
            // Each case reads into its own target, so pieces of an earlier case can't make the
            // check for pieces pass.
            TPlanReadTarget target;
            const TPlanReadResult result = Shown(ReadPlanLines(heights ? lines : withoutHeights, options, target));
            ASSERT_TRUE(result.Ok) << result.Error.toStdString();
            // Pieces must have been read in the cases without heights too; otherwise HeightsRead
            // could be false just because nothing was read.
            EXPECT_FALSE(target.Pieces.empty());
            EXPECT_EQ(result.HeightsRead, heights);
        }
    }
}

// The fixture's values are checked field by field before the save. A round trip alone would not
// notice a reader and a writer that agree on the same wrong meaning.
TEST_F(TPlanRoundTripTest, PlanTextRoundTripsThroughFilesUnchanged)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_plan.olph"));
    ASSERT_TRUE(StoreNamedJpeg(QStringLiteral("brick"), JpegBytes()));

    // Loading outside train-running mode matches the helper's default, so the two saves further
    // down run in that mode as well.
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, false));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(first.HeightsRead);
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    // What the reader made of the fixture.
    ASSERT_EQ(Plan->RailCount(), 3);
    // This reference points into Plan and is good only up to the ExpectSavedAsFixture call, which
    // replaces the plan.
    const TRail &signal = Plan->ReadRail(0);
    EXPECT_DOUBLE_EQ(signal.Joints[0].Z, 10.25);
    EXPECT_EQ(signal.Joints[1].Support, spPile);
    // The cast reads the code as a signed byte: the bit pattern 0xFD is 253 unsigned and -3
    // signed. Negative gap codes therefore compare the same whatever the signedness of the field.
    EXPECT_EQ(int8_t(signal.Joints[0].GapCode), -3);
    EXPECT_EQ(signal.Joints[0].Structure, 2);
    EXPECT_EQ(signal.Color, 0x0000FF);
    EXPECT_EQ(signal.Layer, 1);
    // The whole set of flags is compared, so an extra flag fails the test just as a missing one
    // does.
    EXPECT_EQ(signal.PropFlags, TRailProp::TaO | TRailProp::NoSleepers | TRailProp::Deg90DC);
    EXPECT_FLOAT_EQ(signal.Metrics.SecondTrackWidth, 0.8f);
    ASSERT_EQ(signal.AccessoryGroupCount(), 1);
    ASSERT_EQ(signal.Accessories[0].size(), 2u);
    EXPECT_EQ(signal.Accessories[0][0].Hint, QStringLiteral("Home signal"));
    EXPECT_EQ(signal.Accessories[0][1].Name, QStringLiteral("<RB3D>"));
    EXPECT_EQ(signal.MirrorLibrary, QStringLiteral("lib_a.lib"));
    EXPECT_EQ(Plan->ReadRail(2).Joints[1].Support, spArch);
    EXPECT_EQ(Plan->FigureCount(), 4);
    EXPECT_EQ(Plan->TrackLayerIndex(), 1);
    EXPECT_EQ(Plan->ReadFigure(1).Layer, 2);
    ASSERT_EQ(Plan->LayerCount(), 3);
    EXPECT_EQ(Plan->ActiveLayer(), 1);
    EXPECT_EQ(Plan->Layers()[2].Caption, QStringLiteral("Scenery"));
    EXPECT_FALSE(Plan->Layers()[2].Visible);
    EXPECT_EQ(Plan->Background().FileName, QStringLiteral("plan background.jpg"));
    EXPECT_FLOAT_EQ(Plan->Preferences().JoinDistanceTolerance, 1.5f);
    EXPECT_EQ(Plan->Baseboard().PointCount(), 4);

    // The embedded picture comes back from the file.
    ExpectSavedAsFixture(fixture);
    // The helper has cleared the named pictures before opening a.olph, so a picture found now can
    // only have come out of that file.
    ASSERT_NE(FindNamedPicture(QStringLiteral("brick")), nullptr);
    EXPECT_FALSE(TexturePicture(QStringLiteral("brick")).isNull()) << "the 3D texture takes the file's picture";
    // b.olph was written from the plan read back, so the picture line has survived a second save
    // as well.
    EXPECT_TRUE(PlainLines(PathOf(QStringLiteral("b.olph"))).contains(QStringLiteral("TImage|brick.jpg")));
}

// Every figure class, a group nested in a group with accessory figures inside, accessory figures of
// their own lines and standing for a library part, and the kinds kept line for line, on three layers
// and both sides of the track layer.
TEST_F(TPlanRoundTripTest, EveryFigureKindRoundTripsWithNestedGroupsAndAccessoryFigures)
{
    // The outline is a corner followed by steps from point to point: (70;80), then +4;0 to
    // (74;80), +0;4 to (74;84) and -4;0 to (70;84). The bounds checked at the end of the test rest
    // on these numbers.
    const QString tree = QStringLiteral(
        "TRailAccessory|Tree|<TREE>|1|||0|0|0|[70;80][4;0][0;4][-4;0]|1|1|1|0|9|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0");
    // A library entry is its key, an equals sign and the part's lines in Base64. The collection
    // has to be in place before the plan is read. Collection and key together give the reference
    // "objects/Tree" that is expected below.
    PutLibraryCollection(QStringLiteral("objects"),
                         {QStringLiteral("Tree=") + QString::fromLatin1(tree.toUtf8().toBase64())});
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_figures_plan.olph"));
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, false));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    // The classes stand in the order of the figures in the fixture, so the index here is the
    // figure's index in the plan. A figure added to the fixture needs its entry at the same place.
    const std::type_info *kinds[] = {&typeid(TFigRect),  &typeid(TFigHCylinder), &typeid(TFigRamp),
                                     &typeid(TFigPolygon), &typeid(TRoof), &typeid(TFigVCylinder),
                                     &typeid(TFigGroup), &typeid(TFigAcc), &typeid(TFigAcc),
                                     &typeid(TFigText2D)};
    // The loop below indexes kinds by figure, so a count that differs has to end the test before
    // it reads past the array.
    ASSERT_EQ(Plan->FigureCount(), int32_t(std::size(kinds)));
    for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
        SCOPED_TRACE(i);
        // typeid on the reference gives the exact class of the object. A dynamic_cast would also
        // accept a derived class and so hide a figure read as the wrong kind.
        EXPECT_EQ(typeid(Plan->ReadFigure(i)), *kinds[i]);
    }
    EXPECT_EQ(Plan->TrackLayerIndex(), 5);
    EXPECT_EQ(Plan->ReadFigure(0).Layer, 2);
    EXPECT_EQ(Plan->ReadFigure(1).Transparency, 25);
    EXPECT_EQ(Plan->ReadFigure(2).Transparency, 100);
    // The height is compared at float precision, since 12.3 has no exact binary form.
    EXPECT_FLOAT_EQ(float(Plan->ReadFigure(3).GetElevation()), 12.3f);
    const TFigure &group = Plan->ReadFigure(6);
    EXPECT_EQ(group.LeafCount(), 4);
    EXPECT_TRUE(group.Grounded);
    EXPECT_EQ(group.GetChild(0).GetChild(1).Layer, 1) << "the group's layer reaches its members";
    // The static_cast is not checked at run time: it relies on the fixture's having an accessory
    // figure as the third member of this group.
    EXPECT_EQ(static_cast<const TFigAcc &>(group.GetChild(2)).Holder->LibraryRef, QStringLiteral("objects/Tree"));
    // The loop above has compared the class of figures 7 and 8 with TFigAcc, which is what the
    // static_casts here and for tree2 count on.
    const auto &house = static_cast<const TFigAcc &>(Plan->ReadFigure(7));
    EXPECT_EQ(house.Records().size(), 2u);
    EXPECT_EQ(house.GetElevation(), 3.5);
    EXPECT_TRUE(house.Grounded);
    EXPECT_EQ(house.Records().front().Yaw, 15);
    const auto &tree2 = static_cast<const TFigAcc &>(Plan->ReadFigure(8));
    EXPECT_EQ(tree2.Holder->LibraryRef, QStringLiteral("objects/Tree"));
    double x1, y1, x2, y2;
    tree2.GetBounds(x1, y1, x2, y2);
    // The least X, 70, shows that the outline's brackets are steps from point to point. Taken as
    // offsets from the first corner, [-4;0] would give 66. The greatest Y is 80 + 4 = 84.
    EXPECT_NEAR(x1, 70, 1e-9) << "placed where the part's lines put it";
    EXPECT_NEAR(y2, 84, 1e-9);

    ExpectSavedAsFixture(fixture);
}

// Text labels under and over the track, on a layer, in a group, with the marks that cut fields ("|",
// ";"), quotes, non-ASCII text and a font that is not installed, come back as the same lines.
TEST_F(TPlanRoundTripTest, TextLabelsRoundTrip)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_labels_plan.olph"));
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, false));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    ASSERT_EQ(Plan->FigureCount(), 4);
    EXPECT_EQ(Plan->TrackLayerIndex(), 1);
    // A dynamic_cast to a reference throws std::bad_cast for another class, so a figure of the
    // wrong kind fails the test instead of being misread.
    const auto &track = dynamic_cast<const TFigText2D &>(Plan->ReadFigure(1));
    // The bar and the semicolon separate fields and coordinates in the plan's lines, yet they have
    // to come back unchanged in a label. A layer caption is treated differently: there a bar turns
    // into a slash.
    EXPECT_EQ(track.Text, QStringLiteral("Track | 3; \"Up\" & 'down' <fast> [x] L#|2"));
    EXPECT_EQ(track.Layer, 1);
    EXPECT_EQ(track.Color, 255);
    EXPECT_EQ(track.Angle, 90);
    const TFigure &group = Plan->ReadFigure(2);
    ASSERT_TRUE(group.IsGroup());
    const auto &greeting = dynamic_cast<const TFigText2D &>(group.GetChild(1));
    EXPECT_EQ(greeting.Text, QString::fromUtf8("Gr\u00FC\u00DFe \u2702 \u65E5\u672C $100 % 5"));
    EXPECT_EQ(greeting.FontSize, 1000);
    // The font's name is kept as text. Replacing it by an installed font while reading would
    // change the saved line.
    EXPECT_EQ(dynamic_cast<const TFigText2D &>(Plan->ReadFigure(3)).FontName, QStringLiteral("No Such Font"));
    ExpectSavedAsFixture(fixture);
}

// Roofs of every shape the chooser makes and more (an off-centre ridge, an angle past a turn, no colour),
// on layers, alone and inside groups nested two deep.
TEST_F(TPlanRoundTripTest, RoofsRoundTripAloneAndInGroups)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_roofs_plan.olph"));
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, false));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    ASSERT_EQ(Plan->FigureCount(), 6);
    // The pointer form lets ASSERT_NE end the test with a message, where the reference form used
    // elsewhere would throw.
    const auto *gable = dynamic_cast<const TRoof *>(&Plan->ReadFigure(1));
    ASSERT_NE(gable, nullptr);
    EXPECT_EQ(gable->Layer, 2);
    EXPECT_FLOAT_EQ(gable->RidgeTop, 55);
    EXPECT_TRUE(static_cast<const TRoof &>(Plan->ReadFigure(2)).HalfHipBack);
    const auto &offCentre = static_cast<const TRoof &>(Plan->ReadFigure(3));
    // The angle is kept as written. Reducing it by a whole turn, -390 + 360 = -30, would draw the
    // same roof but save another line, and the round trip would fail.
    EXPECT_EQ(offCentre.Angle, -390);
    EXPECT_EQ(offCentre.Color, clNone);
    EXPECT_EQ(offCentre.Transparency, 0) << "a roof's line carries no transparency";
    const TFigure &group = Plan->ReadFigure(4);
    ASSERT_TRUE(group.IsGroup());
    EXPECT_EQ(group.GetChild(1).FigureClass(), TFigureClass::Roof);
    EXPECT_EQ(group.GetChild(1).Layer, 1);
    const TFigure &outer = Plan->ReadFigure(5);
    // The outer group is counted through its nested group, and the next check reaches a roof two
    // levels down, so reading has to rebuild both levels.
    EXPECT_EQ(outer.LeafCount(), 3);
    EXPECT_EQ(outer.GetChild(0).GetChild(1).FigureClass(), TFigureClass::Roof);

    ExpectSavedAsFixture(fixture);
}

// Each piece's class is checked as well as its values, because a road and a track of the same
// shape could agree in length and joints and still be different classes.
TEST_F(TPlanRoundTripTest, FlexibleExtendableRampAndRoadPiecesRoundTrip)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_roads_plan.olph"));
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, false));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    ASSERT_EQ(Plan->RailCount(), 8);
    const auto *flex = dynamic_cast<const TFlexRail *>(&Plan->ReadRail(0));
    ASSERT_NE(flex, nullptr);
    EXPECT_TRUE(flex->Finished);
    EXPECT_EQ(flex->SectionCount(), 3);
    // Three sections add up: 100, then 360 · π / 6 ≈ 188.496, the length of an arc of radius 360
    // over 30°, then 50.5, together about 338.996. The tolerance is there because the sum involves
    // π.
    EXPECT_NEAR(flex->GetLength(), 100 + 360 * std::numbers::pi / 6 + 50.5, 1e-9);
    EXPECT_EQ(flex->Joints[0].Structure, 1);
    EXPECT_DOUBLE_EQ(flex->Joints[1].Z, 12.5);
    EXPECT_EQ(flex->Layer, 2);
    const auto *easement = dynamic_cast<const TFlexRail *>(&Plan->ReadRail(1));
    ASSERT_NE(easement, nullptr);
    EXPECT_EQ(easement->SectionCount(), 5);
    // Equality, not a bit test: the easement flag has to be the only one set.
    EXPECT_EQ(easement->PropFlags, TRailProp::Easement);
    const auto *ramp = dynamic_cast<const TRampRail *>(&Plan->ReadRail(2));
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->RampRises, (std::vector<double>{8, 6.5}));
    EXPECT_DOUBLE_EQ(ramp->Joints[1].Z, 34.5);
    const auto *extendable = dynamic_cast<const TStretchRail *>(&Plan->ReadRail(3));
    ASSERT_NE(extendable, nullptr);
    EXPECT_TRUE(extendable->Finished);
    EXPECT_DOUBLE_EQ(extendable->GetLength(), 155.5);
    EXPECT_EQ(int8_t(extendable->Joints[0].GapCode), 2);
    EXPECT_NE(dynamic_cast<const TStraightPath *>(&Plan->ReadRail(4)), nullptr);
    EXPECT_EQ(Plan->ReadRail(4).AccessoryGroupCount(), 2);
    EXPECT_NE(dynamic_cast<const TCurvedPath *>(&Plan->ReadRail(5)), nullptr);
    EXPECT_EQ(Plan->ReadRail(5).Joints[1].Support, spArch);
    // The flexible and extendable roads' sections carry copies of the roads' markings.
    const auto *road = dynamic_cast<const TFlexPath *>(&Plan->ReadRail(6));
    ASSERT_NE(road, nullptr);
    // The section loop and its indexes depend on this count, so it ends the test instead of only
    // reporting.
    ASSERT_EQ(road->SectionCount(), 3);
    EXPECT_EQ(road->Joints[0].Structure, 2);
    for (int32_t i = 0; i < road->SectionCount(); ++i)
        EXPECT_EQ(road->GetSection(i)->AccessoryGroupCount(), 2) << "section " << i;
    const auto *extendableRoad = dynamic_cast<const TStretchPath *>(&Plan->ReadRail(7));
    ASSERT_NE(extendableRoad, nullptr);
    EXPECT_TRUE(extendableRoad->Finished);
    EXPECT_DOUBLE_EQ(extendableRoad->GetLength(), 120);
    // An extended road has a single section, unlike the flexible road above with its three. The
    // section has to exist before its marking is looked at.
    ASSERT_EQ(extendableRoad->SectionCount(), 1);
    EXPECT_EQ(extendableRoad->GetSection(0)->AccessoryGroupCount(), 1);
    ASSERT_EQ(Plan->LayerCount(), 3);
    EXPECT_EQ(Plan->ActiveLayer(), 2);
    EXPECT_FLOAT_EQ(Plan->Preferences().JoinDistanceTolerance, 0.75f);

    ExpectSavedAsFixture(fixture);
}

// Every junction class in both hands, with active routes (written while trains run), heights, gap
// codes, layers, colours and accessories; turnouts and crossings are read in their normal form.
TEST_F(TPlanRoundTripTest, JunctionsRoundTrip)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_switchwork_plan.olph"));
    // The mode is switched on here and again in the helper call at the end, so the reads and the
    // saves all run under the same setting.
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, true));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    ASSERT_EQ(Plan->RailCount(), 12);
    const auto &right = dynamic_cast<const TStraightArrowRail &>(Plan->ReadRail(0));
    EXPECT_EQ(right.ActiveRoute, 1);
    EXPECT_EQ(right.GetLeadLength(), 30);
    EXPECT_EQ(right.Joints[2].Z, 10);
    ASSERT_EQ(right.AccessoryGroupCount(), 1);
    EXPECT_EQ(right.Accessories[0][0].Flip, 1);
    EXPECT_EQ(right.MirrorName, QStringLiteral("W15 L"));
    const auto &left = dynamic_cast<const TStraightArrowRail &>(Plan->ReadRail(1));
    EXPECT_EQ(left.GetCurveDirection(), 1);
    EXPECT_EQ(left.Layer, 1);
    const auto &curved = dynamic_cast<const TCurvedArrowRail &>(Plan->ReadRail(2));
    EXPECT_EQ(curved.ActiveRoute, 1);
    EXPECT_EQ(curved.Color, 0x00A0FF);
    EXPECT_EQ(curved.GetExtLength2(), 15);
    EXPECT_EQ(dynamic_cast<const TCurvedArrowRail &>(Plan->ReadRail(5)).Dir2, 1);
    const auto &crossing = dynamic_cast<const TCrossRail &>(Plan->ReadRail(7));
    EXPECT_EQ(crossing.Hand, 1);
    EXPECT_EQ(crossing.Joints[3].Structure, 2);
    // -1 means that no route is set, unlike the turnouts here, whose routes are numbers from 0 up.
    // Code that uses ActiveRoute as an index has to test for it first.
    EXPECT_EQ(crossing.ActiveRoute, -1);
    const auto &single = dynamic_cast<const TCrossArrowRail &>(Plan->ReadRail(8));
    EXPECT_EQ(single.ActiveRoute, 3);
    // The slot of a slip curve that this piece doesn't have stays null, so code that goes through
    // the curves has to allow for it.
    EXPECT_EQ(single.SlipCurve1, nullptr);
    const auto &twice = dynamic_cast<const TCrossArrowRail &>(Plan->ReadRail(9));
    EXPECT_EQ(twice.ActiveRoute, 2);
    EXPECT_EQ(twice.Joints[1].GapCode, 3);
    const auto &crossover = dynamic_cast<const TDoubleCrossoverRail &>(Plan->ReadRail(10));
    EXPECT_EQ(crossover.ActiveRoute, 1);
    EXPECT_EQ(crossover.Hand, 0);
    // An exact comparison works because the reader and the compiler both turn the decimal 61.5917
    // into the same nearest double. A value that had been calculated would need a tolerance.
    EXPECT_EQ(crossover.TrackSpacing, 61.5917);
    const auto &leftCrossover = dynamic_cast<const TDoubleCrossoverRail &>(Plan->ReadRail(11));
    EXPECT_EQ(leftCrossover.Hand, 1);
    EXPECT_EQ(leftCrossover.Color, 0x00A0FF);
    EXPECT_EQ(leftCrossover.Turnouts[3]->Color, 0x00A0FF) << "the turnouts draw in the piece's colour";

    ExpectSavedAsFixture(fixture, true);
}

// The turnouts built of whole turnouts: both hands, active routes (written while trains run), heights,
// gap codes, colours and mirror names; a three-way turnout is written with the points end's anchor.
TEST_F(TPlanRoundTripTest, TurnoutsOfTurnoutsRoundTrip)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_turnouts_plan.olph"));
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, true));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    ASSERT_EQ(Plan->RailCount(), 4);
    const auto &right = dynamic_cast<const TCurvedArrowRail2 &>(Plan->ReadRail(0));
    EXPECT_EQ(right.ActiveRoute, 1);
    // The route belongs to the whole piece, but the turnout inside it has to be set along with it,
    // or the piece would show one route and its part another.
    EXPECT_EQ(right.InnerTurnout->ActiveRoute, 1);
    EXPECT_EQ(right.Joints[2].Z, 10);
    EXPECT_EQ(right.MirrorName, QStringLiteral("BWI L"));
    EXPECT_EQ(right.GetStraightLength(), 64.6);
    const auto &left = dynamic_cast<const TCurvedArrowRail2 &>(Plan->ReadRail(1));
    EXPECT_EQ(left.GetCurveDirection(), 1);
    EXPECT_EQ(left.GetDivergingExtLength(), 30);
    EXPECT_EQ(left.SecondCurve->Color, 0x00A0FF);
    const auto &threeway = dynamic_cast<const TThreewayArrowRail &>(Plan->ReadRail(2));
    EXPECT_EQ(threeway.ActiveRoute, 2);
    // The numbers differ between the whole and its part: route 2 of the three-way turnout goes
    // with route 1 of its second turnout. Don't copy one into the other.
    EXPECT_EQ(threeway.Turnout2->ActiveRoute, 1);
    EXPECT_EQ(threeway.Anchor, 0);
    EXPECT_EQ(threeway.Joints[2].GapCode, 3);
    EXPECT_EQ(threeway.GetStraightLength2(), 124);
    const auto &leftFirst = dynamic_cast<const TThreewayArrowRail &>(Plan->ReadRail(3));
    EXPECT_EQ(leftFirst.GetCurveDirection(), 1);
    EXPECT_EQ(leftFirst.GetLeadLength2(), 10);
    EXPECT_EQ(leftFirst.ActiveRoute, 1);

    ExpectSavedAsFixture(fixture, true);
}

// Compound pieces with explicit and default routes, a route limit, their own mean length, a part with
// its own track system and accessories, heights, and a plain piece linked to one of them.
TEST_F(TPlanRoundTripTest, CompoundPiecesRoundTrip)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_rail_container_plan.olph"));
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, false));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    ASSERT_EQ(Plan->RailCount(), 3);
    const auto &turnout = dynamic_cast<const TRailContainer &>(Plan->ReadRail(0));
    // The routes are compared as whole lists, so a change in their order or in the order of the
    // numbers within one fails as well.
    EXPECT_EQ(turnout.Routes, (std::vector<TIntArray>{{0, 1, 0}, {0, 2, 1}}));
    EXPECT_EQ(turnout.RouteLimit, 1);
    EXPECT_EQ(turnout.AvgPartLength, 123.5);
    EXPECT_EQ(turnout.GetPart(1).Metrics.Gauge, 12);
    EXPECT_EQ(turnout.GetPart(1).AccessoryGroupCount(), 1);
    EXPECT_EQ(turnout.Joints[2].Z, 8);
    // The address is compared, not the content: the link has to lead to the very piece the plan
    // holds, not to a copy of it.
    EXPECT_EQ(turnout.Joints[1].Neighbour, &Plan->ReadRail(2));
    const auto &tracks = dynamic_cast<const TRailContainer &>(Plan->ReadRail(1));
    EXPECT_EQ(tracks.PartCount(), 3);
    // Default routes are held as a single list with the one entry -1, next to the explicit lists
    // of the first piece. Code that reads route entries as indexes has to catch this case first.
    EXPECT_EQ(tracks.Routes, std::vector<TIntArray>{{-1}});
    EXPECT_EQ(tracks.NotForTrains, 0);

    ExpectSavedAsFixture(fixture);
}

// Turntables are written as they lie, anchored at their start position: the closed positions listed
// turn with it when read, the bridge comes back at the position the simulation turned it to, and a
// piece at a position is linked there.
TEST_F(TPlanRoundTripTest, TurntablesRoundTripAnchoredWhereTheyLie)
{
    const QString fixture = KavroTest::FixturePath(QStringLiteral("layout/round_trip_turntable_plan.olph"));
    const TPlanReadResult first = Shown(LoadPlanFromFile(*Plan, fixture, true));
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();

    ASSERT_EQ(Plan->RailCount(), 3);
    const auto &table = dynamic_cast<const TTurntableRail &>(Plan->ReadRail(0));
    EXPECT_EQ(table.PositionCount, 24);
    EXPECT_EQ(table.StartJoint, 5);
    EXPECT_EQ(table.ActiveRoute, 9);
    EXPECT_EQ(table.RimJoints, 1);
    EXPECT_EQ(table.PitRimAllowance, 10);
    // Going through all 24 positions also proves that none is closed or linked by mistake.
    for (int32_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const TRail *neighbour = table.Joints[size_t(i)].Neighbour;
        // The fixture lists closed positions as counted from the start position 5: 3 + 5 = 8 and
        // 15 + 5 = 20. A closed position has the table itself as its neighbour, so code that
        // follows neighbours must expect a piece linked to itself.
        if (i == 8 || i == 20)
            EXPECT_EQ(neighbour, &table) << "listed 3 and 15, turned by the start position 5";
        else
            EXPECT_EQ(neighbour, i == 0 ? &Plan->ReadRail(1) : nullptr);
    }
    // Joint 9 is used because ActiveRoute is 9. The bridge's end lies 20 short of it, and the
    // distance is the same whichever way the bridge points. A bridge left at another position
    // would be at another distance.
    const TJunctionPoint &bridgeAt = table.Joints[9];
    EXPECT_NEAR(std::hypot(table.Bridge->Joints[0].X - bridgeAt.X, table.Bridge->Joints[0].Y - bridgeAt.Y), 20, 1e-6)
        << "the bridge lies at the position it was turned to";
    const auto &small = dynamic_cast<const TTurntableRail &>(Plan->ReadRail(2));
    EXPECT_EQ(small.RimJoints, 0);
    EXPECT_EQ(small.Joints[3].Structure, 2);
    EXPECT_EQ(small.Bridge->Color, 0x00A0FF);
    EXPECT_NEAR(small.GetCenter().Y, 75, 1e-9);

    ExpectSavedAsFixture(fixture, true);
}

// The expected lines spell out the whole frame, blank lines included, so any change to the layout
// of the file shows here first.
TEST_F(TPlanFileTest, EmptyPlanWritesTheFrameOfAPlan)
{
    const QString path = PathOf(QStringLiteral("empty.olph"));
    Save(path);
    // The version stands twice, before and after the stamp; BodyUpToCheckValue skips both. The
    // stamp is asked for after the save, so that it is the one just written.
    QStringList expected = {PlanFileHeader, QString(), QStringLiteral("V=2.0.2"), QString(), Plan->SaveStamp(),
                            QStringLiteral("V=2.0.2"), QString(), QStringLiteral("LID|0|2"), QString()};
    // The preference lines come from the writer's own function, so this test doesn't have to
    // change when a default does.
    expected += SplitPlanLines(WritePlanPreferenceLines(Plan->Preferences()));
    expected << QString() << QStringLiteral("TLES=1") << QString() << QStringLiteral("# CS=0") << QString()
             << PlanEndLine;
    EXPECT_EQ(PlainLines(path), expected);
    // The result has three outcomes: 0 means no zero byte, and -1 stands for a file that can't be
    // read, as the failed-save test shows. It must not be used as a plain yes or no.
    EXPECT_EQ(FileHasZeroByte(path), 0);
    // With true as second argument the whole plan is serialized, with false only the selection.
    // The size returned counts bytes, so it can be compared with the file on disk.
    EXPECT_TRUE(FileSizeIs(path, SerializePlanToText(*Plan, true, TMarkerMode::AtTrackLayer, false)));
}

// Layers and the background picture belong to the plan: a plan that no window listens to saves them and
// reads them back, an unset layer included.
TEST_F(TPlanFileTest, LayersAndBackgroundRoundTripWithoutWindows)
{
    Plan->ResetLayers(0);
    ASSERT_TRUE(Plan->RenameLayer(1, QStringLiteral("Bridges")));
    ASSERT_TRUE(Plan->SetLayerVisible(1, true));
    // Showing the layer and then hiding it leaves it explicitly hidden, which the file has to keep
    // apart from a layer that was never set.
    ASSERT_TRUE(Plan->SetLayerVisible(1, false)); // named and hidden
    ASSERT_TRUE(Plan->SetLayerVisible(2, true));  // shown
    // A bar would start a new field in the layer line, so it becomes a slash. This layer gets a
    // name but no visibility, which is written as state -1.
    ASSERT_TRUE(Plan->RenameLayer(4, QStringLiteral("Scenery | trees")));
    ASSERT_TRUE(Plan->SetActiveLayer(3));
    ASSERT_TRUE(Plan->SetBackground(TBackgroundRec{Dir.filePath(QStringLiteral("background.jpg")), 400.5, 300}));
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->GetRail(0)->SetLayer(1);
    const QString path = PathOf(QStringLiteral("layers.olph"));
    Save(path);
    EXPECT_TRUE(PlainLines(path).contains(QStringLiteral("LID|4|-1|Scenery / trees"))) << "unset, cleaned";

    // These are copies on purpose: the plan they come from is destroyed two statements later, and
    // references into it would dangle.
    const TLayers saved = Plan->Layers();
    const int32_t active = Plan->ActiveLayer();
    const TBackgroundRec background = Plan->Background();
    Plan = std::make_unique<TRailway>();
    const TPlanReadResult result = Shown(LoadPlanFromFile(*Plan, path, false));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    // Naming layer 4 has stretched the list to run from 0 to 4, which makes five entries, layers
    // without a name included.
    ASSERT_EQ(Plan->LayerCount(), 5);
    for (int32_t i = 0; i < Plan->LayerCount(); ++i) {
        SCOPED_TRACE(i);
        const TLayerRec &read = Plan->Layers()[size_t(i)];
        EXPECT_EQ(read.Named, saved[size_t(i)].Named);
        EXPECT_EQ(read.Visible, saved[size_t(i)].Visible);
        EXPECT_EQ(read.State, saved[size_t(i)].State);
        // Layer 1 alone was hidden. An unset layer, such as layer 4 with its state -1, counts as
        // visible.
        EXPECT_EQ(Plan->IsLayerVisible(i), i != 1);
    }
    EXPECT_EQ(Plan->LayerCaption(1), QStringLiteral("Bridges"));
    EXPECT_EQ(Plan->LayerCaption(4), QStringLiteral("Scenery / trees"));
    EXPECT_EQ(Plan->ActiveLayer(), active);
    EXPECT_EQ(Plan->Background(), background);
    EXPECT_EQ(Plan->ReadRail(0).Layer, 1);

    // Opening a plan without layer lines or background replaces both.
    TRailway other;
    // The other plan gets layers and a background first, so that the checks below show the read
    // replacing them and not just finding nothing.
    other.ResetLayers(0);
    other.SetBackground(background);
    const QString bare = PathOf(QStringLiteral("bare.olph"));
    // A plain text with header, one piece and bare line feeds opens as well: neither the
    // enciphered body nor version or end lines are required.
    WriteBytes(bare, (PlanFileHeader + QStringLiteral("\n\nTStraightRail|G1|1|100\n  SP|0|0|0|0\n")).toUtf8());
    ASSERT_TRUE(Shown(LoadPlanFromFile(other, bare, false)).Ok);
    EXPECT_EQ(other.LayerCount(), 1);
    EXPECT_EQ(other.Background().FileName, QString());
}

// Whether train-running mode is on is given to each read and write: only then is the trains list kept from
// before the read. Active routes and the trains are read and written in both, so that a plan saved
// outside the mode keeps them.
TEST_F(TPlanFileTest, RoutesAndTrainsAreReadAndWrittenInAndOutOfTrainRunningMode)
{
    const QString train = QStringLiteral("TTrain||||1|0|0|0|0");
    const QString car = QStringLiteral("  TRailcar|Loco|1|87|0|0|0");
    const QString source = PathOf(QStringLiteral("trains.olph"));
    // The train lines stand after the check value line, outside the part that describes pieces and
    // figures.
    WriteBytes(source, (PlanFileHeader + QStringLiteral("\n\nTStraightRail|G1|1|100\n  SP|0|0|0|0\n  AR|2\n\n# CS=0\n") +
                        train + QLatin1Char('\n') + car + QStringLiteral("\n# DRELM EOF\n"))
                           .toUtf8());
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "train-running mode" : "editing");
        // The marker line is set before each read. Afterwards it tells whether the old list was
        // kept or replaced, while the train from the file has to be there in both cases.
        TKeptTrainLines kept;
        kept.Append("# kept");
        Plan->SetKeptTrainLines(kept);
        ASSERT_TRUE(Shown(LoadPlanFromFile(*Plan, source, running)).Ok);
        EXPECT_EQ(Plan->ReadRail(0).ActiveRoute, 2);
        // In train-running mode the marker and the file's train stand side by side; in editing the
        // marker has to be gone.
        EXPECT_EQ(Plan->KeptTrainLines().Lines().contains(QStringLiteral("# kept")), running);
        EXPECT_TRUE(Plan->KeptTrainLines().Lines().contains(train));

        const QString path = PathOf(QStringLiteral("saved.olph"));
        ASSERT_GT(SavePlanToFile(*Plan, path, running).Size, 0);
        const QStringList lines = PlainLines(path);
        EXPECT_TRUE(lines.contains(QStringLiteral("  AR|2")));
        EXPECT_TRUE(lines.contains(train));
        EXPECT_TRUE(lines.contains(car));
    }
}

// The writer narrows ASCII lines in place and converts the others: names beyond ASCII (two-, three-
// and four-byte UTF-8, the last from a surrogate pair) between ASCII lines come back as written.
TEST_F(TPlanFileTest, TextsBeyondAsciiAreWrittenAsUtf8AmongAsciiLines)
{
    // Names of different width alternate with ASCII ones, so a wrong length shows up in the next
    // line too. "Weiche ÄÖÜ" has 10 UTF-16 units but 13 bytes, and the name with U+1F682 has 6
    // units but 8 bytes.
    const QString names[] = {QStringLiteral("G1"), QStringLiteral("Weiche \u00C4\u00D6\u00DC"), QStringLiteral("Plain"),
                             QStringLiteral("\u20AC 5 \u65E5\u672C"), QStringLiteral("Lok \U0001F682"), QStringLiteral("Last")};
    for (const QString &name : names) {
        // Pieces 100 long start 300 apart, so no two of them touch and get linked.
        Plan->AddRail(Straight(Plan->RailCount() * 300.0, 0, 0, 100));
        Plan->GetRail(Plan->RailCount() - 1)->Name = name;
    }
    Plan->ResetLayers(0);
    ASSERT_TRUE(Plan->RenameLayer(1, QStringLiteral("Br\u00FCcke")));
    const QByteArray payload = BuildPlanPayload(GatherPlanWriteInput(*Plan, true, TMarkerMode::AtTrackLayer, false));
    const QString text = QString::fromUtf8(payload);
    // fromUtf8 puts U+FFFD in place of malformed bytes, so a payload with a broken sequence would
    // not come out the same when encoded again.
    EXPECT_EQ(text.toUtf8(), payload) << "valid UTF-8";
    EXPECT_TRUE(text.contains(QStringLiteral("|Br\u00FCcke\r\n")));

    TRailway read;
    // The payload begins after the header line, so the header has to be put in front before the
    // text can be opened as a plan.
    ASSERT_TRUE(Shown(LoadPlanFromBytes(read, PlanFileHeader.toUtf8() + "\r\n" + payload, QStringLiteral("names.olph"), false)).Ok);
    ASSERT_EQ(read.RailCount(), int32_t(std::size(names)));
    for (int32_t i = 0; i < read.RailCount(); ++i)
        EXPECT_EQ(read.ReadRail(i).Name, names[i]);
    EXPECT_EQ(read.LayerCaption(1), QStringLiteral("Br\u00FCcke"));
}

// The writer is called with a hand-made input instead of a plan, so each combination of marker
// mode and figures can be set directly. The flag beside each figure says whether it lies over the
// tracks.
TEST_F(TPlanFileTest, TrackLayerMarkerGoesWhereTheModeSays)
{
    // The two records differ in position, so their order can be read from the lines. The cases
    // hold pointers to them, so both have to live as long as the loop.
    TKeptFigureRecord under({QStringLiteral("TFigRect||||1;1;0|1;1;1|0|0|0|0|0|0")});
    TKeptFigureRecord over({QStringLiteral("TFigRect||||2;2;0|1;1;1|0|0|0|0|0|0")});
    struct Case {
        const char *name;
        // At the track layer, the marker goes before the first figure flagged as over the tracks:
        // between the two for false and true, in front for true and true, and nowhere for false
        // and false. The other two modes ignore the flags.
        TMarkerMode mode;
        std::vector<TWriteFigure> figures;
        QStringList expected; // figure and marker lines in order
    } cases[] = {
        {"at the track layer", TMarkerMode::AtTrackLayer, {{&under, false}, {&over, true}},
         {under.Lines()[0], QStringLiteral("# -TL-"), over.Lines()[0]}},
        {"all under the tracks: no marker", TMarkerMode::AtTrackLayer, {{&under, false}, {&over, false}},
         {under.Lines()[0], over.Lines()[0]}},
        {"none under the tracks", TMarkerMode::AtTrackLayer, {{&under, true}, {&over, true}},
         {QStringLiteral("# -TL-"), under.Lines()[0], over.Lines()[0]}},
        {"before all", TMarkerMode::BeforeAll, {{&under, false}, {&over, true}},
         {QStringLiteral("# -TL-"), under.Lines()[0], over.Lines()[0]}},
        {"after all", TMarkerMode::AfterAll, {{&under, false}, {&over, true}},
         {under.Lines()[0], over.Lines()[0], QStringLiteral("# -TL-")}},
        {"after all without figures", TMarkerMode::AfterAll, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanWriteInput input;
        input.MarkerMode = c.mode;
        input.Figures = c.figures;
        QStringList found;
        // Everything else in the payload is filtered out, so changes to the frame of a plan don't
        // affect this test.
        for (const QString &line : SplitPlanLines(QString::fromUtf8(BuildPlanPayload(input))))
            if (line.startsWith(QLatin1String("TFig")) || line == QLatin1String("# -TL-"))
                found << line;
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(TPlanFileTest, CheckValueFollowsPositionLengthAndOrder)
{
    // Term of piece k: ((X/3 + Y/7 + Direction + Z) / 25 + Length / 5) · k / 10, joint 0's values.
    auto a = Straight(30, 70, 0, 100);   // joint 0 at (30, 70) facing 180°: (10 + 10 + 180) / 25 + 20 = 28
    // Written out: (1 + 1 + 180) / 25 = 7.28, and 50 / 5 = 10 more.
    auto b = Straight(3, 7, 0, 50);      // (1 + 1 + 180) / 25 + 10 = 17.28
    EXPECT_DOUBLE_EQ(TrackCheckValue(std::vector<const TRail *>{}), 0.0);
    // Pieces count from 1, so the factors are 0.1 and 0.2: 2.8 + 3.456 = 6.256. In the other order
    // the same pieces give 1.728 + 5.6 = 7.328, so reordering changes the value.
    EXPECT_NEAR(TrackCheckValue({a.get(), b.get()}), 2.8 + 17.28 * 0.2, 1e-12);
    EXPECT_NEAR(TrackCheckValue({b.get(), a.get()}), 1.728 + 28 * 0.2, 1e-12);
    TJunctionPoint raised;
    a->GetJoint(0, raised);
    // A height of 25 adds 25 / 25 = 1 to the term, and a tenth of that for the first piece: 29 /
    // 10 = 2.9.
    raised.Z = 25;
    a->SetJoint(0, raised);
    EXPECT_NEAR(TrackCheckValue({a.get()}), 2.8 + 0.1, 1e-12);
}

TEST_F(TPlanFileTest, FileAndClipboardEnvelopesOpenToTheSameVersionLine)
{
    Plan->AddRail(Straight(0, 0, 0, 100));
    Plan->AddRail(Straight(100, 0, 0, 50));
    Plan->GetRail(1)->SetLayer(0);
    // Only the second piece is selected, so the file has to hold two pieces and the copy one.
    Plan->SetRailSelected(1, true);
    // The plan clipboard keeps a pointer to this local recorder, which has to live through every
    // copy made below.
    TRecordingPlanClipboard clipboard;
    SetPlanClipboard(&clipboard);
    const QString path = PathOf(QStringLiteral("plan.olph"));
    Save(path);
    // Copying gives the selection to the clipboard and returns the length in bytes, which is
    // compared with the recorded text further down.
    const int64_t copied = SerializePlanToText(*Plan, false, TMarkerMode::AtTrackLayer, false);

    struct Case {
        const char *name;
        QByteArray bytes;
        QString envelopeVersion;
    } cases[] = {{"file", ReadBytes(path), QStringLiteral("V=2025 MRV=2.0.2")},
                 {"clipboard", clipboard.Text, QStringLiteral("V=2010 MRV=2.0.2")}};
    EXPECT_EQ(copied, clipboard.Text.size());
    EXPECT_EQ(Plan->PlanText.toUtf8(), clipboard.Text);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = PlanTextLines(c.bytes);
        ASSERT_GE(lines.size(), 6);
        // This has to be checked before deciphering, which changes the list in place: afterwards
        // the same line holds the plain version that the file and the copy share.
        EXPECT_EQ(lines[2], c.envelopeVersion);
        EXPECT_EQ(lines[4], PlanBodyMarker);
        // With true the first line is checked as well; a text without the plan header is refused,
        // as the last case of this test shows.
        EXPECT_TRUE(DecipherPlanBody(lines, true));
        EXPECT_EQ(lines.mid(0, 4), (QStringList{PlanFileHeader, QString(), QStringLiteral("V=2.0.2"), QString()}));
        EXPECT_TRUE(lines.contains(PlanEndLine));
    }
    // The copy holds the selected piece only, with no layer or preference lines, and its own stamp.
    QStringList copy = PlanTextLines(clipboard.Text);
    DecipherPlanBody(copy, true);
    EXPECT_EQ(copy.filter(QStringLiteral("TStraightRail|")).size(), 1);
    EXPECT_TRUE(copy.filter(QStringLiteral("LID|")).isEmpty());
    EXPECT_TRUE(copy.filter(QStringLiteral("PREF|")).isEmpty());
    // Index 4 follows the four lines compared above: header, blank, version, blank. The stamp is
    // therefore the first line of the deciphered body.
    EXPECT_EQ(copy[4], Plan->SaveStamp());
    EXPECT_NE(Plan->SaveStamp(), QStringLiteral("#@123test"));

    // A clipboard that refuses the text is reported through the optional message, so the caller
    // can decide how to show it.
    clipboard.Accept = false;
    std::optional<TCommandMessage> failure;
    SerializePlanToText(*Plan, false, TMarkerMode::AtTrackLayer, false, &failure);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Text, QStringLiteral("Copy to clipboard failed."));
    EXPECT_EQ(failure->Type, TMsgDlgType::mtError);

    QStringList plain = {PlanFileHeader, QString(), QStringLiteral("V=2.0.2")};
    EXPECT_FALSE(DecipherPlanBody(plain, true)) << "no marker: not an enciphered text";
    // This text does have the marker, so it is the foreign first line alone that makes the call
    // return false.
    QStringList other = {QStringLiteral("LIBNAME=x"), PlanBodyMarker};
    EXPECT_FALSE(DecipherPlanBody(other, true)) << "header check";
}

TEST_F(TPlanFileTest, FailedSaveLeavesThePreviousFileUntouched)
{
    const QString path = PathOf(QStringLiteral("kept.olph"));
    Save(path);
    const QByteArray before = ReadBytes(path);
    // The plan has to differ from the saved file, or an overwritten file could hold the same
    // content and the comparison below would prove nothing.
    Plan->AddRail(Straight(0, 0, 0, 100));

    // A vector text shorter than 16 characters makes the cipher fail: never an empty file.
    QFile config(QDir(DataFolder()).filePath(QStringLiteral("kavroplan.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("PlanBodyVectorText=short\n");
    config.close();
    const TPlanSaveResult failed = SavePlanToFile(*Plan, path, false);
    // The setting is removed before anything is checked, so that the later saves in this test work
    // with the normal vector again.
    config.remove();
    EXPECT_EQ(failed.Size, -1);
    EXPECT_FALSE(failed.Error.isEmpty());
    EXPECT_EQ(ReadBytes(path), before);

    // A missing folder isn't created; the save fails with the same -1. The next call tries a
    // target that is itself a folder.
    const TPlanSaveResult noFolder = SavePlanToFile(*Plan, PathOf(QStringLiteral("missing/x.olph")), false);
    EXPECT_EQ(noFolder.Size, -1);
    const TPlanSaveResult folder = SavePlanToFile(*Plan, Dir.path(), false);
    EXPECT_EQ(folder.Size, -1);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.olph")})
        << "no temporary file stays behind";

    // The same plan now saves and the bytes change, which confirms that the earlier failures had
    // something to lose.
    Save(path);
    EXPECT_NE(ReadBytes(path), before);
    // The two helpers report a missing file in different ways: this one returns -1, while
    // FileSizeIs throws.
    EXPECT_EQ(FileHasZeroByte(PathOf(QStringLiteral("none"))), -1);
    EXPECT_THROW(FileSizeIs(PathOf(QStringLiteral("none")), 0), EKavroError);
}

} // namespace PlanFileWriterTest
