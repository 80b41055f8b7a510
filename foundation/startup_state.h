#pragma once
/** @file startup_state.h The process-wide start-up state: the checkpoint code that tells where start-up or
 *  shutdown stopped, whether another copy was running, the keep-recovery-file mark the exception report
 *  sets, and the program to start after the main window has closed. */
#include <cstdint>

#include <QString>

/** The last start-up or shutdown step reached; 0 at process start. Every exception report ends with it;
 *  the library selection reads a value below 9050 as start-up still running. */
extern int32_t StartupCheckpoint;
/** The code set while translated texts are applied to the windows. */
constexpr int32_t CheckpointApplyingTexts = 5555;
/** The code below which start-up is still choosing its first library. */
constexpr int32_t CheckpointStartupDone = 9050;

/** Another copy of the program held the instance lock when this one started (a second copy still runs). */
extern bool AnotherInstanceRunning;
/** An exception was reported: the recovery file is kept and the exit dialog is not shown. */
extern bool KeepRecoveryFile;
/** A program to start after the main window has closed, with its parameters; empty for none. */
extern QString AtExitProgram;
extern QString AtExitParameters;

/** Puts every value above back to its process-start state (tests). */
void ResetStartupState();
