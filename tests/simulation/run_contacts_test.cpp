/** @file run_contacts_test.cpp What the leading end of a moving train meets during the run: couplings
 *  that hold or are undone, buffer stops, its own vehicles, other trains' vehicles and the end of a
 *  crash mark, run frame by frame at 50 frames per second with gravity off. */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "platform/check.h"
#include "simulation/contact_grid.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "tests/simulation/run_contacts_fixture.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace RunContactsTest {

using namespace StockTest;

class TRunContactsTest : public TContactRunTest {
protected:
    /** A straight of 2,000 mm along +X from the origin. */
    TStraightRail *Line() { return Track.Straight(J(0, 0, 0), 2000); }
};

TEST_F(TRunContactsTest, ALocomotiveCouplesToAStandingCarAndRunsOn)
{
    TStraightRail *line = Line();
    TTrain *car = Lay(line, 100, {{}});
    TTrain *loco = Lay(line, 400, {Loco()}, 100);
    const TTrainId locoId = loco->Id;
    const TTrainId carId = car->Id;
    Start();

    const int frames = RunUntil([&] { return Stock.TrainCount() == 1; }, 200);
    ASSERT_EQ(Stock.TrainCount(), 1) << "no coupling after " << frames << " frames";
    const TTrain &merged = *Stock.GetTrain(0);
    EXPECT_EQ(merged.Id, locoId) << "the moving train took the other's cars";
    EXPECT_NE(merged.Id, carId);
    EXPECT_EQ(merged.CarCount(), 2);
    EXPECT_EQ(merged.TargetSpeed, 100) << "only the moving train had a locomotive: its motion goes on";
    EXPECT_FALSE(merged.Crashed);
    EXPECT_EQ(Hooks.Reselected, 1) << "the driven locomotive's button is selected again";

    const double before = merged.GetCar(0)->Distance;
    for (int i = 0; i < 10; ++i)
        Run->RunFrame();
    EXPECT_NEAR(Stock.GetTrain(0)->GetCar(0)->Distance, before - 20, 1e-6) << "the merged train runs on at 2 mm a frame";
}

