#pragma once
/** @file file_lock.h A lock file that tells two running copies of the program apart. The lock lives at a
 *  name the program derives (beside a recovery file, in the runtime folder), where whoever made the
 *  folder may have left anything: the name is looked at before anything is opened, and something that
 *  is no regular file there (a pipe, a socket, a device, a link) is replaced as a name, never opened,
 *  so that taking a lock never waits and never reads what it did not make. The lock is the system's
 *  own lock on the open file: it goes with the process that held it, so a lock left by a process that
 *  ended (a crash, a kill) is taken over. */
#include <QString>

/** What trying a lock gave. */
enum class TFileLockState {
    Locked,      ///< this object holds the lock
    HeldElsewhere, ///< another living holder (another process, or another lock object) has it
    Failed,      ///< the lock file could not be made or opened; `Error` says why
};

/** A lock at a file name, held from a successful TryLock until Unlock or destruction; the file is
 *  removed when the lock is given up. */
class TFileLock {
public:
    explicit TFileLock(const QString &fileName);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    /** Tries once, without waiting, to take the lock. A name that holds a folder cannot be a lock file
     *  and fails; anything else at the name that is no regular file is removed as a name first. */
    TFileLockState TryLock();
    /** Gives the lock up and removes its file (only while the name still is the file this object
     *  locked). Nothing happens when the lock is not held. */
    void Unlock();
    /** Returns whether this object holds the lock. */
    bool IsLocked() const { return Fd >= 0; }
    /** Returns the lock file's name. */
    const QString &FileName() const { return Name; }
    /** Returns why the last TryLock failed, as a sentence; empty when it did not fail. */
    const QString &Error() const { return Reason; }

private:
    QString Name;
    QString Reason;
    int Fd = -1; ///< the open lock file while the lock is held
};
