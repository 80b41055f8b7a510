/*
 * Keeps the list of favourite libraries and the list of hidden parts of the current library, both
 * in the model and in text files in the data folder. In memory a favourite is an index into the
 * model's libraries or the number of the figures tab; on disk it is a file name or a starred
 * number, so that it survives a change in the libraries' order. Hidden parts are changed on disk
 * first and in the model only after that worked. Most changes end by telling the model's listener,
 * which is how the display learns of them.
 */
#include "layout/library_favourites.h"

#include <algorithm>
#include <optional>

#include <QFile>

#include "foundation/library_routines.h"
#include "platform/file_reading.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "platform/file_writing.h"

namespace LibraryFavouritesImpl {

int32_t SlotCount()
{
    // Whatever the settings hold, the result lies within 0 to 10, so it can be used as a size
    // without further checks.
    return std::clamp(Settings.FavSlots, 0, 10);
}

bool FixedOrder()
{
    return Settings.FavOrder == 1;
}

void RemoveFirstFrom(TIntArray &entries, size_t from, int32_t value)
{
    // The start is capped at the list's size, so an empty or short list is searched from its end
    // and nothing is removed. At most one entry goes, even if the value occurs twice.
    const auto found = std::find(entries.begin() + std::min(from, entries.size()), entries.end(), value);
    if (found != entries.end())
        entries.erase(found);
}

// Writes lines with CR LF ends to a file, whole or not at all as far as the file system allows.
bool WriteLines(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += (line + QStringLiteral("\r\n")).toUtf8();
    return WriteFileAtomically(fileName, bytes).Ok();
}

// The lines of a small text file; none when it cannot be read or is too large to be one.
std::optional<QStringList> ReadLines(const QString &fileName)
{
    const TFileReadResult read = ReadRegularFile(fileName, 16 * 1024 * 1024);
    if (!read.Ok())
        return std::nullopt;
    QStringList lines = QString::fromUtf8(read.Bytes).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The line end after the last line leaves an empty piece: "A", "B" as written by WriteLines
    // split into "A", "B" and "". Only that one piece is dropped, so empty lines before it stay,
    // and an empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace LibraryFavouritesImpl

QString FavouritesFileName()
{
    return GetDataFolder() + QStringLiteral("favlibs.dat");
}

void UpdateRecentLibsBar(TLibraryModel &model)
{
    using namespace LibraryFavouritesImpl;
    // Outside the figures tab there is nothing to record until the user has moved from one library
    // to a different one.
    if (!model.FiguresTabActive &&
        (model.CurrentLibrary == model.PreviousLibrary || model.PreviousLibrary == -1))
        return;
    const int32_t slotCount = SlotCount();
    // A fixed list is not reordered by use. With no slots the code goes on, so that the list is
    // emptied in either order setting.
    if (FixedOrder() && slotCount >= 1)
        return;
    if (slotCount == 0) {
        model.FavoriteLibs.clear();
        model.Listener().FavouritesChanged();
        return;
    }
    TIntArray &entries = model.FavoriteLibs;
    // Holds the front place with -1 while duplicates are removed from index 1 on. With 3 slots,
    // entries 4, 7, 2, current library 7 and previous library 5, the list becomes -1, 4, 7, 2,
    // then -1, 4, 2, and finally 5, 4, 2.
    entries.insert(entries.begin(), -1);
    RemoveFirstFrom(entries, 1, model.CurrentLibrary);
    RemoveFirstFrom(entries, 1, model.PreviousLibrary);
    if (model.FiguresTabActive)
        RemoveFirstFrom(entries, 1, FiguresPseudoLibrary);
    // Cutting drops the entries at the end, the ones used longest ago. At least one slot is left
    // here, so index 0 exists below.
    if (int32_t(entries.size()) > slotCount)
        entries.resize(size_t(slotCount));
    entries[0] = model.PreviousLibrary;
    model.Listener().FavouritesChanged();
}

void LoadFavoriteLibraries(TLibraryModel &model, const QString &fileName)
{
    using namespace LibraryFavouritesImpl;
    model.FavoriteLibs.clear();
    const std::optional<QStringList> lines = ReadLines(fileName);
    if (!lines)
        return;
    const int32_t slotCount = SlotCount();
    // The limit counts lines of the file, not entries taken: a line that matches no library still
    // uses up one of the slots.
    for (int32_t i = 0; i < slotCount && i < lines->size(); ++i) {
        const QString &line = lines->at(i);
        if (line.startsWith(QLatin1Char('*'))) {
            // A starred line that is not a number, or is another number, is skipped.
            if (TryStrToInt(line.mid(1)) == FiguresPseudoLibrary)
                model.FavoriteLibs.push_back(FiguresPseudoLibrary);
            continue;
        }
        // A library whose header could not be read is left out here as in the menu.
        for (size_t index = 0; index < model.Libraries.size(); ++index)
            if (LibraryFileName(model.Libraries[index]) == line &&
                model.Libraries[index].LibType != QChar(TLibraryType::Broken)) {
                // In the order by use the current library is left out, as UpdateRecentLibsBar does
                // too. CurrentLibrary and the list of libraries therefore have to be set before
                // loading.
                if (FixedOrder() || int32_t(index) != model.CurrentLibrary)
                    model.FavoriteLibs.push_back(int32_t(index));
                break;
            }
    }
}

bool SaveFavoriteLibraries(const TLibraryModel &model, const QString &fileName)
{
    using namespace LibraryFavouritesImpl;
    // An empty list is stored as no file at all; a file that is already missing counts as success.
    if (model.FavoriteLibs.empty())
        return !QFile::exists(fileName) || QFile::remove(fileName);
    QStringList lines;
    for (int32_t entry : model.FavoriteLibs) {
        if (entry >= 10000)
            lines.append(QLatin1Char('*') + QString::number(entry));
        else if (const TLibrary *library = model.LibraryAt(entry))
            lines.append(LibraryFileName(*library));
    }
    return WriteLines(fileName, lines);
}

void RemoveFavoriteLibrary(TLibraryModel &model, int32_t entry)
{
    LibraryFavouritesImpl::RemoveFirstFrom(model.FavoriteLibs, 0, entry);
    model.Listener().FavouritesChanged();
}

void ApplyFavouriteSlots(TLibraryModel &model)
{
    const int32_t slotCount = LibraryFavouritesImpl::SlotCount();
    // Fewer slots cut the list from its end; more slots add nothing by themselves.
    if (int32_t(model.FavoriteLibs.size()) > slotCount)
        model.FavoriteLibs.resize(size_t(slotCount));
    model.Listener().FavouritesChanged();
}

std::vector<TFavouriteButton> FavouriteButtons(const TLibraryModel &model)
{
    std::vector<TFavouriteButton> buttons;
    for (int32_t entry : model.FavoriteLibs) {
        TFavouriteButton button;
        // The tag is the entry itself, which SwitchToFavourite takes back to choose between the
        // figures tab and a library.
        button.Tag = entry;
        if (entry == FiguresPseudoLibrary) {
            button.Caption = Translate(QStringLiteral("$Figures"));
        } else if (const TLibrary *library = model.LibraryAt(entry)) {
            button.Caption = SelectLanguageText(library->Name);
            button.Hint = SelectLanguageText(library->Description);
            // A scale of "*" is not shown, and an empty description stays empty. "Points" with
            // scale "H0" becomes "Points [H0]".
            if (!button.Hint.isEmpty() && library->ScaleName != QLatin1String("*"))
                button.Hint += QStringLiteral(" [") + library->ScaleName + QLatin1Char(']');
        } else {
            continue;
        }
        buttons.push_back(button);
    }
    return buttons;
}

void SwitchToFavourite(TLibraryModel &model, int32_t tag)
{
    if (tag == FiguresPseudoLibrary)
        model.ShowFiguresTab();
    else
        model.LibraryMenuItemClick(tag);
}

// ---- hidden parts ----

QString HiddenItemsFileName(const QString &libraryPath)
{
    return GetDataFolder() + HiddenListFileName(libraryPath);
}

bool LoadHiddenItems(TLibraryModel &model)
{
    model.HiddenItems.clear();
    const TLibrary *library = model.Current();
    if (!library)
        return false;
    const QString fileName = HiddenItemsFileName(library->Path);
    if (!QFile::exists(fileName))
        return false;
    if (const std::optional<QStringList> lines = LibraryFavouritesImpl::ReadLines(fileName))
        model.HiddenItems = *lines;
    // True means that the library has a list file, even if its lines could not be read and the
    // list stayed empty.
    return true;
}

std::optional<TCommandMessage> HideLibraryItem(TLibraryModel &model, int32_t partIndex)
{
    const TLibrary *library = model.Current();
    if (!library || partIndex < 0 || partIndex >= int32_t(model.LibraryParts.size())) {
        return TCommandMessage{QStringLiteral("Unable to hide this item."), TMsgDlgType::mtError};
    }
    // Works on a copy, so that a failed write leaves the model as it was and in step with the
    // file.
    QStringList items = model.HiddenItems;
    items.append(TLibraryModel::HiddenKey(*model.LibraryParts[size_t(partIndex)]));
    if (!LibraryFavouritesImpl::WriteLines(HiddenItemsFileName(library->Path), items)) {
        return TCommandMessage{QStringLiteral("Unable to hide this item."), TMsgDlgType::mtError};
    }
    model.HiddenItems = items;
    model.Listener().PaletteChanged();
    return std::nullopt;
}

std::optional<TCommandMessage> ShowOneHiddenItem(TLibraryModel &model, int32_t position)
{
    const TLibrary *library = model.Current();
    if (!library || position < 0 || position >= model.HiddenItems.size()) {
        return TCommandMessage{QStringLiteral("Unable to show this item."), TMsgDlgType::mtError};
    }
    QStringList items = model.HiddenItems;
    // The position counts in HiddenItems, as the tags from UnhideMenuItems do. Removing one shifts
    // those behind it, so a menu built before is out of date afterwards. Removing the last one
    // writes an empty file, which loads as an empty list.
    items.removeAt(position);
    if (!LibraryFavouritesImpl::WriteLines(HiddenItemsFileName(library->Path), items)) {
        return TCommandMessage{QStringLiteral("Unable to show this item."), TMsgDlgType::mtError};
    }
    model.HiddenItems = items;
    model.Listener().PaletteChanged();
    return std::nullopt;
}

std::optional<TCommandMessage> ShowAllHiddenItems(TLibraryModel &model)
{
    const TLibrary *library = model.Current();
    if (!library)
        return std::nullopt;
    const QString fileName = HiddenItemsFileName(library->Path);
    if (!QFile::exists(fileName))
        return std::nullopt;
    // The file goes first: if it cannot be removed, the model keeps its list and the parts stay
    // hidden.
    if (!QFile::remove(fileName)) {
        return TCommandMessage{QStringLiteral("Unable to show the hidden library items."), TMsgDlgType::mtError};
    }
    model.HiddenItems.clear();
    model.Listener().PaletteChanged();
    return std::nullopt;
}

std::vector<TUnhideMenuItem> UnhideMenuItems(const QStringList &hiddenItems)
{
    std::vector<TUnhideMenuItem> items;
    const QString pattern = Translate(QStringLiteral("$ShowOne")) + QLatin1Char(' ');
    for (qsizetype i = 0; i < hiddenItems.size(); ++i) {
        const QString &key = hiddenItems.at(i);
        // The key is split at its first bar: "Curve|1234" is shown as "Curve (1234)", and a key
        // without a bar gets empty brackets.
        const qsizetype bar = key.indexOf(QLatin1Char('|'));
        const QString name = bar < 0 ? key : key.left(bar);
        const QString number = bar < 0 ? QString() : key.mid(bar + 1);
        const QString argument = name + QStringLiteral(" (") + number + QLatin1Char(')');
        TUnhideMenuItem item;
        // A translation without its placeholder still names the part.
        item.Caption = pattern.contains(QLatin1Char('%')) ? FormatDelphi(pattern, {argument}, QStringLiteral("%s"))
                                                          : pattern + argument;
        item.Tag = int32_t(i);
        // A single hidden part needs no separate entry for all, so its own entry carries that
        // flag.
        item.ShowsAll = hiddenItems.size() == 1;
        items.push_back(item);
    }
    // With two or more parts, a default-made entry and the one for all follow, so 3 parts give 5
    // entries.
    if (hiddenItems.size() > 1) {
        items.push_back(TUnhideMenuItem{});
        TUnhideMenuItem all;
        all.Caption = Translate(QStringLiteral("$ShowAll"));
        all.ShowsAll = true;
        items.push_back(all);
    }
    return items;
}
