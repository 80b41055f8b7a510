/*
 * Builds the in-memory table of track libraries by listing folders and reading the header keys of
 * each library file found there. DiscoverLibraryTable drives the work: it scans a main folder,
 * then either merges a second folder by file date or falls back to a third. Every file starts as a
 * default record, which ReadLibraryHeader fills by drawing lines from a stack that splices
 * includes in and handing key lines to ParseLibraryHeaderKey. A TLibraryScanNotes object is passed
 * through all steps, and a request to abort set in it ends the remaining work early.
 */
#include "layout/track_libraries.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/message_box.h"
#include "platform/file_reading.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/library_collections.h"
#include "layout/plan_envelope.h"

namespace TrackLibrariesImpl {

// The lines of a header read: the file's lines, with the lines of an include read next in place of
// the include line. A stack of frames, as the plan reader keeps, so that the nesting is known.
class THeaderLines {
public:
    explicit THeaderLines(QStringList lines) { Frames.push_back(TFrame{std::move(lines), 0, QString()}); }

    // Must be called before each Take: it drops the frames that are used up, so that Take finds a
    // line in the top one. The bottom frame is never dropped, which keeps Frames.back() valid even
    // for an empty file.
    bool AtEnd()
    {
        // A loop rather than a single test, because an include may stand on the last line of
        // another include, or insert no lines at all; several frames can then end together.
        while (Frames.size() > 1 && Frames.back().Next >= Frames.back().Lines.size())
            Frames.pop_back();
        return Frames.back().Next >= Frames.back().Lines.size();
    }
    QString Take()
    {
        TFrame &f = Frames.back();
        return f.Lines.at(f.Next++);
    }
    // 0 while the file's own lines are read, 1 inside an include of the file, and so on.
    int32_t Depth() const { return int32_t(Frames.size()) - 1; }
    // A frame stays on the stack until the next AtEnd, so an include on the last line of its own
    // expansion is still found here. The text is compared exactly, letter case included.
    bool Expanding(const QString &include) const
    {
        for (const TFrame &f : Frames)
            if (f.Include == include)
                return true;
        return false;
    }
    void Push(QStringList lines, const QString &include)
    {
        // Counted before the move below empties the list. The total never goes down when a frame
        // ends.
        Taken += lines.size();
        Frames.push_back(TFrame{std::move(lines), 0, include});
    }
    qsizetype Taken = 0; // lines inserted by includes so far

private:
    struct TFrame {
        QStringList Lines;
        qsizetype Next = 0;
        QString Include; ///< the include the lines came from; empty for the file itself
    };
    // Bottom is the file itself, top is the innermost include, from which the next line comes.
    std::vector<TFrame> Frames;
};

// An include line: "{collection/key}" whose key begins with "HDR" or "LIB" (any case). Other lines in
// braces are part references, left to the part reader.
bool SplitInclude(const QString &line, QString &collection, QString &key)
{
    if (!line.startsWith(QLatin1Char('{')) || line.size() < 2)
        return false;
    // Drops the first and last characters: "{track/HDR_A}" gives "track/HDR_A", then the
    // collection "track" and the key "HDR_A". Without a slash the key is empty, so the line is no
    // include.
    const QString inner = line.mid(1, line.size() - 2);
    const qsizetype slash = inner.indexOf(QLatin1Char('/'));
    collection = slash < 0 ? inner : inner.left(slash);
    key = slash < 0 ? QString() : inner.mid(slash + 1);
    // Only this copy is put in upper case; the key goes back to the caller as the file spells it.
    const QString head = key.left(3).toUpper();
    return head == QLatin1String("HDR") || head == QLatin1String("LIB");
}

// Marks the record before asking the user, so the kind is '!' whatever the answer. Fields set by
// lines already read keep their values.
THeaderReadResult Unreadable(const QString &fileName, const QString &why, TLibrary &library)
{
    library.LibType = QChar(TLibraryType::Broken);
    const QString text = QStringLiteral("The track library \"%1\" cannot be read: %2\n\n"
                                        "Abort ends the program; Ignore leaves this library out.")
                             .arg(ShownFileText(fileName), why);
    const int answer = ShowMessageEx(text, TMsgDlgType::mtError,
                                     ButtonBit(TMsgDlgBtn::mbAbort) | ButtonBit(TMsgDlgBtn::mbIgnore));
    return answer == mrAbort ? THeaderReadResult::Abort : THeaderReadResult::Unreadable;
}

QStringList LoadLibraryLines(const QString &fileName, bool &ok)
{
    // A library is found by scanning its folders: only a regular file there is read.
    const TFileReadResult read = ReadRegularFile(fileName, MaxLibraryFileBytes);
    ok = read.Ok();
    if (!ok)
        return {};
    QStringList lines = SplitPlanLines(DecodePlanText(read.Bytes));
    for (const QString &line : lines)
        if (line.trimmed() == PlanBodyMarker) {
            // The decipherer's own result is not looked at: what it leaves is read as it is.
            DecipherPlanBody(lines, true);
            // Leaving the loop at once matters: the call above works on the very list being
            // walked.
            break;
        }
    return lines;
}

std::optional<uint8_t> ByteValue(const QString &value)
{
    const std::optional<int32_t> n = TryStrToInt(value.trimmed());
    if (!n)
        return std::nullopt;
    return uint8_t(*n);
}

// Track and Broken are not listed: the null letter is tested by the caller, and a '!' written in a
// file counts as unknown, so only Unreadable leaves a record Broken.
bool KnownLibraryType(QChar type)
{
    return type == QChar(TLibraryType::Accessories) || type == QChar(TLibraryType::Vehicles) ||
           type == QChar(TLibraryType::Paths);
}

} // namespace TrackLibrariesImpl

