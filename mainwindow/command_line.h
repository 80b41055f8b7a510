#pragma once
/** @file command_line.h What the program's command line asks for: a plan file to open, the three-character
 *  switch that only hides the splash, an extension package to install, and the settings reset. */
#include <functional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/** The argument that asks for the settings reset where the window system cannot report a held Shift key
 *  before a window exists; it is taken out of the arguments. */
inline constexpr char ResetSettingsArgument[] = "--reset-settings";

/** Ends the toolkit's options: every argument after it is the program's, however it looks. */
inline constexpr char EndOfOptionsArgument[] = "--";

/** Returns, for each of the program's raw arguments (without its own name), whether it is kept from the
 *  toolkit, which takes its own options (-style, -platform, -reverse ...) out of what it is given: an
 *  argument that names something that exists (`names` tells) is the user's file however it looks
 *  ("-style=x.olph"), and so are "--" and every argument after it. The rest is given to the toolkit,
 *  and what it leaves is the program's. */
std::vector<bool> ArgumentsKeptFromToolkit(const QList<QByteArray> &arguments,
                                           const std::function<bool(const QByteArray &)> &names);

/** Returns the program's arguments as texts that keep every byte of a file's name (FileNameText): the
 *  raw arguments marked in `programs`, in their order, without the first "--". */
QStringList ProgramArguments(const QList<QByteArray> &arguments, const std::vector<bool> &programs);

/** The program's arguments (without the program's own name). */
struct TCommandLine {
    QStringList Arguments;      ///< what is left after the reset argument was taken out
    bool ResetSettings = false; ///< the reset argument was given
};

/** What start-up does with the arguments. */
enum class TCommandLineKind {
    None,       ///< no argument: an empty plan
    PlanFile,   ///< one argument naming a plan file to open after the event loop has started
    Switch,     ///< one argument of three characters beginning with "/": the splash goes at once
    Package,    ///< one argument whose extension is exactly ".drpem": the package installer, no main window
    Several,    ///< two or more arguments: nothing is opened
};

/** Splits the program's arguments (without its own name), taking the reset argument out. */
TCommandLine ParseCommandLine(const QStringList &arguments);
/** Returns what the arguments ask for. The package extension compares with letter case. */
TCommandLineKind CommandLineKind(const TCommandLine &commandLine);
/** Returns a file name's extension: the text from the last "." of its last path part, empty without one. */
QString FileExtension(const QString &fileName);
