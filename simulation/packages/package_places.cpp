#include "simulation/packages/package_places.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include "foundation/text_routines.h"
#include "platform/file_names.h"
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
    case QChar::Separator_Space:
        // Only the plain space is a blank a reader can tell; the others widen or hide a text's gaps.
        return c != U' ';
    default:
        return false;
    }
}

bool IsBlankOrDotName(const QString &part)
{
    return part.trimmed().isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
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
    return FileNameBytes(name);
}

std::optional<char32_t> FirstHiddenCharacter(const QString &text)
{
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        char32_t c = view.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < view.size() && view.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(view.at(i), view.at(i + 1));
            ++i;
        }
        if (PackagePlacesImpl::IsHiddenCategory(c) || IsBlankFillCharacter(c))
            return c;
    }
    return std::nullopt;
}

bool HasHiddenCharacter(const QString &text)
{
    return FirstHiddenCharacter(text).has_value();
}

QString HiddenCharacterProblem(const QString &name, const QString &what)
{
    const std::optional<char32_t> hidden = FirstHiddenCharacter(name);
    if (!hidden)
        return QString();
    return QStringLiteral("%1 holds the character U+%2, which does not show as visible text: such a name could make "
                              "the question say what the package is not.")
            .arg(what, QStringLiteral("%1").arg(uint(*hidden), 4, 16, QLatin1Char('0')).toUpper());
}

QString ShownNameProblem(const QString &name, const QString &what, qsizetype maxLength)
{
    if (const QString hidden = HiddenCharacterProblem(name, what); !hidden.isEmpty())
        return hidden;
    if (name.trimmed().isEmpty())
        return QStringLiteral("%1 is blank.").arg(what);
    qsizetype count = 0;
    for (const QChar c : name)
        count += !c.isLowSurrogate();
    if (count > maxLength)
        return QStringLiteral("%1 is longer than %2 characters.").arg(what).arg(maxLength);
    return QString();
}

bool IsPackageLocation(const QStringList &location, const TPackagePlace &place, bool folder)
{
    using namespace PackagePlacesImpl;
    if (location.isEmpty() || location.size() > PackageMaxDepth || place.Name.isEmpty())
        return false;
    const QString &root = location.front();
    const bool inDataFolder = root == place.Name;
    if (!inDataFolder && root != place.Name + QStringLiteral("ext") && root != place.Name + QStringLiteral("lib"))
        return false;
    // The data folder itself holds the settings and the installer's journal: only its sub-folders take
    // files, and only they are ever made or removed.
    const qsizetype least = folder ? (inDataFolder ? 2 : 1) : (inDataFolder ? 3 : 2);
    if (location.size() < least)
        return false;
    for (qsizetype i = 1; i < location.size(); ++i) {
        const QString &part = location.at(i);
        if (IsBlankOrDotName(part) || part.contains(QLatin1Char('/')) || HasHiddenCharacter(part) ||
            part.toUtf8().size() > PackageMaxNameBytes)
            return false;
    }
    return true;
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
    if (slash >= 0)
        location.append(rest.mid(slash + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts));
    QString name = modFileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return std::nullopt;
    location.append(name.split(QLatin1Char('/')));
    if (!IsPackageLocation(location, place))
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
