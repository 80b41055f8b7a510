/*
 * Finds the rolling stock libraries in a shipped and a user folder, reads their vehicles into the
 * library model, and sorts those vehicles into menu entries by library, type, region or
 * administration. Loading runs from folder scan to reading to handing the result to the model,
 * with rejected files collected by path along the way. The link between the two halves is the
 * vehicle's colour, which holds the index of its library in the list of those that loaded. Build
 * must run before the grouping's queries, since they answer from the keys and names it stores, and
 * the tags it puts in the entries are what those queries expect back.
 */
#include "simulation/rolling_stock_libraries.h"

#include <algorithm>

#include <QFileInfo>

#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "platform/paths.h"

namespace RollingStockLibrariesImpl {

// The name a library is shown by in the menu and the name label: its name in the current language, or
// its file name without folder and extension.
QString LibraryShownName(const TLibrary &library)
{
    // An empty name falls back to the file name up to its last dot, so a path ending in
    // "set.v2.ext" shows as "set.v2".
    const QString name = SelectLanguageText(library.Name);
    return name.isEmpty() ? QFileInfo(library.Path).completeBaseName() : name;
}

// The caption of a library's menu entry: its name, its description after the separator, and its scale
// name in brackets ("?" when the header has none).
QString LibraryCaption(const TLibrary &library)
{
    // For example, the name "Freight", the description "Wagons" and the scale name "H0" give
    // "Freight - Wagons [H0]"; an empty description or scale name drops its part together with the
    // separator or brackets.
    QString caption = LibraryShownName(library);
    if (!library.Description.isEmpty())
        caption += StockCaptionSeparator() + SelectLanguageText(library.Description);
    if (!library.ScaleName.isEmpty())
        caption += QStringLiteral(" [") + library.ScaleName + QLatin1Char(']');
    return caption;
}

// "name (code)", as the label shows a region or an administration.
QString NameWithCode(const QString &token)
{
    const TCodeName split = SplitCodeName(token);
    return split.Name + QStringLiteral(" (") + split.Code + QLatin1Char(')');
}

// The type captions of the type grouping, by tag.
QString TypeCaption(int32_t tag)
{
    // The order of the keys must follow the tags in TypeMatches, or an entry would list vehicles
    // of another type than its caption says.
    static const char *const keys[] = {"$RTS_Locos", "$RTS_Cars", "$RTS_Railcars"};
    return tag >= 0 && tag < 3 ? Translate(QString::fromLatin1(keys[tag])) : QString();
}

// Only the first letter of the type decides, and its case matters. A vehicle with an empty type
// matches no tag, so it appears under none of the type entries.
bool TypeMatches(const QString &type, int32_t tag)
{
    switch (tag) {
    case 0: return type.startsWith(QLatin1Char('L'));
    case 1: return type.startsWith(QLatin1Char('C'));
    case 2: return type.startsWith(QChar(VehicleTypeRailcar));
    default: return false;
    }
}

} // namespace RollingStockLibrariesImpl

// The subfolder is appended without a separator in front, so DataExtFolder() has to end with one.
QString RollingStockFolder()
{
    return DataExtFolder() + QStringLiteral("Pyxo/");
}

QString ShippedRollingStockFolder()
{
    return ProgramFolder() + QStringLiteral("ext/Pyxo/");
}

TLibraries DiscoverRollingStockLibraries(const QString &userFolder, const QString &shippedFolder,
                                         TLibraryScanNotes &notes)
{
    // The shipped folder is scanned first so that the user's files can then be laid over its
    // result. An abort requested during this scan returns what it found and leaves the user folder
    // unread.
    TLibraries libraries = ScanLibraryFolder(shippedFolder, RollingStockExtension, notes);
    if (notes.AbortRequested)
        return libraries;
    // A user's file replaces the shipped one of the same name whatever its date: the shipped files are
    // made when the program is built, so they would always look newer.
    for (TLibrary &own : ScanLibraryFolder(userFolder, RollingStockExtension, notes)) {
        const auto same = std::find_if(libraries.begin(), libraries.end(), [&](const TLibrary &shipped) {
            return LibraryFileName(shipped) == LibraryFileName(own);
        });
        // Replacing in place keeps the library's position in the list, and so in the menu; a file
        // with a new name goes to the end.
        if (same != libraries.end())
            *same = std::move(own);
        else
            libraries.push_back(std::move(own));
    }
    return libraries;
}

