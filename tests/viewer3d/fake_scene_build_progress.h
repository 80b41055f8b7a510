#pragma once
/** @file fake_scene_build_progress.h The wait window as the scene and terrain builds see it, recording
 *  what they showed; a test may have it cancel. */
#include <QString>

#include "viewer3d/scene_build.h"

/** Records what a build asked of the wait window and cancels once a step was shown, when asked to. */
class TRecordingSceneProgress : public TSceneBuildProgress {
public:
    bool Visible = false;
    bool CancelAfterFirstStep = false;
    int Shown = 0, Closed = 0, Steps = 0, Maximum = -1, Widened = 0, Restored = 0, MessagesProcessed = 0;
    QString Text = QStringLiteral("ready"); ///< the panel's caption

    bool IsVisible() const override { return Visible; }
    void Show() override
    {
        Visible = true;
        ++Shown;
    }
    void Close() override
    {
        Visible = false;
        ++Closed;
    }
    QString Caption() const override { return Text; }
    void SetCaption(const QString &text) override { Text = text; }
    void StartProgress(int maximum) override { Maximum = maximum; }
    void StepProgress() override { ++Steps; }
    void WidenForTerrain() override { ++Widened; }
    void RestoreGeometry() override { ++Restored; }
    void ProcessMessages() override { ++MessagesProcessed; }
    bool Cancelled() const override { return CancelAfterFirstStep && Steps > 0; }
};
