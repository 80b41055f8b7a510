/*
 * Holds the library table and makes one library current, telling the panel about each step through
 * a listener that is never null. Selection goes through ChooseLibrary, which records the previous
 * choice, reads the parts with ReadLibraryParts and then sends the palette, balloon and figure
 * scale calls in a fixed order. Menu marks are not part of that path, so callers follow a
 * selection with CheckCurrentLibrary. The program's single model is created on first use and also
 * feeds the track system and file reader hooks, which must be unhooked before the model is
 * destroyed.
 */
#include "layout/library_model.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/message_box.h"
#include "platform/file_reading.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "layout/library_favourites.h"
#include "layout/library_items.h"
#include "layout/library_notices.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "platform/paths.h"
#include "track/library_piece_source.h"
#include "platform/file_writing.h"

bool ReadLibraryParts(const TLibrary &library, std::vector<std::unique_ptr<TRail>> &parts)
{
    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Library;
    options.Separator = TDecimalSeparator::Dot;
    options.LibraryMetrics = LibraryMetrics(library);
    // LibraryMetrics supplies library.Scale, which ChooseLibrary overwrites with the working scale
    // for "*" libraries. FileScale replaces it here, so a second read of such a library does not
    // start from a scale left by an earlier selection.
    options.LibraryMetrics.Scale = library.FileScale;
    options.LibraryMaskedCenterRail = library.HasCenterRail != 0 && library.MaskedCenterRail != 0;
    TPlanReadTarget target;
    try {
        const TPlanReadResult result = ReadPlanFile(library.Path, options, target);
        // Libraries are read on behalf of many windows and lists, none of which waits for a reply:
        // what the read had to say is shown here.
        ShowCommandMessages(result.Messages);
        if (!result.Ok)
            return false;
    } catch (...) {
        // Whatever stops the read leaves the library without parts; the reader has said why.
        return false;
    }
    // Pieces are gathered in a local target and handed over only now, so a read that stops halfway
    // cannot leave a mixed list.
    parts = std::move(target.Pieces);
    return true;
}

namespace LibraryModelImpl {

// Told while no panel listens (before the main window builds its panel, and in runs without windows): with
// no panel there is no menu, name, palette, balloon or favourites bar to follow the model.
class TNoLibraryListener final : public TLibraryListener {
public:
    void LibraryMenuChanged() override {}
    void LibraryNameChanged(const QString &) override {}
    void PaletteChanged() override {}
    void PaletteCleared() override {}
    void ShowLibraryTooltip(int32_t) override {}
    void FavouritesChanged() override {}
    void FigureScaleChanged(double) override {}
    void FiguresTabShown() override {}
    void PartUsed(const QString &) override {}
    void UsedMarksCleared() override {}
    void PartUnused(const QString &) override {}
};

// Lets Listener() return a reference in every case, so the model's methods tell the panel without
// testing for null.
TNoLibraryListener SilentListener;

// The installed libraries as the mirror-counterpart fetches see them.
class TModelFileReader : public TLibraryFileReader {
public:
    // Keeps a reference to the model, not a copy of its table, so it sees later discoveries but
    // must not be used after the model is gone.
    explicit TModelFileReader(TLibraryModel &model) : Model(model) {}
    QString LibraryPath(const QString &fileName) override
    {
        // The first entry in table order wins when two folders hold a file of the same name.
        for (const TLibrary &library : Model.Libraries)
            if (LibraryFileName(library) == fileName)
                return library.Path;
        return QString();
    }
    bool ReadLibrary(const QString &path, std::vector<std::unique_ptr<TRail>> &pieces) override
    {
        bool read = false;
        // The path is looked up again because ReadLibraryParts needs the table entry's metrics as
        // well as its path. A path outside the table is not read and gives false.
        for (const TLibrary &library : Model.Libraries)
            if (library.Path == path) {
                read = ReadLibraryParts(library, pieces);
                break;
            }
        return read;
    }

private:
    TLibraryModel &Model;
};

std::unique_ptr<TModelFileReader> InstalledReader;
std::unique_ptr<TLibraryModel> ProgramModel;

} // namespace LibraryModelImpl

TLibraryModel::TLibraryModel(const TRunMode &mode) : Mode(mode) {}
TLibraryModel::~TLibraryModel() = default;

