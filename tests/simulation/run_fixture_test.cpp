/** @file run_fixture_test.cpp Three trains on a small plan run 500 frames at 50 frames per second with
 *  gravity off, against a stored table of where their first cars stand and how fast they run. A train
 *  laps an oval and couples to a wagon standing on it; another runs along a siding into its buffer stop.
 *  A change of the table is a change of how trains run: look at it before storing the new one. */
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "tests/simulation/run_contacts_fixture.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace RunFixtureTest {

using namespace StockTest;

/** Where a train's first car stands after a frame, and its speed. */
struct TRow {
    int Frame;
    int Train; ///< the order in which the trains were laid
    double X, Y;
    float Speed;
};

// The stored run: every 50th frame, the trains in list order.
const TRow Stored[] = {
    {0, 0, 350, 800, 0},
    {0, 1, 525, 0, 0},
    {0, 2, -1250, -2000, 0},
    {50, 0, 550, 800, 200},
    {50, 1, 525, 0, 0},
    {50, 2, -1370, -2000, 120},
    {100, 0, 745.2448343, 769.3466512, 200},
    {100, 1, 525, 0, 0},
    {100, 2, -1490, -2000, 120},
    {150, 0, 904.538551, 654.4980975, 200},
    {150, 1, 525, 0, 0},
    {150, 2, -1610, -2000, 120},
    {200, 0, 989.2706092, 477.3395335, 200},
    {200, 1, 525, 0, 0},
    {200, 2, -1730, -2000, 120},
    {250, 0, 978.695646, 281.2455545, 200},
    {250, 1, 525, 0, 0},
    {250, 2, -1850, -2000, 120},
    {300, 0, 875.4027812, 114.2268054, 200},
    {300, 1, 525, 0, 0},
    {300, 2, -1970, -2000, 120},
    {350, 0, 704.6817105, 17.17530103, 200},
    {350, 1, 525, 0, 0},
    {350, 2, -1984.4, -2000, 0},
    {400, 0, 381.0508545, 0, 200},
    {400, 2, -1984.4, -2000, 0},
    {450, 0, 181.0508545, 0, 200},
    {450, 2, -1984.4, -2000, 0},
    {500, 0, -18.7504316, 2.532618602, 200},
    {500, 2, -1984.4, -2000, 0},
};

class TRunFixtureTest : public TContactRunTest {};

TEST_F(TRunFixtureTest, ThreeTrainsRunAsStored)
{
    // The oval: 600 mm straights and half circles of 400 mm, closed; the siding apart with its stop.
    const TOval oval = Oval(600, 400);
    TStraightRail *siding = Track.Straight(J(-2000, -2000, 0), 900);
    TStraightEndRail *stop = BufferStop(siding, 0);

    std::map<TTrainId, int> order;
    auto lay = [&](TRail *piece, double distance, const std::vector<TCarSpec> &cars, float speed) {
        TTrain *train = Lay(piece, distance, cars, speed);
        order[train->Id] = int(order.size());
    };
    lay(oval.Top, 200, {Loco(), {.Length = 80}, {.Length = 120}}, 200);
    lay(oval.Bottom, 480, {{.Length = 90}}, 0);
    lay(siding, 700, {Loco()}, 120);
    Start().BufferStops = {stop};

    std::vector<TRow> actual;
    for (int frame = 0; frame <= 500; ++frame) {
        if (frame > 0)
            Run->RunFrame();
        if (frame % 50 != 0)
            continue;
        for (int32_t i = 0; i < Stock.TrainCount(); ++i) {
            const TTrain &train = *Stock.GetTrain(i);
            const TCoord c = train.GetCar(0)->GetCentre();
            actual.push_back({frame, order.at(train.Id), c.X, c.Y, train.Speed});
        }
    }

    bool same = actual.size() == std::size(Stored);
    for (size_t i = 0; same && i < actual.size(); ++i) {
        const TRow &a = actual[i], &s = Stored[i];
        same = a.Frame == s.Frame && a.Train == s.Train && std::fabs(a.X - s.X) < 1e-3 && std::fabs(a.Y - s.Y) < 1e-3 &&
               a.Speed == s.Speed;
    }
    if (!same) {
        std::ostringstream table;
        table.precision(10);
        for (const TRow &a : actual)
            table << "    {" << a.Frame << ", " << a.Train << ", " << a.X << ", " << a.Y << ", " << a.Speed << "},\n";
        ADD_FAILURE() << "the run differs from the stored table; the run gave:\n" << table.str();
    }
}

} // namespace RunFixtureTest
