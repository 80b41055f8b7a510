/** @file plan_preferences.cpp Plan preferences: defaults, "defprefs.dat", the "PREF|" lines, the hidden-scales file. */
#include "foundation/plan_preferences.h"
#include "platform/file_reading.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <limits>

#include <QFile>
#include <QFileInfo>

#include "foundation/binary_record.h"
#include "platform/check.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "platform/file_writing.h"

// Converts a plan's preferences between three forms: the `TDefPrefsRec` in memory, a packed byte
// image kept as the defaults file, and "PREF|" text lines in a plan file. Saving and loading share
// a single field list, so the stored layout is defined in one place, and loading range-checks the
// decoded fields before the caller's record is replaced. The plan-file text path is separate: it
// writes every key in a fixed order and takes keys back one at a time. The hidden scales are
// program-wide state with their own load and save pair. Loaders and savers build the settings file
// names first if these are still empty.
QStringList HiddenScales;

namespace PlanPreferencesImpl {

// The one field list of the stored record, in stored order; TIo is TRecordWriter or TRecordReader.
template <class TIo, class TRec>
void VisitFields(TIo &io, TRec &r)
{
    // The order and widths here are the file format: 2 + 1 + 1 + 4 + 4 + 1 + 1 + 4 + 4 = 22 bytes,
    // which must equal `DefPrefsRecSize`. Moving, adding or widening a field makes existing files
    // decode wrongly. `TRec` is deduced as const when writing, so one body serves both directions.
    io.U16(r.Version);
    io.Bool(r.BridgesAlwaysOnTop);
    io.Bool(r.TunnelsAlwaysAtBottom);
    io.I32(r.BaseboardColor3D);
    io.I32(r.BackgroundColor3D);
    io.Bool(r.Terrain3D);
    io.U8(r.RenderingQuality);
    io.F32(r.JoinDistanceTolerance);
    io.F32(r.JoinAngleTolerance);
}

void KeepTolerance(float &value, float low, float high, float fallback)
{
    // NaN compares false with both limits and would slip through the range tests alone, hence the
    // separate finiteness test. Both limits themselves are accepted.
    if (!std::isfinite(value) || value < low || value > high)
        value = fallback;
}

// Longest "hdnscls.dat" read: far above any real list of scales.
constexpr qint64 MaxHiddenScalesFileSize = 1 << 20;

// The plan-file keys, in the order the lines are written.
const char *const KeyBridges = "BrgTop";
const char *const KeyTunnels = "TnlBot";
const char *const KeyBaseboard = "BBrdCol3D";
const char *const KeyBackground = "BGndCol3D";
const char *const KeyTerrain = "Trn3D";
const char *const KeyQuality = "RQ3D";
const char *const KeyDistance = "JLim";
const char *const KeyAngle = "ALim";

} // namespace PlanPreferencesImpl

void ResetPlanPreferences()
{
    HiddenScales.clear();
}

void SetToleranceDefaults(TDefPrefsRec &prefs)
{
    prefs.JoinDistanceTolerance = 2.0f;
    prefs.JoinAngleTolerance = 2.0f;
}

QByteArray PreferencesToBytes(const TDefPrefsRec &rec)
{
    TRecordWriter writer;
    PlanPreferencesImpl::VisitFields(writer, rec);
    // Catches a field list that no longer agrees with the declared record size before any such
    // image reaches a file.
    KAVRO_CHECK(writer.Bytes.size() == DefPrefsRecSize, "plan preferences record layout");
    return writer.Bytes;
}

