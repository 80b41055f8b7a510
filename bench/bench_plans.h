#pragma once
/** @file bench_plans.h The generated plans the plan-file benchmarks and the load probe save and open:
 *  rows of linked track with heights and accessories, as a user's large plan has them. */
#include <memory>
#include <vector>

#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace BenchPlans {

/** Pieces per row; each row is one chain of linked pieces with two free ends. */
constexpr int PiecesPerRow = 100;

inline TRailMetrics Metrics()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.SleeperWidth = 30;
    m.SleeperDepth = 2.5;
    m.ScaleName = QStringLiteral("H0");
    m.Producer = QStringLiteral("Bench");
    return m;
}

/**
 * Returns a plan of rows of track 200 mm apart, straights and S-bends of two curves, each piece placed
 * on the outward free end of the one before so that all pieces of a row link end to end. Every eighth
 * row lies 12.5 mm up (so that its pieces carry heights) and every eighth piece carries a signal.
 */
inline std::unique_ptr<TRailway> MakeLinkedPlan(int pieces)
{
    auto plan = std::make_unique<TRailway>();
    const TRailMetrics metrics = Metrics();
    TRailAccessory signal;
    signal.Name = QStringLiteral("Signal");
    signal.Kind = QStringLiteral("<SIG>");
    signal.Points = {{5, -10}, {6, -12}};
    std::vector<std::unique_ptr<TRail>> list;
    list.reserve(size_t(pieces));
    for (int row = 0; row * PiecesPerRow < pieces; ++row) {
        TJunctionPoint at;
        at.Y = row * 200.0;
        for (int i = 0; i < PiecesPerRow && row * PiecesPerRow + i < pieces; ++i) {
            std::unique_ptr<TRail> piece;
            if (i % 4 == 1 || i % 4 == 2)
                piece = std::make_unique<TCurvedRail>("R1", "2", metrics, at, 360, 15, uint8_t(i % 4 == 2), false);
            else
                piece = std::make_unique<TStraightRail>("G1", "1", metrics, at, 230, false);
            if (row % 8 == 0)
                piece->SetAllHeights(12.5);
            if (i % 8 == 0)
                piece->AddAccessoryGroup(signal, false);
            // The end joint points outward already: it is the placement of the next piece as it is.
            at = piece->Joints.back();
            at.Owner = nullptr;
            at.Neighbour = nullptr;
            list.push_back(std::move(piece));
        }
    }
    plan->AppendRails(std::move(list));
    plan->ReconnectAll(false);
    return plan;
}

/** Returns the free joints of the plan. */
inline int64_t FreeJointCount(const TRailway &plan)
{
    int64_t free = 0;
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        for (const TJunctionPoint &j : plan.ReadRail(i).Joints)
            free += j.Neighbour ? 0 : 1;
    return free;
}

/** Returns whether the plan is linked as MakeLinkedPlan makes it: two free ends per row. */
inline bool IsLinkedAsMade(const TRailway &plan, int pieces)
{
    const int rows = (pieces + PiecesPerRow - 1) / PiecesPerRow;
    return plan.RailCount() == pieces && FreeJointCount(plan) == 2 * rows;
}

} // namespace BenchPlans
