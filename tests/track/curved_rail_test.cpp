/*
 * Tests the curved rail piece against hand-worked arc geometry, both alone and joined to other
 * pieces. Curves are built from a start joint, radius, angle and hand, and joint 1 of one piece
 * supplies the start joint of the next, so chains can be checked for closing and for neighbour
 * links. Further tests turn, move, mirror and copy a curve, then compare joints, heights and
 * centre with the expected places. The rest cover queries along the arc, outlines, accessory
 * placement and the definition text. Plan preferences, rail services and the library source are
 * shared state, so tests that rely on their defaults reset them first.
 */
#include "track/curved_rail.h"

#include <cmath>
#include <memory>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "tests/track/joint_record.h"
#include "tests/track/fake_library_reader.h"
#include "track/library_piece_source.h"
#include "track/rail_services.h"
#include "track/straight_rail.h"

namespace CurvedRailTest {

// Tolerance for coordinates that should come through almost unchanged. Results compared with
// rounded constants or built up over many pieces use the looser 1e-6.
constexpr double Eps = 1e-9;
constexpr double Pi = 3.14159265358979323846;

// Only gauge and sleeper width are set here; the other metrics keep whatever a default-constructed
// record holds.
TRailMetrics H0()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.SleeperWidth = 30;
    return m;
}

using TrackTest::J;

// Hand 0 puts the centre on the positive Y side of a start heading along X, hand 1 on the negative
// side. The start joint defaults to the origin with direction 0 and height 0.
std::unique_ptr<TCurvedRail> Curve(double radius, double angle, uint8_t hand, const TJunctionPoint &start = J(0, 0, 0))
{
    return std::make_unique<TCurvedRail>(QStringLiteral("R1"), QStringLiteral("24130"), H0(), start, radius, angle,
                                         hand, false);
}

// The joint a following piece starts from: joint 1's position, leaving in its outward direction.
TJunctionPoint Next(const TRail &piece)
{
    TJunctionPoint j = piece.Joints.at(1);
    // The copied joint has to name the piece it belongs to, because the link tests expect the
    // following piece to find its neighbour through it. The cast is needed since Owner is a
    // non-const pointer while the piece arrives as const.
    j.Owner = const_cast<TRail *>(&piece);
    j.Neighbour = nullptr;
    return j;
}

// Valid for distances within the piece only: past either end GetDataAt fills X and Y with
// something other than coordinates, as the protocol test shows.
TCoord PointAt(TRail &piece, double distance)
{
    TJunctionPoint r;
    piece.GetDataAt(0, r, distance);
    return TCoord{r.X, r.Y};
}

// Joint positions as an unordered pair, for comparing pieces placed from different ends.
void ExpectSameEnds(const TRail &a, const TCoord &p, const TCoord &q, double eps)
{
    // Both pairings are tried, so a piece passes whether its joint 0 lies at p or at q. Only
    // positions are compared; directions and heights need their own checks.
    const TCoord a0{a.Joints[0].X, a.Joints[0].Y};
    const TCoord a1{a.Joints[1].X, a.Joints[1].Y};
    const bool straight = CoordDistance(a0, p) < eps && CoordDistance(a1, q) < eps;
    const bool swapped = CoordDistance(a0, q) < eps && CoordDistance(a1, p) < eps;
    EXPECT_TRUE(straight || swapped) << "(" << a0.X << "," << a0.Y << ") (" << a1.X << "," << a1.Y << ")";
}

// Gives tests a clean start for the shared settings. Tests declared with plain TEST skip this
// setup, so some of them reset the plan preferences themselves.
class CurvedRailFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPlanPreferences();
        ResetRailServices();
        ResetLibraryPieceSource();
    }
    // Runs after the test body, so a library source installed by one test is not left in place for
    // the next, which may be a plain TEST without any setup.
    void TearDown() override
    {
        ResetLibraryPieceSource();
    }

    TPlanView View;
};


