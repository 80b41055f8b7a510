#pragma once
/** @file train_icons.h The train controller's pictures: the locomotive button glyphs (idle, standing,
 *  running, crashed) and the locomotive and car symbols of the display, dim and lit. */
#include "icons/icon_shapes.h"

/** States of a locomotive button's glyph, in the order of the controller's image list. */
enum TLocoGlyph : int { LocoGlyphIdle = 0, LocoGlyphStanding = 1, LocoGlyphRunning = 2, LocoGlyphCrashed = 3 };

/** Returns the glyph of a locomotive button: a locomotive seen from the side, grey while idle, coloured
 *  with a red lamp while standing, with a green lamp and speed streaks while running, and tipped over
 *  beside a red burst when crashed. Drawn on the unit square. */
TIconShapeSet LocoButtonIcon(TLocoGlyph glyph);

/** Returns the locomotive symbol of the display, dim (dark grey) or lit (aqua), for a picture 18 wide
 *  and 14 high drawn at scale 18: its shapes stay above Y = 14 / 18. */
TIconShapeSet LocoSymbolIcon(bool lit);

/** Returns the car symbol of the display, dim or lit, for the same 18 × 14 picture. */
TIconShapeSet CarSymbolIcon(bool lit);
