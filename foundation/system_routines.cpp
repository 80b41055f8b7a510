/*
 * Collects facts about the machine for a report, hands files and links to the desktop, deletes
 * paths, shows a message with a check box, and stores the left panel's width. The report passes
 * through three steps: one routine gathers the values, one turns them into text, and one shows
 * that text and may copy it. Both opening routines end in the same shell call, which an installed
 * service can take over. The kernel version is read once, while the program's globals are
 * initialised, and copied into the public version numbers.
 */
#include "foundation/system_routines.h"

#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <QUrl>

#include "foundation/library_routines.h"
#include "platform/file_reading.h"
#include "foundation/numbers.h"
#include "foundation/processor_id.h"
#include "platform/paths.h"
#include "platform/file_writing.h"

namespace SystemRoutinesImpl {

// The zeros remain when the system call fails or the release text does not begin with a digit.
struct TKernelVersion {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Build = 0;
};

TKernelVersion ReadKernelVersion()
{
    TKernelVersion v;
    utsname info{};
    if (uname(&info) == 0)
        ParseKernelRelease(QString::fromLocal8Bit(info.release), v.Major, v.Minor, v.Build);
    return v;
}

// Must stay above the public version numbers in this file: globals of one file are initialised in
// the order of their definition, and those numbers copy this value.
const TKernelVersion StartVersion = ReadKernelVersion();

// The function object lives inside the function, so it is constructed on first use and can be set
// at any point of start-up. The reference lets the setter assign to the same object the getter
// calls.
std::function<QString()> &RendererNameSource()
{
    static std::function<QString()> source;
    return source;
}

// Not owned: nothing here deletes it, so an installed service must outlive its use. Null means
// that Qt's desktop services open the URL.
TShellService *InstalledShell = nullptr;

bool OpenUrlThroughShell(const QUrl &url)
{
    if (InstalledShell)
        return InstalledShell->OpenUrl(url);
    return QDesktopServices::openUrl(url);
}

// A URL scheme of two or more letters ("http:", "mailto:"); a one-letter one would be a drive name.
bool LooksLikeUrl(const QString &target)
{
    const int colon = target.indexOf(QLatin1Char(':'));
    // Covers three cases at once: no colon (-1), a leading colon (0) and a single letter before
    // it, as in "C:/plan" (1).
    if (colon < 2)
        return false;
    for (int i = 0; i < colon; ++i) {
        const QChar c = target.at(i);
        // A slash or a blank before the colon ends the test, so "/home/a:b" is still treated as a
        // file path.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return target.at(0).isLetter();
}

} // namespace SystemRoutinesImpl

uint32_t OSMajorVersion = SystemRoutinesImpl::StartVersion.Major;
uint32_t OSMinorVersion = SystemRoutinesImpl::StartVersion.Minor;
uint32_t OSBuildNumber = SystemRoutinesImpl::StartVersion.Build;
// Ticks per second of the steady clock: a period of 1/1000000000 second gives 1000000000.
int64_t PerformanceFrequency = int64_t(std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num);
uint8_t ThemesOnAtStart = 1;
uint8_t CompositionOnAtStart = 0;
QString MessageLinkText;
uint8_t UnderWine = 0;

// ---- system information -----------------------------------------------------------------------

QString FormatOSVersionText(uint32_t major, uint32_t minor, uint32_t build, const QString &systemName)
{
    // The system name goes in last, so a "%1" inside it cannot be mistaken for a place still to be
    // filled.
    return QStringLiteral("%1.%2 build %3 (%4)").arg(major).arg(minor).arg(build)
        .arg(systemName.isEmpty() ? QStringLiteral("unknown") : systemName);
}

// Reads up to three numbers separated by single dots and stops at the first character that does
// not fit. "6.8.0-45-generic" gives 6, 8 and 0; "5.15" gives 5, 15 and 0. Numbers not reached are
// 0, and the outputs are always written.
void ParseKernelRelease(const QString &release, uint32_t &major, uint32_t &minor, uint32_t &build)
{
    uint32_t parts[3] = {0, 0, 0};
    int part = 0;
    bool inNumber = false;
    for (const QChar c : release) {
        if (c.isDigit()) {
            // Kernel releases stay far below this; the cap only keeps a strange text from overflowing.
            if (parts[part] < 100000000u)
                parts[part] = parts[part] * 10 + uint32_t(c.digitValue());
            // A dot counts only after a digit, so "6..1" stops at the second dot and gives 6, 0,
            // 0.
            inNumber = true;
        } else if (c == QLatin1Char('.') && inNumber && part < 2) {
            ++part;
            inNumber = false;
        } else {
            break;
        }
    }
    major = parts[0];
    minor = parts[1];
    build = parts[2];
}

// Collects the KEY=value lines first and chooses afterwards, so the order of the keys in the text
// does not matter. When a key is repeated, its last line wins. The result is empty when neither
// name is present.
QString OsReleaseName(const QString &osReleaseText)
{
    QHash<QString, QString> values;
    for (const QString &rawLine : osReleaseText.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // Besides comments, this skips lines without "=" and lines with nothing before it.
        if (line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Quotes are removed only as a matching pair. The size test keeps a lone quote character
        // from being taken as both ends of a pair.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(eq), value);
    }
    const QString pretty = values.value(QStringLiteral("PRETTY_NAME"));
    return pretty.isEmpty() ? values.value(QStringLiteral("NAME")) : pretty;
}

QString GetOSVersionText()
{
    QString name;
    // The first file that opens ends the search, even if it holds no name; the formatted text then
    // says "unknown".
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            // The file is a few hundred bytes; read no more than a sane bound.
            name = OsReleaseName(QString::fromUtf8(file.read(64 * 1024)));
            break;
        }
    }
    return FormatOSVersionText(OSMajorVersion, OSMinorVersion, OSBuildNumber, name);
}

