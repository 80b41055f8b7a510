#pragma once
/** @file track_color.h The track colour button's logic: the current track colour, its hint text, the
 *  swatch rectangle of its glyph, painting it onto the selected pieces and the common colour of the
 *  selection that the colour pop-up marks. */
#include <optional>

#include <QRect>
#include <QString>

#include "platform/types.h"

class TRailway;

/** Returns the button's hint: "$TrackColor", a blank and in brackets "$NoColor" for clNone, else the
 *  colour's six hexadecimal digits red, green, blue. */
QString TrackColorHint(TColor color);

/** Returns the swatch rectangle inside a glyph (right and bottom exclusive): a fixed strip below
 *  106 pixels per inch, else one that grows with the glyph. */
QRect TrackColorSwatchRect(int ppi, int glyphWidth, int glyphHeight);

/** Gives every selected piece the colour and pushes one undo step.
 *  @return false, with nothing changed and no undo step, when no piece is selected */
bool ApplyTrackColor(TRailway &plan, TColor color);

/** What the colour pop-up marks for the selection. */
struct TSelectionColor {
    bool AnySelected = false;    ///< at least one piece is selected
    std::optional<TColor> Color; ///< the colour all selected pieces share; none when they differ
};

/** Returns the common colour of the selected pieces. */
TSelectionColor SelectedPiecesColor(const TRailway &plan);
