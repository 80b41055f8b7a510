/** @file library_vehicle_test.cpp Vehicles built from rolling-stock library items: records converted to
 *  the track's scale per shape, the parameter record, wheelsets, the completeness and gauge tests, groups
 *  handed out to body and bogies, the last vehicle item, and what the cars of one item share. */
#include <gtest/gtest.h>

#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "tests/simulation/library_items.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

// The parameter record: reach 20 m, gaps 870 and 1740 mm, `speed` km/h, `wheelsets`, and when asked
// coupler heights of 870 and 957 mm.
TRailAccessory Parameters(float speed = 0, double wheelsets = 4, int32_t points = 4)
{
    // Point 0 holds the first value and the reach, point 1 the two gaps, point 2 speed and
    // wheelsets, point 3 the coupler heights. On a 1:87 track 870, 1740 and 957 come out as the
    // round 10, 20 and 11 the tests look for. Cutting the list to 3 points drops the heights;
    // cutting it to 2 drops speed and wheelsets as well.
    TCoords p = {{1, 20000}, {870, 1740}, {speed, wheelsets}, {870, 957}};
    p.resize(size_t(points));
    return ItemRecord(QStringLiteral("<RCM>"), asPolygon, p);
}

// A full-size item of standard gauge, 14 m long, with the groups given.
std::unique_ptr<TStraightRail> MakeItem(const std::vector<TRailAccessories> &groups)
{
    // The metrics stay at scale 1 even in the tests that give the records another scale, so the
    // expected lengths there follow the scale in the records and not this one.
    TRailMetrics m;
    m.Gauge = 1435;
    m.Scale = 1;
    auto item = std::make_unique<TStraightRail>(QStringLiteral("Coach@de:Wagen"), QStringLiteral("B4"), m,
                                                TJunctionPoint(), 14000, false);
    for (const TRailAccessories &g : groups)
        item->Accessories.push_back(g);
    return item;
}

// The order matters to the tests: the frame is record 1 and the parameters are record 2, which
// they overwrite, erase or edit by index, and a record pushed behind them becomes record 3. A
// speed above 0 makes the item a locomotive, which then needs label and marker groups as well.
TRailAccessories BodyGroup(float speed = 0)
{
    return {ItemOutline(QStringLiteral("Body")), ItemOutline(QStringLiteral("<FRM>")), Parameters(speed)};
}

// The name of the first record decides whether the group is a part group at all, and its kind then
// says which part. With a name other than "<PRT>" the group belongs to the body, whatever kind it
// carries.
TRailAccessories PartGroup(const QString &kind, const QString &name = QStringLiteral("<PRT>"))
{
    TRailAccessory first = ItemOutline(name, 2500);
    first.Kind = kind;
    return {first, ItemOutline(QStringLiteral("Axle"), 1000)};
}

// Only scale and gauge are replaced; the other metrics stay those of H0 track.
TRailMetrics TrackAt(double scale, double gauge)
{
    TRailMetrics m = H0();
    m.Scale = scale;
    m.Gauge = gauge;
    return m;
}

class TLibraryVehicleTest : public TStockTest {
protected:
    // Built as by the vehicle button, so each call also makes the item the last vehicle item, even
    // when no car comes of it. The default track, 1:87 with 16.5 mm, fits an item of 1435 mm
    // gauge, which leaves completeness to decide whether there is a car.
    TVehicleBuild Build(const TStraightRail &item, double scale = 87, double gauge = 16.5)
    {
        return Vehicles.BuildVehicleFromItem(item, TrackAt(scale, gauge), TLibraryVehicles::TItemUse::VehicleButton);
    }
    // One builder serves all builds of a test: the last vehicle item and the records shared
    // between cars are looked for across several calls.
    TLibraryVehicles Vehicles;
};