void TLibraryModel::SetListener(TLibraryListener *listener)
{
    ListenerRef = listener;
}

TLibraryListener &TLibraryModel::Listener() const
{
    return ListenerRef ? *ListenerRef : LibraryModelImpl::SilentListener;
}

const TLibrary *TLibraryModel::Current() const
{
    return LibraryAt(CurrentLibrary);
}

const TLibrary *TLibraryModel::LibraryAt(int32_t index) const
{
    // With 12 libraries, 0 to 11 are accepted; −1 gives null, and so does FiguresPseudoLibrary
    // (10001), which lets callers pass either marker without a test of their own.
    if (index < 0 || index >= int32_t(Libraries.size()))
        return nullptr;
    return &Libraries[size_t(index)];
}

bool TLibraryModel::DiscoverLibraries(const QString &folder, const QString &extension)
{
    TLibraryScanNotes notes;
    // Replacing the table ends the life of pointers obtained earlier from Current() or
    // LibraryAt(). CurrentLibrary keeps its number until a library is selected again.
    Libraries = DiscoverLibraryTable(folder, extension, DataLibFolder(), ProgramFolder(), notes);
    Extension = extension;
    if (!notes.UnknownTypes.isEmpty())
        ShowMessageEx(QStringLiteral("These libraries name a library type this version does not know; they are "
                                     "read as track libraries:\n\n") +
                          notes.UnknownTypes.join(QLatin1Char('\n')),
                      TMsgDlgType::mtWarning, mbOKOnly);
    if (!Mode.On())
        RebuildMenu();
    return !notes.AbortRequested;
}

void TLibraryModel::RebuildMenu()
{
    // Settings values 0, 1 and 2 map straight to the enum; a larger one, say 7, becomes 1,
    // grouping by producer.
    const auto sort = static_cast<TLibraryMenuSort>(Settings.LibSort <= 2 ? Settings.LibSort : 1);
    Menu = BuildLibraryMenu(Libraries, sort, HiddenScales, Extension);
    CheckCurrentLibrary();
}

void TLibraryModel::CheckCurrentLibrary()
{
    // This must give the same order as RebuildMenu, because the marking function treats flat and
    // grouped trees differently.
    const auto sort = static_cast<TLibraryMenuSort>(Settings.LibSort <= 2 ? Settings.LibSort : 1);
    ::CheckCurrentLibrary(Menu, sort, CurrentLibrary, FiguresTabActive);
    Listener().LibraryMenuChanged();
}

bool TLibraryModel::ReadCurrentParts(const TLibrary &library)
{
    return ReadLibraryParts(library, LibraryParts);
}

void TLibraryModel::SelectLibrary(int32_t index, bool notices)
{
    // The menu's check marks are left as they were; callers that want them to follow call
    // CheckCurrentLibrary afterwards.
    ChooseLibrary(index, notices, true);
}

void TLibraryModel::ReloadCurrentLibrary()
{
    if (CurrentLibrary >= 0)
        ChooseLibrary(CurrentLibrary, false, false);
}

