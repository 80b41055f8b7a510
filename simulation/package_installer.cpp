/*
 * Reads, installs, builds and signs extension packages: text with a header, key lines, a plain
 * main file, Base64 sections for further files and an optional signature line. ReadPackage turns
 * the bytes into checked contents and only looks at the disk. InstallExtensionPackage then asks
 * the user and hands the files to a TWriter, which stages them all, moves them into place and
 * rolls back unless Commit is reached. Destinations travel as lists of path components below the
 * data folder's parent and are examined while reading and again while writing. BuildPackage and
 * SignPackage produce the format that ReadPackage takes apart.
 */
#include "simulation/package_installer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "platform/paths.h"
#include "platform/signing.h"

namespace PackageInstallerImpl {

const QString ProductTitle = QStringLiteral("Kavroplan");
const QString AppNameToken = QStringLiteral("%AppName%");
const QString CrLf = QStringLiteral("\r\n");
// The null entry keeps the array from being empty, which C++ does not allow; TrustedPackageKeys
// skips it.
const char *const BuiltInTrustedKeys[] = {nullptr}; // none until the project signs packages

// A failure while writing: its text goes into the error box.
class TWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Call it directly after the failing call, since another system call may overwrite errno.
QString ErrnoText(const QString &what, const QString &name)
{
    return what + QStringLiteral(" ") + name + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
}

// A key line: the key (any capitals), "=" and the value.
bool IsKeyLine(const QString &line, const QString &key)
{
    // The length test comes first so that the character after the key exists. The "=" must follow
    // the key directly: "ModFileName =a" is no key line.
    return line.size() > key.size() && line.at(key.size()) == QLatin1Char('=') &&
           QStringView(line).left(key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

// Takes the first line of the key out of the lines; none when there is none.
std::optional<QString> TakeKey(QStringList &lines, const QString &key)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (IsKeyLine(lines.at(i), key)) {
            QString value = lines.at(i).mid(key.size() + 1);
            // Taking the line out keeps it from becoming part of the installed file's text. A
            // second line with the same key stays where it is.
            lines.removeAt(i);
            return value;
        }
    return std::nullopt;
}

// Stops at the first line with any character in it, a single blank included.
void DropEmptyFirst(QStringList &lines)
{
    while (!lines.isEmpty() && lines.front().isEmpty())
        lines.removeFirst();
}

void DropEmptyLast(QStringList &lines)
{
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
}

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Cuts every trailing character up to the space, so line ends and tabs go as well: "a\r\n\r\n "
// becomes "a". The signed text depends on this exact rule.
QString TrimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.left(end);
}

// Strict Base64: the alphabet and padding only (no blanks), whole groups.
std::optional<QByteArray> DecodeStrictBase64(const QString &text)
{
    // Checks the characters alone; "=" passes at any position here, and the shape of the text is
    // left to DecodeBase64.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '+' || u == '/' || u == '=';
        if (!letter)
            return std::nullopt;
    }
    return DecodeBase64(text);
}

QString Message(const QString &key)
{
    return Translate(key);
}

// ---- destinations ------------------------------------------------------------------------------------

// The data folder's parent and name: every target is a path below the parent whose first component is the
// data folder or one of its two siblings.
struct TDataPlace {
    QString Parent; // no trailing "/"
    QString Name;
};

TDataPlace DataPlaceOf(const QString &dataFolder)
{
    QString folder = dataFolder;
    // With a trailing "/" QFileInfo would give an empty file name. "/home/u/Plan2/" becomes parent
    // "/home/u" and name "Plan2". The root folder keeps its "/" and ends up with an empty name,
    // which ResolveLocation refuses.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QFileInfo info(folder);
    return {info.path(), info.fileName()};
}

// Resolves an "InstallPath" value and a "ModFileName" into the components below the data folder's
// parent; none when the destination is not allowed.
std::optional<QStringList> ResolveLocation(const QString &installPath, const QString &modFileName,
                                           const TDataPlace &place)
{
    if (!installPath.startsWith(AppNameToken, Qt::CaseInsensitive) || HasControlCharacter(installPath) ||
        HasControlCharacter(modFileName) || place.Name.isEmpty())
        return std::nullopt;
    QString rest = installPath.mid(AppNameToken.size());
    // Both kinds of slash separate folders. The change has to come before the splitting, or
    // "a\..\b" would pass the ".." test as one component.
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "%AppName%" stands for the data folder's path; what follows it directly names the folder itself or
    // one of its siblings.
    QStringList location;
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString suffix = slash < 0 ? rest : rest.left(slash);
    // For a data folder named "Plan2", "%AppName%ext\sub" starts with "Plan2ext" and
    // "%AppName%\themes" with "Plan2", while "%AppName%2" is refused. Unlike the token itself, the
    // suffix is compared with its capitals.
    if (suffix.isEmpty())
        location.append(place.Name);
    else if (suffix == QLatin1String("ext") || suffix == QLatin1String("lib"))
        location.append(place.Name + suffix);
    else
        return std::nullopt;
    // Remembered for the depth test at the end: "Plan2/a.txt" has two components and is refused,
    // "Plan2/themes/a.txt" has three and passes. The two siblings also take files directly.
    const bool inDataFolder = suffix.isEmpty();
    if (slash >= 0)
        for (const QString &part : rest.mid(slash + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // Doubled and trailing slashes were skipped by the split. A "." or ".." refuses the
            // whole destination instead of being resolved, so the components can be walked one by
            // one.
            if (part == QLatin1String(".") || part == QLatin1String(".."))
                return std::nullopt;
            location.append(part);
        }
    QString name = modFileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return std::nullopt;
    // The file name may bring sub-folders of its own. Empty parts are kept here, so a name that
    // starts or ends with a slash, or doubles one, is refused.
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.toUtf8().size() > PackageMaxNameBytes)
            return std::nullopt;
        location.append(part);
    }
    // The count includes the data folder's or sibling's own name and the file name.
    if (location.size() > PackageMaxDepth)
        return std::nullopt;
    // The data folder itself holds the settings: only its sub-folders take files.
    if (inDataFolder && location.size() < 3)
        return std::nullopt;
    return location;
}

