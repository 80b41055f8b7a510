#include "mainwindow/plan_commands.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/figure_order.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/kept_trains.h"
#include "layout/plan_edit.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "platform/check.h"
#include "platform/file_lock.h"
#include "platform/file_names.h"
#include "platform/file_reading.h"
#include "platform/file_writing.h"
#include "simulation/train_running.h"
#include "simulation/trains_file.h"

namespace PlanCommandsImpl {

const QString PlanExtension = QStringLiteral("olph");
const QString PackageExtension = QStringLiteral(".drpem");
const QString RecoverySuffix = QStringLiteral("_autosave");
const QString LockSuffix = QStringLiteral(".lock");

// The file a plan's name stands for: through a symbolic link, the file it names, so that the plan's
// backup and recovery file lie beside its text however it was opened.
QString PlanFileTarget(const QString &fileName)
{
    const TFileWriteTarget target = ResolveFileWriteTarget(fileName);
    return target.Error.isEmpty() ? target.FileName : fileName;
}

// The bytes of the recent list read at most: six names of any length the system allows, and more.
constexpr int64_t MaxRecentListBytes = 64 * 1024;

// A name is one line of the recent list. The line breaks a name may hold (a name is any bytes but "/"
// and NUL) are written as NUL and a letter, which no name holds, so that the name stays one entry.
QByteArray RecentListLine(const QString &name)
{
    QByteArray line;
    for (const char byte : FileNameBytes(name)) {
        if (byte == '\n')
            line += QByteArray("\0n", 2);
        else if (byte == '\r')
            line += QByteArray("\0r", 2);
        else
            line += byte;
    }
    return line;
}

// The name's bytes of one line of the recent list (its end of line taken off).
QByteArray RecentListName(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    QByteArray name;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == '\0' && i + 1 < line.size() && (line.at(i + 1) == 'n' || line.at(i + 1) == 'r')) {
            name += line.at(++i) == 'n' ? '\n' : '\r';
            continue;
        }
        name += line.at(i);
    }
    return name;
}

QString RecentFileName()
{
    return GetDataFolder() + QStringLiteral("recent.dat");
}

// Whether a name the program derives for itself holds an entry of any kind, a symbolic link (also one
// that names nothing) included: such a name is taken.
bool NameTaken(const QString &fileName)
{
    struct stat status {};
    return ::lstat(FileNameBytes(fileName).constData(), &status) == 0;
}

// The same lock another copy of the program takes: a lock goes with the process that held it, and a live
// one is never broken (an autosave can hold it for hours). Whatever else is at the lock's name (a link,
// a pipe, a socket) is replaced as a name, never opened or read.
std::unique_ptr<TFileLock> MakeLock(const QString &recoveryFile)
{
    return std::make_unique<TFileLock>(recoveryFile + LockSuffix);
}

// The recent list is written by one worker, in the order the lists come: its file is synced, and a sync
// waits for whatever else the disk is writing, which an opening (or the start with a plan) should not.
// The worker ends with the program, after its last write.
QThreadPool &RecentListWriter()
{
    static QThreadPool writer;
    static const bool oneAtATime = [] {
        writer.setMaxThreadCount(1);
        return true;
    }();
    (void)oneAtATime;
    return writer;
}

// Hands one step of the recent list's file to the worker: writing the list, or removing the file. A list
// that cannot be written is said, with the system's reason, by `report` on the thread of `context` (the
// report is dropped when the context is gone first).
void QueueRecentListFile(const QString &fileName, std::optional<QByteArray> bytes, QObject *context,
                         std::function<void(const QString &)> report)
{
    RecentListWriter().start([fileName, bytes = std::move(bytes), context, report = std::move(report)] {
        if (!bytes) {
            RemoveFileAtName(fileName);
            return;
        }
        const TFileWriteResult written = WriteFileAtomically(fileName, *bytes);
        if (!written.Ok())
            QMetaObject::invokeMethod(context, [report, message = written.Message] { report(message); },
                                      Qt::QueuedConnection);
    });
}

} // namespace PlanCommandsImpl

QString ProductTitle()
{
    return QStringLiteral("Kavroplan 2");
}

