/*
 * Checks a straight piece of track with two joints, and its variant with a closed far end, through
 * placement, linking, distance queries, turning, mirroring, copying, drawing shapes and definition
 * text. Pieces run from joint 0 to joint 1, and the expected values are worked out by hand from
 * start point, direction and length. The fixture tests share a sloping piece linked at both ends,
 * built after the global preferences, services and library source are reset, since that state
 * outlives a single test. Values that pass through trigonometry or division are mostly compared
 * with a tolerance, and copied ones exactly.
 */
#include "track/straight_rail.h"

#include <cmath>
#include <memory>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/plan_preferences.h"
#include "tests/track/joint_record.h"
#include "tests/track/fake_library_reader.h"
#include "track/library_piece_source.h"
#include "track/rail_services.h"

namespace StraightRailTest {

constexpr double Eps = 1e-9;

TRailMetrics H0()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.ScaleName = QStringLiteral("H0");
    m.SleeperWidth = 30;
    return m;
}

using TrackTest::J;

// With the default start the piece leaves the origin along +X, so joint 1 lies at (length, 0). The
// final false keeps the constructor from linking to another piece; tests that need links call
// ConnectJoint or pass true themselves.
std::unique_ptr<TStraightRail> Straight(double length, const TJunctionPoint &start = J(0, 0, 0))
{
    return std::make_unique<TStraightRail>(QStringLiteral("Straight"), QStringLiteral("G231"), H0(), start, length,
                                           false);
}

// Two other pieces linked to both ends of the piece under test, so that links can be followed.
class StraightWithNeighbours : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPlanPreferences();
        ResetRailServices();
        ResetLibraryPieceSource();
        // Runs from (10, 20) to (210, 20). The fourth value given to J is the height, 4.
        Piece = Straight(200, J(10, 20, 0, 4));
        // The constructor gives both joints the start height, so the far end is raised afterwards.
        // The slope is then 10 over a length of 200, or 0.05 per unit, on which the expected
        // heights of the fixture tests rest.
        Piece->Joints[1].Z = 14;
        // Starts at joint 0 of Piece and heads the opposite way. Its own joint 0 therefore faces 0
        // degrees while Piece's faces 180, and both lie at height 4. After meets joint 1 in the
        // same manner at height 14.
        Before = Straight(50, J(10, 20, 180, 4));
        After = Straight(50, J(210, 20, 0, 14));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // links being there.
        ASSERT_TRUE(Piece->ConnectJoint(0, Before.get()));
        ASSERT_TRUE(Piece->ConnectJoint(1, After.get()));
    }
    void TearDown() override { ResetLibraryPieceSource(); }

    // The fixture owns the three pieces, while the joints refer to each other by plain pointers.
    // The pieces live until the fixture object is destroyed, which comes after TearDown.
    std::unique_ptr<TStraightRail> Piece;
    std::unique_ptr<TStraightRail> Before;
    std::unique_ptr<TStraightRail> After;
};

void ExpectSameJoints(const TRail &a, const TRail &b)
{
    ASSERT_EQ(a.JointCount(), b.JointCount());
    for (int i = 0; i < a.JointCount(); ++i) {
        SCOPED_TRACE(i);
        const TJunctionPoint &p = a.Joints[size_t(i)];
        const TJunctionPoint &q = b.Joints[size_t(i)];
        EXPECT_NEAR(p.X, q.X, 1e-6);
        EXPECT_NEAR(p.Y, q.Y, 1e-6);
        EXPECT_NEAR(p.Z, q.Z, 1e-9);
        EXPECT_NEAR(NormalizeAngle(p.Direction - q.Direction + 180), 180, 1e-6);
        EXPECT_EQ(p.Neighbour, q.Neighbour);
        EXPECT_EQ(p.GapCode, q.GapCode);
        EXPECT_EQ(p.Support, q.Support);
    }
}


