#pragma once
/** @file ctrl_point_entry.h The control-point panel's model: the coordinates of the selected baseboard
 *  corner or figure handle shown in the display unit, the key filter of its two boxes, and typed
 *  coordinates applied to the point as one undo step. */
#include <cstdint>
#include <optional>

#include <QChar>
#include <QString>

#include "platform/types.h"

class TFigVCylinder;
class TRailway;

/** What a key typed into a box of the panel does. */
enum class TCtrlPointKey : uint8_t {
    Insert, ///< the character goes into the box
    Drop,   ///< the character is swallowed
    Apply,  ///< Enter: the boxes are applied to the point
    Escape, ///< Esc: handed to the main window (cancels the running mode)
};

/** What applying the boxes did. */
struct TCtrlPointApply {
    bool Changed = false;            ///< the point moved; one undo step was recorded
    bool Beep = false;               ///< refused: the outline would cross itself or lose corners
    bool Invalid = false;            ///< a box holds no number; nothing changed
    QString Message;                 ///< why nothing changed (Invalid), for the status bar
    std::optional<QString> PointText;///< status panel 1: the point's new coordinates
    std::optional<QString> BoxX;     ///< new texts of the boxes (a resized cylinder's active corner)
    std::optional<QString> BoxY;
    int32_t Figure = -1;             ///< the figure whose description the status bar shows again; −1 none
};

/** Returns what a typed character does in a box holding `text` with the caret at `caret`: digits,
 *  Backspace, one decimal separator ("." or the locale's `separator`, not before a leading "-") and one
 *  "-" at the start pass; Enter applies, Esc goes to the main window, all else is dropped. */
TCtrlPointKey FilterCtrlPointKey(QChar key, const QString &text, int32_t caret, QChar separator = QLatin1Char('.'));

/** Moves corner `activePoint` (0–3) of an upright cylinder's bounding square to (x, y), plan mm: only X
 *  when it changed (to 1 decimal), else only Y; the opposite edge stays and the circle fills the square.
 *  The active point follows its corner when it is moved past the fixed one.
 *  @return whether the cylinder changed */
bool ResizeCylinderFromPoint(TFigVCylinder &cylinder, int32_t &activePoint, double x, double y);

/** Returns a length in plan mm as the boxes show it: in the display unit, rounded for it. */
QString CtrlPointText(double planMm);

/** Converts the texts the boxes show after the length unit changed (now millimetres: × 25.4, else
 *  ÷ 25.4), rounded for the new unit; a text that is no number stays. */
void ConvertCtrlPointTexts(QString &x, QString &y);

/**
 * Applies the control-point boxes to the plan (not owned): the baseboard's selected corner first, else
 * the active handle of the single selected figure.
 */
class TCtrlPointEntry {
public:
    explicit TCtrlPointEntry(TRailway &plan) : Plan(plan) {}

    /** Gives the selected control point in plan mm. @return false when none is selected */
    bool SelectedPoint(TCoord &point) const;
    /** Applies typed coordinates (display unit) to the selected control point. Text that is no number
     *  changes nothing and says so; an outline or polygon that would cross itself or keep fewer than
     *  three points is refused with a beep. */
    TCtrlPointApply Apply(const QString &textX, const QString &textY);

private:
    TRailway &Plan;
};
