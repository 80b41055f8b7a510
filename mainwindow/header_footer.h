#pragma once
/** @file header_footer.h The header and footer lines of printed pages: the program-wide record kept in
 *  "hdrftr.dat" (592 bytes: two lines of 296), its defaults, and the rule that draws both lines on a
 *  printed page or on the print preview's sheet. */
#include <array>
#include <cstdint>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "platform/types.h"

class TCanvas;

/** One line's kind, as the item index of its combo box. */
namespace THeaderFooterKind {
constexpr uint8_t None = 0;     ///< no line
constexpr uint8_t Standard = 1; ///< the plan's name (header) or the program's line (footer)
constexpr uint8_t Custom = 2;   ///< the user's text with placeholders
} // namespace THeaderFooterKind

/** Characters of a custom line's text at most. */
inline constexpr int32_t HeaderFooterTextMax = 160;
/** Bytes of a font name at most. */
inline constexpr int32_t HeaderFooterFontNameMax = 128;
/** Bytes of one line in the file, and of the record. */
inline constexpr int32_t HeaderFooterLineSize = 296;
inline constexpr int32_t HeaderFooterRecSize = 2 * HeaderFooterLineSize;

/** One header or footer line. */
struct THeaderFooterLine {
    uint8_t LineKind = THeaderFooterKind::Standard; ///< a THeaderFooterKind value
    QString Text;            ///< custom text, at most 160 bytes as stored (UTF-8, cut at a character)
    uint8_t Alignment = 2;   ///< 0 left, 1 right, anything else centred
    QString FontName;        ///< empty: the standard font
    uint8_t FontSize = 12;   ///< points
    bool Bold = false;
    bool Italic = false;
    bool operator==(const THeaderFooterLine &) const = default;
};

/** The header line and the footer line. */
struct THeaderFooterRec {
    THeaderFooterLine Header;
    THeaderFooterLine Footer{THeaderFooterKind::Standard, QString(), 0, QString(), 8, false, false};
    bool operator==(const THeaderFooterRec &) const = default;
};

/** The program's one header/footer record. */
extern THeaderFooterRec HeaderFooter;
/** The record's file has been tried in this run. */
extern bool HeaderFooterLoaded;
/** Sets the record to its defaults and marks the file as not tried (tests, a new run). */
void ResetHeaderFooter();

/** Returns the record's 592 bytes: each line as kind, a length byte and 160 text bytes, alignment, a
 *  length byte and 128 font-name bytes, size, bold, italic and a zero byte. */
QByteArray HeaderFooterToBytes(const THeaderFooterRec &rec);
/** Reads a record from the first 592 bytes; false (rec unchanged) for fewer bytes. Lengths above a
 *  field's size are cut to it. */
bool HeaderFooterFromBytes(const QByteArray &bytes, THeaderFooterRec &rec);
/** Reads the file into the record; false on any error (the record is then unchanged). */
bool LoadHeaderFooterFile(const QString &fileName, THeaderFooterRec &rec);
/** Writes the record as the whole file, through a temporary file beside it; false on any error. */
bool SaveHeaderFooterFile(const QString &fileName, const THeaderFooterRec &rec);
/** Reads "hdrftr.dat" from the data folder once per run: the defaults when it is missing or
 *  unreadable. */
void LoadHeaderFooterSettings();
/** Returns the path of "hdrftr.dat" in the data folder. */
QString HeaderFooterFileName();

/** Where a page's lines go and what they say. */
struct THeaderFooterPage {
    TRect Printable;              ///< the printable area on the canvas, canvas pixels
    int32_t PixelsPerInch = 96;   ///< of the canvas's fonts (the printer's horizontal resolution)
    /** Font heights are divided by this: 1 on paper; printer pixels per sheet pixel on the preview. */
    double FontScale = 1;
    int32_t WidthForFit = 0;      ///< width the custom text is shrunk to fit; 0: the printable width
    QString PlanFileName;         ///< full name; empty: untitled
    QDateTime Moment;             ///< what the date and time placeholders show
    TColor TextColor = clBlack;   ///< the preview writes dark grey
    QString StandardFont = QStringLiteral("Arial"); ///< the main window's font with the Japanese interface
    /// The firm's web shop, whose host the standard footer names (underlined) after " - "; empty: none.
    QString ShopAddress;
};

/** Returns the text of the standard footer line: "  Printed by Kavroplan " and the version, followed by
 *  " - " when the shop's host follows it, else by a blank. */
QString StandardFooterText(bool shopFollows = false);
/** Returns the text of the standard header line: the plan's file name without folder between blanks,
 *  or " Kavroplan " for an untitled plan. */
QString StandardHeaderText(const QString &planFileName);

/** Draws the header and then the footer on the canvas by the record: nothing for a line of kind None
 *  or a custom line without text; a custom line shrinks one point at a time while wider than the page
 *  and at least 9 points. The canvas font is restored. */
void DrawHeaderFooter(TCanvas &canvas, const THeaderFooterRec &rec, const THeaderFooterPage &page);
/** Returns the part of the page's printable area that the header and footer leave free: below the header's
 *  text and above the footer's top; a line of kind None or a custom line without text takes nothing. The
 *  canvas font is restored. */
TRect HeaderFooterFreeArea(TCanvas &canvas, const THeaderFooterRec &rec, const THeaderFooterPage &page);
/** Returns the top of the footer line (and of a full-size sheet's page label) on the page: the
 *  printable bottom less 1.25 heights of "0" in the canvas's current font. */
int32_t FooterTop(TCanvas &canvas, const TRect &printable);
