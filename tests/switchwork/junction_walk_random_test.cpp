// Trains follow the drawn track: on every junction class, laid from random records with random sizes
// and from each of its ends, a walk entering at any joint on the route the piece names there starts on
// that joint heading into the piece and leaves through another joint, on its position and heading out
// along it, after the route's length.
#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "tests/switchwork/junction_test_support.h"

namespace JunctionWalkRandomTest {

using namespace JunctionTest;

class JunctionWalkRandomTest : public TJunctionFixture {
protected:
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(Random); }
    uint8_t Bit() { return uint8_t(std::uniform_int_distribution<int>(0, 1)(Random)); }
    uint8_t Below(int n) { return uint8_t(std::uniform_int_distribution<int>(0, n - 1)(Random)); }
    // A length that is sometimes absent (0), as library parts leave out their optional straights.
    double Optional(double high) { return Below(3) == 0 ? 0 : Uniform(1, high); }
    TJunctionPoint Record()
    {
        return TrackTest::J(Uniform(-900, 900), Uniform(-900, 900), Uniform(0, 359.99));
    }

    // Walks the route the piece names at joint `entry` and checks how it enters and leaves.
    void ExpectWalkThrough(const TRail &piece, int32_t entry)
    {
        SCOPED_TRACE(testing::Message() << "in at joint " << entry << ", active route " << piece.ActiveRoute);
        const int32_t route = piece.GetRouteAt(entry);
        const int32_t dir = piece.JointCount() > 2 ? piece.GetDirAtJP(entry) : entry;
        if (dir < 0)
            return;
        const double length = piece.RouteLength(route);
        ASSERT_GT(length, 0);
        const bool forward = dir == 0;
        TJunctionPoint r;
        // Entering: on the entry joint, heading into the piece (the travel sense reverses the heading
        // that a walk against the route's distance reports).
        piece.GetDataAt(route, r, forward ? 0 : length);
        ASSERT_GE(r.Z, 0) << "off the piece by " << r.X << " towards joint " << r.Y;
        const TJunctionPoint &in = piece.Joints[size_t(entry)];
        EXPECT_NEAR(Distance(At(r), At(in)), 0, 1e-6) << "starts on the entry joint";
        EXPECT_NEAR(HeadingGap(r.Direction + (forward ? 0 : 180), in.Direction + 180), 0, 1e-6)
            << "heads into the piece";
        // Leaving: just past the route's end the piece names the exit joint and its neighbour.
        piece.GetDataAt(route, r, forward ? length + 2.5 : -2.5);
        ASSERT_LT(r.Z, 0);
        EXPECT_NEAR(r.X, 2.5, 1e-9);
        const int32_t exit = int32_t(r.Y);
        ASSERT_GE(exit, 0);
        ASSERT_LT(exit, piece.JointCount());
        EXPECT_NE(exit, entry);
        EXPECT_EQ(r.Neighbour, piece.Joints[size_t(exit)].Neighbour);
        piece.GetDataAt(route, r, forward ? length : 0);
        ASSERT_GE(r.Z, 0) << "off the piece by " << r.X << " towards joint " << r.Y;
        const TJunctionPoint &out = piece.Joints[size_t(exit)];
        EXPECT_NEAR(Distance(At(r), At(out)), 0, 1e-6) << "ends on the exit joint " << exit;
        EXPECT_NEAR(HeadingGap(r.Direction + (forward ? 0 : 180), out.Direction), 0, 1e-6)
            << "heads out along the exit joint";
    }

    // Every joint under every active route, in the points-first form the plan writer keeps, for a piece
    // laid from each of its ends.
    void ExpectWalksOf(const std::function<std::unique_ptr<TRail>(uint8_t anchor)> &make, int anchors, int routes)
    {
        for (uint8_t anchor = 0; anchor < anchors; ++anchor) {
            SCOPED_TRACE(testing::Message() << "laid with anchor " << int(anchor));
            std::unique_ptr<TRail> piece = make(anchor);
            piece->ResetStartJoint();
            LinkEveryJoint(*piece);
            for (int32_t a = 0; a < routes; ++a) {
                piece->SetRoute(a);
                for (int32_t j = 0; j < piece->JointCount(); ++j)
                    ExpectWalkThrough(*piece, j);
            }
        }
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }

    std::mt19937 Random{20261217};
    const TRailMetrics M = H0();
};

