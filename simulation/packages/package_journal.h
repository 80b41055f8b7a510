#pragma once
/** @file package_journal.h Writing a checked package's files as one transaction that survives a crash: the
 *  intent goes into a synced journal in the data folder before the first change, every file is staged
 *  beside its target and synced, a commit record follows, and each staged file then takes its target's
 *  place by an atomic exchange (a hard link and a rename, or two renames, where the file system refuses
 *  the exchange), so that a target is never absent. Whoever finds the journal later (the next start, the
 *  next installation) finishes a committed installation or undoes an uncommitted one and removes every
 *  staged and replaced file. */
#include <stdexcept>
#include <vector>

#include <QString>

#include "simulation/packages/package_installer.h"

/** The name of the journal in the data folder. */
inline constexpr const char *PackageJournalName = "package_install.journal";

/** A failure while writing: its text goes into the error box. */
class TPackageWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** Writes the files (the main file first) as one transaction: every file or none.
 *  @return empty when all is done; else, with every file in place, what the installation left beside
 *          them that could not be removed (the journal stays, and the next start removes it)
 *  @throw TPackageWriteError with what failed and, when undoing it failed as well, what could not be put
 *         back */
QString WritePackageFiles(const std::vector<TPackageFile> &files, const TPackageEnvironment &environment);
