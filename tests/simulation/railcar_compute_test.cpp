/** @file railcar_compute_test.cpp Placing a vehicle's parts on the track: the chord on curves, the curve
 *  limit and its messages, the centre bogie, heights on a grade, bogie angles, coupler looks. */
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

class TRailcarComputeTest : public TStockTest {
protected:
    // A straight lead-in ending at the origin heading +X, then a curve of hand 0 (centre at (0, r)),
    // split into `parts` pieces.
    std::vector<TCurvedRail *> Curve(double radius, double angle, int32_t parts = 1)
    {
        TRail *last = Track.Straight(J(-100, 0, 0), 100);
        std::vector<TCurvedRail *> curves;
        for (int32_t i = 0; i < parts; ++i) {
            curves.push_back(Track.CurveAfter(last, radius, angle / parts, 0));
            last = curves.back();
        }
        return curves;
    }
    static double FromCentre(const TJunctionPoint &j, double radius) { return std::hypot(j.X, j.Y - radius); }
};

// The rear point of the body is found on the track one body length from the front point in a straight
// line, within 1 mm, also where the body spans a joint between two curves.
TEST_F(TRailcarComputeTest, BodyIsAChordOfTheCurve)
{
    struct Case {
        double Radius, Length;
        int32_t Parts;
        bool Reversed;
    };
    const Case cases[] = {
        {360, 80, 1, false}, {360, 250, 1, true}, {600, 150, 2, false},
        {600, 150, 3, true}, {1000, 250, 2, false}, {250, 200, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "R" << c.Radius << " L" << c.Length << " parts " << c.Parts);
        Track.Pieces.clear();
        const std::vector<TCurvedRail *> curves = Curve(c.Radius, 120, c.Parts);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = c.Length, .Bogies = true});
        // A wide joint tolerance makes the backing up at each joint visible.
        car->JoinLimits.Distance = 5;
        // The front point half way round, so that the body lies on the curve either way.
        const double arc = c.Radius * 120 * DegToRad;
        TCurvedRail *front = curves[size_t(c.Parts / 2)];
        const double d = arc / 2 - arc / c.Parts * (c.Parts / 2);
        ASSERT_TRUE(car->PlaceOnRail(front, 0, d, c.Reversed));
        const TJunctionPoint &b0 = car->Body->Joints[0];
        const TJunctionPoint &b1 = car->Body->Joints[1];
        EXPECT_NEAR(FromCentre(b0, c.Radius), c.Radius, 1e-6) << "the front point lies on the track";
        EXPECT_NEAR(FromCentre(b1, c.Radius), c.Radius, 1.0) << "so does the rear end";
        EXPECT_NEAR(JointDistance(b0, b1), c.Length, 1e-9);
        // The bogies turn against the body by half the angle the chord subtends, in opposite senses.
        const double half = std::asin(c.Length / 2 / c.Radius) / DegToRad;
        EXPECT_NEAR(std::fabs(car->FrontBogieAngle), half, 0.3);
        EXPECT_NEAR(std::fabs(car->RearBogieAngle), half, 0.3);
        EXPECT_LT(car->FrontBogieAngle * car->RearBogieAngle, 0);
    }
}

