#pragma once
/** @file plan_commands.h The File menu commands: new plan, open (dialog or recent file), save, save as,
 *  backups, the autosave recovery file, the recent-file list, the window caption and the close query.
 *  The commands are model code: what needs a window (file dialogs, the view, menus, the layers window)
 *  is asked of a host the main window implements; questions go through the message box. */
#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "layout/plan_writer.h"
#include "mainwindow/observer_chain.h"

class TFileLock;
class QObject;
class TRailway;
class TTrainRunning;

/** What took the place of the plan on screen. */
enum class TPlanReplacement {
    New,      ///< a new, empty plan (File > New, also at the start)
    Recovery, ///< a new plan that read the untitled recovery file
    Opened,   ///< a plan file, or its recovery file, was opened
};

/** What the plan commands ask of the main window. Every host answers every operation; one that does
 *  nothing says why in its override. */
class TPlanCommandHost {
public:
    virtual ~TPlanCommandHost() = default;
    /** Returns whether the editor is busy: a modal tool or an editing gesture (move, flexible-track
     *  drawing, height editing) is under way. */
    virtual bool IsBusy() const = 0;
    /** Returns whether train-running mode is on. */
    virtual bool TrainMode() const = 0;
    /** Asks for a plan file to open; empty: cancelled. */
    virtual QString AskOpenFileName() = 0;
    /** Asks for the name to save under, starting with `initial` (a full name, or "untitled.olph");
     *  the dialog asks before overwriting. Empty: cancelled. */
    virtual QString AskSaveFileName(const QString &initial) = 0;
    /** Installs an extension package chosen in the open dialog. */
    virtual void InstallExtensionPackage(const QString &fileName) = 0;
    /** The recent-file list changed: the File menu's recent items are rebuilt. */
    virtual void RecentFilesChanged(const QStringList &files) = 0;
    /** Shows the window caption and the application title. */
    virtual void SetCaption(const QString &caption, const QString &applicationTitle) = 0;
    /** A new or opened plan replaced the old one: the view goes back to offset 0 and zoom 1, editor
     *  state is forgotten, the items that follow the plan show it, and a plan that was read is fitted to
     *  the view. */
    virtual void PlanReplaced(TPlanReplacement replacement) = 0;
    /** Shows or hides the layers window: an opened plan shows it when it names a visibility of its own
     *  for a layer after the first, and hides it otherwise. */
    virtual void ShowLayersWindow(bool show) = 0;
    /** Starts the deferred notices shown after a plan opened (the converted-format notice). */
    virtual void StartPostOpenNotices() = 0;
    /** Switches the track-heights display on (it stays on when it is): an opened plan carries heights. */
    virtual void ShowTrackHeights() = 0;
    /** Recomputes which commands are available and repaints the plan view. */
    virtual void UpdateEditCommands() = 0;
    /** Gives the main window the keyboard when another window holds it (the layers window the opened
     *  plan showed), so that the plan's keys reach the plan. */
    virtual void ActivateMainWindow() = 0;
    /** Shows a text in the status bar's message panel (empty: clears it). */
    virtual void SetStatusText(const QString &text) = 0;
    /** Returns the text the status bar's message panel shows. */
    virtual QString StatusText() const = 0;
    /** Shows the hourglass while `waiting` (a plan is being written), the cursor as before when not. */
    virtual void ShowWaitCursor(bool waiting) = 0;
    /** Starts or stops the autosave timer. */
    virtual void SetAutoSaveTimer(bool running) = 0;
    /** Lets pending window events run (after a save, so that the file system settles). */
    virtual void ProcessEvents() = 0;
    /** Sets or clears the window's mark that a plan is being opened: while it is set the plan view
     *  paints nothing and the status bar takes no text. */
    virtual void SetOpenMark(bool opening) = 0;
    /** Returns whether a plan is being opened, also one named on the command line that is still to
     *  be read. */
    virtual bool OpenInProgress() const = 0;
};

/** A writer in place of the save command's own (tests stage a short write with one). */
using TPlanFileWriter = std::function<TPlanSaveResult(TRailway &plan, const QString &fileName, bool trainMode)>;

/** The save check's complaint about a file that may not have been written correctly; `code` is the
 *  two digits (written size differs from the expected size, size on disk differs). */
QString SaveCheckMessage(const QString &code);

/**
 * The File menu commands of the main window and the state they keep: the plan's file name, the
 * recovery file and its lock, the recent files and the saved mark.
 *
 * The recovery file is guarded against a second running copy of the program by a lock file beside it
 * (its name + ".lock"): the atomic save renames over the recovery file, so the file itself cannot hold
 * a lock. A recovery file whose lock another copy holds is neither offered nor deleted.
 */
class TPlanCommands : public TForwardingObserver {
public:
    TPlanCommands(TRailway &plan, TPlanCommandHost &host);
    ~TPlanCommands() override;
    TPlanCommands(const TPlanCommands &) = delete;
    TPlanCommands &operator=(const TPlanCommands &) = delete;

    // ---- state ----
    QString FileName;          ///< full name of the plan file; empty for an untitled plan
    QString RecoveryFile;      ///< full name of the plan's recovery file
    QStringList RecentFiles;   ///< at most MaxRecentFiles full names, newest first
    bool Saved = true;         ///< the plan has no unsaved changes
    bool FromRecoveryFile = false; ///< the plan on screen was read from a recovery file
    QString ModuleName;        ///< the open extension module's name (empty: none), for the caption
    QString ModuleCaption;     ///< the open module's menu caption without "&"