TEST(TStraightRail, PlacesBothJointsFromTheStartRecord)
{
    // Directions are degrees turning from +X toward +Y. For length 100 at 330 degrees the end is
    // 100 * cos 330 = 86.6 and 100 * sin 330 = -50.
    struct Case {
        double direction, endX, endY;
    } cases[] = {{0, 100, 0}, {90, 0, 100}, {225, -70.710678118654755, -70.710678118654755}, {330, 86.602540378443865, -50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction);
        // Height, structure, support and gap code are set on the start record so that the loop
        // below can tell whether both joints took them over.
        TJunctionPoint s = J(0, 0, c.direction, 7.5);
        s.Structure = 2;
        s.Support = spArch;
        s.GapCode = 3;
        const auto piece = Straight(100, s);
        ASSERT_EQ(piece->JointCount(), 2);
        const TJunctionPoint &j0 = piece->Joints[0];
        const TJunctionPoint &j1 = piece->Joints[1];
        EXPECT_NEAR(j0.X, 0, Eps);
        EXPECT_NEAR(j0.Y, 0, Eps);
        // Joint directions point out of the piece, so joint 0 faces back against the direction of
        // travel: a start of 225 gives 405, normalized to 45. Joint 1 keeps the start direction.
        EXPECT_NEAR(j0.Direction, NormalizeAngle(c.direction + 180), Eps);
        EXPECT_NEAR(j1.X, c.endX, 1e-9);
        EXPECT_NEAR(j1.Y, c.endY, 1e-9);
        EXPECT_NEAR(j1.Direction, c.direction, Eps);
        for (const TJunctionPoint &j : piece->Joints) {
            EXPECT_EQ(j.Owner, piece.get());
            EXPECT_EQ(j.Neighbour, nullptr);
            EXPECT_EQ(j.Z, 7.5);
            EXPECT_EQ(j.Structure, 2);
            EXPECT_EQ(j.Support, spArch);
            EXPECT_EQ(j.GapCode, 3);
        }
        EXPECT_EQ(piece->StartJoint, 0);
        EXPECT_EQ(piece->Color, clNone);
        EXPECT_EQ(piece->PlainPiece, 1);
    }
}

TEST(TStraightRail, ConnectingConstructorLinksBothPieces)
{
    ResetPlanPreferences();
    const auto first = Straight(100);
    // This is a copy, so first is not altered through it. Like other joints of a built piece, it
    // carries its piece as Owner.
    TJunctionPoint end = first->Joints[1];
    end.Direction = first->Joints[1].Direction; // leaves the free end outward
    // The final true asks the constructor to link to the piece whose joint was passed in. The link
    // must appear on both sides, and the new piece continues from x = 100 to x = 150.
    const auto second = std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("2"), H0(), end, 50, true);
    EXPECT_EQ(second->Joints[0].Neighbour, first.get());
    EXPECT_EQ(first->Joints[1].Neighbour, second.get());
    EXPECT_NEAR(second->Joints[1].X, 150, Eps);
}

