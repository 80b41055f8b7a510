#pragma once
/** @file fake_plan_command_host.h The main window as the File commands see it: the file dialogs answer
 *  from a script and every call is recorded. */
#include <deque>

#include <QString>
#include <QStringList>

#include "mainwindow/plan_commands.h"

/** Records what the File commands ask of the main window; the dialogs' answers are scripted. */
class TRecordingPlanCommandHost : public TPlanCommandHost {
public:
    bool Busy = false;
    bool InTrainMode = false;
    std::deque<QString> OpenNames;  ///< answers of the open dialog, in order; used up: cancelled
    std::deque<QString> SaveNames;  ///< answers of the save dialog likewise
    QStringList SaveInitials;       ///< the names the save dialog started with
    QStringList InstalledPackages;
    QStringList RecentFiles;        ///< the recent list as last shown
    QString LastCaption;
    int PlanReplacedCount = 0;
    bool LastZoomToFit = false;
    int LayersWindowShown = -1;     ///< −1 never told, else the last show flag
    int PostOpenNotices = 0;
    int TrackHeightsShown = 0;      ///< times the track-heights display was switched on
    int EditCommandUpdates = 0;
    int MainWindowActivations = 0;
    QString LastStatus;
    bool AutoSaveRunning = false;
    int EventsProcessed = 0;
    bool OpenMark = false;          ///< the window's mark that a plan is being opened
    QList<bool> OpenMarks;          ///< every setting of the mark, in order
    QList<bool> WaitCursors;        ///< every showing and ending of the hourglass, in order

    bool IsBusy() const override { return Busy; }
    bool TrainMode() const override { return InTrainMode; }
    QString AskOpenFileName() override { return Take(OpenNames); }
    QString AskSaveFileName(const QString &initial) override
    {
        SaveInitials.append(initial);
        return Take(SaveNames);
    }
    void InstallExtensionPackage(const QString &fileName) override { InstalledPackages.append(fileName); }
    void RecentFilesChanged(const QStringList &files) override { RecentFiles = files; }
    void SetCaption(const QString &caption, const QString &) override { LastCaption = caption; }
    void PlanReplaced(TPlanReplacement replacement) override
    {
        ++PlanReplacedCount;
        LastZoomToFit = replacement != TPlanReplacement::New;
    }
    void ShowLayersWindow(bool show) override { LayersWindowShown = show ? 1 : 0; }
    void StartPostOpenNotices() override { ++PostOpenNotices; }
    void ShowTrackHeights() override { ++TrackHeightsShown; }
    void UpdateEditCommands() override { ++EditCommandUpdates; }
    void ActivateMainWindow() override { ++MainWindowActivations; }
    void SetStatusText(const QString &text) override { LastStatus = text; }
    QString StatusText() const override { return LastStatus; }
    void ShowWaitCursor(bool waiting) override { WaitCursors.append(waiting); }
    void SetAutoSaveTimer(bool running) override { AutoSaveRunning = running; }
    void ProcessEvents() override { ++EventsProcessed; }
    void SetOpenMark(bool opening) override
    {
        OpenMark = opening;
        OpenMarks.append(opening);
    }
    bool OpenInProgress() const override { return OpenMark; }

private:
    static QString Take(std::deque<QString> &names)
    {
        if (names.empty())
            return {};
        QString name = names.front();
        names.pop_front();
        return name;
    }
};
