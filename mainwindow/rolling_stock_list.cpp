/** @file rolling_stock_list.cpp Counting the vehicles on the layout into list rows, the list's page, and
 *  the message panel's texts for selected vehicles. */
#include "mainwindow/rolling_stock_list.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"

namespace RollingStockListImpl {

// Starts the page title and replaces the plan name in the heading when the plan has no file name.
const QString ProductName = QStringLiteral("Kavroplan Pyxo");

// The hint of the first record of the body's first group: the vehicle's note, in the interface language.
QString BodyHint(const TRailcar &car)
{
    // Group 0 may be fetched only when the body has a group; a group can still be empty, which is
    // checked before front().
    if (car.Body->AccessoryGroupCount() == 0)
        return QString();
    const TRailAccessories &group = car.Body->GetAccessoryGroup(0);
    return group.empty() ? QString() : SelectLanguageText(group.front().Hint);
}

// The length text of the display unit: one decimal in millimetres, two in inches.
QString LengthText(double mm, const TStatusUnits &units)
{
    // Dividing by the millimetres per display unit converts the length: with a factor of 25.4, 254
    // mm becomes 10, written with two decimals.
    return FormatDelphi(units.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f"), {mm / units.UnitFactor});
}

} // namespace RollingStockListImpl

TPartsList CollectRollingStockRows(const TRollingStock &stock)
{
    TPartsList rows;
    for (int32_t t = 0; t < stock.TrainCount(); ++t) {
        for (const std::unique_ptr<TRailcar> &car : stock.GetTrain(t)->Cars) {
            const QString name = SelectLanguageText(car->Name);
            // The key is the translated name, not the stored one, so vehicles whose names read
            // alike in the current language share a row if their part numbers match, and another
            // language may split them. Each vehicle searches the rows found so far.
            auto row = std::find_if(rows.begin(), rows.end(), [&](const TPartRec &r) {
                return r.Name == name && r.Number == car->PartNumber;
            });
            if (row != rows.end()) {
                // A repeated vehicle only raises the count; the row keeps the note of the first
                // one met, even if this body's hint differs.
                ++row->Count;
                continue;
            }
            // Count is not set here, so a new row starts from TPartRec's own default, which has to
            // stand for this first vehicle.
            TPartRec added;
            added.Name = name;
            added.Number = car->PartNumber;
            added.Note = RollingStockListImpl::BodyHint(*car);
            rows.push_back(std::move(added));
        }
    }
    OrderRollingStockRows(rows);
    return rows;
}

void OrderRollingStockRows(TPartsList &rows)
{
    const size_t count = rows.size();
    // Testing i + 1 < count rather than i < count - 1 keeps an empty list out of the loop, as the
    // unsigned subtraction would wrap around.
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t m = i;
        // An empty name at i is already the smallest possible, so nothing replaces it. With the
        // skip below, rows without a name keep their index: "C", "", "A" becomes "A", "", "C".
        QByteArray smallest = rows[i].Name.toUtf8();
        for (size_t j = i + 1; j < count; ++j) {
            if (rows[j].Name.isEmpty())
                continue;
            QByteArray name = rows[j].Name.toUtf8();
            // The strict comparison picks the first of equal names, but the swap can still reorder
            // equals: B1, B2, A becomes A, B2, B1. Bytes are compared, so "Z" comes before "a".
            if (name < smallest) {
                m = j;
                smallest = std::move(name);
            }
        }
        if (m != i)
            std::swap(rows[i], rows[m]);
    }
}

