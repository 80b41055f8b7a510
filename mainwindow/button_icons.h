#pragma once
/** @file button_icons.h The main window's tool-button glyphs drawn from the vector icon tables at the
 *  buttons' real size, for screens of high pixel density. */
#include <cstdint>

#include <QImage>
#include <QString>

/** Where an icon is drawn in its glyph: offset in pixels and scale. */
struct TButtonIconPlacement {
    int32_t Dx = 0;
    int32_t Dy = 0;
    float Scale = 0;
    bool operator==(const TButtonIconPlacement &) const = default;
};

/** The smallest glyph, in pixels. */
constexpr int MinButtonGlyphSize = 22;
/** Returns the glyph size for the new-plan button's width: width − 4, at least 22 pixels. */
int ButtonGlyphSize(int newButtonWidth);
/** Returns how an icon of the table is placed in a glyph of size s: a few icons sit shifted or smaller. */
TButtonIconPlacement ButtonIconPlacement(const QString &iconName, int s);

/** A button's glyph: one image s × s, or two side by side (the second the disabled look). */
struct TButtonGlyph {
    QImage Image;      ///< null when no icon's name matches the button
    int NumGlyphs = 0; ///< 1 or 2
};
/** Draws a button's glyph: every icon of ToolbarIcons whose "SB_" + name is part of the button name, in
 *  table order, on the button face (the last match shows); then every matching icon of ToolbarIcons2 into
 *  a second half. @pre BuildToolbarIcons has filled the tables */
TButtonGlyph DrawButtonGlyph(const QString &buttonName, int s, uint32_t faceArgb);
