#pragma once
/** @file joint_record.h The joint record the track tests place pieces from and compare joints with.
 *  Header only and free of test-framework includes, so any test header can share it. */
#include "foundation/junction_point.h"

namespace TrackTest {

/** Returns a joint record at (x, y) and height z with the direction given: for a start record the way
 *  the piece leaves the point, for a joint its outward direction. */
inline TJunctionPoint J(double x, double y, double direction, double z = 0)
{
    TJunctionPoint j;
    j.X = x;
    j.Y = y;
    j.Z = z;
    j.Direction = direction;
    return j;
}

} // namespace TrackTest