TLibrary DefaultLibraryRecord(const QString &path, const QDateTime &fileDate)
{
    TLibrary library;
    library.Path = path;
    library.FileDate = fileDate;
    return library;
}

bool ParseLibraryHeaderKey(const QString &line, TLibrary &library)
{
    using namespace TrackLibrariesImpl;
    // Split at the first "=", so the value may hold more of them: "LibName=A=B" gives the key
    // "LIBNAME" and the value "A=B". A line without "=" has an empty value, which empties a text
    // field but leaves a number alone.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString key = (eq < 0 ? line : line.left(eq)).toUpper();
    const QString value = eq < 0 ? QString() : line.mid(eq + 1);

    struct TTextKey {
        const char *Key;
        QString TLibrary::*Field;
    };
    // Each row ties a key in upper case to the member it fills; the incoming key is upper-cased,
    // so a row in lower case would never match.
    static const TTextKey textKeys[] = {
        {"LIBNAME", &TLibrary::Name},         {"LIBDESCRIPTION", &TLibrary::Description},
        {"LIBPRODUCER", &TLibrary::Producer}, {"LIBBRAND", &TLibrary::Brand},
        {"LIBAUTHOR", &TLibrary::Author},     {"LIBCONTRIBUTORS", &TLibrary::Contributors},
        {"LIBSCALENAME", &TLibrary::ScaleName}, {"LIBMSGTEXT", &TLibrary::MsgText}};
    for (const TTextKey &k : textKeys)
        if (key == QLatin1String(k.Key)) {
            library.*k.Field = value;
            return true;
        }

    struct TNumberKey {
        const char *Key;
        double TLibrary::*Field;
    };
    static const TNumberKey numberKeys[] = {
        {"LIBSCALE", &TLibrary::Scale},           {"LIBGAUGE", &TLibrary::Gauge},
        {"LIBSECGAUGE", &TLibrary::SecGauge},     {"LIBRAILWIDTH", &TLibrary::RailWidth},
        {"LIBRAILHEIGHT", &TLibrary::RailHeight}, {"LIBSLEEPERWIDTH", &TLibrary::SleeperWidth},
        {"LIBSLEEPERHEIGHT", &TLibrary::SleeperHeight}, {"LIBSLEEPERDEPTH", &TLibrary::SleeperDepth}};
    for (const TNumberKey &k : numberKeys)
        if (key == QLatin1String(k.Key)) {
            // One gauge is written in inches rounded to hundredths; the track it names is 45 mm.
            if (key == QLatin1String("LIBGAUGE") && value == QLatin1String("44.45")) {
                // The match is on the text, not the number: "44.450" goes through the normal
                // conversion instead.
                library.Gauge = 45;
                return true;
            }
            // A value that is no number leaves the field as it was.
            if (const std::optional<double> n = TryStrToFloat(value)) {
                library.*k.Field = *n;
                if (key == QLatin1String("LIBSCALE"))
                    library.FileScale = *n;
            }
            return true;
        }

    struct TByteKey {
        const char *Key;
        uint8_t TLibrary::*Field;
    };
    static const TByteKey byteKeys[] = {{"LIBHASCENTERRAIL", &TLibrary::HasCenterRail},
                                        {"LIBMASKEDCENTERRAIL", &TLibrary::MaskedCenterRail},
                                        {"LIBISPATH", &TLibrary::IsPath}};
    for (const TByteKey &k : byteKeys)
        if (key == QLatin1String(k.Key)) {
            if (const std::optional<uint8_t> n = ByteValue(value))
                library.*k.Field = *n;
            return true;
        }

    // Only the first character is kept, in the case the file has. Whether it names a kind is
    // judged after the whole header, since a later line may still change it.
    if (key == QLatin1String("LIBTYPE") || key == QLatin1String("LIBMSGTYPE")) {
        if (!value.isEmpty())
            (key == QLatin1String("LIBTYPE") ? library.LibType : library.MsgType) = value.at(0);
        return true;
    }
    return false;
}

