#pragma once
/** @file flex_split.h Changing flexible track after it was laid: one flexible piece cut in two at a point
 *  of the plan view, and selected sectional straights and curves replaced by flexible pieces of the same
 *  shape. Each is one undo step. */
#include <cstdint>
#include <optional>

#include <QString>

#include "foundation/message_box.h"
#include "layout/library_queries.h"
#include "platform/types.h"

class TFlexRail;
class TRail;
class TRailway;
struct TPlanView;

/** What a conversion to flexible track did, counted in selected pieces. */
struct TFlexConversionCounts {
    int32_t Converted = 0; ///< straights and curves replaced
    int32_t Refused = 0;   ///< straights and curves kept: other track system, accessories, too tight, special kind
    int32_t Other = 0;     ///< selected pieces of other kinds (turnouts, flexible track…)
    bool operator==(const TFlexConversionCounts &) const = default;
};

/** Returns whether a library part is a plain flexible track that sectional track can be converted to
 *  (not flexible road, extendable track or a ramp). */
bool IsConvertibleFlexPart(const TRail *part);

/** Cuts the single selected flexible piece (not extendable track, an extendable path or a ramp) in two at
 *  the section under a pixel of the view: the first piece keeps the sections before the cut, the second,
 *  a new unselected piece running from the old end back to the cut, those after it; both end at the cut
 *  with the height the track had there. Linked ends link again; one undo step.
 *  @return false, with nothing changed, when no such piece is selected, the pixel lies on none of its
 *  sections or the cut falls on one of its ends */
bool SplitFlexRail(TRailway &plan, const TPlanView &view, const TPoint &pixel);

/** Replaces every selected sectional straight and curve by a finished flexible piece of `flex` (a library
 *  part) of the same shape, height, structure and support marks, colour and layer, selected, in the same
 *  place of the list; links again and records one undo step when anything was converted. Pieces of
 *  another scale or gauge, with accessories, curves tighter than the flexible track allows, buffer stops
 *  and road pieces are refused. */
TFlexConversionCounts ConvertSectionalToFlex(TRailway &plan, const TFlexRail &flex);

/** Returns the conversion's report: converted, refused and other pieces, one line each. */
QString FlexConversionReport(const TFlexConversionCounts &counts);

/** What the conversion command did and what the window shows afterwards. */
struct TFlexConversionOutcome {
    bool Changed = false;               ///< the plan changed, as one undo step
    std::optional<TCommandMessage> Box; ///< a refusal or the report
};

/** Runs the conversion command for the library part with index `tag`: refuses when nothing is selected
 *  or the library has no flexible track, asks before the one-way conversion, converts and reports. */
TFlexConversionOutcome ConvertSectionalToFlexTracksClick(TRailway &plan, const TLibraryParts &parts, int32_t tag,
                                                         const TAskUser &ask);
