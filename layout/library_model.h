#pragma once
/** @file library_model.h The track libraries of the running program: the table found at start, the
 *  Libraries menu, the current and previous library with the parts of the current one, the working
 *  scale, the favourites, the hidden and the used parts. The library panel's windows listen to it. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/library_routines.h"
#include "layout/library_menu.h"
#include "foundation/run_mode.h"
#include "layout/track_libraries.h"
#include "platform/types.h"
#include "track/rail.h"

/** What the library panel is told; the main window implements it, tests record. */
class TLibraryListener {
public:
    virtual ~TLibraryListener() = default;
    /** The Libraries menu was rebuilt or its marks changed: show TLibraryModel::Menu. */
    virtual void LibraryMenuChanged() = 0;
    /** The library name label shows this text. */
    virtual void LibraryNameChanged(const QString &) = 0;
    /** The part palette is to be built again from the current library's parts. */
    virtual void PaletteChanged() = 0;
    /** The current library's parts could not be read: every palette button goes, and the balloon. */
    virtual void PaletteCleared() = 0;
    /** The information balloon of a library is to be shown (−1: only removed). */
    virtual void ShowLibraryTooltip(int32_t) = 0;
    /** The favourites bar is to be built again from TLibraryModel::FavoriteLibs. */
    virtual void FavouritesChanged() = 0;
    /** The figure properties window takes the current library's scale. */
    virtual void FigureScaleChanged(double) = 0;
    /** The figures pseudo-library is shown: the palette shows the figure tools. */
    virtual void FiguresTabShown() = 0;
    /** A part was marked used: the palette marks the buttons with this key. */
    virtual void PartUsed(const QString &) = 0;
    /** Every used mark was forgotten: the palette shows its marked buttons plain again, and keeps them. */
    virtual void UsedMarksCleared() = 0;
    /** The plan no longer holds a used part: the palette shows the buttons with this key plain. */
    virtual void PartUnused(const QString &) = 0;
};

/**
 * The library state of the program. One instance serves the program (TrackLibraries()); tests make
 * their own. Library indexes are indexes into Libraries; −1 is no library and FiguresPseudoLibrary the
 * figures pseudo-library.
 */
class TLibraryModel {
public:
    /** Follows the mode (not owned; it must outlive the model): inside the train-running mode the menu
     *  and the favourites are not rebuilt. */
    explicit TLibraryModel(const TRunMode &mode = ProgramRunMode());
    ~TLibraryModel();
    TLibraryModel(const TLibraryModel &) = delete;
    TLibraryModel &operator=(const TLibraryModel &) = delete;

    TLibraries Libraries;            ///< the table; a library's index is its number
    QString Extension = QStringLiteral("lib"); ///< file extension of the table's files
    TLibraryMenu Menu;               ///< the Libraries menu of the table
    int32_t CurrentLibrary = -1;     ///< −1 none
    int32_t PreviousLibrary = -1;    ///< the library current before, or FiguresPseudoLibrary
    bool FiguresTabActive = false;   ///< the panel shows the figures pseudo-library
    double WorkingScale = 0;         ///< the scale ratio in force
    double LibrarySleeperWidth = 0;  ///< the current library's sleeper width, mm (the start point's marker)
    std::vector<std::unique_ptr<TRail>> LibraryParts; ///< the current library's prototypes, owned
    double MinZoom = 0.02;           ///< the smallest zoom zooming out may reach
    bool StartupRunning = false;     ///< start-up has not yet finished choosing the first library
    TIntArray FavoriteLibs;          ///< the favourites bar's entries in order
    QStringList HiddenItems;         ///< keys (Name "|" PartNumber) of the current library's hidden parts
    QStringList UsedParts;           ///< keys of the parts used since the palette marks were cleared
    QStringList UnheldParts;         ///< keys of UsedParts the plan held nothing of at its last change:
                                     ///< their buttons show no mark

    /** Returns the train-running mode the model follows. */
    const TRunMode &RunMode() const { return Mode; }

    /** Connects the library panel (not owned; none: nothing is told). */
    void SetListener(TLibraryListener *listener);
    TLibraryListener &Listener() const;

