/** @file train_test.cpp A train: its cars laid coupler to coupler from the lead car, moving, coupling two
 *  trains, deleting and truncating, and its copy. */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

class TTrainTest : public TStockTest {
protected:
    // A car whose body carries a wheel (motion kind 0, one degree per mm) in group 1.
    static std::unique_ptr<TRailcar> WheelCar(double length, float maxSpeed = 0)
    {
        std::unique_ptr<TRailcar> car = MakeCar({.Length = length, .MaxSpeed = maxSpeed});
        TRailAccessory wheel = OutlineRecord(QStringLiteral("Wheel"), 10, 10);
        wheel.Motion = {1, 0};
        wheel.MotionKind = 0;
        car->Body->AddAccessoryGroup(wheel, false);
        return car;
    }
    static double WheelAngle(const TRailcar &car) { return car.Body->GetAccessoryGroup(1)[0].Motion[1]; }

    static std::unique_ptr<TTrain> MakeTrain(const std::vector<int32_t> &orientations, const std::vector<double> &lengths,
                                             int32_t lead)
    {
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (size_t i = 0; i < orientations.size(); ++i)
            train->AddCar(WheelCar(lengths[i % lengths.size()]), orientations[i]);
        train->LeadCar = lead;
        return train;
    }

    // Every pair of neighbours meets coupler to coupler: the bases of the couplers they turn to each other
    // lie the two coupler lengths apart within 1 mm and the tips meet.
    static void ExpectCoupled(const TTrain &train)
    {
        for (int32_t i = 0; i + 1 < train.CarCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "coupling " << i);
            const TStraightRail &pc = *CouplerTowards(*train.GetCar(i), false);
            const TStraightRail &cc = *CouplerTowards(*train.GetCar(i + 1), true);
            const double cl = pc.GetLength() + cc.GetLength();
            EXPECT_NEAR(JointDistance(pc.Joints[0], cc.Joints[0]), cl, 1.0);
            EXPECT_LE(JointDistance(pc.Joints[1], cc.Joints[1]), 1.0);
            EXPECT_FALSE(ShowsFreeLook(pc));
            EXPECT_FALSE(ShowsFreeLook(cc));
        }
        if (train.CarCount() >= 2) {
            EXPECT_TRUE(ShowsFreeLook(*CouplerTowards(*train.GetCar(0), true)));
            EXPECT_TRUE(ShowsFreeLook(*CouplerTowards(*train.GetCar(train.CarCount() - 1), false)));
        }
    }
};

