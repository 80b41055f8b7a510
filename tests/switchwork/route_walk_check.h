#pragma once
/** @file route_walk_check.h A train's walk over a junction as the simulation drives it: it enters at a
 *  joint, takes the route and direction the piece names there, and steps on until GetDataAt says it
 *  has left; the piece must let it out at the expected joint, towards that joint's neighbour, after the
 *  route's length, the last point on the piece being that joint. */
#include <gtest/gtest.h>

#include "tests/switchwork/junction_test_support.h"
#include "track/rail.h"

namespace JunctionTest {

/** Walks in from joint `entry` (the piece's active route set as the caller wants) and checks that the
 *  train leaves at joint `exit` after the length of the route `route` that the entry joint names. */
inline void ExpectWalkLeavesAt(const TRail &piece, int32_t entry, int32_t route, int32_t exit)
{
    SCOPED_TRACE(testing::Message() << "in at joint " << entry << ", route " << route);
    ASSERT_EQ(piece.GetRouteAt(entry), route);
    const bool forward = piece.GetDirAtJP(entry) == 0;
    const double length = piece.RouteLength(route);
    const double step = 7.3 * (forward ? 1 : -1);
    double d = forward ? 0 : length;
    TJunctionPoint r;
    piece.GetDataAt(route, r, d);
    ASSERT_GE(r.Z, 0);
    EXPECT_NEAR(Distance(At(r), At(piece.Joints[size_t(entry)])), 0, 1e-6) << "starts at the entry joint";
    int steps = 0;
    while (r.Z >= 0 && steps++ < 10000) {
        d += step;
        piece.GetDataAt(route, r, d);
    }
    ASSERT_LT(r.Z, 0);
    EXPECT_EQ(int32_t(r.Y), exit);
    EXPECT_EQ(r.Neighbour, piece.Joints[size_t(exit)].Neighbour);
    EXPECT_EQ(r.Owner, &piece);
    const double travelled = forward ? d - r.X : length - (d + r.X);
    EXPECT_NEAR(travelled, length, 1e-9);
    piece.GetDataAt(route, r, forward ? length : 0);
    EXPECT_NEAR(Distance(At(r), At(piece.Joints[size_t(exit)])), 0, 1e-6) << "ends at the exit joint";
}

} // namespace JunctionTest
