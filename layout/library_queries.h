#pragma once
/** @file library_queries.h Questions about the parts of the current track library (asked by the
 *  geometry tools before they open), the next flexible piece of flexible-track drawing, and the report
 *  that tells whether the current library is ready for the train simulation. */
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "foundation/message_box.h"
#include "track/rail.h"

class TFlexRail;
class TLibraryModel;

using TLibraryParts = std::vector<std::unique_ptr<TRail>>;

/** Returns whether a part is flexible track of any kind (flexible road, extendable track, ramps too). */
bool HasFlexRails(const TLibraryParts &parts);
/** Returns whether a part is flexible track that is neither a flexible road, extendable track nor a ramp. */
bool HasPlainFlexRails(const TLibraryParts &parts);
/** Returns whether a part is flexible or curved track that is no road, extendable track or ramp. */
bool HasCurvedOrFlexRails(const TLibraryParts &parts);

/**
 * Returns a new flexible piece (a flexible road for a flexible road, else flexible track) that starts at
 * the given piece's joint 1 and is linked to it, with its name, part number, metrics, nominal length,
 * minimum radius, colour, properties, library and mirror references, selection and accessory groups,
 * on `layer`. The caller owns it.
 */
std::unique_ptr<TFlexRail> FlexPathToFlexRail(const TFlexRail &piece, int32_t layer);

/** Returns the class name a part's definition line begins with ("TStraightEndRail"). */
QString PartClassName(const TRail &part);

/** Returns whether trains cannot run on the piece: a compound piece without usable routes that is neither
 *  marked "[TaO]" nor a path piece, or a buffer stop without a stop record ("<BUF>" as the first record of
 *  one of its accessory groups). */
bool UnfitForTrains(const TRail &piece);
/** Returns the simulation-readiness report of a library's parts: the description, then the sections
 *  "Pyxo: ", "Flip: " and "Rail containers: ", each "OK" or "NOT ready" with the parts at fault.
 *  @param allOk set to whether every section is OK */
QString LibraryRunningReadinessText(const QString &description, const TLibraryParts &parts, bool &allOk);
/** Returns the readiness report of the current library as a message box captioned with its name
 *  (information with the program's icon when every section is OK, else a warning); none without a
 *  current library. */
std::optional<TCommandMessage> LibraryRunningReadinessReport(const TLibraryModel &model);
