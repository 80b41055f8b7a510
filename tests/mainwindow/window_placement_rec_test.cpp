// The main window's placement record: its stored form, storing the window's state, and restoring it on
// the same and on changed monitor set-ups.
#include "mainwindow/window_placement_rec.h"

#include <gtest/gtest.h>

#include <QDir>

#include "tests/test_support.h"

using KavroTest::LittleEndian32;

TEST(TWindowPlacementRec, StoredFormIsTheFieldsInOrderLittleEndian)
{
    // Left and the desktop's left are negative, as with a monitor to the left of the primary one,
    // so the signed form is covered too: -1920 is stored as the bytes 80 F8 FF FF.
    const TWindowPlacementRec rec{-1920, 10, 800, 600, -1920, 0, 3840, 1080, 1, 2, TStoredWindowState::Maximized};
    QByteArray expected;
    for (int32_t v : {-1920, 10, 800, 600, -1920, 0, 3840, 1080, 1, 2})
        expected += LittleEndian32(v);
    // The state takes a single byte after the ten 32-bit numbers, which makes the record 10 * 4 +
    // 1 = 41 bytes.
    expected += char(2);
    EXPECT_EQ(WindowPlacementBytes(rec), expected);
    EXPECT_EQ(WindowPlacementBytes(rec).size(), WindowPlacementRecSize);
}