// The lead car stands on a straight along +X facing −X. Car 0 then lies towards −X when the lead car's
// Orientation is +1; each car faces −X when its Orientation equals the lead car's.
TEST_F(TTrainTest, CarsAreLaidCouplerToCouplerFromTheLeadCar)
{
    struct Case {
        const char *Name;
        std::vector<int32_t> Orientations;
        int32_t Lead;
        bool Curve;
    };
    const Case cases[] = {
        {"three alike", {1, 1, 1}, 0, false},
        {"reversed car in the middle", {1, -1, 1}, 0, false},
        {"lead car in the middle", {1, 1, 1}, 1, false},
        {"reversed neighbours of the lead", {-1, 1, -1, -1}, 1, false},
        {"lead reversed in the middle", {1, -1, 1}, 1, false},
        {"lead last", {1, -1, -1}, 2, false},
        {"curve", {1, -1, 1, 1}, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Track.Pieces.clear();
        TRail *piece = c.Curve ? static_cast<TRail *>(Track.CurveAfter(Track.Straight(J(-10, 0, 0), 10), 900, 120, 0))
                               : static_cast<TRail *>(Track.Straight(J(0, 0, 0), 2000));
        std::unique_ptr<TTrain> train = MakeTrain(c.Orientations, {100, 70, 130}, c.Lead);
        TRailcar &lead = *train->GetCar(c.Lead);
        ASSERT_TRUE(lead.PlaceOnRail(piece, 0, 900, false));
        const TJunctionPoint leadFront = lead.Body->Joints[0];
        ASSERT_TRUE(train->Compute());
        EXPECT_DOUBLE_EQ(lead.Body->Joints[0].X, leadFront.X) << "the lead car stays";
        ExpectCoupled(*train);
        if (c.Curve)
            continue;
        const int32_t ol = lead.Orientation;
        for (int32_t i = 0; i < train->CarCount(); ++i) {
            const TRailcar &car = *train->GetCar(i);
            const double facing = car.Body->Joints[1].X - car.Body->Joints[0].X;
            EXPECT_EQ(facing > 0, car.Orientation == ol) << "car " << i << " faces the right way";
            if (i > 0) {
                EXPECT_EQ(car.GetCentre().X > train->GetCar(i - 1)->GetCentre().X, ol == 1) << "car " << i << " in order";
            }
        }
    }
}

// Random trains on random curves: whatever the orientations, lengths, lead car and facing, the cars are
// laid coupler to coupler and the lead car stays where it stood.
TEST_F(TTrainTest, RandomTrainsOnRandomCurvesAreCoupled)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> radius(500, 1500);
    std::uniform_real_distribution<double> length(60, 140);
    std::uniform_real_distribution<double> shift(-200, 200);
    std::uniform_int_distribution<int32_t> coin(0, 1);
    for (int32_t trial = 0; trial < 20; ++trial) {
        Track.Pieces.clear();
        const double r = radius(random);
        // An arc of about 2.4 m: the train, at most some 0.8 m on either side of the lead car, stays on it.
        const double angle = 2400 / r * 180 / M_PI;
        const uint8_t hand = uint8_t(coin(random));
        TRail *piece = Track.CurveAfter(Track.Straight(J(-10, 0, 0), 10), r, angle, hand);
        std::vector<int32_t> orientations;
        std::vector<double> lengths;
        for (int32_t i = 0; i < 4; ++i) {
            orientations.push_back(coin(random) ? 1 : -1);
            lengths.push_back(length(random));
        }
        const int32_t lead = std::uniform_int_distribution<int32_t>(0, 3)(random);
        const bool reversed = coin(random) != 0;
        const double at = piece->RouteLength(0) / 2 + shift(random);
        SCOPED_TRACE(testing::Message() << "radius " << r << " hand " << int(hand) << " lead " << lead << " at " << at
                                        << (reversed ? " reversed" : ""));
        std::unique_ptr<TTrain> train = MakeTrain(orientations, lengths, lead);
        TRailcar &leadCar = *train->GetCar(lead);
        ASSERT_TRUE(leadCar.PlaceOnRail(piece, 0, at, reversed));
        const TJunctionPoint leadFront = leadCar.Body->Joints[0];
        ASSERT_TRUE(train->Compute());
        EXPECT_NEAR(leadCar.Body->Joints[0].X, leadFront.X, 1e-9);
        EXPECT_NEAR(leadCar.Body->Joints[0].Y, leadFront.Y, 1e-9);
        ExpectCoupled(*train);
    }
}

// Moving the train moves the lead car along the track and lays the others again; their wheels turn by
// the distance, backwards on cars that face the other way.
TEST_F(TTrainTest, MovingMovesTheLeadCarAndTurnsEveryWheel)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 2000);
    std::unique_ptr<TTrain> train = MakeTrain({1, -1, 1}, {100, 70, 130}, 1);
    ASSERT_TRUE(train->GetCar(1)->PlaceOnRail(s, 0, 900, true));
    ASSERT_TRUE(train->Compute());
    const double front = train->GetCar(1)->Body->Joints[0].X;
    Track.ClearMarks();
    ASSERT_TRUE(train->Move(20));
    // The lead car has Orientation −1 and is reversed: it faces +X and moves that way.
    EXPECT_NEAR(train->GetCar(1)->Body->Joints[0].X, front + 20, 1e-9);
    ExpectCoupled(*train);
    EXPECT_NEAR(WheelAngle(*train->GetCar(1)), 20, 1e-4);
    EXPECT_NEAR(WheelAngle(*train->GetCar(0)), 340, 1e-4);
    EXPECT_NEAR(WheelAngle(*train->GetCar(2)), 340, 1e-4);
}

