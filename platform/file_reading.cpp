/** @file file_reading.cpp Reading a whole regular file through the system's calls. */
#include "platform/file_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_names.h"

namespace FileReadingImpl {

TFileReadResult Refused(const QString &reason)
{
    TFileReadResult result;
    result.Error = reason;
    return result;
}

// The system's text for an error number, as a sentence.
QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

// Why a path that is no regular file is not read, by what it is.
QString KindReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("It is a folder, not a file.");
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a pipe, not a file.");
    if (S_ISSOCK(mode))
        return QStringLiteral("It is a socket, not a file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("It is a device, not a file.");
    return QStringLiteral("It is not a regular file.");
}

QString SizeReason(int64_t maxBytes)
{
    return QStringLiteral("The file is larger than %1 MiB.").arg(maxBytes >> 20);
}

// Reads up to `size` bytes; the count read, or −1 with errno set.
int64_t ReadUpTo(int fd, char *data, int64_t size)
{
    int64_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace FileReadingImpl

namespace FileReadingImpl {

// Reads a regular file whole (`whole`: a longer file than `maxBytes` is refused) or its first `maxBytes`.
TFileReadResult ReadRegular(const QString &fileName, int64_t maxBytes, bool whole)
{
    if (fileName.isEmpty())
        return Refused(SystemReason(ENOENT));
    const QByteArray path = FileNameBytes(fileName);
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return Refused(SystemReason(errno));
    if (!S_ISREG(status.st_mode))
        return Refused(KindReason(status.st_mode));
    if (whole && status.st_size > maxBytes)
        return Refused(SizeReason(maxBytes));
    // Without waiting: should the path have become a pipe since, the open still returns at once.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Refused(SystemReason(errno));
    TFileReadResult result;
    if (::fstat(fd, &status) != 0) {
        result.Error = SystemReason(errno);
    } else if (!S_ISREG(status.st_mode)) {
        result.Error = KindReason(status.st_mode);
    } else if (whole && status.st_size > maxBytes) {
        result.Error = SizeReason(maxBytes);
    } else {
        // One array of the file's size: the bytes are never copied or grown.
        const int64_t size = std::min<int64_t>(status.st_size, maxBytes);
        result.Bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
        const int64_t got = ReadUpTo(fd, result.Bytes.data(), size);
        char more = 0;
        if (got < 0) {
            result.Error = SystemReason(errno);
        } else {
            result.Bytes.truncate(qsizetype(got));
            // A file that grows while it is read is read as far as its size said; past the cap it is refused.
            struct stat now {};
            if (whole && ReadUpTo(fd, &more, 1) > 0 && ::fstat(fd, &now) == 0 && now.st_size > maxBytes)
                result.Error = SizeReason(maxBytes);
        }
    }
    ::close(fd);
    if (!result.Ok())
        result.Bytes.clear();
    return result;
}

} // namespace FileReadingImpl

TFileReadResult ReadRegularFile(const QString &fileName, int64_t maxBytes)
{
    return FileReadingImpl::ReadRegular(fileName, maxBytes, true);
}

TFileReadResult ReadRegularFileStart(const QString &fileName, int64_t maxBytes)
{
    return FileReadingImpl::ReadRegular(fileName, maxBytes, false);
}

QString NotRegularFileReason(uint32_t mode)
{
    return S_ISREG(mode) ? QString() : FileReadingImpl::KindReason(mode_t(mode));
}

bool IsRegularFileAtName(const QString &fileName)
{
    struct stat status {};
    return !fileName.isEmpty() && ::lstat(FileNameBytes(fileName).constData(), &status) == 0 &&
           S_ISREG(status.st_mode);
}
