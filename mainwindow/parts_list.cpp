/** @file parts_list.cpp Collecting, ordering and writing the parts list as an HTML page. */
#include "mainwindow/parts_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QUrl>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/library_previews.h"
#include "layout/part_palette.h"
#include "layout/railway.h"
#include "mainwindow/web_links.h"
#include "switchwork/rail_container.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/stretch_rail.h"
#include "track/straight_rail.h"

namespace PartsListImpl {

// Both picture functions draw at this width, and the image cells in BuildPartsPage repeat the 75
// as literal text. The two have to change together, or the column no longer fits its pictures.
constexpr int32_t PictureWidth = 75;
constexpr int32_t AccessoryPictureHeight = 60;
constexpr int32_t PictureLabelRows = 10; ///< rows a piece's preview keeps for its label, cut off here
// Half the pixel height of a 7-point font at 96 pixels per inch (9 pixels).
constexpr float AccessoryFontHalfHeight = 4.5f;
// Symbol parts get a taller picture in PiecePicture, and FindRailPart matches their rows by
// description instead of by name and number.
const QString SymbolsScale = QStringLiteral("Symbols");

// The fonts the page asks for: Japanese names need a font that has their letters.
QString PageFonts()
{
    return LanguageCodeOf(CurrentLanguage) == QLatin1String("JP") ? QStringLiteral("Meyrio, Osaka, MS PGothic, sans-serif")
                                                                  : QStringLiteral("Arial, sans-serif");
}

// A dynamic_cast accepts derived classes too, so the kinds that are not plain track are ruled out
// one by one. A further class derived from TFlexRail would count as plain, and get a coverage
// figure, until it is ruled out here.
bool IsPlainFlex(const TRail &piece)
{
    return dynamic_cast<const TFlexRail *>(&piece) && !dynamic_cast<const TStretchRail *>(&piece) &&
           !dynamic_cast<const TFlexPath *>(&piece) && !dynamic_cast<const TRampRail *>(&piece);
}

bool IsStraightOrCurved(const TRail &piece)
{
    return dynamic_cast<const TStraightRail *>(&piece) || dynamic_cast<const TCurvedRail *>(&piece);
}

/** The pieces and figures one table takes: the mode's filter, and the layer with grouping. */
struct TFilter {
    const TRailway &Plan;
    TPartsListMode Mode;
    int32_t Layer; // −1: any layer
    // Both tests have to hold: the one-layer restriction first, then the mode. With Layer 2 and
    // the mode VisibleLayers, a piece on layer 2 still fails while that layer is hidden, so a
    // hidden layer's table stays empty.
    bool Passes(int32_t layer) const
    {
        if (Layer >= 0 && layer != Layer)
            return false;
        switch (Mode) {
        case TPartsListMode::All:
            return true;
        case TPartsListMode::VisibleLayers:
            return Plan.IsLayerVisible(layer);
        case TPartsListMode::ActiveLayer:
            return layer == Plan.ActiveLayer();
        }
        // Reached only for a mode value outside the enumeration; such a list takes nothing.
        return false;
    }
};

// Compares the exact class and the untranslated name, unlike FindRailPart, which compares the
// translated name, the number and the producer. The plan scans for flexible length and cut pieces
// go by this test; the merging into rows goes by the other.
bool SamePart(const TRail &a, const TRail &b)
{
    return typeid(a) == typeid(b) && a.Name == b.Name && a.PartNumber == b.PartNumber;
}

// Draws a changed copy, so the plan's own piece keeps its shape and settings. The result is 75
// pixels wide and 19 high (29 less the ten label rows), or 34 high (44 less ten) for a symbol.
QImage PiecePicture(const TRail &piece)
{
    const bool symbols = piece.Metrics.ScaleName == SymbolsScale;
    // The preview lays the piece out for a picture with a label under it; the list writes no label, so
    // the bottom ten rows, kept for it, are cut off.
    const int32_t height = symbols ? 44 : 29;
    QImage picture(PictureWidth, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    std::unique_ptr<TRail> copy = piece.CreateCopy();
    copy->SetBridgeTunnel(0);
    // Flexible track is shown as the part the user buys: one straight of the library length, not the
    // bends of one piece laid on the plan.
    if (auto *flex = dynamic_cast<TFlexRail *>(copy.get()); flex && flex->PieceLength > 0) {
        // The laid sections go first, so that the library-length straight is the only one left. A
        // piece without a positive PieceLength skips this step and is drawn as it lies on the
        // plan.
        flex->Sections.clear();
        flex->AddStraightSection(flex->PieceLength);
    }
    // Scenery groups (not fixed to the part) are drawn in the track's order, not over it.
    for (int32_t g = 0; g < copy->AccessoryGroupCount(); ++g) {
        TRailAccessories &group = copy->GetAccessoryGroup(g);
        // The first record's Fixed value decides for the whole group. Reads go through
        // std::as_const to pick the const access; the writing access is used only for a record
        // whose OnTop really has to be cleared.
        if (group.empty() || std::as_const(group).front().Fixed != 0)
            continue;
        for (size_t r = 0; r < group.size(); ++r)
            if (std::as_const(group)[r].OnTop)
                group[r].OnTop = 0;
    }
    // A curve that turns left is the same part as one that turns right, seen from its other end: it
    // is shown from there, as the library shows the part.
    if (auto *curve = dynamic_cast<TCurvedRail *>(copy.get()); curve && curve->TurnSign < 0)
        curve->ChangeStartJoint(1);
    // The zoom grows with the scale's denominator: for a Scale of 160 it is 160 * 75 / 32000 =
    // 0.375, for 87 about 0.204. Without a positive Scale the fixed 0.2 stands in, near the value
    // for 85.
    const double zoom = piece.Metrics.Scale > 0 ? piece.Metrics.Scale * PictureWidth / 32000.0 : 0.2;
    DrawPreview(*copy, picture, PalettePreviewDrawFlags(*copy), false, zoom);
    return picture.copy(0, 0, PictureWidth, height - PictureLabelRows);
}

// The group as the library shows it: each record turned by its preview turn, sized by the preview size
// factor, and lowered by half the height of the list's 7-point font when it has a preview offset.
QImage AccessoryPicture(const TRailAccessories &group)
{
    QImage picture(PictureWidth, AccessoryPictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The turns and offsets below are written into this copy; the group passed in belongs to the
    // caller and stays as it is.
    TRailAccessories records = group;
    for (size_t i = 0; i < records.size(); ++i)
        records[i].Yaw = std::as_const(records)[i].PreviewTurn;
    ApplySizeFactor(records);
    // Only the first record is tested and moved, and an offset of 0 stays 0. The shift comes after
    // ApplySizeFactor, so the 4.5 pixels are added at full size.
    if (!records.empty() && std::as_const(records).front().PreviewY != 0)
        records.front().PreviewY += AccessoryFontHalfHeight;
    // The last argument comes to about 1.077: 75 / 130 is 0.577, plus 0.5.
    DrawAccessoryPreview(records, picture, false, 0, -90, PictureWidth / 130.0 + 0.5);
    return picture;
}

// Fills one table, row by row. AddPiece looks for a matching row and either raises its count or
// has AddRailPart create it; AddAccessory does both steps itself, and AddGroupParts feeds it the
// accessories found inside groups. Totals that need the whole plan (flexible length, cut pieces)
// are worked out once, when a row is created, so later equal pieces only raise Count. The rows
// stay in the order they were found; sorting is left to the caller.
class TCollector {
public:
    TCollector(const TRailway &plan, const TFilter &filter, bool pictures, TPartsTable &table)
        : Plan(plan), Filter(filter), Pictures(pictures), Table(table)
    {
    }

    // Returns the index of the first matching row, or −1. The piece's texts are translated before
    // comparing, because the rows hold text in the interface language.
    int32_t FindRailPart(const TRail &piece) const
    {
        const QString name = SelectLanguageText(piece.Name);
        const auto *compound = dynamic_cast<const TRailContainer *>(&piece);
        const QString description = compound ? SelectLanguageText(compound->Description) : QString();
        for (size_t i = 0; i < Table.Rows.size(); ++i) {
            const TPartRec &row = Table.Rows[i];
            // The row's scale picks the test. Outside the symbol libraries, name, number and
            // producer must all agree. A symbols row takes a compound piece with the same
            // description, whatever its name; a piece that is not compound never matches such a
            // row, so it gets a row of its own.
            if (row.ScaleName != SymbolsScale) {
                if (row.Name == name && row.Number == piece.PartNumber && row.Producer == piece.Metrics.Producer)
                    return int32_t(i);
            } else if (compound && row.Note == description) {
                return int32_t(i);
            }
        }
        return -1;
    }

    // Appends a row without looking for an equal one; its Count of 1 is the default of TPartRec.
    // With `counted` false, as for library parts, the plan is not scanned and the filter is not
    // consulted, so there is neither a coverage nor a cut note.
    void AddRailPart(const TRail &piece, bool counted)
    {
        TPartRec row;
        row.Name = SelectLanguageText(piece.Name);
        row.Number = piece.PartNumber;
        row.ScaleName = piece.Metrics.ScaleName;
        row.Producer = piece.Metrics.Producer;
        row.Obsolete = (piece.PropFlags & TRailProp::Obsolete) != 0;
        if (counted && IsPlainFlex(piece))
            row.FlexCoverage = FlexCoverage(static_cast<const TFlexRail &>(piece));
        // This runs once per row, yet counts the cut pieces of the whole filtered plan, the
        // present one included. CutTotal therefore grows by the row's full number here and must
        // not grow again when further equal pieces arrive.
        if (counted && IsStraightOrCurved(piece)) {
            const int32_t cut = CountCutouts(piece);
            if (cut > 0) {
                row.Note = TranslateFormat(QStringLiteral("$CutoutNote"), {int64_t(cut)});
                Table.CutTotal += cut;
            }
        }
        // A row has room for one note. A description or accessory name takes the place of a cut
        // note set above, while the number of cut pieces still reaches the table's last line
        // through CutTotal.
        if (const auto *compound = dynamic_cast<const TRailContainer *>(&piece))
            row.Note = SelectLanguageText(compound->Description);
        else if (const QString accessory = FixedAccessoryName(piece); !accessory.isEmpty())
            // A part that always carries its accessory (a signal, a buffer) is told apart by its name.
            row.Note = SelectLanguageText(accessory);
        if (Pictures)
            row.Image = PiecePicture(piece);
        Table.Rows.push_back(std::move(row));
    }

    // Three equal track pieces that pass the filter give one row with Count 3 and a TrackCount of
    // 3: the first creates the row, the other two raise it, and the track count goes by pieces,
    // not rows.
    void AddPiece(const TRail &piece)
    {
        if (!Filter.Passes(piece.Layer))
            return;
        const int32_t found = FindRailPart(piece);
        if (found >= 0)
            ++Table.Rows[size_t(found)].Count;
        else
            AddRailPart(piece, true);
        if (CountsAsTrack(piece))
            ++Table.TrackCount;
    }

    // Does not test the filter: the caller must already have checked the layer of the figure or of
    // its outermost group. The figure must have a holder, since it is read without a check.
    void AddAccessory(const TFigAcc &figure)
    {
        const TRail &holder = *figure.Holder;
        const QString name = SelectLanguageText(figure.GetName());
        const QString number = figure.GetDescription();
        // The search covers the track rows as well, because the pieces are collected before the
        // figures. An accessory that agrees with a track row in name, number and producer is
        // counted there.
        for (TPartRec &row : Table.Rows) {
            if (row.Name == name && row.Number == number && row.Producer == holder.Metrics.Producer) {
                ++row.Count;
                return;
            }
        }
        TPartRec row;
        row.Name = name;
        row.Number = number;
        row.ScaleName = holder.Metrics.ScaleName;
        row.Producer = holder.Metrics.Producer;
        // The hint and the picture come from the holder's first group alone. A holder with no
        // group, or an empty first one, still gets its row, but without note and picture.
        if (holder.AccessoryGroupCount() > 0 && !holder.GetAccessoryGroup(0).empty()) {
            const TRailAccessories group = holder.GetAccessoryGroup(0);
            row.Note = SelectLanguageText(group.front().Hint);
            if (Pictures)
                row.Image = AccessoryPicture(group);
        }
        Table.Rows.push_back(std::move(row));
    }

    // A group's layer decides for all its members.
    void AddGroupParts(const TFigGroup &group)
    {
        // Inner groups are followed to any depth, so an accessory in a group within a group is
        // counted too. Members of other kinds are passed over.
        for (const auto &member : group.Members) {
            if (const auto *acc = dynamic_cast<const TFigAcc *>(member.get()))
                AddAccessory(*acc);
            else if (const auto *inner = dynamic_cast<const TFigGroup *>(member.get()))
                AddGroupParts(*inner);
        }
    }

private:
    // Total length of the plan's equal pieces that pass the filter, in library-length pieces.
    int32_t FlexCoverage(const TFlexRail &piece) const
    {
        // The piece itself is part of the sum. The filter is the same one AddPiece uses, so in a
        // grouped list only the lengths on the table's own layer are added up.
        double total = 0;
        for (int32_t i = 0; i < Plan.RailCount(); ++i) {
            const TRail &other = Plan.ReadRail(i);
            if (SamePart(piece, other) && Filter.Passes(other.Layer))
                total += other.GetLength();
        }
        return FlexCoverageCount(total, piece.PieceLength);
    }

    // Scans the whole plan for cut pieces of the same part, using the table's filter so that the
    // number matches the pieces its row counts.
    int32_t CountCutouts(const TRail &piece) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < Plan.RailCount(); ++i) {
            const TRail &other = Plan.ReadRail(i);
            if ((other.PropFlags & TRailProp::Cut) && SamePart(piece, other) && Filter.Passes(other.Layer))
                ++count;
        }
        return count;
    }

    const TRailway &Plan;
    const TFilter &Filter;
    bool Pictures;
    TPartsTable &Table;
};

// The collector writes into `table` by reference, and the rows are sorted only after everything is
// counted.
TPartsTable CollectTable(const TRailway &plan, const TFilter &filter, bool pictures)
{
    TPartsTable table;
    table.Layer = filter.Layer;
    TCollector collector(plan, filter, pictures, table);
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        collector.AddPiece(plan.ReadRail(i));
    // Figures are gone through twice, single accessories first and groups second. SortPartsList
    // keeps the order of equal numbers and of rows without one, so the order of these loops shows
    // in the finished list.
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &figure = plan.ReadFigure(i);
        if (const auto *acc = dynamic_cast<const TFigAcc *>(&figure); acc && filter.Passes(figure.Layer))
            collector.AddAccessory(*acc);
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &figure = plan.ReadFigure(i);
        if (const auto *group = dynamic_cast<const TFigGroup *>(&figure); group && filter.Passes(figure.Layer))
            collector.AddGroupParts(*group);
    }
    SortPartsList(table.Rows);
    return table;
}

} // namespace PartsListImpl

