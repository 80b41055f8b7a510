/** @file train_mode.cpp The train-running mode on the main window. */
#include "mainwindow/ui/train_mode.h"

#include "mainwindow/ui/main_window.h"

TTrainMode::TTrainMode(TForm_Main &window) : QObject(&window), Window(window) {}
TTrainMode::~TTrainMode() = default;
void TTrainMode::EnterTrainRunningMode() {}
void TTrainMode::LeaveTrainRunningMode() {}
void TTrainMode::CheckSimulationTracks() {}
void TTrainMode::SB_CloseExtensionClick() {}
void TTrainMode::ChangeDirectionClick() {}
QString TTrainMode::CaptionPart() const { return {}; }