// An open folder, closed when it goes.
class TFolder {
public:
    // Takes ownership of the descriptor; -1 stands for no folder.
    explicit TFolder(int fd = -1) : Fd(fd) {}
    ~TFolder() { Close(); }
    // The source is left at -1, so that one descriptor is not closed by two objects.
    TFolder(TFolder &&other) noexcept : Fd(other.Fd) { other.Fd = -1; }
    TFolder &operator=(TFolder &&other) noexcept
    {
        if (this != &other) {
            // The folder held so far is closed before the new one is taken over, which lets a walk
            // step down by assigning to the same variable.
            Close();
            Fd = other.Fd;
            other.Fd = -1;
        }
        return *this;
    }
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;
    int Get() const { return Fd; }
    bool Open() const { return Fd >= 0; }

private:
    void Close()
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
    int Fd;
};

QByteArray Native(const QString &name)
{
    return QFile::encodeName(name);
}

// The program folder as device and inode, so that no folder on a target's way is it.
struct TFolderId {
    // While this is false, Is matches no folder, so an empty or missing program folder excludes
    // nothing.
    bool Known = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Is(const struct stat &st) const { return Known && st.st_dev == Device && st.st_ino == Inode; }
};

// Follows links, so that a program folder given through a link yields the identity of the real
// folder. Device and inode identify it whatever path leads there.
TFolderId FolderIdOf(const QString &folder)
{
    struct stat st {};
    TFolderId id;
    if (!folder.isEmpty() && ::stat(Native(folder).constData(), &st) == 0) {
        id.Known = true;
        id.Device = st.st_dev;
        id.Inode = st.st_ino;
    }
    return id;
}

// What a walk to a target found.
struct TWalk {
    // Starts as false, so every early return of CheckLocation refuses unless it has set this
    // itself.
    bool Allowed = false;
    // Set once the walk has reached an existing target, even when that target is then refused for
    // its kind or its links.
    bool TargetExists = false;
};

