#pragma once
/** @file rulers.h The rulers along the plan view: major ticks at the grid step with labels thinned out as
 *  the ticks come closer, minor ticks between them, and the mouse marker; in millimetres or inches. */
#include <cstdint>
#include <vector>

#include <QString>

class QImage;
class TCanvas;

/** The units a ruler counts in. */
struct TRulerUnits {
    int32_t GridStep = 6;   ///< major step, whole display units
    bool UnitsMm = true;    ///< millimetres; else inches
    float UnitFactor = 1;   ///< mm per display unit (1 or 25.4)
};

/** Returns the ruler units of the current settings. */
TRulerUnits CurrentRulerUnits();

/** One major tick. */
struct TRulerTick {
    int32_t Screen = 0; ///< pixel along the ruler
    QString Label;      ///< the number written at it; empty: none
};

/** The ticks of one ruler. */
struct TRulerMarks {
    std::vector<TRulerTick> Major; ///< at every grid step across the view, one before it
    std::vector<int32_t> Minor;    ///< pixels along the ruler
};

/**
 * Returns the ticks of a ruler over a view: every major step from the one before the view's start to
 * past its end, labelled as their spacing allows, and the minor ticks between them.
 * @param offset the view's offset along the ruler, whole plan mm
 * @param zoom pixels per mm
 * @param viewLength the plan view's width (top ruler) or height (left ruler), pixels
 */
TRulerMarks RulerMarks(int32_t offset, double zoom, int32_t viewLength, const TRulerUnits &units);

/**
 * Draws a ruler with the canvas's pen and font: major ticks from the plan-view edge to half the depth,
 * minor ticks to a third of it, labels centred on their ticks (upright on the left ruler, reading
 * upwards), the mouse marker and the edge line next to the plan view.
 * @param vertical the left ruler; else the top ruler
 * @param depth the ruler's height (top) or width (left), pixels
 * @param length its extent along the ticks, pixels
 * @param mouse the mouse position along the ruler, plan-view pixels
 */
void DrawRuler(TCanvas &canvas, const TRulerMarks &marks, bool vertical, int32_t depth, int32_t length,
               int32_t mouse, const QImage &marker);
