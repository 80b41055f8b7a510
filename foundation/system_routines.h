#pragma once
/** @file system_routines.h Routines that touch the operating system: version and system report texts,
 *  the data folder, silent deletion, shell and browser opening, message links, download error texts,
 *  taskbar geometry and the left-panel width file. */
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/message_box.h"
#include "platform/types.h"

class QUrl;

// ---- globals ----------------------------------------------------------------------------------

/** Kernel version of the running system (from uname), read once at start. */
extern uint32_t OSMajorVersion;
extern uint32_t OSMinorVersion;
extern uint32_t OSBuildNumber; ///< the kernel's patch level
/** Counts per second of the clock the simulation loop and frame timing use (steady_clock ticks). */
extern int64_t PerformanceFrequency;
/** ThemesEnabled at start-up (set by the main window). */
extern uint8_t ThemesOnAtStart;
/** IsDwmCompositionEnabled at start-up (set by the main window). */
extern uint8_t CompositionOnAtStart;
/** The link of the message dialog last built with one; read by the link label's click. */
extern QString MessageLinkText;
/** Set once at start from IsRunningUnderWine; always 0 here. */
extern uint8_t UnderWine;

// ---- system information -----------------------------------------------------------------------

/** Returns "major.minor build N (name)" for the kernel version and system name given. */
QString FormatOSVersionText(uint32_t major, uint32_t minor, uint32_t build, const QString &systemName);
/** Parses a kernel release text ("6.1.0-18-amd64") into major, minor and patch; missing parts are 0. */
void ParseKernelRelease(const QString &release, uint32_t &major, uint32_t &minor, uint32_t &build);
/** Returns the system name of an os-release file's text: PRETTY_NAME, else NAME, unquoted; empty when
 *  neither is there. */
QString OsReleaseName(const QString &osReleaseText);
/** Returns the running system's version text: the kernel version from uname and the name from
 *  /etc/os-release ("unknown" when that cannot be read). */
QString GetOSVersionText();

/** Returns the size of the process's user address range in bytes. */
int64_t GetAddressSpaceSize();

/** Returns the memory the system can still give to programs without swapping ("MemAvailable" of
 *  /proc/meminfo), in bytes; 0 when it cannot be read. */
int64_t GetAvailableMemory();
/** Returns the bytes the memory allocator has handed out and not taken back. */
int64_t GetMemoryInUse();
/** Returns the installed memory in bytes (0 when unknown). */
int64_t GetInstalledMemory();
/** Bytes of freed memory the allocator keeps for reuse instead of giving them back (KeepFreedMemory). */
constexpr int64_t KeptFreedMemoryBytes = int64_t(256) << 20;
/** Makes the memory allocator keep up to KeptFreedMemoryBytes of freed memory and serve blocks below
 *  its largest mapping threshold from that pool. Closing a plan, opening the next one and undo steps
 *  free and take back tens of megabytes at a time; memory the system has to hand out again costs a
 *  page fault for every 4 KiB, which on some systems takes longer than reading the plan itself.
 *  Called once at start, before anything large is allocated. */
void KeepFreedMemory();

/** The facts the system report shows, gathered by the window code. */
struct TSystemReportData {
    QString VersionText;     ///< GetVersionText
    QString OSVersionText;   ///< GetOSVersionText
    bool UnderWine = false;
    QString ProcessorBrand;  ///< the processor brand string (its padding and control characters dropped here)
    QString RendererName;    ///< the 3D viewer's renderer name
    int64_t InstalledMemory = 0;  ///< bytes
    int64_t AvailableMemory = 0;  ///< bytes the system can still give to programs (GetAvailableMemory)
    int64_t MemoryInUse = 0;      ///< bytes
    struct TMonitor {
        int Width = 0;  ///< pixels
        int Height = 0; ///< pixels
    };
    std::vector<TMonitor> Monitors;
    int MainWindowDpi = 96; ///< the main window's pixels per inch
};

/** Returns the lines of the system report joined by CR LF, without a final line end. */
QString BuildSystemInformationText(const TSystemReportData &data);
/** Gathers the report's facts from the running system, its screens and the 3D viewer. */
TSystemReportData GatherSystemReportData();
/** Shows the system report in a message box whose check box (ticked) copies it to the clipboard. */
void ShowSystemInformation();

/** The source of the renderer name of the 3D viewer; the viewer installs it (empty: "(unknown)"). */
void SetOpenGLRendererNameSource(std::function<QString()> source);
/** Returns the 3D viewer's renderer name through the installed source, or "(unknown)". */
QString GetOpenGLRendererName();

// ---- files and folders ------------------------------------------------------------------------

/** Returns the data folder with a trailing "/", creating it with its parents when missing; falls back
 *  to the program folder when it cannot be created. Never fails. */
