/*
 * Turns the list of loaded libraries into a menu tree, flat or grouped by producer or scale, and
 * then marks the current entry in it. Building collects library indexes under sorted keys, turns
 * the groups into submenus and appends the figures entry for the "lib" extension. An item's Tag is
 * its index in the library list, so a menu matches just the list it was built from and has to be
 * rebuilt when that list changes order. Marking is a separate pass that can be repeated on a built
 * menu.
 */
#include "layout/library_menu.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "foundation/library_routines.h"
#include "foundation/translation.h"

namespace LibraryMenuImpl {

TLibraryMenuItem LibraryItem(const TLibraries &libraries, size_t index)
{
    TLibraryMenuItem item;
    item.Kind = TLibraryMenuItem::TKind::Library;
    item.Caption = LibraryMenuCaption(libraries[index]);
    item.Tag = int32_t(index);
    return item;
}

TLibraryMenuItem Separator()
{
    TLibraryMenuItem item;
    item.Kind = TLibraryMenuItem::TKind::Separator;
    return item;
}

bool Broken(const TLibrary &library)
{
    return library.LibType == QChar(TLibraryType::Broken);
}

// Ignores case first and falls back to an exact comparison on a tie, so "Abc" and "abc" stay two
// separate keys that sort next to each other.
struct TCaseInsensitiveLess {
    bool operator()(const QString &a, const QString &b) const
    {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    }
};

// The submenus of a grouped menu, in ascending order of their keys, each caption "key (n)"; a submenu
// without visible items is made invisible.
TLibraryMenu Submenus(const std::map<QString, std::vector<size_t>, TCaseInsensitiveLess> &groups,
                      const TLibraries &libraries)
{
    TLibraryMenu menu;
    for (const auto &[key, indexes] : groups) {
        TLibraryMenuItem sub;
        sub.Kind = TLibraryMenuItem::TKind::Submenu;
        for (size_t index : indexes)
            sub.Items.push_back(LibraryItem(libraries, index));
        // The count is read after the items are filled in, so it covers just the entries in the
        // submenu: three give "key (3)".
        sub.Caption = key + QStringLiteral(" (") + QString::number(sub.Items.size()) + QLatin1Char(')');
        sub.Visible = !sub.Items.empty();
        menu.push_back(std::move(sub));
    }
    return menu;
}

// Object libraries (scale "*") go last, after a separator, under their own caption.
void MoveObjectLibsItemLast(TLibraryMenu &menu)
{
    // Recognises the group by the caption that Submenus gave it, so the "* (" here must stay in
    // step with the format there.
    const auto objects = std::find_if(menu.begin(), menu.end(), [](const TLibraryMenuItem &item) {
        return item.Kind == TLibraryMenuItem::TKind::Submenu && item.Caption.startsWith(QLatin1String("* ("));
    });
    if (objects == menu.end())
        return;
    // Moved out before the erase, which destroys the element and invalidates the iterator.
    TLibraryMenuItem item = std::move(*objects);
    menu.erase(objects);
    // Dropping the star keeps the count: "* (3)" becomes the translated text followed by " (3)".
    item.Caption = Translate(QStringLiteral("$ObjectLibs")) + item.Caption.mid(1);
    menu.push_back(Separator());
    menu.push_back(std::move(item));
}

void ClearMarks(TLibraryMenu &menu)
{
    for (TLibraryMenuItem &item : menu) {
        item.Default = false;
        item.Checked = false;
        ClearMarks(item.Items);
    }
}

} // namespace LibraryMenuImpl

QString LibraryMenuCaption(const TLibrary &library)
{
    // With name "A", description "B" and scale name "1/87" the result is "A -> B [1/87]"; an empty
    // description or scale name drops its part.
    QString caption = LibraryDisplayName(library);
    if (!library.Description.isEmpty())
        caption += QStringLiteral(" -> ") + SelectLanguageText(library.Description);
    if (!library.ScaleName.isEmpty())
        caption += QStringLiteral(" [") + library.ScaleName + QLatin1Char(']');
    return caption;
}

bool IsLibraryScaleHidden(const TLibrary &library, const QStringList &hiddenScales)
{
    return hiddenScales.contains(LibraryScaleText(library.ScaleName, library.Scale));
}

