#pragma once
/** @file file_writing.h Replacing a whole file safely: the bytes go to a new file beside the target, are
 *  flushed and synced and checked, and only then renamed over the target, so that an older file is
 *  replaced by a complete new one or not at all. Every file the program replaces whole is written so,
 *  and failures carry the system's reason. */
#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

class QImage;

/** What writing a whole file gave. */
struct TFileWriteResult {
    QString Error;   ///< empty: written; else the reason, as a sentence ("No space left on device.")
    QString Message; ///< what to tell the user: "Cannot create file" or "Cannot write file", the file and the reason
    /** Returns whether the file was written. */
    bool Ok() const { return Error.isEmpty(); }
};

/** Checks the written file under its temporary name before it replaces the target; returns the
 *  reason to give up (empty: go on). */
using TWrittenFileCheck = std::function<QString(const QString &writtenName)>;

/** What a write does with a symbolic link at the name it is given. */
enum class TLinkAtName {
    /** The file the link names is replaced and the link stays: for a name the user opened or chose. */
    Followed,
    /** The new file takes the link's place as a name, and the file the link names is never opened,
     *  changed or made: for a name the program derives from another (a backup, a recovery file), where
     *  a link may have been planted by whoever made the folder. A pipe, a socket or a device found at
     *  such a name is replaced as a name the same way, never opened. */
    Replaced,
};

/** Where a write to a name lands. */
struct TFileWriteTarget {
    QString FileName; ///< the file replaced: the name itself, or the file at the end of its symbolic links
    QString Error;    ///< empty: the name can be written; else the system's reason why not
};

/** Returns the file that a write to `fileName` replaces: a symbolic link is followed (at most 40 links)
 *  to the file it names, which is made where the link points when it does not exist yet; a link into a
 *  missing folder, or a loop of links, gives the system's reason. A name that is no link comes back as
 *  given. */
TFileWriteTarget ResolveFileWriteTarget(const QString &fileName);

/**
 * Writes `bytes` as the whole new content of `fileName`. Through a symbolic link the file it names is
 * written, and the link stays, unless `links` says the link is replaced as a name. The bytes are written to a file with a short name of its own in the
 * target's folder (so that a target name near the file system's limit still
 * has room for it), flushed, synced and measured; `check` may then look at it; only then is it renamed
 * over the target and the folder synced. On any failure the temporary file is removed and the target
 * stays as it was. The new file takes the target's permissions, or for a new target the mode every
 * new file of the user gets (read and write for all, less the umask); it keeps the replaced file's owner
 * and group where the system allows, and a set-user-ID or set-group-ID bit is dropped when either
 * cannot be kept. With `permissionsOf` naming a regular file, the new file takes that file's
 * permissions, owner and group in the same way instead (a backup and a recovery file take their plan's,
 * so that a copy is never readable by more people than the plan). A target that is a folder, or that
 * the user may not change, is refused; so is a pipe, a socket or a device, unless `links` says the name
 * is replaced. The new file gets its name only once it is whole; before it writes, the writer
 * removes the files that earlier writes of this program into the same folder left behind when they
 * were stopped (marked as such when they were made, and the user's own), unless a running writer still
 * holds one; no other file is touched.
 */
TFileWriteResult WriteFileAtomically(const QString &fileName, const QByteArray &bytes,
                                     const TWrittenFileCheck &check = {}, TLinkAtName links = TLinkAtName::Followed,
                                     const QString &permissionsOf = QString());

/** Encodes a picture in a Qt image format ("BMP", "JPG" with the quality 0-100, "PNG"; -1: the format's
 *  default) and writes it as the bytes form above does. A name that cannot be written is said before the
 *  picture is encoded; a picture that cannot be encoded gives the encoder's reason. */
TFileWriteResult WriteImageAtomically(const QString &fileName, const QImage &image, const char *format,
                                      int quality = -1);

/** Takes one piece of a new file's content and writes it on; false when it could not be written (the
 *  source then stops). */
using TFileContentSink = std::function<bool(const QByteArray &piece)>;
/** Hands a new file's content, in pieces as it comes, to the sink; returns the reason to give up
 *  (empty: the content is complete). */
using TFileContentSource = std::function<QString(const TFileContentSink &sink)>;

/** Writes the content `source` hands over, piece by piece, as the whole new content of `fileName`, as
 *  the bytes form above does: for content too large to be held whole (a download, a printed file). A
 *  piece that cannot be written gives the system's reason; a source that gives up gives its own, and the
 *  target stays as it was. */
TFileWriteResult WriteFileAtomically(const QString &fileName, const TFileContentSource &source,
                                     const TWrittenFileCheck &check = {}, TLinkAtName links = TLinkAtName::Followed,
                                     const QString &permissionsOf = QString());

/** Returns why WriteFileAtomically would refuse `fileName` before writing a byte (a name too long, a
 *  link into nowhere, a folder that is missing or read-only, a target that is no regular file or may
 *  not be changed), with its message; Ok: nothing stands in the way. */
TFileWriteResult FileWriteProblem(const QString &fileName, TLinkAtName links = TLinkAtName::Followed);

/** Returns the system's reason why no file can have this name (a name part or the whole path is
 *  longer than the system allows), as a sentence; empty when the name's length is fine. */
QString FileNameLengthProblem(const QString &fileName);

/** A file system with little room left, staged for tests: files written in `Folder` by
 *  WriteFileAtomically may take at most `SpaceLeft` bytes more; a write past it fails as a full disk
 *  does, after writing what fitted. Replacing a file gives its old bytes back. */
struct TFileSpaceLimit {
    QString Folder;       ///< absolute folder the limit applies to
    int64_t SpaceLeft = 0; ///< bytes
};
/** Stages (or with none, lifts) the space limit for WriteFileAtomically. */
void SetFileSpaceLimit(std::optional<TFileSpaceLimit> limit);
/** Stages, for tests, a file system mounted read-only at the absolute `folder` (empty: none): writing
 *  a file there fails as on such a mount. */
void SetReadOnlyFileSystem(const QString &folder);
