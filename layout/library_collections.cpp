/*
 * Loads named collections from the library folder into a cache that lives for the whole process,
 * and picks single values out of their lines. A lookup goes to the cache first and reads, decodes
 * and if need be deciphers the file only on a miss. Lines put in by hand share the same cache and
 * so stand in for a file.
 */
#include "layout/library_collections.h"

#include <map>

#include <QDir>
#include <QFile>

#include "layout/plan_envelope.h"
#include "platform/file_reading.h"
#include "layout/plan_text.h"
#include "platform/crypto.h"
#include "platform/paths.h"

namespace LibraryCollectionsImpl {
// Callers hold pointers to these values. A std::map keeps them in place when others are added, so
// a pointer lasts until the cache is cleared.
std::map<QString, QStringList> Cache;
// A collection holds header and part texts; anything bigger than this is no collection.
constexpr qint64 MaxCollectionBytes = 64 * 1024 * 1024;
} // namespace LibraryCollectionsImpl

bool IsSafeCollectionName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

const QStringList *CacheLibraryFile(const QString &name)
{
    using namespace LibraryCollectionsImpl;
    const auto cached = Cache.find(name);
    if (cached != Cache.end())
        return &cached->second;
    // Only names about to become a path are checked; a cached one was answered above.
    if (!IsSafeCollectionName(name))
        return nullptr;
    const TFileReadResult read =
        ReadRegularFile(QDir(ProgramFolder()).filePath(QStringLiteral("Lib/") + name + QStringLiteral(".col")), MaxCollectionBytes);
    // A failure is not cached, so the next call tries the file again.
    if (!read.Ok())
        return nullptr;
    QStringList lines = SplitPlanLines(DecodePlanText(read.Bytes));
    if (!lines.isEmpty() && TrimmedPlanString(lines.first()) == PlanBodyMarker) {
        DecipherPlanBody(lines, false);
        if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("#@")))
            lines.removeFirst();
    }
    return &(Cache[name] = lines);
}

QStringList CollectionValueLines(const QStringList &collection, const QString &key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : collection) {
        if (!line.startsWith(prefix))
            continue;
        // The first line with the key decides: when its value is bad, later lines with the same
        // key are not tried.
        const auto bytes = DecodeBase64(TrimmedPlanString(line.mid(prefix.size())));
        if (!bytes || bytes->isEmpty())
            return {};
        QStringList lines = DecodePlanText(*bytes).split(QLatin1Char('\r'));
        for (QString &l : lines)
            l = TrimmedPlanString(l);
        return lines;
    }
    return {};
}

void PutLibraryCollection(const QString &name, const QStringList &lines)
{
    LibraryCollectionsImpl::Cache[name] = lines;
}

void FreeLibraryFileCache()
{
    LibraryCollectionsImpl::Cache.clear();
}
