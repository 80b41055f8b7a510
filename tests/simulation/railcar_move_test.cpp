/** @file railcar_move_test.cpp Moving a vehicle along the routes: across pieces laid either way, at free
 *  ends, through turnouts set for or against it, over a turntable; placing and turning about. */
#include <random>

#include <gtest/gtest.h>

#include "switchwork/straight_arrow_rail.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

class TRailcarMoveTest : public TStockTest {
protected:
    // Five 100 mm straights along +X from x = 0; those marked backward run their route towards −X.
    std::vector<TRail *> Chain(const std::vector<bool> &backward)
    {
        std::vector<TRail *> pieces;
        for (size_t k = 0; k < backward.size(); ++k) {
            const double x0 = 100.0 * double(k);
            TRail *p = backward[k] ? static_cast<TRail *>(Track.Straight(J(x0 + 100, 0, 180), 100))
                                   : static_cast<TRail *>(Track.Straight(J(x0, 0, 0), 100));
            if (k > 0) {
                // The end of the previous piece at x0 meets this piece's end at x0.
                TRail *prev = pieces.back();
                const int32_t prevEnd = backward[k - 1] ? 0 : 1;
                const int32_t thisEnd = backward[k] ? 1 : 0;
                EXPECT_TRUE(p->ConnectJoint(thisEnd, prev)) << "piece " << k << " end " << prevEnd;
            }
            pieces.push_back(p);
        }
        return pieces;
    }
};

// The front point moves by the distance along the track, whichever way the pieces' routes run, and a
// move back returns to the same place and facing.
TEST_F(TRailcarMoveTest, MovingAndMovingBackCrossesPiecesLaidEitherWay)
{
    struct Case {
        std::vector<bool> Backward;
        double D;
    };
    const std::vector<bool> plain(5, false);
    const std::vector<bool> mixed{false, true, false, true, true};
    const Case cases[] = {{plain, 0}, {plain, 30}, {plain, 120}, {plain, 200},
                          {mixed, 0}, {mixed, 30}, {mixed, 120}, {mixed, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.D << (c.Backward == mixed ? " mixed" : " plain"));
        Track.Pieces.clear();
        const std::vector<TRail *> pieces = Chain(c.Backward);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        ASSERT_TRUE(car->PlaceOnRail(pieces[2], 0, 50, false));
        const TRail *rail = car->Rail;
        const double distance = car->Distance;
        const bool reversed = car->Reversed;
        EXPECT_NEAR(FrontPoint(*car).X, 250, 1e-9);

        // Not reversed on a plain piece: the car faces −X, so forward goes to smaller X.
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, c.D));
        EXPECT_NEAR(FrontPoint(*car).X, 250 - c.D, 1e-9);
        EXPECT_NEAR(car->Body->Joints[1].X - car->Body->Joints[0].X, 40, 1e-9) << "the car kept its heading";
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, -c.D));
        EXPECT_EQ(car->Rail, rail);
        EXPECT_NEAR(car->Distance, distance, 1e-9);
        EXPECT_EQ(car->Reversed, reversed);

        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, -c.D));
        EXPECT_NEAR(FrontPoint(*car).X, 250 + c.D, 1e-9);
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, c.D));
        EXPECT_EQ(car->Rail, rail);
        EXPECT_NEAR(car->Distance, distance, 1e-9);
        EXPECT_EQ(car->Reversed, reversed);
    }
}

// From random places on pieces laid either way, random moves land at the point that far along the
// track, and moving back returns to the same piece, distance and facing. A move by nothing places the
// vehicle again where it stands.
TEST_F(TRailcarMoveTest, RandomMovesLandWhereTheTrackSaysAndMoveBack)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> start(200, 300);
    std::uniform_real_distribution<double> step(-150, 150);
    const std::vector<bool> mixed{false, true, true, false, true};
    for (int32_t trial = 0; trial < 40; ++trial) {
        Track.Pieces.clear();
        const std::vector<TRail *> pieces = Chain(mixed);
        const double x = start(random);
        const double d = step(random);
        SCOPED_TRACE(testing::Message() << "x " << x << " d " << d);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        // Piece 2 runs towards -X: its route distance from its start end at x = 300.
        ASSERT_TRUE(car->PlaceOnRail(pieces[2], 0, 300 - x, true));
        ASSERT_NEAR(FrontPoint(*car).X, x, 1e-9);
        const TRail *rail = car->Rail;
        const double distance = car->Distance;
        const bool reversed = car->Reversed;

        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, d));
        EXPECT_NEAR(FrontPoint(*car).X, x - d, 1e-9);
        EXPECT_NEAR(car->Body->Joints[0].X, x - d, 1e-9) << "the body follows the new front point";
        EXPECT_NEAR(car->Body->Joints[1].X, x - d + 40, 1e-9);
        const TJunctionPoint moved = car->Body->Joints[0];
        car->Body->Joints[0].X += 7;
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, 0));
        EXPECT_NEAR(car->Body->Joints[0].X, moved.X, 1e-9) << "a move by nothing places the body again";
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, -d));
        EXPECT_EQ(car->Rail, rail);
        EXPECT_NEAR(car->Distance, distance, 1e-9);
        EXPECT_EQ(car->Reversed, reversed);
    }
}