THeaderReadResult ReadLibraryHeader(const QString &fileName, TLibrary &library, TLibraryScanNotes &notes)
{
    using namespace TrackLibrariesImpl;
    bool ok = false;
    // Built even when loading failed; the list is then empty and the check below returns before it
    // is used.
    THeaderLines lines(LoadLibraryLines(fileName, ok));
    const QString shownName = QFileInfo(fileName).fileName();
    if (!ok)
        return Unreadable(shownName, QStringLiteral("the file cannot be opened."), library);

    while (!lines.AtEnd()) {
        const QString line = lines.Take();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString collectionName, key;
        if (SplitInclude(line.trimmed(), collectionName, key)) {
            const QString include = collectionName + QLatin1Char('/') + key;
            // Looked up before the nesting check, so a missing collection is reported as such at
            // any depth.
            const QStringList *collection = CacheLibraryFile(collectionName);
            if (!collection)
                return Unreadable(shownName, QStringLiteral("the collection \"%1\" was not found.").arg(ShownFileText(collectionName)),
                                  library);
            // An include inside its own expansion would never end; a chain of includes is bounded too.
            if (lines.Depth() >= MaxLibraryIncludeDepth || lines.Expanding(include))
                return Unreadable(shownName, QStringLiteral("the include \"%1\" nests too deeply.").arg(ShownFileText(include)), library);
            QStringList inserted = CollectionValueLines(*collection, key);
            // Checked before the lines are pushed. Depth alone does not bound the size: ten
            // includes per level grow to a million lines in six levels. With 999990 lines taken,
            // 10 more pass and 11 do not.
            if (lines.Taken + inserted.size() > MaxLibraryHeaderLines)
                return Unreadable(shownName, QStringLiteral("its includes are too long."), library);
            lines.Push(std::move(inserted), include);
            continue;
        }
        if (line.left(3).toUpper() == QLatin1String("LIB"))
            ParseLibraryHeaderKey(line, library);
    }
    // A type letter no library kind uses is read as a track library.
    if (!library.LibType.isNull() && !KnownLibraryType(library.LibType)) {
        notes.UnknownTypes.append(shownName);
        library.LibType = QChar(TLibraryType::Track);
    }
    return THeaderReadResult::Read;
}