// A car that cannot be laid stops the train's placement: the cars before it stay laid, it and the cars
// after it stay where they were.
TEST_F(TTrainTest, CarReachingPastTheEndStopsThePlacement)
{
    // Each car takes about 130 mm: the fourth reaches past the end at 420 mm.
    TStraightRail *s = Track.Straight(J(0, 0, 0), 420);
    std::unique_ptr<TTrain> train = MakeTrain({1, 1, 1, 1, 1}, {100}, 0);
    ASSERT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, 20, false));
    for (int32_t i = 0; i < train->CarCount(); ++i) { // as a train placed before shows them
        SetCouplerLook(train->GetCar(i)->FrontCoupler.get(), false);
        SetCouplerLook(train->GetCar(i)->RearCoupler.get(), false);
    }
    EXPECT_FALSE(train->Compute());
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NEAR(JointDistance(CouplerTowards(*train->GetCar(i), false)->Joints[0],
                                  CouplerTowards(*train->GetCar(i + 1), true)->Joints[0]),
                    2 * 1200.0 / 87, 1.0);
    // The laid cars show the free look their placing gives; the car never reached keeps its look.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(ShowsFreeLook(*train->GetCar(i)->FrontCoupler)) << i;
        EXPECT_TRUE(ShowsFreeLook(*train->GetCar(i)->RearCoupler)) << i;
    }
    EXPECT_FALSE(ShowsFreeLook(*train->GetCar(4)->FrontCoupler));
    EXPECT_EQ(train->GetCar(4)->Rail, nullptr) << "never reached";
    EXPECT_EQ(train->GetCar(4)->Body->Joints[0].X, 0);
    EXPECT_TRUE(Boxes.Shown.empty());
}

// A moved train gives the couplers their looks again: a lone car shows both free, also where it showed the
// coupled look before (a car just uncoupled); a train whose last car cannot follow its lead car shows the
// free look on the cars it placed, as a placement that fails does.
TEST_F(TTrainTest, AMovedTrainShowsTheLooksOfWhereItStands)
{
    struct Case {
        int32_t Cars;
        double Move;
        bool Moves;
    };
    // Three cars of 100 mm stand on the 420 mm straight from 20 mm, the last body ending at 381 mm: moved
    // 40 mm towards the far end it runs off.
    const Case cases[] = {{1, 5, true}, {1, -5, true}, {3, -40, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cars << " cars, move " << c.Move);
        Track.Pieces.clear();
        TStraightRail *s = Track.Straight(J(0, 0, 0), 420);
        std::unique_ptr<TTrain> train = MakeTrain(std::vector<int32_t>(size_t(c.Cars), 1), {100}, 0);
        ASSERT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, 20, false));
        ASSERT_TRUE(train->Compute());
        for (int32_t i = 0; i < train->CarCount(); ++i) {
            SetCouplerLook(train->GetCar(i)->FrontCoupler.get(), false);
            SetCouplerLook(train->GetCar(i)->RearCoupler.get(), false);
        }
        Track.ClearMarks();
        ASSERT_EQ(train->Move(c.Move), c.Moves);
        const TRailcar &lead = *train->GetCar(0);
        EXPECT_TRUE(ShowsFreeLook(*lead.FrontCoupler));
        EXPECT_TRUE(ShowsFreeLook(*lead.RearCoupler));
    }
}

