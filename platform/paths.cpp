/** @file paths.cpp The program's folders and its per-user lock file. */
#include "platform/paths.h"

#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/file_lock.h"

namespace PathsImpl {

const char *const DataFolderName = "Kavrolph2";
const char *const LockFileName = "Kavrolph_by_Tarsk.lock";

QString WithSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The data folder's path without creating it and without a trailing slash.
QString ResolvedDataFolder()
{
    const QString overridden = qEnvironmentVariable("KAVROPLAN_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir().absoluteFilePath(overridden));
    // A relative XDG_DATA_HOME is invalid under the XDG rules and is ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(DataFolderName));
}

// The private temporary folder lives until it is deleted or the process ends; the static object's
// destructor removes it at a normal exit.
std::mutex TempMutex;
std::unique_ptr<QTemporaryDir> TempFolder;

} // namespace PathsImpl

QString ResolvedDataFolderPath()
{
    return PathsImpl::ResolvedDataFolder();
}

QString DataFolder()
{
    const QString folder = PathsImpl::ResolvedDataFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return QString();
    return PathsImpl::WithSlash(folder);
}

QString DataLibFolder()
{
    return PathsImpl::ResolvedDataFolder() + QLatin1String("lib/");
}

QString DataExtFolder()
{
    return PathsImpl::ResolvedDataFolder() + QLatin1String("ext/");
}

QString ProgramFolder()
{
    // Without an application object (a test binary that only lists its tests) the kernel still knows
    // the executable.
    if (QCoreApplication::instance())
        return PathsImpl::WithSlash(QCoreApplication::applicationDirPath());
    return PathsImpl::WithSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

QString SoundFolder()
{
    return ProgramFolder() + QLatin1String("Sounds/");
}

QString PrivateTempFolder()
{
    const std::lock_guard<std::mutex> guard(PathsImpl::TempMutex);
    if (!PathsImpl::TempFolder) {
        // QTemporaryDir makes the folder with a random suffix and mode 0700, so no other user can read it
        // or plant files in it, and two copies of the program never share it.
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') +
                                                    QLatin1String(PathsImpl::DataFolderName) +
                                                    QLatin1String("-XXXXXX"));
        if (!made->isValid())
            return QString();
        PathsImpl::TempFolder = std::move(made);
    }
    return PathsImpl::WithSlash(PathsImpl::TempFolder->path());
}

bool DeletePrivateTempFolder()
{
    const std::lock_guard<std::mutex> guard(PathsImpl::TempMutex);
    if (!PathsImpl::TempFolder)
        return true;
    // QTemporaryDir::remove deletes exactly the folder it made, never a parent or a fallback.
    const bool removed = PathsImpl::TempFolder->remove();
    PathsImpl::TempFolder.reset();
    return removed;
}

QString InstanceLockPath()
{
    // QStandardPaths reads $XDG_RUNTIME_DIR and makes a private fallback when it is unset.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return PathsImpl::WithSlash(folder) + QLatin1String(PathsImpl::LockFileName);
}

TInstanceLock::TInstanceLock(const QString &lockFilePath)
    : LockFile(std::make_unique<TFileLock>(lockFilePath))
{
    // The lock is held for the whole run and goes only with the process that holds it.
    OtherCopyFound = LockFile->TryLock() == TFileLockState::HeldElsewhere;
}

TInstanceLock::~TInstanceLock() = default;