QString SaveCheckMessage(const QString &code)
{
    return QStringLiteral("It looks like the project file may not have been saved correctly.\n\nTry to save it again "
                          "in a different folder and/or with a different file name.\n\n(Code ") +
           code + QLatin1Char(')');
}

TPlanCommands::TPlanCommands(TRailway &plan, TPlanCommandHost &host)
    : Plan(plan), Host(host), RecentListNotices(std::make_unique<QObject>())
{
    RecoveryFile = RecoveryFileName();
}

// The recent list's last write lands before the window goes, not in the process's static clean-up.
TPlanCommands::~TPlanCommands()
{
    FlushRecentFiles();
}

void TPlanCommands::SetWriter(TPlanFileWriter writer)
{
    Writer = std::move(writer);
}

// The plan's text is made once per save. In the train-running mode the trains are written as they stand
// now, straight from the rolling stock, and after them the trains the mode could not place, as the plan
// kept their lines, so that a save never drops them.
TPlanSaveResult TPlanCommands::WriteFile(const QString &fileName, TLinkAtName links, const QString &permissionsOf)
{
    const bool trainMode = Host.TrainMode();
    if (Writer)
        return Writer(Plan, fileName, trainMode);
    TPlanWriteInput input = GatherPlanWriteInput(Plan, true, TMarkerMode::AtTrackLayer, trainMode);
    TTrainsSection section;
    if (trainMode && Trains) {
        TKeptTrainLines notPlaced = Plan.KeptTrainLines();
        AppendKeptTrains(notPlaced, Trains->LeftOut);
        const TKeptTrainsForTrack now = KeptTrainsForTrack(notPlaced, Plan, false);
        section = TrainsSectionLines(Trains->Stock, Plan);
        input.TrainLines = section.Lines + TrainLinesForFile(now);
        input.TrainsLeftOut = now.LeftOut;
    }
    // Kept trains whose piece was deleted are named before the file leaves them out.
    ReportTrainsNotWritten(input.TrainsLeftOut);
    const TPlanSaveResult result = SavePlanInput(input, fileName, links, permissionsOf);
    ReportTrainsNotWritten(section.NotWritten);
    return result;
}

// ---- prompts ------------------------------------------------------------------------------------

TPlanCommands::TPromptAnswer TPlanCommands::SavePrompt()
{
    if (!HasContent() || Saved)
        return TPromptAnswer::Go;
    const int answer = MessageDlgBeep(Translate(QStringLiteral("$wSaveChanges")), TMsgDlgType::mtWarning,
                                      mbYesNoCancel, 0);
    if (answer == mrYes) {
        Save();
        return Saved ? TPromptAnswer::Go : TPromptAnswer::Stop;
    }
    return answer == mrNo ? TPromptAnswer::No : TPromptAnswer::Stop;
}

