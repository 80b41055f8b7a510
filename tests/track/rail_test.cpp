/*
 * Checks what a rail piece does with its joints: heights and supports, links to neighbours,
 * matching by position and direction, and what happens to them under copying, rotating and
 * mirroring. The cases run on TTestRail pieces with known joints, often with Joints written
 * directly to set up a state before one call is made. A link is a pair of Neighbour pointers, one
 * on each piece, and a joint whose Neighbour is its own piece marks a closed end. Tables of named
 * cases hold the tolerance limits.
 */
#include "track/rail.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/track/test_rail.h"

using TrackTest::J;
using TrackTest::TTestRail;

namespace {

class TRailJoints : public TrackTest::TRailFixture {};

TEST_F(TRailJoints, SetAllHeightsAdjustsSupports)
{
    struct Case {
        const char *Name;
        double Z;
        uint8_t Before;
        uint8_t After;
    };
    const Case cases[] = {
        {"zero clears a support", 0, spArch, spNone},
        {"height gives a solid support where none", 10, spNone, spSolid},
        {"height keeps an arch", 10, spArch, spArch},
        {"height keeps a pile", 10, spPile, spPile},
        {"negative height leaves the support", -5, spPile, spPile},
        {"negative height leaves none", -5, spNone, spNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestRail rail;
        // Both joints start with the same support, so the loop below can expect one result for the
        // whole piece.
        for (TJunctionPoint &j : rail.Joints)
            j.Support = c.Before;
        rail.SetAllHeights(c.Z);
        for (const TJunctionPoint &j : rail.Joints) {
            // The height is stored as given, without rounding, so an exact comparison is right
            // even for the negative values.
            EXPECT_EQ(j.Z, c.Z);
            EXPECT_EQ(j.Support, c.After);
        }
    }
}

TEST_F(TRailJoints, HeightsRoundTripAndTravelWithLinksOnlyWithKeepHeights)
{
    TTestRail rail, other;
    rail.SetHeights({{5, spSolid}, {12.5, spPile}});
    EXPECT_EQ(rail.GetHeights(), (THeights{{5, spSolid}, {12.5, spPile}}));

    rail.Joints[0].Neighbour = &other;
    rail.Joints[0].GapCode = 3;
    // The link to other moves from joint 0 to joint 1 together with gap code 3, and joint 0
    // receives the empty link and code 0 that joint 1 had.
    rail.SwapJointLinks(0, 1);
    EXPECT_EQ(rail.Joints[1].Neighbour, &other);
    EXPECT_EQ(rail.Joints[0].Neighbour, nullptr);
    EXPECT_EQ(rail.Joints[1].GapCode, 3) << "the gap code travels with its link";
    EXPECT_EQ(rail.Joints[0].GapCode, 0);
    EXPECT_EQ(rail.Joints[0].Z, 5) << "heights stay without KeepHeights";

    // With KeepHeights set, height and support move along with the link. This second swap brings
    // the link back to joint 0 but exchanges the heights, so the list reads 12.5 then 5.
    rail.KeepHeights = 1;
    rail.SwapJointLinks(0, 1);
    EXPECT_EQ(rail.Joints[0].Neighbour, &other);
    EXPECT_EQ(rail.GetHeights(), (THeights{{12.5, spPile}, {5, spSolid}}));
}

TEST_F(TRailJoints, RotatingLinksMovesNeighbourAndGapCode)
{
    TTestRail rail, a, b;
    rail.Joints[0].Neighbour = &a;
    rail.Joints[0].GapCode = 1;
    rail.Joints[1].Neighbour = &b;
    rail.Joints[1].GapCode = 2;
    rail.RotateLinksForward();
    // With two joints, one step forward exchanges the links: b with code 2 comes to joint 0 and a
    // with code 1 to joint 1. The step back restores the start.
    EXPECT_EQ(rail.GetLinks(), (TLinks{{&b, 2}, {&a, 1}}));
    rail.RotateLinksBackward();
    EXPECT_EQ(rail.GetLinks(), (TLinks{{&a, 1}, {&b, 2}}));
}

// Joints are matched by signed differences: two ends on opposite sides of an axis are as far apart
// as they look, whatever their distances from the axis.
TEST_F(TRailJoints, FindMatchingJointTable)
{
    struct Case {
        const char *Name;
        std::vector<TJunctionPoint> Joints;
        TJunctionPoint Record;
        bool AnyJoint;
        bool FirstLinked;
        int32_t Expected;
    };
    // The joint faces 180, so a record fits it when facing 0: two pieces meet with their ends
    // pointing in opposite directions.
    const TJunctionPoint j0 = J(10, 20, 180);
    // The limits are exclusive: a joint exactly 2 mm or 2 degrees off, or 0.25 in height, no
    // longer matches. The angle is compared across the wrap, so 358.1 counts as 1.9 degrees off 0.
    // A record facing the same way matches only when it practically is the joint; 179.5 against
    // 180 fails although it lies within the angle limit. In the last two cases a joint at the
    // record's own position beats an earlier one 1 mm away, while of two joints 1 mm away the
    // lower index wins.
    const Case cases[] = {
        {"exact opposite", {j0}, J(10, 20, 0), false, false, 0},
        {"1.9 mm further out in X", {j0}, J(11.9, 20, 0), false, false, 0},
        {"1.9 mm nearer in X", {j0}, J(8.1, 20, 0), false, false, 0},
        {"2 mm in X is outside", {j0}, J(12, 20, 0), false, false, -1},
        {"1.9 mm in Y", {j0}, J(10, 18.1, 0), false, false, 0},
        {"2.1 mm in Y is outside", {j0}, J(10, 22.1, 0), false, false, -1},
        {"across the X axis", {J(-1.9, 50, 0)}, J(1.9, 50, 180), false, false, -1},
        {"across the Y axis", {J(50, -1.9, 90)}, J(50, 1.9, 270), false, false, -1},
        {"far across an axis", {J(-5, 0, 0)}, J(5, 0, 180), false, false, -1},
        {"near the axis on both sides within the tolerance", {J(-0.5, 0, 0)}, J(0.5, 0, 180), false, false, 0},
        {"height 0.24 apart", {j0}, J(10, 20, 0, 0.24), false, false, 0},
        {"height 0.25 apart", {j0}, J(10, 20, 0, 0.25), false, false, -1},
        {"1.9 degrees off opposite", {j0}, J(10, 20, 1.9), false, false, 0},
        {"exactly the angle tolerance off", {j0}, J(10, 20, 2), false, false, -1},
        {"off opposite the other way", {j0}, J(10, 20, 358.1), false, false, 0},
        {"equal direction: the joint itself", {j0}, j0, false, false, 0},
        {"nearly equal direction", {j0}, J(10, 20, 179.5), false, false, -1},
        {"linked joint, free joints only", {j0}, J(10, 20, 0), false, true, -1},
        {"linked joint, any joint", {j0}, J(10, 20, 0), true, true, 0},
        {"the near-exact pass wins over an earlier close joint", {J(9, 0, 180), J(10, 0, 180)}, J(10, 0, 0), false, false, 1},
        {"the second pass takes the first close joint", {J(9, 0, 180), J(11, 0, 180)}, J(10, 0, 0), false, false, 0},
    };
    // Distance 2 mm and angle 2 degrees; the values in the table above are chosen around these two
    // limits.
    const TJoinLimits limits{2, 2};
    TTestRail other;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestRail rail;
        rail.Joints = c.Joints;
        // Linked joints are skipped unless AnyJoint is set; other merely serves as the linked
        // piece.
        if (c.FirstLinked)
            rail.Joints[0].Neighbour = &other;
        EXPECT_EQ(rail.FindMatchingJoint(c.Record, c.AnyJoint, limits), c.Expected);
    }
}

// Without a plan's tolerances a piece matches at the built-in ones; a plan hands its own.
TEST_F(TRailJoints, MatchingTakesThePlanTolerancesItIsHanded)
{
    TTestRail rail;
    rail.Joints = {J(0, 0, 180)};
    // 4 mm lies outside the built-in distance but inside the plan's 5 mm below.
    EXPECT_EQ(rail.FindMatchingJoint(J(4, 0, 0), false), -1);
    TJoinLimits plan = DefaultJoinLimits();
    plan.Distance = 5;
    EXPECT_EQ(rail.FindMatchingJoint(J(4, 0, 0), false, plan), 0);
    // Distance and angle are separate limits: widening the distance to 5 leaves a joint 4 degrees
    // off opposite unmatched until the angle limit is raised to 7.5.
    EXPECT_EQ(rail.FindMatchingJoint(J(0, 0, 4), false, plan), -1);
    plan.Angle = 7.5;
    EXPECT_EQ(rail.FindMatchingJoint(J(0, 0, 4), false, plan), 0);
}

TEST_F(TRailJoints, PlanMatchingNeedsOppositeFreeJoints)
{
    const TJoinLimits limits{2, 2};
    TTestRail rail, other;
    rail.Joints = {J(10, 20, 180)};
    // X and Y are tested separately. The record is 1.9 mm off on both axes, about 2.69 mm in a
    // straight line, and still matches at a limit of 2.
    EXPECT_EQ(rail.FindMatchingJointPlan(J(11.9, 18.1, 0), limits), 0);
    EXPECT_EQ(rail.FindMatchingJointPlan(J(10, 20, 180), limits), -1) << "no equal-direction case";
    EXPECT_EQ(rail.FindMatchingJointPlan(J(-10, 20, 0), limits), -1);
    rail.Joints[0].Neighbour = &other;
    EXPECT_EQ(rail.FindMatchingJointPlan(J(10, 20, 0), limits), -1);
    // JointIndexAt looks a joint up by itself, so the link that hides it from
    // FindMatchingJointPlan doesn't matter here.
    EXPECT_EQ(rail.JointIndexAt(rail.Joints[0]), 0) << "a linked joint still finds itself";
}

TEST_F(TRailJoints, ConnectJointLinksBothSides)
{
    // Piece a runs from (0,0) to (100,0) and b from (100,0) to (150,0), so a's joint 1 meets b's
    // joint 0. Piece c starts at x = 300 and touches neither.
    TTestRail a(100, 0, 0, 0);
    TTestRail b(50, 100, 0, 0);
    TTestRail c(50, 300, 0, 0);
    // A missing partner is an ordinary failure that returns false, unlike a bad joint index, which
    // throws.
    EXPECT_FALSE(a.ConnectJoint(1, nullptr));
    EXPECT_FALSE(a.ConnectJoint(0, &b)) << "joint 0 lies elsewhere";
    ASSERT_TRUE(a.ConnectJoint(1, &b));
    EXPECT_EQ(a.Joints[1].Neighbour, &b);
    EXPECT_EQ(b.Joints[0].Neighbour, &a);
    EXPECT_EQ(b.Joints[1].Neighbour, nullptr);
    EXPECT_FALSE(c.ConnectJoint(0, &b)) << "b's joint 1 is far away";

    TTestRail d(50, 100, 0, 180); // its joint 0 at (100,0) facing along +X, like b's
    EXPECT_FALSE(d.ConnectJoint(0, &b)) << "b's matching joint is already linked";

    // The record starts with foreign values and pointers to c, so the checks below can tell a
    // field that was filled or cleared from one left alone.
    TJunctionPoint record = J(1, 2, 3);
    record.Owner = &c;
    record.Neighbour = &c;
    EXPECT_EQ(a.GetJointLinkedTo(&b, record), 1);
    EXPECT_EQ(record.X, a.Joints[1].X);
    EXPECT_EQ(record.Neighbour, &b);
    // When no joint is linked to the piece asked for, the result is the joint count, here 2, and
    // the record's Owner and Neighbour are cleared. IndexOfNeighbour reports the same situation as
    // -1, so callers can't test both results alike.
    EXPECT_EQ(a.GetJointLinkedTo(&c, record), a.JointCount());
    EXPECT_EQ(record.Owner, nullptr);
    EXPECT_EQ(record.Neighbour, nullptr);
    // Joint 0 of a has no link, and asking for null gives index 0.
    EXPECT_EQ(a.GetJointLinkedTo(nullptr, record), 0);
    EXPECT_EQ(a.IndexOfNeighbour(&b), 1);
    EXPECT_EQ(a.IndexOfNeighbour(&c), -1);
}

TEST_F(TRailJoints, FindJointForNeedsAnOwner)
{
    TTestRail a;
    TJunctionPoint found = J(7, 7, 7);
    found.Owner = &a;
    TJunctionPoint probe = a.Joints[1];
    // Without an owner the probe leads to no search: found loses its Owner but keeps its
    // coordinates, so callers must test Owner and not the position.
    probe.Owner = nullptr;
    a.FindJointFor(probe, found);
    EXPECT_EQ(found.Owner, nullptr);
    EXPECT_EQ(found.X, 7);
    probe.Owner = &a;
    a.FindJointFor(probe, found);
    EXPECT_EQ(found.Owner, &a);
    EXPECT_EQ(found.X, a.Joints[1].X);
}

TEST_F(TRailJoints, BadJointIndexesAreRangeErrors)
{
    TTestRail a;
    TJunctionPoint j;
    // The piece has joints 0 and 1, so 2 is the first index past the end. The calls below check
    // the negative side, the connecting call and the second argument of a swap.
    EXPECT_THROW(a.GetJoint(2, j), EKavroError);
    EXPECT_THROW(a.SetJoint(-1, j), EKavroError);
    EXPECT_THROW(a.ConnectJoint(5, &a), EKavroError);
    EXPECT_THROW(a.SwapJointLinks(0, 2), EKavroError);
}

class TRailCopy : public TrackTest::TRailFixture {};

TEST_F(TRailCopy, ClosedEndsLinkToTheCopyAndOtherNeighboursAreCleared)
{
    TTestRail rail(80, 5, 6, 30);
    TTestRail other;
    rail.Joints[0].Neighbour = &other;
    // The piece as its own neighbour marks a closed end. A copy must point to itself there;
    // keeping the pointer would tie it to the source.
    rail.Joints[1].Neighbour = &rail; // a closed end
    rail.Joints[1].GapCode = 4;
    rail.SetAllHeights(3);
    TRailAccessory r;
    r.Name = QStringLiteral("Mast");
    r.Points = {{1, 2}};
    // The calls up to Lamp build two groups, Mast with two Arm records and then Lamp alone. Since
    // r is reused, the later records also carry the point (1,2).
    rail.AddAccessoryGroup(r, false);
    r.Name = QStringLiteral("Arm");
    rail.AppendAccessory(r, false);
    rail.AppendAccessory(r, false);
    r.Name = QStringLiteral("Lamp");
    rail.AddAccessoryGroup(r, false);
    rail.SetColor(0x123456);
    rail.SetLayer(3);
    rail.SetPropFlags(TRailProp::Cut | TRailProp::TaO);
    rail.SetRoute(2);
    rail.SetSelected(true);
    rail.Marked = 7;
    rail.LibraryRef = QStringLiteral("lib#1");
    rail.SetMirrorName(QStringLiteral("M"));
    rail.SetMirrorPartNumber(QStringLiteral("42"));
    rail.SetMirrorLibrary(QStringLiteral("x.lib"));
    rail.SetAccessories3D({reinterpret_cast<TSceneObject *>(&other)});

    const std::unique_ptr<TRail> copy = rail.CreateCopy();
    // An assertion rather than an expectation, because the loop below indexes both joints.
    ASSERT_EQ(copy->JointCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy->Joints[i].Owner, copy.get());
        EXPECT_DOUBLE_EQ(copy->Joints[i].X, rail.Joints[i].X);
        EXPECT_DOUBLE_EQ(copy->Joints[i].Y, rail.Joints[i].Y);
        EXPECT_EQ(copy->Joints[i].Z, 3);
    }
    // An ordinary link is dropped, because other's joint still points to the source and a
    // one-sided link would break the pairing. The closed end is kept with its gap code.
    EXPECT_EQ(copy->Joints[0].Neighbour, nullptr);
    EXPECT_EQ(copy->Joints[1].Neighbour, copy.get());
    EXPECT_EQ(copy->Joints[1].GapCode, 4);
    EXPECT_EQ(copy->Accessories, rail.Accessories);
    // The copy is expected to hold the same scene objects as the source, not new ones.
    EXPECT_EQ(copy->Accessories3D, rail.Accessories3D);
    EXPECT_EQ(copy->Color, 0x123456);
    EXPECT_EQ(copy->Layer, 3);
    EXPECT_EQ(copy->PropFlags, TRailProp::Cut | TRailProp::TaO);
    EXPECT_EQ(copy->ActiveRoute, 2);
    EXPECT_TRUE(copy->Selected);
    EXPECT_EQ(copy->Marked, 7);
    EXPECT_EQ(copy->LibraryRef, QStringLiteral("lib#1"));
    EXPECT_EQ(copy->MirrorName, QStringLiteral("M"));
    EXPECT_EQ(copy->MirrorPartNumber, QStringLiteral("42"));
    EXPECT_EQ(copy->MirrorLibrary, QStringLiteral("x.lib"));
    EXPECT_EQ(rail.Joints[0].Neighbour, &other) << "the source keeps its links";
}

