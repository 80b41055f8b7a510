// Trains follow the drawn track: on every junction class and the turntable, laid from random records with random sizes
// and from each of its ends, a walk entering at any joint on the route the piece names there starts on
// that joint heading into the piece and leaves through another joint, on its position and heading out
// along it, after the route's length.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/switchwork/junction_test_support.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace JunctionWalkRandomTest {

using namespace JunctionTest;

// One junction of each class with random sizes: makes it laid from a record with a given anchor.
struct TJunctionKind {
    const char *Name;
    int Anchors;
    int Routes;
    std::function<std::unique_ptr<TRail>(uint8_t anchor, const TJunctionPoint &at)> Make;
};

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

    // How far along its straight a diverging curve and its extension reach (mm).
    static double Reach(double radius, double angle, double extension)
    {
        const double a = angle * M_PI / 180;
        return radius * std::sin(a) + extension * std::cos(a);
    }
    // One junction of each class, with sizes drawn anew at each call.
    std::vector<TJunctionKind> RandomKinds();

    std::mt19937 Random{20261217};
    const TRailMetrics M = H0();
};

std::vector<TJunctionKind> JunctionWalkRandomTest::RandomKinds()
{
    std::vector<TJunctionKind> kinds;
    {
        const double radius = Uniform(250, 1500), angle = Uniform(5, 40);
        const double lead = Optional(60), ext = Optional(80);
        // As a library's turnout: the straight reaches about as far as the diverging route.
        const double straight = std::max(20.0, Reach(radius, angle, ext) + Uniform(-10, 30));
        const uint8_t hand = Bit();
        kinds.push_back({"turnout", 3, 2, [=, this](uint8_t anchor, const TJunctionPoint &at) {
                             return std::make_unique<TStraightArrowRail>(QString(), QString(), M, at, anchor, straight,
                                                                         radius, angle, lead, ext, hand, false);
                         }});
    }
    {
        const double r1 = Uniform(250, 1200), r2 = Uniform(250, 1200), a1 = Uniform(5, 40), a2 = Uniform(5, 40);
        const double lead = Optional(60), e1 = Optional(80), e2 = Optional(80);
        const uint8_t d1 = Bit(), d2 = Bit();
        kinds.push_back({"curved turnout", 3, 2, [=, this](uint8_t anchor, const TJunctionPoint &at) {
                             return std::make_unique<TCurvedArrowRail>(QString(), QString(), M, at, anchor, lead, r1, r2,
                                                                       a1, a2, e1, e2, d1, d2, false);
                         }});
    }
    {
        const double tr = Uniform(250, 1200), r2 = Uniform(250, 1200), ta = Uniform(5, 40), a2 = Uniform(5, 40);
        const double straight = Uniform(40, 250), ext = Optional(80);
        const uint8_t hand = Bit();
        kinds.push_back({"curved turnout with inner turnout", 3, 2, [=, this](uint8_t anchor, const TJunctionPoint &at) {
                             return std::make_unique<TCurvedArrowRail2>(QString(), QString(), M, at, anchor, tr, r2, ta,
                                                                        a2, straight, ext, hand, false);
                         }});
    }
    {
        const double l1 = Optional(40), r1 = Uniform(250, 1200), a1 = Uniform(5, 35), e1 = Optional(60);
        const double l2 = Optional(40), r2 = Uniform(250, 1200), a2 = Uniform(5, 35), e2 = Optional(60);
        const double s1 = std::max(20.0, Reach(r1, a1, e1) + Uniform(-10, 30));
        const double s2 = std::max(20.0, Reach(r2, a2, e2) + Uniform(-10, 30));
        const uint8_t hand = Bit();
        kinds.push_back({"three-way turnout", 4, 3, [=, this](uint8_t anchor, const TJunctionPoint &at) {
                             return std::make_unique<TThreewayArrowRail>(QString(), QString(), M, at, anchor, l1, s1, r1,
                                                                         a1, e1, l2, s2, r2, a2, e2, hand, false);
                         }});
    }
    {
        const double l1 = Uniform(60, 300), l2 = Uniform(60, 300), angle = Uniform(8, 80);
        const uint8_t il = Bit();
        kinds.push_back({"crossing", 1, 1, [=, this](uint8_t, const TJunctionPoint &at) {
                             return std::make_unique<TCrossRail>(QString(), QString(), M, at, l1, l2, angle, il, false);
                         }});
    }
    {
        const double l1 = Uniform(120, 300), l2 = Below(2) == 0 ? l1 : Uniform(120, 300), angle = Uniform(8, 40);
        const uint8_t il = Bit();
        const bool slip1 = Bit() != 0, slip2 = !slip1 || Bit() != 0;
        kinds.push_back({"slip crossing", 1, 4, [=, this](uint8_t, const TJunctionPoint &at) {
                             return std::make_unique<TCrossArrowRail>(QString(), QString(), M, at, l1, l2, angle, il,
                                                                      slip1, slip2, false);
                         }});
    }
    {
        const double radius = Uniform(300, 900), angle = Uniform(6, 20), lead = Optional(30);
        const double ext = Optional(20);
        // A library's double crossover: its length and spacing are those its crossovers span.
        const double a = angle * M_PI / 180;
        const double length = 2 * (lead + radius * std::sin(a) + ext * std::cos(a));
        const double spacing = 2 * (radius * (1 - std::cos(a)) + ext * std::sin(a));
        const uint8_t hand = Bit();
        kinds.push_back({"double crossover", 1, 2, [=, this](uint8_t, const TJunctionPoint &at) {
                             return std::make_unique<TDoubleCrossoverRail>(QString(), QString(), M, at, length, spacing,
                                                                           radius, angle, lead, ext, hand, false);
                         }});
    }
    {
        // An even count of positions: the bridge lines up with two of them at once.
        const int32_t positions = 2 * (2 + Below(11));
        const double bridge = Uniform(150, 400), pit = bridge + Optional(60), allowance = Uniform(0, 12);
        const bool rim = Bit() != 0;
        kinds.push_back({"turntable", 1, positions, [=, this](uint8_t, const TJunctionPoint &at) {
                             return std::make_unique<TTurntableRail>(QString(), QString(), M, at, bridge, pit, allowance,
                                                                     positions, TIntArray{}, rim, false);
                         }});
    }
    return kinds;
}