TEST_F(TRailcarMoveTest, MoveStopsAtAFreeEndKeepingThePosition)
{
    struct Case {
        double D;
    };
    const Case cases[] = {{260}, {-300}, {1000}, {-1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.D);
        Track.Pieces.clear();
        const std::vector<TRail *> pieces = Chain({false, true, false, false, true});
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        ASSERT_TRUE(car->PlaceOnRail(pieces[2], 0, 50, false));
        const TJunctionPoint body = car->Body->Joints[0];
        EXPECT_FALSE(car->Move(true, c.D));
        EXPECT_EQ(car->Rail, pieces[2]);
        EXPECT_DOUBLE_EQ(car->Distance, 50);
        EXPECT_FALSE(car->Reversed);
        EXPECT_DOUBLE_EQ(car->Body->Joints[0].X, body.X) << "not placed again";
    }
    EXPECT_TRUE(Boxes.Shown.empty());
}

// A move whose walk succeeds but whose body would reach past the end keeps the new position and
// answers false, without a message.
TEST_F(TRailcarMoveTest, BodyReachingPastTheEndFailsSilently)
{
    const std::vector<TRail *> pieces = Chain({false, false, false});
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 60});
    ASSERT_TRUE(car->PlaceOnRail(pieces[1], 0, 50, false));
    EXPECT_FALSE(car->Move(false, -120));
    EXPECT_EQ(car->Rail, pieces[2]);
    EXPECT_NEAR(car->Distance, 70, 1e-9);
    EXPECT_TRUE(Boxes.Shown.empty());
}

// Two pieces without length linked into a loop (a damaged plan): the walks end instead of circling.
TEST_F(TRailcarMoveTest, WalksOnALoopWithoutLengthEnd)
{
    TStraightRail *a = Track.Straight(J(0, 0, 0), 0);
    TStraightRail *b = Track.Straight(J(0, 0, 180), 0);
    TTrack::Link(a, 1, b);
    TTrack::Link(b, 1, a);
    ASSERT_EQ(a->Joints[0].Neighbour, b);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
    EXPECT_FALSE(car->PlaceOnRail(a, 0, 0, false));
    EXPECT_FALSE(car->Move(false, 10));
    EXPECT_EQ(car->Rail, a);
}

TEST_F(TRailcarMoveTest, PlaceOnRailHoldsRouteAndDistanceToThePiece)
{
    struct Case {
        int32_t Route;
        double Distance;
        int32_t ExpectedRoute;
        double ExpectedDistance;
    };
    const Case cases[] = {{-1, 50, 0, 50}, {0, -5, 0, 0}, {0, 130, 0, 100}, {0, 100, 0, 100}};
    TStraightRail *a = Track.Straight(J(-200, 0, 0), 200);
    TStraightRail *s = Track.StraightAfter(a, 100);
    Track.StraightAfter(s, 200);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Route << " " << c.Distance);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        EXPECT_TRUE(car->PlaceOnRail(s, c.Route, c.Distance, false));
        EXPECT_EQ(car->Route, c.ExpectedRoute);
        EXPECT_DOUBLE_EQ(car->Distance, c.ExpectedDistance);
    }
    std::unique_ptr<TRailcar> car = MakeCar();
    EXPECT_FALSE(car->PlaceOnRail(nullptr, 0, 0, false));
}

