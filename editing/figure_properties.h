#pragma once
/** @file figure_properties.h The figure properties dialog's model: the common values of the selected
 *  figures (or of a figure just made) as a value with "the figures differ" states, the rules of its
 *  boxes, and applying the values as one undo step. The dialog edits a copy of these values and hands
 *  them back on OK. */
#include <cstdint>
#include <optional>

#include <QString>

#include "platform/types.h"

class TFigure;
class TRailway;

/** A check box of the dialog: checked, unchecked or grayed (the figures differ). */
enum class TCheckState : uint8_t { Unchecked, Checked, Differ };

/** The colour value that stands for "the figures' colours differ". */
constexpr TColor FigureColorDiffers = -1;
/** The transparency value that stands for "the figures' transparencies differ". */
constexpr int32_t FigureTransparencyDiffers = -1;

/** The values the dialog shows and edits. A value left at its differ state keeps each figure's own. */
struct TFigurePropertyValues {
    std::optional<double> Elevation = 0.0; ///< bottom above the baseboard, mm; none: the figures differ
    std::optional<double> Height = 0.0;    ///< mm; none: the figures differ
    TColor Color = clWhite;                ///< a colour, clNone (colourless) or FigureColorDiffers
    int32_t Transparency = 0;              ///< 0–100 per cent or FigureTransparencyDiffers
    TCheckState Grounded = TCheckState::Unchecked;
    TCheckState GroundInside = TCheckState::Unchecked;
    TCheckState GroundShapeTerrain = TCheckState::Unchecked;
    bool HeightEnabled = true;       ///< off when a group, an accessory figure or a text label is edited
    bool TransparencyEnabled = true; ///< off when a roof, an accessory figure or a text label is edited
    bool GroundedEnabled = true;     ///< likewise

    bool operator==(const TFigurePropertyValues &) const = default;
};

/** Returns the values the dialog starts with for a figure just made: both lengths 0 (a lying cylinder's
 *  height is its diameter), white, transparency 0, no terrain flag. */
TFigurePropertyValues NewFigurePropertyValues(const TFigure &figure);

/** Returns the values of the plan's selected top-level figures: the first in list order gives them, each
 *  further one turns a value it does not share into its differ state. An accessory figure has no height,
 *  colour or transparency of its own: it leaves those in their differ state when it comes first. A group
 *  shows the height of its members with a real height. With no figure selected, the new-figure values of
 *  nothing in particular (all 0, white). */
TFigurePropertyValues SelectedFigurePropertyValues(const TRailway &plan);

/** Returns whether the two terrain sub-options can be changed: the terrain box is enabled and not
 *  unchecked. */
bool GroundOptionsEnabled(const TFigurePropertyValues &values);

/** Writes the values into one figure, each value not in its differ state (a colour of
 *  FigureColorDiffers, a transparency of FigureTransparencyDiffers, a grayed box and an empty length are
 *  left alone). Lengths are mm. */
void ApplyFigurePropertyValues(TFigure &figure, const TFigurePropertyValues &values);

/** Writes the values into every selected top-level figure in list order and pushes one undo step.
 *  @return false, with nothing changed and no step, when no figure is selected */
bool ApplyFigurePropertiesToSelection(TRailway &plan, const TFigurePropertyValues &values);

/** Writes every value into the figure just made (the plan's figure at `index`); the caller records the
 *  undo step. @return false for an index outside the list */
bool ApplyFigurePropertiesToNewFigure(TRailway &plan, int32_t index, const TFigurePropertyValues &values);

// ---- the dialog's boxes ----

/** Returns a length box's text: mm divided by the unit factor, rounded to 4 decimals; empty for the
 *  differ state. */
QString FigureLengthText(const std::optional<double> &mm);
/** Returns the unit label: "mm", or the inch sign in inch mode. */
QString FigureUnitLabel();
/** Returns the transparency box's text: the value, empty for the differ state. */
QString TransparencyText(int32_t transparency);
/** Returns whether a key typed into the transparency box is taken: digits and Backspace only. */
bool IsTransparencyKey(QChar key);
/** The transparency box after its text changed. */
struct TTransparencyEdit {
    QString Text;         ///< the text the box keeps
    bool Replaced = false;///< the text was replaced: the caret goes to its end
    int32_t Value = FigureTransparencyDiffers; ///< the value the up-down takes (differ for an empty box)
};
/** Applies the change rule: an empty box stays empty; a value above 100 becomes "100"; a text that is no
 *  whole number, or a value below −1, becomes "0". */
TTransparencyEdit TransparencyAfterChange(const QString &text);
/** The colour and transparency after a colour was chosen in the colour dialog: a colourless figure
 *  becomes opaque again (transparency 0) when the transparency can be set. */
void ChooseFigureColor(TFigurePropertyValues &values, TColor chosen);
/** The colourless button: clNone and, when it can be set, transparency 100. */
void MakeFigureColourless(TFigurePropertyValues &values);
