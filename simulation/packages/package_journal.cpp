#include "simulation/packages/package_journal.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include "foundation/text_routines.h"
#include "platform/paths.h"
#include "simulation/packages/package_places.h"

namespace PackageJournalImpl {

const QByteArray JournalHeader = "KAVROPLAN PACKAGE JOURNAL 1";
// The longest line the transaction writes: a file's record with its two side names and a location of
// the greatest depth whose every name is percent-encoded whole (the root is the data folder's name and
// three letters more).
constexpr qsizetype JournalLineMaxBytes = 32 + 2 * 256 + PackageMaxDepth * (3 * (PackageMaxNameBytes + 3) + 1);
// The most folders one installation makes: every folder on the way to each of its files.
constexpr qsizetype JournalMaxFolders = qsizetype(PackageMaxFiles) * (PackageMaxDepth - 1);
// The largest journal the transaction writes: the header, a record for each file, its staging and each
// folder made, the list's end, the commit and the undo.
constexpr qsizetype JournalMaxBytes = (1 + 2 * qsizetype(PackageMaxFiles) + JournalMaxFolders + 3) * (JournalLineMaxBytes + 1);

// One file of the transaction: where it goes, the names beside its target that the transaction uses,
// and the inode of the staged file once it is synced (how a finished exchange is told from an unfinished
// one).
struct TEntry {
    QStringList Location;
    QByteArray Staged; ///< holds the new file until it is placed, then the replaced one (after an exchange)
    QByteArray Backup; ///< holds the replaced file where the file system refuses the exchange
    bool Existed = false;
    std::optional<ino_t> Inode;
};

// What the journal records.
struct TState {
    std::vector<TEntry> Entries;
    std::vector<QStringList> Folders; ///< folders made, in the order they were made
    bool Whole = false;               ///< the list of files is complete: changes may have begun
    bool Committed = false;           ///< every file was staged: the new set goes in
    bool Undone = false;              ///< a failure after the commit: the old set comes back
};

QString ErrnoText(const QString &what, const QString &name)
{
    return what + QStringLiteral(" ") + name + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
}

QByteArray Encoded(const QStringList &parts)
{
    QByteArray line;
    for (const QString &part : parts) {
        if (!line.isEmpty())
            line += '/';
        line += QUrl::toPercentEncoding(part);
    }
    return line;
}

QStringList Decoded(const QByteArray &text)
{
    QStringList parts;
    for (const QByteArray &part : text.split('/'))
        parts.append(QString::fromUtf8(QByteArray::fromPercentEncoding(part)));
    return parts;
}

QByteArray SideName(const QString &name, const char *kind)
{
    return QByteArray(".") + PackageNative(name).left(64).toPercentEncoding() + "." + kind + "-" +
           QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// A name beside a target exactly as `SideName` makes it: nothing in it can reach another folder.
bool IsSideName(const QByteArray &name, const char *kind)
{
    static const QRegularExpression form(QStringLiteral("^\\.[A-Za-z0-9._~%-]{0,192}\\.(new|old)-[0-9a-z]{1,13}$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(name));
    return name.size() <= 255 && match.hasMatch() && match.captured(1) == QLatin1String(kind);
}

// A location written in the journal: read back only when it is written exactly as the transaction
// writes it (so that no byte of it decodes to anything else), and it is a place a package may write.
std::optional<QStringList> JournalLocation(const QByteArray &text, const TPackagePlace &place, bool folder)
{
    const QStringList location = Decoded(text);
    if (Encoded(location) != text || !IsPackageLocation(location, place, folder))
        return std::nullopt;
    return location;
}

// Reads a journal; a line that is not whole (a crash while it was written) ends it. What no installation
// writes refuses the whole journal, with the reason in `problem`.
std::optional<TState> ParseJournal(const QByteArray &bytes, const TPackagePlace &place, QString &problem)
{
    TState state;
    const qsizetype headerEnd = bytes.indexOf('\n');
    if (headerEnd < 0)
        return state;
    if (QByteArrayView(bytes).first(headerEnd) != JournalHeader) {
        problem = QStringLiteral("it is not an installation's journal.");
        return std::nullopt;
    }
    const auto outside = [&problem](const QByteArray &written) {
        problem = QStringLiteral("it names \"%1\", which is no place a package may write.")
                      .arg(ShownFileText(QString::fromUtf8(QByteArray::fromPercentEncoding(written))));
        return std::nullopt;
    };
    std::set<QByteArray> prefixes;
    std::set<QByteArray> folders;
    // The last piece follows the last line feed: it is empty, or a line the crash cut.
    for (qsizetype at = headerEnd + 1, end = bytes.indexOf('\n', at); end >= 0; at = end + 1, end = bytes.indexOf('\n', at)) {
        if (end - at > JournalLineMaxBytes) {
            problem = QStringLiteral("a line of it is longer than any installation writes.");
            return std::nullopt;
        }
        const QList<QByteArray> words = bytes.mid(at, end - at).split(' ');
        const QByteArray &kind = words.front();
        bool ok = true;
        if (kind == "F" && words.size() == 6 && !state.Whole) {
            if (state.Entries.size() >= size_t(PackageMaxFiles)) {
                problem = QStringLiteral("it lists more files than a package may hold.");
                return std::nullopt;
            }
            TEntry entry;
            ok = words.at(1) == QByteArray::number(qulonglong(state.Entries.size())) &&
                 (words.at(2) == "0" || words.at(2) == "1");
            entry.Existed = words.at(2) == "1";
            entry.Staged = words.at(3);
            entry.Backup = words.at(4);
            if (!ok || !IsSideName(entry.Staged, "new") || !IsSideName(entry.Backup, "old")) {
                problem = QStringLiteral("a file's record is damaged.");
                return std::nullopt;
            }
            const std::optional<QStringList> location = JournalLocation(words.at(5), place, false);
            if (!location)
                return outside(words.at(5));
            entry.Location = *location;
            for (qsizetype depth = 1; depth < location->size(); ++depth)
                prefixes.insert(Encoded(location->mid(0, depth)));
            state.Entries.push_back(std::move(entry));
        } else if (kind == "B" && words.size() == 1 && !state.Whole) {
            state.Whole = true;
        } else if (kind == "D" && words.size() == 2 && state.Whole) {
            // A folder made is one on the way to a file of the list, made once.
            const std::optional<QStringList> folder = JournalLocation(words.at(1), place, true);
            if (!folder || prefixes.count(words.at(1)) == 0)
                return outside(words.at(1));
            if (!folders.insert(words.at(1)).second) {
                problem = QStringLiteral("it records a folder twice.");
                return std::nullopt;
            }
            state.Folders.push_back(*folder);
        } else if (kind == "S" && words.size() == 3 && state.Whole) {
            const int index = words.at(1).toInt(&ok);
            const qulonglong inode = words.at(2).toULongLong(ok ? &ok : nullptr);
            if (!ok || index < 0 || index >= int(state.Entries.size()) || state.Entries[size_t(index)].Inode) {
                problem = QStringLiteral("a file's staging record is damaged.");
                return std::nullopt;
            }
            state.Entries[size_t(index)].Inode = static_cast<ino_t>(inode);
        } else if (kind == "C" && words.size() == 1 && state.Whole && !state.Committed) {
            state.Committed = true;
        } else if (kind == "R" && words.size() == 1 && state.Committed && !state.Undone) {
            state.Undone = true;
        } else {
            problem = QStringLiteral("it holds a record no installation writes.");
            return std::nullopt;
        }
    }
    return state;
}

// Calls the step hook; what it throws is a failure of that change.
class TStepper {
public:
    explicit TStepper(const TPackageEnvironment &environment) : Hook(environment.StepHook) {}
    void operator()(TPackageWriteStep kind, int fileIndex)
    {
        if (Hook)
            Hook(TPackageStep{Number++, kind, fileIndex});
    }

private:
    std::function<void(const TPackageStep &)> Hook;
    int Number = 0;
};

struct TFileState {
    bool Exists = false;
    bool Regular = false;
    nlink_t Links = 0;
    ino_t Inode = 0;
    /** Whether it is a regular file with no other name: a file that is also known elsewhere (a hard
     *  link) would carry every later change of a module to that other name. */
    bool Single() const { return Regular && Links == 1; }
};

TFileState StateOf(int folder, const QByteArray &name)
{
    struct stat st {};
    TFileState state;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        state.Exists = true;
        state.Regular = S_ISREG(st.st_mode);
        state.Links = st.st_nlink;
        state.Inode = st.st_ino;
    }
    return state;
}

// Brings the files of a journal to one end: forward puts every new file in place, backward every old
// file back; both remove every staged and replaced file and, backward, the folders made. Each change
// that fails is named in the result; the others are still made.
QStringList Settle(const TState &state, bool forward, const TPackagePlace &place, const TPackageFolderId &program,
                   TStepper &step)
{
    QStringList errors;
    const auto attempt = [&](int index, const QString &what, const QString &path, const std::function<bool()> &change) {
        try {
            step(forward ? TPackageWriteStep::Cleanup : TPackageWriteStep::Undo, index);
            if (change())
                return true;
            errors.append(ErrnoText(what, path));
        } catch (const std::exception &error) {
            errors.append(what + QStringLiteral(" ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
        }
        return false;
    };
    for (size_t i = 0; i < state.Entries.size(); ++i) {
        const TEntry &entry = state.Entries[i];
        const int index = int(i);
        const QString path = PackageLocationPath(entry.Location, place);
        const TPackageFd folder = OpenPackageFolder(entry.Location.mid(0, entry.Location.size() - 1), place, program);
        if (!folder.Open()) {
            // Backward, a folder that is not there holds nothing of the installation, and nothing was put
            // where no file was staged: a step that never happened is not undone.
            if (forward || (errno != ENOENT && entry.Inode))
                errors.append(ErrnoText(forward ? QStringLiteral("Cannot finish installing") : QStringLiteral("Cannot put back"), path));
            continue;
        }
        const int fd = folder.Get();
        const QByteArray target = PackageNative(entry.Location.back());
        const TFileState now = StateOf(fd, target);
        const bool placed = now.Exists && now.Regular && entry.Inode && now.Inode == *entry.Inode;
        const TFileState staged = StateOf(fd, entry.Staged);
        const TFileState backup = StateOf(fd, entry.Backup);
        // Until an entry is at its end, the files beside its target may hold the only copy of a content.
        bool settled = true;
        if (forward && !placed) {
            if (!staged.Exists || !entry.Inode || staged.Inode != *entry.Inode) {
                errors.append(QStringLiteral("Cannot finish installing %1: its new content is gone").arg(path));
                continue;
            }
            // Only a regular file with a single link takes a target's place: a symbolic link there would be
            // refused by every later update and would lead a module's reader elsewhere, and a hard link
            // would write every later update into the file it shares.
            if (!staged.Single()) {
                errors.append(QStringLiteral("Cannot finish installing %1: its new content is not a regular file with a single link").arg(path));
                continue;
            }
            if (now.Exists)
                settled = attempt(index, QStringLiteral("Cannot finish installing"), path, [&] {
                    return ::renameat2(fd, entry.Staged.constData(), fd, target.constData(), RENAME_EXCHANGE) == 0 ||
                           ::renameat(fd, entry.Staged.constData(), fd, target.constData()) == 0;
                });
            else
                settled = attempt(index, QStringLiteral("Cannot finish installing"), path,
                        [&] { return ::renameat(fd, entry.Staged.constData(), fd, target.constData()) == 0; });
        } else if (!forward && placed) {
            // The old file is beside it: under the staged name after an exchange, else under the backup name.
            if (entry.Existed && (staged.Exists || backup.Exists) && !(staged.Exists ? staged : backup).Single()) {
                settled = false;
                errors.append(QStringLiteral("Cannot put back %1: the replaced file is not a regular file with a single link").arg(path));
            } else if (entry.Existed && staged.Exists)
                settled = attempt(index, QStringLiteral("Cannot put back"), path,
                        [&] { return ::renameat(fd, entry.Staged.constData(), fd, target.constData()) == 0; });
            else if (entry.Existed && backup.Exists)
                settled = attempt(index, QStringLiteral("Cannot put back"), path,
                        [&] { return ::renameat(fd, entry.Backup.constData(), fd, target.constData()) == 0; });
            else if (entry.Existed) {
                settled = false;
                errors.append(QStringLiteral("Cannot put back %1: the replaced file is gone").arg(path));
            } else
                settled = attempt(index, QStringLiteral("Cannot remove"), path,
                        [&] { return ::unlinkat(fd, target.constData(), 0) == 0; });
        } else if (!forward && !now.Exists && entry.Existed && backup.Exists) {
            // Moved aside by two renames, the new one not yet in.
            if (!backup.Single()) {
                settled = false;
                errors.append(QStringLiteral("Cannot put back %1: the replaced file is not a regular file with a single link").arg(path));
            } else
                settled = attempt(index, QStringLiteral("Cannot put back"), path, [&] {
                    return ::renameat2(fd, entry.Backup.constData(), fd, target.constData(), RENAME_NOREPLACE) == 0;
                });
        }
        if (!settled)
            continue;
        for (const QByteArray &side : {entry.Staged, entry.Backup})
            if (StateOf(fd, side).Exists)
                attempt(index, QStringLiteral("Cannot remove"), path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + QString::fromLocal8Bit(side),
                        [&] { return ::unlinkat(fd, side.constData(), 0) == 0; });
        attempt(index, QStringLiteral("Cannot sync the folder of"), path, [&] { return ::fsync(fd) == 0; });
    }
    if (!forward)
        for (auto made = state.Folders.rbegin(); made != state.Folders.rend(); ++made) {
            const TPackageFd parent = OpenPackageFolder(made->mid(0, made->size() - 1), place, program);
            if (!parent.Open())
                continue;
            // A folder that holds something not of this installation stays.
            if (::unlinkat(parent.Get(), PackageNative(made->back()).constData(), AT_REMOVEDIR) == 0)
                attempt(-1, QStringLiteral("Cannot sync the folder of"), PackageLocationPath(*made, place),
                        [&] { return ::fsync(parent.Get()) == 0; });
        }
    return errors;
}

// The data folder, locked against another copy's installation or recovery while it is held.
class TDataFolderLock {
public:
    explicit TDataFolderLock(const QString &dataFolder)
        : Folder(::open(PackageNative(dataFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (Folder.Open())
            while (::flock(Folder.Get(), LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    int Get() const { return Folder.Get(); }
    bool Open() const { return Folder.Open(); }

private:
    TPackageFd Folder;
};

// Removes the journal; false (with errno set) only while it is still there. A journal already gone is
// removed, and so is one whose folder then cannot be synced: should a crash bring it back, the next start
// settles it again and finds every file at its end.
bool RemoveJournal(int dataFolder)
{
    if (::unlinkat(dataFolder, PackageJournalName, 0) != 0 && errno != ENOENT)
        return false;
    ::fsync(dataFolder);
    return true;
}

// Finishes or undoes what a journal in the locked data folder records; an empty list when all is in order.
// What the user can do when the journal stays, said once after what could not be done.
QString KeptJournalNote(const QString &journalPath)
{
    return QStringLiteral("Put in order what is named above (a folder replaced by a link, a full disk, a file without "
                          "write permission): the next start then finishes the work and removes the journal %1.")
        .arg(journalPath);
}

QStringList RecoverLocked(const TDataFolderLock &lock, const TPackageEnvironment &environment)
{
    const QString journalPath = environment.DataFolder + QLatin1String(PackageJournalName);
    const auto refused = [&journalPath](const QString &why) {
        return QStringList{QStringLiteral("The journal of an interrupted installation, %1, is refused: %2\nNothing was "
                                          "changed. Check the files of the extension packages, then delete the journal.")
                               .arg(journalPath, why)};
    };
    // A link under the journal's name, whether it leads nowhere or to a file, is refused, not followed.
    struct stat named {};
    if (::fstatat(lock.Get(), PackageJournalName, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(named.st_mode))
        return refused(QStringLiteral("it is a symbolic link, not a regular file."));
    // Opened without waiting: a pipe or a device under the journal's name is refused, not read.
    const TPackageFd journal(::openat(lock.Get(), PackageJournalName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!journal.Open())
        return errno == ENOENT ? QStringList() : QStringList{ErrnoText(QStringLiteral("Cannot read"), journalPath)};
    struct stat st {};
    if (::fstat(journal.Get(), &st) != 0)
        return {ErrnoText(QStringLiteral("Cannot read"), journalPath)};
    if (!S_ISREG(st.st_mode))
        return refused(QStringLiteral("it is not a regular file."));
    if (st.st_size > JournalMaxBytes)
        return refused(QStringLiteral("it is larger than any installation writes."));
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(journal.Get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {ErrnoText(QStringLiteral("Cannot read"), journalPath)};
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    const TPackagePlace place = PackagePlaceOf(environment.DataFolder);
    QString problem;
    const std::optional<TState> state = ParseJournal(bytes, place, problem);
    if (!state)
        return refused(problem);
    TStepper quiet{TPackageEnvironment()};
    QStringList errors;
    if (state->Whole)
        errors = Settle(*state, state->Committed && !state->Undone, place, PackageFolderIdOf(environment.ProgramFolder), quiet);
    if (errors.isEmpty() && !RemoveJournal(lock.Get()))
        errors.append(ErrnoText(QStringLiteral("Cannot remove"), journalPath));
    if (!errors.isEmpty())
        errors.append(KeptJournalNote(journalPath));
    return errors;
}

// ---- the transaction ---------------------------------------------------------------------------------

class TTransaction {
public:
    TTransaction(const std::vector<TPackageFile> &files, const TPackageEnvironment &environment, const TDataFolderLock &lock)
        : Files(files), Environment(environment), Lock(lock), Place(PackagePlaceOf(environment.DataFolder)),
          Program(PackageFolderIdOf(environment.ProgramFolder)), Step(environment)
    {
    }

    // Returns what could not be removed once every file was in place (the next start removes it).
    QString Run()
    {
        for (const TPackageFile &file : Files) {
            TEntry entry;
            entry.Location = file.Location;
            entry.Staged = SideName(file.Location.back(), "new");
            entry.Backup = SideName(file.Location.back(), "old");
            State.Entries.push_back(std::move(entry));
        }
        OpenJournal();
        for (size_t i = 0; i < Files.size(); ++i)
            Stage(int(i));
        Record("C", TPackageWriteStep::Journal, -1);
        State.Committed = true;
        for (size_t i = 0; i < Files.size(); ++i)
            PlaceFile(int(i));
        // The new set is in and stays: the replaced files and the journal go. What cannot be removed is
        // said, and the journal kept, so that the next start removes it.
        Done = true;
        QStringList left = Settle(State, true, Place, Program, Step);
        if (left.isEmpty()) {
            Step(TPackageWriteStep::Cleanup, -1);
            Journal.Close();
            if (!RemoveJournal(Lock.Get()))
                left.append(ErrnoText(QStringLiteral("Cannot remove"), JournalPath()));
        }
        return left.join(QLatin1Char('\n'));
    }

    // Puts the old set back after a failure; returns what could not be put back.
    QStringList Undo()
    {
        if (Done || !Journal.Open())
            return {};
        try {
            if (State.Committed)
                Record("R", TPackageWriteStep::Journal, -1);
        } catch (const std::exception &) {
            // Unrecorded, the next start finishes the installation instead: one whole set either way.
        }
        QStringList errors = Settle(State, false, Place, Program, Step);
        Journal.Close();
        if (errors.isEmpty() && !RemoveJournal(Lock.Get()))
            errors.append(ErrnoText(QStringLiteral("Cannot remove"), JournalPath()));
        if (!errors.isEmpty())
            errors.append(KeptJournalNote(JournalPath()));
        return errors;
    }

private:
    QString JournalPath() const { return Environment.DataFolder + QLatin1String(PackageJournalName); }

    static void Check(bool ok, const QString &what, const QString &name)
    {
        if (!ok)
            throw TPackageWriteError(ErrnoText(what, name).toStdString());
    }

    static void WriteAll(int fd, QByteArrayView bytes, const QString &name)
    {
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            Check(written > 0, QStringLiteral("Cannot write"), name);
            data += written;
            left -= written;
        }
    }

    void OpenJournal()
    {
        QByteArray text = JournalHeader + "\n";
        for (size_t i = 0; i < State.Entries.size(); ++i) {
            const TEntry &entry = State.Entries[i];
            text += "F " + QByteArray::number(qulonglong(i)) + (Files[i].Exists ? " 1 " : " 0 ") + entry.Staged + " " +
                    entry.Backup + " " + Encoded(entry.Location) + "\n";
        }
        text += "B\n";
        Step(TPackageWriteStep::Journal, -1);
        Journal = TPackageFd(::openat(Lock.Get(), PackageJournalName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        Check(Journal.Open(), QStringLiteral("Cannot create"), JournalPath());
        WriteAll(Journal.Get(), text, JournalPath());
        Check(::fsync(Journal.Get()) == 0, QStringLiteral("Cannot write"), JournalPath());
        Check(::fsync(Lock.Get()) == 0, QStringLiteral("Cannot write"), JournalPath());
        for (size_t i = 0; i < State.Entries.size(); ++i)
            State.Entries[i].Existed = Files[i].Exists;
        State.Whole = true;
    }

    void Record(const QByteArray &line, TPackageWriteStep kind, int fileIndex)
    {
        Step(kind, fileIndex);
        WriteAll(Journal.Get(), line + "\n", JournalPath());
        Check(::fsync(Journal.Get()) == 0, QStringLiteral("Cannot write"), JournalPath());
    }

    // Opens the folders of a location without following links, making (and recording) the missing ones.
    TPackageFd OpenWay(const QStringList &location, int fileIndex)
    {
        TPackageFd folder(::open(PackageNative(Place.Parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Open())
            throw TPackageWriteError("Unable to access destination folder.");
        for (qsizetype i = 0; i + 1 < location.size(); ++i) {
            const QByteArray name = PackageNative(location.at(i));
            if (!StateOf(folder.Get(), name).Exists) {
                const QStringList made = location.mid(0, i + 1);
                Record("D " + Encoded(made), TPackageWriteStep::Journal, fileIndex);
                State.Folders.push_back(made);
                Step(TPackageWriteStep::Folder, fileIndex);
                if (::mkdirat(folder.Get(), name.constData(), 0755) != 0 && errno != EEXIST)
                    throw TPackageWriteError("Destination folder cannot be created.");
                Check(::fsync(folder.Get()) == 0, QStringLiteral("Cannot write"), PackageLocationPath(made, Place));
            }
            TPackageFd next(::openat(folder.Get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            if (!next.Open() || ::fstat(next.Get(), &st) != 0 || Program.Is(st.st_dev, st.st_ino))
                throw TPackageWriteError("Unable to access destination folder.");
            folder = std::move(next);
        }
        return folder;
    }

    // The target is still absent or a regular file with no other hard link.
    static void CheckTarget(int folder, const QByteArray &name)
    {
        const TFileState target = StateOf(folder, name);
        if (target.Exists && (!target.Regular || target.Links != 1))
            throw TPackageWriteError("Unable to access destination folder.");
    }

    void Stage(int index)
    {
        const TPackageFile &file = Files[size_t(index)];
        TEntry &entry = State.Entries[size_t(index)];
        const TPackageFd folder = OpenWay(file.Location, index);
        CheckTarget(folder.Get(), PackageNative(file.Location.back()));
        Step(TPackageWriteStep::Stage, index);
        TPackageFd staged(::openat(folder.Get(), entry.Staged.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        Check(staged.Open(), QStringLiteral("Cannot create a file beside"), file.Path);
        // The mode is 0644 whatever the user's mask.
        Check(::fchmod(staged.Get(), 0644) == 0, QStringLiteral("Cannot write"), file.Path);
        if (file.Base64) {
            const bool whole = DecodePackageBase64(*file.Base64, [&](QByteArrayView piece) {
                WriteAll(staged.Get(), piece, file.Path);
                return true;
            });
            if (!whole)
                throw TPackageWriteError(QStringLiteral("Cannot decode %1").arg(file.Path).toStdString());
        } else {
            WriteAll(staged.Get(), file.Bytes, file.Path);
        }
        Check(::fsync(staged.Get()) == 0, QStringLiteral("Cannot write"), file.Path);
        struct stat st {};
        Check(::fstat(staged.Get(), &st) == 0, QStringLiteral("Cannot write"), file.Path);
        Check(staged.Close(), QStringLiteral("Cannot write"), file.Path);
        Check(::fsync(folder.Get()) == 0, QStringLiteral("Cannot write"), file.Path);
        Record("S " + QByteArray::number(index) + " " + QByteArray::number(qulonglong(st.st_ino)),
               TPackageWriteStep::Journal, index);
        entry.Inode = st.st_ino;
    }

    // The staged file takes the target's place; the target is never absent and the replaced file stays
    // beside it until the whole set is in.
    void PlaceFile(int index)
    {
        const TPackageFile &file = Files[size_t(index)];
        const TEntry &entry = State.Entries[size_t(index)];
        const TPackageFd folder = OpenPackageFolder(file.Location.mid(0, file.Location.size() - 1), Place, Program);
        Check(folder.Open(), QStringLiteral("Cannot write"), file.Path);
        const int fd = folder.Get();
        const QByteArray target = PackageNative(file.Location.back());
        CheckTarget(fd, target);
        Step(TPackageWriteStep::Place, index);
        if (!StateOf(fd, target).Exists) {
            Check(::renameat2(fd, entry.Staged.constData(), fd, target.constData(), RENAME_NOREPLACE) == 0 ||
                      ((errno == EINVAL || errno == ENOSYS) && !StateOf(fd, target).Exists &&
                       ::renameat(fd, entry.Staged.constData(), fd, target.constData()) == 0),
                  QStringLiteral("Cannot write"), file.Path);
        } else if (Environment.RefuseExchange ||
                   ::renameat2(fd, entry.Staged.constData(), fd, target.constData(), RENAME_EXCHANGE) != 0) {
            Check(Environment.RefuseExchange || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP,
                  QStringLiteral("Cannot replace"), file.Path);
            // No exchange here: the old file keeps a second name, then the new one is renamed over it;
            // without hard links it is moved aside first.
            if (::linkat(fd, target.constData(), fd, entry.Backup.constData(), 0) != 0)
                Check(::renameat(fd, target.constData(), fd, entry.Backup.constData()) == 0, QStringLiteral("Cannot replace"),
                      file.Path);
            Check(::renameat(fd, entry.Staged.constData(), fd, target.constData()) == 0, QStringLiteral("Cannot replace"),
                  file.Path);
        }
        Check(::fsync(fd) == 0, QStringLiteral("Cannot write"), file.Path);
    }

    const std::vector<TPackageFile> &Files;
    const TPackageEnvironment &Environment;
    const TDataFolderLock &Lock;
    TPackagePlace Place;
    TPackageFolderId Program;
    TStepper Step;
    TState State;
    TPackageFd Journal;
    bool Done = false;
};

} // namespace PackageJournalImpl

QString WritePackageFiles(const std::vector<TPackageFile> &files, const TPackageEnvironment &environment)
{
    using namespace PackageJournalImpl;
    const TDataFolderLock lock(environment.DataFolder);
    if (!lock.Open())
        throw TPackageWriteError("Unable to access destination folder.");
    // What an earlier installation left is settled before anything new begins.
    const QStringList earlier = RecoverLocked(lock, environment);
    if (!earlier.isEmpty())
        throw TPackageWriteError(earlier.join(QLatin1Char('\n')).toStdString());
    TTransaction transaction(files, environment, lock);
    try {
        return transaction.Run();
    } catch (const std::exception &error) {
        QString text = QString::fromLocal8Bit(error.what());
        const QStringList left = transaction.Undo();
        if (!left.isEmpty())
            text += QStringLiteral("\nNot put back:\n") + left.join(QLatin1Char('\n'));
        throw TPackageWriteError(text.toStdString());
    }
}

QString RecoverPackageInstallation(const TPackageEnvironment &environment)
{
    using namespace PackageJournalImpl;
    // The name alone counts: a link that leads nowhere is a journal to refuse, not an absent one.
    struct stat named {};
    if (::lstat(PackageNative(environment.DataFolder + QLatin1String(PackageJournalName)).constData(), &named) != 0)
        return QString();
    const TDataFolderLock lock(environment.DataFolder);
    if (!lock.Open())
        return ErrnoText(QStringLiteral("Cannot open"), environment.DataFolder);
    return RecoverLocked(lock, environment).join(QLatin1Char('\n'));
}

std::optional<TMessageRequest> RecoverProgramPackages()
{
    // Only the folders matter here: the trusted keys are not read at every start.
    TPackageEnvironment environment;
    environment.DataFolder = DataFolder();
    environment.ProgramFolder = ProgramFolder();
    const QString left = RecoverPackageInstallation(environment);
    if (left.isEmpty())
        return std::nullopt;
    TMessageRequest box;
    box.Message = QStringLiteral("An interrupted installation of an extension package could not be put in order.\n\n") + left;
    box.Type = TMsgDlgType::mtError;
    return box;
}
