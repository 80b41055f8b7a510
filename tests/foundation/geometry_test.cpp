#include "foundation/geometry.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"

namespace GeometryTest {

class Geometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
    }
    void TearDown() override
    {
        ResetSettings();
    }

    TPlanView View;
};

TCoord C(double x, double y) { return TCoord{x, y}; }

TPoints Square() { return {{0, 0}, {10, 0}, {10, 10}, {0, 10}}; }

} // namespace GeometryTest

using GeometryTest::C;
using GeometryTest::Geometry;

TEST_F(Geometry, RoundForUnitsUsesOneDecimalInMillimetresAndTwoInInches)
{
    Settings.UnitsMm = true;
    EXPECT_EQ(double(RoundForUnits(12.375)), 12.4);
    EXPECT_EQ(double(RoundForUnits(-0.25)), -0.3);
    Settings.UnitsMm = false;
    EXPECT_EQ(double(RoundForUnits(12.375)), 12.38);
    // 12.345 is stored slightly above itself and rounds up; 2.675 lies below its half and rounds down.
    EXPECT_EQ(double(RoundForUnits(12.345)), 12.35);
    EXPECT_EQ(double(RoundForUnits(2.675)), 2.67);
}

TEST_F(Geometry, NormalizeAngleReducesIntoZeroTo360)
{
    struct Case { double a; double expected; };
    const Case cases[] = {
        {0, 0}, {359.5, 359.5}, {360, 0}, {-90, 270}, {-725, 355}, {720, 0},
        {725, 4.999999999999982}, // the quotient is rounded to a double before its fraction is taken
        {-1e-14, 360},            // 360 − 1e−14 rounds to 360
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(NormalizeAngle(c.a), c.expected);
    }
    EXPECT_NE(NormalizeAngle(725), 5.0);
    const double minusZero = NormalizeAngle(-360);
    EXPECT_EQ(minusZero, 0);
    EXPECT_TRUE(std::signbit(minusZero));
}

TEST_F(Geometry, SmallNumberPredicates)
{
    EXPECT_TRUE(IsNearlyWhole(3.00005f));
    EXPECT_TRUE(IsNearlyWhole(-2.99995f));
    EXPECT_FALSE(IsNearlyWhole(3.0002f));
    EXPECT_TRUE(IsNearlyWhole(2.5f - 2.5f));
    EXPECT_TRUE(SameWithin(1.0, 1.5, 0.5));
    EXPECT_FALSE(SameWithin(1.0, 1.5000001, 0.5));
    int32_t index = 2;
    CycleIndex(index, 3);
    EXPECT_EQ(index, 3);
    CycleIndex(index, 3);
    EXPECT_EQ(index, 0);
    index = INT32_MAX;
    CycleIndex(index, INT32_MAX);
    EXPECT_EQ(index, 0);
}