    /** Returns the current library, or none. */
    const TLibrary *Current() const;
    /** Returns the library at an index, or none for an index outside the table. */
    const TLibrary *LibraryAt(int32_t index) const;

    /**
     * Builds the table from a folder of library files (and the user's library folder beside the data
     * folder, or the program folder when the first holds none) and, outside the simulation mode, the
     * Libraries menu. Library types that no kind uses are reported in one message.
     * @return false when the user chose to end the program in an unreadable-header message
     */
    bool DiscoverLibraries(const QString &folder, const QString &extension);
    /** Builds the Libraries menu again (sort order and hidden scales from the settings) and marks it. */
    void RebuildMenu();
    /** Sets the menu's check marks for the current library. */
    void CheckCurrentLibrary();

    /**
     * Makes a library current: reads its parts (rescaled to the working scale for road libraries), sets
     * the working scale, the default track width and the smallest zoom, asks for the palette and the
     * balloon, shows the library's notices when asked, and updates the favourites. While start-up runs,
     * a library whose header was not read falls back to library 0, or to none.
     */
    void SelectLibrary(int32_t index, bool notices);
    /** Reads the current library again after the units, the language or the part buttons' settings
     *  changed: as SelectLibrary without notices, but the balloon is neither shown nor removed, since no
     *  other library was chosen. Nothing without a current library. */
    void ReloadCurrentLibrary();
    /** Selects, without notices, the first library whose path equals the text exactly; false when none. */
    bool SelectLibraryByName(const QString &path);
    /** A Libraries menu click: selects with notices, marks the menu and, unless the library serves all
     *  scales, makes it the start library. */
    void LibraryMenuItemClick(int32_t tag);
    /** Shows the figures pseudo-library in place of the current library; nothing without one. */
    void ShowFiguresTab();
    /** Frees the current library's parts. */
    void FreeLibraryParts();

    /** Writes the current library's path as the only line of the file; false (ignored by callers) when
     *  there is no current library or the file cannot be written. */
    bool SaveStartLibrary(const QString &fileName) const;
    /** Returns the first line of a start-library file, empty when it cannot be read. */
    static QString ReadStartLibrary(const QString &fileName);
    /** Chooses the first library at start: the one the data folder's "startlib.dat" names, else library
     *  0; shows the figures pseudo-library when none became current.
     *  @return whether a library is current */
    bool SelectStartLibrary();

    /** Returns the key of a part for hidden items: Name "|" PartNumber. */
    static QString HiddenKey(const TRail &part);
    /** Returns the key of a track part for used marks: producer "|" Name "|" PartNumber. */
    static QString UsedKey(const TRail &part);

private:
    const TRunMode &Mode;
    TLibraryListener *ListenerRef = nullptr;
    bool ReadCurrentParts(const TLibrary &library);
    void ChooseLibrary(int32_t index, bool notices, bool balloon);
};

/** Makes a model the one that GetCurrentLibraryInfo and the mirror-counterpart fetches read (none:
 *  no library exists for them). The program's model installs itself. */
void InstallLibrarySources(TLibraryModel *model);

/** Returns the program's library model. */
TLibraryModel &TrackLibraries();
/** Replaces the program's library model by a fresh one (tests). */
void ResetTrackLibraries();

/** Reads a library file's parts with the plan reader in library mode ("." as decimal separator); the parts
 *  take the library's track system at the scale the file is made for.
 *  @return false when the read failed (the reader has shown or returned why); `parts` is then untouched */
bool ReadLibraryParts(const TLibrary &library, std::vector<std::unique_ptr<TRail>> &parts);
/** Returns the metrics the current library gives new pieces (GetCurrentLibraryInfo's copy). */
TRailMetrics LibraryMetrics(const TLibrary &library);
/** Returns the track system of a library as GetCurrentLibraryInfo reads it. */
TLibraryTrackSystem LibraryTrackSystemOf(const TLibrary &library);

/** Returns the name of the start-library file in the data folder. */
QString StartLibraryFileName();