bool CountsAsTrack(const TRail &piece)
{
    return !(piece.PropFlags & TRailProp::TaO) && piece.Metrics.IsPath == 0;
}

std::vector<TPartsTable> CollectPartsTables(const TRailway &plan, const TPartsListOptions &options,
                                            const std::vector<const TRail *> &libraryParts)
{
    using namespace PartsListImpl;
    std::vector<TPartsTable> tables;
    // Parts go straight to AddRailPart without FindRailPart, so two equal library parts stay two
    // rows. The mode and the grouping have no effect on this list.
    if (options.LibraryMode) {
        TPartsTable table;
        TCollector collector(plan, TFilter{plan, options.Mode, -1}, options.Pictures, table);
        for (const TRail *part : libraryParts) {
            collector.AddRailPart(*part, false);
            if (CountsAsTrack(*part))
                ++table.TrackCount;
        }
        SortPartsList(table.Rows);
        tables.push_back(std::move(table));
        return tables;
    }
    // The active layer's list already consists of one layer, so grouping is ignored there; a loop
    // over all layers could give no more than that one table.
    const bool grouping = options.GroupByLayers && options.Mode != TPartsListMode::ActiveLayer;
    if (!grouping) {
        // The active layer's list is headed by that layer's caption, as a grouped list's tables are.
        const int32_t layer = options.Mode == TPartsListMode::ActiveLayer ? plan.ActiveLayer() : -1;
        tables.push_back(CollectTable(plan, TFilter{plan, options.Mode, layer}, options.Pictures));
        return tables;
    }
    for (int32_t layer = 0; layer < plan.LayerCount(); ++layer) {
        TPartsTable table = CollectTable(plan, TFilter{plan, options.Mode, layer}, options.Pictures);
        // Layers without rows leave no table, so a grouped list can come back with no tables at
        // all, which BuildPartsPage shows as the empty-list line. The ungrouped path above hands
        // over its one table even when it has no rows.
        if (!table.Rows.empty())
            tables.push_back(std::move(table));
    }
    return tables;
}

