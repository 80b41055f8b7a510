// Library files keep what vehicle parts need beyond a plan file's accessory lines: the motion values of
// wheels and rods and the per-scale list, each read back as written.
#include "layout/library_writer.h"

#include <gtest/gtest.h>

#include "layout/plan_reader.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"

namespace LibraryVehicleTagsTest {

// Writes a part as library text with LibraryPartText, reads it back with ReadPlanLines and
// compares the accessory's motion values and scale list with those put in. Writer and reader get
// the same metrics, at scale 1, so no change of scale comes between the two. The piece is looked
// at after the reader has reported success and exactly one piece, since the comparisons need it to
// exist.
TEST(LibraryVehicleTags, MotionValuesAndTheScaleListReadBackAsWritten)
{
    struct TCase {
        const char *name;
        uint8_t kind;
        TSpecData motion;   ///< as the reader gives it: the current angle 0
        const char *scaleList;
    };
    // The number of motion values goes with the kind: two for 0, four for 1, eight for 2 and
    // eleven for 3.
    const TCase cases[] = {
        {"turning wheel", 0, {872.66, 0}, ""},
        {"circling part", 1, {500, 300, 90, 0}, ""},
        {"crank with rod", 2, {1047.2, 300, 250, 90, 0, 2400, 5, 3}, ""},
        {"crank with rod, turn angle", 2, {10, 3, 3, 0, 0, 0, 0, 1}, ""},
        {"crank with clamped rod", 3, {1047.2, 300, 300, 0, 0, 2400, 0, 2, 8, 1, 0.1}, ""},
        {"clamped rod without an angle kind", 3, {1, 2, 3, 4, 0, 5, 6, 0, 1, 0, 0}, ""},
        {"scale list only", 0, {}, "OO>>HO G29>>I"},
        {"wheel with a scale list", 0, {100, 0}, "OO>>HO"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TRailMetrics metrics;
        metrics.Gauge = 1435;
        metrics.Scale = 1;
        TStraightRail part(QStringLiteral("Van"), QStringLiteral("V-1"), metrics, TJunctionPoint(), 6000, false);
        TRailAccessory r;
        InitRailAccessory(r);
        r.Name = QStringLiteral("Wheelset");
        r.Points = {TCoord{0, 0}};
        r.Scale = 1;
        r.MotionKind = c.kind;
        r.Motion = c.motion;
        r.ScaleList = QString::fromUtf8(c.scaleList);
        part.AddAccessoryGroup(r, false);

        TPlanReadOptions options;
        options.Mode = TPlanReadMode::Library;
        options.LibraryMetrics = metrics;
        TPlanReadTarget target;
        const QString text = LibraryPartText(part, metrics);
        const TPlanReadResult result = ReadPlanLines(PlanTextLines(text.toUtf8()), options, target);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString() << "\n" << text.toStdString();
        ASSERT_EQ(target.Pieces.size(), 1u);
        const TRailAccessory &back = target.Pieces.front()->GetAccessoryGroup(0).front();
        // Compared without a tolerance, so the text has to keep decimals such as 872.66 and 0.1 in
        // full.
        EXPECT_EQ(back.Motion, c.motion) << text.toStdString();
        // Without motion values the kind has nothing to describe and is not compared.
        if (!c.motion.empty()) {
            EXPECT_EQ(back.MotionKind, c.kind);
        }
        EXPECT_EQ(back.ScaleList, r.ScaleList);
    }
}

} // namespace LibraryVehicleTagsTest
