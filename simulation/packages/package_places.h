#pragma once
/** @file package_places.h Where an extension package's files may go: the allowed folders below the data
 *  folder's parent, folders opened one by one without following links, and the checks of a target. Shared
 *  by the package reader, the writer and the recovery of an interrupted installation. */
#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

/** The data folder's parent and name: every target is a path below the parent whose first component is
 *  the data folder or one of its "ext" and "lib" siblings. */
struct TPackagePlace {
    QString Parent; ///< no trailing "/"
    QString Name;
};

/** Returns the place of a data folder (absolute, with or without a trailing "/"). */
TPackagePlace PackagePlaceOf(const QString &dataFolder);

/** An open folder (or file) descriptor, closed when it goes. */
class TPackageFd {
public:
    explicit TPackageFd(int fd = -1) : Fd(fd) {}
    ~TPackageFd() { Close(); }
    TPackageFd(TPackageFd &&other) noexcept : Fd(other.Fd) { other.Fd = -1; }
    TPackageFd &operator=(TPackageFd &&other) noexcept;
    TPackageFd(const TPackageFd &) = delete;
    TPackageFd &operator=(const TPackageFd &) = delete;
    int Get() const { return Fd; }
    bool Open() const { return Fd >= 0; }
    /** Closes now; returns false when closing reported an error. */
    bool Close();

private:
    int Fd;
};

/** A folder known by device and inode (the program folder, which no target's way may pass). */
struct TPackageFolderId {
    bool Known = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Is(dev_t device, ino_t inode) const { return Known && device == Device && inode == Inode; }
};

/** Returns the identity of a folder; unknown when it cannot be looked at. */
TPackageFolderId PackageFolderIdOf(const QString &folder);

/** Returns the file-system form of a name. */
QByteArray PackageNative(const QString &name);

/** Returns the first character of a name that a question could be spoofed with or that is no printable
 *  text: controls, format characters (bidirectional controls among them), line and paragraph separators,
 *  surrogates, unassigned code points, and letters that show as blank or nothing (every space but the
 *  plain one, the Hangul and Braille fillers, variation selectors and the like); none when there is none. */
std::optional<char32_t> FirstHiddenCharacter(const QString &text);
/** Returns whether a name holds such a character. */
bool HasHiddenCharacter(const QString &text);
/** Why a name is refused for a hidden character, as a sentence naming the character; empty when it holds
 *  none. `what` names the name ("The extension's name"). */
QString HiddenCharacterProblem(const QString &name, const QString &what);
/** Why a name shown to the user is refused, as a sentence naming what is wrong ("The extension's name
 *  ..."); empty when the name may be shown: it is not blank, holds no hidden character and has at most
 *  `maxLength` characters. `what` names the name ("The extension's name"). */
QString ShownNameProblem(const QString &name, const QString &what, qsizetype maxLength);

/** Returns whether a location (the components below the data folder's parent) is one a package may
 *  write: the data folder or its "ext" or "lib" sibling first, then folders and the file name, each not
 *  empty, not blank, not "." or "..", without "/" or a hidden character and not longer than allowed,
 *  not too deep, and no file directly in the data folder. `folder`: the location is a folder on the way
 *  to such a file (the place's folder itself among them). */
bool IsPackageLocation(const QStringList &location, const TPackagePlace &place, bool folder = false);

/** Resolves an "InstallPath" value and a "ModFileName" into the components below the data folder's
 *  parent: the data folder or a sibling, sub-folders, the file name; none when the destination is not
 *  allowed ("%AppName%" not first, another sibling, "." or "..", a hidden character, too deep or too long
 *  a name, a file directly in the data folder). */
std::optional<QStringList> ResolvePackageLocation(const QString &installPath, const QString &modFileName,
                                                  const TPackagePlace &place);

/** What a walk to a target found. */
struct TPackageWalk {
    bool Allowed = false;
    bool TargetExists = false;
};

/** Walks a location's folders from the place's parent without following links and looks at the target:
 *  every existing folder on the way is a real folder and not the program folder, the target is absent or
 *  a regular file with no other hard link. Creates nothing. */
TPackageWalk CheckPackageLocation(const QStringList &location, const TPackagePlace &place,
                                  const TPackageFolderId &program);

/** Returns whether a path is the program folder or below it. */
bool InPackageProgramFolder(const QString &path, const QString &programFolder);

/** Returns the full path of a location. */
QString PackageLocationPath(const QStringList &location, const TPackagePlace &place);

/** Opens the folder holding a location's target (all components but the last) from the place's parent
 *  without following links, none of them the program folder; makes nothing.
 *  @return the folder, or a closed one when a folder on the way is missing or not allowed */
TPackageFd OpenPackageFolder(const QStringList &folders, const TPackagePlace &place,
                             const TPackageFolderId &program);

/** Decodes canonical Base64 only: exactly what encoding the decoded bytes gives (no blanks, the right
 *  padding, no stray bits in the last letter), so that one key or signature has one written form. */
std::optional<QByteArray> PackageCanonicalBase64(QByteArrayView text);