void SortPartsList(TPartsList &rows)
{
    // The partition has to be stable: the rows without a number are not sorted afterwards and keep
    // the order they get here.
    std::stable_partition(rows.begin(), rows.end(), [](const TPartRec &r) { return !r.Number.isEmpty(); });
    const auto numbered =
        std::find_if(rows.begin(), rows.end(), [](const TPartRec &r) { return r.Number.isEmpty(); });
    // The order is by bytes, not by numeric value: "10" comes before "9", and capital letters
    // before small ones. Comparing QStrings directly would go by UTF-16 units, which order
    // characters beyond U+FFFF differently.
    std::stable_sort(rows.begin(), numbered,
                     [](const TPartRec &a, const TPartRec &b) { return a.Number.toUtf8() < b.Number.toUtf8(); });
}

int32_t FlexCoverageCount(double totalLength, double pieceLength)
{
    // Written as a negated comparison so that a NaN piece length is turned away as well. The
    // finite check keeps an infinite or NaN total from reaching the conversion to an integer.
    if (!(pieceLength > 0) || !std::isfinite(totalLength))
        return 0;
    // One piece is added even to an exact multiple: 2000 mm of 940 mm pieces gives 2 + 1 = 3, and
    // so does 1880 mm.
    return DTrunc(totalLength / pieceLength) + 1;
}

