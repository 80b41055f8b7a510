#pragma once
/** @file library_piece_source.h Library parts a placed piece needs at run time (the mirror-image
 *  counterpart of a part): a small reader interface that the library table implements, the cache
 *  that reads each library file once per modification date, and the current library's track system. */
#include <map>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

class TRail;
struct TRailMetrics;

/** Finds and reads installed track library files; the library table implements it, tests fake it. */
class TLibraryFileReader {
public:
    virtual ~TLibraryFileReader() = default;
    /** Returns the path of the installed library whose file name without folder equals `fileName`
     *  (letter case included); empty when no such library is installed. */
    virtual QString LibraryPath(const QString &fileName) = 0;
    /** Reads the library file at `path` into its prototype pieces (owned by the caller).
     *  @return false when the file cannot be read
     *  @throws EKavroError for a corrupt file (the cache treats it as unreadable) */
    virtual bool ReadLibrary(const QString &path, std::vector<std::unique_ptr<TRail>> &pieces) = 0;
};

/** Holds the prototypes of each library file read, keyed by file name and stamped with the file's
 *  path and modification date: a file is read again only when its date (or its path) changes. */
class TLibraryPieceCache {
public:
    /** Uses `reader` (not owned; must outlive the cache). */
    explicit TLibraryPieceCache(TLibraryFileReader &reader);
    ~TLibraryPieceCache();
    /** Returns a new copy of the first piece of the library with this Name and PartNumber (the caller
     *  owns it), or none when the library is not installed, cannot be read or holds no such piece. */
    std::unique_ptr<TRail> Fetch(const QString &libraryFile, const QString &name, const QString &partNumber);
    /** Forgets every library read. */
    void Clear();

private:
    struct TEntry {
        QString Path;                               ///< where the library was read from
        QDateTime Modified;                         ///< its modification date then
        std::vector<std::unique_ptr<TRail>> Pieces; ///< its prototypes; empty when it could not be read
    };
    TLibraryFileReader &Reader;
    std::map<QString, TEntry> Entries; ///< by library file name
};

/** Installs the reader FetchLibraryPiece uses (not owned; none makes every fetch give none) and
 *  empties the cache. */
void SetLibraryFileReader(TLibraryFileReader *reader);

/** Returns a new copy of the piece with this name and part number from the installed library file
 *  `libraryFile` (a file name without folder), or none. The caller owns the result. */
std::unique_ptr<TRail> FetchLibraryPiece(const QString &libraryFile, const QString &name, const QString &partNumber);

/** Removes the reader and empties the cache (tests). */
void ResetLibraryPieceSource();

/** Copies the current library's track system into metrics (sizes in single precision, offsets and
 *  sleeper option 0, the brand after the producer); leaves metrics unchanged when no library exists. */
void GetCurrentLibraryInfo(TRailMetrics &metrics);