// With radius 360 and 30°, the end lies at X = 360 × sin 30° = 180 and Y = 360 − 360 × cos 30° ≈
// 48.23, and the length is 360 × π / 6 ≈ 188.496. Hand 1 negates Y and gives direction 330, which
// is −30 brought into the 0 to 360 range.
TEST(TCurvedRail, RadiusThreeSixtyThirtyDegreesEndsWhereTheGeometrySays)
{
    struct Case {
        uint8_t hand;
        double cy, endY, endDirection;
    } cases[] = {{0, 360, 48.230854637602, 30}, {1, -360, -48.230854637602, 330}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.hand));
        const auto curve = Curve(360, 30, c.hand);
        EXPECT_NEAR(curve->CenterX, 0, 1e-9);
        EXPECT_NEAR(curve->CenterY, c.cy, 1e-9);
        EXPECT_NEAR(curve->Joints[0].X, 0, Eps);
        // Joint directions point outward, so joint 0 of a curve that sets off at 0° faces back at
        // 180°, while joint 1 faces the way the track leaves.
        EXPECT_NEAR(curve->Joints[0].Direction, 180, Eps);
        EXPECT_NEAR(curve->Joints[1].X, 180, 1e-6);
        EXPECT_NEAR(curve->Joints[1].Y, c.endY, 1e-6);
        EXPECT_NEAR(curve->Joints[1].Direction, c.endDirection, 1e-9);
        EXPECT_NEAR(curve->GetLength(), 188.495559215388, 1e-6);
        EXPECT_NEAR(std::round(curve->GetLength() * 1000) / 1000, 188.496, 1e-9);
        EXPECT_EQ(curve->TurnSign, c.hand ? -1 : 1);
        EXPECT_EQ(curve->PlainPiece, 1);
    }
}

// Twelve pieces of 30° make 360°, so the last end must return to the first start. Starting at
// (100, −50) heading 17° shows that closing does not depend on the origin or on an axis-aligned
// heading.
TEST(TCurvedRail, TwelveCurvesCloseTheCircle)
{
    ResetPlanPreferences();
    for (uint8_t hand : {0, 1}) {
        SCOPED_TRACE(int(hand));
        // Pieces keep raw pointers to one another as neighbours. Holding them through unique_ptr
        // keeps their addresses fixed when the vector grows.
        std::vector<std::unique_ptr<TCurvedRail>> pieces;
        pieces.push_back(Curve(360, 30, hand, J(100, -50, 17)));
        for (int i = 1; i < 12; ++i)
            pieces.push_back(std::make_unique<TCurvedRail>(QStringLiteral("R1"), QString(), H0(), Next(*pieces.back()),
                                                           360, 30, hand, true));
        const TJunctionPoint &end = pieces.back()->Joints[1];
        EXPECT_NEAR(end.X, 100, 1e-6);
        EXPECT_NEAR(end.Y, -50, 1e-6);
        // The added 1e-7 keeps a tiny negative rounding error from wrapping to just under 360,
        // which would fail the comparison although the heading is right.
        EXPECT_NEAR(NormalizeAngle(end.Direction - 17 + 1e-7), 1e-7, 1e-6);
        // Every piece shares the circle and is linked to the one before it.
        for (size_t i = 1; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i]->CenterX, pieces[0]->CenterX, 1e-6);
            EXPECT_NEAR(pieces[i]->CenterY, pieces[0]->CenterY, 1e-6);
            EXPECT_EQ(pieces[i]->Joints[0].Neighbour, pieces[i - 1].get());
            EXPECT_EQ(pieces[i - 1]->Joints[1].Neighbour, pieces[i].get());
        }
        // The last end meets the first start as a matching joint.
        EXPECT_EQ(pieces[0]->FindMatchingJoint(pieces.back()->Joints[1], false), 0);
    }
}

// The chain is one straight, six curves, one straight, six curves. Six times 30° turns the track
// by 180°, so the two straights run in opposite directions and equal lengths cancel.
TEST(TCurvedRail, OvalOfTwoHalfCirclesAndTwoStraightsCloses)
{
    ResetPlanPreferences();
    std::vector<std::unique_ptr<TRail>> pieces;
    pieces.push_back(std::make_unique<TStraightRail>(QStringLiteral("G"), QString(), H0(), J(0, 0, 0), 345.6, false));
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 6; ++i)
            pieces.push_back(std::make_unique<TCurvedRail>(QStringLiteral("R2"), QString(), H0(), Next(*pieces.back()),
                                                           421.88, 30, 1, true));
        if (half == 0)
            pieces.push_back(std::make_unique<TStraightRail>(QStringLiteral("G"), QString(), H0(),
                                                             Next(*pieces.back()), 345.6, true));
    }
    const TJunctionPoint &end = pieces.back()->Joints[1];
    EXPECT_NEAR(end.X, 0, 1e-6);
    EXPECT_NEAR(end.Y, 0, 1e-6);
    // Shifting by 180 before normalising and back afterwards gives a signed error around zero, so
    // a heading of 359.9999999 counts as almost 0.
    EXPECT_NEAR(NormalizeAngle(end.Direction + 180) - 180, 0, 1e-6);
    // The far straight runs back exactly 2 × radius away.
    EXPECT_NEAR(pieces[7]->Joints[0].Y, -2 * 421.88, 1e-6);
}