TEST_F(TTrainTest, OneCarTrainShowsBothCouplerTips)
{
    struct Case {
        int32_t Orientation;
    };
    const Case cases[] = {{1}, {-1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Orientation);
        TStraightRail *s = Track.Straight(J(0, 0, 0), 400);
        TTrain train{QString(), QString()};
        train.AddCar(MakeCar(), c.Orientation);
        ASSERT_TRUE(train.GetCar(0)->PlaceOnRail(s, 0, 150, false));
        ASSERT_TRUE(train.Compute());
        const TRailcar &car = *train.GetCar(0);
        EXPECT_TRUE(ShowsFreeLook(*car.FrontCoupler));
        EXPECT_TRUE(ShowsFreeLook(*car.RearCoupler));
        TJunctionPoints points;
        train.GetCouplerPoints(points);
        ASSERT_EQ(points.size(), 2u);
        const TStraightRail *first = c.Orientation == 1 ? car.FrontCoupler.get() : car.RearCoupler.get();
        const TStraightRail *last = c.Orientation == 1 ? car.RearCoupler.get() : car.FrontCoupler.get();
        EXPECT_EQ(points[0].Owner, first);
        EXPECT_EQ(points[1].Owner, last);
        EXPECT_DOUBLE_EQ(points[0].X, first->Joints[1].X);
        EXPECT_DOUBLE_EQ(points[1].X, last->Joints[1].X);
        EXPECT_EQ(points[0].Z, 0);
        EXPECT_EQ(points[1].Z, 1);
        EXPECT_EQ(points[0].Neighbour, car.Body.get());
    }
    TTrain empty{QString(), QString()};
    TJunctionPoints points{TJunctionPoint()};
    empty.GetCouplerPoints(points);
    EXPECT_TRUE(points.empty());
}

// Which cars move over, in which order and facing which way, for each pair of touching ends.
TEST_F(TTrainTest, CouplingTakesOverTheOtherTrainsCars)
{
    struct Case {
        bool AtEnd, OtherAtEnd;
        std::vector<const char *> Names;
        std::vector<int32_t> Orientations;
        int32_t LeadAfter;
    };
    const Case cases[] = {
        {true, false, {"A0", "A1", "B0", "B1"}, {1, 1, 1, -1}, 0},
        {true, true, {"A0", "A1", "B1", "B0"}, {1, 1, 1, -1}, 0},
        {false, false, {"B1", "B0", "A0", "A1"}, {1, -1, 1, 1}, 2},
        {false, true, {"B0", "B1", "A0", "A1"}, {1, -1, 1, 1}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "at end " << c.AtEnd << " other at end " << c.OtherAtEnd);
        TTrain a{QString(), QString()};
        a.AddCar(MakeCar({.Name = QStringLiteral("A0")}), 1);
        a.AddCar(MakeCar({.Name = QStringLiteral("A1")}), 1);
        TTrain b{QString(), QString()};
        b.AddCar(MakeCar({.Name = QStringLiteral("B0")}), 1);
        b.AddCar(MakeCar({.Name = QStringLiteral("B1")}), -1);
        const TTrainId id = a.Id;
        EXPECT_EQ(a.Couple(b, c.AtEnd, c.OtherAtEnd, false), 0);
        ASSERT_EQ(a.CarCount(), 4);
        EXPECT_EQ(b.CarCount(), 0);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(a.GetCar(i)->Name, QString::fromLatin1(c.Names[size_t(i)])) << i;
            EXPECT_EQ(a.GetCar(i)->Orientation, c.Orientations[size_t(i)]) << i;
            EXPECT_EQ(a.GetCar(i)->Train, &a);
        }
        EXPECT_EQ(a.LeadCar, c.LeadAfter) << "the lead index follows its car";
        EXPECT_EQ(a.GetCar(a.LeadCar)->Name, QStringLiteral("A0"));
        EXPECT_EQ(a.Id, id);
    }
}

