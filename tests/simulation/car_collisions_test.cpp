/** @file car_collisions_test.cpp Overlapping vehicles and their levels, coupling zones and the coupler
 *  contact, buffer stops. Vehicles are stood on the plan directly, without track. */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "simulation/car_collisions.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

class TCarCollisionsTest : public TStockTest {
protected:
    // Stands the body with its front end at (x, y) running along `heading`, at height z, on track of
    // the gauge, and its couplers beyond its ends.
    static void Stand(TRailcar &car, double x, double y, double heading, double z = 0, double gauge = 16.5)
    {
        TRailMetrics m = H0();
        m.Gauge = gauge;
        car.Body->SetMetrics(m);
        car.Body->PlaceAt(J(x, y, heading, z));
        car.PlaceCouplers(0);
    }
};

TEST_F(TCarCollisionsTest, CouplingZoneLiesBehindTheTip)
{
    struct Case {
        int32_t ZoneLength;
        double ExpectedLength;
    };
    const Case cases[] = {{0, 74.25}, {-3, 74.25}, {30, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ZoneLength);
        // A tip at the origin pointing +X: its vehicle lies towards −X.
        const TPolygonF zone = CouplingZone(J(0, 0, 0), 16.5f, c.ZoneLength);
        ASSERT_EQ(zone.X.size(), 4u);
        const float xs[] = {-0.75f, float(-0.75 - c.ExpectedLength), float(-0.75 - c.ExpectedLength), -0.75f};
        const float ys[] = {8.25f, 8.25f, -8.25f, -8.25f};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(zone.X[i], xs[i], 1e-4) << i;
            EXPECT_NEAR(zone.Y[i], ys[i], 1e-4) << i;
        }
    }
    // The same rectangle, seen from the tip, for tips anywhere and pointing any way.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> place(-3000, 3000);
    std::uniform_real_distribution<double> heading(-360, 360);
    std::uniform_real_distribution<double> width(5, 50);
    for (int32_t trial = 0; trial < 50; ++trial) {
        const double x = place(random), y = place(random), dir = heading(random);
        const float a = float(width(random));
        SCOPED_TRACE(testing::Message() << "tip " << x << ", " << y << " heading " << dir << " width " << a);
        const TPolygonF zone = CouplingZone(J(x, y, dir), a, 0);
        ASSERT_EQ(zone.X.size(), 4u);
        const double ux = std::cos(dir * DegToRad), uy = std::sin(dir * DegToRad);
        const double length = 4.5 * a;
        const double along[] = {-0.75, -0.75 - length, -0.75 - length, -0.75};
        const double side[] = {a / 2.0, a / 2.0, -a / 2.0, -a / 2.0};
        for (size_t i = 0; i < 4; ++i) {
            const double dx = zone.X[i] - x, dy = zone.Y[i] - y;
            // Single-precision corners far from the origin: a few thousandths of a millimetre.
            EXPECT_NEAR(dx * ux + dy * uy, along[i], 2e-3) << i;
            EXPECT_NEAR(-dx * uy + dy * ux, side[i], 2e-3) << i;
        }
    }
}

TEST_F(TCarCollisionsTest, PointInPolygonCountsCrossingsEvenOdd)
{
    const TPolygonF square{{0, 10, 10, 0}, {0, 0, 10, 10}};
    EXPECT_TRUE(PointInPolygonF(square, 5, 5));
    EXPECT_FALSE(PointInPolygonF(square, 15, 5));
    EXPECT_FALSE(PointInPolygonF(square, 5, -1));
    EXPECT_FALSE(PointInPolygonF(TPolygonF{{0, 10, 10}, {0, 0}}, 5, 1)) << "arrays of different lengths";
    EXPECT_FALSE(PointInPolygonF(TPolygonF{}, 0, 0));
}