// Within the piece the result holds a real position, height and direction, and no neighbour.
// Beyond an end X holds the overrun, Y the number of the joint that was passed, Z is −1, and
// Neighbour is the piece to continue on.
TEST_F(CurvedRailFixture, GetDataAtFollowsThePastTheEndProtocol)
{
    const auto curve = Curve(360, 30, 0, J(0, 0, 0, 2));
    curve->Joints[1].Z = 8;
    // This piece starts at the same origin but heads the opposite way, so its joint 0 lies back to
    // back with joint 0 of the curve and the two can be connected.
    const auto before = Curve(360, 30, 1, J(0, 0, 180, 2));
    const auto after = std::make_unique<TStraightRail>(QStringLiteral("G"), QString(), H0(), Next(*curve), 10, true);
    ASSERT_EQ(curve->Joints[1].Neighbour, after.get());
    ASSERT_TRUE(curve->ConnectJoint(0, before.get()));
    const double l = curve->GetLength();
    const double half = 15 * Pi / 180;

    // At half the length the curve has turned 15° and the height is midway between 2 and 8, which
    // is 5. Five units before the start or after the end, X is 5 and only Y and the neighbour tell
    // the two ends apart.
    struct Case {
        double distance;
        double x, y, z, direction;
        TRail *neighbour;
    } cases[] = {
        {-5, 5, 0, -1, 0, before.get()},
        {0, 0, 0, 2, 0, nullptr},
        {l / 2, 360 * std::sin(half), 360 - 360 * std::cos(half), 5, 15, nullptr},
        {l, 180, 48.230854637602, 8, 30, nullptr},
        {l + 5, 5, 1, -1, 0, after.get()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        // Filling the record with 99 first exposes a field that GetDataAt leaves unwritten, such
        // as the direction, which has to become 0 past an end.
        TJunctionPoint r = J(99, 99, 99, 99);
        curve->GetDataAt(-1, r, c.distance);
        EXPECT_NEAR(r.X, c.x, 1e-6);
        EXPECT_NEAR(r.Y, c.y, 1e-6);
        EXPECT_NEAR(r.Z, c.z, 1e-9);
        EXPECT_NEAR(r.Direction, c.direction, 1e-9);
        EXPECT_EQ(r.Neighbour, c.neighbour);
        EXPECT_EQ(r.Owner, curve.get());
    }
    // A plain curve has a single route, so every route argument tried, even −1 or 7, gives the
    // same length and route 0.
    for (int arg : {-1, 0, 1, 7}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(curve->RouteLength(arg), l);
        EXPECT_EQ(curve->GetRouteAt(arg), 0);
    }
    EXPECT_EQ(curve->GetDirAtJP(1), 0);
}

// Height is linear in the distance along the arc and held at the end values outside it. From 10 to
// 30, a quarter of the length gives 10 + 20 / 4 = 15, and a distance of −1 still gives 10.
TEST(TCurvedRail, HeightAtInterpolatesBetweenTheJoints)
{
    const auto curve = Curve(300, 90, 1, J(0, 0, 0, 10));
    curve->Joints[1].Z = 30;
    const double l = curve->GetLength();
    struct Case {
        double distance, z;
    } cases[] = {{-1, 10}, {0, 10}, {l / 4, 15}, {l / 2, 20}, {l, 30}, {l + 1, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(curve->HeightAt(c.distance), c.z, 1e-9);
    }
}

// Degenerate curves must collapse to their start point with length 0 instead of dividing by zero.
// An angle of 360 belongs here because angles are reduced by full turns, so it counts as 0.
TEST(TCurvedRail, ZeroAngleOrRadiusGivesNoNaN)
{
    // The list holds move-only pointers, so the loop has to bind by reference; copying an element
    // would not compile.
    for (const auto &curve : {Curve(360, 0, 0, J(5, 6, 45, 3)), Curve(0, 30, 1, J(5, 6, 45, 3)),
                              Curve(360, 360, 0, J(5, 6, 45, 3))}) {
        SCOPED_TRACE(curve->Radius);
        EXPECT_EQ(curve->GetLength(), 0);
        TJunctionPoint r;
        curve->GetDataAt(0, r, 0);
        EXPECT_NEAR(r.X, 5, 1e-9);
        EXPECT_NEAR(r.Y, 6, 1e-9);
        EXPECT_EQ(r.Z, 3);
        EXPECT_FALSE(std::isnan(r.Direction));
        EXPECT_EQ(curve->HeightAt(0), 3);
        TPoints points;
        curve->GetShapeAt(points, 0, 10, 4);
        ASSERT_EQ(points.size(), 4u);
        curve->GetOutline(nullptr, -1, points, 5);
        EXPECT_GE(points.size(), 4u);
        // A NaN turned into a 32-bit integer commonly ends up as INT32_MIN on x86, so that value
        // in the outline would betray a NaN hidden by the rounding.
        for (const TPoint &p : points)
            EXPECT_NE(p.X, INT32_MIN);
    }
}

// Changing the start joint renumbers the ends without moving the track. Seen from the other end
// the same arc bends the other way, so Hand flips while centre and midpoint stay put.
TEST_F(CurvedRailFixture, ChangeStartJointKeepsTheArcAndTwiceRestores)
{
    const auto curve = Curve(360, 30, 0, J(0, 0, 0, 1));
    // With KeepHeights set, the heights travel with their ends: 1 and 6 become 6 and 1 once the
    // joints are swapped.
    curve->KeepHeights = 1;
    curve->Joints[1].Z = 6;
    const auto other = std::make_unique<TStraightRail>(QStringLiteral("G"), QString(), H0(), Next(*curve), 10, true);
    const TJunctionPoints before = curve->Joints;
    const TCoord middle = PointAt(*curve, curve->GetLength() / 2);

    // Joint 0 is already the start, so this call must change nothing.
    curve->ChangeStartJoint(0);
    EXPECT_EQ(curve->Hand, 0);
    EXPECT_EQ(curve->StartJoint, 0);

    curve->ChangeStartJoint(1);
    EXPECT_EQ(curve->Hand, 1);
    EXPECT_EQ(curve->StartJoint, 1);
    EXPECT_NEAR(curve->Joints[0].X, 180, 1e-6);
    EXPECT_NEAR(curve->Joints[0].Direction, 30, 1e-9);
    EXPECT_NEAR(curve->Joints[1].X, 0, 1e-6);
    EXPECT_NEAR(curve->Joints[1].Y, 0, 1e-6);
    EXPECT_NEAR(curve->Joints[1].Direction, 180, 1e-9);
    EXPECT_NEAR(curve->CenterY, 360, 1e-6);
    // Links move with the physical ends too: the straight joined at the old joint 1 is now the
    // neighbour of joint 0.
    EXPECT_EQ(curve->Joints[0].Neighbour, other.get());
    EXPECT_EQ(curve->Joints[0].Z, 6);
    EXPECT_EQ(curve->Joints[1].Z, 1);
    const TCoord middleBack = PointAt(*curve, curve->GetLength() / 2);
    EXPECT_NEAR(middleBack.X, middle.X, 1e-6);
    EXPECT_NEAR(middleBack.Y, middle.Y, 1e-6);

    // Going back must restore every joint field compared here, including the neighbour link, and
    // not just the positions.
    curve->ResetStartJoint();
    EXPECT_EQ(curve->Hand, 0);
    EXPECT_EQ(curve->StartJoint, 0);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(curve->Joints[i].X, before[i].X, 1e-9);
        EXPECT_NEAR(curve->Joints[i].Y, before[i].Y, 1e-9);
        EXPECT_NEAR(curve->Joints[i].Direction, before[i].Direction, 1e-9);
        EXPECT_EQ(curve->Joints[i].Z, before[i].Z);
        EXPECT_EQ(curve->Joints[i].Neighbour, before[i].Neighbour);
    }
}

// A quarter turn about the origin maps (x, y) to (−y, x), so the centre goes from (0, 360) to
// (−360, 0) and joint 1 from (180, 48.23) to (−48.23, 180). Heights are unaffected.
TEST(TCurvedRail, RotateAndMoveCarryTheArc)
{
    const auto curve = Curve(360, 30, 0, J(0, 0, 0, 4));
    curve->Joints[1].Z = 9;
    curve->RotateAround(TCoord{0, 0}, 90);
    EXPECT_NEAR(curve->CenterX, -360, 1e-6);
    EXPECT_NEAR(curve->CenterY, 0, 1e-6);
    EXPECT_NEAR(curve->Joints[1].X, -48.230854637602, 1e-6);
    EXPECT_NEAR(curve->Joints[1].Y, 180, 1e-6);
    EXPECT_NEAR(curve->Joints[1].Direction, 120, 1e-9);
    EXPECT_EQ(curve->Joints[0].Z, 4);
    EXPECT_EQ(curve->Joints[1].Z, 9);

    curve->MoveBy(10, -20);
    EXPECT_NEAR(curve->CenterX, -350, 1e-6);
    EXPECT_NEAR(curve->CenterY, -20, 1e-6);
    // The arc is computed from the centre, so a point along it lying 360 from the moved centre
    // shows that centre and joints moved together.
    const TCoord p = PointAt(*curve, curve->GetLength() / 3);
    EXPECT_NEAR(CoordDistance(p, TCoord{curve->CenterX, curve->CenterY}), 360, 1e-6);
}

// Mirroring about the vertical line x = 50 maps x to 100 − x, so the ends at 0 and 180 land at 100
// and −80. A curve placed from joint 1 must give the same result and finish with joint 0 as its
// start.
TEST_F(CurvedRailFixture, MirrorReflectsTheArcAlsoWhenPlacedFromJointOne)
{
    for (bool fromJointOne : {false, true}) {
        SCOPED_TRACE(fromJointOne);
        const auto curve = Curve(360, 30, 0, J(0, 0, 0, 2));
        curve->Joints[1].Z = 7;
        curve->KeepHeights = 1; // turning end for end carries the heights along
        if (fromJointOne)
            curve->ChangeStartJoint(1);
        curve->Mirror(true, 50);
        EXPECT_EQ(curve->StartJoint, 0);
        EXPECT_EQ(curve->Hand, 1);
        EXPECT_NEAR(curve->Joints[0].X, 100, 1e-6);
        EXPECT_NEAR(curve->Joints[0].Y, 0, 1e-6);
        EXPECT_NEAR(curve->Joints[0].Z, 2, 1e-9);
        EXPECT_NEAR(curve->Joints[1].X, -80, 1e-6);
        EXPECT_NEAR(curve->Joints[1].Y, 48.230854637602, 1e-6);
        EXPECT_NEAR(curve->Joints[1].Z, 7, 1e-9);
        EXPECT_NEAR(curve->CenterX, 100, 1e-6);
        EXPECT_NEAR(curve->CenterY, 360, 1e-6);

        // About a horizontal line the arc mirrors to the other side of it.
        const auto flat = Curve(360, 30, 0);
        flat->Mirror(false, 0);
        EXPECT_EQ(flat->Hand, 1);
        EXPECT_NEAR(flat->Joints[1].X, 180, 1e-6);
        EXPECT_NEAR(flat->Joints[1].Y, -48.230854637602, 1e-6);
    }
}

// A mirrored arc can be described with either hand, depending on the end it starts from. With an
// ordinary accessory the hand stays 0 and the ends trade places; a first accessory named <DNFL>
// makes the hand flip as on a bare curve.
TEST_F(CurvedRailFixture, MirrorWithAccessoriesKeepsTheHandAndPlacesFromTheOtherEnd)
{
    struct Case {
        QString firstName;
        uint8_t hand;
    } cases[] = {{QStringLiteral("Mast"), 0}, {QStringLiteral("<DNFL>"), 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firstName.toStdString());
        const auto curve = Curve(360, 30, 0, J(0, 0, 0, 2));
        curve->Joints[0].Support = spPile;
        curve->Joints[1].Z = 7;
        TRailAccessory mast;
        InitRailAccessory(mast);
        mast.Name = c.firstName;
        curve->AddAccessoryGroup(mast, false);
        curve->Mirror(true, 0);
        EXPECT_EQ(curve->Hand, c.hand);
        EXPECT_EQ(curve->StartJoint, 0);
        // The reflected ends are fixed at (0, 0) and (−180, 48.23) in both cases, but which of
        // them is joint 0 depends on the case, so they are compared without regard to order.
        ExpectSameEnds(*curve, TCoord{0, 0}, TCoord{-180, 48.230854637602}, 1e-6);
        EXPECT_NEAR(curve->CenterX, 0, 1e-6);
        EXPECT_NEAR(curve->CenterY, 360, 1e-6);
        // The heights and supports stay at their places whichever end is joint 0.
        for (const TJunctionPoint &j : curve->Joints) {
            const bool atOrigin = std::hypot(j.X, j.Y) < 1e-6;
            EXPECT_EQ(j.Z, atOrigin ? 2 : 7);
            EXPECT_EQ(j.Support, atOrigin ? spPile : spNone);
        }
        EXPECT_EQ(curve->AccessoryGroupCount(), 1);
    }
}

// When the library holds the piece named as mirror counterpart, the curve takes on its name, part
// number and accessories. The hand flips even though the curve carries an ordinary accessory, and
// the old name becomes the mirror name.
TEST_F(CurvedRailFixture, MirrorWithCounterpartTakesItsAccessoriesAndSwapsNames)
{
    TFakeLibraryReader reader;
    reader.Paths[QStringLiteral("tillig.lib")] = QStringLiteral("/nonexistent/tillig.lib");
    // The fake reader resolves the library name to a path, then uses the path to find this
    // function, which builds the pieces on demand. No file is opened.
    reader.Libraries[QStringLiteral("/nonexistent/tillig.lib")] = [] {
        std::vector<std::unique_ptr<TRail>> pieces;
        auto left = Curve(360, 30, 1);
        left->Name = QStringLiteral("R-left");
        left->PartNumber = QStringLiteral("L2");
        TRailAccessory sign;
        InitRailAccessory(sign);
        sign.Name = QStringLiteral("Sign");
        left->AddAccessoryGroup(sign, false);
        pieces.push_back(std::move(left));
        return pieces;
    };
    // The reader is a local passed by address, so it has to outlive the Mirror call below.
    SetLibraryFileReader(&reader);

    const auto curve = Curve(360, 30, 0);
    curve->Name = QStringLiteral("R-right");
    curve->PartNumber = QStringLiteral("R2");
    curve->SetMirrorName(QStringLiteral("R-left"));
    curve->SetMirrorPartNumber(QStringLiteral("L2"));
    curve->SetMirrorLibrary(QStringLiteral("tillig.lib"));
    TRailAccessory own;
    InitRailAccessory(own);
    own.Name = QStringLiteral("Own");
    curve->AddAccessoryGroup(own, false);

    curve->Mirror(true, 0);
    EXPECT_EQ(curve->Hand, 1);
    EXPECT_NEAR(curve->Joints[1].X, -180, 1e-6);
    EXPECT_EQ(curve->Name, QStringLiteral("R-left"));
    EXPECT_EQ(curve->PartNumber, QStringLiteral("L2"));
    EXPECT_EQ(curve->MirrorName, QStringLiteral("R-right"));
    ASSERT_EQ(curve->AccessoryGroupCount(), 1);
    EXPECT_EQ(curve->Accessories[0][0].Name, QStringLiteral("Sign"));
}

// The copy is taken while the curve is placed from joint 1 and linked at joint 0, so a copy that
// lost the start joint or took over the neighbour link would show up.
TEST(TCurvedRail, CopyKeepsGeometryHandAndStartJoint)
{
    ResetPlanPreferences();
    const auto curve = Curve(360, 30, 0, J(0, 0, 0, 3));
    const auto other = std::make_unique<TStraightRail>(QStringLiteral("G"), QString(), H0(), Next(*curve), 10, true);
    curve->ChangeStartJoint(1);
    const std::unique_ptr<TRail> copy = curve->CreateCopy();
    auto *copied = dynamic_cast<TCurvedRail *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Hand, 1);
    EXPECT_EQ(copied->StartJoint, 1);
    EXPECT_EQ(copied->Radius, 360);
    EXPECT_EQ(copied->Angle, 30);
    EXPECT_NEAR(copied->CenterX, curve->CenterX, 1e-9);
    EXPECT_NEAR(copied->CenterY, curve->CenterY, 1e-9);
    EXPECT_EQ(copied->Joints[0].Neighbour, nullptr);
    // A copied joint must belong to the copy; pointing at the source piece would leave it dangling
    // once that piece is destroyed.
    EXPECT_EQ(copied->Joints[0].Owner, copied);
    // Resetting the copy brings back hand 0 and the original end point, which proves that the
    // start joint was copied as working state and not just as a number.
    copied->ResetStartJoint();
    EXPECT_EQ(copied->Hand, 0);
    EXPECT_NEAR(copied->Joints[1].X, 180, 1e-6);
    EXPECT_NEAR(copied->Joints[1].Y, 48.230854637602, 1e-6);
}