TLibraryMenu BuildLibraryMenu(const TLibraries &libraries, TLibraryMenuSort sort, const QStringList &hiddenScales,
                              const QString &extension)
{
    using namespace LibraryMenuImpl;
    TLibraryMenu menu;
    if (sort == TLibraryMenuSort::None) {
        for (size_t i = 0; i < libraries.size(); ++i) {
            if (Broken(libraries[i]))
                continue;
            TLibraryMenuItem item = LibraryItem(libraries, i);
            // A hidden scale keeps its item in the flat menu, merely invisible, whereas a broken
            // library gets none.
            item.Visible = !IsLibraryScaleHidden(libraries[i], hiddenScales);
            menu.push_back(std::move(item));
        }
    } else {
        std::map<QString, std::vector<size_t>, TCaseInsensitiveLess> groups;
        // A library that names no producer (a user's own, often) has no submenu to go in: it follows the
        // producers' submenus as an item of its own, so that it can still be chosen.
        TLibraryMenu unnamed;
        for (size_t i = 0; i < libraries.size(); ++i) {
            const TLibrary &library = libraries[i];
            if (Broken(library))
                continue;
            const bool hidden = IsLibraryScaleHidden(library, hiddenScales);
            if (sort == TLibraryMenuSort::ByProducer) {
                if (library.Producer.isEmpty()) {
                    TLibraryMenuItem item = LibraryItem(libraries, i);
                    item.Visible = !hidden;
                    unnamed.push_back(std::move(item));
                    continue;
                }
                // Looked up before the hidden test on purpose of the result: a producer whose
                // libraries are all hidden still gets a group, which Submenus turns into an
                // invisible "name (0)".
                std::vector<size_t> &group = groups[library.Producer];
                if (!hidden)
                    group.push_back(i);
            } else if (library.ScaleName == QLatin1String("*")) {
                // Object libraries are listed here even when their scale is among the hidden ones.
                groups[QStringLiteral("*")].push_back(i);
            } else if (library.ScaleName != QLatin1String("?") && !hidden) {
                // Uses the same text as the hidden-scale test; a library with scale name "?" gets
                // no entry in this grouping.
                groups[LibraryScaleText(library.ScaleName, library.Scale)].push_back(i);
            }
        }
        menu = Submenus(groups, libraries);
        menu.insert(menu.end(), std::make_move_iterator(unnamed.begin()), std::make_move_iterator(unnamed.end()));
        if (extension == QLatin1String("lib") && !menu.empty())
            MoveObjectLibsItemLast(menu);
    }
    if (extension == QLatin1String("lib")) {
        // Has to be appended last, because CheckCurrentLibrary looks for the figures entry at the
        // back of the menu.
        menu.push_back(Separator());
        TLibraryMenuItem figures;
        figures.Kind = TLibraryMenuItem::TKind::Figures;
        figures.Caption = Translate(QStringLiteral("$Figures"));
        figures.Tag = FiguresPseudoLibrary;
        menu.push_back(std::move(figures));
    }
    return menu;
}

void CheckCurrentLibrary(TLibraryMenu &menu, TLibraryMenuSort sort, int32_t currentLibrary, bool figuresTabActive)
{
    using namespace LibraryMenuImpl;
    const bool grouped = sort != TLibraryMenuSort::None;
    // Old marks go first, since the loop below sets a submenu's Default but does not reset it.
    ClearMarks(menu);
    for (TLibraryMenuItem &item : menu) {
        // Also reached in a grouped menu, for libraries without a producer, which lie at the top
        // level.
        if (item.Kind == TLibraryMenuItem::TKind::Library) {
            const bool current = item.Tag == currentLibrary;
            item.Checked = current;
            item.Default = current;
        } else if (item.Kind == TLibraryMenuItem::TKind::Submenu) {
            for (TLibraryMenuItem &sub : item.Items) {
                const bool current = sub.Tag == currentLibrary;
                sub.Checked = current;
                sub.Default = current;
                if (current)
                    item.Default = true;
            }
        }
    }
    // The figures count as current only when no library is chosen and their tab is active; in a
    // grouped menu they become the default without a check mark.
    if (currentLibrary == -1 && figuresTabActive && !menu.empty() &&
        menu.back().Kind == TLibraryMenuItem::TKind::Figures) {
        menu.back().Default = true;
        if (!grouped)
            menu.back().Checked = true;
    }
}
