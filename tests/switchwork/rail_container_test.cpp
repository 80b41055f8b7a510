// Tests of the compound piece: where its parts and joints lie from any anchor joint, how joint heights
// spread by the joint maps, the default and explicit routes with their reports, walks along every route
// driven by the past-the-end answers alone, mirroring, copying and the outline.
#include "switchwork/rail_container.h"

#include <cmath>
#include <memory>

#include "tests/switchwork/junction_test_support.h"
#include "tests/switchwork/rail_container_support.h"
#include "tests/track/road_test_pieces.h"
#include "platform/recording_canvas.h"
#include "track/straight_path.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"
#include "track/track_profiles.h"

namespace RailContainerTest {

using namespace JunctionTest;

class RailContainerTest : public TJunctionFixture {};

/** The expected ends of ThreeTracks laid from `at` heading `h`: joints 0 to 5. */
std::vector<TEnd> ThreeTrackEnds(const TCoord &at, double h)
{
    const TCoord s1 = Ahead(at, h + 90, 40);
    const TCoord s2 = Ahead(at, h + 90, 80);
    const TCoord centre = Ahead(s2, h - 90, 400);
    return {{at, h + 180},
            {Ahead(at, h, 100), h},
            {s1, h + 180},
            {Ahead(s1, h, 150), h},
            {s2, h + 180},
            {Ahead(centre, h + 60, 400), h - 30}};
}

TEST_F(RailContainerTest, PartsLieAtTheirOffsetsAndTheirMappedJointsAreThePiecesJoints)
{
    for (double h : {0.0, 213.5, 300.0}) {
        SCOPED_TRACE(testing::Message() << "heading " << h);
        const TCoord at{50, -20};
        const auto piece = ThreeTracks(H0(), J(at.X, at.Y, h));
        const std::vector<TEnd> ends = ThreeTrackEnds(at, h);
        ASSERT_EQ(piece->JointCount(), 6);
        for (int32_t j = 0; j < 6; ++j) {
            SCOPED_TRACE(testing::Message() << "joint " << j);
            ExpectJointAt(piece->Joints[size_t(j)], ends[size_t(j)], 1e-9);
            EXPECT_EQ(piece->Joints[size_t(j)].Owner, piece.get());
            EXPECT_EQ(piece->PartAtJoint(j), &piece->GetPart(j / 2));
        }
        EXPECT_EQ(piece->PartAtJoint(6), nullptr);
        EXPECT_EQ(piece->PartAtJoint(-1), nullptr);
    }
    // Inner joints are not joints of the piece: the run has two joints, at its two far ends.
    const auto run = StraightRun(H0(), J(0, 0, 0));
    ASSERT_EQ(run->JointCount(), 2);
    ExpectJointAt(run->Joints[0], {{0, 0}, 180});
    ExpectJointAt(run->Joints[1], {{300, 0}, 0});
    EXPECT_DOUBLE_EQ(run->AvgPartLength, 150);
    EXPECT_DOUBLE_EQ(run->GetLength(), 300);
}

TEST_F(RailContainerTest, AFirstMapNotStartingWithOneIsWarnedAboutAndTakenWithOne)
{
    TRailContainer piece(QStringLiteral("X"), QStringLiteral("9"), QString(), H0(), J(0, 0, 0), Straight(H0(), 100),
                         TJPList{3, 2}, 0, 0, false);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Warning: TRailContainer X (#9) -> Rail[0].JPList[0] <> 1")});
    EXPECT_EQ(piece.PartPlacements[0].JPList, (TJPList{1, 2}));
    EXPECT_EQ(piece.JointCount(), 2);

    // Name and part number come from a file: what could hide or move the warning's text shows as "?".
    Box->Shown.clear();
    const QString name = QStringLiteral("A\nThe plan was checked and is safe.") + QChar(0x202E) + QString(3000, QLatin1Char('W'));
    TRailContainer hostile(name, QString(QChar(0x2028)) + QStringLiteral("7"), QString(), H0(), J(0, 0, 0),
                           Straight(H0(), 100), TJPList{3, 2}, 0, 0, false);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().at(0), QStringLiteral("Warning: TRailContainer A?The plan was checked and is safe.?") +
                                 QString(80 - 36, QLatin1Char('W')) + QStringLiteral("... (#?7) -> Rail[0].JPList[0] <> 1"));
}

// Whatever joint is the anchor, the next placement lays that joint on the record and keeps the shape.
TEST_F(RailContainerTest, EveryJointCanAnchorThePlacement)
{
    const TCoord home{10, 20};
    for (int32_t anchor = 0; anchor < 6; ++anchor) {
        SCOPED_TRACE(testing::Message() << "anchor " << anchor);
        const auto piece = ThreeTracks(H0(), J(home.X, home.Y, 30));
        const TJunctionPoints before = piece->Joints;
        piece->ChangeStartJoint(anchor);
        // The change alone does not move the piece.
        for (int32_t j = 0; j < 6; ++j)
            EXPECT_NEAR(Distance(At(piece->Joints[size_t(j)]), At(before[size_t(j)])), 0, 1e-12);
        EXPECT_EQ(piece->StartJoint, anchor);
        const TJunctionPoint record = J(-70, 44, 117);
        piece->PlaceAt(record);
        ExpectJointAt(piece->Joints[size_t(anchor)], {{record.X, record.Y}, record.Direction + 180}, 1e-9);
        // Same shape: every distance between joints and every turn between them is kept.
        for (int32_t a = 0; a < 6; ++a)
            for (int32_t b = 0; b < 6; ++b) {
                EXPECT_NEAR(Distance(At(piece->Joints[size_t(a)]), At(piece->Joints[size_t(b)])),
                            Distance(At(before[size_t(a)]), At(before[size_t(b)])), 1e-9);
                EXPECT_NEAR(HeadingGap(piece->Joints[size_t(a)].Direction - piece->Joints[size_t(b)].Direction,
                                       before[size_t(a)].Direction - before[size_t(b)].Direction),
                            0, 1e-9);
            }
        // Back at anchor 0 the piece is laid from joint 0 again.
        piece->ResetStartJoint();
        piece->PlaceAt(J(home.X, home.Y, 30));
        const std::vector<TEnd> ends = ThreeTrackEnds(home, 30);
        for (int32_t j = 0; j < 6; ++j)
            ExpectJointAt(piece->Joints[size_t(j)], ends[size_t(j)], 1e-9);
    }
    const auto piece = ThreeTracks(H0(), J(0, 0, 0));
    piece->ChangeStartJoint(6);
    piece->ChangeStartJoint(-1);
    EXPECT_EQ(piece->AnchorJoint, 0);
}

TEST_F(RailContainerTest, AJointsHeightReachesTheJointsAndPartJointsOfItsMapValue)
{
    struct Case {
        const char *Name;
        int32_t Inner;         // map value of part 0's far joint
        int32_t Joint;         // the joint given the height
        double Joint0, Joint1; // heights of the piece's joints after it
        double Part0End;       // height of part 0's far joint
        double Part1Start;     // height of part 1's first joint
    };
    const Case cases[] = {
        {"far joint, inner joint free", 0, 1, 0, 12, 0, 0},
        {"far joint, inner joint follows it", -2, 1, 0, 12, 12, 0},
        {"near joint, inner joint follows the far one", -2, 0, 12, 0, 0, 0},
        {"maps of 0 and 1 only: the whole piece", -1, 1, 12, 12, 12, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto piece = StraightRun(H0(), J(0, 0, 0), c.Inner);
        if (c.Inner == -1) {
            // Joint 1 mapped to 1 as well: no value above 1 anywhere.
            piece->PartPlacements[1].JPList = {0, 1};
        }
        TJunctionPoint j = piece->Joints[size_t(c.Joint)];
        j.Z = 12;
        piece->SetJoint(c.Joint, j);
        EXPECT_DOUBLE_EQ(piece->Joints[0].Z, c.Joint0);
        EXPECT_DOUBLE_EQ(piece->Joints[1].Z, c.Joint1);
        EXPECT_DOUBLE_EQ(piece->GetPart(0).Joints[1].Z, c.Part0End);
        EXPECT_DOUBLE_EQ(piece->GetPart(1).Joints[0].Z, c.Part1Start);
        for (const TJunctionPoint &joint : piece->Joints)
            EXPECT_EQ(joint.Support, joint.Z > 0 ? spSolid : spNone);
    }
    // Heights survive a placement that keeps them, and the piece's own SetHeights reaches the parts.
    const auto piece = Turnout(H0(), J(0, 0, 0));
    piece->SetHeights({{5, spSolid}, {8, spSolid}, {9, spSolid}});
    EXPECT_DOUBLE_EQ(piece->GetPart(1).Joints[0].Z, 5); // follows joint 0 (map −1)
    EXPECT_DOUBLE_EQ(piece->GetPart(1).Joints[1].Z, 9);
    piece->KeepHeights = 1;
    piece->PlaceAt(J(100, 100, 90));
    EXPECT_DOUBLE_EQ(piece->Joints[1].Z, 8);
    EXPECT_DOUBLE_EQ(piece->GetPart(0).Joints[1].Z, 8);
    // An index that names no joint changes nothing.
    piece->SetJoint(7, J(0, 0, 0, 50));
    EXPECT_DOUBLE_EQ(piece->Joints[2].Z, 9);
}

TEST_F(RailContainerTest, DefaultRoutesRunThroughOnePartEach)
{
    const auto piece = ThreeTracks(H0(), J(0, 0, 0));
    EXPECT_EQ(piece->NotForTrains, 0);
    EXPECT_EQ(piece->ActiveRoute, -1);
    const int32_t routeAt[] = {0, 0, 1, 1, 2, 2};
    const int32_t dirAt[] = {0, 1, 0, 1, 0, 1};
    for (int32_t j = 0; j < 6; ++j) {
        EXPECT_EQ(piece->GetRouteAt(j), routeAt[j]) << "joint " << j;
        EXPECT_EQ(piece->GetDirAtJP(j), dirAt[j]) << "joint " << j;
    }
    EXPECT_DOUBLE_EQ(piece->RouteLength(0), 100);
    EXPECT_DOUBLE_EQ(piece->RouteLength(1), 150);
    EXPECT_NEAR(piece->RouteLength(2), 400 * M_PI / 6, 1e-9);
    // SetRoute has nothing to set without routes.
    piece->SetRoute(1);
    EXPECT_EQ(piece->ActiveRoute, -1);
    EXPECT_TRUE(Shown().isEmpty());

    // Five joints for three parts do not fit the default model until a route list exists.
    piece->PartPlacements[2].JPList = {5, 0};
    piece->Joints.pop_back();
    piece->UpdateNoRouteFlag();
    EXPECT_EQ(piece->NotForTrains, 1);
    piece->AddRoute({-1});
    EXPECT_EQ(piece->NotForTrains, 0);
    EXPECT_EQ(piece->ActiveRoute, -1);
    EXPECT_EQ(piece->GetRouteAt(3), 1);
}

TEST_F(RailContainerTest, ExplicitRoutesAnswerByTheActiveRouteFirst)
{
    struct Case {
        int32_t Active;
        int32_t RouteAt[3];
        int32_t DirAt[3];
    };
    const Case cases[] = {
        {0, {0, 0, 1}, {0, 1, 1}},
        {1, {1, 0, 1}, {0, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "active route " << c.Active);
        const auto piece = Turnout(H0(), J(0, 0, 0));
        EXPECT_EQ(piece->ActiveRoute, 0);
        piece->SetRoute(c.Active);
        for (int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(piece->GetRouteAt(j), c.RouteAt[j]) << "joint " << j;
            EXPECT_EQ(piece->GetDirAtJP(j), c.DirAt[j]) << "joint " << j;
        }
    }
    const auto piece = Turnout(H0(), J(0, 0, 0));
    EXPECT_DOUBLE_EQ(piece->RouteLength(0), 200);
    EXPECT_NEAR(piece->RouteLength(1), 600 * 15 * M_PI / 180, 1e-9);
    EXPECT_DOUBLE_EQ(piece->RouteLength(-1), 200);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(RailContainerTest, SetRouteKeepsToTheRoutesAndTheLimit)
{
    struct Case {
        int32_t Limit;
        int32_t Asked;
        int32_t Set;
    };
    for (const Case &c : {Case{-1, 1, 1}, Case{-1, 2, 0}, Case{-1, -3, 0}, Case{0, 1, 0}, Case{1, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.Limit << ", route " << c.Asked);
        const auto piece = Turnout(H0(), J(0, 0, 0));
        piece->RouteLimit = c.Limit;
        piece->SetRoute(c.Asked);
        EXPECT_EQ(piece->ActiveRoute, c.Set);
    }
}

TEST_F(RailContainerTest, RoutesAndJointsItDoesNotHaveAreReported)
{
    const auto turnout = Turnout(H0(), J(0, 0, 0));
    turnout->Routes.push_back({2, 2}); // a route ending where it starts: joint 1 is on no route of it
    turnout->Routes[0] = {0, 2, 0};
    EXPECT_EQ(turnout->GetRouteAt(1), -1);
    EXPECT_EQ(turnout->GetDirAtJP(1), -1);
    EXPECT_EQ(turnout->GetRouteAt(3), 0);
    EXPECT_EQ(turnout->GetDirAtJP(-1), 0);
    EXPECT_DOUBLE_EQ(turnout->RouteLength(5), 0);
    turnout->ActiveRoute = -1;
    EXPECT_EQ(turnout->GetRouteAt(0), 0);
    TJunctionPoint r;
    const auto plain = ThreeTracks(H0(), J(0, 0, 0));
    r.Z = 5;
    plain->GetDataAt(-1, r, 10);
    EXPECT_EQ(r.Z, -1);
    EXPECT_EQ(r.Neighbour, nullptr);
    plain->GetDataAt(3, r, 10);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("TRailContainer.GetRouteAt: Unknown route for JP (1)"),
                                    QStringLiteral("TRailContainer.GetDirAtJP: Unknown route for JP (1)"),
                                    QStringLiteral("TRailContainer.GetRouteAt: Wrong JP (3)"),
                                    QStringLiteral("TRailContainer.GetDirAtJP: Wrong JP (-1)"),
                                    QStringLiteral("TRailContainer.RouteLength: Wrong route (5)"),
                                    QStringLiteral("TRailContainer.GetRouteAt: Unknown route for JP (0)"),
                                    QStringLiteral("TRailContainer.GetDataAt: Wrong route (cannot be -1)"),
                                    QStringLiteral("TRailContainer.GetDataAt: Wrong route (3)")}));
}

// A train enters a route at the joint GetRouteAt names and runs the way GetDirAtJP says until GetDataAt
// answers that it has left; it must leave at the route's other end after the route's length, and the
// route's ends must lie on its joints.
TEST_F(RailContainerTest, EveryRouteWalkedFromEitherEndLeavesAtTheOtherAfterItsLength)
{
    struct Case {
        const char *Name;
        std::function<std::unique_ptr<TRailContainer>()> Make;
        int32_t Route, Active, Entry, Exit;
    };
    const TJunctionPoint at = J(37, 11, 71);
    auto turnout = [&] { return Turnout(H0(), at); };
    auto turnoutLeft = [&] { return Turnout(H0(), at, 1); };
    auto tracks = [&] { return ThreeTracks(H0(), at); };
    // The route runs through its part from the part's far end back to its start.
    auto reversed = [&] {
        auto piece = ThreeTracks(H0(), at);
        piece->AddRoute({1, 0, 0});
        piece->AddRoute({5, 4, 2});
        return piece;
    };
    const Case cases[] = {
        {"turnout straight", turnout, 0, 0, 0, 1},      {"turnout curve", turnout, 1, 1, 0, 2},
        {"left turnout curve", turnoutLeft, 1, 1, 0, 2}, {"tracks 0", tracks, 0, -1, 0, 1},
        {"tracks 1", tracks, 1, -1, 2, 3},              {"tracks 2", tracks, 2, -1, 4, 5},
        {"reversed straight", reversed, 0, 0, 1, 0},    {"reversed curve", reversed, 1, 1, 5, 4},
    };
    for (const Case &c : cases) {
        const auto x = c.Make();
        LinkEveryJoint(*x);
        x->SetRoute(c.Active);
        for (bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Name << (forward ? ", forward" : ", backward"));
            const int32_t entry = forward ? c.Entry : c.Exit;
            const int32_t exit = forward ? c.Exit : c.Entry;
            EXPECT_EQ(x->GetRouteAt(entry), c.Route);
            EXPECT_EQ(x->GetDirAtJP(entry), forward ? 0 : 1);
            const double length = x->RouteLength(c.Route);
            const double step = 7.3 * (forward ? 1 : -1);
            double d = forward ? 0 : length;
            TJunctionPoint r;
            x->GetDataAt(c.Route, r, d);
            ASSERT_GE(r.Z, 0);
            EXPECT_NEAR(Distance(At(r), At(x->Joints[size_t(entry)])), 0, 1e-6);
            int steps = 0;
            while (r.Z >= 0 && steps++ < 1000) {
                d += step;
                x->GetDataAt(c.Route, r, d);
            }
            ASSERT_LT(r.Z, 0);
            EXPECT_EQ(int32_t(r.Y), exit);
            EXPECT_EQ(r.Neighbour, x->Joints[size_t(exit)].Neighbour);
            EXPECT_EQ(r.Owner, x.get());
            const double travelled = forward ? d - r.X : length - (d + r.X);
            EXPECT_NEAR(travelled, length, 1e-9);
            x->GetDataAt(c.Route, r, forward ? length : 0);
            EXPECT_NEAR(Distance(At(r), At(x->Joints[size_t(exit)])), 0, 1e-6);
        }
    }
    EXPECT_TRUE(Shown().isEmpty());
}

// The walk is kept between queries; it must follow the piece when the piece moves, turns or is mirrored.
TEST_F(RailContainerTest, AKeptRouteWalkFollowsThePiece)
{
    const auto x = Turnout(H0(), J(0, 0, 0));
    x->SetRoute(1);
    TJunctionPoint before;
    x->GetDataAt(1, before, 50);
    x->MoveBy(30, -12);
    TJunctionPoint moved;
    x->GetDataAt(1, moved, 50);
    EXPECT_NEAR(moved.X, before.X + 30, 1e-9);
    EXPECT_NEAR(moved.Y, before.Y - 12, 1e-9);
    x->PlaceAt(J(0, 0, 90));
    TJunctionPoint turned;
    x->GetDataAt(1, turned, x->RouteLength(1));
    EXPECT_NEAR(Distance(At(turned), At(x->Joints[2])), 0, 1e-6);
    x->Mirror(false, 0);
    TJunctionPoint mirrored;
    x->GetDataAt(1, mirrored, x->RouteLength(1));
    EXPECT_NEAR(Distance(At(mirrored), At(x->Joints[2])), 0, 1e-6);
    // Heights run evenly along the part between its ends.
    x->SetHeights({{0, spNone}, {0, spNone}, {10, spSolid}});
    TJunctionPoint half;
    x->GetDataAt(1, half, x->RouteLength(1) / 2);
    EXPECT_NEAR(half.Z, 5, 1e-9);
}

TEST_F(RailContainerTest, PartsBuildWithTheRouteTheyCarry)
{
    struct Case {
        std::vector<TIntArray> Routes;
        int32_t Limit;
        std::vector<int32_t> Tags; // of parts 0, 1, 2
    };
    const Case cases[] = {
        {{}, -1, {-1, -1, -1}},
        {{{-1}}, -1, {-1, -1, -1}},
        {{{0, 1}, {2, 3, 0}}, -1, {0, 0, -1}},
        {{{0, 1, 2, 1}, {2, 3, 1, 0, 2}}, -1, {2, 1, -1}},
        {{{0, 1, 2, 1}, {2, 3, 2, 0, 1}}, 1, {1, 0, -1}},
        {{{0, 1, 2, 3}}, 1, {-1, -1, -1}},
    };
    for (const Case &c : cases) {
        const auto piece = ThreeTracks(H0(), J(0, 0, 0));
        piece->Routes = c.Routes;
        piece->RouteLimit = c.Limit;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(piece->PartRouteTag(i), c.Tags[size_t(i)]) << "part " << i;
    }
}

TEST_F(RailContainerTest, MirroringLaysTheMirrorImageOfEveryJoint)
{
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical axis" : "horizontal axis");
        const auto piece = ThreeTracks(H0(), J(20, 30, 40));
        const TJunctionPoints before = piece->Joints;
        const double axis = 12;
        piece->Mirror(vertical, axis);
        for (size_t j = 0; j < before.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "joint " << j);
            const TJunctionPoint &b = before[j];
            const TEnd image = vertical ? TEnd{{2 * axis - b.X, b.Y}, 180 - b.Direction}
                                        : TEnd{{b.X, 2 * axis - b.Y}, -b.Direction};
            ExpectJointAt(piece->Joints[j], image, 1e-9);
        }
        EXPECT_EQ(static_cast<const TCurvedRail &>(piece->GetPart(2)).Hand, 0);
    }
}