// The routines keep the cosine and sine of the last angle they were given; every point must still be
// the one a fresh cosine and sine give, whether the angle repeats, changes, comes back, is a signed zero
// or lies far beyond a turn.
TEST_F(Geometry, PolarAndOffsetPointsMatchFreshTrigonometry)
{
    const auto freshPolar = [](double cx, double cy, double r, double a) {
        return TCoord{double(cx + (long double)r * std::cos((long double)a)),
                      double(cy + (long double)r * std::sin((long double)a))};
    };
    const auto freshOffset = [](double x0, double y0, double side, double back, double heading) {
        const long double h1 = NormalizeAngle(double((long double)heading + 90)) * DegToRadFactor;
        const long double h2 = NormalizeAngle(double((long double)heading + 180)) * DegToRadFactor;
        return TCoord{double(x0 + side * std::cos(h1) + back * std::cos(h2)),
                      double(y0 + side * std::sin(h1) + back * std::sin(h2))};
    };
    std::vector<double> angles{0.0, -0.0, 0.0, 1e-300, 45, 45, 90, 180, 270, 359.999999, 360, -90, -725.25,
                               1234.5678, 1e6 + 0.1, -3.7e9, 1e15, 0.7853981633974483, 3.141592653589793};
    for (int i = 0; i < 2000; ++i) // a spread of angles, each used twice in a row, then the one before again
        angles.push_back(std::ldexp(std::sin(i * 12.9898) * 43758.5453, (i % 40) - 20));
    const std::vector<TCoord> origins{C(0, 0), C(-0.0, -0.0), C(1234.5, -987.25), C(1e7, -1e7)};
    double previous = 0;
    for (size_t i = 0; i < angles.size(); ++i) {
        const TCoord o = origins[i % origins.size()];
        for (const double a : {angles[i], angles[i], previous}) {
            for (const double r : {0.0, 12.5, -3.25, 1e4}) {
                const TCoord want = freshPolar(o.X, o.Y, r, a);
                const TCoord got = PolarPoint(o.X, o.Y, r, a);
                ASSERT_EQ(std::bit_cast<uint64_t>(got.X), std::bit_cast<uint64_t>(want.X)) << a << " r " << r;
                ASSERT_EQ(std::bit_cast<uint64_t>(got.Y), std::bit_cast<uint64_t>(want.Y)) << a << " r " << r;
                const TCoord wantOffset = freshOffset(o.X, o.Y, r, 7.75 - r, a);
                const TCoord gotOffset = OffsetPoint(o.X, o.Y, r, 7.75 - r, a);
                ASSERT_EQ(std::bit_cast<uint64_t>(gotOffset.X), std::bit_cast<uint64_t>(wantOffset.X)) << a;
                ASSERT_EQ(std::bit_cast<uint64_t>(gotOffset.Y), std::bit_cast<uint64_t>(wantOffset.Y)) << a;
            }
        }
        previous = angles[i];
    }
}

