#pragma once
/** @file text_routines.h Small text routines: tokens of field lists, integer lists, colour names, string
 *  edits, URL and HTML forms, UTF-8 conversion, the first line of a text file. Positions are 0-based. */
#include <cstdint>
#include <vector>

#include <QString>

#include "platform/types.h"

class QByteArray;

/** Cuts the part before the first `delimiter` off `text` and returns it; the delimiter goes too. Without
 *  a delimiter the whole text is the token and `text` becomes empty. */
QString ExtractToken(QString &text, QChar delimiter);
/** Returns the integers of a ";"-separated list in order; empty items are skipped.
 *  @throws EConvertError for an item that is not an integer. */
TIntArray StrToIntArray(const QString &text);
/** Returns the colour a text names (case-insensitive): "" → clNone; "CLDEFAULT" or exactly "-1" →
 *  clDefault; "CLOPPOSITE", "CLBALLAST"; the names CLLTGRAY, CLGRAY, CLDKGRAY, CLSILVER ($E0E0E0),
 *  CLWHITE, CLBLACK, CLMAROON, CLGREEN, CLNAVI, CLPURPLE, CLAQUA, CLTEAL, CLRED, CLLIME, CLYELLOW,
 *  CLBLUE, CLFUCHISTA, CLOLIVE (spelt exactly so); "$hex" or a text starting with a digit → that number;
 *  anything else → clNone. @throws EConvertError for a number text that does not convert. */
TColor ParseColorName(const QString &text);
/** Gives the red, green and blue bytes of a colour. A negative colour is a system colour whose low byte
 *  indexes the window system's element colours; they resolve through our own fixed table of the usual
 *  desktop defaults (window $FFFFFF, window text $000000, button face $F0F0F0, highlight RGB 0,120,215,
 *  grey text $6D6D6D, …; see the .cpp). Indexes outside the table, and so clOpposite (−1) and clBallast
 *  (−2), give black. Non-negative colours give their three low bytes: clDefault is black, clNone white. */
void ColorToRGBBytes(TColor color, uint8_t &red, uint8_t &green, uint8_t &blue);
/** Splits `text` at the last `c`: returns what follows it and keeps what precedes it. When `c` is absent
 *  or only at position 0, returns the whole text and empties `text`. */
QString SplitOnLastChar(QString &text, QChar c);
/** Returns the text without its last character when that is `c`. */
QString StripTrailingChar(const QString &text, QChar c);
/** Returns the text without a trailing ".". */
QString StripTrailingDot(const QString &text);
/** Returns a menu caption without its first "&" (the shortcut mark), as it reads in a title. */
QString WithoutFirstAmpersand(QString text);
/** Returns the characters as one text. */
QString CharsToStr(const std::vector<QChar> &chars);
/** Returns the text trimmed, blanks as "&nbsp;" and hyphens as "&#8209;", so an HTML cell does not wrap. */
QString HtmlNoBreak(const QString &text);
/** Returns the text percent-encoded on its UTF-8 bytes: all but A–Z a–z 0–9 "-" "." "_" "~" become
 *  "%XX" (upper-case hex). UTF-8 is what web addresses carry; a one-byte code page could not hold every
 *  letter a text may have. */
QString UrlEncode(const QString &text);
/** Returns UTF-8 bytes decoded to at most 255 UTF-16 units (a pair split by the limit is dropped whole);
 *  invalid UTF-8 gives an empty text. */
QString Utf8ToWide(const QByteArray &utf8);
/** Returns whether a character prints as nothing or as an empty cell although it is a letter or a mark
 *  (the Hangul and Braille fillers, variation selectors, the tag characters and the like): a text made of
 *  them looks blank, and a run of them pushes the rest of a line out of sight. */
bool IsBlankFillCharacter(char32_t c);
/** Returns a text taken from a file (a name, a line) as a message may show it: every control, format,
 *  line or paragraph separator character, every blank fill character and every half of a broken
 *  surrogate pair becomes "?", so that nothing in it moves, hides or stretches the message's own text,
 *  and a text longer than `maxLength` characters is cut there and ends in "...". */
QString ShownFileText(QString text, qsizetype maxLength = 80);
/** The length up to which a file's path is shown whole (the longest path the system takes). */
inline constexpr qsizetype MaxShownPathLength = 4096;
/** Returns the extension of the file name a user typed, in lower case and without its dot; empty when
 *  the name has none. A name that starts with its only dot (".plan") is a hidden name, not an extension. */
QString TypedFileExtension(const QString &typedName);
/** Returns the first line of a text file (UTF-8, without CR/LF); empty when it cannot be read. */
QString LoadTextFile(const QString &fileName);
/** Returns its argument unchanged: the program's hidden literals (file names, keys) are kept as our
 *  own plain values, so there is nothing to decode. */
QString DecodeHiddenText(const QString &text);
