/** @file railcar_move.cpp Moving a vehicle along the routes, placing it on a piece, turning it about. */
#include "simulation/railcar.h"

#include <algorithm>
#include <cmath>

#include "simulation/route_walk.h"
#include "simulation/train.h"

namespace RailcarMoveImpl {

// Most pieces one move may enter: far more than any real move crosses, reached only on a loop of
// pieces without length, where the walk would otherwise never end.
int64_t PieceEntryLimit(double walk)
{
    return 1000 + int64_t(std::min(walk, 1e9) * 10);
}

} // namespace RailcarMoveImpl

// The walk follows the route of each piece from its entry end. Entering a piece at the far end of its
// route turns the sign of the walk and the facing together, so the vehicle keeps its heading across
// pieces whose routes run opposite ways. A failing walk leaves the position as it was; turnouts thrown
// on the way stay thrown.
bool TRailcar::Move(bool rotateWheels, double dist)
{
    if (!Rail || !std::isfinite(dist))
        return false;
    bool reversed = Reversed;
    double rest = dist;
    if (dist < 0) {
        reversed = !reversed;
        rest = -dist;
    }
    TRail *piece = Rail;
    int32_t route = Route;
    double base = Distance;
    int32_t sign = reversed ? 1 : -1;
    int32_t entryEnd = reversed ? 0 : 1;
    const int64_t entryLimit = RailcarMoveImpl::PieceEntryLimit(rest);
    TJunctionPoint r;
    for (int64_t entries = 0;; ++entries) {
        piece->GetDataAt(route, r, base + sign * rest);
        if (r.Z >= 0)
            break;
        TJointPass pass;
        if (!r.Neighbour || entries >= entryLimit || !PassJoint(*piece, r, *r.Neighbour, JoinLimits, pass, Train ? Train->Walk : nullptr))
            return false;
        rest = r.X;
        if (pass.EntryEnd != entryEnd) {
            sign = -sign;
            reversed = !reversed;
        }
        entryEnd = pass.EntryEnd;
        base = pass.Base;
        piece = pass.Piece;
        route = pass.Route;
    }
    Rail = piece;
    Route = route;
    Distance = base + sign * rest;
    // The toggle for a backward move is undone; the flips met on the way stay.
    Reversed = dist < 0 ? !reversed : reversed;
    if (rotateWheels)
        RotateWheels(dist);
    return Compute();
}

bool TRailcar::PlaceOnRail(TRail *rail, int32_t route, double distance, bool reversed)
{
    if (!rail)
        return false;
    Rail = rail;
    EndRail = rail;
    Route = route < 0 ? 0 : route;
    const double length = rail->RouteLength(Route);
    Distance = distance < 0 ? 0 : (distance > length ? length : distance);
    Reversed = reversed;
    return Compute();
}

// The front point goes where the rear end was. A failing move keeps the toggled facing.
bool TRailcar::TurnAround()
{
    Reversed = !Reversed;
    return Move(false, Body->GetLength());
}