TEST_F(Geometry, PointsAndOffsets)
{
    const TCoord p = PolarPoint(1, 2, 10, M_PI / 2);
    EXPECT_NEAR(p.X, 1, 1e-12);
    EXPECT_DOUBLE_EQ(p.Y, 12);
    // Heading 0: side runs along +Y (heading + 90°), back along −X (heading + 180°).
    const TCoord o = OffsetPoint(5, 5, 2, 3, 0);
    EXPECT_NEAR(o.X, 2, 1e-12);
    EXPECT_NEAR(o.Y, 7, 1e-12);
    const TCoord o90 = OffsetPoint(0, 0, 1, 0, 90); // side along 180°
    EXPECT_NEAR(o90.X, -1, 1e-12);
    EXPECT_NEAR(o90.Y, 0, 1e-12);
    EXPECT_EQ(PointDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(CoordDistance(C(1, 1), C(4, 5)), 5);
    TJunctionPoint j1, j2;
    j1.X = 0, j1.Y = 0, j1.Z = 100;
    j2.X = 6, j2.Y = 8, j2.Z = -50;
    EXPECT_EQ(JointDistance(j1, j2), 10);
}

TEST_F(Geometry, DirectionAngleRunsFromMinus180To180)
{
    struct Case { TCoord to; double expected; };
    const Case cases[] = {
        {C(1, 0), 0}, {C(0, 1), 90}, {C(-1, 0), 180}, {C(0, -1), -90}, {C(0, 0), 0},
        {C(1, 1), 45}, {C(-1, -1), -135}, {C(-5, -1e-300), -180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.X << "," << c.to.Y);
        EXPECT_NEAR(DirectionAngle(C(0, 0), c.to), c.expected, 1e-12);
        EXPECT_NEAR(DirectionAngleDouble(C(0, 0), c.to), c.expected, 1e-12);
    }
    // A ratio pushed past 1 by rounding must still give an angle, never NaN.
    // Here dx = −(1 + 1e−17) in long double while the stored length is 1.
    EXPECT_EQ(DirectionAngle(C(1, 0), C(-1e-17, 0)), 180);
    EXPECT_EQ(DirectionAngle(C(-1e-17, 0), C(1, 0)), 0);
}

// The double-precision forms a running train uses stay within far less than a micrometre and a
// millionth of a degree of the extended-precision ones, all round the circle and far from the origin.
TEST_F(Geometry, DoublePrecisionFormsFollowTheExtendedOnes)
{
    for (int i = 0; i < 720; ++i) {
        const double degrees = i * 0.5 - 180 + 1e-7 * i;
        const double a = degrees * M_PI / 180;
        SCOPED_TRACE(degrees);
        for (const TCoord o : {C(0, 0), C(-2e5, 7e4)}) {
            const TCoord p = PolarPoint(o.X, o.Y, 1234.5, a);
            const TCoord q = PolarPointDouble(o.X, o.Y, 1234.5, a);
            EXPECT_NEAR(q.X, p.X, 1e-6);
            EXPECT_NEAR(q.Y, p.Y, 1e-6);
            const double d = DirectionAngle(o, p);
            const double e = DirectionAngleDouble(o, p);
            // Straight back may come out as 180 or as −180 (with a tiny negative Y) in either.
            EXPECT_NEAR(std::fabs(e - d) > 180 ? 360 - std::fabs(e - d) : e - d, 0, 1e-6);
            EXPECT_GT(e, -180.0 - 1e-9);
            EXPECT_LE(e, 180.0);
        }
    }
}

TEST_F(Geometry, SameJointIgnoresSupportAndGapCode)
{
    TJunctionPoint a;
    a.X = 1, a.Y = 2, a.Z = 3, a.Direction = 45, a.Structure = 1, a.Support = spPile, a.GapCode = 2;
    TJunctionPoint b = a;
    b.Support = spNone;
    b.GapCode = 0;
    EXPECT_TRUE(SameJoint(a, b));
    auto differs = [&](auto change) {
        TJunctionPoint c = a;
        change(c);
        return !SameJoint(a, c);
    };
    EXPECT_TRUE(differs([](TJunctionPoint &c) { c.Z = 3.0000001; }));
    EXPECT_TRUE(differs([](TJunctionPoint &c) { c.Direction = 225; }));
    EXPECT_TRUE(differs([](TJunctionPoint &c) { c.Structure = 2; }));
    EXPECT_TRUE(differs([](TJunctionPoint &c) { c.Neighbour = reinterpret_cast<TRail *>(&c); }));
}

TEST_F(Geometry, LinesIntersectUnlessNearlyParallel)
{
    double a1, b1, c1, a2, b2, c2;
    LineThroughPoints(C(0, 0), C(2, 2), a1, b1, c1);
    LineThroughPoints(C(0, 2), C(2, 0), a2, b2, c2);
    EXPECT_EQ(a1 * 1 + b1 * 1 + c1, 0);
    double x = -7, y = -7;
    ASSERT_TRUE(IntersectLines(a1, b1, c1, a2, b2, c2, x, y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);

    x = -7, y = -7;
    EXPECT_FALSE(IntersectLines(1, 1, 0, 2, 2, 5, x, y)); // det 0
    EXPECT_FALSE(IntersectLines(5e-7, 0, 0, 0, 1, 0, x, y)); // det 5e−7 counts as parallel
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    EXPECT_TRUE(IntersectLines(2e-6, 0, -2e-6, 0, 1, -3, x, y)); // x = 1, y = 3
    EXPECT_NEAR(x, 1, 1e-9);
    EXPECT_NEAR(y, 3, 1e-9);

    EXPECT_DOUBLE_EQ(DistancePointToLine(C(3, 4), C(0, 0), C(10, 0)), 4);
    EXPECT_DOUBLE_EQ(DistancePointToLine(C(0, 2), C(0, 0), C(1, 1)), std::sqrt(2.0));
}

TEST_F(Geometry, SegmentsCrossOnlyProperlyOrAtAnEndOnTheOther)
{
    struct Case { TCoord a1, a2, b1, b2; bool expected; };
    const Case cases[] = {
        {C(0, 0), C(2, 2), C(0, 2), C(2, 0), true},
        {C(0, 0), C(1, 0), C(1, 0), C(2, 1), false}, // shared end only
        {C(0, 0), C(2, 0), C(1, 0), C(1, 5), true},  // end on the other segment
        {C(0, 0), C(2, 0), C(1, 0), C(3, 0), false}, // collinear
        {C(0, 0), C(2, 0), C(3, 1), C(3, -1), false}, // would cross beyond the end
        {C(0, 0), C(2, 0), C(0, 1), C(2, 1), false},  // parallel
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        EXPECT_EQ(SegmentsCross(c.a1, c.a2, c.b1, c.b2), c.expected);
        EXPECT_EQ(SegmentsCross(c.b1, c.b2, c.a1, c.a2), c.expected);
    }
    // Single precision: 1e−4 lies below a single's resolution at 1e4, so this end lies on the segment.
    EXPECT_TRUE(SegmentsCross(C(0, 10000), C(2, 10000), C(1, 10000.0001), C(1, 10005)));
}

TEST_F(Geometry, PolygonAreaIsSignedAndClosesImplicitly)
{
    const TCoords square{C(0, 0), C(10, 0), C(10, 10), C(0, 10)};
    EXPECT_EQ(PolygonArea(square), 100);
    EXPECT_EQ(PolygonArea(ReverseCoords(square)), -100);
    EXPECT_EQ(PolygonArea({C(0, 0), C(5, 5)}), 0);
    EXPECT_EQ(PolygonArea({}), 0);
    EXPECT_EQ(PolygonArea({C(0, 0), C(4, 0), C(0, 3)}), 6);
}

TEST_F(Geometry, PointInPolygonFollowsItsBoundaryRule)
{
    struct Case { TPoint q; bool expected; };
    const Case cases[] = {
        {{5, 5}, true}, {{0, 5}, false}, {{10, 5}, false}, {{5, 0}, true}, {{5, 10}, false},
        {{-1, 5}, false}, {{11, 5}, false}, {{5, -1}, false},
    };
    TPoints closed = GeometryTest::Square();
    closed.push_back(closed.front());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.q.X << "," << c.q.Y);
        EXPECT_EQ(PointInPolygon(GeometryTest::Square(), c.q), c.expected);
        EXPECT_EQ(PointInPolygon(closed, c.q), c.expected);
    }
    EXPECT_FALSE(PointInPolygon({}, {0, 0}));
    // A point on a sloping edge is outside.
    EXPECT_FALSE(PointInPolygon({{0, 0}, {10, 10}, {0, 10}}, {5, 5}));
    EXPECT_TRUE(PointInPolygon({{0, 0}, {10, 10}, {0, 10}}, {2, 5}));
}

