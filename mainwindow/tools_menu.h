#pragma once
/** @file tools_menu.h The two submenus of the Tools menu that follow the settings and the current library,
 *  described as plain entries that the main window turns into menu items each time the menu opens. */
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "layout/library_queries.h"

/** One entry of a rebuilt submenu. */
struct TToolsMenuEntry {
    QString Caption;
    int Tag = 0;            ///< the parts-list kind (1–3) or the index of a part in the library's list
    bool Separator = false;
    bool Toggle = false;    ///< the group-by-layers toggle (group index 1)
    bool Checked = false;   ///< the toggle's check mark
    bool operator==(const TToolsMenuEntry &) const = default;
};

/** The parts-list item: its caption and sub-items (none: the item runs the parts list directly). */
struct TPartsListMenu {
    QString Caption;
    std::vector<TToolsMenuEntry> Entries;
};

/** What the parts-list item is built from. */
struct TPartsListMenuInput {
    bool TrainMode = false;
    QString SectionTitle;          ///< the settings window's parts-list section title
    QStringList ContentsEntries;   ///< the entries of the parts-list contents box, index 0 "ask"
    QString GroupCaption;          ///< the caption of the group-by-layers box
    int ContentsSetting = 0;       ///< the parts-list contents setting
    bool GroupSetting = false;     ///< the setting that groups the list by layers
    std::optional<bool> RememberedGroup; ///< the toggle's check mark before the rebuild, when there was one
};

/** Builds the parts-list item: in train mode no sub-items and no new caption; with contents 0 the three
 *  kinds, a separator and the group toggle; otherwise the caption names the chosen kind after "  >  ". */
TPartsListMenu BuildPartsListMenu(const TPartsListMenuInput &input);

/** Builds the flexible-track conversion entries: none without a selection, else one per plain flexible
 *  part of the library, "producer [scale] name (#number)", its Tag the part's index. */
std::vector<TToolsMenuEntry> BuildFlexConversionMenu(const TLibraryParts &parts, bool anySelected);