// Off either end the record changes meaning: Z is -1, X is the overshoot, Y is 0 beyond joint 0 or
// 1 beyond joint 1, and Neighbour is the piece linked there. With length 200, distance 203 gives X
// = 3 and Y = 1. A caller must test Z before reading X and Y as a position. Distances 0 and 200
// still count as on the piece, where Neighbour is null.
TEST_F(StraightWithNeighbours, GetDataAtFollowsThePastTheEndProtocol)
{
    struct Case {
        double distance;
        double x, y, z;
        TRail *neighbour;
    } cases[] = {
        {-5, 5, 0, -1, Before.get()},
        {0, 10, 20, 4, nullptr},
        {50, 60, 20, 6.5, nullptr},
        {200, 210, 20, 14, nullptr},
        {203, 3, 1, -1, After.get()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        // The record starts with values that differ from the expected ones, so a field that
        // GetDataAt leaves untouched shows up as a failure.
        TJunctionPoint r = J(99, 99, 99, 99);
        r.Neighbour = Piece.get();
        Piece->GetDataAt(3, r, c.distance);
        EXPECT_NEAR(r.X, c.x, Eps);
        EXPECT_NEAR(r.Y, c.y, Eps);
        EXPECT_NEAR(r.Z, c.z, Eps);
        EXPECT_EQ(r.Neighbour, c.neighbour);
        EXPECT_EQ(r.Owner, Piece.get());
        EXPECT_NEAR(r.Direction, 0, Eps);
    }
}

// A straight piece has one path, so even route -1 or 5 yields the full length, and both joints
// report route 0 and direction 0.
TEST_F(StraightWithNeighbours, RouteQueriesIgnoreTheRouteArgument)
{
    for (int route : {-1, 0, 5}) {
        SCOPED_TRACE(route);
        EXPECT_EQ(Piece->RouteLength(route), 200);
    }
    for (int joint : {0, 1}) {
        EXPECT_EQ(Piece->GetRouteAt(joint), 0);
        EXPECT_EQ(Piece->GetDirAtJP(joint), 0);
    }
}

// Between the ends the height is linear, for instance 4 + 10 * 150 / 200 = 11.5. Outside them it
// stays at the nearer joint's height, unlike GetDataAt, which reports leaving the piece.
TEST_F(StraightWithNeighbours, HeightAtInterpolatesBetweenTheJoints)
{
    struct Case {
        double distance, z;
    } cases[] = {{-10, 4}, {0, 4}, {100, 9}, {150, 11.5}, {200, 14}, {260, 14}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(Piece->HeightAt(c.distance), c.z, Eps);
    }
}

TEST(TStraightRail, BufferStopIsClosedAtItsFarEnd)
{
    const auto stop = std::make_unique<TStraightEndRail>(QStringLiteral("Buffer"), QStringLiteral("B1"), H0(),
                                                         J(0, 0, 90), 40, false);
    EXPECT_EQ(stop->Joints[0].Neighbour, nullptr);
    // A closed end is marked by a joint whose neighbour is its own piece, while an open end has a
    // null neighbour.
    EXPECT_EQ(stop->Joints[1].Neighbour, stop.get());
    TJunctionPoint r;
    // 45 on a length of 40 overshoots joint 1 by 5. The past-the-end record then names the buffer
    // stop itself as the next piece.
    stop->GetDataAt(0, r, 45);
    EXPECT_EQ(r.Z, -1);
    EXPECT_EQ(r.Y, 1);
    EXPECT_NEAR(r.X, 5, Eps);
    EXPECT_EQ(r.Neighbour, stop.get());
}

TEST(TStraightRail, ZeroLengthGivesNoNaN)
{
    const auto piece = Straight(0, J(5, 6, 45, 3));
    // Different heights at the same point show which joint is used: distance 0 takes joint 0, and
    // a distance beyond the end takes joint 1. Interpolating over a length of 0 would divide by
    // zero.
    piece->Joints[1].Z = 8;
    TJunctionPoint r;
    piece->GetDataAt(0, r, 0);
    EXPECT_NEAR(r.X, 5, Eps);
    EXPECT_NEAR(r.Y, 6, Eps);
    EXPECT_EQ(r.Z, 3);
    EXPECT_EQ(piece->HeightAt(0), 3);
    EXPECT_EQ(piece->HeightAt(1), 8);
    // The offset from (5, 6) is (3, 4), so 5 is the plain distance between the points. Projecting
    // onto the 45 degree direction would give about 4.95 instead.
    EXPECT_NEAR(piece->DistanceTo(8, 10), 5, Eps);
    // The queried point coincides with both joints, so distance and length are zero together, the
    // case in which a division would yield NaN.
    EXPECT_FALSE(std::isnan(piece->DistanceTo(5, 6)));
    TPoints points;
    piece->GetShapeAt(points, 0, 10, 10);
    EXPECT_EQ(points.size(), 4u);
}

TEST_F(StraightWithNeighbours, ChangeStartJointTurnsEndForEndAndTwiceRestores)
{
    Piece->KeepHeights = 1;
    // One mark on each joint makes it visible that support and gap code travel with their end of
    // the piece.
    Piece->Joints[0].Support = spPile;
    Piece->Joints[1].GapCode = 2;
    // The copy has no links: compare against the live piece's joints instead.
    const TJunctionPoints before = Piece->Joints;

    // Joint 0 is already the start, so this call must change nothing.
    Piece->ChangeStartJoint(0);
    EXPECT_EQ(Piece->Joints[0].X, before[0].X);
    EXPECT_EQ(Piece->StartJoint, 0);

    // The piece stays where it is on the plan while its joints trade places: index 0 now holds the
    // end at x = 210 with its link to After, its height and its gap code. Code that keeps a joint
    // index across this call would address the other end.
    Piece->ChangeStartJoint(1);
    EXPECT_EQ(Piece->StartJoint, 1);
    EXPECT_NEAR(Piece->Joints[0].X, 210, Eps);
    EXPECT_NEAR(NormalizeAngle(Piece->Joints[0].Direction), 0, Eps);
    EXPECT_NEAR(Piece->Joints[1].X, 10, Eps);
    EXPECT_NEAR(Piece->Joints[1].Direction, 180, Eps);
    EXPECT_EQ(Piece->Joints[0].Neighbour, After.get());
    EXPECT_EQ(Piece->Joints[1].Neighbour, Before.get());
    EXPECT_EQ(Piece->Joints[0].GapCode, 2);
    EXPECT_EQ(Piece->Joints[0].Z, 14);
    EXPECT_EQ(Piece->Joints[1].Z, 4);
    EXPECT_EQ(Piece->Joints[1].Support, spPile);

    // Turning back must restore position, direction, height, support, links and gap codes, not
    // just the index.
    Piece->ResetStartJoint();
    EXPECT_EQ(Piece->StartJoint, 0);
    ASSERT_EQ(Piece->Joints.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Piece->Joints[i].X, before[i].X, 1e-9);
        EXPECT_NEAR(Piece->Joints[i].Y, before[i].Y, 1e-9);
        EXPECT_NEAR(Piece->Joints[i].Direction, before[i].Direction, 1e-9);
        EXPECT_EQ(Piece->Joints[i].Z, before[i].Z);
        EXPECT_EQ(Piece->Joints[i].Support, before[i].Support);
        EXPECT_EQ(Piece->Joints[i].Neighbour, before[i].Neighbour);
        EXPECT_EQ(Piece->Joints[i].GapCode, before[i].GapCode);
    }
}