namespace TrackLibrariesImpl {

QFileInfoList LibraryFiles(const QString &folder, const QString &extension)
{
    // QDir takes an empty path as the current directory, which would then be listed by mistake.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // The listing is taken in name order so that every run sees the libraries in the same order.
    return dir.entryInfoList(QStringList{QStringLiteral("*.") + extension}, QDir::Files | QDir::Readable,
                             QDir::Name);
}

bool SameNameEarlier(const TLibraries &libraries, const TLibrary &library)
{
    for (const TLibrary &other : libraries)
        if (&other != &library && other.Name == library.Name)
            return true;
    return false;
}

} // namespace TrackLibrariesImpl

TLibraries ScanLibraryFolder(const QString &folder, const QString &extension, TLibraryScanNotes &notes)
{
    using namespace TrackLibrariesImpl;
    TLibraries libraries;
    for (const QFileInfo &info : LibraryFiles(folder, extension)) {
        TLibrary library = DefaultLibraryRecord(info.absoluteFilePath(), info.lastModified());
        // The file name passed is the record's own Path, by reference; this works because no
        // header key writes Path.
        const THeaderReadResult result = ReadLibraryHeader(library.Path, library, notes);
        const bool duplicateVehicles =
            library.LibType == QChar(TLibraryType::Vehicles) && SameNameEarlier(libraries, library);
        if (!duplicateVehicles)
            libraries.push_back(std::move(library));
        // Tests the result, not the record, which may have been moved into the table by now. The
        // unreadable library itself is still in the table.
        if (result == THeaderReadResult::Abort) {
            notes.AbortRequested = true;
            break;
        }
    }
    return libraries;
}

void MergeDataFolderLibraries(const QString &folder, const QString &extension, TLibraries &libraries,
                              TLibraryScanNotes &notes)
{
    using namespace TrackLibrariesImpl;
    for (const QFileInfo &info : LibraryFiles(folder, extension)) {
        // Searched anew for each file, since an append may move the vector's elements and leave an
        // older pointer dangling.
        TLibrary *existing = nullptr;
        for (TLibrary &library : libraries)
            if (LibraryFileName(library) == info.fileName()) {
                existing = &library;
                break;
            }
        // Equal dates keep the entry in the table. Deciding this before the header is read also
        // spares the user messages about files that would not be used.
        if (existing && !(info.lastModified() > existing->FileDate))
            continue;
        TLibrary library = DefaultLibraryRecord(info.absoluteFilePath(), info.lastModified());
        const THeaderReadResult result = ReadLibraryHeader(library.Path, library, notes);
        // Vehicle libraries of this folder are not taken; a newer one leaves the entry it would replace.
        if (library.LibType != QChar(TLibraryType::Vehicles)) {
            // Replacing in place keeps the entry's index, which serves as the library's number;
            // new files go to the end for the same reason.
            if (existing)
                *existing = std::move(library);
            else
                libraries.push_back(std::move(library));
        }
        if (result == THeaderReadResult::Abort) {
            notes.AbortRequested = true;
            return;
        }
    }
}

TLibraries DiscoverLibraryTable(const QString &folder, const QString &extension, const QString &dataLibFolder,
                                const QString &programFolder, TLibraryScanNotes &notes)
{
    TLibraries libraries = ScanLibraryFolder(folder, extension, notes);
    // The caller gets the part of the table read so far and has to look at AbortRequested itself.
    if (notes.AbortRequested)
        return libraries;
    // Any record counts here, one with an unreadable header too, so a single broken file in the
    // main folder is enough to keep the program folder out.
    if (!libraries.empty())
        MergeDataFolderLibraries(dataLibFolder, extension, libraries, notes);
    else
        libraries = ScanLibraryFolder(programFolder, extension, notes);
    return libraries;
}

QString LibraryFileName(const TLibrary &library)
{
    // Only "/" is looked for, the separator Qt uses in the absolute paths stored here.
    const qsizetype slash = library.Path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? library.Path : library.Path.mid(slash + 1);
}

QString LibraryDisplayName(const TLibrary &library)
{
    return library.Name.isEmpty() ? LibraryFileName(library) : SelectLanguageText(library.Name);
}