// All three signs must hold together: a library that merely has "?" as its scale name, or no
// producer, is still read.
bool RollingStockLibraryRefused(const TLibrary &library)
{
    return library.ScaleName == QLatin1String("?") && library.Producer.isEmpty() &&
           library.LibType == QChar(TLibraryType::Broken);
}

TRollingStockRead ReadRollingStockLibraries(const TLibraries &libraries)
{
    TRollingStockRead read;
    for (const TLibrary &library : libraries) {
        // The vector belongs to one pass of the loop, so whatever a failed read put into it is
        // dropped with the library.
        std::vector<std::unique_ptr<TRail>> vehicles;
        if (RollingStockLibraryRefused(library) || !ReadLibraryParts(library, vehicles)) {
            read.LeftOut.append(library.Path);
            continue;
        }
        // A vehicle's colour names its library, which the grouping by library and the palette read.
        const TColor index = TColor(read.Libraries.size());
        TLibrary &kept = read.Libraries.emplace_back(library);
        // The count copied from the scan is replaced by the number of vehicles actually read.
        kept.VehicleCount = 0;
        for (std::unique_ptr<TRail> &vehicle : vehicles) {
            vehicle->SetColor(index);
            ++kept.VehicleCount;
            read.Vehicles.push_back(std::move(vehicle));
        }
    }
    return read;
}

QStringList LoadRollingStockLibraries(TLibraryModel &model, const QString &userFolder, const QString &shippedFolder)
{
    // The listener is told to clear the name, the tooltip and the palette before the parts are
    // freed, while the vehicles they may refer to still exist.
    model.Listener().LibraryNameChanged(QString());
    model.Listener().ShowLibraryTooltip(-1);
    model.Listener().PaletteCleared();
    model.FreeLibraryParts();
    model.CurrentLibrary = -1;

    TLibraryScanNotes notes;
    TRollingStockRead read = ReadRollingStockLibraries(DiscoverRollingStockLibraries(userFolder, shippedFolder, notes));
    // The libraries and the vehicles must be replaced as a pair, because the vehicles' colours are
    // indexes into this very list.
    model.Libraries = std::move(read.Libraries);
    model.Extension = RollingStockExtension;
    model.LibraryParts = std::move(read.Vehicles);
    // One broken file leaves only itself out: the shipped vehicles and the user's other libraries load.
    if (!read.LeftOut.isEmpty()) {
        QString text = Translate(QStringLiteral("$RTS_CannotLoadLibrary"));
        for (const QString &path : std::as_const(read.LeftOut))
            text += QLatin1Char('\n') + path;
        ShowMessageEx(text, TMsgDlgType::mtError, ButtonBit(TMsgDlgBtn::mbOK));
    }
    // With nothing loaded, CurrentLibrary stays -1 and the palette stays cleared.
    if (!model.Libraries.empty()) {
        model.CurrentLibrary = 0;
        model.Listener().PaletteChanged();
    }
    return read.LeftOut;
}

// The category comes from the first accessory of group 0, whose Kind holds type, administration
// and region separated by '^'. "L^A=Alpha^B=Beta" gives type "L", administration "A=Alpha" and
// region "B=Beta". Missing tokens, like a missing group or accessory, leave their fields empty.
TVehicleCategory VehicleCategory(const TRail &vehicle)
{
    TVehicleCategory category;
    if (vehicle.AccessoryGroupCount() == 0)
        return category;
    const TRailAccessories group = vehicle.GetAccessoryGroup(0);
    if (group.empty())
        return category;
    const QStringList tokens = group.front().Kind.split(QLatin1Char('^'));
    category.Type = tokens.value(0);
    category.Administration = tokens.value(1);
    category.Region = tokens.value(2);
    return category;
}

TCodeName SplitCodeName(const QString &token)
{
    // The split is at the first '=', so "a=b=c" gives "a" and "b=c".
    const qsizetype eq = token.indexOf(QLatin1Char('='));
    if (eq < 0)
        return TCodeName{QString(), token};
    return TCodeName{token.left(eq), token.mid(eq + 1)};
}

QString StockCaptionSeparator()
{
    return QStringLiteral(" - ");
}

QString StockLibraryCaption(const TLibrary &library)
{
    return RollingStockLibrariesImpl::LibraryCaption(library);
}

