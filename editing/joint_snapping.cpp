/** @file joint_snapping.cpp The flex search, its tolerance test and the start point from the screen. */
#include "editing/joint_snapping.h"

#include <cmath>

#include "foundation/geometry.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"

// Tests a free end in two steps, sideways offset from the line and then heading, for
// FindSnapJoint, which ranks the ends that pass by their distance to the dragged joint.
bool JointWithinTolerance(const TJunctionPoint &f, const TJunctionPoint &p, double angle, double distance,
                          const TJunctionPoint &q)
{
    const double a = q.Y - p.Y, b = p.X - q.X;
    if (a == 0 && b == 0)
        return f.X == p.X && f.Y == p.Y;
    // (a, b) is normal to the line, so dividing by its length gives mm. Position along the line
    // doesn't count: with p (0,0) and q (10,0), f (500,2) is 2 mm off.
    const double offLine = std::fabs(a * f.X + b * f.Y - a * p.X - b * p.Y) / std::sqrt(a * a + b * b);
    // Written negated so that a NaN offset is refused too.
    if (!(offLine <= distance))
        return false;
    const double lineHeading = NormalizeAngle(std::atan2(q.Y - p.Y, q.X - p.X) * 180.0 / M_PI);
    const double inward = NormalizeAngle(f.Direction - 180.0);
    double difference = std::fabs(inward - lineHeading);
    // Takes the shorter way round: headings 350 and 10 differ by 340, which becomes 20.
    if (difference > 180.0)
        difference = 360.0 - difference;
    return difference <= angle;
}

TJunctionPoint FindSnapJoint(const TRailway &plan, const TJunctionPoint &dragged, const TJunctionPoint &other)
{
    TJunctionPoint none;
    none.X = 0;
    none.Y = 0;
    none.Z = -1;
    none.Direction = 360;
    TJunctionPoints candidates;
    // The start point counts only while it is shown and nothing is linked to it.
    plan.GetFreeEnds(TFreeEndFilter::All, candidates);
    // Relies on GetFreeEnds listing the shown start point first.
    if (plan.StartPointShown() && plan.StartPoint().Neighbour && !candidates.empty())
        candidates.erase(candidates.begin());
    // Coinciding joints give no heading, so the exact-position case of JointWithinTolerance is
    // never reached from here.
    if (candidates.empty() || (dragged.X == other.X && dragged.Y == other.Y))
        return none;
    double distance = plan.Preferences().JoinDistanceTolerance;
    double angle = plan.Preferences().JoinAngleTolerance;
    if (Settings.ReducedFlexJoinTolerances) {
        // A tolerance of 9 becomes 3.
        distance = std::sqrt(distance);
        angle = std::sqrt(angle);
    }
    const TJunctionPoint *best = nullptr;
    double bestDistance = 0;
    for (const TJunctionPoint &f : candidates) {
        if (!JointWithinTolerance(f, dragged, angle, distance, other))
            continue;
        const double d = PointDistance(f.X, f.Y, dragged.X, dragged.Y);
        if (!best || d < bestDistance) {
            best = &f;
            bestDistance = d;
        }
    }
    return best ? *best : none;
}

void SetFreePointFromScreen(TRailway &plan, const TPlanView &view, double x, double y, double heading,
                            uint8_t structure)
{
    // Only the position is converted; heading and structure pass through unchanged.
    plan.SetFreePoint(view.ScreenToPlanX(x), view.ScreenToPlanY(y), heading, structure);
}