// The same at random places on random curves: the body is a chord one body length long whose ends lie
// on the track, wherever the front point stands on whichever piece and whichever way it faces.
TEST_F(TRailcarComputeTest, BodyIsAChordAtRandomPlacesOnRandomCurves)
{
    std::mt19937 random(977);
    std::uniform_real_distribution<double> radius(250, 1500);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int32_t> parts(1, 4);
    for (int32_t trial = 0; trial < 30; ++trial) {
        Track.Pieces.clear();
        const double r = radius(random);
        const double length = 40 + unit(random) * 160;
        const int32_t n = parts(random);
        const bool reversed = unit(random) < 0.5;
        const std::vector<TCurvedRail *> curves = Curve(r, 120, n);
        const double arc = r * 120 * DegToRad;
        const double partArc = arc / n;
        // Far enough from both ends of the curve for the body to lie on it either way.
        const double margin = 1.2 * length + 5;
        const double along = margin + unit(random) * (arc - 2 * margin);
        const int32_t k = std::min(n - 1, int32_t(along / partArc));
        const double d = along - k * partArc;
        SCOPED_TRACE(testing::Message() << "R" << r << " L" << length << " parts " << n << " piece " << k << " at " << d
                                        << (reversed ? " reversed" : ""));
        std::unique_ptr<TRailcar> car = MakeCar({.Length = length, .Bogies = true});
        ASSERT_TRUE(car->PlaceOnRail(curves[size_t(k)], 0, d, reversed));
        const TJunctionPoint &b0 = car->Body->Joints[0];
        const TJunctionPoint &b1 = car->Body->Joints[1];
        EXPECT_NEAR(FromCentre(b0, r), r, 1e-6);
        EXPECT_NEAR(FromCentre(b1, r), r, 1.0);
        EXPECT_NEAR(JointDistance(b0, b1), length, 1e-9);
        const double half = std::asin(length / 2 / r) / DegToRad;
        EXPECT_NEAR(std::fabs(car->FrontBogieAngle), half, 0.3);
        EXPECT_NEAR(std::fabs(car->RearBogieAngle), half, 0.3);
    }
}

TEST_F(TRailcarComputeTest, OnStraightTrackTheRearPointIsOneBodyLengthBehind)
{
    TStraightRail *s = Track.Straight(J(0, 0, 30), 400);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 120});
    ASSERT_TRUE(car->PlaceOnRail(s, 0, 100, false));
    EXPECT_NEAR(car->Body->Joints[1].X, 220 * std::cos(30 * DegToRad), 1e-9);
    EXPECT_NEAR(car->Body->Joints[1].Y, 220 * std::sin(30 * DegToRad), 1e-9);
    EXPECT_NEAR(car->FrontBogieAngle, 0, 1e-4);
    EXPECT_NEAR(car->RearBogieAngle, 0, 1e-4);
    EXPECT_EQ(car->EndRail, s);
    EXPECT_EQ(car->Body->Metrics, s->Metrics);
    EXPECT_EQ(car->FrontCoupler->Metrics, s->Metrics);
    EXPECT_TRUE(ShowsFreeLook(*car->FrontCoupler));
    EXPECT_TRUE(ShowsFreeLook(*car->RearCoupler));
}

// A chord that leaves the track heading at the front point by more than 45 degrees cannot stand. Only
// with the power on, and only once per run, does it say so.
TEST_F(TRailcarComputeTest, CurveLimitRefusesTheBodyAndWarnsOnlyWithThePowerOn)
{
    struct Case {
        double Length;
        bool Power;
        bool ExpectPlaced;
        bool ExpectWarning;
    };
    // Radius 100: 130 mm subtend 2 × 40.5 degrees, 150 mm 2 × 48.6 degrees.
    const Case cases[] = {
        {130, true, true, false},
        {150, false, false, false},
        {150, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "L" << c.Length << " power " << c.Power);
        Track.Pieces.clear();
        Boxes.Shown.clear();
        BeginStockMessageRun();
        ProgramRunMode().Enter();
        ProgramRunMode().SetPower(c.Power);
        const std::vector<TCurvedRail *> curves = Curve(100, 180);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = c.Length, .Bogies = true});
        const TJunctionPoint before = car->Body->Joints[0];
        EXPECT_EQ(car->PlaceOnRail(curves[0], 0, 250, true), c.ExpectPlaced);
        ASSERT_EQ(Boxes.Shown.size(), c.ExpectWarning ? 1u : 0u);
        if (c.ExpectWarning) {
            EXPECT_EQ(Boxes.Shown[0].Type, TMsgDlgType::mtWarning);
            EXPECT_TRUE(Boxes.Shown[0].Message.startsWith(QStringLiteral("Absolute min radius breached (Compute)\n\n"
                                                                         "A <> HeadJP: ")))
                << Boxes.Shown[0].Message.toStdString();
            // Every car in every frame meets the same fault: it is reported once in the run.
            EXPECT_FALSE(car->Compute());
            EXPECT_FALSE(car->Move(false, 1));
            EXPECT_EQ(Boxes.Shown.size(), 1u);
        }
        if (!c.ExpectPlaced) {
            EXPECT_EQ(car->Body->Joints[0].X, before.X) << "the body keeps its placement";
            EXPECT_EQ(car->EndRail, curves[0]);
        }
    }
}

