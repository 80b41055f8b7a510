/** @file file_writing.cpp Replacing a whole file through a file beside it, with the system's calls so that
 *  every failure keeps the system's own reason. */
#include "platform/file_writing.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWritingImpl {

std::optional<TFileSpaceLimit> SpaceLimit;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

TFileWriteResult Failed(int error)
{
    return TFileWriteResult{SystemReason(error)};
}

// The room the staged limit leaves in the folder; none: no limit there.
int64_t *LimitedRoom(const QString &folder)
{
    if (!SpaceLimit || QFileInfo(SpaceLimit->Folder).absoluteFilePath() != folder)
        return nullptr;
    return &SpaceLimit->SpaceLeft;
}

// Writes all bytes; false with errno set. Under a staged limit the write stops where the room ends,
// as a full disk stops it.
bool WriteAll(int fd, const QByteArray &bytes, const int64_t *room)
{
    int64_t done = 0;
    const int64_t size = bytes.size();
    while (done < size) {
        int64_t chunk = size - done;
        if (room && done + chunk > *room) {
            chunk = *room - done;
            if (chunk <= 0) {
                errno = ENOSPC;
                return false;
            }
        }
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

void SyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace FileWritingImpl

TFileWriteResult WriteFileAtomically(const QString &fileName, const QByteArray &bytes, const TWrittenFileCheck &check)
{
    using namespace FileWritingImpl;
    const QString problem = FileNameLengthProblem(fileName);
    if (!problem.isEmpty())
        return TFileWriteResult{problem};
    const QFileInfo target(fileName);
    const QString folder = target.absolutePath();
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
    struct stat old {};
    const bool replacing = ::stat(targetPath.constData(), &old) == 0;
    const mode_t mode = replacing ? (old.st_mode & 07777) : mode_t(0644);

    // A short name of its own: the target's name may already be as long as the file system allows.
    QByteArray tempPath = QFile::encodeName(folder) + "/.kavro-XXXXXX";
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(errno);
    int64_t *room = LimitedRoom(folder);
    int error = 0;
    if (!WriteAll(fd, bytes, room) || ::fsync(fd) != 0)
        error = errno;
    struct stat written {};
    if (error == 0 && ::fstat(fd, &written) != 0)
        error = errno;
    if (error == 0 && written.st_size != bytes.size())
        error = EIO;
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempPath.constData());
        return Failed(error);
    }
    if (check) {
        const QString reason = check(QFile::decodeName(tempPath));
        if (!reason.isEmpty()) {
            ::unlink(tempPath.constData());
            return TFileWriteResult{reason};
        }
    }
    if (std::rename(tempPath.constData(), targetPath.constData()) != 0) {
        error = errno;
        ::unlink(tempPath.constData());
        return Failed(error);
    }
    if (room)
        *room -= bytes.size() - (replacing ? int64_t(old.st_size) : 0);
    SyncFolder(QFile::encodeName(folder));
    return TFileWriteResult{};
}

QString FileNameLengthProblem(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (path.size() >= PATH_MAX)
        return FileWritingImpl::SystemReason(ENAMETOOLONG);
    for (const QByteArray &part : path.split('/'))
        if (part.size() > NAME_MAX)
            return FileWritingImpl::SystemReason(ENAMETOOLONG);
    return QString();
}

void SetFileSpaceLimit(std::optional<TFileSpaceLimit> limit)
{
    FileWritingImpl::SpaceLimit = std::move(limit);
    if (FileWritingImpl::SpaceLimit)
        FileWritingImpl::SpaceLimit->Folder = QFileInfo(FileWritingImpl::SpaceLimit->Folder).absoluteFilePath();
}
