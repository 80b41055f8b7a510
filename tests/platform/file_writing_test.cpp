// Replacing a whole file: the old file stays byte for byte until a complete new one takes its place; a
// full disk and a name longer than the system allows are said with the system's reason, and nothing
// half-written is left in the folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/file_writing.h"
#include "tests/test_support.h"

namespace FileWritingTest {

class TFileWritingTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    void TearDown() override { SetFileSpaceLimit(std::nullopt); }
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

} // namespace FileWritingTest
