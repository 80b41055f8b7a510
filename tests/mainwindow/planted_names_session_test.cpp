// The program started on a plan from somebody else's bundle, through its own windows: pipes left at the
// names the program derives (the recovery lock beside the plan, the untitled plan's lock and the
// settings and lists in the data folder) hold neither the start, nor the open, the autosave, the save or
// the close; and a plan named relatively by a name that is not UTF-8 is saved, and its recovery file
// found, under its very bytes.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QCompleter>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "platform/file_names.h"
#include "tests/mainwindow/program_globals.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"

namespace PlantedNamesTest {

const QString OvalPlan = QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph");

/** Pipes planted at names; should the program wait on one for a minute, the watchdog opens every pipe
 *  for writing again and again (which lets a reader waiting in its open go on) and remembers that it
 *  had to. */
class TPipeWatchdog {
public:
    ~TPipeWatchdog() { Stop(); }
    void Plant(const QByteArray &path)
    {
        ASSERT_EQ(::mkfifo(path.constData(), 0666), 0) << path.constData();
        Pipes.push_back(path);
    }
    void Start()
    {
        Thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(Mutex);
            if (Stopped.wait_for(lock, std::chrono::seconds(60), [this] { return Done; }))
                return;
            // From then on every reader waiting in an open is let go, until the test is done.
            Waited = true;
            do {
                for (const QByteArray &pipe : Pipes)
                    if (const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close(fd);
            } while (!Stopped.wait_for(lock, std::chrono::milliseconds(20), [this] { return Done; }));
        });
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Done = true;
        }
        Stopped.notify_all();
        if (Thread.joinable())
            Thread.join();
    }
    bool HadToLetGo() const { return Waited; }

private:
    std::vector<QByteArray> Pipes;
    std::thread Thread;
    std::mutex Mutex;
    std::condition_variable Stopped;
    bool Done = false;
    std::atomic<bool> Waited{false};
};

/** A new user's start in a data folder of the test's own, with a bundle folder beside it. */
class TPlantedNamesTest : public ::testing::Test {
protected:
    QTemporaryDir Scratch;
    QByteArray SavedDataDir;
    QString DataDir;
    QByteArray Bundle;
    KavroTest::TScriptedMessageBox Boxes;
    std::unique_ptr<TProgramWindows> Program;
    char PreviousFolder[4096] = {};

