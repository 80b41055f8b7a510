#pragma once
/** @file terrain_grid.h The terrain height grid: a regular grid of heights over the baseboard (or the
 *  plan's extents) that follows the pieces lying on the ground, rises over tunnels, stays low under
 *  bridges, is flat where grounded figures stand and is interpolated from track heights elsewhere. */
#include <cstdint>
#include <random>
#include <vector>

#include <QChar>

class TRailway;
class TSceneBuildProgress;

/** One grid point. Heights are plan mm. */
struct TTerrainCell {
    uint8_t Kind = 0;          ///< 0 ground, 1 tunnel, 2 bridge: what set the point last
    float Height = 0;          ///< terrain height (the build starts it at the base height)
    float Floor = 0;           ///< lowest height the interpolation may take from a ground sample
    float Ceiling = 1000000;   ///< highest height the interpolation may take
    bool Border = false;       ///< corner of a grid square not wholly inside the outline
    bool Stamped = false;      ///< set by a piece lying on the ground or by a grounded figure
    bool Fixed = false;        ///< height decided by a piece or figure; not interpolated
    bool Flat = false;         ///< no random roughness (roads, turntables, border)
    bool Valid = true;         ///< the point is inside the outline
};

/** Rows along plan X, each a list of cells along plan Y; all rows have the same length. */
using TTerrainArray = std::vector<std::vector<TTerrainCell>>;

/** The current library as the terrain step of a plan without pieces needs it. */
struct TTerrainLibrary {
    bool Present = false;  ///< a library is current
    QChar LibType;         ///< its type letter ('A' accessories)
    double Gauge = 0;      ///< LIBGAUGE, mm
    double Scale = 87;     ///< its scale n of 1:n
};

/** The terrain grid of the last build and the plan it belongs to. */
struct TTerrain {
    TTerrainArray TerrainGrid;          ///< empty: no terrain
    int32_t TerrainStep = 10;           ///< grid step, whole mm; kept between builds
    int32_t TerrainOriginX = 0;         ///< grid origin in steps
    int32_t TerrainOriginY = 0;
    float TerrainBaseHeight = 0.1f;     ///< lowest terrain height, mm
    const TRailway *Plan = nullptr;     ///< the plan the grid was built for; none: no grid
    std::mt19937 Random{20260101u};     ///< roughness; tests seed it for repeatable heights

    /** Returns the number of rows (along X). */
    int32_t Rows() const { return int32_t(TerrainGrid.size()); }
    /** Returns the number of cells of a row (along Y); 0 for an empty grid. */
    int32_t Cells() const { return TerrainGrid.empty() ? 0 : int32_t(TerrainGrid.front().size()); }
    /** Empties the grid and forgets its plan. */
    void Clear();
};

/** The largest grid a build makes, in points; a plan that would need more gets a coarser step. */
constexpr int64_t MaxTerrainPoints = 4000000;

/** Builds the grid of the plan into `terrain`. @return false when the user cancelled in the wait window
 *  (the grid is then left partly built); true otherwise, also for an empty grid */
bool BuildTerrainGrid(const TRailway &plan, TTerrain &terrain, int32_t quality, const TTerrainLibrary &library,
                      TSceneBuildProgress *progress);

/** Gives the mean of the four grid heights around a plan point (mm). @return false when the point is not
 *  on the grid (height then untouched) */
bool TerrainHeightAt(const TTerrain &terrain, double x, double y, float &height);
