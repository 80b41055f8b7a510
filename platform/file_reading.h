#pragma once
/** @file file_reading.h Reading a file that the user named or that the program keeps (settings, lists,
 *  recovery files): only a regular file is opened, and a pipe, a folder or a device is refused before
 *  anything is opened or read, so that a read never waits on a special file or reads an endless one. */
#include <cstdint>

#include <QByteArray>
#include <QString>

/** What reading a whole file gave: its bytes, or why it could not be read. */
struct TFileReadResult {
    QByteArray Bytes;  ///< the file's bytes; empty when the read failed
    QString Error;     ///< empty: read; else the reason, as a sentence ("Permission denied.")
    /** Returns whether the file was read. */
    bool Ok() const { return Error.isEmpty(); }
};

/**
 * Reads a whole regular file of at most `maxBytes` bytes. The path must name a regular file (a symbolic
 * link to one is followed); anything else is refused from its status alone, without opening it. The file
 * is opened without waiting, checked again once open (the path may have changed in between), and read
 * as far as the size it had when opened; one that has grown past `maxBytes` meanwhile is refused.
 */
TFileReadResult ReadRegularFile(const QString &fileName, int64_t maxBytes);

/** Reads at most the first `maxBytes` bytes of a regular file, opened as ReadRegularFile opens it (a
 *  pipe, a device or a folder is refused from its status, and nothing waits): a settings or list file
 *  whose start is all that is read. A longer file is not refused, only read no further. */
TFileReadResult ReadRegularFileStart(const QString &fileName, int64_t maxBytes);

/** Returns why a path with this mode (as stat gives it) is not a regular file, as a sentence ("It is a
 *  pipe, not a file."); empty for a regular file. */
QString NotRegularFileReason(uint32_t mode);

/** Returns whether a regular file has the name itself: a symbolic link there is not followed and
 *  counts as none, so that a file the program names for itself is read only when it made it so. */
bool IsRegularFileAtName(const QString &fileName);
