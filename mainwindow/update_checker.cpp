/*
 * Carries an update check from the fetch to the saved installer, and runs the daily check in the
 * background. TUpdateChecker takes its text from a manual fetch or from the caller, lets
 * DecideUpdate judge it, and shows the result; a newer version leads through Offer to Download.
 * TDailyUpdateCheck fetches on its own thread and hands the text to OnFetched through the event
 * loop of the thread it lives in. Its Busy flag admits one run at a time, and its destructor waits
 * for the thread.
 */
#include "mainwindow/update_checker.h"

#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include "foundation/library_routines.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "mainwindow/update_check.h"
#include "mainwindow/web_links.h"

TFetchPolicy UpdateFetchPolicy()
{
    TFetchPolicy policy;
    policy.TimeoutMs = UpdateDescriptionTimeoutMs;
    policy.MaxBytes = UpdateDescriptionMaxBytes;
    return policy;
}

namespace UpdateCheckerImpl {

// The largest file the download takes, in bytes: far above any installer, below what a slip of the server
// could fill a disk with.
constexpr int64_t DownloadMaxBytes = int64_t(2) << 30;

QString UnsafeAddressText(const QString &key, const QString &address)
{
    return Translate(key) + QStringLiteral("\n\n(only secure addresses beginning with https:// are accepted: ") +
           address + QLatin1Char(')');
}

} // namespace UpdateCheckerImpl

TFetchPolicy UpdateDownloadPolicy()
{
    TFetchPolicy policy = UpdateFetchPolicy();
    // The limit of 2147483648 bytes is one more than a 32-bit int holds, which is why the constant
    // is 64-bit. The time-out stays that of the description fetch.
    policy.MaxBytes = UpdateCheckerImpl::DownloadMaxBytes;
    return policy;
}

QString UnsafeUpdateAddressText(const QString &address)
{
    return UpdateCheckerImpl::UnsafeAddressText(QStringLiteral("$eCheckForUpdatesErr"), address);
}

