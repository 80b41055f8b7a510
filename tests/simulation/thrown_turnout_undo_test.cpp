// A turnout that a vehicle throws is a change of the plan it lies in: the plan is told, so the next undo
// step holds the new route (the snapshot check passes), the plan counts as changed, and undo brings the
// old route back. The plan is the one the vehicle's train names for its walks.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "layout/railway.h"
#include "tests/layout/fake_railway_observer.h"
#include "simulation/train.h"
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
    TFakeRailwayObserver changes;
    plan.SetObserver(&changes);

    // A car trailing from the branch throws the turnout on its way through.
    Settings.AutoThrowSwitches = true;
    const TRouteWalkReport report{&plan, nullptr};
    auto train = std::make_unique<TTrain>(QString(), QString());
    train->Walk = &report;
    train->AddCar(MakeCar({.Length = 60}), 1);
    TRailcar *car = train->GetCar(0);
    ASSERT_TRUE(car->PlaceOnRail(branch, 0, 30, false));
    // The occupied marks are the run loop's scratch, cleared before every frame.
    for (TRail *piece : {static_cast<TRail *>(a), static_cast<TRail *>(turnout), static_cast<TRail *>(branch)})
        piece->Marked = 0;
    ASSERT_TRUE(car->Move(false, 330));
    ASSERT_EQ(plan.ReadRail(turnoutIndex).ActiveRoute, 1);
    EXPECT_EQ(changes.PlanChangedCount, 1) << "the plan counts as changed";
    train.reset();

    EXPECT_NO_THROW(plan.PushUndo()) << "the thrown turnout was reported to the plan";
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.ReadRail(turnoutIndex).ActiveRoute, 0);
    plan.SetObserver(nullptr);
}

} // namespace ThrownTurnoutUndoTest
