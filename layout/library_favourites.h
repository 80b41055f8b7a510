#pragma once
/** @file library_favourites.h The favourites bar above the part palette (its entries, their automatic
 *  or fixed order, "favlibs.dat") and the parts hidden from a track library's palette (the ".hid" file
 *  of each library in the data folder, hiding and showing parts again). */
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/message_box.h"

class TLibraryModel;

// ---- favourites ---------------------------------------------------------------------------------

/** Returns the full name of "favlibs.dat" in the data folder. */
QString FavouritesFileName();

/** After a library or the figures pseudo-library became current: in automatic order, puts the library
 *  just left in front of the bar, drops the one now current (and the figures while they are shown),
 *  keeps as many entries as there are slots, and asks for the bar. Nothing changes when the library
 *  did not change (the figures aside) or in fixed order with slots. */
void UpdateRecentLibsBar(TLibraryModel &model);
/** Reads the favourites file: one library file name, or "*10001" for the figures, per line, at most as
 *  many as there are slots; unknown names are dropped, and in automatic order the current library is
 *  left out. A missing or unreadable file gives no favourites. */
void LoadFavoriteLibraries(TLibraryModel &model, const QString &fileName);
/** Writes the favourites file, or deletes it when there are none; false when that did not work (the
 *  callers ignore it). */
bool SaveFavoriteLibraries(const TLibraryModel &model, const QString &fileName);
/** Removes the first entry with this value and asks for the bar. */
void RemoveFavoriteLibrary(TLibraryModel &model, int32_t entry);
/** Cuts the entries to the number of slots (after the settings lowered it) and asks for the bar. */
void ApplyFavouriteSlots(TLibraryModel &model);

/** What one favourites-bar button shows. */
struct TFavouriteButton {
    int32_t Tag = 0;   ///< the entry: a library index or FiguresPseudoLibrary
    QString Caption;   ///< "$Figures" or the library's name
    QString Hint;      ///< the library's description and " [scale]"; empty for the figures
};
/** Returns the buttons of the bar, one per entry in order (entries that name no library are left out). */
std::vector<TFavouriteButton> FavouriteButtons(const TLibraryModel &model);
/** A bar button's click (after the click has finished): the figures, or the library with notices,
 *  menu marks and start library. */
void SwitchToFavourite(TLibraryModel &model, int32_t tag);

// ---- hidden parts ---------------------------------------------------------------------------------

/** Returns the full name of a library's hidden-parts file in the data folder. */
QString HiddenItemsFileName(const QString &libraryPath);
/** Loads the current library's hidden-parts file into HiddenItems. @return whether the file exists */
bool LoadHiddenItems(TLibraryModel &model);
/** Hides the part at a palette index: its key is added and saved, and the palette asked for again.
 *  @return on any failure, with nothing changed, the error "Unable to hide this item." for the window */
std::optional<TCommandMessage> HideLibraryItem(TLibraryModel &model, int32_t partIndex);
/** Shows the hidden part at a position of HiddenItems again.
 *  @return on failure the error "Unable to show this item." for the window */
std::optional<TCommandMessage> ShowOneHiddenItem(TLibraryModel &model, int32_t position);
/** Shows every hidden part of the current library again by deleting its file.
 *  @return the error "Unable to show the hidden library items." when it cannot be deleted */
std::optional<TCommandMessage> ShowAllHiddenItems(TLibraryModel &model);

/** One entry of the unhide menu. */
struct TUnhideMenuItem {
    QString Caption;       ///< empty for the separator
    int32_t Tag = -1;      ///< the key's position; −1 shows all
    bool ShowsAll = false; ///< the click shows every hidden part
};
/** Returns the unhide menu of the hidden keys: one entry per key ("$ShowOne" with "name (number)"),
 *  which shows all when it is the only one; with more, a separator and "$ShowAll". */
std::vector<TUnhideMenuItem> UnhideMenuItems(const QStringList &hiddenItems);
