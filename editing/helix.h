#pragma once
/** @file helix.h The helix generator: a spiral of curved sectional pieces or bent flexible pieces from the
 *  plan's current free joint, climbing or descending evenly to the exit height, with the read-outs and
 *  checks of its dialog. */
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "editing/easement.h"
#include "platform/types.h"

class TEditorHost;
class TRail;
class TPlanEdit;
class TRailway;
struct TEditorState;

/** Most whole turns the dialog takes. */
constexpr int32_t MaxHelixTurns = 1000;
/** Most pieces one helix may have. */
constexpr int32_t MaxHelixPieces = 5000;
/** Gradient read-out colours: steep (bold) and rather steep. */
constexpr TColor HelixWarnRed = 0x0000C0;
constexpr TColor HelixWarnOrange = 0x0040C0;
/** Colour that means "the dialog's own colour". */
constexpr TColor HelixDialogColor = clDefault;

/** The helix parameters, mm; kept by the dialog between openings. */
struct THelixParams {
    float Turns = 0;
    float Radius = 0;
    float HeightDifference = 0;
    float EntryHeight = 0;
    float ExitHeight = 0;
};

/** What the helix dialog holds. */
struct THelixEntry {
    QString TurnsText;          ///< whole turns
    int32_t TurnFraction = 0;   ///< quarter turns, item 0 to 3
    QString RadiusText;         ///< display unit
    QString HeightText;         ///< display unit, may be negative
    QString TurnsCaption;       ///< captions of the labels, used in the messages
    QString RadiusCaption;
    QString HeightCaption;
};

/** A refusal of the parameter read; `WhitePreview` when the preview is painted white meanwhile. */
struct THelixRefusal {
    TDialogRefusal Refusal;
    bool WhitePreview = false;
};

/** Reads the parameters: turns, radius, with `needHeight` the height difference and the entry and exit
 *  heights (entry = `entryHeight`), with `checkExit` refusing an exit below 0. Turns beyond
 *  MaxHelixTurns, a radius beyond MaxGeneratorLength and a height beyond MaxGeneratorHeight are refused
 *  with the limit named, in the display unit (BeyondLimitRefusal). */
std::optional<THelixRefusal> ReadHelixParameters(const THelixEntry &entry, bool needHeight, bool checkExit,
                                                 double entryHeight, THelixParams &params);

/** One read-out label. */
struct THelixReadout {
    QString Text;
    TColor Color = HelixDialogColor; ///< HelixDialogColor: the dialog's colour; clGray for "(?)"
    bool Bold = false;
};

/** The three read-outs: gradient, height per turn, exit height. */
struct THelixReadouts {
    THelixReadout Gradient, HeightPerTurn, ExitHeight;
};

/** Computes the read-outs of a read that succeeded (`valid`), in the display unit; "(?)" in grey when
 *  the read failed, the turns are 0 or the height difference is 0. @param scaleRatio the part's scale */
THelixReadouts HelixReadouts(bool valid, const THelixParams &params, double scaleRatio, const QString &unit);

/** Returns the text of a library part in the track list, or an empty text for a part that is not offered
 *  (a flexible piece that is neither extendable nor a ramp, or a curve that makes whole turns). */
QString HelixTrackItemText(const TRail &part, bool pathLibrary, const QString &unit);

/** Returns the radius the dialog fills in for a part: a flexible piece's minimum radius or a curve's
 *  radius, mm. */
double HelixPartRadius(const TRail &part);

/** What the Create button came to. */
struct THelixOutcome {
    std::optional<TDialogRefusal> Refusal; ///< a message to show (a warning leaves the dialog open)
    bool Close = false;                    ///< the dialog closes with OK
    bool Built = false;                    ///< pieces were added
    bool ShowHeights = false;              ///< the track heights display should come on
};

/** The choices of the dialog beside the parameters. */
struct THelixChoice {
    bool CounterClockwise = false;  ///< direction item 1
    int32_t AfterCreation = 1;      ///< 0 select the exit point, 1 the whole helix
    TColor TrackColor = clNone;     ///< colour new pieces take
    int32_t Supports = 1;           ///< supports under raised joints: item 0 none (spFloat), 1 arches
    uint8_t Structure = 0;          ///< the bridge or tunnel mode: 0 plain, 1 tunnel, 2 bridge
    QString TurnsCaption;           ///< captions the refusals name
    QString RadiusCaption;
    QString UnitCaption = QStringLiteral("mm");
};

/**
 * Builds the helix of `part` at the current free joint of the plan the caller's edit changes, as the
 * Create button does (the dialog has read the parameters with messages, height and exit check). The new
 * pieces are part of that edit, which the caller commits as one undo step when the helix was built: the
 * exit joint gets the exit height through the editor's joint-height command, which spreads the height
 * over the selected run; the editor's height target is cleared afterwards. The host refreshes the
 * selection's status text.
 */
THelixOutcome CreateHelix(TPlanEdit &edit, TEditorState &state, TEditorHost &host, const TRail &part,
                          const THelixParams &params, const THelixChoice &choice);
/** Gives the helix pieces `first` to `first + count − 1` (in build order, `perTurn` pieces a turn) their
 *  structure and supports: in the tunnel or bridge mode every piece takes that mark; otherwise the lowest
 *  turn lies on the ground and every piece above it is a bridge, so that the terrain follows the lowest
 *  turn and leaves the turns above it open. Every raised joint takes the chosen support (arches, or
 *  spFloat for none), every joint at 0 none. */
void ApplyHelixStructure(TRailway &plan, int32_t first, int32_t count, int32_t perTurn, bool descending,
                         const THelixChoice &choice);

/** The helix command: the same in an edit of its own, one undo step "Helix" when pieces were added;
 *  nothing changes otherwise. */
THelixOutcome CreateHelix(TRailway &plan, TEditorState &state, TEditorHost &host, const TRail &part,
                          const THelixParams &params, const THelixChoice &choice);

/** Makes the free end at the joint current, stepping forward through the free ends at most one full
 *  cycle. @return false, with the current free end unchanged, when the joint is no free end */
bool MakeFreeEndCurrent(TRailway &plan, const TRail *owner, const TCoord &at);