// The cells the run finds neighbours in follow a vehicle put elsewhere between two frames, however
// it got there, though no frame moved it.
TEST_F(TRunContactsTest, TheCellsFollowAVehiclePutElsewhereBetweenFrames)
{
    TStraightRail *line = Line();
    const struct {
        const char *Name;
        std::function<void(TRailcar &)> Put;
    } cases[] = {
        {"set down on the track", [&](TRailcar &car) { EXPECT_TRUE(car.PlaceOnRail(line, 0, 300, false)); }},
        {"moved off the track", [](TRailcar &car) { car.MoveBy(-1600, 900); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Stock.Clear();
        TTrain *train = Lay(line, 1900, {{}});
        TContactGrid cells;
        cells.Sync(Stock);
        const TCoord before = train->GetCar(0)->GetCentre();
        std::vector<int32_t> ids;
        cells.Near(before.X, before.Y, 1, ids);
        ASSERT_EQ(ids, std::vector<int32_t>{0});

        Track.ClearMarks();
        c.Put(*train->GetCar(0));
        cells.Sync(Stock);
        const TCoord after = train->GetCar(0)->GetCentre();
        ASSERT_GT(std::hypot(after.X - before.X, after.Y - before.Y), 1000);
        cells.Near(after.X, after.Y, 1, ids);
        EXPECT_EQ(ids, std::vector<int32_t>{0}) << "not found where it stands now";
        cells.Near(before.X, before.Y, 1, ids);
        EXPECT_TRUE(ids.empty()) << "still found where it stood";
    }
}

TEST_F(TRunContactsTest, TwoLocomotivesCoupleAndStop)
{
    TStraightRail *line = Line();
    Lay(line, 100, {Loco()});
    Lay(line, 400, {Loco()}, 100);
    Start();

    RunUntil([&] { return Stock.TrainCount() == 1; }, 200);
    ASSERT_EQ(Stock.TrainCount(), 1);
    const TTrain &merged = *Stock.GetTrain(0);
    EXPECT_EQ(merged.CarCount(), 2);
    EXPECT_EQ(merged.TargetSpeed, 0);
    EXPECT_EQ(Stock.LocoCount(), 2);
    Run->RunFrame();
    EXPECT_EQ(Stock.GetTrain(0)->Speed, 0);
    EXPECT_FALSE(Stock.GetTrain(0)->Crashed);
}

// The moving train comes second in the list, so the standing one has had its step of the frame: a
// refused coupling must give it back with its speed and crash mark of that step, not a fresh copy's.
TEST_F(TRunContactsTest, ACouplingAboveTheLimitIsUndoneAndCrashesTheMover)
{
    struct Case {
        const char *Name;
        bool CrashOption;
        float Speed; // model mm/s; the limit is 20827.5 / 87 = 239.4
        bool Coupled;
    };
    const Case cases[] = {
        {"option on, above the limit", true, 300, false},
        {"option on, below the limit", true, 200, true},
        {"option off, above the limit", false, 300, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        Settings.CrashAtHighSpeedCoupling = c.CrashOption;
        TStraightRail *line = Line();
        // The standing train creeps away at 1 mm/s and carries an old crash mark of the other direction.
        TTrain *standing = Lay(line, 100, {Loco()}, 1);
        standing->Crashed = true;
        standing->CrashDirection = -1;
        const TTrainId standingId = standing->Id;
        TTrain *mover = Lay(line, 400, {Loco()}, c.Speed);
        const TTrainId moverId = mover->Id;
        Start();

        int frames = 0;
        while (frames < 200 && Stock.TrainCount() == 2 && !Stock.GetTrain(1)->Crashed) {
            Run->RunFrame();
            ++frames;
        }
        if (c.Coupled) {
            EXPECT_EQ(Stock.TrainCount(), 1);
            continue;
        }
        ASSERT_EQ(Stock.TrainCount(), 2);
        const TTrain &back = *Stock.GetTrain(0);
        const TTrain &crashed = *Stock.GetTrain(1);
        EXPECT_EQ(back.Id, standingId);
        EXPECT_EQ(crashed.Id, moverId);
        EXPECT_EQ(back.CarCount(), 1);
        EXPECT_EQ(crashed.CarCount(), 1);
        EXPECT_EQ(back.Speed, 1) << "the other train keeps this frame's speed";
        EXPECT_TRUE(back.Crashed) << "and its crash mark";
        EXPECT_EQ(back.CrashDirection, -1);
        EXPECT_EQ(back.TargetSpeed, 1);
        EXPECT_TRUE(crashed.Crashed);
        EXPECT_EQ(crashed.CrashDirection, 1);
        EXPECT_EQ(crashed.TargetSpeed, 0);
        EXPECT_EQ(crashed.Speed, c.Speed) << "the mover's speed is its own until its next step";
        EXPECT_EQ(Stock.LocoCount(), 2);
        EXPECT_EQ(Stock.GetLoco(0)->Train, &back) << "the locomotive list names the trains put back";
        EXPECT_EQ(Stock.GetLoco(1)->Train, &crashed);
        EXPECT_EQ(Stock.SpareTrainA, nullptr);
        EXPECT_EQ(Stock.SpareTrainB, nullptr);
    }
}

// The mover's coupler tip already stands `Depth` mm inside the other's coupling zone: the merged train
// puts the other car a coupling's length ahead, so its far end lands about that far from where it was.
TEST_F(TRunContactsTest, TheCouplingToleranceIsOneAndAHalfGaugesWithTheOptionElseThreeAndAHalf)
{
    struct Case {
        const char *Name;
        bool CrashOption;
        double Depth;
        bool Coupled;
    };
    const Case cases[] = {
        {"narrow, shallow", true, 10, true},
        {"narrow, deep", true, 40, false},
        {"wide, deep", false, 40, true},
        {"wide, too deep", false, 65, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        Settings.CrashAtHighSpeedCoupling = c.CrashOption;
        TStraightRail *line = Line();
        TTrain *standing = Lay(line, 100, {{}});
        TJunctionPoints ends;
        standing->GetCouplerPoints(ends);
        // The mover's front coupler tip stands at the other's rear tip, less the depth.
        TTrain *mover = Lay(line, 400, {Loco()}, 50);
        TJunctionPoints moverEnds;
        mover->GetCouplerPoints(moverEnds);
        const double shift = moverEnds[0].X - ends[1].X + c.Depth;
        Stock.DeleteTrain(1);
        mover = Lay(line, 400 - shift + 1, {Loco()}, 50); // the first frame closes the last millimetre
        Start();
        Run->RunFrame();
        EXPECT_EQ(Stock.TrainCount(), c.Coupled ? 1 : 2);
        EXPECT_EQ(Stock.GetTrain(Stock.TrainCount() - 1)->Crashed, !c.Coupled);
    }
}

TEST_F(TRunContactsTest, ABufferStopSetsTheTrainBackAndStopsOrCrashesIt)
{
    struct Case {
        const char *Name;
        bool CrashOption;
        float Speed; // 30 km/h at 1:87 is 95.8 mm/s
        bool Crashed;
    };
    const Case cases[] = {
        {"option off, fast", false, 200, false},
        {"option on, fast", true, 200, true},
        {"option on, slow", true, 50, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        Settings.CrashAtHighSpeedBumpering = c.CrashOption;
        TStraightRail *line = Line();
        TStraightEndRail *stop = BufferStop(line, 0);
        TTrain *train = Lay(line, 150, {Loco(), {}}, c.Speed);
        Start().BufferStops = {stop};

        double lastDistance = 0;
        TRail *lastRail = nullptr;
        int frames = 0;
        while (frames < 200 && Stock.GetTrain(0)->TargetSpeed != 0) {
            lastDistance = train->GetCar(0)->Distance;
            lastRail = train->GetCar(0)->Rail;
            Run->RunFrame();
            ++frames;
        }
        ASSERT_LT(frames, 200);
        EXPECT_EQ(train->GetCar(0)->Rail, stop) << "the train reached the buffer stop piece";
        EXPECT_EQ(train->GetCar(0)->Rail, lastRail);
        EXPECT_NEAR(train->GetCar(0)->Distance, lastDistance, 1e-9) << "set back by the frame's move";
        EXPECT_EQ(train->Crashed, c.Crashed);
        EXPECT_EQ(train->CrashDirection, c.Crashed ? 1 : 0);
    }
}

// An oval of two straights of 50 mm and two half circles of 300 mm is 1,985 mm round; sixteen cars of
// 100 mm fill all but the last stretch of it, so the running train reaches its own last car.
TEST_F(TRunContactsTest, ATrainRunningIntoItsOwnVehiclesOnALoopCrashes)
{
    const TOval oval = Oval(50, 300);
    std::vector<TCarSpec> cars(16, TCarSpec{});
    cars[0] = Loco();
    TTrain *train = Lay(oval.Top, 40, cars, 100);
    Start();

    const int frames = RunUntil([&] { return train->Crashed; }, 300);
    ASSERT_TRUE(train->Crashed) << "no crash in " << frames << " frames";
    EXPECT_EQ(train->TargetSpeed, 0);
    EXPECT_EQ(Stock.TrainCount(), 1);
    EXPECT_EQ(train->CarCount(), 16) << "a train never couples to itself";
}

// Two straights cross at right angles on one level; the standing train's middle car covers the
// crossing point when the other arrives.
TEST_F(TRunContactsTest, ASideHitCrashesTheMoverAndStopsTheOther)
{
    TStraightRail *across = Track.Straight(J(1000, -1000, 90), 2000);
    TStraightRail *line = Line();
    TTrain *hit = Lay(across, 930, {Loco(), {}, {}}, 1);
    TTrain *mover = Lay(line, 1300, {Loco(), {}}, 100);
    Start();

    const int frames = RunUntil([&] { return mover->Crashed; }, 300);
    ASSERT_TRUE(mover->Crashed) << "no crash in " << frames << " frames";
    EXPECT_EQ(mover->TargetSpeed, 0);
    EXPECT_FALSE(hit->Crashed);
    EXPECT_EQ(hit->TargetSpeed, 0) << "the train hit is stopped";
    EXPECT_EQ(Stock.TrainCount(), 2);
}

// A locomotive runs into the back of a standing one (they are of different gauges, so they never couple)
// and crashes. The crashed one stands where it crashed; the one it hit is not held by it: driven away, it
// goes and keeps its throttle; driven back into the crashed one, it is stopped.
TEST_F(TRunContactsTest, TheTrainRunIntoCanBeDrivenAwayFromTheCrashedOne)
{
    const struct {
        const char *Name;
        int32_t Direction; // of the train hit; +1 runs away from the crashed one
        bool DrivenOff;
    } cases[] = {
        {"driven away from the crash", 1, true},
        {"driven back into the crashed train", -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        TStraightRail *line = Line();
        // The mover comes first in the list: its contact step comes before the other train's step.
        TTrain *mover = Lay(line, 600, {Loco()}, 100);
        TTrain *hit = Lay(line, 300, {Loco()});
        hit->GetCar(0)->Params.ModelGauge = 9;
        Start();
        const int frames = RunUntil([&] { return mover->Crashed; }, 300);
        ASSERT_TRUE(mover->Crashed) << "no crash in " << frames << " frames";
        ASSERT_FALSE(hit->Crashed);
        for (int i = 0; i < 5; ++i)
            Run->RunFrame();
        ASSERT_TRUE(mover->Crashed) << "the crashed one stands at its crash";

        hit->SetDirection(c.Direction);
        hit->TargetSpeed = 50;
        const double start = hit->GetCar(0)->Distance;
        for (int i = 0; i < 20; ++i)
            Run->RunFrame();
        const double moved = start - hit->GetCar(0)->Distance; // positive: away from the crashed one
        if (c.DrivenOff) {
            EXPECT_EQ(hit->TargetSpeed, 50) << "its throttle holds";
            EXPECT_NEAR(moved, 20 * 1.0, 1e-6) << "it runs at 1 mm a frame";
            EXPECT_FALSE(hit->Crashed);
            EXPECT_FALSE(mover->Crashed) << "the two parted: the crashed one's mark left";
        } else {
            EXPECT_TRUE(mover->Crashed) << "the two still touch";
            EXPECT_EQ(hit->TargetSpeed, 0) << "it is stopped";
            EXPECT_LE(-moved, 1.0 + 1e-6) << "no further than one frame's move into the other";
        }
    }
}

TEST_F(TRunContactsTest, TrainsWhoseFirstVehiclesDifferInGaugeNeverCouple)
{
    TStraightRail *line = Line();
    // The standing train's last car, which the mover meets, is of the mover's gauge; its first is not.
    TTrain *standing = Lay(line, 100, {{}, {}});
    standing->GetCar(0)->Params.ModelGauge = 9;
    TTrain *mover = Lay(line, 500, {Loco()}, 100);
    Start();

    RunUntil([&] { return mover->Crashed || Stock.TrainCount() == 1; }, 300);
    EXPECT_EQ(Stock.TrainCount(), 2);
    EXPECT_TRUE(mover->Crashed) << "it runs into the other train instead";
}

// A crashed train reversed away from its crash keeps the mark while its speed stays what it was in the
// frame before, and loses it in the first frame its speed changes.
TEST_F(TRunContactsTest, TheCrashMarkGoesWhenTheTrainChangesSpeedMovingAwayFromItsCrash)
{
    struct Case {
        const char *Name;
        int32_t Direction;
        std::vector<float> Targets; // per frame
        bool CrashedAfter;
    };
    const Case cases[] = {
        {"one throttle setting from a standstill", -1, {50, 50, 50}, true},
        {"a new speed while moving away", -1, {50, 50, 80}, false},
        {"towards the crash it cannot move", 1, {50, 80, 20}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        TTrain *train = Lay(Line(), 1000, {Loco()});
        train->Crashed = true;
        train->CrashDirection = 1;
        train->SetDirection(c.Direction);
        Start();
        for (const float target : c.Targets) {
            train->TargetSpeed = target;
            Run->RunFrame();
        }
        EXPECT_EQ(train->Crashed, c.CrashedAfter);
        EXPECT_EQ(train->CrashDirection, c.CrashedAfter ? 1 : 0);
    }
}

TEST_F(TRunContactsTest, TheKeptPairComesBackWithSpeedsAndCrashMarks)
{
    TStraightRail *line = Line();
    TTrain *a = Lay(line, 100, {Loco()}, 30);
    TTrain *b = Lay(line, 600, {{}, {}});
    a->Speed = 25;
    b->Crashed = true;
    b->CrashDirection = -1;
    b->Speed = 7;
    const TTrainId aId = a->Id, bId = b->Id;
    Stock.SaveTrainPair(0, 1);
    // Whatever happens to the trains meanwhile, the kept pair is put back as it was.
    a->Speed = 0;
    b->DeleteCar(1);
    Stock.RestoreTrainPair(0, 1);
    const TTrain &ra = *Stock.GetTrain(0);
    const TTrain &rb = *Stock.GetTrain(1);
    EXPECT_EQ(ra.Id, aId);
    EXPECT_EQ(rb.Id, bId);
    EXPECT_EQ(ra.Speed, 25);
    EXPECT_EQ(ra.TargetSpeed, 30);
    EXPECT_EQ(rb.CarCount(), 2);
    EXPECT_EQ(rb.Speed, 7);
    EXPECT_TRUE(rb.Crashed);
    EXPECT_EQ(rb.CrashDirection, -1);
    EXPECT_EQ(rb.GetCar(0)->Train, &rb);
    EXPECT_EQ(Stock.SpareTrainA, nullptr);
    EXPECT_EQ(Stock.SpareTrainB, nullptr);

    Stock.SaveTrainPair(0, 1);
    EXPECT_THROW(Stock.RestoreTrainPair(0, 2), EKavroError);
    EXPECT_THROW(Stock.RestoreTrainPair(-1, 1), EKavroError);
    EXPECT_NE(Stock.SpareTrainA, nullptr) << "a refused restore keeps the pair";
}

// The polygon of 13 corners stops at 6.0 radians and cuts the circle short between its corners.
TEST(TPointWithinRadiusTest, InsideThePolygonOfThirteenCorners)
{
    struct Case {
        double X, Y;
        bool Inside;
    };
    const Case cases[] = {
        {100, 50, true},     // the centre
        {109.8, 50, true},   // beside the first corner
        {110.1, 50, false},  // beyond it
        {100, 59.8, true},   // between the corners at 1.5 and 2.0 radians, inside their chord
        {100, 59.9, false},  // inside the circle but outside the chord
        {109.9, 49.6, true}, // inside the short closing edge from 6.0 radians back to 0
        {90.5, 50, true},
        {109.97, 49.6, false}, // inside the circle, outside the closing edge
        {100, 40.2, false},  // inside the circle, outside the chord between 4.5 and 5.0 radians
        {100, 40.4, true},
    };
    TJunctionPoint centre;
    centre.X = 100;
    centre.Y = 50;
    for (const Case &c : cases) {
        TJunctionPoint p;
        p.X = c.X;
        p.Y = c.Y;
        EXPECT_EQ(TTrainRun::PointWithinRadius(p, centre, 10), c.Inside) << c.X << ", " << c.Y;
    }
}

} // namespace RunContactsTest
