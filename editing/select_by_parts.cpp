/** @file select_by_parts.cpp Selection by parts list. */
#include "editing/select_by_parts.h"

#include "figures/fig_acc.h"
#include "figures/figure.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "track/rail.h"

namespace SelectByPartsImpl {

// The name is stored in the current language. SelectListedParts compares names passed through the
// same function, so a list should be used in the language it was filled in.
TListSelectorRow PieceRow(const TRail &piece)
{
    return TListSelectorRow{SelectLanguageText(piece.Name), piece.PartNumber, piece.Metrics.ScaleName,
                            piece.Metrics.Producer};
}

// An accessory's description takes the part number's place. Scale and producer stay empty unless
// the figure is a TFigAcc with a holder.
TListSelectorRow AccessoryRow(const TFigure &figure)
{
    TListSelectorRow row{SelectLanguageText(figure.GetName()), figure.GetDescription(), QString(), QString()};
    if (const auto *acc = dynamic_cast<const TFigAcc *>(&figure); acc && acc->Holder) {
        row.ScaleName = acc->Holder->Metrics.ScaleName;
        row.Producer = acc->Holder->Metrics.Producer;
    }
    return row;
}

// The scale is not part of the key: rows alike in name, number and producer merge, and the first
// one's scale name is kept. Each call scans all rows collected so far.
void AddDistinct(TListSelectorRows &rows, TListSelectorRow row)
{
    for (const TListSelectorRow &r : rows)
        if (r.Name == row.Name && r.PartNumber == row.PartNumber && r.Producer == row.Producer)
            return;
    rows.push_back(std::move(row));
}

// Descends into groups within groups to whatever depth they go. Only the outermost group's layer
// is tested, by FillPartsList; the members' own layers are not looked at.
void CollectGroupAccessories(const TFigure &group, TListSelectorRows &rows)
{
    for (int32_t i = 0; i < group.ChildCount(); ++i) {
        const TFigure &member = group.GetChild(i);
        if (member.FigureClass() == TFigureClass::Accessory)
            AddDistinct(rows, AccessoryRow(member));
        else if (member.IsGroup())
            CollectGroupAccessories(member, rows);
    }
}

} // namespace SelectByPartsImpl

// Layers play no part here, so a plan whose pieces all lie on hidden layers is not empty although
// FillPartsList returns no rows for it.
bool IsPlanEmptyForList(const TRailway &plan)
{
    return plan.RailCount() == 0 && plan.FigureCount() == 0;
}

TListSelectorRows FillPartsList(const TRailway &plan)
{
    using namespace SelectByPartsImpl;
    TListSelectorRows rows;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (plan.IsLayerVisible(piece.Layer))
            AddDistinct(rows, PieceRow(piece));
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &f = plan.ReadFigure(i);
        if (plan.IsLayerVisible(f.Layer) && f.FigureClass() == TFigureClass::Accessory)
            AddDistinct(rows, AccessoryRow(f));
    }
    // Groups get their own pass after the direct accessories, so an accessory found in both places
    // keeps the row made from the direct one.
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &f = plan.ReadFigure(i);
        if (plan.IsLayerVisible(f.Layer) && f.IsGroup())
            CollectGroupAccessories(f, rows);
    }
    // A selection sort by the bytes of the part number; a row without a number is never taken as the
    // smaller one, and no row is ever smaller than an empty number, so such rows keep their places.
    for (size_t i = 0; i < rows.size(); ++i) {
        // The value rows.size() means that no numbered row has been found yet after row i.
        size_t smallest = rows.size();
        QByteArray smallestNumber;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[j].PartNumber.isEmpty())
                continue;
            const QByteArray number = rows[j].PartNumber.toUtf8();
            if (smallest == rows.size() || number < smallestNumber) {
                smallest = j;
                smallestNumber = number;
            }
        }
        // Numbers B, empty, A become A, empty, B: the first pass swaps the outer two, and the
        // empty row then stays because nothing compares below it. The order is by bytes, so "10"
        // comes before "9".
        if (smallest < rows.size() && smallestNumber < rows[i].PartNumber.toUtf8())
            std::swap(rows[i], rows[smallest]);
    }
    return rows;
}

// Number 123, name Curve, producer P and scale S give "123 - Curve (P S)". An empty number drops
// the dash, and the brackets appear only when the producer or the scale is known.
QStringList PartsListLines(const TListSelectorRows &rows)
{
    QStringList lines;
    for (const TListSelectorRow &r : rows) {
        QString line;
        if (!r.PartNumber.isEmpty())
            line = r.PartNumber + QStringLiteral(" - ");
        line += r.Name;
        if (!r.Producer.isEmpty() || !r.ScaleName.isEmpty()) {
            line += QStringLiteral(" (") + r.Producer;
            if (!r.Producer.isEmpty() && !r.ScaleName.isEmpty())
                line += QLatin1Char(' ');
            line += r.ScaleName + QLatin1Char(')');
        }
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        lines.push_back(line);
    }
    return lines;
}

void SelectListedParts(TRailway &plan, const TListSelectorRows &rows, const std::vector<bool> &ticked)
{
    // The old selection goes first, so that only parts matching ticked rows end up selected.
    plan.DeselectAll();
    // Rows beyond the end of a shorter tick list count as not ticked.
    for (size_t r = 0; r < rows.size() && r < ticked.size(); ++r) {
        if (!ticked[r])
            continue;
        const TListSelectorRow &row = rows[r];
        for (int32_t i = 0; i < plan.RailCount(); ++i) {
            const TRail &piece = plan.ReadRail(i);
            // Rows differing only in producer match the same pieces, so a piece that an earlier
            // row selected is skipped.
            if (!piece.Selected && SelectLanguageText(piece.Name) == row.Name && piece.PartNumber == row.PartNumber)
                plan.SetRailSelected(i, true);
        }
        for (int32_t i = 0; i < plan.FigureCount(); ++i) {
            const TFigure &f = plan.ReadFigure(i);
            // The name and description are compared just as AccessoryRow stored them, with the
            // description standing for the part number.
            if (!f.Selected && f.FigureClass() == TFigureClass::Accessory &&
                SelectLanguageText(f.GetName()) == row.Name && f.GetDescription() == row.PartNumber)
                plan.SetFigureSelected(i, true);
        }
    }
    plan.SetCurrentFreePointIndex(-1);
}
