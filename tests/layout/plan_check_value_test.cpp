// The check value an opened plan is compared with is summed piece by piece as the pieces are read; it
// must be the value of the pieces as they stand when the read ends, to the last bit: the lines after a
// definition (position, heights) still change its piece, and the holder of free accessory definitions
// can be made current again, and changed, after later pieces.
#include "tests/layout/plan_file_fixture.h"

#include <cstring>

#include "track/flex_rail.h"

namespace PlanCheckValueTest {

using namespace PlanFileTest;

// The check value of the pieces read, in plan order.
double ValueOf(const TPlanReadTarget &target)
{
    std::vector<const TRail *> pieces;
    for (const auto &piece : target.Pieces)
        pieces.push_back(piece.get());
    return TrackCheckValue(pieces);
}

// Whether two values are the same to the bit.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const QString Metrics = QStringLiteral("  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\n");
const QString Accessory =
    QStringLiteral("TRailAccessory|Tree|<TREE>|1|||0|0|0|[0;0]|1|1|1|0|0|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0\n");

TEST_F(TPlanFileTest, TheCheckValueOfAReadIsThatOfThePiecesItMade)
{
    const struct Case {
        const char *name;
        QString body;
        size_t pieces;
    } cases[] = {
        {"no pieces", QString(), 0},
        {"positions and heights after the definitions",
         QStringLiteral("TStraightRail|G1|1|100.123456789\n") + Metrics +
             QStringLiteral("  SP|12.3456|-7.5|33.3333|0\n  RH|1.25|4.75\n\n"
                            "TCurvedRail|C1|R1|360|30|0\n") +
             Metrics + QStringLiteral("  SP|-1000.0001|2000.1234|-45.5|0\n  RH|2.5|0\n\n"),
         2},
        {"free accessory definitions changed again after later pieces",
         QStringLiteral("!ObjDefs:\n") + Accessory + QStringLiteral("TStraightRail|G1|1|100\n") + Metrics +
             QStringLiteral("  SP|0|0|0|0\n\nTStraightRail|G1|1|77.7\n") + Metrics +
             QStringLiteral("  SP|100|0|0|0\n\n!ObjDefs:\n  SP|333.3333|-0.0001|12.5|0\n") + Accessory,
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanReadOptions options;
        TPlanReadTarget target;
        const TPlanReadResult result =
            Shown(ReadPlanLines(SplitPlanLines(PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\n") + c.body +
                                               QStringLiteral("TLES=1\n\n") + PlanEndLine + QStringLiteral("\n")),
                                options, target));
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        ASSERT_EQ(target.Pieces.size(), c.pieces);
        EXPECT_TRUE(SameBits(result.CheckValue, ValueOf(target))) << result.CheckValue << " " << ValueOf(target);
    }
}

// A saved plan of many pieces of several kinds reads back to the value its pieces give, and opens
// without the warning a changed file gets.
TEST_F(TPlanFileTest, ASavedPlanReadsBackToTheCheckValueOfItsPieces)
{
    for (int i = 0; i < 200; ++i)
        Plan->AddRail(Straight(i * 37.123456789, i * -11.987654321, i * 1.7, 50 + i * 0.3333333));
    auto flex = std::make_unique<TFlexRail>(QStringLiteral("F"), QStringLiteral("2"), TestMetrics(),
                                            Placement(5, -100, 10), 900, 300, false);
    flex->AddStraightSection(100.00049);
    flex->AddCurvedSection(1, false, 360.00049, 15.00004);
    flex->SetFinished(true);
    Plan->AddRail(std::move(flex));
    Plan->AddRail(Straight(-3, 4, 90, 12.5));
    const QString path = PathOf(QStringLiteral("saved.olph"));
    Save(path);

    TPlanReadOptions options;
    TPlanReadTarget target;
    const TPlanReadResult result = Shown(ReadPlanFile(path, options, target));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    ASSERT_EQ(target.Pieces.size(), 202u);
    EXPECT_TRUE(SameBits(result.CheckValue, ValueOf(target))) << result.CheckValue << " " << ValueOf(target);
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
}

} // namespace PlanCheckValueTest
