#pragma once
/** @file shared_routines.h Small free routines other parts call for one job each: a joint copied with
 *  another gap code, and a run of fields removed from a delimited text. */
#include <cstdint>

#include <QChar>
#include <QString>

#include "foundation/junction_point.h"

/** Returns a copy of the joint whose GapCode is `gapCode`. */
TJunctionPoint JointWithGapCode(const TJunctionPoint &joint, uint8_t gapCode);

/** Returns the text without `count` fields beginning at field `first` (1-based), with their delimiters:
 *  "a|b|c|d|e", '|', 3, 2 gives "a|b|e". When the text ends first, what stood before field `first` is
 *  kept without the delimiter in front of it (empty for field 1). With first or count below 1, an empty
 *  text or fewer than `first` fields the text comes back unchanged. */
QString ExtractFieldRange(const QString &text, QChar delimiter, int32_t first, int32_t count);