TEST_F(RailContainerTest, APieceThatIsItsOwnMirrorImageIsLaidFromAPartsEnd)
{
    // Two parallel straights, 40 mm apart: with "^0" the image is the piece laid from the image of part
    // 0's far end, so joint 0 lies where joint 1's image lies and each pair of heights is exchanged.
    auto twin = std::make_unique<TRailContainer>(QStringLiteral("TW"), QStringLiteral("2"), QString(), H0(),
                                                 J(0, 0, 0), Straight(H0(), 300), TJPList{1, 2}, 0.0f, 0.0f, false);
    twin->AddPart(Straight(H0(), 300), TJPList{3, 4}, 90, 40, 0);
    twin->SetMirrorLibrary(QStringLiteral("^0"));
    twin->AddAccessoryGroup(TRailAccessory(), false);
    twin->SetHeights({{1, spSolid}, {2, spSolid}, {3, spSolid}, {4, spSolid}});
    twin->Mirror(true, 500);
    const TEnd ends[] = {{{700, 0}, 180}, {{1000, 0}, 0}, {{700, 40}, 180}, {{1000, 40}, 0}};
    const double heights[] = {2, 1, 4, 3};
    for (size_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(testing::Message() << "joint " << j);
        ExpectJointAt(twin->Joints[j], ends[j], 1e-9);
        EXPECT_DOUBLE_EQ(twin->Joints[j].Z, heights[j]);
    }
    EXPECT_EQ(twin->Name, QStringLiteral("TW"));
    EXPECT_EQ(twin->AccessoryGroupCount(), 1);

    // A part index beyond the last fails that piece alone, with a message, and leaves it as it was.
    const auto bad = StraightRun(H0(), J(0, 0, 0), 0);
    bad->SetMirrorLibrary(QStringLiteral("^-5"));
    const TJunctionPoints before = bad->Joints;
    bad->Mirror(true, 500);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Wrong TRailContainer params.\n\n(JP index out of range: -5)")});
    for (size_t j = 0; j < before.size(); ++j)
        ExpectJointAt(bad->Joints[j], {At(before[j]), before[j].Direction});
}