// Replaces in a single pass, so the & of an entity just written is not escaped again. Text that is
// escaped already must not be passed in. The apostrophe is left alone, so an attribute holding the
// result needs double quotes.
QString HtmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Builds text and pictures only and touches no file. The picture numbers run on through all the
// tables, so a row's "k.bmp" is the entry k of page.Pictures, the name WritePartsPage gives it.
TPartsPage BuildPartsPage(const std::vector<TPartsTable> &tables, const TPartsPageTexts &texts)
{
    using namespace PartsListImpl;
    TPartsPage page;
    QStringList lines = ListPageOpening(texts.Title, texts.Heading, texts.Caption);
    // Both texts go into one arg call, which fills the markers together. With two chained calls, a
    // "%2" inside the first text would be taken for a marker.
    lines << QStringLiteral("<p>%1 <b><i>%2</i></b></p>").arg(HtmlEscape(texts.ContentsLabel),
                                                           HtmlEscape(texts.ContentsMode));
    // The cells that the total line's label spans: the running number plus the columns switched
    // on. With all five on this is 6, leaving the count and the note as the seventh and eighth
    // cells. A new optional column has to be added here too.
    const int32_t columns = 1 + int32_t(texts.ImageColumn) + int32_t(texts.NumberColumn) +
                            int32_t(texts.NameColumn) + int32_t(texts.ScaleColumn) + int32_t(texts.ProducerColumn);
    for (const TPartsTable &table : tables) {
        // A table of the whole choice has Layer −1 and gets no heading; a layer beyond the list of
        // captions goes without one as well.
        if (table.Layer >= 0 && table.Layer < texts.LayerCaptions.size())
            lines << QStringLiteral("<p><u>%1</u></p>").arg(HtmlEscape(texts.LayerCaptions[table.Layer]));
        lines << QStringLiteral("<table>");
        QString header = QStringLiteral("<tr style=\"font-weight: bold\">") + ListPageCell(QStringLiteral("10"), QStringLiteral("No."));
        if (texts.ImageColumn)
            header += ListPageCell(QStringLiteral("75"), HtmlEscape(texts.ImageCaption));
        if (texts.NumberColumn)
            header += ListPageCell(QStringLiteral("50"), HtmlEscape(texts.NumberCaption) + QStringLiteral("&nbsp;*&nbsp;"));
        if (texts.NameColumn)
            header += ListPageCell(QStringLiteral("50"), HtmlEscape(texts.NameCaption));
        if (texts.ScaleColumn)
            header += ListPageCell(QStringLiteral("10"), HtmlEscape(texts.ScaleCaption));
        if (texts.ProducerColumn)
            header += ListPageCell(QStringLiteral("10"), HtmlEscape(texts.ProducerCaption));
        header += ListPageCell(QStringLiteral("10"), HtmlEscape(Translate(QStringLiteral("$PartsList_Pcs")))) +
                  QStringLiteral("<td>%1</td></tr>").arg(HtmlEscape(Translate(QStringLiteral("$PartsList_Note"))));
        lines << header;
        int64_t sum = 0;
        int32_t i = 0;
        for (const TPartRec &row : table.Rows) {
            ++i;
            sum += row.Count;
            // From here on `note` holds HTML, since it goes into its cell unescaped. Whatever is
            // added to it below must be escaped first.
            QString note = HtmlEscape(row.Note);
            // The coverage is worth telling only when fewer library lengths would do than there
            // are pieces: five short pieces covered by 2 lengths get the text, two pieces with a
            // coverage of 3 do not. The text replaces the row's note, and the number is left out
            // when it is the same as the name.
            if (row.FlexCoverage > 0 && row.FlexCoverage < row.Count) {
                const QString number = row.Name != row.Number
                                           ? QStringLiteral(" (") + HtmlNoBreak(HtmlEscape(row.Number)) + QLatin1Char(')')
                                           : QString();
                note = TranslateFormat(QStringLiteral("$PartsList_FlexCoverage"),
                                       {int64_t(row.FlexCoverage), HtmlNoBreak(HtmlEscape(row.Name)), number});
            }
            // Added after the coverage text, which would otherwise overwrite it.
            if (row.Obsolete)
                note += QStringLiteral(" <span style=\"color: red\">%1</span>")
                            .arg(HtmlEscape(Translate(QStringLiteral("$ObsoletePart"))));
            QString line = QStringLiteral("<tr>") + ListPageCell(QStringLiteral("10"), QString::number(i));
            if (texts.ImageColumn) {
                if (!row.Image.isNull()) {
                    // The name is taken from the list's size before the picture is appended, so
                    // the first picture is 0.bmp. Rows without a picture use up no number.
                    line += QStringLiteral("<td style=\"width: 75px; text-align: center\"><img src=\"%1.bmp\" alt=\"\"></td>")
                                .arg(page.Pictures.size());
                    page.Pictures.push_back(row.Image);
                } else {
                    line += QStringLiteral("<td>&nbsp;</td>");
                }
            }
            if (texts.NumberColumn)
                line += ListPageCell(QStringLiteral("50"), ListPageField(row.Number));
            if (texts.NameColumn)
                line += ListPageCell(QStringLiteral("50"), ListPageField(row.Name));
            if (texts.ScaleColumn)
                line += ListPageCell(QStringLiteral("10"), ListPageField(row.ScaleName));
            // A producer of "*" is shown as an empty cell.
            if (texts.ProducerColumn)
                line += ListPageCell(QStringLiteral("10"),
                             ListPageField(row.Producer == QLatin1String("*") ? QString() : row.Producer));
            line += texts.LibraryMode ? QStringLiteral("<td>&nbsp;</td>")
                                      : ListPageCell(QStringLiteral("10"), QString::number(row.Count));
            line += note.isEmpty() ? QStringLiteral("<td>&nbsp;</td>") : QStringLiteral("<td><i>%1</i></td>").arg(note);
            line += QStringLiteral("</tr>");
            lines << line;
        }
        const QString total = QStringLiteral("<tr><td style=\"text-align: right\" colspan=\"%1\"><b>%2</b></td>")
                                  .arg(columns)
                                  .arg(HtmlEscape(Translate(QStringLiteral("$PartsList_Total"))));
        if (texts.LibraryMode) {
            lines << total + ListPageCell(QStringLiteral("50"), QStringLiteral("&nbsp;")) + QStringLiteral("<td>&nbsp;</td></tr>");
        } else {
            QString tracks = HtmlEscape(Translate(QStringLiteral("$TrackCount"))) + QStringLiteral(": ") +
                             QString::number(table.TrackCount);
            if (table.CutTotal > 0)
                tracks += QStringLiteral("; ") + TranslateFormat(QStringLiteral("$CutoutNote"), {int64_t(table.CutTotal)});
            lines << total + ListPageCell(QStringLiteral("10"), QStringLiteral("<b>%1</b>").arg(sum)) + QStringLiteral("<td><i>%1</i></td></tr>").arg(tracks);
        }
        lines << QStringLiteral("</table>");
    }
    // This asks for tables, not rows: a single table without rows still gets the notice under it.
    if (!tables.empty())
        lines << QStringLiteral("<p style=\"font-size: 90%\"><b>* %1</b>: %2</p>")
                     .arg(HtmlEscape(Translate(QStringLiteral("$PartsList_Notice"))),
                          HtmlEscape(Translate(QStringLiteral("$PartsList_SetsNotice"))));
    else
        lines << QStringLiteral("<p>[%1]</p>").arg(HtmlEscape(Translate(QStringLiteral("$EmptyList"))));
    // MakerAddress is a plain string and so arrives as a given optional even when empty: the
    // "Powered by" text then appears without a link.
    page.Html = ListPageText(lines, QStringLiteral("Kavroplan"), texts.ShopAddress, texts.MakerAddress);
    return page;
}