TEST_F(StraightWithNeighbours, RotateAroundTurnsThePieceAndKeepsHeightsAndLinks)
{
    // The pivot is joint 0 itself, so that joint stays put. Joint 1, 200 away along +X, swings to
    // 200 along +Y, from (210, 20) to (10, 220). The link to After survives, though nothing here
    // turns After along.
    Piece->RotateAround(TCoord{10, 20}, 90);
    EXPECT_NEAR(Piece->Joints[0].X, 10, Eps);
    EXPECT_NEAR(Piece->Joints[0].Y, 20, Eps);
    EXPECT_NEAR(Piece->Joints[1].X, 10, 1e-9);
    EXPECT_NEAR(Piece->Joints[1].Y, 220, 1e-9);
    EXPECT_NEAR(Piece->Joints[1].Direction, 90, Eps);
    EXPECT_EQ(Piece->Joints[0].Z, 4);
    EXPECT_EQ(Piece->Joints[1].Z, 14);
    EXPECT_EQ(Piece->Joints[1].Neighbour, After.get());

    // Rotate turns about the middle of the piece.
    const auto piece = Straight(100);
    // The middle is (50, 0), so half a turn swaps the ends at x = 0 and x = 100.
    piece->Rotate(180);
    EXPECT_NEAR(piece->Joints[0].X, 100, 1e-9);
    EXPECT_NEAR(piece->Joints[1].X, 0, 1e-9);
    EXPECT_NEAR(piece->Joints[1].Direction, 180, Eps);
}

TEST(TStraightRail, MirrorReflectsThePieceAlsoWhenPlacedFromJointOne)
{
    // A vertical axis maps x to 2 * axis - x, a horizontal one does the same to y. With the
    // horizontal axis at 10 the start (0, 0) goes to (0, 20) and the end (60, 80) to (60, -60).
    struct Case {
        bool vertical;
        double axis;
        double x0, y0, x1, y1;
    } cases[] = {{true, 0, 0, 0, -60, 80}, {false, 10, 0, 20, 60, -60}};
    for (const Case &c : cases) {
        for (bool fromJointOne : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.vertical << " from joint 1: " << fromJointOne);
            // 100 mm from (0, 0) toward (60, 80).
            const auto piece = Straight(100, J(0, 0, 53.13010235415598, 2));
            piece->Joints[1].Z = 9;
            piece->KeepHeights = 1; // turning end for end carries the heights along
            if (fromJointOne)
                piece->ChangeStartJoint(1);
            piece->Mirror(c.vertical, c.axis);
            // Mirroring puts the start back to joint 0. A piece turned end for end beforehand
            // therefore ends up with the same joints and heights as one that was not.
            EXPECT_EQ(piece->StartJoint, 0);
            EXPECT_NEAR(piece->Joints[0].X, c.x0, 1e-9);
            EXPECT_NEAR(piece->Joints[0].Y, c.y0, 1e-9);
            EXPECT_NEAR(piece->Joints[1].X, c.x1, 1e-9);
            EXPECT_NEAR(piece->Joints[1].Y, c.y1, 1e-9);
            EXPECT_EQ(piece->Joints[0].Z, 2);
            EXPECT_EQ(piece->Joints[1].Z, 9);
        }
    }
}

