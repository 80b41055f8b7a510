#pragma once
/** @file rolling_stock_list.h The rolling-stock list: every distinct vehicle on the layout counted in rows
 *  and written as an HTML page ("rslist.html"), and the message panel's texts for selected vehicles
 *  (one vehicle's description, or the count, wheelsets and length of several). */
#include <cstdint>

#include <QString>

#include "mainwindow/output_files.h"
#include "mainwindow/parts_list.h"
#include "mainwindow/status_texts.h"

class TRailcar;
class TRollingStock;

/** The name of the page in its folder. */
inline const QString RollingStockListPageName = QStringLiteral("rslist.html");

/** Returns the rows of the list: every train in order and every vehicle in train order, one row per shown
 *  name and part number (both compared exactly), counted; then ordered by OrderRollingStockRows. The
 *  name is the vehicle's name in the interface language, the note its body's first hint likewise. */
TPartsList CollectRollingStockRows(const TRollingStock &stock);

/** Orders rows by name in ascending UTF-8 byte order, by selection: each position in turn takes the first
 *  smallest non-empty name from the rows after it. A row with an empty name never moves forward, so rows
 *  with equal names may change their order. */
void OrderRollingStockRows(TPartsList &rows);

/** The texts of the page besides the rows. */
struct TRollingStockPageTexts {
    QString PlanFileName;  ///< the plan's full file name; empty for an unsaved plan
    QString Caption;       ///< the parts-list command's caption without its first "&"
    QString NameCaption = QStringLiteral("Name");     ///< heads the name column
    QString NumberCaption = QStringLiteral("Number"); ///< heads the number column
    QString LinkAddress;   ///< the maker's page the footer links to; empty: no link
};

/** Builds the page: the title and heading from the plan's file name (without folder) or "Kavroplan Pyxo",
 *  one table line per row with its position, name, number, count and note, the total of the counts with
 *  the number of trains, and the footer. Every name, number and note is escaped. */
QString BuildRollingStockPage(const TPartsList &rows, int32_t trainCount, const TRollingStockPageTexts &texts);

/** Writes the page into the folder as "rslist.html" (UTF-8), replacing an older one. */
TOutputResult WriteRollingStockPage(const QString &html, const QString &folder);

/** Returns the number of trains that hold at least one selected vehicle. */
int32_t TrainsWithSelectedCars(const TRollingStock &stock);

/** Returns the information panel's text of one vehicle: its body's first hint in the interface language
 *  (its name when there is none) and its total length in the display unit, "<- 123.4 mm ->".
 *  @param unitCaption the display unit's name as the rulers' corner shows it */
QString VehicleInfoText(const TRailcar &car, const TStatusUnits &units, const QString &unitCaption);

/** Returns the message panel's text for the selected vehicles: their count and wheelsets, and, when they
 *  all belong to one train, their summed total length in the display unit ("%.1f" in millimetres, "%.2f"
 *  in inches). Empty with no vehicle selected. */
QString WheelsetInfoText(const TRollingStock &stock, const TStatusUnits &units, const QString &unitCaption);
