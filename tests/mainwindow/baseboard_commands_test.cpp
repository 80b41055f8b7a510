// Tests of the baseboard commands: the rectangle round the plan, deleting and inserting a corner, each
// with one undo step, and the corner's status text.
#include <memory>

#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/baseboard_commands.h"
#include "tests/track/joint_record.h"
#include "track/straight_rail.h"

namespace BaseboardCommandsTest {

// Calls the baseboard commands directly on a plan, without a window, and reads back the outline,
// its selection and the undo top. A corner is named by its index, and an edge by the index of the
// corner it starts from. Each test gets a new plan whose undo stack already holds one state, so
// steps are counted as differences from a top read just before the command.
class TBaseboardCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        ResetPlanPreferences();
        ResetRailwayGlobals();
        Plan = std::make_unique<TRailway>();
        Plan->PushUndo();
    }
    // The status test ends with inches switched on, which must not reach the next test.
    void TearDown() override { ResetSettings(); }
    std::unique_ptr<TRailway> Plan;
};

TEST_F(TBaseboardCommandsTest, RectangleRoundThePlanGrownByTheWidestTrack)
{
    MakeBaseboardRectangle(*Plan);
    EXPECT_EQ(Plan->Baseboard().PointCount(), 0) << "an empty plan only clears the outline";

    TRailMetrics m;
    m.Gauge = 16.5;
    // Wider than the gauge, so this value sets the margin round the plan: 30.4 rounds to 30.
    m.SleeperWidth = 30.4f;
    Plan->AddRail(std::make_unique<TStraightRail>(QStringLiteral("G"), QStringLiteral("1"), m, TrackTest::J(100, 200, 0),
                                                  500.0, false));
    float minX, maxX, minY, maxY;
    Plan->GetExtents(minX, maxX, minY, maxY, true, false);
    const int32_t top = Plan->UndoTop();
    MakeBaseboardRectangle(*Plan);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    // Extents and margin are rounded separately and then combined. The corners run from the
    // smallest x and y along x first, and the comparison depends on that order. For the left side
    // this gives 100 - 30 = 70.
    const TPoints expected = {{DRound(minX) - 30, DRound(minY) - 30}, {DRound(maxX) + 30, DRound(minY) - 30},
                              {DRound(maxX) + 30, DRound(maxY) + 30}, {DRound(minX) - 30, DRound(maxY) + 30}};
    EXPECT_EQ(Plan->Baseboard().GetPoints(), expected);
    EXPECT_EQ(expected[0].X, 70) << "the piece starts at x = 100";
}

TEST_F(TBaseboardCommandsTest, DeleteAndInsertACornerSelectTheOutline)
{
    {
        TPlanEdit edit(*Plan);
        edit.Baseboard().SetPoints({{0, 0}, {1000, 0}, {1000, 800}, {0, 800}});
        edit.Keep();
    }
    Plan->SelectBaseboardCorner(2);
    const int32_t top = Plan->UndoTop();
    // Removes (1000, 800), the selected corner. No corner stays selected, which is shown by -1,
    // but the outline as a whole does.
    DeleteBaseboardPoint(*Plan, 2);
    EXPECT_EQ(Plan->Baseboard().PointCount(), 3);
    EXPECT_TRUE(Plan->Baseboard().Selected);
    EXPECT_EQ(Plan->Baseboard().SelectedPoint, -1);
    EXPECT_EQ(Plan->UndoTop(), top + 1);

    // Edge 0 runs from (0, 0) to (1000, 0), so the new corner goes in behind corner 0 and gets
    // index 1. The point is taken as given and not moved onto the edge: y stays -50.
    const std::optional<TPoint> corner = InsertBaseboardPoint(*Plan, 0, {500, -50});
    ASSERT_TRUE(corner.has_value());
    EXPECT_EQ(*corner, (TPoint{500, -50}));
    EXPECT_EQ(Plan->Baseboard().SelectedPoint, 1);
    EXPECT_EQ(Plan->Baseboard().PointCount(), 4);
    EXPECT_EQ(Plan->UndoTop(), top + 2);
    // Four corners give the edges 0 to 3. For edge 7 the result is empty and the outline keeps its
    // four corners.
    EXPECT_FALSE(InsertBaseboardPoint(*Plan, 7, {1, 1}).has_value()) << "no such edge";
    EXPECT_EQ(Plan->Baseboard().PointCount(), 4);

    ASSERT_TRUE(Plan->Undo());
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->Baseboard().PointCount(), 3);
}

TEST_F(TBaseboardCommandsTest, CornerStatusInDisplayUnits)
{
    struct Case {
        bool Mm;
        const char *Text;
    };
    // Millimetres show one decimal and inches two: 254 / 25.4 = 10.00 and -12 / 25.4 = -0.472,
    // shown as -0.47.
    for (const Case &c : {Case{true, "254.0; -12.0"}, Case{false, "10.00; -0.47"}}) {
        SCOPED_TRACE(c.Mm);
        Settings.UnitsMm = c.Mm;
        ApplyUnitFactor();
        EXPECT_EQ(BaseboardCornerStatus({254, -12}).toStdString(), c.Text);
    }
}

} // namespace BaseboardCommandsTest
