// File › Save and Save as through the program's own main window when the disk is nearly full or the
// name is near the system's limit: the plan file and its backup keep every byte until a complete new
// one replaces them, and the boxes name the system's reason.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <csignal>

#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands_fixture.h"
#include "foundation/translation.h"
#include "layout/plan_writer.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "platform/file_writing.h"
#include "tests/test_support.h"

namespace SaveSafetyTest {

using namespace CommandsTest;

const QString OvalPlan = QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph");

class TSaveSafetyTest : public TProgramWindowsTest {
protected:
    QString PlanFile;
    QString BackupFile;
    const QByteArray OlderBackup = QByteArray("# DRELM Project File\r\nthe plan as it was the day before\r\n");

    void SetUp() override
    {
        TProgramWindowsTest::SetUp();
        OpenNamesFromHost();
        Wiring()->SaveFileNameProvider = [this](const QString &initial) { return Host.AskSaveFileName(initial); };
        ShowMain();
        Settings.BackupOnSave = true;
        Settings.KeepOldBackups = false;
        PlanFile = PathOf(QStringLiteral("plan.olph"));
        BackupFile = PathOf(QStringLiteral("plan BACKUP.olph"));
    }
    void TearDown() override
    {
        SetFileSpaceLimit(std::nullopt);
        SetReadOnlyFileSystem(QString());
        TProgramWindowsTest::TearDown();
    }
    TCommandWiring *Wiring() const { return Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring")); }
    void Trigger(const char *action)
    {
        QAction *item = Main->Action(QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
        QApplication::processEvents();
    }
    /** Opens the plan file through File › Open (the changes of the plan before are not saved) and
     *  deletes all its pieces, as a user would before saving. */
    void OpenAndChange()
    {
        if (Wiring()->PlanCommands().HasContent() && !Wiring()->PlanCommands().Saved)
            Box.Answer(mrNo);
        Host.OpenNames.push_back(PlanFile);
        Trigger("Open1");
        ASSERT_EQ(Main->Railway().RailCount(), 16);
        Trigger("SelectAll1");
        Trigger("EditDelete");
        ASSERT_EQ(Main->Railway().RailCount(), 0);
        Box.Shown.clear();
    }
    /** Saves `bytes` over `fileName` in a child that is killed once its file is complete, before it
     *  takes the file's name: what a save stopped by a kill leaves beside the file. */
    static void KillSaveBeforeRename(const QString &fileName, const QByteArray &bytes)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteFileAtomically(fileName, bytes, [](const QString &) {
                ::kill(::getpid(), SIGKILL);
                return QString();
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ran to its end";
    }
    /** Ctrl+S through the window system, so that the File menu's shortcut takes it. */
    void PressSave()
    {
        QTest::keyClick(Main->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }
    /** The autosave's interval ends: its timer fires as the event loop fires it. */
    void AutoSaveTimeout()
    {
        QTimer *autoSave = Main->findChild<QTimer *>(QStringLiteral("AutoSaveTimer"));
        ASSERT_NE(autoSave, nullptr);
        ASSERT_TRUE(autoSave->isActive());
        ASSERT_TRUE(QMetaObject::invokeMethod(autoSave, "timeout"));
        QApplication::processEvents();
    }
    QStringList FolderEntries() const
    {
        return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(TSaveSafetyTest, AFullDiskKeepsThePlanFileAndItsBackupWholeAndSaysWhy)
{
    const QByteArray plan = KavroTest::ReadFileBytes(OvalPlan);
    const QString noSpace = QStringLiteral("No space left on device.");
    const QString backupRefused = QStringLiteral("Cannot write file \"%1\". %2").arg(BackupFile, noSpace);
    const QString saveRefused = Translate(QStringLiteral("$eProjectSaveError")) +
                                QStringLiteral("\n\n(Cannot write file \"%1\". %2)").arg(PlanFile, noSpace);
    struct Case {
        const char *Name;
        int64_t SpaceLeft;      ///< −1: no limit
        int Answer;             ///< to the question about the backup
        bool BackupWritten;     ///< the backup now holds the plan file as it was
        bool PlanWritten;       ///< the plan file holds the changed plan
        QStringList Messages;   ///< the boxes shown, each starting so
    };
    const Case cases[] = {
        {"room for both", -1, mrYes, true, true, {}},
        {"no room; save without a backup", 0, mrYes, false, false,
         {Translate(QStringLiteral("$CannotMakeBackup1")), saveRefused}},
        {"no room; do not save", 0, mrCancel, false, false, {Translate(QStringLiteral("$CannotMakeBackup1"))}},
        // The new backup fits; the older one it replaces gives back too little for the plan.
        {"room for the backup only", int64_t(plan.size()) + 10, mrYes, true, false, {saveRefused}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        KavroTest::WriteFileBytes(PlanFile, plan);
        KavroTest::WriteFileBytes(BackupFile, OlderBackup);
        OpenAndChange();
        if (c.SpaceLeft >= 0)
            SetFileSpaceLimit(TFileSpaceLimit{Folder.path(), c.SpaceLeft});
        Box.Answer(c.Answer);
        Trigger("Save1");
        SetFileSpaceLimit(std::nullopt);

        EXPECT_EQ(KavroTest::ReadFileBytes(BackupFile), c.BackupWritten ? plan : OlderBackup);
        if (c.PlanWritten)
            EXPECT_NE(KavroTest::ReadFileBytes(PlanFile), plan);
        else
            EXPECT_EQ(KavroTest::ReadFileBytes(PlanFile), plan);
        ASSERT_EQ(Box.Shown.size(), size_t(c.Messages.size())) << Box.LastMessage().toStdString();
        for (qsizetype i = 0; i < c.Messages.size(); ++i)
            EXPECT_TRUE(Box.Shown[size_t(i)].Message.startsWith(c.Messages[i])) << Box.Shown[size_t(i)].Message.toStdString();
        // The question about the backup says why there is none.
        if (!c.Messages.isEmpty() && c.Messages.front() == Translate(QStringLiteral("$CannotMakeBackup1"))) {
            EXPECT_TRUE(Box.Shown.front().Message.endsWith(QStringLiteral("\n\n(") + backupRefused + QLatin1Char(')')))
                << Box.Shown.front().Message.toStdString();
        }
        EXPECT_EQ(Wiring()->PlanCommands().Saved, c.PlanWritten);
        EXPECT_EQ(Main->windowTitle().startsWith(QStringLiteral("plan.olph")), true);
        EXPECT_EQ(FolderEntries(), (QStringList{QStringLiteral("plan BACKUP.olph"), QStringLiteral("plan.olph")}))
            << "a temporary file was left";
        EXPECT_EQ(Main->Railway().RailCount(), 0) << "the plan on screen changed";
    }
}

// Linux allows 255 bytes in a name: a plan saved under such a name must not need a longer one for its
// temporary file. A name too long for the backup or for the system is said to be too long.
TEST_F(TSaveSafetyTest, NamesNearTheSystemsLimitAreSavedOrSaidToBeTooLong)
{
    KavroTest::WriteFileBytes(PlanFile, KavroTest::ReadFileBytes(OvalPlan));
    OpenAndChange();
    const QString longName = PathOf(QString(245, QLatin1Char('o')) + QStringLiteral(".olph"));
    ASSERT_EQ(QFileInfo(longName).fileName().size(), 250);
    Host.SaveNames.push_back(longName);
    Trigger("SaveAs1");
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(Wiring()->PlanCommands().Saved);
    EXPECT_TRUE(Main->windowTitle().startsWith(QFileInfo(longName).fileName()));
    EXPECT_TRUE(QFileInfo(longName).isFile());

    // Saved again: its backup's name (" BACKUP" added) passes the limit. The user is asked with the reason,
    // and saving without a backup works.
    Trigger("EditUndo");
    Box.Answer(mrYes);
    Trigger("Save1");
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(Box.Shown[0].Message.startsWith(Translate(QStringLiteral("$CannotMakeBackup1"))));
    EXPECT_TRUE(Box.Shown[0].Message.endsWith(QStringLiteral("File name too long.)"))) << Box.LastMessage().toStdString();
    EXPECT_TRUE(Wiring()->PlanCommands().Saved);
    EXPECT_EQ(Main->Railway().RailCount(), 16);

    // A name past the limit is refused for its length, never called a corruption.
    Box.Shown.clear();
    const QString tooLong = PathOf(QString(252, QLatin1Char('o')) + QStringLiteral(".olph"));
    Host.SaveNames.push_back(tooLong);
    Trigger("SaveAs1");
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$eProjectSaveError")) +
                                     QStringLiteral("\n\n(Cannot create file \"%1\". File name too long.)").arg(tooLong));
    // The plan keeps the name it was saved under, and stays saved there.
    EXPECT_EQ(Wiring()->PlanCommands().FileName, longName);
    EXPECT_TRUE(Wiring()->PlanCommands().Saved);
    EXPECT_TRUE(Main->windowTitle().startsWith(QFileInfo(longName).fileName()));
}

// A plan opened through a symbolic link (plans/plan.olph naming real/plan.olph) and saved with File ›
// Save: the link stays, the file it names holds the changed plan, and the backup and the recovery file
// lie beside that file. What an earlier save killed half-way left there is gone after the save.
TEST_F(TSaveSafetyTest, SavingThroughALinkWritesTheFileItNamesAndKeepsTheLink)
{
    const QByteArray plan = KavroTest::ReadFileBytes(OvalPlan);
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("plans")));
    const QString real = PathOf(QStringLiteral("real/plan.olph"));
    KavroTest::WriteFileBytes(real, plan);
    // A full copy of the plan under the program's own hidden name, as a killed save leaves it.
    KillSaveBeforeRename(real, plan);
    ASSERT_EQ(QDir(PathOf(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    PlanFile = PathOf(QStringLiteral("plans/plan.olph"));
    ASSERT_EQ(::symlink("../real/plan.olph", QFile::encodeName(PlanFile).constData()), 0);
    OpenAndChange();

    Trigger("Save1");
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(Wiring()->PlanCommands().Saved);
    EXPECT_TRUE(QFileInfo(PlanFile).isSymLink()) << "the link was replaced by a file";
    EXPECT_NE(KavroTest::ReadFileBytes(real), plan) << "the file the link names keeps the old plan";
    EXPECT_EQ(KavroTest::ReadFileBytes(PathOf(QStringLiteral("real/plan BACKUP.olph"))), plan);
    EXPECT_EQ(QDir(PathOf(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("plan BACKUP.olph"), QStringLiteral("plan.olph")}))
        << "a hidden copy was left";
    EXPECT_EQ(QDir(PathOf(QStringLiteral("plans"))).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("plan.olph")});

    // Changed again, the autosave writes the recovery file beside the file the link names, and the
    // next save removes it there.
    Trigger("EditUndo");
    QTimer *autoSave = Main->findChild<QTimer *>(QStringLiteral("AutoSaveTimer"));
    ASSERT_NE(autoSave, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(autoSave, "timeout"));
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("real/plan.olph_autosave"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("plans/plan.olph_autosave"))));
    Trigger("Save1");
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(QFileInfo(PlanFile).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("real/plan.olph_autosave"))));

    // Opened again through the link, the plan is the one saved.
    Trigger("SelectAll1");
    Trigger("EditDelete");
    Box.Answer(mrNo);
    Host.OpenNames.push_back(PlanFile);
    Trigger("Open1");
    EXPECT_EQ(Main->Railway().RailCount(), 16);
}

// Save as onto a link that names no file yet makes that file and keeps the link; a link into a folder
// that is not there is refused with the system's reason, and the plan keeps its name.
TEST_F(TSaveSafetyTest, SaveAsOntoADanglingLinkMakesItsFileOrSaysWhyNot)
{
    KavroTest::WriteFileBytes(PlanFile, KavroTest::ReadFileBytes(OvalPlan));
    OpenAndChange();
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("real")));
    const QString made = PathOf(QStringLiteral("made.olph"));
    ASSERT_EQ(::symlink("real/made.olph", QFile::encodeName(made).constData()), 0);
    Host.SaveNames.push_back(made);
    Trigger("SaveAs1");
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(Wiring()->PlanCommands().Saved);
    EXPECT_TRUE(QFileInfo(made).isSymLink());
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("real/made.olph"))).isFile());

    const QString dangling = PathOf(QStringLiteral("lost.olph"));
    ASSERT_EQ(::symlink("gone/lost.olph", QFile::encodeName(dangling).constData()), 0);
    Trigger("EditUndo");
    Host.SaveNames.push_back(dangling);
    Trigger("SaveAs1");
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$eProjectSaveError")) +
                                     QStringLiteral("\n\n(Cannot create file \"%1\". No such file or directory.)")
                                         .arg(PathOf(QStringLiteral("gone/lost.olph"))));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(Wiring()->PlanCommands().FileName, made);
}

