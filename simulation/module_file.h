#pragma once
/** @file module_file.h Extension module files (".ext"): text files of key lines and section blocks between
 *  a header line and an end line, after an optional head that ends with "<--DATA-->". The program reads
 *  them at start to build the Extensions menu, again when a module is opened, and the package installer
 *  reads an installed one back. Model code: no windows. */
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

/** The first line of a module file, compared exactly. */
inline const QString ModuleHeaderLine = QStringLiteral("# Drelm Extension Module");
/** The last line of a module file, compared exactly. */
inline const QString ModuleEndLine = QStringLiteral("# Drelm PEM EOF");
/** The line that ends an optional head the reader skips. */
inline const QString ModuleDataLine = QStringLiteral("<--DATA-->");
/** The module kind that opens the train-running mode, and the add-on kind. */
inline constexpr int32_t ModuleKindTrainRunning = 1001;
inline constexpr int32_t ModuleKindAddOn = 1002;
/** The largest module file read (bytes); a larger one is refused as unreadable. */
inline constexpr int64_t ModuleFileMaxBytes = 4 * 1024 * 1024;

/** The lines of a module file, its head dropped, with the lookups of its keys and blocks. */
class TModuleText {
public:
    /** Takes a file's lines: empty lines at the start are dropped, then a head up to a "<--DATA-->" line
     *  that is not the first line (that line included) and the empty lines after it. */
    explicit TModuleText(QStringList lines = {});
    /** Returns the lines after the head. */
    const QStringList &Lines() const { return Body; }
    /** Returns whether the first line is the header and the last non-empty line the end line. */
    bool Framed() const;
    /** Returns whether a line carries the key (the text before its first "=", any letter case). */
    bool HasKey(const QString &key) const;
    /** Returns the value of the first line that carries the key; empty when none does. */
    QString Value(const QString &key) const;
    /** Returns the lines strictly between the first "<name>" line and the first "</name>" line (whole
     *  lines, any letter case); none when either is missing or the closing line comes first. */
    std::optional<QStringList> Block(const QString &name) const;

private:
    QStringList Body;
};

/** What the Extensions menu needs of a valid module file. */
struct TModuleHeader {
    int32_t Kind = 0;  ///< "ModID": 1001 or 1002
    QString Name;      ///< "ModName"
    QString Caption;   ///< "ModMenuName", else "ModName"
};

/** Returns the header of a valid module (framed, "ModID" 1001 or 1002, "ModName" present), none otherwise. */
std::optional<TModuleHeader> CheckModule(const TModuleText &text);

/** Splits a file's bytes (UTF-8; LF, CR LF or CR line ends) into lines. */
QStringList SplitModuleLines(const QByteArray &bytes);
/** Reads a module file's lines; none when it cannot be read or is larger than ModuleFileMaxBytes. */
std::optional<QStringList> ReadModuleLines(const QString &path);

/** Returns the user's modules folder: the folder beside the data folder named like it with "ext"
 *  appended (…/Kavrolph2ext/), with a trailing "/". */
QString ModulesFolder();
/** Returns the modules that ship with the program: the program folder's "ext/", with a trailing "/". */
QString ShippedModulesFolder();
/** Returns the full paths of the files "*.ext" of a folder (no sub-folders), in name order. */
QStringList FindModuleFiles(const QString &folder);
/** Returns the module files of both folders: the shipped ones, each replaced by the user's file of the same
 *  name, then the user's others. */
QStringList FindAllModuleFiles(const QString &userFolder = ModulesFolder(),
                               const QString &shippedFolder = ShippedModulesFolder());