// The result code tells who had locomotives; the motion follows from it.
TEST_F(TTrainTest, CouplingSettlesSpeedDirectionAndLead)
{
    struct Case {
        const char *Name;
        bool OwnLocos, OtherLocos, Merge;
        float OwnSpeed, OtherSpeed;
        int32_t OtherDirection;
        int32_t ExpectedCode;
        float ExpectedSpeed;
        int32_t ExpectedDirection;
        int32_t ExpectedLead;
    };
    // This train: A0 (+1), A1 (+1), lead A0, direction +1. The other: B0 (+1), B1 (−1), lead B1 (e = −1).
    // The other's cars are appended: A0 A1 B0 B1, so K = 3 (B1, Orientation −1).
    const Case cases[] = {
        {"no merging", true, true, false, 40, 60, -1, 0, 40, 1, 0},
        {"both locomotives", true, true, true, 40, 60, -1, 1, 0, 1, 0},
        {"locomotive couples to wagons", false, true, true, 40, 60, -1, 2, 60, -1, 3},
        {"wagons couple to a locomotive", true, false, true, 40, 60, -1, 3, 40, 1, 0},
        {"two wagon groups", false, false, true, 40, 60, -1, 4, 50, 1, 0},
        {"wagon groups turning", false, false, true, 10, 100, 1, 4, -45, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTrain a{QString(), QString()};
        a.AddCar(MakeCar({.MaxSpeed = c.OwnLocos ? 80.0f : 0.0f}), 1);
        a.AddCar(MakeCar(), 1);
        a.TargetSpeed = c.OwnSpeed;
        a.Speed = 7;
        TTrain b{QString(), QString()};
        b.AddCar(MakeCar({.MaxSpeed = c.OtherLocos ? 80.0f : 0.0f}), 1);
        b.AddCar(MakeCar(), -1);
        b.LeadCar = 1;
        b.TargetSpeed = c.OtherSpeed;
        b.SetDirection(c.OtherDirection);
        EXPECT_EQ(a.Couple(b, true, false, c.Merge), c.ExpectedCode);
        EXPECT_FLOAT_EQ(a.TargetSpeed, c.ExpectedSpeed);
        EXPECT_EQ(a.Direction, c.ExpectedDirection);
        EXPECT_EQ(a.LeadCar, c.ExpectedLead);
        EXPECT_FLOAT_EQ(a.Speed, 7) << "coupling leaves the speed";
    }
}

TEST_F(TTrainTest, CouplingATrainWithoutCarsIsARangeError)
{
    TTrain a{QString(), QString()};
    a.AddCar(MakeCar(), 1);
    TTrain b{QString(), QString()};
    EXPECT_THROW(a.Couple(b, true, false, true), EKavroError);
    EXPECT_THROW(b.GetCar(0), EKavroError);
    EXPECT_THROW(b.Compute(), EKavroError);
}

TEST_F(TTrainTest, DeletingHoldsTheLeadIndexToTheCars)
{
    struct Case {
        int32_t Cars, Lead, Delete;
        int32_t ExpectedCount, ExpectedLead;
    };
    const Case cases[] = {
        {3, 2, 2, 2, 1}, {3, 1, 0, 2, 1}, {3, 0, 5, 3, 0}, {3, 0, -1, 3, 0}, {1, 0, 0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cars << " cars, lead " << c.Lead << ", delete " << c.Delete);
        TTrain train{QString(), QString()};
        for (int32_t i = 0; i < c.Cars; ++i)
            train.AddCar(MakeCar(), 1);
        train.LeadCar = c.Lead;
        train.DeleteCar(c.Delete);
        EXPECT_EQ(train.CarCount(), c.ExpectedCount);
        EXPECT_EQ(train.LeadCar, c.ExpectedLead);
    }
}

TEST_F(TTrainTest, TruncatingLetsTheLastCarsGo)
{
    struct Case {
        int32_t LastKept;
        bool Free;
        int32_t ExpectedCount, ExpectedHandedBack;
    };
    const Case cases[] = {{2, true, 3, 0}, {3, false, 3, 0}, {-2, false, 3, 0},
                          {-1, true, 0, 0}, {0, false, 1, 2}, {1, true, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "last kept " << c.LastKept << " free " << c.Free);
        TTrain train{QString(), QString()};
        for (const char *name : {"C0", "C1", "C2"})
            train.AddCar(MakeCar({.Name = QString::fromLatin1(name)}), 1);
        train.LeadCar = 2;
        const TCars left = train.Truncate(c.LastKept, c.Free);
        EXPECT_EQ(train.CarCount(), c.ExpectedCount);
        ASSERT_EQ(int32_t(left.size()), c.ExpectedHandedBack);
        if (!left.empty()) {
            EXPECT_EQ(left.front()->Name, QStringLiteral("C1"));
        }
        EXPECT_EQ(train.LeadCar, 2) << "left to the caller";
    }
}

TEST_F(TTrainTest, SpeedsLocomotivesAndWheelsets)
{
    TTrain train{QString(), QString()};
    EXPECT_FLOAT_EQ(train.AverageMaxSpeed(false), 0);
    train.AddCar(MakeCar(), 1);
    EXPECT_FLOAT_EQ(train.AverageMaxSpeed(false), 0);
    train.AddCar(MakeCar({.MaxSpeed = 80}), 1);
    train.AddCar(MakeCar({.MaxSpeed = 120}), -1);
    EXPECT_FLOAT_EQ(train.AverageMaxSpeed(false), 100);
    EXPECT_NEAR(train.AverageMaxSpeed(true), 100 * 1000.0 / 3600 * 1000 / 87, 1e-2);
    EXPECT_EQ(train.LocoCount(), 2);
    EXPECT_EQ(train.WheelsetSum(), 12);
    train.SelectAll();
    EXPECT_EQ(train.SelectedCarCount(), 3);
}

// A copy taken for undo shares the accessory records with the running train; moving the train gives it
// its own records only for what moving changes: the turning wheels and the couplers' looks, which each
// placement shows free before the train shows them coupled.
TEST_F(TTrainTest, CopiesShareTheRecordsThatMovingLeavesAlone)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 2000);
    std::unique_ptr<TTrain> train = MakeTrain({1, -1, 1}, {100}, 0);
    ASSERT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, 900, false));
    ASSERT_TRUE(train->Compute());
    std::unique_ptr<TTrain> copy = train->CreateCopy();
    Track.ClearMarks();
    ASSERT_TRUE(train->Move(10));
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TRailcar &running = *train->GetCar(i);
        const TRailcar &kept = *copy->GetCar(i);
        EXPECT_TRUE(running.Body->GetAccessoryGroup(0).SharesWith(kept.Body->GetAccessoryGroup(0)));
        EXPECT_FALSE(running.Body->GetAccessoryGroup(1).SharesWith(kept.Body->GetAccessoryGroup(1)));
        EXPECT_EQ(kept.Body->GetAccessoryGroup(1)[0].Motion[1], 0) << "the copy's wheels stay";
        EXPECT_EQ(running.FrontCoupler->GetAccessoryGroup(0), kept.FrontCoupler->GetAccessoryGroup(0));
        EXPECT_EQ(running.RearCoupler->GetAccessoryGroup(1), kept.RearCoupler->GetAccessoryGroup(1));
    }
}

