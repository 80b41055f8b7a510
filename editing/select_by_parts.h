#pragma once
/** @file select_by_parts.h Selection by parts list: every distinct part of the plan's shown pieces and
 *  accessory figures as a list sorted by part number, and the selection of every piece and accessory
 *  figure of the parts the user ticks. */
#include <vector>

#include <QString>
#include <QStringList>

class TRailway;

/** One distinct part of the list. */
struct TListSelectorRow {
    QString Name;       ///< the piece's or accessory's name in the interface language
    QString PartNumber; ///< the piece's part number; an accessory figure's description
    QString ScaleName;  ///< scale name of the piece (of the accessory's holder piece)
    QString Producer;   ///< producer of the piece (of the accessory's holder piece)
};
using TListSelectorRows = std::vector<TListSelectorRow>;

/** Returns whether the plan holds neither a piece nor a figure (the list then cannot open). */
bool IsPlanEmptyForList(const TRailway &plan);

/** Returns one row per distinct part on shown layers: pieces in plan order, then top-level accessory
 *  figures, then the accessory figures inside top-level groups (at any depth); a part is the same when
 *  name, part number and producer agree exactly. Sorted by part number, byte-wise, where a row with no
 *  number is never displaced. */
TListSelectorRows FillPartsList(const TRailway &plan);

/** Returns the list lines: "number - name (producer scale)", the number part only when there is one,
 *  the parenthesis only when producer or scale is; tabs become spaces. */
QStringList PartsListLines(const TListSelectorRows &rows);

/** Makes the pieces (on every layer) and the top-level accessory figures of the ticked rows the
 *  selection, comparing name and number only; the plan loses its current free end. No undo step.
 *  @param ticked one flag per row; missing flags count as not ticked */
void SelectListedParts(TRailway &plan, const TListSelectorRows &rows, const std::vector<bool> &ticked);
