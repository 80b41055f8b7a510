// The locomotive list keeps its order for the whole mode: a locomotive's index names its button, its
// engine sound and its marker, so coupling, uncoupling, undo, redo and the run's repairs (which put copies
// in place of the cars) must not hand one locomotive's index to another. New locomotives come after the
// others; deleted ones leave no gap. Every stored, undone or redone step is a change of the plan the trains
// stand on.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/run_mode.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "layout/railway_observer.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "tests/layout/fake_railway_observer.h"
#include "tests/simulation/stock_fixture.h"

namespace LocoOrderTest {

using namespace StockTest;

/** Records the plan's notices. */
class TPlanNotices : public TFakeRailwayObserver {
public:
    std::vector<uint32_t> Edited;
    void PlanEdited(uint32_t parts) override
    {
        TFakeRailwayObserver::PlanEdited(parts);
        Edited.push_back(parts);
    }
};

class TLocoOrderTest : public TStockTest {
protected:
    TRailway Plan;
    TPlanNotices Notices;
    TRollingStock Stock{ProgramRunMode(), &Plan};
    TStraightRail *Piece = nullptr;

    void SetUp() override
    {
        TStockTest::SetUp();
        Piece = Track.Straight(J(0, 0, 0), 3000);
        Plan.SetObserver(&Notices);
    }
    void TearDown() override
    {
        Plan.SetObserver(nullptr);
        TStockTest::TearDown();
    }
    /** Adds a train of the named cars (a name starting with "L" is a locomotive) at the distance. */
    TTrain &AddTrain(std::initializer_list<const char *> names, double distance)
    {
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const char *name : names) {
            TCarSpec spec;
            spec.Name = QString::fromLatin1(name);
            spec.MaxSpeed = name[0] == 'L' ? 100 : 0;
            train->AddCar(MakeCar(spec), 1);
        }
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(Piece, 0, distance, false));
        EXPECT_TRUE(train->Compute());
        TTrain &added = *train;
        Stock.AddTrain(std::move(train));
        return added;
    }
    /** The names of the locomotives in list order. */
    std::vector<QString> Locos() const
    {
        std::vector<QString> names;
        for (int32_t i = 0; i < Stock.LocoCount(); ++i)
            names.push_back(Stock.GetLoco(i)->Name);
        return names;
    }
    static std::vector<QString> Names(std::initializer_list<const char *> names)
    {
        std::vector<QString> list;
        for (const char *n : names)
            list.push_back(QString::fromLatin1(n));
        return list;
    }
};

TEST_F(TLocoOrderTest, LocomotivesKeepTheirPlacesThroughCouplingUncouplingUndoAndRepairs)
{
    TTrain &standing = AddTrain({"LTank", "Van"}, 600);
    TTrain &running = AddTrain({"LDiesel"}, 1500);
    Stock.RebuildLocoList();
    Stock.SaveUndo();
    ASSERT_EQ(Locos(), Names({"LTank", "LDiesel"}));

    // The diesel's train takes the standing train's cars; the emptied train, listed first, goes.
    running.Couple(standing, true, false, true);
    ASSERT_TRUE(running.Compute());
    Stock.DeleteTrain(0);
    ASSERT_EQ(running.GetCar(0)->Name, QStringLiteral("LDiesel")) << "the diesel leads the train now";
    EXPECT_EQ(Locos(), Names({"LTank", "LDiesel"})) << "coupled";

    // Uncoupled behind the diesel: the tank locomotive's part is a new train after it.
    ASSERT_NE(Stock.SplitTrain(0, 0), nullptr);
    Stock.RebuildLocoList();
    EXPECT_EQ(Locos(), Names({"LTank", "LDiesel"})) << "uncoupled";
    Stock.SaveUndo();

    // The run's repair puts copies of two trains back.
    Stock.SaveTrainPair(0, 1);
    Stock.RestoreTrainPair(0, 1);
    EXPECT_EQ(Locos(), Names({"LTank", "LDiesel"})) << "repaired";

    Stock.Undo();
    EXPECT_EQ(Locos(), Names({"LTank", "LDiesel"})) << "undone";
    Stock.Redo();
    EXPECT_EQ(Locos(), Names({"LTank", "LDiesel"})) << "redone";

    // A deleted locomotive leaves no gap; a new one comes last.
    Stock.GetLoco(0)->SetSelected(true);
    Stock.DeleteSelected(true);
    EXPECT_EQ(Locos(), Names({"LDiesel"})) << "deleted";
    AddTrain({"LShunter"}, 2500);
    Stock.RebuildLocoList();
    EXPECT_EQ(Locos(), Names({"LDiesel", "LShunter"})) << "placed";
    ASSERT_EQ(Stock.LocoIdentities().size(), 2u);
    EXPECT_EQ(Stock.LocoIdentities()[1], Stock.GetLoco(1)->Id);
}

TEST_F(TLocoOrderTest, EveryStoredUndoneOrRedoneStepIsAChangeOfThePlan)
{
    AddTrain({"LDiesel"}, 600);
    Stock.RebuildLocoList();
    Stock.SaveUndo();
    EXPECT_EQ(Notices.PlanChangedCount, 0) << "the first step is the state the trains were read in";
    const struct {
        const char *Step;
        void (*Act)(TRollingStock &);
        int Changes; ///< a run that moved nothing is no change
    } steps[] = {
        {"stored", [](TRollingStock &s) { s.SaveUndo(); }, 1},
        {"undone", [](TRollingStock &s) { s.Undo(); }, 1},
        {"redone", [](TRollingStock &s) { s.Redo(); }, 1},
        {"run end", [](TRollingStock &s) { ASSERT_TRUE(s.GetTrain(0)->Move(10)); s.StoreRunEnd(); }, 1},
        {"run end, nothing moved", [](TRollingStock &s) { s.StoreRunEnd(); }, 0},
        // The file gives no train direction back (a train read starts at +1): turning it alone is no change.
        {"run end, the train's direction turned",
         [](TRollingStock &s) { s.GetTrain(0)->SetDirection(-s.GetTrain(0)->Direction); s.StoreRunEnd(); }, 0},
        {"run end, the locomotive set to drive the other way",
         [](TRollingStock &s) { s.GetLoco(0)->SetDriveDirection(-s.GetLoco(0)->DriveDirection); s.StoreRunEnd(); }, 1},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Step);
        Notices.PlanChangedCount = 0;
        Notices.Edited.clear();
        step.Act(Stock);
        EXPECT_EQ(Notices.PlanChangedCount, step.Changes);
        ASSERT_EQ(Notices.Edited.size(), size_t(step.Changes));
        if (step.Changes > 0) {
            EXPECT_EQ(Notices.Edited[0], TPlanPart::Trains);
        }
    }
}

} // namespace LocoOrderTest
