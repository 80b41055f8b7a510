/*
 * Checks the folder routines and the instance lock against the real file system. Most tests build
 * a temporary root, point environment variables into it where the routine depends on them, and
 * only then call the routine. The private temporary folder is state of the whole process: repeated
 * calls return the same one until it is deleted, so its tests delete it before and after. The lock
 * tests hold several lock objects in one process, and the lifetime of each object decides what the
 * next one reports.
 */
#include "platform/paths.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/platform/scoped_env.h"

namespace PathsTest {

// True only if the file opened and took every byte. Old content is replaced, but the parent folder
// must already exist, since QFile makes none.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace PathsTest

// Which variable wins, where the data folder and its siblings end up, and that the folder is made with its
// missing parents.
TEST(DataFolder, FollowsTheEnvironmentAndIsCreated)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString r = root.path();
    struct Case {
        const char *name;
        const char *kavroDataDir; ///< nullptr = unset
        const char *xdgDataHome;  ///< nullptr = unset; relative values are taken below the root
        const char *expected;     ///< data folder below the root, without the final slash
    };
    const Case cases[] = {
        {"override", "a/b/data", "xdg", "/a/b/data"},
        {"override with trailing slash", "o/data/", nullptr, "/o/data"},
        {"empty override falls to XDG", "", "xdg", "/xdg/Kavrolph2"},
        {"XDG data home", nullptr, "x2", "/x2/Kavrolph2"},
        {"relative XDG data home is ignored", nullptr, "", "/home/.local/share/Kavrolph2"},
        {"home default", nullptr, nullptr, "/home/.local/share/Kavrolph2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlatformTest::TScopedEnv env;
        // HOME points into the root in every case, so falling back to the default never touches
        // the real home folder. It does not exist at first, so the default case also needs missing
        // parents made.
        env.Set("HOME", (r + QLatin1String("/home")).toUtf8());
        if (c.kavroDataDir)
            env.Set("KAVROPLAN_DATA_DIR", *c.kavroDataDir ? (r + QLatin1Char('/') + QLatin1String(c.kavroDataDir)).toUtf8()
                                                      : QByteArray());
        else
            env.Unset("KAVROPLAN_DATA_DIR");
        // An empty string in the table does not mean an empty variable here: it selects a relative
        // value, which must be passed over in favour of HOME.
        if (!c.xdgDataHome)
            env.Unset("XDG_DATA_HOME");
        else if (*c.xdgDataHome)
            env.Set("XDG_DATA_HOME", (r + QLatin1Char('/') + QLatin1String(c.xdgDataHome)).toUtf8());
        else
            env.Set("XDG_DATA_HOME", "relative/share");

        const QString expected = r + QLatin1String(c.expected);
        const QString folder = DataFolder();
        EXPECT_EQ(folder, expected + QLatin1Char('/'));
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // The suffix joins the folder name without a slash, so /a/b/data gives /a/b/datalib/, a
        // sibling and not a subfolder.
        EXPECT_EQ(DataLibFolder(), expected + QLatin1String("lib/"));
        EXPECT_EQ(DataExtFolder(), expected + QLatin1String("ext/"));
        EXPECT_FALSE(QFileInfo::exists(DataLibFolder())) << "siblings are not made by the path routines";
    }
    EXPECT_FALSE(QFileInfo::exists(r + QLatin1String("/relative")));
}

TEST(DataFolder, EmptyWhenItCannotBeCreated)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString blocker = root.filePath(QStringLiteral("plain-file"));
    // A plain file where a parent folder is needed makes creation fail even for root, whom missing
    // permissions would not stop.
    ASSERT_TRUE(PathsTest::WriteFile(blocker, "x"));
    PlatformTest::TScopedEnv env;
    env.Set("KAVROPLAN_DATA_DIR", (blocker + QLatin1String("/data")).toUtf8());
    EXPECT_EQ(DataFolder(), QString());
}

TEST(ProgramFolder, IsTheExecutablesFolder)
{
    // /proc/self/exe is a link to the running program. Both sides are made canonical, so a link
    // somewhere in the path cannot make them differ.
    const QString expected = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1Char('/');
    EXPECT_EQ(QFileInfo(ProgramFolder()).canonicalFilePath() + QLatin1Char('/'), expected);
    EXPECT_TRUE(ProgramFolder().endsWith(QLatin1Char('/')));
}