TEST_F(TRailCopy, CopyIntoNothingFails)
{
    TTestRail rail;
    // The message itself is checked, which EXPECT_THROW can't do. It speaks of CreateCopy although
    // CopyInto is called directly.
    try {
        rail.CopyInto(nullptr);
        FAIL() << "no error";
    } catch (const EKavroError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("CreateCopy error: No rail"));
    }
}

class TRailTransforms : public TrackTest::TRailFixture {};

TEST_F(TRailTransforms, RotateAroundTurnsJointZeroOnly)
{
    TTestRail rail(100, 0, 0, 0);
    const TJunctionPoint before1 = rail.Joints[1];
    rail.RotateAround({0, 0}, 0);
    // Joint 0 faces out of the piece, so a piece laid at angle 0 has direction 180 there.
    EXPECT_EQ(rail.Joints[0].Direction, 180);

    rail.RotateAround({0, 0}, 90); // centre on joint 0: only the direction turns
    EXPECT_EQ(rail.Joints[0].X, 0);
    EXPECT_EQ(rail.Joints[0].Y, 0);
    EXPECT_EQ(rail.Joints[0].Direction, 270);

    // Joint 0 lies 100 to the left of the centre; a quarter turn takes the offset (-100,0) to
    // (0,-100), giving (100,-100). The direction goes from 270 to 360, which is stored as 0.
    rail.RotateAround({100, 0}, 90);
    EXPECT_NEAR(rail.Joints[0].X, 100, 1e-9);
    EXPECT_NEAR(rail.Joints[0].Y, -100, 1e-9);
    EXPECT_EQ(rail.Joints[0].Direction, 0);
    EXPECT_EQ(rail.Joints[1].X, before1.X) << "the base leaves the other joints to the subclass";

    // A new piece is needed here because the first one's joint 0 has been turned away from its
    // joint 1. The centre is the midpoint of (0,0) and (100,0).
    TTestRail square(100, 0, 0, 0);
    EXPECT_EQ(square.GetCenter(), (TCoord{50, 0}));
}