void TRollingStockGroups::Build(int32_t grouping, const TLibraries &libraries,
                                const std::vector<std::unique_ptr<TRail>> &vehicles)
{
    using namespace RollingStockLibrariesImpl;
    // A grouping outside the known range falls back to grouping by library.
    Group = grouping >= vgLibraries && grouping <= vgAll ? grouping : vgLibraries;
    Items.clear();
    Groups.clear();
    LibraryNames.clear();
    Vehicles.clear();
    // Without a library there is no menu at all, whatever the grouping.
    if (libraries.empty())
        return;
    for (const TLibrary &library : libraries)
        LibraryNames.append(LibraryShownName(library));
    // The keys are stored in the order of the vehicles passed in, so an index from VehiclesShown
    // is also an index into that list. It holds until the list changes, after which Build must run
    // again.
    Vehicles.reserve(vehicles.size());
    for (const std::unique_ptr<TRail> &vehicle : vehicles)
        Vehicles.push_back(TVehicleKey{int32_t(vehicle->Color), VehicleCategory(*vehicle)});

    switch (Group) {
    case vgLibraries:
        for (size_t i = 0; i < libraries.size(); ++i)
            Items.push_back(TStockMenuEntry{LibraryCaption(libraries[i]), int32_t(i)});
        break;
    case vgTypes: {
        // The railcar entry, tag 2, is offered only when some vehicle would appear under it; the
        // other two are there even when empty.
        const bool railcars = std::any_of(Vehicles.begin(), Vehicles.end(), [](const TVehicleKey &v) {
            return TypeMatches(v.Category.Type, 2);
        });
        for (int32_t tag = 0; tag < (railcars ? 3 : 2); ++tag)
            Items.push_back(TStockMenuEntry{TypeCaption(tag), tag});
        break;
    }
    case vgRegions:
    case vgAdministrations: {
        // A sorted list that ignores letter case: the first spelling of a token stands for all of them.
        for (const TVehicleKey &v : Vehicles) {
            const QString &token = Group == vgRegions ? v.Category.Region : v.Category.Administration;
            // Inserting at the lower bound keeps the list sorted while it grows, which the next
            // search relies on. Tokens "b=Beta", "a=Alpha", "B=Beta" leave "a=Alpha", "b=Beta":
            // the third finds its equal and is not inserted.
            const auto at = std::lower_bound(Groups.begin(), Groups.end(), token, [](const QString &a, const QString &b) {
                return QString::compare(a, b, Qt::CaseInsensitive) < 0;
            });
            if (at == Groups.end() || QString::compare(*at, token, Qt::CaseInsensitive) != 0)
                Groups.insert(at, token);
        }
        for (qsizetype i = 0; i < Groups.size(); ++i) {
            const TCodeName split = SplitCodeName(Groups.at(i));
            const QString caption = Group == vgRegions ? split.Code + StockCaptionSeparator() + split.Name
                                                       : NameWithCode(Groups.at(i));
            // The tag is the token's index in Groups, so entries may be made only once the list is
            // complete; a later insertion would shift the indexes.
            Items.push_back(TStockMenuEntry{caption, int32_t(i)});
        }
        break;
    }
    default:
        break;
    }
}

// The vehicle index is not checked and must be within the keys stored by Build. Under the grouping
// of all vehicles the tag is ignored and everything matches.
bool TRollingStockGroups::Matches(int32_t vehicle, int32_t tag) const
{
    const TVehicleKey &v = Vehicles[size_t(vehicle)];
    switch (Group) {
    case vgLibraries: return v.Library == tag;
    case vgTypes: return RollingStockLibrariesImpl::TypeMatches(v.Category.Type, tag);
    case vgRegions: return tag >= 0 && tag < Groups.size() && v.Category.Region == Groups.at(tag);
    case vgAdministrations: return tag >= 0 && tag < Groups.size() && v.Category.Administration == Groups.at(tag);
    default: return true;
    }
}

std::vector<int32_t> TRollingStockGroups::VehiclesShown(int32_t tag) const
{
    std::vector<int32_t> shown;
    // LibraryNames gets one name per library, so an empty list means that Build found no libraries
    // or has not run.
    if (LibraryNames.isEmpty())
        return shown;
    for (int32_t i = 0; i < int32_t(Vehicles.size()); ++i)
        if (Matches(i, tag))
            shown.push_back(i);
    return shown;
}

QString TRollingStockGroups::NameLabel(int32_t tag) const
{
    using namespace RollingStockLibrariesImpl;
    if (LibraryNames.isEmpty())
        return QString();
    switch (Group) {
    // A tag outside the list gives an empty label.
    case vgLibraries: return LibraryNames.value(tag);
    case vgTypes: return TypeCaption(tag);
    case vgRegions:
    case vgAdministrations: return tag >= 0 && tag < Groups.size() ? NameWithCode(Groups.at(tag)) : QString();
    default: return Translate(QStringLiteral("$RTS_AllVehicles"));
    }
}
