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
};

/** Returns the windows created after the main window, in their order: the colour picker and the wait window
 *  and the 3D viewer are the real ones; the windows that later parts of the program fill start as hidden stand-ins of the
 *  right name; creating the settings window reads the settings. */
std::vector<TStartupWindowDef> DefaultStartupWindows();

/** Every window of a running program. */
struct TProgramWindows {
    std::unique_ptr<TForm_Main> MainWindow;
    std::vector<std::unique_ptr<QWidget>> Windows; ///< in creation order; a window whose creation failed is absent
    ~TProgramWindows();
};

/**
 * Creates the main window (its creation steps run inside) and then each further window in order, adding 100
 * to the checkpoint code before each (300 for the first). An exception while a window is created is reported
 * with the code of that step and start-up goes on with the next window. Nothing is shown.
 * @pre an application object exists and the checkpoint has reached 50
 */
std::unique_ptr<TProgramWindows> CreateProgramWindows(const TCommandLine &commandLine, bool shiftHeld,
                                                      const std::vector<TStartupWindowDef> &windows);

/** The text shown when an extension package is started: the installer is not part of the program yet. */
QString PackageInstallerMissingText(const QString &packageFile);

/** Runs the program: the process's whole life from the instance lock to the end of the event loop.
 *  @return the process exit code */
int ProgramMain(int argc, char **argv);
