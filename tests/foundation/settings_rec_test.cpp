/** @file settings_rec_test.cpp Tests of foundation/settings_rec. */
#include "foundation/settings_rec.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "foundation/plan_preferences.h"
#include "tests/platform/scoped_env.h"
#include "tests/foundation/settings_folder_fixture.h"
#include "tests/test_support.h"

namespace SettingsRecTest {

// A record in which every field differs from its default and is in range.
TSettingsRec ChangedSettings()
{
    // Version is not set here and keeps its default, so SettingsToBytes of this record begins with
    // the same 22 4e as the default image. The tests rely on that when they compare a saved file
    // with this record.
    TSettingsRec r;
    r.UnitsMm = true;
    r.ShowRails = false;
    r.ShowSleepers = true;
    r.ShowBorders = true;
    r.ShowSeparators = false;
    r.ShowAccessories = false;
    r.ShowLabels = false;
    r.DrawFont = QStringLiteral("Liberation Sans");
    r.ShowRulers = false;
    r.ShowGrid = false;
    r.GridDots = true;
    r.ShowSeparators3D = false;
    r.InverseMovement3D = true;
    r.ShowGrid3D = false;
    r.PartsListImage = false;
    r.PartsListNumber = false;
    r.PartsListName = false;
    r.PartsListScale = false;
    r.PartsListProducer = false;
    r.LibSort = 2;
    r.GradientsInPercent = false;
    r.ShowSleepers3D = false;
    r.FlexMinRadiusMode = 1;
    // This radius and the angle after it have an exact binary float value, so the record compares
    // equal after a round trip through the file without a tolerance.
    r.FlexMinRadius = 360.5f;
    r.FlexMinAngle = 7.25f;
    r.ShowFlexTracksDimensions = false;
    r.FlexRadiusAngle = false;
    r.ReducedFlexJoinTolerances = false;
    // One below the highest slot count the loader takes: 10 is a valid value, 11 falls back to 5.
    r.FavSlots = 9;
    r.FavOrder = 1;
    r.ScrollButtons = false;
    r.LabelContent = 2;
    r.ShowCenters = true;
    r.Gravity = true;
    r.NoCarBrakes = true;
    r.FrictionInCurve = true;
    r.DerailAtTrackEnd = true;
    r.DerailAtHighSpeedInCurve = true;
    r.CrashAtHighSpeedBumpering = true;
    r.CrashAtHighSpeedCoupling = true;
    r.AutoThrowSwitches = false;
    r.Inertia = 1;
    r.DigitalDisplay = false;
    r.ShowSpeedInRealScale = true;
    r.ShowTimer = true;
    r.AutoResetTimer = true;
    r.MouseWheelAsThrottle = false;
    r.MouseWheelInControllerOnly = false;
    r.MouseActivatedLocos = false;
    r.VisualMarkOfActiveLoco = false;
    r.VehicleLabels2D = true;
    r.SoundVolume = 33;
    r.MuteLocos = true;
    r.AutoSave = false;
    r.AutoSaveTime = 45;
    r.BackupOnSave = false;
    r.KeepOldBackups = true;
    r.FitToScreenAtStart = false;
    r.RestorePosZoom = true;
    r.RestoreLayers = true;
    r.WarnForBadTracks = false;
    r.HandleMixedScaleTracks = false;
    // The colour fields together use the byte values 01 to 1B, each once, so two swapped colours
    // or two swapped bytes inside a colour show up in a comparison.
    r.TurnoutRoutes2DColor = 0x010203;
    r.TurnoutRoutes3DColor = 0x040506;
    r.CoupledCouplers2DColor = 0x070809;
    r.CoupledCouplers3DColor = 0x0A0B0C;
    r.FreeCouplers2DColor = 0x0D0E0F;
    r.FreeCouplers3DColor = 0x101112;
    r.HideTrackColorsAtPower = true;
    r.KeysAsThrottle = true;
    r.DerailOnAbruptSlopes = true;
    r.VehicleGrouping = 2;
    r.HighTaskPriority = true;
    r.BoostFrameRate = true;
    r.UndoSteps = 77;
    r.Reserved1 = 12345;
    r.FontPercent = 150;
    // Read in millimetres because UnitsMm is set above. A millimetre step such as 10 would come
    // back from a load as 100.
    r.GridStep = 500;
    // This flag survives a load only together with a minimum radius. The 360.5 above keeps it set,
    // whereas with a radius of 0 the loader clears it.
    r.GlobalValueTakesPrecedence = true;
    r.AutoCheckForUpdates = false;
    r.GridColor3D = 0x131415;
    // The camera position has gaps in its valid values: 4 and 6 are used in these tests, while 5
    // is replaced by 8 on loading.
    r.CameraPosition = 6;
    r.LightPosition = 3;
    r.Reserved2 = 9;
    r.LabelsOverlappingAllowed = true;
    r.LayersIn3D = true;
    r.PartsListContents = 3;
    r.PartsListGroupByLayers = true;
    r.GridAlwaysOnTop = true;
    r.GridColor2D = 0x161718;
    r.ButtonAsName = false;
    r.ShowRoadbed = true;
    r.HighlightTPColor = 0x191A1B;
    r.HighlightTPButtons = false;
    r.Clear3DMemoryInBkg = false;
    return r;
}

// The tests work on the global Settings record and the global file names. The base fixture sets
// both up before each test, so a test can write a file at once and load it into default settings.
class SettingsFileTest : public KavroTest::TSettingsFolderTest {
protected:
    // Writes a stored image of the defaults with the given bytes replaced, as "settings.dat".
    void WritePoked(const std::vector<std::pair<int, QByteArray>> &pokes)
    {
        // Starting from the default image means that only the poked bytes can cause a difference
        // after loading. Each replacement is as long as the bytes it covers, so later offsets stay
        // valid, and where two pokes overlap the later one wins.
        QByteArray image = SettingsToBytes(TSettingsRec());
        for (const auto &[offset, bytes] : pokes)
            image.replace(offset, bytes.size(), bytes);
        // SettingsFileName is filled by the fixture's SetUp, so this works only from inside a
        // running test.
        KavroTest::WriteFileBytes(SettingsFileName, image);
    }
};



// Each field changed alone must change exactly its own bytes at its stored offset.
TEST(TSettingsRec, FieldsLieAtTheirStoredOffsets)
{
    // The change is applied to a fresh default record, and expected holds the bytes that must then
    // stand at offset. Its length also tells how wide the field is.
    struct Case {
        const char *field;
        int offset;
        std::function<void(TSettingsRec &)> change;
        QByteArray expected;
    };
    // Byte strings with a zero in them are given an explicit length, because a plain literal would
    // end at the zero. The offsets also show field widths: DrawFont starts at 9 with a length byte
    // and 128 bytes of text, and 9 + 1 + 128 = 138 is where ShowRulers lies. Numbers are
    // little-endian, so Version 0x1234 is stored as 34 12.
    const Case cases[] = {
        {"Version", 0, [](TSettingsRec &r) { r.Version = 0x1234; }, QByteArray("\x34\x12", 2)},
        {"UnitsMm", 2, [](TSettingsRec &r) { r.UnitsMm = true; }, QByteArray("\x01", 1)},
        {"ShowLabels", 8, [](TSettingsRec &r) { r.ShowLabels = false; }, QByteArray("\x00", 1)},
        {"DrawFont", 9, [](TSettingsRec &r) { r.DrawFont = QStringLiteral("Tahoma"); },
         QByteArray("\x06Tahoma", 7)},
        {"ShowRulers", 138, [](TSettingsRec &r) { r.ShowRulers = false; }, QByteArray("\x00", 1)},
        {"LibSort", 149, [](TSettingsRec &r) { r.LibSort = 2; }, QByteArray("\x02", 1)},
        {"FlexMinRadiusMode", 152, [](TSettingsRec &r) { r.FlexMinRadiusMode = 1; }, QByteArray("\x01", 1)},
        {"FlexMinRadius", 153, [](TSettingsRec &r) { r.FlexMinRadius = 25.5f; }, KavroTest::LittleEndianFloat(25.5f)},
        {"FlexMinAngle", 157, [](TSettingsRec &r) { r.FlexMinAngle = 0.5f; }, KavroTest::LittleEndianFloat(0.5f)},
        {"FavSlots", 164, [](TSettingsRec &r) { r.FavSlots = 10; }, KavroTest::LittleEndian32(10)},
        {"FavOrder", 168, [](TSettingsRec &r) { r.FavOrder = 1; }, KavroTest::LittleEndian32(1)},
        {"LabelContent", 173, [](TSettingsRec &r) { r.LabelContent = 2; }, QByteArray("\x02", 1)},
        {"Inertia", 184, [](TSettingsRec &r) { r.Inertia = 1; }, KavroTest::LittleEndian32(1)},
        {"SoundVolume", 197, [](TSettingsRec &r) { r.SoundVolume = 100; }, KavroTest::LittleEndian32(100)},
        {"AutoSaveTime", 203, [](TSettingsRec &r) { r.AutoSaveTime = 180; }, KavroTest::LittleEndian32(180)},
        {"TurnoutRoutes2DColor", 214, [](TSettingsRec &r) { r.TurnoutRoutes2DColor = 0x123456; }, KavroTest::LittleEndian32(0x123456)},
        {"CoupledCouplers2DColor", 222, [](TSettingsRec &r) { r.CoupledCouplers2DColor = 0x1; }, KavroTest::LittleEndian32(1)},
        {"FreeCouplers3DColor", 234, [](TSettingsRec &r) { r.FreeCouplers3DColor = 0x2; }, KavroTest::LittleEndian32(2)},
        {"DerailOnAbruptSlopes", 240, [](TSettingsRec &r) { r.DerailOnAbruptSlopes = true; }, QByteArray("\x01", 1)},
        {"VehicleGrouping", 241, [](TSettingsRec &r) { r.VehicleGrouping = 1; }, KavroTest::LittleEndian32(1)},
        {"UndoSteps", 247, [](TSettingsRec &r) { r.UndoSteps = 99; }, KavroTest::LittleEndian32(99)},
        {"Reserved1", 251, [](TSettingsRec &r) { r.Reserved1 = 7; }, KavroTest::LittleEndian32(7)},
        {"FontPercent", 255, [](TSettingsRec &r) { r.FontPercent = 300; }, KavroTest::LittleEndian32(300)},
        {"GridStep", 259, [](TSettingsRec &r) { r.GridStep = 12; }, KavroTest::LittleEndian32(12)},
        {"GlobalValueTakesPrecedence", 263, [](TSettingsRec &r) { r.GlobalValueTakesPrecedence = true; },
         QByteArray("\x01", 1)},
        {"GridColor3D", 265, [](TSettingsRec &r) { r.GridColor3D = 0xABCDEF; }, KavroTest::LittleEndian32(0xABCDEF)},
        {"CameraPosition", 269, [](TSettingsRec &r) { r.CameraPosition = 4; }, QByteArray("\x04", 1)},
        {"LightPosition", 270, [](TSettingsRec &r) { r.LightPosition = 0; }, QByteArray("\x00", 1)},
        {"Reserved2", 271, [](TSettingsRec &r) { r.Reserved2 = 5; }, QByteArray("\x05", 1)},
        {"PartsListContents", 274, [](TSettingsRec &r) { r.PartsListContents = 3; }, KavroTest::LittleEndian32(3)},
        {"GridColor2D", 280, [](TSettingsRec &r) { r.GridColor2D = 0x0; }, KavroTest::LittleEndian32(0)},
        {"ShowRoadbed", 285, [](TSettingsRec &r) { r.ShowRoadbed = true; }, QByteArray("\x01", 1)},
        {"HighlightTPColor", 286, [](TSettingsRec &r) { r.HighlightTPColor = 0x77; }, KavroTest::LittleEndian32(0x77)},
        {"Clear3DMemoryInBkg", 291, [](TSettingsRec &r) { r.Clear3DMemoryInBkg = false; }, QByteArray("\x00", 1)},
    };
    const QByteArray base = SettingsToBytes(TSettingsRec());
    // The last field is one byte at offset 291, which makes 292 bytes. The size must not depend on
    // the contents, hence the second check inside the loop.
    ASSERT_EQ(base.size(), 292);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // A new record for each case, so that a change from one row can't leak into the next.
        TSettingsRec rec;
        c.change(rec);
        const QByteArray image = SettingsToBytes(rec);
        ASSERT_EQ(image.size(), 292);
        // The image is compared in three slices: the field itself, all before it and all after it.
        // A field written at a wrong offset or with a wrong width fails at least one of them. For
        // the last field the third slice is empty on both sides.
        EXPECT_EQ(image.mid(c.offset, c.expected.size()).toHex(), c.expected.toHex());
        EXPECT_EQ(image.left(c.offset), base.left(c.offset));
        EXPECT_EQ(image.mid(c.offset + c.expected.size()), base.mid(c.offset + c.expected.size()));
    }
}

