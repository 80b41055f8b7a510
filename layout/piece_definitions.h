#pragma once
/** @file piece_definitions.h The definition lines of the track, road and junction pieces in plan text:
 *  which class a line key names and how the piece is made from the line's fields. */
#include <memory>

#include <QByteArrayView>
#include <QString>

#include "layout/piece_records.h"
#include "foundation/junction_point.h"
#include "track/rail.h"

class TPlanTextPool;
class TStretchPath;

/** Returns whether a line key names a piece class the reader makes pieces of. */
bool IsPieceDefinitionKey(const QString &key);
/** IsPieceDefinitionKey of a UTF-8 key. */
bool IsPieceDefinitionKey(QByteArrayView key);

/**
 * Makes the piece of one definition line, placed at the reader's junction record with its metrics
 * record (the SP line that follows re-places it). Flexible track, flexible road and ramps take their
 * counted sections from the line and are finished when the count is at least 1; a count of 0 makes no
 * piece unless `libraryMode` is set, which keeps the piece without sections and unfinished. Outside a
 * library, a count that runs past the line's fields or sections that all read as nothing make no piece:
 * the line is damaged (a library keeps such a piece, unfinished when no section was laid). Extendable
 * track and road are given their one section when the length field is above 0.
 * Turnouts and crossings take their fields in the order their classes write them.
 * @param rest the line after the key and its "|"
 * @param referenceExtra the text after "^" of the library reference whose lines are being read (empty
 *        when none): "IL=1" makes a crossing the mirrored form
 * @return the piece; none for a key that names no piece class and for a dropped flexible piece
 * @throws EConvertError for a number that does not convert
 */
std::unique_ptr<TRail> CreatePieceFromDefinition(const QString &key, QString rest, const TRailMetrics &metrics,
                                                 const TJunctionPoint &placement, TDecimalSeparator separator,
                                                 bool libraryMode, const QString &referenceExtra = QString());
/** CreatePieceFromDefinition of a UTF-8 line, the form the plan reader reads; names and part numbers
 *  come from the read's text pool when one is given.
 *  @param damage when given, set to why a damaged line made no piece (left as it is otherwise) */
std::unique_ptr<TRail> CreatePieceFromDefinition(QByteArrayView key, QByteArrayView rest, const TRailMetrics &metrics,
                                                 const TJunctionPoint &placement, TDecimalSeparator separator,
                                                 bool libraryMode, TPlanTextPool *texts = nullptr,
                                                 QByteArrayView referenceExtra = {}, QString *damage = nullptr);

/** Reads the length field of an extendable road's definition line (missing or empty: 0); a length
 *  above 0 becomes its one section, the road is finished and its sections get the road's accessories.
 *  @return whether a section was added @throws EConvertError for a number that does not convert */
bool ReadStretchPathLength(TStretchPath &road, const QString &field, TDecimalSeparator separator);
