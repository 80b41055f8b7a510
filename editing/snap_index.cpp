/** @file snap_index.cpp The grid of stationary free-end markers for the snap search. */
#include "editing/snap_index.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "layout/railway.h"
#include "track/joint_compat.h"

namespace SnapIndexImpl {

// Markers are a few pixels wide; a cell of this many pixels holds most of them whole. Huge plans at a
// small zoom put many markers in one cell, which costs only the point tests a plain search would make.
constexpr int64_t CellPixels = 32;
// A grid bigger than this many cells is coarsened: far-out ends would otherwise ask for a huge table.
constexpr int64_t MaxCells = int64_t(1) << 20;

} // namespace SnapIndexImpl

bool TSnapIndex::IsValidFor(const TPlanView &view) const
{
    return Valid && Key.OffsetX == view.OffsetX && Key.OffsetY == view.OffsetY && Key.Zoom == view.Zoom;
}

void TSnapIndex::Build(const TRailway &plan, const TPlanView &view)
{
    Markers.clear();
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::Unselected, ends);
    Markers.reserve(ends.size());
    int64_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    for (const TJunctionPoint &f : ends) {
        TMarker m;
        m.End = f;
        m.Triangle = TrianglePoints(view, f, RailwayMarkerRadius(f, plan.LibrarySleeperWidth()));
        m.Box = PointsBounds(m.Triangle);
        if (Markers.empty()) {
            minX = m.Box.Left;
            minY = m.Box.Top;
            maxX = m.Box.Right;
            maxY = m.Box.Bottom;
        } else {
            minX = std::min<int64_t>(minX, m.Box.Left);
            minY = std::min<int64_t>(minY, m.Box.Top);
            maxX = std::max<int64_t>(maxX, m.Box.Right);
            maxY = std::max<int64_t>(maxY, m.Box.Bottom);
        }
        Markers.push_back(std::move(m));
    }
    Left = minX;
    Top = minY;
    CellSize = SnapIndexImpl::CellPixels;
    Columns = Markers.empty() ? 0 : (maxX - minX) / CellSize + 1;
    Rows = Markers.empty() ? 0 : (maxY - minY) / CellSize + 1;
    while (Columns * Rows > SnapIndexImpl::MaxCells) {
        CellSize *= 2;
        Columns = (maxX - minX) / CellSize + 1;
        Rows = (maxY - minY) / CellSize + 1;
    }
    // Counting sort of the markers into every cell their box overlaps.
    const int64_t cells = Columns * Rows;
    CellStart.assign(size_t(cells + 1), 0);
    auto forCells = [&](const TRect &box, auto &&visit) {
        for (int64_t r = (box.Top - Top) / CellSize; r <= (box.Bottom - Top) / CellSize; ++r)
            for (int64_t c = (box.Left - Left) / CellSize; c <= (box.Right - Left) / CellSize; ++c)
                visit(CellOf(c, r));
    };
    for (const TMarker &m : Markers)
        forCells(m.Box, [&](int64_t cell) { ++CellStart[size_t(cell + 1)]; });
    for (int64_t c = 0; c < cells; ++c)
        CellStart[size_t(c + 1)] += CellStart[size_t(c)];
    CellEntries.assign(size_t(cells ? CellStart[size_t(cells)] : 0), 0);
    std::vector<int32_t> fill(CellStart.begin(), CellStart.end() - (cells ? 1 : 0));
    for (size_t i = 0; i < Markers.size(); ++i)
        forCells(Markers[i].Box, [&](int64_t cell) { CellEntries[size_t(fill[size_t(cell)]++)] = int32_t(i); });
    Key = view;
    Valid = true;
}

void TSnapIndex::FindPairs(const TRailway &plan, const TPlanView &view, const TJunctionPoints &selectionEnds,
                           TJunctionPoints &pairs)
{
    pairs.clear();
    if (!IsValidFor(view))
        Build(plan, view);
    if (Markers.empty())
        return;
    // For every stationary marker the first selection end (in selection order) whose probe lies in it.
    std::vector<std::pair<int32_t, int32_t>> hits; // (marker, selection end)
    for (size_t k = 0; k < selectionEnds.size(); ++k) {
        const TJunctionPoint &s = selectionEnds[k];
        if (!s.Owner)
            continue;
        const double r = RailwayMarkerRadius(s, plan.LibrarySleeperWidth());
        const double a = s.Direction * M_PI / 180.0;
        const TPoint probe = view.PlanToScreen(s.X + r * std::cos(a), s.Y + r * std::sin(a));
        if (probe.X < Left || probe.Y < Top)
            continue;
        const int64_t c = (probe.X - Left) / CellSize, row = (probe.Y - Top) / CellSize;
        if (c >= Columns || row >= Rows)
            continue;
        const int64_t cell = CellOf(c, row);
        for (int32_t e = CellStart[size_t(cell)]; e < CellStart[size_t(cell + 1)]; ++e) {
            const TMarker &m = Markers[size_t(CellEntries[size_t(e)])];
            if (probe.X < m.Box.Left || probe.X > m.Box.Right || probe.Y < m.Box.Top || probe.Y > m.Box.Bottom)
                continue;
            if (!PointInPolygon(m.Triangle, probe) || !JointsCompatible(m.End, s))
                continue;
            hits.emplace_back(CellEntries[size_t(e)], int32_t(k));
        }
    }
    std::sort(hits.begin(), hits.end());
    for (size_t i = 0; i < hits.size(); ++i) {
        if (i > 0 && hits[i].first == hits[i - 1].first)
            continue;
        pairs.push_back(Markers[size_t(hits[i].first)].End);
        pairs.push_back(selectionEnds[size_t(hits[i].second)]);
    }
}
