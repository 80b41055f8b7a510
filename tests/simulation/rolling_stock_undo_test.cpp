/** @file rolling_stock_undo_test.cpp The rolling stock's undo history: 50 steps with the oldest dropped,
 *  redo steps cut by a new step, undo at the base step, run ends, the drag backup, and steps sharing the
 *  copies of trains that did not change. */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/simulation/rolling_stock_fixture.h"

namespace {

using namespace StockTest;

class TRollingStockUndoTest : public TRollingStockTest {
protected:
    // Three trains: a locomotive with a wagon, two wagons, one wagon.
    void LayThree()
    {
        LayTrain(0, {{.MaxSpeed = 80, .Name = QStringLiteral("Loco")}, {.Name = QStringLiteral("Wagon")}});
        LayTrain(500, {{}, {}});
        LayTrain(1000, {{}});
        Stock.RebuildLocoList();
    }
    // Starts over from no trains and no track: the three trains and the base step of their history.
    void StartWithThree()
    {
        Stock.ClearUndo();
        Stock.Clear();
        Track.Pieces.clear();
        LayThree();
        Stock.SaveUndo();
    }
    const TTrainCopies &StepTrains(int32_t index) const { return Stock.UndoStep(index).Trains; }
    int32_t SelectedCars() const
    {
        int32_t n = 0;
        for (int32_t t = 0; t < Stock.TrainCount(); ++t)
            n += Stock.GetTrain(t)->SelectedCarCount();
        return n;
    }
};

// After the base step and 50 further steps the base state is gone: step 0 holds the state after the
// first change, undo stops there and redo climbs back to the last.
TEST_F(TRollingStockUndoTest, FiftyStepsDropTheOldest)
{
    StartWithThree();
    const double start = Where(0);
    EXPECT_EQ(Notices.Changed, 0) << "the base step does not mark the plan";
    for (int k = 1; k <= 50; ++k) {
        MoveTrain(0, 1);
        Stock.SaveUndo();
    }
    EXPECT_EQ(Notices.Changed, 50);
    EXPECT_EQ(Stock.UndoCount(), 49);
    EXPECT_EQ(Stock.RedoCount(), 0);
    EXPECT_NEAR(Where(0), start - 50, 1e-6);
    for (int k = 0; k < 60; ++k)
        Stock.Undo();
    EXPECT_EQ(Stock.UndoCount(), 0);
    EXPECT_EQ(Stock.RedoCount(), 49);
    EXPECT_NEAR(Where(0), start - 1, 1e-6) << "step 0 holds the state after the first change";
    for (int k = 0; k < 60; ++k)
        Stock.Redo();
    EXPECT_NEAR(Where(0), start - 50, 1e-6);
    EXPECT_EQ(Stock.TrainCount(), 3);
    EXPECT_EQ(Stock.LocoCount(), 1);
}

// A step stored after undos removes the steps that could have been redone.
TEST_F(TRollingStockUndoTest, NewStepCutsTheRedoSteps)
{
    StartWithThree();
    const double start = Where(1);
    for (int k = 1; k <= 3; ++k) {
        MoveTrain(1, 10);
        Stock.SaveUndo();
    }
    Stock.Undo();
    Stock.Undo();
    EXPECT_EQ(Stock.RedoCount(), 2);
    EXPECT_NEAR(Where(1), start - 10, 1e-6);
    MoveTrain(1, -5);
    Stock.SaveUndo();
    EXPECT_EQ(Stock.UndoCount(), 2);
    EXPECT_EQ(Stock.RedoCount(), 0);
    Stock.Redo();
    EXPECT_NEAR(Where(1), start - 5, 1e-6) << "nothing to redo";
    EXPECT_TRUE(Stock.UndoStep(3).Trains.empty()) << "the cut steps are freed";
    Stock.Undo();
    EXPECT_NEAR(Where(1), start - 10, 1e-6);
}

// Undo at the base step keeps the present trains (even changes not stored) but still refreshes: the
// locomotive list, the vehicle buttons, the editor's pairs and the plan's saved mark.
TEST_F(TRollingStockUndoTest, UndoAtTheBaseStepOnlyRefreshes)
{
    StartWithThree();
    TTrain *first = Stock.GetTrain(0);
    MoveTrain(0, 7);
    const double moved = Where(0);
    LayTrain(1500, {{.MaxSpeed = 60}});
    const TCountingStockObserver notices0 = Notices;
    Stock.Undo();
    EXPECT_EQ(Stock.GetTrain(0), first);
    EXPECT_EQ(Where(0), moved);
    EXPECT_EQ(Stock.TrainCount(), 4);
    EXPECT_EQ(Stock.LocoCount(), 2) << "the new locomotive is listed";
    EXPECT_EQ(Notices.Changed, notices0.Changed + 1);
    EXPECT_EQ(Notices.Restored, notices0.Restored + 1);
    EXPECT_EQ(Notices.Buttons, notices0.Buttons + 1);
    Stock.Redo();
    EXPECT_EQ(Stock.GetTrain(0), first) << "nothing to redo either";
    EXPECT_EQ(Notices.Changed, notices0.Changed + 2);
}

// A base step of an empty layout undoes to no trains at all; the restored cars are never selected.
TEST_F(TRollingStockUndoTest, StepsRestoreTrainsUnselected)
{
    Stock.ClearUndo();
    Stock.SaveUndo();
    LayThree();
    Stock.CurrentPoint = 3;
    Stock.SelectAll();
    EXPECT_EQ(Stock.CurrentPoint, -1);
    Stock.CurrentPoint = 4;
    Stock.SaveUndo();
    Stock.Undo();
    EXPECT_EQ(Stock.TrainCount(), 0);
    EXPECT_EQ(Stock.LocoCount(), 0);
    EXPECT_EQ(Stock.CurrentPoint, -1);
    Stock.Redo();
    ASSERT_EQ(Stock.TrainCount(), 3);
    EXPECT_EQ(SelectedCars(), 0);
    EXPECT_EQ(Stock.CurrentPoint, 4);
    EXPECT_EQ(Stock.LocoCount(), 1);
    EXPECT_EQ(Stock.GetTrain(0)->GetCar(0)->Train, Stock.GetTrain(0)) << "restored cars name their train";
}

// Run ends store their positions: the first after an edit adds a step, the next replaces it, the one
// after adds again. Every run end happens with the power off.
TEST_F(TRollingStockUndoTest, RunEndsReplaceTheStepOfTheRunEndBefore)
{
    struct Case {
        const char *Events; // R a run end, E an edit
        int32_t Steps;      // undo count afterwards
    };
    const Case cases[] = {
        {"R", 1}, {"RR", 1}, {"RRR", 2}, {"RRRR", 2}, {"RER", 3}, {"RRER", 3}, {"ERR", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Events);
        StartWithThree();
        std::vector<double> stored{Where(2)};
        for (const char *e = c.Events; *e; ++e) {
            MoveTrain(2, 3);
            if (*e == 'R') {
                const bool replaces = Stock.RunStepSaved();
                Stock.StoreRunEnd();
                EXPECT_TRUE(Stock.RunStepSaved() != replaces);
                if (replaces)
                    stored.back() = Where(2);
                else
                    stored.push_back(Where(2));
            } else {
                Stock.SaveUndo();
                EXPECT_FALSE(Stock.RunStepSaved());
                stored.push_back(Where(2));
            }
        }
        EXPECT_EQ(Stock.UndoCount(), c.Steps);
        EXPECT_EQ(Stock.RedoCount(), 0);
        ASSERT_EQ(int32_t(stored.size()), c.Steps + 1);
        for (int32_t k = c.Steps; k >= 0; --k) {
            SCOPED_TRACE(testing::Message() << "step " << k);
            EXPECT_NEAR(Where(2), stored[size_t(k)], 1e-6);
            Stock.Undo();
        }
    }
}

// Replacing the base step does not mark the plan as changed; replacing a later one does.
TEST_F(TRollingStockUndoTest, ReplacingTheBaseStepLeavesThePlanMark)
{
    StartWithThree();
    MoveTrain(0, 2);
    Stock.ReplaceLastStep();
    EXPECT_EQ(Notices.Changed, 0);
    EXPECT_EQ(Stock.UndoCount(), 0);
    MoveTrain(0, 2);
    Stock.SaveUndo();
    MoveTrain(0, 2);
    Stock.ReplaceLastStep();
    EXPECT_EQ(Notices.Changed, 2);
    EXPECT_EQ(Stock.UndoCount(), 1);
}

// A step stored while the power is on leaves the run-end mark and the vehicle buttons alone; with the
// power off it clears the mark and brings the buttons up to date.
TEST_F(TRollingStockUndoTest, StepsWithThePowerOnKeepTheRunEndMark)
{
    StartWithThree();
    MoveTrain(0, 2);
    Stock.StoreRunEnd();
    ASSERT_TRUE(Stock.RunStepSaved());
    const int buttons = Notices.Buttons;
    Mode.SetPower(true);
    MoveTrain(0, 2);
    Stock.SaveUndo();
    EXPECT_TRUE(Stock.RunStepSaved());
    EXPECT_EQ(Notices.Buttons, buttons);
    EXPECT_EQ(Notices.Stored, 3);
    Mode.SetPower(false);
    Stock.SaveUndo();
    EXPECT_FALSE(Stock.RunStepSaved());
    EXPECT_EQ(Notices.Buttons, buttons + 1);
}

// The drag backup puts back the trains and the current end as they were, unselected, again and again,
// until it is freed; one taken of an empty layout changes nothing.
TEST_F(TRollingStockUndoTest, BackupIsRestoredUnselected)
{
    Stock.TakeBackup();
    EXPECT_FALSE(Stock.HasBackup());
    LayThree();
    Stock.RestoreBackup();
    EXPECT_EQ(Stock.TrainCount(), 3) << "an empty backup changes nothing";

    Stock.SelectAll();
    Stock.CurrentPoint = 2;
    Stock.TakeBackup();
    const double where = Where(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MoveTrain(1, 30);
        Stock.DeleteTrain(0);
        Stock.CurrentPoint = -1;
        Stock.RestoreBackup();
        ASSERT_EQ(Stock.TrainCount(), 3);
        EXPECT_NEAR(Where(1), where, 1e-6);
        EXPECT_EQ(SelectedCars(), 0);
        EXPECT_EQ(Stock.CurrentPoint, 2);
        EXPECT_EQ(Stock.LocoCount(), 1);
        EXPECT_EQ(Stock.GetLoco(0), Stock.GetTrain(0)->GetCar(0));
    }
    Stock.FreeBackup();
    Stock.DeleteTrain(2);
    Stock.RestoreBackup();
    EXPECT_EQ(Stock.TrainCount(), 2);
}

// Steps share the copy of every train that did not change since the step before, however the list
// moved; a train that changed gets a copy of its own.
TEST_F(TRollingStockUndoTest, StepsShareUnchangedTrains)
{
    StartWithThree();
    MoveTrain(1, 4);
    Stock.SaveUndo();
    ASSERT_EQ(StepTrains(1).size(), 3u);
    EXPECT_EQ(StepTrains(1)[0], StepTrains(0)[0]);
    EXPECT_NE(StepTrains(1)[1], StepTrains(0)[1]);
    EXPECT_EQ(StepTrains(1)[2], StepTrains(0)[2]);

    Stock.DeleteTrain(0);
    Stock.SaveUndo();
    ASSERT_EQ(StepTrains(2).size(), 2u);
    EXPECT_EQ(StepTrains(2)[0], StepTrains(1)[1]);
    EXPECT_EQ(StepTrains(2)[1], StepTrains(1)[2]);

    // Restored trains are equal to the step's copies, so the next step shares them again.
    Stock.Undo();
    Stock.SaveUndo();
    ASSERT_EQ(StepTrains(2).size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(StepTrains(2)[i], StepTrains(1)[i]) << "train " << i;

    // The backup shares with the present step as well.
    Stock.TakeBackup();
    MoveTrain(0, 2);
    Stock.RestoreBackup();
    Stock.SaveUndo();
    EXPECT_EQ(StepTrains(3)[0], StepTrains(2)[0]);
}

// Every change a copy keeps makes the train a changed one: undo brings back the train before the change
// and redo the one after it. A change the steps missed would come back from redo as the old train.
TEST_F(TRollingStockUndoTest, EveryKeptChangeIsStored)
{
    struct Case {
        const char *Name;
        std::function<void(TTrain &)> Change;
        std::function<std::string(const TTrain &)> Look;
    };
    auto distance = [](const TTrain &t) { return std::to_string(t.GetCar(0)->Distance); };
    const Case cases[] = {
        {"moved along the track", [this](TTrain &) { MoveTrain(0, 12); }, distance},
        {"car turned", [](TTrain &t) { t.GetCar(1)->SetOrientation(-1); },
         [](const TTrain &t) { return std::to_string(t.GetCar(1)->Orientation); }},
        {"lead car", [](TTrain &t) { t.LeadCar = 1; }, [](const TTrain &t) { return std::to_string(t.LeadCar); }},
        {"target speed", [](TTrain &t) { t.TargetSpeed = 25; },
         [](const TTrain &t) { return std::to_string(t.TargetSpeed); }},
        {"direction", [](TTrain &t) { t.SetDirection(-1); },
         [](const TTrain &t) { return std::to_string(t.Direction); }},
        {"car deleted", [](TTrain &t) { t.DeleteCar(1); },
         [](const TTrain &t) { return std::to_string(t.CarCount()); }},
        {"car added", [](TTrain &t) { t.AddCar(MakeCar(), 1); },
         [](const TTrain &t) { return std::to_string(t.CarCount()); }},
        {"coupler look", [](TTrain &t) { SetCouplerLook(t.GetCar(0)->RearCoupler.get(), true); },
         [](const TTrain &t) { return std::to_string(ShowsFreeLook(*t.GetCar(0)->RearCoupler)); }},
        {"body record", [](TTrain &t) { t.GetCar(0)->Body->GetAccessoryGroup(0)[0].Height = 33; },
         [](const TTrain &t) { return std::to_string(t.GetCar(0)->Body->GetAccessoryGroup(0)[0].Height); }},
        {"taken off the track", [](TTrain &t) { t.GetCar(1)->MoveBy(0, 40); },
         [](const TTrain &t) {
             return std::to_string(t.GetCar(1)->Body->Joints[0].Y) + (t.GetCar(1)->Rail ? " on" : " off");
         }},
        {"bogie angle", [](TTrain &t) { t.GetCar(0)->FrontBogieAngle = 3; },
         [](const TTrain &t) { return std::to_string(t.GetCar(0)->FrontBogieAngle); }},
        {"drive direction", [](TTrain &t) { t.GetCar(0)->SetDriveDirection(-1); },
         [](const TTrain &t) { return std::to_string(t.GetCar(0)->DriveDirection); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        StartWithThree();
        const std::string before = c.Look(*Stock.GetTrain(0));
        c.Change(*Stock.GetTrain(0));
        const std::string after = c.Look(*Stock.GetTrain(0));
        ASSERT_NE(before, after) << "the case changes what it looks at";
        Stock.SaveUndo();
        EXPECT_NE(StepTrains(1)[0], StepTrains(0)[0]);
        Stock.Undo();
        EXPECT_EQ(c.Look(*Stock.GetTrain(0)), before);
        Stock.Redo();
        EXPECT_EQ(c.Look(*Stock.GetTrain(0)), after);
    }
}

// A step's copy is freed when the last step that holds it goes: a train unchanged through every step
// lives as long as the history, the copies of a train that changed at every step leave one by one.
// The present trains are the collection's own: changing them after a step leaves the step as it was.
TEST_F(TRollingStockUndoTest, SharedCopiesAreFreedWithTheirLastStep)
{
    StartWithThree();
    const std::weak_ptr<const TTrain> still = StepTrains(0)[0];
    const std::weak_ptr<const TTrain> firstMoved = StepTrains(0)[1];
    for (int k = 1; k < TRollingStock::UndoDepth; ++k) {
        MoveTrain(1, 1);
        Stock.SaveUndo();
    }
    EXPECT_EQ(still.use_count(), TRollingStock::UndoDepth);
    EXPECT_EQ(firstMoved.use_count(), 1);
    const std::weak_ptr<const TTrain> lastMoved = StepTrains(Stock.UndoCount())[1];
    const double stored = lastMoved.lock()->GetCar(0)->Distance;
    MoveTrain(1, 1);
    EXPECT_EQ(lastMoved.lock()->GetCar(0)->Distance, stored) << "the step keeps its copy apart";
    Stock.SaveUndo();
    EXPECT_TRUE(firstMoved.expired()) << "dropped with the oldest step";
    EXPECT_FALSE(still.expired());
    Stock.Undo();
    MoveTrain(1, 5);
    EXPECT_EQ(lastMoved.lock()->GetCar(0)->Distance, stored) << "restored trains are copies";
    Stock.ClearUndo();
    EXPECT_TRUE(still.expired());
    EXPECT_TRUE(lastMoved.expired());
    EXPECT_EQ(Stock.TrainCount(), 3) << "clearing the history keeps the trains";
}

} // namespace