TEST(TWindowPlacementRec, FileRoundTripAndDamagedFiles)
{
    // The process id in the name keeps test runs going on at the same time from sharing the file.
    const QString name = QDir::temp().filePath(QStringLiteral("kavro_ws20_test_%1.dat").arg(getpid()));
    const TWindowPlacementRec rec{12, 34, 1000, 700, 0, 0, 1920, 1080, 0, 1, TStoredWindowState::Minimized};
    ASSERT_TRUE(SaveWindowPlacement(name, rec));
    EXPECT_EQ(KavroTest::ReadFileBytes(name).size(), WindowPlacementRecSize);
    TWindowPlacementRec read;
    ASSERT_TRUE(LoadWindowPlacement(name, read));
    EXPECT_EQ(read, rec);

    // A file shorter than the record is refused, while bytes after a complete record are ignored.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool loads;
    };
    const QByteArray good = WindowPlacementBytes(rec);
    const Case cases[] = {
        {"empty file", QByteArray(), false},
        {"one byte short", good.left(WindowPlacementRecSize - 1), false},
        {"trailing bytes after the record", good + QByteArray("xyz"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KavroTest::WriteFileBytes(name, c.bytes);
        // Values unlike the saved record, so that a failed load that had already filled some
        // fields would show in the comparison with before.
        TWindowPlacementRec target{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
        const TWindowPlacementRec before = target;
        EXPECT_EQ(LoadWindowPlacement(name, target), c.loads);
        EXPECT_EQ(target, c.loads ? rec : before);
    }
    // With the file gone, the same name serves for the case of a missing file.
    QFile::remove(name);
    TWindowPlacementRec untouched;
    EXPECT_FALSE(LoadWindowPlacement(name, untouched));
    EXPECT_FALSE(SaveWindowPlacement(QStringLiteral("/nonexistent-folder/ws20.dat"), rec));
}

TEST(TWindowPlacementRec, NormalBoundsSurviveWhileMaximisedOrMinimised)
{
    // A maximised or minimised window's current box is not the one to return to, so the stored
    // bounds are kept unless force is set.
    struct Case {
        const char *what;
        uint8_t state;
        bool force;
        bool boundsTaken;
    };
    const Case cases[] = {
        {"normal", TStoredWindowState::Normal, false, true},
        {"maximised", TStoredWindowState::Maximized, false, false},
        {"minimised", TStoredWindowState::Minimized, false, false},
        {"maximised, forced by a monitor change", TStoredWindowState::Maximized, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The record holds earlier normal bounds, and the window reports a different box, desktop
        // and monitor; Left and Width then tell which bounds were kept.
        TWindowPlacementRec rec{100, 100, 900, 700, 0, 0, 1920, 1080, 0, 1, 0};
        const TWindowFacts window{{0, 0, 1920, 1040}, c.state, {0, 0, 3840, 1080}, 1, 2};
        StoreWindowPlacement(rec, window, c.force);
        EXPECT_EQ(rec.Left, c.boundsTaken ? 0 : 100);
        EXPECT_EQ(rec.Width, c.boundsTaken ? 1920 : 900);
        // The state, the desktop and the monitor numbers are stored in every case, even when the
        // bounds are not.
        EXPECT_EQ(rec.WindowState, c.state);
        EXPECT_EQ(rec.DesktopWidth, 3840);
        EXPECT_EQ(rec.MonitorNum, 1);
        EXPECT_EQ(rec.MonitorCount, 2);
    }
}

TEST(TWindowPlacementRec, RestoreOnTheSameOrAChangedMonitorSetUp)
{
    const TWindowBox desktop{0, 0, 1920, 1080};
    const TWindowBox primary{0, 0, 1920, 1080};
    // The last three numbers of a record are its monitor, the monitor count and the state. If the
    // set-up differs, the saved bounds and state are both dropped for a normal 1280 × 720 window
    // centred on the primary monitor: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180. In the
    // far corner case only 420 × 180 would fit from (1500, 900), so the box becomes 640 × 480 and
    // starts at 1920 - 640 = 1280 and 1080 - 480 = 600.
    struct Case {
        const char *what;
        TWindowPlacementRec rec;
        TWindowBox desktopNow;
        int32_t countNow;
        int32_t monitorOfBox;
        bool applied;
        TWindowBox box;
        uint8_t state;
    };
    const Case cases[] = {
        {"same set-up, maximised", {100, 50, 900, 700, 0, 0, 1920, 1080, 0, 1, 2}, desktop, 1, 0, true,
         {100, 50, 900, 700}, TStoredWindowState::Maximized},
        {"same set-up, closed minimised opens normal", {100, 50, 900, 700, 0, 0, 1920, 1080, 0, 1, 1}, desktop, 1,
         0, true, {100, 50, 900, 700}, TStoredWindowState::Normal},
        {"partly off the desktop is pulled in", {-100, 200, 900, 700, 0, 0, 1920, 1080, 0, 1, 0}, desktop, 1, 0,
         true, {0, 200, 900, 700}, TStoredWindowState::Normal},
        // Shrinking to the far edge would go below the minimum size: it moves left and up by the overhang.
        {"near the far corner keeps the minimum size", {1500, 900, 900, 700, 0, 0, 1920, 1080, 0, 1, 0}, desktop, 1,
         0, true, {1280, 600, 640, 480}, TStoredWindowState::Normal},
        {"a monitor was unplugged", {2000, 50, 900, 700, 0, 0, 3840, 1080, 1, 2, 2}, desktop, 1, 0, false,
         {320, 180, 1280, 720}, TStoredWindowState::Normal},
        {"another monitor holds the bounds now", {100, 50, 900, 700, 0, 0, 1920, 1080, 1, 1, 0}, desktop, 1, 0,
         false, {320, 180, 1280, 720}, TStoredWindowState::Normal},
        {"a state byte the program never writes", {100, 50, 900, 700, 0, 0, 1920, 1080, 0, 1, 7}, desktop, 1, 0,
         true, {100, 50, 900, 700}, TStoredWindowState::Normal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A working copy, because restoring also updates the record.
        TWindowPlacementRec rec = c.rec;
        const TRestoredPlacement placed = RestoreWindowPlacement(rec, c.desktopNow, c.countNow, c.monitorOfBox, primary);
        EXPECT_EQ(placed.Applied, c.applied);
        EXPECT_EQ(placed.Box, c.box);
        EXPECT_EQ(placed.State, c.state);
        // The count is brought up to date even when the saved bounds were not applied: after the
        // unplugging, 2 becomes 1.
        EXPECT_EQ(rec.MonitorCount, c.countNow);
    }
}

TEST(TWindowPlacementRec, TheMinimumSizeWinsOverASmallDesktop)
{
    // The set-up matches, so the bounds are applied, but the desktop is smaller than the minimum
    // window of 640 × 480. The far edges stay on the desktop and the overhang goes left and up:
    // 600 - 640 = -40 and 400 - 480 = -80.
    TWindowPlacementRec rec{0, 0, 1000, 800, 0, 0, 600, 400, 0, 1, 0};
    const TRestoredPlacement placed = RestoreWindowPlacement(rec, {0, 0, 600, 400}, 1, 0, {0, 0, 600, 400});
    EXPECT_TRUE(placed.Applied);
    EXPECT_EQ(placed.Box, (TWindowBox{-40, -80, MainWindowMinWidth, MainWindowMinHeight}));
}
