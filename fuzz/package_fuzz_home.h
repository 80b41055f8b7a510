#pragma once
// What the package installer's and the journal recovery's fuzz targets share: a home folder below a
// temporary root (in memory where there is such a folder: every change syncs its files and folders), the
// writing of its files and seeds, and a listing of everything in it.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace PackageFuzzHome {

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

/** Makes the temporary root (removed when the process ends); aborts when it cannot. */
inline QTemporaryDir *MakeRoot(const char *name)
{
    const QString memory = QStringLiteral("/dev/shm");
    static QTemporaryDir *root = nullptr;
    root = new QTemporaryDir((QFileInfo(memory).isDir() ? memory : QDir::tempPath()) + QLatin1Char('/') +
                             QString::fromLatin1(name) + QStringLiteral("-XXXXXX"));
    if (!root->isValid())
        std::abort();
    std::atexit([] { delete root; });
    return root;
}

/** Every entry below the home folder: what it is, its content (but for the file of the name `unread`), its
 *  links and its mode. A folder's link count follows its sub-folders: only its kind is kept. */
inline std::map<QString, QByteArray> Listing(const QString &home, const QString &unread = QString())
{
    std::map<QString, QByteArray> listing;
    QDirIterator entries(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QByteArray what = QByteArray::number(st.st_mode, 8);
        if (!S_ISDIR(st.st_mode))
            what += " " + QByteArray::number(qulonglong(st.st_nlink));
        if (S_ISREG(st.st_mode) && (unread.isEmpty() || QFileInfo(path).fileName() != unread)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                what += " " + file.readAll();
        } else if (S_ISLNK(st.st_mode)) {
            what += " " + QFileInfo(path).symLinkTarget().toUtf8();
        }
        listing[path.mid(home.size())] = what;
    }
    return listing;
}

/** Writes each seed into the folder under its name. */
inline bool WriteSeeds(const QString &folder, const std::vector<std::pair<const char *, QByteArray>> &seeds)
{
    QDir().mkpath(folder);
    for (const auto &[name, bytes] : seeds) {
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace PackageFuzzHome
