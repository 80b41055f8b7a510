#pragma once
/** @file fake_edit_command_host.h The one recording host of the Edit menu commands for tests: it answers
 *  from its fields, keeps a height target the way the editor does and records what the commands ask of
 *  the window. */
#include <QString>
#include <vector>

#include "mainwindow/edit_commands.h"

class TFakeEditCommandHost : public TEditCommandHost {
public:
    bool Busy = false;
    bool Train = false;
    bool AltDown = false;
    bool HeightTarget = false;    ///< a joint is picked for height editing
    bool HeightDeletable = false; ///< the picked joint's height would be deleted (numeric heights, above 0)
    int HeightTargetClears = 0;
    int HeightsDeleted = 0;
    std::vector<TTrainEdit> TrainEdits;
    std::vector<int32_t> FigureInfos; ///< the figures whose information was shown, in order
    int WheelsetInfos = 0;
    QString LastStatus;
    int Repaints = 0;
    int CommandUpdates = 0;
    int TrackHeightsShown = 0; ///< times the track-heights display was switched on

    bool IsBusy() const override { return Busy; }
    bool TrainMode() const override { return Train; }
    void RunTrainEdit(TTrainEdit command) override { TrainEdits.push_back(command); }
    bool IsAltDown() const override { return AltDown; }
    bool HasHeightTarget() const override { return HeightTarget; }
    bool DeleteHeightAtTarget() override
    {
        if (!HeightTarget || !HeightDeletable)
            return false;
        ++HeightsDeleted;
        return true;
    }
    void ClearHeightTarget() override
    {
        HeightTarget = false;
        ++HeightTargetClears;
    }
    void ShowFigureInfo(int32_t figure) override { FigureInfos.push_back(figure); }
    void ShowWheelsetInfo() override { ++WheelsetInfos; }
    void SetStatusText(const QString &text) override { LastStatus = text; }
    void Repaint() override { ++Repaints; }
    void UpdateEditCommands() override { ++CommandUpdates; }
    void ShowTrackHeights() override { ++TrackHeightsShown; }
};
