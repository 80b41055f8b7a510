#pragma once
/** @file program_startup.h The program's spine: the instance lock, the application object, the package mode,
 *  the main window and every other window created in their order with their checkpoint codes, the event
 *  loop, and the windows' release at the end. */
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "mainwindow/command_line.h"

class TForm_Main;

/** Makes one of the windows start-up creates after the main window. */
using TWindowFactory = std::function<std::unique_ptr<QWidget>()>;

/** One window of the start-up order. */
struct TStartupWindowDef {
    QString Name;          ///< its objectName ("Form_Settings")
    TWindowFactory Create; ///< makes it, hidden
    bool RarelyUsed = false; ///< not needed before the user opens it: may be built on its first use
    std::function<void()> AtStart; ///< what its place in the order does at start, after it is made or while it waits
};

/** When the rarely used windows of the start-up order are built. */
enum class TWindowBuilding {
    AllAtStart, ///< every window at start-up (the language export lists them all)
    OnFirstUse  ///< the rarely used ones when a command or a lookup by name first needs them
};

/** Returns the windows created after the main window, in their order: the colour picker and the wait window
 *  and the 3D viewer are the real ones; the windows that later parts of the program fill start as hidden stand-ins of the
 *  right name; the settings window's place in the order reads the settings. */
std::vector<TStartupWindowDef> DefaultStartupWindows();

/** Every window of a running program. */
struct TProgramWindows {
    std::unique_ptr<TForm_Main> MainWindow;
    std::vector<std::unique_ptr<QWidget>> Windows; ///< in creation order; a window whose creation failed is absent
    std::vector<TStartupWindowDef> Waiting;        ///< the windows still to be built on their first use
    ~TProgramWindows();

    /** Builds the waiting window of the name (compared without regard to case), shows the current
     *  language in it as the last language switch would have, and keeps it with the others.
     *  @return the window, or none when no window of the name waits */
    QWidget *BuildWaiting(const QString &name);
    /** Returns true when the window of the name (compared without regard to case) waits to be built. */
    bool Waits(const QString &name) const;
    /** Builds every waiting window, in start-up order. */
    void BuildAllWaiting();

    bool LookupsBuild = false; ///< lookups by name build the waiting windows through this object
};

/**
 * Creates the main window (its creation steps run inside) and then each further window in order, adding 100
 * to the checkpoint code before each (300 for the first). An exception while a window is created is reported
 * with the code of that step and start-up goes on with the next window. Nothing is shown. When the user
 * cancelled the reset question in the main window's creation, no further window is made. With
 * `OnFirstUse` the rarely used windows wait instead: a lookup by name (FindComponentByPath) or the
 * language export builds them; until the program's windows are released.
 * @pre an application object exists and the checkpoint has reached 50
 */
std::unique_ptr<TProgramWindows> CreateProgramWindows(const TCommandLine &commandLine, bool shiftHeld,
                                                      const std::vector<TStartupWindowDef> &windows,
                                                      TWindowBuilding building = TWindowBuilding::AllAtStart);

/** The package mode: the interface language is loaded as at a normal start, the package installed (its
 *  questions and result shown) and nothing else made; no main window.
 *  @return the process exit code: 0 when the package was installed, 1 when nothing was */
int RunPackageMode(const QString &packageFile);

/** Runs the program: the process's whole life from the instance lock to the end of the event loop.
 *  @return the process exit code */
int ProgramMain(int argc, char **argv);
