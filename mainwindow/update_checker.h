#pragma once
/** @file update_checker.h The update check as the user meets it: the manual check from the Help menu with
 *  its wait window and a message for every outcome, the silent automatic check of a description fetched by
 *  the daily background check, the offer of a newer version and the download of the file it names to a
 *  place the user chooses. Nothing downloaded is ever run: the user is offered its folder. */
#include <atomic>
#include <functional>

#include <QObject>
#include <QString>

#include "mainwindow/update_check.h"
#include "platform/download.h"

/** The wait window as the check uses it; the main window hands in the real one, tests a scripted one. */
class IUpdateWaitDisplay {
public:
    virtual ~IUpdateWaitDisplay() = default;
    /** Remembers the window's text, shows it with this text (and a progress bar at 0 when asked). */
    virtual void Begin(const QString &text, bool progressBar) = 0;
    /** Sets the progress bar, 0–100. */
    virtual void SetPercent(int percent) = 0;
    /** Returns false once the user has hidden or cancelled the window: the running fetch then stops. */
    virtual bool Running() const = 0;
    /** Hides the window and puts its remembered text back. */
    virtual void End() = 0;
};

/** What the user chose in the completion window of a download. */
enum class TDownloadCompleteChoice {
    Close,      ///< "Close", Esc or the close box
    OpenFolder, ///< "Open folder"
};

/** The windows of the download; the main window hands in the real ones, tests scripted ones. */
class IUpdateDownloadWindows {
public:
    virtual ~IUpdateDownloadWindows() = default;
    /** Asks where to save the download with the save dialog, proposing the file name.
     *  @return the chosen file, empty when the user cancelled */
    virtual QString AskTargetFile(const QString &proposedName) = 0;
    /** Shows the completion window with the message. */
    virtual TDownloadCompleteChoice ShowDownloadComplete(const QString &message) = 0;
};

/** Returns the policy of every fetch of the update description: HTTPS, its time-out and size limit. */
TFetchPolicy UpdateFetchPolicy();

/** Returns the policy of the download of an offered file: the description's rules (its time-out counted
 *  from the last data received) with a size limit fit for an installer. */
TFetchPolicy UpdateDownloadPolicy();

/** Returns the error a check shows for an address the fetch policy refuses: only https:// is taken. */
QString UnsafeUpdateAddressText(const QString &address);

/** Returns the file name the save dialog proposes for a download address: the last part of its path,
 *  without query or fragment; empty when that is no usable name. */
QString ProposedDownloadName(const QString &address);

/** Runs update checks. */
class TUpdateChecker {
public:
    /** @param wait the wait window, not owned
     *  @param policy the fetch policy; only tests allow their loopback server (the download of an
     *  offered file takes it too, with the size limit of UpdateDownloadPolicy) */
    explicit TUpdateChecker(IUpdateWaitDisplay &wait, const TFetchPolicy &policy = UpdateFetchPolicy());

    /** Runs a check. A manual check fetches the description itself and reports every outcome; an
     *  automatic one reads the text the daily check fetched and speaks only of a missing version or an
     *  offer, and only when the automatic check is switched on. */
    void CheckForUpdates(bool manual, const QString &fetchedText = QString());

    /** Gives the description's address (default: the setting in "kavroplan.conf"). */
    std::function<QString()> AddressSource;
    /** Gives the program's own version (default: GetVersionText). */
    std::function<QString()> VersionSource;
    /** The save dialog and the completion window of a download (not owned); none: an accepted offer
     *  cannot be downloaded and says so. */
    IUpdateDownloadWindows *DownloadWindows = nullptr;

private:
    void ShowError(const QString &detail, bool download = false);
    void Offer(const TUpdateDecision &decision);
    void Download(const QString &address);

    IUpdateWaitDisplay &Wait;
    TFetchPolicy Policy;
};

/** The daily automatic check: at most one background fetch at a time, at most one download per calendar
 *  day (the date file), its result handed to the main thread. */
class TDailyUpdateCheck : public QObject {
    Q_OBJECT
public:
    /** @param onFetched runs on the thread of this object with the description's text
     *  @param nowDays the clock, in days (default: the system's) */
    TDailyUpdateCheck(std::function<void(const QString &text)> onFetched, const TFetchPolicy &policy = UpdateFetchPolicy(),
                      std::function<double()> nowDays = {});
    ~TDailyUpdateCheck() override;

    /** Starts a background check unless one runs or there is no address.
     *  @return true when a check was started */
    bool Start(const QString &address, const QString &dateFile);
    /** Returns true while a background check runs. */
    bool Running() const { return Busy.load(); }
    /** Waits until the running check, if any, has ended (at most its time-out). */
    void WaitForEnd();

private:
    std::function<void(const QString &)> OnFetched;
    TFetchPolicy Policy;
    std::function<double()> NowDays;
    std::atomic<bool> Busy{false};
    class QThread *Thread = nullptr;
};
