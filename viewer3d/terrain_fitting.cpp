#include "viewer3d/terrain_fitting.h"

#include <cmath>
#include <utility>
#include <vector>

#include "figures/fig_acc.h"
#include "foundation/geometry.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "viewer3d/terrain_grid.h"

namespace TerrainFittingImpl {

const QString CarKind = QStringLiteral("<CAR>");
constexpr double RadPerDeg = 3.14159265358979323846 / 180;

// The topmost piece on a shown layer whose outline holds the plan point; the plan point is tested
// directly against the outlines, so the answer does not depend on the zoom of any view.
const TRail *PieceAtPlanPoint(const TRailway &plan, double x, double y)
{
    const TPoint q{int32_t(std::lround(x)), int32_t(std::lround(y))};
    TPoints outline;
    for (int32_t i = plan.RailCount() - 1; i >= 0; --i) {
        const TRail &piece = plan.ReadRail(i);
        if (!plan.IsLayerVisible(piece.Layer) || piece.Joints.empty())
            continue;
        // A piece lies within half its length of its joints: skip it cheaply when far away.
        const double reach = std::abs(piece.GetLength()) / 2 + piece.Metrics.SleeperWidth + 1;
        bool near = !std::isfinite(reach);
        for (const TJunctionPoint &j : piece.Joints)
            near = near || (std::abs(j.X - x) <= reach && std::abs(j.Y - y) <= reach);
        if (!near)
            continue;
        piece.GetOutline(nullptr, -1, outline, piece.Metrics.SleeperWidth / 2);
        if (PointInPolygon(outline, q))
            return &piece;
    }
    return nullptr;
}

// Half the surface thickness of a road piece under the point; 0 elsewhere.
float RoadLift(const TRailway &plan, double x, double y, bool &onRoad)
{
    const TRail *piece = PieceAtPlanPoint(plan, x, y);
    onRoad = piece && piece->Metrics.IsPath != 0;
    return onRoad ? piece->Metrics.RailHeight / 2 : 0.0f;
}

} // namespace TerrainFittingImpl

using namespace TerrainFittingImpl;

TFittedAccessories FitAccessoryFiguresToTerrain(const TRailway &plan, const TTerrain &terrain)
{
    TFittedAccessories fitted;
    const bool gridOfPlan = terrain.Plan == &plan;
    for (int32_t f = 0; f < plan.FigureCount(); ++f) {
        const auto *acc = dynamic_cast<const TFigAcc *>(&plan.ReadFigure(f));
        if (!acc)
            continue;
        TFittedAccessory &fit = fitted[acc];
        if (acc->GetElevation() != 0 || !gridOfPlan)
            continue;
        const TCoord p0 = acc->PlacementPoint();
        // Off the grid the figure stands on the baseboard.
        float h0 = 0;
        TerrainHeightAt(terrain, p0.X, p0.Y, h0);
        fit.ExtraHeight = h0;
        bool onRoad = false;
        const float lift0 = RoadLift(plan, p0.X, p0.Y, onRoad);
        if (!onRoad)
            continue;
        fit.ExtraHeight += lift0;
        const TRailAccessories &records = acc->Records();
        if (records.size() < 2 || records[1].Name != CarKind)
            continue;
        // The vehicle's length is its body's extrusion length.
        const float length = float(records[1].Height);
        const double theta = (records[0].Yaw - 180) * RadPerDeg;
        const double qx = p0.X + length * std::cos(theta), qy = p0.Y + length * std::sin(theta);
        float h1 = h0;
        TerrainHeightAt(terrain, qx, qy, h1);
        bool rearOnRoad = false;
        h1 += RoadLift(plan, qx, qy, rearOnRoad);
        const float d = h1 - fit.ExtraHeight;
        fit.HasPitch = true;
        if (d == 0)
            fit.Pitch = 0;
        else
            fit.Pitch = float((d > 0 ? 1 : -1) * std::acos(length / std::sqrt(double(length) * length + double(d) * d)) /
                              RadPerDeg);
    }
    return fitted;
}

bool StoreFittedPitches(TRailway &plan, const TFittedAccessories &fitted)
{
    // The figures whose first record's pitch differs from the fitted one: an edit opens only for them.
    std::vector<std::pair<int32_t, float>> changed;
    for (int32_t f = 0; f < plan.FigureCount(); ++f) {
        const auto *acc = dynamic_cast<const TFigAcc *>(&plan.ReadFigure(f));
        const auto fit = acc ? fitted.find(acc) : fitted.end();
        if (fit == fitted.end() || !fit->second.HasPitch || acc->Records().empty())
            continue;
        if (acc->Records().front().TiltB != double(fit->second.Pitch))
            changed.emplace_back(f, fit->second.Pitch);
    }
    if (changed.empty())
        return false;
    TPlanEdit edit(plan);
    for (const auto &[index, pitch] : changed)
        static_cast<TFigAcc *>(edit.Figure(index))->Holder->GetAccessoryGroup(0).front().TiltB = pitch;
    edit.Commit(QStringLiteral("Fit to terrain"));
    return true;
}
