/*
 * Turns library, track and turntable data into the texts and menu entries of the interface, checks
 * the counts and angles typed for custom turntables, and colours 3D objects. The routines mostly
 * stand alone: data comes in as arguments, and wording is looked up through Translate and filled
 * in by FormatDelphi. A custom turntable runs from the prompter's answer through the checks to the
 * inserter, so an insertion happens only for an accepted value. The state kept here is the
 * function that supplies the current library; until one is installed there is no current library.
 */
#include "foundation/library_routines.h"

#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_types.h"

#include <cmath>

#include <QFileInfo>
#include <QLocale>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"

namespace LibraryRoutinesImpl {

// Formats a pattern into which translated texts were put (%1, %2 → the keys' texts); when a translation
// breaks the placeholders, the same pattern built from the built-in texts is used.
QString FormatWithTexts(const QString &pattern, const QStringList &keys, const TFormatArgs &args)
{
    // Both copies go through the same arg() calls. Each call fills the lowest-numbered placeholder
    // still left, so the order of keys decides which text lands in %1 and which in %2; the %d, %f
    // and %g fields stay for FormatDelphi.
    QString translated = pattern, builtIn = pattern;
    for (const QString &key : keys) {
        translated = translated.arg(Translate(key));
        builtIn = builtIn.arg(BuiltInMessageText(key));
    }
    return FormatDelphi(translated, args, builtIn);
}

// The tolerance lets a rounded angle still count: 360 / 51.4286 is about 6.999996 and passes as 7,
// while 360 / 51.43 is about 6.9998 and fails.
bool IsNearlyWholeSingle(float v)
{
    return std::fabs(double(v) - double(DRound(v))) < 0.0001;
}

} // namespace LibraryRoutinesImpl

// ---- libraries --------------------------------------------------------------------------------

QString ScaleNameOfRatio(float ratio)
{
    // The listed ratios are matched exactly, which works because a float holds each of them
    // without rounding. Several ratios may share a name: 43.5, 45 and 48 all give "O". A ratio
    // that matches nothing is written as a fraction, so 24 gives "1/24".
    struct TScaleName {
        float Ratio;
        const char *Name;
    };
    static const TScaleName names[] = {
        {19.0f, "SM-32"}, {29.0f, "G"}, {32.0f, "I"}, {43.5f, "O"}, {45.0f, "O"}, {48.0f, "O"},
        {64.0f, "S"}, {76.0f, "OO"}, {87.0f, "HO"}, {120.0f, "TT"}, {160.0f, "N"}, {220.0f, "Z"}, {450.0f, "T"},
    };
    for (const TScaleName &n : names)
        if (ratio == n.Ratio)
            return QString::fromLatin1(n.Name);
    // F scale is written 1:20.3 but libraries give it with more or fewer digits.
    if (std::isfinite(ratio) && std::fabs(double(RoundToDigits(1, ratio)) - 20.3) < 1e-9)
        return QStringLiteral("F");
    return QStringLiteral("1/") + FormatDelphi(QStringLiteral("%g"), {double(ratio)});
}

QString LibraryScaleText(const QString &scaleName, double scaleRatio)
{
    return scaleName + QStringLiteral(" - 1:") + FloatToStrG(scaleRatio);
}

// Drops the folder, with either kind of slash, and swaps the extension. Only a lower-case ".lib"
// is replaced: "track.lib" gives "track.hid", but "track.LIB" gives "track.LIB.hid".
QString HiddenListFileName(const QString &libraryFileName)
{
    QString name = libraryFileName;
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot) == QLatin1String(".lib"))
        return name.left(dot) + QStringLiteral(".hid");
    return name + QStringLiteral(".hid");
}

// The key is compared without regard to case but with its blanks, so "LibSleeperWidth =30" is not
// recognised. On false, width keeps its old value. A matching key without "=" still returns true,
// with width converted from an empty text.
bool ParseLibSleeperWidth(const QString &line, double &width)
{
    const int eq = line.indexOf(QLatin1Char('='));
    const QString key = eq < 0 ? line : line.left(eq);
    if (key.toUpper() != QLatin1String("LIBSLEEPERWIDTH"))
        return false;
    width = StrToFloatDot(eq < 0 ? QString() : line.mid(eq + 1));
    return true;
}

