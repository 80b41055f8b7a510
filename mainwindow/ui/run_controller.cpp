/** @file run_controller.cpp The power switch of the train simulation on the main window. */
#include "mainwindow/ui/run_controller.h"

#include <chrono>
#include <thread>

#include <QApplication>

#include "foundation/settings_rec.h"
#include "mainwindow/ui/main_window.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"

namespace RunControllerImpl {

class TSteadyRunClock final : public TRunClock {
public:
    int64_t Nanoseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void WaitProcessingEvents(int64_t nanoseconds) override
    {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<int64_t>(nanoseconds, 1000000)));
    }
};

} // namespace RunControllerImpl

std::unique_ptr<TRunClock> MakeSteadyRunClock()
{
    return std::make_unique<RunControllerImpl::TSteadyRunClock>();
}

TRunController::TRunController(TForm_Main &window, TTrainRunning &running, std::unique_ptr<TSoundManager> sound,
                               std::unique_ptr<TRunClock> clock)
    : Window(window), Running(running), SoundRef(sound ? std::move(sound) : MakeSoundManager(SoundFolder())),
      Clock(clock ? std::move(clock) : MakeSteadyRunClock())
{
    RunRef = std::make_unique<TTrainRun>(running.Plan, running.Stock, Settings, *SoundRef, *this);
    DrivingRef = std::make_unique<TTrainDriving>(running, SoundRef.get(), this);
    running.Run = RunRef.get();
    running.Driving = DrivingRef.get();
}

TRunController::~TRunController()
{
    Running.Run = nullptr;
    Running.Driving = nullptr;
}

void TRunController::AttachMainFrame() {}
void TRunController::AttachView3D(TF_TrainCtrl &, TRunView &view) { View3D = &view; }
void TRunController::DetachView3D() { View3D = nullptr; }
void TRunController::RunSimulation() {}
void TRunController::SwitchPowerOff() {}
float TRunController::FrameRate() const { return RunRef->FrameRate; }

int32_t TRunController::DrivenLocoIndex() const { return -1; }
void TRunController::ClickStop() {}
void TRunController::SetLocoButtonImage(int32_t, int32_t, bool) {}
void TRunController::ShowSpeed(float, float, double) {}
void TRunController::SelectCurrentLocoButton() {}
void TRunController::TrainMoved(TTrain &) {}
void TRunController::RouteChanged(TRail &) {}

bool TRunController::FrameIn3D(const TF_TrainCtrl &) const { return false; }
bool TRunController::SimulationCamera() const { return Views3D && Views3D->SimulationCamera(); }
void TRunController::HighlightLoco3D(int32_t index)
{
    if (Views3D)
        Views3D->HighlightLoco3D(index);
}
void TRunController::PlaceCabCamera(int32_t index)
{
    if (Views3D)
        Views3D->PlaceCabCamera(index);
}
void TRunController::ShowDrivingLights(TTrain &train)
{
    if (Views3D)
        Views3D->ShowDrivingLights(train);
}
void TRunController::PowerClicked(TF_TrainCtrl &frame) { TDrivingViews::PowerClicked(frame); }
void TRunController::SelectionChanged() {}
