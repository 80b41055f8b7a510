#pragma once
/** @file library_writer.h Library files written by the program's own writer: the text of one library
 *  part as a library file carries it, and the whole file made from a readable source (header lines and
 *  part records), read back with the plan reader in library mode so that every part is checked. */
#include <vector>

#include <QString>
#include <QStringList>

#include "track/rail.h"

/** Returns a part's record in a library file: its definition line (or "!ObjDefs:" for the holder of an
 *  accessory library), its height and gap lines, its RM line only when its metrics differ from the
 *  library's, and its attribute lines, each ended by CR LF, then an empty line. No placement is written:
 *  library parts lie at the origin. */
QString LibraryPartText(const TRail &part, const TRailMetrics &libraryMetrics);

/** What making a library file from its source gave. */
struct TLibraryBuild {
    QString Text;          ///< the library file (CR LF lines); empty when the source could not be read
    int32_t PartCount = 0; ///< parts written (the accessory holder counts its groups)
    QStringList Skipped;   ///< "class name" of records left out because no class reads them yet
    QString Error;         ///< why the source could not be read
    QStringList Messages;  ///< what the reader had to say about the source, in order
};

/**
 * Makes a library file from its readable source: comment lines and header key lines (kept in order),
 * then part records (a definition line and the indented lines that belong to it). Records whose class
 * no reader knows are left out and listed; the others are read with the plan reader in library mode
 * and written again with LibraryPartText, after the header, a banner and the version line.
 * @param sourceName named in the banner
 */
TLibraryBuild BuildLibraryFile(const QStringList &sourceLines, const QString &sourceName);

/** Returns the metrics a library's header gives its parts (the header lines of a library text). */
TRailMetrics LibraryMetricsOfHeader(const QStringList &lines);
