// A file's name kept byte for byte: any bytes give a text that gives the same bytes back, a UTF-8 name is
// plain text, and a name that is no UTF-8 is read and written under its own bytes, never under a
// look-alike with replacement characters.
#include <algorithm>
#include <random>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_names.h"
#include "platform/file_reading.h"
#include "platform/file_writing.h"

namespace FileNamesTest {

TEST(FileNames, AnyBytesComeBackAsTheyWereAndUtf8IsPlainText)
{
    struct TCase {
        QByteArray Bytes;
        QString Text;  // empty: only the round trip is checked
    };
    const TCase cases[] = {
        {QByteArray("plan.olph"), QStringLiteral("plan.olph")},
        {QByteArray("Bahnh\xc3\xb6" "f \xe6\x97\xa5\xf0\x9f\x9a\x82.olph"), QString::fromUtf8("Bahnhöf 日🚂.olph")},
        {QByteArray("plan\xff.olph"), QStringLiteral("plan") + QChar(char16_t(0xDCFF)) + QStringLiteral(".olph")},
        {QByteArray("\xc3"), QString(QChar(char16_t(0xDCC3)))},                  // a sequence cut short
        {QByteArray("\xc0\xaf"), {}},                                           // an over-long "/"
        {QByteArray("\xed\xb3\xbf"), {}},                                       // an encoded surrogate
        {QByteArray("\xf4\x90\x80\x80"), {}},                                   // past the last code point
        {QByteArray("\xf0\x9f\x9a\x82\xff"), {}},                               // a pair, then a kept byte
    };
    for (const TCase &c : cases) {
        const QString text = FileNameText(c.Bytes);
        if (!c.Text.isEmpty()) {
            EXPECT_EQ(text, c.Text) << c.Bytes.toHex().constData();
        }
        EXPECT_EQ(FileNameBytes(text), c.Bytes) << c.Bytes.toHex().constData();
    }
    std::mt19937 random(20261217);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(int(random() % 24), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random() % 3 == 0 ? 0x80 + random() % 0x80 : 1 + random() % 0xFF);
        ASSERT_EQ(FileNameBytes(FileNameText(bytes)), bytes) << bytes.toHex().constData();
    }
}

TEST(FileNames, AFileWhoseNameIsNoUtf8IsReadAndReplacedUnderItsOwnBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray bytes = QFile::encodeName(folder.path()) + "/plan\xff.olph";
    {
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "old", 3), 3);
        ::close(fd);
    }
    const QString name = FileNameText(bytes);
    EXPECT_TRUE(FileExistsAtName(name));
    EXPECT_GT(FileModifiedMilliseconds(name), 0);
    EXPECT_EQ(ReadRegularFile(name, 100).Bytes, QByteArray("old"));
    EXPECT_TRUE(WriteFileAtomically(name, QByteArray("new")).Ok());
    EXPECT_EQ(ReadRegularFile(name, 100).Bytes, QByteArray("new"));
    // Only the one file is there, under its bytes: the write made no look-alike beside it.
    QByteArrayList names;
    if (DIR *entries = ::opendir(QFile::encodeName(folder.path()).constData())) {
        while (const dirent *entry = ::readdir(entries))
            if (entry->d_name[0] != '.')
                names << QByteArray(entry->d_name);
        ::closedir(entries);
    }
    EXPECT_EQ(names, QByteArrayList{QByteArray("plan\xff.olph")});
    EXPECT_TRUE(RemoveFileAtName(name));
    EXPECT_FALSE(FileExistsAtName(name));
    EXPECT_EQ(FileModifiedMilliseconds(name), -1);
}

// A name given relative to the current folder (a plan named on the command line in its own folder) is
// made absolute by its bytes, and the folder's own bytes stay too: it is written under its very name.
TEST(FileNames, ARelativeNameThatIsNoUtf8IsWrittenUnderItsOwnBytes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray folder = QFile::encodeName(root.path()) + "/bundle\xfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/sub").constData(), 0755), 0);
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(::chdir(folder.constData()), 0);
    struct TCase {
        QByteArray Given;
        QByteArray Absolute;
    };
    const TCase cases[] = {
        {"plan\xff\xfe.olph", folder + "/plan\xff\xfe.olph"},
        {"./sub/../plan\xff\xfe.olph", folder + "/plan\xff\xfe.olph"},
        {"sub//plan\xff.olph", folder + "/sub/plan\xff.olph"},
        {folder + "/plan\xff\xfe.olph", folder + "/plan\xff\xfe.olph"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Given.toStdString());
        EXPECT_EQ(FileNameBytes(AbsoluteFileName(FileNameText(c.Given))), c.Absolute);
    }
    EXPECT_EQ(FileNameBytes(AbsoluteFolderOfName(FileNameText("plan\xff\xfe.olph"))), folder);

    EXPECT_TRUE(WriteFileAtomically(FileNameText("plan\xff\xfe.olph"), QByteArray("plan")).Ok());
    QByteArrayList names;
    if (DIR *entries = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(entries))
            if (entry->d_name[0] != '.')
                names << QByteArray(entry->d_name);
        ::closedir(entries);
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(names, (QByteArrayList{QByteArray("plan\xff\xfe.olph"), QByteArray("sub")}));
}

} // namespace FileNamesTest
