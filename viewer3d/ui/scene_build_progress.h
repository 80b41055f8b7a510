#pragma once
/** @file scene_build_progress.h The wait window as the scene and terrain builds see it, and the guard
 *  that keeps the main window from taking input while a scene is built (the build works on the plan as
 *  it was when it started, so nothing may change or free it meanwhile). */
#include <QObject>
#include <QPointer>
#include <QRect>

#include "viewer3d/scene_build.h"

class TForm_Wait;
class QWidget;

/** Shows a scene build's progress in the wait window; Esc there cancels the terrain build. While it
 *  lives, user input to the blocked window (the main window) is dropped; the wait window still takes
 *  its keys. */
class TWaitWindowProgress : public QObject, public TSceneBuildProgress {
public:
    /** @param blocked the window that takes no input during the build (none: nothing is blocked) */
    TWaitWindowProgress(TForm_Wait &wait, QWidget *blocked);
    ~TWaitWindowProgress() override;

    bool IsVisible() const override;
    void Show() override;
    void Close() override;
    QString Caption() const override;
    void SetCaption(const QString &text) override;
    void StartProgress(int maximum) override;
    void StepProgress() override;
    void WidenForTerrain() override;
    void RestoreGeometry() override;
    void ProcessMessages() override;
    bool Cancelled() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_Wait &Wait;
    QPointer<QWidget> Blocked;
    QRect SavedGeometry;      ///< the window before WidenForTerrain; empty: not widened
    int SavedPanelWidth = 0;  ///< its panel's width then
};
