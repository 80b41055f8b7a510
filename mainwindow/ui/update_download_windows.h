#pragma once
/** @file update_download_windows.h The windows of an update download: the save dialog that asks where the
 *  file goes, and the completion window, which offers the file's folder and never runs the file. */
#include <QString>

#include "mainwindow/update_checker.h"

class TForm_Main;
class TMessageFormEx;

/** Rearranges a Yes/No/Cancel message box built by CreateMessageFormEx into the completion window of a
 *  download: caption "$DownloadComplete", No becomes "Open folder" at the left and the default button,
 *  Cancel becomes the close caption without its accelerator marks ("Close" when empty) at the right; Yes,
 *  which would run the file, is left out. */
void SetupDownloadCompleteDialog(TMessageFormEx &form, const QString &closeCaption);

/** The real save dialog and completion window, owned by the main window's shell wiring. */
class TUpdateDownloadWindows : public IUpdateDownloadWindows {
public:
    /** @param window the window that owns the dialogs (not owned); its 3D viewer's close caption is the
     *  completion window's */
    explicit TUpdateDownloadWindows(TForm_Main &window) : Window(window) {}

    /** Shows the save dialog titled "Download" in the user's download folder, with filters for the
     *  package and archive kinds of Linux and for all files; overwriting asks first. */
    QString AskTargetFile(const QString &proposedName) override;
    /** Shows the completion window modally. */
    TDownloadCompleteChoice ShowDownloadComplete(const QString &message) override;

private:
    TForm_Main &Window;
};
