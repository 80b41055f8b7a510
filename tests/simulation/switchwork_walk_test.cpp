// Vehicles on the real double crossover and turntable classes (no class-test hooks installed): a
// double crossover set against a trailing vehicle is passed as it is, and a vehicle crosses a turntable
// along its bridge, from whatever position the table is anchored at, but never turns it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "simulation/railcar.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/simulation/stock_fixture.h"

namespace SwitchworkWalkTest {

using namespace StockTest;

class TSwitchworkWalkTest : public TStockTest {};

// A scissors crossover whose crossover routes meet the far track: routes 0 (joint 0 to 1) and 2 (joint
// 2 to 3) run straight, 1 and 3 cross over. A car comes from the piece at joint 3, running route 2
// backwards towards joint 2, while the piece is set for the crossovers or straight on.
TEST_F(TSwitchworkWalkTest, ADoubleCrossoverIsPassedAsItIsSet)
{
    struct Case {
        const char *Name;
        int32_t Set;
        bool AutoThrow;
        int32_t ExpectedRoute; // the car's route on the crossover
        int32_t ExitJoint;     // where it leaves it
    };
    const Case cases[] = {
        {"straight, no automatic throwing", 0, false, 2, 2},
        {"straight, automatic throwing", 0, true, 2, 2},
        {"crossing over", 1, false, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Track.Pieces.clear();
        Settings.AutoThrowSwitches = c.AutoThrow;
        const double a = 15 * std::numbers::pi / 180;
        const double spacing = 2 * (600 * (1 - std::cos(a)) + 40 * std::sin(a));
        const double length = 2 * (30 + 600 * std::sin(a) + 40 * std::cos(a));
        auto *x = Track.Add(std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV"), QString(), H0(), J(0, 0, 0),
                                                                   length, spacing, 600, 15, 30, 40, 0, false));
        TStraightRail *pieces[4];
        for (int32_t j = 0; j < 4; ++j)
            pieces[j] = Track.StraightAfter(x, 150, j);
        x->SetRoute(c.Set);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        // Facing the crossover from the piece at joint 3 (the piece's start end lies at the crossover).
        ASSERT_TRUE(car->PlaceOnRail(pieces[3], 0, 60, false));
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, 80));
        EXPECT_EQ(car->Rail, x);
        EXPECT_EQ(car->Route, c.ExpectedRoute);
        EXPECT_EQ(x->ActiveRoute, c.Set) << "a vehicle never throws a double crossover";
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, x->RouteLength(c.ExpectedRoute)));
        EXPECT_EQ(car->Rail, pieces[c.ExitJoint]);
        EXPECT_EQ(x->ActiveRoute, c.Set);
    }
    EXPECT_TRUE(Boxes.Shown.empty());
}

// A table of 8 positions on the rim of a 340 mm pit, anchored at position 3, with tracks at positions
// 0, 2 and 4. A car comes from the track at position 0.
TEST_F(TSwitchworkWalkTest, AVehicleCrossesATurntableAlongItsBridge)
{
    struct Case {
        const char *Name;
        int32_t Bridge;
        double Distance;
        bool ExpectMoved;
        int32_t EndsAt; // the position of the track it ends on; −1 on the table
    };
    const Case cases[] = {
        {"across from the bridge start", 0, 470, true, 4},
        {"across from the bridge's far end", 4, 470, true, 4},
        {"onto the bridge", 0, 180, true, -1},
        {"the bridge lies elsewhere", 2, 470, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Track.Pieces.clear();
        Settings.AutoThrowSwitches = true;
        auto *table = Track.Add(std::make_unique<TTurntableRail>(QStringLiteral("DS"), QString(), H0(), J(0, 0, 0), 300,
                                                                 340, 10, 8, TIntArray{}, true, false));
        table->SetStartJoint(3);
        table->SetRoute(c.Bridge);
        TStraightRail *tracks[8] = {};
        for (int32_t p : {0, 2, 4})
            tracks[p] = Track.StraightAfter(table, 150, p);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        ASSERT_TRUE(car->PlaceOnRail(tracks[0], 0, 80, false));
        Track.ClearMarks();
        EXPECT_EQ(car->Move(false, c.Distance), c.ExpectMoved);
        EXPECT_EQ(car->Rail, c.EndsAt < 0 ? static_cast<TRail *>(table) : tracks[c.EndsAt]);
        EXPECT_EQ(table->ActiveRoute, c.Bridge) << "a vehicle never turns the table";
        EXPECT_EQ(table->StartJoint, 3);
    }
    EXPECT_TRUE(Boxes.Shown.empty());
}

// A car set down at the far end of a three-way turnout's diverging routes (the place a train entering
// there starts from) stands on the turnout with its end on that joint, whatever the turnout's sizes.
TEST_F(TSwitchworkWalkTest, ACarStandsAtTheFarEndOfEachRoute)
{
    auto *three = Track.Add(std::make_unique<TThreewayArrowRail>(QStringLiteral("DW"), QString(), H0(),
                                                                 J(37.1, -12.9, 23.7), 0, 13.7, 97.3, 611.9, 13.3,
                                                                 41.9, 7.1, 83.1, 437.3, 17.9, 29.3, 0, false));
    const int32_t exits[] = {3, 1, 2};
    for (int32_t route = 0; route < 3; ++route) {
        SCOPED_TRACE(route);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        ASSERT_TRUE(car->PlaceOnRail(three, route, 1e6, true)); // its rear towards the points
        EXPECT_EQ(car->Distance, three->RouteLength(route));
        const TJunctionPoint &end = three->Joints[size_t(exits[route])];
        double nearest = 1e9;
        for (const TJunctionPoint &j : car->Body->Joints)
            nearest = std::min(nearest, std::hypot(j.X - end.X, j.Y - end.Y));
        EXPECT_LT(nearest, 0.01) << "an end of the car on the route's far joint";
    }
    EXPECT_TRUE(Boxes.Shown.empty());
}

} // namespace SwitchworkWalkTest
