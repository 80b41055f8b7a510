#pragma once
/** @file color_grid.h The colour picker's choices: thirteen base colours in rows of five shades, the hint
 *  each colour button shows, the pop-up's geometry for a screen density, and the colour picked last. */
#include <array>
#include <cstdint>

#include <QString>

#include "platform/types.h"

/** The colour picked last in the colour picker; clNone for the Standard choice. */
extern TColor SelectedColor;

/** One row of the grid: its base colour (red in the low byte) and the step between its shades. */
struct TColorGridRow {
    TColor Base;
    int Step;
};

constexpr int ColorGridRowCount = 13;
constexpr int ColorGridColumnCount = 5;
/** The base colours, top row first. */
extern const std::array<TColorGridRow, ColorGridRowCount> ColorGridRows;

/** Returns the colour of a grid button: each channel of the row's base colour changed by
 *  (column − 2) × step and clamped to 0–255 (column 2 is the base colour, 0 and 1 darker, 3 and 4 lighter). */
TColor ColorGridColor(int row, int column);

/** Returns the hint of a colour button: six uppercase hexadecimal digits in the order red, green, blue. */
QString ColorButtonHint(TColor color);

/** Where the pop-up's controls go on a screen of ppi pixels per inch (client pixels). */
struct TColorPickerGeometry {
    int CellSize = 0;         ///< round(ppi × 19 / 96); buttons are CellSize − 1 square and touch
    int GridTop = 0;          ///< the Standard button's bottom + 4
    int GlyphSize = 0;        ///< each of a button's four images is GlyphSize square
    int MoreColorsTop = 0;    ///< the More colours button's top
    int ButtonWidth = 0;      ///< width of the Standard and More colours buttons: 5 × (CellSize − 1)
    int ClientWidth = 0;      ///< the pop-up's size: round(ppi × 4 / 96) beyond the More colours button
    int ClientHeight = 0;
};

/** The Standard button's place and the More colours button's height as the window is designed. */
constexpr int StandardColorLeft = 4;
constexpr int StandardColorTop = 4;
constexpr int StandardColorHeight = 19;
constexpr int MoreColorsHeight = 19;

/** Returns the pop-up's geometry for a screen density. */
TColorPickerGeometry ColorPickerGeometry(int ppi);
/** Returns the top-left corner of the button in a column and row of the grid. */
TPoint ColorGridButtonPos(const TColorPickerGeometry &geometry, int row, int column);
