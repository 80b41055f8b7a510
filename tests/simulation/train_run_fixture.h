#pragma once
/** @file train_run_fixture.h A train run over test track without a window: hooks that record what a frame
 *  shows, a recording sound manager, a plan, and the run at a fixed frame rate. */
#include <memory>
#include <vector>

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/train_run.h"
#include "tests/simulation/recording_run_hooks.h"
#include "tests/simulation/rolling_stock_fixture.h"

namespace TrainRunTest {

using namespace StockTest;

/** The run over the collection's trains at 50 frames per second. The test's own mode is open; the run's
 *  power follows the mode's (PowerOn after the mode's power went on, PowerOff after it went off). */
class TTrainRunTest : public TRollingStockTest {
protected:
    void SetUp() override
    {
        TRollingStockTest::SetUp();
        Run.FrameRate = 50;
    }
    void TearDown() override
    {
        if (Run.Powered())
            SwitchOff();
        TRollingStockTest::TearDown();
    }

    void SwitchOn()
    {
        Mode.SetPower(true);
        ASSERT_TRUE(Run.PowerOn());
    }
    void SwitchOff()
    {
        Mode.SetPower(false);
        Run.PowerOff();
    }

    /** One train step of train `index` as the frame runs it: occupied marks cleared first. */
    bool Step(int32_t index)
    {
        Track.ClearMarks();
        TFrameValues values;
        const TTrain *driven = Run.GetDrivenTrain();
        return Run.TrainStep(index, driven ? driven->Id : 0, values);
    }

    /** Returns the sound names started since the sound manager's record began. */
    std::vector<QString> Started() const { return Sound.SoundsStarted(); }

    TRailway Plan;
    TRecordingSoundManager Sound;
    TRecordingRunHooks Hooks;
    TTrainRun Run{Plan, Stock, Settings, Sound, Hooks};
};

} // namespace TrainRunTest
