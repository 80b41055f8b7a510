#pragma once
/** @file rail_container_lines.h Reading the lines of compound pieces in plan text: the header line,
 *  the part lines, the attribute lines of the last part, the routes, the route limit and the mean part
 *  length. The plan reader hands it the lines of these keys (UTF-8, as it reads them). */
#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArrayView>
#include <QString>

#include "foundation/junction_point.h"
#include "layout/piece_records.h"
#include "track/rail.h"

class TPlanTextPool;
class TRailContainer;
struct TRailAccessory;

/** What the plan reader holds when a line is read: the records the next piece is made with. */
struct TRailContainerReadContext {
    const TRailMetrics &Metrics;       ///< the reader's metrics record
    const TJunctionPoint &Placement;   ///< the reader's junction record
    TDecimalSeparator Separator = TDecimalSeparator::Dot;
    bool LibraryMode = false;          ///< a library file is read
    QByteArrayView ReferenceExtra;     ///< the text after "^" of the library reference being read
    int32_t DataVersion = 0;           ///< data version of the text
    TPlanTextPool *Texts = nullptr;    ///< the read's text pool for names and part numbers
};

/** What became of one line. */
struct TRailContainerLineResult {
    bool Taken = false;                ///< the line was a compound-piece line
    bool NewPiece = false;             ///< a header line began a new piece: nothing is current now
    QString Error;                     ///< a message to show (error box); empty for none
    std::unique_ptr<TRail> Complete;   ///< the compound piece whose last part arrived, to be finished
};

/**
 * The compound piece being read. A header line records the piece; each part line makes a part from
 * the definition line it carries, the first making the piece; when the header's part count is
 * reached the piece is handed back, complete. A piece whose parts did not all arrive is never handed
 * back.
 */
class TRailContainerLines {
public:
    TRailContainerLines();
    ~TRailContainerLines();

    /**
     * Reads a "TRailContainer", "RCdata", "RCroute", "RCroute_limit" or "APL" line; the routes, the
     * limit and the mean length go to `current` when it is a compound piece. Any other key is not
     * taken.
     * @throws EConvertError for a number that does not convert
     */
    TRailContainerLineResult Line(QByteArrayView key, QByteArrayView rest, TRail *current,
                                  const TRailContainerReadContext &context);

    /**
     * Applies an "RCprop" metrics or accessory line to the last part of the piece being read, or, when
     * none is being read, of `current` when that is a compound piece. Returns whether the line was one
     * of them (it is then used up, also when there is no part to take it).
     * @throws EConvertError, EKavroError as the metrics and accessory readers
     */
    bool PartAttribute(QByteArrayView key, QByteArrayView rest, TRail *current,
                       const TRailContainerReadContext &context, TRailAccessory &work);
    /**
     * Gives `current` the metrics of its own RM line. A compound piece passes them on to its parts,
     * except to the parts whose own "RCprop" metrics line was read: they keep those, as the piece
     * held them when it was written.
     */
    void ApplyMetrics(TRail &current, const TRailMetrics &metrics) const;

private:
    struct THeader {
        QString Name;
        QString PartNumber;
        int32_t Count = 0;
        QString Description;
        float PreviewYFactor = 0;
        float PreviewAngle = 0;
    };
    bool HeaderRead = false;
    THeader Header;
    int32_t Missing = 0;                       ///< parts still to come
    std::unique_ptr<TRailContainer> Building;  ///< the piece being read
    /** The parts of the piece being read (or last read) that got metrics of their own, with those
     *  metrics; only compared with the parts of the current piece, never followed. */
    std::vector<std::pair<const TRail *, TRailMetrics>> OwnMetrics;

    TRailContainerLineResult PartLine(QByteArrayView rest, const TRailContainerReadContext &context);
    /** Returns the part that "RCprop" lines go to, none when there is none. */
    TRail *LastPart(TRail *current) const;
};
