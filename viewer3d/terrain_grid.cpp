#include "viewer3d/terrain_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "switchwork/rail_container.h"
#include "switchwork/turntable_rail.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"
#include "viewer3d/scene_build.h"

namespace TerrainGridImpl {

constexpr double WorkLimit = 50000000.0;        // pieces × points × 4 of the automatic quality
constexpr double WaitWindowWork = 1000000.0;    // pieces × points above which the wait window shows
constexpr float BorderHeight = 0.01f;
constexpr float UnreachedHeight = 0.1f;

// Halves to even on a single-precision value, as the grid's rounding asks.
int32_t RoundSingle(double x)
{
    return DRound((long double)float(x));
}

// Truncation toward zero that keeps the value floating.
double IntPart(double x)
{
    return std::trunc(x);
}

// A piece whose terrain follows samples along its centre line (plain and flexible track and containers);
// every other piece stamps its whole outline.
bool IsSampledPiece(const TRail &piece)
{
    return dynamic_cast<const TStraightRail *>(&piece) || dynamic_cast<const TCurvedRail *>(&piece) ||
           dynamic_cast<const TFlexRail *>(&piece) || dynamic_cast<const TRailContainer *>(&piece);
}

// A figure whose footprint flattens the terrain when it is grounded (boxes, polygons, groups, upright
// cylinders and the kinds made from them).
bool IsGroundingFigure(const TFigure &figure)
{
    return dynamic_cast<const TFigRect *>(&figure) || dynamic_cast<const TFigPolygon *>(&figure) ||
           dynamic_cast<const TFigGroup *>(&figure) || dynamic_cast<const TFigVCylinder *>(&figure);
}

uint8_t StructureOf(const TRail &piece)
{
    return piece.Joints.empty() ? 0 : piece.Joints.front().Structure;
}

// Estimated work of the automatic quality: pieces × grid points × 4, rounded.
double Estimate(int32_t pieces, double width, double height, int32_t step)
{
    return std::nearbyint(double(pieces) * (width / step) * (height / step) * 4);
}

// The grid step by the rendering quality.
int32_t ChooseStep(const TRailway &plan, int32_t quality, const TTerrainLibrary &library, int32_t previous,
                   double width, double height)
{
    const double g = plan.MinGauge();
    const int32_t pieces = plan.RailCount();
    int32_t step = previous;
    if (pieces == 0) {
        if (library.Present && library.LibType != QLatin1Char('A'))
            step = RoundSingle(library.Gauge * 1.25);
        else
            step = RoundSingle(1435.0 / (library.Scale > 0 ? library.Scale : 87.0) * 1.25);
    } else if (quality == 1) {
        step = RoundSingle(g * 2);
    } else if (quality == 2) {
        step = RoundSingle(g * 1.25);
    } else if (quality == 3) {
        step = RoundSingle(g);
    } else if (quality == 4) {
        step = RoundSingle(g / 1.25);
    } else if (quality == 0) {
        step = std::max(RoundSingle(g / 1.25), 1);
        double estimate = Estimate(pieces, width, height, step);
        while (!(estimate <= double(std::numeric_limits<int32_t>::max()))) {
            step = step <= 2 ? 3 : RoundSingle(step * 1.25);
            estimate = Estimate(pieces, width, height, step);
        }
        for (const double target : {g, g * 1.25, g * 2}) {
            if (estimate <= WorkLimit)
                break;
            step = std::max(step, RoundSingle(target));
            estimate = Estimate(pieces, width, height, step);
        }
    }
    // A step below one millimetre (a library of tiny gauge, a damaged value) would divide by zero.
    return std::max(step, 1);
}

// The grid point of plan coordinates, truncated toward zero (may lie off the grid).
int32_t GridIndex(double plan, int32_t step, int32_t origin)
{
    const double v = IntPart(plan / step - origin);
    if (!(v > -1e9 && v < 1e9))
        return v > 0 ? std::numeric_limits<int32_t>::max() / 2 : std::numeric_limits<int32_t>::min() / 2;
    return int32_t(v);
}

struct TWindow {
    int32_t I0 = 0, I1 = -1, J0 = 0, J1 = -1; // inclusive grid ranges
};

// The grid points within a polygon's bounding box widened by `extra` points, clamped to the grid.
TWindow WindowOf(const TTerrain &t, const TPoints &polygon, int32_t extra)
{
    TWindow w;
    if (polygon.empty())
        return w;
    const TRect box = PointsBounds(polygon);
    const int32_t s = t.TerrainStep;
    w.I0 = std::max(0, int32_t(std::floor(double(box.Left) / s)) - t.TerrainOriginX - extra);
    w.I1 = std::min(t.Rows() - 1, int32_t(std::ceil(double(box.Right) / s)) - t.TerrainOriginX + extra);
    w.J0 = std::max(0, int32_t(std::floor(double(box.Top) / s)) - t.TerrainOriginY - extra);
    w.J1 = std::min(t.Cells() - 1, int32_t(std::ceil(double(box.Bottom) / s)) - t.TerrainOriginY + extra);
    return w;
}

TPoint PlanPointOf(const TTerrain &t, int32_t i, int32_t j)
{
    return {(t.TerrainOriginX + i) * t.TerrainStep, (t.TerrainOriginY + j) * t.TerrainStep};
}

// A ground, tunnel or bridge stamp of a sampled piece at one grid point.
void StampSampled(TTerrainCell &c, uint8_t structure, bool road, float h, const TRailMetrics &m)
{
    if (structure == 0) {
        if (road) {
            c.Flat = true;
            // A road never lifts a point a lower piece already stamped.
            if (c.Stamped && c.Height < h)
                return;
        }
        c.Kind = 0;
        c.Height = c.Floor = c.Ceiling = h;
        c.Fixed = true;
        c.Stamped = true;
        return;
    }
    if (c.Stamped)
        return;
    if (structure == 1) {
        c.Kind = 1;
        c.Height = float(road ? h + 1.25 * m.SleeperHeight : h + 5 * m.Gauge);
        c.Floor = c.Height;
        c.Fixed = true;
    } else if (structure == 2 && h >= c.Floor) {
        c.Kind = 2;
        c.Height = c.Floor;
        c.Ceiling = std::max(float(h - 2 * m.Gauge), c.Floor);
        c.Fixed = true;
    }
}

void StampOutlined(TTerrainCell &c, uint8_t structure, bool turntable, float h, const TRailMetrics &m)
{
    if (structure == 0) {
        if (c.Floor <= h && h <= c.Ceiling) {
            c.Kind = 0;
            c.Height = c.Floor = c.Ceiling = h;
            c.Fixed = true;
            if (turntable)
                c.Flat = true;
        }
    } else if (structure == 1) {
        if (h + 5 * m.Gauge <= c.Ceiling) {
            c.Kind = 1;
            c.Height = c.Floor = float(h + 5 * m.Gauge);
            c.Fixed = true;
        }
    } else if (structure == 2 && h >= c.Floor) {
        c.Kind = 2;
        c.Height = c.Floor;
        c.Ceiling = std::max(float(h - 2 * m.Gauge), c.Floor);
        c.Fixed = true;
    }
}

struct TSample {
    double X = 0, Y = 0, Z = 0;
    uint8_t Structure = 0;
    const TRail *Piece = nullptr;
};

// Walks d = 0, step, 2 step … while d ≤ limit; a length that is not a finite number walks nothing.
template <class F>
void WalkAlong(double limit, double step, F &&visit)
{
    if (!std::isfinite(limit) || !(step > 0))
        return;
    const int64_t count = int64_t(std::floor(limit / step)) + 1;
    for (int64_t k = 0; k < count && k < 10000000; ++k)
        visit(double(k) * step);
}

} // namespace TerrainGridImpl

