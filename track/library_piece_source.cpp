/*
 * Serves copies of library parts from one shared cache, which exists only while a reader is
 * installed. A fetch finds the installed file, reads it again if its path or date differs from the
 * stored entry, then copies the matching prototype, so a caller's piece stays valid after the
 * cache is emptied. SetLibraryFileReader has to run before a fetch can give anything.
 * GetCurrentLibraryInfo works apart from the cache and fills metrics from the current library.
 */
#include "track/library_piece_source.h"

#include <QFileInfo>

#include "foundation/library_routines.h"
#include "platform/check.h"
#include "track/rail.h"

namespace LibraryPieceSourceImpl {

std::unique_ptr<TLibraryPieceCache> SharedCache;

} // namespace LibraryPieceSourceImpl

TLibraryPieceCache::TLibraryPieceCache(TLibraryFileReader &reader)
    : Reader(reader)
{
}

TLibraryPieceCache::~TLibraryPieceCache() = default;

std::unique_ptr<TRail> TLibraryPieceCache::Fetch(const QString &libraryFile, const QString &name,
                                                 const QString &partNumber)
{
    if (libraryFile.isEmpty())
        return nullptr;
    const QString path = Reader.LibraryPath(libraryFile);
    if (path.isEmpty())
        return nullptr;
    const QDateTime modified = QFileInfo(path).lastModified();
    auto found = Entries.find(libraryFile);
    // The key is the bare file name, so the path is compared too: the same name found in another
    // folder must not serve the old pieces.
    if (found == Entries.end() || found->second.Path != path || found->second.Modified != modified) {
        TEntry entry;
        entry.Path = path;
        entry.Modified = modified;
        try {
            // A failed read may leave some pieces behind, so they are dropped. The empty entry is
            // still stored with its date, which stops later fetches from reading the same bad file
            // again.
            if (!Reader.ReadLibrary(path, entry.Pieces))
                entry.Pieces.clear();
        } catch (const EKavroError &) {
            // A library that does not read gives no counterpart; it is tried again once the file changes.
            entry.Pieces.clear();
        }
        // Replaces a stale entry as well as adding a new one, and leaves `found` valid for the
        // search below.
        found = Entries.insert_or_assign(libraryFile, std::move(entry)).first;
    }
    for (const std::unique_ptr<TRail> &piece : found->second.Pieces) {
        if (piece && piece->Name == name && piece->PartNumber == partNumber)
            return piece->CreateCopy();
    }
    return nullptr;
}

void TLibraryPieceCache::Clear()
{
    Entries.clear();
}

void SetLibraryFileReader(TLibraryFileReader *reader)
{
    using namespace LibraryPieceSourceImpl;
    SharedCache = reader ? std::make_unique<TLibraryPieceCache>(*reader) : nullptr;
}

std::unique_ptr<TRail> FetchLibraryPiece(const QString &libraryFile, const QString &name, const QString &partNumber)
{
    using namespace LibraryPieceSourceImpl;
    if (!SharedCache)
        return nullptr;
    return SharedCache->Fetch(libraryFile, name, partNumber);
}

void ResetLibraryPieceSource()
{
    SetLibraryFileReader(nullptr);
}

void GetCurrentLibraryInfo(TRailMetrics &metrics)
{
    const std::optional<TLibraryTrackSystem> library = CurrentLibraryTrackSystem();
    if (!library)
        return;
    metrics.Gauge = library->Gauge;
    metrics.Scale = library->Scale;
    metrics.ScaleName = library->ScaleName;
    metrics.RailWidth = float(library->RailWidth);
    metrics.RailHeight = float(library->RailHeight);
    metrics.SleeperWidth = float(library->SleeperWidth);
    metrics.SleeperHeight = float(library->SleeperHeight);
    metrics.SleeperDepth = float(library->SleeperDepth);
    metrics.SleeperOption = 0;
    metrics.HasCenterRail = library->CenterRail ? 1 : 0;
    // With zero offsets the centre rail is drawn on the axis and the second track band is left
    // out.
    metrics.TrackOffset = 0;
    metrics.SecondTrackOffset = 0;
    metrics.SecondTrackWidth = 0;
    metrics.Producer = library->Brand.isEmpty() ? library->Producer
                                                : library->Producer + QLatin1Char(' ') + library->Brand;
    metrics.IsPath = library->IsPath ? 1 : 0;
}
