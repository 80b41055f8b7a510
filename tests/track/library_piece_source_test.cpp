/*
 * Checks that library pieces are read through a cache, and that the current library's track system
 * reaches the rail metrics. A fake reader maps file names to paths and paths to piece factories
 * and counts its reads, which tells a cached answer from a fresh one. The fixture keeps a real
 * file on disk because the cache goes by its modification date. The tests after the fixture's use
 * process-wide sources and set them back before they end.
 */
#include "track/library_piece_source.h"

#include <memory>
#include <vector>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/library_routines.h"
#include "tests/track/fake_library_reader.h"
#include "track/rail.h"
#include "track/straight_rail.h"

namespace LibraryPieceSourceTest {

// Stored uncalled in Reader.Libraries as the library's content, since a vector of unique_ptr could
// not be copied out again. Both pieces share the name and differ only in number, so a lookup has
// to compare the number too.
std::vector<std::unique_ptr<TRail>> TwoStraights()
{
    std::vector<std::unique_ptr<TRail>> pieces;
    for (const char *number : {"G1", "G2"})
        pieces.push_back(std::make_unique<TStraightRail>(QStringLiteral("Gerade"), QString::fromLatin1(number),
                                                         TRailMetrics(), TJunctionPoint(), 100, false));
    return pieces;
}

class LibraryPieceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Path = Folder.filePath(QStringLiteral("roco.lib"));
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("library");
        file.close();
        SetDate(QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC));
        Reader.Paths[QStringLiteral("roco.lib")] = Path;
        Reader.Libraries[Path] = TwoStraights;
    }

    // Opens for reading and writing because WriteOnly alone would truncate the file, and
    // setFileTime needs it open. A failed ASSERT leaves only this helper, not the calling test.
    void SetDate(const QDateTime &date)
    {
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
    }

    QTemporaryDir Folder;
    QString Path;
    TFakeLibraryReader Reader;
};

TEST_F(LibraryPieceCacheTest, ReadsEachLibraryOncePerModificationDate)
{
    TLibraryPieceCache cache(Reader);
    const std::unique_ptr<TRail> first = cache.Fetch(QStringLiteral("roco.lib"), QStringLiteral("Gerade"), QStringLiteral("G2"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PartNumber, QStringLiteral("G2"));
    const std::unique_ptr<TRail> second = cache.Fetch(QStringLiteral("roco.lib"), QStringLiteral("Gerade"), QStringLiteral("G2"));
    ASSERT_NE(second, nullptr);
    // Both pieces are still alive here, so different addresses prove that each Fetch hands out its
    // own object although the file was read once.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(Reader.Reads, 1);

    SetDate(QDateTime(QDate(2021, 6, 1), QTime(8, 30), Qt::UTC));
    EXPECT_NE(cache.Fetch(QStringLiteral("roco.lib"), QStringLiteral("Gerade"), QStringLiteral("G1")), nullptr);
    EXPECT_EQ(Reader.Reads, 2);

    // The date has not changed since the last Fetch, so the third read can only come from Clear.
    cache.Clear();
    EXPECT_NE(cache.Fetch(QStringLiteral("roco.lib"), QStringLiteral("Gerade"), QStringLiteral("G1")), nullptr);
    EXPECT_EQ(Reader.Reads, 3);
}

TEST_F(LibraryPieceCacheTest, GivesNoneForUnknownLibrariesPartsAndUnreadableFiles)
{
    struct Case {
        const char *library, *name, *number;
        bool throws;
    } cases[] = {
        {"other.lib", "Gerade", "G1", false},
        {"ROCO.lib", "Gerade", "G1", false}, // the file name is compared with its letter case
        {"", "Gerade", "G1", false},
        {"roco.lib", "Gerade", "G9", false},
        {"roco.lib", "gerade", "G1", false},
        {"roco.lib", "Gerade", "G1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.library << " " << c.name << " " << c.number << " " << c.throws);
        // A new cache for each case keeps an earlier read from answering. The last row asks for a
        // piece that exists, so its null comes from the throwing reader alone.
        TLibraryPieceCache cache(Reader);
        Reader.Throws = c.throws;
        EXPECT_EQ(cache.Fetch(QString::fromLatin1(c.library), QString::fromLatin1(c.name), QString::fromLatin1(c.number)),
                  nullptr);
    }
}

TEST(FetchLibraryPiece, GivesNoneUntilAReaderIsInstalled)
{
    // The installed reader outlives a single test, so the check starts from a known state.
    ResetLibraryPieceSource();
    TFakeLibraryReader reader;
    reader.Paths[QStringLiteral("a.lib")] = QStringLiteral("/nonexistent/a.lib");
    reader.Libraries[QStringLiteral("/nonexistent/a.lib")] = TwoStraights;
    EXPECT_EQ(FetchLibraryPiece(QStringLiteral("a.lib"), QStringLiteral("Gerade"), QStringLiteral("G1")), nullptr);
    SetLibraryFileReader(&reader);
    EXPECT_NE(FetchLibraryPiece(QStringLiteral("a.lib"), QStringLiteral("Gerade"), QStringLiteral("G1")), nullptr);
    EXPECT_NE(FetchLibraryPiece(QStringLiteral("a.lib"), QStringLiteral("Gerade"), QStringLiteral("G2")), nullptr);
    EXPECT_EQ(reader.Reads, 1);
    // Must run before the local reader is destroyed, as its address was installed above.
    ResetLibraryPieceSource();
    EXPECT_EQ(FetchLibraryPiece(QStringLiteral("a.lib"), QStringLiteral("Gerade"), QStringLiteral("G1")), nullptr);
}

} // namespace LibraryPieceSourceTest

TEST(GetCurrentLibraryInfo, CopiesTheTrackSystemOrLeavesMetricsAlone)
{
    TRailMetrics metrics;
    metrics.Gauge = 9;
    metrics.TrackOffset = 3;
    SetCurrentLibrarySource(nullptr);
    GetCurrentLibraryInfo(metrics);
    EXPECT_EQ(metrics.Gauge, 9);

    // A source that returns an empty optional counts like no source at all: the gauge stays 9.
    SetCurrentLibrarySource([] { return std::optional<TLibraryTrackSystem>(); });
    GetCurrentLibraryInfo(metrics);
    EXPECT_EQ(metrics.Gauge, 9);

    TLibraryTrackSystem library;
    library.Gauge = 16.5;
    library.Scale = 87;
    library.ScaleName = QStringLiteral("H0");
    library.SleeperWidth = 30.1;
    library.CenterRail = true;
    library.Producer = QStringLiteral("Maker");
    library.Brand = QStringLiteral("Line");
    SetCurrentLibrarySource([library] { return std::optional<TLibraryTrackSystem>(library); });
    GetCurrentLibraryInfo(metrics);
    EXPECT_EQ(metrics.Gauge, 16.5);
    EXPECT_EQ(metrics.ScaleName, QStringLiteral("H0"));
    EXPECT_EQ(metrics.SleeperWidth, 30.1f);
    EXPECT_EQ(metrics.HasCenterRail, 1);
    // The offset of 3 set at the start is cleared once a library is found, not kept.
    EXPECT_EQ(metrics.TrackOffset, 0.0f);
    EXPECT_EQ(metrics.Producer, QStringLiteral("Maker Line"));
    SetCurrentLibrarySource(nullptr);
}