TEST_F(TRailcarMoveTest, TurningAboutTwiceReturnsToTheStart)
{
    const std::vector<TRail *> pieces = Chain({false, true, false, true, false});
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 70});
    ASSERT_TRUE(car->PlaceOnRail(pieces[1], 0, 30, false));
    const TJunctionPoint front = car->Body->Joints[0];
    const TJunctionPoint rear = car->Body->Joints[1];
    Track.ClearMarks();
    ASSERT_TRUE(car->TurnAround());
    // The front now stands where the rear was, facing the other way.
    EXPECT_NEAR(car->Body->Joints[0].X, rear.X, 1e-9);
    EXPECT_NEAR(car->Body->Joints[1].X, front.X, 1e-9);
    Track.ClearMarks();
    ASSERT_TRUE(car->TurnAround());
    EXPECT_EQ(car->Rail, pieces[1]);
    EXPECT_NEAR(car->Distance, 30, 1e-9);
    EXPECT_FALSE(car->Reversed);
}

// A junction at x = 100: route 0 straight on to B, route 1 turned 12 degrees to C.
class TTurnoutMoveTest : public TRailcarMoveTest {
protected:
    void SetUp() override
    {
        TRailcarMoveTest::SetUp();
        A = Track.Straight(J(0, 0, 0), 100);
        Junction = Track.Add(std::make_unique<TTestJunction>(TTrack::Leaving(A, 1), 100, 12));
        TTrack::Link(Junction, 0, A);
        B = Track.StraightAfter(Junction, 200, 1);
        C = Track.StraightAfter(Junction, 200, 2);
    }
    TStraightRail *A = nullptr, *B = nullptr, *C = nullptr;
    TTestJunction *Junction = nullptr;
};