TEST_F(TRailTransforms, MirrorMirrorsEveryJointAndKeepsHeights)
{
    struct Case {
        const char *Name;
        bool Vertical;
        double Axis;
        int32_t StartJoint;
    };
    const Case cases[] = {
        {"about x = 5", true, 5, 0},
        {"about y = -3", false, -3, 0},
        {"about x = 0, placed from joint 1", true, 0, 1},
        {"about y = 10, placed from joint 1", false, 10, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestRail rail(100, 10, 20, 30);
        // The different heights 4 and 9 serve as labels for the two ends, since the joint order
        // may change on the way.
        rail.SetHeights({{4, spSolid}, {9, spArch}});
        // Must be set before ChangeStartJoint, so that each height stays with its physical end
        // when the joints are renumbered.
        rail.KeepHeights = 1;
        if (c.StartJoint == 1)
            rail.ChangeStartJoint(1);
        // Reflection about an axis: joint 0 at (10,20) goes to (0,20) about x = 5, as 2 * 5 - 10 =
        // 0, and to (10,-26) about y = -3.
        auto mirrored = [&](const TJunctionPoint &j) {
            return c.Vertical ? TCoord{2 * c.Axis - j.X, j.Y} : TCoord{j.X, 2 * c.Axis - j.Y};
        };
        // Where each end must go, found by height (heights travel with their ends).
        const TCoord low = mirrored(rail.Joints[0].Z == 4 ? rail.Joints[0] : rail.Joints[1]);
        // Both targets are worked out before the call, because Mirror changes the joints in place.
        const TCoord high = mirrored(rail.Joints[0].Z == 9 ? rail.Joints[0] : rail.Joints[1]);
        rail.Mirror(c.Vertical, c.Axis);
        // Mirroring puts the start joint back to 0, also for a piece that was placed from joint 1.
        EXPECT_EQ(rail.StartJoint, 0);
        for (const TJunctionPoint &j : rail.Joints) {
            const TCoord want = j.Z == 4 ? low : high;
            EXPECT_NEAR(j.X, want.X, 1e-9);
            EXPECT_NEAR(j.Y, want.Y, 1e-9);
        }
        // The piece is straight, so its two ends must still face exactly away from each other
        // after the reflection.
        EXPECT_NEAR(NormalizeAngle(rail.Joints[1].Direction - rail.Joints[0].Direction), 180, 1e-9);
    }
}

TEST_F(TRailTransforms, CanMirrorNeedsBothCounterpartTexts)
{
    TTestRail rail;
    EXPECT_FALSE(rail.CanMirror());
    rail.SetMirrorName(QStringLiteral("Left"));
    EXPECT_FALSE(rail.CanMirror());
    rail.SetMirrorPartNumber(QStringLiteral("1"));
    // Name and part number are enough; no mirror library has been set at this point.
    EXPECT_TRUE(rail.CanMirror());
}

TEST_F(TRailTransforms, MemorySizeGrowsWithWhatThePieceOwns)
{
    TTestRail rail;
    const int32_t bare = rail.GetMemorySize();
    TRailAccessory r;
    r.Points = {{0, 0}, {1, 1}};
    r.Name = QStringLiteral("abc");
    rail.AddAccessoryGroup(r, false);
    // The lower bound is one record, its two points and the three characters of the name at two
    // bytes each, which gives the 6. It is no exact size, so containers may add their own
    // overhead.
    EXPECT_GE(rail.GetMemorySize(), bare + int32_t(sizeof(TRailAccessory) + 2 * sizeof(TCoord) + 6));
}

} // namespace
