#pragma once
/** @file library_collections.h The collections that library references and includes name: texts of
 *  key=value lines, found by name in the program's library folder and kept for the rest of the run. */
#include <QString>
#include <QStringList>

/** Returns whether a collection name may name a file: not empty, no folder separator, no "..", no
 *  drive or control character. */
bool IsSafeCollectionName(const QString &name);
/** Returns the lines of a collection, loading it first when it is not cached: the file named after
 *  the collection with the extension ".col" in the program's "Lib" folder, deciphered when it is an
 *  enciphered text (its stamp line dropped). None when the name is unsafe or the file cannot be read. */
const QStringList *CacheLibraryFile(const QString &name);
/** Returns the decoded lines of a key's value in a collection ("key=" + Base64 of lines separated by
 *  CR), each trimmed; empty when the key is missing, its value empty or no valid Base64. */
QStringList CollectionValueLines(const QStringList &collection, const QString &key);
/** Puts a collection into the cache as if it had been loaded (tests, and texts built in memory). */
void PutLibraryCollection(const QString &name, const QStringList &lines);
/** Frees every cached collection. */
void FreeLibraryFileCache();
