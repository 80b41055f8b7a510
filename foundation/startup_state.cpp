/*
 * Defines the process-wide start-up and exit state as plain globals, with one routine restoring
 * their initial values.
 */
#include "foundation/startup_state.h"

int32_t StartupCheckpoint = 0;
bool AnotherInstanceRunning = false;
bool KeepRecoveryFile = false;
QString AtExitProgram;
QString AtExitParameters;

void ResetStartupState()
{
    StartupCheckpoint = 0;
    AnotherInstanceRunning = false;
    KeepRecoveryFile = false;
    AtExitProgram.clear();
    AtExitParameters.clear();
}
