// Replacing a whole file: the old file stays byte for byte until a complete new one takes its place; a
// full disk and a name longer than the system allows are said with the system's reason, and nothing
// half-written is left in the folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_writing.h"
#include "tests/test_support.h"

namespace FileWritingTest {

class TFileWritingTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    void TearDown() override
    {
        SetFileSpaceLimit(std::nullopt);
        SetReadOnlyFileSystem(QString());
    }
    QString PathOf(const QString &name) const { return QDir(Folder.path()).filePath(name); }
    QStringList FolderEntries() const
    {
        return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(TFileWritingTest, AnOldFileStaysWholeUntilTheNewOneIsComplete)
{
    const QByteArray old("the older backup");
    const QByteArray next(4000, 'n');
    struct Case {
        const char *Name;
        int64_t SpaceLeft;        ///< room in the folder; −1: no limit
        TWrittenFileCheck Check;
        QString Error;            ///< empty: written
    };
    const Case cases[] = {
        {"room enough", -1, {}, QString()},
        {"room for the difference only", int64_t(next.size()) - 1, {}, QStringLiteral("No space left on device.")},
        {"no room at all", 0, {}, QStringLiteral("No space left on device.")},
        {"the check refuses what was written", -1, [](const QString &) { return QStringLiteral("refused"); },
         QStringLiteral("refused")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString target = PathOf(QStringLiteral("plan BACKUP.olph"));
        KavroTest::WriteFileBytes(target, old);
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (c.SpaceLeft >= 0)
            SetFileSpaceLimit(TFileSpaceLimit{Folder.path(), c.SpaceLeft});
        const TFileWriteResult result = WriteFileAtomically(target, next, c.Check);
        SetFileSpaceLimit(std::nullopt);
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_EQ(KavroTest::ReadFileBytes(target), c.Error.isEmpty() ? next : old);
        EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("plan BACKUP.olph")}) << "a temporary file was left";
        // A replaced file keeps who may read it.
        EXPECT_EQ(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }
}

TEST_F(TFileWritingTest, ANameAtTheSystemsLimitIsWrittenAndALongerOneIsRefusedForItsLength)
{
    // 255 bytes is the longest name the system allows: the file written beside it must not need more.
    const QString longest = QString(251, QLatin1Char('p')) + QStringLiteral(".olp");
    ASSERT_EQ(QFile::encodeName(longest).size(), 255);
    EXPECT_TRUE(FileNameLengthProblem(PathOf(longest)).isEmpty());
    EXPECT_TRUE(WriteFileAtomically(PathOf(longest), "plan").Ok());
    EXPECT_EQ(KavroTest::ReadFileBytes(PathOf(longest)), QByteArray("plan"));

    const QString tooLong = longest + QLatin1Char('h');
    EXPECT_EQ(FileNameLengthProblem(PathOf(tooLong)), QStringLiteral("File name too long."));
    EXPECT_EQ(WriteFileAtomically(PathOf(tooLong), "plan").Error, QStringLiteral("File name too long."));
    EXPECT_EQ(FolderEntries(), QStringList{longest});
}

// A full disk needs room for the whole new file while the old one is still there; the old one's bytes
// come back once the new one has taken its place.
TEST_F(TFileWritingTest, ASpaceLimitCountsWhatReplacedFilesGiveBack)
{
    const QString target = PathOf(QStringLiteral("plan.olph"));
    KavroTest::WriteFileBytes(target, QByteArray(100, 'a'));
    SetFileSpaceLimit(TFileSpaceLimit{Folder.path(), 200});
    EXPECT_EQ(WriteFileAtomically(target, QByteArray(201, 'b')).Error, QStringLiteral("No space left on device."));
    // 150 bytes replace 100: 50 more are taken, 150 stay free.
    EXPECT_TRUE(WriteFileAtomically(target, QByteArray(150, 'b')).Ok());
    EXPECT_EQ(WriteFileAtomically(PathOf(QStringLiteral("other.olph")), QByteArray(151, 'x')).Error,
              QStringLiteral("No space left on device."));
    EXPECT_TRUE(WriteFileAtomically(PathOf(QStringLiteral("other.olph")), QByteArray(150, 'x')).Ok());
    EXPECT_EQ(FolderEntries(), (QStringList{QStringLiteral("other.olph"), QStringLiteral("plan.olph")}));
}

// Content handed over in pieces (a download, a printed file): complete, it replaces the target; a source
// that gives up, or a piece the disk has no room for, leaves the target as it was, with the reason.
TEST_F(TFileWritingTest, ContentInPiecesReplacesTheFileOnlyWhenComplete)
{
    const QString target = PathOf(QStringLiteral("update.tar.gz"));
    struct Case {
        const char *Name;
        int64_t SpaceLeft; ///< −1: no limit
        bool GiveUp;       ///< the source stops after the second piece
        QString Error;
    };
    const Case cases[] = {
        {"complete", -1, false, QString()},
        {"the source gives up", -1, true, QStringLiteral("The download did not finish.")},
        {"no room for the third piece", 2500, false, QStringLiteral("No space left on device.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        KavroTest::WriteFileBytes(target, "the older file");
        if (c.SpaceLeft >= 0)
            SetFileSpaceLimit(TFileSpaceLimit{Folder.path(), c.SpaceLeft});
        int piecesTaken = 0;
        const TFileWriteResult result = WriteFileAtomically(target, [&](const TFileContentSink &sink) {
            for (int i = 0; i < 3; ++i) {
                if (c.GiveUp && i == 2)
                    return QStringLiteral("The download did not finish.");
                if (!sink(QByteArray(1000, char('a' + i))))
                    return QStringLiteral("stopped");
                ++piecesTaken;
            }
            return QString();
        });
        SetFileSpaceLimit(std::nullopt);
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_EQ(KavroTest::ReadFileBytes(target),
                  c.Error.isEmpty() ? QByteArray(1000, 'a') + QByteArray(1000, 'b') + QByteArray(1000, 'c')
                                    : QByteArray("the older file"));
        EXPECT_EQ(piecesTaken, c.Error.isEmpty() ? 3 : 2);
        EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("update.tar.gz")}) << "a temporary file was left";
    }
}

// A save through a symbolic link writes the file the link names, beside that file, and keeps the link:
// links relative and absolute, chained, and naming a file not made yet; a link into a missing folder
// or a loop of links is refused with the system's reason.
TEST_F(TFileWritingTest, ThroughASymbolicLinkTheFileItNamesIsReplacedAndTheLinkStays)
{
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("plans")));
    const QString real = PathOf(QStringLiteral("real/plan.olph"));
    struct Case {
        const char *Name;
        QStringList Links;  ///< "link name=what it names", made in this order
        bool RealExists;    ///< real/plan.olph holds an older plan
        QString Error;      ///< empty: written to real/plan.olph
    };
    const Case cases[] = {
        {"relative link", {QStringLiteral("plans/plan.olph=../real/plan.olph")}, true, QString()},
        {"absolute link", {QStringLiteral("plans/plan.olph=") + real}, true, QString()},
        {"a link to a link", {QStringLiteral("plans/middle.olph=../real/plan.olph"),
                              QStringLiteral("plans/plan.olph=middle.olph")}, true, QString()},
        {"a dangling link into a folder that is there", {QStringLiteral("plans/plan.olph=../real/plan.olph")}, false,
         QString()},
        {"a dangling link into a missing folder", {QStringLiteral("plans/plan.olph=../gone/plan.olph")}, false,
         QStringLiteral("No such file or directory.")},
        {"a loop of links", {QStringLiteral("plans/plan.olph=other.olph"), QStringLiteral("plans/other.olph=plan.olph")},
         false, QStringLiteral("Too many levels of symbolic links.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString &folder : {QStringLiteral("plans"), QStringLiteral("real")})
            for (const QString &name : QDir(PathOf(folder)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
                ASSERT_TRUE(QFile::remove(PathOf(folder + QLatin1Char('/') + name)));
        if (c.RealExists)
            KavroTest::WriteFileBytes(real, "the older plan");
        for (const QString &link : c.Links) {
            const QStringList parts = link.split(QLatin1Char('='));
            ASSERT_EQ(::symlink(QFile::encodeName(parts[1]).constData(), QFile::encodeName(PathOf(parts[0])).constData()), 0);
        }
        const QString link = PathOf(QStringLiteral("plans/plan.olph"));
        const TFileWriteResult result = WriteFileAtomically(link, "the new plan");
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced";
        if (c.Error.isEmpty()) {
            EXPECT_EQ(KavroTest::ReadFileBytes(real), QByteArray("the new plan"));
            EXPECT_EQ(KavroTest::ReadFileBytes(link), QByteArray("the new plan"));
        } else {
            EXPECT_TRUE(result.Message.startsWith(QStringLiteral("Cannot create file \""))) << result.Message.toStdString();
            EXPECT_TRUE(result.Message.endsWith(c.Error)) << result.Message.toStdString();
        }
        EXPECT_EQ(QDir(PathOf(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  c.Error.isEmpty() || c.RealExists ? QStringList{QStringLiteral("plan.olph")} : QStringList{})
            << "a temporary file was left";
        EXPECT_EQ(QDir(PathOf(QStringLiteral("plans"))).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  qsizetype(c.Links.size()));
    }
}

// A link's ".." is taken after the links of its folder, as the system takes it: through "shelf", a link to
// "stock/deep", "shelf/../plan.olph" is stock/plan.olph, not the link itself.
TEST_F(TFileWritingTest, ALinksDotDotFollowsTheLinksOfItsFolder)
{
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("stock/deep")));
    ASSERT_EQ(::symlink("stock/deep", QFile::encodeName(PathOf(QStringLiteral("shelf"))).constData()), 0);
    const QString link = PathOf(QStringLiteral("plan.olph"));
    ASSERT_EQ(::symlink("shelf/../plan.olph", QFile::encodeName(link).constData()), 0);
    const TFileWriteResult result = WriteFileAtomically(link, "the new plan");
    EXPECT_TRUE(result.Ok()) << result.Message.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(KavroTest::ReadFileBytes(PathOf(QStringLiteral("stock/plan.olph"))), QByteArray("the new plan"));
    EXPECT_EQ(QDir(PathOf(QStringLiteral("stock"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("deep"), QStringLiteral("plan.olph")}));
}

// A read-only mount is said as the system says it, not as a refusal of rights.
TEST_F(TFileWritingTest, AReadOnlyFileSystemIsSaidWithItsReason)
{
    const QString target = PathOf(QStringLiteral("plan.olph"));
    KavroTest::WriteFileBytes(target, "the older plan");
    SetReadOnlyFileSystem(Folder.path());
    const TFileWriteResult result = WriteFileAtomically(target, "the new plan");
    EXPECT_EQ(result.Error, QStringLiteral("Read-only file system."));
    EXPECT_EQ(result.Message, QStringLiteral("Cannot create file \"%1\". Read-only file system.").arg(target));
    EXPECT_EQ(KavroTest::ReadFileBytes(target), QByteArray("the older plan"));
}

// Writes in a child process that is killed, as kill -9 would, once the whole new file is written beside
// the target and before it replaces it: the full hidden copy stays behind.
void WriteKilledBeforeRename(const QString &target)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WriteFileAtomically(target, "the killed save", [](const QString &) {
            ::kill(::getpid(), SIGKILL);
            return QString();
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ran to its end";
}

// The next write into a folder removes what killed writes left there, and leaves alone the file another
// running writer is still writing, and names that are not the program's.
TEST_F(TFileWritingTest, TheNextWriteRemovesWhatKilledWritesLeftButNotALiveWritersFile)
{
    const QString target = PathOf(QStringLiteral("plan.olph"));
    KavroTest::WriteFileBytes(target, "the older plan");
    KavroTest::WriteFileBytes(PathOf(QStringLiteral(".kavro-notes.txt")), "the user's own");

    // A writer in another process stops after its file is complete and waits to be let go on.
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const QString otherTarget = PathOf(QStringLiteral("other.olph"));
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Without the parent's ends, the writer goes on when the parent is gone.
        ::close(ready[0]);
        ::close(go[1]);
        const TFileWriteResult result = WriteFileAtomically(otherTarget, "the other plan", [&](const QString &) {
            char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(go[0], &byte, 1);
            return QString();
        });
        ::_exit(result.Ok() ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    const bool writerReady = ::read(ready[0], &byte, 1) == 1;
    if (writerReady) {
        // Each killed save starts by removing what the one before left: one hidden copy remains, beside
        // the live writer's.
        WriteKilledBeforeRename(target);
        WriteKilledBeforeRename(target);
        QStringList left = FolderEntries();
        EXPECT_EQ(left.size(), 4) << left.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(KavroTest::ReadFileBytes(target), QByteArray("the older plan"));

        EXPECT_TRUE(WriteFileAtomically(target, "the new plan").Ok());
        EXPECT_EQ(KavroTest::ReadFileBytes(target), QByteArray("the new plan"));
        left = FolderEntries();
        EXPECT_EQ(left.size(), 3) << left.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(left.contains(QStringLiteral(".kavro-notes.txt")));
    }
    // Let go, or told by the closed pipe that the parent gave up, the writer finishes.
    EXPECT_EQ(::write(go[1], &byte, 1), 1);
    ::close(go[1]);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(writerReady);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the live writer's file was taken away";
    EXPECT_EQ(KavroTest::ReadFileBytes(otherTarget), QByteArray("the other plan"));
    EXPECT_EQ(FolderEntries(), (QStringList{QStringLiteral(".kavro-notes.txt"), QStringLiteral("other.olph"),
                                            QStringLiteral("plan.olph")}));
}

} // namespace FileWritingTest

namespace FileWritingTest {

// A name the program derives for itself (a backup, a recovery file) may hold a link someone planted:
// written with links replaced, the new file takes the link's place, and what the link names is neither
// read, changed nor made.
TEST_F(TFileWritingTest, ALinkAtANameWhoseLinksAreReplacedIsReplacedAndWhatItNamesStaysUntouched)
{
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("home")));
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("bundle")));
    const QString outside = PathOf(QStringLiteral("home/.bashrc"));
    const QString missing = PathOf(QStringLiteral("home/.bash_aliases"));
    KavroTest::WriteFileBytes(outside, "the user's shell start");
    struct Case {
        const char *Name;
        const char *LinkTo;
    };
    const Case cases[] = {
        {"a link to a file outside", "../home/.bashrc"},
        {"a link that names nothing yet", "../home/.bash_aliases"},
        {"a link to itself", "plan BACKUP.olph"},
    };
    const QString backup = PathOf(QStringLiteral("bundle/plan BACKUP.olph"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(backup);
        ASSERT_EQ(::symlink(c.LinkTo, QFile::encodeName(backup).constData()), 0);
        EXPECT_TRUE(FileWriteProblem(backup, TLinkAtName::Replaced).Ok());
        const TFileWriteResult result = WriteFileAtomically(backup, "the plan's backup", {}, TLinkAtName::Replaced);
        EXPECT_TRUE(result.Ok()) << result.Message.toStdString();
        EXPECT_FALSE(QFileInfo(backup).isSymLink());
        EXPECT_EQ(KavroTest::ReadFileBytes(backup), QByteArray("the plan's backup"));
        EXPECT_EQ(KavroTest::ReadFileBytes(outside), QByteArray("the user's shell start"));
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_EQ(QDir(PathOf(QStringLiteral("bundle"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("plan BACKUP.olph")});
    }
}

// Only what a writer of this program left is removed: a file of the same name form that the user made
// stays in every folder the program writes.
TEST_F(TFileWritingTest, AUsersFileOfTheTemporaryNameFormIsNeverRemoved)
{
    struct Case {
        const char *Name;
        TLinkAtName Links;
    };
    const Case cases[] = {{"a name the user chose", TLinkAtName::Followed},
                          {"a name the program derives", TLinkAtName::Replaced}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        KavroTest::WriteFileBytes(PathOf(QStringLiteral(".kavro-ABC123")), "the user's own");
        KavroTest::WriteFileBytes(PathOf(QStringLiteral(".kavro-abc999")), "");
        EXPECT_TRUE(WriteFileAtomically(PathOf(QStringLiteral("plan.olph")), "plan", {}, c.Links).Ok());
        EXPECT_EQ(KavroTest::ReadFileBytes(PathOf(QStringLiteral(".kavro-ABC123"))), QByteArray("the user's own"));
        EXPECT_EQ(FolderEntries(), (QStringList{QStringLiteral(".kavro-ABC123"), QStringLiteral(".kavro-abc999"),
                                                QStringLiteral("plan.olph")}));
    }
}

// A pipe, a socket or a device is no file to replace, named directly or through a link by the user: the
// write is refused with what it is, and it stays what it was.
TEST_F(TFileWritingTest, ATargetThatIsNoRegularFileIsRefusedWithWhatItIs)
{
    const QString pipe = PathOf(QStringLiteral("pipe.olph"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString linkToPipe = PathOf(QStringLiteral("link.olph"));
    ASSERT_EQ(::symlink("pipe.olph", QFile::encodeName(linkToPipe).constData()), 0);
    struct Case {
        const char *Name;
        QString FileName;
        TLinkAtName Links;
        QString Error;
    };
    const QString notPipe = QStringLiteral("It is a pipe, not a file.");
    const Case cases[] = {
        {"a pipe", pipe, TLinkAtName::Followed, notPipe},
        {"a link to a pipe", linkToPipe, TLinkAtName::Followed, notPipe},
        {"a device", QStringLiteral("/dev/null"), TLinkAtName::Followed, QStringLiteral("It is a device, not a file.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FileWriteProblem(c.FileName, c.Links).Error, c.Error);
        const TFileWriteResult result = WriteFileAtomically(c.FileName, "plan", {}, c.Links);
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_TRUE(result.Message.contains(c.Error)) << result.Message.toStdString();
    }
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(QFileInfo(linkToPipe).isSymLink());
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("link.olph"), QStringLiteral("pipe.olph")}));
}

// A replaced file keeps its owner and group where the system lets the writer give them; a set-user-ID
// or set-group-ID bit stays only with both kept. The writer runs in a child as the user it acts for.
TEST_F(TFileWritingTest, AReplacedFileKeepsItsOwnerAndGroupOrLosesItsSetIdBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to other users needs the administrator";
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0777), 0);
    constexpr uid_t Owner = 1000;
    constexpr gid_t SharedGroup = 4000;
    constexpr uid_t Other = 65534;
    struct Case {
        const char *Name;
        uid_t Writer;        ///< who saves
        bool Member;         ///< the writer belongs to the file's group
        mode_t Mode;         ///< the file's mode before
        uid_t Uid;           ///< the new file's owner
        gid_t Gid;           ///< its group
        mode_t NewMode;      ///< its mode
    };
    const Case cases[] = {
        {"the administrator saves a user's set-user-ID file", 0, true, 04755, Owner, SharedGroup, 04755},
        {"a member saves a group's shared file", Other, true, 02664, Other, SharedGroup, 0664},
        {"another user saves a file everyone may write", Other, false, 06666, Other, Other, 0666},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString target = PathOf(QStringLiteral("shared.olph"));
        KavroTest::WriteFileBytes(target, "older");
        const QByteArray path = QFile::encodeName(target);
        ASSERT_EQ(::chown(path.constData(), Owner, SharedGroup), 0);
        ASSERT_EQ(::chmod(path.constData(), c.Mode), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.Writer != 0) {
                const gid_t groups[] = {SharedGroup};
                if (::setgroups(c.Member ? 1 : 0, groups) != 0 || ::setgid(Other) != 0 || ::setuid(c.Writer) != 0)
                    ::_exit(2);
            }
            ::_exit(WriteFileAtomically(target, "newer").Ok() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        struct stat now {};
        ASSERT_EQ(::stat(path.constData(), &now), 0);
        EXPECT_EQ(KavroTest::ReadFileBytes(target), QByteArray("newer"));
        EXPECT_EQ(now.st_uid, c.Uid);
        EXPECT_EQ(now.st_gid, c.Gid);
        EXPECT_EQ(now.st_mode & 07777, c.NewMode);
        ASSERT_TRUE(QFile::remove(target));
    }
}

// At a name the program derives (a backup, a recovery file), a pipe or a socket someone left is replaced
// as a name, as a link is: it is never opened (a pipe nobody writes to would hold the write for ever).
TEST_F(TFileWritingTest, APipeOrASocketAtADerivedNameIsReplacedAsANameWithoutOpeningIt)
{
    const QString name = PathOf(QStringLiteral("plan.olph_autosave"));
    const QByteArray path = QFile::encodeName(name);
    struct Case {
        const char *Name;
        std::function<void()> Plant;
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.constData(), 0666), 0); }},
        {"a socket", [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
             std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
             ::close(fd);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Plant();
        EXPECT_TRUE(FileWriteProblem(name, TLinkAtName::Replaced).Ok());
        const TFileWriteResult written = WriteFileAtomically(name, "recovered plan", {}, TLinkAtName::Replaced);
        EXPECT_TRUE(written.Ok()) << written.Message.toStdString();
        struct stat status {};
        ASSERT_EQ(::lstat(path.constData(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(KavroTest::ReadFileBytes(name), QByteArray("recovered plan"));
        ASSERT_TRUE(QFile::remove(name));
    }
}

// A backup or recovery file takes the permissions and the group of the plan it copies, whatever the
// umask and whatever an older copy had: a plan its owner keeps private is not readable by everyone
// through its copies, and a copy is no less readable than its plan.
TEST_F(TFileWritingTest, ACopyTakesThePermissionsAndGroupOfTheFileItCopies)
{
    const QString plan = PathOf(QStringLiteral("plan.olph"));
    const QString backup = PathOf(QStringLiteral("plan BACKUP.olph"));
    struct Case {
        const char *Name;
        mode_t Umask;
        mode_t PlanMode;
        int OlderBackupMode; ///< −1: none
        mode_t Expected;
    };
    const Case cases[] = {
        {"a private plan under the usual umask", 022, 0600, -1, 0600},
        {"a private plan over a readable older backup", 022, 0600, 0644, 0600},
        {"a group's plan under a strict umask", 077, 0640, -1, 0640},
        {"a readable plan under a strict umask", 077, 0644, 0600, 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        KavroTest::WriteFileBytes(plan, "plan");
        ASSERT_EQ(::chmod(QFile::encodeName(plan).constData(), c.PlanMode), 0);
        QFile::remove(backup);
        if (c.OlderBackupMode >= 0) {
            KavroTest::WriteFileBytes(backup, "older");
            ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), mode_t(c.OlderBackupMode)), 0);
        }
        const mode_t before = ::umask(c.Umask);
        const TFileWriteResult written = WriteFileAtomically(backup, "plan", {}, TLinkAtName::Replaced, plan);
        ::umask(before);
        ASSERT_TRUE(written.Ok()) << written.Message.toStdString();
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.Expected);
    }

    // The group goes with the permissions where the writer may give it: a member of the plan's group.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a plan of another group is made by the administrator";
    constexpr gid_t SharedGroup = 4000;
    constexpr uid_t Member = 65534;
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0777), 0);
    ASSERT_TRUE(QFile::remove(backup));
    const QByteArray planPath = QFile::encodeName(plan);
    ASSERT_EQ(::chown(planPath.constData(), Member, SharedGroup), 0);
    ASSERT_EQ(::chmod(planPath.constData(), 0640), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t groups[] = {SharedGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(Member) != 0 || ::setuid(Member) != 0)
            ::_exit(2);
        ::umask(022);
        ::_exit(WriteFileAtomically(backup, "plan", {}, TLinkAtName::Replaced, plan).Ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &made), 0);
    EXPECT_EQ(made.st_gid, SharedGroup);
    EXPECT_EQ(made.st_mode & 07777, mode_t(0640));
}

} // namespace FileWritingTest
