// Tests of the File menu commands: save and open, backups, the recovery file and its lock, the recent
// list, the save check, the close query and the saved mark.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include "commands_fixture.h"
#include "tests/pushed_undo.h"
#include "foundation/translation.h"
#include "layout/plan_envelope.h"
#include "platform/file_lock.h"
#include "tests/test_support.h"

namespace PlanCommandsTest {

using namespace CommandsTest;

// Runs the File commands against real files in a test folder, with a host that hands out file
// names and a message box that gives prepared answers. A test builds a plan, queues the names and
// answers, and then calls the command, because the command takes them while it runs. The outcome
// is read from the return value, the files on disk, the boxes shown and what the host recorded.
// Plan, Files, Host, Box and Settings live as long as one test, so the table tests reset what the
// previous row left behind before they go on.
class TPlanCommandsTest : public TCommandsTest {
protected:
    /** Saves the plan under a new name through save as. */
    void SaveUnder(const QString &name)
    {
        // The name has to be queued first: SaveAs asks the host for it, and a dialog without a
        // queued name counts as cancelled.
        Host.SaveNames.push_back(PathOf(name));
        // A failure here leaves only this helper, so the calling test still runs on after it.
        ASSERT_TRUE(Files->SaveAs());
    }
    /** Gives a file a modification time `seconds` from now. */
    static void Touch(const QString &name, int seconds)
    {
        QFile file(name);
        // ReadWrite keeps the contents, where WriteOnly alone would empty the file. The file has
        // to be open for its time to be set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
    }
    /** Returns the messages of the boxes shown so far. */
    QStringList Messages() const
    {
        // Collected in the order of showing, so the first entry belongs to the first box.
        QStringList messages;
        for (const TMessageRequest &r : Box.Shown)
            messages.append(r.Message);
        return messages;
    }
};

TEST_F(TPlanCommandsTest, SaveAsThenOpenGivesTheSamePlan)
{
    AddChain(3);
    Plan->SetRailSelected(2, true);
    // Layer 3 is not set up yet, so the piece ends on a hidden layer. That is what makes the
    // layers window appear after the open below.
    PushedUndo(*Plan, Plan->MoveSelectionToLayer(3));
    Plan->DeselectAll();
    // This text is the reference: the plan read back from the file has to give exactly the same.
    const QString saved = PlanText();
    ASSERT_FALSE(Files->Saved);

    SaveUnder(QStringLiteral("yard.olph"));
    EXPECT_TRUE(Files->Saved);
    EXPECT_EQ(Files->FileName, PathOf(QStringLiteral("yard.olph")));
    EXPECT_EQ(Host.SaveInitials, QStringList{QStringLiteral("untitled.olph")});
    EXPECT_EQ(Host.LastCaption, QStringLiteral("yard.olph - Kavroplan 2"));
    // The recovery file follows the plan's new name, the full path with "_autosave" added, so it
    // lies beside the plan file.
    EXPECT_EQ(Files->RecoveryFile, PathOf(QStringLiteral("yard.olph_autosave")));

    Files->New();
    EXPECT_TRUE(Box.Shown.empty()) << "a saved plan is replaced without asking";
    EXPECT_EQ(Plan->RailCount(), 0);
    EXPECT_EQ(Host.LastCaption, QStringLiteral("Kavroplan 2"));

    Host.OpenNames.push_back(PathOf(QStringLiteral("yard.olph")));
    // Drops marks from earlier commands, so that the pair checked below comes from this one open.
    Host.OpenMarks.clear();
    ASSERT_TRUE(Files->Open());
    EXPECT_EQ(Host.OpenMarks, (QList<bool>{true, false})) << "the open is marked while the file is read";
    EXPECT_EQ(PlanText(), saved);
    EXPECT_TRUE(Files->Saved);
    EXPECT_TRUE(Host.LastZoomToFit);
    EXPECT_EQ(Host.LayersWindowShown, 1) << "moving a piece to the unset layer 3 hid that layer";
    EXPECT_EQ(Host.MainWindowActivations, 1) << "the keyboard goes back to the main window once the plan is in";
    EXPECT_EQ(Files->RecentFiles, QStringList{PathOf(QStringLiteral("yard.olph"))});

    // Saving again writes to the same name without a dialog.
    Plan->SetRailSelected(0, true);
    Plan->PushUndo();
    EXPECT_FALSE(Files->Saved);
    EXPECT_TRUE(Files->Save());
    // Still the one entry from the first save as, which shows that no second dialog came up.
    EXPECT_EQ(Host.SaveInitials.size(), 1);
}

TEST_F(TPlanCommandsTest, ThePromptGuardsUnsavedChanges)
{
    struct Case {
        const char *name;
        int answer;
        bool newPlanMade;
    };
    // In the last row no save name is queued, so answering yes leads to a cancelled dialog. The
    // save then fails and New has to stop, or the changes would be lost.
    const Case cases[] = {
        {"cancel keeps the plan", mrCancel, false},
        {"no drops the changes", mrNo, true},
        {"yes with the save dialog cancelled keeps the plan", mrYes, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one plan, and the second row empties it. Rebuilding it gives two pieces
        // and unsaved changes each time, so the question is due in each row.
        Plan->Clear();
        AddChain(2);
        Box.Shown.clear();
        Box.Answer(c.answer);
        Files->New();
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$wSaveChanges")));
        EXPECT_EQ(Box.Shown[0].Buttons, mbYesNoCancel);
        // Two pieces mean that the old plan is still there, none that New went through.
        EXPECT_EQ(Plan->RailCount(), c.newPlanMade ? 0 : 2);
    }
}

TEST_F(TPlanCommandsTest, BackupsAreCopiesOfThePreviousFile)
{
    struct Case {
        const char *name;
        bool numbered;
        QStringList backups; ///< after the fourth save, with the save each holds
        // Save numbers count from 1, in the order of the names in `backups`.
        std::vector<int> fromSave;
    };
    // Save 1 finds no file, save 2 copies version 1, save 3 version 2 and save 4 version 3. A
    // single backup is overwritten each time and ends with version 3, while numbered ones keep 1,
    // 2 and 3. The first numbered backup carries no number in its name.
    const Case cases[] = {
        {"one backup, replaced", false, {QStringLiteral("loop BACKUP.olph")}, {3}},
        {"numbered backups",
         true,
         {QStringLiteral("loop BACKUP.olph"), QStringLiteral("loop BACKUP_2.olph"), QStringLiteral("loop BACKUP_3.olph")},
         {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder. Files of the previous row would otherwise count as backups
        // and give the first save something to back up.
        QDir(Folder.path()).removeRecursively();
        QDir().mkpath(Folder.path());
        Settings.BackupOnSave = true;
        Settings.KeepOldBackups = c.numbered;
        std::vector<QByteArray> versions;
        Plan->Clear();
        AddChain(1);
        SaveUnder(QStringLiteral("loop.olph"));
        // Entry 0 is the file after save 1, so save n is found at index n - 1.
        versions.push_back(KavroTest::ReadFileBytes(PathOf(QStringLiteral("loop.olph"))));
        EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("loop BACKUP.olph")))) << "nothing to back up yet";
        for (int save = 2; save <= 4; ++save) {
            // Adds a piece at a new place (200, 300, 400) before each save. Without it the
            // versions would be equal and the comparison could not tell which save a backup holds.
            PushedUndo(*Plan, Plan->AddRail(RailwayTest::Straight(save * 100, 0, 0)));
            ASSERT_TRUE(Files->Save());
            versions.push_back(KavroTest::ReadFileBytes(PathOf(QStringLiteral("loop.olph"))));
        }
        QStringList found = QDir(Folder.path()).entryList({QStringLiteral("*BACKUP*")}, QDir::Files, QDir::Name);
        EXPECT_EQ(found, c.backups);
        // Both limits are needed: with too few or too many backups the check above has already
        // failed, and this loop must not read past either list.
        for (int i = 0; i < found.size() && i < int(c.fromSave.size()); ++i)
            EXPECT_EQ(KavroTest::ReadFileBytes(PathOf(found[i])), versions[size_t(c.fromSave[size_t(i)] - 1)]) << found[i].toStdString();
        // The backups are copies, so the plan file itself has to hold the fourth version.
        EXPECT_EQ(KavroTest::ReadFileBytes(PathOf(QStringLiteral("loop.olph"))), versions.back());
    }
}

// A file that cannot be backed up (here: it holds a zero byte) lets the user choose.
TEST_F(TPlanCommandsTest, AFailedBackupAsksHowToGoOn)
{
    struct Case {
        const char *name;
        int answer;
        bool written;          ///< the plan file was replaced
        bool saveAsAsked;
    };
    // Under "no" the save dialog comes up but no name is queued, so nothing is written and the
    // damaged file stays as it was.
    const Case cases[] = {
        {"cancel", mrCancel, false, false},
        {"yes saves without a backup", mrYes, true, false},
        {"no goes through save as", mrNo, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings.BackupOnSave = true;
        const QString name = PathOf(QStringLiteral("broken.olph"));
        // The length is given because the zero byte would otherwise end the text: 7 letters, the
        // zero and 4 letters make 12 bytes. The file is written anew in each row, since "yes"
        // replaces it.
        KavroTest::WriteFileBytes(name, QByteArray("damaged\0file", 12));
        // Naming the file directly makes Save treat the damaged file as the plan's own, without a
        // dialog before it.
        Files->FileName = name;
        Files->FromRecoveryFile = false;
        AddChain(1);
        Host.SaveInitials.clear();
        Box.Shown.clear();
        Box.Answer(c.answer);
        // The result is not looked at here; the file's bytes and the dialogs asked for tell the
        // rows apart.
        Files->Save();
        ASSERT_FALSE(Box.Shown.empty());
        EXPECT_TRUE(Box.Shown[0].Message.startsWith(Translate(QStringLiteral("$CannotMakeBackup1"))));
        EXPECT_EQ(Box.Shown[0].Buttons, mbYesNoCancel);
        // The file counts as written as soon as its bytes differ from the damaged ones.
        EXPECT_EQ(KavroTest::ReadFileBytes(name) != QByteArray("damaged\0file", 12), c.written);
        EXPECT_EQ(!Host.SaveInitials.isEmpty(), c.saveAsAsked);
        // Whatever the answer, the failed attempt must not leave a backup file behind.
        EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("broken BACKUP.olph"))));
    }
}

