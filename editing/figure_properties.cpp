/*
 * Gathers the properties of the selected figures into one plain value and writes such a value
 * back. SelectedFigurePropertyValues folds the selection into a TFigurePropertyValues, where a
 * disagreement becomes a differ state; the box helpers turn lengths and transparency into text,
 * check what is typed and couple colour with transparency. Both apply functions end in
 * ApplyFigurePropertyValues, which skips what is still in its differ state: the one for a
 * selection runs it inside a TPlanEdit, the one for a new figure first replaces the differ states
 * by concrete values.
 */
#include "editing/figure_properties.h"

#include "figures/fig_rect.h"
#include "figures/figure.h"
#include "figures/figure_heights.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

namespace FigurePropertiesImpl {

TCheckState StateOf(bool value)
{
    return value ? TCheckState::Checked : TCheckState::Unchecked;
}

// A further figure's flag turns the box grayed when it disagrees.
void Merge(TCheckState &state, bool value)
{
    // Differ is final: true, true, false goes Checked, Checked, Differ, and no later figure can
    // bring the box back to a definite state.
    if (state != TCheckState::Differ && state != StateOf(value))
        state = TCheckState::Differ;
}

// The height a figure shows in the box: a group's counts only members with a real height; an accessory
// figure answers its fixed height, which never equals a real one.
double ShownHeight(const TFigure &figure)
{
    return figure.IsGroup() ? FigureHeightForSums(figure) : figure.GetHeight();
}

} // namespace FigurePropertiesImpl

TFigurePropertyValues NewFigurePropertyValues(const TFigure &figure)
{
    TFigurePropertyValues values;
    // The cylinder already has a height from being drawn, so the dialog must start from it; the 0
    // other figures keep would overwrite that diameter on OK.
    if (dynamic_cast<const TFigHCylinder *>(&figure))
        values.Height = figure.GetHeight();
    return values;
}

TFigurePropertyValues SelectedFigurePropertyValues(const TRailway &plan)
{
    using namespace FigurePropertiesImpl;
    TFigurePropertyValues values;
    bool first = true;
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &figure = plan.ReadFigure(i);
        if (!figure.Selected)
            continue;
        const TFigureClass kind = figure.FigureClass();
        const bool accessory = kind == TFigureClass::Accessory;
        // The enabled flags are only ever cleared, and before the first-figure branch, so one
        // unsuitable figure anywhere in the selection disables the box for all of them.
        if (figure.IsGroup() || accessory || kind == TFigureClass::Text2D)
            values.HeightEnabled = false;
        if (kind == TFigureClass::Roof || accessory || kind == TFigureClass::Text2D) {
            values.TransparencyEnabled = false;
            values.GroundedEnabled = false;
        }
        if (first) {
            first = false;
            values.Elevation = figure.GetElevation();
            // An empty height stays empty, because the comparison further down only runs on a
            // value that is present. With an accessory figure first, a later box of height 20
            // therefore does not fill it in.
            values.Height = accessory ? std::nullopt : std::optional<double>(ShownHeight(figure));
            values.Color = accessory ? FigureColorDiffers : figure.Color;
            values.Transparency = accessory ? FigureTransparencyDiffers : figure.Transparency;
            values.Grounded = StateOf(figure.Grounded);
            values.GroundInside = StateOf(figure.GroundInside);
            values.GroundShapeTerrain = StateOf(figure.GroundShapeTerrain);
            continue;
        }
        // The comparison is exact, without a tolerance: two elevations that read the same after
        // the box's rounding can still count as different.
        if (values.Elevation && *values.Elevation != figure.GetElevation())
            values.Elevation.reset();
        if (values.Height && *values.Height != ShownHeight(figure))
            values.Height.reset();
        if (values.Color != figure.Color)
            values.Color = FigureColorDiffers;
        if (values.Transparency != figure.Transparency)
            values.Transparency = FigureTransparencyDiffers;
        Merge(values.Grounded, figure.Grounded);
        Merge(values.GroundInside, figure.GroundInside);
        Merge(values.GroundShapeTerrain, figure.GroundShapeTerrain);
    }
    return values;
}

bool GroundOptionsEnabled(const TFigurePropertyValues &values)
{
    // A grayed box counts as enabled, since at least one selected figure is then grounded and has
    // sub-options worth changing.
    return values.GroundedEnabled && values.Grounded != TCheckState::Unchecked;
}