TEST(TStraightRail, MirrorWithCounterpartTakesItsAccessoriesAndSwapsNames)
{
    ResetLibraryPieceSource();
    TFakeLibraryReader reader;
    // The lookup takes two steps: the library name leads to a path, and the path to a function
    // that builds the pieces. The function makes new pieces on each call and hands their ownership
    // to the caller.
    reader.Paths[QStringLiteral("roco.lib")] = QStringLiteral("/nonexistent/roco.lib");
    reader.Libraries[QStringLiteral("/nonexistent/roco.lib")] = [] {
        std::vector<std::unique_ptr<TRail>> pieces;
        auto left = std::make_unique<TStraightRail>(QStringLiteral("Left"), QStringLiteral("L1"), H0(),
                                                    J(0, 0, 0), 100, false);
        TRailAccessory signal;
        InitRailAccessory(signal);
        signal.Name = QStringLiteral("Signal left");
        TRailAccessory lamp = signal;
        lamp.Name = QStringLiteral("<lamp>");
        left->AddAccessoryGroup(signal, false);
        // AppendAccessory puts the lamp into the group opened by the signal, which is why one
        // group with two entries is expected below.
        left->AppendAccessory(lamp, false);
        pieces.push_back(std::move(left));
        return pieces;
    };

    // Without a reader the counterpart cannot be found. The piece still swaps its names but ends
    // up with no accessory groups, as its own signal belongs to the unmirrored form.
    struct Case {
        bool installed;
        int groups;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.installed);
        SetLibraryFileReader(c.installed ? &reader : nullptr);
        const auto piece = Straight(100);
        piece->Name = QStringLiteral("Right");
        piece->PartNumber = QStringLiteral("R1");
        piece->SetMirrorName(QStringLiteral("Left"));
        piece->SetMirrorPartNumber(QStringLiteral("L1"));
        piece->SetMirrorLibrary(QStringLiteral("roco.lib"));
        TRailAccessory own;
        InitRailAccessory(own);
        own.Name = QStringLiteral("Signal right");
        piece->AddAccessoryGroup(own, false);

        // The former name and part number move into the mirror fields, which is what allows a
        // second Mirror call to find the way back.
        piece->Mirror(true, 0);
        EXPECT_NEAR(piece->Joints[1].X, -100, Eps);
        EXPECT_EQ(piece->Name, QStringLiteral("Left"));
        EXPECT_EQ(piece->PartNumber, QStringLiteral("L1"));
        EXPECT_EQ(piece->MirrorName, QStringLiteral("Right"));
        EXPECT_EQ(piece->MirrorPartNumber, QStringLiteral("R1"));
        ASSERT_EQ(piece->AccessoryGroupCount(), c.groups);
        if (c.groups) {
            ASSERT_EQ(piece->Accessories[0].size(), 2u);
            EXPECT_EQ(piece->Accessories[0][0].Name, QStringLiteral("Signal left"));
            EXPECT_EQ(piece->Accessories[0][1].Name, QStringLiteral("<lamp>"));
        }
        piece->Mirror(true, 0);
        EXPECT_EQ(piece->Name, QStringLiteral("Right"));
        EXPECT_NEAR(piece->Joints[1].X, 100, Eps);
    }
    // The source was given a pointer to the local reader, so it is reset before that object goes
    // out of scope.
    ResetLibraryPieceSource();
}

