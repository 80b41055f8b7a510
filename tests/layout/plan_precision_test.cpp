// A plan file opens the same whatever the width of the long double arithmetic of the machine that wrote
// it and of the one that reads it: a plan saved with x87 extended precision opens whole where that
// arithmetic is narrower (an emulator, another machine), and the other way round.
#include "tests/layout/plan_file_fixture.h"

#include <optional>

#include "tests/layout/railway_fixture.h"
#include "tests/narrow_long_double.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace PlanPrecisionTest {

using namespace PlanFileTest;

// Rows of linked straights and S-bends, the first row raised: positions, directions and heights with
// many decimals, as a large plan has them.
void LayRows(TRailway &plan)
{
    for (int row = 0; row < 3; ++row) {
        TJunctionPoint at = RailwayTest::At(0, row * 200.0, 0);
        for (int i = 0; i < 40; ++i) {
            std::unique_ptr<TRail> piece;
            if (i % 4 == 1 || i % 4 == 2)
                piece = std::make_unique<TCurvedRail>("R1", "2", RailwayTest::H0Metrics(), at, 360, 15,
                                                      uint8_t(i % 4 == 2), false);
            else
                piece = std::make_unique<TStraightRail>("G1", "1", RailwayTest::H0Metrics(), at, 230.93, false);
            if (row == 0)
                piece->SetAllHeights(12.5);
            at = piece->Joints.back();
            at.Owner = nullptr;
            at.Neighbour = nullptr;
            plan.AddRail(std::move(piece));
        }
    }
    plan.ReconnectAll(false);
}

TEST_F(TPlanFileTest, APlanOpensWholeWhateverTheWidthOfLongDoubleArithmetic)
{
    if (!KavroTest::TNarrowLongDouble::Available())
        GTEST_SKIP() << "this machine has no x87 precision control to narrow";
    LayRows(*Plan);
    for (bool narrowWriter : {false, true}) {
        SCOPED_TRACE(narrowWriter ? "written narrow, read wide" : "written wide, read narrow");
        const QString path = PathOf(QStringLiteral("rows.olph"));
        {
            std::optional<KavroTest::TNarrowLongDouble> narrow;
            if (narrowWriter)
                narrow.emplace();
            ASSERT_GT(SavePlanToFile(*Plan, path, false).Size, 0);
        }
        TRailway opened;
        Box.Shown.clear();
        TPlanReadResult read;
        {
            std::optional<KavroTest::TNarrowLongDouble> narrow;
            if (!narrowWriter)
                narrow.emplace();
            read = Shown(LoadPlanFromFile(opened, path, false));
        }
        EXPECT_TRUE(read.Ok) << read.Error.toStdString();
        EXPECT_TRUE(Box.Shown.empty()) << (Box.Shown.empty() ? "" : Box.Shown.front().Message.toStdString());
        ASSERT_EQ(opened.RailCount(), Plan->RailCount());
        for (int32_t i = 0; i < opened.RailCount(); ++i) {
            const TJunctionPoint &a = opened.ReadRail(i).Joints.at(1);
            const TJunctionPoint &b = Plan->ReadRail(i).Joints.at(1);
            EXPECT_NEAR(a.X, b.X, 1e-3) << "piece " << i;
            EXPECT_NEAR(a.Y, b.Y, 1e-3) << "piece " << i;
            EXPECT_EQ(a.Z, b.Z) << "piece " << i;
        }
    }
}

} // namespace PlanPrecisionTest