TEST_F(TTrainTest, CopyKeepsTheIdentityAndStartsAtRest)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 2000);
    std::unique_ptr<TTrain> train = MakeTrain({1, -1}, {100}, 1);
    ASSERT_TRUE(train->GetCar(1)->PlaceOnRail(s, 0, 900, false));
    ASSERT_TRUE(train->Compute());
    train->TargetSpeed = 30;
    train->Speed = 25;
    train->SetDirection(-1);
    train->Spare = 9;
    train->Crashed = true;
    train->CrashDirection = -1;
    std::unique_ptr<TTrain> copy = train->CreateCopy();
    EXPECT_EQ(copy->Id, train->Id);
    EXPECT_EQ(copy->CarCount(), 2);
    EXPECT_EQ(copy->LeadCar, 1);
    EXPECT_FLOAT_EQ(copy->TargetSpeed, 30);
    EXPECT_EQ(copy->Direction, -1);
    EXPECT_EQ(copy->Spare, 9);
    EXPECT_FLOAT_EQ(copy->Speed, 0);
    EXPECT_FALSE(copy->Crashed);
    EXPECT_EQ(copy->CrashDirection, 0);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(copy->GetCar(i)->Train, copy.get());
        EXPECT_NE(copy->GetCar(i), train->GetCar(i));
        EXPECT_EQ(copy->GetCar(i)->Orientation, train->GetCar(i)->Orientation);
        EXPECT_DOUBLE_EQ(copy->GetCar(i)->Body->Joints[0].X, train->GetCar(i)->Body->Joints[0].X);
    }
    train.reset();
    Track.ClearMarks();
    EXPECT_TRUE(copy->Move(5));
    EXPECT_NE(TTrain(QString(), QString()).Id, copy->Id);
}

} // namespace