// Where a car reaches track of another system every part takes its metrics: also when the placement that
// gave them to the body was refused before the other parts were placed, and a part set anew at the next
// placement.
TEST_F(TRailcarComputeTest, EveryPartTakesTheMetricsOfTheTrackItReaches)
{
    const auto system = [](const QString &producer, float sleeperWidth) {
        TRailMetrics m = H0();
        m.Producer = producer;
        m.SleeperWidth = sleeperWidth;
        return m;
    };
    const auto expectParts = [](const TRailcar &car, const TRailMetrics &metrics) {
        for (const TStraightRail *part : {car.Body.get(), car.FrontBogie.Piece.get(), car.RearBogie.Piece.get(),
                                          car.FrontCoupler.get(), car.RearCoupler.get()})
            EXPECT_EQ(part->Metrics, metrics);
    };
    TStraightRail *first = Track.Straight(J(0, 0, 0), 400);
    TStraightRail *second = Track.Straight(J(0, 500, 0), 400);
    second->SetMetrics(system(QStringLiteral("Second"), 31));
    const std::vector<TCurvedRail *> sharp = Curve(100, 180);
    const TRailMetrics third = system(QStringLiteral("Third"), 33);
    sharp[0]->SetMetrics(third);
    TStraightRail *straightOfThird = Track.Straight(J(0, 1000, 0), 400);
    straightOfThird->SetMetrics(third);

    std::unique_ptr<TRailcar> car = MakeCar({.Length = 150, .Bogies = true});
    ASSERT_TRUE(car->PlaceOnRail(first, 0, 150, false));
    expectParts(*car, first->Metrics);
    ASSERT_TRUE(car->PlaceOnRail(second, 0, 150, false));
    expectParts(*car, second->Metrics);

    ASSERT_FALSE(car->PlaceOnRail(sharp[0], 0, 250, true)) << "150 mm cannot stand on radius 100";
    EXPECT_EQ(car->Body->Metrics, third);
    ASSERT_TRUE(car->PlaceOnRail(straightOfThird, 0, 150, false));
    expectParts(*car, third);

    TBogieRec fresh;
    fresh.Piece = std::make_unique<TStraightRail>(QString(), QString(), H0(), TJunctionPoint(), 20, false);
    car->SetBogie(std::move(fresh), 1);
    ASSERT_TRUE(car->Compute());
    expectParts(*car, third);
}

// With a buffer stop under either end a refused body is no fault worth a message.
TEST_F(TRailcarComputeTest, CurveLimitAtABufferStopIsSilent)
{
    struct Case {
        bool BufferStop;
        bool ExpectWarning;
    };
    const Case cases[] = {{false, true}, {true, false}};
    ProgramRunMode().Enter();
    ProgramRunMode().SetPower(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.BufferStop ? "buffer stop" : "straight");
        Track.Pieces.clear();
        Boxes.Shown.clear();
        BeginStockMessageRun();
        const std::vector<TCurvedRail *> curves = Curve(100, 180);
        TStraightRail *end = c.BufferStop ? Track.BufferStopAfter(curves[0], 50) : Track.StraightAfter(curves[0], 50);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 150});
        // The front 2 mm onto the end piece, facing its far end: the body reaches back round the curve.
        EXPECT_FALSE(car->PlaceOnRail(end, 0, 2, true));
        EXPECT_EQ(Boxes.Shown.size(), c.ExpectWarning ? 1u : 0u);
    }
}

TEST_F(TRailcarComputeTest, RouteNotPreparedIsReportedOncePerRunForEachPiece)
{
    TStraightRail *a = Track.Straight(J(0, 0, 0), 300);
    TStraightRail *b = Track.Straight(J(0, 100, 0), 300);
    a->ChangeStartJoint(1);
    b->ChangeStartJoint(1);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 60});
    EXPECT_FALSE(car->PlaceOnRail(a, 0, 100, false));
    EXPECT_FALSE(car->PlaceOnRail(a, 0, 120, false));
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Message, QStringLiteral("Track route not prepared (Compute)."));
    EXPECT_EQ(Boxes.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_FALSE(car->PlaceOnRail(b, 0, 100, false));
    EXPECT_EQ(Boxes.Shown.size(), 2u);
    BeginStockMessageRun();
    EXPECT_FALSE(car->PlaceOnRail(a, 0, 100, false));
    EXPECT_EQ(Boxes.Shown.size(), 3u);
}

