#pragma once
/** @file download.h Fetching one web address into memory or into a file: HTTPS with certificate checks, a
 *  time-out on every request, a size limit on every reply and redirects only to HTTPS. Usable on any thread:
 *  each fetch makes its own network manager and runs its own short event loop. */
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>
#include <QUrl>

/** Result codes of a fetch, as the download error texts know them; 0 is success. */
enum : uint32_t {
    DownloadOk = 0,
    DownloadAborted = 0x80004004u,         ///< the progress callback asked to stop
    DownloadInvalidUrl = 0x800C0002u,      ///< empty, malformed or not an allowed scheme
    DownloadCannotConnect = 0x800C0004u,   ///< host not found, connection refused
    DownloadNotFound = 0x800C0005u,        ///< the server answered with an error status
    DownloadFailure = 0x800C0008u,         ///< any other transfer error
    DownloadTimeout = 0x800C000Bu,         ///< the time-out ran out
    DownloadSecurityProblem = 0x800C000Eu, ///< certificate error, or a redirect to a plain address
    DownloadTooLarge = 0x800C000Fu,        ///< the reply is larger than the limit
    DownloadCannotWrite = 0x800C0100u,     ///< the target file could not be written (TFileDownloadResult says why)
};

/** What a fetch may do. */
struct TFetchPolicy {
    int TimeoutMs = 30000;           ///< the whole request, including redirects
    int64_t MaxBytes = 1 << 20;      ///< the largest reply accepted, in bytes
    /** Accepts plain http to 127.0.0.1 as well; only tests set it, for their loopback server. */
    bool AllowLoopbackHttp = false;
};

/** The outcome of a fetch. */
struct TFetchResult {
    uint32_t Code = DownloadOk; ///< one of the codes above
    QByteArray Data;            ///< the reply's body; empty on failure
    bool Ok() const { return Code == DownloadOk; }
};

/** Called while data arrives, and every 200 ms while none does, with the bytes so far and the announced
 *  total (0 when unknown); returning false stops the fetch with DownloadAborted. */
using TFetchProgress = std::function<bool(int64_t received, int64_t total)>;

/** Returns true when the policy lets a request go to the address: https, or http to 127.0.0.1 when the
 *  policy allows the loopback test server. */
bool FetchAllowed(const QUrl &url, const TFetchPolicy &policy);

/** Fetches the address into memory under the policy; blocks the calling thread while a local event loop
 *  runs the transfer. */
TFetchResult FetchUrl(const QUrl &url, const TFetchPolicy &policy, const TFetchProgress &progress = {});

/** The outcome of a download into a file. */
struct TFileDownloadResult {
    uint32_t Code = DownloadOk; ///< one of the codes above
    QString FileError;          ///< why the file could not be written: the file and the system's reason
    int64_t Bytes = 0;          ///< the size of the file written; 0 on failure
    bool Ok() const { return Code == DownloadOk; }
};

/** Downloads the address into the file under the policy, whole or not at all: the data goes to a new
 *  file that WriteFileAtomically puts in the target's place once every announced byte has arrived; on
 *  any failure the target is left as it was and the new file is removed. The policy's
 *  time-out counts from the last data received, so a long download of a steady server runs to its end.
 *  Blocks the calling thread while a local event loop runs the transfer. */
TFileDownloadResult DownloadUrlToFile(const QUrl &url, const QString &fileName, const TFetchPolicy &policy,
                                      const TFetchProgress &progress = {});
