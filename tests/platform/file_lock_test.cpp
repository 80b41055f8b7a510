// The lock files of the program (the recovery file's, the per-user one): whatever was left at the lock's
// name, taking the lock never waits and never reads it; a lock goes with the process that held it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_lock.h"
#include "platform/paths.h"
#include "tests/test_support.h"

namespace FileLockTest {

/** Runs `step` in a child process and returns its exit code, or −1 when it has not ended after a minute
 *  (it is then killed): a step that waits on a pipe fails instead of holding the tests. */
int ExitCodeWithin(const std::function<int()> &step)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(step());
    if (child < 0)
        return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

class TFileLockTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    QString PathOf(const QString &name) const { return QDir(Folder.path()).filePath(name); }
    static QByteArray Bytes(const QString &name) { return QFile::encodeName(name); }
    static bool IsRegular(const QString &name)
    {
        struct stat status {};
        return ::lstat(Bytes(name).constData(), &status) == 0 && S_ISREG(status.st_mode);
    }
    /** Binds a socket at the name (and closes it: the name stays). */
    static void PlantSocket(const QString &name)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = Bytes(name);
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
    }
};

// A pipe, a socket or a link at the lock's name (as a bundle unpacked by a plain user or a stranger's
// folder may hold) is replaced as a name: the lock is taken at once, a regular file is left there while
// it is held, and what a link named is never opened or changed.
TEST_F(TFileLockTest, WhatIsNoRegularFileAtTheLocksNameIsReplacedAndNeverOpened)
{
    const QString lock = PathOf(QStringLiteral("plan.olph_autosave.lock"));
    const QString outside = PathOf(QStringLiteral("outside"));
    const QString outsidePipe = PathOf(QStringLiteral("outside-pipe"));
    ASSERT_EQ(::mkfifo(Bytes(outsidePipe).constData(), 0600), 0);
    struct Case {
        const char *Name;
        std::function<void()> Plant;
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(Bytes(lock).constData(), 0666), 0); }},
        {"a socket", [&] { PlantSocket(lock); }},
        {"a link to a pipe", [&] { ASSERT_EQ(::symlink(Bytes(outsidePipe).constData(), Bytes(lock).constData()), 0); }},
        {"a link to a file", [&] { ASSERT_EQ(::symlink(Bytes(outside).constData(), Bytes(lock).constData()), 0); }},
        {"a link to nowhere", [&] { ASSERT_EQ(::symlink("missing/lock", Bytes(lock).constData()), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        KavroTest::WriteFileBytes(outside, "the user's own");
        c.Plant();
        // In a child, so that a lock that waits on the pipe fails here instead of holding the tests.
        const int code = ExitCodeWithin([&] {
            TFileLock taken(lock);
            if (taken.TryLock() != TFileLockState::Locked)
                return 1;
            if (!IsRegular(lock))
                return 2;
            TFileLock second(lock);
            return second.TryLock() == TFileLockState::HeldElsewhere ? 0 : 3;
        });
        EXPECT_EQ(code, 0) << "-1: the lock waited on what was at its name";
        EXPECT_EQ(KavroTest::ReadFileBytes(outside), QByteArray("the user's own"));
        struct stat status {};
        EXPECT_NE(::lstat(Bytes(lock).constData(), &status), 0) << "the lock file outlived its holder's release";
        ::unlink(Bytes(lock).constData());
    }
    struct stat status {};
    ASSERT_EQ(::lstat(Bytes(outsidePipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A lock is held until it is given up or its process ends; a folder at the lock's name is no lock and
// says why.
TEST_F(TFileLockTest, ALockGoesWithItsHolderAndAFolderIsNoLock)
{
    const QString lock = PathOf(QStringLiteral("plan.olph_autosave.lock"));
    {
        TFileLock first(lock);
        ASSERT_EQ(first.TryLock(), TFileLockState::Locked);
        TFileLock second(lock);
        EXPECT_EQ(second.TryLock(), TFileLockState::HeldElsewhere);
        first.Unlock();
        EXPECT_EQ(second.TryLock(), TFileLockState::Locked);
    }
    EXPECT_FALSE(QFile::exists(lock));

    // A holder killed while it holds the lock leaves the file; the lock is taken over.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        TFileLock held(lock);
        const char taken = held.TryLock() == TFileLockState::Locked ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        ::pause();
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
    TFileLock meanwhile(lock);
    EXPECT_EQ(meanwhile.TryLock(), TFileLockState::HeldElsewhere);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_EQ(meanwhile.TryLock(), TFileLockState::Locked);

    meanwhile.Unlock();
    ASSERT_TRUE(QDir().mkdir(lock));
    TFileLock folder(lock);
    EXPECT_EQ(folder.TryLock(), TFileLockState::Failed);
    EXPECT_EQ(folder.Error(), QStringLiteral("It is a folder, not a file."));
    EXPECT_TRUE(QFileInfo(lock).isDir());

    // A lock in a folder that is not there says so.
    TFileLock nowhere(PathOf(QStringLiteral("missing/plan.olph_autosave.lock")));
    EXPECT_EQ(nowhere.TryLock(), TFileLockState::Failed);
    EXPECT_EQ(nowhere.Error(), QStringLiteral("No such file or directory."));
}

// A lock in a folder the user may not write in (a plan on a read-only share) says so, not that the file
// is missing. The superuser writes anywhere: the lock is then tried by a plain user in a child process.
TEST_F(TFileLockTest, ALockInAFolderTheUserMayNotWriteInSaysPermissionDenied)
{
    const QString folder = PathOf(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const bool superuser = ::geteuid() == 0;
    // A plain user reaches the folder and may read it, but not write in it.
    ASSERT_EQ(::chmod(Bytes(Folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(Bytes(folder).constData(), superuser ? 0755 : 0555), 0);
    enum : int { Said = 0, SaidMissing = 1, SaidOther = 2, Taken = 3, NoPlainUser = 77 };
    const int code = ExitCodeWithin([&] {
        if (superuser) {
            constexpr uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                return int(NoPlainUser);
        }
        if (::access(Bytes(folder).constData(), X_OK) != 0 || ::access(Bytes(folder).constData(), W_OK) == 0)
            return int(NoPlainUser);
        TFileLock lock(QDir(folder).filePath(QStringLiteral("plan.olph_autosave.lock")));
        if (lock.TryLock() != TFileLockState::Failed)
            return int(Taken);
        if (lock.Error() == QStringLiteral("Permission denied."))
            return int(Said);
        return lock.Error() == QStringLiteral("No such file or directory.") ? int(SaidMissing) : int(SaidOther);
    });
    ::chmod(Bytes(folder).constData(), 0755);
    if (code == NoPlainUser)
        GTEST_SKIP() << "no plain user to try the lock as, or the folder is not read-only to it";
    EXPECT_EQ(code, Said) << "1: the lock said the file is missing; 2: it gave another reason; 3: it was taken";
}

// The per-user lock in the runtime folder: a pipe left at its name does not hold the start.
TEST_F(TFileLockTest, APipeAtTheInstanceLockDoesNotHoldTheStart)
{
    const QString lock = PathOf(QStringLiteral("Kavrolph_by_Tarsk.lock"));
    ASSERT_EQ(::mkfifo(Bytes(lock).constData(), 0600), 0);
    EXPECT_EQ(ExitCodeWithin([&] {
                  TInstanceLock instance(lock);
                  if (instance.AnotherCopyRuns())
                      return 1;
                  TInstanceLock second(lock);
                  return second.AnotherCopyRuns() ? 0 : 2;
              }),
              0)
        << "-1: the start waited on the pipe";
}

} // namespace FileLockTest
