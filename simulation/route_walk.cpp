/** @file route_walk.cpp Passing joints along routes, throwing turnouts, switchwork class tests. */
#include "simulation/route_walk.h"

#include <cmath>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "switchwork/double_crossover_rail.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace RouteWalkImpl {

TSwitchworkClassTests ClassTests;

} // namespace RouteWalkImpl

TSwitchworkClassTests SetSwitchworkClassTests(const TSwitchworkClassTests &tests)
{
    const TSwitchworkClassTests previous = RouteWalkImpl::ClassTests;
    RouteWalkImpl::ClassTests = tests;
    return previous;
}

bool WalkTurntable(const TRail &piece)
{
    const auto test = RouteWalkImpl::ClassTests.IsTurntable;
    return test ? test(piece) : IsTurntablePiece(piece);
}

bool WalkDoubleCrossover(const TRail &piece)
{
    const auto test = RouteWalkImpl::ClassTests.IsDoubleCrossover;
    return test ? test(piece) : dynamic_cast<const TDoubleCrossoverRail *>(&piece) != nullptr;
}

bool IsPlainRouteTrack(const TRail &piece)
{
    return dynamic_cast<const TStraightRail *>(&piece) || dynamic_cast<const TCurvedRail *>(&piece) ||
           dynamic_cast<const TFlexRail *>(&piece);
}

void ThrowTurnout(TRail &piece, int32_t route, bool withSound, const TRouteWalkReport &report)
{
    if (IsPlainRouteTrack(piece))
        return;
    // The plan learns of the change before it happens: its undo snapshot of the piece must not be shared.
    if (report.Plan)
        report.Plan->MarkRailChanged(&piece);
    piece.SetRoute(route);
    // A thrown piece is saved with its route: the plan counts as changed, and its views show the route.
    if (report.Plan)
        report.Plan->Observer().PlanChanged();
    if (report.Listener)
        report.Listener->TurnoutThrown(piece, withSound);
}

// The joint number travels in the record's Y as a double; anything that is not a joint of the piece
// (a damaged record) ends the walk instead of reading outside the joints.
bool PassJoint(TRail &piece, const TJunctionPoint &record, TRail &next, const TJoinLimits &limits, TJointPass &pass,
               const TRouteWalkReport *report)
{
    const double y = record.Y;
    if (!(y >= 0) || y >= piece.JointCount())
        return false;
    TJunctionPoint joint;
    piece.GetJoint(DTrunc(y), joint);
    const int32_t entry = next.JointIndexAt(joint, limits);
    if (entry < 0)
        return false;
    const int32_t route = next.GetRouteAt(entry);
    const int32_t entryEnd = next.JointCount() <= 2 ? entry : next.GetDirAtJP(entry);
    if (entryEnd < 0)
        return false;
    // A turnout set against the walk: the walk throws it or stops in front of it. Pieces the walk has
    // already occupied in this frame, turntables and double crossovers are passed as they are.
    if (next.ActiveRoute >= 0 && next.ActiveRoute != route && !WalkDoubleCrossover(next) &&
        !WalkTurntable(next) && !IsOccupied(next)) {
        if (!Settings.AutoThrowSwitches)
            return false;
        ThrowTurnout(next, route, false, report ? *report : TRouteWalkReport{});
    }
    pass.Piece = &next;
    pass.Route = route;
    pass.EntryEnd = entryEnd;
    pass.Base = entryEnd == 0 ? 0 : next.RouteLength(route);
    return true;
}

void ResetRouteWalk()
{
    RouteWalkImpl::ClassTests = TSwitchworkClassTests();
}
