#pragma once
/** @file easement.h The easement builder: a transition curve of linearly growing curvature (a clothoid)
 *  between a straight and a circular curve, laid from flexible-track pieces at the plan's current free
 *  joint, with the checks of its dialog and the minimum-radius limit the helix shares. */
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "foundation/message_box.h"
#include "platform/types.h"
#include "track/rail.h"

class TFlexRail;
class TPlanEdit;
class TRailway;

/** Most steps the step count takes. */
constexpr int32_t MaxEasementSteps = 6281;
/** The step count a large radius is held to, so that the count ends on the curve's angle well before
 *  the cap: n·h then ends within about θ/3000 (at most θ/2990) of √θ squared. */
constexpr int32_t EasementStepTarget = 6000;
/** Radius of the tight curves that turn the track between two steps, mm. */
constexpr double EasementKinkRadius = 0.01;

/** The sampling of one easement. */
struct TEasementSampling {
    float Step = 0;      ///< parameter step h
    int32_t Count = 0;   ///< step count n
    double Length = 0;   ///< total length L = 2·R·θ (θ in radians), mm
};

/** Counts the steps of an easement turning by `angle` degrees into radius `radius` mm: h = 10 / R within
 *  0.0001 to 0.05, grown for large radii so that n·h reaches √θ within the step target; n is the number
 *  of steps whose tangent angle (i·h)² stays within θ. */
TEasementSampling EasementSampling(float angle, float radius);

/** Returns the clothoid that turns by `angle` degrees over `length` mm, sampled at `count` equal arc
 *  lengths: count + 1 points from (0, 0), heading 0 at the start and `angle` at the end, turning towards
 *  +Y (the angle grows). */
TCoords ClothoidPoints(double angle, double length, int32_t count);

/** Returns the corner points of the track the builder lays, in the clothoid's own frame: the start, the
 *  sampled points (the first moved onto the start tangent), and the point `finalStraight` mm before the
 *  end along the end heading; corners closer than 0.001 mm to the previous one are left out. */
TCoords EasementCorners(float angle, float radius, double &finalStraight);

/** Lays the easement at the plan's current free joint (see the dialog for the checks it relies on:
 *  R > 0, 5 ≤ θ ≤ 90). New pieces take the prototype's name, part number, metrics, lengths, flags (with
 *  the easement flag), library and mirror references, `trackColor` and the active layer; they end
 *  selected, everything else deselected; the whole easement is part of the caller's edit (`edit`, over
 *  the plan), which the caller commits as one undo step when the easement was built.
 *  @param toLeft turning direction as seen travelling away from the joint
 *  @param straightToCurve false: the curved end sits on the free joint @param angle degrees
 *  @param radius mm @return false, with nothing changed, when the plan has no current free joint */
bool BuildEasementCurve(TPlanEdit &edit, const TFlexRail &prototype, bool toLeft, bool straightToCurve, float angle,
                        float radius, TColor trackColor);
/** The easement command: the same in an edit of its own, one undo step "Easement" when the curve was
 *  built; nothing changes otherwise. @return whether it was built */
bool BuildEasementCurve(TRailway &plan, const TFlexRail &prototype, bool toLeft, bool straightToCurve, float angle,
                        float radius, TColor trackColor);

/** Returns a new flexible piece like the prototype (a flexible road for a road prototype) starting on the
 *  joint, linked to its owner with `link`; unfinished and without sections. */
std::unique_ptr<TFlexRail> NewFlexPieceLike(const TFlexRail &prototype, const TJunctionPoint &start, bool link);

/** Gives a finished easement piece the prototype's attributes, the colour and the active layer. */
void SetEasementPieceAttributes(TRailway &plan, TFlexRail &piece, const TFlexRail &prototype, TColor trackColor);

/** Returns 0 when the first section of the piece with a joint matching `joint` is straight, 1 when it is
 *  another section, −1 when no section matches. */
int32_t FlexSectionKindAtJoint(const TFlexRail &piece, const TJunctionPoint &joint);

/** Returns the transition type the dialog chooses first for a free joint: 0 straight to curve on a
 *  straight, 1 curve to straight on a curve, the section kind on a flexible piece; −1 none. */
int32_t EasementTransitionFor(const TJunctionPoint &freeJoint);

/** Returns the indexes of the parts the easement can be built from: flexible pieces (paths too) that are
 *  neither extendable nor ramps, in library order. */
std::vector<int32_t> EasementFlexParts(const std::vector<std::unique_ptr<TRail>> &parts);

/** Returns the smallest radius the settings allow a flexible prototype for a wanted `radius` (mm), or 0
 *  when `radius` is allowed. A radius equal to the limit is allowed. */
double FlexRadiusLimit(const TFlexRail &prototype, double radius);

/** Returns the limit value as the messages show it: rounded to 1 decimal in millimetres, converted and
 *  rounded to 2 decimals in inches. */
QString LimitText(double mm);

/** Largest length the generator dialogs take (radius, distance), mm: 100 m, more than any layout spans. */
constexpr double MaxGeneratorLength = 100000.0;
/** Largest height difference the generator dialogs take, mm: 10 m, more than any layout climbs. */
constexpr double MaxGeneratorHeight = 10000.0;

/** A refusal of a dialog: the message, its type and the control that takes the focus. */
struct TDialogRefusal {
    QString Message;
    TMsgDlgType Type = TMsgDlgType::mtWarning;
    QString Focus; ///< objectName of the control
};

/** Returns the refusal of a typed value past the largest its box takes: "$eIncorrectValue", the box's
 *  caption with the typed text and unit, and "$LargestAllowedValue" with the limit and unit (for a value
 *  below −limit "$SmallestAllowedValue" with −limit). The limit is shown rounded toward zero to the unit's
 *  digits (1 in millimetres, 2 in inches, none for a count), so that the value the message names is taken.
 *  @param value the typed value, display unit @param limit display unit @param unit the unit's caption,
 *  empty for a count @param focus objectName of the box */
TDialogRefusal BeyondLimitRefusal(const QString &caption, const QString &typed, double value, double limit,
                                  const QString &unit, const QString &focus);

/** What the easement dialog holds when Create is pressed. */
struct TEasementEntry {
    int32_t Transition = -1;  ///< item of the transition type, −1 none
    QString RadiusText;       ///< display unit
    QString AngleText;        ///< degrees
    QString RadiusCaption;    ///< caption of the radius label (its colon is dropped)
    QString AngleCaption;     ///< caption of the angle label
    QString UnitCaption;      ///< "mm" or "in"
};

/** The checked values of the dialog. */
struct TEasementValues {
    float Radius = 0; ///< mm
    float Angle = 0;  ///< degrees
};

/** Checks the dialog's entry in its order; the values, or the first refusal. */
std::optional<TDialogRefusal> CheckEasementEntry(const TEasementEntry &entry, const TFlexRail &prototype,
                                                 TEasementValues &values);