TEST_F(JunctionWalkRandomTest, EveryJunctionLetsTrainsThroughFromEveryJoint)
{
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        {
            SCOPED_TRACE("turnout");
            const TJunctionPoint at = Record();
            const double straight = Uniform(60, 300), radius = Uniform(250, 1500), angle = Uniform(5, 40);
            const double lead = Optional(60), ext = Optional(80);
            const uint8_t hand = Bit();
            ExpectWalksOf([&](uint8_t anchor) {
                return std::make_unique<TStraightArrowRail>(QString(), QString(), M, at, anchor, straight, radius,
                                                            angle, lead, ext, hand, false);
            }, 3, 2);
        }
        {
            SCOPED_TRACE("curved turnout");
            const TJunctionPoint at = Record();
            const double r1 = Uniform(250, 1200), r2 = Uniform(250, 1200), a1 = Uniform(5, 40), a2 = Uniform(5, 40);
            const double lead = Optional(60), e1 = Optional(80), e2 = Optional(80);
            const uint8_t d1 = Bit(), d2 = Bit();
            ExpectWalksOf([&](uint8_t anchor) {
                return std::make_unique<TCurvedArrowRail>(QString(), QString(), M, at, anchor, lead, r1, r2, a1, a2,
                                                          e1, e2, d1, d2, false);
            }, 3, 2);
        }
        {
            SCOPED_TRACE("curved turnout with inner turnout");
            const TJunctionPoint at = Record();
            const double tr = Uniform(250, 1200), r2 = Uniform(250, 1200), ta = Uniform(5, 40), a2 = Uniform(5, 40);
            const double straight = Uniform(40, 250), ext = Optional(80);
            const uint8_t hand = Bit();
            ExpectWalksOf([&](uint8_t anchor) {
                return std::make_unique<TCurvedArrowRail2>(QString(), QString(), M, at, anchor, tr, r2, ta, a2,
                                                           straight, ext, hand, false);
            }, 3, 2);
        }
        {
            SCOPED_TRACE("three-way turnout");
            const TJunctionPoint at = Record();
            const double l1 = Optional(40), s1 = Uniform(40, 200), r1 = Uniform(250, 1200), a1 = Uniform(5, 35);
            const double e1 = Optional(60), l2 = Optional(40), s2 = Uniform(60, 200), r2 = Uniform(250, 1200);
            const double a2 = Uniform(5, 35), e2 = Optional(60);
            const uint8_t hand = Bit();
            ExpectWalksOf([&](uint8_t anchor) {
                return std::make_unique<TThreewayArrowRail>(QString(), QString(), M, at, anchor, l1, s1, r1, a1, e1, l2,
                                                            s2, r2, a2, e2, hand, false);
            }, 4, 3);
        }
        {
            SCOPED_TRACE("crossing");
            const TJunctionPoint at = Record();
            const double l1 = Uniform(60, 300), l2 = Uniform(60, 300), angle = Uniform(8, 80);
            const uint8_t il = Bit();
            ExpectWalksOf([&](uint8_t) {
                return std::make_unique<TCrossRail>(QString(), QString(), M, at, l1, l2, angle, il, false);
            }, 1, 1);
        }
        {
            SCOPED_TRACE("slip crossing");
            const TJunctionPoint at = Record();
            const double l1 = Uniform(120, 300), l2 = Below(2) == 0 ? l1 : Uniform(120, 300), angle = Uniform(8, 40);
            const uint8_t il = Bit();
            const bool slip1 = Bit() != 0, slip2 = !slip1 || Bit() != 0;
            ExpectWalksOf([&](uint8_t) {
                return std::make_unique<TCrossArrowRail>(QString(), QString(), M, at, l1, l2, angle, il, slip1, slip2,
                                                         false);
            }, 1, 4);
        }
        {
            SCOPED_TRACE("double crossover");
            const TJunctionPoint at = Record();
            const double radius = Uniform(300, 900), angle = Uniform(6, 20), lead = Optional(30);
            const double ext = Optional(20);
            // A library's double crossover: its length and spacing are those its crossovers span.
            const double a = angle * M_PI / 180;
            const double length = 2 * (lead + radius * std::sin(a) + ext * std::cos(a));
            const double spacing = 2 * (radius * (1 - std::cos(a)) + ext * std::sin(a));
            const uint8_t hand = Bit();
            ExpectWalksOf([&](uint8_t) {
                return std::make_unique<TDoubleCrossoverRail>(QString(), QString(), M, at, length, spacing, radius,
                                                              angle, lead, ext, hand, false);
            }, 1, 2);
        }
    }
}

} // namespace JunctionWalkRandomTest
