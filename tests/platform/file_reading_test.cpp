// Reading a whole file the user named: a regular file is read; a folder, a pipe with nobody writing, a
// device, a missing or unreadable file and one over the size cap are refused at once with their reason.
#include <chrono>
#include <future>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_reading.h"

namespace FileReadingTest {

constexpr int64_t Cap = int64_t(1) << 20;

TEST(ReadRegularFile, ReadsARegularFileAndRefusesEverythingElseAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QString plain = dir.filePath(QStringLiteral("plan.olph"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# DRELM Project File\r\n");
    }
    const QString pipe = dir.filePath(QStringLiteral("x.olph"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.olph"));
    ASSERT_TRUE(QFile::link(plain, link));
    // Sparse: one byte over the cap takes no room on the disk.
    const QString large = dir.filePath(QStringLiteral("large.olph"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(Cap + 1));
    }

    struct Case {
        const char *Name;
        QString Path;
        QByteArray Bytes;   ///< expected bytes; empty: refused
        const char *Reason; ///< a part of the refusal's reason
    };
    const Case cases[] = {
        {"a regular file", plain, "# DRELM Project File\r\n", ""},
        {"a link to one", link, "# DRELM Project File\r\n", ""},
        {"a pipe nobody writes to", pipe, {}, "It is a pipe, not a file."},
        {"a folder", dir.path(), {}, "It is a folder, not a file."},
        {"a device", QStringLiteral("/dev/zero"), {}, "It is a device, not a file."},
        {"a missing file", dir.filePath(QStringLiteral("gone.olph")), {}, "No such file or directory."},
        {"a path through a file", plain + QStringLiteral("/inner.olph"), {}, "Not a directory."},
        {"a file over the cap", large, {}, "The file is larger than 1 MiB."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Read on a thread of its own: a reader that waited on the pipe would never come back, so the test
        // waits a generous while, then writes to the pipe itself to let the reader go and fails.
        std::future<TFileReadResult> reading = std::async(std::launch::async, [&c] { return ReadRegularFile(c.Path, Cap); });
        if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the read waited";
            if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
        }
        const TFileReadResult read = reading.get();
        EXPECT_EQ(read.Bytes, c.Bytes);
        EXPECT_EQ(read.Ok(), c.Bytes.size() > 0);
        EXPECT_TRUE(read.Error.contains(QString::fromUtf8(c.Reason))) << read.Error.toStdString();
    }
}

// A settings or list file whose start is all that is read: a longer file gives its start, a pipe or a
// device at the name is refused from what it is, without waiting.
TEST(ReadRegularFile, TheStartOfAFileIsReadAndAPipeIsRefusedAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QString settings = dir.filePath(QStringLiteral("settings.dat"));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    const QString pipe = dir.filePath(QStringLiteral("recent.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(ReadRegularFileStart(settings, 4).Bytes, QByteArray("0123"));
    EXPECT_EQ(ReadRegularFileStart(settings, 40).Bytes, QByteArray("0123456789"));
    std::future<TFileReadResult> reading = std::async(std::launch::async, [&] { return ReadRegularFileStart(pipe, 40); });
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the read waited";
        if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    }
    EXPECT_EQ(reading.get().Error, QStringLiteral("It is a pipe, not a file."));
    EXPECT_EQ(ReadRegularFileStart(QStringLiteral("/dev/zero"), 40).Error, QStringLiteral("It is a device, not a file."));
}

TEST(ReadRegularFile, AFileWithoutReadPermissionGivesTheSystemsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, who reads every file: the permission check needs an ordinary user";
    QTemporaryDir folder;
    const QString name = QDir(folder.path()).filePath(QStringLiteral("locked.olph"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::Permissions()));
    const TFileReadResult read = ReadRegularFile(name, Cap);
    EXPECT_FALSE(read.Ok());
    EXPECT_TRUE(read.Bytes.isEmpty());
    EXPECT_EQ(read.Error, QStringLiteral("Permission denied."));
}

} // namespace FileReadingTest
