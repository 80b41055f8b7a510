#pragma once
/** @file recording_driving_views.h What driving asks of the windows around the train control frame,
 *  recorded: the test fake of the driving's views. Without a run the power button only switches the
 *  frame's look, and the mode's power with it when the fake is given the mode. */
#include <cstdint>
#include <vector>

#include "foundation/run_mode.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"

namespace StockTest {

class TRecordingDrivingViews : public TDrivingViews {
public:
    TRunMode *Mode = nullptr;           ///< the power follows the frame's button; none: only the frame's look
    bool In3D = false;                  ///< what FrameIn3D answers
    bool CabCamera = false;             ///< what SimulationCamera answers
    int Refreshes = 0;                  ///< SelectionChanged calls
    int PowerClicks = 0;
    int Lights = 0;                     ///< ShowDrivingLights calls
    std::vector<int32_t> Marked3D, Cab; ///< HighlightLoco3D and PlaceCabCamera indexes

    bool FrameIn3D(const TF_TrainCtrl &) const override { return In3D; }
    bool SimulationCamera() const override { return CabCamera; }
    void HighlightLoco3D(int32_t index) override { Marked3D.push_back(index); }
    void PlaceCabCamera(int32_t index) override { Cab.push_back(index); }
    void ShowDrivingLights(TTrain &) override { ++Lights; }
    void SelectionChanged() override { ++Refreshes; }
    void PowerClicked(TF_TrainCtrl &frame) override
    {
        ++PowerClicks;
        frame.SB_PowerClick();
        if (Mode)
            Mode->SetPower(frame.PowerDown());
    }
};

} // namespace StockTest
