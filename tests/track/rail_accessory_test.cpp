/*
 * Checks the operations on accessory groups that need no drawing: adding, mirroring, finding,
 * compacting, selecting and placing them, and working out their outline. A group is a list of
 * records in which record 0 also speaks for the rest, holding the kind, the turn and the rules for
 * placing. Points are kept relative to the piece's start joint as side and back, so tests give
 * offsets in that form and expect plan positions only from the outline and corner calls. Each test
 * builds its own rail, and many read the result through a reference to the stored group.
 */
#include "track/rail_accessory.h"

#include <gtest/gtest.h>

#include "tests/track/test_rail.h"

using TrackTest::TTestRail;

namespace {

// An enabled record with just its placing point, which is enough wherever only the position
// matters. Tests push further points themselves when the shape needs them.
TRailAccessory Record(double side, double back, uint8_t shape = asPolygon)
{
    TRailAccessory r;
    r.Shape = shape;
    r.Enabled = 1;
    r.Points = {{side, back}};
    return r;
}

class TRailAccessoryGroups : public TrackTest::TRailFixture {};

TEST_F(TRailAccessoryGroups, InitKeepsOnlyTheMotionKind)
{
    TRailAccessory r = Record(1, 2);
    r.Name = QStringLiteral("x");
    // Each field set here differs from its default, so a reset that forgot one of them would show
    // in the comparison.
    r.Fixed = 0;
    r.Texture.Planes = {0, 0, 0, 0, 1, 0};
    r.MotionKind = 3;
    InitRailAccessory(r);
    TRailAccessory fresh;
    // Set by hand, because it is the one field the reset leaves alone; without this line the two
    // records would differ.
    fresh.MotionKind = 3;
    EXPECT_EQ(r, fresh);
    // The comparison with a fresh record would also pass if both had wrong defaults, so the ones
    // other code depends on are pinned by value.
    EXPECT_EQ(r.Fixed, 1);
    EXPECT_EQ(r.Show2D, 1);
    EXPECT_EQ(r.Texture.Planes, (std::array<double, 6>{1, 0, 0, 1, 0, 0}));
}

// Mirroring while adding turns the sign of the side and of the rotation and leaves the back
// offset: (3, 4) becomes (-3, 4), and 30 degrees become -30.
TEST_F(TRailAccessoryGroups, AppendMirrorsUnlessTheGroupIsAVehicleBody)
{
    TTestRail rail;
    TRailAccessory r = Record(3, 4);
    r.Points.push_back({-1, 2});
    r.Rotation = 30;
    rail.AddAccessoryGroup(r, true);
    rail.AppendAccessory(r, true);
    for (const TRailAccessory &added : rail.GetAccessoryGroup(0)) {
        EXPECT_EQ(added.Points, (TCoords{{-3, 4}, {1, 2}}));
        EXPECT_EQ(added.Rotation, -30);
    }
    TRailAccessory body = r;
    body.Kind = QStringLiteral("<RB3D>");
    rail.AddAccessoryGroup(body, true);
    // This record has no kind of its own and asks to be mirrored. It stays as given because record
    // 0 of its group is a vehicle body, so the group decides, not the record.
    rail.AppendAccessory(r, true);
    for (const TRailAccessory &added : rail.GetAccessoryGroup(1)) {
        EXPECT_EQ(added.Points, r.Points);
        EXPECT_EQ(added.Rotation, 30);
    }
}

TEST_F(TRailAccessoryGroups, GroupAccessChecksIndexesAndRowCounts)
{
    TTestRail rail;
    rail.AddAccessoryGroup(Record(0, 0), false);
    const TRailAccessories source = {Record(0, 0), Record(1, 1), Record(2, 2)};
    // The second argument is both the first source row to copy and the number of records the group
    // must already hold. The group has one, so 2 is refused, and the next call shows that nothing
    // was added.
    EXPECT_THROW(rail.InsertAccessoryRows(source, 2, 0), EKavroError) << "the group must hold exactly 2 records";
    // Row 0 is already there; rows 1 and 2 are appended, which makes the group equal to the whole
    // source.
    rail.InsertAccessoryRows(source, 1, 0);
    EXPECT_EQ(rail.GetAccessoryGroup(0), source);
    EXPECT_THROW(rail.GetAccessoryGroup(1), EKavroError);
    EXPECT_THROW(rail.SetAccessoryGroup(0, {}), EKavroError);
    rail.GetAccessoryGroup(0)[1].Name = QStringLiteral("changed through the reference");
    EXPECT_EQ(rail.Accessories[0][1].Name, QStringLiteral("changed through the reference"));
}

// The flag must match the group's Enabled value. Group 0 would match a search for disabled groups
// but is passed over since it is not fixed either, so that search goes on to group 2.
TEST_F(TRailAccessoryGroups, FindAccessoryGroupSkipsGroupsNeitherFixedNorEnabled)
{
    TTestRail rail;
    TRailAccessory r = Record(0, 0);
    r.Kind = QStringLiteral("<CAR>");
    r.Fixed = 0;
    r.Enabled = 0;
    rail.AddAccessoryGroup(r, false); // 0: ignored
    r.Enabled = 1;
    rail.AddAccessoryGroup(r, false); // 1
    r.Enabled = 0;
    r.Fixed = 1;
    rail.AddAccessoryGroup(r, false); // 2
    EXPECT_EQ(rail.FindAccessoryGroup(QStringLiteral("<CAR>"), true), 1);
    EXPECT_EQ(rail.FindAccessoryGroup(QStringLiteral("<CAR>"), false), 2);
    EXPECT_EQ(rail.FindAccessoryGroup(QStringLiteral("<RB3D>"), true), -1);
}

TEST_F(TRailAccessoryGroups, CompactDropsOnlyTextsNoLongerNeeded)
{
    TTestRail rail;
    TRailAccessory r = Record(0, 0);
    r.Name = QStringLiteral("Group");
    r.Kind = QStringLiteral("k");
    r.Hint = QStringLiteral("h");
    r.ColourText2D = QStringLiteral("CLRED");
    r.Colour2D = clRed;
    r.FillColourText = QStringLiteral("CLBLUE");
    // -1 means the colour is still to be worked out, so its text is the only source and must
    // survive. The line colour above is already known and its text can go.
    r.FillColour = -1;
    rail.AddAccessoryGroup(r, false);
    rail.AppendAccessory(r, false);
    // Names and kinds in angle brackets are marks that code looks up, so they stay on records
    // after the first, where ordinary texts are dropped.
    r.Name = QStringLiteral("<LBD>");
    r.Kind = QStringLiteral("<CAR>");
    rail.AppendAccessory(r, false);
    rail.CompactAccessories();
    const TRailAccessories &g = rail.GetAccessoryGroup(0);
    EXPECT_EQ(g[0].Name, QStringLiteral("Group"));
    EXPECT_EQ(g[0].Hint, QStringLiteral("h"));
    EXPECT_EQ(g[1].Name, QString());
    EXPECT_EQ(g[1].Kind, QString());
    EXPECT_EQ(g[1].Hint, QString());
    EXPECT_EQ(g[2].Name, QStringLiteral("<LBD>"));
    EXPECT_EQ(g[2].Kind, QStringLiteral("<CAR>"));
    for (const TRailAccessory &x : g) {
        EXPECT_EQ(x.ColourText2D, QString()) << "resolved colour";
        EXPECT_EQ(x.FillColourText, QStringLiteral("CLBLUE")) << "unresolved colour";
    }
}

TEST_F(TRailAccessoryGroups, SelectingMarksRecordZeroAndDeselectingClearsThePick)
{
    TTestRail rail;
    rail.AddAccessoryGroup(Record(0, 0), false);
    rail.AppendAccessory(Record(0, 0), false);
    rail.Accessories[0][0].Picked = 1;
    // Only record 0 carries the selection, for the whole group. Selecting leaves an existing pick
    // alone, while deselecting clears both.
    rail.SetSelected(true);
    EXPECT_EQ(rail.Accessories[0][0].Selected, 1);
    EXPECT_EQ(rail.Accessories[0][1].Selected, 0);
    EXPECT_EQ(rail.Accessories[0][0].Picked, 1);
    rail.SetSelected(false);
    EXPECT_EQ(rail.Accessories[0][0].Selected, 0);
    EXPECT_EQ(rail.Accessories[0][0].Picked, 0);
}

TEST_F(TRailAccessoryGroups, MirroringAGroupTwiceRestoresIt)
{
    TTestRail rail;
    TRailAccessory poly = Record(2, 3);
    poly.Points.push_back({4, 5});
    poly.Rotation = 15;
    poly.Yaw = 40;
    TRailAccessory circle = Record(6, 7, asCircle);
    circle.Points.push_back({8, 9});
    circle.Points.push_back({-10, 80});
    TRailAccessory profile = Record(1, 0.5, asProfile2D);
    profile.Points.push_back({3, 4});
    profile.Points.push_back({5, 6});
    rail.AddAccessoryGroup(poly, false);
    rail.AppendAccessory(circle, false);
    rail.AppendAccessory(profile, false);
    // A copy, not a reference, because mirroring changes the stored group in place and the
    // original is needed at the end.
    const TRailAccessories original = rail.GetAccessoryGroup(0);

    rail.MirrorAccessoryGroup(0);
    const TRailAccessories &g = rail.GetAccessoryGroup(0);
    EXPECT_EQ(g[0].Points, (TCoords{{-2, 3}, {-4, 5}})) << "an outline mirrors every point";
    EXPECT_EQ(g[0].Rotation, -15);
    EXPECT_EQ(g[0].Yaw, -40);
    EXPECT_EQ(g[1].Points, (TCoords{{-6, 7}, {8, 9}, {-10, 80}})) << "a round shape mirrors its centre";
    // Only the side value of the third point changes sign, from 5 to -5; the first two points hold
    // measures for which a sign change would make no sense.
    EXPECT_EQ(g[2].Points, (TCoords{{1, 0.5}, {3, 4}, {-5, 6}})) << "a profile keeps its parameters";

    rail.MirrorAccessoryGroup(0);
    EXPECT_EQ(rail.GetAccessoryGroup(0), original);
}

// The start joint of a piece placed at the origin along +X points to −X; record offsets are then
// side = plan Y and back = −plan X.
TEST_F(TRailAccessoryGroups, PlaceAccessoryGroupTable)
{
    // Start is record 0's side and back before the move, Target a plan point, and Record0 and
    // Record1 the offsets expected afterwards. FixedX holds the side, FixedY the distance along
    // the track.
    struct Case {
        const char *Name;
        TCoord Start;
        uint8_t FixedX, FixedY, TurnOnCross;
        bool AssumePositive;
        TCoord Target;
        TCoord Record0;
        TCoord Record1;
        double Yaw;
    };
    // First row: target (30, 8) means side 8 and back -30, a shift of (3, -20), which takes record
    // 1 from (1, 1) to (4, -19). In the row that jumps sides, the held side 5 becomes -5, so the
    // shift is (-10, -20) and record 1 ends at (-9, -19).
    const Case cases[] = {
        {"moves both records", {5, -10}, 0, 0, 0, false, {30, 8}, {8, -30}, {4, -19}, 0},
        {"fixed along the track", {5, -10}, 0, 1, 0, false, {30, 8}, {8, -10}, {4, 1}, 0},
        {"fixed across the track", {5, -10}, 1, 0, 0, false, {30, 8}, {5, -30}, {1, -19}, 0},
        {"crossing without turn-on-cross", {5, -10}, 0, 0, 0, false, {30, -4}, {-4, -30}, {-8, -19}, 0},
        {"crossing turns the group", {5, -10}, 0, 0, 1, false, {30, -4}, {-4, -30}, {-8, -19}, 180},
        {"staying on the negative side", {-5, -10}, 0, 0, 1, false, {30, -3}, {-3, -30}, {-7, -19}, 0},
        {"negative side counts as crossed when assumed positive", {-5, -10}, 0, 0, 1, true, {30, -3}, {-3, -30}, {-7, -19}, 180},
        {"held across the track: jumps to the other side", {5, -10}, 1, 0, 1, false, {30, -4}, {-5, -30}, {-9, -19}, 180},
        {"held across the track, back again", {-5, -10}, 1, 0, 1, false, {30, 4}, {5, -30}, {1, -19}, 180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestRail rail(100, 0, 0, 0);
        TRailAccessory r0 = Record(c.Start.X, c.Start.Y);
        r0.FixedX = c.FixedX;
        r0.FixedY = c.FixedY;
        r0.TurnOnCross = c.TurnOnCross;
        rail.AddAccessoryGroup(r0, false);
        // Placed 4 less to the side and 11 further back than record 0. That distance must be the
        // same after every move, even when the group turns, because the turn is kept as a yaw and
        // not worked into the offsets.
        rail.AppendAccessory(Record(c.Start.X - 4, c.Start.Y + 11), false);
        rail.PlaceAccessoryGroup(0, c.AssumePositive, c.Target.X, c.Target.Y);
        const TRailAccessories &g = rail.GetAccessoryGroup(0);
        EXPECT_NEAR(g[0].Points[0].X, c.Record0.X, 1e-9);
        EXPECT_NEAR(g[0].Points[0].Y, c.Record0.Y, 1e-9);
        EXPECT_NEAR(g[1].Points[0].X, c.Record1.X, 1e-9);
        EXPECT_NEAR(g[1].Points[0].Y, c.Record1.Y, 1e-9);
        EXPECT_EQ(g[0].Yaw, c.Yaw);
    }
}

TEST_F(TRailAccessoryGroups, OutlineFollowsPivotRulesAndSkipsHiddenRecords)
{
    TTestRail rail(100, 0, 0, 0);
    TRailAccessory r0 = Record(10, 0); // 10 to the left of the start point
    r0.Points.push_back({0, -5});      // then 5 along the track
    rail.AddAccessoryGroup(r0, false);
    TRailAccessory hidden = Record(0, 0);
    hidden.Show2D = 0;
    rail.AppendAccessory(hidden, false);
    TRailAccessory ring = Record(0, -20, asCircle);
    ring.Points.push_back({3, 0});
    rail.AppendAccessory(ring, false);

    TCoordsArr outline;
    rail.GetAccessoryOutline(0, nullptr, outline);
    // Three records give two outlines: the hidden one is left out entirely, without an empty
    // entry, so positions in this list do not match record numbers.
    ASSERT_EQ(outline.size(), 2u);
    ASSERT_EQ(outline[0].size(), 2u);
    EXPECT_NEAR(outline[0][0].X, 0, 1e-9);
    EXPECT_NEAR(outline[0][0].Y, 10, 1e-9);
    EXPECT_NEAR(outline[0][1].X, 5, 1e-9);
    EXPECT_NEAR(outline[0][1].Y, 10, 1e-9);
    double minX, maxX, minY, maxY;
    rail.GetAccessoryCorners(0, nullptr, minX, maxX, minY, maxY);
    // The ring is sampled every 0.1 radian.
    EXPECT_NEAR(minX, 0, 1e-9);
    // The ring's centre lies at plan X 20 and its radius is 3, so it reaches furthest along the
    // track at 23, while the top edge comes from the polygon at 10.
    EXPECT_NEAR(maxX, 23, 1e-9);
    // The tolerance is wider here because no sample need fall exactly on the lowest point; one
    // 0.0124 radian away misses it by about 0.0002.
    EXPECT_NEAR(minY, -3, 1e-3);
    EXPECT_NEAR(maxY, 10, 1e-9);

    // A turned group pivots about record 0's point; its own offsets start there.
    rail.Accessories[0][0].Yaw = 90;
    // The list is filled anew on each call, not added to, so the same variable can be used again.
    rail.GetAccessoryOutline(0, nullptr, outline);
    EXPECT_NEAR(outline[0][0].X, 0, 1e-9);
    EXPECT_NEAR(outline[0][0].Y, 10, 1e-9);
    EXPECT_NEAR(outline[0][1].X, 0, 1e-9) << "the step now runs across the track";
    EXPECT_NEAR(outline[0][1].Y, 15, 1e-9);

    rail.Accessories[0][0].Enabled = 0;
    rail.GetAccessoryOutline(0, nullptr, outline);
    // Drawing treats this differently: there a disabled record 0 switches off its whole group,
    // while the outline still includes the ring.
    EXPECT_EQ(outline.size(), 1u) << "Enabled is held per record";
}

} // namespace