TEST(TStraightRail, CopiesAreIndependentAndClosedEndsLinkToTheCopy)
{
    ResetPlanPreferences();
    // Runs from x = -10 to x = 0 at height 5, so its joint 1 meets joint 0 of the buffer stop.
    const auto other = Straight(10, J(-10, 0, 0, 5));
    const auto stop = std::make_unique<TStraightEndRail>(QStringLiteral("Buffer"), QStringLiteral("B1"), H0(),
                                                         J(0, 0, 0, 5), 40, false);
    ASSERT_TRUE(stop->ConnectJoint(0, other.get()));
    stop->SetColor(clRed);
    stop->SetLayer(3);
    stop->SetPropFlags(TRailProp::Cut);
    stop->SetMirrorName(QStringLiteral("M"));
    // Turning before copying checks that the copy takes over the turned state together with the
    // other settings.
    stop->ChangeStartJoint(1);

    const std::unique_ptr<TRail> copy = stop->CreateCopy();
    // CreateCopy returns the base type, so the cast proves that the copy kept the derived class
    // and its closed end.
    auto *copied = dynamic_cast<TStraightEndRail *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Length, 40);
    EXPECT_EQ(copied->StartJoint, 1);
    EXPECT_EQ(copied->Color, clRed);
    EXPECT_EQ(copied->Layer, 3);
    EXPECT_EQ(copied->PropFlags, TRailProp::Cut);
    EXPECT_EQ(copied->MirrorName, QStringLiteral("M"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copied->Joints[size_t(i)].Owner, copied);
        EXPECT_NEAR(copied->Joints[size_t(i)].X, stop->Joints[size_t(i)].X, Eps);
        EXPECT_NEAR(copied->Joints[size_t(i)].Direction, stop->Joints[size_t(i)].Direction, Eps);
    }
    // Turned end for end, the closed end is joint 0 now; on the copy it closes on the copy itself,
    // and the link to the other piece is not copied.
    EXPECT_EQ(stop->Joints[0].Neighbour, stop.get());
    EXPECT_EQ(copied->Joints[0].Neighbour, copied);
    EXPECT_EQ(copied->Joints[1].Neighbour, nullptr);

    // The copy can undo the turn on its own: the closed end moves back to joint 1 and still refers
    // to the copy.
    copied->ResetStartJoint();
    EXPECT_EQ(copied->StartJoint, 0);
    EXPECT_NEAR(copied->Joints[0].X, 0, Eps);
    EXPECT_EQ(copied->Joints[1].Neighbour, copied);

    // The source is a temporary that is gone after this statement, so the copy has to stand
    // without it.
    const std::unique_ptr<TRail> plain = Straight(75)->CreateCopy();
    EXPECT_NE(dynamic_cast<TStraightRail *>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TStraightEndRail *>(plain.get()), nullptr);
}

TEST(TStraightRail, GetOutlineGivesTheBandCorners)
{
    TPlanView View;
    const auto piece = Straight(100, J(10, 20, 0));
    TPoints points;
    // The last argument is half the width of the band, so y runs from 15 to 25. Without a view the
    // corners stay in plan coordinates, going forward along one side and back along the other.
    piece->GetOutline(nullptr, -1, points, 5);
    EXPECT_EQ(points, (TPoints{{10, 25}, {110, 25}, {110, 15}, {10, 15}}));

    View.OffsetX = 5;
    View.OffsetY = -10;
    View.Zoom = 2;
    // The view adds its offset first and then applies the zoom: (10 + 5) * 2 = 30 and (25 - 10) *
    // 2 = 30.
    piece->GetOutline(&View, -1, points, 5);
    EXPECT_EQ(points, (TPoints{{30, 30}, {230, 30}, {230, 10}, {30, 10}}));
}