QString ProposedDownloadName(const QString &address)
{
    // Going through QUrl's path drops a query and decodes the name: "/files/My%20Setup.exe?x=1"
    // proposes "My Setup.exe". An address ending in "/" proposes nothing.
    const QString name = UrlFileName(QUrl(address).path());
    // These two names stand for folders, not for a file.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

// The two sources start with the configured address and the program's own version. DownloadWindows
// is not set here, and Download stops with an error while it is null.
TUpdateChecker::TUpdateChecker(IUpdateWaitDisplay &wait, const TFetchPolicy &policy)
    : AddressSource(UpdateDescriptionAddress), VersionSource(GetVersionText), Wait(wait), Policy(policy)
{
}

void TUpdateChecker::ShowError(const QString &detail, bool download)
{
    // The flag picks the translated heading; the detail follows in parentheses as it was passed.
    const QString key = download ? QStringLiteral("$eDownloadUpdatesErr") : QStringLiteral("$eCheckForUpdatesErr");
    ShowMessageEx(Translate(key) + QStringLiteral("\n\n(") + detail + QLatin1Char(')'), TMsgDlgType::mtError, mbOKOnly);
}

// A manual check ignores fetchedText and fetches its own; an automatic one uses fetchedText and
// never touches the wait display. Once Wait.Begin has run, each path must reach Wait.End before a
// message opens.
void TUpdateChecker::CheckForUpdates(bool manual, const QString &fetchedText)
{
    QString text = fetchedText;
    if (manual) {
        const QString address = AddressSource ? AddressSource() : QString();
        if (address.isEmpty()) {
            ShowMessageEx(Translate(QStringLiteral("$iWebAddressNotSetUp")), TMsgDlgType::mtInformation, mbOKOnly);
            return;
        }
        if (!FetchAllowed(QUrl(address), Policy)) {
            // Only secure addresses are fetched; a plain one would otherwise fail as an "invalid URL".
            ShowMessageEx(UnsafeUpdateAddressText(address), TMsgDlgType::mtError, mbOKOnly);
            return;
        }
        Wait.Begin(Translate(QStringLiteral("$Checking")), false);
        const TFetchResult fetched = FetchUrl(QUrl(address), Policy, [this](int64_t received, int64_t total) {
            // Returning false stops the fetch, which then reports DownloadAborted, so a cancelled
            // check is told apart from a failed one below.
            if (!Wait.Running())
                return false;
            // The total may be unknown, and dividing by 0 would give no usable percentage. 16384
            // of 65536 bytes shows 25.
            if (total > 0)
                Wait.SetPercent(int(std::lround(double(received) / double(total) * 100)));
            return true;
        });
        if (!fetched.Ok()) {
            Wait.End();
            if (fetched.Code == DownloadAborted)
                ShowMessageEx(Translate(QStringLiteral("$OperationAborted")), TMsgDlgType::mtInformation, mbOKOnly);
            else
                ShowError(DownloadErrorText(fetched.Code));
            return;
        }
        text = DescriptionText(fetched.Data);
    }

    // The setting is read now, not when the fetch began, so an automatic check whose setting was
    // switched off in between stays silent.
    const TUpdateDecision decision = DecideUpdate(text, VersionSource ? VersionSource() : GetVersionText(), manual,
                                                  Settings.AutoCheckForUpdates, LanguageCodeOf(CurrentLanguage));
    if (manual)
        Wait.End();
    switch (decision.Outcome) {
    case TUpdateOutcome::Silent:
        break;
    case TUpdateOutcome::BadChecksum:
        ShowMessageEx(Translate(QStringLiteral("$eCheckForUpdatesErr")) + QStringLiteral("\n\n(Bad checksum)"),
                      TMsgDlgType::mtWarning, mbOKOnly);
        break;
    case TUpdateOutcome::NoVersion:
        ShowError(QStringLiteral("Cannot find version info"));
        break;
    case TUpdateOutcome::UpToDate: {
        QString upToDate = Translate(QStringLiteral("$iThisVersionIsUpToDate"));
        const qsizetype at = upToDate.indexOf(QStringLiteral("DRELM"));
        if (at >= 0)
            upToDate.replace(at, 5, QStringLiteral("Kavroplan"));
        ShowMessageEx(upToDate, TMsgDlgType::mtInformation, mbOKOnly);
        break;
    }
    case TUpdateOutcome::NewVersion:
        Offer(decision);
        break;
    }
}

void TUpdateChecker::Offer(const TUpdateDecision &decision)
{
    const TUpdateOffer offer = BuildUpdateOffer(Translate(QStringLiteral("$iNewVersionFound")), decision.Version,
                                                ConfiguredAddress(MakerSiteKey), ConfiguredAddress(ShopSiteKey));
    TMessageRequest request;
    request.Message = offer.Question;
    request.Type = TMsgDlgType::mtConfirmation;
    request.Buttons = mbYesNoCancel;
    // The link is set together with the text, so an address without a note text is not shown.
    if (!decision.Note.Text.isEmpty()) {
        request.ExtraText = QStringLiteral("<+b>") + decision.Note.Text;
        request.Link = decision.Note.Address;
    }
    // The note's address comes from the network: the link rule lets it open web pages only.
    request.LinkOrigin = TTextOrigin::Outside;
    if (!offer.Details.isEmpty())
        request.CheckBoxText = QStringLiteral("<-cb>") + offer.Details;
    // No and Cancel both end here without a message.
    if (ShowMessageExWithCheckBox(request) != mrYes)
        return;
    // A missing address is reported only after the user has agreed to the download.
    if (decision.DownloadAddress.isEmpty()) {
        ShowError(QStringLiteral("Cannot locate update URL address"));
        return;
    }
    Download(decision.DownloadAddress);
}

// The offered file is saved where the user chooses, whole or not at all, and never started: the
// completion window offers its folder in the desktop's file manager.
void TUpdateChecker::Download(const QString &address)
{
    // The check's own rules (time-out, loopback server of tests), with room for a whole installer.
    TFetchPolicy policy = Policy;
    policy.MaxBytes = UpdateDownloadPolicy().MaxBytes;
    // The address comes out of the description, so having fetched that description over an allowed
    // address says nothing about this one. It is checked before the user is asked for a file.
    if (!FetchAllowed(QUrl(address), policy)) {
        ShowMessageEx(UpdateCheckerImpl::UnsafeAddressText(QStringLiteral("$eDownloadUpdatesErr"), address),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    if (!DownloadWindows) {
        ShowError(QStringLiteral("No window to choose the target file"), true);
        return;
    }
    const QString target = DownloadWindows->AskTargetFile(ProposedDownloadName(address));
    // No file chosen means the user gave up, so nothing is reported.
    if (target.isEmpty())
        return;
    Wait.Begin(Translate(QStringLiteral("$Downloading")), true);
    const TFileDownloadResult result =
        DownloadUrlToFile(QUrl(address), target, policy, [this](int64_t received, int64_t total) {
            // Hiding the wait window, or Esc in it, is how the user stops the download.
            if (!Wait.Running())
                return false;
            if (total > 0)
                Wait.SetPercent(int(std::lround(double(received) / double(total) * 100)));
            return true;
        });
    // The wait display ends before the result is examined, which covers success, abort and failure
    // alike.
    Wait.End();
    if (result.Code == DownloadAborted) {
        ShowMessageEx(Translate(QStringLiteral("$OperationAborted")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    if (!result.Ok()) {
        // A failure to write the target has its own text in FileError; other codes are worded by
        // DownloadErrorText.
        ShowError(result.Code == DownloadCannotWrite ? result.FileError : DownloadErrorText(result.Code), true);
        return;
    }
    // Nothing is left to start when the program closes.
    AtExitProgram.clear();
    AtExitParameters.clear();
    const QString folder = QDir::toNativeSeparators(QFileInfo(target).absolutePath());
    QString done = Translate(QStringLiteral("$iDownloadUpdatesOK"));
    const qsizetype at = done.indexOf(QStringLiteral("DRELM"));
    if (at >= 0)
        done.replace(at, 5, QStringLiteral("Kavroplan"));
    const QString message =
        done + QStringLiteral("\n\n") + TranslateFormat(QStringLiteral("$iDownloadUpdatesOKcont"), {folder});
    if (DownloadWindows->ShowDownloadComplete(message) != TDownloadCompleteChoice::OpenFolder)
        return;
    // ShellOpen's result is read by the ShellExecute convention, where values up to 32 are errors.
    if (ShellOpen(folder) <= 32)
        ShowMessageEx(QStringLiteral("Cannot open the folder with update.\n(") + folder + QLatin1Char(')'),
                      TMsgDlgType::mtError, mbOKOnly);
}

// ---- the daily check -----------------------------------------------------------------------------

TDailyUpdateCheck::TDailyUpdateCheck(std::function<void(const QString &)> onFetched, const TFetchPolicy &policy,
                                     std::function<double()> nowDays)
    : OnFetched(std::move(onFetched)), Policy(policy), NowDays(std::move(nowDays))
{
    if (!NowDays)
        NowDays = [] { return DateTimeToDays(QDateTime::currentDateTime()); };
}

TDailyUpdateCheck::~TDailyUpdateCheck()
{
    // The thread's function uses this object's Busy flag and posts calls to it, so the object must
    // not go before the thread has ended. This can block for as long as a running fetch takes.
    WaitForEnd();
}

void TDailyUpdateCheck::WaitForEnd()
{
    if (Thread) {
        // Busy is cleared shortly before the thread really finishes, and deleting a running
        // QThread ends the program, so the wait is needed even when Busy is clear.
        Thread->wait();
        delete Thread;
        Thread = nullptr;
    }
}

// True means that the thread was started, not that a fetch was due: the date file is read on the
// thread. False means an empty address or a run still in progress.
bool TDailyUpdateCheck::Start(const QString &address, const QString &dateFile)
{
    if (address.isEmpty())
        return false;
    bool expected = false;
    // Testing and setting the flag in one atomic step lets just one of two overlapping calls
    // through.
    if (!Busy.compare_exchange_strong(expected, true))
        return false;
    // The previous thread has ended (Busy was clear); free it before starting the next.
    WaitForEnd();
    // The time is taken once on the calling thread, and the same value is both tested and written
    // to the date file.
    const double now = NowDays();
    const TFetchPolicy policy = Policy;
    QPointer<TDailyUpdateCheck> self(this);
    // Address, file name, time and policy are copied into the function, since Start returns while
    // it still runs.
    Thread = QThread::create([this, self, address, dateFile, now, policy] {
        // Runs on its own thread: only files and the network, never a window or a global.
        if (DailyCheckDue(ReadDateFile(dateFile), now)) {
            const TFetchResult fetched = FetchUrl(QUrl(address), policy);
            // The date is written only after a successful fetch, so a failed one leaves the check
            // due and the next Start tries again.
            if (fetched.Ok()) {
                WriteDateFile(dateFile, now);
                const QString text = DescriptionText(fetched.Data);
                QMetaObject::invokeMethod(
                    this, [self, text] { if (self && self->OnFetched) self->OnFetched(text); }, Qt::QueuedConnection);
            }
        }
        // This comes last, after the file work, so that a new run cannot overlap with this one's
        // reading or writing of the date file.
        Busy.store(false);
    });
    Thread->start();
    return true;
}