void TLibraryModel::ChooseLibrary(int32_t index, bool notices, bool balloon)
{
    // Must run before the next two lines, which overwrite both values it depends on.
    PreviousLibrary = FiguresTabActive ? FiguresPseudoLibrary : CurrentLibrary;
    CurrentLibrary = index;
    FiguresTabActive = false;
    if (StartupRunning) {
        // A library whose header was never read, or could not be read (it is left out), is not chosen
        // at start.
        const auto usable = [](const TLibrary *library) {
            return library && library->ScaleName != QLatin1String("?") && library->LibType != QChar(TLibraryType::Broken);
        };
        // For example, index 5 with scale name "?" turns into 0 when library 0 is usable and into
        // −1 otherwise.
        if (!usable(LibraryAt(index)))
            CurrentLibrary = usable(LibraryAt(0)) ? 0 : -1;
    }
    if (!LibraryAt(CurrentLibrary))
        CurrentLibrary = -1;
    // With nothing chosen, the parts, the working scale and the panel stay as they were.
    // SelectStartLibrary deals with this outcome by showing the figures instead.
    if (CurrentLibrary == -1)
        return;
    TLibrary &library = Libraries[size_t(CurrentLibrary)];
    // A "*" library has no scale of its own and adopts the one in force. Going from a 1:87 library
    // to a "*" one leaves WorkingScale at 87, and the entry's Scale is set to 87 further down.
    if (library.ScaleName != QLatin1String("*"))
        WorkingScale = library.Scale;
    Listener().LibraryNameChanged(LibraryDisplayName(library));

    // Pointers to the former prototypes are dead from here on. The palette learns of it only
    // through PaletteCleared or PaletteChanged below.
    FreeLibraryParts();
    if (!ReadCurrentParts(library)) {
        // After a failed read the library remains current but has no parts, and the steps below
        // are skipped.
        FreeLibraryParts();
        Listener().PaletteCleared();
        return;
    }
    LibrarySleeperWidth = library.SleeperWidth;
    // Comes before PaletteChanged, so the palette is built from parts that already have their
    // final size.
    if (library.IsPath)
        RescaleLibraryPieces(*this);
    Listener().PaletteChanged();
    if (balloon)
        Listener().ShowLibraryTooltip(CurrentLibrary);
    DefaultTrackWidth = library.SleeperWidth;
    Listener().FigureScaleChanged(library.Scale);
    if (notices)
        ShowLibraryNotices(*this);
    // This changes the table entry itself, so LibraryTrackSystemOf and LibraryMetrics report the
    // working scale from now on, while FileScale is unaffected.
    if (library.ScaleName == QLatin1String("*"))
        library.Scale = WorkingScale;
    if (!Mode.On())
        UpdateRecentLibsBar(*this);
    // Reads Scale after the "*" adjustment above. A scale of 87 allows zooming out to 0.02, and
    // one of 16 to 0.0075.
    MinZoom = library.Scale >= 20.5 ? 0.02 : 0.0075;
}

bool TLibraryModel::SelectLibraryByName(const QString &path)
{
    for (size_t i = 0; i < Libraries.size(); ++i)
        if (Libraries[i].Path == path) {
            SelectLibrary(int32_t(i), false);
            CheckCurrentLibrary();
            // True means the path was found, not that this library became current: the start-up
            // fallback may have picked another, or its parts may have failed to read.
            return true;
        }
    return false;
}

void TLibraryModel::LibraryMenuItemClick(int32_t tag)
{
    SelectLibrary(tag, true);
    CheckCurrentLibrary();
    const TLibrary *current = Current();
    if (current && current->ScaleName != QLatin1String("*"))
        SaveStartLibrary(StartLibraryFileName());
}

void TLibraryModel::ShowFiguresTab()
{
    // Also makes a second call harmless to PreviousLibrary: while the figures are shown
    // CurrentLibrary is −1, so the remembered library is not overwritten.
    if (CurrentLibrary == -1)
        return;
    FiguresTabActive = true;
    PreviousLibrary = CurrentLibrary;
    CurrentLibrary = -1;
    Listener().FiguresTabShown();
    CheckCurrentLibrary();
    Listener().ShowLibraryTooltip(-1);
    UpdateRecentLibsBar(*this);
}

void TLibraryModel::FreeLibraryParts()
{
    LibraryParts.clear();
}

bool TLibraryModel::SaveStartLibrary(const QString &fileName) const
{
    const TLibrary *current = Current();
    if (!current)
        return false;
    // The line is UTF-8 and ends in CR LF; ReadStartLibrary takes off both characters, since
    // SelectLibraryByName compares paths exactly.
    return WriteFileAtomically(fileName, (current->Path + QStringLiteral("\r\n")).toUtf8()).Ok();
}

QString TLibraryModel::ReadStartLibrary(const QString &fileName)
{
    // The file holds one path; anything longer is no start-library file.
    const TFileReadResult read = ReadRegularFile(fileName, 64 * 1024);
    if (!read.Ok())
        return QString();
    const QString text = QString::fromUtf8(read.Bytes);
    return text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
}

