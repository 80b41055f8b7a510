#pragma once
/** @file library_menu.h The Libraries menu as a tree of items: one item per library, flat or grouped by
 *  producer or by scale, the object libraries last, the figures item at the end, and the check and
 *  default marks of the current library. The window builds its menu from this tree. */
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "layout/track_libraries.h"

/** The entry that stands for the figures pseudo-library in favourites and in PreviousLibrary. */
inline constexpr int32_t FiguresPseudoLibrary = 10001;

/** Orders of the Libraries menu (the settings' LibSort). */
enum class TLibraryMenuSort : uint8_t { None = 0, ByProducer = 1, ByScale = 2 };

/** One entry of the Libraries menu. */
struct TLibraryMenuItem {
    enum class TKind : uint8_t {
        Library,   ///< selects the library whose index is Tag
        Submenu,   ///< holds Items
        Separator,
        Figures    ///< shows the figures pseudo-library
    };
    TKind Kind = TKind::Library;
    QString Caption;
    int32_t Tag = -1;      ///< the library index of a library item
    bool Visible = true;
    bool Checked = false;  ///< the check mark
    bool Default = false;  ///< the default (bold) mark
    std::vector<TLibraryMenuItem> Items; ///< a submenu's entries
};
using TLibraryMenu = std::vector<TLibraryMenuItem>;

/** Returns the caption of a library's menu item: its shown name, " -> " and the description when set,
 *  " [" scale name "]" when set. */
QString LibraryMenuCaption(const TLibrary &library);
/** Returns whether a library's scale is hidden: its scale text (LibraryScaleText) is in the list. */
bool IsLibraryScaleHidden(const TLibrary &library, const QStringList &hiddenScales);

/**
 * Builds the Libraries menu of a table. Libraries whose header could not be read get no item. Grouped
 * by producer, each non-empty producer gets a submenu "producer (n)" of its libraries, hidden scales
 * left out, and the libraries naming no producer follow the submenus as items (hidden scales made
 * invisible); grouped by scale, each scale text (or "*") a submenu "key (n)"; submenus are in ascending
 * text order (letter case ignored), and for "lib" files the "*" submenu is renamed "$ObjectLibs" and
 * moved last, after a separator. Flat, the items follow the table, hidden scales made invisible. For
 * "lib" files a separator and the "$Figures" item end the menu.
 */
TLibraryMenu BuildLibraryMenu(const TLibraries &libraries, TLibraryMenuSort sort, const QStringList &hiddenScales,
                              const QString &extension);

/** Sets the check and default marks for the current library (−1 none) and the figures pseudo-library:
 *  grouped, every default mark goes and the current item is checked and made default with its
 *  submenu; flat, only the current item keeps both marks. With no current library and the figures
 *  shown, the figures item is made default (and, flat, checked). */
void CheckCurrentLibrary(TLibraryMenu &menu, TLibraryMenuSort sort, int32_t currentLibrary, bool figuresTabActive);
