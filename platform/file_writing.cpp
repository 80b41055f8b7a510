/** @file file_writing.cpp Replacing a whole file through a file beside it, with the system's calls so that
 *  every failure keeps the system's own reason. */
#include "platform/file_writing.h"

#include "platform/file_names.h"
#include "platform/file_reading.h"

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
#include <sys/xattr.h>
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
    char *real = ::realpath(FileNameBytes(FolderText(path)).constData(), nullptr);
    if (!real)
        return path;
    QString folder = FileNameText(real);
    std::free(real);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The room the staged limit leaves in the folder; none: no limit there.
int64_t *LimitedRoom(const QString &folder)
{
    if (!SpaceLimit || AbsoluteFileName(SpaceLimit->Folder) != folder)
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

// The mark a file of ours carries from its making until it is renamed over its target: a file of the
// temporary name form without it was not made by a writer of this program and is never removed.
constexpr char UnfinishedMark[] = "user.kavroplan.unfinished";
constexpr char UnfinishedValue[] = "writing";

// Marks a file being written as ours; where the file system keeps no such marks the file stays
// unmarked, and what a stopped write leaves there is left alone rather than guessed at.
void MarkUnfinished(int fd)
{
    ::fsetxattr(fd, UnfinishedMark, UnfinishedValue, sizeof(UnfinishedValue) - 1, 0);
}

void UnmarkUnfinished(int fd)
{
    ::fremovexattr(fd, UnfinishedMark);
}

bool IsMarkedUnfinished(int fd)
{
    char value[sizeof(UnfinishedValue)] = {};
    const ssize_t size = ::fgetxattr(fd, UnfinishedMark, value, sizeof(value));
    return size == ssize_t(sizeof(UnfinishedValue) - 1) &&
           std::memcmp(value, UnfinishedValue, sizeof(UnfinishedValue) - 1) == 0;
}

// Removes the files that earlier writes of this program into this folder left behind when they were
// stopped (a killed program, a lost power). Only a regular file of the temporary name form, of the
// user's own, with no other name, that carries the mark a writer sets when it makes it, is ours. A
// writer holds a lock on its file from the moment it is made until it has been renamed or removed,
// and the system lets that lock go when the writer's process ends: a file whose lock can be taken has
// no writer left. The name must still be that file when it is removed, so that a file just renamed
// over its target is never touched.
void RemoveLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name))
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        // What the name is, before anything is opened: a pipe or a device is never opened.
        struct stat named {};
        if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != user ||
            named.st_nlink != 1)
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == user && opened.st_nlink == 1 &&
            IsMarkedUnfinished(fd) && LockFile(fd, LOCK_EX | LOCK_NB) && ::lstat(path.constData(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray RandomTempPath(const QByteArray &folder)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray random(TempRandomLength, Qt::Uninitialized);
    for (char &c : random)
        c = Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
    return folder + '/' + TempPrefix + random;
}

// Whether a file made without a name can be given one later: the system links it through its entry
// under /proc, which needs no privilege.
bool CanLinkUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// A file being written: `Unnamed` while it has no name in the folder yet; `Path` is its name once it
// has one.
struct TTempFile {
    int Fd = -1;
    bool Unnamed = false;
    QByteArray Path;
};

// Makes, locks and marks a new file in the folder; Fd −1 with errno set. Where the system can, the
// file has no name until it is whole, so that a write stopped before leaves nothing in the folder; else
// it has a short name of its own from the start.
TTempFile CreateLockedTemp(const QByteArray &folder)
{
    TTempFile temp;
    if (CanLinkUnnamedFiles()) {
        // Made with the mode every new file of the user gets (read and write for all, less the umask);
        // a file it replaces gives its own mode later.
        temp.Fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (temp.Fd >= 0) {
            temp.Unnamed = true;
            LockFile(temp.Fd, LOCK_EX);
            MarkUnfinished(temp.Fd);
            return temp;
        }
        // A file system that cannot make a file without a name has it named from the start.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return temp;
    }
    for (int attempt = 0; attempt < MaxCreateAttempts; ++attempt) {
        temp.Path = RandomTempPath(folder);
        temp.Fd = ::open(temp.Path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temp.Fd < 0 && errno == EEXIST)
            continue;
        if (temp.Fd < 0)
            return temp;
        // Where the file system keeps no locks, no cleaner can take one either, and the file is safe.
        LockFile(temp.Fd, LOCK_EX);
        MarkUnfinished(temp.Fd);
        struct stat status {};
        if (::fstat(temp.Fd, &status) != 0) {
            const int error = errno;
            ::unlink(temp.Path.constData());
            ::close(temp.Fd);
            temp.Fd = -1;
            errno = error;
            return temp;
        }
        if (status.st_nlink > 0)
            return temp;
        // A cleaner found the file between its making and the lock and took it away: a new one is made.
        ::close(temp.Fd);
        temp.Fd = -1;
    }
    errno = EEXIST;
    return temp;
}

// Gives a whole file without a name a short name of its own in the folder; false with errno set.
bool NameWholeFile(TTempFile &temp, const QByteArray &folder)
{
    if (!temp.Unnamed)
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.Fd);
    for (int attempt = 0; attempt < MaxCreateAttempts; ++attempt) {
        const QByteArray path = RandomTempPath(folder);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temp.Path = path;
            temp.Unnamed = false;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// Gives the new file the replaced file's owner and group where the system allows (a user may give a
// file a group of theirs, only the administrator another owner), then its permissions; a set-user-ID or
// set-group-ID bit is kept only when both owner and group could be kept, so that no one gains rights
// through a file that now belongs to someone else. 0, or the system's error number.
int TakeOwnerAndMode(int fd, const struct stat &old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid)
            ::fchown(fd, uid_t(-1), old.st_gid);
        if (::fstat(fd, &now) != 0)
            return errno;
    }
    mode_t mode = old.st_mode & 07777;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        mode &= ~mode_t(S_ISUID | S_ISGID);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

} // namespace FileWritingImpl

