// Tests of fitting accessory figures to the terrain: the lift from the four grid heights around the
// placement point, the road lift, and a road vehicle's pitch between its front and its rear.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "figures/fig_acc.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "tests/track/joint_record.h"
#include "track/straight_rail.h"
#include "viewer3d/terrain_fitting.h"
#include "viewer3d/terrain_grid.h"

namespace TerrainFittingTest {

using TrackTest::J;

// A grid of step 10 from plan (0, 0), 40 rows along X and 20 cells along Y, height = f(row).
TTerrain Ramp(const TRailway &plan, float (*height)(int row))
{
    TTerrain t;
    t.TerrainStep = 10;
    t.Plan = &plan;
    t.TerrainGrid.assign(40, std::vector<TTerrainCell>(20));
    for (int i = 0; i < 40; ++i)
        for (TTerrainCell &c : t.TerrainGrid[size_t(i)])
            c.Height = height(i);
    return t;
}

// An accessory standing with its placement point at (x, y); a vehicle has a "<CAR>" body 100 mm long.
std::unique_ptr<TFigAcc> Accessory(double x, double y, bool vehicle)
{
    TRailAccessory r0;
    r0.Name = QStringLiteral("Truck");
    r0.Enabled = 1;
    r0.Points = {{x, y}, {20, 0}, {0, 10}, {-20, 0}};
    r0.Height = 8;
    TRailAccessories records{r0};
    if (vehicle) {
        TRailAccessory body = r0;
        body.Name = QStringLiteral("<CAR>");
        body.Height = 100;
        records.push_back(body);
    }
    return std::make_unique<TFigAcc>(records, x, y, false);
}

class TFittingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        ResetPlanPreferences();
        ResetRailwayGlobals();
        Plan = std::make_unique<TRailway>();
    }
    // A road along y = 100 from x = 0 to 400 with a surface 4 mm thick.
    void AddRoad(double from = 0, double length = 400)
    {
        TRailMetrics m;
        m.Gauge = 10;
        m.Scale = 100;
        m.SleeperWidth = 40;
        m.RailHeight = 4;
        m.IsPath = 1;
        Plan->AddRail(std::make_unique<TStraightRail>(QStringLiteral("Road"), QStringLiteral("R"), m, J(from, 100, 0),
                                                      length, false));
    }
    const TFigAcc &AddFigure(double x, double y, bool vehicle, float elevation = 0)
    {
        auto f = Accessory(x, y, vehicle);
        f->SetElevation(elevation);
        const TFigAcc &ref = *f;
        Plan->AddFigure(std::move(f), true);
        return ref;
    }
    std::unique_ptr<TRailway> Plan;
};

TEST_F(TFittingTest, LiftsToTheMeanOfTheFourSurroundingHeights)
{
    // Rows 10 and 11 at 10 and 30, cells alike, so the four heights around (105, 55) are 10, 10, 30, 30
    // in one direction; on a grid of heights 10, 20, 30, 40 the mean is 25.
    TTerrain t = Ramp(*Plan, [](int row) { return float(row); });
    t.TerrainGrid[10][5].Height = 10;
    t.TerrainGrid[11][5].Height = 20;
    t.TerrainGrid[10][6].Height = 30;
    t.TerrainGrid[11][6].Height = 40;
    const TFigAcc &standing = AddFigure(105, 55, false);
    const TFigAcc &raised = AddFigure(105, 55, false, 5);
    const TFigAcc &offGrid = AddFigure(-50, 55, false);
    const TFittedAccessories fitted = FitAccessoryFiguresToTerrain(*Plan, t);
    EXPECT_FLOAT_EQ(fitted.at(&standing).ExtraHeight, 25);
    EXPECT_FLOAT_EQ(fitted.at(&raised).ExtraHeight, 0) << "a figure above the ground keeps its height";
    EXPECT_FLOAT_EQ(fitted.at(&offGrid).ExtraHeight, 0) << "off the grid: the baseboard";
    EXPECT_FALSE(fitted.at(&standing).HasPitch);
    EXPECT_EQ(standing.ExtraHeight, 0) << "the plan's figure is not changed";

    // A grid built for another plan lifts nothing.
    TRailway other;
    t.Plan = &other;
    EXPECT_FLOAT_EQ(FitAccessoryFiguresToTerrain(*Plan, t).at(&standing).ExtraHeight, 0);
}

TEST_F(TFittingTest, RoadVehiclesAreLiftedByHalfTheSurfaceAndPitchedAlongTheSlope)
{
    struct Case {
        const char *Name;
        float (*Height)(int row);
        double RoadFrom, RoadLength;
        double X;
        float Lift, Pitch;
    };
    const double slope = std::acos(100 / std::sqrt(10100.0)) * 180 / 3.14159265358979323846;
    const Case cases[] = {
        // The rear lies 100 mm back along −X: 10 rows of 1 mm each.
        {"rear 10 mm higher", [](int row) { return float(100 - row); }, 0, 400, 255, 100 - 25.5f + 2, float(slope)},
        {"rear 10 mm lower", [](int row) { return float(row); }, 0, 400, 255, 25.5f + 2, -float(slope)},
        {"level ground", [](int) { return 7.0f; }, 0, 400, 255, 9, 0},
        // The rear falls off the grid (x < 0): it takes the front's ground height; the road still
        // reaches it, so the vehicle stays level.
        {"rear off the grid", [](int row) { return float(row); }, -200, 600, 55, 5.5f + 2, 0},
        // A rear off the road drops by the road lift only.
        {"rear off the road", [](int) { return 7.0f; }, 200, 200, 255, 9,
         -float(std::acos(100 / std::sqrt(10004.0)) * 180 / 3.14159265358979323846)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Plan = std::make_unique<TRailway>();
        AddRoad(c.RoadFrom, c.RoadLength);
        const TFigAcc &truck = AddFigure(c.X, 100, true);
        const TTerrain t = Ramp(*Plan, c.Height);
        const TFittedAccessory fit = FitAccessoryFiguresToTerrain(*Plan, t).at(&truck);
        EXPECT_NEAR(fit.ExtraHeight, c.Lift, 1e-4);
        EXPECT_TRUE(fit.HasPitch);
        EXPECT_NEAR(fit.Pitch, c.Pitch, 1e-3);
        EXPECT_EQ(truck.Records().front().TiltB, 0) << "fitting only computes; the scene build stores it";
    }
    // Without a road under it a vehicle is lifted to the ground and never pitched.
    Plan = std::make_unique<TRailway>();
    const TFigAcc &truck = AddFigure(255, 100, true);
    const TFittedAccessory fit = FitAccessoryFiguresToTerrain(*Plan, Ramp(*Plan, [](int row) { return float(row); })).at(&truck);
    EXPECT_FLOAT_EQ(fit.ExtraHeight, 25.5f);
    EXPECT_FALSE(fit.HasPitch);
}

} // namespace TerrainFittingTest
