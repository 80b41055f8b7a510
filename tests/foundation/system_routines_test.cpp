/*
 * Tests the helpers that deal with the operating system: version and hardware texts, the data
 * folder, deleting, opening links, message boxes and the saved panel width. Most text builders are
 * given fixed input, so the results don't depend on the machine. Where a helper would reach the
 * desktop, a recording shell or a scripted message box takes its place, and the test then looks at
 * what was recorded. Several helpers use global state, such as the shell service, the renderer
 * source and the data folder variable, so it has to be set before the call.
 */
#include "foundation/system_routines.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include "foundation/ui/message_form.h"
#include "tests/platform/scoped_env.h"
#include "tests/scripted_message_box.h"

namespace SystemRoutinesTest {

// Records what would be opened instead of opening it.
class TRecordingShell : public TShellService {
public:
    // The address is recorded before the answer is given, so a refused request is counted as well.
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return Answer;
    }
    std::vector<QUrl> Opened;
    bool Answer = true;
};

class ShellFixture : public ::testing::Test {
protected:
    // Installing a shell returns the one it replaces. TearDown must put that one back, because the
    // global would otherwise point to a recorder that is destroyed with the fixture.
    void SetUp() override { Before = SetShellService(&Shell); }
    void TearDown() override { SetShellService(Before); }
    TRecordingShell Shell;
    TShellService *Before = nullptr;
};

// A data folder of the test's own, so that nothing lands in the user's real one.
class DataFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        // Only Root exists at this point. The data folder below it is left for the tested code to
        // create.
        Env.Set("KAVROPLAN_DATA_DIR", (Root.path() + QStringLiteral("/data")).toUtf8());
    }
    QTemporaryDir Root;
    PlatformTest::TScopedEnv Env;
};

bool WriteFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    // A short write counts as failure too. The file is closed when it goes out of scope, so the
    // caller finds the complete contents on disk.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace SystemRoutinesTest

using SystemRoutinesTest::DataFolderFixture;
using SystemRoutinesTest::ShellFixture;
using SystemRoutinesTest::WriteFile;

TEST(SystemRoutines, OSVersionTextFromKernelReleaseAndOsRelease)
{
    // Starting from 9 shows that every output is written, also when the text lacks that part and
    // the result is 0.
    uint32_t major = 9, minor = 9, build = 9;
    // Only the leading numbers count; what follows the first hyphen is dropped, so 18 does not end
    // up in any of the three.
    ParseKernelRelease(QStringLiteral("6.1.0-18-amd64"), major, minor, build);
    EXPECT_EQ(major, 6u);
    EXPECT_EQ(minor, 1u);
    EXPECT_EQ(build, 0u);
    ParseKernelRelease(QStringLiteral("5.15"), major, minor, build);
    EXPECT_EQ(major, 5u);
    EXPECT_EQ(minor, 15u);
    EXPECT_EQ(build, 0u);
    ParseKernelRelease(QString(), major, minor, build);
    EXPECT_EQ(major, 0u);

    const QString osRelease = QStringLiteral("NAME=\"Debian GNU/Linux\"\n# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    // PRETTY_NAME wins although NAME stands earlier in the text. NAME is used only when there is
    // no pretty name, and without either the result is empty, which the version text below shows
    // as "unknown".
    EXPECT_EQ(OsReleaseName(osRelease), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(OsReleaseName(QStringLiteral("NAME='Alpine Linux'\n")), QStringLiteral("Alpine Linux"));
    EXPECT_EQ(OsReleaseName(QStringLiteral("ID=x\n")), QString());

    EXPECT_EQ(FormatOSVersionText(6, 1, 0, QStringLiteral("Debian GNU/Linux 12 (bookworm)")),
              QStringLiteral("6.1 build 0 (Debian GNU/Linux 12 (bookworm))"));
    EXPECT_EQ(FormatOSVersionText(6, 1, 0, QString()), QStringLiteral("6.1 build 0 (unknown)"));
    // The one check against the real machine; it compares the text with the globals only, so it
    // holds on any system.
    EXPECT_TRUE(GetOSVersionText().startsWith(QStringLiteral("%1.%2 build ").arg(OSMajorVersion).arg(OSMinorVersion)));
}

TEST(SystemRoutines, SystemInformationLines)
{
    TSystemReportData data;
    data.VersionText = QStringLiteral("2.0.2");
    data.OSVersionText = QStringLiteral("6.1 build 0 (Debian)");
    // Processor names can come padded with spaces and zero characters. Both must go, or the zeros
    // would end up in the middle of the report.
    data.ProcessorBrand = QStringLiteral("  Some CPU  ") + QString(4, QChar(u'\0'));
    data.RendererName = QStringLiteral("llvmpipe (4.5)");
    data.InstalledMemory = int64_t(16) * 1024 * 1024 * 1024;
    data.AvailableMemory = int64_t(2048) * 1024 * 1024;
    // 100 MB and 600 KB are about 100.6 MB, which the report rounds to 101 instead of cutting it
    // to 100.
    data.MemoryInUse = int64_t(100) * 1024 * 1024 + 600 * 1024;
    data.Monitors = {{1920, 1080}};
    data.MainWindowDpi = 96;
    EXPECT_EQ(BuildSystemInformationText(data),
              QStringLiteral("Kavroplan v. 2.0.2\r\n\r\nOS version: 6.1 build 0 (Debian)\r\nCPU: Some CPU\r\n"
                             "GPU: llvmpipe (4.5)\r\nRAM (installed / available / used by Kavroplan): 16.00 GB / 2048 MB / 101 MB\r\n"
                             "Display resolution: 1920 x 1080 (96 PPI)\r\nMonitors count: 1"));

    data.UnderWine = true;
    // With more than one monitor the count comes first, followed by one numbered line for each.
    // The resolution is given only for the first one, since the value is that of the main window.
    data.Monitors = {{1920, 1080}, {1280, 1024}};
    data.MainWindowDpi = 120;
    const QStringList lines = BuildSystemInformationText(data).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" under Linux\\WINE")));
    EXPECT_EQ(lines[6], QStringLiteral("Monitors count: 2"));
    EXPECT_EQ(lines[7], QStringLiteral("  Display resolution [1]: 1920 x 1080 (120 PPI)"));
    EXPECT_EQ(lines[8], QStringLiteral("  Display resolution [2]: 1280 x 1024"));
}