using namespace TerrainGridImpl;

void TTerrain::Clear()
{
    TerrainGrid.clear();
    Plan = nullptr;
}

bool BuildTerrainGrid(const TRailway &plan, TTerrain &t, int32_t quality, const TTerrainLibrary &library,
                      TSceneBuildProgress *progress)
{
    TNoSceneBuildProgress none;
    TSceneBuildProgress &wait = progress ? *progress : none;
    const int32_t pieces = plan.RailCount();

    // The lowest terrain from the smallest gauge and scale.
    t.TerrainBaseHeight = 0.1f;
    double g0 = 0, s0 = 0;
    for (int32_t i = 0; i < pieces; ++i) {
        const TRailMetrics &m = plan.ReadRail(i).Metrics;
        g0 = i == 0 ? m.Gauge : std::min(g0, m.Gauge);
        s0 = i == 0 ? m.Scale : std::min(s0, m.Scale);
    }
    if (g0 == 1) {
        // Plans of plan symbols get no terrain. The grid of an earlier build is not kept: it may
        // belong to another plan, and stale terrain must never show.
        t.Clear();
        return true;
    }
    if (g0 > 0 && s0 > 0)
        t.TerrainBaseHeight = std::max(float(g0 / s0 * 2), 0.05f);
    if (wait.IsVisible()) {
        wait.SetCaption(QString());
        wait.StartProgress(0);
        wait.ProcessMessages();
    }

    // The area and the outline.
    const double w = plan.MaxRailWidth();
    double minX, maxX, minY, maxY;
    TPoints outline;
    if (plan.Baseboard().PointCount() > 0) {
        float a, b, c, d;
        plan.Baseboard().GetBounds(a, b, c, d);
        minX = a, maxX = b, minY = c, maxY = d;
        plan.Baseboard().CopyPointsTo(outline);
    } else {
        float a, b, c, d;
        plan.GetExtents(a, b, c, d, true, false);
        minX = a, maxX = b, minY = c, maxY = d;
        outline = {{DRound(minX - w), DRound(minY - w)}, {DRound(maxX + w), DRound(minY - w)},
                   {DRound(maxX + w), DRound(maxY + w)}, {DRound(minX - w), DRound(maxY + w)}};
    }

    // The step, the snapped area and the grid size. A grid that would hold more than
    // MaxTerrainPoints (an absurd baseboard, one stray far-away piece) takes a coarser step.
    int32_t step = ChooseStep(plan, quality, library, t.TerrainStep, maxX - minX, maxY - minY);
    double sMinX = 0, sMinY = 0, sMaxX = 0, sMaxY = 0, nXd = 0, nYd = 0;
    for (;;) {
        sMinX = (IntPart((IntPart(minX) - w) / step) - 1) * step;
        sMinY = (IntPart((IntPart(minY) - w) / step) - 1) * step;
        sMaxX = (IntPart((IntPart(maxX) + 1 + 2 * w) / step) + 1) * step;
        sMaxY = (IntPart((IntPart(maxY) + 1 + 2 * w) / step) + 1) * step;
        nXd = std::nearbyint((sMaxX - sMinX) / step);
        nYd = std::nearbyint((sMaxY - sMinY) / step);
        if ((nXd * nYd <= double(MaxTerrainPoints) && std::abs(sMinX / step) < 1e9 && std::abs(sMinY / step) < 1e9) ||
            step >= std::numeric_limits<int32_t>::max() / 2)
            break;
        step = int32_t(std::min<int64_t>(int64_t(step) * 2, std::numeric_limits<int32_t>::max() / 2));
    }
    t.TerrainStep = step;
    t.TerrainGrid.clear();
    t.Plan = &plan;
    if (!(nXd > 1 && nYd > 1) || nXd * nYd > double(MaxTerrainPoints))
        return true;
    const int32_t nX = int32_t(nXd), nY = int32_t(nYd);
    t.TerrainOriginX = RoundSingle(sMinX / step);
    t.TerrainOriginY = RoundSingle(sMinY / step);
    TTerrainCell start;
    start.Height = t.TerrainBaseHeight;
    t.TerrainGrid.assign(size_t(nX), std::vector<TTerrainCell>(size_t(nY), start));
    auto &grid = t.TerrainGrid;

    // Outline masking, each point tested once.
    std::vector<uint8_t> inside(size_t(nX) * size_t(nY));
    for (int32_t i = 0; i < nX; ++i)
        for (int32_t j = 0; j < nY; ++j)
            inside[size_t(i) * nY + j] = PointInPolygon(outline, PlanPointOf(t, i, j)) ? 1 : 0;
    for (int32_t i = 0; i + 1 < nX; ++i) {
        for (int32_t j = 0; j + 1 < nY; ++j) {
            const int32_t ci[4] = {i, i + 1, i + 1, i};
            const int32_t cj[4] = {j, j, j + 1, j + 1};
            int in = 0;
            for (int k = 0; k < 4; ++k) {
                if (inside[size_t(ci[k]) * nY + cj[k]])
                    ++in;
                else
                    grid[size_t(ci[k])][size_t(cj[k])].Valid = false;
            }
            if (in < 4) {
                for (int k = 0; k < 4; ++k) {
                    TTerrainCell &c = grid[size_t(ci[k])][size_t(cj[k])];
                    c.Height = UnreachedHeight;
                    c.Border = true;
                }
            }
        }
    }

    // The wait window for long builds.
    if (double(pieces) * nX * nY > WaitWindowWork && !wait.IsVisible())
        wait.Show();
    if (wait.IsVisible()) {
        wait.WidenForTerrain();
        wait.SetCaption(Translate(QStringLiteral("$TerrainWaitMsg")));
        wait.StartProgress(nX);
        wait.ProcessMessages();
    }

    // Pieces stamp the grid.
    const double s = step;
    TPoints shape;
    for (int32_t p = 0; p < pieces; ++p) {
        const TRail &piece = plan.ReadRail(p);
        const TRailMetrics &m = piece.Metrics;
        const uint8_t structure = StructureOf(piece);
        const bool road = m.IsPath != 0;
        if (IsSampledPiece(piece)) {
            WalkAlong(piece.GetLength() + s / 2, road ? s / 2 : s, [&](double d) {
                piece.GetShapeAt(shape, d, 1.25 * s, 2 * m.SleeperWidth + 2 * s);
                // A road lies on the ground it shapes: the ground under it takes the road's own height,
                // kept just above the baseboard, so that the road's thin surface (as thick above that
                // height as below it) shows over it. Track raises the ground to the base height.
                const float along = float(piece.HeightAt(d));
                const float h = road && structure == 0 ? std::max(along, BorderHeight)
                                                       : std::max(along, t.TerrainBaseHeight);
                const TWindow win = WindowOf(t, shape, 2);
                for (int32_t i = win.I0; i <= win.I1; ++i) {
                    for (int32_t j = win.J0; j <= win.J1; ++j) {
                        TTerrainCell &c = grid[size_t(i)][size_t(j)];
                        if (c.Valid && !c.Border && PointInPolygon(shape, PlanPointOf(t, i, j)))
                            StampSampled(c, structure, road, h, m);
                    }
                }
            });
        } else {
            piece.GetOutline(nullptr, -1, shape, m.SleeperWidth + s);
            const float h = piece.Joints.empty() ? 0.0f : float(piece.Joints.front().Z);
            const bool turntable = dynamic_cast<const TTurntableRail *>(&piece) != nullptr;
            // Points outside the outline's box cannot lie inside it: only the box is walked.
            const TWindow win = WindowOf(t, shape, 1);
            for (int32_t i = win.I0; i <= win.I1; ++i) {
                for (int32_t j = win.J0; j <= win.J1; ++j) {
                    TTerrainCell &c = grid[size_t(i)][size_t(j)];
                    if (c.Valid && !c.Border && !c.Stamped && PointInPolygon(shape, PlanPointOf(t, i, j)))
                        StampOutlined(c, structure, turntable, h, m);
                }
            }
        }
    }

    // Grounded figures flatten their footprints.
    TRegions regions;
    for (int32_t f = 0; f < plan.FigureCount(); ++f) {
        const TFigure &figure = plan.ReadFigure(f);
        if (!figure.Grounded || !IsGroundingFigure(figure))
            continue;
        regions.clear();
        figure.GetTerrainRegion(regions, float(1.25 * s));
        const float z = float(figure.GetElevation());
        for (const TPoints &region : regions) {
            const TWindow win = WindowOf(t, region, 1);
            for (int32_t i = win.I0; i <= win.I1; ++i) {
                for (int32_t j = win.J0; j <= win.J1; ++j) {
                    TTerrainCell &c = grid[size_t(i)][size_t(j)];
                    if (c.Valid && !c.Border && PointInPolygon(region, PlanPointOf(t, i, j))) {
                        c.Kind = 0;
                        c.Height = c.Floor = c.Ceiling = z;
                        c.Fixed = true;
                        c.Stamped = true;
                    }
                }
            }
        }
    }

    // Samples every five steps along the sampled pieces.
    std::vector<TSample> samples;
    for (int32_t p = 0; p < pieces; ++p) {
        const TRail &piece = plan.ReadRail(p);
        if (!IsSampledPiece(piece))
            continue;
        WalkAlong(piece.GetLength() + s, 5 * s, [&](double d) {
            piece.GetShapeAt(shape, d, 0, 0);
            if (shape.empty())
                return;
            samples.push_back({double(shape.front().X), double(shape.front().Y), piece.HeightAt(d),
                               StructureOf(piece), &piece});
        });
    }

    // Inverse-distance-cubed interpolation of the free points, row by row.
    for (int32_t i = 0; i < nX; ++i) {
        for (int32_t j = 0; j < nY; ++j) {
            TTerrainCell &c = grid[size_t(i)][size_t(j)];
            if (!c.Valid || c.Stamped || c.Fixed || c.Border)
                continue;
            const TPoint q = PlanPointOf(t, i, j);
            double sum = 0, weights = 0;
            for (const TSample &smp : samples) {
                const double r = std::max(std::hypot(smp.X - q.X, smp.Y - q.Y), 1.0);
                const double wgt = 1 / (r * r * r);
                const TRailMetrics &m = smp.Piece->Metrics;
                if (smp.Structure == 0) {
                    if (c.Floor <= smp.Z && smp.Z <= c.Ceiling) {
                        sum += wgt * smp.Z;
                        weights += wgt;
                    }
                } else if (smp.Structure == 1) {
                    if (smp.Z + 5 * m.Gauge <= c.Ceiling) {
                        sum += wgt * (m.IsPath ? smp.Z + 1.25 * m.SleeperHeight : smp.Z + 5 * m.Gauge);
                        weights += wgt;
                    }
                } else if (smp.Structure == 2 && smp.Z >= c.Floor) {
                    sum += wgt * c.Floor;
                    weights += wgt;
                }
            }
            const double h = weights > 0 ? sum / weights : std::numeric_limits<double>::quiet_NaN();
            c.Height = (h > 0) ? float(h) : UnreachedHeight;
        }
        if (wait.IsVisible())
            wait.StepProgress();
        wait.ProcessMessages();
        if (wait.Cancelled())
            return false;
    }

    // Border points low and flat, roughness on the rest.
    std::uniform_int_distribution<int32_t> roughness(0, step);
    for (auto &row : grid) {
        for (TTerrainCell &c : row) {
            if (c.Border) {
                c.Height = BorderHeight;
                c.Flat = true;
            }
        }
    }
    for (auto &row : grid) {
        for (TTerrainCell &c : row) {
            if (c.Valid && !c.Flat) {
                c.Height = float(c.Height + (roughness(t.Random) - s / 2) / 8);
                if (c.Height < t.TerrainBaseHeight)
                    c.Height = t.TerrainBaseHeight;
            }
        }
    }
    return true;
}

bool TerrainHeightAt(const TTerrain &t, double x, double y, float &height)
{
    if (t.TerrainGrid.empty() || t.TerrainStep <= 0)
        return false;
    const double fi = IntPart(x / t.TerrainStep - t.TerrainOriginX);
    const double fj = IntPart(y / t.TerrainStep - t.TerrainOriginY);
    if (!(fi >= 0 && fj >= 0 && fi < t.Rows() - 1 && fj < t.Cells() - 1))
        return false;
    const size_t i = size_t(fi), j = size_t(fj);
    const auto &g = t.TerrainGrid;
    height = (g[i][j].Height + g[i + 1][j].Height + g[i][j + 1].Height + g[i + 1][j + 1].Height) / 4.0f;
    return true;
}