TEST_F(JunctionWalkRandomTest, EveryJunctionLetsTrainsThroughFromEveryJoint)
{
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (const TJunctionKind &kind : RandomKinds()) {
            SCOPED_TRACE(kind.Name);
            const TJunctionPoint at = Record();
            ExpectWalksOf([&](uint8_t anchor) { return kind.Make(anchor, at); }, kind.Anchors, kind.Routes);
        }
    }
}

// A copy lies on its original; any joint made joint 0 (and the piece placed again from it, as every
// caller does) leaves every end where it was with its neighbour; and a mirror image has the mirrored
// ends of the piece, about a vertical and about a horizontal line.
TEST_F(JunctionWalkRandomTest, CopiesStartJointChangesAndMirrorImagesKeepTheEnds)
{
    const auto ends = [](const TRail &piece) {
        std::vector<TJunctionPoint> out(piece.Joints.begin(), piece.Joints.end());
        return out;
    };
    const auto expectEnds = [](const TRail &piece, const std::vector<TJunctionPoint> &wanted) {
        ASSERT_EQ(size_t(piece.JointCount()), wanted.size());
        for (const TJunctionPoint &w : wanted) {
            const int32_t k = JointIndexAt(piece, At(w));
            ASSERT_GE(k, 0) << "no end at (" << w.X << ", " << w.Y << ")";
            EXPECT_NEAR(HeadingGap(piece.Joints[size_t(k)].Direction, w.Direction), 0, 1e-6);
        }
    };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (const TJunctionKind &kind : RandomKinds()) {
            SCOPED_TRACE(kind.Name);
            const TJunctionPoint at = Record();
            for (uint8_t anchor = 0; anchor < kind.Anchors; ++anchor) {
                SCOPED_TRACE(testing::Message() << "laid with anchor " << int(anchor));
                std::unique_ptr<TRail> piece = kind.Make(anchor, at);
                const std::vector<TJunctionPoint> laid = ends(*piece);
                expectEnds(*piece->CreateCopy(), laid);

                for (int32_t j = 1; j < piece->JointCount(); ++j) {
                    SCOPED_TRACE(testing::Message() << "joint " << j << " made joint 0");
                    std::unique_ptr<TRail> turned = kind.Make(anchor, at);
                    LinkEveryJoint(*turned);
                    const std::vector<TJointLink> before = LinksByPlace(*turned);
                    if (dynamic_cast<const TTurntableRail *>(turned.get())) {
                        // A table anchored at another position is laid again from there.
                        turned->SetStartJoint(j);
                    } else {
                        turned->ChangeStartJoint(j);
                        turned->PlaceAt(Reversed(turned->Joints[0]));
                        ExpectSameEndsAndNeighbours(*turned, before);
                    }
                    turned->ResetStartJoint();
                    ExpectSameEndsAndNeighbours(*turned, before);
                }

                const double axis = Uniform(-500, 500);
                for (const bool vertical : {true, false}) {
                    SCOPED_TRACE(vertical ? "about a vertical line" : "about a horizontal line");
                    std::unique_ptr<TRail> image = kind.Make(anchor, at);
                    image->ResetStartJoint();
                    image->Mirror(vertical, axis);
                    std::vector<TJunctionPoint> mirrored = laid;
                    for (TJunctionPoint &w : mirrored) {
                        if (vertical) {
                            w.X = 2 * axis - w.X;
                            w.Direction = 180 - w.Direction;
                        } else {
                            w.Y = 2 * axis - w.Y;
                            w.Direction = -w.Direction;
                        }
                    }
                    expectEnds(*image, mirrored);
                }
            }
        }
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A compound piece of random straight and curved parts laid at random offsets, two outer joints a part
// (the default route model): trains pass each part from its first joint to its second; the piece laid
// again from any joint (as re-anchoring does) or brought back to joint 0 keeps its ends and neighbours; a
// copy lies on it; its mirror image has the mirrored ends.
TEST_F(JunctionWalkRandomTest, CompoundPiecesOfRandomPartsKeepTheirEnds)
{
    const auto part = [this]() -> std::unique_ptr<TRail> {
        if (Bit())
            return std::make_unique<TStraightRail>(QString(), QString(), M, TrackTest::J(0, 0, 0), Uniform(20, 300),
                                                   false);
        return std::make_unique<TCurvedRail>(QString(), QString(), M, TrackTest::J(0, 0, 0), Uniform(200, 1200),
                                             Uniform(4, 60), Bit(), false);
    };
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const TJunctionPoint at = Record();
        const int parts = 1 + Below(4);
        struct TPlacement {
            double Direction, Distance, Rotation;
        };
        std::vector<TPlacement> placements;
        for (int i = 1; i < parts; ++i)
            placements.push_back({Uniform(-180, 180), Uniform(0, 120), Uniform(-90, 90)});
        const uint32_t seed = uint32_t(Random());
        const auto make = [&]() {
            Random.seed(seed);
            auto piece = std::make_unique<TRailContainer>(QStringLiteral("C"), QString(), QString(), M, at, part(),
                                                          TJPList{1, 2}, 0.0f, 0.0f, false);
            for (int i = 1; i < parts; ++i) {
                const TPlacement &p = placements[size_t(i - 1)];
                piece->AddPart(part(), TJPList{2 * i + 1, 2 * i + 2}, p.Direction, p.Distance, p.Rotation);
            }
            return piece;
        };
        std::unique_ptr<TRailContainer> piece = make();
        ASSERT_EQ(piece->JointCount(), 2 * parts);
        EXPECT_EQ(piece->NotForTrains, 0);
        LinkEveryJoint(*piece);
        for (int32_t j = 0; j < piece->JointCount(); ++j)
            ExpectWalkThrough(*piece, j);

        const std::vector<TJointLink> before = LinksByPlace(*piece);
        for (int32_t a = 1; a < piece->JointCount(); ++a) {
            SCOPED_TRACE(testing::Message() << "laid again from joint " << a);
            std::unique_ptr<TRailContainer> turned = make();
            for (int32_t j = 0; j < turned->JointCount(); ++j)
                turned->Joints[size_t(j)].Neighbour = before[size_t(j)].Neighbour;
            turned->ChangeStartJoint(a);
            turned->PlaceAt(Reversed(turned->Joints[size_t(a)]));
            ExpectSameEndsAndNeighbours(*turned, before);
            turned->ResetStartJoint();
            turned->PlaceAt(Reversed(turned->Joints[0]));
            ExpectSameEndsAndNeighbours(*turned, before);
        }

        const std::unique_ptr<TRail> copy = piece->CreateCopy();
        for (int32_t j = 0; j < piece->JointCount(); ++j) {
            EXPECT_NEAR(Distance(At(copy->Joints[size_t(j)]), At(piece->Joints[size_t(j)])), 0, 1e-6);
            EXPECT_NEAR(HeadingGap(copy->Joints[size_t(j)].Direction, piece->Joints[size_t(j)].Direction), 0, 1e-6);
        }

        const double axis = Uniform(-500, 500);
        std::unique_ptr<TRailContainer> image = make();
        image->Mirror(true, axis);
        for (const TJunctionPoint &w : piece->Joints) {
            const int32_t k = JointIndexAt(*image, TCoord{2 * axis - w.X, w.Y});
            ASSERT_GE(k, 0) << "no mirrored end for (" << w.X << ", " << w.Y << ")";
            EXPECT_NEAR(HeadingGap(image->Joints[size_t(k)].Direction, 180 - w.Direction), 0, 1e-6);
        }
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

} // namespace JunctionWalkRandomTest