    void SetUp() override
    {
        ASSERT_TRUE(Scratch.isValid());
        SavedDataDir = qgetenv("KAVROPLAN_DATA_DIR");
        DataDir = Scratch.filePath(QStringLiteral("Kavrolph2"));
        ASSERT_TRUE(QDir().mkpath(DataDir));
        qputenv("KAVROPLAN_DATA_DIR", DataDir.toUtf8());
        Bundle = QFile::encodeName(Scratch.path()) + "/bundle";
        ASSERT_EQ(::mkdir(Bundle.constData(), 0755), 0);
        ASSERT_NE(::getcwd(PreviousFolder, sizeof(PreviousFolder)), nullptr);
        KavroTest::ResetStartedProgramGlobals();
        KeepRecoveryFile = false;
        StartupCheckpoint = 50;
        Boxes.DefaultAnswer = mrNo;
    }
    void TearDown() override
    {
        Program.reset();
        TPlanCommands::FlushRecentFiles();
        ASSERT_EQ(::chdir(PreviousFolder), 0);
        KavroTest::ForgetStartedProgramGlobals();
        KeepRecoveryFile = false;
        qputenv("KAVROPLAN_DATA_DIR", SavedDataDir);
    }
    QByteArray DataPath(const char *name) const { return QFile::encodeName(DataDir) + '/' + name; }
    QByteArray BundlePath(const QByteArray &name) const { return Bundle + '/' + name; }
    /** Copies the plan fixture to a path given by its bytes. */
    static void CopyPlan(const QByteArray &path)
    {
        const QByteArray bytes = KavroTest::ReadFileBytes(OvalPlan);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    static void SetModified(const QByteArray &path, time_t when)
    {
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    static bool IsRegular(const QByteArray &path)
    {
        struct stat status {};
        return ::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
    }
    /** Starts the program on its command line, shows the main window and runs the command line's open
     *  as the open timer runs it once the loop is going. */
    TForm_Main &StartOn(const QStringList &arguments)
    {
        Program = CreateProgramWindows(ParseCommandLine(arguments), false, DefaultStartupWindows());
        TForm_Main &main = *Program->MainWindow;
        main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        QTimer *open = main.Timer(QStringLiteral("OpenTimer"));
        open->setInterval(60000);
        main.resize(1024, 700);
        main.show();
        QApplication::processEvents();
        if (!arguments.isEmpty()) {
            open->stop();
            main.OpenTimerTimer();
            QApplication::processEvents();
        }
        return main;
    }
    static TPlanCommands &Files(TForm_Main &main)
    {
        return main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->PlanCommands();
    }
    static void Trigger(TForm_Main &main, const char *name)
    {
        QAction *item = main.Action(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
        QApplication::processEvents();
    }
    /** The autosave's interval ends: its timer fires as the event loop fires it. */
    static void AutoSaveTimeout(TForm_Main &main)
    {
        QTimer *autoSave = main.findChild<QTimer *>(QStringLiteral("AutoSaveTimer"));
        ASSERT_NE(autoSave, nullptr);
        ASSERT_TRUE(autoSave->isActive());
        ASSERT_TRUE(QMetaObject::invokeMethod(autoSave, "timeout"));
        QApplication::processEvents();
    }
    /** The pieces a plan file holds, read as File › Open reads it. */
    static int32_t PiecesIn(const QByteArray &path)
    {
        TRailway plan;
        plan.ResetLayers(0);
        const TPlanReadResult read = LoadPlanFromFile(plan, FileNameText(path), false);
        return read.Ok ? plan.RailCount() : -1;
    }
    std::vector<QByteArray> BundleNames() const
    {
        std::vector<QByteArray> names;
        if (DIR *entries = ::opendir(Bundle.constData())) {
            while (const dirent *entry = ::readdir(entries))
                if (entry->d_name[0] != '.')
                    names.emplace_back(entry->d_name);
            ::closedir(entries);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A bundle holds the plan, a recovery file older than the plan and a pipe at the recovery file's lock;
// the data folder holds the untitled plan's recovery file with a pipe at its lock, and pipes at every
// settings file and list. The program starts, offers the untitled recovery file, opens the plan (and
// drops the stale recovery file), autosaves, saves and closes, each at once; the plan holds the edit.
TEST_F(TPlantedNamesTest, PipesAtTheNamesTheProgramDerivesHoldNothingUp)
{
    const QByteArray plan = BundlePath("plan.olph");
    CopyPlan(plan);
    CopyPlan(plan + "_autosave");
    SetModified(plan + "_autosave", 1000000000);
    CopyPlan(DataPath("Untitled_Recovery.olph_autosave"));
    TPipeWatchdog pipes;
    pipes.Plant(plan + "_autosave.lock");
    pipes.Plant(DataPath("Untitled_Recovery.olph_autosave.lock"));
    for (const char *name : {"settings.dat", "hdnscls.dat", "defprefs.dat", "recent.dat", "kavroplan.conf",
                             "dnd_msgs.dat", "custcols.dat", "ws20.dat", "init_lng.dat", "startlib.dat", "favlibs.dat",
                             "leftpanel.dat", "hdrftr.dat", "updchk.dat", "bsflst.dat"})
        pipes.Plant(DataPath(name));
    pipes.Start();

    Boxes.Answer(mrIgnore); // the untitled recovery file is offered at the start
    TForm_Main &main = StartOn({});
    ASSERT_FALSE(pipes.HadToLetGo()) << "the start waited on a pipe";
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Boxes.Shown[0].Message.startsWith(Translate(QStringLiteral("$RecoveryUntitledFileFound"))))
        << Boxes.Shown[0].Message.toStdString();
    Boxes.Shown.clear();
    main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->OpenFileNameProvider = [&] { return FileNameText(plan); };
    Trigger(main, "Open1");
    ASSERT_FALSE(pipes.HadToLetGo()) << "the open waited on a pipe";
    EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.LastMessage().toStdString();
    EXPECT_EQ(Files(main).FileName, FileNameText(plan));
    EXPECT_EQ(main.Railway().RailCount(), 16);
    EXPECT_FALSE(QFile::exists(FileNameText(plan + "_autosave"))) << "the stale recovery file stays";

    Trigger(main, "SelectAll1");
    Trigger(main, "EditDelete");
    ASSERT_EQ(main.Railway().RailCount(), 0);
    Trigger(main, "Save1");
    EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.LastMessage().toStdString();
    EXPECT_TRUE(Files(main).Saved);
    EXPECT_EQ(PiecesIn(plan), 0) << "the plan does not hold the edit";
    EXPECT_EQ(PiecesIn(BundlePath("plan BACKUP.olph")), 16);

    Trigger(main, "EditUndo");
    AutoSaveTimeout(main);
    EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.LastMessage().toStdString();
    EXPECT_TRUE(IsRegular(plan + "_autosave")) << "no recovery file was written";
    EXPECT_TRUE(IsRegular(plan + "_autosave.lock")) << "the autosave holds its lock";
    EXPECT_EQ(PiecesIn(plan + "_autosave"), 16);

    Boxes.Answer(mrNo); // the close asks to save the undone delete
    Trigger(main, "Exit1");
    EXPECT_FALSE(main.isVisible()) << "the window did not close";
    Program.reset();
    pipes.Stop();
    EXPECT_FALSE(pipes.HadToLetGo()) << "the program waited on a pipe";
    EXPECT_EQ(PiecesIn(plan), 0);
}

// `kavroplan $'plan\xff\xfe.olph'` in the plan's folder: Ctrl+S saves the plan under its own bytes and
// makes no look-alike; the autosave goes beside it under its bytes, and after a crash the next start
// on the same relative name finds and offers it.
TEST_F(TPlantedNamesTest, APlanNamedRelativelyByBytesThatAreNoUtf8IsSavedAndRecoveredUnderThem)
{
    const QByteArray name = "plan\xff\xfe.olph";
    CopyPlan(BundlePath(name));
    ASSERT_EQ(::chdir(Bundle.constData()), 0);

    TForm_Main &main = StartOn({FileNameText(name)});
    ASSERT_EQ(main.Railway().RailCount(), 16) << Boxes.LastMessage().toStdString();
    Trigger(main, "SelectAll1");
    Trigger(main, "EditDelete");
    Boxes.Shown.clear();
    QTest::keyClick(main.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.LastMessage().toStdString();
    EXPECT_TRUE(Files(main).Saved);
    EXPECT_EQ(BundleNames(), (std::vector<QByteArray>{"plan\xff\xfe BACKUP.olph", name})) << "a file of another name was made";
    EXPECT_EQ(PiecesIn(BundlePath(name)), 0) << "the user's file stays as it was";

    Trigger(main, "EditUndo");
    AutoSaveTimeout(main);
    EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.LastMessage().toStdString();
    EXPECT_EQ(PiecesIn(BundlePath(name + "_autosave")), 16) << "the recovery file is not beside the plan";
    const QByteArray recovery = BundlePath(name + "_autosave");
    SetModified(BundlePath(name), 1000000000);

    // A crash: the windows go without the close, the recovery file stays.
    Program.reset();
    KavroTest::ResetStartedProgramGlobals();
    Boxes.Shown.clear();
    TForm_Main &again = StartOn({FileNameText(name)});
    ASSERT_FALSE(Boxes.Shown.empty()) << "no recovery file was offered";
    EXPECT_TRUE(Boxes.Shown[0].Message.startsWith(Translate(QStringLiteral("$RecoveryFileFound"))))
        << Boxes.Shown[0].Message.toStdString();
    EXPECT_TRUE(Files(again).FromRecoveryFile);
    EXPECT_EQ(again.Railway().RailCount(), 16);
    EXPECT_EQ(Files(again).FileName, FileNameText(BundlePath(name)));
    EXPECT_TRUE(IsRegular(recovery));
}

// A bundle holds a plan whose name is not UTF-8, a note of that kind and a plan of a valid name. File ›
// Open shows, under the dialog's own list, the plan it cannot list (its bad byte shown as "?"), the note
// once every file type is chosen, and never the valid name twice; a double click on the plan opens it.
TEST_F(TPlantedNamesTest, FileOpenShowsAndOpensAPlanWhoseNameIsNoUtf8)
{
    const QByteArray name = "plan\xff.olph";
    CopyPlan(BundlePath(name));
    CopyPlan(BundlePath("notes\xfe.txt"));
    CopyPlan(BundlePath("good.olph"));
    TForm_Main &main = StartOn({});
    main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->OpenFileNameProvider = nullptr;

    QStringList planType, allTypes;
    bool seen = false;
    std::function<void()> answer;
    answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, &main, answer);
            return;
        }
        seen = true;
        const auto listed = [dialog] {
            QStringList texts;
            auto *files = dialog->findChild<QListWidget *>(QStringLiteral("UnlistedFiles"));
            if (files && files->isVisibleTo(dialog))
                for (int row = 0; row < files->count(); ++row)
                    texts << files->item(row)->text();
            return texts;
        };
        // The user types the bundle's folder and goes there.
        auto *typed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(typed, nullptr);
        typed->setFocus();
        typed->setText(FileNameText(Bundle));
        if (typed->completer())
            typed->completer()->popup()->hide();
        QTest::keyClick(typed, Qt::Key_Return);
        QApplication::processEvents();
        planType = listed();
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QTest::keyClick(types, Qt::Key_End); // "All files"
        QApplication::processEvents();
        allTypes = listed();
        auto *files = dialog->findChild<QListWidget *>(QStringLiteral("UnlistedFiles"));
        const QList<QListWidgetItem *> plan = files->findItems(QStringLiteral("plan?.olph"), Qt::MatchExactly);
        if (plan.size() != 1) {
            dialog->reject();
            return;
        }
        const QPoint at = files->visualItemRect(plan.constFirst()).center();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    };
    QTimer::singleShot(0, &main, answer);
    Trigger(main, "Open1");
    ASSERT_TRUE(seen);
    EXPECT_EQ(planType, QStringList{QStringLiteral("plan?.olph")});
    EXPECT_EQ(allTypes, (QStringList{QStringLiteral("notes?.txt"), QStringLiteral("plan?.olph")}));
    EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.LastMessage().toStdString();
    EXPECT_EQ(Files(main).FileName, FileNameText(BundlePath(name)));
    EXPECT_EQ(main.Railway().RailCount(), 16);
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("plan?.olph"))) << main.windowTitle().toStdString();
}

} // namespace PlantedNamesTest
