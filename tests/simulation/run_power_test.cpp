// Switching the run's power on and off: one silent engine source per locomotive, the sound's activation
// and master volume, crash marks cleared on cars without a locomotive, the run hearing of turnouts that
// vehicles throw; at power-off the speeds go to 0 and the run's positions become one undo step.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/railcar.h"
#include "tests/simulation/train_run_fixture.h"

namespace RunPowerTest {

using namespace TrainRunTest;

class TRunPowerTest : public TTrainRunTest {
protected:
    /** Trains [locomotive, car], [car], [locomotive, locomotive]: three locomotives. */
    void LayThree()
    {
        LayTrain(0, {{.MaxSpeed = 100}, {}});
        LayTrain(100, {{}});
        LayTrain(200, {{.MaxSpeed = 60}, {.MaxSpeed = 60}});
        Stock.RebuildLocoList();
    }

    /** Returns the calls of the named operation. */
    std::vector<TSoundCall> CallsOf(const char *name) const
    {
        std::vector<TSoundCall> calls;
        for (const TSoundCall &call : Sound.Calls)
            if (call.Name == QLatin1String(name))
                calls.push_back(call);
        return calls;
    }
};

// Every locomotive gets a looping engine source at volume 0, source i for locomotive i; the master
// volume is the settings' volume / 200 in 2D and / 100 in 3D; the sound is made active unless that is
// suppressed, and a failed activation is reported so that the window can warn.
TEST_F(TRunPowerTest, EngineSourcesAndTheSoundsActivation)
{
    LayThree();
    struct Case {
        const char *Name;
        bool View3D;
        bool Activate;
        bool Fails;
        int32_t Volume;
        float Master;
        bool Reported; // PowerOn's result
    };
    const Case cases[] = {
        {"2D", false, true, false, 80, 0.4f, true},
        {"3D", true, true, false, 80, 0.8f, true},
        {"3D, volume 50", true, true, false, 50, 0.5f, true},
        {"no device", false, true, true, 80, 0.4f, false},
        {"activation suppressed", false, false, true, 80, 0.4f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Sound.Calls.clear();
        Sound.ActivationFails = c.Fails;
        Settings.SoundVolume = c.Volume;
        Run.View3D = c.View3D;
        Mode.SetPower(true);
        EXPECT_EQ(Run.PowerOn(c.Activate), c.Reported);
        EXPECT_EQ(CallsOf("Activate").size(), c.Activate ? 1u : 0u);
        EXPECT_EQ(Sound.Active(), c.Activate && !c.Fails);
        ASSERT_EQ(CallsOf("ClearSources").size(), 1u);
        const std::vector<TSoundCall> sources = CallsOf("AddSource");
        ASSERT_EQ(sources.size(), 3u);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(sources[size_t(i)].Sound, QStringLiteral("el-motor-loud.wav"));
            EXPECT_EQ(sources[size_t(i)].Index, i);
            EXPECT_EQ(sources[size_t(i)].Value, 0);
            EXPECT_TRUE(sources[size_t(i)].Looping);
        }
        const std::vector<TSoundCall> master = CallsOf("SetMasterVolume");
        ASSERT_EQ(master.size(), 1u);
        EXPECT_FLOAT_EQ(master[0].Value, c.Master);
        EXPECT_EQ(CallsOf("SetListener").size(), 1u);
        SwitchOff();
        EXPECT_FALSE(Sound.Active());
    }
}

// Power-on forgets the vehicle placed last and clears the crash of trains without a locomotive; a crashed
// locomotive train stays crashed.
TEST_F(TRunPowerTest, PowerOnClearsCrashesOfCarsWithoutLocomotive)
{
    LayThree();
    for (int32_t i = 0; i < 3; ++i) {
        Stock.GetTrain(i)->Crashed = true;
        Stock.GetTrain(i)->CrashDirection = -1;
    }
    Stock.LastPlacedVehicle = Stock.GetTrain(1)->GetCar(0);
    SwitchOn();
    EXPECT_EQ(Stock.LastPlacedVehicle, nullptr);
    for (const int32_t i : {0, 2}) {
        EXPECT_TRUE(Stock.GetTrain(i)->Crashed);
        EXPECT_EQ(Stock.GetTrain(i)->CrashDirection, -1);
    }
    EXPECT_FALSE(Stock.GetTrain(1)->Crashed);
    EXPECT_EQ(Stock.GetTrain(1)->CrashDirection, 0);
}

// At power-off every train stands: speeds and targets 0.
TEST_F(TRunPowerTest, PowerOffStopsEveryTrain)
{
    LayThree();
    Stock.SaveUndo();
    SwitchOn();
    for (int32_t i = 0; i < 3; ++i) {
        Stock.GetTrain(i)->TargetSpeed = 10.0f * float(i + 1);
        ASSERT_TRUE(Step(i));
        ASSERT_GT(Stock.GetTrain(i)->Speed, 0);
    }
    SwitchOff();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Stock.GetTrain(i)->Speed, 0);
        EXPECT_EQ(Stock.GetTrain(i)->TargetSpeed, 0);
    }
    EXPECT_EQ(CallsOf("Deactivate").size(), 1u);
}

