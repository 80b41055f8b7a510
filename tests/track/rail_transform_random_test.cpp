// Moving, turning, mirroring and turning end for end plain pieces placed anywhere: every joint, the
// track between the joints, the heights and the links must follow, whatever the position and angle.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "tests/track/joint_record.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace RailTransformRandomTest {

using TrackTest::J;

// Tolerance for coordinates and for angles in degrees alike, wide enough for results that went
// through sines and cosines. The joints of a moved piece see one addition only and are compared
// exactly instead.
constexpr double Near = 1e-7;

TRailMetrics H0()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.ScaleName = QStringLiteral("H0");
    m.SleeperWidth = 30;
    return m;
}

// Size of an angle difference with whole turns ignored. Adding 180 before normalising and taking
// it off afterwards puts the wrap half a turn away from zero: a difference of 359.9999999 gives
// 0.0000001 and passes, where a plain subtraction would look like nearly a full turn.
double Turn(double a)
{
    return std::fabs(NormalizeAngle(a + 180) - 180);
}

// A negative Z marks a distance off the piece. It can't be a real height here, because Make gives
// both ends at least 0.5. The check is an EXPECT since a function that returns a value can't use
// ASSERT.
TCoord At(const TRail &piece, double distance)
{
    TJunctionPoint r;
    piece.GetDataAt(0, r, distance);
    EXPECT_GE(r.Z, 0) << "the distance lies on the piece";
    return TCoord{r.X, r.Y};
}

// Reference rotation, worked out apart from the code under test. Positive degrees take +X towards
// +Y: (10, 0) about (0, 0) by 90 gives (0, 10).
TCoord Turned(const TCoord &p, const TCoord &c, double degrees)
{
    const double a = double(degrees * DegToRadFactor);
    const double dx = p.X - c.X, dy = p.Y - c.Y;
    return TCoord{c.X + dx * std::cos(a) - dy * std::sin(a), c.Y + dx * std::sin(a) + dy * std::cos(a)};
}

void ExpectAt(const TCoord &got, const TCoord &want, const char *what)
{
    EXPECT_NEAR(got.X, want.X, Near) << what;
    EXPECT_NEAR(got.Y, want.Y, Near) << what;
}

// A random straight or curved piece (either hand) at a random place, with random heights, supports,
// gap codes and two neighbours.
class RandomPieces : public ::testing::Test {
protected:
    // The seed is fixed and each test gets a fresh fixture, so a failing round comes back on the
    // next run of the same build. Adding or removing a draw changes the values of all later rounds
    // in that test.
    std::mt19937 Random{20261217};
    // The links hold plain pointers to these two neighbours. The fixture owns them, so they
    // outlive the pieces, which are locals of the test bodies.
    std::unique_ptr<TStraightRail> Left = std::make_unique<TStraightRail>(
        QStringLiteral("L"), QStringLiteral("1"), H0(), J(0, 0, 0), 10, false);
    std::unique_ptr<TStraightRail> Right = std::make_unique<TStraightRail>(
        QStringLiteral("R"), QStringLiteral("2"), H0(), J(0, 0, 0), 10, false);

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(Random); }

    // Kind 0 is a straight; kinds 1 and 2 are curves of hand 0 and 1. The tests pass round % 3, so
    // 60 rounds give 20 pieces of each kind.
    std::unique_ptr<TRail> Make(int kind)
    {
        const TJunctionPoint start = J(Uniform(-3000, 3000), Uniform(-3000, 3000), Uniform(0, 360));
        std::unique_ptr<TRail> piece;
        if (kind == 0)
            piece = std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("G1"), H0(), start,
                                                    Uniform(1, 400), false);
        else
            piece = std::make_unique<TCurvedRail>(QStringLiteral("C"), QStringLiteral("R1"), H0(), start,
                                                  Uniform(150, 1200), Uniform(1, 170), uint8_t(kind - 1), false);
        piece->KeepHeights = 1;
        // Heights, supports, neighbours and gap codes differ between the two ends, so a swap of
        // the ends, or a missing one, shows up in the comparisons.
        piece->SetHeights({{Uniform(0.5, 90), spArch}, {Uniform(0.5, 90), spPile}});
        piece->SetLinks({{Left.get(), 3}, {Right.get(), 5}});
        return piece;
    }
};