TEST(TSettingsRec, DefaultImageHoldsTheStoredDefaults)
{
    // The other tests compare images with each other, which would not notice a changed default.
    // This one pins chosen defaults to literal bytes.
    const QByteArray image = SettingsToBytes(TSettingsRec());
    // 20002 is 0x4E22, stored with the low byte first.
    EXPECT_EQ(image.left(2).toHex(), QByteArray("224e"));
    // The literal is split because A is a hexadecimal digit and would otherwise be taken into the
    // escape before it.
    EXPECT_EQ(image.mid(9, 6), QByteArray("\x05" "Arial"));
    // The unused part of the font field is filled with zeros: 9 + 1 + 5 = 15 is the first byte
    // after the name, and 15 + 123 = 138 is the next field. Leftover memory there would make equal
    // records give different files.
    EXPECT_EQ(image.mid(15, 123), QByteArray(123, '\0'));
    EXPECT_EQ(image.mid(203, 4), KavroTest::LittleEndian32(15));
    EXPECT_EQ(image.mid(247, 4), KavroTest::LittleEndian32(50));
    EXPECT_EQ(image.mid(259, 4), KavroTest::LittleEndian32(6));
    EXPECT_EQ(image.mid(214, 4), KavroTest::LittleEndian32(0x00FF00));
    EXPECT_EQ(image.mid(265, 4), KavroTest::LittleEndian32(0xFF0000));
    // Camera and light position are neighbouring single bytes, and both default to 8.
    EXPECT_EQ(image.mid(269, 2), QByteArray("\x08\x08"));
}