bool TLibraryModel::SelectStartLibrary()
{
    // When no table entry has the stored path, library 0 is tried. An empty table skips both
    // attempts and reaches the next test with CurrentLibrary still −1.
    if (!Libraries.empty() && !SelectLibraryByName(ReadStartLibrary(StartLibraryFileName()))) {
        SelectLibrary(0, false);
        CheckCurrentLibrary();
    }
    if (CurrentLibrary == -1) {
        // Without a library the panel can only offer the figure tools.
        Settings.FavSlots = 0;
        FavoriteLibs.clear();
        FiguresTabActive = true;
        Listener().FiguresTabShown();
        CheckCurrentLibrary();
        return false;
    }
    LoadFavoriteLibraries(*this, FavouritesFileName());
    Listener().FavouritesChanged();
    return true;
}

QString TLibraryModel::HiddenKey(const TRail &part)
{
    // The producer is left out because these keys are kept for the current library alone.
    return part.Name + QLatin1Char('|') + part.PartNumber;
}

QString TLibraryModel::UsedKey(const TRail &part)
{
    // Used parts can come from several libraries, so the producer keeps equal names and numbers of
    // different makers apart.
    return part.Metrics.Producer + QLatin1Char('|') + part.Name + QLatin1Char('|') + part.PartNumber;
}

void InstallLibrarySources(TLibraryModel *model)
{
    using namespace LibraryModelImpl;
    if (!model) {
        // The reader is unhooked before it is destroyed, so the hook does not point to a dead
        // object.
        SetLibraryFileReader(nullptr);
        InstalledReader.reset();
        SetCurrentLibrarySource(nullptr);
        return;
    }
    InstalledReader = std::make_unique<TModelFileReader>(*model);
    SetLibraryFileReader(InstalledReader.get());
    // The current library is looked up at each call, so a later selection needs no new
    // installation. The captured pointer is not owned: the model must live until the source is
    // replaced or cleared.
    SetCurrentLibrarySource([model]() -> std::optional<TLibraryTrackSystem> {
        const TLibrary *current = model->Current();
        if (!current)
            return std::nullopt;
        return LibraryTrackSystemOf(*current);
    });
}

TLibraryModel &TrackLibraries()
{
    using namespace LibraryModelImpl;
    if (!ProgramModel) {
        ProgramModel = std::make_unique<TLibraryModel>();
        InstallLibrarySources(ProgramModel.get());
    }
    return *ProgramModel;
}

void ResetTrackLibraries()
{
    using namespace LibraryModelImpl;
    // The hooks go first because both refer to the model destroyed on the next line.
    InstallLibrarySources(nullptr);
    ProgramModel.reset();
}

TLibraryTrackSystem LibraryTrackSystemOf(const TLibrary &library)
{
    TLibraryTrackSystem system;
    system.Gauge = library.Gauge;
    system.Scale = library.Scale;
    system.ScaleName = library.ScaleName;
    system.RailWidth = library.RailWidth;
    system.RailHeight = library.RailHeight;
    system.SleeperWidth = library.SleeperWidth;
    system.SleeperHeight = library.SleeperHeight;
    system.SleeperDepth = library.SleeperDepth;
    system.CenterRail = library.HasCenterRail != 0;
    system.Producer = library.Producer;
    system.Brand = library.Brand;
    system.IsPath = library.IsPath != 0;
    return system;
}

TRailMetrics LibraryMetrics(const TLibrary &library)
{
    const TLibraryTrackSystem system = LibraryTrackSystemOf(library);
    TRailMetrics metrics;
    metrics.Gauge = system.Gauge;
    metrics.Scale = system.Scale;
    metrics.ScaleName = system.ScaleName;
    metrics.RailWidth = float(system.RailWidth);
    metrics.RailHeight = float(system.RailHeight);
    metrics.SleeperWidth = float(system.SleeperWidth);
    metrics.SleeperHeight = float(system.SleeperHeight);
    metrics.SleeperDepth = float(system.SleeperDepth);
    metrics.HasCenterRail = system.CenterRail ? 1 : 0;
    // Producer "Acme" with brand "Pro" gives "Acme Pro"; without a brand there is no trailing
    // space.
    metrics.Producer = system.Brand.isEmpty() ? system.Producer : system.Producer + QLatin1Char(' ') + system.Brand;
    metrics.IsPath = system.IsPath ? 1 : 0;
    return metrics;
}

QString StartLibraryFileName()
{
    return GetDataFolder() + QStringLiteral("startlib.dat");
}