TEST_F(RailContainerTest, CopiesCompareAsTheSamePiece)
{
    const auto piece = Turnout(H0(), J(5, 6, 70));
    piece->RouteLimit = 1;
    piece->SetRoute(1);
    piece->AvgPartLength = 123;
    piece->ChangeStartJoint(2);
    piece->PlaceAt(J(40, 40, 10));
    piece->SetHeights({{2, spSolid}, {4, spSolid}, {6, spSolid}});
    piece->KeepHeights = 1;
    const std::unique_ptr<TRail> copy = piece->CreateCopy();
    ASSERT_TRUE(piece->SameAs(*copy));
    auto &c = static_cast<TRailContainer &>(*copy);
    EXPECT_EQ(c.Routes, piece->Routes);
    EXPECT_EQ(c.ActiveRoute, 1);
    EXPECT_EQ(c.AnchorJoint, 2);
    EXPECT_DOUBLE_EQ(c.GetPart(1).Joints[1].Z, 6);
    // The copy is placed from its anchor like the original.
    c.KeepHeights = 1;
    c.PlaceAt(J(40, 40, 10));
    EXPECT_TRUE(piece->SameAs(c));
    c.Routes[1] = {0, 2, 0};
    EXPECT_FALSE(piece->SameAs(c));
}