QStringList ListPageOpening(const QString &title, const QString &heading, const QString &caption)
{
    QStringList lines;
    // The style text has its font marker twice, and one arg call fills both. The "100% }" in it is
    // left alone, because a marker needs a digit after the percent sign. The charset named here
    // has to match the encoding WritePartsPage uses.
    lines << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<head>")
          << QStringLiteral("<meta charset=\"utf-8\">")
          << QStringLiteral("<meta name=\"Generator\" content=\"Kavroplan %1\">").arg(GetVersionText())
          << QStringLiteral("<title>%1</title>").arg(HtmlEscape(title))
          << QStringLiteral("<style>body { background: white; font-family: %1 } "
                            "table { font-family: %1; font-size: small; border-collapse: collapse; width: 100% } "
                            "td { border: 1px solid black; padding: 2px }</style>")
                 .arg(PartsListImpl::PageFonts())
          << QStringLiteral("</head>") << QStringLiteral("<body>");
    lines << QStringLiteral("<div style=\"text-align: center\"><h3>%1</h3><h4>%2</h4></div>")
                 .arg(HtmlEscape(heading), HtmlEscape(caption));
    return lines;
}

// The content is put in as it stands, so callers escape plain text first or use ListPageField.
QString ListPageCell(const QString &width, const QString &html)
{
    return QStringLiteral("<td style=\"width: %1px\">%2</td>").arg(width, html);
}

