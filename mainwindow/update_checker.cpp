#include "mainwindow/update_checker.h"

#include <cmath>

#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include "foundation/library_routines.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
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

QString UnsafeUpdateAddressText(const QString &address)
{
    return Translate(QStringLiteral("$eCheckForUpdatesErr")) +
           QStringLiteral("\n\n(only secure addresses beginning with https:// are accepted: ") + address +
           QLatin1Char(')');
}

TUpdateChecker::TUpdateChecker(IUpdateWaitDisplay &wait, const TFetchPolicy &policy)
    : AddressSource(UpdateDescriptionAddress), VersionSource(GetVersionText), Wait(wait), Policy(policy)
{
}

void TUpdateChecker::ShowError(const QString &detail, bool download)
{
    const QString key = download ? QStringLiteral("$eDownloadUpdatesErr") : QStringLiteral("$eCheckForUpdatesErr");
    ShowMessageEx(Translate(key) + QStringLiteral("\n\n(") + detail + QLatin1Char(')'), TMsgDlgType::mtError, mbOKOnly);
}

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
            if (!Wait.Running())
                return false;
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
    if (!decision.Note.Text.isEmpty()) {
        request.ExtraText = QStringLiteral("<+b>") + decision.Note.Text;
        request.Link = decision.Note.Address;
    }
    // The note's address comes from the network: the link rule lets it open web pages only.
    request.LinkOrigin = TTextOrigin::Outside;
    if (!offer.Details.isEmpty())
        request.CheckBoxText = QStringLiteral("<-cb>") + offer.Details;
    if (ShowMessageExWithCheckBox(request) != mrYes)
        return;
    if (decision.DownloadAddress.isEmpty()) {
        ShowError(QStringLiteral("Cannot locate update URL address"));
        return;
    }
    // The installer is never fetched and started by the program: its page opens in the browser, where the
    // user downloads and runs it. Only web addresses are opened.
    const TMessageLinkAction action = ResolveMessageLink(decision.DownloadAddress, TTextOrigin::Outside);
    if (action.Action != TMessageLinkAction::OpenUrl || ShellOpen(action.Target) <= 32)
        ShowError(QStringLiteral("Cannot open the download page"), true);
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
    WaitForEnd();
}

void TDailyUpdateCheck::WaitForEnd()
{
    if (Thread) {
        Thread->wait();
        delete Thread;
        Thread = nullptr;
    }
}

bool TDailyUpdateCheck::Start(const QString &address, const QString &dateFile)
{
    if (address.isEmpty())
        return false;
    bool expected = false;
    if (!Busy.compare_exchange_strong(expected, true))
        return false;
    // The previous thread has ended (Busy was clear); free it before starting the next.
    WaitForEnd();
    const double now = NowDays();
    const TFetchPolicy policy = Policy;
    QPointer<TDailyUpdateCheck> self(this);
    Thread = QThread::create([this, self, address, dateFile, now, policy] {
        // Runs on its own thread: only files and the network, never a window or a global.
        if (DailyCheckDue(ReadDateFile(dateFile), now)) {
            const TFetchResult fetched = FetchUrl(QUrl(address), policy);
            if (fetched.Ok()) {
                WriteDateFile(dateFile, now);
                const QString text = DescriptionText(fetched.Data);
                QMetaObject::invokeMethod(
                    this, [self, text] { if (self && self->OnFetched) self->OnFetched(text); }, Qt::QueuedConnection);
            }
        }
        Busy.store(false);
    });
    Thread->start();
    return true;
}
