// The searches for a free end: the flex search and its tolerance test, and the snap grid, which must
// find exactly the pairs of the plan's own snap rule.
#include "editing/joint_snapping.h"

#include <random>

#include "editing/snap_index.h"
#include "editor_fixture.h"
#include "foundation/plan_preferences.h"

namespace JointSnappingTest {

using namespace RailwayTest;

TEST(JointWithinTolerance, LineDistanceAndCircularHeading)
{
    const TJunctionPoint p = At(0, 0, 0);
    struct Case {
        const char *name;
        TJunctionPoint f;
        TJunctionPoint q;
        bool within;
    };
    const Case cases[] = {
        {"on the line, facing back", At(50, 0, 180), At(10, 0, 0), true},
        {"beside the line within the distance", At(50, 1.9, 180), At(10, 0, 0), true},
        {"beside the line beyond it", At(50, 2.1, 180), At(10, 0, 0), false},
        {"facing the same way as the track", At(50, 0, 0), At(10, 0, 0), false},
        {"heading within the angle", At(50, 0, 181.5), At(10, 0, 0), true},
        {"heading beyond the angle", At(50, 0, 182.5), At(10, 0, 0), false},
        // The line points along 0°, the end's inward heading is 359.5°: 0.5° apart across 0°.
        {"headings on either side of 0°", At(50, 0, 179.5), At(10, 0, 0), true},
        {"a line upwards (heading 270)", At(0, -50, 90.5), At(0, -10, 0), true},
        {"p and q equal: only an end exactly on p", At(0, 0, 33), At(0, 0, 0), true},
        {"p and q equal, end elsewhere", At(1, 0, 180), At(0, 0, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JointWithinTolerance(c.f, p, 2, 2, c.q), c.within);
    }
}

using TFlexSearchTest = RailwayTest::TRailwayTest;

// The drawn track runs from (0, 0) towards +X; the remainder ends at (10, 0).
TEST_F(TFlexSearchTest, FindsTheNearestFittingFreeEnd)
{
    const auto wideTolerances = [this] {
        TDefPrefsRec prefs = Plan->Preferences();
        prefs.JoinDistanceTolerance = 4;
        prefs.JoinAngleTolerance = 4;
        Plan->SetPreferences(prefs);
    };
    wideTolerances();
    struct Case {
        const char *name;
        bool reduced;
        std::vector<TJunctionPoint> ends; ///< placements of straights whose joint 0 is the free end
        const TJunctionPoint *start;      ///< the start point, shown; none: hidden
        double foundX, foundY;            ///< Z = −1 expected when none
        bool found;
    };
    // A straight placed at (x, y) leaving at 180° has its free joint 0 at (x, y) facing 180 - back
    // along the drawn track - once placed: joint 0's outward direction is the placement's + 180.
    const TJunctionPoint facingOn = At(200, 0, 0), facingBack = At(200, 0, 180);
    const Case cases[] = {
        {"0.9 × the distance beside, tolerances in full", false, {At(200, 3.6, 0)}, nullptr, 200, 3.6, true},
        {"the same end with the reduced tolerances (√4 = 2)", true, {At(200, 3.6, 0)}, nullptr, 0, 0, false},
        {"within √4 with the reduced tolerances", true, {At(200, 1.9, 0)}, nullptr, 200, 1.9, true},
        {"the nearer of two ends", false, {At(300, 0, 0), At(200, 0, 0)}, nullptr, 200, 0, true},
        {"an end facing the same way as the drawn track", false, {}, &facingOn, 0, 0, false},
        {"the start point facing back", false, {}, &facingBack, 200, 0, true},
        {"equal distances: the first in the free-end list", false, {At(200, 0, 0)}, &facingBack, 200, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        wideTolerances();
        Settings.ReducedFlexJoinTolerances = c.reduced;
        for (const TJunctionPoint &at : c.ends)
            Plan->AddRail(std::make_unique<TStraightRail>("G1", "1", H0Metrics(), at, 50, false));
        if (c.start)
            Plan->SetFreePoint(c.start->X, c.start->Y, c.start->Direction, 0);
        const TJunctionPoint found = FindSnapJoint(*Plan, At(0, 0, 180), At(10, 0, 0));
        if (c.found) {
            EXPECT_NEAR(found.X, c.foundX, 1e-9);
            EXPECT_NEAR(found.Y, c.foundY, 1e-9);
            EXPECT_EQ(found.Owner == nullptr, c.start != nullptr);
        } else {
            EXPECT_EQ(found.Z, -1);
            EXPECT_EQ(found.Direction, 360);
            EXPECT_EQ(found.Owner, nullptr);
        }
        TearDown();
    }
}

// A seeded scatter of straights, some selected, dragged across the others: the grid gives the pairs of
// the plan's own rule, in its order, at several zooms.
TEST_F(TFlexSearchTest, SnapGridGivesThePlansOwnPairs)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0, 600);
    std::uniform_int_distribution<int> heading(0, 7);
    for (int i = 0; i < 300; ++i)
        Plan->AddRail(Straight(place(random), place(random), heading(random) * 45.0, 60));
    Plan->ReconnectAll(false);
    for (int i = 0; i < 300; i += 7)
        Plan->SetRailSelected(i, true);
    Plan->SetFreePoint(300, 300, 90, 0);
    size_t pairsSeen = 0;
    for (double zoom : {0.5, 1.0, 3.0}) {
        TPlanView view;
        view.Zoom = zoom;
        view.OffsetX = 20;
        TSnapIndex index;
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(step);
            for (int i = 0; i < 300; i += 7)
                Plan->GetRail(i)->MoveBy(float(step % 2 ? 13 : -7), float(step % 3 ? 5 : -11));
            TJunctionPoints expected, ends, found;
            Plan->FindSnapPairs(view, expected);
            Plan->GetSelectionEnds(true, ends);
            index.FindPairs(*Plan, view, ends, found);
            ASSERT_EQ(found.size(), expected.size());
            for (size_t k = 0; k < found.size(); ++k) {
                EXPECT_EQ(found[k].Owner, expected[k].Owner);
                EXPECT_EQ(found[k].X, expected[k].X);
                EXPECT_EQ(found[k].Y, expected[k].Y);
            }
            pairsSeen += found.size();
        }
    }
    EXPECT_GT(pairsSeen, 0u);
}

} // namespace JointSnappingTest