// A comb whose row y = 5 is crossed by 600 teeth on each side of the point: 8-bit counters would wrap
// at 256 and give the wrong answer.
TEST_F(Geometry, PointInPolygonCountsMoreThan255CrossingsPerSide)
{
    auto comb = [](int teethPerSide) {
        TPoints poly;
        const int teeth = 2 * teethPerSide + 1;
        // Base along y = 0 from x = 0 to 4·teeth; teeth rise to y = 10 between x = 4k+1 and 4k+3.
        poly.push_back({0, 0});
        poly.push_back({4 * teeth, 0});
        for (int k = teeth - 1; k >= 0; --k) {
            poly.push_back({4 * k + 3, 1});
            poly.push_back({4 * k + 3, 10});
            poly.push_back({4 * k + 1, 10});
            poly.push_back({4 * k + 1, 1});
        }
        return std::pair{poly, 4 * teethPerSide + 2};
    };
    for (int perSide : {1, 127, 128, 300}) {
        SCOPED_TRACE(perSide);
        const auto [poly, middle] = comb(perSide);
        EXPECT_TRUE(PointInPolygon(poly, {middle, 5}));      // inside the middle tooth
        EXPECT_FALSE(PointInPolygon(poly, {middle + 2, 5})); // in the gap beside it
        EXPECT_TRUE(PointInPolygon(poly, {middle, 0}));      // on the base, polygon above
    }
}