// The private temporary folder is made below a temp root of the test's own, so that what survives its
// deletion can be checked.
class PrivateTempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder left from earlier in the process would be returned again from its old place, so
        // it has to go before TMPDIR is changed. A failed assertion here skips the test body.
        ASSERT_TRUE(DeletePrivateTempFolder());
        ASSERT_TRUE(Root.isValid());
        Env.Set("TMPDIR", Root.path().toUtf8());
    }
    void TearDown() override { DeletePrivateTempFolder(); }

    // Members are destroyed after TearDown and in reverse order, so the private folder is deleted
    // while Root still exists, and Env ends before Root.
    QTemporaryDir Root;
    PlatformTest::TScopedEnv Env;
};

TEST_F(PrivateTempFolderTest, IsPrivateNamedAndReused)
{
    const QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    // Without cleanPath the final slash would make absolutePath return the folder itself instead
    // of its parent.
    const QFileInfo info(QDir::cleanPath(folder));
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.absolutePath(), Root.path());
    const QString name = QDir(folder).dirName();
    EXPECT_TRUE(name.startsWith(QLatin1String("Kavrolph2-"))) << name.toStdString();
    // Ten characters of prefix and six more that complete the name.
    EXPECT_EQ(name.size(), 16) << name.toStdString();

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so an extra one of those
    // fails the check too.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    EXPECT_EQ(PrivateTempFolder(), folder) << "reused within the process";
}

TEST_F(PrivateTempFolderTest, DeleteRemovesExactlyThatFolder)
{
    // It shares the prefix of the private folder, so a deletion by name pattern would take it as
    // well.
    const QString neighbour = Root.filePath(QStringLiteral("Kavrolph2-neighbour"));
    ASSERT_TRUE(QDir().mkpath(neighbour + QLatin1String("/inner")));
    ASSERT_TRUE(PathsTest::WriteFile(Root.filePath(QStringLiteral("beside.txt")), "keep"));

    const QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Nested content makes sure the deletion is recursive, as a plain rmdir fails on a folder that
    // is not empty.
    ASSERT_TRUE(QDir().mkpath(folder + QLatin1String("sub/deeper")));
    ASSERT_TRUE(PathsTest::WriteFile(folder + QLatin1String("sub/deeper/f.txt"), "data"));

    EXPECT_TRUE(DeletePrivateTempFolder());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(neighbour + QLatin1String("/inner")));
    EXPECT_TRUE(QFileInfo::exists(Root.filePath(QStringLiteral("beside.txt"))));
    EXPECT_TRUE(QFileInfo(Root.path()).isDir());
    EXPECT_TRUE(DeletePrivateTempFolder()) << "nothing left to delete is no failure";

    const QString again = PrivateTempFolder();
    EXPECT_FALSE(again.isEmpty());
    EXPECT_NE(again, folder) << "a new folder after deletion";
    EXPECT_TRUE(QFileInfo(again).isDir());
}

TEST(InstanceLock, TellsWhetherAnotherHolderLives)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("instance.lock"));
    {
        TInstanceLock first(path);
        EXPECT_FALSE(first.AnotherCopyRuns());
        // The second object lives in the same process, so the first must count as another holder
        // even though the process number is equal. Both end with this scope.
        TInstanceLock second(path);
        EXPECT_TRUE(second.AnotherCopyRuns());
    }
    TInstanceLock afterFirstEnded(path);
    EXPECT_FALSE(afterFirstEnded.AnotherCopyRuns());
}

TEST(InstanceLock, LockOfAProcessThatIsGoneIsTakenOver)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("instance.lock"));
    // A lock file as a crashed copy leaves it: a process number no process has, this machine's name.
    const QByteArray content = "2147483646\nkavroplan\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    ASSERT_TRUE(PathsTest::WriteFile(path, content));
    TInstanceLock lock(path);
    EXPECT_FALSE(lock.AnotherCopyRuns());
    TInstanceLock second(path);
    EXPECT_TRUE(second.AnotherCopyRuns()) << "the stale lock was taken over by the first";
}

TEST(InstanceLock, UnusableLockFolderMeansNoOtherCopy)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The lock file cannot be created in a folder that does not exist. The answer is then the same
    // as for a free lock, so it does not prove that a lock is held.
    TInstanceLock lock(root.filePath(QStringLiteral("missing/folder/instance.lock")));
    EXPECT_FALSE(lock.AnotherCopyRuns());
}

TEST(InstanceLock, PathLiesInTheRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The XDG rules ask for a runtime folder that only its owner can enter, so the mode is set
    // here explicitly.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    PlatformTest::TScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Only the folder is compared, which leaves the file name open.
    EXPECT_EQ(QFileInfo(InstanceLockPath()).absolutePath(), runtime.path());
}