// Overlapping frames count only on one level: within 1 mm of height always, otherwise when the higher
// body lies less than three track gauges above the lower one.
TEST_F(TCarCollisionsTest, OverlappingFramesCountOnOneLevel)
{
    struct Case {
        const char *Name;
        double BX, BY;
        double HeightA, HeightB;
        double GaugeA, GaugeB;
        bool Expected;
    };
    const Case cases[] = {
        {"same level", 50, 10, 0, 0, 16.5, 16.5, true},
        {"within 1 mm, no gauge", 50, 10, 0, 0.5, 0, 0, true},
        {"2 mm above, gauge 16.5", 50, 10, 0, 2, 16.5, 16.5, true},
        {"2 mm above, no gauge", 50, 10, 0, 2, 0, 0, false},
        {"60 mm above", 50, 10, 0, 60, 16.5, 16.5, false},
        {"2 mm below, lower track 16.5", 50, 10, 2, 0, 0, 16.5, true},
        {"2 mm below, lower track without gauge", 50, 10, 2, 0, 16.5, 0, false},
        {"apart", 50, 40, 0, 0, 16.5, 16.5, false},
        {"only a coupler tip inside", 115, 10, 0, 0, 16.5, 16.5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TRailcar> a = MakeCar({.Length = 100, .Width = 30});
        std::unique_ptr<TRailcar> b = MakeCar({.Length = 100, .Width = 30});
        Stand(*a, 0, 0, 0, c.HeightA, c.GaugeA);
        Stand(*b, c.BX, c.BY, 0, c.HeightB, c.GaugeB);
        EXPECT_EQ(CarsOverlap(*a, *b), c.Expected);
        EXPECT_EQ(CarsOverlap(*b, *a), c.Expected);
    }
}

// Without frames the axes between the coupler bases decide: a proper crossing or an end on the other
// axis counts; axes that only share an end point, collinear axes and parallel ones do not.
TEST_F(TCarCollisionsTest, WithoutFramesTheAxesMustCross)
{
    struct Case {
        const char *Name;
        double BX, BY, BHeading, BHeight;
        bool Expected;
    };
    // A's axis runs from (−1.5, 0) to (101.5, 0).
    const Case cases[] = {
        {"crossing", 50, -40, 90, 0, true},
        {"end on the other axis", 50, 1.5, 90, 0, true},
        {"sharing an end point", 101.5, 1.5, 90, 0, false},
        {"collinear and overlapping", 50, 0, 0, 0, false},
        {"parallel", 0, 40, 0, 0, false},
        {"crossing on another level", 50, -40, 90, 60, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TRailcar> a = MakeCar({.Length = 100, .Frame = false});
        std::unique_ptr<TRailcar> b = MakeCar({.Length = 100, .Frame = false});
        Stand(*a, 0, 0, 0);
        Stand(*b, c.BX, c.BY, c.BHeading, c.BHeight);
        EXPECT_EQ(CarsOverlap(*a, *b), c.Expected);
    }
}

// Car A stands from x = 0 to 100 with its rear coupler tip at 115.3 pointing +X; car B comes from +X.
TEST_F(TCarCollisionsTest, FreeCouplersMeetInsideEachOthersZones)
{
    struct Case {
        const char *Name;
        double BX, BHeading, BHeight;
        double BScale = 87, BModelGauge = 16.5;
        float BFrontHeight = 0, BRearHeight = 0;
        bool BFrontCoupled = false;
        double BTrackGauge = 16.5;
        double AOffset = 0;
        bool Expected = false;
        int32_t ExpectedA = -1, ExpectedB = -1;
    };
    const double unit = 120.0 / 87;
    const Case cases[] = {
        {.Name = "front meets rear", .BX = 125, .BHeading = 0, .BHeight = 0, .Expected = true, .ExpectedA = 1, .ExpectedB = 0},
        {.Name = "tips not yet past", .BX = 135, .BHeading = 0, .BHeight = 0},
        {.Name = "rear meets rear", .BX = 225, .BHeading = 180, .BHeight = 0, .Expected = true, .ExpectedA = 1, .ExpectedB = 1},
        {.Name = "other scale", .BX = 125, .BHeading = 0, .BHeight = 0, .BScale = 120},
        {.Name = "other model gauge", .BX = 125, .BHeading = 0, .BHeight = 0, .BModelGauge = 9},
        {.Name = "other front coupler height", .BX = 125, .BHeading = 0, .BHeight = 0, .BFrontHeight = 11},
        {.Name = "other rear coupler height only", .BX = 125, .BHeading = 0, .BHeight = 0, .BRearHeight = 11,
         .Expected = true, .ExpectedA = 1, .ExpectedB = 0},
        {.Name = "coupled coupler", .BX = 125, .BHeading = 0, .BHeight = 0, .BFrontCoupled = true},
        {.Name = "tips 2.5 mm apart in height", .BX = 125, .BHeading = 0, .BHeight = 2.5, .Expected = true,
         .ExpectedA = 1, .ExpectedB = 0},
        {.Name = "tips a sixth of the gauge apart", .BX = 125, .BHeading = 0, .BHeight = 2.75},
        // B's zones are too narrow for A's tip 1 mm off the axis; A's zone takes B's tip.
        {.Name = "found in the zone of A", .BX = 125, .BHeading = 0, .BHeight = 0, .BTrackGauge = 0.1,
         .AOffset = 1, .Expected = true, .ExpectedA = 1, .ExpectedB = 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TRailcar> a = MakeCar({.Length = 100});
        std::unique_ptr<TRailcar> b = MakeCar({.Length = 100});
        b->Params.Scale = c.BScale;
        b->Params.ModelGauge = c.BModelGauge;
        b->Params.FrontCouplerHeight = c.BFrontHeight;
        b->Params.RearCouplerHeight = c.BRearHeight;
        Stand(*a, 0, c.AOffset, 0);
        Stand(*b, c.BX, 0, c.BHeading, c.BHeight, c.BTrackGauge);
        if (c.BFrontCoupled)
            SetCouplerLook(b->FrontCoupler.get(), false);
        ASSERT_NEAR(a->RearCoupler->Joints[1].X, 100 + 1.5 + 10 * unit, 1e-9);
        int32_t ca = 7, cb = 7;
        EXPECT_EQ(CouplersMeet(*a, *b, 0, ca, cb), c.Expected);
        EXPECT_EQ(ca, c.ExpectedA);
        EXPECT_EQ(cb, c.ExpectedB);
    }
}

// A buffer stop 40 mm long from the origin along +X, closed at its far end.
TEST_F(TCarCollisionsTest, VehicleRunsIntoTheBufferFace)
{
    struct Case {
        const char *Name;
        bool Buffer = true;
        bool FacePoints = true;
        bool EndPiece = true;
        double CarX = 20, CarHeight = 0;
        bool Expected = false;
    };
    const Case cases[] = {
        {.Name = "axis across the face", .Expected = true},
        {.Name = "beyond the face", .CarX = 45},
        {.Name = "on another level", .CarHeight = 60},
        {.Name = "no buffer group", .Buffer = false},
        {.Name = "not a buffer stop", .EndPiece = false},
        // A buffer record without points has its face across the closed end.
        {.Name = "face at the closed end", .FacePoints = false, .Expected = true},
        {.Name = "past the closed end's face", .FacePoints = false, .CarX = 39, .Expected = true},
        {.Name = "clear of the closed end's face", .FacePoints = false, .CarX = 42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Track.Pieces.clear();
        TStraightRail *stop = c.EndPiece ? Track.Add(std::make_unique<TStraightEndRail>(QStringLiteral("B"), QString(), H0(),
                                                                                        J(0, 0, 0), 40, false))
                                         : Track.Straight(J(0, 0, 0), 40);
        TRailAccessory other = OutlineRecord(QStringLiteral("Sign"), 4, 4);
        stop->AddAccessoryGroup(other, false);
        TRailAccessory buffer = OutlineRecord(c.Buffer ? QStringLiteral("<BUF>") : QStringLiteral("Beam"), 16.5, 38);
        // From joint 0: 38 mm into the piece and half a gauge aside, then a gauge across.
        buffer.Points = c.FacePoints ? TCoords{TCoord{-8.25, -38}, TCoord{16.5, 0}} : TCoords{};
        stop->AddAccessoryGroup(buffer, false);
        std::unique_ptr<TRailcar> car = MakeCar({.Length = 100});
        Stand(*car, c.CarX, 0, 0, c.CarHeight);
        EXPECT_EQ(CarHitsBufferStop(*car, *stop), c.Expected);
    }
}

TEST_F(TCarCollisionsTest, BufferLevelComparesTheBufferWithTheBody)
{
    std::unique_ptr<TRailcar> car = MakeCar();
    TStraightEndRail stop(QStringLiteral("B"), QString(), H0(), J(0, 0, 0, 10), 40, false);
    Stand(*car, 20, 0, 0, 10);
    EXPECT_TRUE(BufferOnSameLevel(stop, *car));
    Stand(*car, 20, 0, 0, 10 + 33);
    EXPECT_FALSE(BufferOnSameLevel(stop, *car)) << "two model gauges away";
    Stand(*car, 20, 0, 0, 10 + 32.9);
    EXPECT_TRUE(BufferOnSameLevel(stop, *car));
}

} // namespace
