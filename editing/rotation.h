#pragma once
/** @file rotation.h The live rotation of the selection: the selected pieces, figures and baseboard are
 *  turned about the centre of their bounding box while a dialog changes the angle; every angle is applied
 *  anew to what was selected when the rotation began, and cancelling puts the very objects back. */
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/types.h"

class TFigure;
class TRail;
class TPlanEdit;
class TRailway;

/** Returns the centre of the selection's bounding box, plan mm: the selected pieces' outlines and the
 *  selected figures' regions on every layer, united with the baseboard's box when the baseboard is
 *  selected (only that box when nothing else is). */
TCoord RotationCentre(const TRailway &plan);

/** Returns whether the rotation command has anything to turn: a selected piece or figure, or a selected
 *  baseboard. */
bool CanRotateSelection(const TRailway &plan);

/** Returns the angle one click of the up-down gives, degrees: the up arrow steps 0.25 down while above
 *  −180, the down arrow 0.25 up while below 180; otherwise the angle stays. */
double RotationUpDownStep(double angle, bool up);

/** Returns the turn a typed angle gives, degrees within −180 to 180: the same turn as typed, so 270 turns
 *  as −90 and 370 as 10; none for a text that is no finite number. */
std::optional<double> RotationTypedAngle(const QString &text);

/** Returns the slider's thumb length, pixels, for a screen of `pixelsPerInch`: the designed length
 *  (at 96 pixels per inch) scaled and rounded halves to even, plus 1. */
int32_t RotationThumbLength(int32_t designedLength, double pixelsPerInch);

/** Returns the slider position after one mouse-wheel notch: a positive delta (away from the user) one
 *  down, otherwise one up, kept within −180 to 180. */
int32_t RotationWheelStep(int32_t position, int32_t wheelDelta);

/**
 * One rotation under way. At the start the selected pieces and figures are taken out of the plan and
 * copies stand in their places; each angle replaces those by fresh copies of the taken objects turned
 * by the whole angle, so that many steps never drift. Cancel puts the taken objects themselves back,
 * so the plan is again exactly what it was; Keep leaves the turned copies. Neither pushes an undo step.
 * The plan's lists must not change otherwise while the rotation runs.
 */
class TSelectionRotation {
public:
    /** Begins a rotation of the selection of the plan the caller's edit changes (the dialog's edit, which
     *  the caller commits, keeps or drops); the centre is taken now. */
    explicit TSelectionRotation(TPlanEdit &edit);
    ~TSelectionRotation();
    TSelectionRotation(const TSelectionRotation &) = delete;
    TSelectionRotation &operator=(const TSelectionRotation &) = delete;

    /** Returns whether anything is turned: a selected piece or figure, or the selected baseboard. */
    bool HasAnything() const;
    /** Turns the selection from its start by the angle (degrees; positive turns the way headings grow,
     *  clockwise on the screen); 0 shows the start state again. */
    void Apply(double angle);
    /** Puts the selection back exactly as it was at the start. */
    void Cancel();
    /** Ends the rotation keeping the turned copies in the plan. */
    void Keep();

    /** Returns the angle applied now, degrees. */
    double AppliedAngle() const { return Angle; }
    /** Returns the centre of the turn, plan mm. */
    const TCoord &Centre() const { return CentreValue; }
    /** Returns the figure that now stands in the plan for a figure of the start (the figure itself for
     *  one not turned), so that references to figures can follow. */
    const TFigure *CurrentOf(const TFigure *original) const;

private:
    TPlanEdit &Edit;
    TRailway &Plan;
    TCoord CentreValue;
    double Angle = 0;
    bool Running = true;
    std::vector<int32_t> RailIndexes;              // plan indexes of the selected pieces
    std::vector<std::unique_ptr<TRail>> Rails;     // the pieces taken out, in that order
    std::vector<int32_t> FigureIndexes;
    std::vector<std::unique_ptr<TFigure>> Figures; // the figures taken out
    bool TurnBaseboard = false;
    TPoints OutlineBackup;                         // the baseboard outline at the start, each angle turns it
};

/** What the rotation dialog answered when it closed. */
struct TRotationAnswer {
    bool Ok = false;     ///< the dialog closed with OK (it has kept the turned copies)
    bool Turned = false; ///< the angle it closed with is not 0
};

/**
 * The rotation command: opens one edit, begins a rotation of the selection in it and hands that to the
 * dialog, which turns the selection while it is open and keeps or cancels the rotation when it closes
 * (the rotation lives until the command ends, so figure references can follow it). OK at an angle other
 * than 0 is one undo step "Rotate"; otherwise the edit is kept without a step (cancel has put the very
 * objects back; OK at 0 keeps the copies).
 * @return whether an undo step was made
 */
bool RotateSelectionByDialog(TRailway &plan, const std::function<TRotationAnswer(TSelectionRotation &)> &dialog);