TFileWriteTarget ResolveFileWriteTarget(const QString &fileName)
{
    using namespace FileWritingImpl;
    QString path = AbsoluteFileName(fileName);
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        const QByteArray encoded = FileNameBytes(path);
        struct stat status {};
        if (::lstat(encoded.constData(), &status) != 0) {
            const int error = errno;
            if (error != ENOENT)
                return TFileWriteTarget{path, SystemReason(error)};
            if (hop == 0)
                return TFileWriteTarget{fileName, QString()};
            // A link that names no file yet: the file is made where the link points, when its folder is there.
            struct stat folder {};
            if (::stat(FileNameBytes(FolderText(path)).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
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
        const QString named = FileNameText(link);
        path = named.startsWith(QLatin1Char('/')) ? named : FolderText(path) + QLatin1Char('/') + named;
    }
    return TFileWriteTarget{path, SystemReason(ELOOP)};
}

namespace FileWritingImpl {

// Why a write to `fileName` is refused before a byte is written, with the file it would replace in
// `targetName` (the file at the end of its links, or with links replaced as names, the name itself).
TFileWriteResult TargetProblem(const QString &fileName, TLinkAtName links, QString &targetName)
{
    targetName = fileName;
    const QString nameProblem = FileNameLengthProblem(fileName);
    if (!nameProblem.isEmpty())
        return Failed(fileName, true, nameProblem);
    if (links == TLinkAtName::Followed) {
        // Through a symbolic link the file it names is replaced, beside itself, and the link stays.
        const TFileWriteTarget resolved = ResolveFileWriteTarget(fileName);
        targetName = resolved.FileName;
        if (!resolved.Error.isEmpty())
            return Failed(targetName, true, resolved.Error);
        const QString targetProblem = FileNameLengthProblem(targetName);
        if (!targetProblem.isEmpty())
            return Failed(targetName, true, targetProblem);
    }
    const QString folder = AbsoluteFolderOfName(targetName);
    if (!ReadOnlyFolder.isEmpty() && ReadOnlyFolder == folder)
        return Failed(targetName, true, EROFS);
    // The new file is made in the target's folder.
    if (::access(FileNameBytes(folder).constData(), W_OK | X_OK) != 0)
        return Failed(targetName, true, errno);
    // What the name is now, without following a link: a link left at a name whose links are replaced
    // is replaced without a look at what it names.
    const QByteArray targetPath = FileNameBytes(AbsoluteFileName(targetName));
    struct stat old {};
    if (::lstat(targetPath.constData(), &old) != 0 || S_ISLNK(old.st_mode))
        return TFileWriteResult{};
    if (S_ISDIR(old.st_mode))
        return Failed(targetName, true, EISDIR);
    if (!S_ISREG(old.st_mode)) {
        // At a name the program derives, a pipe, a socket or a device that someone left there is replaced
        // as a name, as a link is, and never opened.
        if (links == TLinkAtName::Replaced)
            return TFileWriteResult{};
        // A pipe, a socket or a device is no file to be replaced by a plan or a picture.
        return Failed(targetName, true, NotRegularFileReason(old.st_mode));
    }
    // A file the user may not change is not replaced, though the folder would let a new one take its name.
    if (::access(targetPath.constData(), W_OK) != 0)
        return Failed(targetName, true, errno);
    return TFileWriteResult{};
}

} // namespace FileWritingImpl

TFileWriteResult FileWriteProblem(const QString &fileName, TLinkAtName links)
{
    QString targetName;
    return FileWritingImpl::TargetProblem(fileName, links, targetName);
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

TFileWriteResult WriteFileAtomically(const QString &fileName, const QByteArray &bytes, const TWrittenFileCheck &check,
                                     TLinkAtName links, const QString &permissionsOf)
{
    // A sink that fails has its own reason, which the writer gives; the source only says it stopped.
    return WriteFileAtomically(
        fileName, [&bytes](const TFileContentSink &sink) { return sink(bytes) ? QString() : QStringLiteral("stopped"); },
        check, links, permissionsOf);
}

TFileWriteResult WriteFileAtomically(const QString &fileName, const TFileContentSource &source,
                                     const TWrittenFileCheck &check, TLinkAtName links, const QString &permissionsOf)
{
    using namespace FileWritingImpl;
    QString targetName;
    const TFileWriteResult problem = TargetProblem(fileName, links, targetName);
    if (!problem.Ok())
        return problem;
    const QString folder = AbsoluteFolderOfName(targetName);
    const QByteArray folderPath = FileNameBytes(folder);
    const QByteArray targetPath = FileNameBytes(AbsoluteFileName(targetName));
    // A regular file is replaced and gives its permissions and owner; a link left at the name (where
    // links are replaced) gives nothing, as a new name does.
    struct stat old {};
    const bool replacing = ::lstat(targetPath.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // A file named to give them (a plan, for its backup and recovery file) gives them instead: a copy is
    // never readable by more people than the file it copies.
    struct stat giver {};
    const bool sourceGives = !permissionsOf.isEmpty() &&
                             ::stat(FileNameBytes(permissionsOf).constData(), &giver) == 0 && S_ISREG(giver.st_mode);

    RemoveLeftovers(folderPath);
    TTempFile temp = CreateLockedTemp(folderPath);
    if (temp.Fd < 0)
        return Failed(targetName, true, errno);
    // The lock is held until the file is renamed or removed: it tells a cleaner that the file is still
    // being written.
    auto giveUp = [&](const TFileWriteResult &result) {
        if (!temp.Path.isEmpty())
            ::unlink(temp.Path.constData());
        ::close(temp.Fd);
        return result;
    };
    int64_t *room = LimitedRoom(folder);
    int64_t size = 0;
    int error = 0;
    const QString stopped = source([&](const QByteArray &piece) {
        if (error == 0 && !WriteAll(temp.Fd, piece.constData(), piece.size(), room, size))
            error = errno;
        return error == 0;
    });
    // A piece that could not be written is the reason, whatever the source made of it.
    if (error == 0 && !stopped.isEmpty())
        return giveUp(Failed(targetName, false, stopped));
    if (error == 0 && ::fsync(temp.Fd) != 0)
        error = errno;
    struct stat written {};
    if (error == 0 && ::fstat(temp.Fd, &written) != 0)
        error = errno;
    if (error == 0 && written.st_size != size)
        error = EIO;
    if (error == 0 && (sourceGives || replacing))
        error = TakeOwnerAndMode(temp.Fd, sourceGives ? giver : old);
    if (error == 0 && !NameWholeFile(temp, folderPath))
        error = errno;
    if (error != 0)
        return giveUp(Failed(targetName, false, error));
    if (check) {
        const QString reason = check(FileNameText(temp.Path));
        if (!reason.isEmpty())
            return giveUp(Failed(targetName, false, reason));
    }
    UnmarkUnfinished(temp.Fd);
    // A rename never follows a link at the target's name: the name itself is replaced.
    if (std::rename(temp.Path.constData(), targetPath.constData()) != 0)
        return giveUp(Failed(targetName, false, errno));
    ::close(temp.Fd);
    if (room)
        *room -= size - (replacing ? int64_t(old.st_size) : 0);
    SyncFolder(folderPath);
    return TFileWriteResult{};
}

QString FileNameLengthProblem(const QString &fileName)
{
    const QByteArray path = FileNameBytes(fileName);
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
        FileWritingImpl::SpaceLimit->Folder = AbsoluteFileName(FileWritingImpl::SpaceLimit->Folder);
}

void SetReadOnlyFileSystem(const QString &folder)
{
    FileWritingImpl::ReadOnlyFolder = folder.isEmpty() ? QString() : AbsoluteFileName(folder);
}