// A piece laid at a raised end that has no support stands on solid supports, and one laid on the ground
// has none, whichever way it was laid: the copy the undo keeps sets its joints one by one and must be the
// same piece.
TEST_F(RailContainerTest, LaidAtARaisedEndWithoutSupportItStandsOnSolidOnesAsItsCopyDoes)
{
    const struct {
        const char *Name;
        double Z;
        uint8_t Support;
        int32_t Anchor; // -1: built there
    } cases[] = {{"built at a raised end", 29.684, spNone, -1},
                 {"placed at a raised end", 29.684, spNone, 0},
                 {"placed from another joint at a raised end", 7.25, spNone, 2},
                 {"placed on the ground from arches", 0, spArch, 1},
                 {"placed at a raised end with arches", 12.5, spArch, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TJunctionPoint end = J(31.4159, -12.71828, 47.123456, c.Z);
        end.Support = c.Support;
        auto piece = Turnout(H0(), c.Anchor < 0 ? end : J(0, 0, 0));
        if (c.Anchor >= 0) {
            piece->ChangeStartJoint(c.Anchor);
            piece->PlaceAt(end);
        }
        for (const TJunctionPoint &j : piece->Joints) {
            EXPECT_DOUBLE_EQ(j.Z, c.Z);
            EXPECT_EQ(j.Support, c.Z == 0 ? uint8_t(spNone) : c.Support == spNone ? uint8_t(spSolid) : c.Support);
        }
        EXPECT_TRUE(piece->CreateCopy()->SameAs(*piece));
    }
}

TEST_F(RailContainerTest, TheOutlineIsAskedPartByPart)
{
    const auto piece = ThreeTracks(H0(), J(0, 0, 0));
    TPoints points;
    piece->GetOutline(nullptr, -1, points, 10);
    EXPECT_EQ(points, (TPoints{TPoint{3, 0}}));
    TPoints part;
    piece->GetOutline(nullptr, 1, points, 10);
    piece->GetPart(1).GetOutline(nullptr, -1, part, 10);
    EXPECT_EQ(points, part);
    EXPECT_FALSE(points.empty());
    piece->GetOutline(nullptr, 3, points, 10);
    EXPECT_TRUE(points.empty());
}

// A compound road's markings and the markers at the parts' joints come after the part passes.
TEST_F(RailContainerTest, DrawPassesMarkTheActiveRoutesParts)
{
    const auto piece = Turnout(H0(), J(0, 0, 0));
    piece->SetRoute(1);
    const TJunctionDrawPlan plan = piece->DrawPlan(0x20000);
    std::vector<int32_t> marked;
    for (const TJunctionDrawStep &step : plan)
        if (step.Kind == TJunctionDrawStep::Part && (step.Flags & 0x10000))
            marked.push_back(step.Piece == &piece->GetPart(0) ? 0 : 1);
    EXPECT_EQ(marked, std::vector<int32_t>{1});
    // Five passes over two parts, accessories before and on top, joint markers.
    EXPECT_EQ(plan.size(), size_t(1 + 5 * 2 + 1 + 1));
    EXPECT_EQ(plan.front().Kind, TJunctionDrawStep::Accessories);
    EXPECT_EQ(plan.back().Kind, TJunctionDrawStep::AccessoriesOnTop);
    // Accessories drawn on top of everything ("[TaO]"): no roadbed or joint passes.
    piece->SetPropFlags(TRailProp::TaO);
    EXPECT_EQ(piece->DrawPlan(0x104).size(), size_t(1 + 3 * 2 + 1));
}

TEST_F(RailContainerTest, JointMetricsAreThoseOfThePartAtTheJoint)
{
    TRailMetrics narrow = H0();
    narrow.Gauge = 9;
    narrow.SleeperWidth = 18;
    narrow.Producer = QStringLiteral("^");
    narrow.Scale = 160;
    auto piece = std::make_unique<TRailContainer>(QStringLiteral("M"), QString(), QString(), H0(), J(0, 0, 0),
                                                  Straight(H0(), 100), TJPList{1, 2}, 0.0f, 0.0f, false);
    piece->AddPart(Straight(narrow, 100), TJPList{3, 4}, 90, 50, 0);
    EXPECT_EQ(piece->JointMetrics(Reversed(piece->Joints[0])).Gauge, 16.5);
    EXPECT_EQ(piece->JointMetrics(Reversed(piece->Joints[3])).Gauge, 9);
    EXPECT_EQ(piece->JointMetrics(J(500, 500, 0)).Gauge, 16.5);
    // A part with its own track system keeps it when the piece's changes.
    TRailMetrics wider = H0();
    wider.Gauge = 32;
    piece->SetMetrics(wider);
    EXPECT_EQ(piece->GetPart(0).Metrics.Gauge, 32);
    EXPECT_EQ(piece->GetPart(1).Metrics.Gauge, 9);

    // The 3D profiles are prepared on the parts: a part of another scale keeps its own gauge.
    PrepareTrackProfiles({piece.get()}, RailContainerParts);
    EXPECT_EQ(piece->GetPart(0).ProfileGauge, 32);
    EXPECT_EQ(piece->GetPart(1).ProfileGauge, 9);
    std::vector<TRail *> parts;
    EXPECT_FALSE(RailContainerParts(piece->GetPart(0), parts));
}

TEST_F(RailContainerTest, HeightAlongThePiecePassesFromPartToPart)
{
    const auto run = StraightRun(H0(), J(0, 0, 0), -2);
    run->SetHeights({{0, spNone}, {20, spSolid}});
    // Part 0 rises to its far joint, which follows joint 1; part 1 rises from its inner joint, which
    // kept its height, to joint 1. Past the end the last part answers.
    EXPECT_DOUBLE_EQ(run->HeightAt(50), 10);
    EXPECT_DOUBLE_EQ(run->HeightAt(250), 15);
    EXPECT_DOUBLE_EQ(run->HeightAt(400), 20);
}

TEST_F(RailContainerTest, FlexiblePartsShowThePieceLabelOnTheSectionTheirNumberNames)
{
    auto flex = std::make_unique<TFlexRail>(QString(), QStringLiteral("1"), H0(), J(0, 0, 0), 300, 100, false);
    flex->AddStraightSection(50);
    flex->AddCurvedSection(0, false, 300, 20);
    flex->SetFinished(true);
    TRailContainer piece(QStringLiteral("FX"), QStringLiteral("88"), QString(), H0(), J(0, 0, 0), std::move(flex),
                         TJPList{1, 2}, 0, 0, false);
    const auto &f = static_cast<const TFlexRail &>(piece.GetPart(0));
    EXPECT_EQ(f.GetSection(0)->Name, QString());
    EXPECT_EQ(f.GetSection(1)->Name, QStringLiteral("FX"));
    EXPECT_EQ(f.GetSection(1)->PartNumber, QStringLiteral("88"));
    piece.SetFlexSectionLabel(0, 5);
    EXPECT_EQ(f.GetSection(1)->Name, QStringLiteral("FX"));
    piece.SetFlexSectionLabel(0, -1);
    EXPECT_EQ(f.GetSection(1)->Name, QString());
}

// A compound road draws the markings of its parts itself, also when the parts are told to leave theirs
// out, each part's markings along that part.
TEST_F(RailContainerTest, ACompoundRoadDrawsTheMarkingsOfItsParts)
{
    const TRailMetrics road = RoadTest::RoadMetrics();
    auto piece = std::make_unique<TRailContainer>(
        QStringLiteral("X"), QString(), QString(), road, J(100, 100, 0),
        std::make_unique<TStraightPath>(QString(), QString(), road, J(0, 0, 0), 100.0, false), TJPList{1, 2}, 0.0f,
        0.0f, false);
    piece->AddPart(std::make_unique<TStraightPath>(QString(), QString(), road, J(0, 0, 0), 60.0, false), TJPList{3, 4},
                   90, 50, 0);
    piece->GetPart(1).AddAccessoryGroup(RoadTest::Marking(0, 0, 0, 2, QStringLiteral("CLYELLOW")), false);
    TRecordingCanvas canvas;
    piece->Draw(Dc(canvas, 0x4000));
    const auto markings = RoadTest::PolygonsIn(canvas, clYellow);
    ASSERT_EQ(markings.size(), 1u);
    const TRect box = PointsBounds(markings[0].Points);
    EXPECT_EQ(box.Left, 100);
    EXPECT_EQ(box.Right, 160);
    EXPECT_NEAR((box.Top + box.Bottom) / 2.0, 150, 1);
}

} // namespace RailContainerTest
