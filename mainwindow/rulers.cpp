/** @file rulers.cpp The rulers along the plan view. */
#include "mainwindow/rulers.h"

#include <cmath>

#include <QImage>

#include "foundation/canvas_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "platform/canvas.h"

namespace RulersImpl {

/** Returns whether r is a multiple of m (a step that rounds to 0 divides nothing). */
bool MultipleOf(int64_t r, int64_t m)
{
    return m != 0 && r % m == 0;
}

// Millimetres: every tick while they lie more than 25 px apart; then every fifth, tenth or twentieth
// step as long as those lie far enough apart; the twentieth steps of a dense ruler are written in
// thousands ("2k") when they fall on whole thousands.
QString MillimetreLabel(double x, double p, double px, float unitFactor)
{
    const int64_t r = DRound64(x);
    const QString number = QString::number(DRound64(x / unitFactor));
    if (px > 25)
        return number;
    if (!MultipleOf(r, DRound64(5 * p)))
        return {};
    if (px > 6)
        return number;
    if (!MultipleOf(r, DRound64(10 * p)))
        return {};
    if (px > 3)
        return number;
    if (!MultipleOf(r, DRound64(20 * p)))
        return {};
    // Thousands are written short only when every labelled tick is a whole thousand: a fine grid's labels
    // (every 120 mm on a 6 mm grid) would otherwise all read "0k".
    const bool wholeThousands = DRound64(20 * p) % 1000 == 0;
    return px >= 0.5 && wholeThousands ? QString::number(DRound64(x / 1000)) + QLatin1Char('k') : number;
}

// Inches: every tick while they lie more than 20 px apart; then every second, fourth or eighth step.
QString InchLabel(double x, double p, double px, float unitFactor)
{
    const int64_t r = DRound64(x / unitFactor);
    const QString number = QString::number(r);
    if (px > 20)
        return number;
    if (!MultipleOf(r, DRound64(2 * p / unitFactor)))
        return {};
    if (px > 9)
        return number;
    if (!MultipleOf(r, DRound64(4 * p / unitFactor)))
        return {};
    if (px > 6)
        return number;
    return MultipleOf(r, DRound64(8 * p / unitFactor)) ? number : QString();
}

/** The longest ruler drawn: more ticks than this are more than a pixel each on no screen. */
constexpr int64_t MaxTicks = 100000;

} // namespace RulersImpl

TRulerUnits CurrentRulerUnits()
{
    return TRulerUnits{Settings.GridStep, Settings.UnitsMm, UnitFactor};
}

TRulerMarks RulerMarks(int32_t offset, double zoom, int32_t viewLength, const TRulerUnits &units)
{
    using namespace RulersImpl;
    TRulerMarks marks;
    const double p = double(units.GridStep) * double(units.UnitFactor);
    if (!(p > 0) || !(zoom > 0) || viewLength <= 0)
        return marks;
    const double px = p * zoom;
    // Minor step: tenths of the step in millimetres; whole inches when the step is a whole number of them.
    double m = 0;
    if (units.UnitsMm)
        m = p / 10;
    else if (std::fabs(p / 25.4 - std::nearbyint(p / 25.4)) < 0.001)
        m = 25.4;
    double minorStep = 0;
    if (units.UnitsMm)
        minorStep = px > 50 ? m : (px > 10 ? 2 * m : 0);
    else if (m > 0 && px / units.UnitFactor > 0.85)
        minorStep = 25.4;

    int64_t k0 = DTrunc64(-offset / p);
    if (k0 <= 0)
        --k0;
    const int64_t k1 = DTrunc64((viewLength / zoom - offset) / p) + 1;
    if (k1 - k0 > MaxTicks)
        return marks;
    const auto screen = [&](double position) { return DRound((offset + position) * zoom); };
    for (int64_t k = k0; k < k1; ++k) {
        const double x = double(k) * p;
        TRulerTick tick;
        tick.Screen = screen(x);
        tick.Label = units.UnitsMm ? MillimetreLabel(x, p, px, units.UnitFactor) : InchLabel(x, p, px, units.UnitFactor);
        marks.Major.push_back(tick);
        if (minorStep > 0) {
            // Counted, not summed, so that no tick lands on the next major one.
            for (int i = 1; x + i * minorStep < x + p - 1e-6; ++i)
                marks.Minor.push_back(screen(x + i * minorStep));
        }
    }
    return marks;
}

void DrawRuler(TCanvas &canvas, const TRulerMarks &marks, bool vertical, int32_t depth, int32_t length,
               int32_t mouse, const QImage &marker)
{
    const int32_t half = DRound(depth / 2.0L);
    const int32_t third = DRound(depth / 1.5L);
    for (const TRulerTick &tick : marks.Major) {
        if (vertical) {
            canvas.MoveTo(depth, tick.Screen);
            canvas.LineTo(half, tick.Screen);
        } else {
            canvas.MoveTo(tick.Screen, depth);
            canvas.LineTo(tick.Screen, half);
        }
        if (tick.Label.isEmpty())
            continue;
        const int32_t w = canvas.TextWidth(tick.Label);
        if (vertical)
            DrawRotatedText(canvas, -2, tick.Screen + DRound(w / 2.0L), 90, tick.Label);
        else
            canvas.TextOut(tick.Screen - DRound(w / 2.0L), -2, tick.Label);
    }
    for (const int32_t s : marks.Minor) {
        if (vertical) {
            canvas.MoveTo(depth, s);
            canvas.LineTo(third, s);
        } else {
            canvas.MoveTo(s, depth);
            canvas.LineTo(s, third);
        }
    }
    if (vertical) {
        if (!marker.isNull())
            canvas.Draw(8, mouse - 4, marker);
        canvas.MoveTo(depth - 1, 0);
        canvas.LineTo(depth - 1, length);
    } else {
        if (!marker.isNull())
            canvas.Draw(mouse - 4, 8, marker);
        canvas.MoveTo(0, depth - 1);
        canvas.LineTo(length, depth - 1);
    }
}