TEST_F(RandomPieces, MovingShiftsJointsTrackHeightsAndLinksTogether)
{
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const auto piece = Make(round % 3);
        const auto before = piece->CreateCopy();
        // The links are set on the copy explicitly, so the neighbour and gap code checks below
        // compare with the original's links whatever the copy carries.
        before->SetLinks(piece->GetLinks());
        // Narrowed to float before use, so that the move and the expectation, which widens the
        // same value again, add identical numbers. Otherwise the exact comparison of X and Y would
        // fail.
        const float dx = float(Uniform(-500, 500)), dy = float(Uniform(-500, 500));
        piece->MoveBy(dx, dy);
        for (int i = 0; i < 2; ++i) {
            const TJunctionPoint &was = before->Joints[size_t(i)], &now = piece->Joints[size_t(i)];
            EXPECT_EQ(now.X, was.X + double(dx));
            EXPECT_EQ(now.Y, was.Y + double(dy));
            EXPECT_EQ(now.Direction, was.Direction);
            EXPECT_EQ(now.Z, was.Z);
            EXPECT_EQ(now.Support, was.Support);
            EXPECT_EQ(now.Neighbour, was.Neighbour);
            EXPECT_EQ(now.GapCode, was.GapCode);
        }
        // Despite the name this is a distance along the piece: a random fraction of the length, so
        // it stays between the joints.
        const double share = Uniform(0, 1) * piece->GetLength();
        const TCoord was = At(*before, share);
        ExpectAt(At(*piece, share), TCoord{was.X + double(dx), was.Y + double(dy)}, "track between the joints");
    }
}

TEST_F(RandomPieces, TurningAboutTheMiddleTurnsEveryPointAndKeepsHeightsAndLinks)
{
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const auto piece = Make(round % 3);
        // With the kind repeating every 3 rounds and this every 2, each of the six combinations
        // comes up ten times in 60 rounds.
        piece->KeepHeights = uint8_t(round % 2); // turning keeps the heights either way
        const auto before = piece->CreateCopy();
        const TLinks links = piece->GetLinks();
        const THeights heights = piece->GetHeights();
        // The range goes past a full turn both ways, so directions that need normalising are
        // covered too.
        const float angle = float(Uniform(-400, 400));
        // Taken before the turn, as it is the pivot for all expected points; the last check of the
        // round then shows that the piece did turn about it.
        const TCoord centre = piece->GetCenter();
        piece->Rotate(angle);
        EXPECT_EQ(piece->GetLinks(), links);
        EXPECT_EQ(piece->GetHeights(), heights);
        EXPECT_EQ(piece->StartJoint, 0);
        for (int i = 0; i < 2; ++i) {
            const TJunctionPoint &was = before->Joints[size_t(i)], &now = piece->Joints[size_t(i)];
            ExpectAt(TCoord{now.X, now.Y}, Turned(TCoord{was.X, was.Y}, centre, angle), "joint");
            EXPECT_NEAR(Turn(now.Direction - was.Direction - angle), 0, Near);
        }
        const double share = Uniform(0, 1) * piece->GetLength();
        ExpectAt(At(*piece, share), Turned(At(*before, share), centre, angle), "track between the joints");
        ExpectAt(piece->GetCenter(), centre, "the middle stays");
    }
}