void ApplyFigurePropertyValues(TFigure &figure, const TFigurePropertyValues &values)
{
    if (values.Elevation)
        figure.SetElevation(float(*values.Elevation));
    if (values.Height)
        figure.SetHeight(float(*values.Height));
    // Only the differ value is skipped; clNone is a real choice here and is written, which is how
    // a figure becomes colourless.
    if (values.Color != FigureColorDiffers)
        figure.SetColor(values.Color);
    if (values.Transparency != FigureTransparencyDiffers)
        figure.SetTransparency(values.Transparency);
    if (values.Grounded != TCheckState::Differ)
        figure.SetGrounded(values.Grounded == TCheckState::Checked);
    if (values.GroundInside != TCheckState::Differ)
        figure.SetGroundInside(values.GroundInside == TCheckState::Checked);
    if (values.GroundShapeTerrain != TCheckState::Differ)
        figure.GroundShapeTerrain = values.GroundShapeTerrain == TCheckState::Checked;
}

bool ApplyFigurePropertiesToSelection(TRailway &plan, const TFigurePropertyValues &values)
{
    // Tested before the TPlanEdit is opened, so an empty selection never reaches Commit.
    if (plan.SelectedFigureCount() == 0)
        return false;
    TPlanEdit edit(plan);
    // Selection is tested through ReadFigure and the edit is asked for a figure only when it will
    // be written, so unselected figures are not touched through it.
    for (int32_t i = 0; i < plan.FigureCount(); ++i)
        if (plan.ReadFigure(i).Selected)
            ApplyFigurePropertyValues(*edit.Figure(i), values);
    edit.Commit(QStringLiteral("Figure properties"));
    return true;
}

bool ApplyFigurePropertiesToNewFigure(TRailway &plan, int32_t index, const TFigurePropertyValues &values)
{
    if (index < 0 || index >= plan.FigureCount())
        return false;
    // Works on a copy, so the caller's values keep their differ states.
    TFigurePropertyValues all = values;
    // Every value is written: a figure just made has no values of its own to keep.
    all.Elevation = values.Elevation.value_or(0.0);
    all.Height = values.Height.value_or(0.0);
    if (all.Color == FigureColorDiffers)
        all.Color = clWhite;
    if (all.Transparency == FigureTransparencyDiffers)
        all.Transparency = 0;
    for (TCheckState *state : {&all.Grounded, &all.GroundInside, &all.GroundShapeTerrain})
        if (*state == TCheckState::Differ)
            *state = TCheckState::Unchecked;
    // No differ state is left by now, so every branch of ApplyFigurePropertyValues runs. This
    // writes to the plan directly, without a TPlanEdit.
    ApplyFigurePropertyValues(*plan.GetFigure(index), all);
    return true;
}

// ---- the dialog's boxes ----

QString FigureLengthText(const std::optional<double> &mm)
{
    if (!mm)
        return QString();
    // With a unit factor of 25.4, 100 mm is 3.93700… and shows as 3.937.
    return FloatToStrG(double(RoundToDigits(4, *mm / UnitFactor)));
}

QString FigureUnitLabel()
{
    return Settings.UnitsMm ? QStringLiteral("mm") : QStringLiteral("\"");
}

QString TransparencyText(int32_t transparency)
{
    return transparency == FigureTransparencyDiffers ? QString() : QString::number(transparency);
}

bool IsTransparencyKey(QChar key)
{
    // isDigit also accepts digits of other scripts, and the limit of 128 narrows it to 0–9. A
    // minus sign is refused.
    return key.isDigit() && key.unicode() < 128 ? true : key == QChar(8);
}

TTransparencyEdit TransparencyAfterChange(const QString &text)
{
    TTransparencyEdit edit;
    edit.Text = text;
    if (text.isEmpty())
        return edit;
    bool ok = false;
    int32_t value = text.toInt(&ok);
    // Text that does not parse is given a value below −1, so it takes the same path as a too small
    // number and becomes "0". The value −1 itself passes unchanged, being the differ value.
    if (!ok)
        value = -2;
    if (value > 100) {
        edit.Text = QStringLiteral("100");
        edit.Replaced = true;
        value = 100;
    } else if (value < -1) {
        edit.Text = QStringLiteral("0");
        edit.Replaced = true;
        value = 0;
    }
    edit.Value = value;
    return edit;
}

void ChooseFigureColor(TFigurePropertyValues &values, TColor chosen)
{
    if (chosen == FigureColorDiffers)
        return;
    // Must be tested before the new colour is stored, as the old one tells whether the figure was
    // colourless. A figure that already had a colour keeps its transparency.
    if (values.Color == clNone && values.TransparencyEnabled)
        values.Transparency = 0;
    values.Color = chosen;
}

void MakeFigureColourless(TFigurePropertyValues &values)
{
    values.Color = clNone;
    // The earlier transparency is not remembered: a figure at 30 goes to 100 here and to 0 when a
    // colour is chosen again.
    if (values.TransparencyEnabled)
        values.Transparency = 100;
}
