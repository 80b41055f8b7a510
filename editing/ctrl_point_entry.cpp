/** @file ctrl_point_entry.cpp The control-point panel's model: key filter, cylinder corners, applying
 *  typed coordinates. */
#include "editing/ctrl_point_entry.h"

#include <cmath>

#include "figures/fig_polygon.h"
#include "figures/fig_vcylinder.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

namespace CtrlPointEntryImpl {

// The read-out of a point in the display unit: one decimal in millimetres, two in inches.
QString PointReadout(double x, double y)
{
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
    return FormatDelphi(f + QStringLiteral("; ") + f, {x / UnitFactor, y / UnitFactor});
}

} // namespace CtrlPointEntryImpl

using namespace CtrlPointEntryImpl;

// Judges one key against the text before the key goes in. Apply and Escape are signals for the
// caller, Insert lets the key through and Drop swallows it.
TCtrlPointKey FilterCtrlPointKey(QChar key, const QString &text, int32_t caret, QChar separator)
{
    if (key == QChar(13))
        return TCtrlPointKey::Apply;
    if (key == QChar(27))
        return TCtrlPointKey::Escape;
    // Character 8 is Backspace; it must pass as Insert or the box could not be corrected.
    if (key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return TCtrlPointKey::Insert;
    // The point is accepted beside the locale's separator, but only one of either: with "12.5" in
    // the box a further "." or "," is dropped. At caret 0 before a minus it is dropped too, as it
    // would land in front of the sign.
    if (key == QLatin1Char('.') || key == separator) {
        const bool hasSeparator = text.contains(QLatin1Char('.')) || text.contains(separator);
        if (hasSeparator || (caret == 0 && text.startsWith(QLatin1Char('-'))))
            return TCtrlPointKey::Drop;
        return TCtrlPointKey::Insert;
    }
    // A minus fits only at the very start and only once.
    if (key == QLatin1Char('-'))
        return caret == 0 && !text.contains(QLatin1Char('-')) ? TCtrlPointKey::Insert : TCtrlPointKey::Drop;
    return TCtrlPointKey::Drop;
}

// The square's corners are 0 = (cx − r, cy − r), 1 = (cx + r, cy − r), 2 = (cx + r, cy + r) and
// 3 = (cx − r, cy + r). An edited X keeps the corner on the same horizontal edge fixed, an edited Y the
// corner on the same vertical edge; the edge through both stays where it is.
bool ResizeCylinderFromPoint(TFigVCylinder &cylinder, int32_t &activePoint, double x, double y)
{
    if (activePoint < 0 || activePoint > 3)
        return false;
    const double cx = cylinder.X, cy = cylinder.Y, r = cylinder.Radius;
    const double cornerX[4] = {cx - r, cx + r, cx + r, cx - r};
    const double cornerY[4] = {cy - r, cy - r, cy + r, cy + r};
    const int32_t i = activePoint;
    // Both sides are rounded alike, so a box that merely shows the rounded corner does not count
    // as edited. X goes first: when both differ, only X is applied.
    const bool editX = RoundToDigits(1, x) != RoundToDigits(1, cornerX[i]);
    const bool editY = !editX && RoundToDigits(1, y) != RoundToDigits(1, cornerY[i]);
    if (!editX && !editY)
        return false;
    double newX = cx, newY = cy, radius = r;
    int32_t newActive = i;
    if (editX) {
        // Corners 0 and 1 share one horizontal edge, 2 and 3 the other. Take centre (100, 50),
        // radius 20 and corner 1 at (120, 30): typing X = 140 holds corner 0 at X = 80, so the
        // radius becomes 30 and the centre (110, 60), and the edge at Y = 30 stays.
        static const int32_t fixedOf[4] = {1, 0, 3, 2};
        const int32_t f = fixedOf[i];
        const double fixedX = cornerX[f];
        radius = std::fabs(x - fixedX) / 2;
        newX = (x + fixedX) / 2;
        newY = i <= 1 ? cornerY[i] + radius : cornerY[i] - radius;
        const bool rightCorner = i == 1 || i == 2;
        // The typed X has passed the fixed corner, so the two swap sides. In the example X = 60
        // gives a square from 60 to 80, whose typed side now belongs to corner 0.
        if (rightCorner ? x < fixedX : x > fixedX)
            newActive = f;
    } else {
        // The same for Y, with the pairs 0 and 3, 1 and 2. From the same square, typing Y = 90 at
        // corner 2 (120, 70) holds Y = 30 and gives radius 30 and centre (90, 60); the edge at X =
        // 120 stays.
        static const int32_t fixedOf[4] = {3, 2, 1, 0};
        const int32_t f = fixedOf[i];
        const double fixedY = cornerY[f];
        radius = std::fabs(y - fixedY) / 2;
        newY = (y + fixedY) / 2;
        newX = i == 0 || i == 3 ? cornerX[i] + radius : cornerX[i] - radius;
        const bool bottomCorner = i >= 2;
        if (bottomCorner ? y < fixedY : y > fixedY)
            newActive = f;
    }
    // Compared as float because the cylinder stores its radius so; the double could differ by
    // rounding alone.
    if (float(radius) == cylinder.Radius && newX == cx && newY == cy)
        return false;
    // Centre and radius are both set before the outline is rebuilt from them.
    cylinder.SetCenter(TCoord{newX, newY});
    cylinder.SetRadius(float(radius));
    cylinder.UpdateOutline();
    activePoint = newActive;
    return true;
}

QString CtrlPointText(double planMm)
{
    return FloatToStrG(double(RoundForUnits(planMm / UnitFactor)));
}

// Settings.UnitsMm must already hold the new unit: when it is on, the texts are taken as inches,
// so 2 becomes 50.8.
void ConvertCtrlPointTexts(QString &x, QString &y)
{
    for (QString *text : {&x, &y}) {
        const std::optional<double> v = TryStrToFloat(*text);
        // A text that is not a number stays as typed, and the other box is still converted.
        if (!v)
            continue;
        const double converted = Settings.UnitsMm ? *v * 25.4 : *v / 25.4;
        *text = FloatToStrG(double(RoundForUnits(converted)));
    }
}

bool TCtrlPointEntry::SelectedPoint(TCoord &point) const
{
    // The outline's selected corner takes precedence over a figure's active point, in the same
    // order as in Apply. When neither exists, point is left untouched.
    const TBaseboard &board = std::as_const(Plan).Baseboard();
    if (board.Selected && board.SelectedPoint >= 0 && board.SelectedPoint < board.PointCount()) {
        const TPoint p = board.GetPoint(board.SelectedPoint);
        point = TCoord{double(p.X), double(p.Y)};
        return true;
    }
    const int32_t index = Plan.SingleSelectedFigureIndex();
    if (index < 0)
        return false;
    const TFigure &figure = Plan.ReadFigure(index);
    if (figure.ActivePoint < 0 || figure.ActivePoint >= figure.PointCount())
        return false;
    point = figure.GetPoint(figure.ActivePoint);
    return true;
}

TCtrlPointApply TCtrlPointEntry::Apply(const QString &textX, const QString &textY)
{
    TCtrlPointApply result;
    const std::optional<double> typedX = TryStrToFloat(textX.trimmed());
    const std::optional<double> typedY = TryStrToFloat(textY.trimmed());
    // Infinity and NaN are refused along with unreadable text, before they can reach the geometry.
    // Nothing has been changed yet.
    if (!typedX || !typedY || !std::isfinite(*typedX) || !std::isfinite(*typedY)) {
        result.Invalid = true;
        result.Message = TranslateFormat(QStringLiteral("$eInvalidValue"),
                                         {QLatin1Char('"') + (typedX ? textY : textX) + QLatin1Char('"')});
        return result;
    }
    // From here on all values are plan millimetres, whatever unit was typed.
    const double x = *typedX * UnitFactor, y = *typedY * UnitFactor;

    const TBaseboard &board = std::as_const(Plan).Baseboard();
    if (board.Selected && board.SelectedPoint >= 0 && board.SelectedPoint < board.PointCount()) {
        const int32_t corner = board.SelectedPoint;
        // Outline corners are whole millimetres, so a typed 100.4 mm lands on 100.
        const TPoint to{DRound(x), DRound(y)};
        TPoints corners = board.GetPoints();
        const size_t n = corners.size();
        // Compared after rounding, so retyping the shown value makes no undo step and no beep.
        if (corners[size_t(corner)] == to)
            return result;
        // A corner put onto its neighbour would vanish from the outline: refused like a crossing.
        corners[size_t(corner)] = to;
        TBaseboard trial;
        trial.SetPoints(corners);
        // Tried on a separate outline, so a refusal needs no undoing: the plan's edit is opened
        // only after this test. A changed corner count shows that SetPoints merged neighbours.
        if (n <= 2 || trial.PointCount() != int32_t(n) || trial.IsSelfIntersecting(false)) {
            result.Beep = true;
            return result;
        }
        TPlanEdit edit(Plan);
        TBaseboard &changed = edit.Baseboard();
        changed.SetPoints(corners);
        changed.SelectPoint(corner);
        changed.NormalizeOrientation();
        // Read through SelectedPoint rather than corner, so the read-out follows the selection
        // even if turning the outline renumbers its corners.
        const TPoint now = changed.GetPoint(changed.SelectedPoint);
        result.PointText = PointReadout(now.X, now.Y);
        result.Changed = true;
        edit.Commit(QStringLiteral("Move corner"));
        return result;
    }

    const int32_t index = Plan.SingleSelectedFigureIndex();
    if (index < 0)
        return result;
    const TFigure &shown = Plan.ReadFigure(index);
    if (shown.ActivePoint < 0 || shown.ActivePoint >= shown.PointCount())
        return result;
    // The edit is opened before the outcome is known, so each way out below must end it with Keep
    // or Commit.
    TPlanEdit edit(Plan);
    TFigure *figure = edit.Figure(index);
    int32_t active = figure->ActivePoint;
    // Taken before the change: it serves both to put a refused point back and to tell whether
    // anything moved.
    const TCoord before = figure->GetPoint(active);
    bool cylinderChanged = false;
    if (auto *cylinder = dynamic_cast<TFigVCylinder *>(figure)) {
        cylinderChanged = ResizeCylinderFromPoint(*cylinder, active, x, y);
        // The resize may have handed the active role to the opposite corner; without this the next
        // entry would move the wrong one.
        figure->ActivePoint = active;
    } else {
        figure->SetPoint(active, TCoord{x, y});
    }
    auto *polygon = dynamic_cast<TFigPolygon *>(figure);
    // Unlike the outline, the polygon is changed in place first and tested afterwards.
    if (polygon && (polygon->IsSelfIntersecting(false) || polygon->PointCount() < 3)) {
        // Refused: the point goes back (the figure keeps its active point), no step.
        polygon->SetPoint(active, before);
        edit.Keep();
        result.Beep = true;
        return result;
    }
    const TCoord after = figure->GetPoint(active);
    if (after.X == before.X && after.Y == before.Y && !cylinderChanged) {
        edit.Keep();
        return result;
    }
    // Done only once the new shape is accepted, since putting a point back by its index relies on
    // unchanged numbering.
    if (polygon)
        polygon->NormalizeOrientation();
    const TCoord now = figure->GetPoint(figure->ActivePoint);
    result.PointText = PointReadout(now.X, now.Y);
    result.Figure = index;
    // A cylinder takes only one of the two typed values, so the boxes are refilled with where the
    // corner really is.
    if (cylinderChanged) {
        result.BoxX = CtrlPointText(now.X);
        result.BoxY = CtrlPointText(now.Y);
    }
    result.Changed = true;
    edit.Commit(QStringLiteral("Move point"));
    return result;
}
