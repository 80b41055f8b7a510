/*
 * Computes the shades, hint texts and pixel layout of a colour picker pop-up. Shades derive from a
 * fixed table of base colours; button positions build on a geometry worked out beforehand for the
 * screen density.
 */
#include "foundation/color_grid.h"

#include <algorithm>

#include "foundation/numbers.h"

TColor SelectedColor = clNone;

const std::array<TColorGridRow, ColorGridRowCount> ColorGridRows = {{
    {0x7F7F7F, 64}, {0x0000FF, 64}, {0x007FFF, 48}, {0x00FFFF, 64}, {0x00FF7F, 48}, {0x00FF00, 64}, {0x7FFF00, 48},
    {0xFFFF00, 64}, {0xFF7F00, 48}, {0xFF0000, 64}, {0xFF007F, 48}, {0xFF00FF, 64}, {0x7F00FF, 48},
}};

TColor ColorGridColor(int row, int column)
{
    const TColorGridRow &base = ColorGridRows.at(size_t(row));
    const int change = (column - 2) * base.Step;
    TColor result = 0;
    for (int shift : {0, 8, 16}) {
        // Clamping before the shift keeps a channel from spilling into its neighbour: row 1,
        // column 4 adds 128 to each channel of 0x0000FF and gives 0x8080FF.
        const int channel = std::clamp(((base.Base >> shift) & 0xFF) + change, 0, 255);
        result |= channel << shift;
    }
    return result;
}

QString ColorButtonHint(TColor color)
{
    const int red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    // Red sits in the low byte but is written first, so 0x007FFF gives FF7F00.
    return QStringLiteral("%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColorPickerGeometry ColorPickerGeometry(int ppi)
{
    TColorPickerGeometry g;
    g.CellSize = DRound(ppi * 19.0L / 96);
    g.GridTop = StandardColorTop + StandardColorHeight + 4;
    g.GlyphSize = g.CellSize - 5;
    const int margin = DRound(ppi * 4.0L / 96);
    // The row pitch must match ColorGridButtonPos; at 96 ppi this is 27 + 13 × 18 + 4 = 265.
    g.MoreColorsTop = g.GridTop + ColorGridRowCount * (g.CellSize - 1) + margin;
    g.ButtonWidth = ColorGridColumnCount * (g.CellSize - 1);
    g.ClientWidth = StandardColorLeft + g.ButtonWidth + margin;
    g.ClientHeight = g.MoreColorsTop + MoreColorsHeight + margin;
    return g;
}

TPoint ColorGridButtonPos(const TColorPickerGeometry &geometry, int row, int column)
{
    return {StandardColorLeft + column * (geometry.CellSize - 1), geometry.GridTop + row * (geometry.CellSize - 1)};
}
