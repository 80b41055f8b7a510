#pragma once
/** @file parts_list.h The parts list: the track parts and accessory parts of a plan (or of a library)
 *  counted in rows, one table per layer or one for the whole choice, and the HTML page that shows them
 *  with a small picture of every part, written as "list.html" with its pictures beside it. */
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "mainwindow/output_files.h"

class TFigure;
class TRail;
class TRailway;

/** One row of a parts list. Texts are plain (the page escapes them). */
struct TPartRec {
    QString Name;          ///< part name in the interface language
    QString Number;        ///< part number
    QString ScaleName;     ///< scale name of the part's track system ("Symbols" for symbol libraries)
    QString Producer;      ///< producer of the track system
    QString Note;          ///< note: the compound piece's description, the name of the accessory a part always
                           ///< carries, an accessory's hint, the cut-piece note
    bool Obsolete = false; ///< the piece carries "[OLD]"
    int32_t Count = 1;     ///< pieces in the row
    int32_t FlexCoverage = 0; ///< plain flexible track: library-length pieces covering the row's total length
    QImage Image;          ///< the part's picture; null: none
};
using TPartsList = std::vector<TPartRec>;

/** Which pieces and figures a list covers. */
enum class TPartsListMode : int32_t {
    All = 1,           ///< the whole plan
    VisibleLayers = 2, ///< pieces and figures on visible layers
    ActiveLayer = 3,   ///< pieces and figures on the active layer
};

/** What one run of the parts list collects. */
struct TPartsListOptions {
    TPartsListMode Mode = TPartsListMode::All;
    bool GroupByLayers = false; ///< one table per layer (never with ActiveLayer or a library list)
    bool LibraryMode = false;   ///< list the library's parts instead of the plan's
    bool Pictures = true;       ///< draw the part pictures (the picture column is on)
};

/** One table of the page: the rows of one layer, or of the whole choice. */
struct TPartsTable {
    int32_t Layer = -1;      ///< the layer listed (grouped, or the active layer's list); −1: the whole choice
    TPartsList Rows;
    int32_t TrackCount = 0;  ///< pieces that count as track
    int32_t CutTotal = 0;    ///< cut pieces of the listed straight and curved rows
};

/** Returns whether the piece counts as track: not "[TaO]" and not of a road or path track system. */
bool CountsAsTrack(const TRail &piece);

/**
 * Collects the tables: with LibraryMode one table of every library part in library order (no
 * merging); otherwise the plan's pieces, then its top-level accessory figures, then the accessory
 * figures inside its top-level groups, filtered by the mode, equal parts counted in one row; with
 * grouping one table per layer that has rows. Every table's rows are ordered by SortPartsList.
 */
std::vector<TPartsTable> CollectPartsTables(const TRailway &plan, const TPartsListOptions &options,
                                            const std::vector<const TRail *> &libraryParts);

/** Orders rows with a part number by the number's bytes (UTF-8), equal numbers keeping their order,
 *  and puts the rows without a number after them in their own order. */
void SortPartsList(TPartsList &rows);

/** Returns the count of library-length flexible pieces that cover `totalLength` mm: trunc(total /
 *  pieceLength) + 1; 0 for a piece length that is not above 0. */
int32_t FlexCoverageCount(double totalLength, double pieceLength);

/** Returns the text with & < > " escaped for HTML. */
QString HtmlEscape(const QString &text);

/** The texts and switches of the page besides the rows. */
struct TPartsPageTexts {
    QString Title;           ///< "Kavroplan - " + (library or file name + " - ") + the list's caption
    QString Heading;         ///< the h3 heading: file name, "Kavroplan", or "Kavroplan: " + library name
    QString Caption;         ///< the parts list's caption (h4)
    QString ContentsLabel;   ///< the label before the contents mode
    QString ContentsMode;    ///< the caption of the contents mode
    QStringList LayerCaptions; ///< per layer, for the grouped headings
    QString ImageCaption = QStringLiteral("Image");
    QString NumberCaption = QStringLiteral("Part number");
    QString NameCaption = QStringLiteral("Name");
    QString ScaleCaption = QStringLiteral("Scale");
    QString ProducerCaption = QStringLiteral("Producer");
    bool ImageColumn = true, NumberColumn = true, NameColumn = true, ScaleColumn = true, ProducerColumn = true;
    bool LibraryMode = false;
    QString ShopAddress;     ///< the firm's web shop, linked in the footer (none when empty)
    QString MakerAddress;    ///< the maker's site, linked after "Powered by Drelm" (none when empty)
};

/** The page and the pictures it refers to. */
struct TPartsPage {
    QString Html;                 ///< HTML5, UTF-8 when written
    std::vector<QImage> Pictures; ///< picture k is the file "k.bmp" beside the page
};

/** Builds the page from the tables: one table per list, the notice or "[empty]" line, the footer; the
 *  pictures of the rows in the order the page refers to them. Every plan and library text is escaped. */
TPartsPage BuildPartsPage(const std::vector<TPartsTable> &tables, const TPartsPageTexts &texts);

/** Returns the first lines of a list page: the head (UTF-8, generator, title, the table style), the body's
 *  start and the centred heading and caption; every text escaped. */
QStringList ListPageOpening(const QString &title, const QString &heading, const QString &caption);
/** Returns a table cell `width` pixels wide holding HTML. */
QString ListPageCell(const QString &width, const QString &html);
/** Returns a plan or library text for a table cell: escaped, then non-breaking; "&nbsp;" when empty. */
QString ListPageField(const QString &text);
/** Returns the page's text: the lines, the gray "Generated by" line of the product and version with a link
 *  to the address's host (none for an empty address or one that is no web page), the body's end; lines end
 *  with CR LF. A `makerAddress` given adds "Powered by Drelm" and a link to it the same way. */
QString ListPageText(QStringList lines, const QString &product, const QString &linkAddress,
                     const std::optional<QString> &makerAddress = std::nullopt);

/** Writes the page's pictures ("0.bmp", "1.bmp", …) and then the page (named "list.html") into the folder,
 *  each through a temporary file beside it; progress runs over the pictures. A cancelled or failed
 *  run writes no page. */
TOutputResult WritePartsPage(const TPartsPage &page, const QString &folder, const TOutputProgress &progress,
                             const QString &pageName = QStringLiteral("list.html"));