    /** The trains saved with the plan in the train-running mode (the rolling stock as it stands); none:
     *  the plan's kept train lines are saved. Not owned; set once by the main window that owns them. */
    const TTrainRunning *Trains = nullptr;

    /** Replaces the writer of the save command (tests); empty: the command's own. */
    void SetWriter(TPlanFileWriter writer);

    // ---- commands ----
    /** Starts a new, empty plan after the save prompt, offering the untitled recovery file when one
     *  exists and no other copy holds it. */
    void New();
    /** Opens a plan: recentIndex 0 asks with the file dialog, n > 0 opens RecentFiles[n − 1] (a missing
     *  one is reported and may be removed from the list). A ".drpem" file goes to the package
     *  installer. @return whether a plan was read */
    bool Open(int32_t recentIndex = 0);
    /** Reads a plan file into the plan, or its recovery file when that is newer and not held by
     *  another copy. @return whether the file read without error */
    bool LoadProject(const QString &fileName);
    /** Saves the plan to FileName: a read-only, untitled or recovered plan goes through save as; a
     *  backup is made first when the settings ask for one. @return Saved afterwards */
    bool Save(bool fromSaveAs = false);
    /** Asks for a name and saves under it. @return Saved afterwards (false when cancelled) */
    bool SaveAs();
    /** Copies the plan file to its backup name (numbered when the settings keep old backups).
     *  @return false when the file cannot be read, holds a zero byte, or cannot be copied; `reason`
     *  then receives why, as a sentence */
    bool MakeBackup(QString *reason = nullptr);
    /** Writes the recovery file of a changed plan (the autosave timer's tick); does nothing while the
     *  editor is busy, so that the next tick after the gesture writes it. */
    void AutoSave();
    /** Asks whether the main window may close (the save prompt); deletes the recovery file when it
     *  may. @return true when the window may close */
    bool CloseQuery();

    // ---- helpers the main window calls ----
    /** Returns the recovery file name for FileName. */
    QString RecoveryFileName() const;
    /** Releases the recovery lock, deletes the recovery file unless KeepRecoveryFile is set, and clears
     *  FromRecoveryFile. */
    void ResetRecoveryFile();
    /** Puts a file, by its whole path, first in the recent list (case-insensitive de-duplication), saves
     *  "recent.dat" (in the background; a list that cannot be written is said in the status bar) and
     *  rebuilds the menu. */
    void AddRecentFile(const QString &fileName);
    /** Reads "recent.dat" from the data folder (at start-up), once the lists saved before are written. */
    void LoadRecentFiles();
    /** Waits until every recent list saved so far is written ("recent.dat" is saved in the background). */
    static void FlushRecentFiles();
    /** Returns the window caption for the current state. */
    QString Caption() const;
    /** Returns the application title for the current state. */
    QString ApplicationTitle() const;
    /** Shows the caption and the application title through the host. */
    void UpdateCaption();
    /** Returns whether the plan holds anything worth saving: pieces, figures, baseboard points or a
     *  background picture. */
    bool HasContent() const;
    /** Returns whether a lock other than this program's own holds the recovery file `fileName`. */
    bool RecoveryFileInUse(const QString &fileName) const;

    /** Clears the saved mark (the plan changed) and passes the notice on. */
    void PlanChanged() override;
    /** Notes, while a plan file is read, a background picture the file names that could not be shown
     *  (the plan then holds none), and passes the notice on. */
    void BackgroundChanged(bool searchPlanFolder) override;

private:
    enum class TPromptAnswer { Go, No, Stop };
    TPromptAnswer SavePrompt();
    /** Writes the plan's text to `fileName`; `links` says what a symbolic link at the name does (the
     *  recovery file's name replaces it); `permissionsOf` names the file whose permissions and group the
     *  written file takes (the plan's, for its recovery file). */
    TPlanSaveResult WriteFile(const QString &fileName, TLinkAtName links = TLinkAtName::Followed,
                              const QString &permissionsOf = QString());
    bool ReadRecoveryOrPlan(const QString &fileName, bool &heightsRead, bool &refused);
    void RemoveRecoveryFile(const QString &fileName) const;
    /** Takes the recovery file's lock; returns why it could not be taken (empty: held). */
    QString TakeRecoveryLock();
    void SaveRecentFiles() const;
    QString BackupFileName() const;

    TRailway &Plan;
    TPlanCommandHost &Host;
    TPlanFileWriter Writer;
    bool ReadingFile = false;       ///< a plan file or recovery file is being read
    bool BackgroundNamed = false;   ///< the file being read named a background picture
    bool BackgroundDropped = false; ///< and the picture could not be shown: the plan lost it
    std::unique_ptr<TFileLock> RecoveryLock; ///< held after an autosave wrote the recovery file
    bool AutoSaving = false;                 ///< re-entry guard of AutoSave
    bool OpenRefused = false;                ///< the last file opened was refused; the plan stayed
    /** Receives, on this thread, what the recent list's worker could not write. */
    std::unique_ptr<QObject> RecentListNotices;
};

/** The number of entries the recent-file list keeps. */
constexpr int32_t MaxRecentFiles = 6;
/** The product title in captions: the name and the version number. */
QString ProductTitle();