QString GetDataFolder();
/** Returns the program folder (the executable's folder) with a trailing "/". */
QString GetProgramFolder();
/** Returns true when the file exists and its owner may not write it. */
bool IsFileReadOnly(const QString &fileName);

/** The longest path DeleteSilently accepts, in characters. */
constexpr int DeleteSilentlyMaxPath = 254;
/** Deletes a file or a whole folder tree without asking: exactly the path given, never a parent or a
 *  shortened path. Refuses (false) an empty, relative or over-long path (more than 254 characters), the
 *  root folder, and a path with "." or ".." parts; a symbolic link is removed itself, never followed.
 *  @return true when the path existed and is gone. */
bool DeleteSilently(const QString &path);

// ---- shell and web ----------------------------------------------------------------------------

/** Opens documents, folders and web addresses in the desktop's default programs; tests install a
 *  recording one instead. */
class TShellService {
public:
    virtual ~TShellService() = default;
    /** Opens the URL; returns false when nothing could open it. */
    virtual bool OpenUrl(const QUrl &url) = 0;
};
/** Installs the shell service (none: the desktop's own through QDesktopServices); returns the one
 *  installed before. The caller keeps ownership. */
TShellService *SetShellService(TShellService *service);

/** Result of ShellOpen and OpenFileInBrowser when the target was opened (above 32 is success). */
constexpr int ShellOpenSuccess = 42;
/** Result when a local file does not exist. */
constexpr int ShellOpenFileNotFound = 2;
/** Result when the target could not be opened. */
constexpr int ShellOpenFailed = 0;

/** Opens a document, folder or URL with its default program.
 *  @return ShellOpenSuccess, ShellOpenFileNotFound for a missing local file, else ShellOpenFailed. */
int ShellOpen(const QString &target);
/** Returns the file URL text of a local path: "%" → "%25", then blank → "%20", "\" → "/", after "file://". */
QString FileUrlText(const QString &fileName);
/** Opens a local file as a file URL in the default program; ShellOpenFileNotFound when it is missing. */
int OpenFileInBrowser(const QString &fileName);

/** Returns the text of a download error code; empty for 0, "Error " + the code as a signed number for
 *  a code it does not know. Shows nothing, so it may run on a worker thread. */
QString DownloadErrorText(uint32_t errorCode);

// ---- window system ----------------------------------------------------------------------------

/** Returns the taskbar rectangle; (0, 0, −1, −1) here, where the desktop has no such window. */
TRect GetTaskbarRect();
/** Returns (right − |left|, bottom − |top|) of a taskbar rectangle. */
TPoint TaskbarSizeOf(const TRect &rect);
/** Returns the taskbar edge of a rectangle: 4 right, 2 bottom, 1 top, 3 left. */
int TaskbarEdgeOf(const TRect &rect);
/** Returns TaskbarSizeOf(GetTaskbarRect()). */
TPoint GetTaskbarSize();
/** Returns 0 (no taskbar window), else TaskbarEdgeOf the taskbar rectangle. */
int GetTaskbarEdge();
/** Returns false: the window system does not compose the way the drawing paths ask about. */
bool IsDwmCompositionEnabled();
/** Returns true: styled controls are always on. */
bool ThemesEnabled();

// ---- dialogs and logs -------------------------------------------------------------------------

/** Shows the standard message box with an extra label or link (extra text wins as the label; the link
 *  is followed on click under the link rule of linkOrigin) and a check box (a text beginning "<-cb>" gives
 *  a plain label instead and leaves checked alone). Sets MessageLinkText.
 *  @param caption replaces the type's caption when not empty
 *  @param checked the check box's state, in and out
 *  @return the modal result */
int MessageDlgWithCheckBox(const QString &caption, const QString &message, const QString &extraText,
                           const QString &linkText, const QString &checkBoxText, TMsgDlgType type,
                           TMsgDlgButtons buttons, bool &checked, int iconIndex,
                           TTextOrigin linkOrigin = TTextOrigin::Outside);

/** Keeps no log: returns false and does nothing. */
bool WriteLog(const QString &text, bool save);

// ---- left-panel width file --------------------------------------------------------------------

/** Returns the name of the file in the data folder that remembers the left panel's width. */
QString LeftPanelWidthFileName();
/** Returns the two further files of the data folder that the close of the main window sets to "0". */
QStringList LeftPanelCloseMarkFileNames();
/** Writes "0" to the two close marks, then the width to the width file, or deletes the file when the
 *  width is the default; errors are ignored. */
void SaveLeftPanelWidthValue(int width, int defaultWidth);
/** Returns the width the left panel gets at start: the width file's first line when it holds an
 *  integer, else currentWidth; raised to minimumWidth when below it. Errors are ignored. */
int RestoredLeftPanelWidth(int currentWidth, int minimumWidth);