// Every length of a record becomes v / S × s0 (S the track's scale, s0 the item's); which outline points
// are lengths depends on the shape; the detail distance and motion lengths come in hundredths.
TEST_F(TLibraryVehicleTest, RecordsAreConvertedPerShape)
{
    struct Case {
        const char *What;
        uint8_t Shape;
        double ItemScale;
        // A true entry stands for both coordinates of its point. A false one means that the point
        // must come out with its values unchanged.
        std::vector<bool> Converted; // per outline point
    };
    const Case cases[] = {
        {"plain outline", asPolygon, 1, {true, true, true, true, true}},
        {"circle", asCircle, 1, {true, true, false, false, false}},
        {"cone", asCone, 1, {true, true, false, false, false}},
        {"sphere", asSphere, 1, {true, true, false, false, false}},
        {"2D profile", asProfile2D, 1, {true, true, false, false, false}},
        {"3D profile", asProfile3D, 1, {true, true, false, false, false}},
        {"spin object", asRevolution, 1, {true, true, false, false, true}},
        {"item at 1:10", asPolygon, 10, {true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Five points are given so that the spin object's last point can be told from the third
        // and fourth, which keep their values.
        TRailAccessory r = ItemRecord(QStringLiteral("<X>"), c.Shape, {{870, 1740}, {87, 174}, {8.7, 17.4}, {870, 0}, {-870, 87}},
                                      c.ItemScale);
        r.Elevation = 870;
        r.Height = 174;
        r.VehicleValue = 87;
        r.DetailDistance = 8700;
        // The whole body group takes the item's scale, not just the record under test, since the
        // length of the finished body is checked against that scale too.
        TRailAccessories body = BodyGroup();
        for (TRailAccessory &b : body)
            b.Scale = c.ItemScale;
        body.push_back(r);
        const std::unique_ptr<TStraightRail> item = MakeItem({body});
        const TVehicleBuild built = Build(*item);
        ASSERT_TRUE(built.Car);
        const TRailAccessory &out = std::as_const(*built.Car->Body).GetAccessoryGroup(0).at(3);
        // For an item at scale 1 the factor is 1/87: the elevation 870 becomes 10, and the detail
        // distance 8700 becomes 100 and then, in hundredths, 1. For the item at 1:10 the factor is
        // 10/87, and 870 becomes 100.
        const double f = c.ItemScale / 87;
        for (size_t i = 0; i < r.Points.size(); ++i) {
            const double k = c.Converted[i] ? f : 1;
            EXPECT_DOUBLE_EQ(out.Points[i].X, r.Points[i].X * k) << "point " << i;
            EXPECT_DOUBLE_EQ(out.Points[i].Y, r.Points[i].Y * k) << "point " << i;
        }
        EXPECT_DOUBLE_EQ(out.Elevation, 870 * f);
        EXPECT_DOUBLE_EQ(out.Height, 174 * f);
        EXPECT_FLOAT_EQ(out.VehicleValue, float(87 * f));
        EXPECT_FLOAT_EQ(out.DetailDistance, float(8700 * f * 0.01));
        // A converted record carries the track's scale, so its scale tells it apart from one still
        // as the library has it.
        EXPECT_EQ(out.Scale, 87);
        EXPECT_NEAR(built.Car->Body->GetLength(), 14000 * f, 1e-9);
    }
}

TEST_F(TLibraryVehicleTest, MotionLengthsAreConvertedPerKind)
{
    struct Case {
        uint8_t Kind;
        // One entry for each motion value; the check below runs over all values of the built
        // record, so a row must not be shorter than that.
        std::vector<bool> Converted;
    };
    // Kind 0 has one length, kind 1 two, and kinds 2 and 3 have the first three and the sixth.
    // Kind 4 has none, so all its values must stay 870.
    const Case cases[] = {
        {0, {true, false, false, false, false, false, false}},
        {1, {true, true, false, false, false, false, false}},
        {2, {true, true, true, false, false, true, false}},
        {3, {true, true, true, false, false, true, false}},
        {4, {false, false, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        TRailAccessory wheel = ItemOutline(QStringLiteral("Wheel"), 1000);
        wheel.MotionKind = c.Kind;
        wheel.Motion = {870, 870, 870, 870, 870, 870, 870};
        // The wheel's group does not begin with "<PRT>", so it goes to the body and is found there
        // as group 1.
        const std::unique_ptr<TStraightRail> item = MakeItem({BodyGroup(), {wheel}});
        const TVehicleBuild built = Build(*item);
        ASSERT_TRUE(built.Car);
        const TSpecData &m = std::as_const(*built.Car->Body).GetAccessoryGroup(1).at(0).Motion;
        // A converted value is 870 / 87 = 10, taken in hundredths: 0.1.
        for (size_t i = 0; i < m.size(); ++i)
            EXPECT_DOUBLE_EQ(m[i], c.Converted[i] ? 0.1 : 870) << "value " << i;
    }
}

// The parameter record is read, never converted; a list without point 3 gives coupler heights of 0, one
// of fewer than three points cannot give gaps, speed and wheelsets and fails.
TEST_F(TLibraryVehicleTest, ParametersWithAndWithoutCouplerHeights)
{
    struct Case {
        int32_t Points;
        bool Complete;
        float FrontHeight, RearHeight;
    };
    // The heights are 870 / 87 = 10 and 957 / 87 = 11. With three points the item is still
    // complete and both heights are 0.
    const Case cases[] = {{4, true, 10, 11}, {3, true, 0, 0}, {2, false, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Points);
        TRailAccessories body = BodyGroup();
        body[2] = Parameters(120, 4, c.Points);
        body.push_back(ItemOutline(QStringLiteral("After"), 8700));
        // The speed of 120 makes this a locomotive, so without the label and marker groups it
        // would be incomplete for a reason that has nothing to do with the number of points.
        const std::unique_ptr<TStraightRail> item =
            MakeItem({body, {ItemOutline(QStringLiteral("<LBD>"))}, {ItemOutline(QStringLiteral("<MRK>"))}});
        const TVehicleBuild built = Build(*item);
        EXPECT_EQ(built.DataComplete, c.Complete);
        if (!c.Complete) {
            EXPECT_FALSE(built.Car);
            continue;
        }
        ASSERT_TRUE(built.Car);
        const TRailcarParams &p = built.Car->Params;
        EXPECT_DOUBLE_EQ(p.ModelLength, 14000.0 / 87);
        // The reach stays at 20000, unlike the gaps below, which are brought to the track's scale:
        // 870 becomes 10 and 1740 becomes 20.
        EXPECT_DOUBLE_EQ(p.ReachRadius, 20000);
        EXPECT_DOUBLE_EQ(p.FirstValue, 1);
        EXPECT_DOUBLE_EQ(p.Reserved, 0);
        EXPECT_DOUBLE_EQ(p.PrototypeGauge, 1435);
        EXPECT_DOUBLE_EQ(p.Scale, 87);
        EXPECT_DOUBLE_EQ(p.ModelGauge, 16.5);
        EXPECT_FLOAT_EQ(p.FrontGapParam, 10);
        EXPECT_FLOAT_EQ(p.RearGapParam, 20);
        EXPECT_FLOAT_EQ(p.MaxSpeed, 120);
        // Prototype km/h become model mm/s: 120 km/h is about 33333 mm/s, and divided by 87 about
        // 383 mm/s.
        EXPECT_FLOAT_EQ(p.ModelMaxSpeed, float(120 * 1000.0 / 3600 * 1000 / 87));
        EXPECT_EQ(p.WheelsetCount, 4);
        EXPECT_FLOAT_EQ(p.FrontCouplerHeight, c.FrontHeight);
        EXPECT_FLOAT_EQ(p.RearCouplerHeight, c.RearHeight);
        // The frame index counts records within the body's first group, while the label and marker
        // indexes count groups of the body.
        EXPECT_EQ(p.FrameIndex, 1);
        EXPECT_EQ(p.LbdGroup, 1);
        EXPECT_EQ(p.MrkGroup, 2);
        EXPECT_FLOAT_EQ(built.Car->FrontCouplerGap, 10);
        const TRailAccessories &g0 = std::as_const(*built.Car->Body).GetAccessoryGroup(0);
        EXPECT_EQ(g0.at(2).Points, Parameters(120, 4, c.Points).Points) << "the parameter record keeps its values";
        EXPECT_EQ(g0.at(2).Scale, 1) << "and its scale";
        // Point 1 of an outline lies at minus its length, so 8700 gives -8700 / 87 = -100. This
        // shows that the parameter record does not end the conversion of the group.
        EXPECT_DOUBLE_EQ(g0.at(3).Points.at(1).Y, -100) << "a record after it is converted";
    }
}

TEST_F(TLibraryVehicleTest, WheelsetsRoundHalvesToEven)
{
    const struct {
        double Value;
        int32_t Wheelsets;
    } cases[] = {{2.5, 2}, {3.5, 4}, {4.4, 4}, {4.6, 5}, {1.5, 2}, {0.5, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        TRailAccessories body = BodyGroup();
        body[2] = Parameters(0, c.Value);
        const std::unique_ptr<TStraightRail> item = MakeItem({body});
        const TVehicleBuild built = Build(*item);
        EXPECT_EQ(built.DataComplete, c.Wheelsets >= 1);
        if (built.Car) {
            EXPECT_EQ(built.Car->Params.WheelsetCount, c.Wheelsets);
        }
    }
}

// What completeness asks: the parameters, a frame in the body's first group, and on a locomotive label
// and marker groups on the body; an item already at the track's scale is not read at all.
TEST_F(TLibraryVehicleTest, CompletenessCases)
{
    const TRailAccessory frame = ItemOutline(QStringLiteral("<FRM>"));
    const TRailAccessories label = {ItemOutline(QStringLiteral("<LBD>"))};
    const TRailAccessories marker = {ItemOutline(QStringLiteral("<MRK>"))};
    const TRailAccessories loco = BodyGroup(100);
    const TRailAccessories car = BodyGroup(0);
    TRailAccessories noFrame = car;
    noFrame.erase(noFrame.begin() + 1);
    TRailAccessories noFirstValue = car;
    // Each of these copies spoils a single value of a car that is otherwise complete, so a failure
    // can only come from that value.
    noFirstValue[2].Points[0].X = 0;
    TRailAccessories noReach = car;
    noReach[2].Points[0].Y = 0;
    TRailAccessories reverseSpeed = car;
    reverseSpeed[2].Points[2].X = -5;
    // 87 is the scale of the track that Build uses by default.
    TRailAccessories atTrackScale = car;
    for (TRailAccessory &r : atTrackScale)
        r.Scale = 87;
    TRailAccessories bogieWithFrame = PartGroup(QStringLiteral("<FB>"));
    bogieWithFrame.push_back(frame);
    TRailAccessories bogieWithLabel = PartGroup(QStringLiteral("<RB>"));
    bogieWithLabel.push_back(ItemOutline(QStringLiteral("<LBD>")));
    // "<ROOF>" names no bogie, so this part group stays with the body and its label counts, unlike
    // the label in the "<RB>" group.
    TRailAccessories otherPartWithLabel = PartGroup(QStringLiteral("<ROOF>"));
    otherPartWithLabel.push_back(ItemOutline(QStringLiteral("<LBD>")));

    struct Case {
        const char *What;
        std::vector<TRailAccessories> Groups;
        bool Complete;
    };
    // Where the bogie group comes first, the frame lies in the item's second group but in the
    // body's first. What counts is the place after the groups are handed out, not the order in the
    // item.
    const Case cases[] = {
        {"a car", {car}, true},
        {"a car needs no label or marker", {car, PartGroup(QStringLiteral("<FB>"))}, true},
        {"without a frame", {noFrame}, false},
        {"frame in a later body group", {noFrame, {frame}}, false},
        {"frame after the bogie groups in the first body group", {PartGroup(QStringLiteral("<FB>")), car}, true},
        {"frame in a bogie group", {noFrame, bogieWithFrame}, false},
        {"first value 0", {noFirstValue}, false},
        {"reach 0", {noReach}, false},
        {"negative speed", {reverseSpeed}, false},
        {"at the track's scale already", {atTrackScale}, false},
        {"a locomotive with label and marker", {loco, label, marker}, true},
        {"a locomotive without label", {loco, marker}, false},
        {"a locomotive without marker", {loco, label}, false},
        {"label in a bogie group", {loco, marker, bogieWithLabel}, false},
        {"label in a part group of the body", {loco, marker, otherPartWithLabel}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const std::unique_ptr<TStraightRail> item = MakeItem(c.Groups);
        const TVehicleBuild built = Build(*item);
        EXPECT_EQ(built.DataComplete, c.Complete);
        EXPECT_EQ(bool(built.Car), c.Complete);
    }
}

TEST_F(TLibraryVehicleTest, GaugeCases)
{
    struct Case {
        double Scale, Gauge;
        const char *ScaleList;
        bool Fits;
        double ModelGauge;
    };
    // The model gauge follows from 1435 / scale: 1435 / 76 = 18.88 gives 18.9. A track of 18.2 mm
    // is about 0.96 of that and fits, one of 16.5 mm is about 0.87 and does not. A scale list lets
    // its own pair of scale and gauge through, such as 1:76 on 16.5 mm, but the model gauge stays
    // 18.9; 1:32 on 40.9 mm gains nothing from "G29>>I".
    const Case cases[] = {
        {87, 16.5, "", true, 16.5},
        {76, 16.5, "", false, 18.9},
        {76, 16.5, "OO>>HO", true, 18.9},
        {87, 16.5, "OO>>HO", true, 16.5},
        {76, 18.2, "", true, 18.9},
        {450, 3.0, "", true, 3.1},       // 3.2 would give 0.9375
        {160, 9.0, "", true, 9.0},
        {87, 12.0, "", false, 16.5},
        {29, 45.0, "", false, 49.5},
        {29, 45.0, "G29>>I", true, 49.5},
        {32, 40.9, "G29>>I", false, 44.8},
        {29, 40.0, "G29>>I", false, 49.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "1:" << c.Scale << " gauge " << c.Gauge << " " << c.ScaleList);
        TRailAccessories body = BodyGroup();
        body[0].ScaleList = QString::fromLatin1(c.ScaleList);
        const std::unique_ptr<TStraightRail> item = MakeItem({body});
        const TVehicleBuild built = Build(*item, c.Scale, c.Gauge);
        // Completeness and gauge are reported apart: an item on the wrong track is still complete,
        // it only gives no car.
        EXPECT_TRUE(built.DataComplete);
        EXPECT_EQ(built.GaugeFits, c.Fits);
        // Read from the last vehicle item because that has the model gauge even where no car was
        // built.
        EXPECT_DOUBLE_EQ(Vehicles.LastVehicleItem().ModelGauge, c.ModelGauge);
        if (c.Fits) {
            ASSERT_TRUE(built.Car);
            EXPECT_DOUBLE_EQ(built.Car->Params.ModelGauge, c.ModelGauge);
        } else {
            EXPECT_FALSE(built.Car);
        }
    }
}

// Groups whose first record is "<PRT>" go to the bogie its second text names, any other to the body,
// in item order; label and marker indexes count the body's groups.
TEST_F(TLibraryVehicleTest, GroupsAreHandedToBodyAndBogies)
{
    // The third record shows that a bogie receives its whole group and not only the two records
    // each part group starts with.
    TRailAccessories front = PartGroup(QStringLiteral("<FB>"));
    front.push_back(ItemOutline(QStringLiteral("Wheel"), 1000));
    // Of the item's eight groups, numbers 1, 3 and 5 go to the bogies. The rest become body groups
    // 0 to 4, so the label moves from 2 to 1 and the marker from 6 to 3.
    const std::unique_ptr<TStraightRail> item =
        MakeItem({BodyGroup(80), front, {ItemOutline(QStringLiteral("<LBD>"))}, PartGroup(QStringLiteral("<RB>")),
                  PartGroup(QStringLiteral("<ROOF>")), PartGroup(QStringLiteral("<CB>")),
                  {ItemOutline(QStringLiteral("<MRK>"))}, PartGroup(QStringLiteral("<FB>"), QStringLiteral("Step"))});
    // Set on the item beforehand, so that the 0 found on the built body can only come from the
    // builder.
    item->GetAccessoryGroup(6)[0].OnTop = 1;
    const TVehicleBuild built = Build(*item);
    ASSERT_TRUE(built.Car);
    const TRailcar &car = *built.Car;
    EXPECT_EQ(car.Name, item->Name);
    EXPECT_EQ(car.PartNumber, item->PartNumber);
    EXPECT_EQ(car.Body->Name, item->Name);

    auto firstNames = [](const TRail &part) {
        QStringList names;
        for (const TRailAccessories &g : part.Accessories)
            names << g[0].Name + QLatin1Char('/') + g[0].Kind;
        return names.join(QLatin1Char(' '));
    };
    EXPECT_EQ(firstNames(*car.Body), QStringLiteral("Body/ <LBD>/ <PRT>/<ROOF> <MRK>/ Step/<FB>"));
    EXPECT_EQ(car.Params.LbdGroup, 1);
    EXPECT_EQ(car.Params.MrkGroup, 3);
    EXPECT_EQ(std::as_const(*car.Body).GetAccessoryGroup(3)[0].OnTop, 0) << "the marker is not drawn on top";
    const struct {
        const TBogieRec *Slot;
        const char *Kind;
    } bogies[] = {{&car.FrontBogie, "<FB>"}, {&car.RearBogie, "<RB>"}, {&car.CentreBogie, "<CB>"}};
    for (const auto &bogie : bogies) {
        SCOPED_TRACE(bogie.Kind);
        ASSERT_TRUE(bogie.Slot->Piece);
        const TStraightRail &piece = *bogie.Slot->Piece;
        EXPECT_EQ(firstNames(piece), QStringLiteral("<PRT>/") + QLatin1String(bogie.Kind));
        EXPECT_EQ(piece.PropFlags, TRailProp::VehiclePart);
        // A bogie piece has a length of 5 of its own, not one worked out from the item's 14000.
        EXPECT_DOUBLE_EQ(piece.GetLength(), 5);
        EXPECT_TRUE(piece.Name.isEmpty());
        EXPECT_EQ(piece.Joints[0].Neighbour, nullptr);
    }
    EXPECT_EQ(car.FrontBogie.Piece->GetAccessoryGroup(0).size(), 3u);
    EXPECT_EQ(car.Body->PropFlags, TRailProp::VehiclePart);
    // The item has no group for couplers; the car gets both all the same.
    ASSERT_TRUE(car.FrontCoupler && car.RearCoupler);
    EXPECT_EQ(car.FrontCoupler->GetAccessoryGroup(0)[0].Name, QStringLiteral("CplF"));
    EXPECT_EQ(car.RearCoupler->GetAccessoryGroup(0)[0].Name, QStringLiteral("CplR"));
    EXPECT_EQ(std::as_const(*car.Body).GetAccessoryGroup(0).at(1).Name, QStringLiteral("<FRM>"));
}

// The button's item becomes the last vehicle item before the tests; the repeat command builds it at the
// scale of its own track; the plan file's reader leaves it alone. The library's item never changes.
TEST_F(TLibraryVehicleTest, LastVehicleItem)
{
    EXPECT_FALSE(Vehicles.LastVehicleItem().HasItem());
    // With no item to repeat, the command gives an incomplete result.
    EXPECT_FALSE(Vehicles.BuildVehicleFromLastItem(TrackAt(87, 16.5)).DataComplete);

    const std::unique_ptr<TStraightRail> coach = MakeItem({BodyGroup()});
    // Compared at the end, after builds for two scales, so a builder that converted the library's
    // records in place would be found out.
    const TAccessories before = coach->Accessories;
    // The 12 mm track is far too narrow for the item's 16.5 mm, so no car comes of this build
    // although the data are complete.
    ASSERT_TRUE(Build(*coach, 87, 12).DataComplete);
    const TLastVehicleItem &last = Vehicles.LastVehicleItem();
    EXPECT_TRUE(last.HasItem()) << "an item that fails the gauge test still is the last";
    EXPECT_EQ(last.Name, coach->Name);
    EXPECT_EQ(last.PartNumber, coach->PartNumber);
    EXPECT_DOUBLE_EQ(last.Length, 14000);
    EXPECT_DOUBLE_EQ(last.PrototypeGauge, 1435);
    // The gauge the item has at 1:87, not the 12 mm of the track it was tried on.
    EXPECT_DOUBLE_EQ(last.ModelGauge, 16.5);
    EXPECT_EQ(last.Groups[0][0].Scale, 1) << "kept as the library has it";

    // The item is converted afresh from its full-size records: 14000 / 160 = 87.5 mm long, and
    // 1435 / 160 = 8.97 gives a gauge of 9.
    const TVehicleBuild again = Vehicles.BuildVehicleFromLastItem(TrackAt(160, 9));
    ASSERT_TRUE(again.Car);
    EXPECT_EQ(again.Car->Name, coach->Name);
    EXPECT_DOUBLE_EQ(again.Car->Body->GetLength(), 14000.0 / 160);
    EXPECT_DOUBLE_EQ(again.Car->Params.ModelGauge, 9);

    TRailAccessories other = BodyGroup();
    // A front gap of 20 instead of 10 tells the wagon from the coach in the cars built below.
    other[2].Points[1].X = 1740;
    const std::unique_ptr<TStraightRail> wagon = MakeItem({other});
    wagon->SetName(QStringLiteral("Wagon"));
    const TVehicleBuild read =
        Vehicles.BuildVehicleFromItem(*wagon, TrackAt(87, 16.5), TLibraryVehicles::TItemUse::PlanFile);
    ASSERT_TRUE(read.Car);
    EXPECT_FLOAT_EQ(read.Car->Params.FrontGapParam, 20);
    EXPECT_EQ(Vehicles.LastVehicleItem().Name, coach->Name);
    EXPECT_EQ(Vehicles.BuildVehicleFromLastItem(TrackAt(87, 16.5)).Car->Params.FrontGapParam, 10);
    EXPECT_EQ(coach->Accessories, before);
}

// Cars of one item share their records, also once placed, coupled and moved: only the records a car
// changes (turning wheels, selection) become its own. A changed item or other coupler colours give new
// records.
TEST_F(TLibraryVehicleTest, CarsOfOneItemShareTheirRecords)
{
    TRailAccessory wheel = ItemOutline(QStringLiteral("Wheel"), 1000);
    wheel.MotionKind = 0;
    wheel.Motion = {870, 0};
    const std::unique_ptr<TStraightRail> item = MakeItem({BodyGroup(), {wheel}, PartGroup(QStringLiteral("<FB>"))});
    auto train = std::make_unique<TTrain>(QString(), QString());
    // The middle car is put in the other way round.
    for (int32_t i = 0; i < 3; ++i)
        train->AddCar(Build(*item).Car, i == 1 ? -1 : 1);
    TStraightRail *s = Track.Straight(J(0, 0, 0), 3000);
    // Only the first car is placed by hand; the others get their places from Compute. The move
    // then turns the wheels, which is what must part the wheel records of the cars.
    ASSERT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, 1500, false));
    ASSERT_TRUE(train->Compute());
    ASSERT_TRUE(train->Move(10));
    const TRailcar &first = *train->GetCar(0);
    const TRailcar &a = *train->GetCar(1);
    const TRailcar &b = *train->GetCar(2);
    // The const references take the reading form of GetAccessoryGroup, as a check for sharing has
    // no need of a group it may change.
    auto shares = [](const TRail &x, const TRail &y, int32_t group) {
        return x.GetAccessoryGroup(group).SharesWith(y.GetAccessoryGroup(group));
    };
    EXPECT_TRUE(shares(*a.Body, *b.Body, 0));
    EXPECT_FALSE(shares(*a.Body, *b.Body, 1)) << "each car turns its own wheels";
    EXPECT_TRUE(shares(*a.FrontBogie.Piece, *b.FrontBogie.Piece, 0));
    // The couplers between the cars show the coupled look, shared by all of them.
    for (int32_t group : {0, 1}) {
        SCOPED_TRACE(group);
        // As the middle car is reversed, its front coupler meets the front of the last car and its
        // rear coupler the rear of the first, so both comparisons are between coupled ends.
        EXPECT_TRUE(shares(*a.FrontCoupler, *b.FrontCoupler, group));
        EXPECT_TRUE(shares(*a.RearCoupler, *first.RearCoupler, group));
    }
    EXPECT_FALSE(ShowsFreeLook(*a.FrontCoupler));
    // The last car's outer end has no neighbour and keeps the free look.
    EXPECT_TRUE(ShowsFreeLook(*CouplerTowards(b, false)));

    // A car built after the others were moved still gets the same body records as they have.
    const std::unique_ptr<TRailcar> again = Build(*item).Car;
    EXPECT_TRUE(shares(*again->Body, *a.Body, 0));
    Settings.FreeCouplers2DColor = clRed;
    const std::unique_ptr<TRailcar> red = Build(*item).Car;
    EXPECT_EQ(std::as_const(*red->FrontCoupler).GetAccessoryGroup(0)[0].FillColour, clRed);
    // The item is changed in place under the same name and part number, so these alone must not
    // decide whether earlier records are used again. The new height comes out as 870 / 87 = 10.
    item->GetAccessoryGroup(0)[0].Height = 870;
    const std::unique_ptr<TRailcar> changed = Build(*item).Car;
    EXPECT_DOUBLE_EQ(std::as_const(*changed->Body).GetAccessoryGroup(0)[0].Height, 10);
}

// Vehicles built from one item are vehicles of their own: two locomotives of the same item stand in the
// locomotive list as two, each with its own button, and a copy of either (an undo step) keeps its place.
TEST_F(TLibraryVehicleTest, LocomotivesOfOneItemAreListedEachOnItsOwn)
{
    const std::unique_ptr<TStraightRail> item =
        MakeItem({BodyGroup(90), {ItemOutline(QStringLiteral("<LBD>"))}, {ItemOutline(QStringLiteral("<MRK>"))}});
    TRollingStock stock{ProgramRunMode()};
    // The places are 3000 mm apart and each locomotive is about 161 mm long, so the two stand well
    // clear of each other.
    TStraightRail *s = Track.Straight(J(0, 0, 0), 6000);
    std::vector<TRailcar *> locos;
    for (double at : {1000.0, 4000.0}) {
        auto train = std::make_unique<TTrain>(QString(), QString());
        std::unique_ptr<TRailcar> loco = Build(*item).Car;
        ASSERT_NE(loco, nullptr);
        // The pointer is noted before the car is handed to its train. The train and then the stock
        // own it, so these pointers hold only as long as the stock keeps its trains.
        locos.push_back(loco.get());
        train->AddCar(std::move(loco), 1);
        ASSERT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, at, false));
        stock.AddTrain(std::move(train));
    }
    EXPECT_NE(locos[0]->Id, locos[1]->Id);
    // The list is rebuilt after both trains are in the stock and names the locomotives in the
    // order of their trains.
    stock.RebuildLocoList();
    ASSERT_EQ(stock.LocoCount(), 2);
    EXPECT_EQ(stock.GetLoco(0), locos[0]);
    EXPECT_EQ(stock.GetLoco(1), locos[1]);
}

} // namespace
