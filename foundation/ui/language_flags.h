#pragma once
/** @file language_flags.h The small national flags (18 × 15 pixels) that mark the interface languages in
 *  the language menu, drawn by the program itself. */
#include <cstdint>

#include <QIcon>
#include <QImage>

/** Flag width and height in pixels at 96 pixels per inch. */
constexpr int LanguageFlagWidth = 18;
constexpr int LanguageFlagHeight = 15;

/** Returns the flag of a language index (1 to 28, as `LanguageCodes`); a null image for the custom
 *  language (0) and for any index outside the table. */
QImage LanguageFlagImage(int32_t index);

/** Returns the flag of a language index as a menu icon; a null icon where there is no flag. */
QIcon LanguageFlagIcon(int32_t index);
