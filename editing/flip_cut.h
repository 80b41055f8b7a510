#pragma once
/** @file flip_cut.h Two commands on the selection: flipping the selected pieces, figures and baseboard
 *  about the centre of the selection (refused as a whole when a piece has no mirror image), and cutting
 *  the single selected straight or curved piece in two where the context menu was opened. */
#include <cstdint>

#include <QString>
#include <QStringList>

#include "platform/types.h"

class TRailway;
struct TJunctionPoint;

/** What a flip did. */
struct TFlipOutcome {
    bool Changed = false;   ///< the selection was flipped and one undo step pushed
    QStringList Refused;    ///< the lines naming what cannot be flipped; not empty: nothing changed
};

/** Returns the lines naming the selected pieces that have no mirror image, sorted, each once:
 *  "- producer [scale] name (#part)", with " - " and the accessory's name for a piece whose first
 *  accessory is a fixed, named one. */
QStringList UnmirrorableItems(const TRailway &plan);

/**
 * Flips the selected pieces, figures and selected baseboard about the centre of their bounding box:
 * `horizontal` mirrors left to right (about a vertical axis), else top to bottom. Refused as a whole,
 * with nothing changed, when a selected piece cannot be mirrored. Nothing happens without a selection.
 * Clears the joint picked for height editing. One undo step.
 */
TFlipOutcome FlipSelection(TRailway &plan, TJunctionPoint &heightTarget, bool horizontal);

/** Returns the refusal's message text: the heading, a blank line and the lines. */
QString FlipRefusalText(const QStringList &lines);

/** Returns the address of the help page that explains why some parts cannot be flipped: "index.php" below
 *  the configured site with its query (language, page, topic, program, version) percent-encoded. Empty
 *  when the site is not a valid https address: no link is shown then.
 *  @param languageCode the interface language's two-letter code */
QString FlipHelpAddress(const QString &makerSite, const QString &languageCode);

/** What a cut in two did. */
struct TCutOutcome {
    bool Changed = false; ///< the piece was cut and one undo step pushed
    QString Message;      ///< why the cut was refused; empty when nothing is to be said
};

/** The shortest part a cut may leave, mm. */
constexpr double MinCutPartLength = 1.0;

/** Returns whether the single selected piece can be cut in two: a straight or curved piece with no
 *  accessories or one group whose first accessory is a single point. */
bool CanCutSelectedRail(const TRailway &plan);

/**
 * Cuts the single selected piece in two at the foot of `point` (plan mm) on it: the piece keeps its start
 * and ends at the cut, a copy runs from the cut to the old end; both lose their accessories and library
 * reference and are marked as cut; the cut gets the height interpolated there, the far end keeps its
 * height; everything relinks. A part shorter than MinCutPartLength (the point near or beyond an end) is
 * refused with a message. Clears the joint picked for height editing. One undo step.
 */
TCutOutcome CutSelectedRail(TRailway &plan, TJunctionPoint &heightTarget, const TCoord &point);
