/*
 * Checks the helpers behind window work that can be tested without showing a window: hit testing
 * and arc outlines in a plan view, date and colour arithmetic, box placement, the temporary folder
 * and the font lists. The expected numbers fix the rounding and clamping rules. The registered
 * bridge and tunnel buttons and the temporary folder are state shared by the whole program, so the
 * tests that use them clear it at the end.
 */
#include "foundation/window_routines.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>


namespace WindowRoutinesTest {

class TFakeButtons : public TBridgeTunnelButtons {
public:
    bool BridgeDown() const override { return Bridge; }
    bool TunnelDown() const override { return Tunnel; }
    bool Bridge = false;
    bool Tunnel = false;
};

class ViewFixture : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so a zoom or offset set in one test does not
    // reach the next. The arc test relies on the starting values: no offset and zoom 1.
    TPlanView View;
};

} // namespace WindowRoutinesTest

using WindowRoutinesTest::ViewFixture;

TEST_F(ViewFixture, PointNearRect)
{
    // The rectangle is already in screen pixels and only the tolerance is scaled by the zoom. At
    // zoom 1 the left limit is 10 - 5 = 5, so x 5 is near and 4 is not.
    const TRect rect{10, 20, 30, 40};
    struct Case {
        int X, Y;
        double Zoom;
        bool Near;
    } cases[] = {
        {20, 30, 1, true},  {5, 30, 1, true},   {4, 30, 1, false}, {35, 30, 1, true}, {36, 30, 1, false},
        {20, 15, 1, true},  {20, 14, 1, false}, {20, 45, 1, true}, {20, 46, 1, false},
        {3, 30, 2, true},   {-1, 30, 2, false}, // tolerance 5 at zoom 2 is 10 pixels
        {8, 30, 0.5, true}, {7, 30, 0.5, false}, // 2.5 rounds to 2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " zoom " << c.Zoom);
        View.Zoom = c.Zoom;
        EXPECT_EQ(PointNearRect(View, c.X, c.Y, rect, 5), c.Near);
    }
    // A rectangle turned inside out answers true everywhere.
    EXPECT_TRUE(PointNearRect(View, -5000, 9000, TRect{30, 20, 10, 40}, 0));
}

TEST(WindowRoutines, ParseCompactDate)
{
    // Days are counted from 1899-12-30, which is day 0; -1 reports a text that is not a date.
    EXPECT_EQ(ParseCompactDate(QStringLiteral("18991230")), 0);
    EXPECT_EQ(ParseCompactDate(QStringLiteral("20000101")), 36526);
    EXPECT_EQ(ParseCompactDate(QStringLiteral("20240229")), 45351);
    // Eight characters are not enough, they must all be digits: 2024-2-1 and +2024021 fail. The
    // digits must also name a real day, so month 13, 29 February 2023 and year 0 are refused.
    for (const char *bad : {"2024022", "202402290", "20241301", "20230229", "2024-2-1", "+2024021", "abcdefgh", "",
                            "00000101"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseCompactDate(QString::fromLatin1(bad)), -1);
    }
}

TEST(WindowRoutines, ShiftColor)
{
    // Each of the three low bytes moves by the amount and stops at 0 or 255: 0x80 - 0x30 = 0x50,
    // 0x40 - 0x30 = 0x10, and 0x20 - 0x30 gives 0.
    EXPECT_EQ(ShiftColor(0x00804020, -48), 0x00501000);
    EXPECT_EQ(ShiftColor(0x12345678, 0), 0x00345678);
    EXPECT_EQ(ShiftColor(0x00F0F0F0, 32), 0x00FFFFFF);
    EXPECT_EQ(ShiftColor(clNone, 1), 0x00FFFFFF);
}