// A plan on a file system mounted read-only: the box gives the system's reason.
TEST_F(TSaveSafetyTest, AReadOnlyFileSystemIsSaidAsTheSystemSaysIt)
{
    Settings.BackupOnSave = false;
    KavroTest::WriteFileBytes(PlanFile, KavroTest::ReadFileBytes(OvalPlan));
    OpenAndChange();
    SetReadOnlyFileSystem(Folder.path());
    Trigger("Save1");
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$eProjectSaveError")) +
                                     QStringLiteral("\n\n(Cannot create file \"%1\". Read-only file system.)").arg(PlanFile));
    EXPECT_FALSE(Wiring()->PlanCommands().Saved);
}

// A plan bundle (unpacked from an archive, on a stick) holds links at the names the program gives the
// plan's backup, its recovery file and the recovery file's lock, to a file of the user's outside or to
// one not there yet. Ctrl+S and the autosave replace each link by their own file: the file outside keeps
// its bytes, the missing one is not made, and no link is read as a recovery file at the opening.
TEST_F(TSaveSafetyTest, LinksPlantedAtTheBackupAndRecoveryNamesAreReplacedNotWrittenThrough)
{
    const QByteArray plan = KavroTest::ReadFileBytes(OvalPlan);
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("home")));
    const QString outside = PathOf(QStringLiteral("home/.bashrc"));
    const QString missing = PathOf(QStringLiteral("home/.bash_aliases"));
    const QByteArray shellStart("alias ls='ls --color'\n");
    Settings.AutoSave = true;
    struct Case {
        const char *Name;
        bool KeepOldBackups;
        const char *LinkName;   ///< the link in the bundle
        const char *LinkTo;
        bool AutoSave;          ///< the autosave writes, else Ctrl+S
        const char *Written;    ///< the regular file that then holds the plan's copy
    };
    const Case cases[] = {
        {"the backup links to a file outside", false, "plan BACKUP.olph", "../home/.bashrc", false, "plan BACKUP.olph"},
        {"the backup links to a missing file", false, "plan BACKUP.olph", "../home/.bash_aliases", false,
         "plan BACKUP.olph"},
        {"the first numbered backup links to a missing file", true, "plan BACKUP.olph", "../home/.bash_aliases", false,
         "plan BACKUP_2.olph"},
        {"the recovery file links to a file outside", false, "plan.olph_autosave", "../home/.bashrc", true,
         "plan.olph_autosave"},
        {"the recovery file links to a missing file", false, "plan.olph_autosave", "../home/.bash_aliases", true,
         "plan.olph_autosave"},
        {"the recovery file's lock links to a file outside", false, "plan.olph_autosave.lock", "../home/.bashrc", true,
         "plan.olph_autosave"},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.KeepOldBackups = c.KeepOldBackups;
        const QString bundle = QStringLiteral("bundle%1/").arg(++number);
        ASSERT_TRUE(QDir(Folder.path()).mkpath(bundle));
        PlanFile = PathOf(bundle + QStringLiteral("plan.olph"));
        KavroTest::WriteFileBytes(PlanFile, plan);
        KavroTest::WriteFileBytes(outside, shellStart);
        const QString link = PathOf(bundle + QLatin1String(c.LinkName));
        ASSERT_EQ(::symlink(c.LinkTo, QFile::encodeName(link).constData()), 0);
        OpenAndChange();
        EXPECT_FALSE(Wiring()->PlanCommands().FromRecoveryFile) << "a link was read as the recovery file";

        if (c.AutoSave) {
            // The autosave keeps only a plan with something in it: the deletion is undone, unsaved.
            Trigger("EditUndo");
            ASSERT_FALSE(Wiring()->PlanCommands().Saved);
            AutoSaveTimeout();
        } else
            PressSave();
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        EXPECT_EQ(KavroTest::ReadFileBytes(outside), shellStart);
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_FALSE(QFileInfo(missing).isSymLink());
        const QString written = PathOf(bundle + QLatin1String(c.Written));
        EXPECT_FALSE(QFileInfo(written).isSymLink());
        ASSERT_TRUE(QFileInfo(written).isFile());
        if (c.AutoSave)
            EXPECT_FALSE(KavroTest::ReadFileBytes(written).isEmpty());
        else
            EXPECT_EQ(KavroTest::ReadFileBytes(written), plan);
        EXPECT_EQ(KavroTest::ReadFileBytes(PlanFile) == plan, c.AutoSave) << "Ctrl+S saves the plan, the autosave does not";
    }
}