QString ListPageField(const QString &text)
{
    // Escaping comes first: HtmlEscape would turn an entity already in the text into visible
    // characters. The empty case gets its entity directly for the same reason.
    return text.isEmpty() ? QStringLiteral("&nbsp;") : HtmlNoBreak(HtmlEscape(text));
}

namespace PartsListImpl {

// Only a web page becomes a link: an address of another scheme ("javascript:", "file:") would run or open
// something in the reader's browser.
QString FooterLink(const QString &address)
{
    if (!IsWebPageAddress(address))
        return QString();
    // The link leads to the full address but shows only its host. Both are escaped, the address
    // because it stands inside a quoted attribute.
    return QStringLiteral(" - <a href=\"%1\">%2</a>").arg(HtmlEscape(address), HtmlEscape(QUrl(address).host()));
}

} // namespace PartsListImpl

QString ListPageText(QStringList lines, const QString &product, const QString &linkAddress,
                     const std::optional<QString> &makerAddress)
{
    using namespace PartsListImpl;
    QString footer = QStringLiteral("<p style=\"color: gray\"><i>Generated by %1 %2</i>%3")
                         .arg(HtmlEscape(product), GetVersionText(), FooterLink(linkAddress));
    // Tests whether an address was given, not whether it is empty; FooterLink returns nothing for
    // an empty one, so the text then stands alone.
    if (makerAddress)
        footer += QStringLiteral(" | <i>Powered by Drelm</i>") + FooterLink(*makerAddress);
    lines << footer + QStringLiteral("</p>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    // join puts line ends only between the lines, so the last one is added by hand.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The page is written last, so it never appears before the pictures it refers to. A run that stops
// early leaves an older page of the same name untouched.
TOutputResult WritePartsPage(const TPartsPage &page, const QString &folder, const TOutputProgress &progress,
                             const QString &pageName)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const size_t count = page.Pictures.size();
    for (size_t k = 0; k < count; ++k) {
        // Asked before each picture, with the share already written: four pictures report 0, 25,
        // 50 and 75. The division is reached only with at least one picture. An empty progress
        // function means nobody is asked.
        if (progress && !progress(int32_t(k * 100 / count))) {
            TOutputResult cancelled;
            cancelled.Cancelled = true;
            return cancelled;
        }
        TOutputResult written =
            WriteImageReplacing(base + QString::number(k) + QStringLiteral(".bmp"), page.Pictures[k], "bmp");
        if (!written.Ok)
            return written;
    }
    // The last chance to stop before the page is replaced, and the only report when there are no
    // pictures.
    if (progress && !progress(100)) {
        TOutputResult cancelled;
        cancelled.Cancelled = true;
        return cancelled;
    }
    return WriteFileReplacing(base + pageName, page.Html.toUtf8());
}
