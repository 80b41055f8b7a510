#pragma once
/** @file fake_editor_host.h The main window as the editor's tests and benches see it: every operation the
 *  editor asks is recorded by name, and the answers are fields a test sets. */
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "editing/editor.h"

/** Records what the editor asks of the main window. Derived test hosts add what their tests script. */
class TRecordingEditorHost : public TEditorHost {
public:
    std::vector<const char *> Asked; ///< the name of every operation asked, in order

    /** Returns how often the named operation was asked. */
    int Count(std::string_view name) const
    {
        return int(std::count_if(Asked.begin(), Asked.end(), [name](const char *n) { return name == n; }));
    }

    // ---- what the window shows, as the operations left it ----
    bool MenuEnabled = true;
    QString CancelText;
    bool PanelsEnabled = true;
    bool PartButtonsEnabled = true; ///< the part-button panel (EnablePanels only)
    int ToolWindowsHidden = 0;
    int ToolWindowsRestored = 0;
    int FreePointShown = 0;
    int TrackSectionSelected = 0;
    QStringList Commands;  ///< the commands run, by the window's names, in order
    QString FlexRemaining; ///< what the toolbox's remaining-length read-out shows last
    bool TextBoxOpen = false;

    // ---- the answers ----
    int32_t PictureWidth = 0, PictureHeight = 0; ///< the loaded background picture, pixels; 0: none
    TRect Grip{-1, -1, -1, -1};                   ///< pixels counted as the picture's grip
    bool ToolboxVisible = false;
    bool CtrlPanel = false;
    bool FontFocus = false;
    TPoint AreaSize;                                        ///< the drawing area, pixels
    QString BaseboardText = QStringLiteral("Baseboard");    ///< the baseboard read-outs' caption
    QString BackgroundText = QStringLiteral("Background");  ///< the background dialog's title

    void EnableMainMenu(bool enable, const QString &cancelText) override
    {
        Asked.push_back("EnableMainMenu");
        MenuEnabled = enable;
        CancelText = cancelText;
    }
    void EnablePanels(bool enable) override
    {
        Asked.push_back("EnablePanels");
        PanelsEnabled = enable;
        PartButtonsEnabled = enable;
    }
    void EnableTopPanels(bool enable) override
    {
        Asked.push_back("EnableTopPanels");
        PanelsEnabled = enable;
    }
    void HideToolWindows() override
    {
        Asked.push_back("HideToolWindows");
        ++ToolWindowsHidden;
    }
    void RestoreToolWindows() override
    {
        Asked.push_back("RestoreToolWindows");
        ++ToolWindowsRestored;
    }
    void TextBoxShown(bool shown) override
    {
        Asked.push_back("TextBoxShown");
        TextBoxOpen = shown;
    }
    bool IsToolboxVisible() const override { return ToolboxVisible; }
    void ShowFlexToolbox(bool drawing, const QString &remaining) override
    {
        Asked.push_back("ShowFlexToolbox");
        FlexRemaining = drawing ? remaining : QString();
    }
    void ToolboxBaseboardEntryEnded() override { Asked.push_back("ToolboxBaseboardEntryEnded"); }

    void ShowFigureInfo(int32_t) override { Asked.push_back("ShowFigureInfo"); }
    void ShowWheelsetInfo() override { Asked.push_back("ShowWheelsetInfo"); }
    void ShowFreePointInStatus() override
    {
        Asked.push_back("ShowFreePointInStatus");
        ++FreePointShown;
    }
    void UpdateEditCommands() override { Asked.push_back("UpdateEditCommands"); }
    void ShowZoomFactor() override { Asked.push_back("ShowZoomFactor"); }
    void ShowCursorPosition() override { Asked.push_back("ShowCursorPosition"); }
    QString BaseboardCaption() const override { return BaseboardText; }

    void HideCtrlPointsPanel() override { Asked.push_back("HideCtrlPointsPanel"); }
    void ShowCtrlPointsPanel(const TCoord &) override { Asked.push_back("ShowCtrlPointsPanel"); }
    bool IsCtrlPointsPanelVisible() const override { return CtrlPanel; }
    bool ShowFigureProperties(int32_t) override
    {
        Asked.push_back("ShowFigureProperties");
        return false;
    }

    bool BackgroundPictureSize(int32_t &width, int32_t &height) const override
    {
        width = PictureWidth;
        height = PictureHeight;
        return PictureWidth > 0;
    }
    bool IsOnBackgroundGrip(int32_t x, int32_t y) const override
    {
        return x >= Grip.Left && x <= Grip.Right && y >= Grip.Top && y <= Grip.Bottom;
    }
    QString BackgroundTitle() const override { return BackgroundText; }

    bool FontBoxHasFocus() const override { return FontFocus; }
    TPoint DrawingAreaSize() const override { return AreaSize; }
    void RunCommand(TEditorCommand command) override
    {
        Asked.push_back("RunCommand");
        Commands << QString::fromLatin1(EditorCommandId(command));
    }
    void SelectTrackSection() override
    {
        Asked.push_back("SelectTrackSection");
        ++TrackSectionSelected;
    }
    void ScrollView(int32_t, int32_t, uint8_t) override { Asked.push_back("ScrollView"); }
    void SettingsChanged(bool) override { Asked.push_back("SettingsChanged"); }
    void RulersToggled() override { Asked.push_back("RulersToggled"); }
    void UnitsToggled() override { Asked.push_back("UnitsToggled"); }
    void TogglePaintState(bool) override { Asked.push_back("TogglePaintState"); }

    void SetJointHeight(uint8_t, double) override { Asked.push_back("SetJointHeight"); }
    void ChangeSelectedTrackHeights(int32_t) override { Asked.push_back("ChangeSelectedTrackHeights"); }
    void ResetHeightsOfSelected() override { Asked.push_back("ResetHeightsOfSelected"); }
    void SetHeightOfSelected() override { Asked.push_back("SetHeightOfSelected"); }

    void StepThrottle(int32_t) override { Asked.push_back("StepThrottle"); }
    void SetDrivingDirection() override { Asked.push_back("SetDrivingDirection"); }
    void TurnCarsRound() override { Asked.push_back("TurnCarsRound"); }
    void ShowSpeed() override { Asked.push_back("ShowSpeed"); }

    // ---- the run's clicks ----
    void SelectCurrentLocoButton() override { Asked.push_back("SelectCurrentLocoButton"); }
    void TakeLocoForControl(int32_t) override { Asked.push_back("TakeLocoForControl"); }
    void TurntableTurned(TRail &, int32_t, bool) override { Asked.push_back("TurntableTurned"); }
};