TEST_F(TPlanCommandsTest, TheSaveCheckReportsItsCode)
{
    struct Case {
        const char *name;
        int sizeError;    ///< bytes the writer claims beyond the true text
        int diskExtra;    ///< bytes appended to the file after writing
        const char *code; ///< empty: the save is good
    };
    // The first digit compares the reported size with the text, the second the reported size with
    // the disk. For a text of N bytes, row two reports N+1 and has N+1 on disk, giving "10". Row
    // three reports N with N+1 on disk, giving "01". Row four reports N+1 with N on disk, giving
    // "11".
    const Case cases[] = {
        {"good", 0, 0, ""},
        {"written size differs from the text", 1, 1, "10"},
        {"size on disk differs", 0, 1, "01"},
        {"both differ", 1, 0, "11"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The real writer does the work and the wrapper then falsifies the file or the reported
        // size. The case is captured by reference, which holds because the table outlives the
        // saves in this loop.
        Files->SetWriter([&c](TRailway &plan, const QString &fileName, bool trainMode) {
            TPlanSaveResult result = SavePlanToFile(plan, fileName, trainMode);
            QFile file(fileName);
            // Append adds the extra bytes behind the finished plan text, so only the length on
            // disk is off.
            if (c.diskExtra > 0 && file.open(QIODevice::Append))
                file.write(QByteArray(c.diskExtra, 'x'));
            result.Size += c.sizeError;
            return result;
        });
        Files->FileName = PathOf(QStringLiteral("check.olph"));
        Plan->Clear();
        AddChain(1);
        Box.Shown.clear();
        const bool saved = Files->Save();
        // An empty code starts with the terminating zero, so this expects success exactly when no
        // code is given.
        EXPECT_EQ(saved, *c.code == 0);
        if (*c.code) {
            ASSERT_EQ(Box.Shown.size(), 1u);
            // One box is expected even when both digits are set: the two checks share one message.
            EXPECT_EQ(Box.Shown[0].Message, SaveCheckMessage(QString::fromLatin1(c.code)));
            EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtWarning);
        } else {
            EXPECT_TRUE(Box.Shown.empty());
        }
    }
}