// The outline runs along the side nearer the centre from start to end, then back along the outer
// side. Corners are rounded to whole units, so expected values go through DRound as well.
TEST_F(CurvedRailFixture, GetOutlineSamplesTheBandAndEndsAtTheExactCorners)
{
    // 2° is below one 0.04 rad step: the two start corners and the two end corners only.
    const auto small = Curve(1000, 2, 0);
    TPoints points;
    small->GetOutline(nullptr, -1, points, 10);
    ASSERT_EQ(points.size(), 4u);
    const TCoord endInner = TRail::PointBeside(small->Joints[1], 10);
    const TCoord endOuter = TRail::PointBeside(small->Joints[1], -10);
    EXPECT_EQ(points, (TPoints{{0, 10}, {DRound(endInner.X), DRound(endInner.Y)},
                               {DRound(endOuter.X), DRound(endOuter.Y)}, {0, -10}}));

    for (uint8_t hand : {0, 1}) {
        SCOPED_TRACE(int(hand));
        const auto curve = Curve(360, 30, hand, J(20, 30, 0));
        curve->GetOutline(nullptr, -1, points, 15);
        // 30° = 0.5236 rad: samples at 0, 0.04 … 0.52 (14), plus the end corner, on each side.
        ASSERT_EQ(points.size(), 30u);
        for (size_t i = 0; i < points.size(); ++i) {
            // The first 15 points lie at 360 − 15 = 345 from the centre and the rest at 375, for
            // both hands. The tolerance of 1 covers rounding, which can shift a point by about
            // 0.7.
            const double r = std::hypot(points[i].X - curve->CenterX, points[i].Y - curve->CenterY);
            EXPECT_NEAR(r, i < 15 ? 345 : 375, 1.0) << i;
        }
        View.OffsetX = 10;
        View.Zoom = 0.5;
        TPoints screen;
        curve->GetOutline(&View, -1, screen, 15);
        ASSERT_EQ(screen.size(), points.size());
        // Without a view the points are plan coordinates; with one they pass through PlanToScreen.
        // The inner side faces the centre, so the first corner is at +15 for hand 0 and −15 for
        // hand 1.
        EXPECT_EQ(screen[0], View.PlanToScreen(20, 30 + (hand ? -15 : 15)));
        View = TPlanView();
    }
}