// The positions at the end of a run are one undo step: the first run after an edit stores a new step,
// the next run replaces it, the one after that stores a new one again; an edit in between always makes
// the next run store a new step. Undo goes back to where the trains stood before the run.
TEST_F(TRunPowerTest, TheRunsUndoStep)
{
    struct Case {
        const char *Events; // R a run that moves train 0, E an edit
        int32_t Steps;
    };
    const Case cases[] = {
        {"R", 1}, {"RR", 1}, {"RRR", 2}, {"RER", 3}, {"RRER", 3}, {"ERR", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Events);
        Stock.Clear();
        Stock.ClearUndo();
        LayThree();
        Stock.SaveUndo();
        std::vector<double> stored{Where(0)};
        for (const char *e = c.Events; *e; ++e) {
            if (*e == 'E') {
                MoveTrain(0, 2);
                Stock.SaveUndo();
                stored.push_back(Where(0));
                continue;
            }
            const bool replaces = Stock.RunStepSaved();
            SwitchOn();
            Stock.GetTrain(0)->TargetSpeed = 50;
            ASSERT_TRUE(Step(0));
            SwitchOff();
            if (replaces)
                stored.back() = Where(0);
            else
                stored.push_back(Where(0));
        }
        EXPECT_EQ(Stock.UndoCount(), c.Steps);
        ASSERT_EQ(int32_t(stored.size()), c.Steps + 1);
        for (int32_t k = c.Steps; k >= 0; --k) {
            SCOPED_TRACE(testing::Message() << "step " << k);
            EXPECT_NEAR(Where(0), stored[size_t(k)], 1e-6);
            Stock.Undo();
        }
    }
}

// While the power is on the run hears of every turnout a vehicle throws: silently, with its 3D arrows
// brought up to date, and the plan is told of the change. After power-off the run hears nothing more.
TEST_F(TRunPowerTest, TurnoutsThrownByVehiclesReachTheRunWhileThePowerIsOn)
{
    TTrack track;
    const TTurnoutTrack laid(track);
    TStraightArrowRail *turnout = laid.Turnout;
    TStraightRail *branch = laid.Branch;
    std::vector<TRail *> pieces;
    for (const std::unique_ptr<TRail> &p : track.Pieces)
        pieces.push_back(p.get());
    Plan.AppendRails(std::move(track.Pieces));
    const int32_t turnoutIndex = Plan.IndexOfRail(turnout);
    Plan.PushUndo();
    Settings.AutoThrowSwitches = true;

    // One car trailing from the branch through the turnout and back again.
    auto train = std::make_unique<TTrain>(QString(), QString());
    train->AddCar(MakeCar({.Length = 60}), 1);
    ASSERT_TRUE(train->GetCar(0)->PlaceOnRail(branch, 0, 30, false));
    TTrain &car = *train;
    Stock.AddTrain(std::move(train));
    const auto move = [&](double dist) {
        for (TRail *p : pieces)
            p->Marked = 0;
        return car.Move(dist);
    };

    Run.View3D = true;
    SwitchOn();
    ASSERT_TRUE(move(330));
    ASSERT_EQ(Plan.ReadRail(turnoutIndex).ActiveRoute, 1);
    EXPECT_EQ(Hooks.RoutesShown, std::vector<TRail *>({turnout}));
    EXPECT_TRUE(Started().empty()) << "a vehicle throws without sound";
    EXPECT_NO_THROW(Plan.PushUndo()) << "the thrown turnout was reported to the plan";

    SwitchOff();
    turnout->SetRoute(0);
    ASSERT_TRUE(car.GetCar(0)->PlaceOnRail(branch, 0, 30, false));
    ASSERT_TRUE(move(330));
    ASSERT_EQ(turnout->ActiveRoute, 1);
    EXPECT_EQ(Hooks.RoutesShown.size(), 1u);
}

} // namespace RunPowerTest