TEST_F(TPlanCommandsTest, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    const QString name = PathOf(QStringLiteral("kept.olph"));
    AddChain(1);
    SaveUnder(QStringLiteral("kept.olph"));
    const QByteArray before = KavroTest::ReadFileBytes(name);
    // This writer touches no file and only reports a failure, with -1 as the size. If the old file
    // changed all the same, Save itself would have done it.
    Files->SetWriter([](TRailway &, const QString &, bool) {
        return TPlanSaveResult{-1, QStringLiteral("Cannot write file. Disk full")};
    });
    PushedUndo(*Plan, Plan->AddRail(RailwayTest::Straight(500, 0, 0)));
    EXPECT_FALSE(Files->Save());
    ASSERT_EQ(Box.Shown.size(), 1u);
    // The writer's reason is added in brackets after a blank line, below the general message.
    EXPECT_EQ(Box.Shown[0].Message,
              Translate(QStringLiteral("$eProjectSaveError")) + QStringLiteral("\n\n(Cannot write file. Disk full)"));
    EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(KavroTest::ReadFileBytes(name), before);
}

TEST_F(TPlanCommandsTest, AReadOnlyFileTurnsIntoSaveAs)
{
    const QString name = PathOf(QStringLiteral("locked.olph"));
    AddChain(1);
    SaveUnder(QStringLiteral("locked.olph"));
    QFile::setPermissions(name, QFileDevice::ReadOwner);
    PushedUndo(*Plan, Plan->AddRail(RailwayTest::Straight(500, 0, 0)));

    // While the host is busy no save dialog may open, so the command can only say why it fails and
    // return false.
    Host.Busy = true;
    EXPECT_FALSE(Files->Save());
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown[0].Message, QStringLiteral("The file is Read-only and cannot be saved."));

    // The same save with the host idle leads to the dialog instead.
    Host.Busy = false;
    Host.SaveNames.push_back(PathOf(QStringLiteral("copy.olph")));
    EXPECT_TRUE(Files->Save());
    // The dialog starts from the full path of the read-only file, unlike an untitled plan, which
    // starts from a bare name.
    EXPECT_EQ(Host.SaveInitials.last(), name);
    // The plan now belongs to the copy, so a later save no longer meets the read-only file.
    EXPECT_EQ(Files->FileName, PathOf(QStringLiteral("copy.olph")));
    EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("copy.olph"))));
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Opening a plan whose recovery file exists: a newer one is read in its place (and a save of it goes
// through save as), an older or equally old one is stale and deleted, one held by another running copy
// is left alone.
TEST_F(TPlanCommandsTest, TheRecoveryFileDecisionsOnOpening)
{
    struct Case {
        const char *name;
        int recoveryAge;    ///< seconds the recovery file is newer than the plan file
        bool heldByAnother;
        bool readRecovery;
        bool recoveryKept;
    };
    const Case cases[] = {
        {"newer", 60, false, true, true},
        {"older", -60, false, false, false},
        {"as old", 0, false, false, false},
        {"in use by another copy", 60, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = PathOf(QStringLiteral("depot.olph"));
        const QString recovery = name + QStringLiteral("_autosave");
        // Set by hand so that New does not ask about the plan left by the previous row.
        Files->Saved = true;
        Files->New();
        Plan->Clear();
        AddChain(1);
        SaveUnder(QStringLiteral("depot.olph"));
        // The plan file holds one piece and the recovery file gets two, so the piece count after
        // opening tells which of them was read.
        PushedUndo(*Plan, Plan->AddRail(RailwayTest::Straight(100, 0, 0)));
        ASSERT_TRUE(SavePlanToFile(*Plan, recovery, false).Size > 0);
        Files->Saved = true;
        // An hour back leaves room for the offsets: a recovery file 60 seconds newer than the plan
        // still lies in the past.
        const QDateTime planTime = QDateTime::currentDateTime().addSecs(-3600);
        {
            // The block closes both files again before the open reads them. Both times come from
            // one base, so the row with offset 0 gives exactly equal times.
            QFile plan(name), rec(recovery);
            ASSERT_TRUE(plan.open(QIODevice::ReadWrite) && rec.open(QIODevice::ReadWrite));
            plan.setFileTime(planTime, QFileDevice::FileModificationTime);
            rec.setFileTime(planTime.addSecs(c.recoveryAge), QFileDevice::FileModificationTime);
        }
        // Another running copy holds the recovery file's lock.
        TFileLock other(recovery + QStringLiteral(".lock"));
        if (c.heldByAnother) {
            ASSERT_EQ(other.TryLock(), TFileLockState::Locked);
        }
        // Empties the plan first, so that the pieces counted below can only come from a file.
        Files->New();
        Box.Shown.clear();
        Host.OpenNames.push_back(name);
        ASSERT_TRUE(Files->Open());
        EXPECT_EQ(Plan->RailCount(), c.readRecovery ? 2 : 1);
        EXPECT_EQ(Files->FromRecoveryFile, c.readRecovery);
        // A recovered plan counts as changed, since its contents are not in the plan file yet.
        EXPECT_EQ(Files->Saved, !c.readRecovery);
        EXPECT_EQ(QFileInfo::exists(recovery), c.recoveryKept);
        if (c.readRecovery) {
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$RecoveryFileFound")) + QLatin1Char('\n') +
                                                Translate(QStringLiteral("$OpenRecoveryFile")));
            EXPECT_EQ(Host.LastCaption, QStringLiteral("depot.olph [") + Translate(QStringLiteral("$RecoveredFile")) +
                                            QStringLiteral("] - Kavroplan 2"));
            // A recovered plan is saved through save as even though its file name is known.
            Host.SaveInitials.clear();
            // A different name shows that the recovery file of the old name goes too, although the
            // plan is now called depot2.
            Host.SaveNames.push_back(PathOf(QStringLiteral("depot2.olph")));
            EXPECT_TRUE(Files->Save());
            EXPECT_EQ(Host.SaveInitials, QStringList{name});
            EXPECT_FALSE(QFileInfo::exists(recovery)) << "a good save ends the recovery file";
        } else {
            // Neither a stale recovery file nor one in use is mentioned to the user.
            EXPECT_TRUE(Box.Shown.empty());
        }
        // Frees the lock and the file, which the last row leaves in place, so that nothing carries
        // over.
        other.Unlock();
        QFile::remove(recovery);
    }
}

TEST_F(TPlanCommandsTest, TheUntitledRecoveryFileIsOfferedByNew)
{
    struct Case {
        const char *name;
        int answer;
        bool heldByAnother;
        bool offered;
        bool read;
    };
    const Case cases[] = {
        {"accepted", mrOk, false, true, true},
        {"ignored", mrIgnore, false, true, false},
        {"in use by another copy", mrOk, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a plan name the recovery file gets a fixed name, so untitled plans of different
        // copies share it and the lock decides whose it is.
        const QString recovery = Files->RecoveryFileName();
        ASSERT_TRUE(recovery.endsWith(QStringLiteral("/Untitled_Recovery.olph_autosave")));
        Plan->Clear();
        AddChain(2);
        // The two pieces go into the recovery file and the plan is emptied below. Two pieces after
        // New therefore prove that the file was read.
        ASSERT_TRUE(SavePlanToFile(*Plan, recovery, false).Size > 0);
        TFileLock other(recovery + QStringLiteral(".lock"));
        if (c.heldByAnother) {
            ASSERT_EQ(other.TryLock(), TFileLockState::Locked);
        }
        Plan->Clear();
        Plan->PushUndo();
        // Has to come after PushUndo, which clears the mark. Otherwise New could ask about unsaved
        // changes and use up the queued answer.
        Files->Saved = true;
        Box.Shown.clear();
        Box.Answer(c.answer);
        Files->New();
        EXPECT_EQ(Box.Shown.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(Plan->RailCount(), c.read ? 2 : 0);
        EXPECT_EQ(Files->FromRecoveryFile, c.read);
        if (c.read) {
            EXPECT_EQ(Host.LastCaption,
                      Translate(QStringLiteral("$RecoveredUntitledFile")) + QStringLiteral(" - Kavroplan 2"));
            EXPECT_TRUE(Host.LastZoomToFit);
        }
        other.Unlock();
        // The accepted row leaves this set; the next row has to start as an ordinary untitled
        // plan.
        Files->FromRecoveryFile = false;
        QFile::remove(recovery);
    }
}

TEST_F(TPlanCommandsTest, AutosaveWritesTheRecoveryFileOfAChangedPlan)
{
    const QString recovery = Files->RecoveryFileName();
    Files->AutoSave();
    EXPECT_FALSE(QFileInfo::exists(recovery)) << "an empty plan is not autosaved";

    AddChain(2);
    Host.Busy = true;
    Files->AutoSave();
    EXPECT_FALSE(QFileInfo::exists(recovery)) << "not during an editing gesture";
    Host.Busy = false;
    Files->AutoSave();
    ASSERT_TRUE(QFileInfo::exists(recovery)) << "the next tick after the gesture";
    EXPECT_FALSE(Files->Saved) << "the recovery file does not save the plan";
    // The lock is held at this point, but by this very object, and its own lock does not count as
    // use by another copy.
    EXPECT_TRUE(Files->RecoveryFileInUse(recovery) == false) << "this copy's own lock";

    // While the lock is held a second copy sees the file in use.
    TPlanCommands second(*Plan, Host);
    EXPECT_TRUE(second.RecoveryFileInUse(recovery));

    // A plan that is saved or came from a recovery file is not autosaved.
    QFile::remove(recovery);
    Files->Saved = true;
    Files->AutoSave();
    EXPECT_FALSE(QFileInfo::exists(recovery));

    // Closing an unsaved plan with No deletes the recovery file and lets go of the lock.
    Files->Saved = false;
    Files->AutoSave();
    ASSERT_TRUE(QFileInfo::exists(recovery));
    Box.Answer(mrNo);
    EXPECT_TRUE(Files->CloseQuery());
    EXPECT_FALSE(QFileInfo::exists(recovery));
    // The second object sees the file as free only once the first has let go of the lock.
    EXPECT_FALSE(second.RecoveryFileInUse(recovery));
}

TEST_F(TPlanCommandsTest, AFailedAutosaveIsReportedOnlyForANamedPlan)
{
    AddChain(1);
    Files->SetWriter([](TRailway &, const QString &, bool) { return TPlanSaveResult{-1, QStringLiteral("No space")}; });
    Host.AutoSaveRunning = true;
    Files->AutoSave();
    EXPECT_TRUE(Box.Shown.empty()) << "untitled: silent";
    EXPECT_TRUE(Host.AutoSaveRunning);

    // The name is set by hand, which does not update the recovery file's name as SaveAs does.
    // RecoveryFileName works from FileName, so the order of these two lines matters.
    Files->FileName = PathOf(QStringLiteral("named.olph"));
    Files->RecoveryFile = Files->RecoveryFileName();
    Files->AutoSave();
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(Box.Shown[0].Message.endsWith(QStringLiteral("\n\n(No space)")));
    EXPECT_FALSE(Host.AutoSaveRunning) << "the timer stops";
}

TEST_F(TPlanCommandsTest, KeepRecoveryFileProtectsItUntilAGoodSave)
{
    AddChain(1);
    const QString recovery = Files->RecoveryFileName();
    Files->AutoSave();
    ASSERT_TRUE(QFileInfo::exists(recovery));
    KeepRecoveryFile = true;
    // With the flag set, the reset has to leave the file where it is.
    Files->ResetRecoveryFile();
    EXPECT_TRUE(QFileInfo::exists(recovery));
    // A good save clears the flag and deletes the recovery file, even though that file belonged to
    // the untitled plan and not to the new name.
    SaveUnder(QStringLiteral("safe.olph"));
    EXPECT_FALSE(KeepRecoveryFile);
    EXPECT_FALSE(QFileInfo::exists(recovery));
}

TEST_F(TPlanCommandsTest, TheRecentListKeepsSixNamesNewestFirst)
{
    const QString a = PathOf(QStringLiteral("a.olph")), b = PathOf(QStringLiteral("b.olph"));
    Files->AddRecentFile(a);
    Files->AddRecentFile(b);
    // The entry takes the spelling given last, so the list now starts with the upper-case name and
    // b is the oldest.
    Files->AddRecentFile(a.toUpper());
    EXPECT_EQ(Files->RecentFiles, (QStringList{a.toUpper(), b})) << "the same file ignoring case moves to the top";
    Files->AddRecentFile(QString());
    EXPECT_EQ(Files->RecentFiles.size(), 2) << "an empty name is ignored";
    // Two names plus five make seven, one too many. b drops out, because a was moved above it
    // earlier.
    for (int i = 1; i <= 5; ++i)
        Files->AddRecentFile(PathOf(QStringLiteral("n%1.olph").arg(i)));
    ASSERT_EQ(Files->RecentFiles.size(), MaxRecentFiles);
    EXPECT_EQ(Files->RecentFiles.first(), PathOf(QStringLiteral("n5.olph")));
    EXPECT_EQ(Files->RecentFiles.last(), a.toUpper()) << "the seventh name pushed out the oldest";
    EXPECT_FALSE(Files->RecentFiles.contains(b));

    // The list reaches the disk here, so the flush has to come before the file is read.
    TPlanCommands::FlushRecentFiles();
    const QByteArray stored = KavroTest::ReadFileBytes(GetDataFolder() + QStringLiteral("recent.dat"));
    // Each name ends with CR LF, the last one too.
    EXPECT_EQ(stored, (Files->RecentFiles.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // A fresh object has no list of its own, so what it shows after loading comes from the file.
    TPlanCommands reader(*Plan, Host);
    reader.LoadRecentFiles();
    EXPECT_EQ(reader.RecentFiles, Files->RecentFiles);
}

// "recent.dat" through a symbolic link is written where the link points; a list that cannot be written is
// said in the status bar with the file and the system's reason.
TEST_F(TPlanCommandsTest, TheRecentListIsWrittenThroughItsLinkOrSaysWhyNot)
{
    const QString recent = GetDataFolder() + QStringLiteral("recent.dat");
    const QString elsewhere = PathOf(QStringLiteral("recent elsewhere.dat"));
    // The link points to a file that does not exist yet; the flush has to create it there. The
    // call fails if "recent.dat" is already present.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(recent).constData()), 0);
    Files->AddRecentFile(PathOf(QStringLiteral("a.olph")));
    TPlanCommands::FlushRecentFiles();
    // Lets waiting events run, so that a message sent from the flush has reached the status bar
    // before it is checked.
    QApplication::processEvents();
    // Replacing "recent.dat" by a new file would have destroyed the link.
    EXPECT_TRUE(QFileInfo(recent).isSymLink());
    EXPECT_EQ(KavroTest::ReadFileBytes(elsewhere), (PathOf(QStringLiteral("a.olph")) + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(Host.LastStatus.isEmpty()) << Host.LastStatus.toStdString();

    // A folder where the list's file should be.
    ASSERT_TRUE(QFile::remove(recent));
    ASSERT_TRUE(QDir().mkpath(recent));
    Files->AddRecentFile(PathOf(QStringLiteral("b.olph")));
    TPlanCommands::FlushRecentFiles();
    QApplication::processEvents();
    EXPECT_EQ(Host.LastStatus, QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(recent));
    // Clears the way again, since the list cannot be written while a folder has its name.
    ASSERT_TRUE(QDir(recent).removeRecursively());
}

TEST_F(TPlanCommandsTest, AMissingRecentFileIsReportedAndMayBeRemoved)
{
    struct Case {
        const char *name;
        int answer;
        bool ticked;
        bool removed;
    };
    // Ticking the box is not enough: the name is removed only when the box is also confirmed with
    // OK.
    const Case cases[] = {
        {"kept", mrOk, false, false},
        {"removed", mrOk, true, true},
        {"closed with the box ticked", mrCancel, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString gone = PathOf(QStringLiteral("gone.olph"));
        Files->RecentFiles.clear();
        Files->AddRecentFile(gone);
        Box.Shown.clear();
        Box.Answer(c.answer, c.ticked);
        // Items count from 1, so this is the single name in the list.
        EXPECT_FALSE(Files->Open(1));
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_TRUE(Box.Shown[0].Message.contains(QStringLiteral("\"") + gone + QStringLiteral("\"")) ||
                    Box.Shown[0].Message.startsWith(Translate(QStringLiteral("$wFileNotFound"))));
        EXPECT_EQ(Box.Shown[0].CheckBoxText, Translate(QStringLiteral("$RemoveFileReference")));
        EXPECT_EQ(Files->RecentFiles.isEmpty(), c.removed);
        TPlanCommands::FlushRecentFiles();
        EXPECT_EQ(QFileInfo::exists(GetDataFolder() + QStringLiteral("recent.dat")), !c.removed)
            << "an emptied list deletes the file";
    }
    // The last row kept its name, so the list holds one entry and item 9 does not exist. The open
    // then just returns false.
    EXPECT_FALSE(Files->Open(9)) << "an item past the list";
}

TEST_F(TPlanCommandsTest, APackageChosenToOpenIsInstalledAndThePlanStays)
{
    AddChain(2);
    Files->Saved = true;
    // The file does not exist on disk: the ending alone sends it to the host's installer.
    Host.OpenNames.push_back(PathOf(QStringLiteral("signals.drpem")));
    // False although the package was handed over, because no plan was opened.
    EXPECT_FALSE(Files->Open());
    EXPECT_EQ(Host.InstalledPackages, QStringList{PathOf(QStringLiteral("signals.drpem"))});
    EXPECT_EQ(Plan->RailCount(), 2);
}

// A file refused as a whole (here: of a newer version) is not kept as the plan's file, and the plan
// that was open stays, under its own name: saving must not replace the refused file.
TEST_F(TPlanCommandsTest, AFileRefusedAsAWholeLeavesTheOpenPlanAndItsName)
{
    const QString own = PathOf(QStringLiteral("own.olph"));
    AddChain(2);
    Host.SaveNames.push_back(own);
    ASSERT_TRUE(Files->SaveAs());
    const QString name = PathOf(QStringLiteral("notaplan.olph"));
    KavroTest::WriteFileBytes(name, QByteArray("# DRELM Project File\r\n\r\nV=9.9.9\r\ngarbage\r\n"));
    const QByteArray before = KavroTest::ReadFileBytes(name);
    // Compared as a difference, because the steps before may already have raised the count.
    const int replaced = Host.PlanReplacedCount;
    Host.OpenNames.push_back(name);
    EXPECT_FALSE(Files->Open());
    EXPECT_FALSE(Box.Shown.empty()) << "the reader said why";
    EXPECT_EQ(Plan->RailCount(), 2);
    EXPECT_EQ(Files->FileName, own);
    EXPECT_TRUE(Files->Saved);
    EXPECT_EQ(Host.PlanReplacedCount, replaced);
    EXPECT_TRUE(Host.LastCaption.startsWith(QStringLiteral("own.olph"))) << Host.LastCaption.toStdString();
    EXPECT_FALSE(Files->RecentFiles.contains(name));
    // Goes to own.olph. If the refused name had been kept, this save would overwrite the user's
    // newer file.
    Files->Save();
    EXPECT_EQ(KavroTest::ReadFileBytes(name), before);
}

// A plan of the older format has its labels raised while it is read; the user is told after opening,
// in the status bar once the notice was silenced.
TEST_F(TPlanCommandsTest, OpeningAnOlderPlanLeadsToTheConversionNotice)
{
    struct Case {
        const char *name;
        bool older;
        bool silenced;
        int notices;
        bool statusText;
    };
    // The host is told of the conversion in both older rows, so `notices` is 1 even when silenced.
    // Only the status bar text tells them apart.
    const Case cases[] = {
        {"today's format", false, false, 0, false},
        {"older format", true, false, 1, false},
        {"older format, notice silenced", true, true, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reminder list is not rebuilt with the fixture, so it is emptied for each row and
        // again after the loop, or the silenced notice would affect other tests.
        ReminderList().clear();
        if (c.silenced)
            ReminderList().append(QStringLiteral("SupFUFNO=1"));
        const QString name = PathOf(QStringLiteral("labels.olph"));
        // The files differ only in the line "TLES=1": leaving it out is what makes the plan count
        // as the older format.
        KavroTest::WriteFileBytes(name, (PlanFileHeader + QStringLiteral("\n\n") +
                                         (c.older ? QString() : QStringLiteral("TLES=1\n\n")) +
                                         QStringLiteral("TFigText2D||||1;1;0|0|Arial|10|0\n  0=Label\n\n"
                                                        "TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n\n# DRELM EOF\n"))
                                            .toUtf8());
        Files->Saved = true;
        Host.PostOpenNotices = 0;
        Host.OpenNames.push_back(name);
        ASSERT_TRUE(Files->Open());
        EXPECT_EQ(Host.PostOpenNotices, c.notices);
        EXPECT_EQ(Host.LastStatus.isEmpty(), !c.statusText);
    }
    ReminderList().clear();
}

// A plan whose pieces carry heights switches the track-heights display on when it is opened, also when it
// comes from its recovery file; a plan without heights leaves the display as it is.
TEST_F(TPlanCommandsTest, OpeningAPlanWithHeightsShowsTheTrackHeights)
{
    struct Case {
        const char *name;
        bool heights;
        bool recovery;
        int shown;
    };
    // The last row shows that the heights are also looked for when the recovery file takes the
    // plan file's place.
    const Case cases[] = {
        {"flat plan", false, false, 0},
        {"plan with heights", true, false, 1},
        {"recovery file with heights", true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Files->Saved = true;
        Files->New();
        AddChain(2);
        if (c.heights) {
            Plan->GetRail(1)->SetAllHeights(12.5);
            Plan->PushUndo();
        }
        const QString name = PathOf(QStringLiteral("heights.olph"));
        const QString recovery = name + QStringLiteral("_autosave");
        SaveUnder(QStringLiteral("heights.olph"));
        if (c.recovery) {
            ASSERT_TRUE(SavePlanToFile(*Plan, recovery, false).Size > 0);
            // Sets the plan file an hour back, which makes the recovery file just written the
            // newer one, so that it gets read.
            Touch(name, -3600);
        }
        Files->Saved = true;
        Files->New();
        // Reset only now, so that the count covers the open and not the building of the plan
        // before it.
        Host.TrackHeightsShown = 0;
        Host.OpenNames.push_back(name);
        ASSERT_TRUE(Files->Open());
        EXPECT_EQ(Files->FromRecoveryFile, c.recovery);
        EXPECT_EQ(Host.TrackHeightsShown, c.shown);
        QFile::remove(recovery);
    }
}

TEST_F(TPlanCommandsTest, TheCloseQuery)
{
    struct Case {
        const char *name;
        int pieces;
        bool saved;
        int answer;
        bool closes;
        bool asked;
    };
    // The first two rows carry "cancel" on purpose: if the question came up after all, the close
    // would be refused and the row would fail.
    const Case cases[] = {
        {"empty plan", 0, false, mrCancel, true, false},
        {"saved plan", 2, true, mrCancel, true, false},
        {"cancel", 2, false, mrCancel, false, true},
        {"no", 2, false, mrNo, true, true},
        {"yes, save as cancelled", 2, false, mrYes, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        if (c.pieces)
            AddChain(c.pieces);
        // Set after the plan is built, because adding pieces clears the mark.
        Files->Saved = c.saved;
        const QString recovery = Files->RecoveryFileName();
        // Any contents will do, since only the file's presence is checked.
        KavroTest::WriteFileBytes(recovery, QByteArray("recovery"));
        Box.Shown.clear();
        // A default is used instead of a queued answer: the first two rows ask nothing, and a
        // queued answer would be left over for a later row.
        Box.DefaultAnswer = c.answer;
        EXPECT_EQ(Files->CloseQuery(), c.closes);
        EXPECT_EQ(!Box.Shown.empty(), c.asked);
        EXPECT_EQ(QFileInfo::exists(recovery), !c.closes) << "closing deletes the recovery file";
        QFile::remove(recovery);
    }
}

TEST_F(TPlanCommandsTest, ClosingARecoveredPlanWithNoAsksBeforeDeletingItsRecoveryFile)
{
    const QString recovery = Files->RecoveryFileName();
    AddChain(1);
    KavroTest::WriteFileBytes(recovery, QByteArray("recovery"));
    Files->FromRecoveryFile = true;
    Files->Saved = false;
    // Two boxes follow each other: "no" answers the save question, and the second answer goes to
    // the question about deleting the recovery file.
    Box.Answer(mrNo);
    Box.Answer(mrCancel);
    // Cancelling the second question stops the whole close, so the recovered work is still there
    // for the next try.
    EXPECT_FALSE(Files->CloseQuery());
    ASSERT_EQ(Box.Shown.size(), 2u);
    EXPECT_EQ(Box.Shown[1].Message, Translate(QStringLiteral("$wDeleteRecoveryFile")));
    EXPECT_TRUE(QFileInfo::exists(recovery));
    Box.Answer(mrNo);
    Box.Answer(mrOk);
    EXPECT_TRUE(Files->CloseQuery());
    EXPECT_FALSE(QFileInfo::exists(recovery));
}

TEST_F(TPlanCommandsTest, EveryLaterSnapshotUndoAndRedoClearTheSavedMark)
{
    AddChain(1);
    SaveUnder(QStringLiteral("mark.olph"));
    ASSERT_TRUE(Files->Saved);
    Plan->Undo();
    EXPECT_FALSE(Files->Saved);
    // Put back by hand before each step, so that each one has to clear the mark itself.
    Files->Saved = true;
    // Redo leads back to the plan as it was saved, and the mark is cleared all the same: it
    // follows the steps taken and does not compare contents.
    Plan->Redo();
    EXPECT_FALSE(Files->Saved);
    Files->Saved = true;
    Plan->PushUndo();
    EXPECT_FALSE(Files->Saved);
}

} // namespace PlanCommandsTest