// The last two arguments of GetShapeAt are length and width. Both zero give a single point, a
// positive length gives four corners, and a length of −1 gives a 32-point circle with the width as
// its diameter.
TEST(TCurvedRail, GetShapeAtGivesPointQuadrilateralOrCircle)
{
    const auto curve = Curve(360, 30, 0);
    const double l = curve->GetLength();
    TPoints points;
    curve->GetShapeAt(points, l / 2, 0, 0);
    const double half = 15 * Pi / 180;
    EXPECT_EQ(points, (TPoints{{DRound(360 * std::sin(half)), DRound(360 - 360 * std::cos(half))}}));

    // Centred on the point at the distance: half the covered arc lies on either side.
    curve->GetShapeAt(points, l / 2, l, 20);
    EXPECT_EQ(points, (TPoints{{0, -10}, {DRound(370 * 0.5), DRound(360 - 370 * std::cos(Pi / 6))},
                               {DRound(350 * 0.5), DRound(360 - 350 * std::cos(Pi / 6))}, {0, 10}}));

    curve->GetShapeAt(points, l / 2, -1, 10);
    ASSERT_EQ(points.size(), 32u);
    const TCoord c{360 * std::sin(half), 360 - 360 * std::cos(half)};
    for (const TPoint &p : points)
        EXPECT_NEAR(std::hypot(p.X - c.X, p.Y - c.Y), 5, 1.0);
}

