#include "platform/download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace DownloadImpl {

uint32_t CodeOfNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return DownloadOk;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return DownloadCannotConnect;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return DownloadTimeout;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return DownloadSecurityProblem;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return DownloadInvalidUrl;
    default:
        break;
    }
    // Every status the server answers with (404, 500, ...) lands in the content and server ranges.
    if (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownServerError)
        return DownloadNotFound;
    return DownloadFailure;
}

// How often a fetch asks its progress callback whether to go on while nothing arrives, in milliseconds.
constexpr int ProgressPollMs = 200;

} // namespace DownloadImpl

bool FetchAllowed(const QUrl &url, const TFetchPolicy &policy)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return policy.AllowLoopbackHttp && scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

TFetchResult FetchUrl(const QUrl &url, const TFetchPolicy &policy, const TFetchProgress &progress)
{
    TFetchResult result;
    if (!FetchAllowed(url, policy)) {
        result.Code = DownloadInvalidUrl;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are looked at one by one: each must pass the same rule as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(policy.TimeoutMs);

    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    uint32_t ownCode = DownloadOk; // a reason of our own to stop, kept over the reply's cancel error
    QByteArray data;
    const auto stop = [&](uint32_t code) {
        if (ownCode == DownloadOk)
            ownCode = code;
        reply->abort();
    };

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { stop(DownloadTimeout); });
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
        if (FetchAllowed(target, policy))
            emit reply->redirectAllowed();
        else
            stop(DownloadSecurityProblem);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > policy.MaxBytes)
            stop(DownloadTooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (ownCode != DownloadOk)
            return;
        if (data.size() + reply->bytesAvailable() > policy.MaxBytes) {
            stop(DownloadTooLarge);
            return;
        }
        data += reply->readAll();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (progress && !progress(data.size(), length.isValid() ? length.toLongLong() : 0))
            stop(DownloadAborted);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A server that stays silent sends nothing to report, yet the caller may want to stop (the user
    // cancelled): the progress is asked again every few tenths of a second.
    QTimer poll;
    if (progress) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ownCode != DownloadOk)
                return;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (!progress(data.size(), length.isValid() ? length.toLongLong() : 0))
                stop(DownloadAborted);
        });
        poll.start(DownloadImpl::ProgressPollMs);
    }
    timer.start(policy.TimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    poll.stop();

    if (ownCode == DownloadOk && reply->error() == QNetworkReply::NoError) {
        if (data.size() + reply->bytesAvailable() > policy.MaxBytes)
            ownCode = DownloadTooLarge;
        else
            data += reply->readAll();
    }
    result.Code = ownCode != DownloadOk ? ownCode : DownloadImpl::CodeOfNetworkError(reply->error());
    if (result.Ok())
        result.Data = data;
    delete reply;
    return result;
}