TEST_F(SettingsFileTest, SavedFileReadsBackByteExact)
{
    const TSettingsRec changed = ChangedSettings();
    Settings = changed;
    // A version the saver must not pass on. The local copy keeps the default version, which lets
    // the whole file be compared with it below.
    Settings.Version = 3000;
    ASSERT_TRUE(SaveSettings());
    const QByteArray file = KavroTest::ReadFileBytes(SettingsFileName);
    ASSERT_EQ(file.size(), 292);
    EXPECT_EQ(file.left(2).toHex(), QByteArray("224e")); // 20002, whatever the record held
    EXPECT_EQ(file, SettingsToBytes(changed));

    // Without this reset the load could do nothing and the comparison would still pass.
    ResetSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_TRUE(Settings == changed);

    // Saving what was just loaded must give the same file again, which shows that the range checks
    // of the load left every stored value alone.
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(KavroTest::ReadFileBytes(SettingsFileName), file);
}

// Settings kept elsewhere through symbolic links (a shared dot-files folder, say): saving writes the files
// the links name and keeps the links.
TEST_F(SettingsFileTest, SettingsPreferencesAndHiddenScalesAreSavedThroughTheirLinks)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("real")));
    for (const QString &name : {SettingsFileName, PreferencesFileName, HiddenScalesFileName}) {
        // The link text is relative, and the system resolves it from the folder the link lies in,
        // not from the working directory of the test.
        const QString target = QStringLiteral("real/") + QFileInfo(name).fileName();
        KavroTest::WriteFileBytes(QDir(Dir.path()).filePath(target), "kept elsewhere");
        // The first argument is the text stored in the link, the second the link to create. The
        // call fails if that name is already taken, so the links have to be made before anything
        // is saved.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    }
    Settings = ChangedSettings();
    HiddenScales = QStringList{QStringLiteral("Z"), QStringLiteral("TT")};
    // The argument true includes the list of hidden scales, so the third link is written as well.
    ASSERT_TRUE(SaveSettings(true));
    ASSERT_TRUE(SavePreferences(TDefPrefsRec()));
    for (const QString &name : {SettingsFileName, PreferencesFileName, HiddenScalesFileName}) {
        SCOPED_TRACE(name.toStdString());
        // Writing a new file and renaming it over the name would leave the right contents but lose
        // the link, so the link itself is checked first and the target's contents after it.
        EXPECT_TRUE(QFileInfo(name).isSymLink()) << "the link was replaced by a file";
        EXPECT_NE(KavroTest::ReadFileBytes(QDir(Dir.path()).filePath(QStringLiteral("real/") + QFileInfo(name).fileName())),
                  QByteArray("kept elsewhere"));
    }
    EXPECT_EQ(KavroTest::ReadFileBytes(SettingsFileName), SettingsToBytes(ChangedSettings()));
    // Hidden files are counted too: exactly the three targets may remain, so a temporary file left
    // beside them fails the test.
    EXPECT_EQ(QDir(Dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(SettingsFileTest, FontNameKeepsTheEightBitCodePage)
{
    // The accented letter takes one byte, E9, in the file. UTF-8 would need two and change the
    // length byte.
    Settings.DrawFont = QStringLiteral("Caf\u00e9 Sans");
    ASSERT_TRUE(SaveSettings());
    // The 11 bytes are the length 9, the nine characters of the name and one zero of the filler
    // after it.
    EXPECT_EQ(KavroTest::ReadFileBytes(SettingsFileName).mid(9, 11), QByteArray("\x09" "Caf\xe9 Sans\0", 11));
    ResetSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Settings.DrawFont, QStringLiteral("Caf\u00e9 Sans"));

    // A character the code page lacks becomes "?", the others keep their bytes.
    Settings.DrawFont = QStringLiteral("\u20ac \u0416");
    // The euro sign has the code 80 in this code page and the Cyrillic letter has none, so the
    // three characters are stored as 80, a space and a question mark, with length 3.
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(KavroTest::ReadFileBytes(SettingsFileName).mid(9, 4), QByteArray("\x03\x80 ?"));
}

TEST_F(SettingsFileTest, MissingFileGivesTheDefaults)
{
    // The record is filled with other values first, so the defaults seen below must come from
    // InitSettings and not from the fixture.
    Settings = ChangedSettings();
    InitSettings(Dir.path());
    // Starting without a file must not create one; it appears with the first save.
    EXPECT_FALSE(QFile::exists(SettingsFileName));
    EXPECT_FALSE(Settings.UnitsMm);
    EXPECT_EQ(Settings.GridStep, 6);
    EXPECT_EQ(Settings.UndoSteps, 50);
    EXPECT_EQ(Settings.AutoSaveTime, 15);
    EXPECT_EQ(Settings.CameraPosition, 8);
    EXPECT_EQ(Settings.FreeCouplers2DColor, clGray);
    // The unit factor follows UnitsMm: with inches as the default unit it is 25.4, the millimetres
    // in an inch.
    EXPECT_FLOAT_EQ(UnitFactor, 25.4f);
}

TEST_F(SettingsFileTest, OldVersionIsIgnored)
{
    TSettingsRec stored = ChangedSettings();
    // The highest version that is turned away; the short file in the next test carries 2000 and is
    // read.
    stored.Version = 1999;
    KavroTest::WriteFileBytes(SettingsFileName, SettingsToBytes(stored));
    // An old file is no error. The call reports success, yet none of the stored values reach the
    // record, which still holds the defaults from SetUp.
    EXPECT_TRUE(LoadSettings());
    EXPECT_TRUE(Settings == TSettingsRec());
}

TEST_F(SettingsFileTest, ShortFileReplacesOnlyTheBytesItHolds)
{
    TSettingsRec stored = ChangedSettings();
    // The lowest version these tests show as accepted. It stays in the record after the load, and
    // the next save replaces it with 20002.
    stored.Version = 2000;
    // Offsets 0 to 199 remain, so the file ends inside SoundVolume, which covers 197 to 200. Its
    // three low bytes come from the file and the high byte from the default 80, where it is zero
    // as well, so the result is 33.
    KavroTest::WriteFileBytes(SettingsFileName, SettingsToBytes(stored).left(200));
    ASSERT_TRUE(LoadSettings());

    const TSettingsRec d;
    EXPECT_EQ(Settings.Version, 2000);
    EXPECT_TRUE(Settings.UnitsMm);
    EXPECT_EQ(Settings.DrawFont, stored.DrawFont);
    EXPECT_EQ(Settings.FlexMinRadius, stored.FlexMinRadius);
    EXPECT_EQ(Settings.SoundVolume, 33); // bytes 197..200, the last field inside the file
    // From here on the fields lie behind the end of the file, beginning at offset 201, and must
    // keep their defaults.
    EXPECT_EQ(Settings.MuteLocos, d.MuteLocos);
    EXPECT_EQ(Settings.AutoSaveTime, d.AutoSaveTime);
    EXPECT_EQ(Settings.UndoSteps, d.UndoSteps);
    EXPECT_EQ(Settings.Clear3DMemoryInBkg, d.Clear3DMemoryInBkg);
    // The default step is six inches; six millimetres lies below the smallest step the settings window
    // takes (its OK would ask about a step nobody typed), so the step a switch to millimetres gives stands in.
    EXPECT_EQ(Settings.GridStep, 100);

    // The save writes the full current format even though the record came from a shorter file with
    // version 2000.
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(KavroTest::ReadFileBytes(SettingsFileName).left(2).toHex(), QByteArray("224e"));
}

TEST_F(SettingsFileTest, FileWithoutBothVersionBytesChangesNothing)
{
    // An empty file and a file of one byte. The version needs two bytes, so in neither case can it
    // be read.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("\x00", 1)}) {
        SCOPED_TRACE(bytes.size());
        Settings = ChangedSettings();
        KavroTest::WriteFileBytes(SettingsFileName, bytes);
        // As with an old version the call reports success. The record held changed values before,
        // and it must keep them instead of being reset.
        EXPECT_TRUE(LoadSettings());
        EXPECT_TRUE(Settings == ChangedSettings());
    }
}

TEST_F(SettingsFileTest, UnreadableFileGivesTheDefaults)
{
    // Opening a folder as a file fails for every user, while removed read permission would not
    // stop an administrator.
    ASSERT_TRUE(QDir().mkpath(SettingsFileName)); // a folder where the file should be
    EXPECT_FALSE(LoadSettings());
    // LoadSettings alone reports the failure. InitSettings has to turn it into defaults, so the
    // record is filled with other values first.
    Settings = ChangedSettings();
    InitSettings(Dir.path());
    EXPECT_TRUE(Settings == TSettingsRec());
    // The folder blocks writing as well, and the save must report this instead of claiming
    // success.
    EXPECT_FALSE(SaveSettings());
}

TEST_F(SettingsFileTest, OutOfRangeFieldsTakeTheirDefaults)
{
    // Every ordered comparison with NaN is false, so a range check written as "below the minimum
    // or above the maximum" would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pokes are offset and bytes pairs laid over the default image, and expect looks at the
    // loaded record. Several pokes are needed where the valid range of one field depends on
    // another.
    struct Case {
        const char *what;
        std::vector<std::pair<int, QByteArray>> pokes;
        std::function<bool(const TSettingsRec &)> expect;
    };
    // Values out of range don't all end at the default. An undo depth of 0 gives 50, but 250 is
    // cut to 100. The smallest grid step depends on the unit at offset 2: 10 mm becomes 100, 25 mm
    // stays. A flex radius of 20 is dropped along with its mode, while 24.995 is close enough to
    // count as 25. A Boolean byte of 2 is read as true, and a font name whose length byte says 200
    // can't fit in 128 bytes and gives Arial.
    const Case cases[] = {
        {"undo depth 0", {{247, KavroTest::LittleEndian32(0)}}, [](const TSettingsRec &r) { return r.UndoSteps == 50; }},
        {"undo depth 250", {{247, KavroTest::LittleEndian32(250)}}, [](const TSettingsRec &r) { return r.UndoSteps == 100; }},
        {"undo depth 100 kept", {{247, KavroTest::LittleEndian32(100)}}, [](const TSettingsRec &r) { return r.UndoSteps == 100; }},
        {"autosave 3 min", {{203, KavroTest::LittleEndian32(3)}}, [](const TSettingsRec &r) { return r.AutoSaveTime == 15; }},
        {"autosave 181 min", {{203, KavroTest::LittleEndian32(181)}}, [](const TSettingsRec &r) { return r.AutoSaveTime == 15; }},
        {"autosave 180 kept", {{203, KavroTest::LittleEndian32(180)}}, [](const TSettingsRec &r) { return r.AutoSaveTime == 180; }},
        {"font percent 110", {{255, KavroTest::LittleEndian32(110)}}, [](const TSettingsRec &r) { return r.FontPercent == 100; }},
        {"font percent 75 kept", {{255, KavroTest::LittleEndian32(75)}}, [](const TSettingsRec &r) { return r.FontPercent == 75; }},
        {"grid step 0 in", {{259, KavroTest::LittleEndian32(0)}}, [](const TSettingsRec &r) { return r.GridStep == 6; }},
        {"grid step 10 mm", {{2, "\x01"}, {259, KavroTest::LittleEndian32(10)}},
         [](const TSettingsRec &r) { return r.UnitsMm && r.GridStep == 100; }},
        {"grid step 25 mm kept", {{2, "\x01"}, {259, KavroTest::LittleEndian32(25)}}, [](const TSettingsRec &r) { return r.GridStep == 25; }},
        {"label content 3", {{173, QByteArray("\x03\x00", 2)}}, [](const TSettingsRec &r) { return r.LabelContent == 0; }},
        {"flex angle 0.2", {{157, KavroTest::LittleEndianFloat(0.2f)}}, [](const TSettingsRec &r) { return r.FlexMinAngle == 2.0f; }},
        {"flex angle NaN", {{157, KavroTest::LittleEndianFloat(nan)}}, [](const TSettingsRec &r) { return r.FlexMinAngle == 2.0f; }},
        {"flex radius 20", {{152, "\x01"}, {153, KavroTest::LittleEndianFloat(20.0f)}},
         [](const TSettingsRec &r) { return r.FlexMinRadius == 0.0f && r.FlexMinRadiusMode == 0; }},
        {"flex radius -inf", {{153, KavroTest::LittleEndianFloat(-std::numeric_limits<float>::infinity())}},
         [](const TSettingsRec &r) { return r.FlexMinRadius == 0.0f; }},
        {"flex radius 24.995 overriding", {{153, KavroTest::LittleEndianFloat(24.995f)}, {263, "\x01"}},
         [](const TSettingsRec &r) { return r.FlexMinRadius == 25.0f && r.GlobalValueTakesPrecedence; }},
        {"overriding without radius", {{263, "\x01"}},
         [](const TSettingsRec &r) { return !r.GlobalValueTakesPrecedence; }},
        {"radius mode 2", {{152, "\x02"}, {153, KavroTest::LittleEndianFloat(300.0f)}},
         [](const TSettingsRec &r) { return r.FlexMinRadiusMode == 0 && r.FlexMinRadius == 300.0f; }},
        {"Boolean byte 2", {{3, "\x02"}, {4, "\x01"}},
         [](const TSettingsRec &r) { return r.ShowRails && r.ShowSleepers; }},
        {"font name of 200 bytes", {{9, QByteArray("\xc8" "Wide", 5)}},
         [](const TSettingsRec &r) { return r.DrawFont == QStringLiteral("Arial"); }},
        {"empty font name", {{9, QByteArray("\x00", 1)}},
         [](const TSettingsRec &r) { return r.DrawFont == QStringLiteral("Arial"); }},
        {"font name with a control byte", {{9, QByteArray("\x03" "A\x01" "B", 4)}},
         [](const TSettingsRec &r) { return r.DrawFont == QStringLiteral("Arial"); }},
        {"library sort 3", {{149, "\x03"}}, [](const TSettingsRec &r) { return r.LibSort == 1; }},
        {"favourite slots 11", {{164, KavroTest::LittleEndian32(11)}}, [](const TSettingsRec &r) { return r.FavSlots == 5; }},
        {"favourite order -1", {{168, KavroTest::LittleEndian32(-1)}}, [](const TSettingsRec &r) { return r.FavOrder == 0; }},
        {"inertia 2", {{184, KavroTest::LittleEndian32(2)}}, [](const TSettingsRec &r) { return r.Inertia == 0; }},
        {"volume 101", {{197, KavroTest::LittleEndian32(101)}}, [](const TSettingsRec &r) { return r.SoundVolume == 80; }},
        {"grouping -1", {{241, KavroTest::LittleEndian32(-1)}}, [](const TSettingsRec &r) { return r.VehicleGrouping == 4; }},
        {"parts list contents 4", {{274, KavroTest::LittleEndian32(4)}}, [](const TSettingsRec &r) { return r.PartsListContents == 0; }},
        {"camera 5", {{269, "\x05"}}, [](const TSettingsRec &r) { return r.CameraPosition == 8; }},
        {"light 9", {{270, "\x09"}}, [](const TSettingsRec &r) { return r.LightPosition == 8; }},
        {"colour -1", {{226, KavroTest::LittleEndian32(-1)}}, [](const TSettingsRec &r) { return r.CoupledCouplers3DColor == clGray; }},
        {"colour above $FFFFFF", {{280, KavroTest::LittleEndian32(0x1000000)}}, [](const TSettingsRec &r) { return r.GridColor2D == 0xDCDCDC; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Settings is global, so values loaded for the previous row would otherwise still be there
        // if this load took nothing.
        ResetSettings();
        // A neighbour field read correctly shows the file was taken.
        std::vector<std::pair<int, QByteArray>> pokes = c.pokes;
        // The last byte of the image is 1 by default. Setting it to 0 proves that the file was
        // read to its end, since a rejected file would also show defaults in the tested field.
        pokes.push_back({291, QByteArray("\x00", 1)});
        WritePoked(pokes);
        // A bad value is corrected silently: the load still succeeds, and the other fields of the
        // file are used.
        ASSERT_TRUE(LoadSettings());
        EXPECT_FALSE(Settings.Clear3DMemoryInBkg);
        EXPECT_TRUE(c.expect(Settings));
    }
}

TEST_F(SettingsFileTest, DefaultsKeepTheFlexRadiusSourceAndResetTolerances)
{
    // This record has radius mode 1, while the default is 0, so the test can tell a kept mode from
    // a reset one.
    Settings = ChangedSettings();
    TDefPrefsRec prefs;
    prefs.JoinDistanceTolerance = 9.0f;
    prefs.JoinAngleTolerance = 7.0f;
    // Set to a value that must survive, to show that the other preferences are not touched.
    prefs.Terrain3D = false;
    SetSettingsDefaults(&prefs);
    // Only the mode is carried over. The radius of 360.5 that went with it returns to its default
    // like every other field.
    TSettingsRec expected;
    expected.FlexMinRadiusMode = 1;
    EXPECT_TRUE(Settings == expected);
    EXPECT_EQ(prefs.JoinDistanceTolerance, 2.0f);
    EXPECT_EQ(prefs.JoinAngleTolerance, 2.0f);
    EXPECT_FALSE(prefs.Terrain3D); // only the tolerances
}

TEST_F(SettingsFileTest, HiddenScalesTravelWithTheSettings)
{
    HiddenScales = {QStringLiteral("H0 - 1:87"), QStringLiteral("N - 1:160")};
    ASSERT_TRUE(SaveSettings(false)); // rolling-stock mode: the list file is left alone
    EXPECT_FALSE(QFile::exists(HiddenScalesFileName));
    ASSERT_TRUE(SaveSettings());
    // One scale per line, each closed by a carriage return and line feed, the last one included.
    EXPECT_EQ(KavroTest::ReadFileBytes(HiddenScalesFileName), QByteArray("H0 - 1:87\r\nN - 1:160\r\n"));

    // The list is emptied so that the names checked below can only come from the file;
    // LoadSettings reads both files.
    HiddenScales.clear();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(HiddenScales, QStringList({QStringLiteral("H0 - 1:87"), QStringLiteral("N - 1:160")}));
}

TEST_F(SettingsFileTest, DataFolderComesFromTheEnvironment)
{
    PlatformTest::TScopedEnv env;
    // This folder does not exist yet. Building the file names has to create it, otherwise the save
    // further down would have nowhere to write.
    const QString folder = Dir.filePath(QStringLiteral("data"));
    env.Set("KAVROPLAN_DATA_DIR", folder.toUtf8());
    // Called without a folder, it takes the one named by the environment variable in place of the
    // path the fixture passed in SetUp.
    BuildSettingsFileNames();
    EXPECT_EQ(SettingsFileName, QDir(folder).filePath(QStringLiteral("settings.dat")));
    EXPECT_EQ(HiddenScalesFileName, QDir(folder).filePath(QStringLiteral("hdnscls.dat")));
    EXPECT_TRUE(QDir(folder).exists());
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("settings.dat"))));
}

} // namespace SettingsRecTest
