#pragma once
/** @file paths.h The folders the program works in: the per-user data folder and its siblings, the program
 *  folder, the private temporary folder, and the lock file that tells whether another copy runs. */
#include <memory>

#include <QString>

class TFileLock;

/** Every folder below is returned as an absolute path ending with "/", so that callers append file names. */

/** Returns the data folder, where every settings file lives, creating it (with missing parents) when absent.
 *  It is $KAVROPLAN_DATA_DIR when that is set and not empty (tests), else $XDG_DATA_HOME/Kavrolph2 when
 *  XDG_DATA_HOME is an absolute path, else ~/.local/share/Kavrolph2.
 *  @return the folder, or an empty text when it neither exists nor can be created (the caller decides on
 *  a fallback). */
QString DataFolder();

/** Returns the data folder's path as DataFolder resolves it, without creating it and without a trailing "/";
 *  the one folder the settings reset may delete. */
QString ResolvedDataFolderPath();

/** Returns the folder beside the data folder that holds the user's own track libraries: the data folder's
 *  name followed by "lib" (…/Kavrolph2lib/). Not created here. */
QString DataLibFolder();

/** Returns the folder beside the data folder that holds extension modules and rolling stock: the data
 *  folder's name followed by "ext" (…/Kavrolph2ext/). Not created here. */
QString DataExtFolder();

/** Returns the program folder: the folder of the running executable, which holds Lib/ and Langdata/. */
QString ProgramFolder();

/** Returns the folder of the shipped sounds: the program folder's "Sounds/". */
QString SoundFolder();

/** Returns this process's private temporary folder, "Kavrolph2-XXXXXX" in the system temporary folder,
 *  mode 0700; made on first use and reused until DeletePrivateTempFolder or the end of the process.
 *  @return the folder, or an empty text when it cannot be made. */
QString PrivateTempFolder();

/** Deletes the private temporary folder with everything in it. Only that exact folder is ever deleted;
 *  a later PrivateTempFolder makes a new one.
 *  @return true when there was no folder or it was removed completely. */
bool DeletePrivateTempFolder();

/** Returns the path of the per-user lock file in the runtime folder ($XDG_RUNTIME_DIR). */
QString InstanceLockPath();

/** Holds the per-user lock file for its lifetime. Its only use is to tell whether another copy of the
 *  program already held it when this copy started; a second copy still runs. */
class TInstanceLock {
public:
    /** Tries once, without waiting, to take the lock file at the given path. A lock left behind by a
     *  process that no longer runs is taken over; a pipe, socket or link at the name is replaced as a
     *  name, never opened. A lock that cannot be made at all (no runtime folder, no write access, a
     *  folder at the name) counts as no other copy. */
    explicit TInstanceLock(const QString &lockFilePath = InstanceLockPath());
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    /** Returns true when another living process held the lock file when this object was made. */
    bool AnotherCopyRuns() const { return OtherCopyFound; }

private:
    std::unique_ptr<TFileLock> LockFile; ///< the lock, held when this copy took it
    bool OtherCopyFound = false;         ///< another living process held the lock at construction
};
