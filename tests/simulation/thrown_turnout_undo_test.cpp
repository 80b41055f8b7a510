// A turnout that a vehicle throws is a change of the plan it lies in: the plan is told, so the next undo
// step holds the new route (the snapshot check passes) and undo brings the old route back.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "layout/railway.h"
#include "switchwork/straight_arrow_rail.h"
#include "tests/simulation/stock_fixture.h"

namespace ThrownTurnoutUndoTest {

using namespace StockTest;

class TThrownTurnoutUndoTest : public TStockTest {};

TEST_F(TThrownTurnoutUndoTest, AThrownTurnoutIsOneUndoableChangeOfThePlan)
{
    // A straight, a turnout leaving it set straight on, and a piece on each of its far ends.
    TTrack track;
    const TTurnoutTrack laid(track);
    TStraightRail *a = laid.Approach;
    TStraightArrowRail *turnout = laid.Turnout;
    TStraightRail *branch = laid.Branch;

    TRailway plan;
    plan.AppendRails(std::move(track.Pieces));
    const int32_t turnoutIndex = plan.IndexOfRail(turnout);
    ASSERT_GE(turnoutIndex, 0);
    plan.PushUndo();
    SetRouteWalkPlan(&plan);

    // A car trailing from the branch throws the turnout on its way through.
    Settings.AutoThrowSwitches = true;
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 60});
    ASSERT_TRUE(car->PlaceOnRail(branch, 0, 30, false));
    // The occupied marks are the run loop's scratch, cleared before every frame.
    for (TRail *piece : {static_cast<TRail *>(a), static_cast<TRail *>(turnout), static_cast<TRail *>(branch)})
        piece->Marked = 0;
    ASSERT_TRUE(car->Move(false, 330));
    ASSERT_EQ(plan.ReadRail(turnoutIndex).ActiveRoute, 1);
    car.reset();

    EXPECT_NO_THROW(plan.PushUndo()) << "the thrown turnout was reported to the plan";
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.ReadRail(turnoutIndex).ActiveRoute, 0);
}

} // namespace ThrownTurnoutUndoTest
