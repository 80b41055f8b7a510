#pragma once
/** @file update_download_windows.h The windows of an update download: the save dialog that asks where the
 *  file goes, and the completion window, which offers the file's folder and never runs the file. */
#include <QString>

#include "mainwindow/update_checker.h"

class QWidget;
class TMessageFormEx;

/** Rearranges a Yes/No/Cancel message box built by CreateMessageFormEx into the completion window of a
 *  download: caption "$DownloadComplete", No becomes "Open folder" at the left and the default button,
 *  Cancel becomes "Close" at the right; Yes, which would run the file, is left out. */
void SetupDownloadCompleteDialog(TMessageFormEx &form);

/** The real save dialog and completion window, owned by the main window's shell wiring. */
class TUpdateDownloadWindows : public IUpdateDownloadWindows {
public:
    /** @param parent the window that owns the dialogs (not owned) */
    explicit TUpdateDownloadWindows(QWidget *parent) : Parent(parent) {}

    /** Shows the save dialog titled "Download" in the user's download folder, with filters for the
     *  package and archive kinds of Linux and for all files; overwriting asks first. */
    QString AskTargetFile(const QString &proposedName) override;
    /** Shows the completion window modally. */
    TDownloadCompleteChoice ShowDownloadComplete(const QString &message) override;

private:
    QWidget *Parent = nullptr;
};
