#pragma once
/** @file file_names.h A file's name as the system gives it, kept byte for byte in a text. A name on
 *  Linux is any bytes; one that is not UTF-8 (made on another system, or copied from an old disk) must
 *  still be opened and saved under the very same bytes, not under a look-alike with replacement
 *  characters. */
#include <cstdint>

#include <QByteArray>
#include <QString>

/** Returns a name's bytes as a text: UTF-8 decoded, and each byte that is not part of valid UTF-8 kept
 *  as the lone low surrogate U+DC00 + byte, which no valid text holds. */
QString FileNameText(const QByteArray &bytes);

/** Returns the bytes the system takes for a name: UTF-8, with each lone surrogate U+DC80..U+DCFF given
 *  back as the one byte it stands for. The inverse of FileNameText for every name it gives. */
QByteArray FileNameBytes(const QString &name);

/** Returns the name as an absolute path, made so by its bytes: a relative name is joined to the current
 *  folder as the system gives it, and "." and ".." parts are resolved in the text (as QFileInfo does),
 *  so that a byte of the name or of the folder that is not UTF-8 is kept. An empty name stays empty. */
QString AbsoluteFileName(const QString &name);

/** Returns the folder part of a name made absolute by AbsoluteFileName, without a trailing "/" ("/" for a
 *  name directly in the root folder). */
QString AbsoluteFolderOfName(const QString &name);

/** Returns whether something the system can reach is at the name (a link is followed). */
bool FileExistsAtName(const QString &name);

/** Returns the last change of the file at the name in milliseconds since 1970, or -1 without one. */
int64_t FileModifiedMilliseconds(const QString &name);

/** Removes the file (or link) at the name; returns whether one was removed. */
bool RemoveFileAtName(const QString &name);

/** Opens the file at the name for reading (close on exec); returns the descriptor, or -1 with errno set. */
int OpenToReadAtName(const QString &name);

/** Returns the size of the file at the name (a link is followed), or -1 without one. */
int64_t FileSizeAtName(const QString &name);
