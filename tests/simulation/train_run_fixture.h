#pragma once
/** @file train_run_fixture.h A train run over test track without a window: hooks that record what a frame
 *  shows, a recording sound manager, a plan, and the run at a fixed frame rate. */
#include <memory>
#include <vector>

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/train_run.h"
#include "tests/simulation/rolling_stock_fixture.h"

namespace TrainRunTest {

using namespace StockTest;

/** What a locomotive button was told to show. */
struct TButtonImage {
    int32_t Loco = -1;
    int32_t Image = -1;
    bool Red = false;
    bool operator==(const TButtonImage &) const = default;
};

/** Records every call of the run to the windows; `Driven` says which locomotive button is down. */
class TRecordingRunHooks : public TRunHooks {
public:
    int32_t Driven = -1;
    int32_t StopClicks = 0;
    std::vector<TButtonImage> Images;
    std::vector<float> ShownSpeeds;
    std::vector<TRail *> RoutesShown;
    std::vector<TTrain *> MovedIn3D;

    int32_t DrivenLocoIndex() const override { return Driven; }
    void ClickStop() override { ++StopClicks; }
    void SetLocoButtonImage(int32_t loco, int32_t image, bool redCaption) override
    {
        Images.push_back({loco, image, redCaption});
    }
    void ShowSpeed(float speed, float, double) override { ShownSpeeds.push_back(speed); }
    void TrainMoved(TTrain &train) override { MovedIn3D.push_back(&train); }
    void RouteChanged(TRail &piece) override { RoutesShown.push_back(&piece); }
};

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