TDefPrefsRec PreferencesFromBytes(const QByteArray &image)
{
    KAVRO_CHECK(image.size() == DefPrefsRecSize, "plan preferences record image size");
    // A default record supplies the fallbacks. Each field is repaired on its own, so one bad value
    // does not cost the others: a baseboard colour of 0x1000000 becomes 0x238E23 while a valid
    // quality beside it is kept.
    const TDefPrefsRec d;
    TDefPrefsRec rec;
    TRecordReader reader(image);
    PlanPreferencesImpl::VisitFields(reader, rec);

    if (rec.BaseboardColor3D < 0 || rec.BaseboardColor3D > 0xFFFFFF)
        rec.BaseboardColor3D = d.BaseboardColor3D;
    if (rec.BackgroundColor3D < 0 || rec.BackgroundColor3D > 0xFFFFFF)
        rec.BackgroundColor3D = d.BackgroundColor3D;
    if (rec.RenderingQuality > MaxRenderingQuality)
        rec.RenderingQuality = d.RenderingQuality;
    PlanPreferencesImpl::KeepTolerance(rec.JoinDistanceTolerance, MinJoinDistanceTolerance, MaxJoinDistanceTolerance,
                                      d.JoinDistanceTolerance);
    PlanPreferencesImpl::KeepTolerance(rec.JoinAngleTolerance, MinJoinAngleTolerance, MaxJoinAngleTolerance,
                                      d.JoinAngleTolerance);
    return rec;
}

bool LoadPreferences(TDefPrefsRec &prefs)
{
    if (PreferencesFileName.isEmpty())
        BuildSettingsFileNames();

    // Only a regular file is read, and only the record's bytes.
    const TFileReadResult read = ReadRegularFileStart(PreferencesFileName, DefPrefsRecSize);
    // Leaving here, before `prefs` is assigned, is what keeps the caller's record unchanged on
    // failure.
    if (!read.Ok())
        return false;
    const QByteArray &stored = read.Bytes;
    // The bytes of a shorter file replace the start of the record; the version is not tested.
    QByteArray image = PreferencesToBytes(prefs);
    // The image starts as the caller's current values and is overwritten from byte 0, so its
    // length stays 22. An 8-byte file, for example, supplies the version, the two 2D flags and the
    // baseboard colour; everything from the background colour on comes from `prefs`.
    image.replace(0, stored.size(), stored);
    // The merged image is decoded as a whole, so values that came from `prefs` go through the same
    // range checks as those from the file.
    prefs = PreferencesFromBytes(image);
    return true;
}

bool SavePreferences(const TDefPrefsRec &prefs)
{
    if (PreferencesFileName.isEmpty())
        BuildSettingsFileNames();

    // The version is stamped on a copy, leaving the caller's record as it was.
    TDefPrefsRec stored = prefs;
    stored.Version = SettingsVersion;
    const QByteArray image = PreferencesToBytes(stored);
    return WriteFileAtomically(PreferencesFileName, image).Ok();
}

TDefPrefsRec NewPlanPreferences()
{
    if (PreferencesFileName.isEmpty())
        BuildSettingsFileNames();

    TDefPrefsRec prefs;
    // A missing file is the normal case of unchanged defaults, so loading is attempted only when
    // the file exists.
    if (QFileInfo::exists(PreferencesFileName) && !LoadPreferences(prefs))
        prefs = TDefPrefsRec();
    return prefs;
}

void WritePlanPreferenceLines(QByteArray &out, const TDefPrefsRec &prefs)
{
    using namespace PlanPreferencesImpl;
    const auto line = [&](const char *key, auto value) {
        out += "PREF|";
        out += key;
        out += '=';
        // The branch is chosen at compile time from the argument's type: the two tolerances are
        // float and take the text conversion, while flags, colours and quality are written as
        // decimal integers.
        if constexpr (std::is_same_v<decltype(value), float>) {
            AppendFloatToStrG(out, double(RoundToDigits(4, value)));
        } else {
            // The longest 64-bit value has 20 characters with its sign, so 24 are enough.
            // `std::to_chars` writes no terminator; the length comes from the returned end
            // pointer.
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof(digits), int64_t(value)).ptr - digits);
        }
        out += "\r\n";
    };
    line(KeyBridges, prefs.BridgesAlwaysOnTop ? 1 : 0);
    line(KeyTunnels, prefs.TunnelsAlwaysAtBottom ? 1 : 0);
    line(KeyBaseboard, prefs.BaseboardColor3D);
    line(KeyBackground, prefs.BackgroundColor3D);
    line(KeyTerrain, prefs.Terrain3D ? 1 : 0);
    line(KeyQuality, prefs.RenderingQuality);
    line(KeyDistance, prefs.JoinDistanceTolerance);
    line(KeyAngle, prefs.JoinAngleTolerance);
}

