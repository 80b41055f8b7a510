/** @file file_lock.cpp A lock file on the system's own lock of an open file, made without ever opening
 *  what someone else left at its name. */
#include "platform/file_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_names.h"
#include "platform/file_reading.h"

namespace FileLockImpl {

// A name that changes under the lock again and again (another copy removing and making it) is given up
// after this many tries; one or two always suffice otherwise.
constexpr int MaxLockAttempts = 8;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the lock file at the name, made when missing, without following a link and without waiting
// should a pipe have taken the name since it was looked at; -1 with errno set. A lock file another user
// made and left readable only is still locked through a descriptor for reading. `reason` gets what to
// tell the user when no file opens: why it could not be made ("Permission denied" in a folder the user
// may not write in) rather than the "No such file" of the look for one to read.
int OpenLockFile(const QByteArray &path, int &reason)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = -1;
    do
        fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0666);
    while (fd < 0 && errno == EINTR);
    reason = errno;
    if (fd < 0 && errno == EACCES) {
        do
            fd = ::open(path.constData(), O_RDONLY | flags);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != ENOENT)
            reason = errno;
    }
    return fd;
}

} // namespace FileLockImpl

TFileLock::TFileLock(const QString &fileName) : Name(fileName) {}

TFileLock::~TFileLock()
{
    Unlock();
}

TFileLockState TFileLock::TryLock()
{
    using namespace FileLockImpl;
    if (Fd >= 0)
        return TFileLockState::Locked;
    Reason.clear();
    auto fail = [this](const QString &reason) {
        Reason = reason;
        return TFileLockState::Failed;
    };
    if (Name.isEmpty())
        return fail(SystemReason(ENOENT));
    const QByteArray path = FileNameBytes(Name);
    // What stood in the way at the last try, said when the tries run out (a folder that is missing
    // gives "No such file or directory" at every one).
    int lastError = EBUSY;
    for (int attempt = 0; attempt < MaxLockAttempts; ++attempt) {
        // What the name is, before anything is opened: anything but a regular file goes as a name.
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0) {
            if (S_ISDIR(named.st_mode))
                return fail(NotRegularFileReason(named.st_mode));
            if (!S_ISREG(named.st_mode)) {
                if (::unlink(path.constData()) != 0 && errno != ENOENT)
                    return fail(SystemReason(errno));
                continue;
            }
        } else if (errno != ENOENT) {
            return fail(SystemReason(errno));
        }
        int reason = 0;
        const int fd = OpenLockFile(path, reason);
        if (fd < 0) {
            // A link or a pipe put at the name since it was looked at, or a file taken away: looked at again.
            if (errno == ELOOP || errno == ENXIO || errno == ENOENT) {
                lastError = reason;
                continue;
            }
            return fail(SystemReason(reason));
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::close(fd);
            return fail(SystemReason(error));
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;
        }
        int locked = 0;
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return TFileLockState::HeldElsewhere;
            return fail(SystemReason(error));
        }
        // The holder before may have removed the file between its opening here and the lock: a lock on
        // a file that no longer has the name locks nothing, and the name is tried again.
        if (::lstat(path.constData(), &named) != 0 || !SameFile(named, opened)) {
            ::close(fd);
            continue;
        }
        Fd = fd;
        return TFileLockState::Locked;
    }
    return fail(SystemReason(lastError));
}

void TFileLock::Unlock()
{
    if (Fd < 0)
        return;
    // Removed while still locked, so that no one takes a lock on a file that is about to lose its name.
    struct stat opened {};
    struct stat named {};
    const QByteArray path = FileNameBytes(Name);
    if (::fstat(Fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && FileLockImpl::SameFile(opened, named))
        ::unlink(path.constData());
    ::close(Fd);
    Fd = -1;
}
