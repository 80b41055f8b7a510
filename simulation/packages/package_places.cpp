#include "simulation/packages/package_places.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include "simulation/packages/package_installer.h"

namespace PackagePlacesImpl {

const QString AppNameToken = QStringLiteral("%AppName%");

bool IsHiddenCategory(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace PackagePlacesImpl

TPackagePlace PackagePlaceOf(const QString &dataFolder)
{
    QString folder = dataFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QFileInfo info(folder);
    return {info.path(), info.fileName()};
}

TPackageFd &TPackageFd::operator=(TPackageFd &&other) noexcept
{
    if (this != &other) {
        Close();
        Fd = other.Fd;
        other.Fd = -1;
    }
    return *this;
}

bool TPackageFd::Close()
{
    bool closed = true;
    if (Fd >= 0)
        closed = ::close(Fd) == 0;
    Fd = -1;
    return closed;
}

TPackageFolderId PackageFolderIdOf(const QString &folder)
{
    struct stat st {};
    TPackageFolderId id;
    if (!folder.isEmpty() && ::stat(PackageNative(folder).constData(), &st) == 0) {
        id.Known = true;
        id.Device = st.st_dev;
        id.Inode = st.st_ino;
    }
    return id;
}

QByteArray PackageNative(const QString &name)
{
    return QFile::encodeName(name);
}

bool HasHiddenCharacter(const QString &text)
{
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        char32_t c = view.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < view.size() && view.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(view.at(i), view.at(i + 1));
            ++i;
        }
        if (PackagePlacesImpl::IsHiddenCategory(c))
            return true;
    }
    return false;
}

std::optional<QStringList> ResolvePackageLocation(const QString &installPath, const QString &modFileName,
                                                  const TPackagePlace &place)
{
    using namespace PackagePlacesImpl;
    if (!installPath.startsWith(AppNameToken, Qt::CaseInsensitive) || HasHiddenCharacter(installPath) ||
        HasHiddenCharacter(modFileName) || place.Name.isEmpty())
        return std::nullopt;
    QString rest = installPath.mid(AppNameToken.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "%AppName%" stands for the data folder's path; what follows it directly names the folder itself or
    // one of its siblings.
    QStringList location;
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString suffix = slash < 0 ? rest : rest.left(slash);
    if (suffix.isEmpty())
        location.append(place.Name);
    else if (suffix == QLatin1String("ext") || suffix == QLatin1String("lib"))
        location.append(place.Name + suffix);
    else
        return std::nullopt;
    const bool inDataFolder = suffix.isEmpty();
    if (slash >= 0)
        for (const QString &part : rest.mid(slash + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String(".") || part == QLatin1String("..") ||
                part.toUtf8().size() > PackageMaxNameBytes)
                return std::nullopt;
            location.append(part);
        }
    QString name = modFileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return std::nullopt;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.toUtf8().size() > PackageMaxNameBytes)
            return std::nullopt;
        location.append(part);
    }
    if (location.size() > PackageMaxDepth)
        return std::nullopt;
    // The data folder itself holds the settings and the installer's journal: only its sub-folders take files.
    if (inDataFolder && location.size() < 3)
        return std::nullopt;
    return location;
}

TPackageWalk CheckPackageLocation(const QStringList &location, const TPackagePlace &place,
                                  const TPackageFolderId &program)
{
    TPackageWalk walk;
    TPackageFd folder(::open(PackageNative(place.Parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Open())
        return walk;
    struct stat st {};
    if (::fstat(folder.Get(), &st) != 0 || program.Is(st.st_dev, st.st_ino))
        return walk;
    for (qsizetype i = 0; i + 1 < location.size(); ++i) {
        const QByteArray name = PackageNative(location.at(i));
        if (::fstatat(folder.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // The rest of the way is made when the files are written.
            walk.Allowed = errno == ENOENT;
            return walk;
        }
        if (!S_ISDIR(st.st_mode) || program.Is(st.st_dev, st.st_ino))
            return walk;
        folder = TPackageFd(::openat(folder.Get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.Open())
            return walk;
    }
    if (::fstatat(folder.Get(), PackageNative(location.back()).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        walk.Allowed = errno == ENOENT;
        return walk;
    }
    walk.TargetExists = true;
    walk.Allowed = S_ISREG(st.st_mode) && st.st_nlink == 1;
    return walk;
}

bool InPackageProgramFolder(const QString &path, const QString &programFolder)
{
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    if (program.isEmpty())
        return false;
    return path == program || path.startsWith(program + QLatin1Char('/'));
}

QString PackageLocationPath(const QStringList &location, const TPackagePlace &place)
{
    QString parent = QFileInfo(place.Parent).canonicalFilePath();
    if (parent.isEmpty())
        parent = place.Parent;
    return parent + QLatin1Char('/') + location.join(QLatin1Char('/'));
}

TPackageFd OpenPackageFolder(const QStringList &folders, const TPackagePlace &place,
                             const TPackageFolderId &program)
{
    TPackageFd folder(::open(PackageNative(place.Parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QString &part : folders) {
        if (!folder.Open())
            break;
        TPackageFd next(::openat(folder.Get(), PackageNative(part).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (next.Open() && (::fstat(next.Get(), &st) != 0 || program.Is(st.st_dev, st.st_ino)))
            next.Close();
        folder = std::move(next);
    }
    return folder;
}

std::optional<QByteArray> PackageCanonicalBase64(QByteArrayView text)
{
    const QByteArray encoded = text.toByteArray();
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != encoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}
