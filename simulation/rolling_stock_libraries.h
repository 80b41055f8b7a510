#pragma once
/** @file rolling_stock_libraries.h The rolling-stock libraries: the folders they are found in, loading
 *  every library's vehicles into one part list, and the five groupings the library panel offers them in
 *  (by library, by type, by region, by railway administration, all together), as a model. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "layout/track_libraries.h"
#include "track/rail.h"

class TLibraryModel;

/** File extension of rolling-stock libraries. */
inline const QString RollingStockExtension = QStringLiteral("rsl");

/** Returns the user's rolling-stock folder: "Pyxo/" in the folder beside the data folder that holds
 *  extension modules (…/Kavrolph2ext/Pyxo/). */
QString RollingStockFolder();
/** Returns the folder of the rolling stock that ships with the program: "ext/Pyxo/" in the program folder. */
QString ShippedRollingStockFolder();

/**
 * Returns the table of rolling-stock libraries: the shipped folder's files in name order, each replaced by
 * the user's file of the same name (letter case counting) when there is one, then the user's other files
 * in name order. Headers are read as track library headers are.
 */
TLibraries DiscoverRollingStockLibraries(const QString &userFolder, const QString &shippedFolder,
                                         TLibraryScanNotes &notes);

/** Returns whether a library is refused before its vehicles are read: a header that could not be read
 *  (type '!') that set neither a scale name nor a producer. */
bool RollingStockLibraryRefused(const TLibrary &library);

/** What reading the vehicles of a table gave. */
struct TRollingStockRead {
    TLibraries Libraries;                        ///< the libraries read, in table order; VehicleCount set
    std::vector<std::unique_ptr<TRail>> Vehicles;///< every library's vehicles in table order; each
                                                 ///< vehicle's Color is its library's index in Libraries
    QStringList LeftOut;                         ///< paths of the libraries refused or unreadable
};

/** Reads the vehicles of every library of the table with the library reader ("." as decimal separator).
 *  A library that is refused or cannot be read is left out of the result and listed with its path; the
 *  others are read. */
TRollingStockRead ReadRollingStockLibraries(const TLibraries &libraries);

/**
 * Loads the rolling-stock libraries into the library model in place of what it holds: the library name
 * is emptied, the balloon hidden and the palette cleared; the libraries of both folders are read; the
 * model's table and part list become the libraries read and their vehicles, the current library 0 (−1
 * with none), and the palette is asked for. Libraries left out are named, each with its path, in one
 * error message.
 * @return the paths of the libraries left out
 */
QStringList LoadRollingStockLibraries(TLibraryModel &model, const QString &userFolder = RollingStockFolder(),
                                      const QString &shippedFolder = ShippedRollingStockFolder());

/** The three category tokens of a vehicle; a token that is missing is empty. */
struct TVehicleCategory {
    QString Type;           ///< begins with "L" (locomotive), "C" (car) or VehicleTypeRailcar
    QString Administration; ///< "code=name" of the railway administration
    QString Region;         ///< "code=name" of the region or country
};

/** The type letter of railcars and multiple units (character code 204). */
inline constexpr char16_t VehicleTypeRailcar = 0x00CC;

/** Returns the category of a vehicle: the "^"-separated kind text of the first record of its first
 *  accessory group (all empty when it has none). */
TVehicleCategory VehicleCategory(const TRail &vehicle);

/** A "code=name" token split at its first "="; a token without "=" is all name. */
struct TCodeName {
    QString Code;
    QString Name;
};
TCodeName SplitCodeName(const QString &token);

/** The ways the library panel groups the vehicles (the settings' VehicleGrouping). */
enum TVehicleGrouping : int32_t {
    vgLibraries = 0,       ///< one entry per library
    vgTypes = 1,           ///< locomotives, cars and, when there are any, railcars
    vgRegions = 2,         ///< one entry per region or country
    vgAdministrations = 3, ///< one entry per railway administration
    vgAll = 4              ///< no entries: every vehicle is shown
};

/** One entry of the libraries menu: its caption and its tag, which chooses what is shown. */
struct TStockMenuEntry {
    QString Caption;
    int32_t Tag = 0;
    bool operator==(const TStockMenuEntry &) const = default;
};

/** Returns the text placed between two parts of a menu caption. */
QString StockCaptionSeparator();
/** Returns how a library is listed (its menu entry when grouped by library, the library files dialog): its
 *  name or file name, its description after the separator, its scale name in brackets. */
QString StockLibraryCaption(const TLibrary &library);

/**
 * The libraries menu of the rolling stock for one grouping, and what choosing an entry shows. It keeps
 * what it needs of the libraries and vehicles when it is built (their names and categories), so it lives
 * on as the menu does, until it is built again.
 */
class TRollingStockGroups {
public:
    /** Builds the entries of a grouping (a value outside 0–4 groups by library) for the table and its
     *  vehicles (a vehicle's Color is its library's index). With an empty table there is nothing. */
    void Build(int32_t grouping, const TLibraries &libraries, const std::vector<std::unique_ptr<TRail>> &vehicles);

    /** Returns the grouping the entries were built for. */
    int32_t Grouping() const { return Group; }
    /** Returns the menu entries in menu order (none for all vehicles together). */
    const std::vector<TStockMenuEntry> &Entries() const { return Items; }
    /** Returns the group list of the region and administration groupings: the tokens of the vehicles,
     *  sorted without regard to letter case, each spelling of a token once (the first vehicle's). */
    const QStringList &GroupList() const { return Groups; }

    /** Returns the indexes of the vehicles shown, in part-list order, for the entry with this tag (the
     *  tag is not looked at when all vehicles are shown). Regions and administrations match the group
     *  list's entry exactly, letter case counting. */
    std::vector<int32_t> VehiclesShown(int32_t tag) const;
    /** Returns the text of the library name label for the entry with this tag (for all vehicles, the
     *  all-vehicles caption). */
    QString NameLabel(int32_t tag) const;

private:
    bool Matches(int32_t vehicle, int32_t tag) const;

    struct TVehicleKey {
        int32_t Library = -1;
        TVehicleCategory Category;
    };
    int32_t Group = vgLibraries;
    std::vector<TStockMenuEntry> Items;
    QStringList Groups;
    QStringList LibraryNames;       ///< per library: its name, or its file name without the extension
    std::vector<TVehicleKey> Vehicles;
};
