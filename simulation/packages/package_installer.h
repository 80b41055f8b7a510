#pragma once
/** @file package_installer.h Extension packages (".drpem"): one text file that carries a module file and
 *  further files in Base64, signed with Ed25519. The installer reads a whole package as bytes, checks
 *  its size, signature, names, every section, every destination and the version it needs, asks the user,
 *  and only then writes, as one journalled transaction: every file or none, also across a crash or a power
 *  loss (the next start or the next installation finishes or undoes what the journal records). Files land
 *  only in the data folder's "ext" and "lib" siblings or in a sub-folder of the data folder, never through
 *  a link, never in the program folder, mode 0644; nothing is executed. Model code: the questions go to a
 *  callback the caller gives, the closing box (the result or what stopped the installation) is returned,
 *  and the caller's window shows both. */
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "foundation/message_box.h"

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
/** Most characters of an extension's name and of a signer's name (both are shown in the question). */
inline constexpr int PackageMaxExtNameLength = 64;
inline constexpr int PackageMaxSignerLength = 64;
/** The program version a package's "MinReqVer" is compared with. */
inline constexpr int64_t PackageProgramVersion = 2002;
/** Most keys read from "PackageTrustedKeys"; the ones after them are refused. */
inline constexpr int PackageMaxTrustedKeys = 64;
/** Key of "kavroplan.conf" with more trusted public keys (Base64 of 32 bytes, separated by blanks, "," or ";"). */
inline constexpr const char *PackageTrustedKeysConfigKey = "PackageTrustedKeys";
/** The title of the installer's questions and results. */
QString PackageInstallerTitle();

/** The kinds of change an installation makes, in the order it makes them. */
enum class TPackageWriteStep : uint8_t {
    Journal, ///< the journal is written or grows by a record
    Folder,  ///< a missing folder is made
    Stage,   ///< a file's temporary file is written beside its target
    Place,   ///< a staged file takes its target's place
    Cleanup, ///< a replaced file or the journal is removed
    Undo     ///< a change is put back after a failure
};

/** One change of an installation, as a test's step hook sees it. */
struct TPackageStep {
    int Number = 0;                 ///< counts every change of the installation from 0
    TPackageWriteStep Kind = TPackageWriteStep::Journal;
    int FileIndex = -1;             ///< the package's file the change is about, -1 for none
};

/** Where the installer works; the defaults are the program's own. */
struct TPackageEnvironment {
    QString DataFolder;           ///< absolute, ending with "/"; its "ext" and "lib" siblings are beside it
    QString ProgramFolder;        ///< absolute; nothing is ever written in it
    QStringList TrustedKeys;      ///< Base64 public keys whose signatures count as valid
    QStringList RefusedKeys;      ///< why configured keys were refused, one text each, shown before asking
    bool AnotherCopyRuns = false; ///< another copy of the program ran when this one started
    bool RefuseExchange = false;  ///< act as a file system that refuses the atomic exchange (tests)
    /** Called before each change the writing makes; throwing makes that change fail (the installation is
     *  then undone), ending the process there is a crash the next start recovers from. */
    std::function<void(const TPackageStep &step)> StepHook;
};

/** The trusted keys read from the built-in list and the configuration. */
struct TTrustedPackageKeys {
    QStringList Keys;    ///< Base64 of 32 bytes each
    QStringList Refused; ///< a text per configured key that is refused, naming it and why
};

/** Returns the program's environment: the data folder, the program folder, the trusted keys (the built-in
 *  list and "PackageTrustedKeys") and whether another copy runs. */
TPackageEnvironment ProgramPackageEnvironment();

/** Returns the trusted public keys: the built-in ones, then those of "PackageTrustedKeys" (canonical
 *  Base64 of 32 bytes each). A configured word that is no such key, or a key that could verify made-up
 *  signatures (a point of small order, a non-canonical encoding), is refused and named. */
TTrustedPackageKeys TrustedPackageKeys();

/** How a package is signed. */
enum class TPackageSignature : uint8_t {
    Valid,   ///< a trusted key signed exactly the covered text and the signer's name
    Missing, ///< no signature line, or one with an empty name and an empty signature
    Invalid  ///< anything else: an unknown key, other text, an empty name, a malformed signature
};

/** Where a further file's Base64 lines lie in the package: checked when the package is read, decoded only
 *  while the file is written, so that the files a package carries are never all held at once. */
struct TPackageBase64Source {
    QByteArray Package;             ///< the package's bytes (shared, not copied)
    qsizetype Begin = 0;            ///< the section's lines after its destination lines
    qsizetype End = 0;
    std::vector<qsizetype> Skipped; ///< starts of the key lines taken out of the section
    qsizetype Size = 0;             ///< the decoded size (bytes)
};

/** One file of a checked package: where it goes and what it holds. */
struct TPackageFile {
    QString ModFileName;  ///< the name as the package gives it
    QStringList Location; ///< the path below the data folder's parent: the root folder, sub-folders, file name
    QString Path;         ///< the full target path
    QByteArray Bytes;     ///< the content written (the main file)
    std::optional<TPackageBase64Source> Base64; ///< the content written, for a further file
    bool Exists = false;  ///< a file of that name is there already
};

/** Decodes a further file's Base64 strictly (the alphabet, the closing padding, whole groups of four),
 *  giving the bytes in pieces to `sink`, which returns false to stop.
 *  @return false when the Base64 is not in order or the sink stopped */
bool DecodePackageBase64(const TPackageBase64Source &source, const std::function<bool(QByteArrayView bytes)> &sink);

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

/** Shows a box the installer needs before it goes on (a notice or a question) and returns the modal result
 *  of the pressed button; the caller's window shows it. */
using TPackageAsk = std::function<int(TMessageRequest &request)>;

/** The end of an installation: whether every file was written, and the box the caller shows last (the
 *  result, or the error that stopped the installation); none when the user declined a question. */
struct TPackageInstallation {
    bool Installed = false;
    std::optional<TMessageRequest> Message;
};

/** Installs a package file: finishes or undoes an interrupted installation first, reads and checks the
 *  package, shows the refused trusted keys and asks the questions through `ask`, and writes every file or
 *  none. Shows nothing itself.
 *  @return whether every file was written, and the result or the error to show */
TPackageInstallation InstallPackageFile(const QString &fileName, const TPackageEnvironment &environment,
                                        const TPackageAsk &ask);

/** Finishes or undoes what an installation that was interrupted (a crash, a power loss) left, as its
 *  journal in the data folder records, and removes every file it had staged or replaced.
 *  @return an empty text when nothing was left or all is in order again, else what could not be put back */
QString RecoverPackageInstallation(const TPackageEnvironment &environment);
/** The same in the program's environment, at start-up.
 *  @return the error box to show when something could not be put back, else none */
std::optional<TMessageRequest> RecoverProgramPackages();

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

/** Returns the message a package's signature signs: a fixed text naming the scheme, then the SHA-512
 *  digest of the covered text (everything before the signature line, without the blanks, control
 *  characters and line ends at its end) with its line ends made CR LF, a line feed and the signer's name
 *  in UTF-8. The installer reads exactly the covered text. */
QByteArray PackageSignedMessage(QByteArrayView coveredText, const QString &signer);

/** Appends the signature line of the signer, made with the 32-byte private seed, to an unsigned package;
 *  none when the seed is not a key. */
std::optional<QByteArray> SignPackage(const QByteArray &package, const QString &signer, const QByteArray &seed);