// The tangent is that of the full circle, so points beyond the 30° piece still have an answer.
// With hand 0 the point (360, 360) is a quarter turn on and gives 90; its counterpart with hand 1
// gives 270.
TEST(TCurvedRail, TangentAngleAtFollowsTheHand)
{
    struct Case {
        uint8_t hand;
        double x, y, expected;
    } cases[] = {{0, 0, 0, 0}, {0, 360, 360, 90}, {0, 0, 720, 180}, {1, 0, 0, 0}, {1, 360, -360, 270}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.hand) << " " << c.x << "," << c.y);
        const auto curve = Curve(360, 30, c.hand);
        // The direction of a point goes through an arc cosine, good to about 1e-6 degrees near 0 and 180.
        EXPECT_NEAR(curve->TangentAngleAt(c.x, c.y), c.expected, 1e-5);
    }
}

// Placing a group moves its first point to the given position and turns it along the tangent at
// that spot, here 45°. TurnOnCross lets it swing by 180° when it is dragged across the track.
TEST(TCurvedRail, PlaceAccessoryGroupTurnsTheGroupAlongTheArc)
{
    const auto curve = Curve(360, 90, 0);
    TRailAccessory mast;
    InitRailAccessory(mast);
    mast.Name = QStringLiteral("Mast");
    mast.Points = {{-20, 0}, {1, 1}};
    mast.TurnOnCross = 1;
    TRailAccessory arm = mast;
    arm.Points = {{-20, -5}};
    curve->AddAccessoryGroup(mast, false);
    // Appending adds the arm to the group just created, so it becomes group[1] and must follow the
    // mast when the group is placed.
    curve->AppendAccessory(arm, false);

    // Outside the arc at 45° along it: 20 mm beyond the radius.
    const double a = Pi / 4;
    const double x = 380 * std::sin(a);
    const double y = 360 - 380 * std::cos(a);
    curve->PlaceAccessoryGroup(0, false, x, y);
    // A reference, so the checks after the second placement see the updated group.
    const TRailAccessories &group = curve->Accessories[0];
    const TCoord placed = OffsetPoint(0, 0, group[0].Points[0].X, group[0].Points[0].Y, 0);
    EXPECT_NEAR(placed.X, x, 1e-6);
    EXPECT_NEAR(placed.Y, y, 1e-6);
    EXPECT_NEAR(group[0].Yaw, 45, 1e-6);
    EXPECT_EQ(group[0].OtherSide, 0);
    // Sub-records move by the same shift; later points are untouched.
    EXPECT_NEAR(group[1].Points[0].X - group[0].Points[0].X, 0, 1e-9);
    EXPECT_NEAR(group[1].Points[0].Y - group[0].Points[0].Y, -5, 1e-9);
    EXPECT_EQ(group[0].Points[1], (TCoord{1, 1}));

    // Dragged inside the arc the group crosses the track and turns to the other side.
    curve->PlaceAccessoryGroup(0, false, 340 * std::sin(a), 360 - 340 * std::cos(a));
    // A radius of 340 is inside the 360 arc, so the group now lies on the other side and its yaw
    // becomes 45 + 180 = 225.
    EXPECT_EQ(group[0].OtherSide, 1);
    EXPECT_NEAR(group[0].Yaw, 225, 1e-6);
}

// The text is compared exactly, including the line ending. An angle of 390 is written as 30, and a
// library reference replaces the whole definition, with a bar turned into a slash and a newline
// into a space so that neither can break the line format.
TEST(TCurvedRail, DefinitionLinesMatchGoldenText)
{
    struct Case {
        double radius, angle;
        uint8_t hand;
        QString libraryRef, expected;
    } cases[] = {
        {360, 30, 0, QString(), QStringLiteral("TCurvedRail|R1|24130|360|30|0\r\n")},
        {437.5, 15.25, 1, QString(), QStringLiteral("TCurvedRail|R1|24130|437.5|15.25|1\r\n")},
        {360, 390, 1, QString(), QStringLiteral("TCurvedRail|R1|24130|360|30|1\r\n")},
        {360, 30, 0, QStringLiteral("fleisch.lib;22214"), QStringLiteral("{fleisch.lib;22214}\r\n")},
        {360, 30, 0, QStringLiteral("x|y\n"), QStringLiteral("{x/y }\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const auto curve = Curve(c.radius, c.angle, c.hand);
        curve->LibraryRef = c.libraryRef;
        QString out;
        out += curve->DefinitionText();
        EXPECT_EQ(out, c.expected);
    }
}

} // namespace CurvedRailTest