// A save removes what a save killed half-way left beside the plan, and nothing the user made, though it
// has a name of the same form.
TEST_F(TSaveSafetyTest, CtrlSRemovesWhatAKilledSaveLeftButNoFileOfTheUsers)
{
    const QByteArray plan = KavroTest::ReadFileBytes(OvalPlan);
    KavroTest::WriteFileBytes(PlanFile, plan);
    KavroTest::WriteFileBytes(PathOf(QStringLiteral(".kavro-ABC123")), "the user's own");
    KillSaveBeforeRename(PlanFile, plan);
    ASSERT_EQ(FolderEntries().size(), 3) << FolderEntries().join(QLatin1Char(' ')).toStdString();
    OpenAndChange();
    PressSave();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(Wiring()->PlanCommands().Saved);
    EXPECT_EQ(FolderEntries(), (QStringList{QStringLiteral(".kavro-ABC123"), QStringLiteral("plan BACKUP.olph"),
                                            QStringLiteral("plan.olph")}));
    EXPECT_EQ(KavroTest::ReadFileBytes(PathOf(QStringLiteral(".kavro-ABC123"))), QByteArray("the user's own"));
}

// A plan name that is a pipe (directly or through a link) is refused with what it is, and stays a pipe.
TEST_F(TSaveSafetyTest, SaveAsOntoAPipeIsRefusedWithWhatItIs)
{
    Settings.BackupOnSave = false;
    KavroTest::WriteFileBytes(PlanFile, KavroTest::ReadFileBytes(OvalPlan));
    OpenAndChange();
    const QString pipe = PathOf(QStringLiteral("pipe.olph"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0755), 0);
    const QString link = PathOf(QStringLiteral("link.olph"));
    ASSERT_EQ(::symlink("pipe.olph", QFile::encodeName(link).constData()), 0);
    for (const QString &name : {pipe, link}) {
        SCOPED_TRACE(name.toStdString());
        Box.Shown.clear();
        Host.SaveNames.push_back(name);
        Trigger("SaveAs1");
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$eProjectSaveError")) +
                                         QStringLiteral("\n\n(Cannot create file \"%1\". It is a pipe, not a file.)").arg(pipe));
        EXPECT_EQ(Wiring()->PlanCommands().FileName, PlanFile);
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
    }
}

