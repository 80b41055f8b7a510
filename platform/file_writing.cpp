/** @file file_writing.cpp Replacing a whole file through a file beside it, with the system's calls so that
 *  every failure keeps the system's own reason. */
#include "platform/file_writing.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWritingImpl {

std::optional<TFileSpaceLimit> SpaceLimit;
QString ReadOnlyFolder;

// The name every file of ours being written starts with; six letters or digits follow.
constexpr char TempPrefix[] = ".kavro-";
constexpr int TempRandomLength = 6;
// As the system's own limit on the links one path may pass through.
constexpr int MaxLinkHops = 40;
// A new name is tried again when it is taken, or when a cleaner of leftovers took its file away before
// it was locked; with 62^6 names and one clean per save, a few tries always suffice.
constexpr int MaxCreateAttempts = 16;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

TFileWriteResult Failed(const QString &target, bool creating, const QString &reason)
{
    const QString message = creating ? QStringLiteral("Cannot create file \"%1\". %2")
                                     : QStringLiteral("Cannot write file \"%1\". %2");
    return TFileWriteResult{reason, message.arg(target, reason)};
}

TFileWriteResult Failed(const QString &target, bool creating, int error)
{
    return Failed(target, creating, SystemReason(error));
}

QString AbsoluteFolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The folder part of a path, as written: everything before the last "/".
QString FolderText(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A path at the end of links, with its folder as the system finds it (links and ".." resolved), so that
// the folder the new file is made in and the target it is renamed over are one folder.
QString PhysicalName(const QString &path)
{
    char *real = ::realpath(QFile::encodeName(FolderText(path)).constData(), nullptr);
    if (!real)
        return path;
    QString folder = QFile::decodeName(real);
    std::free(real);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The room the staged limit leaves in the folder; none: no limit there.
int64_t *LimitedRoom(const QString &folder)
{
    if (!SpaceLimit || QFileInfo(SpaceLimit->Folder).absoluteFilePath() != folder)
        return nullptr;
    return &SpaceLimit->SpaceLeft;
}

// Writes all bytes of a piece at `done` bytes into the file and counts them in; false with errno set.
// Under a staged limit the write stops where the room ends, as a full disk stops it.
bool WriteAll(int fd, const char *data, int64_t size, const int64_t *room, int64_t &done)
{
    int64_t at = 0;
    while (at < size) {
        int64_t chunk = size - at;
        if (room && done + chunk > *room) {
            chunk = *room - done;
            if (chunk <= 0) {
                errno = ENOSPC;
                return false;
            }
        }
        const ssize_t n = ::write(fd, data + at, size_t(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        at += n;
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

bool LockFile(int fd, int how)
{
    int result = 0;
    do
        result = ::flock(fd, how);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether a name in a folder is one this program gives the file it is writing.
bool IsTempName(const char *name)
{
    const size_t prefix = sizeof(TempPrefix) - 1;
    if (std::strncmp(name, TempPrefix, prefix) != 0 || std::strlen(name) != prefix + TempRandomLength)
        return false;
    for (const char *c = name + prefix; *c != 0; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// Removes the files that earlier writes into this folder left behind when they were stopped (a killed
// program, a lost power). A writer holds a lock on its file from the moment it is made until it has been
// renamed or removed, and the system lets that lock go when the writer's process ends: a file whose lock
// can be taken has no writer left. The name must still be that file when it is removed, so that a file
// just renamed over its target is never touched.
void RemoveLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name))
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        if (LockFile(fd, LOCK_EX | LOCK_NB) && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

// Makes and locks a new file with a name of our own in the folder; -1 with errno set.
int CreateLockedTemp(const QByteArray &folder, QByteArray &tempPath)
{
    for (int attempt = 0; attempt < MaxCreateAttempts; ++attempt) {
        static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QByteArray random(TempRandomLength, Qt::Uninitialized);
        for (char &c : random)
            c = Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
        tempPath = folder + '/' + TempPrefix + random;
        // Made with the mode every new file of the user gets (read and write for all, less the umask);
        // a file it replaces gives its own mode later.
        const int fd = ::open(tempPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // Where the file system keeps no locks, no cleaner can take one either, and the file is safe.
        LockFile(fd, LOCK_EX);
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::unlink(tempPath.constData());
            ::close(fd);
            errno = error;
            return -1;
        }
        if (status.st_nlink > 0)
            return fd;
        // A cleaner found the file between its making and the lock and took it away: a new one is made.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

} // namespace FileWritingImpl

TFileWriteTarget ResolveFileWriteTarget(const QString &fileName)
{
    using namespace FileWritingImpl;
    QString path = QFileInfo(fileName).absoluteFilePath();
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status {};
        if (::lstat(encoded.constData(), &status) != 0) {
            const int error = errno;
            if (error != ENOENT)
                return TFileWriteTarget{path, SystemReason(error)};
            if (hop == 0)
                return TFileWriteTarget{fileName, QString()};
            // A link that names no file yet: the file is made where the link points, when its folder is there.
            if (!QFileInfo(FolderText(path)).isDir())
                return TFileWriteTarget{path, SystemReason(error)};
            return TFileWriteTarget{PhysicalName(path), QString()};
        }
        if (!S_ISLNK(status.st_mode))
            return TFileWriteTarget{hop == 0 ? fileName : PhysicalName(path), QString()};
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return TFileWriteTarget{path, SystemReason(errno)};
        if (length >= link.size())
            return TFileWriteTarget{path, SystemReason(ENAMETOOLONG)};
        link.truncate(length);
        // Taken as the system takes it: relative to the link's own folder, ".." after whatever links
        // that folder passes through, so the text is joined and not tidied.
        const QString named = QFile::decodeName(link);
        path = named.startsWith(QLatin1Char('/')) ? named : FolderText(path) + QLatin1Char('/') + named;
    }
    return TFileWriteTarget{path, SystemReason(ELOOP)};
}

namespace FileWritingImpl {

// Why a write to `fileName` is refused before a byte is written, with the file it would replace in
// `targetName` (the file at the end of its links).
TFileWriteResult TargetProblem(const QString &fileName, QString &targetName)
{
    targetName = fileName;
    const QString nameProblem = FileNameLengthProblem(fileName);
    if (!nameProblem.isEmpty())
        return Failed(fileName, true, nameProblem);
    // Through a symbolic link the file it names is replaced, beside itself, and the link stays.
    const TFileWriteTarget resolved = ResolveFileWriteTarget(fileName);
    targetName = resolved.FileName;
    if (!resolved.Error.isEmpty())
        return Failed(targetName, true, resolved.Error);
    const QString targetProblem = FileNameLengthProblem(targetName);
    if (!targetProblem.isEmpty())
        return Failed(targetName, true, targetProblem);
    const QString folder = AbsoluteFolderOf(targetName);
    if (!ReadOnlyFolder.isEmpty() && ReadOnlyFolder == folder)
        return Failed(targetName, true, EROFS);
    // The new file is made in the target's folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return Failed(targetName, true, errno);
    const QByteArray targetPath = QFile::encodeName(QFileInfo(targetName).absoluteFilePath());
    struct stat old {};
    if (::stat(targetPath.constData(), &old) != 0)
        return TFileWriteResult{};
    if (S_ISDIR(old.st_mode))
        return Failed(targetName, true, EISDIR);
    // A file the user may not change is not replaced, though the folder would let a new one take its name.
    if (::access(targetPath.constData(), W_OK) != 0)
        return Failed(targetName, true, errno);
    return TFileWriteResult{};
}

} // namespace FileWritingImpl

TFileWriteResult FileWriteProblem(const QString &fileName)
{
    QString targetName;
    return FileWritingImpl::TargetProblem(fileName, targetName);
}

TFileWriteResult WriteImageAtomically(const QString &fileName, const QImage &image, const char *format, int quality)
{
    const TFileWriteResult problem = FileWriteProblem(fileName);
    if (!problem.Ok())
        return problem;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return FileWritingImpl::Failed(fileName, false, writer.errorString());
    buffer.close();
    return WriteFileAtomically(fileName, bytes);
}

TFileWriteResult WriteFileAtomically(const QString &fileName, const QByteArray &bytes, const TWrittenFileCheck &check)
{
    // A sink that fails has its own reason, which the writer gives; the source only says it stopped.
    return WriteFileAtomically(
        fileName, [&bytes](const TFileContentSink &sink) { return sink(bytes) ? QString() : QStringLiteral("stopped"); },
        check);
}

TFileWriteResult WriteFileAtomically(const QString &fileName, const TFileContentSource &source,
                                     const TWrittenFileCheck &check)
{
    using namespace FileWritingImpl;
    QString targetName;
    const TFileWriteResult problem = TargetProblem(fileName, targetName);
    if (!problem.Ok())
        return problem;
    const QString folder = AbsoluteFolderOf(targetName);
    const QByteArray folderPath = QFile::encodeName(folder);
    const QByteArray targetPath = QFile::encodeName(QFileInfo(targetName).absoluteFilePath());
    struct stat old {};
    const bool replacing = ::stat(targetPath.constData(), &old) == 0;

    RemoveLeftovers(folderPath);
    // A short name of its own: the target's name may already be as long as the file system allows.
    QByteArray tempPath;
    const int fd = CreateLockedTemp(folderPath, tempPath);
    if (fd < 0)
        return Failed(targetName, true, errno);
    // The lock is held until the file is renamed or removed: it tells a cleaner that the file is still
    // being written.
    auto giveUp = [&](const TFileWriteResult &result) {
        ::unlink(tempPath.constData());
        ::close(fd);
        return result;
    };
    int64_t *room = LimitedRoom(folder);
    int64_t size = 0;
    int error = 0;
    const QString stopped = source([&](const QByteArray &piece) {
        if (error == 0 && !WriteAll(fd, piece.constData(), piece.size(), room, size))
            error = errno;
        return error == 0;
    });
    // A piece that could not be written is the reason, whatever the source made of it.
    if (error == 0 && !stopped.isEmpty())
        return giveUp(Failed(targetName, false, stopped));
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    struct stat written {};
    if (error == 0 && ::fstat(fd, &written) != 0)
        error = errno;
    if (error == 0 && written.st_size != size)
        error = EIO;
    if (error == 0 && replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error != 0)
        return giveUp(Failed(targetName, false, error));
    if (check) {
        const QString reason = check(QFile::decodeName(tempPath));
        if (!reason.isEmpty())
            return giveUp(Failed(targetName, false, reason));
    }
    if (std::rename(tempPath.constData(), targetPath.constData()) != 0)
        return giveUp(Failed(targetName, false, errno));
    ::close(fd);
    if (room)
        *room -= size - (replacing ? int64_t(old.st_size) : 0);
    SyncFolder(folderPath);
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

void SetReadOnlyFileSystem(const QString &folder)
{
    FileWritingImpl::ReadOnlyFolder = folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath();
}
