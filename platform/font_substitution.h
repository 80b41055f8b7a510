#pragma once
/** @file font_substitution.h The one table that maps the font names the program asks for to the
 *  families installed here, and the text translation of symbol fonts. */
#include <QString>

/** Returns the installed family that stands in for `name` ("Arial" → "Liberation Sans"); a name
 *  that is not in the table is returned unchanged. Case does not matter. */
QString SubstituteFontFamily(const QString &name);

/** Returns `text` as it must be written in the substituted family of `name`: the characters of a
 *  symbol font ("Wingdings") become the Unicode symbols they show there (the double quote → U+2702, scissors);
 *  any other font returns the text unchanged. */
QString SubstituteSymbolText(const QString &name, const QString &text);

/** Returns the families the table maps to, each once (for the installed-font check). */
QStringList SubstituteFontTargets();
