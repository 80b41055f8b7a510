#include "platform/download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "platform/file_writing.h"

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

// Takes each piece of the reply as it arrives; false: it could not be kept, and the transfer stops.
using TSink = std::function<bool(const QByteArray &chunk)>;

// Runs one request to its end and hands the body to the sink piece by piece. With `idleTimeout` the
// time-out restarts whenever data arrives; otherwise it bounds the whole request. A reply shorter than its
// announced length is a failure, so that a dropped connection never passes for a whole file.
uint32_t Transfer(const QUrl &url, const TFetchPolicy &policy, const TFetchProgress &progress, const TSink &sink,
                  bool idleTimeout)
{
    if (!FetchAllowed(url, policy))
        return DownloadInvalidUrl;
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
    int64_t received = 0;
    const auto stop = [&](uint32_t code) {
        if (ownCode == DownloadOk)
            ownCode = code;
        reply->abort();
    };
    const auto announced = [&]() -> int64_t {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : 0;
    };
    // Takes what has arrived; false when the transfer has to stop.
    const auto take = [&]() {
        if (reply->bytesAvailable() <= 0)
            return true;
        if (received + reply->bytesAvailable() > policy.MaxBytes) {
            stop(DownloadTooLarge);
            return false;
        }
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (!sink(chunk)) {
            stop(DownloadCannotWrite);
            return false;
        }
        return true;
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
        if (announced() > policy.MaxBytes)
            stop(DownloadTooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (ownCode != DownloadOk || !take())
            return;
        if (idleTimeout)
            timer.start(policy.TimeoutMs);
        if (progress && !progress(received, announced()))
            stop(DownloadAborted);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A server that stays silent sends nothing to report, yet the caller may want to stop (the user
    // cancelled): the progress is asked again every few tenths of a second.
    QTimer poll;
    if (progress) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ownCode == DownloadOk && !progress(received, announced()))
                stop(DownloadAborted);
        });
        poll.start(ProgressPollMs);
    }
    timer.start(policy.TimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    poll.stop();

    if (ownCode == DownloadOk && reply->error() == QNetworkReply::NoError) {
        take();
        // An announced length counts the bytes on the wire: compared only when they were not compressed.
        const bool plain = reply->rawHeader("Content-Encoding").isEmpty();
        if (ownCode == DownloadOk && plain && announced() > 0 && received < announced())
            ownCode = DownloadFailure;
    }
    const uint32_t code = ownCode != DownloadOk ? ownCode : CodeOfNetworkError(reply->error());
    delete reply;
    return code;
}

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
    QByteArray data;
    result.Code = DownloadImpl::Transfer(
        url, policy, progress,
        [&data](const QByteArray &chunk) {
            data += chunk;
            return true;
        },
        false);
    if (result.Ok())
        result.Data = std::move(data);
    return result;
}

TFileDownloadResult DownloadUrlToFile(const QUrl &url, const QString &fileName, const TFetchPolicy &policy,
                                      const TFetchProgress &progress)
{
    TFileDownloadResult result;
    if (!FetchAllowed(url, policy)) {
        result.Code = DownloadInvalidUrl;
        return result;
    }
    // A target that cannot be written is said before any request.
    const TFileWriteResult problem = FileWriteProblem(fileName);
    if (!problem.Ok()) {
        result.Code = DownloadCannotWrite;
        result.FileError = problem.Message;
        return result;
    }
    // The data goes straight into the new file beside the target, which takes the target's place only
    // once every announced byte has arrived.
    int64_t received = 0;
    const TFileWriteResult written = WriteFileAtomically(fileName, [&](const TFileContentSink &sink) {
        result.Code = DownloadImpl::Transfer(
            url, policy, progress,
            [&](const QByteArray &chunk) {
                if (!sink(chunk))
                    return false;
                received += chunk.size();
                return true;
            },
            true);
        return result.Ok() ? QString() : QStringLiteral("The download did not finish.");
    });
    if (!result.Ok() && result.Code != DownloadCannotWrite)
        return result;
    if (!written.Ok()) {
        result.Code = DownloadCannotWrite;
        result.FileError = written.Message;
        return result;
    }
    result.Bytes = received;
    return result;
}