TEST_F(Geometry, PointsBoundsIsTheSmallestAndLargestCoordinates)
{
    EXPECT_EQ(PointsBounds({{3, -2}, {-1, 7}, {5, 0}}), (TRect{-1, -2, 5, 7}));
    EXPECT_EQ(PointsBounds({{4, 4}}), (TRect{4, 4, 4, 4}));
}

TEST_F(Geometry, SnapPoint45ChoosesAxisOrDiagonal)
{
    struct Case { double x, y, ex, ey; };
    const Case cases[] = {
        {10, 3, 10, 0}, {10, 6, 10, 10}, {10, -6, 10, -10}, {3, 10, 0, 10}, {5, 5, 5, 5}, {0, 0, 0, 0},
        {10, 5, 10, 10},  // exactly twice: still diagonal
        {10, 4.999, 10, 0}, {-5, 10, -10, 10}, {0, 7, 0, 7}, {-3, -10, 0, -10}, {-10, 6, -10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        double x = c.x, y = c.y;
        SnapPoint45(x, y, 0, 0);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        int32_t ix = int32_t(c.x), iy = int32_t(c.y);
        if (ix == c.x && iy == c.y) {
            SnapScreenPoint45(100, 200, ix = ix + 100, iy = iy + 200);
            EXPECT_EQ(ix - 100, c.ex);
            EXPECT_EQ(iy - 200, c.ey);
        }
    }
    // The anchor's x taken with equal offsets goes to the side ax − dy.
    double x = 0, y = 0;
    SnapPoint45(x, y, 2, 2);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(Geometry, PlanToScreenRoundsTheSinglePrecisionProductHalvesToEven)
{
    View.OffsetX = 10;
    View.OffsetY = -5;
    View.Zoom = 0.5;
    EXPECT_EQ(View.PlanToScreen(0, 0), (TPoint{5, -2}));   // 5 and −2.5 → −2
    EXPECT_EQ(View.PlanToScreen(C(-7, 4)), (TPoint{2, 0})); // 1.5 → 2, −0.5 → 0
    EXPECT_EQ(View.PlanToScreenX(-5), 2);                   // 2.5 → 2
    // 0.49999999 × 1 lies below a half as a double but becomes 0.5 as a single, then rounds to 0;
    // 1.49999999 becomes 1.5 as a single and rounds to 2.
    View.OffsetX = 0;
    View.OffsetY = 0;
    View.Zoom = 1;
    EXPECT_EQ(View.PlanToScreenX(1.49999999), 2);
    EXPECT_EQ(View.PlanToScreenY(2.50000001), 2);
    View.Zoom = 3;
    EXPECT_EQ(View.PlanToScreen(C(0.1, 1.0 / 6)), (TPoint{0, 0})); // 0.3, 0.5 → 0
    // At the edges of the 32-bit range: the largest single below 2^31 and −2^31 still convert.
    View.Zoom = 1;
    EXPECT_EQ(View.PlanToScreenX(2147483520.0), 2147483520);
    EXPECT_EQ(View.PlanToScreenX(-2147483648.0), INT32_MIN);
    EXPECT_EQ(View.PlanToScreenX(-3.5), -4);
    EXPECT_EQ(View.PlanToScreenX(2147483648.0), INT32_MIN);
    // Beyond the 32-bit range: the checked conversion's minimum, never undefined behaviour.
    View.Zoom = 20;
    EXPECT_EQ(View.PlanToScreenX(1e300), INT32_MIN);
    EXPECT_EQ(View.PlanToScreenX(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
}

TEST_F(Geometry, ListRoutines)
{
    const TPoints p{{1, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(ReversePoints(p), (TPoints{{3, 3}, {2, 2}, {1, 1}}));
    TPoints r = p;
    RotatePointOrder(r, true);
    EXPECT_EQ(r, (TPoints{{3, 3}, {1, 1}, {2, 2}}));
    r = p;
    RotatePointOrder(r, false);
    EXPECT_EQ(r, (TPoints{{2, 2}, {3, 3}, {1, 1}}));
    TPoints empty;
    RotatePointOrder(empty, true);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(ConcatPoints({p, {}, {{9, 9}}}), (TPoints{{1, 1}, {2, 2}, {3, 3}, {9, 9}}));
    EXPECT_EQ(ConcatCoords({{C(1, 2)}, {C(3, 4), C(5, 6)}}), (TCoords{C(1, 2), C(3, 4), C(5, 6)}));

    struct Case { int32_t index; TPoints expected; };
    const Case cases[] = {
        {0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, {2, {{1, 1}, {2, 2}, {0, 0}, {3, 3}}},
        {3, {{1, 1}, {2, 2}, {3, 3}, {0, 0}}}, {4, p}, {-1, p},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        TPoints q = p;
        InsertPoint(q, {0, 0}, c.index);
        EXPECT_EQ(q, c.expected);
    }
}

TEST_F(Geometry, TransformCoordsPlacesEachStepFromThePreviousPoint)
{
    const TCoords placed = TransformCoords({C(0, 0), C(10, 0), C(0, 10)}, 0, 0, 0);
    const TCoords expected{C(0, 0), C(0, 10), C(-10, 10)};
    ASSERT_EQ(placed.size(), expected.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(placed[i].X, expected[i].X, 1e-12);
        EXPECT_NEAR(placed[i].Y, expected[i].Y, 1e-12);
    }
    View.OffsetX = 100;
    View.Zoom = 2;
    // Heading 90: side runs along 180°, back along 270°.
    EXPECT_EQ(CoordsToScreenPoints(View, {C(5, 0), C(0, 3)}, 20, 30, 90), (TPoints{{230, 60}, {230, 54}}));
}

TEST_F(Geometry, TrianglePointsPointAlongTheJoint)
{
    View.Zoom = 10;
    TJunctionPoint j;
    j.X = 10;
    j.Y = 20;
    j.Direction = 0;
    // 10·cos(±120°) = −5 and 10·sin(±120°) = ±8.66 mm: × 10 px per mm.
    EXPECT_EQ(TrianglePoints(View, j, 10), (TPoints{{200, 200}, {50, 113}, {50, 287}}));
}

TEST_F(Geometry, CircleCoordsSweepsBelowTwoPi)
{
    const TCoords quarter = CircleCoords(1, 2, 10, M_PI / 2);
    ASSERT_EQ(quarter.size(), 4u); // 0, π/2, π, 3π/2 (as singles, the last lies below 2π)
    EXPECT_EQ(quarter[0], C(11, 2));
    EXPECT_NEAR(quarter[1].X, 1, 1e-6);
    EXPECT_NEAR(quarter[1].Y, 12, 1e-6);
    EXPECT_EQ(CircleCoords(0, 0, 1, 0.1).size(), 63u);
    // Steps that cannot advance stop at once instead of looping for ever.
    EXPECT_EQ(CircleCoords(0, 0, 1, 0).size(), 1u);
    EXPECT_EQ(CircleCoords(0, 0, 1, -1).size(), 1u);
    EXPECT_EQ(CircleCoords(0, 0, 1, std::numeric_limits<double>::quiet_NaN()).size(), 1u);
}

TEST_F(Geometry, ArcCoordsOutlinesCircleRingAndSector)
{
    TJunctionPoint j;
    j.X = 50;
    j.Y = 60;
    j.Direction = 0;

    // Inner radius not below the outer: a plain circle of radius 10 round the joint, 63 steps of 0.1
    // then the point at exactly 2π, which repeats the first.
    const TCoords circle = ArcCoords(j, 0, {C(0, 0), C(10, 20)});
    ASSERT_EQ(circle.size(), 64u);
    EXPECT_NEAR(circle.front().X, 60, 1e-9);
    EXPECT_NEAR(circle.back().X, circle.front().X, 1e-5); // 2π as a single
    EXPECT_NEAR(circle.back().Y, circle.front().Y, 1e-5);
    for (const TCoord &p : circle)
        EXPECT_NEAR(CoordDistance(p, C(50, 60)), 10, 1e-9);

    // Ring sector 0°..90°, outer 10, inner 5: outer arc forwards then inner arc back; no centre point.
    const TCoords sector = ArcCoords(j, 1, {C(0, 0), C(10, 5), C(0, 90)});
    ASSERT_EQ(sector.size(), 2 * 17u); // 16 steps below π/2 plus the end, twice
    EXPECT_NEAR(sector.front().X, 60, 1e-9);
    EXPECT_NEAR(sector[16].Y, 70, 1e-6);
    EXPECT_NEAR(sector[17].X, 50, 1e-6); // inner arc starts at its end angle
    EXPECT_NEAR(sector[17].Y, 65, 1e-6);
    EXPECT_NEAR(sector.back().X, 55, 1e-9);

    // Pie (no inner radius), angles given the other way round: centre first.
    const TCoords pie = ArcCoords(j, 1, {C(0, 0), C(10, 0), C(90, 0)});
    ASSERT_EQ(pie.size(), 1 + 17u);
    EXPECT_EQ(pie.front(), C(50, 60));
    // Angle switch other than 1 ignores the angles; a ring gets both full sweeps.
    EXPECT_EQ(ArcCoords(j, 2, {C(0, 0), C(10, 5), C(0, 90)}).size(), 2 * 64u);
    // The centre is offset from the joint along its heading: side 3, back 4 at heading 90.
    j.Direction = 90;
    const TCoords moved = ArcCoords(j, 0, {C(3, 4), C(1, 0)});
    for (const TCoord &p : moved)
        EXPECT_NEAR(CoordDistance(p, C(47, 56)), 1, 1e-9);
    EXPECT_TRUE(ArcCoords(j, 0, {C(0, 0)}).empty());
}

TEST_F(Geometry, StrToCoordsReadsTheTextForm)
{
    EXPECT_EQ(StrToCoords("[1.5;2][3;-4]"), (TCoords{C(1.5, 2), C(3, -4)}));
    EXPECT_EQ(StrToCoords("[1;2][3.5;4][0;-1]"), (TCoords{C(1, 2), C(3.5, 4), C(0, -1)}));
    const char *malformed[] = {"", "[1;2]x", "[12]", "[1;2] [3;4]", "1;2", "[1;2", "x[1;2]"};
    for (const char *text : malformed) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(StrToCoords(text).empty());
        EXPECT_TRUE(StrToPoints(text).empty());
    }
    EXPECT_THROW(StrToCoords("[a;1]"), EConvertError);
    EXPECT_THROW(StrToCoords("[1;2;3]"), EConvertError);
    EXPECT_THROW(StrToCoords("[1;]"), EConvertError);
    // Numbers are converted as they are reached: a bad one raises even when a later item is malformed.
    EXPECT_THROW(StrToCoords("[a;1][2]"), EConvertError);

    EXPECT_EQ(StrToPoints("[10;-20][$10;0]"), (TPoints{{10, -20}, {16, 0}}));
    EXPECT_THROW(StrToPoints("[1.5;2]"), EConvertError);
    EXPECT_THROW(StrToPoints("[1;99999999999]"), EConvertError);
}
