/*
 * Finds the program's folders. The data and program paths are worked out afresh on each call,
 * while the temporary folder's path stays in one static string that creation fills and deletion
 * clears.
 */
#include "foundation/paths_standin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace PathsStandIn {

namespace PathsStandInImpl {
QString &TempFolder()
{
    static QString folder;
    return folder;
}
} // namespace PathsStandInImpl

QString DataFolder()
{
    QString folder = qEnvironmentVariable("KAVRO_DATA_DIR");
    if (folder.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        // An unset variable gives an empty text, which is not absolute either, so it takes the
        // home default just as a relative path does.
        if (!QDir::isAbsolutePath(base))
            base = QDir::homePath() + QStringLiteral("/.local/share");
        folder = base + QStringLiteral("/Kavrolph2");
    }
    // Turns "/data/" into "/data", so that the slash added on return is not doubled.
    folder = QDir::cleanPath(folder);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QString();
    return folder + QLatin1Char('/');
}

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return dir + QLatin1Char('/');
}

QString PrivateTempFolder()
{
    QString &folder = PathsStandInImpl::TempFolder();
    if (folder.isEmpty()) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Kavrolph2-XXXXXX"));
        if (!dir.isValid())
            return QString();
        // Otherwise dir's destructor would delete the folder at the end of this block.
        dir.setAutoRemove(false);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder = dir.path() + QLatin1Char('/');
    }
    return folder;
}

bool DeletePrivateTempFolder()
{
    QString &folder = PathsStandInImpl::TempFolder();
    if (folder.isEmpty())
        return true;
    const bool removed = QDir(folder).removeRecursively();
    // After a failed removal the path is kept, so a later call can try again.
    if (removed)
        folder.clear();
    return removed;
}

} // namespace PathsStandIn
