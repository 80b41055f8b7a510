#pragma once
/** @file bench_plans.h The generated plans the plan-file benchmarks and the load probe save and open:
 *  rows of linked track with heights and accessories, as a user's large plan has them, and a scenery
 *  plan of a few hundred pieces under thousands of figures. */
#include <cmath>
#include <memory>
#include <vector>

#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_text.h"
#include "figures/fig_vcylinder.h"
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

/** Pieces and top-level figures of the scenery plan: the size of a large club layout with its scenery. */
constexpr int SceneryPlanPieces = 642;
constexpr int SceneryPlanFigures = 6641;

/** Returns figure `k` of the scenery plan's mix, placed round (x, y): out of every ten, four polygons of
 *  5 to 12 corners, two upright cylinders (circles on the plan), two boxes, a text label and a group of a
 *  box, a polygon and a cylinder. */
inline std::unique_ptr<TFigure> SceneryFigure(int k, double x, double y)
{
    const TColor color = TColor(0x203040 + 0x010203 * (k % 37));
    switch (k % 10) {
    case 0:
    case 1:
    case 2:
    case 3: {
        auto polygon = std::make_unique<TFigPolygon>();
        TCoords corners;
        const int count = 5 + k % 8;
        for (int c = 0; c < count; ++c) {
            const double a = 6.283185307179586 * c / count;
            const double r = 40 + 15 * ((c * 7 + k) % 5);
            corners.push_back({x + r * std::cos(a), y + r * std::sin(a)});
        }
        polygon->SetPoints(corners);
        polygon->SetColor(color);
        polygon->SetHeight(float(k % 4) * 5);
        return polygon;
    }
    case 4:
    case 5:
        return std::make_unique<TFigVCylinder>(x, y, color, float(10 + k % 30));
    case 6:
    case 7:
        return std::make_unique<TFigRect>(x, y, 0.0, color, double(k % 180), 60.0 + k % 50, 30.0 + k % 20, 25.0);
    case 8:
        return std::make_unique<TFigText2D>(nullptr, x, y, QStringLiteral("Station %1").arg(k), QStringLiteral("Arial"),
                                            8 + k % 6);
    default: {
        TFigures members;
        members.push_back(std::make_unique<TFigRect>(x, y, 0.0, color, 30.0, 80.0, 40.0, 30.0));
        members.push_back(SceneryFigure(k - 9, x + 60, y + 20));
        members.push_back(std::make_unique<TFigVCylinder>(x - 50, y, color, 12.0f));
        return TFigGroup::FromMembers(std::move(members));
    }
    }
}

/**
 * Returns the scenery plan: SceneryPlanPieces pieces laid as MakeLinkedPlan lays them, and
 * SceneryPlanFigures figures of SceneryFigure's mix spread over the same area, the labels over the
 * tracks and the rest under them.
 */
inline std::unique_ptr<TRailway> MakeSceneryPlan()
{
    auto plan = MakeLinkedPlan(SceneryPlanPieces);
    for (int k = 0; k < SceneryPlanFigures; ++k) {
        const double x = 150.0 * (k % 140);
        const double y = 20.0 * (k / 140);
        plan->AddFigure(SceneryFigure(k, x, y), k % 10 == 8);
    }
    return plan;
}

} // namespace BenchPlans