int64_t GetAddressSpaceSize()
{
    // The user part of the address space: up to the top of the lower canonical half on 64-bit systems,
    // from the lowest address the kernel lets a process map.
    int64_t lowest = 65536;
    QFile minAddr(QStringLiteral("/proc/sys/vm/mmap_min_addr"));
    if (minAddr.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qlonglong v = QString::fromLatin1(minAddr.readLine(64)).trimmed().toLongLong(&ok);
        // When the value cannot be read as a number, the preset 65536 stays in use.
        if (ok && v >= 0)
            lowest = v;
    }
    // On a 64-bit system with a lowest address of 65536 the result is 140737488285695 bytes.
    const int64_t highest = sizeof(void *) == 8 ? int64_t(0x7FFFFFFFEFFF) : int64_t(0xBFFFFFFF);
    return highest - lowest;
}

// Defined by the sanitizer runtimes, which replace the C allocator; absent otherwise.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

int64_t GetMemoryInUse()
{
    // Blocks the allocator maps on their own are not part of `uordblks`, so `hblkhd` is added to
    // it. The fields of `mallinfo2` are as wide as `size_t`, so large counts do not wrap.
    const struct mallinfo2 info = mallinfo2();
    const int64_t bytes = int64_t(info.uordblks) + int64_t(info.hblkhd);
    if (bytes > 0)
        return bytes;
    // Under AddressSanitizer the sanitizer's allocator serves every block and the C allocator's
    // statistics stay 0; the sanitizer counts the bytes itself.
    if (__sanitizer_get_current_allocated_bytes)
        return int64_t(__sanitizer_get_current_allocated_bytes());
    return 0;
}

void KeepFreedMemory()
{
    // The largest threshold the allocator accepts for a fixed setting; larger blocks are mapped and
    // unmapped on their own.
    constexpr int MappingThreshold = 32 << 20;
    // Blocks below this size come from the heap, where the trim threshold decides how much freed
    // memory at its top is kept. Setting the value also stops the allocator from adjusting it by
    // itself.
    mallopt(M_MMAP_THRESHOLD, MappingThreshold);
    // `mallopt` takes an int, so `KeptFreedMemoryBytes` has to fit into one.
    mallopt(M_TRIM_THRESHOLD, int(KeptFreedMemoryBytes));
}