TEST(SystemRoutines, RendererNameComesFromTheInstalledSource)
{
    SetOpenGLRendererNameSource({});
    EXPECT_EQ(GetOpenGLRendererName(), QStringLiteral("(unknown)"));
    SetOpenGLRendererNameSource([] { return QStringLiteral("llvmpipe (4.5 Mesa)"); });
    EXPECT_EQ(GetOpenGLRendererName(), QStringLiteral("llvmpipe (4.5 Mesa)"));
    // The source is global, so it is removed again to keep this text out of the reports that later
    // tests build.
    SetOpenGLRendererNameSource({});
}

TEST(SystemRoutines, DownloadErrorTexts)
{
    struct Case {
        uint32_t Code;
        const char *Text;
    } cases[] = {
        {0, ""},
        {0x800C0002u, "Invalid URL"},
        {0x800C000Bu, "Connection timeout"},
        {0x800C0016u, "Cannot lock request"},
        {0x800C0011u, "Error -2146697199"}, // a gap in the table
        {0x800C0001u, "Error -2146697215"},
        {12345u, "Error 12345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(DownloadErrorText(c.Code), QString::fromLatin1(c.Text));
    }
}

TEST(SystemRoutines, TaskbarEdgeAndSize)
{
    struct Case {
        TRect Rect;
        int Edge;
    } cases[] = {
        {{0, 1040, 1920, 1080}, 2},
        {{0, 0, 1920, 40}, 1},
        {{0, 0, 60, 1080}, 3},
        {{1860, 0, 1920, 1080}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Edge);
        EXPECT_EQ(TaskbarEdgeOf(c.Rect), c.Edge);
    }
    // The size is right minus left and bottom minus top, here 1080 - 1040 = 40 for the height.
    EXPECT_EQ(TaskbarSizeOf(TRect{0, 1040, 1920, 1080}), (TPoint{1920, 40}));
    // The desktop has no taskbar window to ask.
    EXPECT_EQ(GetTaskbarRect(), (TRect{0, 0, -1, -1}));
    // The empty rectangle must not be taken for a bar at the top left; 0 stands for no edge.
    EXPECT_EQ(GetTaskbarEdge(), 0);
}

TEST_F(DataFolderFixture, DataFolderIsCreatedElseTheProgramFolder)
{
    const QString folder = GetDataFolder();
    // The returned folder ends with a slash, so callers can append a file name directly.
    EXPECT_EQ(folder, Root.path() + QStringLiteral("/data/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A file where the folder should be: the settings go to the program folder.
    ASSERT_TRUE(WriteFile(Root.path() + QStringLiteral("/blocker")));
    // A folder can't be made below a regular file, whatever rights the user has, so this failure
    // is the same on every machine.
    Env.Set("KAVROPLAN_DATA_DIR", (Root.path() + QStringLiteral("/blocker/data")).toUtf8());
    EXPECT_EQ(GetDataFolder(), GetProgramFolder());
    EXPECT_TRUE(GetProgramFolder().endsWith(QLatin1Char('/')));
}

TEST(SystemRoutines, IsFileReadOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteFile(file));
    EXPECT_FALSE(IsFileReadOnly(file));
    QFile::setPermissions(file, QFile::ReadOwner);
    EXPECT_TRUE(IsFileReadOnly(file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // A missing file is not read-only, so a caller may go on and create it.
    EXPECT_FALSE(IsFileReadOnly(dir.filePath(QStringLiteral("missing.txt"))));
}

TEST(DeleteSilently, DeletesExactlyTheFolderOrFileGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/sub/deeper")));
    ASSERT_TRUE(WriteFile(tree + QStringLiteral("/sub/deeper/f.dat")));
    // The name begins with that of the deleted folder, which would catch a deletion by prefix or
    // pattern.
    const QString sibling = dir.filePath(QStringLiteral("tree2"));
    ASSERT_TRUE(QDir().mkpath(sibling));

    EXPECT_TRUE(DeleteSilently(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(sibling));
    EXPECT_TRUE(QFileInfo::exists(dir.path()));

    const QString file = dir.filePath(QStringLiteral("one.txt"));
    ASSERT_TRUE(WriteFile(file));
    EXPECT_TRUE(DeleteSilently(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Nothing there: the operation fails.
    EXPECT_FALSE(DeleteSilently(file));
}

TEST(DeleteSilently, RefusesPathsItCannotTakeWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.filePath(QStringLiteral("keep"));
    ASSERT_TRUE(QDir().mkpath(victim + QStringLiteral("/inner")));

    // A path of 255 characters whose first 254 name an existing folder: never shortened to it.
    QString longPath = victim + QLatin1Char('/');
    while (longPath.size() < 255)
        longPath += QLatin1Char('x');
    ASSERT_EQ(longPath.size(), 255);

    struct Case {
        const char *What;
        // Each path is refused as it stands. The one with a parent part would resolve to the
        // victim folder itself, and the one with an embedded zero would name that folder if it
        // were cut at the zero.
        QString Path;
    } cases[] = {
        {"empty", QString()},
        {"relative", QStringLiteral("keep")},
        {"root", QStringLiteral("/")},
        {"double slash root", QStringLiteral("//")},
        {"parent part", victim + QStringLiteral("/inner/..")},
        {"dot part", victim + QStringLiteral("/./inner")},
        {"over 254 characters", longPath},
        {"embedded zero", victim + QChar(0) + QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_FALSE(DeleteSilently(c.Path));
        // The inner folder is checked, not just the outer one, so a partial deletion is noticed as
        // well.
        EXPECT_TRUE(QFileInfo::exists(victim + QStringLiteral("/inner")));
    }

    // Exactly 254 characters is accepted.
    QString limit = dir.filePath(QString());
    // The path is filled up to the limit itself, which shows that the limit is inclusive: 254
    // characters pass and 255 do not.
    while (limit.size() < DeleteSilentlyMaxPath)
        limit += QLatin1Char('y');
    ASSERT_TRUE(QDir().mkpath(limit));
    EXPECT_TRUE(DeleteSilently(limit));
    EXPECT_FALSE(QFileInfo::exists(limit));
}

TEST(DeleteSilently, RemovesALinkNotWhatItPointsTo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(WriteFile(target + QStringLiteral("/precious.dat")));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString tree = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(tree));
    // A link inside a folder that is deleted recursively. The deletion has to remove the link as
    // an entry and must not descend through it into the target.
    ASSERT_TRUE(QFile::link(target, tree + QStringLiteral("/inner-link")));

    EXPECT_TRUE(DeleteSilently(link));
    // The link itself is asked about here, since a plain existence check would follow it to the
    // target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(DeleteSilently(tree));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/precious.dat")));
}

TEST_F(ShellFixture, ShellOpenAndOpenFileInBrowser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A percent sign and spaces need escaping in a URL. If the percent sign were left alone,
    // decoding could read it as the start of an escape and give another name.
    const QString page = dir.filePath(QStringLiteral("50% a b.html"));
    ASSERT_TRUE(WriteFile(page));

    EXPECT_EQ(FileUrlText(QStringLiteral("/plans/50% a b.html")), QStringLiteral("file:///plans/50%25%20a%20b.html"));
    // Backslashes become slashes, and a path with a drive letter gets the third slash in front of
    // the letter.
    EXPECT_EQ(FileUrlText(QStringLiteral("C:\\Plans\\a b.html")), QStringLiteral("file:///C:/Plans/a%20b.html"));

    EXPECT_EQ(OpenFileInBrowser(page), ShellOpenSuccess);
    ASSERT_EQ(Shell.Opened.size(), 1u);
    EXPECT_TRUE(Shell.Opened[0].isLocalFile());
    EXPECT_EQ(Shell.Opened[0].toLocalFile(), page);

    EXPECT_EQ(OpenFileInBrowser(dir.filePath(QStringLiteral("missing.html"))), ShellOpenFileNotFound);
    EXPECT_EQ(ShellOpen(dir.filePath(QStringLiteral("missing.pdf"))), ShellOpenFileNotFound);
    EXPECT_EQ(ShellOpen(QString()), ShellOpenFailed);
    // The three failed calls above were refused before the shell was asked, so the count is still
    // 1.
    EXPECT_EQ(Shell.Opened.size(), 1u);

    EXPECT_EQ(ShellOpen(QStringLiteral("https://example.org/help")), ShellOpenSuccess);
    EXPECT_EQ(Shell.Opened.back(), QUrl(QStringLiteral("https://example.org/help")));
    EXPECT_EQ(ShellOpen(dir.path()), ShellOpenSuccess);
    EXPECT_EQ(Shell.Opened.back().toLocalFile(), dir.path());

    // The target is well formed this time and the shell itself refuses, which must reach the
    // caller as a failure.
    Shell.Answer = false;
    EXPECT_EQ(ShellOpen(QStringLiteral("https://example.org/")), ShellOpenFailed);
}

TEST_F(ShellFixture, MessageLinksOpenThroughTheShellUnderTheLinkRule)
{
    // For text from outside, neither a local file nor a menu command gets through to the shell,
    // while the https link below does.
    MessageLinkClick(QStringLiteral("file:///etc/passwd"), TTextOrigin::Outside);
    MessageLinkClick(QStringLiteral("^MC^Exit1"), TTextOrigin::Outside);
    EXPECT_TRUE(Shell.Opened.empty());
    MessageLinkClick(QStringLiteral("https://example.org/news"), TTextOrigin::Outside);
    ASSERT_EQ(Shell.Opened.size(), 1u);
    EXPECT_EQ(Shell.Opened[0], QUrl(QStringLiteral("https://example.org/news")));
}

// A menu link carries only the component name of the item it clicks, one the main window may have made
// anywhere (its menus, a module's items): that name is the key, so the link looks the item up by it among
// the main window's children. Nothing is opened through the shell, and a name it lacks clicks nothing.
TEST_F(ShellFixture, MenuLinksClickTheMainWindowsItemOfTheirName)
{
    QWidget main;
    main.setObjectName(QStringLiteral("Form_Main"));
    // The item sits below a panel and not directly below the window, so the search has to go down
    // through all levels. The panel is declared after the window and is therefore destroyed first,
    // which takes it off the window's list of children.
    QWidget panel(&main);
    auto *item = new QAction(&panel);
    item->setObjectName(QStringLiteral("CheckForUpdates1"));
    int clicks = 0;
    QObject::connect(item, &QAction::triggered, item, [&clicks] { ++clicks; });

    MessageLinkClick(QStringLiteral("^MC^CheckForUpdates1"), TTextOrigin::Program);
    MessageLinkClick(QStringLiteral("^MC^NoSuchItem1"), TTextOrigin::Program);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Shell.Opened.empty());
}

TEST(SystemRoutines, MessageDlgWithCheckBox)
{
    KavroTest::TScriptedMessageBox box;
    box.Answer(mrOk, false);
    // The flag goes in ticked and the scripted answer unticks it, so both directions are tested:
    // the request shows true and the variable ends as false.
    bool checked = true;
    EXPECT_EQ(MessageDlgWithCheckBox(QStringLiteral("Cap"), QStringLiteral("Msg"), QStringLiteral("More"),
                                     QStringLiteral("https://example.org/"), QStringLiteral("Remember"),
                                     TMsgDlgType::mtWarning, mbOKCancel, checked, 3, TTextOrigin::Program),
              mrOk);
    EXPECT_FALSE(checked);
    // The link is also kept in a global, which every call sets anew; the call without a link
    // further down leaves it empty.
    EXPECT_EQ(MessageLinkText, QStringLiteral("https://example.org/"));
    ASSERT_EQ(box.Shown.size(), 1u);
    const TMessageRequest &seen = box.Shown[0];
    EXPECT_EQ(seen.Caption, QStringLiteral("Cap"));
    EXPECT_EQ(seen.Message, QStringLiteral("Msg"));
    EXPECT_EQ(seen.ExtraText, QStringLiteral("More"));
    EXPECT_EQ(seen.CheckBoxText, QStringLiteral("Remember"));
    EXPECT_TRUE(seen.Checked);
    EXPECT_EQ(seen.Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(seen.Buttons, mbOKCancel);
    EXPECT_EQ(seen.IconIndex, 3);
    EXPECT_EQ(seen.LinkOrigin, TTextOrigin::Program);

    // "<-cb>" makes a plain label: the flag stays as it was.
    checked = true;
    // No origin is passed here, and the request then carries Outside, the stricter of the two
    // kinds for links.
    MessageDlgWithCheckBox(QString(), QStringLiteral("Msg"), QString(), QString(), QStringLiteral("<-cb>Note"),
                           TMsgDlgType::mtInformation, mbOKOnly, checked, -1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(box.Shown.back().LinkOrigin, TTextOrigin::Outside);
    EXPECT_EQ(MessageLinkText, QString());
}

TEST(SystemRoutines, ShowSystemInformationCopiesWhenTicked)
{
    KavroTest::TScriptedMessageBox box;
    // The clipboard is shared, so text left by something else would spoil the check that an
    // unticked box copies nothing.
    QGuiApplication::clipboard()->clear();
    box.Answer(mrOk, false);
    ShowSystemInformation();
    ASSERT_EQ(box.Shown.size(), 1u);
    EXPECT_EQ(box.Shown[0].Caption, QStringLiteral("Kavroplan - System information"));
    EXPECT_EQ(box.Shown[0].CheckBoxText, QStringLiteral("Copy all data to Clipboard"));
    EXPECT_TRUE(box.Shown[0].Checked);
    EXPECT_TRUE(box.Shown[0].Message.startsWith(QStringLiteral("Kavroplan v. 2.0.2\r\n\r\nOS version: ")));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    box.Answer(mrOk, true);
    ShowSystemInformation();
    // Shown[1] is the second box. The copied text must be exactly the one displayed, without being
    // built again.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), box.Shown[1].Message);
}

TEST_F(DataFolderFixture, LeftPanelWidthFile)
{
    const QString fileName = LeftPanelWidthFileName();
    QFile::remove(fileName);
    // No file: the width stays, raised to the minimum only when below it.
    EXPECT_EQ(RestoredLeftPanelWidth(200, 120), 200);
    // The first argument is the present width, the second the minimum: 100 is raised to 120.
    EXPECT_EQ(RestoredLeftPanelWidth(100, 120), 120);

    SaveLeftPanelWidthValue(260, 200);
    EXPECT_EQ(RestoredLeftPanelWidth(200, 120), 260);
    // The minimum applies on reading, not on saving: 90 is stored and comes back as 120.
    SaveLeftPanelWidthValue(90, 200);
    EXPECT_EQ(RestoredLeftPanelWidth(200, 120), 120);
    // The default width forgets the file.
    SaveLeftPanelWidthValue(200, 200);
    EXPECT_FALSE(QFileInfo::exists(fileName));

    // Contents that are no number count as a missing file, with the same two results as at the
    // start.
    ASSERT_TRUE(WriteFile(fileName, "wide\r\n"));
    EXPECT_EQ(RestoredLeftPanelWidth(200, 120), 200);
    EXPECT_EQ(RestoredLeftPanelWidth(100, 120), 120);
}

TEST(SystemRoutines, EnvironmentConstants)
{
    EXPECT_FALSE(IsDwmCompositionEnabled());
    EXPECT_TRUE(ThemesEnabled());
    EXPECT_FALSE(WriteLog(QStringLiteral("x"), true));
    // Ticks per second, so the performance counter runs in nanoseconds.
    EXPECT_EQ(PerformanceFrequency, 1000000000);
    // 1 shifted left by 31 is 2 GB, so a 32-bit signed result could not hold the value expected
    // here.
    EXPECT_GT(GetAddressSpaceSize(), int64_t(1) << 31);
    EXPECT_GT(GetAvailableMemory(), 0);
    EXPECT_GT(GetMemoryInUse(), 0);
}