QString BuildRollingStockPage(const TPartsList &rows, int32_t trainCount, const TRollingStockPageTexts &texts)
{
    using namespace RollingStockListImpl;
    const QString planName = texts.PlanFileName.isEmpty() ? QString() : QFileInfo(texts.PlanFileName).fileName();
    // With a plan file the title reads product, file name, caption, joined by " - "; without one
    // the middle part and its separator drop out.
    const QString title = ProductName + QStringLiteral(" - ") +
                          (planName.isEmpty() ? QString() : planName + QStringLiteral(" - ")) + texts.Caption;
    QStringList lines = ListPageOpening(title, planName.isEmpty() ? ProductName : planName, texts.Caption);
    lines << QStringLiteral("<table>");
    lines << QStringLiteral("<tr style=\"font-weight: bold\">") +
                 ListPageCell(QStringLiteral("10"), QStringLiteral("No.")) +
                 ListPageCell(QStringLiteral("50"), HtmlEscape(texts.NameCaption)) +
                 ListPageCell(QStringLiteral("50"), HtmlEscape(texts.NumberCaption)) +
                 ListPageCell(QStringLiteral("10"), HtmlEscape(Translate(QStringLiteral("$PartsList_Pcs")))) +
                 QStringLiteral("<td>%1</td></tr>").arg(HtmlEscape(Translate(QStringLiteral("$PartsList_Note"))));
    // Summed in 64 bits, so that many large row counts cannot overflow the total.
    int64_t sum = 0;
    int32_t k = 0;
    for (const TPartRec &row : rows) {
        ++k;
        sum += row.Count;
        // The position k counts from 1 in the order the rows arrive, so they must be ordered
        // before this call. An empty note becomes a non-breaking space to keep its cell from being
        // blank.
        lines << QStringLiteral("<tr>") + ListPageCell(QStringLiteral("10"), QString::number(k)) +
                     ListPageCell(QStringLiteral("50"), ListPageField(row.Name)) +
                     ListPageCell(QStringLiteral("50"), ListPageField(row.Number)) +
                     ListPageCell(QStringLiteral("10"), QString::number(row.Count)) +
                     (row.Note.isEmpty() ? QStringLiteral("<td>&nbsp;</td>")
                                         : QStringLiteral("<td><i>%1</i></td>").arg(HtmlEscape(row.Note))) +
                     QStringLiteral("</tr>");
    }
    // The label spans the position, name and number columns, which puts the sum under the counts.
    // The trains' text and number go into one arg call, so a "%2" inside the translated text is
    // not taken for a placeholder.
    lines << QStringLiteral("<tr><td style=\"text-align: right\" colspan=\"3\"><b>%1</b></td>")
                     .arg(HtmlEscape(Translate(QStringLiteral("$PartsList_Total")))) +
                 ListPageCell(QStringLiteral("10"), QStringLiteral("<b>%1</b>").arg(sum)) +
                 QStringLiteral("<td><i>%1: %2</i></td></tr>")
                     .arg(HtmlEscape(Translate(QStringLiteral("$RTS_Trains"))), QString::number(trainCount));
    lines << QStringLiteral("</table>");
    return ListPageText(lines, ProductName, texts.LinkAddress);
}

TOutputResult WriteRollingStockPage(const QString &html, const QString &folder)
{
    return WriteFileReplacing(QDir(folder).filePath(RollingStockListPageName), html.toUtf8());
}

int32_t TrainsWithSelectedCars(const TRollingStock &stock)
{
    int32_t trains = 0;
    // A train counts once however many of its vehicles are selected.
    for (int32_t t = 0; t < stock.TrainCount(); ++t)
        if (stock.GetTrain(t)->SelectedCarCount() > 0)
            ++trains;
    return trains;
}

QString VehicleInfoText(const TRailcar &car, const TStatusUnits &units, const QString &unitCaption)
{
    using namespace RollingStockListImpl;
    QString text = BodyHint(car);
    // The name steps in both when the body has no hint and when its hint is empty in the current
    // language.
    if (text.isEmpty())
        text = SelectLanguageText(car.Name);
    return text + QStringLiteral(" <- ") + LengthText(car.TotalLength(), units) + QLatin1Char(' ') + unitCaption +
           QStringLiteral(" ->");
}

QString WheelsetInfoText(const TRollingStock &stock, const TStatusUnits &units, const QString &unitCaption)
{
    int32_t selected = 0;
    int32_t wheelsets = 0;
    // The lengths add up in single precision, as the read-out always has.
    float length = 0;
    for (int32_t t = 0; t < stock.TrainCount(); ++t)
        for (const std::unique_ptr<TRailcar> &car : stock.GetTrain(t)->Cars)
            if (car->IsSelected()) {
                ++selected;
                wheelsets += car->Params.WheelsetCount;
                // The cast rounds to single precision after every vehicle; summing in double and
                // rounding once could change the last digit shown.
                length = float(length + car->TotalLength());
            }
    if (selected == 0)
        return QString();
    QString text = TranslateFormat(QStringLiteral("$RTS_VehiclesWheelsets"), {int64_t(selected), int64_t(wheelsets)});
    // Vehicles picked from two trains form no continuous length, so the sum is shown for one train
    // only. It covers that train's selected vehicles, not the whole train: two of 100 mm out of
    // five give 200 mm.
    if (TrainsWithSelectedCars(stock) == 1)
        text += QStringLiteral(" <-- ") + RollingStockListImpl::LengthText(length, units) + QLatin1Char(' ') +
                unitCaption + QStringLiteral(" -->");
    return text;
}
