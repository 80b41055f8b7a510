// Extension packages reach the installer two ways: started with a package as the only argument, the
// program installs it and ends without a main window; chosen with File > Open, the package is installed
// and the plan stays as it was.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include "session_fixture.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/command_line.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "platform/paths.h"
#include "simulation/module_file.h"
#include "simulation/packages/package_installer.h"
#include "track/straight_rail.h"

namespace PackageModeTest {

using namespace CommandsTest;

const QByteArray ModuleText = "# Drelm Extension Module\r\nModID=1001\r\nModName=PackTrains\r\n"
                              "ModMenuName=Packed trains\r\n# Drelm PEM EOF\r\n";

/** A package in the test folder whose module goes to the user's modules folder, removed again after. */
class TPackageModeTest : public TProgramSessionTest {
protected:
    QString Package;
    QString Installed;

    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        Package = PathOf(QStringLiteral("trains.drpem"));
        Installed = DataExtFolder() + QStringLiteral("packtrains.ext");
        QFile::remove(Installed);
        QFile file(Package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BuildPackage(QStringLiteral("PackTrains"), 0,
                                {QStringLiteral("%AppName%ext\\"), QStringLiteral("packtrains.ext"), ModuleText}, {}));
    }
    void TearDown() override
    {
        QFile::remove(Installed);
        TProgramSessionTest::TearDown();
    }
    static bool AnyWindowShown()
    {
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                return true;
        return false;
    }
};

TEST_F(TPackageModeTest, APackageArgumentInstallsWithoutAMainWindow)
{
    // The start-up takes one exact ".drpem" argument for a package, nothing else.
    EXPECT_EQ(CommandLineKind(ParseCommandLine({Package})), TCommandLineKind::Package);
    EXPECT_NE(CommandLineKind(ParseCommandLine({PathOf(QStringLiteral("x.DRPEM"))})), TCommandLineKind::Package);
    EXPECT_NE(CommandLineKind(ParseCommandLine({Package, Package})), TCommandLineKind::Package);

    Box.DefaultAnswer = mrYes;
    EXPECT_EQ(RunPackageMode(Package), 0);
    EXPECT_FALSE(AnyWindowShown());
    for (const QWidget *window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<const TForm_Main *>(window), nullptr);
    // Unsigned: two questions, then the result in the user's language.
    ASSERT_EQ(Box.Shown.size(), 3u);
    EXPECT_EQ(Box.LastMessage(), TranslateFormat(QStringLiteral("$MOD_PackInstalled"), {QStringLiteral("PackTrains")}));
    QFile installed(Installed);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "Ext_Name=PackTrains\r\n<--DATA-->\r\n" + ModuleText);
}

TEST_F(TPackageModeTest, ThePackageModeEndsWithAnErrorCodeWhenNothingWasInstalled)
{
    struct TCase {
        const char *Name;
        QByteArray Package; // empty: the package file as the fixture wrote it
        std::vector<int> Answers;
    };
    const TCase cases[] = {
        {"no at the first question", {}, {mrNo}},
        {"cancel at the warning", {}, {mrYes, mrCancel}},
        {"not a package", "not a package\r\n", {}},
        {"a newer program needed",
         BuildPackage(QStringLiteral("PackTrains"), PackageProgramVersion + 1,
                      {QStringLiteral("%AppName%ext\\"), QStringLiteral("packtrains.ext"), ModuleText}, {}),
         {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QString package = Package;
        if (!c.Package.isEmpty()) {
            package = PathOf(QStringLiteral("other.drpem"));
            QFile file(package);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Package);
        }
        Box.Shown.clear();
        for (int answer : c.Answers)
            Box.Answer(answer);
        Box.DefaultAnswer = mrOk;
        EXPECT_EQ(RunPackageMode(package), 1);
        EXPECT_FALSE(QFile::exists(Installed));
    }

    // A pipe named like a package is refused at once instead of being waited on; so is a journal of an
    // interrupted installation that names a place no package may write (here the settings file).
    const QString pipe = PathOf(QStringLiteral("fifo.drpem"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Box.Shown.clear();
    EXPECT_EQ(RunPackageMode(pipe), 1);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(Box.LastMessage().endsWith(QStringLiteral("(It is a pipe, not a file.)"))) << Box.LastMessage().toStdString();

    const QString data = DataFolder();
    const QString journal = data + QStringLiteral("package_install.journal");
    const QString settings = data + QStringLiteral("kavroplan.conf");
    QFile conf(settings);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("DefaultKeyText=mine\n");
    conf.close();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &st), 0);
    QFile written(journal);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("KAVROPLAN PACKAGE JOURNAL 1\nF 0 0 .x.new-1 .x.old-1 " + QFileInfo(QDir(data).absolutePath()).fileName().toUtf8() +
                  "/kavroplan.conf\nB\nS 0 " + QByteArray::number(qulonglong(st.st_ino)) + "\n");
    written.close();
    Box.Shown.clear();
    Box.DefaultAnswer = mrYes;
    EXPECT_EQ(RunPackageMode(Package), 1);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(Box.LastMessage().contains(QStringLiteral("is refused"))) << Box.LastMessage().toStdString();
    EXPECT_TRUE(QFile::exists(settings));
    EXPECT_TRUE(QFile::exists(journal));
    EXPECT_FALSE(QFile::exists(Installed));
    QFile::remove(journal);
    QFile::remove(settings);
}

TEST_F(TPackageModeTest, TheOpenCommandInstallsAPackageAndLeavesThePlan)
{
    TForm_Main &main = StartProgram();
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.Scale = 87;
    metrics.ScaleName = QStringLiteral("H0");
    main.Railway().AddRail(std::make_unique<TStraightRail>("S", "1", metrics, TJunctionPoint(), 600, false));
    main.Railway().PushUndo();
    const QString caption = main.windowTitle();
    const int32_t undoSteps = main.Railway().UndoRecordCount();

    // The changed plan is not saved first; the package's two questions are answered Yes.
    Box.Shown.clear();
    Box.Answer(mrNo);
    Box.DefaultAnswer = mrYes;
    Host.OpenNames.push_back(Package);
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    EXPECT_TRUE(QFile::exists(Installed)) << Box.LastMessage().toStdString();
    EXPECT_EQ(Box.LastMessage(), TranslateFormat(QStringLiteral("$MOD_PackInstalled"), {QStringLiteral("PackTrains")}));
    EXPECT_EQ(main.Railway().RailCount(), 1);
    EXPECT_EQ(main.Railway().UndoRecordCount(), undoSteps);
    EXPECT_EQ(main.windowTitle(), caption);
}

TEST_F(TPackageModeTest, AnInstalledModuleAppearsInTheExtensionsMenuAtTheNextStart)
{
    Box.DefaultAnswer = mrYes;
    RunPackageMode(Package);
    ASSERT_TRUE(QFile::exists(Installed));
    // The module is among those the next start reads, and passes the reader.
    EXPECT_TRUE(FindAllModuleFiles().contains(Installed));
    const std::optional<QStringList> lines = ReadModuleLines(Installed);
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(CheckModule(TModuleText(*lines)).has_value());
    TForm_Main &main = StartProgram();
    QApplication::processEvents();
    // The modules are read on worker threads while the window is first shown.
    QAction *item = nullptr;
    for (int i = 0; i < 200 && !item; ++i) {
        QApplication::processEvents();
        item = main.findChild<QAction *>(QStringLiteral("PackTrains1_dntr_"));
        if (!item)
            QThread::msleep(10);
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Packed trains"));
}

} // namespace PackageModeTest