QString WritePlanPreferenceLines(const TDefPrefsRec &prefs)
{
    QByteArray bytes;
    WritePlanPreferenceLines(bytes, prefs);
    return QString::fromLatin1(bytes);
}

int ApplyPlanPreferenceText(TDefPrefsRec &prefs, const QString &key, const QString &value)
{
    using namespace PlanPreferencesImpl;
    // Keys are compared case-sensitively and sorted into number kinds first, so an unknown key
    // returns 0 whatever its value text is.
    const bool isFloat = key == QLatin1String(KeyDistance) || key == QLatin1String(KeyAngle);
    const bool isInt = key == QLatin1String(KeyBridges) || key == QLatin1String(KeyTunnels) ||
                       key == QLatin1String(KeyBaseboard) || key == QLatin1String(KeyBackground) ||
                       key == QLatin1String(KeyTerrain) || key == QLatin1String(KeyQuality);
    if (!isFloat && !isInt)
        return 0;

    if (isFloat) {
        const std::optional<double> number = TryStrToFloat(value);
        // A tolerance that is not a finite single would make every joint comparison false or true.
        if (!number || !std::isfinite(*number) || std::fabs(*number) > std::numeric_limits<float>::max())
            return 2;
        (key == QLatin1String(KeyDistance) ? prefs.JoinDistanceTolerance
                                           : prefs.JoinAngleTolerance) = float(*number);
        return 1;
    }

    const std::optional<int32_t> number = TryStrToInt(value);
    if (!number)
        return 2;
    // Any nonzero number switches a flag on, so 2 or -1 counts as true just like 1.
    if (key == QLatin1String(KeyBridges))
        prefs.BridgesAlwaysOnTop = *number != 0;
    else if (key == QLatin1String(KeyTunnels))
        prefs.TunnelsAlwaysAtBottom = *number != 0;
    else if (key == QLatin1String(KeyBaseboard))
        prefs.BaseboardColor3D = *number;
    else if (key == QLatin1String(KeyBackground))
        prefs.BackgroundColor3D = *number;
    else if (key == QLatin1String(KeyTerrain))
        prefs.Terrain3D = *number != 0;
    else {
        // Tested before narrowing to a byte, where 256 would turn into 0 and -1 into 255.
        if (*number < 0 || *number > 255)
            return 2;
        prefs.RenderingQuality = uint8_t(*number);
    }
    return 1;
}

void LoadHiddenScales()
{
    if (HiddenScalesFileName.isEmpty())
        BuildSettingsFileNames();

    const TFileReadResult read = ReadRegularFile(HiddenScalesFileName, PlanPreferencesImpl::MaxHiddenScalesFileSize);
    if (!read.Ok())
        return;
    const QByteArray &data = read.Bytes;

    // The list is collected locally and assigned at the end, so a failed read above leaves the
    // current list in place.
    QStringList scales;
    // Splitting at LF and dropping one trailing CR accepts both line endings. The text
    // "A\r\nB\r\n" splits into "A\r", "B\r" and an empty last piece, giving the entries A and B.
    for (QString line : QString::fromUtf8(data).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty line is no scale text: every scale text holds " - 1:".
        if (!line.isEmpty())
            scales.append(line);
    }
    HiddenScales = scales;
}

bool SaveHiddenScales()
{
    if (HiddenScalesFileName.isEmpty())
        BuildSettingsFileNames();

    // An empty list is stored as no file at all. When there is none already, that counts as
    // success; otherwise the result is whether the removal worked.
    if (HiddenScales.isEmpty())
        return !QFileInfo::exists(HiddenScalesFileName) || QFile::remove(HiddenScalesFileName);

    QByteArray data;
    for (const QString &scale : HiddenScales)
        data += scale.toUtf8() + "\r\n";
    return WriteFileAtomically(HiddenScalesFileName, data).Ok();
}