TEST_F(RandomPieces, MirroringReflectsEveryPointAndKeepsHeightsAndLinks)
{
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const auto piece = Make(round % 3);
        // A vertical axis changes X and a horizontal one Y. As this alternates while the kind has
        // a period of 3, each kind is mirrored both ways.
        const bool vertical = round % 2 == 0;
        const double axis = Uniform(-2000, 2000);
        const auto before = piece->CreateCopy();
        const TLinks links = piece->GetLinks();
        const THeights heights = piece->GetHeights();
        // Reflection keeps the distance to the axis: with the axis at 100, a coordinate of 30
        // becomes 2 * 100 - 30 = 170.
        auto reflected = [&](const TCoord &p) {
            return vertical ? TCoord{2 * axis - p.X, p.Y} : TCoord{p.X, 2 * axis - p.Y};
        };
        piece->Mirror(vertical, axis);
        EXPECT_EQ(piece->GetLinks(), links);
        EXPECT_EQ(piece->GetHeights(), heights);
        for (int i = 0; i < 2; ++i) {
            const TJunctionPoint &was = before->Joints[size_t(i)], &now = piece->Joints[size_t(i)];
            ExpectAt(TCoord{now.X, now.Y}, reflected(TCoord{was.X, was.Y}), "joint");
            // A vertical axis turns direction d into 180 - d and a horizontal one into 360 - d, so
            // 30 becomes 150 or 330.
            EXPECT_NEAR(Turn(now.Direction - ((vertical ? 180 : 360) - was.Direction)), 0, Near);
        }
        const double share = Uniform(0, 1) * piece->GetLength();
        ExpectAt(At(*piece, share), reflected(At(*before, share)), "track between the joints");
        EXPECT_NEAR(piece->GetLength(), before->GetLength(), Near);
    }
}

TEST_F(RandomPieces, TurningEndForEndKeepsTheTrackAndCarriesLinksAndHeightsWithTheirEnds)
{
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const auto piece = Make(round % 3);
        const auto before = piece->CreateCopy();
        const TLinks links = piece->GetLinks();
        const THeights heights = piece->GetHeights();
        const double length = piece->GetLength();

        piece->ChangeStartJoint(1);
        EXPECT_EQ(piece->StartJoint, 1);
        EXPECT_EQ(piece->GetLinks(), (TLinks{links[1], links[0]}));
        EXPECT_EQ(piece->GetHeights(), (THeights{heights[1], heights[0]}));
        for (int i = 0; i < 2; ++i) {
            // Joint i of the turned piece is the old joint 1 - i. Its place and direction are
            // unchanged; only the numbering swaps.
            const TJunctionPoint &was = before->Joints[size_t(1 - i)], &now = piece->Joints[size_t(i)];
            ExpectAt(TCoord{now.X, now.Y}, TCoord{was.X, was.Y}, "joint");
            EXPECT_NEAR(Turn(now.Direction - was.Direction), 0, Near);
        }
        EXPECT_NEAR(piece->GetLength(), length, Near);
        const double share = Uniform(0, 1) * length;
        // Distances now count from the other end: on a piece 100 long, 30 after the turn is the
        // point that was at 70.
        ExpectAt(At(*piece, share), At(*before, length - share), "track between the joints");

        // Going back must restore the original numbering, so from here the joints are compared
        // index by index with the untouched copy.
        piece->ResetStartJoint();
        EXPECT_EQ(piece->StartJoint, 0);
        EXPECT_EQ(piece->GetLinks(), links);
        EXPECT_EQ(piece->GetHeights(), heights);
        for (int i = 0; i < 2; ++i) {
            ExpectAt(TCoord{piece->Joints[size_t(i)].X, piece->Joints[size_t(i)].Y},
                     TCoord{before->Joints[size_t(i)].X, before->Joints[size_t(i)].Y}, "back at the start");
            EXPECT_NEAR(Turn(piece->Joints[size_t(i)].Direction - before->Joints[size_t(i)].Direction), 0, Near);
        }
    }
}

} // namespace RailTransformRandomTest