// A turntable may be placed from any joint: the vehicle stands on its bridge all the same.
TEST_F(TRailcarComputeTest, TurntableIsAcceptedWhateverItsStartJoint)
{
    struct Case {
        bool KnownAsTurntable;
        bool ExpectPlaced;
    };
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.KnownAsTurntable);
        Boxes.Shown.clear();
        BeginStockMessageRun();
        TSwitchworkClassTests tests;
        if (c.KnownAsTurntable)
            tests.IsTurntable = [](const TRail &p) { return dynamic_cast<const TTestTurntable *>(&p) != nullptr; };
        SetSwitchworkClassTests(tests);
        TTestTurntable table(0, 0, 200);
        table.StartJoint = 1;
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 80});
        EXPECT_EQ(car->PlaceOnRail(&table, 0, 50, false), c.ExpectPlaced);
        EXPECT_EQ(Boxes.Shown.size(), c.ExpectPlaced ? 0u : 1u);
    }
}

// The centre bogie stays on the body axis while the track under the middle of the body lies within
// 0.25 mm of it, and otherwise moves onto that track, on the outer side of the chord.
TEST_F(TRailcarComputeTest, CentreBogieFollowsTheTrackUnderTheBodysMiddle)
{
    struct Case {
        double Radius; // 0: straight
        double Length;
        bool ExpectOnAxis;
    };
    const Case cases[] = {{0, 100, true}, {1000, 40, true}, {600, 100, false}, {300, 150, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "R" << c.Radius << " L" << c.Length);
        Track.Pieces.clear();
        TRail *piece = c.Radius == 0 ? static_cast<TRail *>(Track.Straight(J(0, 0, 0), 400))
                                     : static_cast<TRail *>(Curve(c.Radius, 90)[0]);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = c.Length, .CentreBogie = true});
        ASSERT_TRUE(car->PlaceOnRail(piece, 0, 200, false));
        const TJunctionPoint &b0 = car->Body->Joints[0];
        const TJunctionPoint &b1 = car->Body->Joints[1];
        const TJunctionPoint &m = car->CentreBogie.Piece->Joints[0];
        const double offAxis = DistancePointToLine(TCoord{m.X, m.Y}, TCoord{b0.X, b0.Y}, TCoord{b1.X, b1.Y});
        if (c.ExpectOnAxis) {
            EXPECT_NEAR(offAxis, 0, 1e-9);
            EXPECT_NEAR(m.X, (b0.X + b1.X) / 2, 1e-9);
            EXPECT_NEAR(m.Y, (b0.Y + b1.Y) / 2, 1e-9);
        } else {
            const double sagitta = c.Radius - std::sqrt(c.Radius * c.Radius - c.Length * c.Length / 4);
            EXPECT_NEAR(offAxis, sagitta, 0.5);
            EXPECT_NEAR(FromCentre(m, c.Radius), c.Radius, 0.5) << "on the track, outside the chord";
        }
        // The centre bogie runs along the body.
        EXPECT_NEAR(NormalizeAngle(car->CentreBogie.Piece->Joints[1].Direction), NormalizeAngle(b1.Direction), 1e-9);
    }
}