// ---- version and print texts ------------------------------------------------------------------

QString GetVersionText()
{
    constexpr int major = 2, minor = 0, release = 2;
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

// Placeholders match in any case and may occur repeatedly. Dates and times follow the system
// locale, not the interface language.
QString ExpandPlaceholders(const QString &text, const QDateTime &moment, const QString &planFileName)
{
    const QLocale locale = QLocale::system();
    QString fileName = planFileName;
    const int slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    fileName = fileName.mid(slash + 1);
    if (planFileName.isEmpty())
        fileName = QStringLiteral("untitled.olph");

    QString result = text;
    const std::pair<const char *, QString> replacements[] = {
        {"<#DS>", locale.toString(moment.date(), QLocale::ShortFormat)},
        {"<#DL>", locale.toString(moment.date(), QLocale::LongFormat)},
        {"<#TS>", locale.toString(moment.time(), QLocale::ShortFormat)},
        {"<#TL>", locale.toString(moment.time(), QLocale::LongFormat)},
        {"<#FN>", fileName},
        {"<#A>", QStringLiteral("OLPH")},
        {"<#V>", GetVersionText()},
    };
    // The replacements run one after another on the same text, so an inserted value is itself
    // searched for the placeholders further down the table.
    for (const auto &[placeholder, value] : replacements)
        result.replace(QLatin1String(placeholder), value, Qt::CaseInsensitive);
    return result;
}

// ---- selected track length --------------------------------------------------------------------

QString SelectedTrackLengthText(const std::vector<TTrackLengthEntry> &pieces)
{
    // Lengths are summed in millimetres. For scale, 0 means none found yet, a positive value is
    // the one shared by the pieces so far, and -1 means mixed scales.
    double total = 0;
    double scale = 0;
    for (const TTrackLengthEntry &piece : pieces) {
        // Unselected pieces and those with the lowest property flag set affect neither the total
        // nor the scale.
        if (!piece.Selected || (piece.PropFlags & 0x0001))
            continue;
        total += piece.Length;
        if (scale == 0)
            scale = piece.Scale;
        // Once two scales meet, the scale stays −1 for the rest of the walk.
        if (piece.Scale != scale)
            scale = -1;
    }
    // With nothing counted the total stays 0, so the result is an empty text.
    if (total == 0)
        return QString();
    if (scale == 0)
        return Translate(QStringLiteral("$NoSelectedTracksToCompute"));

    QString text = Translate(QStringLiteral("$SelectedTrackLength")) + QStringLiteral("\n\n");
    const bool mm = Settings.UnitsMm;
    // A real-world length needs one common scale; for mixed scales only the model length is shown.
    // The arguments must follow the order of the % fields.
    if (scale > 0) {
        const QString pattern = mm ? QStringLiteral("%f mm (%1 1:%.0f)\n%f m (%2)")
                                   : QStringLiteral("%f in (%1 1:%.0f)\n%f yd (%2)");
        // Metric: 1000 mm at 1:87 gives 1000 * 87 / 1000 = 87 m. Imperial: 914.4 mm is 36 in, and
        // 36 * 87 / 36 = 87 yd.
        const TFormatArgs args = mm ? TFormatArgs{total, scale, total * scale / 1000}
                                    : TFormatArgs{total / 25.4, scale, total / 25.4 * scale / 36};
        text += LibraryRoutinesImpl::FormatWithTexts(pattern, {QStringLiteral("$Scale"), QStringLiteral("$RealScale")}, args);
    } else {
        const QString pattern = mm ? QStringLiteral(" %f mm (%1)") : QStringLiteral(" %f in (%1)");
        text += LibraryRoutinesImpl::FormatWithTexts(pattern, {QStringLiteral("$CannotComputeScale")},
                                                     {mm ? total : total / 25.4});
    }
    return text;
}

// ---- picture block ----------------------------------------------------------------------------

QString ImageToText(const TPictureControl *image)
{
    if (!image)
        return QStringLiteral("# Error - Missing image/texture");
    // The picture bytes go out as Base64 on a single line between the header and the closing tag,
    // with CR LF line ends. The name gets ".jpg" whatever the bytes hold.
    return QStringLiteral("TImage|") + image->Name + QStringLiteral(".jpg\r\n")
           + QString::fromLatin1(image->Picture.toBase64()) + QStringLiteral("\r\n</TImage>\r\n");
}

// ---- turntable --------------------------------------------------------------------------------

std::vector<TTurntableMenuEntry> TurntableMenuEntries(const TIntArray &offeredCounts, int partIndex)
{
    std::vector<TTurntableMenuEntry> entries;
    if (offeredCounts.empty())
        return entries;
    TIntArray counts = offeredCounts;
    // The first count offered is the default. It is remembered before sorting, because the swaps
    // can move it: 24, 12, 18, 36 becomes 12, 18, 24, 36 and 24 stays the default.
    const int32_t first = counts.front();
    // The rest of the list is ascending already: one pass moves the part's own count to its place.
    for (size_t i = 1; i < counts.size() && counts[i] < counts[i - 1]; ++i)
        std::swap(counts[i], counts[i - 1]);

    for (const int32_t n : counts) {
        // A count below 1 comes from a broken library line; it cannot make a turntable.
        if (n < 1)
            continue;
        TTurntableMenuEntry entry;
        // The caption pairs the count with its step angle: 24 positions give 360 / 24 = 15°.
        entry.Caption = LibraryRoutinesImpl::FormatWithTexts(QStringLiteral("%d %1 / %g°"), {QStringLiteral("$Positions")},
                                                             {int64_t(n), 360.0 / n});
        entry.PartIndex = partIndex;
        entry.PositionCount = n;
        entry.Default = n == first;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<QString> TurntableCustomCaptions()
{
    return {Translate(QStringLiteral("$CustomUnit")),
            Translate(QStringLiteral("$CustomTurntablePositions")) + QStringLiteral("..."),
            Translate(QStringLiteral("$CustomTurntableAngle")) + QStringLiteral("...")};
}

// Returns the inserted position count, or nullopt when nothing was inserted. A cancelled or empty
// answer ends silently; every other refusal shows an error first.
std::optional<int> AskTurntablePositions(int mode, int partIndex, TTurntablePrompter &prompter,
                                         TTurntableInserter &inserter)
{
    const QString positionsText = Translate(QStringLiteral("$CustomTurntablePositions"));
    const QString angleText = Translate(QStringLiteral("$CustomTurntableAngle"));
    const std::optional<QString> answer =
        prompter.InputQuery(Translate(QStringLiteral("$Turntable")), mode == TurntableModeAngle ? angleText : positionsText);
    if (!answer || answer->isEmpty())
        return std::nullopt;

    const auto invalidValue = [&](const QString &value) {
        prompter.ShowError(TranslateFormat(QStringLiteral("$eInvalidValue"), {value}));
    };
    const auto withNote = [](const QString &key, const QString &note) {
        return Translate(key) + QStringLiteral("\n\n(") + note + QLatin1Char(')');
    };

    if (mode == TurntableModeAngle) {
        const std::optional<double> q = TryStrToFloat(*answer);
        // The finite check must come before the comparison with 0, since NaN would pass that one.
        // The message quotes the typed text here, but the parsed number below.
        if (!q || !std::isfinite(*q)) {
            invalidValue(*answer);
            return std::nullopt;
        }
        if (*q <= 0) {
            invalidValue(FloatToStrG(*q));
            return std::nullopt;
        }
        const float n = float(360.0 / *q);
        const QString countNote = positionsText + QStringLiteral(" = ") + FormatDelphi(QStringLiteral("%.2f"), {double(n)});
        // A step of more than 180° would make a turntable of fewer than two positions.
        if (!LibraryRoutinesImpl::IsNearlyWholeSingle(n) || DRound(n) < 2) {
            prompter.ShowError(withNote(QStringLiteral("$eInvalidTurntableAngle"), countNote));
            return std::nullopt;
        }
        // The smallest step is 2°: an angle of 2 gives 180 positions and is accepted, 1.5 gives
        // 240 and is refused.
        if (n > 180) {
            prompter.ShowError(withNote(QStringLiteral("$eCustomTurntableTooManyPositions"), countNote));
            return std::nullopt;
        }
        const int count = DRound(n);
        inserter.InsertTurntable(partIndex, count);
        return count;
    }

    const std::optional<int32_t> q = TryStrToInt(*answer);
    if (!q) {
        invalidValue(*answer);
        return std::nullopt;
    }
    if (*q <= 0) {
        invalidValue(QString::number(*q));
        return std::nullopt;
    }
    // A count is accepted when its step angle, rounded to four decimals, multiplies back to 360.
    // For 16 the step is 22.5 and passes; for 7 it is 51.4286, and 51.4286 * 7 = 360.0002 is
    // refused. Rounding the product again keeps tiny binary remainders from failing a good count.
    const long double a = RoundToDigits(4, 360.0L / *q);
    const QString angleNote = angleText + QStringLiteral(" = ") + FormatDelphi(QStringLiteral("%g"), {360.0 / *q});
    if (RoundToDigits(4, a * *q) != 360.0L || *q < 2) {
        // A count of 1 does multiply back to 360, so it needs its own test, and its note shows "1"
        // in place of an angle.
        prompter.ShowError(withNote(QStringLiteral("$eInvalidTurntablePositions"), *q >= 2 ? angleNote : QStringLiteral("1")));
        return std::nullopt;
    }
    // More than 180 positions end here: 200 divides evenly, but its step is only 1.8°.
    if (a < 2) {
        prompter.ShowError(withNote(QStringLiteral("$eCustomTurntableAngleTooSmall"), angleNote));
        return std::nullopt;
    }
    inserter.InsertTurntable(partIndex, *q);
    return *q;
}

// Does nothing without an object or a material. Both full transparency and clNone turn the object
// into a white wireframe instead of hiding it.
void SetSceneObjectColor(TSceneObject *object, TColor color, uint8_t transparency)
{
    TSceneObjectMaterial *material = object ? object->Material() : nullptr;
    if (!material)
        return;
    if (color == clNone || transparency == 100) {
        material->Front.Diffuse = QVector4D(1, 1, 1, 1);
        material->Front.Ambient = QVector4D(1, 1, 1, 1);
        material->PolygonMode = pmLines;
        return;
    }
    // Transparency is a percentage, so 25 gives an alpha of 0.75.
    const float alpha = transparency != 0 ? 1.0f - float(transparency) / 100.0f : 1.0f;
    material->Front.Diffuse = WinColorToVector(color, alpha);
    material->Front.Ambient = WinColorToVector(color, alpha);
    // Brings back filled faces on an object that an earlier call had switched to lines.
    material->PolygonMode = pmFill;
    if (transparency != 0)
        material->BlendingMode = bmTransparency;
}

namespace LibraryRoutinesImpl {
// Held for the whole run of the program, so whatever the installed function captures must stay
// valid until another one replaces it.
std::function<std::optional<TLibraryTrackSystem>()> CurrentLibrary;
}

void SetCurrentLibrarySource(std::function<std::optional<TLibraryTrackSystem>()> source)
{
    LibraryRoutinesImpl::CurrentLibrary = std::move(source);
}

// Asks the source anew on each call and stores no result. The check is needed because calling an
// empty std::function throws; nullopt can also come from the source itself.
std::optional<TLibraryTrackSystem> CurrentLibraryTrackSystem()
{
    if (!LibraryRoutinesImpl::CurrentLibrary)
        return std::nullopt;
    return LibraryRoutinesImpl::CurrentLibrary();
}
