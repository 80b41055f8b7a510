/*
 * Turns settings and library contents into plain menu entries without touching any widget. Both
 * functions build their result afresh from their arguments and keep no state, and an empty entry
 * list means there is no submenu to show.
 */
#include "mainwindow/tools_menu.h"

#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/stretch_rail.h"

TPartsListMenu BuildPartsListMenu(const TPartsListMenuInput &input)
{
    TPartsListMenu menu;
    if (input.TrainMode)
        return menu;
    menu.Caption = input.SectionTitle;
    if (input.ContentsSetting != 0) {
        // An index outside the list yields an empty string from value(), not a failure.
        menu.Caption += QStringLiteral("  >  ") + input.ContentsEntries.value(input.ContentsSetting);
        return menu;
    }
    for (int kind = 1; kind <= 3; ++kind)
        menu.Entries.push_back({input.ContentsEntries.value(kind), kind, false, false, false});
    menu.Entries.push_back({QStringLiteral("-"), 0, true, false, false});
    // The mark remembered from before the rebuild wins over the setting, even when it is false.
    menu.Entries.push_back({input.GroupCaption, 0, false, true, input.RememberedGroup.value_or(input.GroupSetting)});
    return menu;
}

std::vector<TToolsMenuEntry> BuildFlexConversionMenu(const TLibraryParts &parts, bool anySelected)
{
    std::vector<TToolsMenuEntry> entries;
    if (!anySelected)
        return entries;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TRail *part = parts[i].get();
        if (!part || !dynamic_cast<const TFlexRail *>(part) || dynamic_cast<const TFlexPath *>(part) ||
            dynamic_cast<const TStretchRail *>(part) || dynamic_cast<const TRampRail *>(part))
            continue;
        TToolsMenuEntry entry;
        entry.Caption = part->Metrics.Producer + QStringLiteral(" [") + part->Metrics.ScaleName + QStringLiteral("] ") +
                        part->Name + QStringLiteral(" (#") + part->PartNumber + QLatin1Char(')');
        // The index counts all parts, including skipped and null ones, so it can be used directly
        // on the library's list.
        entry.Tag = int(i);
        entries.push_back(entry);
    }
    return entries;
}
