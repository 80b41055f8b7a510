// Editing the rolling stock with the power off: splitting trains, detaching the selected run a drag
// takes, deleting selected vehicles, dragging a vehicle along the plan's track, the coupler contacts a
// drag would couple at, the selection's overlap test, the turntable operations, and that the grabbed
// and the last placed vehicle never name a freed car.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/plan_view.h"
#include "layout/railway.h"
#include "simulation/car_collisions.h"
#include "switchwork/straight_arrow_rail.h"
#include "tests/simulation/rolling_stock_fixture.h"
#include "tests/switchwork/rail_container_support.h"

namespace RollingStockEditTest {

using namespace StockTest;

// The cars of each train of the collection, in collection order, as indexes into `cars`.
std::vector<std::vector<int>> Partition(const TRollingStock &stock, const std::vector<TRailcar *> &cars)
{
    // Trains and cars both keep their order, so comparing the result with a literal checks where a
    // new train was put as well as who is in it. For five cars split around the middle it reads
    // like {{0}, {4}, {1, 2, 3}}.
    std::vector<std::vector<int>> out;
    for (int32_t t = 0; t < stock.TrainCount(); ++t) {
        std::vector<int> ids;
        for (const std::unique_ptr<TRailcar> &car : stock.GetTrain(t)->Cars) {
            // Cars are matched by address alone. One that is not in `cars` keeps -1, which no
            // expected list contains, so a stray car shows up as a mismatch.
            int id = -1;
            for (size_t k = 0; k < cars.size(); ++k)
                if (cars[k] == car.get())
                    id = int(k);
            ids.push_back(id);
        }
        out.push_back(ids);
    }
    return out;
}

// Returns borrowed pointers in train order. They go on naming the same cars when a split moves the
// owning pointers to another train, but dangle once the cars are deleted.
std::vector<TRailcar *> CarsOf(const TTrain &train)
{
    std::vector<TRailcar *> out;
    for (const std::unique_ptr<TRailcar> &car : train.Cars)
        out.push_back(car.get());
    return out;
}

class TRollingStockEditTest : public TRollingStockTest {
protected:
    /** Lays a train of `count` cars of 60 mm on a straight of its own. */
    TTrain *LayCars(double y, int count, double distance = 300)
    {
        // The parentheses pick the vector constructor that makes `count` equal specs. The cast
        // means `count` must not be negative, or it would become a huge size.
        return LayTrain(y, std::vector<TCarSpec>(size_t(count), TCarSpec{.Length = 60}), distance);
    }
};

// ---- splitting ----------------------------------------------------------------------------------

TEST_F(TRollingStockEditTest, SplitTrainRefusesWhatCannotBeSplit)
{
    // Both trains serve every case, so each refused split has to leave them as they were; the
    // counts checked after each call would otherwise fail in the cases that follow as well.
    TTrain *three = LayCars(0, 3);
    TTrain *one = LayCars(200, 1);
    struct Case {
        const char *Name;
        int32_t Train, Car;
        TTrain *Expected;
    } cases[] = {
        {"behind the last car nothing is split off", 0, 2, nullptr},
        {"-1 gives the train itself", 0, -1, three},
        {"below -1", 0, -2, nullptr},
        {"beyond the last car", 0, 3, nullptr},
        {"a one-car train", 1, 0, nullptr},
        {"a train index outside the list", 5, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Stock.SplitTrain(c.Train, c.Car), c.Expected);
        EXPECT_EQ(Stock.TrainCount(), 2);
        EXPECT_EQ(three->CarCount(), 3);
        EXPECT_EQ(one->CarCount(), 1);
    }
}

TEST_F(TRollingStockEditTest, SplitTrainMovesTheCarsBehindIntoANewTrainAtTheEnd)
{
    // The single car takes train index 0, so the train to split is index 1 and the new one is
    // expected at index 2.
    LayCars(0, 1);
    TTrain *train = LayCars(200, 3);
    train->TargetSpeed = 40;
    train->SetDirection(-1);
    // The last car leads before the split. Only one car stays in front, so index 2 would point
    // past the end of the list and has to come down to 0.
    train->LeadCar = 2;
    train->Speed = 25;
    // Taken before the split, so that the checks below follow the cars themselves and not their
    // positions, which change.
    const std::vector<TRailcar *> cars = CarsOf(*train);
    cars[2]->SetOrientation(-1);

    TTrain *split = Stock.SplitTrain(1, 0);

    ASSERT_NE(split, nullptr);
    EXPECT_EQ(Stock.TrainCount(), 3);
    EXPECT_EQ(Stock.GetTrain(2), split);
    EXPECT_EQ(CarsOf(*train), std::vector<TRailcar *>{cars[0]});
    EXPECT_EQ(CarsOf(*split), (std::vector<TRailcar *>{cars[1], cars[2]}));
    EXPECT_EQ(train->LeadCar, 0) << "the lead index held to the cars left";
    EXPECT_EQ(split->LeadCar, 0);
    // The two halves differ here on purpose: the actual speed of 25 is not handed on and the new
    // train stands still, while the target speed and the direction are taken over.
    EXPECT_EQ(split->Speed, 0);
    EXPECT_EQ(split->TargetSpeed, 40);
    EXPECT_EQ(split->Direction, -1);
    // Each car points back to its train, so moving the owning pointer is not enough; the back
    // pointer has to follow.
    EXPECT_EQ(cars[1]->Train, split);
    EXPECT_EQ(cars[2]->Orientation, -1) << "orientations are kept";
    EXPECT_NE(split->Id, train->Id);
}

// ---- detaching the selected run -----------------------------------------------------------------

TEST_F(TRollingStockEditTest, DetachSelectedCarsMakesTheRunATrainOfItsOwn)
{
    // The order in `Trains` is part of the expectation. For the run 1 to 3 the result fits a split
    // behind car 3 first, which appends {4}, and then one behind car 0, which appends {1, 2, 3};
    // car 0 stays in the old train's place.
    struct Case {
        const char *Name;
        std::vector<int> Selected;
        int Grabbed;
        std::vector<std::vector<int>> Trains; // cars 0–4 of the five-car train, car 5 the lone train's
        std::vector<int> Result;
    } cases[] = {
        {"a run in the middle", {1, 2, 3}, 1, {{5}, {0}, {4}, {1, 2, 3}}, {1, 2, 3}},
        {"a run at the start keeps the train", {0, 1}, 1, {{5}, {0, 1}, {2, 3, 4}}, {0, 1}},
        {"a run at the end", {3, 4}, 4, {{5}, {0, 1, 2}, {3, 4}}, {3, 4}},
        {"only the run around the car", {0, 2, 3}, 3, {{5}, {0, 1}, {4}, {2, 3}}, {2, 3}},
        {"the whole train is the train itself", {0, 1, 2, 3, 4}, 2, {{5}, {0, 1, 2, 3, 4}}, {0, 1, 2, 3, 4}},
        {"another train's selection does not count", {2, 5}, 2, {{5}, {0, 1}, {3, 4}, {2}}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Frees the trains of the case before, so the pointers in `cars` have to be collected
        // again for every case.
        Stock.Clear();
        // Laid first, the lone train is at index 0 and so {5} opens each expected list, although
        // its car gets the last number.
        TTrain *lone = LayCars(400, 1);
        TTrain *five = LayCars(0, 5);
        std::vector<TRailcar *> cars = CarsOf(*five);
        cars.push_back(lone->GetCar(0));
        for (int k : c.Selected)
            cars[size_t(k)]->SetSelected(true);

        TTrain *result = Stock.DetachSelectedCars(cars[size_t(c.Grabbed)]);

        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Partition(Stock, cars), c.Trains);
        std::vector<int> got;
        // The position in `cars` is the car's number. A car that is not found would give 6, the
        // size of the list, and fail the comparison.
        for (TRailcar *car : CarsOf(*result))
            got.push_back(int(std::find(cars.begin(), cars.end(), car) - cars.begin()));
        EXPECT_EQ(got, c.Result);
        // Checks all six cars, since the selection outside the run has to be dropped: in the last
        // case car 5 of the other train was selected and must not be afterwards.
        for (size_t k = 0; k < cars.size(); ++k)
            EXPECT_EQ(cars[k]->IsSelected(), std::find(c.Result.begin(), c.Result.end(), int(k)) != c.Result.end())
                << "car " << k << ": only the run stays selected";
    }
}

TEST_F(TRollingStockEditTest, DetachSelectedCarsRefusesAnUnselectedCarAndChangesNothing)
{
    TTrain *train = LayCars(0, 3);
    // Another car of the same train is selected, which shows that the car asked for must itself be
    // selected.
    train->GetCar(0)->SetSelected(true);
    EXPECT_EQ(Stock.DetachSelectedCars(train->GetCar(1)), nullptr);
    EXPECT_EQ(Stock.DetachSelectedCars(nullptr), nullptr);
    EXPECT_EQ(Stock.TrainCount(), 1);
    EXPECT_TRUE(train->GetCar(0)->IsSelected());
    // Both start at 0, a valid index, so that reading -1 afterwards proves the call wrote them.
    int32_t first = 0, last = 0;
    Stock.SelectedRunBounds(train->GetCar(1), first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

// ---- deleting -----------------------------------------------------------------------------------

TEST_F(TRollingStockEditTest, DeleteSelectedRemovesEmptiedTrainsAndForgetsTheCarPlacedLast)
{
    // Just the two cars given a top speed are counted as locomotives, which is why four cars make
    // a list of two.
    TTrain *first = LayTrain(0, {TCarSpec{.Length = 60, .MaxSpeed = 80}});
    TTrain *second = LayTrain(200, {TCarSpec{.Length = 60, .MaxSpeed = 80}, TCarSpec{.Length = 60},
                                    TCarSpec{.Length = 60}});
    // The list is built once by hand here. It is not rebuilt after the deletion below, so the
    // count of 0 there has to come from DeleteSelected itself.
    Stock.RebuildLocoList();
    ASSERT_EQ(Stock.LocoCount(), 2);
    TRailcar *kept = second->GetCar(1);
    first->GetCar(0)->SetSelected(true);
    second->GetCar(0)->SetSelected(true);
    second->GetCar(2)->SetSelected(true);
    // Both named vehicles are among the selected cars, one in the train that disappears and one in
    // the train that stays, so either way of removing a car is covered.
    Stock.LastPlacedVehicle = second->GetCar(2);
    Stock.GrabbedVehicle = first->GetCar(0);
    Stock.SaveUndo();
    // Counted after SaveUndo, so the first deletion must leave the number alone and the second,
    // called with true, must add exactly one.
    const int32_t steps = Stock.UndoCount();

    Stock.DeleteSelected(false);

    ASSERT_EQ(Stock.TrainCount(), 1) << "the emptied train is removed";
    EXPECT_EQ(Stock.GetTrain(0), second);
    EXPECT_EQ(CarsOf(*second), std::vector<TRailcar *>{kept});
    EXPECT_EQ(second->LeadCar, 0);
    EXPECT_EQ(Stock.LastPlacedVehicle, nullptr);
    EXPECT_EQ(Stock.GrabbedVehicle, nullptr);
    EXPECT_EQ(Stock.LocoCount(), 0) << "no freed locomotive stays listed";
    EXPECT_EQ(Stock.UndoCount(), steps) << "no undo step unless asked";

    // The last car left is deleted too, which empties the second train and so removes it.
    kept->SetSelected(true);
    Stock.DeleteSelected(true);
    EXPECT_EQ(Stock.TrainCount(), 0);
    EXPECT_EQ(Stock.UndoCount(), steps + 1);
}

TEST_F(TRollingStockEditTest, DeleteSelectedKeepsTheCarPlacedLastWhenItStays)
{
    // Car 1 goes and car 0 stays, so a DeleteSelected that simply cleared the pointer every time
    // would fail here.
    TTrain *train = LayCars(0, 2);
    train->GetCar(1)->SetSelected(true);
    Stock.LastPlacedVehicle = train->GetCar(0);
    Stock.DeleteSelected(false);
    EXPECT_EQ(Stock.LastPlacedVehicle, train->GetCar(0));
}

// ---- the grabbed and the last placed vehicle ----------------------------------------------------

TEST_F(TRollingStockEditTest, EveryOperationThatFreesOrReplacesCarsForgetsTheVehiclesNamed)
{
    // An empty `Prepare` is a std::function without a target and must not be called, hence the
    // test before the call. The two flags tell which of the pointers should survive `Act`.
    struct Case {
        const char *Name;
        std::function<void(TRollingStock &)> Prepare;
        std::function<void(TRollingStock &)> Act;
        bool GrabbedKept, PlacedKept;
    } cases[] = {
        {"clear", {}, [](TRollingStock &s) { s.Clear(); }, false, false},
        {"deleting the car's train", {}, [](TRollingStock &s) { s.DeleteTrain(0); }, false, false},
        {"deleting another train", {}, [](TRollingStock &s) { s.DeleteTrain(1); }, true, true},
        {"undo", [](TRollingStock &s) { s.SaveUndo(); s.GetTrain(1)->GetCar(0)->SetSelected(true);
                                        s.DeleteSelected(true); },
         [](TRollingStock &s) { s.Undo(); }, false, false},
        {"redo", [](TRollingStock &s) { s.SaveUndo(); s.GetTrain(1)->GetCar(0)->SetSelected(true);
                                        s.DeleteSelected(true); s.Undo(); },
         [](TRollingStock &s) { s.Redo(); }, false, false},
        {"restoring the backup", [](TRollingStock &s) { s.TakeBackup(); },
         [](TRollingStock &s) { s.RestoreBackup(); }, false, false},
        {"storing an undo step", {}, [](TRollingStock &s) { s.SaveUndo(); }, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Undo steps and the backup outlive Clear as far as this loop is concerned, so all three
        // are reset to keep a case from restoring the trains of the one before.
        Stock.Clear();
        Stock.ClearUndo();
        Stock.FreeBackup();
        // Both named vehicles are put into this train. The other one exists to be deleted, by the
        // case itself or in `Prepare`, where its deletion gives undo and redo something to bring
        // back.
        LayCars(0, 2);
        LayCars(200, 1);
        if (c.Prepare)
            c.Prepare(Stock);
        // Set after `Prepare`, because storing an undo step there would already make the stock
        // forget the last placed vehicle, as the last case shows.
        Stock.GrabbedVehicle = Stock.GetTrain(0)->GetCar(1);
        Stock.LastPlacedVehicle = Stock.GetTrain(0)->GetCar(0);
        // Only the addresses are kept. The cars may be freed by `Act`, so these two are compared
        // afterwards and not read through.
        const TRailcar *grabbed = Stock.GrabbedVehicle;
        const TRailcar *placed = Stock.LastPlacedVehicle;

        c.Act(Stock);

        EXPECT_EQ(Stock.GrabbedVehicle, c.GrabbedKept ? grabbed : nullptr);
        EXPECT_EQ(Stock.LastPlacedVehicle, c.PlacedKept ? placed : nullptr);
    }
}

// ---- the overlap test of the selection ----------------------------------------------------------

TEST_F(TRollingStockEditTest, SelectionOverlapsComparesSelectedCarsWithTheOthers)
{
    // Train 0 and train 1 stand on one line, their cars overlapping by half; train 2 far away.
    TTrain *a = LayCars(0, 1, 300);
    // A second straight on the same line: at 300 and 330 the two 60 mm cars lie 30 mm apart and
    // share half their length.
    TTrain *b = LayCars(0, 1, 330);
    TTrain *far = LayCars(600, 1, 300);
    // Guards the setup: if these two did not overlap, the cases expecting true would fail for a
    // reason that has nothing to do with the selection.
    ASSERT_TRUE(CarsOverlap(*a->GetCar(0), *b->GetCar(0)));
    struct Case {
        const char *Name;
        std::vector<TTrain *> Selected;
        bool Expected;
    } cases[] = {
        {"nothing selected", {}, false},
        {"everything selected", {a, b, far}, false},
        {"one of the overlapping cars", {a}, true},
        {"the other one", {b}, true},
        {"both overlapping cars", {a, b}, false},
        {"the far car", {far}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The selection carries over from case to case. Only a pair of one selected and one
        // unselected car counts, so leftovers would turn {a} into {a, b} and the answer from true
        // to false.
        Stock.DeselectAll();
        for (TTrain *t : c.Selected)
            t->SelectAll();
        EXPECT_EQ(Stock.SelectionOverlaps(), c.Expected);
    }
}

TEST_F(TRollingStockEditTest, SelectionOverlapsTestsACarWhoseBoxIsUnknown)
{
    TTrain *a = LayCars(0, 1, 300);
    TTrain *b = LayCars(0, 1, 330);
    TTrain *far = LayCars(600, 1, 300);
    // Boxes around the placed cars; the car that overlaps has none (unknown).
    a->GetCar(0)->Bounds = TPlanBox{150, -100, 500, 100};
    // This box starts at Y 500 and the one of the first car ends at Y 100, so the boxes alone rule
    // this pair out.
    far->GetCar(0)->Bounds = TPlanBox{150, 500, 500, 700};
    // A default box stands for an unknown one. It must not be taken as a box that meets nothing,
    // or the real overlap would be passed over.
    b->GetCar(0)->Bounds = TPlanBox{};
    a->SelectAll();
    EXPECT_TRUE(Stock.SelectionOverlaps());
    Stock.DeselectAll();
    // The same pair the other way round: now the selected car is the one whose box is unknown.
    b->SelectAll();
    EXPECT_TRUE(Stock.SelectionOverlaps());
}

// ---- turntables ---------------------------------------------------------------------------------

class TTurntableTest : public TRollingStockEditTest {
protected:
    // The base has to be set up first, then the turntable, since the exit track is laid from its
    // joint 1.
    void SetUp() override
    {
        TRollingStockEditTest::SetUp();
        Table = Track.Add(std::make_unique<TTestTurntable>(500, 500, 300));
        Exit = Track.StraightAfter(Table, 400, 1);
    }

    /** Adds a one-car train whose car stands on `piece` at `distance`. */
    TTrain *Stand(TRail *piece, double distance, bool reversed)
    {
        // The car is placed and the train computed before the stock takes it over, so the stock
        // never holds a half-placed train.
        auto train = std::make_unique<TTrain>(QString(), QString());
        train->AddCar(MakeCar({.Length = 60}), 1);
        Track.ClearMarks();
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(piece, 0, distance, reversed));
        EXPECT_TRUE(train->Compute());
        // The pointer has to be read before the move, which leaves `train` empty. The stock owns
        // the train from then on.
        TTrain *raw = train.get();
        Stock.AddTrain(std::move(train));
        return raw;
    }

    // Both pieces belong to `Track`; these are borrowed pointers.
    TTestTurntable *Table = nullptr;
    TStraightRail *Exit = nullptr;
};

// The trains add up from step to step. At the end one train stands wholly on the bridge and
// another half on it, and that one is enough to refuse the turn.
TEST_F(TTurntableTest, ATurntableTurnsWhenEmptyOrWithEveryTrainWhollyOnIt)
{
    EXPECT_TRUE(Stock.TrainFitsOnTurntable(*Table)) << "no trains";
    Stand(Exit, 200, false);
    EXPECT_TRUE(Stock.TrainFitsOnTurntable(*Table)) << "a train elsewhere";
    TTrain *on = Stand(Table, 100, false);
    // Rail and EndRail name the pieces under the front and the rear of the car; wholly on the
    // bridge means that both are the turntable.
    ASSERT_EQ(on->GetCar(0)->Rail, Table);
    ASSERT_EQ(on->GetCar(0)->EndRail, Table);
    EXPECT_TRUE(Stock.TrainFitsOnTurntable(*Table)) << "wholly on";
    // A car leaving the bridge: its front on the exit, its rear still on the turntable.
    TTrain *half = Stand(Exit, 20, true);
    // Only 20 mm of the exit lie between the car's front and the bridge, too little for 60 mm of
    // car, so the rear is still on the turntable.
    ASSERT_EQ(half->GetCar(0)->Rail, Exit);
    ASSERT_EQ(half->GetCar(0)->EndRail, Table);
    EXPECT_FALSE(Stock.TrainFitsOnTurntable(*Table)) << "half on";
}

TEST_F(TTurntableTest, ReplaceCarsOnRailPutsTheCarsOnTheTurnedBridge)
{
    TTrain *on = Stand(Table, 100, true);
    TTrain *off = Stand(Exit, 200, false);
    // Copied before the turn, to show afterwards that a car on another piece has not moved.
    const TJunctionPoint offBefore = FrontPoint(*off->GetCar(0));
    // The car was placed on route 0, so the route 1 found afterwards can only come from the turned
    // table.
    Table->SetRoute(1);

    Stock.ReplaceCarsOnRail(*Table);

    const TRailcar &car = *on->GetCar(0);
    EXPECT_EQ(car.Rail, Table);
    EXPECT_EQ(car.Route, 1);
    EXPECT_DOUBLE_EQ(car.Distance, 100);
    EXPECT_TRUE(car.Reversed);
    // The expected place is worked out from the track itself, 100 mm along the new route, and
    // compared with the front joint of the car's body. This catches a car whose route number
    // changed but whose body was left behind.
    TJunctionPoint expected;
    Table->GetDataAt(1, expected, 100);
    EXPECT_NEAR(car.Body->Joints[0].X, expected.X, 0.01);
    EXPECT_NEAR(car.Body->Joints[0].Y, expected.Y, 0.01);
    const TJunctionPoint offAfter = FrontPoint(*off->GetCar(0));
    EXPECT_EQ(off->GetCar(0)->Route, 0);
    EXPECT_DOUBLE_EQ(offAfter.X, offBefore.X);
}

// ---- coupler contacts ---------------------------------------------------------------------------

class TCouplerContactTest : public TRollingStockEditTest {
protected:
    void SetUp() override
    {
        TRollingStockEditTest::SetUp();
        // Both trains lie on the line Y 0, so the grabbed one can be moved towards the standing
        // one by its distance alone.
        Standing = LayCars(0, 2, 300);
        Grabbed = LayCars(0, 1, 800);
        Stock.GrabbedVehicle = Grabbed->GetCar(0);
        View.Zoom = 1;
    }

    /** Moves the grabbed train so that its first car's outer coupler tip lies `gap` mm beyond the
     *  standing train's rear tip. */
    void Approach(double gap)
    {
        // The ASSERT macros need a function returning void. A failure in here ends only this
        // helper, and the calling test goes on.
        TJunctionPoints standing, grabbed;
        Standing->GetCouplerPoints(standing);
        Grabbed->GetCouplerPoints(grabbed);
        TRailcar &car = *Grabbed->GetCar(0);
        // The move is worked out from where the train is now, so repeated calls need no reset.
        // With the standing tip at X 400, the grabbed tip at 800 and a gap of 20, the shift is 400
        // + 20 - 800 = -380.
        const double shift = standing[1].X + gap - grabbed[0].X;
        Track.ClearMarks();
        ASSERT_TRUE(car.PlaceOnRail(car.Rail, 0, car.Distance + shift, false));
        ASSERT_TRUE(Grabbed->Compute());
    }

    TTrain *Standing = nullptr;
    TTrain *Grabbed = nullptr;
    TPlanView View;
};

TEST_F(TCouplerContactTest, AProbeJustBeyondTheGrabbedCouplerFindsTheFreeEnd)
{
    // The probe lies a marker's size beyond the tip; the marker reaches that far ahead of its end
    // and half of it behind.
    struct Case {
        // Below zero the tips have passed each other. For a marker of size s the probe lies at Gap
        // - s from the standing tip, and the marker covers -s/2 to s there, so gaps from about s/2
        // to 2s are found. That is why 5 is too near and 40 too far.
        double Gap;
        bool Found;
    } cases[] = {{-5, false}, {5, false}, {12, true}, {20, true}, {30, true}, {40, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Gap);
        Approach(c.Gap);
        TJunctionPoints contacts;
        Stock.FindCouplerContacts(View, contacts);
        if (!c.Found) {
            EXPECT_TRUE(contacts.empty());
            continue;
        }
        // Stops the test before the list is indexed. A contact is reported as a pair, one point
        // for each of the two couplers.
        ASSERT_EQ(contacts.size(), 2u);
        EXPECT_EQ(contacts[0].Neighbour, Standing->GetCar(1)->Body.get()) << "the free end first";
        // Z tells the end of the car: 1 for the rear of the standing train, 0 for the front of the
        // grabbed one.
        EXPECT_EQ(contacts[0].Z, 1);
        EXPECT_EQ(contacts[1].Neighbour, Grabbed->GetCar(0)->Body.get());
        EXPECT_EQ(contacts[1].Z, 0);
    }
}

TEST_F(TCouplerContactTest, GaugeCouplerHeightGrabAndPowerDecide)
{
    struct Case {
        const char *Name;
        // The lambdas capture `this`, so they read `Grabbed` and `Standing` when called and change
        // the trains of the current case, not those that stood when the table was built.
        std::function<void()> Change;
        bool Found;
    } cases[] = {
        {"matching", [] {}, true},
        {"another gauge", [this] { Grabbed->GetCar(0)->FrontCoupler->Metrics.Gauge = 9; }, false},
        {"no gauges, equal sleeper widths",
         [this] {
             // With 0 on both sides there are no gauges to compare and the sleeper widths decide.
             // They are equal here; the next case alters one of them to 26 and the match is gone.
             Grabbed->GetCar(0)->FrontCoupler->Metrics.Gauge = 0;
             Standing->GetCar(1)->RearCoupler->Metrics.Gauge = 0;
         },
         true},
        {"no gauges, other sleeper widths",
         [this] {
             Grabbed->GetCar(0)->FrontCoupler->Metrics.Gauge = 0;
             Standing->GetCar(1)->RearCoupler->Metrics.Gauge = 0;
             Grabbed->GetCar(0)->FrontCoupler->Metrics.SleeperWidth = 26;
         },
         false},
        {"front couplers at other heights",
         [this] { Grabbed->GetCar(0)->Params.FrontCouplerHeight = 12; }, false},
        {"rear couplers at other heights do not count",
         [this] { Grabbed->GetCar(0)->Params.RearCouplerHeight = 12; }, true},
        {"no grabbed vehicle", [this] { Stock.GrabbedVehicle = nullptr; }, false},
        {"power on", [this] { Mode.SetPower(true); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing frees the trains that SetUp or the last case made, along with their altered
        // couplers. The two pointers and the grabbed vehicle have to be set anew at once.
        Stock.Clear();
        Standing = LayCars(0, 2, 300);
        Grabbed = LayCars(0, 1, 800);
        Stock.GrabbedVehicle = Grabbed->GetCar(0);
        // The test above finds a contact at this gap, so a miss here is due to the change alone.
        Approach(20);
        // Made after the approach, so that the trains stand in the same place in every case.
        c.Change();
        // The list starts with one stale point. A size of 0 then proves that it was emptied, and a
        // size of 2 that the pair was not just appended.
        TJunctionPoints contacts{TJunctionPoint{}};
        Stock.FindCouplerContacts(View, contacts);
        EXPECT_EQ(contacts.size(), c.Found ? 2u : 0u);
        // The power is not part of the stock and would stay on for any case added after this one.
        Mode.SetPower(false);
    }
}

// ---- dragging along the plan's track ------------------------------------------------------------

/** Flexible track of a straight section of 120 mm and a curved one of R350/45 (hand 1). */
std::unique_ptr<TRail> FlexTrack()
{
    // The straight section ends at 120 mm and the curve adds 350 * pi / 4, about 275 mm. Of the
    // distances used below, 60 is therefore on the straight and 200 lies 80 mm into the curve.
    auto p = std::make_unique<TFlexRail>("F", "3", H0(), J(100, 100, 0), 900, 300, false);
    p->AddStraightSection(120);
    p->AddCurvedSection(1, false, 350, 45);
    p->SetFinished(true);
    return p;
}

/** A piece to drag over and the point of it under the pointer: `Distance` along route `Route`. */
struct TPieceCase {
    const char *Name;
    // A maker and not a piece, because the plan takes ownership of each piece it is given.
    std::function<std::unique_ptr<TRail>()> Make;
    int32_t Route;
    double Distance;
};

class TDragTest : public TRollingStockEditTest {
protected:
    void SetUp() override
    {
        TRollingStockEditTest::SetUp();
        View.Zoom = 1;
        // The train joins the stock without being placed, so the rails of its cars are null until
        // a drag puts them on track.
        auto train = std::make_unique<TTrain>(QString(), QString());
        train->AddCar(MakeCar({.Length = 30}), 1);
        train->AddCar(MakeCar({.Length = 30}), 1);
        Train = train.get();
        Stock.AddTrain(std::move(train));
        Car = Train->GetCar(0);
        Stock.GrabbedVehicle = Car;
    }

    /** Puts the pieces into the plan. */
    void Lay(std::vector<std::unique_ptr<TRail>> pieces) { Plan.AppendRails(std::move(pieces)); }

    /** Returns the picture pixel of the point at `distance` along route `route` of the piece. */
    TPoint PixelAt(const TRail &piece, int32_t route, double distance) const
    {
        // The result is a whole pixel, so the point is rounded. At zoom 1 this costs up to about a
        // millimetre, which sets the tolerance of the distance checks.
        TJunctionPoint r;
        piece.GetDataAt(route, r, distance);
        return View.PlanToScreen(r.X, r.Y);
    }

    TRailway Plan;
    TPlanView View;
    TTrain *Train = nullptr;
    TRailcar *Car = nullptr;
};

TEST_F(TDragTest, TheVehicleStandsWhereThePointerIsAlongPlainTrack)
{
    const auto ThreeTracksAt100 = [] { return RailContainerTest::ThreeTracks(H0(), J(100, 100, 0)); };
    const TPieceCase cases[] = {
        {"straight", [] { return std::make_unique<TStraightRail>("S", "", H0(), J(100, 100, 0), 400, false); }, 0, 150},
        {"straight turned", [] { return std::make_unique<TStraightRail>("S", "", H0(), J(400, 400, 120), 300, false); },
         0, 90},
        {"curve of hand 0",
         [] { return std::make_unique<TCurvedRail>("C", "", H0(), J(100, 100, 0), 500, 45, 0, false); }, 0, 150},
        {"curve of hand 1",
         [] { return std::make_unique<TCurvedRail>("C", "", H0(), J(100, 600, 0), 500, 45, 1, false); }, 0, 150},
        {"buffer stop",
         [] { return std::make_unique<TStraightEndRail>("B", "", H0(), J(100, 100, 0), 300, false); }, 0, 100},
        {"flexible, first section", FlexTrack, 0, 60},
        {"flexible, curved section", FlexTrack, 0, 200},
        {"compound piece without an active route, second part", ThreeTracksAt100, 1, 20},
        {"compound piece without an active route, curved part", ThreeTracksAt100, 2, 60},
    };
    for (const TPieceCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan.Clear();
        std::unique_ptr<TRail> made = c.Make();
        // Kept for the checks below, since `made` is empty after the move into the list.
        TRail *piece = made.get();
        // An initializer list would have to copy its elements, which a unique_ptr does not allow,
        // so the list is filled by hand.
        std::vector<std::unique_ptr<TRail>> pieces;
        pieces.push_back(std::move(made));
        Lay(std::move(pieces));
        Car->Reversed = false;
        // Starts on the other car, so that the 0 expected below shows the drag set it to the
        // grabbed one.
        Train->LeadCar = 1;
        const TPoint pixel = PixelAt(*piece, c.Route, c.Distance);

        EXPECT_TRUE(Stock.DragVehicleOnTrack(Plan, View, pixel.X, pixel.Y));

        EXPECT_EQ(Car->Rail, piece);
        EXPECT_EQ(Car->Route, c.Route);
        EXPECT_NEAR(Car->Distance, c.Distance, 1.0) << "within a pixel of the pointer";
        EXPECT_FALSE(Car->Reversed) << "the facing is kept";
        EXPECT_EQ(Train->LeadCar, 0) << "the grabbed vehicle leads";
        EXPECT_NE(Train->GetCar(1)->Rail, nullptr) << "the train follows it";
        // The next case clears the plan and with it the piece these pointers name. Null also makes
        // the check that the second car follows mean something each time, as it cannot pass on an
        // old rail.
        Car->Rail = nullptr;
        Train->GetCar(1)->Rail = nullptr;
        Car->EndRail = nullptr;
        Train->GetCar(1)->EndRail = nullptr;
    }
}

TEST_F(TDragTest, PiecesThatCannotCarryADraggedVehicleLeaveItWhereItWas)
{
    using RailContainerTest::Turnout;
    const TPieceCase cases[] = {
        {"turnout",
         [] {
             return std::make_unique<TStraightArrowRail>("W", "", H0(), J(100, 100, 0), 2, 200, 600, 15, 0, 0, 0,
                                                         false);
         },
         0, 50},
        {"compound piece with an active route", [] { return Turnout(H0(), J(100, 100, 0)); }, 0, 50},
    };
    for (const TPieceCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan.Clear();
        std::unique_ptr<TRail> made = c.Make();
        // Worked out while `made` still holds the piece.
        const TPoint pixel = PixelAt(*made, c.Route, c.Distance);
        std::vector<std::unique_ptr<TRail>> pieces;
        pieces.push_back(std::move(made));
        Lay(std::move(pieces));
        int32_t group = -1;
        // Shows that the pointer does hit the piece, so the refusal below comes from the kind of
        // piece and not from a miss.
        ASSERT_EQ(Plan.RailAt(View, pixel.X, pixel.Y, group), 0) << "the pointer is over the piece";

        EXPECT_FALSE(Stock.DragVehicleOnTrack(Plan, View, pixel.X, pixel.Y));
        // The car has not been placed since SetUp, so a null rail means that the refused drag left
        // it untouched.
        EXPECT_EQ(Car->Rail, nullptr);
    }
    EXPECT_FALSE(Stock.DragVehicleOnTrack(Plan, View, 2000, 2000)) << "no piece under the pointer";
    Stock.GrabbedVehicle = nullptr;
    EXPECT_FALSE(Stock.DragVehicleOnTrack(Plan, View, 150, 100)) << "no grabbed vehicle";
}

TEST_F(TDragTest, APointerBehindTheStartOfAStraightPutsTheVehicleAtTheStart)
{
    // A sign standing behind joint 0 belongs to the piece: the pointer on it is over the piece.
    auto made = std::make_unique<TStraightRail>("S", "", H0(), J(200, 100, 0), 400, false);
    TRailAccessory sign = OutlineRecord(QStringLiteral("Sign"), 20, 20);
    sign.Show2D = 1;
    sign.OnTop = 1;
    made->AddAccessoryGroup(sign, false);
    // Puts the sign at X 150, 50 mm behind joint 0 at X 200.
    made->PlaceAccessoryGroup(0, true, 150, 100);
    TRail *piece = made.get();
    std::vector<std::unique_ptr<TRail>> pieces;
    pieces.push_back(std::move(made));
    Lay(std::move(pieces));
    TCoordsArr outline;
    piece->GetAccessoryOutline(0, &View, outline);
    ASSERT_FALSE(outline.empty());
    // The mean of the outline's corners is the middle of the sign; corners at 140 and 160 would
    // give 150. The outline was asked for with the view, so this is already in picture pixels.
    double x = 0, y = 0;
    for (const TCoord &p : outline[0]) {
        x += p.X / double(outline[0].size());
        y += p.Y / double(outline[0].size());
    }
    const TPoint pixel{int32_t(std::lround(x)), int32_t(std::lround(y))};
    int32_t group = -1;
    ASSERT_EQ(Plan.RailAt(View, pixel.X, pixel.Y, group), 0);
    ASSERT_LT(View.ScreenToPlanX(pixel.X), 200) << "the pointer lies behind joint 0";

    Car->Reversed = false;
    EXPECT_TRUE(Stock.DragVehicleOnTrack(Plan, View, pixel.X, pixel.Y));
    EXPECT_EQ(Car->Rail, piece);
    // Measured along the straight, the pointer is at about 150 - 200 = -50 mm. The distance is
    // held to 0, as the track has nothing before its start.
    EXPECT_DOUBLE_EQ(Car->Distance, 0);
}

TEST_F(TDragTest, ATurnoutTheDraggedTrainThrowsIsAChangeOfThePlan)
{
    // A straight, a turnout leaving it set straight on, and a piece on each of its far ends.
    TTrack track;
    // The pieces are joined in a local track first, because each one is laid from a joint of the
    // piece before.
    TStraightRail *a = track.Straight(J(0, 0, 0), 200);
    auto *turnout = track.Add(std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QString(), H0(),
                                                                  TTrack::Leaving(a, 1), 2, 200, 600, 15, 0, 0, 0,
                                                                  true));
    track.StraightAfter(turnout, 200, turnout->StraightEndJoint());
    TStraightRail *branch = track.StraightAfter(turnout, 300, turnout->DivergingEndJoint());
    // Straight on is the wrong way for a train reaching back from the branch, so the drag has to
    // change the route to 1.
    turnout->SetRoute(0);
    // Only ownership moves to the plan. The pieces stay where they are in memory, so `turnout` and
    // `branch` can still be used.
    Plan.AppendRails(std::move(track.Pieces));
    // Later checks go by index, which still finds the turnout after an undo without relying on the
    // old pointer.
    const int32_t turnoutIndex = Plan.IndexOfRail(turnout);
    // Stored with the turnout on route 0, the state that Undo is expected to bring back at the
    // end.
    Plan.PushUndo();
    Settings.AutoThrowSwitches = true;

    // The grabbed car faces away from the turnout: its train stretches back through it.
    Car->Reversed = true;
    // Only 60 mm past the turnout, so that the cars behind the grabbed one reach back into it.
    const TPoint pixel = PixelAt(*branch, 0, 60);
    ASSERT_TRUE(Stock.DragVehicleOnTrack(Plan, View, pixel.X, pixel.Y));
    ASSERT_EQ(Plan.ReadRail(turnoutIndex).ActiveRoute, 1) << "the train's walk threw the turnout";
    EXPECT_EQ(Stock.Walk.Plan, nullptr) << "the plan is reported to only while placing";

    // This step is taken with route 1 in force. The Undo after it has to return to route 0, so the
    // thrown turnout must be among the changes the plan recorded between the two steps.
    EXPECT_NO_THROW(Plan.PushUndo()) << "the thrown turnout was reported to the plan";
    ASSERT_TRUE(Plan.Undo());
    EXPECT_EQ(Plan.ReadRail(turnoutIndex).ActiveRoute, 0);
}

} // namespace RollingStockEditTest
