#pragma once
/** @file connected_scales.h One scale over each joined stretch of track: finding two linked pieces of
 *  different scales, asking the user which scale the stretch takes, and giving that scale to the joined
 *  section of the other piece. Only the scale and scale name of pieces change, never their geometry. */
#include <QString>
#include <QStringList>

class TRail;
class TRailway;

/** Asks the user which of two scales the joined track takes (the scale-equalising dialog). */
class IScaleQuestion {
public:
    virtual ~IScaleQuestion() = default;
    /** Shows the two choices (the first preselected) and waits for the answer.
     *  @return the index of the chosen entry, 0 or 1; −1 when the user cancelled or closed the question */
    virtual int32_t AskScale(const QStringList &choices) = 0;
};

/** Returns the text of one choice: the scale name, " (1/", the scale in the general format with the
 *  locale's decimal separator, and ")" — "HO (1/87)". */
QString ScaleChoiceText(const QString &name, double scale);

/** Returns whether two scales count as the same: equal once both are held as 32-bit floats, so that a
 *  scale a float cannot hold exactly (76.2) still matches itself after a conversion. */
bool SameScale(double a, double b);

/**
 * Gives the scale `newScale` and the name to every piece of scale `oldScale` joined to `start`, directly or
 * through pieces of other scales; the walk goes on through pieces of every scale and stops only at free
 * ends. Every piece it changes is reported to the plan. No undo step is stored. A start of none does
 * nothing.
 */
void SetSectionScale(TRailway &plan, TRail *start, const QString &name, double newScale, double oldScale);

/**
 * Asks about linked pieces of different scales until none is left: the first such pair in plan order
 * (and joint order within a piece) is put to the question, and the section of the piece whose scale was
 * not chosen takes the other one. Closed ends (a joint linked to its own piece) never count.
 * @return true when no linked pair of different scales is left; false when the user cancelled (the
 *         sections converted before stay converted)
 */
bool EqualizeConnectedScales(TRailway &plan, IScaleQuestion &question);