TEST(WindowRoutines, BridgeTunnelMode)
{
    WindowRoutinesTest::TFakeButtons buttons;
    SetBridgeTunnelButtons(nullptr);
    EXPECT_EQ(GetBridgeTunnelMode(), 0);
    SetBridgeTunnelButtons(&buttons);
    EXPECT_EQ(GetBridgeTunnelMode(), 0);
    buttons.Tunnel = true;
    EXPECT_EQ(GetBridgeTunnelMode(), 1);
    // With both buttons down the bridge wins over the tunnel.
    buttons.Bridge = true;
    EXPECT_EQ(GetBridgeTunnelMode(), 2);
    // The buttons object is local to this test, so the registered pointer must be cleared before
    // the object is destroyed.
    SetBridgeTunnelButtons(nullptr);
}

TEST(WindowRoutines, PlacementArithmetic)
{
    EXPECT_FALSE(IsRunningUnderWine());
    EXPECT_EQ(DefaultMainWindowBox(1920, 1080), (TWindowBox{320, 180, 1280, 720}));
    // Two thirds of 1366 is 910.67, rounded to 911; the remaining 455 pixels are split into 227 on
    // the left and 228 on the right.
    EXPECT_EQ(DefaultMainWindowBox(1366, 768), (TWindowBox{227, 128, 911, 512}));

    const TWindowBox desktop{0, 0, 1920, 1080};
    struct Case {
        const char *What;
        TWindowBox Window;
        // A box cut below its minimum is moved back instead: from 1700 only 220 pixels remain, so
        // with a minimum of 500 the left edge becomes 1920 - 500 = 1420. Zero sets no minimum.
        int MinWidth, MinHeight;
        TWindowBox Bounds;
        TWindowBox Fitted;
    } cases[] = {
        {"inside", {100, 100, 800, 600}, 0, 0, desktop, {100, 100, 800, 600}},
        {"off the left and top", {-50, -20, 800, 600}, 0, 0, desktop, {0, 0, 800, 600}},
        {"past the right", {1500, 100, 800, 600}, 0, 0, desktop, {1500, 100, 420, 600}},
        {"wider than the desktop", {0, 0, 2500, 600}, 0, 0, desktop, {0, 0, 1920, 600}},
        {"minimum width pushes it left", {1700, 100, 800, 600}, 500, 0, desktop, {1420, 100, 500, 600}},
        {"past the bottom", {100, 900, 800, 600}, 0, 400, desktop, {100, 680, 800, 400}},
        {"two monitors left of the primary", {-1900, 10, 800, 600}, 0, 0, {-1920, 0, 3840, 1080}, {-1900, 10, 800, 600}},
        {"right edge of a negative desktop", {1700, 10, 800, 600}, 0, 0, {-1920, 0, 3840, 1080}, {1700, 10, 220, 600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(FitBoxToWorkArea(c.Window, c.Bounds, c.MinWidth, c.MinHeight), c.Fitted);
    }
}

TEST(WindowRoutines, TemporaryFolderIsPrivateAndDeletedWhole)
{
    EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));
    const QString folder = GetProgramTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QDir(folder).dirName().startsWith(QStringLiteral("Kavrolph2-")));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                   | QFile::WriteOther | QFile::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(GetProgramTempFolder(), folder);
    QFile file(folder + QStringLiteral("scratch.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QDir().mkpath(folder + QStringLiteral("sub"));

    DeleteTempFolder();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(GetTempFolder()));
    // A later use makes a new one.
    const QString again = GetProgramTempFolder();
    EXPECT_TRUE(QFileInfo(again).isDir());
    DeleteTempFolder();
}

TEST(WindowRoutines, FontListsHoldEachFamilyOnce)
{
    // The old entry shows whether the list is replaced or only added to.
    QStringList families{QStringLiteral("stale")};
    ListFontFamilies(families);
    EXPECT_FALSE(families.contains(QStringLiteral("stale")));
    EXPECT_FALSE(families.isEmpty());
    EXPECT_EQ(families.removeDuplicates(), 0);
    QStringList trueType;
    ListTrueTypeFonts(trueType);
    EXPECT_EQ(trueType.removeDuplicates(), 0);
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")) || families.contains(QStringLiteral("Liberation Sans")));
}