TEST(TStraightRail, GetShapeAtGivesPointCircleOrRectangle)
{
    const auto piece = Straight(100, J(10, 20, 90));
    TPoints points;
    // Zero for both sizes yields just the point on the track, 30 along from (10, 20) toward +Y.
    // The sign of the distance makes no difference here.
    piece->GetShapeAt(points, 30, 0, 0);
    EXPECT_EQ(points, (TPoints{{10, 50}}));
    piece->GetShapeAt(points, -30, 0, 0);
    EXPECT_EQ(points, (TPoints{{10, 50}}));

    // A third argument of -1 selects a circle, and the fourth is then its diameter, giving radius
    // 5 around (10, 50). The tolerance of 0.75 leaves room for rounding both coordinates to whole
    // numbers, which moves a point by at most about 0.71.
    piece->GetShapeAt(points, 30, -1, 10);
    ASSERT_EQ(points.size(), 32u);
    for (const TPoint &p : points)
        EXPECT_NEAR(std::hypot(p.X - 10, p.Y - 50), 5, 0.75);
    EXPECT_EQ(points[0], (TPoint{15, 50}));

    // Travelling along +Y, "T − 90" lies toward +X.
    piece->GetShapeAt(points, 30, 20, 10);
    // The rectangle extends 20 along the track, y from 40 to 60, and 10 across it, x from 5 to 15,
    // centred on (10, 50).
    EXPECT_EQ(points, (TPoints{{15, 40}, {15, 60}, {5, 60}, {5, 40}}));
}

// The result is the position measured along the direction of travel from joint 0, and sideways
// offset does not count. For this piece it is x - 10, so (60, 50) and (60, -10) both give 50. It
// is not limited to the piece: -30 lies before the start and 130 beyond the length of 100.
TEST(TStraightRail, DistanceToIsSignedAlongThePiece)
{
    const auto piece = Straight(100, J(10, 20, 0));
    struct Case {
        double x, y, d;
    } cases[] = {{60, 50, 50}, {60, -10, 50}, {-20, 20, -30}, {-20, 60, -30}, {10, 20, 0}, {140, 20, 130}, {10, 90, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_NEAR(piece->DistanceTo(c.x, c.y), c.d, 1e-6);
    }
}

TEST(TStraightRail, DefinitionLinesMatchGoldenText)
{
    struct Case {
        std::unique_ptr<TStraightRail> piece;
        QString libraryRef;
        QString expected;
    };
    // A Case owns its piece through a unique_ptr and cannot be copied. The entries are therefore
    // moved in one by one, as a braced list for the vector would need copies.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<TStraightRail>(QStringLiteral("Gerade"), QStringLiteral("G231"), H0(),
                                                     J(0, 0, 0), 230.77, false),
                     QString(), QStringLiteral("TStraightRail|Gerade|G231|230.77\r\n")});
    // The line begins with the class of the actual piece, and the length is written with up to 15
    // significant digits.
    cases.push_back({std::make_unique<TStraightEndRail>(QStringLiteral("Prellbock"), QStringLiteral("P 1"), H0(),
                                                        J(0, 0, 0), 1.0 / 3, false),
                     QString(), QStringLiteral("TStraightEndRail|Prellbock|P 1|0.333333333333333\r\n")});
    // Empty names keep their separators, so the position of the fields in the line does not shift.
    cases.push_back({std::make_unique<TStraightRail>(QString(), QString(), H0(), J(0, 0, 0), 0, false), QString(),
                     QStringLiteral("TStraightRail|||0\r\n")});
    // A library reference replaces the whole definition: class, name, part number and length are
    // left out.
    cases.push_back({std::make_unique<TStraightEndRail>(QStringLiteral("X"), QStringLiteral("1"), H0(),
                                                        J(0, 0, 0), 5, false),
                     QStringLiteral("roco.lib;61110"), QStringLiteral("{roco.lib;61110}\r\n")});
    // Characters that would upset the line format are replaced: the bar by a slash, carriage
    // return and line feed by a space apiece, the closing bracket by a parenthesis and the double
    // quote by a single one. The opening bracket stays.
    cases.push_back({std::make_unique<TStraightRail>(QStringLiteral("A|B\r\nC"), QStringLiteral("[1]\""), H0(),
                                                     J(0, 0, 0), 64.5, false),
                     QString(), QStringLiteral("TStraightRail|A/B  C|[1)'|64.5\r\n")});
    for (Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        c.piece->LibraryRef = c.libraryRef;
        QString out = QStringLiteral("before\r\n");
        out += c.piece->DefinitionText();
        EXPECT_EQ(out, QStringLiteral("before\r\n") + c.expected);
    }
}

} // namespace StraightRailTest