// On a constant grade every joint of every part lies on the grade, whichever way the car faces and
// whichever way the pieces' routes run; a rear bogie modelled turned about is tilted the other way.
TEST_F(TRailcarComputeTest, PartsFollowTheGrade)
{
    struct Case {
        bool Reversed;
        bool BackwardPieces;
        bool TurnedRearBogie;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                          {true, true, false}, {false, false, true}};
    const double grade = 0.1;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.Reversed << " backward " << c.BackwardPieces
                                        << " turned " << c.TurnedRearBogie);
        Track.Pieces.clear();
        // Three 150 mm pieces along +X rising 0.1 mm per mm; the middle one laid backward when asked.
        std::vector<TRail *> pieces;
        for (int32_t k = 0; k < 3; ++k) {
            const double x0 = 150.0 * k;
            const bool backward = c.BackwardPieces && k == 1;
            TStraightRail *p = backward ? Track.Straight(J(x0 + 150, 0, 180), 150) : Track.Straight(J(x0, 0, 0), 150);
            for (TJunctionPoint &j : p->Joints)
                j.Z = grade * j.X;
            if (k > 0) {
                ASSERT_TRUE(p->ConnectJoint(backward ? 1 : 0, pieces.back()));
            }
            pieces.push_back(p);
        }
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 100, .Bogies = true, .CentreBogie = true});
        if (c.TurnedRearBogie)
            car->RearBogie.Piece->GetAccessoryGroup(0)[0].Yaw = 180;
        ASSERT_TRUE(car->PlaceOnRail(pieces[1], 0, 75, c.Reversed));
        // The rear point is found within 1 mm along the track, so heights may miss the grade by the
        // rise over 1 mm and a little more at the coupler tips, which continue the body's slope; a part
        // tilted the wrong way misses it by the rise over its length (2 mm for a bogie).
        const double tolerance = 0.15;
        for (TStraightRail *part : {car->Body.get(), car->FrontBogie.Piece.get(), car->CentreBogie.Piece.get(),
                                    car->FrontCoupler.get(), car->RearCoupler.get()})
            for (const TJunctionPoint &j : part->Joints)
                EXPECT_NEAR(j.Z, grade * j.X, tolerance) << "at x " << j.X;
        const TStraightRail &rear = *car->RearBogie.Piece;
        EXPECT_NEAR(rear.Joints[0].Z, grade * rear.Joints[0].X, tolerance);
        const double onGrade = grade * rear.Joints[1].X;
        const double tilt = onGrade - rear.Joints[0].Z;
        EXPECT_NEAR(rear.Joints[1].Z, c.TurnedRearBogie ? rear.Joints[0].Z - tilt : onGrade, tolerance);
    }
}

// Each placement gives a lone vehicle's couplers the free look again.
TEST_F(TRailcarComputeTest, LoneVehicleShowsFreeCouplersAfterEveryPlacement)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 400);
    std::unique_ptr<TRailcar> car = MakeCar();
    SetCouplerLook(car->FrontCoupler.get(), false);
    SetCouplerLook(car->RearCoupler.get(), false);
    EXPECT_FALSE(ShowsFreeLook(*car->FrontCoupler));
    ASSERT_TRUE(car->PlaceOnRail(s, 0, 150, false));
    EXPECT_TRUE(ShowsFreeLook(*car->FrontCoupler));
    EXPECT_TRUE(ShowsFreeLook(*car->RearCoupler));
}

// Couplers sit beyond the body ends by their gaps and point away from the body.
TEST_F(TRailcarComputeTest, CouplersContinueTheBodyOutwards)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 400);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 100});
    ASSERT_TRUE(car->PlaceOnRail(s, 0, 150, false));
    const double coupler = 1200.0 / 87;
    EXPECT_NEAR(car->FrontCoupler->Joints[0].X, 150 - 1.5, 1e-9);
    EXPECT_NEAR(car->FrontCoupler->Joints[1].X, 150 - 1.5 - coupler, 1e-9);
    EXPECT_NEAR(car->RearCoupler->Joints[0].X, 250 + 1.5, 1e-9);
    EXPECT_NEAR(car->RearCoupler->Joints[1].X, 250 + 1.5 + coupler, 1e-9);
}

// A body longer than the greatest span of a closed loop finds no rear point: the walk ends at its bound.
TEST_F(TRailcarComputeTest, ChordSearchOnASmallLoopEnds)
{
    // Four quarter circles of radius 40 closed into a loop: no two points are more than 80 mm apart.
    TStraightRail *start = Track.Straight(J(0, 0, 0), 0.0001);
    TRail *last = start;
    std::vector<TCurvedRail *> quarters;
    for (int32_t i = 0; i < 4; ++i) {
        quarters.push_back(Track.CurveAfter(last, 40, 90, 1));
        last = quarters.back();
    }
    ASSERT_TRUE(quarters.back()->ConnectJoint(1, start));
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 120});
    EXPECT_FALSE(car->PlaceOnRail(quarters[1], 0, 10, false));
    EXPECT_TRUE(Boxes.Shown.empty());
}

} // namespace