TEST_F(ViewFixture, EllipseArcOutlines)
{
    TJunctionPoint joint;
    joint.X = 100;
    joint.Y = 50;
    joint.Direction = 0;
    TPoints points, outer, inner;

    // Entry 0 is the offset of the centre from the joint, entry 1 the outer and inner radius, and
    // entry 2, if present, the start and end angle. Without the radii there is no outline.
    EXPECT_FALSE(EllipseArcPoints(View, joint, TCoords{{0, 0}}, 0, points));
    EXPECT_TRUE(points.empty());

    // Two entries: a full circle of radius 10 round the joint, closed (last point repeats the first).
    ASSERT_TRUE(EllipseArcPoints(View, joint, TCoords{{0, 0}, {10, 0}}, 1, points, &outer, &inner));
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(points.front(), (TPoint{110, 50}));
    EXPECT_EQ(points.back(), (TPoint{110, 50}));
    // Step 6.2832 / 30 = 0.209 is capped at 0.2: 32 walk points and the end point.
    EXPECT_EQ(points.size(), 33u);
    // Rounding to whole pixels moves a point by at most 0.71, half the diagonal of a pixel, so
    // 0.75 leaves room for nothing more.
    for (const TPoint &p : points)
        EXPECT_NEAR(std::hypot(p.X - 100, p.Y - 50), 10, 0.75);

    // An inner radius equal to the outer one gives a full disc, not a ring.
    ASSERT_TRUE(EllipseArcPoints(View, joint, TCoords{{0, 0}, {10, 10}}, 1, points, &outer, &inner));
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(points.size(), 33u);

    // A sector from 0° to 90°: the centre first, then the arc; the centre moved by the joint frame
    // (side along direction + 90°, back along direction + 180°).
    joint.Direction = 90;
    // Direction 90 turns the side offset of 5 towards 180°, which puts the centre at x 95. The arc
    // then runs from 90° at (95, 70) to 180° at (75, 50).
    ASSERT_TRUE(EllipseArcPoints(View, joint, TCoords{{5, 0}, {20, 0}, {0, 90}}, 1, points));
    EXPECT_EQ(points.front(), (TPoint{95, 50}));
    EXPECT_EQ(points[1], (TPoint{95, 70}));
    EXPECT_EQ(points.back(), (TPoint{75, 50}));

    // A ring sector: outer arc forward, inner arc back, no centre point.
    joint.Direction = 0;
    ASSERT_TRUE(EllipseArcPoints(View, joint, TCoords{{0, 0}, {10, 5}, {0, 90}}, 1, points, &outer, &inner));
    EXPECT_EQ(points.front(), (TPoint{110, 50}));
    EXPECT_EQ(points.back(), (TPoint{105, 50}));
    EXPECT_EQ(points.size(), outer.size() + inner.size());
    EXPECT_EQ(outer.back(), (TPoint{100, 60}));
    // Without the arc flag the angles are ignored.
    ASSERT_TRUE(EllipseArcPoints(View, joint, TCoords{{0, 0}, {10, 0}, {0, 90}}, 0, points));
    EXPECT_EQ(points.size(), 33u);

    // The view transform: offset then zoom; a larger circle on screen gets finer steps, at least 0.1.
    View.OffsetX = 10;
    View.Zoom = 4;
    ASSERT_TRUE(EllipseArcPoints(View, joint, TCoords{{0, 0}, {10, 0}}, 1, points));
    EXPECT_EQ(points.front(), (TPoint{480, 200}));
    // With the step held at 0.1 a full turn takes 63 walk points, from 0 to 6.2, and the end
    // point.
    EXPECT_EQ(points.size(), 64u);
}