// Returns bytes, or 0 when the file cannot be opened, has no such entry or holds no positive
// number there.
int64_t GetAvailableMemory()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A few dozen short lines; the value is in kB.
    for (int i = 0; i < 100; ++i) {
        const QByteArray line = file.readLine(256);
        // A blank line would still contain its newline, so an empty result means the end of the
        // file or a read error.
        if (line.isEmpty())
            break;
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            // The label is 13 characters long. After trimming, the number comes first: "8000000
            // kB" gives 8000000, returned as 8192000000 bytes.
            const qlonglong kb = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok && kb > 0 ? int64_t(kb) * 1024 : 0;
        }
    }
    return 0;
}

int64_t GetInstalledMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Both factors are widened before the multiplication, so the product does not overflow where
    // long has 32 bits. 4194304 pages of 4096 bytes give 17179869184. `sysconf` reports an unknown
    // value as -1, which ends as 0 here.
    return pages > 0 && pageSize > 0 ? int64_t(pages) * int64_t(pageSize) : 0;
}

// Takes the figures from `data` alone and asks the system for nothing, so equal data describes the
// same machine. The memory figures are expected in bytes.
QString BuildSystemInformationText(const TSystemReportData &data)
{
    const double mb = 1024.0 * 1024.0;
    // The brand string is padded with NUL characters up to its fixed length; they are no letters.
    QString processor = data.ProcessorBrand;
    processor.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    QStringList lines;
    lines << QStringLiteral("Kavroplan v. ") + data.VersionText;
    lines << QString();
    lines << QStringLiteral("OS version: ") + data.OSVersionText
                 + (data.UnderWine ? QStringLiteral(" under Linux\\WINE") : QString());
    lines << QStringLiteral("CPU: ") + processor.simplified();
    lines << QStringLiteral("GPU: ") + data.RendererName;
    // Installed memory is divided by 1024 once more than the other two, because it is shown in GB:
    // 17179869184 bytes become 16.
    lines << QStringLiteral("RAM (installed / available / used by Kavroplan): ")
                 + FormatDelphi(QStringLiteral("%f"), {double(data.InstalledMemory) / 1024.0 / mb})
                 + QStringLiteral(" GB / ")
                 + FormatDelphi(QStringLiteral("%.0f"), {double(data.AvailableMemory) / mb})
                 + QStringLiteral(" MB / ")
                 + FormatDelphi(QStringLiteral("%.0f"), {double(data.MemoryInUse) / mb}) + QStringLiteral(" MB");
    // A single monitor is described before the count, without a number. Several are listed after
    // the count, numbered from 1, with the PPI on the first only. With none, just the count of 0
    // appears.
    const auto &monitors = data.Monitors;
    if (monitors.size() == 1)
        lines << QStringLiteral("Display resolution: %1 x %2 (%3 PPI)")
                     .arg(monitors[0].Width).arg(monitors[0].Height).arg(data.MainWindowDpi);
    lines << QStringLiteral("Monitors count: %1").arg(monitors.size());
    if (monitors.size() > 1) {
        for (size_t k = 0; k < monitors.size(); ++k) {
            QString line = QStringLiteral("  Display resolution [%1]: %2 x %3")
                               .arg(k + 1).arg(monitors[k].Width).arg(monitors[k].Height);
            if (k == 0)
                line += QStringLiteral(" (%1 PPI)").arg(data.MainWindowDpi);
            lines << line;
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Needs a running `QGuiApplication` for the screens. Without a primary screen `MainWindowDpi`
// keeps the default of the data record.
TSystemReportData GatherSystemReportData()
{
    TSystemReportData data;
    data.VersionText = GetVersionText();
    data.OSVersionText = GetOSVersionText();
    data.UnderWine = UnderWine != 0;
    data.ProcessorBrand = GetProcessorBrandString();
    data.RendererName = GetOpenGLRendererName();
    data.InstalledMemory = GetInstalledMemory();
    data.AvailableMemory = GetAvailableMemory();
    data.MemoryInUse = GetMemoryInUse();
    for (const QScreen *screen : QGuiApplication::screens())
        data.Monitors.push_back({screen->size().width(), screen->size().height()});
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        data.MainWindowDpi = DRound(primary->logicalDotsPerInchY());
    return data;
}

void ShowSystemInformation()
{
    const QString text = BuildSystemInformationText(GatherSystemReportData());
    // The check box starts ticked, and the message call writes the user's choice back into this
    // variable.
    bool copy = true;
    const int result = MessageDlgWithCheckBox(QStringLiteral("Kavroplan - System information"), text, QString(), QString(),
                                              QStringLiteral("Copy all data to Clipboard"), TMsgDlgType::mtInformation,
                                              mbOKOnly, copy, -1);
    // The clipboard changes only when the dialog ends with OK and the box is still ticked; it then
    // receives exactly the text that was shown.
    if (result == mrOk && copy)
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
}

// Replaces the earlier source; an empty function makes the renderer name "(unknown)" again. The
// source is called anew at each request, so whatever it captures must stay alive.
void SetOpenGLRendererNameSource(std::function<QString()> source)
{
    SystemRoutinesImpl::RendererNameSource() = std::move(source);
}

QString GetOpenGLRendererName()
{
    const auto &source = SystemRoutinesImpl::RendererNameSource();
    const QString name = source ? source() : QString();
    return name.isEmpty() ? QStringLiteral("(unknown)") : name;
}

// ---- files and folders ------------------------------------------------------------------------

QString GetDataFolder()
{
    // A data folder that cannot be made sends the settings to the program folder.
    const QString folder = DataFolder();
    return folder.isEmpty() ? GetProgramFolder() : folder;
}

QString GetProgramFolder()
{
    return ProgramFolder();
}

// Looks at the owner's write permission, not at whether the current user may write. A missing file
// does not count as read-only.
bool IsFileReadOnly(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

// Deletes a file, a link or a whole folder tree. True means that the removal succeeded; a refused
// path, a missing target and a failed removal all give false, with no message.
bool DeleteSilently(const QString &path)
{
    if (path.isEmpty() || path.size() > DeleteSilentlyMaxPath || path.contains(QChar(0)))
        return false;
    if (!QDir::isAbsolutePath(path))
        return false;
    // Only the exact path: no "." or ".." parts that would make it name another folder.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    // Drops doubled and trailing slashes: "/tmp//a/" becomes "/tmp/a". Without the trailing slash
    // the link test below looks at the link itself, not at what it points to.
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/"))
        return false;
    const QFileInfo info(clean);
    try {
        // Links must be tested first: `isDir` follows them, so a link to a folder would otherwise
        // reach the recursive removal. Here only the link goes, even when its target no longer
        // exists.
        if (info.isSymLink())
            return QFile::remove(clean);
        // When some entry cannot be removed, the others may already be gone although the result is
        // false.
        if (info.isDir())
            return QDir(clean).removeRecursively();
        if (info.exists())
            return QFile::remove(clean);
    } catch (...) {
        return false;
    }
    return false;
}

// ---- shell and web ----------------------------------------------------------------------------

TShellService *SetShellService(TShellService *service)
{
    // The former service is returned so that a caller can put it back later; null restores the
    // desktop services.
    TShellService *before = SystemRoutinesImpl::InstalledShell;
    SystemRoutinesImpl::InstalledShell = service;
    return before;
}

// A target that looks like a URL is passed on without an existence test. Anything else must name
// an existing file or folder, and a relative path is resolved against the current directory.
int ShellOpen(const QString &target)
{
    if (target.isEmpty())
        return ShellOpenFailed;
    QUrl url;
    if (SystemRoutinesImpl::LooksLikeUrl(target)) {
        url = QUrl(target, QUrl::TolerantMode);
    } else {
        const QFileInfo info(target);
        if (!info.exists())
            return ShellOpenFileNotFound;
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    if (!url.isValid())
        return ShellOpenFailed;
    return SystemRoutinesImpl::OpenUrlThroughShell(url) ? ShellOpenSuccess : ShellOpenFailed;
}

QString FileUrlText(const QString &fileName)
{
    QString text = fileName;
    // Percent signs must be replaced first. "a b%.txt" becomes "a%20b%25.txt"; with the blank
    // replaced first, its own "%20" would turn into "%2520".
    text.replace(QLatin1Char('%'), QLatin1String("%25"));
    text.replace(QLatin1Char(' '), QLatin1String("%20"));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Paths here are absolute and begin with "/" already: "file://" + "/home/…" gives "file:///home/…".
    if (!text.startsWith(QLatin1Char('/')))
        text.prepend(QLatin1Char('/'));
    return QStringLiteral("file://") + text;
}

int OpenFileInBrowser(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return ShellOpenFileNotFound;
    // The text is already percent-encoded, so it is parsed as such; treating it as a plain path
    // would escape the percent signs a second time.
    const QUrl url = QUrl::fromEncoded(FileUrlText(info.absoluteFilePath()).toUtf8(), QUrl::TolerantMode);
    if (!url.isValid())
        return ShellOpenFailed;
    return SystemRoutinesImpl::OpenUrlThroughShell(url) ? ShellOpenSuccess : ShellOpenFailed;
}

QString DownloadErrorText(uint32_t errorCode)
{
    switch (errorCode) {
    case 0: return QString();
    case 0x800C0002u: return QStringLiteral("Invalid URL");
    case 0x800C0003u: return QStringLiteral("No session");
    case 0x800C0004u: return QStringLiteral("Cannot connect");
    case 0x800C0005u: return QStringLiteral("Resource not found");
    case 0x800C0006u: return QStringLiteral("Object not found");
    case 0x800C0007u: return QStringLiteral("Data not available");
    case 0x800C0008u: return QStringLiteral("Download failure");
    case 0x800C0009u: return QStringLiteral("Authentication required");
    case 0x800C000Au: return QStringLiteral("No valid media");
    case 0x800C000Bu: return QStringLiteral("Connection timeout");
    case 0x800C000Cu: return QStringLiteral("Invalid request");
    case 0x800C000Du: return QStringLiteral("Unknown protocol");
    case 0x800C000Eu: return QStringLiteral("Security problem");
    case 0x800C000Fu: return QStringLiteral("Cannot load data");
    case 0x800C0010u: return QStringLiteral("Cannot instantiate object");
    case 0x800C0014u: return QStringLiteral("Redirect failed");
    case 0x800C0015u: return QStringLiteral("Redirect to directory");
    case 0x800C0016u: return QStringLiteral("Cannot lock request");
    // Codes not listed are shown as signed numbers: 404 gives "Error 404", while 0x800C0001 gives
    // "Error -2146697215".
    default: break;
    }
    // An unknown code: the text the program used to show in a box of its own, returned instead.
    return QStringLiteral("Error %1").arg(int32_t(errorCode));
}

// ---- window system ----------------------------------------------------------------------------

TRect GetTaskbarRect()
{
    return TRect{0, 0, -1, -1};
}

// A rectangle from (0, 1040) to (1920, 1080) gives 1920 by 40. A negative left edge is taken off
// the right one: -2 to 1922 gives 1920. The "no taskbar" rectangle gives (-1, -1).
TPoint TaskbarSizeOf(const TRect &rect)
{
    return TPoint{rect.Right - std::abs(rect.Left), rect.Bottom - std::abs(rect.Top)};
}

// The order of the tests matters. A start to the right of 0 gives 4, then a start below 0 gives 2.
// What remains begins at the top left and is told apart by its lower edge: (0, 0, 1920, 40) gives
// 1, and (0, 0, 60, 1080) gives 3.
int TaskbarEdgeOf(const TRect &rect)
{
    if (rect.Left > 0)
        return 4;
    if (rect.Top > 0)
        return 2;
    if (rect.Bottom < 480)
        return 1;
    return 3;
}

TPoint GetTaskbarSize()
{
    return TaskbarSizeOf(GetTaskbarRect());
}

int GetTaskbarEdge()
{
    // This rectangle has to be caught before the edge test, where its bottom of -1 would give 1.
    const TRect rect = GetTaskbarRect();
    // (0, 0, −1, −1) is the answer for "no taskbar window".
    if (rect == TRect{0, 0, -1, -1})
        return 0;
    return TaskbarEdgeOf(rect);
}

bool IsDwmCompositionEnabled()
{
    return false;
}

bool ThemesEnabled()
{
    return true;
}

// `checked` works both ways: it sets the initial state of the box and receives the final one.
// Without a real check box the caller's value stays unchanged.
int MessageDlgWithCheckBox(const QString &caption, const QString &message, const QString &extraText,
                           const QString &linkText, const QString &checkBoxText, TMsgDlgType type,
                           TMsgDlgButtons buttons, bool &checked, int iconIndex, TTextOrigin linkOrigin)
{
    // Also kept in a global, where it remains after the dialog has closed until the next call
    // replaces it.
    MessageLinkText = linkText;
    TMessageRequest request;
    request.Message = message;
    request.Type = type;
    request.Buttons = buttons;
    request.Caption = caption;
    request.IconIndex = iconIndex;
    request.ExtraText = extraText;
    request.Link = linkText;
    request.CheckBoxText = checkBoxText;
    request.Checked = checked;
    request.LinkOrigin = linkOrigin;
    const int result = ShowMessageExWithCheckBox(request);
    // Only a real check box reports a state; "<-cb>" makes a plain label.
    if (!checkBoxText.isEmpty() && !checkBoxText.startsWith(QLatin1String("<-cb>")))
        checked = request.Checked;
    return result;
}

bool WriteLog(const QString &, bool)
{
    return false;
}

// ---- left-panel width file --------------------------------------------------------------------

QString LeftPanelWidthFileName()
{
    // No separator is inserted, so the folder text has to end with one.
    return GetDataFolder() + QStringLiteral("leftpanel.dat");
}

QStringList LeftPanelCloseMarkFileNames()
{
    return {GetDataFolder() + QStringLiteral("clsmark1.dat"), GetDataFolder() + QStringLiteral("clsmark2.dat")};
}

void SaveLeftPanelWidthValue(int width, int defaultWidth)
{
    // Every close leaves "0" in the two marks, whatever happens to the width file.
    for (const QString &mark : LeftPanelCloseMarkFileNames())
        WriteFileAtomically(mark, QByteArrayLiteral("0\r\n"));
    const QString fileName = LeftPanelWidthFileName();
    // The default width is stored as the absence of the file, so an older width must be deleted or
    // it would come back at the next start.
    if (width == defaultWidth) {
        if (QFileInfo::exists(fileName))
            QFile::remove(fileName);
        return;
    }
    WriteFileAtomically(fileName, QByteArray::number(width) + "\r\n");
}

// Uses the stored width if there is a readable one, otherwise `currentWidth`, and raises the
// result to the minimum: a stored 180 with a minimum of 200 gives 200.
int RestoredLeftPanelWidth(int currentWidth, int minimumWidth)
{
    int width = currentWidth;
    const TFileReadResult read = ReadRegularFileStart(LeftPanelWidthFileName(), 255);
    if (read.Ok()) {
        // Only the first line counts, and trimming removes the "\r" the save routine writes.
        // Splitting an empty file still yields one empty piece, so taking the first is valid.
        const std::optional<int32_t> stored = TryStrToInt(QString::fromUtf8(read.Bytes.split('\n').constFirst()).trimmed());
        if (stored)
            width = *stored;
    }
    return width < minimumWidth ? minimumWidth : width;
}
