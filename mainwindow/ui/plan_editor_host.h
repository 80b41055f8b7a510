#pragma once
/** @file plan_editor_host.h The main window's side of the plan editor: menus and panels while a modal
 *  edit mode runs, the status bar's read-outs, the background picture's size and grip. */
#include <QAction>
#include <QPointer>

#include "editing/editor.h"

class TForm_Main;

/** What the plan editor asks of the main window, done on the window. */
class TPlanEditorHost : public TEditorHost {
public:
    explicit TPlanEditorHost(TForm_Main &window) : Window(window) {}

    void EnableMainMenu(bool enable, const QString &cancelText) override;
    void EnablePanels(bool enable) override;
    void EnableTopPanels(bool enable) override;
    void ShowFreePointInStatus() override;
    void UpdateEditCommands() override;
    bool BackgroundPictureSize(int32_t &width, int32_t &height) const override;
    bool IsOnBackgroundGrip(int32_t x, int32_t y) const override;
    void SelectTrackSection() override;
    void TextBoxShown(bool shown) override;
    // The key commands' side (defined with the window's key preview).
    bool FontBoxHasFocus() const override;
    bool IsCtrlPointsPanelVisible() const override;
    TPoint DrawingAreaSize() const override;
    void RunCommand(TEditorCommand command) override;
    void ScrollView(int32_t dx, int32_t dy, uint8_t shift) override;
    void ShowZoomFactor() override;
    void ShowCursorPosition() override;
    void SettingsChanged(bool drawFlags) override;
    void RulersToggled() override;
    void UnitsToggled() override;
    void TogglePaintState(bool backgroundPicture) override;
    bool ShowFigureProperties(int32_t figure) override;
    void ShowFigureInfo(int32_t figure) override;
    void ShowWheelsetInfo() override;
    QString BaseboardCaption() const override;
    QString BackgroundTitle() const override;
    // The height side (defined with the window's height tools).
    void SetJointHeight(uint8_t shift, double z) override;
    void ChangeSelectedTrackHeights(int32_t step) override;
    void ResetHeightsOfSelected() override;
    void SetHeightOfSelected() override;
    void ShowCtrlPointsPanel(const TCoord &point) override;
    void HideCtrlPointsPanel() override;
    // The toolbox's side (defined with the toolbox window).
    bool IsToolboxVisible() const override;
    void ShowFlexToolbox(bool drawing, const QString &remaining) override;
    void ToolboxBaseboardEntryEnded() override;
    void HideToolWindows() override;
    void RestoreToolWindows() override;
    // The driving's side with the power on (through the rolling stock's driving, when there is one): the
    // throttle is the current train control frame's, the same the frame's own knob and wheel move.
    void StepThrottle(int32_t step) override;
    void ShowSpeed() override;
    void SetDrivingDirection() override;
    void TurnCarsRound() override;
    void TakeLocoForControl(int32_t loco) override;
    void SelectCurrentLocoButton() override;
    /** Nothing: with the power on the run repaints the plan view every frame, which draws the turned table
     *  and the cars placed on it again. */
    void TurntableTurned(TRail &, int32_t, bool) override {}

    /** Shows what an editor event returned in the status bar. */
    void ShowResult(const TEditorResult &result);
    /** Returns the menu bar's item that shows a modal mode's cancel text ("MsgMenuItem_dntr_"); none
     *  before the first modal mode. */
    QAction *CancelItem() const { return Cancel; }

private:
    TForm_Main &Window;
    QPointer<QAction> Cancel;
};
