#pragma once
/** @file recording_run_hooks.h What a run does to the windows, recorded: the test fake of the run's hooks
 *  that every run test without a window uses. */
#include <cstdint>
#include <vector>

#include "simulation/train_run.h"

namespace StockTest {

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
    int32_t Reselected = 0;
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
    void SelectCurrentLocoButton() override { ++Reselected; }
    void TrainMoved(TTrain &train) override { MovedIn3D.push_back(&train); }
    void RouteChanged(TRail &piece) override { RoutesShown.push_back(&piece); }
};

} // namespace StockTest