namespace PlanCommandsImpl {

// Shows the hourglass while it lives.
class TWaitCursor {
public:
    explicit TWaitCursor(TPlanCommandHost &host) : Host(host) { Host.ShowWaitCursor(true); }
    ~TWaitCursor() { End(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
    void End()
    {
        if (std::exchange(Shown, false))
            Host.ShowWaitCursor(false);
    }

private:
    TPlanCommandHost &Host;
    bool Shown = true;
};

bool ConfirmDeleteRecoveryFile()
{
    return MessageDlgBeep(Translate(QStringLiteral("$wDeleteRecoveryFile")), TMsgDlgType::mtConfirmation,
                          mbOKCancel, 0) == mrOk;
}

} // namespace PlanCommandsImpl

// ---- commands -----------------------------------------------------------------------------------

void TPlanCommands::New()
{
    using namespace PlanCommandsImpl;
    if (Host.IsBusy())
        return;
    const TPromptAnswer answer = SavePrompt();
    if (answer == TPromptAnswer::Stop)
        return;
    if (answer == TPromptAnswer::No && FileExistsAtName(RecoveryFile)) {
        if (FromRecoveryFile && !ConfirmDeleteRecoveryFile())
            return;
        ResetRecoveryFile();
    }
    // Layers and background are plan data: they are reset before the first snapshot of the new plan.
    Plan.SetBackground(TBackgroundRec{});
    Plan.ResetLayers(0);
    Plan.Clear();
    // So are the preferences and the kept train lines: a new plan starts with the defaults.
    Plan.SetPreferences(NewPlanPreferences());
    Plan.SetKeptTrainLines(TKeptTrainLines());
    Plan.ClearUndo();
    // The empty plan is the first snapshot of the new history.
    TPlanEdit(Plan).Commit(QStringLiteral("New plan"));
    RecoveryLock.reset();
    FileName.clear();
    RecoveryFile = RecoveryFileName();
    FromRecoveryFile = false;

    bool readRecovery = false;
    bool heightsRead = false;
    if (!IsRegularFileAtName(RecoveryFile) || Host.OpenInProgress()) {
        Saved = true;
    } else if (!RecoveryFileInUse(RecoveryFile)) {
        const QString text = Translate(QStringLiteral("$RecoveryUntitledFileFound")) + QLatin1Char('\n') +
                             Translate(QStringLiteral("$OpenRecoveryFile"));
        if (ShowMessageEx(text, TMsgDlgType::mtInformation,
                          ButtonBit(TMsgDlgBtn::mbOK) | ButtonBit(TMsgDlgBtn::mbIgnore)) == mrOk) {
            const TPlanReadResult result = LoadPlanFromFile(Plan, RecoveryFile, Host.TrainMode());
            ShowCommandMessages(result.Messages);
            heightsRead = result.HeightsRead;
            Saved = false;
            FromRecoveryFile = true;
            readRecovery = true;
        }
    }
    Host.SetAutoSaveTimer(Settings.AutoSave);
    UpdateCaption();
    Host.PlanReplaced(readRecovery ? TPlanReplacement::Recovery : TPlanReplacement::New);
    if (heightsRead)
        Host.ShowTrackHeights();
    Host.UpdateEditCommands();
}

bool TPlanCommands::Open(int32_t recentIndex)
{
    using namespace PlanCommandsImpl;
    if (Host.IsBusy())
        return false;
    QString name;
    if (recentIndex > 0) {
        if (recentIndex > RecentFiles.size())
            return false;
        name = RecentFiles.at(recentIndex - 1);
    }
    const TPromptAnswer answer = SavePrompt();
    if (answer == TPromptAnswer::Stop)
        return false;
    if (answer == TPromptAnswer::No && FromRecoveryFile && !ConfirmDeleteRecoveryFile())
        return false;

    if (recentIndex > 0 && !FileExistsAtName(name)) {
        TMessageRequest request;
        request.Message = FormatDelphi(Translate(QStringLiteral("$wFileNotFound")),
                                       {QLatin1Char('"') + ShownFileText(name, MaxShownPathLength) + QLatin1Char('"')}) +
                          QLatin1Char('\n');
        request.Type = TMsgDlgType::mtWarning;
        request.Buttons = mbOKOnly;
        request.Caption = QStringLiteral("Kavroplan");
        request.CheckBoxText = Translate(QStringLiteral("$RemoveFileReference"));
        request.Checked = false;
        if (ShowMessageExWithCheckBox(request) == mrOk && request.Checked) {
            RecentFiles.removeAt(recentIndex - 1);
            if (RecentFiles.isEmpty())
                QueueRecentListFile(RecentFileName(), std::nullopt, RecentListNotices.get(), {});
            else
                SaveRecentFiles();
            Host.RecentFilesChanged(RecentFiles);
        }
        return false;
    }
    if (recentIndex == 0) {
        name = Host.AskOpenFileName();
        if (name.isEmpty())
            return false;
        if (QFileInfo(name).fileName().endsWith(PackageExtension)) {
            Host.InstallExtensionPackage(name);
            return false;
        }
    }
    // The open plan's recovery file goes only once another plan has taken its place: a file that turns
    // out to be no plan leaves the open plan as it was, with its recovery file.
    // Opening the plan's own file again discards its recovery file first, as before any other read.
    const QString oldRecovery = RecoveryFile;
    if (AbsoluteFileName(name + RecoverySuffix) == AbsoluteFileName(oldRecovery) &&
        FileExistsAtName(oldRecovery))
        ResetRecoveryFile();
    const bool ok = LoadProject(name);
    if (!OpenRefused && oldRecovery != RecoveryFile && FileExistsAtName(oldRecovery))
        RemoveRecoveryFile(oldRecovery);
    if (ok)
        AddRecentFile(name);
    Plan.Observer().ShowFreePointInStatus();
    return ok;
}

// A recovery file is read in place of the plan file only when it is newer and no other copy of the
// program holds it; an older or equally old one is stale and deleted.
bool TPlanCommands::ReadRecoveryOrPlan(const QString &fileName, bool &heightsRead, bool &refused)
{
    FromRecoveryFile = false;
    // A background picture the file names but that cannot be shown leaves the plan without it: the
    // plan is then not the file's, and closing asks to save it.
    struct TReading {
        TPlanCommands &Commands;
        TReading(TPlanCommands &commands) : Commands(commands)
        {
            Commands.ReadingFile = true;
            Commands.BackgroundNamed = Commands.BackgroundDropped = false;
        }
        ~TReading() { Commands.ReadingFile = false; }
    } reading(*this);
    // Only a regular file is a recovery file: a link at its name is never read (the next autosave
    // replaces it).
    if (IsRegularFileAtName(RecoveryFile) && !RecoveryFileInUse(RecoveryFile)) {
        if (FileModifiedMilliseconds(fileName) >= FileModifiedMilliseconds(RecoveryFile)) {
            ResetRecoveryFile();
        } else {
            ShowMessageEx(Translate(QStringLiteral("$RecoveryFileFound")) + QLatin1Char('\n') +
                              Translate(QStringLiteral("$OpenRecoveryFile")),
                          TMsgDlgType::mtInformation, mbOKOnly);
            const TPlanReadResult result = LoadPlanFromFile(Plan, RecoveryFile, Host.TrainMode());
            ShowCommandMessages(result.Messages);
            refused = result.Refused;
            Saved = false;
            FromRecoveryFile = true;
            heightsRead = result.HeightsRead;
            return result.Ok && !result.EndedEarly;
        }
    }
    const TPlanReadResult result = LoadPlanFromFile(Plan, fileName, Host.TrainMode());
    ShowCommandMessages(result.Messages);
    refused = result.Refused;
    Saved = !BackgroundDropped;
    heightsRead = result.HeightsRead;
    return result.Ok && !result.EndedEarly;
}

bool TPlanCommands::LoadProject(const QString &fileName)
{
    // What belongs to the open plan, given back when the file is refused as a whole.
    const QString oldFileName = FileName;
    const QString oldRecovery = RecoveryFile;
    const bool oldSaved = Saved;
    const bool oldFromRecovery = FromRecoveryFile;
    std::unique_ptr<TFileLock> oldLock = std::move(RecoveryLock);
    Host.SetOpenMark(true);
    OpenRefused = false;
    Host.SetCaption(QStringLiteral("Kavroplan"), QStringLiteral("Kavroplan"));
    // A name given relative to the folder the program started in (on the command line) is kept whole:
    // the save, the backup and the recovery file go beside the file that was opened, under its bytes.
    FileName = AbsoluteFileName(fileName);
    RecoveryFile = RecoveryFileName();
    bool ok = false;
    bool heightsRead = false;
    try {
        ok = ReadRecoveryOrPlan(FileName, heightsRead, OpenRefused);
    } catch (...) {
        Host.SetOpenMark(false);
        FileName.clear();
        RecoveryFile = RecoveryFileName();
        Saved = false;
        throw;
    }
    if (OpenRefused) {
        Host.SetOpenMark(false);
        FileName = oldFileName;
        RecoveryFile = oldRecovery;
        Saved = oldSaved;
        FromRecoveryFile = oldFromRecovery;
        RecoveryLock = std::move(oldLock);
        UpdateCaption();
        return false;
    }
    // A plan that did not read is not the file's plan: saving it under the file's name would replace
    // the file with what little was read. It becomes an untitled plan.
    if (!ok) {
        FileName.clear();
        RecoveryFile = RecoveryFileName();
        FromRecoveryFile = false;
    }
    UpdateCaption();
    // A plan of the older format had its figures re-ordered while it was read: the user is told after
    // the opening, or, having silenced that notice, in the status bar.
    const bool upgraded = ok && FiguresReordered;
    if (upgraded)
        Host.StartPostOpenNotices();
    Host.SetOpenMark(false);
    bool ownVisibility = false;
    for (int32_t i = 1; i < Plan.LayerCount(); ++i)
        ownVisibility = ownVisibility || Plan.Layers()[size_t(i)].State != TLayerState::Unset;
    Host.PlanReplaced(TPlanReplacement::Opened);
    // Heights read from the plan (also from a plan that read only in part, whose pieces stay) are shown.
    if (heightsRead)
        Host.ShowTrackHeights();
    Host.ShowLayersWindow(ownVisibility);
    Host.SetAutoSaveTimer(Settings.AutoSave);
    if (upgraded && HasReminder(QStringLiteral("SupFUFNO")))
        Host.SetStatusText(Translate(QStringLiteral("$v2_PlanFormatUpgraded_1")));
    else
        Host.SetStatusText(QString());
    Host.UpdateEditCommands();
    Host.ActivateMainWindow();
    return ok;
}

bool TPlanCommands::Save(bool fromSaveAs)
{
    if (!FileName.isEmpty() && IsFileReadOnly(FileName)) {
        if (Host.IsBusy())
            ShowMessageEx(QStringLiteral("The file is Read-only and cannot be saved."), TMsgDlgType::mtWarning,
                          mbOKOnly);
        else
            SaveAs();
        return Saved;
    }
    if (FileName.isEmpty() || (FromRecoveryFile && !fromSaveAs)) {
        if (!Host.IsBusy())
            SaveAs();
        return Saved;
    }
    // The hourglass shows from the backup to the end of the writing.
    PlanCommandsImpl::TWaitCursor waiting(Host);
    QString backupFailure;
    if (Settings.BackupOnSave && FileExistsAtName(FileName) && !MakeBackup(&backupFailure)) {
        // The question ends with why no backup was made, so that a full disk or a name too long for
        // the backup's name is seen before the user decides.
        const QString text = Translate(QStringLiteral("$CannotMakeBackup1")) + QLatin1Char('\n') +
                             Translate(QStringLiteral("$CannotMakeBackup2")) + QStringLiteral("\n\n") +
                             Translate(QStringLiteral("$CannotMakeBackupHint")) + QStringLiteral("\n\n(") +
                             backupFailure + QLatin1Char(')');
        const int answer = ShowMessageEx(text, TMsgDlgType::mtWarning, mbYesNoCancel);
        if (answer == mrNo) {
            waiting.End();
            SaveAs();
            return Saved;
        }
        if (answer != mrYes)
            return Saved;
    }
    Plan.SetSaveStamp(MakeSaveStamp());
    const TPlanSaveResult written = WriteFile(FileName);
    if (written.Size < 0) {
        ShowMessageEx(Translate(QStringLiteral("$eProjectSaveError")) + QStringLiteral("\n\n(") + written.Error +
                          QLatin1Char(')'),
                      TMsgDlgType::mtError, mbOKOnly);
        return Saved;
    }
    KeepRecoveryFile = false;
    AddRecentFile(FileName);
    waiting.End();
    Host.ProcessEvents();

    bool sizeOnDisk = false;
    try {
        sizeOnDisk = FileSizeIs(FileName, written.Size);
    } catch (const EKavroError &) {
        sizeOnDisk = false;
    }
    const int64_t expected = written.Expected >= 0
                                 ? written.Expected
                                 : SerializePlanToText(Plan, true, TMarkerMode::AtTrackLayer, Host.TrainMode());
    const bool sizeAsExpected = written.Size == expected;
    if (sizeOnDisk && sizeAsExpected) {
        Saved = true;
        FromRecoveryFile = false;
        if (Settings.AutoSave)
            Host.SetAutoSaveTimer(false);
        if (FileExistsAtName(RecoveryFile))
            ResetRecoveryFile();
        RecoveryLock.reset();
        RecoveryFile = RecoveryFileName();
        Host.SetAutoSaveTimer(Settings.AutoSave);
        UpdateCaption();
        Host.UpdateEditCommands();
    } else {
        const QString code = QString(QLatin1Char(sizeAsExpected ? '0' : '1')) + QLatin1Char(sizeOnDisk ? '0' : '1');
        ShowMessageEx(SaveCheckMessage(code), TMsgDlgType::mtWarning, mbOKOnly);
    }
    return Saved;
}

bool TPlanCommands::SaveAs()
{
    const QString initial = FileName.isEmpty() ? QStringLiteral("untitled.olph") : FileName;
    const QString name = Host.AskSaveFileName(initial);
    if (name.isEmpty())
        return false;
    const QString previous = FileName;
    const bool previousSaved = Saved;
    FileName = AbsoluteFileName(name);
    Saved = false;
    if (Save(true))
        return true;
    // A name the plan could not be saved under (too long, a full disk, no rights) does not become the
    // plan's: the next save goes where the plan was, and a plan saved there stays saved.
    FileName = previous;
    Saved = Saved || previousSaved;
    UpdateCaption();
    return false;
}

QString TPlanCommands::BackupFileName() const
{
    // A plan saved through a symbolic link is backed up beside the file the link names, where its text is.
    const QString target = AbsoluteFileName(PlanCommandsImpl::PlanFileTarget(FileName));
    const QString folder = AbsoluteFolderOfName(target);
    // The name without its folder and without its last extension, taken by its text so that a byte that
    // is no UTF-8 stays.
    QString base = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
    if (const qsizetype dot = base.lastIndexOf(QLatin1Char('.')); dot >= 0)
        base.truncate(dot);
    const QString stem = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + base +
                         QStringLiteral(" BACKUP");
    const QString extension = QLatin1Char('.') + PlanCommandsImpl::PlanExtension;
    if (!Settings.KeepOldBackups)
        return stem + extension;
    QString name = stem + extension;
    // The first free name: without a number, then "_2", "_3" and so on. The search is bounded by the
    // files of the folder, so it ends.
    for (int32_t n = 2; PlanCommandsImpl::NameTaken(name); ++n)
        name = stem + QLatin1Char('_') + QString::number(n) + extension;
    return name;
}

// Both kinds of backup copy the file: the plan file itself stays where it is until the new text has
// replaced it atomically, so a failed save never leaves the plan without its file. The copy is written
// beside the backup and renamed over it, so an older backup stays whole until a new one is complete.
bool TPlanCommands::MakeBackup(QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const TFileReadResult read = ReadRegularFile(FileName, MaxPlanFileBytes);
    if (!read.Ok())
        return fail(
            QStringLiteral("Cannot open file \"%1\". %2").arg(ShownFileText(FileName, MaxShownPathLength), read.Error));
    if (read.Bytes.contains('\0'))
        return fail(QStringLiteral("The file \"%1\" holds a zero byte.").arg(ShownFileText(FileName, MaxShownPathLength)));
    const QString backup = BackupFileName();
    // The backup's name is the program's own: a link found there is replaced, never written through.
    // It takes the plan's permissions and group: a plan kept private keeps a private backup.
    const TFileWriteResult written = WriteFileAtomically(backup, read.Bytes, {}, TLinkAtName::Replaced, FileName);
    if (!written.Ok())
        return fail(written.Message);
    return true;
}

void TPlanCommands::AutoSave()
{
    if (AutoSaving || Host.IsBusy())
        return;
    if (!HasContent() || Saved || FromRecoveryFile)
        return;
    AutoSaving = true;
    // The message panel shows what the autosave does and then again what it showed before.
    const QString shown = Host.StatusText();
    PlanCommandsImpl::TWaitCursor waiting(Host);
    Host.SetStatusText(Translate(QStringLiteral("$SavingRecoveryFile")) + QStringLiteral("..."));
    Host.ProcessEvents();
    QString error = TakeRecoveryLock();
    if (error.isEmpty()) {
        // The recovery file's name is the program's own: a link found there is replaced, never written
        // through. It takes the plan's permissions and group, as the backup does.
        const TPlanSaveResult written = WriteFile(RecoveryFile, TLinkAtName::Replaced, FileName);
        if (written.Size < 0)
            error = written.Error;
    }
    if (!error.isEmpty() && !FileName.isEmpty()) {
        Host.SetAutoSaveTimer(false);
        waiting.End();
        ShowMessageEx(Translate(QStringLiteral("$CannotMakeAutosave1")) + QLatin1Char('\n') +
                          Translate(QStringLiteral("$CannotMakeAutosave2")) + QStringLiteral("\n\n(") + error +
                          QLatin1Char(')'),
                      TMsgDlgType::mtWarning, mbOKOnly);
    }
    waiting.End();
    Host.SetStatusText(shown);
    AutoSaving = false;
}

bool TPlanCommands::CloseQuery()
{
    if (!HasContent() || Saved) {
        ResetRecoveryFile();
        return true;
    }
    const TPromptAnswer answer = SavePrompt();
    if (answer == TPromptAnswer::Stop)
        return false;
    if (answer == TPromptAnswer::Go)
        return true;
    if (FileExistsAtName(RecoveryFile) && FromRecoveryFile && !PlanCommandsImpl::ConfirmDeleteRecoveryFile())
        return false;
    ResetRecoveryFile();
    return true;
}

// ---- helpers ------------------------------------------------------------------------------------

QString TPlanCommands::RecoveryFileName() const
{
    using namespace PlanCommandsImpl;
    if (!FileName.isEmpty())
        return PlanFileTarget(FileName) + RecoverySuffix;
    return GetDataFolder() + QStringLiteral("Untitled_Recovery.") + PlanExtension + RecoverySuffix;
}

QString TPlanCommands::TakeRecoveryLock()
{
    const QString lockName = RecoveryFile + PlanCommandsImpl::LockSuffix;
    if (RecoveryLock && RecoveryLock->IsLocked() && RecoveryLock->FileName() == lockName)
        return QString();
    RecoveryLock = PlanCommandsImpl::MakeLock(RecoveryFile);
    const TFileLockState state = RecoveryLock->TryLock();
    if (state == TFileLockState::Locked)
        return QString();
    const QString reason = RecoveryLock->Error();
    RecoveryLock.reset();
    // The recovery file's and its lock's names are longer than the plan's: a plan name near the system's
    // limit leaves no room for them, which is not another program's doing.
    const QString nameProblem = FileNameLengthProblem(lockName);
    if (!nameProblem.isEmpty())
        return QStringLiteral("Cannot create file \"%1\". %2").arg(RecoveryFile, nameProblem);
    if (state == TFileLockState::HeldElsewhere)
        return QStringLiteral("Cannot create file \"%1\". The file is in use by another program.").arg(RecoveryFile);
    return QStringLiteral("Cannot create file \"%1\". %2").arg(lockName, reason);
}

bool TPlanCommands::RecoveryFileInUse(const QString &fileName) const
{
    if (RecoveryLock && RecoveryLock->IsLocked() && RecoveryLock->FileName() == fileName + PlanCommandsImpl::LockSuffix)
        return false;
    std::unique_ptr<TFileLock> probe = PlanCommandsImpl::MakeLock(fileName);
    return probe->TryLock() == TFileLockState::HeldElsewhere;
}

void TPlanCommands::ResetRecoveryFile()
{
    RecoveryLock.reset();
    RemoveRecoveryFile(RecoveryFile);
    FromRecoveryFile = false;
}

void TPlanCommands::RemoveRecoveryFile(const QString &fileName) const
{
    if (!KeepRecoveryFile && !fileName.isEmpty() && !RecoveryFileInUse(fileName))
        RemoveFileAtName(fileName);
}

void TPlanCommands::AddRecentFile(const QString &name)
{
    if (name.isEmpty())
        return;
    // A name as given on the command line is relative to the folder the program was started in: the
    // list keeps the whole path, so that it opens from wherever the program starts next time.
    const QString fileName = AbsoluteFileName(name);
    const QString upper = fileName.toUpper();
    bool removed = false;
    for (int i = 0; i < RecentFiles.size() && !removed; ++i) {
        if (RecentFiles.at(i).toUpper() == upper) {
            RecentFiles.removeAt(i);
            removed = true;
        }
    }
    if (!removed && RecentFiles.size() >= MaxRecentFiles)
        RecentFiles.removeLast();
    RecentFiles.prepend(fileName);
    SaveRecentFiles();
    Host.RecentFilesChanged(RecentFiles);
}

void TPlanCommands::SaveRecentFiles() const
{
    QByteArray bytes;
    for (const QString &name : RecentFiles)
        bytes += PlanCommandsImpl::RecentListLine(name) + "\r\n";
    PlanCommandsImpl::QueueRecentListFile(PlanCommandsImpl::RecentFileName(), std::move(bytes), RecentListNotices.get(),
                                          [host = &Host](const QString &message) { host->SetStatusText(message); });
}

void TPlanCommands::FlushRecentFiles()
{
    PlanCommandsImpl::RecentListWriter().waitForDone();
}

void TPlanCommands::LoadRecentFiles()
{
    FlushRecentFiles();
    RecentFiles.clear();
    // The list is the program's own file: only a regular file is read, and only its start.
    const TFileReadResult read = ReadRegularFileStart(PlanCommandsImpl::RecentFileName(), PlanCommandsImpl::MaxRecentListBytes);
    // Only the first entries count; a longer file (edited by hand) is not read further.
    for (const QByteArray &line : read.Bytes.split('\n')) {
        if (RecentFiles.size() >= MaxRecentFiles)
            break;
        const QString name = FileNameText(PlanCommandsImpl::RecentListName(line)).trimmed();
        if (!name.isEmpty())
            RecentFiles.append(name);
    }
    Host.RecentFilesChanged(RecentFiles);
}

QString TPlanCommands::Caption() const
{
    const QString title = ProductTitle();
    const QString module = ModuleName.isEmpty() ? QString() : QLatin1Char(' ') + ModuleName;
    if (!FileName.isEmpty()) {
        // The name may hold bytes that are no text, or a line break: the title shows it cleaned.
        QString caption = ShownFileText(QFileInfo(FileName).fileName(), MaxShownPathLength);
        if (FromRecoveryFile)
            caption += QStringLiteral(" [") + Translate(QStringLiteral("$RecoveredFile")) + QLatin1Char(']');
        return caption + QStringLiteral(" - ") + title + module;
    }
    if (FromRecoveryFile)
        return Translate(QStringLiteral("$RecoveredUntitledFile")) + QStringLiteral(" - ") + title +
               (Host.TrainMode() ? module : QString());
    if (Host.TrainMode() && !ModuleCaption.isEmpty())
        return title + module + QStringLiteral(" - ") + ModuleCaption;
    return Host.TrainMode() ? title + module : title;
}

QString TPlanCommands::ApplicationTitle() const
{
    if (!FileName.isEmpty())
        return Caption();
    return ProductTitle() + (ModuleName.isEmpty() ? QString() : QLatin1Char(' ') + ModuleName);
}

void TPlanCommands::UpdateCaption()
{
    Host.SetCaption(Caption(), ApplicationTitle());
}

bool TPlanCommands::HasContent() const
{
    return Plan.RailCount() > 0 || Plan.FigureCount() > 0 || Plan.Baseboard().PointCount() > 0 ||
           !Plan.Background().FileName.isEmpty();
}

// ---- notices ------------------------------------------------------------------------------------

void TPlanCommands::PlanChanged()
{
    Saved = false;
    TForwardingObserver::PlanChanged();
}

void TPlanCommands::BackgroundChanged(bool searchPlanFolder)
{
    if (ReadingFile) {
        if (!Plan.Background().FileName.isEmpty())
            BackgroundNamed = true;
        else if (BackgroundNamed)
            BackgroundDropped = true;
    }
    TForwardingObserver::BackgroundChanged(searchPlanFolder);
}