// Walks a location's folders from the data folder's parent without following links and looks at the
// target: every existing folder on the way is a real folder and not the program folder, the target is
// absent or a regular file with no other hard link. Creates nothing.
TWalk CheckLocation(const QStringList &location, const TDataPlace &place, const TFolderId &program)
{
    TWalk walk;
    // The parent is opened by its path and may itself be reached through links; below it the walk
    // goes by descriptor, one name at a time.
    TFolder folder(::open(Native(place.Parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Open())
        return walk;
    struct stat st {};
    if (::fstat(folder.Get(), &st) != 0 || program.Is(st))
        return walk;
    // Stops before the last component, which is the file and is looked at after the loop.
    for (qsizetype i = 0; i + 1 < location.size(); ++i) {
        const QByteArray name = Native(location.at(i));
        if (::fstatat(folder.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // The rest of the way is made when the files are written.
            walk.Allowed = errno == ENOENT;
            return walk;
        }
        // The look does not follow links, so a link to a folder is not a directory here and is
        // refused.
        if (!S_ISDIR(st.st_mode) || program.Is(st))
            return walk;
        // Opened relative to the folder just examined. O_NOFOLLOW repeats the link test, since the
        // entry may have changed since the look. The new descriptor is obtained before the
        // assignment closes the old one.
        folder = TFolder(::openat(folder.Get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.Open())
            return walk;
    }
    if (::fstatat(folder.Get(), Native(location.back()).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // An absent file in an existing folder is a new installation; any other error refuses the
        // target.
        walk.Allowed = errno == ENOENT;
        return walk;
    }
    walk.TargetExists = true;
    walk.Allowed = S_ISREG(st.st_mode) && st.st_nlink == 1;
    return walk;
}

bool InProgramFolder(const QString &path, const QString &programFolder)
{
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    if (program.isEmpty())
        return false;
    // The added "/" keeps a neighbour out: for "/opt/plan" the path "/opt/plan/x" matches and
    // "/opt/planner/x" does not. The path has to come from PathOf, which resolves links in the
    // parent as done here for the program folder.
    return path == program || path.startsWith(program + QLatin1Char('/'));
}

QString PathOf(const QStringList &location, const TDataPlace &place)
{
    // Just the parent is resolved, because the folders below it may not exist yet and
    // canonicalFilePath gives an empty text for a missing path. The result serves comparisons and
    // messages; the writer opens folders from Location instead.
    QString parent = QFileInfo(place.Parent).canonicalFilePath();
    if (parent.isEmpty())
        parent = place.Parent;
    return parent + QLatin1Char('/') + location.join(QLatin1Char('/'));
}

// ---- reading -----------------------------------------------------------------------------------------

struct TSignatureLine {
    QString Signer;
    QString Digest;
    bool Present = false;
};

// Checks the lines left after the signature line was taken off, against each trusted key until one
// fits. Without any trusted key, a signed package is Invalid, not Missing.
TPackageSignature JudgeSignature(const QStringList &covered, const TSignatureLine &line,
                                 const QStringList &trustedKeys)
{
    // A signature line whose name and signature are both empty counts as unsigned; one with just
    // one of them empty is Invalid.
    if (!line.Present || (line.Signer.isEmpty() && line.Digest.isEmpty()))
        return TPackageSignature::Missing;
    // A signature of 64 bytes takes 88 Base64 characters, so a wrong length is refused before
    // decoding.
    if (line.Signer.isEmpty() || line.Digest.size() != Base64EncodedSize(Ed25519SignatureSize))
        return TPackageSignature::Invalid;
    const std::optional<QByteArray> signature = DecodeStrictBase64(line.Digest);
    // Still needed after the length test: 88 characters hold 64, 65 or 66 bytes, depending on the
    // padding.
    if (!signature || signature->size() != Ed25519SignatureSize)
        return TPackageSignature::Invalid;
    // The signer's name is part of the signed text, so a changed name no longer verifies.
    const QByteArray text = PackageSignedText(covered, line.Signer);
    for (const QString &key : trustedKeys) {
        const std::optional<QByteArray> publicKey = DecodeStrictBase64(key);
        if (publicKey && Ed25519Verify(*publicKey, text, *signature))
            return TPackageSignature::Valid;
    }
    return TPackageSignature::Invalid;
}

// Cuts the lines at the marker lines: a section that ends at a marker keeps its non-empty lines, the
// last one all of its lines.
std::vector<QStringList> CutSections(const QStringList &lines)
{
    // Starts with one section, so the result has one more section than there are markers and
    // front() exists even for no lines.
    std::vector<QStringList> sections(1);
    for (const QString &line : lines) {
        if (line == PackageMarkerLine) {
            // The lines "a", "", marker, "b", "" give the sections "a" and "b", "": the empty line
            // before the marker goes, the one at the end stays.
            sections.back().removeAll(QString());
            sections.emplace_back();
        } else {
            sections.back().append(line);
        }
    }
    return sections;
}

// The checks of one file's destination; the error key when it is not allowed.
struct TPlacing {
    // Set on success, and then Error is empty; otherwise Error holds the translated message.
    std::optional<TPackageFile> File;
    QString Error;
};

// Goes from the text tests to the disk: the components are resolved, the path is compared with the
// program folder, then the existing folders are walked. Nothing is created, and since the disk may
// change before the writing, TWriter looks again.
TPlacing PlaceFile(const QString &installPath, const QString &modFileName, const TDataPlace &place,
                   const TPackageEnvironment &environment, const TFolderId &program)
{
    TPlacing placing;
    // Filled in beforehand so that each early return carries the message; cleared at the end on
    // success.
    placing.Error = Message(QStringLiteral("$MOD_BadDestination"));
    const std::optional<QStringList> location = ResolveLocation(installPath, modFileName, place);
    if (!location)
        return placing;
    TPackageFile file;
    file.ModFileName = modFileName;
    file.Location = *location;
    file.Path = PathOf(*location, place);
    if (InProgramFolder(file.Path, environment.ProgramFolder))
        return placing;
    const TWalk walk = CheckLocation(*location, place, program);
    if (!walk.Allowed)
        return placing;
    // Kept from the time of reading, this later decides between the wording for an update and for
    // a new installation.
    file.Exists = walk.TargetExists;
    placing.File = std::move(file);
    placing.Error.clear();
    return placing;
}

// Each line gets CR LF, the last one too, whatever line ends the package used. No lines give an
// empty file.
QByteArray MainFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

// Takes a section's destination lines: "InstallPath" (not empty), then "ModFileName", each followed by
// the empty lines after it; none when either is missing.
struct TDestination {
    QString InstallPath;
    QString ModFileName;
};

// Removes the two key lines from the section, so that what remains is the file's content. An empty
// "ModFileName" value gets through here and is refused by ResolveLocation.
std::optional<TDestination> TakeDestination(QStringList &section)
{
    const std::optional<QString> path = TakeKey(section, QStringLiteral("InstallPath"));
    if (!path || path->isEmpty())
        return std::nullopt;
    DropEmptyFirst(section);
    const std::optional<QString> name = TakeKey(section, QStringLiteral("ModFileName"));
    if (!name)
        return std::nullopt;
    DropEmptyFirst(section);
    return TDestination{*path, *name};
}

TPackageReading Stop(const QString &key)
{
    TPackageReading reading;
    reading.Error = Message(key);
    return reading;
}

// ---- writing -----------------------------------------------------------------------------------------

// One file on its way in: its folder, its staged name, the name the replaced file was moved to.
struct TStagedFile {
    // Stays open from staging to the end, so that placing and rolling back work in the same folder
    // even if its path is renamed meanwhile.
    TFolder Folder;
    QByteArray Name;
    // Not empty as long as a staged file lies in the folder under this name.
    QByteArray Staged;
    // Not empty once the old file was moved aside; RollBack then renames it back and Commit
    // deletes it.
    QByteArray Backup;
    // Tells RollBack that a file without a backup is ours and has to be removed.
    bool Placed = false;
};

// A folder made on the way, removed again when the installation fails.
struct TMadeFolder {
    TFolder Parent;
    QByteArray Name;
};

// The leading dot hides the file. At most 64 bytes of the name are used, so with "new" or "old"
// and up to 13 base-36 digits the result has at most 83 bytes. The random number makes a clash
// unlikely; the callers still refuse to overwrite.
QByteArray SideName(const QByteArray &name, const char *kind)
{
    return QByteArray(".") + name.left(64) + "." + kind + "-" +
           QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// Writes a set of files so that either all arrive or the old state is restored. Call Stage for
// every file, then Place for every index, then Commit. Staged files lie in the target's own
// folder, so placing is a rename within one folder and needs no copying.
class TWriter {
public:
    TWriter(const TDataPlace &place, const TFolderId &program) : Where(place), Program(program) {}
    ~TWriter()
    {
        // Runs also when an exception leaves the caller's block, so that no caller has to undo
        // anything itself.
        if (!Done)
            RollBack();
    }
    TWriter(const TWriter &) = delete;
    TWriter &operator=(const TWriter &) = delete;

    void Stage(const TPackageFile &file)
    {
        TStagedFile staged;
        staged.Folder = OpenWay(file.Location);
        staged.Name = Native(file.Location.back());
        // Tests the target before anything is written beside it; Place repeats the test.
        CheckTarget(staged);
        // A name that is already taken leads to a new random one, eight times at most. Other
        // errors end the attempt at once.
        for (int attempt = 0; attempt < 8 && staged.Staged.isEmpty(); ++attempt) {
            const QByteArray name = SideName(staged.Name, "new");
            // O_EXCL makes the call fail on an existing entry, a link included, so the bytes go
            // into a file created here.
            const int fd = ::openat(staged.Folder.Get(), name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                throw TWriteError(ErrnoText(QStringLiteral("Cannot create a file beside"), file.Path).toStdString());
            }
            // The name is recorded and the entry stored before the first byte is written, so that
            // RollBack finds the file when writing fails.
            staged.Staged = name;
            Files.push_back(std::move(staged));
            WriteAll(fd, file);
            return;
        }
        throw TWriteError(QStringLiteral("Cannot create a file beside %1").arg(file.Path).toStdString());
    }

    void Place(int index)
    {
        // The index is the position in the order of the Stage calls.
        TStagedFile &file = Files.at(static_cast<size_t>(index));
        // Time has passed since staging, so the target is tested again just before it is moved.
        CheckTarget(file);
        struct stat st {};
        if (::fstatat(file.Folder.Get(), file.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // The old file is renamed, not deleted, so that it can come back when this or a later
            // file fails.
            file.Backup = SideName(file.Name, "old");
            if (::renameat2(file.Folder.Get(), file.Name.constData(), file.Folder.Get(), file.Backup.constData(),
                            RENAME_NOREPLACE) != 0) {
                // The move did not happen, so there is no backup that RollBack could put back.
                file.Backup.clear();
                throw TWriteError(ErrnoText(QStringLiteral("Cannot replace"), QString::fromLocal8Bit(file.Name))
                                      .toStdString());
            }
        }
        // RENAME_NOREPLACE makes the call fail if something has taken the freed name in the
        // meantime.
        if (::renameat2(file.Folder.Get(), file.Staged.constData(), file.Folder.Get(), file.Name.constData(),
                        RENAME_NOREPLACE) != 0)
            throw TWriteError(ErrnoText(QStringLiteral("Cannot write"), QString::fromLocal8Bit(file.Name))
                                  .toStdString());
        // From here on the file exists under its final name. Staged is emptied so that RollBack
        // does not look for the old name, and syncing the folder afterwards carries the renames to
        // the disk.
        file.Placed = true;
        file.Staged.clear();
        ::fsync(file.Folder.Get());
    }

    // Every file is in: the replaced ones go.
    void Commit()
    {
        // The backups may go now that every file is in place. Files that were new have none.
        for (TStagedFile &file : Files)
            if (!file.Backup.isEmpty()) {
                ::unlinkat(file.Folder.Get(), file.Backup.constData(), 0);
                ::fsync(file.Folder.Get());
            }
        // Set last, which turns the destructor's rollback off.
        Done = true;
    }

private:
    // Opens (making what is missing) the folders of a location without following links.
    TFolder OpenWay(const QStringList &location)
    {
        TFolder folder(::open(Native(Where.Parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Open())
            throw TWriteError(QStringLiteral("Unable to access destination folder.").toStdString());
        for (qsizetype i = 0; i + 1 < location.size(); ++i) {
            const QByteArray name = Native(location.at(i));
            // Tries to create first and accepts EEXIST, instead of looking and then creating, so
            // nothing can slip in between the two.
            if (::mkdirat(folder.Get(), name.constData(), 0755) == 0) {
                // Made needs a descriptor of its own, because the walk closes this folder when it
                // steps down.
                TFolder parent(::dup(folder.Get()));
                // The new folder is not in Made yet, so RollBack would miss it and it has to be
                // removed here.
                if (!parent.Open()) {
                    ::unlinkat(folder.Get(), name.constData(), AT_REMOVEDIR);
                    throw TWriteError(QStringLiteral("Destination folder cannot be created.").toStdString());
                }
                // Folders that already existed are not listed, so a rollback leaves them alone.
                Made.push_back({std::move(parent), name});
            } else if (errno != EEXIST) {
                throw TWriteError(QStringLiteral("Destination folder cannot be created.").toStdString());
            }
            // EEXIST may have meant a file or a link; O_DIRECTORY and O_NOFOLLOW make the opening
            // fail for both.
            TFolder next(::openat(folder.Get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            // The identity is read from the opened folder, not from its name, so it belongs to the
            // folder used in the next step.
            if (!next.Open() || ::fstat(next.Get(), &st) != 0 || Program.Is(st))
                throw TWriteError(QStringLiteral("Unable to access destination folder.").toStdString());
            folder = std::move(next);
        }
        return folder;
    }

    // The target is still absent or a regular file with no other hard link.
    static void CheckTarget(const TStagedFile &file)
    {
        struct stat st {};
        if (::fstatat(file.Folder.Get(), file.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (!S_ISREG(st.st_mode) || st.st_nlink != 1))
            throw TWriteError(QStringLiteral("Unable to access destination folder.").toStdString());
    }

    static void WriteAll(int fd, const TPackageFile &file)
    {
        // Takes over the descriptor, which is thereby closed on every way out, a throw included.
        // The mode is then set explicitly, because the umask may have reduced the one given at
        // creation.
        const TFolder closer(fd);
        ::fchmod(fd, 0644);
        const char *data = file.Bytes.constData();
        qsizetype left = file.Bytes.size();
        // A write may take fewer bytes than asked for, so the loop goes on with the rest. An empty
        // file skips it and is just synced.
        while (left > 0) {
            const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            // A result of 0 counts as a failure too, otherwise the loop could run forever.
            if (written <= 0)
                throw TWriteError(ErrnoText(QStringLiteral("Cannot write"), file.Path).toStdString());
            data += written;
            left -= written;
        }
        // The content has to be on the disk before Place gives the file its final name, or a crash
        // could leave that name with incomplete data.
        if (::fsync(fd) != 0)
            throw TWriteError(ErrnoText(QStringLiteral("Cannot write"), file.Path).toStdString());
    }

    // Puts back what was replaced, removes what was staged or placed and the folders made, last first.
    void RollBack()
    {
        // Each file may be in a different state. If the second of three files fails to be placed,
        // the third is still just staged and is deleted, while the first is replaced by its backup
        // or, if it was new, removed.
        for (auto file = Files.rbegin(); file != Files.rend(); ++file) {
            if (!file->Staged.isEmpty())
                ::unlinkat(file->Folder.Get(), file->Staged.constData(), 0);
            // This rename may overwrite, so the old file takes the place of the new one in a
            // single step.
            if (!file->Backup.isEmpty())
                ::renameat(file->Folder.Get(), file->Backup.constData(), file->Folder.Get(), file->Name.constData());
            else if (file->Placed)
                ::unlinkat(file->Folder.Get(), file->Name.constData(), 0);
            ::fsync(file->Folder.Get());
        }
        Files.clear();
        // Inner folders were made after outer ones, so going backwards empties each before its own
        // turn. AT_REMOVEDIR removes empty folders alone: one that has received other files
        // meanwhile stays.
        for (auto made = Made.rbegin(); made != Made.rend(); ++made)
            ::unlinkat(made->Parent.Get(), made->Name.constData(), AT_REMOVEDIR);
        Made.clear();
    }

    TDataPlace Where;
    TFolderId Program;
    std::vector<TStagedFile> Files;
    std::vector<TMadeFolder> Made;
    bool Done = false;
};

void ShowError(const QString &text)
{
    ShowMessageEx(text, TMsgDlgType::mtError, mbOKOnly);
}

// The question before installing; true when the user goes on.
bool AskUser(const TPackageContents &contents)
{
    // ReadPackage puts the main file first, so front() exists. It alone decides whether the
    // question speaks of an update.
    const TPackageFile &main = contents.Files.front();
    const bool update = main.Exists;
    QString question;
    if (!contents.ExtName.isEmpty())
        question = TranslateFormat(update ? QStringLiteral("$MOD_PackUpdateQuery") : QStringLiteral("$MOD_PackInstallQuery"),
                                   {contents.ExtName, ProductTitle});
    else
        question = TranslateFormat(update ? QStringLiteral("$MOD_FileUpdateQuery") : QStringLiteral("$MOD_FileInstallQuery"),
                                   {main.Location.back(), ProductTitle});
    question += QStringLiteral("\n\n");
    if (contents.Signature == TPackageSignature::Valid) {
        question += TranslateFormat(QStringLiteral("$MOD_SignatureOK"), {contents.Signer});
        const int answer = ShowMessageEx(question, TMsgDlgType::mtConfirmation, mbYesNo, 0, 0, PackageInstallerTitle(), 0);
        return answer == mrYes || answer == mrOk;
    }
    // An invalid signature has already stopped ReadPackage, so this part is reached for unsigned
    // packages.
    question += Message(QStringLiteral("$MOD_SignatureMissing"));
    const int answer = ShowMessageEx(question, TMsgDlgType::mtWarning, mbYesNo, 0, 0, PackageInstallerTitle(), -1);
    if (answer != mrYes && answer != mrOk)
        return false;
    const QString warning = QStringLiteral(" ") + TranslateFormat(QStringLiteral("$MOD_SignatureWarning"),
                                                                  {QStringLiteral("\n"), QStringLiteral("\n\n")});
    // An unsigned package needs a second confirmation, and here nothing but Yes goes on; Cancel
    // counts as No.
    return ShowMessageEx(warning, TMsgDlgType::mtWarning, mbYesNoCancel, 0, 0, PackageInstallerTitle(), -1) == mrYes;
}

QString ResultText(const TPackageContents &contents, const TPackageEnvironment &environment)
{
    // Exists was stored before the writing, so it still tells whether there was an older file.
    const bool update = contents.Files.front().Exists;
    QString text;
    if (!contents.ExtName.isEmpty())
        text = TranslateFormat(update ? QStringLiteral("$MOD_PackUpdated") : QStringLiteral("$MOD_PackInstalled"),
                               {contents.ExtName});
    else
        text = TranslateFormat(update ? QStringLiteral("$MOD_FileUpdated") : QStringLiteral("$MOD_FileInstalled"),
                               {contents.Files.back().ModFileName});
    // The number of files is added just for a named package of more than one file.
    const auto count = static_cast<int64_t>(contents.Files.size());
    if (!contents.ExtName.isEmpty() && count > 1)
        text += QStringLiteral("\n\n") +
                TranslateFormat(update ? QStringLiteral("$MOD_UpdatedFilesCount") : QStringLiteral("$MOD_InstalledFilesCount"),
                                {count, ProductTitle});
    if (environment.AnotherCopyRuns)
        text += QStringLiteral("\n\n") + Message(QStringLiteral("$MOD_RestartRequired"));
    return text;
}

} // namespace PackageInstallerImpl

QString PackageInstallerTitle()
{
    return QStringLiteral("Olph 2 Modules Manager");
}

QStringList TrustedPackageKeys()
{
    QStringList keys;
    for (const char *key : PackageInstallerImpl::BuiltInTrustedKeys)
        if (key)
            keys.append(QString::fromLatin1(key));
    const QString configured = ConfigText(QLatin1String(PackageTrustedKeysConfigKey), QString());
    // Static, so the expression is compiled on the first call and then reused.
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    for (const QString &word : configured.split(separators, Qt::SkipEmptyParts)) {
        const std::optional<QByteArray> key = PackageInstallerImpl::DecodeStrictBase64(word);
        // Words that do not decode to a key of the right size are left out without a message. The
        // Base64 text is kept, and JudgeSignature decodes it again.
        if (key && key->size() == Ed25519PublicKeySize)
            keys.append(word);
    }
    return keys;
}

TPackageEnvironment ProgramPackageEnvironment()
{
    TPackageEnvironment environment;
    environment.DataFolder = DataFolder();
    environment.ProgramFolder = ProgramFolder();
    environment.TrustedKeys = TrustedPackageKeys();
    environment.AnotherCopyRuns = AnotherInstanceRunning;
    return environment;
}

// Reading and signing both split through this function, so they see the same lines.
QStringList PackageLines(const QByteArray &bytes)
{
    return SplitLanguageLines(QString::fromUtf8(bytes));
}

// The lines are joined with CR LF whatever ended them in the file, so changing LF to CR LF does
// not break a signature. Blanks and line ends at the end of the covered text do not count either.
QByteArray PackageSignedText(const QStringList &coveredLines, const QString &signer)
{
    // A line feed ends the covered text before the name, so that characters cannot move between the last
    // line and the name under one signature (a name holds no line feed).
    return (PackageInstallerImpl::TrimRight(coveredLines.join(PackageInstallerImpl::CrLf)) + QLatin1Char('\n') + signer)
        .toUtf8();
}

// Returns either the contents or a translated error. The steps depend on their order: the
// signature is judged over the lines as they came, and after that keys are taken out and sections
// changed in place.
TPackageReading ReadPackage(const QByteArray &bytes, const TPackageEnvironment &environment)
{
    using namespace PackageInstallerImpl;
    if (bytes.size() > PackageMaxBytes)
        return Stop(QStringLiteral("$MOD_BadFile"));
    // Lines are counted before they are split: a file of nothing but line ends would otherwise cost many
    // times its size in memory.
    if (bytes.count('\n') + bytes.count('\r') > PackageMaxLines)
        return Stop(QStringLiteral("$MOD_BadFile"));
    QStringList lines = PackageLines(bytes);

    TSignatureLine signature;
    if (!lines.isEmpty() && lines.back().startsWith(PackageSignaturePrefix)) {
        // The signature cannot cover itself, so its line is taken off before the rest is judged.
        const QString line = lines.takeLast();
        // Cuts at the first "=", so those that pad the Base64 text at the end are kept.
        const QString rest = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        signature.Present = true;
        // A line without "|" is all name and no signature, which JudgeSignature calls Invalid when
        // the name is not empty.
        signature.Signer = bar < 0 ? rest : rest.left(bar);
        signature.Digest = bar < 0 ? QString() : rest.mid(bar + 1);
        // SignPackage drops the trailing empty lines as well, so both sides cover the same lines.
        DropEmptyLast(lines);
    }
    if (lines.isEmpty() || lines.front() != PackageHeaderLine)
        return Stop(QStringLiteral("$MOD_BadFile"));
    TPackageContents contents;
    contents.Signer = signature.Signer;
    // Done while the header line and the keys are still in the lines, because the signature covers
    // them too.
    contents.Signature = JudgeSignature(lines, signature, environment.TrustedKeys);
    if (contents.Signature == TPackageSignature::Invalid)
        return Stop(QStringLiteral("$MOD_SignatureInvalid"));

    lines.removeFirst();
    DropEmptyFirst(lines);
    if (lines.isEmpty())
        return Stop(QStringLiteral("$MOD_BadFile"));
    // Both keys are optional. They are taken out before the cutting, so that they do not end up in
    // the main file.
    contents.ExtName = TakeKey(lines, QStringLiteral("ExtName")).value_or(QString());
    if (const std::optional<QString> version = TakeKey(lines, QStringLiteral("MinReqVer"))) {
        bool ok = false;
        contents.MinReqVer = version->toLongLong(&ok);
        // A value that is not entirely a number, such as "2a", refuses the package.
        if (!ok)
            return Stop(QStringLiteral("$MOD_BadFile"));
    }
    // The name is shown in the dialogs and becomes a line of the main file.
    if (HasControlCharacter(contents.ExtName))
        return Stop(QStringLiteral("$MOD_BadFile"));

    std::vector<QStringList> sections = CutSections(lines);
    // The main file's section counts towards the limit.
    if (sections.size() > static_cast<size_t>(PackageMaxFiles))
        return Stop(QStringLiteral("$MOD_BadFile"));
    const TDataPlace place = DataPlaceOf(environment.DataFolder);
    const TFolderId program = FolderIdOf(environment.ProgramFolder);

    // The main file: its text as it stands, with the extension's name put in front.
    QStringList &main = sections.front();
    const std::optional<TDestination> mainDestination = TakeDestination(main);
    if (!mainDestination)
        return Stop(QStringLiteral("$MOD_BadFile"));
    TPlacing placing = PlaceFile(mainDestination->InstallPath, mainDestination->ModFileName, place, environment, program);
    if (!placing.File)
        return TPackageReading{std::nullopt, placing.Error};
    if (!contents.ExtName.isEmpty()) {
        // Prepended in reverse order: the file starts with "Ext_Name=…", then "<--DATA-->", then
        // its text. TModuleText skips this head when it loads the module.
        main.prepend(QStringLiteral("<--DATA-->"));
        main.prepend(QStringLiteral("Ext_Name=") + contents.ExtName);
    }
    placing.File->Bytes = MainFileBytes(main);
    // Measured on the finished bytes, so the added head and the CR LF line ends count.
    if (placing.File->Bytes.size() > PackageFileMaxBytes)
        return Stop(QStringLiteral("$MOD_BadFile"));
    contents.Files.push_back(std::move(*placing.File));

    // Further files: Base64 lines, decoded strictly and within the size limit.
    for (size_t i = 1; i < sections.size(); ++i) {
        QStringList &section = sections[i];
        const std::optional<TDestination> destination = TakeDestination(section);
        if (!destination)
            return Stop(QStringLiteral("$MOD_BadContent"));
        // The last section still has its empty lines, as CutSections cleans just those that end at
        // a marker.
        DropEmptyLast(section);
        // Joined without a separator, because the strict decoder refuses line ends.
        const QString base64 = section.join(QString());
        // Estimates the size from the length of the text, so that an oversized section is refused
        // before memory is spent on decoding it.
        if (Base64DecodedBound(base64.size()) - 3 > PackageFileMaxBytes)
            return Stop(QStringLiteral("$MOD_BadContent"));
        std::optional<QByteArray> decoded = DecodeStrictBase64(base64);
        if (!decoded)
            return Stop(QStringLiteral("$MOD_BadContent"));
        TPlacing further = PlaceFile(destination->InstallPath, destination->ModFileName, place, environment, program);
        if (!further.File)
            return TPackageReading{std::nullopt, further.Error};
        further.File->Bytes = std::move(*decoded);
        contents.Files.push_back(std::move(*further.File));
    }

    // Different spellings can mean one file: "%AppName%ext\sub" with "a.ext" and "%AppName%ext"
    // with "sub\a.ext" give the same Path. Without this test the second would replace the first
    // during placing.
    std::set<QString> targets;
    for (const TPackageFile &file : contents.Files)
        if (!targets.insert(file.Path).second)
            return Stop(QStringLiteral("$MOD_BadContent"));
    TPackageReading reading;
    reading.Contents = std::move(contents);
    return reading;
}

// Nothing is written before the package has been read completely, the user has agreed and the
// version fits. Returns false after any error, which is shown in a box, and also when the user
// declines, which shows nothing more.
bool InstallExtensionPackage(const QString &fileName, const TPackageEnvironment &environment)
{
    using namespace PackageInstallerImpl;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(file.errorString());
        return false;
    }
    // Tested before reading, so that a huge file is not loaded first.
    if (file.size() > PackageMaxBytes) {
        ShowError(Message(QStringLiteral("$MOD_BadFile")));
        return false;
    }
    // Reads what the file holds (a file grown since is cut one byte over the limit, which the reader refuses).
    const QByteArray bytes = file.read(std::min<int64_t>(file.size(), PackageMaxBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        ShowError(file.errorString());
        return false;
    }
    file.close();

    const TPackageReading reading = ReadPackage(bytes, environment);
    if (!reading.Contents) {
        ShowError(reading.Error);
        return false;
    }
    const TPackageContents &contents = *reading.Contents;
    if (!AskUser(contents))
        return false;
    // Comes after the question but before the writer exists, so a package for a newer program
    // leaves the disk unchanged.
    if (contents.MinReqVer > PackageProgramVersion) {
        const QString pattern = Message(QStringLiteral("$MOD_NewVerNeeded")) + QStringLiteral("\n\n") +
                                Message(QStringLiteral("$MOD_GetNewVerFrom"));
        const QString shop = ConfigText(QStringLiteral("ShopUrl"), QStringLiteral("https://kavroplan.example/shop/"));
        ShowMessageEx(FormatDelphi(pattern, {ProductTitle, shop}), TMsgDlgType::mtError, mbOKOnly);
        return false;
    }

    try {
        const TDataPlace place = DataPlaceOf(environment.DataFolder);
        // Lives inside the try block, so its rollback is finished before the handler shows the
        // error box.
        TWriter writer(place, FolderIdOf(environment.ProgramFolder));
        const int count = static_cast<int>(contents.Files.size());
        // All files are staged before the first is placed, so a full disk or a missing permission
        // usually shows while the old files are still untouched.
        for (int i = 0; i < count; ++i) {
            // A hook called before each step with the step and the file's index; a standard
            // exception thrown from it takes the same way as a failed write.
            if (environment.WriteFault)
                environment.WriteFault(TPackageWriteStep::Stage, i);
            writer.Stage(contents.Files.at(static_cast<size_t>(i)));
        }
        for (int i = 0; i < count; ++i) {
            if (environment.WriteFault)
                environment.WriteFault(TPackageWriteStep::Place, i);
            writer.Place(i);
        }
        writer.Commit();
    } catch (const std::exception &error) {
        const TPackageFile &main = contents.Files.front();
        const QString text =
            main.Exists ? TranslateFormat(QStringLiteral("$MOD_UpdateError"), {main.Location.back()})
                        : TranslateFormat(QStringLiteral("$MOD_InstallError"), {QFileInfo(fileName).fileName()});
        ShowError(text + QStringLiteral("\n\n(") + QString::fromLocal8Bit(error.what()) + QStringLiteral(")"));
        return false;
    }

    bool checked = false;
    MessageDlgWithCheckBox(PackageInstallerTitle(), ResultText(contents, environment), QString(), QString(), QString(),
                           TMsgDlgType::mtInformation, mbOKOnly, checked, 1);
    return true;
}

bool InstallExtensionPackage(const QString &fileName)
{
    return InstallExtensionPackage(fileName, ProgramPackageEnvironment());
}

// Writes the sections in the order ReadPackage expects: the optional keys first, then the main
// file, then one marker per further file. The result is unsigned; SignPackage adds the signature
// line.
QByteArray BuildPackage(const QString &extName, int64_t minReqVer, const TPackageSource &mainFile,
                        const std::vector<TPackageSource> &furtherFiles)
{
    QStringList lines{PackageHeaderLine};
    if (!extName.isEmpty())
        lines.append(QStringLiteral("ExtName=") + extName);
    // 0 stands for no minimum version, and the line is left out.
    if (minReqVer != 0)
        lines.append(QStringLiteral("MinReqVer=") + QString::number(minReqVer));
    lines.append(QStringLiteral("InstallPath=") + mainFile.InstallPath);
    lines.append(QStringLiteral("ModFileName=") + mainFile.ModFileName);
    // The main file goes in as plain lines. When further files follow, its section ends at a
    // marker and ReadPackage drops its empty lines; alone it keeps them.
    lines.append(PackageLines(mainFile.Bytes));
    for (const TPackageSource &further : furtherFiles) {
        lines.append(PackageMarkerLine);
        lines.append(QStringLiteral("InstallPath=") + further.InstallPath);
        lines.append(QStringLiteral("ModFileName=") + further.ModFileName);
        const QString base64 = Base64OfBuffer(further.Bytes);
        // Breaks the text into lines of 76 characters: 100 bytes give 136 characters, so one line
        // of 76 and one of 60. An empty file adds no line.
        for (qsizetype at = 0; at < base64.size(); at += 76)
            lines.append(base64.mid(at, 76));
    }
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

// The signer's name must not contain "|", because ReadPackage ends the name at the first one.
// Returns none when Ed25519Sign gives no signature.
std::optional<QByteArray> SignPackage(const QByteArray &package, const QString &signer, const QByteArray &seed)
{
    QStringList covered = PackageLines(package);
    PackageInstallerImpl::DropEmptyLast(covered);
    const std::optional<QByteArray> signature = Ed25519Sign(seed, PackageSignedText(covered, signer));
    if (!signature)
        return std::nullopt;
    // The package's bytes are kept as they are; the splitting above serves just the signed text.
    QByteArray signedPackage = package;
    // Without a line end the signature would be glued to the last line, and ReadPackage would not
    // find it at the start of a line.
    if (!signedPackage.isEmpty() && !signedPackage.endsWith('\n'))
        signedPackage += "\r\n";
    signedPackage += (PackageSignaturePrefix + signer + QLatin1Char('|') + Base64OfBuffer(*signature)).toUtf8();
    signedPackage += "\r\n";
    return signedPackage;
}
