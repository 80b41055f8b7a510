#pragma once
/** @file junction_point.h One joint of a track piece, and the per-joint records that travel with links. */
#include <cstdint>
#include <vector>

class TRail;

/** Support kind under a joint above height 0. */
enum TSupport : uint8_t { spNone = 0, spSolid = 1, spArch = 2, spPile = 3, spFloat = 4 };

/** One joint (end point) of a piece. */
struct TJunctionPoint {
    double X = 0;                ///< plan mm
    double Y = 0;                ///< plan mm
    double Z = 0;                ///< height above the baseboard, mm
    double Direction = 0;        ///< outward direction, degrees (pointing away from the piece)
    TRail *Owner = nullptr;      ///< the piece that owns the joint (not owned)
    TRail *Neighbour = nullptr;  ///< linked piece; none for a free end, the owner itself for a closed end
    uint8_t Structure = 0;       ///< 0 none, 1 tunnel, 2 bridge
    uint8_t Support = 0;         ///< a TSupport value, 0–4
    uint8_t GapCode = 0;         ///< gap mark of the joint; travels with the link
};
using TJunctionPoints = std::vector<TJunctionPoint>;
