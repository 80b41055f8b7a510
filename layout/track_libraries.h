#pragma once
/** @file track_libraries.h The table of track library files: one record per library as its header keys
 *  describe it, the header reader with its includes, the scan of a library folder, the merge of the
 *  user's library folder into the table by file date, and the discovery that ties them together. */
#include <cstdint>
#include <vector>

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

/** One track library file as its header describes it. A library's index in its table is its number
 *  everywhere (menu items, favourites, the current library). */
struct TLibrary {
    QString Path;               ///< folder + file name
    QDateTime FileDate;         ///< the file's modification time
    QString Name;               ///< "LIBNAME"; may hold "@" language segments
    QString Description;        ///< "LIBDESCRIPTION"
    QString Producer;           ///< "LIBPRODUCER"; "*" = no producer (object libraries)
    QString Brand;              ///< "LIBBRAND", shown after the producer
    QString Author;             ///< "LIBAUTHOR"
    QString Contributors;       ///< "LIBCONTRIBUTORS"
    QString MsgText;            ///< "LIBMSGTEXT": the notice shown when the library is chosen
    QChar MsgType;              ///< first character of "LIBMSGTYPE"; 'W' warns, anything else informs
    double Gauge = 0;           ///< "LIBGAUGE", mm
    double SecGauge = 0;        ///< "LIBSECGAUGE", mm; 0 = none
    double Scale = 0;           ///< "LIBSCALE": n of 1:n; a library of all scales takes the working scale
    double FileScale = 0;       ///< "LIBSCALE" as the file gives it: the scale its parts are made for
    QString ScaleName = QStringLiteral("?"); ///< "LIBSCALENAME"; "?" never read or broken, "*" all scales
    double RailWidth = 0;       ///< "LIBRAILWIDTH", mm (road width on path libraries)
    double RailHeight = 0;      ///< "LIBRAILHEIGHT", mm
    double SleeperWidth = 0;    ///< "LIBSLEEPERWIDTH", mm; also the track width
    double SleeperHeight = 0;   ///< "LIBSLEEPERHEIGHT", mm
    double SleeperDepth = 0;    ///< "LIBSLEEPERDEPTH", mm
    uint8_t HasCenterRail = 0;  ///< "LIBHASCENTERRAIL"
    uint8_t MaskedCenterRail = 0; ///< "LIBMASKEDCENTERRAIL"; with HasCenterRail every part gets "[BCR]"
    uint8_t IsPath = 0;         ///< "LIBISPATH": road/path library
    QChar LibType;              ///< #0 track, 'A' accessories, 'T' vehicles, 'P' paths, '!' header unreadable
    int32_t VehicleCount = 0;   ///< vehicles of a 'T' library, counted by the rolling-stock loader
};
using TLibraries = std::vector<TLibrary>;

/** Library kinds that `TLibrary::LibType` holds. */
namespace TLibraryType {
inline constexpr char16_t Track = 0;
inline constexpr char16_t Accessories = 'A';
inline constexpr char16_t Vehicles = 'T';
inline constexpr char16_t Paths = 'P';
inline constexpr char16_t Broken = '!';
} // namespace TLibraryType

/** Includes may nest this deep; deeper nesting makes the header unreadable. */
inline constexpr int32_t MaxLibraryIncludeDepth = 16;
/** A header with more lines than this after its includes are expanded is unreadable. */
inline constexpr int32_t MaxLibraryHeaderLines = 1000000;
/** A library file larger than this is not read (bytes). */
inline constexpr qint64 MaxLibraryFileBytes = qint64(256) * 1024 * 1024;

/** Returns a record with the defaults of a library whose header was not yet read. */
TLibrary DefaultLibraryRecord(const QString &path, const QDateTime &fileDate);

/** Applies one header key line ("KEY=value", key in any letter case) to the record. A numeric key whose
 *  value is no number, and an empty "LIBTYPE" or "LIBMSGTYPE", leave the field as it was; unknown keys
 *  are ignored. The exact "LIBGAUGE" value "44.45" reads as 45.
 *  @return whether the line named one of the header keys */
bool ParseLibraryHeaderKey(const QString &line, TLibrary &library);

/** How reading a header ended. */
enum class THeaderReadResult : uint8_t {
    Read,       ///< the header was read (the record may still keep defaults the file does not set)
    Unreadable, ///< the file could not be read, an include could not be resolved or nested too deeply:
                ///< LibType is '!' and the library is skipped
    Abort,      ///< as Unreadable, and the user chose to end the program
};

/** What a scan or discovery noticed that the user is told about once, after it. */
struct TLibraryScanNotes {
    QStringList UnknownTypes;   ///< file names whose "LIBTYPE" letter names no library kind (read as track)
    bool AbortRequested = false;///< the user chose Abort in an unreadable-header message
};

/**
 * Reads the header of a library file into the record: comments and part lines are passed over,
 * includes ({collection/key} with a key beginning "HDR" or "LIB") are replaced by the lines the
 * collection gives for the key, and key lines are applied wherever they stand (a later line wins).
 * An enciphered file is deciphered first. A file that cannot be read, or an include that cannot be
 * resolved or nests deeper than MaxLibraryIncludeDepth, makes the library unreadable: LibType '!', an
 * error message with Abort and Ignore (Ignore, the default, skips the library), and reading stops.
 * @param notes gets the file name when its library type letter is unknown (the type becomes track)
 */
THeaderReadResult ReadLibraryHeader(const QString &fileName, TLibrary &library, TLibraryScanNotes &notes);

/** Returns one record per file of the extension in the folder (in name order), each header read; a
 *  vehicle library ('T') whose Name an earlier vehicle library of the folder has is left out. Reading
 *  stops after a header whose message was answered with Abort. */
TLibraries ScanLibraryFolder(const QString &folder, const QString &extension, TLibraryScanNotes &notes);

/** Adds the library files of a second folder to the table: a file whose name (without folder, letter
 *  case counting) is already in the table replaces that entry only when it is newer and is no vehicle
 *  library; any other file is appended unless it is a vehicle library. */
void MergeDataFolderLibraries(const QString &folder, const QString &extension, TLibraries &libraries,
                              TLibraryScanNotes &notes);

/** Builds the table: the libraries of `folder`, merged with those of `dataLibFolder` (the folder beside
 *  the data folder); when `folder` holds none, those of `programFolder` alone. */
TLibraries DiscoverLibraryTable(const QString &folder, const QString &extension, const QString &dataLibFolder,
                                const QString &programFolder, TLibraryScanNotes &notes);

/** Returns the file-name part of a library's path. */
QString LibraryFileName(const TLibrary &library);
/** Returns the name shown for a library: its Name through SelectLanguageText, or its file name when
 *  Name is empty. */
QString LibraryDisplayName(const TLibrary &library);
