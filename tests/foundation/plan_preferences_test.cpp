/** @file plan_preferences_test.cpp Tests of foundation/plan_preferences. */
#include "foundation/plan_preferences.h"

#include <functional>
#include <limits>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "tests/foundation/settings_folder_fixture.h"
#include "tests/test_support.h"

namespace PlanPreferencesTest {

// Checks how preferences travel between TDefPrefsRec and its stored forms, a 22-byte file record
// and PREF text lines, and how the separate list of hidden scales is kept in its own file.
// ChangedPreferences supplies the sample record: each field it sets differs from the default, so a
// field that is dropped or swapped on the way shows up in a comparison. Version stays at its
// default there, and tests that need another one set it themselves. The file tests run in the
// settings folder fixture and work on the files named by PreferencesFileName and
// HiddenScalesFileName.
TDefPrefsRec ChangedPreferences()
{
    TDefPrefsRec p;
    p.BridgesAlwaysOnTop = true;
    p.TunnelsAlwaysAtBottom = true;
    p.BaseboardColor3D = 0x112233;
    p.BackgroundColor3D = 0x445566;
    p.Terrain3D = false;
    p.RenderingQuality = 3;
    p.JoinDistanceTolerance = 0.7f;
    p.JoinAngleTolerance = 7.5f;
    return p;
}

class PlanPreferencesFileTest : public KavroTest::TSettingsFolderTest {};

TEST(TDefPrefsRec, FieldsLieAtTheirStoredOffsets)
{
    // The layout is packed: version at 0, two flags at 2 and 3, colours at 4 and 8, terrain flag
    // at 12, quality at 13, tolerances at 14 and 18. The lengths are passed explicitly because
    // QByteArray would otherwise stop at the first zero byte, as in the pair 00 03.
    const QByteArray expected = QByteArray("\x22\x4e", 2) + QByteArray("\x01\x01", 2) + KavroTest::LittleEndian32(0x112233) +
                                KavroTest::LittleEndian32(0x445566) + QByteArray("\x00\x03", 2) + KavroTest::LittleEndianFloat(0.7f) +
                                KavroTest::LittleEndianFloat(7.5f);
    EXPECT_EQ(PreferencesToBytes(ChangedPreferences()).toHex(), expected.toHex());

    const QByteArray defaults = QByteArray("\x22\x4e\x00\x00", 4) + KavroTest::LittleEndian32(0x238E23) + KavroTest::LittleEndian32(0xFFE0C4) +
                                QByteArray("\x01\x00", 2) + KavroTest::LittleEndianFloat(2.0f) + KavroTest::LittleEndianFloat(2.0f);
    EXPECT_EQ(PreferencesToBytes(TDefPrefsRec()).toHex(), defaults.toHex());
}

TEST_F(PlanPreferencesFileTest, SavedFileReadsBackByteExact)
{
    TDefPrefsRec prefs = ChangedPreferences();
    // Saving writes the current version whatever the record holds: the 7 set here is absent from
    // the file, which equals the image of a record with the default version.
    prefs.Version = 7;
    ASSERT_TRUE(SavePreferences(prefs));
    const QByteArray file = KavroTest::ReadFileBytes(PreferencesFileName);
    ASSERT_EQ(file.size(), 22);
    EXPECT_EQ(file, PreferencesToBytes(ChangedPreferences()));

    // Back to the defaults first, so that the comparison after loading can only succeed with
    // values from the file.
    prefs = TDefPrefsRec();
    ASSERT_TRUE(LoadPreferences(prefs));
    EXPECT_TRUE(prefs == ChangedPreferences());
    ASSERT_TRUE(SavePreferences(prefs));
    EXPECT_EQ(KavroTest::ReadFileBytes(PreferencesFileName), file);
}

TEST_F(PlanPreferencesFileTest, AnyVersionIsRead)
{
    TDefPrefsRec stored = ChangedPreferences();
    stored.Version = 7;
    // The bytes are written directly because SavePreferences would replace version 7. Loading
    // keeps the foreign version in the record instead of refusing the file.
    KavroTest::WriteFileBytes(PreferencesFileName, PreferencesToBytes(stored));
    TDefPrefsRec prefs;
    ASSERT_TRUE(LoadPreferences(prefs));
    EXPECT_TRUE(prefs == stored);
}

TEST_F(PlanPreferencesFileTest, ShortFileReplacesOnlyTheBytesItHolds)
{
    // Ten bytes hold the version, both flags, the first colour and half of the second, which
    // starts at offset 8. The file supplies 66 55 and the default keeps FF 00 above them, giving
    // 0xFF5566.
    KavroTest::WriteFileBytes(PreferencesFileName, PreferencesToBytes(ChangedPreferences()).left(10));
    TDefPrefsRec prefs;
    ASSERT_TRUE(LoadPreferences(prefs));
    const TDefPrefsRec d;
    EXPECT_TRUE(prefs.BridgesAlwaysOnTop);
    EXPECT_TRUE(prefs.TunnelsAlwaysAtBottom);
    EXPECT_EQ(prefs.BaseboardColor3D, 0x112233);
    // two low bytes from the file, two high bytes from the default $FFE0C4
    EXPECT_EQ(prefs.BackgroundColor3D, 0xFF5566);
    EXPECT_EQ(prefs.Terrain3D, d.Terrain3D);
    EXPECT_EQ(prefs.RenderingQuality, d.RenderingQuality);
    EXPECT_EQ(prefs.JoinDistanceTolerance, d.JoinDistanceTolerance);
}

TEST_F(PlanPreferencesFileTest, OutOfRangeFieldsTakeTheirDefaults)
{
    struct Case {
        const char *what;
        int offset;
        QByteArray bytes;
        std::function<bool(const TDefPrefsRec &)> expect;
    };
    // Each row overwrites bytes at one offset of a default image. A flag byte other than 0 or 1,
    // here 3, reads as the default false, and numbers outside their range go back to the default
    // instead of the nearest limit: distance 20 becomes 2, not the upper limit. The rows marked as
    // kept guard against a check that is too strict.
    const Case cases[] = {
        {"Boolean byte 3", 2, "\x03", [](const TDefPrefsRec &p) { return !p.BridgesAlwaysOnTop; }},
        {"colour -5", 4, KavroTest::LittleEndian32(-5), [](const TDefPrefsRec &p) { return p.BaseboardColor3D == 0x238E23; }},
        {"quality 9", 13, "\x09", [](const TDefPrefsRec &p) { return p.RenderingQuality == 0; }},
        {"quality 4 kept", 13, "\x04", [](const TDefPrefsRec &p) { return p.RenderingQuality == 4; }},
        {"distance 20", 14, KavroTest::LittleEndianFloat(20.0f), [](const TDefPrefsRec &p) { return p.JoinDistanceTolerance == 2.0f; }},
        {"distance 0.5 kept", 14, KavroTest::LittleEndianFloat(0.5f), [](const TDefPrefsRec &p) { return p.JoinDistanceTolerance == 0.5f; }},
        {"angle 0.9", 18, KavroTest::LittleEndianFloat(0.9f), [](const TDefPrefsRec &p) { return p.JoinAngleTolerance == 2.0f; }},
        {"angle NaN", 18, KavroTest::LittleEndianFloat(std::numeric_limits<float>::quiet_NaN()),
         [](const TDefPrefsRec &p) { return p.JoinAngleTolerance == 2.0f; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDefPrefsRec prefs;
        QByteArray image = PreferencesToBytes(TDefPrefsRec());
        image.replace(3, 1, "\x01"); // tunnels flag: shows the file was taken
        // The replacement is as long as what it covers, so the image stays 22 bytes and the later
        // fields do not shift.
        image.replace(c.offset, c.bytes.size(), c.bytes);
        KavroTest::WriteFileBytes(PreferencesFileName, image);
        ASSERT_TRUE(LoadPreferences(prefs));
        EXPECT_TRUE(prefs.TunnelsAlwaysAtBottom);
        EXPECT_TRUE(c.expect(prefs));
    }
}

// A plan read after another must not keep the other plan's preferences where it has no lines.
TEST_F(PlanPreferencesFileTest, NewPlanStartsFromTheDefaultsFile)
{
    TDefPrefsRec stored = ChangedPreferences();
    ASSERT_TRUE(SavePreferences(stored));
    EXPECT_TRUE(NewPlanPreferences() == stored);

    // With no file, the result must be the built-in defaults and not the values saved a moment
    // ago. The removal also frees the name for the directory made next.
    ASSERT_TRUE(QFile::remove(PreferencesFileName));
    EXPECT_TRUE(NewPlanPreferences() == TDefPrefsRec());

    // A directory with the file's name can be opened neither for reading nor for writing, so the
    // same obstacle also makes the save below fail.
    ASSERT_TRUE(QDir().mkpath(PreferencesFileName)); // unreadable: the built-in defaults
    EXPECT_TRUE(NewPlanPreferences() == TDefPrefsRec());
    EXPECT_FALSE(SavePreferences(stored));
}

TEST(PlanPreferenceLines, WrittenInKeyOrder)
{
    // Colours are written in decimal, so 0x238E23 appears as 2330147, and flags as 0 or 1.
    // Tolerances are rounded for the text: 0.7f gives 0.7 and 1.23456f gives 1.2346, so finer
    // digits do not survive a plan file.
    EXPECT_EQ(WritePlanPreferenceLines(TDefPrefsRec()),
              QStringLiteral("PREF|BrgTop=0\r\nPREF|TnlBot=0\r\nPREF|BBrdCol3D=2330147\r\n"
                             "PREF|BGndCol3D=16769220\r\nPREF|Trn3D=1\r\nPREF|RQ3D=0\r\n"
                             "PREF|JLim=2\r\nPREF|ALim=2\r\n"));
    TDefPrefsRec p = ChangedPreferences();
    p.JoinAngleTolerance = 1.23456f;
    EXPECT_EQ(WritePlanPreferenceLines(p),
              QStringLiteral("PREF|BrgTop=1\r\nPREF|TnlBot=1\r\nPREF|BBrdCol3D=1122867\r\n"
                             "PREF|BGndCol3D=4478310\r\nPREF|Trn3D=0\r\nPREF|RQ3D=3\r\n"
                             "PREF|JLim=0.7\r\nPREF|ALim=1.2346\r\n"));
}

TEST(PlanPreferenceLines, ReadBackIntoThePreferences)
{
    TDefPrefsRec prefs;
    const TDefPrefsRec written = ChangedPreferences();
    for (const QString &line : WritePlanPreferenceLines(written).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(line.startsWith(QStringLiteral("PREF|")));
        // Drops the five characters of the prefix, since ApplyPlanPreferenceText takes the bare
        // key and value. It answers 1 for a value it has taken.
        const QString body = line.mid(5);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        EXPECT_EQ(ApplyPlanPreferenceText(prefs, body.left(eq), body.mid(eq + 1)), 1);
    }
    EXPECT_TRUE(prefs == written);
}

TEST(PlanPreferenceLines, BadLinesChangeNothing)
{
    struct Case {
        const char *key;
        const char *value;
        int result;
    };
    // Result 0 means the key is not known, and keys are case-sensitive, so jlim is unknown. Result
    // 2 means a known key with a value that cannot be used: not a number, empty, a fraction for a
    // colour, beyond a byte for RQ3D, or beyond a float for JLim.
    const Case cases[] = {
        {"Unknown", "1", 0},   {"jlim", "1", 0},       {"RQ3D", "256", 2}, {"RQ3D", "-1", 2},
        {"RQ3D", "x", 2},      {"JLim", "abc", 2},     {"ALim", "", 2},    {"BBrdCol3D", "1.5", 2},
        {"JLim", "1e300", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        TDefPrefsRec prefs;
        EXPECT_EQ(ApplyPlanPreferenceText(prefs, QString::fromLatin1(c.key), QString::fromLatin1(c.value)), c.result);
        EXPECT_TRUE(prefs == TDefPrefsRec());
    }
    TDefPrefsRec prefs;
    EXPECT_EQ(ApplyPlanPreferenceText(prefs, QStringLiteral("JLim"), QStringLiteral("1,5")), 1);
    EXPECT_EQ(prefs.JoinDistanceTolerance, 1.5f);
    // A plan line may hold any quality that fits a byte, whereas the preferences file turns 9 into
    // the default.
    EXPECT_EQ(ApplyPlanPreferenceText(prefs, QStringLiteral("RQ3D"), QStringLiteral("255")), 1);
    EXPECT_EQ(prefs.RenderingQuality, 255);
}

TEST_F(PlanPreferencesFileTest, HiddenScalesFileRoundTrip)
{
    HiddenScales = {QStringLiteral("H0 - 1:87"), QStringLiteral("Spur 0 - 1:45"), QStringLiteral("Z - 1:220")};
    ASSERT_TRUE(SaveHiddenScales());
    EXPECT_EQ(KavroTest::ReadFileBytes(HiddenScalesFileName), QByteArray("H0 - 1:87\r\nSpur 0 - 1:45\r\nZ - 1:220\r\n"));
    const QStringList saved = HiddenScales;
    // Emptied so that the names compared below must come from the file.
    HiddenScales.clear();
    LoadHiddenScales();
    EXPECT_EQ(HiddenScales, saved);

    // Lines ended by LF alone are read too.
    KavroTest::WriteFileBytes(HiddenScalesFileName, "TT - 1:120\nN - 1:160\n");
    // Loading replaces the list: the three names from before are gone and only the two from the
    // file remain.
    LoadHiddenScales();
    EXPECT_EQ(HiddenScales, QStringList({QStringLiteral("TT - 1:120"), QStringLiteral("N - 1:160")}));

    // No hidden scale left: the file goes.
    HiddenScales.clear();
    ASSERT_TRUE(SaveHiddenScales());
    EXPECT_FALSE(QFile::exists(HiddenScalesFileName));
    // Saving an empty list when the file is already gone still counts as success.
    EXPECT_TRUE(SaveHiddenScales());

    // A missing file leaves the list as it was.
    HiddenScales = saved;
    LoadHiddenScales();
    EXPECT_EQ(HiddenScales, saved);
}

} // namespace PlanPreferencesTest