// Saving and the autosave show the hourglass while the plan is written and the usual cursor after;
// the autosave says what it does in the message panel and then gives the panel back what it showed.
TEST_F(TSaveSafetyTest, WritingShowsTheHourglassAndTheAutosaveGivesTheMessagePanelBack)
{
    KavroTest::WriteFileBytes(PlanFile, KavroTest::ReadFileBytes(QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph")));
    OpenAndChange();
    Trigger("EditUndo"); // the pieces are back: a changed plan with something to keep
    struct TSeen {
        QString File;
        Qt::CursorShape Cursor;
        QString Status;
    };
    std::vector<TSeen> seen;
    Wiring()->PlanCommands().SetWriter([&](TRailway &plan, const QString &fileName, bool trainMode) {
        const QCursor *cursor = QApplication::overrideCursor();
        seen.push_back({QFileInfo(fileName).fileName(), cursor ? cursor->shape() : Qt::ArrowCursor, Main->StatusText(-1)});
        return SavePlanToFile(plan, fileName, trainMode);
    });

    Main->SetStatusText(QStringLiteral("What the panel showed"), -1);
    AutoSaveTimeout();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].File, QStringLiteral("plan.olph_autosave"));
    EXPECT_EQ(seen[0].Cursor, Qt::WaitCursor);
    EXPECT_TRUE(seen[0].Status.startsWith(Translate(QStringLiteral("$SavingRecoveryFile")))) << seen[0].Status.toStdString();
    EXPECT_EQ(Main->StatusText(-1), QStringLiteral("What the panel showed"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Trigger("Save1");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].File, QStringLiteral("plan.olph"));
    EXPECT_EQ(seen[1].Cursor, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed after the save";
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    Wiring()->PlanCommands().SetWriter(nullptr);
}

// A plan its owner keeps private (mode 0600) keeps a private backup and recovery file under the usual
// umask; a plan readable by all gives its copies its mode under a strict umask too.
TEST_F(TSaveSafetyTest, TheBackupAndTheRecoveryFileTakeThePlansPermissions)
{
    struct Case {
        const char *Name;
        mode_t Umask;
        mode_t PlanMode;
    };
    const Case cases[] = {
        {"a private plan, the usual umask", 022, 0600},
        {"a group's plan, the usual umask", 022, 0640},
        {"a readable plan, a strict umask", 077, 0644},
    };
    const QString recovery = PlanFile + QStringLiteral("_autosave");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(BackupFile);
        KavroTest::WriteFileBytes(PlanFile, KavroTest::ReadFileBytes(OvalPlan));
        ASSERT_EQ(::chmod(QFile::encodeName(PlanFile).constData(), c.PlanMode), 0);
        const mode_t before = ::umask(c.Umask);
        OpenAndChange();
        Trigger("Save1");
        Trigger("EditUndo");
        AutoSaveTimeout();
        ::umask(before);
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        for (const QString &copy : {BackupFile, recovery}) {
            struct stat status {};
            ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &status), 0) << copy.toStdString();
            EXPECT_EQ(status.st_mode & 07777, c.PlanMode) << copy.toStdString();
        }
    }
}

} // namespace SaveSafetyTest