// Coming from the branch, the junction lies against the car: thrown silently with automatic throwing,
// a stop in front of it without; a junction already occupied in this frame, or a double crossover, is
// passed as it is.
TEST_F(TTurnoutMoveTest, TrailingThroughAJunctionSetAgainstTheCar)
{
    struct Case {
        const char *Name;
        bool AutoThrow;
        bool Occupied;
        bool DoubleCrossover;
        bool ExpectMoved;
        int32_t ExpectedRoute;
    };
    const Case cases[] = {
        {"thrown", true, false, false, true, 1},
        {"stops", false, false, false, false, 0},
        {"occupied", false, true, false, true, 0},
        {"double crossover", false, false, true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.AutoThrowSwitches = c.AutoThrow;
        TSwitchworkClassTests tests;
        if (c.DoubleCrossover)
            tests.IsDoubleCrossover = [](const TRail &p) { return dynamic_cast<const TTestJunction *>(&p) != nullptr; };
        SetSwitchworkClassTests(tests);
        Junction->SetRoute(0);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        ASSERT_TRUE(car->PlaceOnRail(C, 0, 60, false));
        Track.ClearMarks();
        Junction->Marked = c.Occupied ? 1 : 0;
        EXPECT_EQ(car->Move(false, 80), c.ExpectMoved);
        EXPECT_EQ(Junction->ActiveRoute, c.ExpectedRoute);
        if (c.ExpectMoved) {
            EXPECT_EQ(car->Rail, Junction);
            EXPECT_EQ(car->Route, 1);
            EXPECT_NEAR(car->Distance, 80, 1e-9);
            EXPECT_FALSE(car->Reversed) << "still facing the start end of the route, now route 1";
        } else {
            EXPECT_EQ(car->Rail, C);
            EXPECT_DOUBLE_EQ(car->Distance, 60);
        }
    }
    EXPECT_TRUE(Boxes.Shown.empty());
}

// A walk that throws a junction and then fails further on (here at the free end beyond A) keeps the
// car where it stood, and the junction stays thrown.
TEST_F(TTurnoutMoveTest, JunctionThrownByAFailedWalkStaysThrown)
{
    Junction->SetRoute(0);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
    ASSERT_TRUE(car->PlaceOnRail(C, 0, 60, false));
    Track.ClearMarks();
    EXPECT_FALSE(car->Move(false, 300));
    EXPECT_EQ(car->Rail, C);
    EXPECT_DOUBLE_EQ(car->Distance, 60);
    EXPECT_EQ(Junction->ActiveRoute, 1);
}

// Entering at the common end the car follows the junction's route without throwing it.
TEST_F(TTurnoutMoveTest, FacingJunctionIsPassedOnItsRoute)
{
    struct Case {
        int32_t Route;
        bool AutoThrow;
        bool ExpectBranch; // ends on C rather than B
    };
    const Case cases[] = {{0, true, false}, {1, true, true}, {0, false, false}, {1, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "route " << c.Route << " auto " << c.AutoThrow);
        Settings.AutoThrowSwitches = c.AutoThrow;
        Junction->SetRoute(c.Route);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        ASSERT_TRUE(car->PlaceOnRail(A, 0, 50, true));
        Track.ClearMarks();
        ASSERT_TRUE(car->Move(false, 160));
        EXPECT_EQ(car->Rail, c.ExpectBranch ? C : B);
        EXPECT_NEAR(car->Distance, 10, 1e-9);
        EXPECT_EQ(Junction->ActiveRoute, c.Route);
        // The rear point lies on the junction, on the route set.
        EXPECT_EQ(car->EndRail, Junction);
    }
}

// The same rules on the program's simple turnout: through the points on the route set, and trailing
// from the diverging end thrown or stopped.
TEST_F(TRailcarMoveTest, SimpleTurnoutIsPassedAndThrownAsItsRoutesSay)
{
    struct Case {
        const char *Name;
        bool FromBranch;
        bool AutoThrow;
        int32_t Route;
        bool ExpectMoved;
        int32_t ExpectedRoute;
    };
    const Case cases[] = {
        {"facing on the straight route", false, false, 0, true, 0},
        {"facing on the diverging route", false, false, 1, true, 1},
        {"trailing, thrown", true, true, 0, true, 1},
        {"trailing, stopped", true, false, 0, false, 0},
        {"trailing on the route set", true, false, 1, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Track.Pieces.clear();
        Settings.AutoThrowSwitches = c.AutoThrow;
        TStraightRail *a = Track.Straight(J(0, 0, 0), 200);
        auto *turnout = Track.Add(std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QString(), H0(),
                                                                      TTrack::Leaving(a, 1), 2, 200, 600, 15, 0, 0, 0,
                                                                      true));
        ASSERT_EQ(a->Joints[1].Neighbour, turnout);
        TStraightRail *b = Track.StraightAfter(turnout, 200, turnout->StraightEndJoint());
        TStraightRail *d = Track.StraightAfter(turnout, 200, turnout->DivergingEndJoint());
        turnout->SetRoute(c.Route);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 60});
        // From A the car faces the points (+X); on the branch it faces the turnout (its start end).
        ASSERT_TRUE(c.FromBranch ? car->PlaceOnRail(d, 0, 30, false) : car->PlaceOnRail(a, 0, 150, true));
        TRail *start = car->Rail;
        Track.ClearMarks();
        const double dist = c.FromBranch ? 330 : 350;
        EXPECT_EQ(car->Move(false, dist), c.ExpectMoved);
        EXPECT_EQ(turnout->ActiveRoute, c.ExpectedRoute);
        if (!c.ExpectMoved) {
            EXPECT_EQ(car->Rail, start);
            continue;
        }
        // Through the turnout onto the straight end's piece, the branch's piece or back onto A.
        TRail *expected = c.FromBranch ? static_cast<TRail *>(a) : (c.Route == 0 ? static_cast<TRail *>(b) : d);
        EXPECT_EQ(car->Rail, expected);
    }
}

TEST_F(TRailcarMoveTest, TurntableIsEnteredOnlyWhereItsBridgeLinesUp)
{
    struct Case {
        int32_t Position;
        bool FromTheSpur;
        bool ExpectMoved;
    };
    const Case cases[] = {{0, false, true}, {1, false, false}, {1, true, true}, {0, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.Position << (c.FromTheSpur ? " spur" : " approach"));
        Track.Pieces.clear();
        auto *table = Track.Add(std::make_unique<TTestTurntable>(300, 0, 100));
        TStraightRail *approach = Track.Straight(J(150, 0, 0), 100);
        TTrack::Link(approach, 1, table);
        TStraightRail *spur = Track.StraightAfter(table, 150, 3);
        table->SetRoute(c.Position);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 40});
        // On the approach the car faces the table (+X); on the spur it faces the table (−Y).
        ASSERT_TRUE(c.FromTheSpur ? car->PlaceOnRail(spur, 0, 20, false) : car->PlaceOnRail(approach, 0, 80, true));
        TRail *start = car->Rail;
        Track.ClearMarks();
        EXPECT_EQ(car->Move(false, 50), c.ExpectMoved);
        EXPECT_EQ(car->Rail, c.ExpectMoved ? static_cast<TRail *>(table) : start);
        EXPECT_EQ(table->ActiveRoute, c.Position) << "a vehicle never turns the table";
    }
}

} // namespace
