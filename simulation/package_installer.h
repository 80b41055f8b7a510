#pragma once
/** @file package_installer.h Extension packages (".drpem"): one text file that carries a module file and
 *  further files in Base64, signed with Ed25519. The installer reads a whole package, checks its size,
 *  signature, every section and every destination, asks the user, and only then writes: each file to a
 *  temporary file beside its target, synced and renamed in, and on any failure the staged files are
 *  removed and the replaced ones put back. Files land only in the data folder's "ext" and "lib" siblings
 *  or in a sub-folder of the data folder, never through a link, never in the program folder, mode 0644;
 *  nothing is executed. Model code: questions and results go through the message box. */
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

/** The first line of every package. */
inline const QString PackageHeaderLine = QStringLiteral("# Kavroplan Extension Package");
/** The line between two sections. */
inline const QString PackageMarkerLine = QStringLiteral("<--FILE-->");
/** The start of the signature line: then the signer's name, "|" and the Base64 signature. */
inline const QString PackageSignaturePrefix = QStringLiteral("# Signature=");
/** The largest package file read, the most files one package carries, the largest file it carries. */
inline constexpr int64_t PackageMaxBytes = 64ll * 1024 * 1024;
inline constexpr int PackageMaxFiles = 256;
inline constexpr int64_t PackageFileMaxBytes = 32ll * 1024 * 1024;
/** Most lines a package may have (its Base64 lines of 76 characters fill the largest package in about
 *  900,000 lines). */
inline constexpr int64_t PackageMaxLines = 2 * 1024 * 1024;
/** Most folders and file name a destination may have below its place, and the longest name of one (bytes). */
inline constexpr int PackageMaxDepth = 16;
inline constexpr int PackageMaxNameBytes = 255;
/** The program version a package's "MinReqVer" is compared with. */
inline constexpr int64_t PackageProgramVersion = 2002;
/** Key of "kavroplan.conf" with more trusted public keys (Base64 of 32 bytes, separated by blanks, "," or ";"). */
inline constexpr const char *PackageTrustedKeysConfigKey = "PackageTrustedKeys";
/** The title of the installer's questions and results. */
QString PackageInstallerTitle();

/** The steps at which a test may make the writing fail (the hook throws). */
enum class TPackageWriteStep : uint8_t {
    Stage, ///< before the file's temporary file is written
    Place  ///< before the staged file is renamed over its target
};

/** Where the installer works; the defaults are the program's own. */
struct TPackageEnvironment {
    QString DataFolder;           ///< absolute, ending with "/"; its "ext" and "lib" siblings are beside it
    QString ProgramFolder;        ///< absolute; nothing is ever written in it
    QStringList TrustedKeys;      ///< Base64 public keys whose signatures count as valid
    bool AnotherCopyRuns = false; ///< another copy of the program ran when this one started
    /** Called before each file's writing steps (index into the package's files); throwing makes it fail. */
    std::function<void(TPackageWriteStep step, int fileIndex)> WriteFault;
};

/** Returns the program's environment: the data folder, the program folder, the trusted keys (the built-in
 *  list and "PackageTrustedKeys") and whether another copy runs. */
TPackageEnvironment ProgramPackageEnvironment();

/** Returns the trusted public keys: the built-in ones, then those of "PackageTrustedKeys" (Base64 of 32
 *  bytes each; other words are skipped). */
QStringList TrustedPackageKeys();

/** How a package is signed. */
enum class TPackageSignature : uint8_t {
    Valid,   ///< a trusted key signed exactly the covered text and the signer's name
    Missing, ///< no signature line, or one with an empty name and an empty signature
    Invalid  ///< anything else: an unknown key, other text, an empty name, a malformed signature
};

/** One file of a checked package: where it goes and what it holds. */
struct TPackageFile {
    QString ModFileName;  ///< the name as the package gives it
    QStringList Location; ///< the path below the data folder's parent: the root folder, sub-folders, file name
    QString Path;         ///< the full target path
    QByteArray Bytes;     ///< the content written
    bool Exists = false;  ///< a file of that name is there already
};

/** A package read and checked, up to the user's answers. */
struct TPackageContents {
    QString ExtName;        ///< empty without an "ExtName" line
    int64_t MinReqVer = 0;  ///< 0 without a "MinReqVer" line
    QString Signer;
    TPackageSignature Signature = TPackageSignature::Missing;
    std::vector<TPackageFile> Files; ///< the main file first
};

/** The outcome of reading a package: the contents, or the message that stops the installation. */
struct TPackageReading {
    std::optional<TPackageContents> Contents;
    QString Error; ///< the text of the error box when there are no contents
};

/** Reads a package's bytes and checks everything that needs no answer: size and file limits, the
 *  signature, the header and keys, every section, strict Base64, the destinations (beginning with
 *  "%AppName%", below the allowed folders, no "..", control characters, links on the way or at the target,
 *  targets with another hard link, nothing in the program folder) and two files with one target.
 *  Nothing is written. */
TPackageReading ReadPackage(const QByteArray &bytes, const TPackageEnvironment &environment);

/** Installs a package file: reads and checks it, asks the user, writes every file or none and reports the
 *  result; every stop shows its message.
 *  @return true when every file was written and the result shown */
bool InstallExtensionPackage(const QString &fileName, const TPackageEnvironment &environment);
/** The same in the program's environment. */
bool InstallExtensionPackage(const QString &fileName);

// ---- making packages (the packer and tests) ----------------------------------------------------------

/** One further file of a package to be made. */
struct TPackageSource {
    QString InstallPath;  ///< "%AppName%ext\\" and the like
    QString ModFileName;
    QByteArray Bytes;
};

/** Builds an unsigned package: header, the extension name and version lines when given, the main file
 *  (its "InstallPath" and "ModFileName" lines, then its text lines), and each further file in Base64 lines
 *  of 76 characters after a marker line. Lines end with CR LF. */
QByteArray BuildPackage(const QString &extName, int64_t minReqVer, const TPackageSource &mainFile,
                        const std::vector<TPackageSource> &furtherFiles);

/** Returns the text a package's signature covers: the lines before the signature line (empty lines
 *  right before it left out) joined with CR LF, trailing blanks and control characters cut, then the
 *  signer's name, as UTF-8. */
QByteArray PackageSignedText(const QStringList &coveredLines, const QString &signer);

/** Splits a package's bytes into lines (CR LF, LF or CR; a last line break ends the last line). */
QStringList PackageLines(const QByteArray &bytes);

/** Appends the signature line of the signer, made with the 32-byte private seed, to an unsigned package;
 *  none when the seed is not a key. */
std::optional<QByteArray> SignPackage(const QByteArray &package, const QString &signer, const QByteArray &seed);
