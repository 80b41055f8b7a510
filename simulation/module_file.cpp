/** @file module_file.cpp Extension module files: splitting, the head, the frame, keys and blocks, and the
 *  folders the modules are read from. */
#include "simulation/module_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "foundation/language_files.h"
#include "foundation/numbers.h"
#include "platform/file_reading.h"
#include "platform/paths.h"

namespace ModuleFileImpl {

// A line counts as empty when it holds nothing but blanks (a stray space or tab after a line end).
bool IsBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

void DropLeadingBlanks(QStringList &lines)
{
    qsizetype blanks = 0;
    while (blanks < lines.size() && IsBlank(lines.at(blanks)))
        ++blanks;
    lines.remove(0, blanks);
}

// The text before a line's first "=" (none for a line without one).
std::optional<QString> KeyOf(const QString &line)
{
    const qsizetype at = line.indexOf(QLatin1Char('='));
    if (at < 0)
        return std::nullopt;
    return line.left(at);
}

// Index of the first line equal to `tag` in any letter case, or -1.
qsizetype FindTagLine(const QStringList &lines, const QString &tag)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).compare(tag, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace ModuleFileImpl

TModuleText::TModuleText(QStringList lines) : Body(std::move(lines))
{
    using namespace ModuleFileImpl;
    DropLeadingBlanks(Body);
    // A head ends with the data line; one that is the very first line is no head and stays (the file is
    // then no module, since its first line is not the header).
    const qsizetype data = FindTagLine(Body, ModuleDataLine);
    if (data > 0) {
        Body.remove(0, data + 1);
        DropLeadingBlanks(Body);
    }
}

bool TModuleText::Framed() const
{
    if (Body.isEmpty() || Body.constFirst() != ModuleHeaderLine)
        return false;
    qsizetype last = Body.size() - 1;
    while (last > 0 && ModuleFileImpl::IsBlank(Body.at(last)))
        --last;
    // The header alone is no frame: the end line must follow it.
    return last > 0 && Body.at(last) == ModuleEndLine;
}

bool TModuleText::HasKey(const QString &key) const
{
    for (const QString &line : Body) {
        const std::optional<QString> name = ModuleFileImpl::KeyOf(line);
        if (name && name->compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TModuleText::Value(const QString &key) const
{
    for (const QString &line : Body) {
        const std::optional<QString> name = ModuleFileImpl::KeyOf(line);
        if (name && name->compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(name->size() + 1);
    }
    return QString();
}

std::optional<QStringList> TModuleText::Block(const QString &name) const
{
    const qsizetype open = ModuleFileImpl::FindTagLine(Body, QLatin1Char('<') + name + QLatin1Char('>'));
    const qsizetype close = ModuleFileImpl::FindTagLine(Body, QStringLiteral("</") + name + QLatin1Char('>'));
    if (open < 0 || close < 0 || close < open)
        return std::nullopt;
    return Body.mid(open + 1, close - open - 1);
}

std::optional<TModuleHeader> CheckModule(const TModuleText &text)
{
    if (!text.Framed() || !text.HasKey(QStringLiteral("ModID")) || !text.HasKey(QStringLiteral("ModName")))
        return std::nullopt;
    const std::optional<int32_t> kind = TryStrToInt(text.Value(QStringLiteral("ModID")));
    if (!kind || (*kind != ModuleKindTrainRunning && *kind != ModuleKindAddOn))
        return std::nullopt;
    TModuleHeader header;
    header.Kind = *kind;
    header.Name = text.Value(QStringLiteral("ModName"));
    header.Caption = text.HasKey(QStringLiteral("ModMenuName")) ? text.Value(QStringLiteral("ModMenuName"))
                                                                 : header.Name;
    return header;
}

QStringList SplitModuleLines(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    // A byte-order mark is the encoding's, not the first line's.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // The last line needs no line end; a final line end makes no empty line after it.
    return SplitLanguageLines(QString::fromUtf8(view));
}

std::optional<QStringList> ReadModuleLines(const QString &path)
{
    // One array of the file's size, not one of the limit's (a read of the limit would ask for megabytes
    // per module, at start-up); a file that grows past the limit while read is refused all the same.
    const TFileReadResult read = ReadRegularFile(path, ModuleFileMaxBytes);
    if (!read.Ok())
        return std::nullopt;
    return SplitModuleLines(read.Bytes);
}

QString ModulesFolder()
{
    return DataExtFolder();
}

QString ShippedModulesFolder()
{
    return ProgramFolder() + QStringLiteral("ext/");
}

QStringList FindModuleFiles(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList paths;
    for (const QFileInfo &entry :
         dir.entryInfoList({QStringLiteral("*.ext")}, QDir::Files | QDir::Hidden, QDir::Name))
        paths.append(entry.absoluteFilePath());
    return paths;
}

QStringList FindAllModuleFiles(const QString &userFolder, const QString &shippedFolder)
{
    const QStringList user = FindModuleFiles(userFolder);
    QHash<QString, QString> userByName;
    for (const QString &path : user)
        userByName.insert(QFileInfo(path).fileName(), path);
    QStringList all;
    QSet<QString> taken;
    for (const QString &path : FindModuleFiles(shippedFolder)) {
        const QString name = QFileInfo(path).fileName();
        const auto own = userByName.constFind(name);
        all.append(own != userByName.cend() ? *own : path);
        if (own != userByName.cend())
            taken.insert(name);
    }
    for (const QString &path : user)
        if (!taken.contains(QFileInfo(path).fileName()))
            all.append(path);
    return all;
}
