#pragma once
/** @file icon_images.h Ready-made glyphs of the vector icons for the windows: images, button icons
 *  with their disabled look, and the direction chooser's glyphs. */
#include <cstdint>

#include <QIcon>
#include <QImage>
#include <QString>

#include "icons/icon_shapes.h"

/** Returns a new image of width × height pixels filled with background (ARGB; 0 is transparent) with
 *  the icon drawn on it at scale, shifted by (dx, dy) pixels.
 *  @pre 1 ≤ width, height ≤ 4096 */
QImage RenderIconImage(const TIconShapeSet &icon, int width, int height, float scale, int32_t dx = 0,
                       int32_t dy = 0, uint32_t background = 0);

/** Returns the index of the last entry of list whose name, preceded by "SB_", occurs in a component
 *  name (later entries override earlier ones), or -1. Names beginning with "*" match no component. */
int FindIconForComponent(const TIconList &list, const QString &componentName);

/** Returns the entry of ToolbarIcons at index drawn on a transparent square of size pixels at scale size,
 *  as the status bar's panels show them; a null image for an index outside the list. */
QImage ToolbarIconImage(int index, int size);

/** Returns the icon of a tool button by its component name ("SB_Open"): the normal look from
 *  ToolbarIcons, the disabled look from ToolbarIcons2 where the button has a twin there, each drawn on
 *  a transparent glyph of glyphSize pixels. A null icon when no entry matches. */
QIcon ToolbarButtonIcon(const QString &componentName, int glyphSize);

/** Returns the glyph of the direction chooser's button for a DirectionIcons name: buttonSize − 2 pixels
 *  square, filled with BtnFaceARGB, the icon drawn at scale buttonSize − 2 without shift. A null image
 *  for an unknown name. @pre 3 ≤ buttonSize ≤ 4098 */
QImage DirectionButtonGlyph(const QString &iconName, int buttonSize);
